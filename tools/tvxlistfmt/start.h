// The list formatter program: its state, start-up and end.
#pragma once

#include <string>
#include <vector>

#include "reports/rpt_ctx.h"
#include "tools/fmtcommon/html_out.h"
#include "tools/tvxlistfmt/list.h"
#include "tools/tvxlistfmt/run.h"

struct scr_window;

struct lfmt_state {
    std::string program = "tvxlistfmt";
    bool batch = false, check_only = false;
    int html_mode = LHTML_NONE;
    std::string listing_name, def_path, extract_path, spool_name, format_path, err_path, title;
    int status = 0;
    int fd = -1;
    long first_offset = 0;
    int record_count = 0;
    long next_record = 0;
    list_def def;
    xml_report rep;
    html_out html;
    bool output_open = false, def_open = false, sorting = false, screen_open = false, tidying = false;
    scr_window* window = nullptr;  // the screen window made for a wide list
};
extern lfmt_state lfmt;

std::vector<std::string> lfmt_usage_lines(const std::string& program);
[[noreturn]] void lfmt_main(int argc, char** argv);
void lfmt_cleanup();
