// The report-writer formatter program: its state, start-up and end.
#pragma once

#include "tools/fmtcommon/fmt_start.h"
#include "tools/tvxreportfmt/run.h"
#include "tools/tvxreportfmt/report_program.h"

// The report-writer formatter's session: the source is the report definition.
struct rfmt_state : fmt_session {
    rfmt_state() { program = "tvxreportfmt"; }
    rpt_program prog;
};
extern rfmt_state rfmt;

// The three usage lines.
std::vector<std::string> rfmt_usage_lines(const std::string& program);
// The whole program; ends through tidy_up.
[[noreturn]] void rfmt_main(int argc, char** argv);
