// What the painter does past its limits: an object with more items of one kind than a canvas
// code can name, and a file with more errors than the shared reporter allows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/tools/tvxscrdesign/painter_fixture.h"

// 520 texts: the first 512 are placed with codes of their own; the rest are counted (their
// statement numbers go on) but not placed, so no code stands for two statements, and the
// refusal is shown once.
TEST(scrdesign_limits, items_beyond_the_canvas_index_are_counted_not_placed) {
    painter_fixture f;
    std::string src = "screen many\n";
    for (int i = 0; i < 520; ++i)
        src += "  display 'x' @ " + std::to_string(1 + i / 30) + ", " + std::to_string(1 + 2 * (i % 30)) + "\n";
    src += "  display 'last' @ 20, 70\nend-screen\n";
    ASSERT_TRUE(f.scan(src)) << f.reports();
    ASSERT_EQ(f.load(0), 1) << f.reports();
    ASSERT_EQ(pm.texts.size(), size_t(ITEM_INDEX_LIMIT));
    EXPECT_EQ(pm.texts.back().stmt, ITEM_INDEX_LIMIT);
    EXPECT_EQ(pm.over_limit, 9);
    std::set<uint16_t> codes;
    for (int r = 0; r < CANVAS_ROWS; ++r)
        for (int c = 0; c < CANVAS_COLS; ++c)
            if (pm.canvas[r][c]) codes.insert(pm.canvas[r][c]);
    EXPECT_EQ(codes.size(), size_t(ITEM_INDEX_LIMIT));
    for (uint16_t code : codes) EXPECT_EQ(code & ~ITEM_INDEX_MASK, ITEM_TEXT);
    // The 512th text (row 18, column 3) is the last placed; the 513th (column 5) and the last
    // one are not on the canvas.
    EXPECT_EQ(pm.canvas[17][2], ITEM_TEXT | 511);
    EXPECT_EQ(pm.canvas[17][4], 0);
    EXPECT_EQ(pm.canvas[19][69], 0);
    size_t refusals = 0;
    for (const std::string& r : painter_reports()) refusals += r == "No more display lines can be added";
    EXPECT_EQ(refusals, 1u) << f.reports();
    // A new item of the kind is refused; other kinds still have room.
    EXPECT_EQ(item_room(ITEM_TEXT), -1);
    EXPECT_EQ(item_room(ITEM_FIELD), 0);
}

// 45 statements in error: the first 40 are reported, then the limit once, and the pass goes on
// to the end of the file: the object after them is read, and the program is not ended (the
// test programs' tidy_up would throw).
TEST(scrdesign_limits, past_the_error_limit_the_pass_goes_on) {
    painter_fixture f;
    std::string src = "screen broken\n";
    for (int i = 0; i < 45; ++i) src += "  accept qty title 'No place'\n";
    src += "end-screen\nscreen whole\n  accept qty @ 2, 2\nend-screen\n";
    ASSERT_TRUE(f.scan(src)) << f.reports();
    ASSERT_EQ(pm.objects.size(), 2u);
    int answer = 1;
    ASSERT_NO_THROW(answer = f.load(0));
    EXPECT_EQ(answer, 0);  // errors, and nobody to say "paint anyway"
    EXPECT_EQ(ld.error_count, 45);
    size_t errors = 0, limits = 0;
    for (const std::string& r : painter_reports()) {
        errors += r.find("Row/Column coordinates are mandatory") != std::string::npos;
        limits += r == "Error limit exceeded - aborting , NOT save changes";
    }
    EXPECT_EQ(errors, size_t(PAINTER_ERROR_LIMIT));
    EXPECT_EQ(limits, 1u);
    EXPECT_EQ(f.load(1), 1) << f.reports();
    EXPECT_EQ(pm.fields.size(), 1u);
}
