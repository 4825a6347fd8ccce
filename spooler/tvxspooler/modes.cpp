// tvxspooler's ways in: the report manager without arguments, and the batch modes that work on
// the report directory and end: remove, print unprinted, print or mail batched, convert to a
// text or HTML file, view, and print or mail one named spool file.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/paths.h"
#include "foundation/user.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "spooler/forms.h"
#include "spooler/forms_lock.h"
#include "spooler/messages.h"
#include "spooler/printers.h"
#include "spooler/profile.h"
#include "spooler/recipients.h"
#include "spooler/report_dirs.h"
#include "spooler/report_list.h"
#include "spooler/spool_io.h"
#include "spooler/spool_ops.h"
#include "spooler/tvxspooler/main_screen.h"
#include "spooler/tvxspooler/manager.h"
#include "spooler/tvxspooler/spooler_main.h"
#include "spooler/user_defaults.h"

// Picks one way of running from the first argument and carries it through to the end of the
// process. spool_main records the starting directory, the page length and a default pattern, then
// hands over to the function of the mode. The modes work on shared globals: batch_mode,
// report_dir, report_pattern, report_user and the reports list. Runs over a list go through
// spool_setup, need_report_dir and scan_reports in that order, with pattern and user set before
// the scan; a single named file is looked up with stat_report instead. Failed setup steps end in
// tidy_up, so the modes need not pass errors back.
std::string spool_program = "tvxspooler";

namespace {

// Callers carry on as if the arguments were right: batch_mode_run builds its names from argv + 3
// straight after the check, so control must not come back from here.
[[noreturn]] void usage() { tidy_up(-2); }

// Either slash separates. "out/#12.a" gives "out", "/#12.a" gives "/", and a bare "#12.a" gives
// "", which the callers take to mean the configured report directory.
std::string directory_part(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return "";
    return cut == 0 ? "/" : path.substr(0, cut);
}

// Keeps at most limit characters, and never more than the buffer holds with its end mark: with
// limit 9, "ABCDEFGHIJ" becomes "ABCDEFGHI".
void set_pattern(const std::string& p, size_t limit) {
    std::snprintf(report_pattern, sizeof report_pattern, "%.*s", int(std::min(limit, sizeof report_pattern - 1)),
                  p.c_str());
}
void set_user(const char* name) { std::snprintf(report_user, sizeof report_user, "%.14s", name); }

// The forms file under the forms lock, read once at start-up.
void load_forms_file() {
    // The run cannot go on without the lock, so everything below may rely on holding it.
    if (lock_forms_file(FORMS_LOCK_READ, 1) != 0) tidy_up(-1);
    std::string path = forms_file_path();
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        // A forms file that does not exist yet is created empty and opened again for reading.
        // Without O_TRUNC, a file that exists but could not be opened keeps its contents. If the
        // second open fails too, start-up goes on with no forms loaded from here.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0666);
        if (fd >= 0) ::close(fd);
        f = std::fopen(path.c_str(), "r");
    }
    if (f) {
        forms_load(f);
        std::fclose(f);
    }
    // Released after the file is closed, and also when nothing could be read.
    unlock_forms_file(FORMS_LOCK_READ, 1);
}

// Common start-up, to be run before a mode uses printers, user settings or the directory list.
// command_line_dir is passed on to report_dirs; null means none was named.
void spool_setup(const char* command_line_dir = nullptr) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) report_dir = cwd;
    // spool_main has normally set start_dir already. The test keeps that value when a mode has
    // changed into a spool file's directory before calling this, since the current directory is
    // then no longer the starting one.
    if (start_dir.empty()) start_dir = report_dir;
    user_identify();
    spool_program_name = spool_program;
    remote_reports = 0;
    printcap_check();
    if (load_printers() != 0) tidy_up(-1);
    user_defaults_screen();
    load_forms_file();
    report_dirs(command_line_dir);
}

// The report directory: with the choice offered and several entries, the one the user picks
// (cancelled: -1 when one is already set, else the first entry); else the first entry.
int enter_report_dir(bool offer_choice) {
    std::string dir = report_dir_list.empty() ? std::string() : report_dir_list[0];
    if (offer_choice && report_dir_list.size() > 1) {
        int chosen = report_dir_choose();
        // Giving up the choice returns before any directory is entered. need_report_dir treats
        // that -1 like any other result but 1 and ends the run.
        if (chosen < 0 && !report_dir.empty()) return -1;
        if (chosen >= 0) dir = report_dir_list[size_t(chosen)];
    }
    int r = enter_report_dir_entry(dir);
    if (r < 0) tidy_up(-1);  // the file server of a remote directory cannot be reached
    return r;
}

