// Page creation: for every page on screen and every printed range, a small XML file with the
// report's head and the wanted pages is made (by the page index, by a scan while the report is
// still written, or by parsing as the fallback) and transformed into the HTML file the browser
// shows or prints. Every operation reports failure only through its error text.
#pragma once

#include <string>

// The run's work files (engine mode has names without the run id).
std::string display_page_xml();
std::string display_html();
std::string range_print_html();
std::string engine_page_html();
std::string engine_print_html();
std::string print_subset_xml();
std::string print_job_html();
std::string none_stylesheet();

void transform_to_html(const std::string& xml, const std::string& xsl, const std::string& html, std::string& error);
int createXMLPages(int load_info, const std::string& report, int mode, int first, int last, std::string& error);
int create_range_pages(int load_info, const std::string& report, int mode, int first, int last, std::string& error);
void parservoid(const std::string& path, std::string& error);
void createXmlWithHeader(const std::string& page_file, std::string& header_copy, std::string& error);
void create_display_html(const std::string& page_file, std::string& error);
void create_print_html(const std::string& page_file, std::string& error);
void create_print_pages(int load_info, int first, int last, std::string& error);
void createOnePageForWindow(int load_info, int page, std::string& error);
void createOnePageByParse(int load_info, int page, std::string& error);
void createFirstPageForWindow(int load_info, const std::string& report, int first, int last, std::string& error);
void createFirstPageByParse(int load_info, const std::string& report, int first, int last, std::string& error);
int create_range_by_parse(int load_info, const std::string& report, int first, int last, std::string& error);
void make_print_html(int load_info, int first, int last, std::string& error);
void make_print_html_with(const std::string& print_xsl, int load_info, int first, int last, std::string& error);
void create_report_html(std::string& error);

// How the six-attempt loops wait between attempts (one second; tests may shorten it).
extern void (*page_retry_wait)();
