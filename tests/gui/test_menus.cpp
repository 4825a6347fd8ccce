// Owner-drawn menus: item texts from their sources, hot keys, sizes, the typed-character lookup
// and the painting of the items.
#include "screen/gui/owner_menu.h"
#include "screen/app.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/support/screen_hooks.h"
#include "tests/gui/window_fixture.h"

#include <QAction>
#include <QFont>
#include <QFontMetrics>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// These tests check owner-drawn menus from single items up to the terminal window's context menu.
// A menu_icon describes an item; its text supplies the hot key, the size and the painted caption,
// and owner_menu turns such descriptions into actions that menu_char_lookup searches by position.
// Items made by this helper are on the heap: the painting tests hold them in a unique_ptr, while
// those passed to add_item are not deleted by the test. The last test needs a whole Qt backend,
// which it sets up and removes itself.
menu_icon* item(const char* text, int string_id = 0) {
    auto* i = new menu_icon;
    i->text = text;
    i->string_id = string_id;
    return i;
}

// A doubled ampersand is a literal one and marks nothing, so "Fish && &Chips" gives 'c'. With no
// marked character the first character is used: "R&&D" gives 'r', "&&Co" gives '&', and
// "Trailing&" gives 't' because nothing follows its ampersand. Letters come back in lower case,
// and an empty text gives 0.
TEST(owner_menu, hot_keys_follow_the_first_single_ampersand) {
    struct {
        const char* text;
        int key;
    } cases[] = {
        {"E&xit", 'x'}, {"Copy", 'c'}, {"&Save", 's'}, {"Fish && &Chips", 'c'}, {"&&Co", '&'},
        {"R&&D", 'r'}, {"Trailing&", 't'}, {"", 0}, {"a&B", 'b'},
    };
    for (auto& c : cases) EXPECT_EQ(menu_hot_key(c.text), c.key) << c.text;
}

TEST(owner_menu, item_texts_come_from_the_window_the_text_or_the_command) {
    menu_icon a;
    // With neither a window nor a text set, the command's string supplies the caption. The steps
    // below add the stronger sources one at a time, so each check shows the new one winning over
    // those already set.
    a.string_id = 32785;
    EXPECT_EQ(menu_item_text(a), "Copy");
    a.text = "Program item";
    EXPECT_EQ(menu_item_text(a), "Program item");
    QLabel label("Shown text");
    label.setWindowTitle("From window");
    // The window wins over both other sources, and it is the window's title that counts, not the
    // text the label shows.
    a.window = &label;
    EXPECT_EQ(menu_item_text(a), "From window");
    menu_icon none;
    EXPECT_FALSE(menu_item_has_source(none));
    EXPECT_EQ(menu_item_text(none), "");
}

TEST(owner_menu, items_are_32_pixels_wider_and_at_least_20_high) {
    QFont f("Sans", 8);
    QFontMetrics fm(f);
    QSize s = menu_item_size(fm, "E&xit");
    // The ampersand takes no room: "E&xit" is measured as "Exit".
    EXPECT_EQ(s.width(), fm.horizontalAdvance("Exit") + 32);
    EXPECT_EQ(s.height(), std::max(fm.height(), 20));
    QFont big("Sans", 30);
    // The large font is taller than the minimum of 20, so the font's own height decides.
    EXPECT_EQ(menu_item_size(QFontMetrics(big), "X").height(), QFontMetrics(big).height());
}

// A result holds the action in its high 16 bits and the item's position in the low ones; 0 means
// no match. 'x' gives 2 because item 1 is greyed, and 'o' gives 3 because "Cl&ose" comes before
// "&Open". 'e' finds nothing, since an item with a marked letter does not also answer to its first
// one, and 'p' finds nothing because "Plain" is not owner-drawn. Code 27, Escape, closes the menu.
TEST(owner_menu, typed_characters_choose_the_first_enabled_item) {
    owner_menu menu;
    menu.add_item(item(nullptr, 32785), 32785);       // 0 Copy
    QAction* greyed = menu.add_item(item("E&xit"), 1);  // 1
    menu.add_item(item("E&xport"), 2);                  // 2
    menu.add_item(item("Cl&ose"), 3);                   // 3
    menu.add_item(item("&Open"), 4);                    // 4
    menu.addAction("Plain");                            // 5: not owner-drawn
    menu.add_item(new menu_icon, 6);                    // 6: no text source
    greyed->setEnabled(false);
    struct {
        int c;
        int result;
    } cases[] = {
        {'c', (MNC_EXECUTE << 16) | 0}, {'C', (MNC_EXECUTE << 16) | 0}, {'x', (MNC_EXECUTE << 16) | 2},
        {'o', (MNC_EXECUTE << 16) | 3}, {'p', 0},                       {27, MNC_CLOSE << 16},
        {'e', 0},
    };
    for (auto& c : cases) EXPECT_EQ(menu_char_lookup(c.c, &menu), c.result) << char(c.c);
    // Once enabled, "E&xit" comes before "E&xport", so the same letter, now typed as a capital,
    // gives position 1.
    greyed->setEnabled(true);
    EXPECT_EQ(menu_char_lookup('X', &menu), (MNC_EXECUTE << 16) | 1);
}

// An item painted into an image of its own.
QImage painted(const menu_icon& item, bool selected, bool greyed, const QPixmap* icon = nullptr) {
    QImage image(120, 24, QImage::Format_RGB32);
    // Black, so that any part of the rectangle left unpainted would show up in the background
    // checks.
    image.fill(Qt::black);
    QPainter p(&image);
    menu_draw_item(p, image.rect(), item, selected, greyed, QApplication::font(), icon);
    return image;
}

