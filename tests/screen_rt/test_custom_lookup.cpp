// Customisation lookups on a real compiled screen: which entry a field, display item, CONFIRM,
// box, window or trigger point finds, in the order tag, name, program text, position.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "foundation/op_image.h"
#include "foundation/user.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/load_check.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/custom_support.h"
#include "tests/support/cases.h"

namespace {

// The lookup screen loaded on the first level, with its ACCEPT and DISPLAY operations in order.
struct lookup_screen {
    engine_root root;
    std::vector<uint32_t> accepts, items;
    lookup_screen() {
        engine_messages_register();
        std::string path = load_in_process(root, "custom/lookup.spl");
        table_image image(path);
        for (uint32_t o = get_be24(op_table_base + image.proc("look") + PROC_DETAIL); o;
             o = get_be24(op_table_base + o + OPR_NEXT)) {
            if (op_table_base[o + OPR_OPCODE] == OP_ACCEPT) accepts.push_back(o);
            if (op_table_base[o + OPR_OPCODE] == OP_DISPLAY) items.push_back(get_be24(op_table_base + o + OPR_A));
        }
    }
    ~lookup_screen() { unload_table(first_level); }
    // Loads the entries into a list "look" and returns it.
    custom_list* list(const std::string& entries) {
        load_custom_text(("screen look\n{\n" + entries + "}\n").c_str(), "/look.qsf");
        return find_custom_list("look");
    }
    // The name of the entry found (its "text" key), or "-" for none.
    static std::string which(const custom_entry* e) { return e ? (e->text ? e->text : "?") : "-"; }
};

std::string entry(const char* kind, const char* keys) { return std::string("  ") + kind + "\n  {\n" + keys + "  }\n"; }

}  // namespace

TEST(custom_lookup, a_field_is_found_by_tag_then_name_then_position) {
    lookup_screen s;
    // The text of the entry found for an ACCEPT (its index) among the entries, "-" none.
    using lookup = std::pair<const char*, int>;
    auto found = [&](const lookup& c) -> std::string {
        std::string text = "  accept\n  {\n" + std::string(c.first) + "  }\n";
        custom_list* list = s.list(text);
        if (!list) return "(no list)";
        return lookup_screen::which(custom_for_accept(list, s.accepts[size_t(c.second)]));
    };
    expect_results<lookup, const char*>(found, {
        // The tagged entry wins over one named after the field, wherever it stands.
        {{"name = qty\ntext = by-name\n", 1}, "by-name"},
        {{"name = qty\ntext = by-name\n}\naccept\n{\ntag = 5\ntext = by-tag\n", 1}, "by-tag"},
        {{"tag = 5\ntext = by-tag\n}\naccept\n{\nname = qty\ntext = by-name\n", 1}, "by-tag"},
        // A name beats a position; a position is tried last.
        {{"orig_coordinate = 2,15\ntext = by-place\n}\naccept\n{\nname = part\ntext = by-name\n", 0}, "by-name"},
        {{"orig_coordinate = 2,15\ntext = by-place\n", 0}, "by-place"},
        {{"orig_coordinate = 2,16\ntext = by-place\n", 0}, "-"},
        // A literal subscript is part of the name; a variable one leaves only the position.
        {{"name = codes[2]\ntext = second\n", 2}, "second"},
        {{"name = codes\ntext = plain\n", 2}, "-"},
        {{"name = codes[n]\ntext = by-name\n}\naccept\n{\norig_coordinate = 5,15\ntext = by-place\n", 3}, "by-place"},
        // An added item is never found, even with matching keys; nor an entry of another kind.
        {{"name = part\nadd = true\ntext = added\n", 0}, "-"},
        {{"name = part\ntext = shown\n", 0}, "shown"},
    });
    // A display entry is not an ACCEPT entry.
    custom_list* list = s.list(entry("display", "name = part\ntext = shown\n"));
    EXPECT_EQ(lookup_screen::which(custom_for_accept(list, s.accepts[0])), "-");
    EXPECT_STREQ(custom_field_name(get_be24(op_table_base + get_be24(op_table_base + s.accepts[2] + OPR_A) + ACD_FIELD),
                                   get_be24(op_table_base + get_be24(op_table_base + s.accepts[2] + OPR_A) + ACD_SUBSCRIPT)),
                 "codes[2]");
    EXPECT_EQ(custom_field_name(get_be24(op_table_base + get_be24(op_table_base + s.accepts[3] + OPR_A) + ACD_FIELD),
                                get_be24(op_table_base + get_be24(op_table_base + s.accepts[3] + OPR_A) + ACD_SUBSCRIPT)),
              nullptr);
}

