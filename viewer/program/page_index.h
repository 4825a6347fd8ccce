// Page files cut out of a report file: the page markers, the page index (the byte offsets of
// the page starts) and the two line cutters, one by the index for a complete report and one by
// a sequential scan while the engine still writes the report; and the report head and report
// information texts that open every page file not starting at page 1.
#pragma once

#include "viewer/common/strbuf.h"

#include <cstdio>
#include <string>

// 1 for a "<page/>" marker, 2 for "<soft_page/>", 0 for "</report>", -1 for none (letters in
// either case, no attributes). start: the column of the '<'; after: the column after the '>'.
int find_page_marker(const char* line, int& start, int& after);

// Extends the run's page index far enough to know where `page` starts and ends.
void storePageFilePoint(std::FILE* report, int page, std::string& error);
// The page file of pages first..last of a complete report; reload refreshes the head texts.
void buildXmlPages(int reload, const std::string& report, const std::string& page_file, int first, int last,
                   std::string& error);
// The same by a sequential scan, for a report that is still being written.
void buildXmlPagesDuringRun(const std::string& report, const std::string& page_file, int first, int last,
                            std::string& error);

// What a page-creation request carries: the report path without ".xml", the error text and
// the two head texts.
struct page_context {
    std::string report_path;
    std::string error;
    std::string head;
    std::string info;
};

// Fills the context's head text: the report up to its "<report>" start tag, then "</report>".
// Throws TalvexXMLException when the file is missing or has no such tag.
void load_head_text(page_context& c);
// Fills the context's report information text (from "<report_info>" to its end tag), and the
// run's stylesheet type and report width while they are not known.
void load_report_info_text(page_context& c);
// Both, with the texts found replacing head and info (an empty text replaces nothing).
void read_report_head(page_context& c, strbuf& head, strbuf& info);

// The report head text without its closing "</report>" (a text under ten characters whole),
// then the report information text: the opening of every page file not starting at page 1.
std::string page_file_opening(const std::string& head, const std::string& info);