// For modes that cannot work without a report directory: on return one has been entered, with 1 as
// the result of enter_report_dir.
void need_report_dir(bool offer_choice = false) {
    if (enter_report_dir(offer_choice) != 1) tidy_up(-1);
}

// Into the directory of a named spool file: it becomes the report directory.
void enter_file_dir(const std::string& dir, bool setup_first) {
    // A file named without a directory leaves the current directory and the directory list as they
    // are.
    if (dir.empty()) return;
    char cwd[4096];
    if (chdir(dir.c_str()) != 0 || !getcwd(cwd, sizeof cwd)) {
        // setup_first says that the caller has not run spool_setup yet. It is then run here,
        // before the message is fetched and shown; callers that have already done it pass false,
        // so that it is not done twice.
        if (setup_first) spool_setup();
        char text[600];
        std::snprintf(text, sizeof text, "%s %s", msg_text(SM_CANT_CD), dir.c_str());
        spool_msg(text);
        tidy_up(-1);
    }
    // The path comes from getcwd and not from dir, because a relative dir such as "out" would mean
    // another place once the process has moved into it.
    report_dir = cwd;
    // With a single entry in the list, enter_report_dir takes it without offering a choice.
    report_dir_list.assign(1, report_dir);
}

// The report manager on the report directory; cmd_dir: the directory of a named spool file.
void manager_mode(int argc, char** argv, bool named, const std::string& cmd_dir) {
    // Has to be set here and before the setup: file_mode has already switched batch_mode to 1 when
    // it ends up in the manager.
    batch_mode = 0;
    spool_setup(cmd_dir.empty() ? nullptr : cmd_dir.c_str());
    need_report_dir(true);
    scr_open();
    report_manager(argc, argv, named);
}

// A batch run over every report of the user who runs it.
void batch_start() {
    batch_mode = 1;
    spool_setup();
    set_pattern("?*", 10);
    // Comes after spool_setup, which calls user_identify. Modes that work on everybody's reports
    // empty report_user afterwards.
    set_user(login_name);
}

// Tells the user when the scan found nothing. Callers must skip their work on true, since entry 0
// of the list does not exist then.
bool no_reports() {
    if (report_count() > 0) return false;
    spool_msg(msg_text(SM_NO_REPORTS));
    return true;
}

void remove_mode(int argc, char** argv) {
    if (argc > 4) usage();
    batch_start();
    int days = 0;
    bool all = false;
    // Arguments are applied from left to right, a later one replacing the days of an earlier one:
    // "-d -a 3" covers all users with 3 days, "-d 3 -a" all users with 7. Without arguments days
    // stays 0.
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "-a") == 0) {
            report_user[0] = '\0';
            all = true;
            days = 7;
        } else {
            days = std::atoi(argv[i]);
            // A negative count becomes 0, which is also what atoi gives for text that is not a
            // number.
            if (days < 0) days = 0;
        }
    }
    need_report_dir();
    scan_reports();
    if (!no_reports()) remove_many(days, all);
}

void print_mode(int argc, char** argv) {
    batch_start();
    need_report_dir();
    // The default is read after batch_start, because spool_setup runs user_defaults_screen on the
    // way.
    std::string printer = argc > 2 ? argv[2] : user_settings.default_printer;
    scan_reports();
    if (!no_reports()) print_all_unprinted(printer.c_str(), 1, 1, false);
}

void batch_mode_run(int argc, char** argv) {
    batch_start();
    need_report_dir();
    // "-b -m name..." mails the reports, while "-b printer" or a plain "-b" prints them.
    bool mailing = argc > 2 && std::strcmp(argv[2], "-m") == 0;
    std::string recipients;
    recipient_list* list = nullptr;
    if (mailing) {
        if (argc < 4) usage();
        list = recipient_list_new();
        // The names start at argv[3]. For "-b -m ann bob" argc is 5 and the vector holds the last
        // two arguments.
        recipients = collect_recipients(list, std::vector<std::string>(argv + 3, argv + argc));
    }
    scan_reports();
    if (!no_reports()) {
        if (mailing) mail_batched(recipients, list, true);
        else print_all_unprinted(argc > 2 ? argv[2] : user_settings.default_printer.c_str(), 1, 1, true);
    }
    recipient_list_free(list);
}

