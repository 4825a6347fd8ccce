// Line- and byte-level tools over report XML files and the HTML made from them, without
// parsing: the equals-sign rule taken out of a basic page's headings, a print job's HTML split
// into files of a number of report pages, a report's head copied into a small file, and three
// readers of facts in a report's head.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Rewrites the page in place; the page stays as it was when the rewrite cannot be made.
void removeEquals(const std::string& page, std::string& error);
// Splits the html into "<base><n>.html" files of `pages` report pages each: 0, or -1 (and no
// file left).
int split_html_pages(const std::string& html, std::vector<std::string>& files, int pages);
void createXmlReportHeader(const std::string& report, const std::string& header, std::string& error);
void read_style_sheet_type(const std::string& report);  // sets the run's report kind
void read_report_size(const std::string& report);       // sets the real width and length
void read_report_info_head(const std::string& report, std::string& text);
void remove_char(std::string& text, char c);
long long get_file_size(const std::string& path);  // -1 when the file cannot be found

// A new file of this user's own beside `path` (mode 0600): its name, "" when none could be made.
std::string make_temp_beside(const std::string& path, std::FILE*& f);
// Creates or empties a file for writing and reading (mode 0600 when new), never through a
// symbolic link planted at its name: null when it cannot be made.
std::FILE* create_own_file(const std::string& path);
// Moves a finished temporary file over its target; the target stays as it was on failure.
bool replace_file(const std::string& temp, const std::string& target);
