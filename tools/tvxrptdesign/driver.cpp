// The report painter's driver. The file is never rewritten in place: the new text is assembled
// in work file 1 and then written beside the file under a temporary name and renamed over it,
// so the file is either the old text or the new one; when that fails work file 1 is kept as
// the only copy of the new text.
#include "tools/tvxrptdesign/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "files/dict.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/process.h"
#include "foundation/signals.h"
#include "foundation/site.h"
#include "foundation/user.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "tools/tvxrptdesign/model.h"
#include "tools/tvxrptdesign/pool.h"
#include "tools/tvxrptdesign/paint.h"
#include "tools/tvxrptdesign/reader.h"
#include "tools/tvxrptdesign/sections.h"
#include "screen/input.h"
#include "screen/print.h"

namespace rptpaint {

// Keeps the painter's file, its work files and the model read from it in step. A painting or edit
// first splits the file at the section's line numbers: the lines before go to work file 1, the
// section to the painter's lines or to work file 2, and the lines after stay in memory from
// rest_line on. Saving joins the three parts in work file 1, puts that text in place of the file
// and reloads the model, since its line numbers belong to the old text. The session is shared by
// all these steps, so a load has to come before its save.
rpt_session rs;

namespace {

void say(const char* text) { rpt_out.message(text); }

// Gives the folder with its closing slash, so a prefix can be appended directly: TEMP as /var/work
// gives /var/work/, and TEMP unset or empty gives /tmp/.
std::string temp_folder() {
    const char* t = std::getenv("TEMP");
    std::string dir = t && *t ? t : "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

// A new work file (mode 0600) with the prefix in the TEMP folder; its name, or "" on failure.
std::string make_work_file(const char* prefix) {
    std::string name = temp_folder() + prefix + "XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a writable buffer that
    // ends in a zero byte.
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back(0);
    int fd = mkstemp(buf.data());
    if (fd < 0) return "";
    close(fd);
    return buf.data();
}

// Succeeds only when every byte was written and both fsync and close reported no error. The file
// must exist already, as the open does not create it, and its old content is gone from the open
// on.
bool write_all(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A write broken off by a signal before it wrote anything is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += size_t(n);
    }
    bool ok = fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

bool read_all(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Splits at newlines and drops one carriage return before each, so "a\r\nb" gives "a" and "b". A
// last line without a newline counts, a final newline adds no empty line, and an empty file gives
// no lines. When the file cannot be read, the caller's lines stay as they were.
bool read_lines(const std::string& path, std::vector<std::string>& lines) {
    std::string text;
    if (!read_all(path, text)) return false;
    lines.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return true;
}

// A file that is already gone is no error. The name is cleared even when the removal failed, so a
// later clean-up does not report the same file again.
void remove_file(std::string& path) {
    if (path.empty()) return;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        char text[700];
        std::snprintf(text, sizeof text, "%s '%s' %s %d", msg_text(20156), path.c_str(), msg_text(20152), errno);
        say(text);
    }
    path.clear();
}

// Counts from 0 and gives null when the list ends before the index.
section_node* section_at(int index) {
    section_node* s = rm.sections;
    for (int i = 0; s && i < index; ++i) s = s->next;
    return s;
}

// The lines after the painted groups, unless the painting ran to the end.
std::string rest_text() {
    std::string out;
    if (rs.rest_line < 0) return out;
    for (size_t i = size_t(rs.rest_line); i < rs.file_lines.size(); ++i) out += rs.file_lines[i] + "\n";
    return out;
}

// Replaces the file with work file 1: written beside it under a temporary name, then renamed
// over it. On failure the file is unchanged and work file 1 keeps the new text.
bool replace_source() {
    std::string text;
    if (!read_all(rs.work1, text)) {
        say(msg_text(20160));
        return false;
    }
    // The temporary file goes in the file's own folder because a rename cannot cross file systems.
    // "reports/a.enq" gives "reports", and a name without a slash gives the current folder.
    std::string dir = rs.file.find('/') == std::string::npos ? "." : rs.file.substr(0, rs.file.rfind('/'));
    std::string tmp = dir + "/.R3XXXXXX";
    std::vector<char> buf(tmp.begin(), tmp.end());
    buf.push_back(0);
    int fd = mkstemp(buf.data());
    bool ok = fd >= 0;
    if (ok) {
        struct stat st {};
        // mkstemp creates the file with mode 0600, so the old file's permission bits are copied or
        // the rename would take access away from its other users.
        if (stat(rs.file.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
        close(fd);
        ok = write_all(buf.data(), text) && rename(buf.data(), rs.file.c_str()) == 0;
        if (!ok) unlink(buf.data());
    }
    if (!ok) {
        char msg[700];
        std::snprintf(msg, sizeof msg, "%s '%s' %s", msg_text(20161), rs.work1.c_str(), msg_text(20162));
        say(msg);
        rs.work1.clear();  // kept: the only copy of the new text
        return false;
    }
    // Only after the rename is work file 1 no longer needed. The reload must follow, as the
    // section line numbers in the model describe the replaced text.
    remove_file(rs.work1);
    rpaint_reload();
    return true;
}

// Takes the lines from `from` up to but not including `to`, cut off at the end of the list, and
// gives each a newline.
std::string lines_text(const std::vector<std::string>& lines, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < lines.size(); ++i) out += lines[i] + "\n";
    return out;
}

}  // namespace

bool replace_file_text(const std::string& text) {
    rs.work1 = make_work_file("R1");
    if (rs.work1.empty() || !write_all(rs.work1, text)) {
        char msg[700];
        std::snprintf(msg, sizeof msg, "%s '%s' %s %d", msg_text(20151), rs.work1.c_str(), msg_text(20152), errno);
        say(msg);
        remove_file(rs.work1);
        return false;
    }
    return replace_source();
}

bool read_file_lines(std::vector<std::string>& lines) { return read_lines(rs.file, lines); }

void remove_work_files() {
    remove_file(rs.work1);
    remove_file(rs.work2);
}

// Discards the model and loads it afresh. The pool is released to the mark set before the previous
// load, and a new mark is set for the next one; the first call has no mark and releases nothing.
// The current group is cleared too, so a caller has to choose a group again before it loads or
// edits a section.
int rpaint_reload() {
    if (rs.model_mark >= 0) str_pool_release(rs.model_mark);
    rs.model_mark = pool_mark();
    rm.sections = rm.sections_tail = nullptr;
    rm.field_list = rm.field_tail = nullptr;
    rm.cur_group = nullptr;
    forget_section_text();
    return load_report_program(rs.file);
}

int load_section_text() {
    if (!rm.cur_group) return 0;
    std::string head;
    rs.work1 = make_work_file("R1");
    if (rs.work1.empty() || !read_lines(rs.file, rs.file_lines)) {
        char text[700];
        std::snprintf(text, sizeof text, "%s '%s' %s %d", msg_text(20151), rs.work1.c_str(), msg_text(20152), errno);
        say(text);
        remove_file(rs.work1);
        return 0;
    }
    size_t first = size_t(rm.cur_group->line - 1);
    if (first > rs.file_lines.size()) {
        say(msg_text(20153));
        remove_file(rs.work1);
        return 0;
    }
    size_t last = rs.file_lines.size();
    rs.rest_line = -1;
    // The section covers repeat_count groups. With group_index 1, repeat_count 2 and group_total
    // 5, groups 1 and 2 are loaded and group 3 starts the rest. When the range reaches the last
    // group, rest_line stays -1 and the section runs to the end of the file.
    if (!rm.whole_report && rm.group_index + rm.repeat_count - 1 < rm.group_total - 1) {
        section_node* next = section_at(rm.group_index + rm.repeat_count);
        last = size_t(next->line - 1);
        rs.rest_line = int(last);
    }
    std::vector<std::string> section(rs.file_lines.begin() + long(first), rs.file_lines.begin() + long(last));
    if (!write_all(rs.work1, lines_text(rs.file_lines, 0, first)) || !set_section_lines(section)) {
        // The same branch serves a failed write and a refused section, so the section's size picks
        // the message.
        say(msg_text(section.size() > size_t(MAX_SRC_LINES) ? 20154 : 20153));
        remove_file(rs.work1);
        return 0;
    }
    return 1;
}

void save_section() {
    std::string text;
    read_all(rs.work1, text);
    // The source lines are appended as they stand, without a newline added, unlike the lines of
    // the rest.
    for (int i = 0; i < rm.line_count; ++i) text += rm.src_lines[i];
    text += rest_text();
    if (!write_all(rs.work1, text)) {
        say(msg_text(20160));
        return;
    }
    replace_source();
}

// Edits the file itself when the whole report is chosen; otherwise the current group goes to work
// file 2 for the editor and the text before it to work file 1. Gives 0 when the edit went through
// to its end and -1 when it was given up.
int edit_section() {
    std::string target = rs.file;
    if (!rm.whole_report) {
        if (!rm.cur_group) return -1;
        rs.work2 = make_work_file("R2");
        if (rs.work2.empty()) {
            say(msg_text(20148));
            return -1;
        }
        rs.work1 = make_work_file("R1");
        if (rs.work1.empty()) {
            say(msg_text(20149));
            remove_work_files();
            return -1;
        }
        size_t first = size_t(rm.cur_group->line - 1);
        if (!read_lines(rs.file, rs.file_lines) || first > rs.file_lines.size()) {
            say(msg_text(20150));
            remove_work_files();
            return -1;
        }
        // Edit takes one group whatever the repeating factor.
        size_t last = rs.file_lines.size();
        rs.rest_line = -1;
        if (section_node* next = rm.cur_group->next) {
            last = size_t(next->line - 1);
            rs.rest_line = int(last);
        }
        if (!write_all(rs.work1, lines_text(rs.file_lines, 0, first)) ||
            !write_all(rs.work2, lines_text(rs.file_lines, first, last))) {
            say(msg_text(20148));
            remove_work_files();
            return -1;
        }
        target = rs.work2;
    }
    // The editor runs to its end before its text is read back.
    const char* args[] = {rs.editor.c_str(), target.c_str(), nullptr};
    if (run_command_wait(args) < 0) status_flush();
    if (rm.whole_report) {
        // The editor has changed the file directly, so nothing is spliced and only the model has
        // to catch up.
        rpaint_reload();
        return 0;
    }
    std::string head, edited;
    if (!read_all(rs.work2, edited)) {
        say(msg_text(20159));
        remove_work_files();
        return -1;
    }
    read_all(rs.work1, head);
    // Without this newline the last edited line would run into the first line of the next section.
    if (!edited.empty() && edited.back() != '\n') edited += "\n";
    remove_file(rs.work2);
    if (!write_all(rs.work1, head + edited + rest_text())) {
        say(msg_text(20160));
        return -1;
    }
    replace_source();
    return 0;
}

namespace {

void status_message(const char* text) { status_show(text); }

// The Y/N question on row 22 of the screen: only "Y" answers yes.
bool ask_yes_no(const char* question) {
    scr_window* w = win_create(nullptr, 0, 1, 80, 22, 0);
    if (!w) return false;
    win_print(w, 0, 0, 1, question);
    char answer[2] = {};
    // A lower-case y counts as yes too. A negative input result is a no, as is a window that could
    // not be made.
    int r = win_input(w, 0, 0, int(std::strlen(question)) + 2, answer, 1);
    win_delete(w);
    return r >= 0 && (answer[0] == 'Y' || answer[0] == 'y');
}

// The first diagnostic of a load clears the screen.
void clear_for_errors() { scr_clear(); }

[[noreturn]] void usage(const char* program) {
    msg_printf("%s %s %s", msg_text(20147), program, "file[.enq] [.spl]");
    tidy_up(-1);
    std::abort();
}

}  // namespace

int rpaint_main(int argc, char** argv) {
    scr_open();
    // Set before the first checks, so that messages from the model and the editor operations have
    // somewhere to go.
    rpt_out.message = status_message;
    rpt_out.ask_yes = ask_yes_no;
    rpt_out.first_error = clear_for_errors;
    if (argc != 2) usage(argv[0]);
    locale_init();
    user_identify();
    set_cur_dir_to_cwd();
    if (!dict_named_in_env()) {
        msg_printf("%s", msg_text(20145));
        tidy_up(-1);
    }
    std::string file = argv[1];
    // Write access is asked for at the start, before any painting is done that could not be saved.
    if (access(file.c_str(), R_OK | W_OK) != 0) {
        msg_printf("%s", msg_text(20146));
        tidy_up(-1);
    }
    if (!set_file_kind(file)) usage(argv[0]);
    rs.file = file;
    // Drops the last four characters, the length of ".enq" or ".spl": "sales.enq" gives "sales".
    // The kind check above has to come first.
    rs.base = file.substr(0, file.size() - 4);
    sig_catch(SIGINT, [](int) { tidy_up(-1); });
    dict_quiet = 1;
    open_dictionaries(nullptr, 1);
    {
        std::ifstream probe(file, std::ios::binary);
        if (!probe) {
            msg_printf("%s '%s' (errno=%d)", msg_text(20048), file.c_str(), errno);
            tidy_up(-1);
        }
    }
    rpaint_reload();
    const char* edit = std::getenv("EDIT");
    install_root_once();
    // EDIT wins when it is set and not empty; otherwise the editor comes from the program folder,
    // for which the install root is set up first.
    rs.editor = edit && *edit ? edit : std::string(tvx_bin_dir()) + "tvxtext";
    rm.whole_report = 0;
    // With exactly one group there is nothing to choose, so it is painted at once; any other
    // number goes to the list.
    if (rm.group_total == 1) {
        rm.cur_group = rm.sections;
        rm.group_index = 0;
        paint_section(PAINT_NORMAL);
    } else {
        section_list();
    }
    tidy_up(0);
    return 0;
}

}  // namespace rptpaint
