// Statement text updates on a painted object: clauses set, replaced and removed, ranges deleted,
// statements moved and regions shifted; each result is compared with its golden text, read
// again without errors, and the following object keeps its line in step.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/keywords.h"
#include "tests/support/golden.h"
#include "tests/tools/tvxscrdesign/painter_fixture.h"
#include "tools/tvxscrdesign/textedit.h"

namespace {

std::string object_text() {
    std::string all;
    for (const std::string& l : pm.src_lines) all += l;
    return all;
}

// Finds an item's statement: its line and column.
std::pair<int, int> stmt_of(int index, uint16_t kind) {
    EXPECT_TRUE(find_stmt(index, kind));
    return {cl.stmt_line, cl.stmt_col};
}

// An edit setting the keyword's clause of an item's statement to value ("": removing it).
std::function<void()> set_clause(int index, uint16_t kind, int keyword, std::string value) {
    return [=] {
        auto [l, c] = stmt_of(index, kind);
        EXPECT_TRUE(update_stmt_text(l, c, keyword, value));
    };
}

}  // namespace

TEST(scrdesign_text_updates, each_case_gives_its_golden_text) {
    struct update_case {
        const char* golden;
        std::function<void()> edit;
        int line_shift;  // lines gained (+) or lost (-) by the object
    } cases[] = {
        {"update_add_help.spl",
         set_clause(0, ITEM_FIELD, KW_HELP, "Quantity"),
         1},
        {"update_replace_help.spl",
         set_clause(1, ITEM_FIELD, KW_HELP, "\"new help\""),
         0},
        {"update_remove_help.spl",
         set_clause(1, ITEM_FIELD, KW_HELP, ""),
         0},
        {"update_add_picture.spl",
         set_clause(0, ITEM_FIELD, KW_PIC, "zzz9"),
         0},
        {"update_optional_twice.spl",
         [] {
             auto [l, c] = stmt_of(0, ITEM_FIELD);
             EXPECT_TRUE(update_stmt_text(l, c, KW_OPTIONAL, ""));  // absent, nothing to remove
             EXPECT_TRUE(update_stmt_text(l, c, KW_OPTIONAL, "1"));
             auto [l2, c2] = stmt_of(0, ITEM_FIELD);
             EXPECT_TRUE(update_stmt_text(l2, c2, KW_OPTIONAL, "1"));
         },
         1},
        {"delete_range_statement.spl",
         [] {
             auto [l, c] = stmt_of(0, ITEM_TEXT);
             auto [l2, c2] = stmt_of(1, ITEM_TEXT);
             delete_text_range(l, c, l2, c2);
         },
         -1},
        {"delete_range_within_line.spl",
         [] {
             // The attribute word of the second text, up to the line's end.
             auto [l, c] = stmt_of(1, ITEM_TEXT);
             const std::string& line = pm.src_lines[size_t(l)];
             int bold = int(line.find("bold"));
             delete_text_range(l, bold, l, int(line.size()));
         },
         0},
        {"move_statement.spl",
         [] {
             auto [l, c] = stmt_of(0, ITEM_FIELD);
             EXPECT_TRUE(move_item_stmt(l, c, 5, 20));
             auto [l2, c2] = stmt_of(1, ITEM_FIELD);  // its row is a field name
             EXPECT_TRUE(move_item_stmt(l2, c2, 7, 30));
         },
         0},
        {"shift_region.spl", [] { shift_region(0, 0, 4, 40, 2, 3); }, 0},
        {"set_item_text.spl",
         [] {
             auto [l, c] = stmt_of(0, ITEM_TEXT);
             set_item_text(l, c, "Good morning");
             auto [l2, c2] = stmt_of(2, ITEM_TEXT);  // a repeated character: its count
             set_item_text(l2, c2, "12345");
         },
         0},
        {"move_box.spl",
         [] {
             ASSERT_EQ(pm.boxes.size(), 1u);
             pm.boxes[0] = {2, 3, 12, 45, pm.boxes[0].flags, pm.boxes[0].stmt};
             auto [l, c] = stmt_of(0, ITEM_BOX);
             EXPECT_TRUE(move_box_stmt(l, c, 0));
         },
         0},
        {"delete_box.spl",
         [] {
             auto [l, c] = stmt_of(0, ITEM_BOX);
             delete_box_stmt(l, c);
         },
         -1},
    };
    for (const update_case& k : cases) {
        SCOPED_TRACE(k.golden);
        painter_fixture f;
        ASSERT_TRUE(f.scan(fixture("edits.spl"))) << f.reports();
        ASSERT_EQ(f.load(0), 1) << f.reports();
        int next_line = pm.objects[1].line;
        text_changed = 0;
        k.edit();
        EXPECT_EQ(text_changed, 1);
        expect_folder_golden(k.golden, object_text());
        EXPECT_EQ(pm.objects[1].line, next_line + k.line_shift);
        // Every entry is one text line with its newline.
        for (const std::string& l : pm.src_lines) EXPECT_EQ(l.find('\n'), l.size() - 1) << l;
        f.rd_reset();
        ld.reporting = 1;
        EXPECT_EQ(load_object_code(), 1) << f.reports();
        EXPECT_EQ(f.reports(), "");
    }
}