void text_mode(int argc, char** argv) {
    int i = 2;
    bool html = false;
    // The options are recognised in this order only. In "-t -h -q #12.a out.html" i moves from 2
    // to 4, which leaves the two names that the count below asks for.
    if (i < argc && std::strcmp(argv[i], "-h") == 0) html = true, i++;
    if (i < argc && std::strcmp(argv[i], "-q") == 0) spool_quiet = 1, i++;
    if (argc - i < 2) usage();
    batch_mode = 1;
    spool_setup();
    std::string spool = argv[i], target = argv[i + 1];
    // The target is named from where the spooler was started.
    if (!target.empty() && target[0] != '/') target = start_dir + "/" + target;
    // This pattern may still hold a directory and be cut at 10 characters; it is set again below
    // from the last part of the path once that directory has been entered.
    set_pattern(spool, 10);
    // An empty user lifts the restriction to one user's reports.
    report_user[0] = '\0';
    need_report_dir();
    std::string dir = directory_part(spool);
    if (!dir.empty()) {
        enter_file_dir(dir, false);
        set_pattern(path_last_part(spool.c_str()), 10);
    }
    scan_reports();
    if (no_reports()) return;
    // When several reports match, the first of the list is converted.
    reports->current = 0;
    if (text_file_create(target.c_str(), html, true) < 0) tidy_up(-1);
}

// A spool file named on the command line: printed, mailed or shown in the report manager.
void file_mode(int argc, char** argv, int first) {
    batch_mode = 1;
    int n = argc - first;
    if (n < 1) usage();
    std::string spool = argv[first];
    bool mailing = n > 1 && std::strcmp(argv[first + 1], "-m") == 0;
    recipient_list* list = nullptr;
    std::string recipients;
    if (mailing) {
        list = recipient_list_new();
        if (n < 3) usage();
        // The setup comes early here so that the recipients are collected with it done; that is
        // why enter_file_dir below is called with false.
        spool_setup();
        recipients = collect_recipients(list, std::vector<std::string>(argv + first + 2, argv + argc));
    }
    std::string dir = directory_part(spool);
    std::string name = path_last_part(spool.c_str());
    // Accepted are names beginning with '#' and names whose text from the first dot on is ".xml"
    // in any case: "inv.XML" passes, "inv.1.xml" does not.
    if (name[0] != '#') {
        size_t dot = name.find('.');
        if (dot == std::string::npos || strcasecmp(name.c_str() + dot, ".xml") != 0) usage();
    }
    if (mailing) {
        enter_file_dir(dir, false);
        // A directory given with the file has already become the report directory, so the
        // configured one is entered only for a bare name.
        if (dir.empty()) need_report_dir();
        if (stat_report(name.c_str(), 1, 1) == 0) mail_current_report(recipients, list);
        recipient_list_free(list);
        return;
    }
    if (n > 1) {
        // The directory is entered before spool_setup so that a relative path is still resolved
        // from where the spooler was started.
        enter_file_dir(dir, true);
        spool_setup(dir.empty() ? nullptr : report_dir.c_str());
        need_report_dir();
        if (stat_report(name.c_str(), 1, 1) != 0) return;
        char text[200];
        std::snprintf(text, sizeof text, "%s %s-%s", msg_text(SM_NOW_PRINTING), name.c_str(), current_report.title);
        spool_msg(text);
        current_report.status = RPT_UNPRINTED;
        const char* printer = argv[first + 1];
        print_selection.form_name = current_report.form_type;
        // Looks for the report's form on this very printer. Without such an entry both values are
        // emptied, so nothing is left over from an earlier selection.
        const form_entry* f = find_form(current_report.form_type, printer);
        print_selection.printcap_name = f ? f->printcap_name : "";
        print_selection.preprinted_form = f ? f->preprinted_form : "";
        bool xml = current_report.is_xml;
        if (print_current_report(printer, 1, xml ? 0 : 1, 0) != 0) tidy_up(-1);
        return;
    }
    enter_file_dir(dir, true);
    // The pattern narrows the manager to the named file and replaces the "?*" set by spool_main.
    set_pattern(name, 9);
    manager_mode(argc, argv, true, dir.empty() ? std::string() : report_dir);
}

// -v: the named spool file shown at full width.
void view_mode(const std::string& spool) {
    std::string dir = directory_part(spool);
    enter_file_dir(dir, true);
    set_pattern(path_last_part(spool.c_str()), 9);
    spool_setup(dir.empty() ? nullptr : report_dir.c_str());
    need_report_dir();
    scan_reports();
    if (report_count() < 1) {
        char text[200];
        std::snprintf(text, sizeof text, "%s %s", report_pattern, msg_text(SM_NOT_THERE));
        spool_msg(text);
        tidy_up(-1);
    }
    reports->current = 0;
    // The screen is opened only once a report has been found; the message above is given before
    // that.
    scr_open();
    view_report(true);
    tidy_up(0);
}

}  // namespace

