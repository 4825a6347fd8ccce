// A menu's options as its customisation changes them, drawn in process on the recording back
// end: a new label (which also gives the option's hot letter), a new place, a help line of its
// own, and an option withheld from use.
#include <gtest/gtest.h>

#include <string>

#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/menu.h"
#include "engine/screen_rt/options.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "tests/screen_rt/display_screen.h"

namespace {

const char* pick_qsf =
    "menu pick\n"
    "{\n"
    "   option\n"
    "   {\n"
    "      orig_text = first\n"
    "      text = &Opening\n"
    "      coordinate = 10,30\n"
    "      helpline = Where it starts\n"
    "   }\n"
    "   option\n"
    "   {\n"
    "      orig_text = fourth\n"
    "      suppress = true\n"
    "   }\n"
    "}\n";

}  // namespace

TEST(custom_options, a_menus_options_take_their_customised_label_place_help_and_use) {
    display_screen_test t("options.spl", "pick");
    load_custom_text(pick_qsf, "/sites/options.qsf");
    t.frame.custom = find_custom_list("pick");
    ASSERT_NE(t.frame.custom, nullptr);
    paint_screen(0);
    scr_object* opening = nullptr;
    scr_object* fourth = nullptr;
    for (scr_object* o = t.window()->oldest; o; o = o->newer) {
        if (o->kind != SK_BUTTON) continue;
        const std::string& text = t.gui.objects[o].text;
        if (text.rfind("&Opening", 0) == 0) opening = o;
        if (text.rfind("fourth", 0) == 0 || text.rfind("&Fourth", 0) == 0) fourth = o;
    }
    ASSERT_NE(opening, nullptr) << ::testing::PrintToString(t.dump());
    EXPECT_EQ(opening->row_c, 9);
    EXPECT_EQ(opening->col_c, 29);
    EXPECT_STREQ(opening->help, "Where it starts");
    // Withheld: drawn disabled, never performed, not chosen by its letter.
    ASSERT_NE(fourth, nullptr) << ::testing::PrintToString(t.dump());
    EXPECT_TRUE(fourth->flags & 0x1000000);
    std::map<std::string, uint32_t> ops;
    for (uint32_t o = get_be24(op_table_base + t.frame.procedure + PROC_DETAIL); o;
         o = get_be24(op_table_base + o + OPR_NEXT))
        if (op_table_base[o + OPR_OPCODE] == OP_OPTION) {
            uint32_t record = get_be24(op_table_base + o + OPR_A);
            ops[menu_item_text(record, nullptr, -1)] = o;
        }
    ASSERT_EQ(ops.count("&Opening"), 1u);
    ASSERT_EQ(ops.count("fourth"), 1u);
    EXPECT_EQ(menu_option_usable(ops["fourth"]), 0);
    EXPECT_EQ(menu_option_usable(ops["&Opening"]), 1);
    int performed = 0;
    EXPECT_EQ(find_option_key(t.frame.procedure, 0, 'o', &performed, 1), ops["&Opening"]);
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(find_option_key(t.frame.procedure, 0, 'f', &performed, 1), 0u);
    t.frame.custom = nullptr;
    free_screen_custom();
}
