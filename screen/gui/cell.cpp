/*
 * Converts a window's size from cells to pixels and then places it; place_window needs the total
 * size that natural_size computes.
 */
#include "screen/gui/cell.h"

#include <cmath>

int cell_round(double cells, int unit) {
    // Example: 2.5 cells of 7 pixels are 17.5 and give 18.
    double v = cells * unit;
    double whole = std::floor(v);
    if (v - whole >= 0.49999998) whole += 1;
    return int(whole);
}

win_geometry natural_size(const cell_metrics& m, double width, double height, bool fixed, bool scroll) {
    win_geometry g;
    g.width = cell_round(width, fixed ? m.fixed_w : m.cell_w());
    g.height = cell_round(height, m.cell_h());
    if (scroll) g.width += m.vscroll_w;
    g.width += 4 * m.frame_w;
    g.height += 4 * m.frame_h + m.caption_h;
    return g;
}

void place_window(int code, const place_area& a, int x0, int y0, win_geometry& g) {
    int ext_w = a.right - a.left, ext_h = a.bottom - a.top;
    if (code >= 1 && code <= 9) {
        // Codes 1 to 9 form a grid read row by row: 6 gives column 2, row 1, the right edge at
        // middle height.
        int col = (code - 1) % 3, row = (code - 1) / 3;
        g.x = a.left + (col == 0 ? 0 : col == 1 ? (ext_w - g.width) / 2 : ext_w - g.width);
        g.y = a.top + (row == 0 ? 0 : row == 1 ? (ext_h - g.height) / 2 : ext_h - g.height);
    } else {
        g.x = a.left + x0 + (ext_w - x0 - g.width) / 2;
        if (g.x + g.width > a.right) g.x = a.right - g.width - 2;
        g.y = y0 + (ext_h - y0 - g.height) / 2;
        if (g.y + g.height > a.bottom) g.y = a.bottom - g.height - 1;
    }
    // Runs last, so an oversized window's negative position becomes 0.
    if (g.x < 0) g.x = 0;
    if (g.y < 0) g.y = 0;
}
