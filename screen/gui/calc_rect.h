// The pixel rectangle of a screen object's control, from the cell metrics of the screen fonts
// (given, so that tests can inject fixed ones), and the joins of neighbouring fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct rect_metrics {
    int Wn = 7;       // normal cell width
    int H = 20;       // cell height (normal text height + 4)
    int Tn = 16;      // normal text height
    int Wf = 8;       // fixed-font cell width
    int Tf = 16;      // fixed-font text height
    int M = 14;       // the normal font's widest character
    int vscroll = 16; // vertical scroll bar width
};

// Layout flags kept with a control.
enum : uint16_t { LF_SHRUNK = 1, LF_JOIN_LEFT = 2, LF_JOIN_RIGHT = 4, LF_RELAYOUT = 8, LF_MIN_WIDTH = 16 };

struct rect_object {
    double w = 0, h = 0, c = 0, r = 0;  // cells
    int wB = 0, hB = 0, cB = 0;         // whole cells
    uint32_t F = 0;                     // object flags
    int P = 0;                          // size percent
    int K = 0;                          // kind
    uint16_t L = 0;                     // layout flags (joins already computed)
    // Inside a review area: the area's pixel x and y, and whether the object ends on a column line.
    bool in_review = false;
    int review_x = 0, review_y = 0;
    bool on_column_line = false;
    int review_overhang = 0;  // columns beyond the area's right edge
    // The first picture of a button or image (0 when none).
    int pic_w = 0, pic_h = 0;
    bool pressed_pic = false;
    int win_w = 0, win_h = 0;  // the window's pixel size (images)
    int win_cols = 80;         // the window's width in columns
};

struct rect_px {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const rect_px&) const = default;
};

// Cells times pixels, half up with the tolerance of 0.49999998, as a signed 16-bit value.
int16_t px_round(double pixels);
// The rectangle; L of the object gains the minimum-width bit when that rule applied.
rect_px calc_rect(const rect_metrics& m, rect_object& o);

// One field for the joins: entry fields and texts that touch on the same rows join.
struct join_item {
    double col = 0, row = 0, width = 0, height = 0;
    int kind = 0;
    uint32_t flags = 0;
    uint16_t L = 0;
};
// Recomputes the joins of item `index` with the others; true when a neighbour's joins changed
// (those carry LF_RELAYOUT).
bool update_joins(std::vector<join_item>& items, size_t index);
