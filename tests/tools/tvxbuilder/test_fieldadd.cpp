// The FIELD ADDITION window: the pictures of size words and the check of a typed picture, and
// the window on scripted keys through a screen addition.
#include "tests/tools/tvxbuilder/builder_site.h"
#include "tools/tvxbuilder/fieldadd.h"

TEST(builder_fieldadd, pictures_of_size_words) {
    struct {
        uint16_t size;
        const char* text;
    } cases[] = {
        {fld_number_size(FLD_ZONED, 7, 2, true), "S9(7)V9(2)"},
        {fld_number_size(FLD_DECIMAL, 5, 0, false), "9(5)"},
        {fld_number_size(FLD_BINARY, 4, 0, false), "9(4) COMP"},
        {fld_number_size(FLD_DECIMAL, 0, 3, false), "V9(3)"},
        {20, "X(20)"},
        {0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(picture_text(c.size), c.text) << c.size;
}

TEST(builder_fieldadd, typed_pictures_are_checked_against_the_field) {
    uint16_t number = fld_number_size(FLD_DECIMAL, 5, 0, false);
    struct {
        const char* picture;
        uint16_t size;
        int refused;
    } cases[] = {
        {"9(5)", number, 0},   {"x(5)", number, 16077}, {"x(20)", 20, 0},
        {"9(3)", 20, 16078},   {"9(3)", 0, 0},          {"(((", 20, 16076},
    };
    for (const auto& c : cases) EXPECT_EQ(check_picture(c.picture, c.size), c.refused) << c.picture;
}

// mem_no: an alpha picture is refused, then 9(4); an attribute letter z is refused, then bold
// and underline; help, a default, optional and uppercase (the lowercase question is skipped).
// mem_name is display only: picture, attributes and prompt, and no entry clauses.
TEST(builder_fieldadd, the_window_fills_the_clauses_of_the_generated_screen) {
    builder_site site;
    builder_run r = site.run_ok(
           {"-s", "prog.spl"},
           "\"clauses\" Enter Enter Enter Enter Enter Enter Enter Enter Enter "
           "Enter Enter \"x(4)\" Enter Enter \"9(4)\" Enter \"bz\" Enter Enter \"bu\" Enter Enter \"Member number\" Enter "
           "Enter \"1\" Enter Enter Enter \"y\" Enter \"y\" Enter "
           "Enter \"y\" Enter Enter Enter \"Name :\" Enter PgDn PgDn Enter");
    EXPECT_NE(r.log.find("Actual picture is : 9(4) COMP"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Alpha picture invalid for a numeric field"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Invalid display attribute specified"), std::string::npos) << r.log;
    expect_folder_golden("fieldadd_screen.spl", r.appended);
    EXPECT_EQ(r.appended.find("lowercase"), std::string::npos) << r.appended;
    EXPECT_EQ(compile_errors(object_source() + r.appended), "");
}

// Escape in the window (at the help question) drops the field; the other one is generated.
TEST(builder_fieldadd, leaving_the_window_drops_the_field) {
    builder_site site;
    builder_run r = site.run_ok({"-s", "prog.spl"},
                                "\"dropped\" Enter Enter Enter Enter Enter Enter Enter Enter Enter "
                                "Enter Enter Enter Enter Enter Esc Down Enter Enter PgDn PgDn PgDn Enter");
    EXPECT_EQ(r.appended.find("mem_no"), std::string::npos) << r.appended;
    EXPECT_NE(r.appended.find("\taccept mem_name"), std::string::npos) << r.appended;
}
