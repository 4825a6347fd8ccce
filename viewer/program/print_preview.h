// Print preview preparation: the html of the previewed pages built as the printout will be (the
// page range cut out, the print stylesheet rewritten for the printer's font and page) and the
// print layout the preview is drawn with, taken from the stored print settings of the report,
// printer or width. The layout goes to the preview's own printer: the user's page setup, shared
// with other programs, is never written.
#pragma once

#include "viewer/program/print_setting.h"

#include <string>

extern const char* const preview_busy_text;  // another viewer is printing in the background

// The preview of pages first..last of the report into html; layout receives the print settings
// it is drawn with. Error text empty on success.
void pview_range_build(const std::string& report, const std::string& print_xsl, const std::string& printer,
                       const std::string& html, int first, int last, print_setting& layout, std::string& error);

// Remembers the printer chosen for a preview whose pages the engine prepares ("" is ignored).
void pview_file_set(const std::string& printer);
// The preview of a page file the engine sent, for the remembered printer.
void pview_file_build(const std::string& received, const std::string& print_xsl, const std::string& html,
                      print_setting& layout, std::string& error);
