// Owner-drawn menus: item texts from their sources, hot keys, sizes and the typed-character lookup.
#include "screen/gui/owner_menu.h"
#include "screen/app.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/support/screen_hooks.h"

#include <QAction>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

menu_icon* item(const char* text, int string_id = 0) {
    auto* i = new menu_icon;
    i->text = text;
    i->string_id = string_id;
    return i;
}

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
    a.string_id = 32785;
    EXPECT_EQ(menu_item_text(a), "Copy");
    a.text = "Program item";
    EXPECT_EQ(menu_item_text(a), "Program item");
    QLabel label("Shown text");
    label.setWindowTitle("From window");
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
    EXPECT_EQ(s.width(), fm.horizontalAdvance("Exit") + 32);
    EXPECT_EQ(s.height(), std::max(fm.height(), 20));
    QFont big("Sans", 30);
    EXPECT_EQ(menu_item_size(QFontMetrics(big), "X").height(), QFontMetrics(big).height());
}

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
    greyed->setEnabled(true);
    EXPECT_EQ(menu_char_lookup('X', &menu), (MNC_EXECUTE << 16) | 1);
}

TEST(owner_menu, a_typed_hot_key_triggers_its_item) {
    owner_menu menu;
    menu.add_item(item("&Copy"), 10);
    QAction* exit = menu.add_item(item("E&xit"), 11);
    QSignalSpy spy(exit, &QAction::triggered);
    menu.show();
    QTest::keyClick(&menu, Qt::Key_X);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(menu.isVisible());
}

TEST(owner_menu, the_terminal_windows_context_menu_takes_hot_keys) {
    scr_reset_state();
    reset_screen_hooks();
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
        ASSERT_NE(dynamic_cast<owner_menu*>(menu), nullptr);
        EXPECT_EQ(menu->actions()[0]->text(), "Copy");
        EXPECT_FALSE(menu->actions()[0]->isEnabled());
        EXPECT_EQ(menu_char_lookup('c', menu), (MNC_EXECUTE << 16) | 2);  // after the separator
        delete menu;
        // During a wait both are enabled: the first by position wins.
        input_mode = IM_CHARS;
        menu = gui->term_menu(w, prompt);
        EXPECT_EQ(menu_char_lookup('C', menu), (MNC_EXECUTE << 16) | 0);
        EXPECT_EQ(menu_char_lookup('z', menu), 0);
        delete menu;
        input_mode = 0;
    }
    scr_reset_state();
    reset_screen_hooks();
    gui_set_backend(nullptr);
    set_app_loop(nullptr);
    delete gui;
    delete loop;
}

}  // namespace
