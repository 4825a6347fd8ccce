// The colours of controls and windowless objects by their own colours, their window's and their
// attributes; boxes and texts as the terminal window paints them.
#include "screen/app.h"
#include "screen/gui/ctl_colours.h"
#include "screen/gui/qt_gui.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/scoped_value.h"
#include "tests/support/screen_hooks.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Object and window colours are 16-bit words: bit 15 marks a colour as set, then come five bits
// each of red, green and blue, with blue lowest. A word of 0 means no colour of its own. The first
// tests feed bare structs to the colour rules. The painting tests show real objects, grab the
// terminal window as an image and compare single pixels, or ask the controls for their palette and
// state. Both groups start from default scheme colours, and a painting test that alters the scheme
// either does so before its window exists or calls gui_colours_reset.
constexpr uint16_t RED_555 = 0x8000 | (31 << 10), BLUE_555 = 0x8000 | 31, GREEN_555 = 0x8000 | (31 << 5);

// Bare zeroed structs are enough for the colour rules, so these tests need no backend or window.
struct colours_fixture : ::testing::Test {
    scoped_value<attr_colours> plain_colours{current_colours, attr_colours()};
    scr_window w{};
    scr_object o{};
    void SetUp() override {
        o.window = &w;
        o.height_c = 1;
    }
};

using colours = colours_fixture;

TEST_F(colours, colour_words_become_colours) {
    EXPECT_EQ(rgb_from_555(RED_555), 0x0000FFu);
    EXPECT_EQ(rgb_from_555(BLUE_555), 0xFF0000u);
    // Full intensity 31 must reach 0xFF while 16 gives 0x80. Multiplying by 8 alone would fit the
    // second but leave the first at 248.
    EXPECT_EQ(rgb_from_555(0x8000 | (16 << 5)), 0x008000u);
}

TEST_F(colours, entry_fields_by_focus_own_colour_and_attributes) {
    // The expected pairs are copied from the live scheme when the table is built, so the rows
    // follow the defaults instead of repeating their numbers.
    const attr_colours& a = current_colours;
    struct {
        uint32_t flags;
        uint16_t fg, bg;
        bool focus;
        int row;
        colour_pair want;
    } cases[] = {
        {0, 0, 0, true, 0, a.datacurr},
        {0x1000000, 0, 0, true, 0, a.datastatic},                 // static: never the input area
        {0, RED_555, 0, false, 0, {0x0000FF, a.datanorm.back}},
        {0, RED_555, BLUE_555, false, 0, {0x0000FF, 0xFF0000}},
        {0x8000000, RED_555, 0, false, 0, a.datareview},          // marked: own colour ignored
        {0x20, 0, 0, false, 0, a.reverse},
        {0x100, 0, 0, false, 0, a.blink},
        {0, 0, GREEN_555, false, 0, {a.datanorm.text, 0x00FF00}},
        {0x2000, 0, 0, false, 3, a.dataaltrow},
        {0x2000, 0, 0, false, 4, a.datanorm},
        {0, 0, 0, false, 0, a.datanorm},
    };
    for (auto& c : cases) {
        o.flags = c.flags, o.fg = c.fg, o.bg = c.bg, o.row_c = uint8_t(c.row);
        // Focus is a property of the window, not a flag of the field, so each row sets or clears
        // it there.
        w.focus = c.focus ? &o : nullptr;
        // The rows fix the order of the rules. Focus gives the input colours unless the field is
        // static, and the mark 0x8000000 beats an own colour. An own text or background replaces
        // just its half of the pair. With 0x2000 set, row 3 takes the alternate colours and row 4
        // the normal ones.
        colour_pair got = edit_colours(&o);
        EXPECT_EQ(got.text, c.want.text) << std::hex << c.flags << " " << c.fg;
        EXPECT_EQ(got.back, c.want.back) << std::hex << c.flags << " " << c.fg;
    }
}

