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

// Whether an entry names a directory on a file server: host:path (its second character is not
// ':' and it holds a ':').
bool is_remote_report_dir(const std::string& dir);
// Makes the entry the report directory: a remote one through the file server on its host
// (remote mode on; the server's own REPORTDIR when it has one, else the path after the colon),
// a local one by changing to it. 1, 0 after message 11287 (the report directory emptied), or -1
// when the file server cannot be reached.
int enter_report_dir_entry(const std::string& dir);
