// Control rectangles from cell geometry with fixed metrics, and the joins of touching fields.
#include "screen/gui/calc_rect.h"

#include <gtest/gtest.h>

TEST(calc_rect, pixel_rounding_tolerance) {
    struct { double v; int want; } cases[] = {{73.5, 74}, {72.1, 72}, {2.49999998, 3}, {2.4999999, 2}, {0, 0}};
    for (auto& c : cases) EXPECT_EQ(px_round(c.v), c.want) << c.v;
}

TEST(calc_rect, rectangles_by_kind_flags_and_size) {
    rect_metrics m;  // Wn 7, H 20, Tn 16, Wf 8, Tf 16, M 14, scroll bar 16
    struct {
        const char* what;
        int K;
        uint32_t F;
        double w, h, c, r;
        int P;
        uint16_t L;
        rect_px want;
        uint16_t want_L;
    } cases[] = {
        {"entry field counts as sunken", 1, 0, 10, 1, 2, 3, 0, 0, {14, 60, 76, 20}, 0},
        {"fraction rounds up", 1, 0, 10.5, 1, 2, 3, 0, 0, {14, 60, 80, 20}, 0},
        {"fixed font cell", 1, 0x2000000, 10, 1, 2, 3, 0, 0, {14, 60, 86, 20}, 0},
        {"size percent scales the cell, not the place", 1, 0, 10, 1, 2, 3, 50, 0, {14, 60, 36, 10}, 0},
        {"three rows fit whole text lines", 1, 0, 10, 3, 2, 3, 0, 0, {14, 60, 72, 55}, 0},
        {"plain text", 2, 0, 5, 1, 1, 1, 0, 0, {7, 22, 35, 16}, 0},
        {"text joined on the left", 2, 0, 5, 1, 1, 1, 0, LF_JOIN_LEFT, {8, 22, 34, 16}, LF_JOIN_LEFT},
        {"one column keeps the minimum width", 2, 0, 1, 1, 1, 1, 0, 0, {7, 22, 16, 16}, 0},
        {"short field with the minimum-width flag", 2, 0x8000, 3, 1, 1, 1, 0, 0, {7, 22, 28, 16}, LF_MIN_WIDTH},
        {"text with a plain border", 2, 0x1, 5, 1, 1, 1, 0, 0, {7, 21, 39, 18}, 0},
        {"right-aligned at its column", 2, 0x820000, 5, 1, 10, 1, 0, 0, {42, 22, 35, 16}, 0},
        {"centred on its column", 2, 0x804000, 5, 1, 10, 1, 0, 0, {53, 22, 35, 16}, 0},
        {"push button without pictures", 3, 0, 8, 1, 0, 0, 0, 0, {0, 0, 62, 20}, 0},
        {"box inset by half a cell", 4, 0, 10, 3, 0, 0, 0, 0, {3, 10, 65, 42}, 0},
        {"review area", 5, 0, 20, 5, 1, 2, 0, 0, {8, 39, 156, 101}, 0},
    };
    for (auto& c : cases) {
        rect_object o;
        o.K = c.K, o.F = c.F, o.w = c.w, o.h = c.h, o.c = c.c, o.r = c.r, o.P = c.P, o.L = c.L;
        o.wB = int(c.w), o.hB = int(c.h), o.cB = int(c.c);
        rect_px r = calc_rect(m, o);
        EXPECT_EQ(r, c.want) << c.what << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        EXPECT_EQ(o.L, c.want_L) << c.what;
    }
}

TEST(calc_rect, touching_fields_on_the_same_rows_join) {
    std::vector<join_item> items = {
        {0, 1, 5, 1, 2, 0, 0},    // text ending where the entry field starts
        {5, 1, 10, 1, 1, 0, 0},   // the entry field
        {15, 2, 3, 1, 2, 0, 0},   // touches the field's end, but on another row
        {15, 1, 3, 1, 2, 0x8, 0}, // touches on the row, but does not take part
    };
    EXPECT_TRUE(update_joins(items, 1));
    EXPECT_EQ(items[1].L, LF_JOIN_LEFT);
    EXPECT_EQ(items[0].L, LF_JOIN_RIGHT | LF_RELAYOUT);
    EXPECT_EQ(items[2].L, 0);
    EXPECT_EQ(items[3].L, 0);
    // The neighbour already knows of the join: nothing to lay out again.
    EXPECT_FALSE(update_joins(items, 0));
    EXPECT_EQ(items[0].L, LF_JOIN_RIGHT);
}
