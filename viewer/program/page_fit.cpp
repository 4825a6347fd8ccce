/*
 * Turns a printer's measures, the page margins and a report's columns and lines into a font size
 * and line height. The sheet is first reduced to its printable part in dots; then the width sets
 * the size and the length sets the line height. One public fitter takes the largest fit, the other
 * also stays within the size and height the caller asked for.
 */
#include "viewer/program/page_fit.h"

#include "viewer/common/text_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
const double width_factor = 121, height_factor = 68, size_step = 0.05;

struct printable {
    double width, height, across, down;
};

// An empty or non-numeric text counts as 0, so the printer's own offset then decides the margin.
double margin_inches(const std::string& text, int unit) {
    double v = std::atof(text.c_str());
    return unit == 1 ? v : round_decimal(mm_to_inch(v), 3);
}

printable place_margins(const printer_metrics& m, const page_margins& pm) {
    double l = margin_inches(pm.left, pm.unit), r = margin_inches(pm.right, pm.unit);
    double t = margin_inches(pm.top, pm.unit), b = margin_inches(pm.bottom, pm.unit);
    bool portrait = pm.orientation == 1;
    double across = portrait ? m.x_resolution : m.y_resolution, down = portrait ? m.y_resolution : m.x_resolution;
    double off_across = portrait ? m.offset_x : m.offset_y, off_down = portrait ? m.offset_y : m.offset_x;
    // A margin is never narrower than the printer's offset: at 600 dots per inch, 0.1 inch is 60
    // dots, and an offset of 100 wins.
    double lw = std::max(l * across, off_across), rw = std::max(r * across, off_across);
    double th = std::max(t * down, off_down), bh = std::max(b * down, off_down);
    double pw = (portrait ? m.physical_width : m.physical_height) - lw - rw;
    double ph = (portrait ? m.physical_height : m.physical_width) - th - bh;
    return {pw, ph, across, down};
}

double cut(double v) { return floor_decimal(v, 1); }

std::string text_of(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", v);
    std::string s = buf;
    trim_trailing_zeros(s);
    return s;
}

// With 8 by 10 inches printable, 132 columns and 66 lines, 8 * 121 / 132 cuts to 7.3 and gives
// size 7.25; 10 * 68 / (66 * 7.25) then cuts to height 1.4.
void fit(const printable& p, int columns, int lines, double& size, double& height) {
    size = cut((p.width * width_factor) / (p.across * columns)) - size_step;
    height = cut((p.height * height_factor) / (lines * p.down * size));
    // Below 1.0 the page length decides the size instead: 120 lines on 10 inches give 680 / 120,
    // cut to 5.6.
    if (height < 1.0) {
        height = 1.0;
        size = cut((p.height * height_factor) / (lines * p.down));
    } else if (height > 2.0) {
        height = 2.0;
    }
}
}  // namespace

int get_printer_metrics(const std::string& printer, printer_metrics& m) {
    m = printer_metrics();
    if (printer.empty() || !viewer_hooks_installed.read_printer_metrics) return -1;
    if (viewer_hooks_installed.read_printer_metrics(printer, m) != 0) return -1;
    return m.x_resolution < 0 ? -1 : 0;
}

font_fit fit_font_to_page(const printer_metrics& m, const page_margins& pm, int columns, int lines) {
    double size, height;
    fit(place_margins(m, pm), columns, lines, size, height);
    return {text_of(size), text_of(height)};
}

font_fit choose_print_font(const printer_metrics& m, const page_margins& pm, int columns, int lines,
                           const std::string& wanted_size, const std::string& wanted_height) {
    bool portrait = pm.orientation == 1;
    if (wanted_size.empty() || wanted_height.empty()) return {"6.7", portrait ? "1.8" : "1.2"};
    printable p = place_margins(m, pm);
    double fit_size, fit_height;
    fit(p, columns, lines, fit_size, fit_height);
    double size = std::min(std::atof(wanted_size.c_str()), fit_size);
    // A smaller wanted size leaves room for taller lines, so the height is worked out again; the
    // test keeps a size of zero out of the division.
    double height = size > 0 ? cut((p.height * height_factor) / (lines * p.down * size)) : (portrait ? 1.8 : 1.2);
    double wanted_h = std::atof(wanted_height.c_str());
    if (height > wanted_h) height = wanted_h;
    if (height < 1.0) {
        size = height > 0 ? cut((p.height * height_factor) / (lines * p.down)) : 6.7;
    } else if (height > 2.0) {
        height = 2.0;
    }
    return {text_of(size), text_of(height)};
}
