// Hand-off of a SELECT's rows after the run: the formatter program and the text output files.
#pragma once

#include <string>
#include <vector>

#include "tools/tvxquery/model.h"
#include "tools/tvxquery/options.h"
#include "tools/tvxquery/run.h"

// The formatter's argument vector: its path, "-c" or "-b", the HTML letter, "-f", the query,
// the preprocessed copy, the extraction file, the spool name in spool mode and the HTML format
// file.
std::vector<std::string> formatter_arguments(const run_settings& rs, const run_state& st, const query_header* h,
                                             const std::string& spool_name);
// The "View or Spool? " window's choice: 0 view only, 1 spool, -1 cancelled. The second button
// reads "Spool+View" in the XML report mode, else "Spool"; the first is the default with
// view_default.
int view_or_spool_choice(bool xml_mode, bool view_default);
// Closes the extraction file and runs the formatter on it, waiting for it; a failure ends the
// run through tidy_up(-1).
void run_formatter(run_settings& rs, run_state& st, query_header* h);
// The Lotus (".prn") or external (".txt") file of the query, in the current directory.
std::string text_output_name(const run_settings& rs, int format);
