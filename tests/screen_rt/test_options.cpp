// The push buttons of a screen's and a menu's options, the choice of an option by its key,
// boxes and pictures, drawn in process on the recording back end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <cstring>
#include <string>

#include "engine/interp.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/menu.h"
#include "engine/screen_rt/options.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "screen/keyq.h"
#include "screen/print.h"
#include "tests/screen_rt/display_screen.h"
#include "tests/screen_rt/screen_run.h"

namespace {

// Runs with the user's security level at 0.
struct low_security {
    int saved = security_level;
    low_security() { security_level = 0; }
    ~low_security() { security_level = saved; }
};

struct button {
    int row = -1, col = -1, height = 0, width = 0;
    uint32_t flags = 0;
    std::string text, help;
};

// The push buttons of the window by their text.
std::map<std::string, button> buttons(const display_screen_test& t) {
    std::map<std::string, button> out;
    for (scr_object* o = t.window()->oldest; o; o = o->newer) {
        if (o->kind != SK_BUTTON) continue;
        auto it = t.gui.objects.find(o);
        button b;
        b.row = o->row_c, b.col = o->col_c, b.height = o->height_c, b.width = o->width_c, b.flags = o->flags & ~uint32_t(SO_OWN_HELP);
        b.text = it == t.gui.objects.end() ? "" : it->second.text;
        b.help = o->help ? o->help : "";
        out[b.text] = b;
    }
    return out;
}

// The OPTION operations of a chain, by the text of their options.
std::map<std::string, uint32_t> option_ops(uint32_t proc) {
    std::map<std::string, uint32_t> out;
    for (uint32_t o = get_be24(op_table_base + proc + PROC_DETAIL); o; o = op_next(table_at(o)))
        if (op_table_base[o + OPR_OPCODE] == OP_OPTION)
            out[str_operand(get_be24(op_table_base + get_be24(op_table_base + o + OPR_A) + OPT_TEXT), 0)] = o;
    return out;
}

double number(const display_screen_test& t, const char* field) {
    double v = 0;
    uint32_t fld = t.field_named(field);
    fld_to_double(t.storage(field), get_be16(op_table_base + fld + FD_SIZEWORD) & 0x7FFF, &v);
    return v;
}


}  // namespace

// A screen's options become buttons once the data pass meets them: the '&' markers dropped,
// disabled above the user's security level, none for a hidden one, the second corner giving the
// size; the function keys of the options reach the program, assigned once.
TEST(options, a_screen_shows_its_options_as_buttons) {
    low_security low;
    display_screen_test t("options.spl", "opts");
    display_from(t.frame.procedure, t.detail());
    auto b = buttons(t);
    ASSERT_EQ(b.size(), 6u) << ::testing::PrintToString(t.dump());
    EXPECT_EQ(b.count("later"), 0u);
    const button& go = b["go now"];
    EXPECT_EQ(go.row, 7);
    EXPECT_EQ(go.col, 4);
    EXPECT_EQ(go.height, 1);
    EXPECT_EQ(go.width, 6);
    EXPECT_EQ(go.flags, 0x10C000u);
    EXPECT_EQ(go.help, "Go now");
    EXPECT_EQ(b["secret"].flags, 0x110C000u);
    const button& zq = b["Z&Q"];
    EXPECT_EQ(zq.row, 8);
    EXPECT_EQ(zq.height, 2);
    EXPECT_EQ(zq.width, 10);
    EXPECT_EQ(b["gone"].flags, 0x10C000u);
    EXPECT_TRUE(t.window()->flags & 0x400000);
    EXPECT_EQ(t.window()->fkey_mask, (1u << 4) | (1u << 5));
    // The mask is sent once: a second painting leaves it as it stands.
    t.window()->fkey_mask = 0;
    paint_screen(0);
    EXPECT_EQ(t.window()->fkey_mask, 0u);
    EXPECT_EQ(buttons(t).size(), 6u);
}