TEST_F(colours, equal_text_and_background_show_the_text_inverted) {
    o.fg = RED_555, o.bg = RED_555;
    // Red on red would be unreadable, so the text is inverted: 0x0000FF becomes 0xFFFF00 and the
    // background stays.
    EXPECT_EQ(edit_colours(&o), (colour_pair{0xFFFF00, 0x0000FF}));
    // Own colours are cleared so that the pairs set in the scheme below decide.
    o.fg = 0, o.bg = 0;
    current_colours.datanorm = {0x000000, 0xFFFFFF};
    EXPECT_EQ(edit_colours(&o, true), (colour_pair{0xFFFFFF, 0x000000}));  // flashed: swapped
    current_colours.datanorm = {0x123456, 0x123456};
    // The rule also covers a scheme whose two halves are equal: 0x123456 inverted is 0xEDCBA9.
    EXPECT_EQ(edit_colours(&o), (colour_pair{0xEDCBA9, 0x123456}));
}

TEST_F(colours, texts_boxes_and_prompts) {
    const attr_colours& a = current_colours;
    struct {
        int kind;
        uint32_t flags;
        uint16_t fg, bg, win_bg;
        colour_pair want;
    } cases[] = {
        {SK_TEXT, 0, 0, 0, 0, a.normal},
        {SK_TEXT, 0, 0, 0, BLUE_555, {a.normal.text, 0xFF0000}},
        {SK_TEXT, 0, RED_555, GREEN_555, 0, {0x0000FF, 0x00FF00}},
        {SK_TEXT, 0, RED_555, 0, BLUE_555, {0x0000FF, 0xFF0000}},
        {SK_TEXT, 0x20, 0, 0, 0, a.reverse},
        {SK_TEXT, 0x2, 0, 0, 0, a.datastatic},
        {SK_TEXT, 0x1, 0, 0, 0, a.datastatic},
        {SK_TEXT, 0x10, 0, 0, 0, {a.dim, a.normal.back}},
        {SK_BOX, 0x20, 0, 0, BLUE_555, {a.dim, a.normal.back}},  // a box counts as dim only
        {SK_BOX, 0, RED_555, GREEN_555, BLUE_555, {0x0000FF, 0xFF0000}},
    };
    for (auto& c : cases) {
        // The window's background is set anew for each row, since the window is shared by the
        // whole table.
        o.kind = uint8_t(c.kind), o.flags = c.flags, o.fg = c.fg, o.bg = c.bg, w.bg = c.win_bg;
        // A text looks for its background in its own colour, then the window's, then the scheme's.
        // A box skips its own: the last row has a green box on a blue window and gets blue.
        colour_pair got = static_colours(&o);
        EXPECT_EQ(got.text, c.want.text) << c.kind << " " << std::hex << c.flags;
        EXPECT_EQ(got.back, c.want.back) << c.kind << " " << std::hex << c.flags;
    }
}

class painting : public qt_window_test {
protected:
    scoped_value<attr_colours> plain_colours{current_colours, attr_colours()};
    // Starts the backend without a window, so a test can change the scheme before it calls
    // window().
    void SetUp() override { start_backend(); }
    scr_window* window() {
        scr_window* w = win_create_at(nullptr, 0, 10, 40, 0, 0);
        gui_win_show(w, "Paint", 1);
        return w;
    }
    // Renders the terminal window with its child controls, so pixel positions match the rectangles
    // from object_rect.
    QImage shot(scr_window* w) { return gui->term_of(w)->grab().toImage(); }
    // An object of the kind on the window, shown with the text.
    static scr_object* shown(int kind, scr_window* w, uint32_t flags, int height, int width, int row, int col,
                             const char* text) {
        scr_object* o = sobj_create(kind, w, 0, flags, height, width, row, col, 0, 0, 0);
        gui_sobj_show(o, text, 0, 0);
        return o;
    }
};

TEST_F(painting, a_box_two_pixels_high_is_one_etched_line) {
    scr_window* w = window();
    scr_object* b = shown(SK_BOX, w, 0, 1, 5, 2, 2, nullptr);
    QRect r = gui->object_rect(b);
    ASSERT_EQ(r.height(), 2);
    QImage img = shot(w);
    // The middle of the line keeps the samples clear of its ends.
    int x = r.x() + r.width() / 2;
    EXPECT_EQ(img.pixelColor(x, r.y()), q_colour(0x808080));
    EXPECT_EQ(img.pixelColor(x, r.y() + 1), QColor(Qt::white));
    // Two pixels below the line the plain window background must show, so the box has drawn
    // nothing further down.
    EXPECT_EQ(img.pixelColor(x, r.y() + 3), q_colour(default_background()));
}

