// The statement parsers and the object loader over a fixture source: the object model of the
// first pass, the items of one object with their statement numbers, clause texts and canvas
// codes, and the errors of statements the painter cannot place.
#include <gtest/gtest.h>

#include <string>

#include "foundation/picture.h"

#include "foundation/keywords.h"
#include "tests/tools/tvxscrdesign/painter_fixture.h"

TEST(scrdesign_items, the_first_pass_builds_the_object_model) {
    painter_fixture f;
    ASSERT_TRUE(f.scan(fixture("items.spl"))) << f.reports();
    ASSERT_EQ(pm.objects.size(), 2u);
    const obj_node& o = pm.objects[0];
    EXPECT_EQ(o.name, "orders");
    EXPECT_EQ(o.line, 5);
    EXPECT_EQ(o.kind, OBJ_SCREEN | OBJ_REVIEW);
    EXPECT_EQ(o.win_top, 2);
    EXPECT_EQ(o.win_left, 3);
    EXPECT_EQ(o.win_bottom, 20);
    EXPECT_EQ(o.win_right, 70);
    EXPECT_EQ(o.row_offset, 1);
    EXPECT_EQ(o.col_offset, 2);
    EXPECT_EQ(o.review_rows, 5);
    EXPECT_EQ(o.review_step, 2);
    EXPECT_EQ(o.local_fields.size(), 1u);
    EXPECT_EQ(pm.objects[1].name, "pick");
    EXPECT_EQ(pm.objects[1].kind, OBJ_MENU);
    EXPECT_EQ(pm.objects[1].line, 28);
    ASSERT_EQ(pm.field_list.size(), 3u);
    EXPECT_EQ(pm.field_list[1].name, "price");
    EXPECT_EQ(pm.field_list[1].type, 'N');
    ASSERT_GE(picture_compile("s9(5)v99"), 0);
    EXPECT_EQ(pm.field_list[1].size, picture_size);
}

TEST(scrdesign_items, items_their_numbers_and_canvas_codes) {
    painter_fixture f;
    ASSERT_TRUE(f.scan(fixture("items.spl"))) << f.reports();
    ASSERT_EQ(f.load(0), 1) << f.reports();
    const obj_node& o = pm.objects[0];
    EXPECT_EQ(o.button_size, 12);
    EXPECT_EQ(o.sel_fields, (std::vector<std::string>{"qty", "note"}));
    ASSERT_EQ(o.obj_refs.size(), 1u);
    EXPECT_EQ(o.obj_refs[0].name, "stock");
    EXPECT_EQ(o.review_top, 1);
    // Fields: two in BEFORE (1, 2), two in DETAIL (1, 2; the second inside IF).
    ASSERT_EQ(pm.fields.size(), 4u);
    struct {
        const char* name;
        int stmt, flags, width;
    } fields[] = {
        {"qty", 1, int(SECT_BEFORE) | ITF_IN_CODE, 4},
        {"note", 2, int(SECT_BEFORE) | ITF_IN_CODE, 20},
        {"price", 1, int(SECT_DETAIL) | ITF_IN_CODE, 9},
        {"tally", 2, int(SECT_DETAIL) | ITF_IN_CODE, 3},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(pm.fields[i].name, fields[i].name);
        EXPECT_EQ(pm.fields[i].stmt, fields[i].stmt);
        EXPECT_EQ(pm.fields[i].flags, fields[i].flags);
        EXPECT_EQ(pm.fields[i].width, fields[i].width);
    }
    EXPECT_EQ(pm.fields[2].attrs, ATTR_BOLD);
    EXPECT_EQ(pm.fields[2].picture, "zz,zz9.99");
    // Texts 1-3 (two in one statement, a repeated one), one expression, two boxes placed of
    // three counted; the DISPLAY after CONFIRM is not read.
    ASSERT_EQ(pm.texts.size(), 3u);
    EXPECT_EQ(pm.texts[0].text, "Total");
    EXPECT_EQ(pm.texts[0].flags, int(SECT_DETAIL) | TEXTF_SINGLE_QUOTES);
    EXPECT_EQ(pm.texts[1].stmt, 2);
    EXPECT_EQ(pm.texts[2].text, "----------");
    EXPECT_EQ(pm.texts[2].flags & TEXTF_REPEATED, TEXTF_REPEATED);
    ASSERT_EQ(pm.exprs.size(), 1u);
    EXPECT_EQ(pm.exprs[0].text, "qty ");
    EXPECT_EQ(pm.exprs[0].attrs, ATTR_INVERSE);
    EXPECT_EQ(pm.exprs[0].width, 4);
    ASSERT_EQ(pm.boxes.size(), 2u);
    EXPECT_EQ(pm.boxes[0].stmt, 1);
    EXPECT_EQ(pm.boxes[1].stmt, 3);
    EXPECT_EQ(pm.boxes[1].left, 30);
    EXPECT_TRUE(pm.confirm.present);
    EXPECT_EQ(pm.confirm.flags, CONFF_AUTO);
    EXPECT_EQ(pm.confirm.prompt, "Save?");
    EXPECT_EQ(pm.confirm.answer, 'Y');
    EXPECT_EQ(pm.confirm.row, 18);
    // Canvas codes: positions plus the window's relative offsets (row 1, column 2).
    struct {
        int row, col;
        uint16_t code;
    } cells[] = {
        {2, 12, ITEM_PROMPT | 0}, {2, 15, ITEM_FIELD | 0},  // prompt in front of the field
        {3, 3, ITEM_PROMPT | 1},  {3, 12, ITEM_FIELD | 1},  // prompt at its own place
        {4, 12, ITEM_FIELD | 2},  {4, 20, ITEM_FIELD | 2},  {4, 21, 0},
        {6, 3, ITEM_TEXT | 0},    {6, 9, ITEM_TEXT | 1},    {6, 12, ITEM_EXPR | 0},
        {7, 3, ITEM_TEXT | 2},    {18, 40, ITEM_CONFIRM},   {9, 3, ITEM_BOX | 0},  // a box outline
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_EQ(pm.canvas[c.row - 1][c.col - 1], c.code);
    }
}

