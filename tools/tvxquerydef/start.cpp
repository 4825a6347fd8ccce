// Start-up, loading and shutdown of the query maintenance tool: the command line, the work
// files, loading a definition into the model, the exit path with its recovery point, and the
// help key.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/signals.h"
#include "foundation/site.h"
#include "foundation/user.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/enq/reader.h"
#include "tools/enq/writer.h"
#include "tools/tvxquerydef/querydef.h"

// Prepares the tool from the environment and the command line, loads a definition into the global
// qd, and ends the process or returns to the directory screen. enq_main does the set-up once and
// then loops over choosing, opening and editing a query. Most exits go through qd_exit, which
// throws qd_recovery while recovery_armed is set; enq_main catches it and starts the next pass.
// The dictionaries are opened just before a definition is read and closed again after it.
qd_state qd;

const char* qd_msg(int number) { return msg_text(number); }

bool qd_digits_only(const std::string& s) {
    // The cast matters: isdigit is undefined for the negative values that bytes above 127 have
    // where char is signed.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool qd_digit_name(const std::string& name) {
    return !name.empty() && std::isdigit(static_cast<unsigned char>(name[0]));
}

std::string qd_lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void qd_cant_define() { status_printf("%s", qd_msg(QD_CANT_DEFINE_WINDOW)); }

scr_window* qd_window(int height, int width, int row, int col, const char* title) {
    scr_window* w = win_create(scr_root, 0, height, width, row, col);
    if (!w) {
        qd_cant_define();
        return nullptr;
    }
    win_set_title(w, title);
    return w;
}

void qd_not_built(const char* what) { msg_printf("Internal error - %s is not available in this build", what); }

// Clears the fields one by one, so the dictionary pointer and the installed hooks keep their
// values. A field added to qd_state needs its own line here if it is to start again.
void qd_reset_state() {
    qd.q.reg.free_all();
    qd.q.mark = -1;
    qd.q.reset();
    qd.diag.clear();
    qd_state fresh;
    // The model and the installed routines stay; everything else starts again.
    qd.prog_name = fresh.prog_name;
    qd.current_file.clear();
    qd.display_name.clear();
    qd.query_dir.clear();
    qd.data_dir.clear();
    qd.editor.clear();
    qd.editor_params.clear();
    qd.query_runner.clear();
    qd.jobs_program.clear();
    qd.global_dict.clear();
    qd.local_dict.clear();
    qd.help_file.clear();
    // The window is only forgotten here; qd_exit is what deletes it.
    qd.main_window = nullptr;
    qd.recovery_armed = qd.screen_open = qd.first_load_done = qd.add_flag = qd.dir_mode = false;
    qd.union_file.clear();
    qd.scratch_file.clear();
    qd.locate_name.clear();
    qd.redraw = qd.cur_column = qd.first_column = qd.visible_columns = 0;
    qd.report_item = qd.extra_item = 0;
    qd.check_mode = qd.skip_flag = qd.reentry_flag = qd.in_pick_objects = false;
    qd.picking_mode = 0;
    qd.target_field = nullptr;
    qd.local_open = false;
    qd.open_dict_name.clear();
    clear_object_names();
}

std::string qd_usage_text() {
    return std::string(qd_msg(QD_USAGE)) + " " + qd.prog_name + " [-a] [-s directory] file.enq";
}

// recovery_armed is still false while enq_main parses the arguments, so this exit ends the
// process.
void qd_usage() {
    msg_printf_flush("%s", qd_usage_text().c_str());
    qd_exit(-6);
}

// Letters may share one dash. For "-as /q x.enq", a sets add_flag, s takes "/q" as the query
// directory, and "x.enq" becomes the current file.
int qd_parse_args(int argc, char** argv) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        for (const char* p = argv[i] + 1; *p; ++p) {
            if (*p == 'a') {
                qd.add_flag = true;
            } else if (*p == 's') {
                // The directory is the next argument, never the rest of this one; stepping i here
                // keeps it from being read as the file name.
                if (i + 1 < argc) qd.query_dir = std::string(argv[++i]).substr(0, 259);
            } else {
                return -1;
            }
        }
    }
    if (argc - i > 1) return -1;
    // Without a file name the tool starts on the directory screen.
    qd.dir_mode = argc - i == 0;
    if (!qd.dir_mode) qd.current_file = std::string(argv[i]).substr(0, 259);
    return 0;
}