TEST_F(painting, boxes_with_a_background_are_filled_and_three_dimensional_ones_have_edges) {
    scr_window* w = window();
    // This box sets a text and a background colour, the other one SO_SUNKEN and a background, so
    // edge and fill can be told apart in both.
    scr_object* plain = sobj_create(SK_BOX, w, 0, 0, 4, 6, 1, 1, 0, RED_555, BLUE_555);
    scr_object* raised = sobj_create(SK_BOX, w, 0, SO_SUNKEN, 4, 6, 1, 10, 0, 0, GREEN_555);
    gui_sobj_show(plain, nullptr, 0, 0);
    gui_sobj_show(raised, nullptr, 0, 0);
    QImage img = shot(w);
    QRect p = gui->object_rect(plain), q = gui->object_rect(raised);
    EXPECT_EQ(img.pixelColor(p.topLeft()), QColor(Qt::red));
    // The fill is the box's own background, although static_colours answers with the window's
    // background for a box.
    EXPECT_EQ(img.pixelColor(p.center()), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(q.topLeft()), q_colour(0xC0C0C0));
    EXPECT_EQ(img.pixelColor(q.bottomRight()), QColor(Qt::white));
    // The edge is two pixels deep at the top left: light grey outside and dark grey one pixel
    // further in, with the fill inside both.
    EXPECT_EQ(img.pixelColor(q.topLeft() + QPoint(1, 1)), q_colour(0x808080));
    EXPECT_EQ(img.pixelColor(q.center()), QColor(Qt::green));
}

TEST_F(painting, box_title_sits_on_the_top_line_in_the_dim_colours) {
    // Pure red is set before the window is painted, as a colour that nothing else in this picture
    // uses.
    current_colours.dim = 0x0000FF;
    scr_window* w = window();
    scr_object* b = shown(SK_BOX, w, 0, 4, 20, 2, 2, "TITLE");
    QImage img = shot(w);
    QRect r = gui->object_rect(b);
    bool red = false;
    for (int x = r.x() + 7; x < r.x() + 60; ++x)
        for (int y = std::max(0, r.y() - 8); y < r.y() + 8; ++y)
            if (img.pixelColor(x, y) == QColor(Qt::red)) red = true;
    EXPECT_TRUE(red);
    EXPECT_EQ(gui->painted_text(b), "TITLE");
}

TEST_F(painting, reverse_text_is_opaque_in_the_reverse_colours) {
    scr_window* w = window();
    // Blanks leave no glyphs, so the centre pixel is certain to be background.
    scr_object* t = shown(SK_TEXT, w, SO_REVERSE, 1, 6, 1, 1, "      ");
    QImage img = shot(w);
    EXPECT_EQ(img.pixelColor(gui->object_rect(t).center()), q_colour(current_colours.reverse.back));
}

TEST_F(painting, entry_control_takes_its_colours_and_a_new_scheme_reaches_it) {
    scr_window* w = window();
    scr_object* e = shown(SK_ENTRY, w, 0, 1, 10, 1, 1, "");
    QWidget* c = gui->control_of(e);
    EXPECT_EQ(c->palette().color(QPalette::Base), q_colour(current_colours.datanorm.back));
    current_colours.datanorm = {0x0000FF, 0x00FFFF};
    // The control keeps its palette until it is told: changing current_colours alone does not
    // reach a control already shown.
    gui_colours_reset(1);
    EXPECT_EQ(c->palette().color(QPalette::Base), q_colour(0x00FFFF));
    EXPECT_EQ(c->palette().color(QPalette::Text), q_colour(0x0000FF));
}

}  // namespace

