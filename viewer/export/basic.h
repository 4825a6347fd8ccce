// The basic-report export's processing: the working files built from the selected pages (the
// page-range XML, the text of the first page and of all pages), the heading lines, the sample
// lines, the default display columns and the final text file that the spreadsheet output reads.
#pragma once

#include "viewer/export/model.h"

#include <string>

void basic_export_set_paths(basic_export& m);
void basic_export_load_pages(basic_export& m, std::string& message);
void basic_export_load_xml(basic_export& m, const std::string& xml, std::string& message);
void basic_export_prepare_pages(basic_export& m, std::string& message);
void basic_export_prepare_xml(basic_export& m, const std::string& xml, std::string& message);
void loadHeaderFile(basic_export& m, std::string& message);
void load_sample_lines(basic_export& m, std::string& message);
void select_heading_lines(basic_export& m);
void build_display_columns(basic_export& m);
void createFinalTxtFileForExcel(basic_export& m, std::string& message);

// A line as the line reader gives it, without its line end.
std::string without_line_end(std::string s);
// Whether the first n characters of a line (all of a shorter one) are blanks and line ends.
bool only_blank(const std::string& s, size_t n);

// The pieces of a line cut after each break position (sorted ascending); the rest after the
// last break is one more piece.
std::vector<std::string> cut_at_breaks(const std::string& line, const std::vector<int>& sorted_breaks);
std::vector<int> sorted_breaks(const std::vector<std::string>& breaks);
