// The basic-report processing on the orders fixture: heading and sample lines from the real
// transformation and text conversion, the default display columns, and the final text file
// with breaks, exclusions and a merged header.
#include "export_fixture.h"

TEST_F(export_run, basic_pages_give_heading_sample_and_page_text) {
    basic_export& m = open_basic();
    std::string msg;
    basic_export_load_pages(m, msg);
    ASSERT_EQ(msg, "");
    EXPECT_EQ(m.rebuild, 0);
    ASSERT_EQ(m.heading_count, 2);
    EXPECT_EQ(m.heading_lines[0], "Order  Item         Qty  Code\n");
    expect_golden(m.page_text, "orders_page_text.txt");
    std::string lines;
    for (const std::string& l : m.sample_lines) lines += l;
    expect_golden_text(lines, "orders_sample_lines.txt");
}

TEST_F(export_run, final_text_file_of_a_laid_out_report) {
    basic_export& m = open_basic();
    std::string msg;
    basic_export_load_pages(m, msg);
    ASSERT_EQ(msg, "");
    lay_out_orders(m);
    ASSERT_EQ(m.columns.list.size(), 5u);  // one merged field, then four pieces
    EXPECT_EQ(m.columns.list[0].sub_lines, std::vector<std::string>{" "});
    EXPECT_EQ(m.columns.list[1].sub_lines, std::vector<std::string>{"Order  "});
    EXPECT_EQ(m.columns.list[4].sub_lines, std::vector<std::string>{"Code"});
    createFinalTxtFileForExcel(m, msg);
    ASSERT_EQ(msg, "");
    expect_golden(m.final_text, "orders_final.txt");
}

TEST_F(export_run, a_plain_report_gives_one_column_per_heading_line_and_bracketed_lines) {
    basic_export& m = open_basic();
    std::string msg;
    basic_export_prepare_pages(m, msg);
    ASSERT_EQ(msg, "");
    EXPECT_EQ(m.columns.list.size(), 0u);  // no heading line chosen
    expect_golden(m.final_text, "orders_final_plain.txt");
}

TEST(export_breaks, lines_are_cut_after_each_break) {
    struct {
        std::string line;
        std::vector<int> breaks;
        std::vector<std::string> pieces;
    } cases[] = {
        {"abcdef", {3}, {"abcd", "ef"}},
        {"abcdef", {}, {"abcdef"}},
        {"abcdefghijklmnopqrstuvwxyz0123456789", {10, 30}, {"abcdefghijk", "lmnopqrstuvwxyz01234", "56789"}},
        {"abc", {5}, {"abc", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(cut_at_breaks(c.line, c.breaks), c.pieces) << c.line;
    EXPECT_EQ(sorted_breaks({"30", "10"}), (std::vector<int>{10, 30}));
}
