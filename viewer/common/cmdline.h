// The viewer's command line: the quoted program path (twice on a process command line, once in
// the argument text the viewer reads), then pairs "key=value;" with nothing between them.
// Keys match only where a pair begins, so a key's letters inside an earlier value or inside the
// program path are never taken for it; the first pair of a key wins. A printerName value runs
// to the ";copy=" that follows it (a printer name may hold ';').
#pragma once

#include <functional>
#include <string>

// The value of key in the argument text ("" when missing); at most 511 characters.
std::string cmdline_value(const std::string& args, const char* key);
// Leading decimal integer of the value (optional sign); 0 when empty or not a number.
int cmdline_number(const std::string& args, const char* key);
// The page layout of a print command line whose orientation is above 0: font, line height
// (1.2 in landscape when none is given), unit and margins into the settings' fields of those
// names, and colprint into `colour`.
template <class Settings>
void cmdline_layout(const std::string& args, int orien, Settings& s, int& colour) {
    s.font_name = cmdline_value(args, "fontname");
    s.font_size = cmdline_value(args, "fontsize");
    s.line_height = cmdline_value(args, "lineheight");
    if (s.line_height.empty() && orien == 2) s.line_height = "1.2";
    s.unit = cmdline_number(args, "unit");
    s.left = cmdline_value(args, "left");
    s.right = cmdline_value(args, "right");
    s.top = cmdline_value(args, "top");
    s.bottom = cmdline_value(args, "bottom");
    colour = cmdline_number(args, "colprint");
}
// The folder of the viewer program named by the first quoted path, whose file name must be
// "leafscope" in any case; false when there is none.
bool cmdline_folder(const std::string& args, std::string& folder);

// Writers. Each gives the process command line: the quoted path of the viewer in `folder`
// twice, then the pairs.
std::string cmdline_prefix(const std::string& folder);
std::string cmdline_start(const std::string& folder, const std::string& xml, const std::string& xsl, int num,
                          const std::string& mode);
std::string cmdline_print(const std::string& folder, const std::string& xml, const std::string& xsl, int from,
                          int to, const std::string& printer, int copies, int orien);
std::string cmdline_spool(const std::string& folder, const std::string& xml, const std::string& xsl, int from,
                          int to, const std::string& printer, int copies, int orien);
// "DEFAULTPRINTER" for an empty printer name or "*"; orientation 0 unless 1 or 2.
std::string cmdline_printer_name(const std::string& printer);
int cmdline_orientation(int orien);
// The argument text of a process command line: everything after the first quoted path.
std::string cmdline_argument_text(const std::string& line);

// The run settings read from the argument text.
struct view_settings {
    std::string folder, xml, xsl;
    int num = 0;
    bool client_mode = false;  // mode=TRUE
    bool print_run = false;    // printerName present
    std::string printer;
    int from_page = 1, to_page = 0, copies = 1, orien = 0;
    std::string font_name, font_size, line_height, left, right, top, bottom;
    int unit = 0, col_print = 0;
    bool spool = false;     // flag non-empty
    bool keep_xml = false;  // pMode exactly FALSE
    std::string info;       // only when the file exists
};

// Reads the settings; false with the refusal text in `error`. page_count gives the pages of
// the report of a print run (0 when it has none).
bool read_view_settings(const std::string& args, const std::function<int(const std::string&)>& page_count,
                        view_settings& s, std::string& error);
