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
#include "tools/tvxquery/messages.h"

std::vector<std::string> formatter_arguments(const run_settings& rs, const run_state& st, const query_header* h,
                                             const std::string& spool_name) {
    install_root_once();
    std::vector<std::string> args;
    args.push_back(std::string(tvx_bin_dir) + (h->format == QFMT_RPT ? "tvxreportfmt" : "tvxlistfmt"));
    if (rs.check_only) args.push_back("-c");
    else if (rs.no_screen) args.push_back("-b");
    if (!rs.html_file.empty()) args.push_back(std::string("-") + (rs.html_letter ? rs.html_letter : 'h'));
    args.push_back("-f");
    args.push_back(rs.query_name.empty() ? rs.query_file : rs.query_name);
    args.push_back(st.preproc_file);
    args.push_back(st.extract_name);
    if (rs.output_mode == OUT_SPOOL) args.push_back(spool_name);
    if (!rs.html_file.empty() && !rs.html_format_file.empty()) args.push_back(rs.html_format_file);
    return args;
}

void run_formatter(run_settings& rs, run_state& st, query_header* h) {
    if (st.extract.is_open()) st.extract.close();
    h->h_fd = -1;
    std::string spool = rs.html_file;
    if (rs.output_mode == OUT_SPOOL && spool.empty()) {
        // Numbered spool files belong to the report writer, which this program does not carry.
        runner_message("%s '%s'", msg_text(QM_CANT_CREATE_SPOOL), "(use -e, -l or -h)");
        tidy_up(-1);
    }
    if (rs.output_mode == OUT_VIEW || !rs.html_file.empty()) rs.no_final_wait = true;
    std::vector<std::string> args = formatter_arguments(rs, st, h, spool);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    std::fflush(stdout);
    int status = run_program_wait(argv[0], argv.data(), nullptr);
    if (status < 0) {
        runner_message("%s: %s %s", rs.program.c_str(), msg_text(QM_CANT_EXECUTE), args[0].c_str());
        tidy_up(-1);
    }
    if (status != 0) {
        if (WIFSIGNALED(status))
            runner_message("%s '%s' %s %d", msg_text(QM_PROGRAM), args[0].c_str(), msg_text(QM_ABORTED_SIGNAL),
                           WTERMSIG(status));
        tidy_up(-1);
    }
}

std::string text_output_name(const run_settings& rs, int format) {
    std::string name = rs.query_name.empty() ? rs.query_file : rs.query_name;
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name + (format == QFMT_LOTUS ? ".prn" : ".txt");
}
