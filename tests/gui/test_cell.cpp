// The character cell's arithmetic and the placement of a terminal window, with fixed metrics.
#include "screen/gui/cell.h"
#include "screen/gui/cp1252.h"

#include <gtest/gtest.h>

// Runs tables of inputs with worked results through the cell arithmetic, the window placement and
// the cp1252 conversions. Cell counts become pixels first, an outer window size is built from them
// and the metrics, and placement then positions a geometry whose width and height are already set.
// No GUI backend is started, so each expected value is plain arithmetic on its row.
TEST(cell, rounding_takes_the_fraction_from_0_49999998_up) {
    struct { double cells; int unit; int want; } cases[] = {
        {10.5, 7, 74}, {10.3, 7, 72}, {2.49999998, 1, 3}, {2.4999999, 1, 2}, {0, 7, 0}, {3, 20, 60}, {0.25, 20, 5},
    };
    for (auto& c : cases) EXPECT_EQ(cell_round(c.cells, c.unit), c.want) << c.cells << " x " << c.unit;
}

TEST(cell, natural_size_adds_frames_caption_and_scroll_bar) {
    cell_metrics m;
    m.char_w = 7, m.line_h = 16, m.fixed_w = 9, m.frame_w = 3, m.frame_h = 2, m.caption_h = 18, m.vscroll_w = 15;
    struct { double w, h; bool fixed, scroll; int want_w, want_h; } cases[] = {
        {10.5, 2, false, false, 74 + 12, 40 + 8 + 18},
        {10, 1, true, false, 90 + 12, 20 + 8 + 18},
        {10, 1, false, true, 70 + 15 + 12, 20 + 8 + 18},
    };
    for (auto& c : cases) {
        // Ten and a half cells of 7 give 73.5, rounded to 74, and the fixed font's 9 makes ten
        // cells 90. A line counts as 20 pixels although line_h is 16. The 12 and 8 added for
        // frames are four times frame_w and frame_h.
        win_geometry g = natural_size(m, c.w, c.h, c.fixed, c.scroll);
        EXPECT_EQ(g.width, c.want_w) << c.w;
        EXPECT_EQ(g.height, c.want_h) << c.w;
    }
}

TEST(cell, placement_codes_on_a_1000_by_700_client_area) {
    place_area area{0, 0, 999, 699};
    struct { int code, x0, y0, w, h, want_x, want_y; } cases[] = {
        {1, 0, 0, 300, 200, 0, 0},       {2, 0, 0, 300, 200, 349, 0},     {3, 0, 0, 300, 200, 699, 0},
        {4, 0, 0, 300, 200, 0, 249},     {5, 0, 0, 300, 200, 349, 249},   {6, 0, 0, 300, 200, 699, 249},
        {7, 0, 0, 300, 200, 0, 499},     {8, 0, 0, 300, 200, 349, 499},   {9, 0, 0, 300, 200, 699, 499},
        // Code 0 keeps the window's own place as an offset and pulls back what sticks out.
        {0, 10, 20, 300, 200, 354, 259}, {0, 900, 600, 300, 200, 697, 498},
        // Larger than the area: never negative.
        {9, 0, 0, 1200, 900, 0, 0},      {0, 0, 0, 1200, 900, 0, 0},
    };
    for (auto& c : cases) {
        win_geometry g;
        g.width = c.w, g.height = c.h;
        // The area's right and bottom are inclusive, so the free space is 999 - 300 = 699 across
        // and 699 - 200 = 499 down, and centring halves it to 349 and 249. Code 0 fits (699 + 10)
        // / 2 = 354. At offset 900 that would be 799, and the window is pulled back to 697, two
        // short of code 9's 699.
        place_window(c.code, area, c.x0, c.y0, g);
        EXPECT_EQ(g.x, c.want_x) << "code " << c.code << " at " << c.x0;
        EXPECT_EQ(g.y, c.want_y) << "code " << c.code << " at " << c.y0;
    }
}

TEST(cp1252, bytes_and_code_points_both_ways) {
    struct { unsigned char byte; char32_t ucs; } cases[] = {
        {'A', U'A'}, {0x80, 0x20AC}, {0x8A, 0x0160}, {0x99, 0x2122}, {0x9F, 0x0178}, {0x81, 0x81}, {0xE9, 0xE9}, {0xFF, 0xFF},
    };
    for (auto& c : cases) {
        EXPECT_EQ(cp1252_to_ucs(c.byte), c.ucs) << int(c.byte);
        EXPECT_EQ(cp1252_from_ucs(c.ucs), c.byte) << int(c.byte);
    }
    // A code point that cp1252 lacks becomes a question mark.
    EXPECT_EQ(cp1252_from_ucs(0x2713), '?');
    // The literal is split before the 5 because a hex escape takes every hex digit that follows
    // it.
    std::string text = "caf\xE9 \x80" "5";
    EXPECT_EQ(cp1252_to_utf8(text), "caf\xC3\xA9 \xE2\x82\xAC" "5");
    EXPECT_EQ(cp1252_from_utf8(cp1252_to_utf8(text)), text);
}
