// The list layout and run: columns spread over the page, headings, detail lines, subtotals,
// totals and labels, written to the report output context or the HTML page.
#pragma once

#include <string>

#include "tools/fmtcommon/fmt_output.h"
#include "tools/tvxlistfmt/list.h"

struct xml_report;

struct list_io : fmt_run_io {
    std::string title;  // the report title
};

// Lays the columns and headings out (not in label mode). Ends the program on a line that
// cannot be built.
void layout_list(list_def& def, const list_io& io);
// Runs the list over the records with the output open.
void run_list(list_def& def, list_io& io, const std::string& program);
// Computes the record's computed columns (the buffer is the record buffer length).
void compute_columns(list_def& def, unsigned char* rec);