// A text option's look: its colours, icon, width percentage and text styles; under absolute
// coordinates the second corner is the first cell past the button.
TEST(options, a_text_option_takes_its_colours_icon_scale_and_styles) {
    low_security low;
    display_screen_test t("options.spl", "opts");
    display_from(t.frame.procedure, t.detail());
    scr_object* o = nullptr;
    for (scr_object* s = t.window()->oldest; s; s = s->newer)
        if (s->kind == SK_BUTTON && t.gui.objects[s].text == "Tinted") o = s;
    ASSERT_NE(o, nullptr) << ::testing::PrintToString(t.dump());
    EXPECT_EQ(o->row_c, 11);
    EXPECT_EQ(o->col_c, 4);
    EXPECT_EQ(o->height_c, 1);
    EXPECT_EQ(o->width_c, 15);
    EXPECT_EQ(o->flags & ~uint32_t(SO_OWN_HELP), 0x10C0C0u);
    EXPECT_EQ(o->icon, 3);
    EXPECT_EQ(o->size_pct, 50);
    EXPECT_TRUE(o->fg & 0x8000);
    EXPECT_TRUE(o->bg & 0x8000);
    EXPECT_NE(o->fg, o->bg);
}

// A picture button: one cell without a second corner, no text without a text position, its
// pictures found on TVXPATH (else taken by their plain names).
TEST(options, a_picture_button_loads_its_pictures_from_the_path) {
    low_security low;
    display_screen_test t("options.spl", "opts");
    std::string dir = t.root.dir() + "/pics";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/logo.bmp") << "BM";
    scoped_env path("TVXPATH", ("/nowhere:" + dir).c_str());
    size_t calls = t.gui.calls.size();
    display_from(t.frame.procedure, t.detail());
    std::vector<std::string> loads;
    for (size_t i = calls; i < t.gui.calls.size(); ++i)
        if (t.gui.calls[i].rfind("picture_load", 0) == 0) loads.push_back(t.gui.calls[i]);
    std::vector<std::string> want = {"picture_load '" + dir + "/logo.bmp'", "picture_load 'down.bmp'"};
    EXPECT_EQ(loads, want);
    button pic = buttons(t)[""];
    EXPECT_EQ(pic.row, 10);
    EXPECT_EQ(pic.col, 4);
    EXPECT_EQ(pic.height, 1);
    EXPECT_EQ(pic.width, 1);
    EXPECT_EQ(pic.flags, 0x100100u);
    // Shown again unchanged, the button and its pictures stay.
    paint_screen(0);
    EXPECT_EQ(t.gui.pictures_held, 2);
}

// A menu takes the menu look; its buttons are as wide as its longest item; a lower-case label
// without '&' gets its first letter upper-cased and marked; a disabled blank label shows nothing.
TEST(options, a_menu_shows_its_items) {
    low_security low;
    display_screen_test t("options.spl", "pick");
    paint_screen(0);
    EXPECT_TRUE(t.window()->flags & 0x1000);
    auto b = buttons(t);
    EXPECT_EQ(b.size(), 4u) << ::testing::PrintToString(t.dump());
    ASSERT_EQ(b.count("&First "), 1u) << ::testing::PrintToString(t.dump());
    EXPECT_EQ(b["&First "].width, 6);
    EXPECT_EQ(b["&First "].flags, 0u);
    EXPECT_EQ(b["&First "].help, "The first");
    EXPECT_EQ(b.count("se&cond"), 1u);
    EXPECT_EQ(b["&Secret"].flags, 0x1000000u);
    EXPECT_EQ(b.count("&Fourth"), 1u);
    EXPECT_EQ(frame_state()->option_width, 6);
}

