// tvxbuilder run from the install tree on scripted keys (the recording back end) over a
// dictionary of its own: the screen, procedure and menu dialogs append text equal to golden
// files, and what they append compiles.
#include "tests/tools/tvxbuilder/builder_site.h"

namespace {

// In the data browser: Enter on "members" (the first object), N to "Select all fields", the two
// fields chosen in the FIELDS IN OBJECT list (each: not display only, Page Down in the FIELD
// ADDITION window takes its defaults), Page Down back to the objects and Page Down to end; the
// closing message box.
const char* const fields_keys = " Enter Enter Enter Enter PgDn Enter Enter PgDn PgDn PgDn Enter";


}  // namespace

TEST(builder_program, dialogs_append_golden_text) {
    struct {
        const char* golden;
        std::vector<std::string> args;
        std::string keys;
    } cases[] = {
        // name, heading, modes, start row, full description, box, full screen
        {"dialog_screen.spl", {"-s", "prog.spl"},
         std::string("\"maint\" Enter \"Members\" Enter Enter Enter Enter \"y\" Enter Enter") + fields_keys},
        // A start row of 0 is refused with its message; 5 is taken.
        {"dialog_start_row.spl", {"-s", "prog"},
         std::string("\"layout\" Enter Enter Enter \"0\" Enter Enter \"5\" Enter Enter Enter Enter") + fields_keys},
        {"dialog_review.spl", {"-r", "prog.spl"}, std::string("\"grid\" Enter \"All\" Enter Enter Enter Enter") + fields_keys},
        {"dialog_both.spl", {"-s", "-r", "prog.spl"},
         std::string("\"pair\" Enter Enter Enter Enter Enter Enter Enter") + fields_keys},
        // name, heading, start row, full description, box, window (no)
        {"dialog_procedure.spl", {"-p", "prog.spl"},
         std::string("\"steps\" Enter Enter Enter Enter Enter Enter") + fields_keys},
        // Page Down on the heading takes every default after it.
        {"dialog_defaults.spl", {"-s", "prog.spl"}, std::string("\"quick\" Enter PgDn") + fields_keys},
    };
    builder_site site;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        builder_run r = site.run_ok(c.args, c.keys);
        expect_folder_golden(c.golden, r.appended);
        EXPECT_EQ(compile_errors(object_source() + r.appended), "");
    }
}

// Twenty fields from start row 3: nineteen on the screen, the twentieth on its continuation.
TEST(builder_program, twenty_fields_make_a_continuation_screen) {
    builder_site site;
    std::string keys = "\"wide\" Enter Enter Enter Enter Enter Enter Enter Down Enter Enter";
    // Down from the last row of a column goes back to its first row: Right to the second column.
    for (int i = 0; i < 20; i++) keys += std::string(i == 13 ? " Right" : "") + " Enter Enter PgDn";
    keys += " PgDn PgDn Enter Enter";  // the does-not-fit warning, then the closing message
    builder_run r = site.run_ok({"-s", "prog.spl"}, keys);
    EXPECT_NE(r.log.find("Warning: Can't fit all fields onto 1 screen"), std::string::npos) << r.log;
    expect_folder_golden("dialog_twenty.spl", r.appended);
    std::string object = "object wide type indexed file \"gen_wide\"\n  record";
    for (int i = 1; i <= 20; i++) object += " w" + std::to_string(i) + " pic x(8)";
    EXPECT_EQ(compile_errors(object + " end-record\n  key is w1 unique\n" + r.appended), "");
}

