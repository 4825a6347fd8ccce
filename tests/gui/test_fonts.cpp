// The shared font table, the shrinking of captions that do not fit, and the re-layout after the
// screen fonts change; text extents are injected (ten pixels a character at 20 pixels).
#include "screen/app.h"
#include "screen/gui/calc_rect.h"
#include "screen/gui/fonts.h"
#include "screen/gui/qt_gui.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/screen_hooks.h"

#include <QFontInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Exercises font_table and fit_caption on a bare scr_object, then real controls in a window, then
// the parsing and resolving of font descriptions. In the first group an injected measure function
// replaces real text extents, so each expected size can be worked out by hand. fit_caption
// measures a caption against the control's width less its frame, takes smaller fonts from the
// table and leaves the result in the object's font slot and LF_SHRUNK flag. The window tests go
// through the backend, where a font reset rebuilds the table under existing controls.
QFont pixel_font(const char* face, int px) {
    QFont f(face);
    f.setPixelSize(px);
    return f;
}

class fonts_test : public ::testing::Test {
protected:
    font_table fonts;
    scr_object o{};
    void SetUp() override {
        fonts.set_templates(pixel_font("Arial", 20), pixel_font("Courier New", 16));
        // Integer arithmetic: nine characters at 19 pixels give 9 * 19 / 2 = 85. The height equals
        // the pixel size unless a test installs another function.
        fonts.measure = [](const QFont& f, const std::string& text) {
            return QSize(int(text.size()) * f.pixelSize() / 2, f.pixelSize());
        };
        o.kind = SK_TEXT;
        o.flags = 0x1;  // plain border: 2 pixels of frame
        o.width_c = 10;
        o.height_c = 1;
        // With 2 pixels of frame, 78 are left for the caption, or seven characters at the normal
        // size.
        o.ctl_width = 80;
    }
};

TEST_F(fonts_test, one_font_per_size_and_style_with_entry_zero_the_normal_font) {
    int16_t pct = 0;
    EXPECT_EQ(fonts.get(pct, 0), 0);
    // get takes the percentage by reference and writes 100 back for 0, so the caller's variable
    // can be reused below as the normal size.
    EXPECT_EQ(pct, 100);
    EXPECT_EQ(fonts.capacity(), 10u);
    int16_t p80 = 80;
    int bold = fonts.get(pct, 0x80);
    int small = fonts.get(p80, 0x10);  // not a style bit
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(small, 2);
    // Bits that are not style bits are left out of the lookup, so this finds the existing bold
    // entry and adds none.
    EXPECT_EQ(fonts.get(pct, 0x80 | 0x10), bold);
    EXPECT_EQ(fonts.font(bold).weight(), QFont::Bold);
    EXPECT_EQ(fonts.font(bold).pixelSize(), 20);
    EXPECT_EQ(fonts.font(small).pixelSize(), 16);
    int16_t p50 = 50;
    // The three bits together select the fixed template in italic and underlined; half of its 16
    // pixels is 8.
    int fixed = fonts.get(p50, 0x2000000 | 0x200 | 0x40);
    EXPECT_EQ(fonts.font(fixed).pixelSize(), 8);
    EXPECT_TRUE(fonts.font(fixed).italic());
    EXPECT_TRUE(fonts.font(fixed).underline());
    EXPECT_EQ(fonts.font(fixed).family(), QFont("Courier New").family());
}

TEST_F(fonts_test, the_eleventh_distinct_font_grows_the_table_to_twenty) {
    for (int i = 0; i < 10; ++i) {
        int16_t pct = int16_t(50 + i);
        // Entries are kept apart by percentage, not by resulting pixel size: 50 to 59 percent of
        // 20 pixels spans only 10 to 12, yet each gets its own index.
        EXPECT_EQ(fonts.get(pct, 0), i + 1) << i;
        // At i == 8 the table holds entry zero and nine sizes, exactly full; the next request is
        // the eleventh font.
        if (i == 8) {
            EXPECT_EQ(fonts.capacity(), 10u);
        }
    }
    EXPECT_EQ(fonts.capacity(), 20u);
    fonts.reset();
    EXPECT_EQ(fonts.capacity(), 0u);
    int16_t pct = 60;
    // The answer is 1 and not 0 because the first request after a reset puts the normal font back
    // at entry zero.
    EXPECT_EQ(fonts.get(pct, 0), 1);
}