// The hot letter or function key of an option: a letter two options share only moves to the
// first; a single match, or a function key, performs it; a hidden option by its function key is
// performed as hidden; an option the user may not choose, or a hidden one by its letter, is not
// found and the window beeps.
TEST(options, an_option_is_found_by_its_key) {
    low_security low;
    display_screen_test t("options.spl", "pick");
    auto ops = option_ops(t.frame.procedure);
    struct {
        int key;
        uint32_t current;
        uint32_t found;
        int performed;
    } cases[] = {
        {'f', 0, ops["first"], 0},
        {'F', ops["first"], ops["fourth"], 0},  // the walk ends with the current one: two matches
        {'c', 0, ops["se&cond"], 1},
        {0x8005, 0, ops["se&cond"], 1},
        {0x8006, ops["fourth"], ops["later"], 2},
        {'s', 0, 0, 0},
        {'l', 0, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        int performed = -1, beeps = t.gui.beeps;
        EXPECT_EQ(find_option_key(t.frame.procedure, c.current, c.key, &performed, 1), c.found);
        EXPECT_EQ(performed, c.performed);
        EXPECT_EQ(t.gui.beeps, beeps + (c.found ? 0 : 1));
    }
    // Without a match the current operation is kept unless the caller asks for 0.
    int performed = -1;
    EXPECT_EQ(find_option_key(t.frame.procedure, ops["fourth"], 'q', &performed, 0), ops["fourth"]);
}

// An option is chosen during field entry by its function key, a hidden one too, and by a click
// on its button: its statements run and entry goes on.
TEST(options, an_option_is_chosen_by_its_key_during_entry) {
    low_security low;
    struct {
        const char* name;
        int vk;              // a function key, or 0 for a click on the button of `click`
        const char* click;
        double b;
    } cases[] = {
        {"F5", vk_f(5), nullptr, 7},
        {"hidden F6", vk_f(6), nullptr, 6},
        {"click", 0, "gone", 4},
        {"disabled click", 0, "secret", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        display_screen_test t("options.spl", "opts");
        set_screen_modes(t.frame.procedure, 0, 0);
        display_from(t.frame.procedure, t.detail());
        double one = 1;
        double_to_fld(&one, uint16_t(get_be16(op_table_base + t.field_named("b") + FD_SIZEWORD) & 0x7FFF), t.storage("b"));
        if (c.vk) {
            t.gui.script_vkey(c.vk);
        } else {
            scr_object* o = t.object(SK_BUTTON, get_be24(op_table_base + option_ops(t.frame.procedure)[c.click] + OPR_A));
            ASSERT_NE(o, nullptr);
            t.gui.script_mouse(-26, int(o->id));
        }
        t.gui.script_text("hi");
        t.gui.script_char(13);
        t.gui.script_text("x");
        t.gui.script_char(13);
        EXPECT_EQ(run_screen_mode(t.frame.procedure, 0x0002, 0), 0);
        EXPECT_EQ(number(t, "b"), c.b);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.storage("a")), 5), "hi   ");
    }
}

// Boxes: the corners made window-relative and ordered, the caption, the frame flags; a box with
// no corners is the window's own frame and draws nothing. NO-CROSS holds only while its box is
// drawn.
TEST(options, boxes_are_drawn_with_their_corners_and_captions) {
    display_screen_test t("boxes.spl", "boxes");
    uint32_t chain = t.detail();
    table_image image(t.path);
    std::vector<uint32_t> boxes;
    for (uint32_t op : image.chain(chain))
        if (op_table_base[op + OPR_OPCODE] == OP_BOX) boxes.push_back(op);
    ASSERT_EQ(boxes.size(), 3u);
    for (uint32_t op : boxes) box_statement(op);
    EXPECT_EQ(box_join_option, 0);
    std::vector<std::string> got;
    for (scr_object* o = t.window()->oldest; o; o = o->newer)
        if (o->kind == SK_BOX) {
            char line[96];
            std::snprintf(line, sizeof line, "row=%d col=%d height=%d width=%d flags=0x%x '%s'", o->row_c, o->col_c,
                          o->height_c, o->width_c, o->flags, t.gui.objects[o].text.c_str());
            got.push_back(line);
        }
    std::vector<std::string> want = {
        "row=1 col=2 height=5 width=38 flags=0x2 'Frame'",
        "row=6 col=9 height=2 width=21 flags=0x0 ''",
    };
    EXPECT_EQ(got, want);
}

