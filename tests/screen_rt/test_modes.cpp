// The run-time mode list of a screen: the modes that apply to the screen and the user, the mode
// made current, the caller's mode taken over, and the modes a customisation hides or adds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "tests/screen_rt/custom_support.h"
#include "tests/screen_rt/mode_screens.h"

using names = std::vector<std::string>;

namespace {

uint32_t custom_desc() {
    for (uint32_t m = get_be24(op_table_base + OPH_MODES); m; m = get_be24(op_table_base + m + MODE_NEXT))
        if (std::strcmp(reinterpret_cast<const char*>(op_table_base + get_be24(op_table_base + m + MODE_NAME)),
                        "~-custom") == 0)
            return m;
    return 0;
}

// A customisation of stock-screen: Correct hidden (and named as the default mode), Remove
// renamed, Entry needing a current record, and the custom modes given.
std::string stock_custom(const std::string& added) {
    return "screen stock-screen\n{\n"
           "   mode\n   {\n      name = correct\n      suppress = true\n   }\n"
           "   mode\n   {\n      name = remove\n      text = &Delete\n      helpline = Delete it\n   }\n"
           "   mode\n   {\n      name = entry\n      currency = true\n   }\n"
           "   window\n   {\n      default = correct\n   }\n" +
           added + "}\n";
}

std::string added_mode(const std::string& keys) { return "   mode\n   {\n      add = true\n" + keys + "   }\n"; }

}  // namespace