namespace {

TEST_F(painting, box_titles_keep_the_last_non_empty_text_and_fields_take_their_flags) {
    scr_window* w = window();
    scr_object* b = shown(SK_BOX, w, 0, 4, 20, 2, 2, "Orders   ");
    // Trailing blanks are cut from a title.
    EXPECT_EQ(gui->painted_text(b), "Orders");
    // The -1 pair leaves the position alone. An empty text does not erase a box title, so "Orders"
    // must survive.
    gui_sobj_modify(b, 0, 0, -1, -1, 0, 0, "");
    EXPECT_EQ(gui->painted_text(b), "Orders");
    scr_object* pw = shown(SK_ENTRY, w, SO_PASSWORD_ECHO | SO_RIGHT, 1, 10, 1, 1, "  secret");
    auto* e = qobject_cast<QLineEdit*>(gui->control_of(pw));
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    // A right-aligned field loses its leading blanks, so that the text sits against the right
    // edge.
    EXPECT_EQ(e->text(), "secret");
    EXPECT_TRUE(e->alignment() & Qt::AlignRight);
    sobj_modify(pw, 0, SO_DISABLED, -1, -1, 0, 0, nullptr);  // hidden
    EXPECT_TRUE(e->isHidden());
    // With SOM_CLEAR the given flags are removed instead of added, which brings the control back
    // into view.
    sobj_modify(pw, SOM_CLEAR, SO_DISABLED, -1, -1, 0, 0, nullptr);
    EXPECT_FALSE(e->isHidden());
}

TEST_F(painting, inverse_text_is_centred_unless_explicitly_left) {
    scr_window* w = window();
    scr_object* centred = sobj_create(SK_TEXT, w, 0, SO_REVERSE, 1, 20, 1, 1, 0, 0, 0);
    scr_object* left = sobj_create(SK_TEXT, w, 0, SO_REVERSE | SO_LEFT, 1, 20, 3, 1, 0, 0, 0);
    gui_sobj_show(centred, "II", 0, 0);
    gui_sobj_show(left, "II", 0, 0);
    QImage img = shot(w);
    // Finds how far into the object its first glyph starts: the background is sampled near the
    // left edge at mid-height, then columns are scanned from left to right until a pixel differs.
    // The answer is -1 when nothing differs.
    auto first_text_x = [&](scr_object* o) {
        QRect r = gui->object_rect(o);
        QColor back = img.pixelColor(r.x() + 1, r.center().y());
        for (int x = r.x() + 1; x < r.right(); ++x)
            for (int y = r.y(); y <= r.bottom(); ++y)
                if (img.pixelColor(x, y) != back) return x - r.x();
        return -1;
    };
    int c = first_text_x(centred), l = first_text_x(left);
    EXPECT_GT(c, 40);
    // Needed beside the upper limit, because the -1 for "no text found" would otherwise pass as
    // less than 10.
    EXPECT_GE(l, 0);
    EXPECT_LT(l, 10);
}

}  // namespace

namespace {

TEST_F(painting, a_text_touching_an_entry_field_joins_it_once) {
    scr_window* w = window();
    scr_object* text = shown(SK_TEXT, w, 0, 1, 5, 1, 1, "Name:");
    // The mask 0xE picks out the join bits, of which 2 is a join on the left and 4 one on the
    // right.
    EXPECT_EQ(text->ctl_flags & 0xE, 0);
    // The text covers columns 1 to 5, so a field at column 6 touches it. Showing the field must
    // also update the text, which is already on screen.
    scr_object* field = shown(SK_ENTRY, w, 0, 1, 10, 1, 6, "");
    EXPECT_EQ(text->ctl_flags & 0xE, 4);   // joined on the right, re-laid out
    EXPECT_EQ(field->ctl_flags & 0xE, 2);  // joined on the left
    uint8_t before = text->ctl_flags;
    // Showing the field a second time must not join again, so the text's whole flag byte is
    // compared, not just the join bits.
    gui_sobj_show(field, "", 0, 0);
    EXPECT_EQ(text->ctl_flags, before);
    EXPECT_EQ(field->ctl_flags & 0xE, 2);
    // Moving the field away drops its join.
    gui_sobj_modify(field, 0, 0, 3, 6, 0, 0, nullptr);
    EXPECT_EQ(field->ctl_flags & 0xE, 0);
}

}  // namespace