// Prints the command forms on stderr, with the placeholder words taken from the message catalogue.
// Several msg_text results go into one fprintf, so each must stay valid while the others are
// fetched.
void spool_usage() {
    const char* p = spool_program.c_str();
    auto m = [](int n) { return msg_text(n); };
    std::fprintf(stderr, "%s: %s\n", m(SM_USAGE), p);
    std::fprintf(stderr, "       %s [-?]\n", p);
    std::fprintf(stderr, "       %s [-d [-a | <%s>]]\n", p, m(SM_DAYS));
    std::fprintf(stderr, "       %s [-h <%s:%s>]\n", p, m(SM_HOST), m(SM_DIRECTORY));
    std::fprintf(stderr, "       %s [-t [-q] <%s-%s> <%s-%s>]\n", p, m(SM_SPOOL), m(SM_FORMS_FILE), m(SM_TEXT),
                 m(SM_FORMS_FILE));
    std::fprintf(stderr, "       %s [-t -h [-q] <%s-%s> <%s-%s>]\n", p, m(SM_SPOOL), m(SM_FORMS_FILE), m(SM_HTML),
                 m(SM_FORMS_FILE));
    std::fprintf(stderr, "       %s [-p [<%s-%s>]]\n", p, m(SM_PRINTER_LOWER), m(SM_NAME));
    std::fprintf(stderr, "       %s [-b [<%s-%s>]]\n", p, m(SM_PRINTER_LOWER), m(SM_NAME));
    std::fprintf(stderr, "       %s [-b [-m <%s-%s> [<%s-%s...>]]]\n", p, m(SM_USER), m(SM_NAME), m(SM_USER),
                 m(SM_NAME));
    std::fprintf(stderr, "       %s [%s-%s [-m <%s-%s> [<%s-%s...>]]]\n", p, m(SM_SPOOL), m(SM_FORMS_FILE), m(SM_USER),
                 m(SM_NAME), m(SM_USER), m(SM_NAME));
    std::fprintf(stderr, "       %s [%s-%s [<%s-%s>]]\n", p, m(SM_SPOOL), m(SM_FORMS_FILE), m(SM_PRINTER_LOWER),
                 m(SM_NAME));
}

int spool_main(int argc, char** argv) {
    spool_program = path_last_part(argv[0]);
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) start_dir = report_dir = cwd;
    const char* len = std::getenv("TVXLENGTH");
    // Only a value made up entirely of digits counts: "66" gives 66, while "66x", "-5", an empty
    // or an unset variable give 70. The loop tests digits before it reads *p, which matters
    // because p is null when the variable is unset.
    bool digits = len && *len;
    for (const char* p = len; digits && *p; p++) digits = *p >= '0' && *p <= '9';
    spool_page_length = digits ? std::atoi(len) : 70;
    set_pattern("?*", 10);
    // Two characters decide, so "-print" runs as "-p". An argument that matches no option, such as
    // "#12.a" with its "#1", falls through to file_mode as a spool file.
    std::string mode = argc > 1 ? std::string(argv[1]).substr(0, 2) : "";
    if (mode.empty()) {
        manager_mode(argc, argv, false, "");
    } else if (mode == "-v") {
        if (argc < 3) tidy_up(-1);
        view_mode(argv[2]);
    } else if (mode == "-r") {
        // Set before file_mode, so it holds for the whole run.
        spool_read_only = 1;
        file_mode(argc, argv, 2);
    } else if (mode == "-d") {
        remove_mode(argc, argv);
    } else if (mode == "-p") {
        print_mode(argc, argv);
    } else if (mode == "-b") {
        batch_mode_run(argc, argv);
    } else if (mode == "-t") {
        text_mode(argc, argv);
    } else if (mode == "-s") {
        if (argc == 3) manager_mode(argc, argv, false, "");
        else if (argc == 4) file_mode(argc, argv, 3);
        else usage();
    } else if (mode == "-?") {
        batch_mode = 1;
        spool_setup();
        usage();
    } else if (mode == "-h") {
        if (argc < 3) usage();
        // A report directory on another host is not reachable from here.
        manager_mode(argc, argv, false, argv[2]);
    } else {
        file_mode(argc, argv, 1);
    }
    // Modes that return normally end here with success. There is no return statement, so this call
    // must not come back.
    tidy_up(0);
}
