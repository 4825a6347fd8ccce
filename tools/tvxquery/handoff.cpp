// Hand-off of a SELECT's rows after the run: the formatter program started on the extraction
// file with its argument vector, and the Lotus and external text files.
#include "tools/tvxquery/handoff.h"

#include <cerrno>
#include <cstdio>
#include <sys/wait.h>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/process.h"
#include "reports/rpt_ctx.h"
#include "reports/xml_report.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "tools/tvxquery/messages.h"

// Passes a finished query's extraction file to a separate formatter program, waits for it, and
// derives the name of a text output file. run_formatter drives the path: it closes the extraction
// file, settles view or spool, creates a numbered spool file where one is needed, then has
// formatter_arguments build the vector and starts the program. Choices made on the way are written
// back into the settings, so the vector has to be built after them. Failures and a cancelled
// choice leave through tidy_up, which ends the process.
std::vector<std::string> formatter_arguments(const run_settings& rs, const run_state& st, const query_header* h,
                                             const std::string& spool_name) {
    install_root_once();
    std::vector<std::string> args;
    args.push_back(std::string(tvx_bin_dir()) + (h->format == QFMT_RPT ? "tvxreportfmt" : "tvxlistfmt"));
    // The check switch wins when both settings are on: "-b" is then left out.
    if (rs.check_only) args.push_back("-c");
    else if (rs.no_screen) args.push_back("-b");
    if (!rs.html_file.empty()) args.push_back(std::string("-") + (rs.html_letter ? rs.html_letter : 'h'));
    args.push_back("-f");
    args.push_back(rs.query_name.empty() ? rs.query_file : rs.query_name);
    args.push_back(st.preproc_file);
    args.push_back(st.extract_name);
    // The positional arguments have no switches, so their order matters. In spool mode with an
    // HTML file, run_formatter passes that file's name here.
    if (rs.output_mode == OUT_SPOOL && !spool_name.empty()) args.push_back(spool_name);
    if (!rs.html_file.empty() && !rs.html_format_file.empty()) args.push_back(rs.html_format_file);
    return args;
}

int view_or_spool_choice(bool xml_mode, bool view_default) {
    scr_window* w = win_create(nullptr, 0, 3, 40, 10, 20);
    // Without a window nobody can be asked, so the default button's answer is returned.
    if (!w) return view_default ? 0 : 1;
    win_set_title(w, msg_text(QM_VIEW_OR_SPOOL));
    menu_item items[2] = {{1, 4, QM_VIEW_ONLY, 0, 0, 0, 0, nullptr, nullptr},
                          {1, 22, static_cast<uint32_t>(xml_mode ? QM_SPOOL_VIEW : QM_SPOOL), 0, 0, 0, 0, nullptr,
                           nullptr}};
    int current = view_default ? 0 : 1;
    int choice;
    for (;;) {
        choice = btn_bar_select(w, items, 2, current, 1, 0);
        // END and PAGE DOWN accept the current button; escape and cancel give up.
        if (choice == -4) choice = current_button_index;
        if (choice == 0 || choice == 1 || choice == -1) break;
        // Any other key redraws the bar with the button last reached, not the original default.
        current = current_button_index;
    }
    win_delete(w);
    return choice;
}

namespace {
void status_line(const char* text) {
    if (!runner_shows_status(qrun)) return;
    // The text goes through "%s" because it can hold a file name, whose percent signs must not be
    // read as formats.
    msg_printf("%s", text);
    status_flush();
}
}  // namespace

void run_formatter(run_settings& rs, run_state& st, query_header* h) {
    // The formatter opens this file by name, so it is closed before the program starts, and h_fd
    // is set to show that no handle is left.
    if (st.extract.is_open()) st.extract.close();
    h->h_fd = -1;
    if (rs.ask_view_spool && runner_has_screen(rs)) {
        int choice = view_or_spool_choice(xml_report_mode() > 0, rs.show_plan);
        if (choice < 0) tidy_up(0);
        rs.output_mode = choice == 0 ? OUT_VIEW : OUT_SPOOL;
    }
    std::string spool = rs.html_file;
    // A check run's formatter only compiles: no spool file is made for it (none would be filled).
    bool numbered = rs.output_mode == OUT_SPOOL && rs.html_file.empty() && !rs.check_only;
    char text[512];
    if (numbered) {
        // A new numbered spool file in the report directory, which the formatter fills.
        char name[260];
        if (new_spool_file(name, sizeof name) != 0) {
            runner_message("%s '%s'", msg_text(QM_CANT_CREATE_SPOOL), name);
            tidy_up(-1);
        }
        spool = name;
        // The name stays in the run state only until the formatter has started; if the start
        // fails, it is still set when tidy_up runs.
        st.spool_name = name;
        std::snprintf(text, sizeof text, "%s - %s ...", msg_text(QM_SPOOLING_VIEWING), name);
        status_line(text);
    } else if (rs.output_mode == OUT_VIEW && rs.html_file.empty()) {
        std::snprintf(text, sizeof text, "%s ...", msg_text(QM_SPOOLING_VIEWING));
        status_line(text);
    }
    if (rs.output_mode == OUT_VIEW || !rs.html_file.empty()) rs.no_final_wait = true;
    std::vector<std::string> args = formatter_arguments(rs, st, h, spool);
    std::vector<const char*> argv;
    // These pointers lead into the strings of args, so args must stay unchanged until the program
    // has returned.
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    std::fflush(stdout);
    int status = run_program_wait(argv[0], argv.data(), nullptr);
    // Once started, the formatter owns the spool file.
    if (status >= 0) st.spool_name.clear();
    if (status < 0) {
        runner_message("%s: %s %s", rs.program.c_str(), msg_text(QM_CANT_EXECUTE), args[0].c_str());
        tidy_up(-1);
    }
    // A non-zero exit code ends the run without a message from here; only death by a signal is
    // reported.
    if (status != 0) {
        if (WIFSIGNALED(status))
            runner_message("%s '%s' %s %d", msg_text(QM_PROGRAM), args[0].c_str(), msg_text(QM_ABORTED_SIGNAL),
                           WTERMSIG(status));
        tidy_up(-1);
    }
    if (numbered && runner_has_screen(rs) && qstate.status_window) {
        status_line(msg_text(QM_SPOOL_FINISHED));
        win_wait_ok(qstate.status_window);
    }
}

std::string text_output_name(const run_settings& rs, int format) {
    std::string name = rs.query_name.empty() ? rs.query_file : rs.query_name;
    // Both kinds of slash end the directory part, and only the last suffix is dropped:
    // "sales/orders.v2.enq" gives "orders.v2.prn" for QFMT_LOTUS.
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name + (format == QFMT_LOTUS ? ".prn" : ".txt");
}