TEST(custom_lookup, a_display_item_is_found_by_tag_name_or_text) {
    lookup_screen s;
    custom_list* list = s.list(entry("display", "orig_text = Heading\ntext = heading\n") +
                               entry("display", "name = part\ntext = part\n") +
                               entry("display", "tag = 9\ntext = tagged\n") +
                               entry("display", "orig_text = Tagged\ntext = by-text\n"));
    EXPECT_EQ(lookup_screen::which(custom_for_display(list, s.items[0])), "heading");
    EXPECT_EQ(lookup_screen::which(custom_for_display(list, s.items[1])), "part");
    EXPECT_EQ(lookup_screen::which(custom_for_display(list, s.items[2])), "tagged");
}

TEST(custom_lookup, confirm_boxes_windows_and_lists) {
    lookup_screen s;
    custom_list* list = s.list(entry("confirm", "text = unnamed\n") + entry("confirm", "name = entry\ntext = entry\n") +
                               entry("confirm", "text = late\n") + entry("box", "orig_coordinate = 2,3\ntext = box\n") +
                               entry("box", "orig_coordinate = 4,5\nadd = true\ntext = added\n") +
                               entry("window", "title = first\n") + entry("window", "text = again\n"));
    // The named CONFIRM in its mode; in other modes the last unnamed one; outside a mode the first.
    EXPECT_EQ(lookup_screen::which(custom_for_confirm(list, "entry")), "entry");
    EXPECT_EQ(lookup_screen::which(custom_for_confirm(list, "correct")), "late");
    EXPECT_EQ(lookup_screen::which(custom_for_confirm(list, nullptr)), "unnamed");
    EXPECT_EQ(lookup_screen::which(custom_for_box(list, 2, 3)), "box");
    EXPECT_EQ(lookup_screen::which(custom_for_box(list, 4, 5)), "-");
    // "window" twice makes one entry.
    custom_entry* w = find_custom_window(list);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->title, "first");
    EXPECT_STREQ(w->text, "again");
    EXPECT_EQ(find_custom_list("nosuch"), nullptr);
    EXPECT_EQ(find_custom_list("Look"), nullptr);  // names match exactly
}

TEST(custom_lookup, a_trigger_is_found_by_its_point_and_keys_and_needs_a_command) {
    lookup_screen s;
    custom_list* list = s.list(
        entry("trigger", "trigger_point = screen_load\nrun = first\n") +
        entry("trigger", "trigger_point = screen_load\nrun = second\n") +
        entry("trigger", "name = part\ntrigger_point = after_accept\nrun = by-name\n") +
        entry("trigger", "tag = 5\ntrigger_point = after_accept\nrun = by-tag\n") +
        entry("trigger", "name = qty\ntrigger_point = after_accept\nrun = qty-by-name\n") +
        entry("trigger", "name = codes[2]\ntrigger_point = on_help\n") +
        entry("trigger", "orig_text = Exit\ntrigger_point = option\nrun = by-text\n"));
    auto run = [](const custom_entry* e) { return std::string(e ? e->run : "-"); };
    EXPECT_EQ(run(find_trigger(list, CF_SCREEN_LOAD, "whatever", nullptr, 7)), "first");
    EXPECT_EQ(run(find_trigger(list, CF_SCREEN_EXIT, nullptr, nullptr, 0)), "-");
    EXPECT_EQ(run(trigger_for_field(list, CF_AFTER_ACCEPT, s.accepts[0])), "by-name");
    EXPECT_EQ(run(trigger_for_field(list, CF_AFTER_ACCEPT, s.accepts[1])), "by-tag");
    EXPECT_EQ(run(trigger_for_field(list, CF_BEFORE_ACCEPT, s.accepts[1])), "-");
    // A trigger without a command is never found.
    EXPECT_EQ(run(trigger_for_field(list, CF_ON_HELP, s.accepts[2])), "-");
    EXPECT_EQ(run(find_trigger(list, CF_OPTION, "", "Exit", 0)), "by-text");
    // The field with a variable subscript has no name key.
    EXPECT_EQ(run(trigger_for_field(list, CF_AFTER_ACCEPT, s.accepts[3])), "-");
}

