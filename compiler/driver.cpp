// The compiler's main routine: start-up, then every source file in command-line order through
// preprocessing, compilation (recovery phase 1), registration and writing (phase 2), summary and
// release of the areas; the run ends through tidy_up with the last file's first-error value.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "compiler/driver.h"
#include "compiler/program.h"
#include "screen/screen.h"
#include "screen/print.h"
#include "files/dict.h"
#include "files/srv.h"
#include "compiler/window.h"
#include "compiler/writer.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/keywords.h"
#include "foundation/site.h"
#include "foundation/user.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr_hooks.h"
#include "frontend/lang_files.h"
#include "frontend/lexer.h"
#include "screen/msg.h"

compile_options copts;
const char* compiler_prog_name = "tvxcompile";
int recovery_phase = 0;

namespace {

bool table_in_memory = false;  // the last file left a table in memory (for the summary)

volatile std::sig_atomic_t stop_signal = 0;

void on_signal(int sig) { stop_signal = sig; }

// Ends the run when an interrupt arrived: between files, or at the next diagnostic.
void check_signal() {
    if (stop_signal) {
        recovery_phase = 0;
        tidy_up(stop_signal);
    }
}

// Settles the pending status message between files: 0, or negative when that fails.
int settle_status_line() { return status_flush(); }

void show_fatal(const char* text, const char* arg) {
    if (copts.line_mode) {
        std::printf(text, arg);
        std::printf("\n");
        std::fflush(stdout);
    } else {
        msg_printf(text, arg);
    }
}

// One source file; returns whether it had errors.
bool compile_file(const std::string& arg, time_t& summary_clock) {
    opt_version = 3;
    diag_reset_file();
    for (long& c : op_counts) c = 0;
    table_in_memory = false;
    if (!copts.line_mode) {
        // A window closed mid-run leaves this file and any after it uncompiled: no success.
        if (settle_status_line() < 0) tidy_up(-1);
        show_program_line(arg.c_str());
    } else {
        diag_line("%s:", arg.c_str());
    }
    bool preprocessed = run_preprocessor(arg.c_str()) == 0;
    if (preprocessed) {
        if (open_source(cnames.pp) != 0) {
            char text[COMPILE_NAME_SIZE + 64];
            std::snprintf(text, sizeof text, "Can't open '%s' (err=%d)", cnames.pp, errno);
            compile_error(text, nullptr);
        } else {
            try {
                recovery_phase = 1;
                compile_program();
                table_in_memory = true;
                recovery_phase = 2;
                close_source();
                check_signal();
                if (diag_errors == 0 && !copts.test_only) {
                    register_program();
                    write_op_table();
                }
                if (diag_errors == 0 && copts.trace == 99) write_op_counts();
            } catch (const compile_recovery& r) {
                table_in_memory = true;
                if (r.phase != 2) close_source();
            }
            recovery_phase = 0;
            close_source();
        }
        if (copts.summary && !copts.line_mode && table_in_memory) {
            time_t now = std::time(nullptr);
            compile_summary(static_cast<long>(now - summary_clock));
            summary_clock = now;
        } else if (copts.line_mode) {
            if (diag_errors) diag_line("*** Errors found = %d", diag_errors);
            else if (!copts.no_info && !copts.no_warnings)
                diag_line("No errors found%s", copts.test_only ? " - test compile only" : "");
        }
    } else {
        // No table for this file: the run must not end as a success.
        if (diag_first_error == 0) diag_first_error = -1;
        if (copts.line_mode && diag_errors) diag_line("*** Errors found = %d", diag_errors);
    }
    setbss(nullptr);
    dsetbss(nullptr);
    set_text_item_count(0);
    return diag_errors != 0 || diag_first_error != 0;
}

}  // namespace

void compiler_usage() {
    static const char* const usage[] = {"Usage: tvxcompile [-dsnclwi] [-p sys] [-g dict] [-u dict]\n",
                                        "              [-o dir] file.spl ...\n"};
    if (copts.line_mode) {
        // Line mode has no window: the text goes where the diagnostics go.
        for (const char* line : usage) std::fputs(line, stdout);
    } else {
        scr_open();
        for (const char* line : usage) scr_printf(0, "%s", line);
        scr_clear();
    }
    tidy_up(-1);
}

void compiler_main(int argc, char** argv) {
    compiler_prog_name = argc > 0 ? argv[0] : "tvxcompile";
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    int rc = parse_compile_options(argc, argv, copts);
    install_root();
    if (rc != 0) compiler_usage();
    diag_no_info = copts.no_info;
    diag_no_warnings = copts.no_warnings;
    debug_compile = copts.debug;
    diag_trace_level = copts.trace;
    if (!copts.line_mode) open_compile_window();
    locale_init();
    if (!copts.line_mode || !copts.no_dict) user_identify();
    if (const char* bad = keyword_table_check()) {
        show_fatal("VERB TABLE OUT OF ORDER AT '%s'", bad);
        tidy_up(-1);
    }
    if (check_struct_sizes() != 0) {
        show_fatal("%s", "Internal error with structure size/alignment");
        tidy_up(-1);
    }
    if (!copts.no_dict) {
        srv_connect("");
        // The dictionaries' version texts go into the table; -p also needs the program tables.
        dict_table_mask |= DICT_MASK_VERSION;
        if (copts.has_system_name) dict_table_mask |= DICT_MASK_OBJ_REL | DICT_MASK_PROG_REL | DICT_MASK_PROG_OBJ;
        if (!copts.user_dict.empty()) open_dictionaries(copts.user_dict.c_str(), copts.has_system_name ? 1 : 0);
        if (!copts.sys_dict.empty()) open_dictionaries(copts.sys_dict.c_str(), copts.has_system_name ? 1 : 0);
        if (copts.user_dict.empty() && copts.sys_dict.empty())
            open_dictionaries(nullptr, copts.has_system_name ? 1 : 0);
    }
    open_lang_files();

    time_t summary_clock = std::time(nullptr);
    bool previous_errors = false;
    for (size_t i = 0; i < copts.files.size(); ++i) {
        check_signal();
        if (previous_errors && !copts.line_mode && diag_window) diag_window->wait_ok();
        previous_errors = compile_file(copts.files[i], summary_clock);
    }
    tidy_up(compile_exit_status(diag_first_error));
}
