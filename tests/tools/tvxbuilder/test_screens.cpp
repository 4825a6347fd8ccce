// Generated screens and procedures: layouts, continuation screens, windows, review screens and
// the text written, compared with golden files and compiled by the real compiler.
#include "tests/tools/tvxbuilder/builder_fixture.h"
#include "tests/support/cases.h"

namespace {

generation screen(const std::string& name, std::vector<gen_field> fields) {
    generation g;
    g.s.name = name;
    g.s.heading = "Heading of " + name;
    g.fields = std::move(fields);
    return g;
}

// A screen of n numbered fields in the window from row 5, column 10 to to_row, column 60, its
// fields from start_row.
generation window_screen(const std::string& name, int n, int to_row, int start_row) {
    generation g = screen(name, numbered_fields(n));
    g.s.in_window = true;
    g.s.win_from_row = 5, g.s.win_from_col = 10, g.s.win_to_row = to_row, g.s.win_to_col = 60;
    g.s.start_row = start_row;
    return g;
}

}  // namespace

TEST(builder_screens, twenty_fields_open_a_continuation_screen) {
    generation g = screen("cust", numbered_fields(20));
    ASSERT_TRUE(generate_screens(g, false));
    ASSERT_EQ(g.warnings.size(), 1u);
    EXPECT_EQ(g.warnings[0], msg(16208));
    EXPECT_EQ(g.fields[18].value_row, 21);  // rows 3 to 21 hold 19 fields
    expect_golden_program("continuation.spl", g);
}

// A field on row 0 counts as placed (the layouts keep a flag of their own): it is written, and
// no continuation screen is made for it. (The dialog asks rows 1 to 21, as the compiler
// refuses row 0.)
TEST(builder_screens, a_field_on_row_zero_is_placed) {
    generation g = screen("top", numbered_fields(3));
    g.s.start_row = 0;
    ASSERT_TRUE(generate_screens(g, false));
    EXPECT_TRUE(g.warnings.empty());
    EXPECT_EQ(g.out.find("mode do-"), std::string::npos) << g.out;
    EXPECT_EQ(g.out.find("screen top2"), std::string::npos) << g.out;
    EXPECT_NE(g.out.find("\taccept f1 @0,"), std::string::npos) << g.out;
}

// A window too small for any field stops after the first screen instead of writing
// continuation screens without end.
TEST(builder_screens, a_window_without_room_ends_the_continuations) {
    generation g = window_screen("tiny", 3, 7, 6);
    EXPECT_FALSE(generate_screens(g, false));
    EXPECT_EQ(g.warnings.back(), msg(MSG_NO_ROOM));
    EXPECT_LT(g.out.size(), 4000u);
}

TEST(builder_screens, prompts_lose_trailing_marks_and_values_align) {
    std::vector<gen_field> f = {field("a", 10), field("longer_name", 10), field("wide", 70)};
    generation g = screen("align", f);
    layout_fields(g, true);
    EXPECT_EQ(g.fields[0].value_col, 3 + 13 + 1);  // aligned to the widest value column
    EXPECT_EQ(g.fields[1].value_col, 3 + 13 + 1);  // "longer_name :" counts whole
    EXPECT_EQ(g.fields[2].value_col, 3 + 6 + 1);   // 17 + 70 passes column 80: keeps its own
    ASSERT_TRUE(gen_screen_fields(g));
    EXPECT_NE(g.out.find("\tdisplay \"longer_name\" @4,3\n"), std::string::npos) << g.out;
}

TEST(builder_screens, window_moves_the_first_row_and_writes_its_corners) {
    generation g = window_screen("win", 2, 15, 3);
    g.s.box_fields = true;
    adjust_start_row(g.s);
    EXPECT_EQ(g.s.start_row, 7);  // with a heading
    ASSERT_TRUE(generate_screens(g, false));
    EXPECT_EQ(g.fields[0].prompt_col, 12);
    EXPECT_NE(g.out.find("\twindow @5,10 to @15,60\n"), std::string::npos) << g.out;
    EXPECT_EQ(g.out.find("\twindow\n"), std::string::npos) << g.out;
    EXPECT_EQ(g.out.find("\tbox "), std::string::npos) << g.out;
    expect_golden_program("window.spl", g);
}