// The decoded field takes the entry's flags, place, help, picture and colours.
TEST(custom_lookup, a_decoded_field_carries_its_customisation) {
    lookup_screen s;
    s.list(entry("accept", "name = part\nsuppress = true\ncoordinate = 9,40\nhelpline = Part help\n"
                           "picture = XX\ncolor = red/white\nattr = bold\n") +
           entry("accept", "tag = 5\nreadonly = yes\n"));
    proc_frame frame;
    frame.procedure = table_image(s.root.dir() + "/lookup.op6").proc("look");
    frame.custom = find_custom_list("look");
    proc_frame* saved = cur_frame;
    cur_frame = &frame;
    acc_desc d;
    get_acc(s.accepts[0], &d, 1);
    EXPECT_NE(d.custom, nullptr);
    EXPECT_EQ(d.flags & ACCF_SUPPRESS, uint32_t(ACCF_SUPPRESS));
    EXPECT_EQ(d.row, 9);
    EXPECT_EQ(d.col, 40);
    EXPECT_STREQ(d.help, "Part help");
    EXPECT_NE(d.picture, nullptr);
    EXPECT_EQ(d.width, 2);
    EXPECT_EQ(d.fg, 0xFC00);
    EXPECT_EQ(d.bg, 0xFFFF);
    EXPECT_EQ(d.attrs, 0x20u);
    get_acc(s.accepts[1], &d, 1);
    EXPECT_EQ(d.flags & ACCF_READ_ONLY, uint32_t(ACCF_READ_ONLY));
    EXPECT_EQ(d.row, 3);
    get_acc(s.accepts[2], &d, 1);
    EXPECT_EQ(d.custom, nullptr);
    cur_frame = saved;
}

// A customised list: quoted or bare values and ranges; a list that does not parse is switched
// off and accepts the value.
TEST(custom_lookup, a_customised_list_checks_the_value) {
    lookup_screen s;
    shown_messages shown;
    struct {
        int field;  // 0 part (text), 1 qty (number)
        const char* list;
        const char* value;
        int valid;
    } cases[] = {
        {0, "allowed = 'A','B'#'D'", "C", 1},
        {0, "allowed = 'A','B'#'D'", "E", 0},
        {0, "allowed = 'A','B'#'D'", "A", 1},
        {0, "disallowed = 'A' , \"it\"\"s\"", "it\"s", 0},
        {0, "disallowed = 'A' , \"it\"\"s\"", "B", 1},
        {0, "allowed = X # Z", "Y", 1},
        {1, "allowed = 1#9, 20", "20", 1},
        {1, "allowed = 1#9, 20", "10", 0},
        {1, "disallowed = 5", "5", 0},
        {0, "allowed = 'A'x, 'B'", "Q", 1},  // switched off
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.value);
        custom_list* list = s.list(entry("accept", (std::string(c.field ? "name = qty\n" : "name = part\n") + c.list + "\n").c_str()));
        proc_frame frame;
        frame.procedure = table_image(s.root.dir() + "/lookup.op6").proc("look");
        frame.custom = list;
        proc_frame* saved = cur_frame;
        cur_frame = &frame;
        acc_desc d;
        get_acc(s.accepts[size_t(c.field)], &d, 0);
        ASSERT_NE(d.custom, nullptr);
        int valid;
        if (c.field) {
            double v = std::atof(c.value);
            valid = check_custom_list(&d, &v, d.size, 1);
        } else {
            valid = check_custom_list(&d, c.value, uint16_t(std::strlen(c.value)), 1);
        }
        EXPECT_EQ(valid, c.valid);
        cur_frame = saved;
    }
    EXPECT_EQ(shown.count("Invalid custom allowed/disallowed list - ignoring"), 1) << shown.text();
    EXPECT_EQ(shown.count("Disallowed: 'A' , \"it\"s\""), 1) << shown.text();
    EXPECT_EQ(shown.count("Allowed: 'A','B'->'D'"), 1) << shown.text();
}