// Counts exact colour matches only, so blended pixels at the edges of letters are left out.
int pixels_of(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

TEST(owner_menu, items_are_painted_by_their_state) {
    const QPalette pal = QApplication::palette();
    const QColor menu = pal.color(QPalette::Active, QPalette::Window);
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    // The first item has only a command id and the second its own text; this difference decides
    // below whether greying changes the look.
    std::unique_ptr<menu_icon> copy(item(nullptr, 32785)), program(item("&Run report"));
    // The background follows the selection.
    EXPECT_EQ(painted(*copy, false, false).pixelColor(118, 22), menu);
    // The sampled point lies near the bottom right corner of the 120 by 24 image, clear of the
    // short caption, so it shows pure background.
    EXPECT_EQ(painted(*copy, true, false).pixelColor(118, 22), highlight);
    // A greyed command item is embossed: white under the grey text; an enabled one has no white.
    ASSERT_NE(menu, QColor(Qt::white));
    EXPECT_GT(pixels_of(painted(*copy, false, true), Qt::white), 0);
    EXPECT_EQ(pixels_of(painted(*copy, false, false), Qt::white), 0);
    // Selected, it is shown by the grey colour alone.
    EXPECT_EQ(pixels_of(painted(*copy, true, true), Qt::white), 0);
    // A greyed program item looks like an enabled one.
    EXPECT_EQ(painted(*program, false, true), painted(*program, false, false));
}

TEST(owner_menu, an_icon_is_drawn_at_most_18_pixels_square) {
    QPixmap big(30, 30);
    big.fill(Qt::red);
    std::unique_ptr<menu_icon> exit(item("E&xit"));
    QImage image = painted(*exit, false, false, &big);
    QRect red;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::red)) red |= QRect(x, y, 1, 1);
    // The 30 by 30 picture is scaled down to 18 by 18 and starts at x 1, y 2, so it covers columns
    // 1 to 18 and rows 2 to 19.
    EXPECT_EQ(red, QRect(1, 2, 18, 18));
}

TEST(owner_menu, a_shown_menu_measures_and_paints_its_described_items) {
    owner_menu menu;
    QAction* copy = menu.add_item(item(nullptr, 32785), 32785);
    menu.addSeparator();
    QAction* run = menu.add_item(item("&Run report"), 1);
    EXPECT_EQ(copy->font(), QApplication::font());
    // An item with its own text is bold, while a command item keeps the application font; the
    // sizes below must therefore be measured with the item's own font.
    EXPECT_EQ(run->font().weight(), QFont::Bold);
    // Made active so that it is painted as selected, which the highlight colour near its corner
    // confirms further down.
    menu.setActiveAction(run);
    menu.show();
    QFontMetrics fm(run->font());
    EXPECT_EQ(menu.actionGeometry(run).height(), std::max(fm.height(), 20));
    // Only a lower bound, because the menu may make an item wider than its own text needs.
    EXPECT_GE(menu.actionGeometry(run).width(), menu_item_size(fm, "&Run report").width());
    QImage shot = menu.grab().toImage();
    QRect r = menu.actionGeometry(run);
    EXPECT_EQ(shot.pixelColor(r.right() - 1, r.bottom() - 1), QApplication::palette().color(QPalette::Highlight));
    menu.hide();
}

TEST(owner_menu, a_typed_hot_key_triggers_its_item) {
    owner_menu menu;
    menu.add_item(item("&Copy"), 10);
    QAction* exit = menu.add_item(item("E&xit"), 11);
    // The spy has to be connected before the key is sent, or it would miss the signal.
    QSignalSpy spy(exit, &QAction::triggered);
    menu.show();
    QTest::keyClick(&menu, Qt::Key_X);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(menu.isVisible());
}

TEST(owner_menu, the_terminal_windows_context_menu_takes_hot_keys) {
    scr_reset_state();
    reset_screen_hooks();
    // Neither object is deleted here; both are handed to remove_qt_backend at the end.
    auto* loop = new qt_loop;
    auto* gui = new qt_gui;
    set_app_loop(loop);
    gui_set_backend(gui);
    scr_window* w = win_create_at(nullptr, 0, 10, 40, 0, 0);
    gui_win_show(w, "Menus", 1);
    gui_set_input_window(w, 0);
    scr_object* prompt = sobj_create(SK_TEXT, w, 0, 0, 1, 8, 1, 1, 0, 0, 0);
    gui_sobj_show(prompt, "Customer", 0, 0);
    {
        // Outside a wait Copy is greyed: c chooses Close, the second item.
        QMenu* menu = gui->term_menu(w, prompt);
        // term_menu returns a plain QMenu pointer, so the cast checks that the menu really is
        // owner-drawn.
        ASSERT_NE(dynamic_cast<owner_menu*>(menu), nullptr);
        EXPECT_EQ(menu->actions()[0]->text(), "Copy");
        EXPECT_FALSE(menu->actions()[0]->isEnabled());
        // The separator takes a position of its own: Copy is 0, the separator 1 and Close 2.
        EXPECT_EQ(menu_char_lookup('c', menu), (MNC_EXECUTE << 16) | 2);  // after the separator
        delete menu;
        // During a wait both are enabled: the first by position wins.
        input_mode = IM_CHARS;
        // The menu is built again after input_mode has changed, because the state of its items is
        // set for the mode at that time. Both items now answer to 'c', and Copy at position 0
        // wins.
        menu = gui->term_menu(w, prompt);
        EXPECT_EQ(menu_char_lookup('C', menu), (MNC_EXECUTE << 16) | 0);
        EXPECT_EQ(menu_char_lookup('z', menu), 0);
        delete menu;
        // Ends the pretended wait, so the global mode is back at 0 before the backend is removed.
        input_mode = 0;
    }
    remove_qt_backend(loop, gui);
}

}  // namespace
