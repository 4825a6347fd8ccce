// Running a compiled report definition over the records: break groups, detail, aggregates,
// the line and page statements, and the output of lines to the report output context (screen or
// spool file) or to the HTML page.
#pragma once

#include <string>

#include "tools/fmtcommon/fmt_output.h"
#include "tools/tvxreportfmt/report_program.h"

struct xml_report;

using report_io = fmt_run_io;

// Runs the report with the output open. A read error shows its message and ends the program
// with -1, as does a subscript outside its field.
void run_report(rpt_program& prog, report_io& io, const std::string& program_name);

// The value of an aggregate as the run sees it (for the tests): blank when it holds none.
fmt_value aggregate_value(const rpt_aggr& a);