TEST_F(fonts_test, capitals_that_do_not_fit_shrink_in_steps_of_five_percent) {
    // 90 pixels in 78: 95 -> 85, 90 -> 81, 85 -> 76 fits.
    fit_caption(fonts, &o, "ABCDEFGHI ");
    // The object's own percentage reads as the normal size although a smaller font is in use; only
    // the font slot and the flag show the shrinking.
    EXPECT_EQ(o.size_pct, 100);
    EXPECT_TRUE(o.ctl_flags & LF_SHRUNK);
    EXPECT_EQ(fonts.font(font_slot(&o)).pixelSize(), 17);
    // Lower-case letters: never shrunk, and the normal size comes back.
    fit_caption(fonts, &o, "Abcdefghi");
    EXPECT_FALSE(o.ctl_flags & LF_SHRUNK);
    EXPECT_EQ(font_slot(&o), 0);
}

TEST_F(fonts_test, shrinking_stops_at_seventy_percent) {
    // A constant height keeps the three-quarters height rule from ending the search first.
    fonts.measure = [](const QFont& f, const std::string& text) {
        return QSize(int(text.size()) * f.pixelSize() / 2, 20);
    };
    fit_caption(fonts, &o, "ABCDEFGHIJKLMNOPQRST");
    // 14 pixels is 70 percent of 20. The caption still needs 20 * 14 / 2 = 140 pixels, so the
    // limit wins over fitting.
    EXPECT_EQ(fonts.font(font_slot(&o)).pixelSize(), 14);
    EXPECT_EQ(o.size_pct, 100);
}

TEST_F(fonts_test, a_size_whose_height_falls_below_three_quarters_is_not_taken) {
    // Heights fall twice as fast as the size: 95 -> 18, 90 -> 16, 85 -> 14 (below 15).
    fonts.measure = [](const QFont& f, const std::string& text) {
        int px = f.pixelSize();
        return QSize(int(text.size()) * px / 2, 20 - 2 * (20 - px));
    };
    fit_caption(fonts, &o, "ABCDEFGHIJ");
    // At 18 pixels the caption is 90 wide and still does not fit in 78; the smaller step is
    // refused for its height of 14.
    EXPECT_EQ(fonts.font(font_slot(&o)).pixelSize(), 18);  // 90 percent, the best that kept its height
}

TEST_F(fonts_test, captions_of_other_objects_are_left_alone) {
    struct {
        int kind;
        uint32_t flags;
        int width_c, height_c, pct;
    } cases[] = {
        {SK_TEXT, 0, 10, 1, 0},      // a text without frame
        {SK_TEXT, 0x1, 21, 1, 0},    // a framed text wider than 20 columns
        {SK_ENTRY, 0, 10, 2, 0},     // two rows
        {SK_ENTRY, 0, 10, 1, 80},    // scaled already
        {SK_BUTTON, 0x1, 10, 1, 0},
    };
    for (auto& c : cases) {
        scr_object q{};
        q.kind = uint8_t(c.kind), q.flags = c.flags, q.width_c = uint8_t(c.width_c), q.height_c = uint8_t(c.height_c);
        // Ten characters need 100 pixels against a width of 20, so each case would overflow and
        // only the kind, frame, size or percentage can exempt it.
        q.size_pct = int16_t(c.pct), q.ctl_width = 20;
        fit_caption(fonts, &q, "ABCDEFGHIJ");
        EXPECT_EQ(q.ctl_flags, 0) << c.kind << " " << c.width_c;
        EXPECT_EQ(q.size_pct, c.pct);
    }
}

TEST_F(fonts_test, entry_fields_count_as_sunken_and_review_rows_have_no_frame) {
    o.kind = SK_ENTRY;
    o.flags = 0;
    // A sunken field loses 4 pixels, not the 2 of a plain border, so one pixel less leaves 89 for
    // a caption of 90.
    o.ctl_width = 94;  // 90 available: exactly fits
    fit_caption(fonts, &o, "ABCDEFGHI");
    EXPECT_EQ(o.ctl_flags, 0);
    o.ctl_width = 93;
    fit_caption(fonts, &o, "ABCDEFGHI");
    EXPECT_TRUE(o.ctl_flags & LF_SHRUNK);
    // Clears what the previous shrinking left, so the last check speaks for this call alone.
    o.ctl_flags = 0, o.ctl_word1 = 0;
    o.flags = 0x2000;  // inside a review area
    // No frame is subtracted here: all 90 pixels are available and the caption just fits.
    o.ctl_width = 90;
    fit_caption(fonts, &o, "ABCDEFGHI");
    EXPECT_EQ(o.ctl_flags, 0);
}

