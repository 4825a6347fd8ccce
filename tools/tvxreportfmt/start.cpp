// Start-up of the report-writer formatter: options, the extraction header, the output, the
// compile and the run; and the clean-up that tidy_up does.
#include "tools/tvxreportfmt/start.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "files/extract_file.h"
#include "foundation/catalogue.h"
#include "foundation/expr_stack.h"
#include "foundation/extsort.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/signals.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "format/op_layout.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tools/fmtcommon/fmt_message.h"
#include "tools/fmtcommon/fmt_output.h"
#include "tools/tvxreportfmt/messages.h"

rfmt_state rfmt;

std::vector<std::string> rfmt_usage_lines(const std::string& program) {
    const char* u = msg_text(RM_USAGE);
    const char* p = program.c_str();
    char line[3][512];
    std::snprintf(line[0], sizeof line[0], "%s: %s report-spec header-file [spool-file]\n", u, p);
    std::snprintf(line[1], sizeof line[1], "%s: %s -h|H report-spec header-file [output-file-name]\n", u, p);
    std::snprintf(line[2], sizeof line[2], "%s: %s -h|H report-spec header-file [output-file-name] [html_format_file]\n",
                  u, p);
    return {line[0], line[1], line[2]};
}

namespace {

[[noreturn]] void usage() {
    for (const std::string& l : rfmt_usage_lines(rfmt.program)) std::fputs(l.c_str(), stdout);
    std::fflush(stdout);
    tidy_up(-1);
}

void terminated(int sig) {
    char text[256];
    std::snprintf(text, sizeof text, "*** %s %d ***", msg_text(RM_SIGNAL), sig);
    if (rfmt.screen_open && !batch_mode) msg_printf_flush("%s", text);
    else {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
    tidy_up(sig);
}

void read_header() {
    const char* path = rfmt.extract_path.c_str();
    const char* prog = rfmt.program.c_str();
    extract_reader reader;
    int problem = reader.open(path, XF_MAX_RECORD_LENGTH_RPT);
    if (problem == XF_OK) {
        rfmt.record_count = reader.layout().record_count;
        rfmt.prog.record_length = reader.layout().record_length;
        for (const extract_column& c : reader.layout().columns)
            rfmt.prog.add_extracted(c.name, c.occurs, c.size_word, c.element_length, c.type, c.offset, c.title);
        rfmt.first_offset = XF_HEADER_SIZE + static_cast<long>(reader.layout().columns.size()) * XF_DESC_SIZE;
        reader.close();
        rfmt.fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (rfmt.fd >= 0) return;
        problem = XF_IO_ERROR;
    }
    // The header's own words, for the message of the problem found.
    unsigned char h[XF_HEADER_SIZE] = {};
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    ssize_t got = fd >= 0 ? ::pread(fd, h, sizeof h, 0) : -1;
    if (fd >= 0) ::close(fd);
    int length = static_cast<int16_t>(h[XFH_RECORD_LENGTH] | h[XFH_RECORD_LENGTH + 1] << 8);
    int fields = static_cast<int16_t>(h[XFH_FIELD_COUNT] | h[XFH_FIELD_COUNT + 1] << 8);
    if (fd < 0) fmt_message("%s: %s '%s'", prog, msg_text(RM_CANT_OPEN_EXTRACT), path);
    else if (got < XF_HEADER_SIZE) fmt_message("%s: %s", prog, msg_text(RM_HEADER_READ));
    else if (problem == XF_BAD_MAGIC) fmt_message("%s: %s", prog, msg_text(RM_HEADER_MAGIC));
    else if (problem == XF_BAD_FIELD_COUNT && fields < 1) fmt_message("%s", msg_text(RM_NO_FIELDS));
    else if (problem == XF_BAD_RECORD_LENGTH) fmt_message("%s: %s (%d)", prog, msg_text(RM_RECORD_LENGTH), length);
    else fmt_message("%s '%s'\n", msg_text(RM_ERROR_READING), path);
    tidy_up(-1);
}

// Records by number, from 0, past the descriptors.
int read_record_at(long rec, unsigned char* buf) {
    int len = rfmt.prog.record_length;
    if (rfmt.record_count > 0 && rec >= rfmt.record_count) return 0;
    ssize_t n;
    do n = ::pread(rfmt.fd, buf, static_cast<size_t>(len), rfmt.first_offset + rec * len);
    while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    if (n < len) return 0;  // an end inside a record ends the data
    return static_cast<int>(n);
}

int next_record(unsigned char* buf) {
    long rec;
    if (rfmt.sorting) {
        rec = sort_next();
        if (rec < 0) return 0;
    } else {
        rec = rfmt.next_record++;
    }
    return read_record_at(rec, buf);
}

std::vector<unsigned char> sort_buffer;

int sort_fetch(int rec, char* key) {
    if (rfmt.record_count > 0 && rec >= rfmt.record_count) return -1;
    sort_buffer.assign(static_cast<size_t>(rfmt.prog.record_length), 0);
    int n = read_record_at(rec, sort_buffer.data());
    if (n <= 0) return n;
    int at = 0;
    for (const sort_key& k : rfmt.prog.sort) {
        std::memcpy(key + at, sort_buffer.data() + k.field->offset, static_cast<size_t>(k.field->element_length));
        at += k.field->element_length;
    }
    return at;
}

int sort_compare(const char* a, const char* b) {
    for (const sort_key& k : rfmt.prog.sort) {
        const rpt_field* f = k.field;
        int c;
        if (fld_is_number(f->size)) {
            double x, y;
            fld_to_double(a, f->size, &x);
            fld_to_double(b, f->size, &y);
            c = value_compare(&x, &y, FLD_STACK_NUMBER, FLD_STACK_NUMBER);
        } else {
            c = value_compare(a, b, f->size, f->size);
        }
        if (c != 0) return k.descending ? -c : c;
        a += f->element_length;
        b += f->element_length;
    }
    return 0;
}

void open_output() {
    rpt_program& p = rfmt.prog;
    if (rfmt.html_mode != HTML_NONE) {
        if (html_begin(rfmt.html, rfmt.title.c_str()) != 0) {
            fmt_message("%s '%s'", msg_text(RM_CANT_CREATE_HTML), rfmt.html.path.c_str());
            tidy_up(-1);
        }
        rfmt.output_open = true;
        if (!p.header_prints) {
            html_out& h = rfmt.html;
            html_centre_start(h);
            html_font_start(h, h.heading_color, h.heading_font, h.heading_size);
            html_heading_start(h, h.heading_size);
            html_write_line(h, html_escape(rfmt.title).c_str());
            html_heading_end(h, h.heading_size);
            html_font_end(h);
            html_centre_end(h);
        }
        return;
    }
    xml_report& r = rfmt.rep;
    r.width = static_cast<int16_t>(p.width);
    r.depth = static_cast<int16_t>(p.depth > 0 ? p.depth : -1);
    r.length = static_cast<int16_t>(p.length);
    r.margin = static_cast<int16_t>(p.margin);
    r.default_font = static_cast<int16_t>(p.default_font);
    std::snprintf(r.form_type, sizeof r.form_type, "%s", p.form_type.c_str());
    if (rfmt.spool_name.empty()) {
        r.margin = 0;
        r.flags |= REPF_TO_SCREEN;
        if (!fmt_screen_window(r, p.width, rfmt.title.c_str(), &rfmt.window)) {
            fmt_message("%s", msg_text(RM_NO_WINDOW));
            tidy_up(-1);
        }
    } else {
        std::snprintf(r.path, sizeof r.path, "%s", rfmt.spool_name.c_str());
    }
    if (open_spool(&r, rfmt.title.c_str()) != 0) {
        if (rfmt.spool_name.empty()) fmt_message("%s", msg_text(RM_NO_WINDOW));
        else fmt_message("%s '%s'", msg_text(RM_CANT_CREATE_SPOOL), rfmt.spool_name.c_str());
        tidy_up(-1);
    }
    rfmt.output_open = true;
}

void run() {
    open_output();
    if (!rfmt.prog.sort.empty()) {
        int key = 0;
        for (const sort_key& k : rfmt.prog.sort) key += k.field->element_length;
        rfmt.sorting = true;
        sort_file(key, rfmt.record_count, sort_fetch, sort_compare);
    }
    report_io io;
    io.html_mode = rfmt.html_mode;
    io.rep = &rfmt.rep;
    io.html = &rfmt.html;
    io.screen = rfmt.html_mode == HTML_NONE && rfmt.spool_name.empty();
    io.next_record = next_record;
    run_report(rfmt.prog, io, rfmt.program);
    if (rfmt.sorting) {
        sort_cleanup();
        rfmt.sorting = false;
    }
    if (rfmt.html_mode != HTML_NONE) html_end_page(rfmt.html);
    else close_xml_spool(&rfmt.rep);
    rfmt.output_open = false;
    if (rfmt.window) {
        win_delete(rfmt.window);
        rfmt.window = nullptr;
    }
}

}  // namespace

void rfmt_cleanup() {
    if (rfmt.sorting) {
        sort_cleanup();
        rfmt.sorting = false;
    }
    if (rfmt.spec_open) {
        close_source();
        rfmt.spec_open = false;
    }
    if (rfmt.fd >= 0) {
        ::close(rfmt.fd);
        rfmt.fd = -1;
    }
    diag_close_listing();
    if (!rfmt.err_path.empty() && diag_errors > 0) {
        if (std::FILE* f = std::fopen(rfmt.err_path.c_str(), "a")) {
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
    if (rfmt.output_open) {
        rfmt.output_open = false;
        if (rfmt.html_mode == HTML_NONE) close_xml_spool(&rfmt.rep);
        else if (rfmt.html.file) {
            std::fclose(rfmt.html.file);
            rfmt.html.file = nullptr;
        }
    }
}

void rfmt_main(int argc, char** argv) {
    if (argc > 0 && argv[0]) rfmt.program = argv[0];
    int i = 1;
    auto opt = [&](const char* a, const char* b) {
        if (i < argc && (std::strcmp(argv[i], a) == 0 || (b && std::strcmp(argv[i], b) == 0))) {
            ++i;
            return true;
        }
        return false;
    };
    if (opt("-b", "-B")) rfmt.batch = true;
    if (opt("-c", "-C")) rfmt.check_only = true;
    if (opt("-h", nullptr)) rfmt.html_mode = HTML_PRE;
    else if (opt("-H", nullptr)) rfmt.html_mode = HTML_TABLE;
    if (i < argc && (std::strcmp(argv[i], "-f") == 0 || std::strcmp(argv[i], "-F") == 0)) {
        if (i + 1 >= argc) usage();
        rfmt.listing_name = argv[i + 1];
        i += 2;
    }
    if (rfmt.html_mode != HTML_NONE) {
        html_defaults(rfmt.html);
        rfmt.html.line_width = rfmt.html_mode == HTML_PRE ? 512 : 2048;
    }
    install_root();
    if (rfmt.batch || rfmt.html_mode != HTML_NONE) batch_mode = 1;
    user_identify();
    rfmt.format_path = std::string(tvx_lib_dir) + "html_format1.ini";
    scr_open();
    rfmt.screen_open = true;
    int words = argc - i;
    if (words < 2 || words > 4) usage();
    sig_catch(SIGTERM, terminated);
    sig_catch(SIGINT, terminated);
    rfmt.spec_path = argv[i];
    rfmt.extract_path = argv[i + 1];
    {
        char listing[261];
        std::snprintf(listing, sizeof listing, "%s",
                      rfmt.listing_name.empty() ? rfmt.spec_path.c_str() : rfmt.listing_name.c_str());
        path_set_ext(listing, ".err", sizeof listing);
        rfmt.err_path = listing;
    }
    read_header();
    if (words >= 3) {
        if (rfmt.html_mode != HTML_NONE) rfmt.html.path = argv[i + 2];
        else rfmt.spool_name = argv[i + 2];
    }
    if (words == 4) {
        if (rfmt.html_mode == HTML_NONE) usage();
        rfmt.format_path = argv[i + 3];
    }
    if (rfmt.html_mode != HTML_NONE) read_html_format(rfmt.html, rfmt.format_path.c_str());
    if (words == 2 && (rfmt.batch || rfmt.html_mode != HTML_NONE)) {
        fmt_message("%s", msg_text(RM_BATCH_SCREEN));
        tidy_up(-1);
    }
    // The title: the definition's file name without its folder and trailing double quotes.
    std::string base = rfmt.spec_path;
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    while (!base.empty() && base.back() == '"') base.pop_back();
    rfmt.title = "TALVEX SQL/RPT - " + base;
    rfmt.prog.to_screen = words == 2;
    if (open_source(rfmt.spec_path.c_str()) != 0) {
        fmt_message("%s '%s'", msg_text(RM_CANT_OPEN), rfmt.spec_path.c_str());
        rfmt.status = -1;
    } else {
        rfmt.spec_open = true;
        diag_reset_file();
        diag_set_listing(rfmt.err_path.c_str());
        compile_report_spec(rfmt.prog);
        if (diag_errors > 0) rfmt.status = fmt_compile_status();
        close_source();
        rfmt.spec_open = false;
    }
    for (column_member& m : rfmt.prog.columns) m.used = false;
    if (!rfmt.check_only && rfmt.status == 0) run();
    tidy_up(rfmt.status);
}
