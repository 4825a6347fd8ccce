// The report directories this spooler can show: one named on the command line, else REPORTDIR,
// SPOOLDIR or the start directory (its "reports" sub-directory when there is one), followed by
// the entries of ALTREPORTDIRS.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> report_dir_list;
// The working directory at start-up.
extern std::string start_dir;

void report_dirs(const char* command_line_dir);