TEST_F(fonts_test, right_aligned_captions_keep_trailing_blanks) {
    o.flags = 0x1 | 0x20000;
    o.ctl_width = 92;  // 90 available
    fit_caption(fonts, &o, "   ABCDEFGHI");  // leading blanks skipped: fits
    EXPECT_EQ(o.ctl_flags, 0);
    fit_caption(fonts, &o, "ABCDEFGHI ");  // the trailing blank counts: 100 pixels
    EXPECT_TRUE(o.ctl_flags & LF_SHRUNK);
}

class font_layout_test : public qt_window_test {
protected:
    void SetUp() override {
        start_backend();
    }
};

TEST_F(font_layout_test, controls_take_their_table_font_and_keep_it_after_a_font_reset) {
    scr_window* w = win_create_at(nullptr, 0, 10, 40, 0, 0);
    gui_win_show(w, "Fonts", 1);
    scr_object* bold = sobj_create(SK_ENTRY, w, 0, SO_BOLD, 1, 10, 1, 1, 0, 0, 0);
    scr_object* plain = sobj_create(SK_ENTRY, w, 0, 0, 1, 10, 2, 1, 0, 0, 0);
    gui_sobj_show(bold, "", 0, 0);
    gui_sobj_show(plain, "", 0, 0);
    auto* e = qobject_cast<QLineEdit*>(gui->control_of(bold));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(font_slot(bold), 1);
    EXPECT_EQ(font_slot(plain), 0);
    EXPECT_EQ(e->font().weight(), QFont::Bold);
    QRect before = e->geometry();
    e->setText("kept");
    // The same line edit must survive the reset: e is used again below, and its text, geometry and
    // bold font are compared with the state before.
    gui->fonts_reset(scr_root);
    EXPECT_EQ(font_slot(bold), 1);
    // Still the first allocation of ten, so the reset starts the table afresh instead of adding to
    // the old entries.
    EXPECT_EQ(gui->fonts().capacity(), 10u);
    EXPECT_EQ(e->font().weight(), QFont::Bold);
    EXPECT_EQ(e->geometry(), before);
    EXPECT_EQ(e->text(), "kept");
    EXPECT_TRUE(gui->term_of(w)->isVisible());
    sobj_delete(bold);
    sobj_delete(plain);
}

}  // namespace

namespace {

TEST(font_settings, descriptions_override_the_defaults_field_by_field) {
    font_desc d = font_default(false, false);
    EXPECT_EQ(d.face, "Arial");
    EXPECT_EQ(d.height, 15);
    EXPECT_EQ(font_default(false, true).height, 12);
    EXPECT_EQ(font_default(true, true).width, 0);
    EXPECT_EQ(font_default(true, false).pitch_family, 0x31);
    // The fields are face, height, weight, charset, pitch and family, and width; the two empty
    // ones keep their values from the defaults.
    parse_font_desc("Liberation Sans,-17,7x00,,,5", d);
    EXPECT_EQ(d.face, "Liberation Sans");
    EXPECT_EQ(d.height, -17);
    EXPECT_EQ(d.weight, 700);   // a letter inside the number is skipped
    EXPECT_EQ(d.charset, 1);    // no digit: kept
    EXPECT_EQ(d.width, 5);
    parse_font_desc(",20", d);  // an empty face keeps the face
    EXPECT_EQ(d.face, "Liberation Sans");
    EXPECT_EQ(d.height, 20);
    parse_font_desc(std::string(40, 'F'), d);
    // A face name is cut to 31 characters.
    EXPECT_EQ(d.face.size(), 31u);
    QFont f = font_of(font_desc{"DejaVu Sans", -14, 700, 1, 0x31, 0});
    // The sign of the height is dropped: -14 becomes 14 pixels.
    EXPECT_EQ(f.pixelSize(), 14);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.fixedPitch());
}

}  // namespace

namespace {

TEST(font_settings, default_faces_resolve_to_installed_fonts) {
    // Through fontconfig: the proportional face to a sans font, the fixed face to a fixed-pitch one.
    QFontInfo norm(font_of(font_default(false, false)));
    QFontInfo fixed(font_of(font_default(true, false)));
    EXPECT_FALSE(norm.family().isEmpty());
    EXPECT_FALSE(norm.fixedPitch()) << norm.family().toStdString();
    EXPECT_TRUE(fixed.fixedPitch()) << fixed.family().toStdString();
    EXPECT_EQ(norm.pixelSize(), 15);
}

}  // namespace
