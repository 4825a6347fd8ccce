// The screen passes: a whole screen put up by the prompt pass and the data pass, compared with
// a golden dump of the objects it leaves (kind, row, column, width, flags and text).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/screen_rt/display.h"
#include "tests/screen_rt/display_screen.h"

namespace {

std::string golden(const std::string& name) {
    std::ifstream in(std::string(TVX_TEST_DATA) + "/display/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

}  // namespace

TEST(display_passes, a_screen_shows_its_prompts_captions_and_values) {
    display_screen_test s("prompts.spl", "details");
    display_screen(s.frame.procedure, 1);
    EXPECT_EQ(joined(s.dump()), golden("prompts.golden"));
}

TEST(display_items, places_alignment_and_appearance) {
    display_screen_test s("items.spl", "items");
    last_display_row = next_display_col = 0;
    display_from(s.frame.procedure, get_be24(op_table_base + s.frame.procedure + PROC_DETAIL));
    EXPECT_EQ(joined(s.dump()), golden("items.golden"));
}

TEST(display_passes, the_data_pass_ends_at_a_statement_it_does_not_run) {
    display_screen_test s("walk.spl", "walk");
    uint32_t p = s.frame.procedure;
    display_from(p, get_be24(op_table_base + p + PROC_BEFORE));
    EXPECT_EQ(display_from(p, get_be24(op_table_base + p + PROC_DETAIL)), OP_EXIT);
    acc_desc d;
    get_acc(s.fields.at("cust-name"), &d, 0);
    EXPECT_EQ(s.text_of(SK_ENTRY, d.record), "Smith   ");
    std::string shown;
    for (scr_object* o = s.window()->oldest; o; o = o->newer)
        if (o->kind == SK_TEXT) shown += s.gui.objects[o].text + " ";
    EXPECT_EQ(shown, "before ");
}
