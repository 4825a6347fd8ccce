// Readers of the page-range XML of a full report: the section tree with its column paths, and
// the values of the chosen columns written as lines of a data file ("<EXCELCOLUMNNAME>" heading
// lines and "<EXCELDATA>" data lines, every item between '<' and '>').
#pragma once

#include "viewer/common/strbuf.h"

#include <string>
#include <vector>

void getXmlTree(const std::string& xml, export_section_table& sections, strbuf_list& columns, std::string& error);
// The row number reached at the end of the reading.
int getDataForWindow(int field_names, const std::string& xml, const std::string& data_file,
                     export_section_table& grouped, std::string& error);
// The merged form: one data line per innermost row with the values of its enclosing sections
// in front, through one file per grouped section (section_files, same order); the values of
// the page-header columns go into their entries of page_header_names as "<name><value>".
void getDataForWindow(int field_names, const std::string& xml, const std::string& data_file,
                      const std::vector<std::string>& section_files, const strbuf_list& section_paths,
                      export_section_table& grouped, std::vector<std::string>& page_header_names, std::string& error);

// The items of a line of these files: each '<' opens an item that ends at its matching '>'.
std::vector<std::string> full_line_items(const std::string& line);
// The top-down path of a section: its parents from the top, then its name.
strbuf section_top_down(const export_section& s);
