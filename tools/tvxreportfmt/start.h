// The report-writer formatter program: its state, start-up and end.
#pragma once

#include <string>
#include <vector>

#include "reports/rpt_ctx.h"
#include "tools/fmtcommon/html_out.h"
#include "tools/tvxreportfmt/run.h"
#include "tools/tvxreportfmt/report_program.h"

struct scr_window;

struct rfmt_state {
    std::string program = "tvxreportfmt";
    bool batch = false, check_only = false;
    int html_mode = HTML_NONE;
    std::string listing_name;           // -f
    std::string spec_path, extract_path, spool_name, format_path;
    std::string err_path;
    int status = 0;                     // 0, or the first error's line (-1 when not known)
    int fd = -1;                        // the extraction file
    long first_offset = 0;
    int record_count = 0;               // from the header, 0 = unknown
    long next_record = 0;               // the record number the next read takes unsorted
    rpt_program prog;
    xml_report rep;
    html_out html;
    bool output_open = false, spec_open = false, sorting = false, screen_open = false, tidying = false;
    std::string title;
    scr_window* window = nullptr;       // the screen window made for a wide report
};
extern rfmt_state rfmt;

// The three usage lines.
std::vector<std::string> rfmt_usage_lines(const std::string& program);
// The whole program; ends through tidy_up.
[[noreturn]] void rfmt_main(int argc, char** argv);
// What tidy_up undoes, and whether the reader must acknowledge the end.
void rfmt_cleanup();
