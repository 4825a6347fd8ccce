// Fixture files laid out to golden canvas dumps, and the layout rules one by one.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/tools/tvxrptdesign/rpt_fixture.h"

namespace {

// Every section of a fixture, laid out and dumped; RPT_UPDATE_GOLDEN=1 rewrites the goldens.
std::string dump_all(rpt_fixture& f, const std::string& name) {
    f.open(name);
    std::string out;
    int index = 0;
    for (section_node* s = rm.sections; s; s = s->next, ++index) {
        out += "== " + std::string(s->name) + " (line " + std::to_string(s->line) + ")\n";
        section_node* keep = s;
        out += "result=" + std::to_string(f.lay_out(index)) + "\n";
        out += canvas_dump();
        s = keep;
    }
    return out;
}

struct golden_case {
    const char* fixture;
    int flat;
    const char* golden;
};

class RptGolden : public ::testing::TestWithParam<golden_case> {};

TEST_P(RptGolden, LaysOutToGoldenDump) {
    rpt_fixture f;
    rm.flat_branches = GetParam().flat;
    std::string got = dump_all(f, GetParam().fixture);
    std::string path = std::string(TVX_TEST_DATA) + "/data/golden/" + GetParam().golden;
    if (const char* u = std::getenv("RPT_UPDATE_GOLDEN"); u && *u == '1') std::ofstream(path) << got;
    EXPECT_EQ(read_file(path), got);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RptGolden,
                         ::testing::Values(golden_case{"sales.enq", 0, "sales.enq.txt"},
                                           golden_case{"sales.enq", 1, "sales.enq.flat.txt"},
                                           golden_case{"orders.spl", 0, "orders.spl.txt"},
                                           golden_case{"orders.spl", 1, "orders.spl.flat.txt"}));

TEST(RptLayout, TextThenNumericFieldOnRowThree) {
    rpt_fixture f;
    f.open_text("t.enq", "select a from t\nformat is rpt\ndefine amt pic \"99999.9\"\ndetail\nskip 2\n"
                         "print \"Total\" amt\n");
    ASSERT_EQ(f.lay_out(0), 1);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(rm.canvas[3][c], ITEM_TEXT | 0) << c;
    EXPECT_EQ(rm.canvas[3][6], 0);
    for (int c = 7; c <= 13; ++c) EXPECT_EQ(rm.canvas[3][c], ITEM_EXPR | 0) << c;
    EXPECT_EQ(rm.canvas[3][14], 0);
    EXPECT_EQ(rm.print_row, 4);
}

TEST(RptLayout, OpenLineEndsBeforeSkip) {
    rpt_fixture f;
    f.open_text("t.enq", "format is rpt\ndetail\nprint \"a\" no_new_line\nskip 2\n");
    ASSERT_EQ(f.lay_out(0), 1);
    EXPECT_EQ(rm.canvas[1][1], ITEM_TEXT | 0);
    EXPECT_EQ(rm.canvas[2][1], ITEM_SKIP | 0);
    EXPECT_EQ(rm.canvas[3][180], ITEM_SKIP | 0);
    EXPECT_EQ(rm.canvas[4][1], 0);
}

TEST(RptLayout, MarginAndFontLimits) {
    rpt_fixture f;
    f.open_text("t.enq", "format is rpt\nmargin 200\ndefault font 16\ndetail\n");
    EXPECT_EQ(rm.rpt_margin, 0);
    EXPECT_EQ(rm.rpt_font, -1);
    EXPECT_TRUE(f.said(20081));
}

TEST(RptLayout, EndWithoutLevelIsReportedAndReadingGoesOn) {
    rpt_fixture f;
    f.open_text("t.enq", "format is rpt\ndetail\nend_while\nprint \"x\"\n");
    ASSERT_EQ(f.lay_out(0), 1);
    EXPECT_TRUE(f.said(20168));
    EXPECT_EQ(rm.canvas[1][1], ITEM_TEXT | 0);
}

// Twelve levels deep: the ones beyond ten save no row but still count, so the inner end_ifs
// close them and the outer else goes back to the row of the first level.
TEST(RptLayout, NestingBeyondTenLevelsStillBalances) {
    std::string code = "format is rpt\ndetail\nif a > 1\nprint \"A\"\n";
    for (int i = 0; i < 11; ++i) code += "if a > 1\n";
    code += "print \"C\"\n";
    for (int i = 0; i < 11; ++i) code += "end_if\n";
    code += "else\nprint \"B\"\nend_if\nprint \"D\"\n";
    rpt_fixture f;
    f.open_text("t.enq", code);
    ASSERT_EQ(f.lay_out(0), 1);
    EXPECT_FALSE(f.said(20168));
    EXPECT_EQ(rm.canvas[1][1], ITEM_TEXT | 0);   // A
    EXPECT_EQ(rm.canvas[2][1], ITEM_TEXT | 1);   // C
    EXPECT_EQ(cell_queues[1][1].count, 2);       // B under A
    EXPECT_EQ(rm.canvas[2][1], ITEM_TEXT | 1);
    EXPECT_EQ(rm.canvas[2][1] & ITEM_INDEX_MASK, 1);
    EXPECT_EQ(rm.print_row, 3);  // D after B
}

// Two items placed on one cell: the earlier one shows, the cell's queue holds both.
TEST(RptModel, ExpressionOnATextKeepsTheTextAndQueuesBoth) {
    rpt_fixture f;
    clear_canvas();
    auto* t = static_cast<text_item*>(pool_alloc(sizeof(text_item)));
    std::snprintf(t->text, sizeof t->text, "Hello world");
    rm.text_items[0] = t;
    auto* e = static_cast<expr_item*>(pool_alloc(sizeof(expr_item)));
    e->width = 3;
    rm.expr_items[0] = e;
    rm.text_slots = rm.expr_slots = 1;
    place_item(2, 1, ITEM_TEXT, 0);
    place_item(2, 1, ITEM_EXPR, 0);
    EXPECT_EQ(rm.canvas[2][1], ITEM_TEXT | 0);
    EXPECT_EQ(rm.canvas[2][11], ITEM_TEXT | 0);
    EXPECT_EQ(cell_queues[2][1].count, 2);
    EXPECT_NE(canvas_dump().find("(overlap)"), std::string::npos);
    place_item(0, 1, ITEM_TEXT, 0);  // off the canvas: nothing changes
    place_item(2, 181, ITEM_TEXT, 0);
    EXPECT_EQ(rm.canvas[2][1], ITEM_TEXT | 0);
}

TEST(RptModel, QueueKeepsPlacementOrder) {
    cell_queue q;
    queue_push(q, 1);
    queue_push_unique(q, 2);
    queue_push_unique(q, 1);
    EXPECT_EQ(q.count, 2);
    EXPECT_EQ(queue_top(q), 1);
    queue_rotate(q, 1);
    EXPECT_EQ(queue_top(q), 2);
    EXPECT_EQ(queue_pop(q), 1);
    EXPECT_EQ(queue_pop(q), 0);
    EXPECT_EQ(queue_pop(q), -1);
    queue_init(q);
}

TEST(RptPool, GrowsByStepsAndReleasesToMark) {
    str_pool_free_all();
    for (int i = 0; i < 2001; ++i) pool_alloc(4);
    EXPECT_EQ(str_pool_capacity(), 4000);
    int mark = pool_mark();
    for (int i = 0; i < 2000; ++i) pool_alloc(4);
    EXPECT_EQ(str_pool_capacity(), 6000);
    str_pool_release(mark);
    EXPECT_EQ(str_pool_count(), mark);
    str_pool_release(-1);
    EXPECT_EQ(str_pool_count(), mark);
    str_pool_free_all();
    EXPECT_EQ(str_pool_count(), 0);
}

TEST(RptPool, TextHelpers) {
    EXPECT_EQ(find_word("print TOTAL now", "total", false), 6);
    EXPECT_EQ(find_word("print TOTAL now", "total", true), -1);
    EXPECT_EQ(compare_nocase("ABC", "abc", 5), 0);
    EXPECT_EQ(compare_nocase("abd", "abc", 3), 1);
    EXPECT_EQ(word_count(" one\ttwo\r\nthree "), 3);
}

}  // namespace