// A procedure in a window: a To corner only 3 columns right of From is refused with its
// message, 4 columns are taken; the first field moves inside the window.
TEST(builder_program, window_corners_are_checked) {
    builder_site site;
    builder_run r = site.run_ok({"-p", "prog.spl"},
                                std::string("\"boxed\" Enter Enter Enter Enter Enter \"y\" Enter \"5,10\" Enter "
                                            "\"10,13\" Enter Enter \"9,20\" Enter Enter \"11,40\" Enter") +
                                    fields_keys);
    EXPECT_NE(r.log.find("To col not large enough"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("To row not large enough"), std::string::npos) << r.log;
    EXPECT_NE(r.appended.find("\twindow @5,10 to @11,40\n"), std::string::npos) << r.appended;
    EXPECT_NE(r.appended.find("\tdisplay \"mem_no\" @6,12\n"), std::string::npos) << r.appended;
    EXPECT_EQ(compile_errors(object_source() + r.appended), "");
}

// Up on the heading goes back to the name, which is typed again.
TEST(builder_program, up_goes_back_to_the_field_before) {
    builder_site site;
    builder_run r = site.run_ok({"-s", "prog.spl"}, std::string("\"memo_one\" Enter Up \"memo_two\" Enter Enter Enter Enter Enter Enter "
                                                               "Enter") +
                                                        fields_keys);
    EXPECT_NE(r.appended.find("\nscreen memo_two\n"), std::string::npos) << r.appended << r.log;
}

TEST(builder_program, start_row_zero_is_refused_with_its_message) {
    builder_site site;
    builder_run r = site.run({"-s", "prog.spl"},
                             std::string("\"layout\" Enter Enter Enter \"0\" Enter Enter \"5\" Enter Enter Enter Enter") +
                                 fields_keys);
    EXPECT_NE(r.log.find("Row is out of range"), std::string::npos) << r.log;
    EXPECT_NE(r.appended.find("\taccept mem_no @5,"), std::string::npos) << r.appended;
}

TEST(builder_program, menu_dialog_appends_a_menu) {
    builder_site site;
    // Menu name and heading; option text, security, help; statement type D, name, modes;
    // Escape at the next statement type; Escape at the next option ends the menu.
    builder_run r = site.run_ok({"-m", "prog.spl"},
                                "\"main\" Enter \"Main menu\" Enter \"Members\" Enter \"5\" Enter \"Keep members\" Enter "
                                "Enter \"maint\" Enter Enter Enter Esc Enter Esc Enter");
    expect_folder_golden("dialog_menu.spl", r.appended);
    EXPECT_NE(r.log.find("Menu added to"), std::string::npos) << r.log;
    EXPECT_EQ(compile_errors("field f pic x\nscreen maint\ndetail\n\taccept f @3,3\nend-screen\n" + r.appended), "");
}

TEST(builder_program, an_unknown_letter_shows_the_usage_and_ends_with_minus_one) {
    builder_site site;
    builder_run r = site.run({"-x"}, "Enter");
    EXPECT_EQ(r.result.code, 255);
    EXPECT_NE(r.log.find("TVXBUILDER USAGE"), std::string::npos) << r.log;
    EXPECT_EQ(r.appended, "");
}


// The 38th option fills the menu: message 16094, and the menu is written at once, without a
// further Escape.
TEST(builder_program, the_thirty_eighth_option_writes_the_menu_at_once) {
    builder_site site;
    std::string keys = "\"full\" Enter Enter";
    for (int i = 1; i <= 38; i++)
        keys += " \"o" + std::to_string(i) + "\" Enter Enter Enter Enter \"maint\" Enter Enter Enter Esc Enter";
    keys += " Enter";  // the closing message
    builder_run r = site.run_ok({"-m", "prog.spl"}, keys);
    size_t full = r.log.find("No more options can be added"), added = r.log.find("Menu added to");
    ASSERT_NE(full, std::string::npos) << r.log;
    ASSERT_NE(added, std::string::npos) << r.log;
    // Nothing more is asked between the two messages.
    EXPECT_EQ(r.log.substr(full, added - full).find("edit kind=1"), std::string::npos) << r.log.substr(full);
    EXPECT_NE(r.appended.find("\"o38\""), std::string::npos) << r.appended;
    EXPECT_EQ(compile_errors("field f pic x\nscreen maint\ndetail\n\taccept f @3,3\nend-screen\n" + r.appended), "");
}

// -sv: the fields are chosen in the data browser first, then the target file is asked (its
// name offered) and the dialog follows.
TEST(builder_program, view_first_chooses_the_fields_before_the_dialog) {
    builder_site site;
    builder_run r = site.run_ok({"-sv", "prog.spl"}, std::string(" Enter Enter Enter Enter PgDn PgDn PgDn Enter") +
                                                         " \"viewed\" Enter Enter Enter Enter Enter Enter Enter Enter");
    size_t fields = r.log.find("FIELDS IN OBJECT"), target = r.log.find("Name of file to add screen to :"),
           dialog = r.log.find("SCREEN ADDITION");
    ASSERT_NE(dialog, std::string::npos) << r.log;
    EXPECT_LT(fields, target) << r.log;
    EXPECT_LT(target, dialog) << r.log;
    EXPECT_NE(r.appended.find("\nscreen viewed\n"), std::string::npos) << r.appended;
    EXPECT_NE(r.appended.find("\taccept mem_no "), std::string::npos) << r.appended;
    EXPECT_EQ(compile_errors(object_source() + r.appended), "");
}