TEST(builder_screens, review_screen_of_forty_fields_places_thirty_nine) {
    generation g = screen("grid", numbered_fields(40));
    g.s.review = true;
    ASSERT_TRUE(generate_screens(g, false));
    int placed = 0;
    for (const gen_field& f : g.fields) placed += f.placed;
    EXPECT_EQ(placed, 39);
    ASSERT_EQ(g.warnings.size(), 1u);
    EXPECT_EQ(g.warnings[0], msg(16017));
}

TEST(builder_screens, review_and_normal_screen_together) {
    std::vector<gen_field> f = {field("cust_no", 6, 'N'), field("cust_name", 20), field("cust_city", 12)};
    f[1].help = "Name of the customer";
    f[2].help = "'City'";
    f[2].clause_flags = GC_OPTIONAL | GC_UPPER;
    f[0].attributes = 0x800 | 0x80;
    generation g = screen("cust", f);
    g.objects.push_back(gen_object{"customers", "", 'I', 0});
    ASSERT_TRUE(generate_screens(g, true));
    EXPECT_NE(g.out.find("screen cust-r\n"), std::string::npos) << g.out;
    EXPECT_NE(g.out.find("screen cust-s\n"), std::string::npos) << g.out;
    EXPECT_NE(g.out.find("\t\thelp \"Name of the customer\"\n"), std::string::npos) << g.out;
    EXPECT_NE(g.out.find("\t\thelp 'City'\n"), std::string::npos) << g.out;
    expect_golden_program("review_and_screen.spl", g);
}

TEST(builder_screens, procedure_with_continuation) {
    generation g = screen("steps", numbered_fields(21));
    g.s.procedure = true;
    ASSERT_TRUE(generate_screens(g, false));
    EXPECT_EQ(g.out.find("\tallowed"), std::string::npos);
    EXPECT_EQ(g.out.find("detail"), std::string::npos);
    EXPECT_NE(g.out.find("procedure steps2\n"), std::string::npos) << g.out;
    EXPECT_NE(g.out.find("\tbefore\n\t\t\tdo steps2 same once\n"), std::string::npos) << g.out;
    expect_golden_program("procedure.spl", g);
}

// Prompts and titles holding a double quote are written in single quotes; a text with both
// quote characters is refused instead of writing a broken literal.
TEST(builder_screens, quote_characters_in_prompts) {
    std::vector<gen_field> f = {field("size", 10)};
    f[0].prompt = "Size in \"inches\" :";
    generation g = screen("quotes", f);
    g.s.heading = "Say \"hello\"";
    ASSERT_TRUE(generate_screens(g, false));
    EXPECT_NE(g.out.find("\tdisplay 'Size in \"inches' @3,3\n"), std::string::npos) << g.out;
    EXPECT_NE(g.out.find("\ttitle 'Say \"hello\"'\n"), std::string::npos) << g.out;
    EXPECT_EQ(compile_errors(with_declarations(g)), "");

    generation bad = screen("both", f);
    bad.s.heading = "it's \"x\"";
    EXPECT_FALSE(generate_screens(bad, false));
    EXPECT_EQ(bad.warnings.back().rfind(msg(MSG_BOTH_QUOTES), 0), 0u);
}

TEST(builder_screens, drill_program_lines) {
    // The review screen generated with the drill program, which goes to it.
    auto generated = [](const char* drill) {
        generation g = screen("temp-r", numbered_fields(2));
        g.s.review = true;
        g.s.browse_mode = 2;
        g.s.drill_program = drill;
        EXPECT_TRUE(generate_screens(g, false));
        EXPECT_NE(g.out.find("go-drill \n"), std::string::npos) << g.out;
        return g.out;
    };
    expect_results<const char*, containing>(generated, {
        {"orders cust_no cust_name", "\t\tspl 'orders' parameters cust_no cust_name\n"},
        {"  orders", "\t\tspl 'orders'\n"},
    });
}