TEST(modes, each_screen_offers_the_modes_that_apply_to_it) {
    mode_screens s;
    struct {
        const char* screen;
        names modes;
        const char* current;
    } cases[] = {
        {"plain", {"entry", "correct"}, "entry"},
        // Find is current: the first mode that is not Next, Prev or Show.
        {"stock-screen", {"find", "next", "prev", "entry", "correct", "remove"}, "find"},
        {"stock-review", {"next-scr", "prev-scr", "find", "next", "prev", "entry", "correct", "remove"}, "next-scr"},
        // With PROMPT-FOR-SEARCH the list's first mode stays current.
        {"search-first", {"next", "entry"}, "next"},
        {"search-later", {"next", "entry"}, "entry"},
        {"listed", {"find", "next", "prev"}, "find"},
        // A SELECT that groups rows has no Find.
        {"grouped", {"next", "prev"}, "next"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(s.set_up(c.screen), c.modes);
        EXPECT_EQ(mode_screens::current(), c.current);
    }
}

TEST(modes, the_screen_state_notes_modifying_and_find_modes) {
    mode_screens s;
    s.set_up("plain");
    EXPECT_TRUE(s.frame.flags & SCF_MODIFY_MODE);
    EXPECT_FALSE(s.frame.flags & SCF_HAS_FIND);
    s.set_up("listed");
    EXPECT_FALSE(s.frame.flags & SCF_MODIFY_MODE);
    EXPECT_TRUE(s.frame.flags & SCF_HAS_FIND);
}

TEST(modes, a_users_security_level_withholds_the_modes_above_it) {
    mode_screens s;
    security_level = 3;
    EXPECT_EQ(s.set_up("secured"), (names{"peek", "entry"}));
    security_level = 4;
    EXPECT_EQ(s.set_up("secured"), (names{"guard", "peek", "entry"}));
}

TEST(modes, a_screen_whose_only_modes_have_a_false_when_gets_no_modes) {
    mode_screens s;
    EXPECT_EQ(s.set_up("never-screen"), names{});
    EXPECT_EQ(current_mode(), nullptr);
    EXPECT_EQ(mode_available(s.frame.procedure, get_be24(op_table_base + get_be24(op_table_base + s.frame.procedure +
                                                                                    PROC_MODES) + MREF_MODE)),
              -1);
}

TEST(modes, call_flags_give_no_modes_or_the_callers_mode_alone) {
    mode_screens s;
    proc_frame caller;
    s.set_up_in(caller, "plain");
    mode_node* theirs = current_mode();
    ASSERT_NE(theirs, nullptr);
    // SHOW: no modes at all.
    EXPECT_EQ(s.set_up("stock-screen", DOF_SHOW, &caller), names{});
    // SAME: the caller's Entry, alone.
    EXPECT_EQ(s.set_up("stock-screen", DOF_SAME, &caller), names{"entry"});
    EXPECT_EQ(current_mode()->desc, theirs->desc);
    EXPECT_EQ(current_mode()->next, nullptr);
    // A caller whose mode does not apply here (Remove on a screen without a PRIMARY object).
    proc_frame stock_caller;
    s.set_up_in(stock_caller, "stock-screen");
    ASSERT_EQ(mode_by_flags(MF_REMOVE, 1), 0);
    EXPECT_EQ(s.set_up("plain", DOF_SAME, &stock_caller), names{});
    // A caller given no modes passes none on.
    proc_frame bare;
    EXPECT_EQ(s.set_up("plain", 0, &bare), names{});
}

TEST(modes, a_customisation_hides_changes_and_adds_modes) {
    mode_screens s;
    load_custom_text(stock_custom(added_mode("      name = label\n      text = &Label\n      helpline = Print it\n"
                                             "      currency = true\n") +
                                  added_mode("      picture = x\n") +  // neither name nor text: left out
                                  added_mode("      text = Weigh\n") +
                                  added_mode("      name = hidden\n      suppress = true\n"))
                         .c_str(),
                     "/sites/modes.qsf");
    EXPECT_EQ(s.set_up("stock-screen"), (names{"find", "next", "prev", "entry", "remove", "label", "Weigh"}));
    // The hidden Correct, named as the default mode, does not become current.
    EXPECT_EQ(mode_screens::current(), "find");
    mode_node* remove = mode_screens::node("remove");
    ASSERT_NE(remove, nullptr);
    EXPECT_STREQ(remove->text, "&Delete");
    EXPECT_STREQ(remove->help, "Delete it");
    EXPECT_EQ(remove->flags, 0x4009);
    EXPECT_EQ(mode_screens::node("entry")->flags, 0x4002 | MF_CURRENCY);
    EXPECT_EQ(remove->custom, 0);
    EXPECT_EQ(remove->button_id, remove->desc);
    uint32_t custom = custom_desc();
    ASSERT_NE(custom, 0u);
    mode_node* label = mode_screens::node("label");
    mode_node* weigh = mode_screens::node("Weigh");
    ASSERT_TRUE(label && weigh);
    EXPECT_EQ(label->custom, 1);
    EXPECT_EQ(label->desc, custom);
    EXPECT_STREQ(label->text, "&Label");
    EXPECT_STREQ(label->help, "Print it");
    EXPECT_EQ(label->flags, MF_CURRENCY);
    // Consecutive button ids after the "~-custom" descriptor.
    EXPECT_EQ(label->button_id, custom);
    EXPECT_EQ(weigh->button_id, custom + 1);
    EXPECT_STREQ(weigh->text, "Weigh");
    EXPECT_EQ(weigh->flags, 0);
}

TEST(modes, the_customised_default_mode_becomes_current) {
    mode_screens s;
    load_custom_text("screen stock-screen\n{\n   window\n   {\n      default = remove\n   }\n}\n", "/sites/modes.qsf");
    s.set_up("stock-screen");
    EXPECT_EQ(mode_screens::current(), "remove");
    // The name must match exactly.
    load_custom_text("screen stock-screen\n{\n   window\n   {\n      default = Remove\n   }\n}\n", "/sites/modes.qsf");
    s.set_up("stock-screen");
    EXPECT_EQ(mode_screens::current(), "find");
}

// The nodes are sized for the modes the screen has: a customisation may add many custom modes,
// up to the bound, without writing past the block.
TEST(modes, custom_modes_are_bounded_and_sized_to_the_list) {
    mode_screens s;
    std::string added;
    for (int i = 0; i < MAX_CUSTOM_MODES + 50; ++i) added += added_mode("      name = m" + std::to_string(i) + "\n");
    load_custom_text(stock_custom(added).c_str(), "/sites/modes.qsf");
    names got = s.set_up("stock-screen");
    ASSERT_EQ(got.size(), size_t(5 + MAX_CUSTOM_MODES));
    EXPECT_EQ(got[5], "m0");
    EXPECT_EQ(got.back(), "m" + std::to_string(MAX_CUSTOM_MODES - 1));
    EXPECT_EQ(mode_screens::node(got.back())->button_id, custom_desc() + MAX_CUSTOM_MODES - 1);
}

TEST(modes, without_the_custom_descriptor_only_the_programs_modes_are_offered) {
    // The table's "~-custom" renamed.
    mode_screens s([](table_image& t) {
        size_t at = t.bytes.find(std::string("~-custom") + '\0');
        ASSERT_NE(at, std::string::npos);
        t.bytes[at + 3] = 'k';
    });
    shown_messages shown;
    load_custom_text(stock_custom(added_mode("      name = label\n")).c_str(), "/sites/modes.qsf");
    EXPECT_EQ(s.set_up("stock-screen"), (names{"find", "next", "prev", "entry", "remove"}));
    EXPECT_EQ(shown.count("Could not find ~-custom definition - custom modes not shown"), 1) << shown.text();
}