// A customised default: literal, the user's login name, or the value of a named field.
TEST(custom_lookup, a_customised_default_gives_its_text) {
    lookup_screen s;
    shown_messages shown;
    uint32_t object;
    int sub;
    uint32_t part = custom_field_ref("part", &object, &sub);
    ASSERT_NE(part, 0u);
    std::memcpy(field_addr_sub(nullptr, part, nullptr, 0, 0), "KEY ", 4);
    struct {
        const char* line;
        std::string text;
        int result;
    } cases[] = {
        {"default = 'part'", "part", 4},
        {"default = part", "KEY ", 4},
        {"default = login-id", login_name, int(std::strlen(login_name))},
        {"default = nosuch", "", -1},
        {"default = 'a long literal text'", "a long", 6},  // cut to the buffer
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        custom_entry e;
        parse_custom_entry(&e, c.line);
        char buffer[7];
        EXPECT_EQ(custom_default_text(&e, buffer, sizeof buffer, nullptr), c.result);
        if (c.result >= 0) {
            EXPECT_EQ(std::string(buffer), c.text);
        }
        std::free(e.default_text);
    }
    EXPECT_EQ(shown.count("Unknown override field: nosuch"), 1) << shown.text();
}

// A radio button without a position of its own takes the customised position, colours and help,
// as a placed one does; without a customisation it stands under the button before it.
TEST(custom_lookup, an_unplaced_radio_button_takes_its_customisation) {
    engine_root root;
    engine_messages_register();
    std::string path = load_in_process(root, "custom/radios.spl");
    ASSERT_NE(path, "");
    table_image image(path);
    std::vector<uint32_t> buttons;
    for (uint32_t o = get_be24(op_table_base + image.proc("radios") + PROC_DETAIL); o;
         o = get_be24(op_table_base + o + OPR_NEXT))
        if (op_table_base[o + OPR_OPCODE] == OP_RADIO_BUTTON) buttons.push_back(o);
    ASSERT_EQ(buttons.size(), 2u);
    proc_frame frame;
    frame.procedure = image.proc("radios");
    proc_frame* saved = cur_frame;
    cur_frame = &frame;
    acc_desc d;
    get_acc(buttons[1], &d, 1);
    EXPECT_EQ(d.row, 7);
    EXPECT_EQ(d.col, 20);
    std::string text = "screen radios\n{\n" +
                       entry("accept", "name = grade\ncoordinate = 9,40\ncolor = red/white\nhelpline = Grade help\nattr = bold\n") +
                       "}\n";
    load_custom_text(text.c_str(), "/radios.qsf");
    frame.custom = find_custom_list("radios");
    get_acc(buttons[1], &d, 1);
    EXPECT_EQ(d.row, 9);
    EXPECT_EQ(d.col, 40);
    EXPECT_EQ(d.fg, 0xFC00);
    EXPECT_EQ(d.bg, 0xFFFF);
    EXPECT_STREQ(d.help, "Grade help");
    EXPECT_EQ(d.attrs, 0x20u);
    cur_frame = saved;
    unload_table(first_level);
}
