// Fitting the print font to the printer's page: the font size and line height with which a
// report of a known width (columns) and length (lines) fills, or at least fits, the printable
// area between the margins. Results are decimal texts ("6.65", "2.0").
#pragma once

#include "viewer/program/run_state.h"

#include <string>

// Reads the measures of a printer through the installed hook: 0, or -1 when the name is empty,
// the printer is unknown or its print quality is a symbolic (negative) setting.
int get_printer_metrics(const std::string& printer, printer_metrics& m);

struct page_margins {
    int orientation = 1;  // 1 portrait, anything else landscape
    int unit = 0;         // 1 inches, 0 millimetres
    std::string left, right, top, bottom;
};

struct font_fit {
    std::string size, line_height;
};

font_fit fit_font_to_page(const printer_metrics& m, const page_margins& pm, int columns, int lines);
font_fit choose_print_font(const printer_metrics& m, const page_margins& pm, int columns, int lines,
                           const std::string& wanted_size, const std::string& wanted_height);