TEST(scrdesign_items, clause_buffers_of_the_last_statements) {
    painter_fixture f;
    ASSERT_TRUE(f.scan(fixture("items.spl"))) << f.reports();
    // Read only up to one statement: its clauses stay in the buffers.
    std::string text = fixture("items.spl");
    struct {
        const char* stmt;
        std::string clause_buffers::*member;
        const char* value;
    } cases[] = {
        {"accept note @ 2, 10 title 'Note' @ 2, 1 upper-case help 'A note' default 'none'", &clause_buffers::help,
         "A note"},
        {"accept note @ 2, 10 title 'Note' @ 2, 1 upper-case help 'A note' default 'none'", &clause_buffers::default_text,
         "'none' "},
        {"accept note @ 2, 10 title 'Note' @ 2, 1", &clause_buffers::prompt, "Note"},
        {"accept price @ 3, 10 pic zz,zz9.99 bold lookup not in prices key is qty on index 2", &clause_buffers::lookup,
         "not in prices key is qty on index 2"},
        {"accept tally @ 4, 10 allowed 1 to 5 10 disallowed 7 when qty > 2", &clause_buffers::allowed, "1 to 5 10 "},
        {"accept tally @ 4, 10 allowed 1 to 5 10 disallowed 7 when qty > 2", &clause_buffers::disallowed, "7 "},
        {"accept tally @ 4, 10 allowed 1 to 5 10 disallowed 7 when qty > 2", &clause_buffers::when, "qty > 2 "},
        {"option 'First' @ 2, 2 help 'The first' security 3", &clause_buffers::opt_text, "'First'"},
        {"option 'First' @ 2, 2 help 'The first' security 3", &clause_buffers::security, "3"},
        {"option 'Second' @ 3, 2 log 'chosen'", &clause_buffers::log, "chosen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stmt);
        std::string src = fixture("items.spl");
        src.replace(src.find("end-screen"), 0, std::string(c.stmt) + "\n");
        f.rd_reset();
        ASSERT_TRUE(f.scan(src)) << f.reports();
        pm.cur_obj = 0;
        pm.src_lines = {std::string(c.stmt) + "\n"};
        rewind_lines();
        next_tok();
        if (tok_is(rd.tok, KW_OPTION)) parse_option_clauses();
        else parse_field_clauses();
        EXPECT_EQ(cl.*(c.member), c.value);
    }
}

TEST(scrdesign_items, statements_the_painter_cannot_place) {
    painter_fixture f;
    struct {
        const char* body;
        const char* report;
        size_t fields, boxes;
    } cases[] = {
        {"accept qty title 'Qty'\n", "Row/Column coordinates are mandatory", 0, 0},
        {"accept qty @ 1, 1 on sunday\n", "Error: Unknown clause - 'sunday'", 1, 0},
        {"box @ 1, 1 @ 3, 3\n", "Syntax error", 0, 0},
        {"accept qty @ 1, 1 prompt 5\n", "Alpha-literal expected - '5'", 1, 0},
        {"end-if\naccept qty @ 2, 2\n", "", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        f.rd_reset();
        ASSERT_TRUE(f.scan(std::string("field qty pic 9(4)\nscreen s\n") + c.body + "end-screen\n")) << f.reports();
        int answer = f.load(0);
        EXPECT_EQ(answer, *c.report ? 0 : 1);
        EXPECT_NE(f.reports().find(c.report), std::string::npos) << f.reports();
        EXPECT_EQ(pm.fields.size(), c.fields);
        EXPECT_EQ(pm.boxes.size(), c.boxes);
    }
    // An END without a block is shown with the index, in the object's text, of the line the
    // reader stands on once the END was passed over.
    EXPECT_NE(f.reports().find("Processing level out - line 2"), std::string::npos) << f.reports();
}

TEST(scrdesign_items, field_definitions) {
    painter_fixture f;
    ASSERT_TRUE(f.scan("field a type money\nfield b type date\nfield c pic x(5) occurs 3 times\n"
                       "field d like c\nfield e Qty\nfield f\nobject o type memory\n"
                       "  record o1 pic 9(2) o2 type alpha end-record\nprocedure p\nend-procedure\n"))
        << f.reports();
    struct {
        const char* name;
        char type;
        uint16_t size;
        int occurs;
    } cases[] = {{"a", '1', 0x45C4, 1}, {"b", 'D', 0x40C0, 1}, {"c", 'A', 5, 3},      {"d", 'A', 5, 3},
                 {"e", 'N', 0x4020, 1}, {"o1", 'N', 0, 1},      {"o2", 'A', 40, 1}};
    ASSERT_GE(picture_compile("9(2)"), 0);
    cases[5].size = picture_size;
    ASSERT_EQ(pm.field_list.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(pm.field_list[i].name, cases[i].name);
        EXPECT_EQ(pm.field_list[i].type, cases[i].type);
        EXPECT_EQ(pm.field_list[i].size, cases[i].size);
        EXPECT_EQ(pm.field_list[i].occurs, cases[i].occurs);
    }
    ASSERT_EQ(pm.objdefs.size(), 1u);
    EXPECT_EQ(pm.objdefs[0].fields.size(), 2u);
}

// Each item's statement is found again from its kind and index: the reader stands on it and its
// clauses are in the buffers.
TEST(scrdesign_items, statements_are_found_from_their_items) {
    painter_fixture f;
    ASSERT_TRUE(f.scan(fixture("items.spl"))) << f.reports();
    ASSERT_EQ(f.load(0), 1) << f.reports();
    struct {
        int index;
        uint16_t kind;
        int line;  // index in the object's text
    } cases[] = {
        {0, ITEM_FIELD, 7},  {1, ITEM_PROMPT, 8}, {2, ITEM_FIELD, 10}, {3, ITEM_FIELD, 12},
        {1, ITEM_TEXT, 14},  {2, ITEM_TEXT, 15},  {0, ITEM_EXPR, 14},  {1, ITEM_BOX, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.index));
        ASSERT_TRUE(find_stmt(c.index, c.kind)) << f.reports();
        EXPECT_EQ(cl.stmt_line, c.line);
    }
    ASSERT_TRUE(find_stmt(1, ITEM_FIELD));
    EXPECT_EQ(cl.help, "A note");
    EXPECT_FALSE(find_stmt(9, ITEM_FIELD));
    EXPECT_NE(f.reports().find("Error: Can't Find Statement"), std::string::npos) << f.reports();
    EXPECT_EQ(cl.stmt_line, int(pm.src_lines.size()));
}

// A screen without BEFORE gets a "before" line in front of its end when one of its items is
// searched; the object after it then starts a line later.
TEST(scrdesign_items, a_search_without_before_inserts_one) {
    painter_fixture f;
    ASSERT_TRUE(f.scan("field qty pic 9(4)\nscreen s\n  accept qty @ 2, 2\nend-screen\nmenu m\nend-menu\n"))
        << f.reports();
    ASSERT_EQ(f.load(0), 1) << f.reports();
    ASSERT_EQ(pm.src_lines.size(), 3u);
    // The accept ahead of the new BEFORE is the detail section's, and is found there.
    EXPECT_TRUE(find_stmt(0, ITEM_FIELD));
    EXPECT_EQ(cl.stmt_line, 1);
    EXPECT_EQ(pm.src_lines, (std::vector<std::string>{"screen s\n", "  accept qty @ 2, 2\n", "before\n", "end-screen\n"}));
    EXPECT_EQ(pm.objects[1].line, 6);
}

// The window, review and button-size clauses of an object, read by the first pass and again by
// the object pass.
TEST(scrdesign_items, header_clauses) {
    painter_fixture f;
    struct {
        const char* header;
        int top, bottom, left, right, button, review;
        bool first_pass_error;
    } cases[] = {
        {"", 0, 0, 0, 0, 0, 0, false},
        {"window\n", 1, 24, 1, 80, 0, 0, false},
        {"window @ 3, 4 to @ 10, 40\n", 3, 10, 4, 40, 0, 0, false},
        {"button_size 12\n", 0, 0, 0, 0, 12, 0, false},
        {"button_size 0\n", 0, 0, 0, 0, -1, 0, true},
        {"button_size 81\n", 0, 0, 0, 0, -1, 0, true},
        {"button_size 2.5\n", 0, 0, 0, 0, -1, 0, true},
        {"review 24\n", 0, 0, 0, 0, 0, 24, false},
        {"review 25\n", 0, 0, 0, 0, 0, 0, true},
        {"window @ 3 to @ 10, 40\n", 1, 24, 1, 80, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        f.rd_reset();
        bool clean = f.scan(std::string("screen s\n") + c.header + "end-screen\n");
        EXPECT_EQ(clean, !c.first_pass_error) << f.reports();
        f.rd_reset();
        f.load(0);
        const obj_node& o = pm.objects[0];
        EXPECT_EQ(o.win_top, c.top);
        EXPECT_EQ(o.win_bottom, c.bottom);
        EXPECT_EQ(o.win_left, c.left);
        EXPECT_EQ(o.win_right, c.right);
        EXPECT_EQ(o.button_size, c.button);
        EXPECT_EQ(o.review_rows, c.review);
    }
}
