#include "viewer/program/services.h"

#include "viewer/common/channel.h"
#include "viewer/common/cmdline.h"
#include "viewer/common/util.h"
#include "viewer/program/html_text.h"
#include "viewer/program/page_create.h"
#include "viewer/program/page_index.h"
#include "viewer/program/print_font.h"
#include "viewer/program/run_state.h"
#include "viewer/program/sax.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const viewer_caption = "TALVEX-Ko Report Viewer Message";

namespace {
// A folder of this user's own: made 0700 when missing, a real folder (not a link) owned by us,
// closed to others.
bool own_folder(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return false;
    return access(dir.c_str(), R_OK | W_OK | X_OK) == 0;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

bool copy_text_file(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buf[4096];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = ok && std::fwrite(buf, 1, n, out) == n;
    std::fclose(in);
    return std::fclose(out) == 0 && ok;
}
}  // namespace

int show_viewer_message(const std::string& text, const std::string& caption, int type) {
    if (text.empty() || caption.empty()) return 0;
    viewer_state& v = the_view;
    if (!v.run.print_range.spool) {
        if (viewer_hooks_installed.message_box) return viewer_hooks_installed.message_box(text, caption, type);
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return 0;
    }
    // A report named without a folder is in the current folder, where the spooling library
    // looks for the file too.
    std::string file = (v.run.report_folder.empty() ? std::string(".") : v.run.report_folder) + "/spoolerr.err";
    FILE* f = std::fopen(file.c_str(), v.spool_log_started ? "a" : "w");
    if (!f) return 0;
    v.spool_log_started = 1;
    std::fprintf(f, "%s\n", text.c_str());
    std::fclose(f);
    return 0;
}

int page_box_number(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    return static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}

std::string get_answer_value(const std::string& answer, int key) {
    static const char* const keys[] = {"FLAG", "FROMPAGE", "TOPAGE", "TOTALPAGE", "TMPFILE"};
    if (key < 1 || key > 5) return std::string();
    std::string k = std::string(keys[key - 1]) + "=";
    size_t p = answer.find(k);
    if (p == std::string::npos) return std::string();
    p += k.size();
    size_t e = answer.find(';', p);
    return answer.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

void write_wait_page() {
    viewer_state& v = the_view;
    std::string path = v.work_folder + "/" + v.run.report_name + "waithtml.html";
    v.wait_page.clear();
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return;
    std::fputs("<html><head><title>XML View</title>\n"
               "<script>var n = 0; function step() { window.scrollBy(0, 1); if (++n < 1000) "
               "setTimeout(step, 5); } setTimeout(step, 5);</script>\n"
               "</head><body text=\"#FFFFFF\">\n<p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p>\n"
               "<p align=\"center\"><font size=\"6\" color=\"#008000\" face=\"Tahoma\"><b>Loading xml report..."
               "</b></font></p>\n<p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p>\n</body></html>\n",
               f);
    if (std::fclose(f) == 0) v.wait_page = path;
}

void make_temp_folder(const std::string& default_folder) {
    viewer_state& v = the_view;
    v.work_folder = default_folder;
    std::string dir;
    std::string run = env("XDG_RUNTIME_DIR");
    if (!run.empty()) {
        dir = run + "/tmpxml";
    } else {
        std::string base = env("TMP");
        if (base.empty()) base = env("TEMP");
        if (base.empty()) base = "/tmp";
        if (base.size() > 1 && base.back() == '/') base.pop_back();
        dir = base + "/tmpxml-" + std::to_string(geteuid());
    }
    if (own_folder(dir)) v.work_folder = dir;
}

void make_ie_temp_folder() {
    std::string dir = the_view.work_folder + "/tmpie";
    if (!own_folder(dir)) return;
    setenv("TEMP", dir.c_str(), 1);
    setenv("TMP", dir.c_str(), 1);
}

void copy_file_text(const std::string& received, const std::string& target, std::string& error) {
    error.clear();
    if (received.empty()) {
        error = "Can't find file:" + received;
        return;
    }
    if (target.empty()) {
        error = "Can't create new file.";
        return;
    }
    FILE* in = std::fopen(received.c_str(), "r");
    if (!in) {
        error = "Can't create " + received + ".";
        return;
    }
    FILE* out = std::fopen(target.c_str(), "w+");
    if (!out) {
        std::fclose(in);
        error = "Can't create " + target + ".";
        return;
    }
    const run_settings& r = the_view.run;
    std::string opening = page_file_opening(r.report_head.text() ? *r.report_head.text() : std::string(),
                                            r.report_info_text.text() ? *r.report_info_text.text() : std::string());
    std::fwrite(opening.data(), 1, opening.size(), out);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
    std::fclose(in);
    std::fclose(out);
    close_open_elements(target, error);
    if (error.empty()) ::unlink(received.c_str());
}

std::string print_range_file(int n, const char* ext) {
    const viewer_state& v = the_view;
    return v.work_folder + "/" + v.run.report_name + "P" + std::to_string(n) + v.run_id + ext;
}

int next_print_file_number() {
    viewer_state& v = the_view;
    // Up to 101 numbers wrap as before; one still in use (its job may wait in the queue) is
    // passed over, and when all are in use the numbers go on above 100.
    for (int tries = 0; tries <= 100; ++tries) {
        v.print_file_counter = v.print_file_counter >= 100 ? 0 : v.print_file_counter + 1;
        if (!exists(print_range_file(v.print_file_counter, ".xml"))) return v.print_file_counter;
    }
    int n = 101;
    while (exists(print_range_file(n, ".xml"))) ++n;
    return n;
}

std::string print_command_line(const std::string& xml, const std::string& xsl, int from, int to) {
    const print_setting& ps = the_view.print_settings;
    return "\"" + the_view.run.viewer_path + "\" \"" + the_view.run.viewer_path + "\" xml=" + xml + ";xsl=" + xsl +
           ";fromPage=" + std::to_string(from) + ";toPage=" + std::to_string(to) + ";printerName=" + ps.printer +
           ";copy=" + std::to_string(ps.copies) + ";orien=" + std::to_string(ps.orientation) +
           ";fontname=" + ps.font_name + ";fontsize=" + ps.font_size + ";lineheight=" + ps.line_height +
           ";unit=" + std::to_string(ps.unit) + ";left=" + ps.left + ";right=" + ps.right + ";top=" + ps.top +
           ";bottom=" + ps.bottom + ";colprint=" + std::to_string(ps.colour) + ";";
}

int print_received_range(const std::string& received, std::string& error) {
    viewer_state& v = the_view;
    int n = next_print_file_number();
    std::string xml = print_range_file(n, ".xml"), xsl = print_range_file(n, ".xsl");
    copy_file_text(received, xml, error);
    if (!error.empty()) {
        ::unlink(received.c_str());
        return -1;
    }
    if (!copy_text_file(v.xsl_copy, xsl)) {
        ::unlink(xml.c_str());
        error = "Can't create " + xsl + ".";
        return -1;
    }
    const print_setting& ps = v.print_settings;
    std::string line = print_command_line(xml, xsl, ps.first_page, ps.last_page);
    if (!ps.printer.empty()) v.last_printer = ps.printer;
    int rc = -1;
    if (viewer_hooks_installed.start_print) rc = viewer_hooks_installed.start_print(line, ps.report_queue != 0, error);
    else error = "Can't start the print process.";
    if (rc != 0) {
        ::unlink(xml.c_str());
        ::unlink(xsl.c_str());
        return -1;
    }
    return 0;
}

void save_pages_as_text(const std::string& target, int first, int last, std::string& error) {
    error.clear();
    if (target.empty()) return void(error = "wrong txt file name.");
    create_print_pages(1, first, last, error);
    if (error.empty()) convert_page_to_text(the_view.print_html, target, error);
}

void save_received_as_text(const std::string& received, const std::string& target, std::string& error) {
    error.clear();
    create_print_html(received, error);
    if (error.empty()) convert_page_to_text(the_view.print_html, target, error);
}

void load_print_fonts() {
    viewer_state& v = the_view;
    if (v.print_fonts_loaded) return;
    v.print_fonts_loaded = 1;
    get_print_font_style(v.xsl_copy, v.print_font_family, v.print_font_size, v.print_line_height);
}

namespace {
// The channel of the run: its name is the last part of the channel key.
viewer_channel run_channel() {
    const std::string& key = the_view.channel_key.empty() ? the_view.run.channel_name : the_view.channel_key;
    size_t cut = key.find_last_of('\\');
    return viewer_channel(cut == std::string::npos ? key : key.substr(cut + 1));
}
}  // namespace

int send_engine_request(const std::string& request) {
    if (the_view.request_state != 0) return 0;
    return run_channel().send_request(request) ? 1 : 0;
}

int open_engine_channel(std::string& error) {
    error.clear();
    if (the_view.run.channel_name.empty()) {
        error = "Can't registry server path.";
        return -1;
    }
    the_view.channel_key = the_view.run.channel_name;
    return 0;
}

int close_engine_channel(std::string& error) {
    error.clear();
    if (the_view.channel_key.empty()) return -1;
    return delete_reg_key(ks_root::current_user, the_view.channel_key);
}

int set_end_flag(int deleted, std::string& error) {
    error.clear();
    return run_channel().set_end_flag(deleted ? 2 : 1) ? 0 : -1;
}

void read_total_pages() {
    int pages = 0;
    bool complete = false;
    if (!run_channel().read_total_pages(pages, complete)) return;
    run_settings& r = the_view.run;
    if (complete) {
        r.report_complete = 1;
        std::string error;
        if (!r.engine_mode) close_engine_channel(error);
    }
    if (pages > 0 && pages > r.page_count) r.page_count = pages;
}

int check_server_request() { return run_channel().take_server_request() ? 1 : 0; }