// Pictures: the size spanned by both corners, one cell without a second corner; a new picture
// at the place of another replaces it and releases its picture.
TEST(options, pictures_are_shown_at_their_place) {
    display_screen_test t("boxes.spl", "boxes");
    std::memcpy(t.storage("pic-name"), "logo.bmp            ", 20);
    std::vector<uint32_t> images;
    table_image image(t.path);
    for (uint32_t op : image.chain(t.detail()))
        if (op_table_base[op + OPR_OPCODE] == OP_IMAGE) images.push_back(op);
    ASSERT_EQ(images.size(), 3u);
    size_t calls = t.gui.calls.size();
    for (uint32_t op : images) {
        const unsigned char* o = op_table_base + op;
        int w = get_be16(o + OPR_W);
        display_image(op_a(o), op_b(o), op_c(o), w & IMGF_BACKGROUND,
                      w & IMGF_NO_ASPECT, w & IMGF_ABSOLUTE);
    }
    std::vector<std::string> got;
    for (scr_object* o = t.window()->oldest; o; o = o->newer)
        if (o->kind == SK_PICTURE) {
            char line[96];
            std::snprintf(line, sizeof line, "row=%d col=%d height=%d width=%d flags=0x%x", o->row_c, o->col_c,
                          o->height_c, o->width_c, o->flags);
            got.push_back(line);
        }
    std::vector<std::string> want = {
        "row=1 col=2 height=4 width=8 flags=0x0",
        "row=11 col=2 height=1 width=1 flags=0x0",
    };
    EXPECT_EQ(got, want);
    std::vector<std::string> loads;
    for (size_t i = calls; i < t.gui.calls.size(); ++i)
        if (t.gui.calls[i].rfind("picture_load", 0) == 0) loads.push_back(t.gui.calls[i]);
    std::vector<std::string> want_loads = {"picture_load 'logo.bmp'", "picture_load 'logo.bmp'",
                                           "picture_load 'plain.bmp'"};
    EXPECT_EQ(loads, want_loads);
    EXPECT_EQ(t.gui.pictures_held, 2);
}

// The absolute-coordinates picture spans 3 rows by 7 columns.
TEST(options, a_picture_in_absolute_coordinates_has_no_extra_cell) {
    display_screen_test t("boxes.spl", "boxes");
    table_image image(t.path);
    std::vector<uint32_t> images;
    for (uint32_t op : image.chain(t.detail()))
        if (op_table_base[op + OPR_OPCODE] == OP_IMAGE) images.push_back(op);
    ASSERT_EQ(images.size(), 3u);
    const unsigned char* o = op_table_base + images[1];
    int w = get_be16(o + OPR_W);
    ASSERT_TRUE(w & IMGF_ABSOLUTE);
    display_image(op_a(o), op_b(o), op_c(o), w & IMGF_BACKGROUND,
                  w & IMGF_NO_ASPECT, w & IMGF_ABSOLUTE);
    scr_object* p = nullptr;
    for (scr_object* s = t.window()->oldest; s; s = s->newer)
        if (s->kind == SK_PICTURE) p = s;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->height_c, 3);
    EXPECT_EQ(p->width_c, 7);
    EXPECT_EQ(p->flags, 0x10u);
}

// The real compiler and engine: a box and a picture are drawn before the field is entered.
TEST(options, a_procedure_draws_its_box_and_picture_under_a_key_script) {
    engine_root root;
    scripted_run r = run_scripted(root, "display/frames.spl", "\"Ann\" Enter");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "Ann\n");
    expect_golden(r.transcript, "display/frames.golden");
}