namespace {

// Trailing slashes go, since callers add their own: "/var/tmp//" becomes "/var/tmp". A lone "/" is
// kept.
std::string temp_dir() {
    const char* t = std::getenv("TEMP");
    std::string d = t && *t ? t : "/tmp";
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

// A unique work file made with mkstemp (mode 0600); empty when it cannot be made.
std::string make_unique(const std::string& pattern) {
    // mkstemp writes the chosen name over the X characters, so it needs a writable copy. The empty
    // file stays on disk under that name until qd_remove_work_files unlinks it.
    std::string name = pattern;
    int fd = ::mkstemp(name.data());
    if (fd < 0) return "";
    ::close(fd);
    return name;
}

}  // namespace

int qd_make_work_files() {
    std::string dir = temp_dir();
    qd.union_file = make_unique(dir + "/R1XXXXXXXX");
    qd.scratch_file = make_unique(dir + "/BXXXXXX");
    return qd.union_file.empty() || qd.scratch_file.empty() ? -1 : 0;
}

void qd_remove_work_files() {
    if (!qd.union_file.empty()) ::unlink(qd.union_file.c_str());
    if (!qd.scratch_file.empty()) ::unlink(qd.scratch_file.c_str());
    // With the names cleared, a second call unlinks nothing.
    qd.union_file.clear();
    qd.scratch_file.clear();
}

// The order matters: the dictionaries are closed on both ways out, while the window, the screen,
// the query's register and the work files are given up only when the process really ends, because
// the directory screen goes on using them.
void qd_exit(int code) {
    status_flush();
    // read_current closes the dictionaries before it calls qd_exit, so the installed hook must
    // bear being called twice.
    if (qd.close_dicts) qd.close_dicts();
    // Code -7 ends the process even when a return to the directory screen is possible.
    if (qd.recovery_armed && code != -7) throw qd_recovery{code};
    if (qd.main_window) win_delete(qd.main_window);
    qd.main_window = nullptr;
    if (qd.screen_open) scr_close();
    qd.screen_open = false;
    qd.q.reg.free_all();
    qd.q.mark = -1;
    qd_remove_work_files();
    io_shutdown();
    // An installed end_process does not return, so exit_program is reached only without one.
    if (qd.end_process) qd.end_process(code);
    exit_program(code);
}

namespace {

void open_dicts() {
    if (qd.open_dicts) qd.open_dicts();
}
void close_dicts() {
    if (qd.close_dicts) qd.close_dicts();
}

// Reads the current file into the model: the reader's result.
int read_current() {
    qd.diag.clear();
    qd.diag.error_mode = 1;
    int r = enq_load(qd.q, qd.current_file, qd.dict, qd.diag);
    if (r < 0) {
        close_dicts();
        msg_printf_flush("%s '%s'", qd_msg(QD_CANT_OPEN), qd.current_file.c_str());
        qd_exit(-6);
    }
    return r;
}

bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    // The length is tested first because s.size() - n is unsigned and would wrap for a text
    // shorter than the tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

int qd_write() {
    qd.diag.clear();
    // The query is saved under the current file's name, whatever name the model held before.
    qd.q.file_name = qd.current_file;
    if (enq_save(qd.q, qd.diag) != 0) {
        msg_printf("%s '%s'", qd_msg(QD_CANT_OVERWRITE), qd.current_file.c_str());
        return -1;
    }
    return 0;
}

int qd_reload(bool write_first) {
    if (write_first) qd_write();
    open_dicts();
    int r = read_current();
    close_dicts();
    return r;
}

int qd_open_current() {
    // A directory, or a missing file (or with the add flag an existing non-empty one): the
    // enquiry-addition window names the file.
    std::string& f = qd.current_file;
    if (!f.empty() && (f.back() == '/' || f.back() == '\\')) {
        if (!qd_addition_window()) return 0;
    } else {
        // "orders" becomes "orders.enq"; a name that already has the ending is left alone.
        if (!ends_with(f, ".enq")) f += ".enq";
        struct stat st;
        bool exists = ::stat(f.c_str(), &st) == 0;
        // st is filled only when stat succeeded, so its size is looked at only for an existing
        // file.
        if (!exists || (qd.add_flag && st.st_size > 0)) {
            if (!qd_addition_window()) return 0;
        }
    }
    // Drops the four characters of ".enq" for display: "/q/orders.enq" shows as "/q/orders".
    qd.display_name = f.size() > 4 ? f.substr(0, f.size() - 4) : f;
    open_dicts();
    int r = read_current();
    qd.first_load_done = true;
    // The reader's result 0 means that the file holds no query yet.
    if (r == 0) {
        // A new query: its kind, then its objects and fields.
        close_dicts();
        // Below level 9 the new query is a SELECT without further question; otherwise add_enquiry
        // runs, and its zero result cancels the opening.
        if (security_level < 9) {
            qd.q.query_flags |= QF_SELECT;
        } else if (!add_enquiry()) {
            return 0;
        }
        if (qd.pick_objects) {
            // While this is set, qd_help_key returns -1 at once and shows no help.
            qd.in_pick_objects = true;
            qd.pick_objects(qd.q);
            qd.in_pick_objects = false;
        }
        qd.q.modified = true;
        // An INSERT query is written and read back straight away, so the model then holds what the
        // reader makes of the file.
        if (qd.q.query_flags & QF_INSERT) qd_reload(true);
        conditions_window(true);
        return 1;
    }
    close_dicts();
    // A definition with errors is not opened for editing. In directory mode this exit leads back
    // to the directory screen.
    if (qd.q.error_flag) {
        msg_printf_flush("%s", qd_msg(QD_ERRORS_FOUND));
        qd_exit(-6);
    }
    return 1;
}

int qd_help_key() {
    if (qd.in_pick_objects) return -1;
    std::string path = qd.help_file.empty() ? std::string(tvx_root()) + "bin/tvxquerydef.hlp" : qd.help_file;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        msg_printf("%s '%s' %s", qd_msg(QD_HELP_FILE), path.c_str(), qd_msg(QD_NOT_FOUND));
        return 0;
    }
    scr_window* w = win_create(scr_root, 0, 24, scr_max_cols() < 255 ? scr_max_cols() : SCR_NOMINAL_COLS, 0, 0);
    if (!w) {
        qd_cant_define();
        std::fclose(f);
        return 0;
    }
    win_set_title(w, "");
    // Room for 80 characters and the terminator. A line of exactly 80 fills the buffer without its
    // newline, and the loop below then drops just that newline.
    char line[81];
    int row = 0, answer = 0;
    bool full_page = false;
    while (std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        if (n && line[n - 1] == '\n') line[--n] = '\0';
        else {
            // A longer line: the rest is dropped.
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        win_print(w, 0, row++, 0, line);
        if (row == 23) {
            // The user confirms each page; Escape ends the paging.
            full_page = true;
            answer = win_wait_ok(w);
            if (answer < 0) break;
            win_clear(w);
            row = 0;
        }
    }
    // Waits for the last, partly filled page. A text of exactly 46 lines ends with row 0 after two
    // confirmed pages and needs no further wait, while an empty file still shows its blank window
    // once.
    if (answer == 0 && (row > 0 || !full_page)) win_wait_ok(w);
    win_delete(w);
    std::fclose(f);
    return 0;
}

// Runs after the hooks are installed and does not return: each way out of the loop goes through
// qd_exit.
int enq_main(int argc, char** argv) {
    qd.q.reset();
    scr_open();
    qd.screen_open = true;
    if (argc > 0) {
        const char* slash = std::strrchr(argv[0], '/');
        qd.prog_name = slash ? slash + 1 : argv[0];
    }
    locale_init();
    user_identify();
    // An interrupt ends the tool with the signal number (in directory mode: back to the directory
    // screen); the handler runs at the next safe point of the event loop, never in the signal.
    sig_catch(SIGINT, [](int sig) { tidy_up(sig); });
    // A user with neither permission bit drops to level 1, so qd_open_current gives new queries
    // the SELECT kind without asking.
    if (!(permission_bits & (2 | 4))) security_level = 1;
    const char* e = std::getenv("EDIT");
    qd.editor = e && *e ? e : std::string(tvx_root()) + "bin/tvxtext";
    qd.editor_params.clear();
    qd.query_runner = std::string(tvx_root()) + "bin/tvxquery";
    qd.jobs_program = std::string(tvx_root()) + "bin/tvxjobs";
    const char* g = std::getenv("TVXDICT");
    const char* l = std::getenv("TVXUSRDICT");
    // A std::string must not be made from a null pointer, so an unset variable becomes an empty
    // name.
    qd.global_dict = std::string(g ? g : "").substr(0, 68);
    qd.local_dict = std::string(l ? l : "").substr(0, 68);
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) {
        std::fprintf(stderr, "getcwd: %s\n", std::strerror(errno));
        qd_exit(-6);
    }
    // Set before the arguments are parsed so that -s can replace it; data_dir keeps the working
    // directory.
    qd.query_dir = std::string(cwd).substr(0, 259);
    qd.data_dir = qd.query_dir;
    if (qd_parse_args(argc, argv) != 0) qd_usage();
    qd_make_work_files();
    qd.main_window = win_create(scr_root, 0, 23, SCR_NOMINAL_COLS, 0, 0);
    if (!qd.main_window) {
        qd_cant_define();
        qd_exit(0);
    }
    std::string named = qd.current_file;
    for (;;) {
        try {
            win_set_title(qd.main_window, qd_msg(QD_TITLE));
            if (qd.dir_mode) {
                // From here on a qd_exit in the directory screen, the load or the main screen
                // comes back to this loop. With a file on the command line this is never set, and
                // qd_exit ends the tool.
                qd.recovery_armed = true;
                if (query_dir_screen() == 0) {
                    // Must be cleared first: otherwise qd_exit would throw, the handler below
                    // would catch it, and the directory screen would open again.
                    qd.recovery_armed = false;
                    qd_exit(0);
                }
            }
            if (!qd_open_current()) {
                // A cancelled opening returns to the directory screen, or ends the tool when the
                // file was named on the command line.
                if (qd.dir_mode) continue;
                qd_exit(0);
            }
            qd_main_screen();
            if (!qd.dir_mode) qd_exit(0);
        } catch (const qd_recovery&) {
            // Back to the directory screen; the main window and the pool stay usable.
        }
    }
}