// A statement without a position (here the object's own) cannot be moved: the text stays and
// 19150 is shown.
TEST(scrdesign_text_updates, a_missing_position_is_refused) {
    painter_fixture f;
    ASSERT_TRUE(f.scan("field qty pic 9(4)\nscreen s\n  accept qty @ 1, 1\nend-screen\n")) << f.reports();
    ASSERT_EQ(f.load(0), 1) << f.reports();
    std::string before = object_text();
    painter_reports().clear();
    EXPECT_FALSE(move_item_stmt(0, 0, 3, 4));
    EXPECT_EQ(object_text(), before);
    EXPECT_NE(f.reports().find("Error updating text"), std::string::npos) << f.reports();
}

// Lines are strings: an edit may make a line longer than the 298 characters a loaded line may
// have, and nothing is cut.
TEST(scrdesign_text_updates, a_long_value_is_kept_whole) {
    painter_fixture f;
    ASSERT_TRUE(f.scan(fixture("edits.spl"))) << f.reports();
    ASSERT_EQ(f.load(0), 1) << f.reports();
    auto [l, c] = stmt_of(1, ITEM_FIELD);
    std::string help(400, 'h');
    EXPECT_TRUE(update_stmt_text(l, c, KW_HELP, "\"" + help + "\""));
    EXPECT_NE(object_text().find("help \"" + help + "\""), std::string::npos);
}

// A help text added without quotes is quoted with the quote it does not hold; one holding both
// is refused and the text stays. A display literal given a text with its own quote character is
// written in the other one.
TEST(scrdesign_text_updates, quotes_inside_written_texts) {
    painter_fixture f;
    ASSERT_TRUE(f.scan(fixture("edits.spl"))) << f.reports();
    ASSERT_EQ(f.load(0), 1) << f.reports();
    auto [l, c] = stmt_of(0, ITEM_FIELD);
    std::string before = object_text();
    EXPECT_FALSE(update_stmt_text(l, c, KW_HELP, "it's \"x\""));
    EXPECT_EQ(object_text(), before);
    EXPECT_TRUE(update_stmt_text(l, c, KW_HELP, "Say \"hi\""));
    EXPECT_NE(object_text().find("help 'Say \"hi\"'"), std::string::npos) << object_text();
    auto [tl, tc] = stmt_of(0, ITEM_TEXT);
    set_item_text(tl, tc, "He's");
    EXPECT_NE(object_text().find("\"He's\""), std::string::npos) << object_text();
}

// A block that a clause opens belongs to its statement: a clause added to an ACCEPT with a
// validation block goes after the block's end, and the DISPLAY inside the block is no item of
// the statement. Expressions are replaced and attribute words rewritten, added and removed.
TEST(scrdesign_text_updates, blocks_expressions_and_attribute_words) {
    struct update_case {
        const char* golden;
        std::function<void()> edit;
    } cases[] = {
        {"update_after_block.spl",
         set_clause(0, ITEM_FIELD, KW_HELP, "Quantity")},
        {"replace_expression.spl",
         [] {
             auto [l, c] = stmt_of(0, ITEM_EXPR);
             replace_expr_text(l, c, "qty + 1");
         }},
        {"attribute_words.spl",
         [] {
             auto [l, c] = stmt_of(0, ITEM_TEXT);  // bold becomes dim inverse
             set_attr_words(l, c, ATTR_DIM | ATTR_INVERSE);
             auto [l2, c2] = stmt_of(1, ITEM_TEXT);  // none: added after the position
             set_attr_words(l2, c2, ATTR_UNDERLINE);
             auto [l3, c3] = stmt_of(0, ITEM_FIELD);  // none and none wanted: unchanged
             set_attr_words(l3, c3, 0);
         }},
        {"attribute_words_removed.spl",
         [] {
             auto [l, c] = stmt_of(0, ITEM_TEXT);
             set_attr_words(l, c, 0);
         }},
    };
    for (const update_case& k : cases) {
        SCOPED_TRACE(k.golden);
        painter_fixture f;
        ASSERT_TRUE(f.scan(fixture("blocks.spl"))) << f.reports();
        ASSERT_EQ(f.load(0), 1) << f.reports();
        text_changed = 0;
        k.edit();
        EXPECT_EQ(text_changed, 1);
        expect_folder_golden(k.golden, object_text());
        f.rd_reset();
        ld.reporting = 1;
        EXPECT_EQ(load_object_code(), 1) << f.reports();
        EXPECT_EQ(f.reports(), "");
    }
}
