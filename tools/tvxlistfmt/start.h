// The list formatter program: its state, start-up and end.
#pragma once

#include "tools/fmtcommon/fmt_start.h"
#include "tools/tvxlistfmt/list.h"
#include "tools/tvxlistfmt/run.h"

// The list formatter's session: the source is the query definition.
struct lfmt_state : fmt_session {
    lfmt_state() { program = "tvxlistfmt"; }
    list_def def;
};
extern lfmt_state lfmt;

std::vector<std::string> lfmt_usage_lines(const std::string& program);
[[noreturn]] void lfmt_main(int argc, char** argv);
