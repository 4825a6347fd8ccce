// The button pop-up menu of a hidden window's button choice: the buttons it offers and their
// order, its title and place from the button that led there, and what choosing or closing gives.
#include "screen/app.h"
#include "screen/gui.h"
#include "screen/gui/owner_menu.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/gui/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class popup_test : public qt_window_test {
protected:
    void SetUp() override { open_window(12, 60, "Main"); }
    void TearDown() override {
        input_mode = 0;
        qt_window_test::TearDown();
    }
    static void soon(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }
    scr_object* button(scr_window* in, uint32_t id, const char* caption, int row, int col, uint32_t flags = 0) {
        scr_object* o = sobj_create(SK_BUTTON, in, id, flags, 1, 8, row, col, 0, 0, 0);
        gui_sobj_show(o, caption, 0, 0);
        return o;
    }
    // A hidden menu window with three buttons, by list order not in column order.
    scr_window* hidden_menu(const char* first = "Later") {
        scr_window* h = win_create_at(nullptr, SW_HIDDEN | SW_MENU, 6, 30, 2, 2);
        gui_win_show(h, nullptr, 1);
        button(h, 71, first, 2, 12);
        button(h, 72, "Sooner", 1, 1);
        button(h, 73, "Never", 3, 1);
        return h;
    }
    // The texts of the open pop-up's items ("-" for a separator, "(x)" for a greyed item).
    std::vector<std::string> items() {
        std::vector<std::string> out;
        QMenu* m = gui->popup();
        if (!m) return out;
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) out.push_back("-");
            else out.push_back(a->isEnabled() ? tvx_text(a->text()) : "(" + tvx_text(a->text()) + ")");
        }
        return out;
    }
    QAction* item(const char* text) {
        for (QAction* a : gui->popup()->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // Clicks an item of the open pop-up as the user would.
    void click(const char* text) {
        QMenu* m = gui->popup();
        ASSERT_NE(m, nullptr);
        QAction* a = item(text);
        ASSERT_NE(a, nullptr) << text;
        QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
    }
};

TEST_F(popup_test, the_buttons_offered_go_by_column_then_row) {
    scr_window* h = win_create_at(nullptr, SW_HIDDEN | SW_MENU, 10, 60, 0, 0);
    gui_win_show(h, nullptr, 1);
    scr_object* c = button(h, 1, "C", 5, 20);
    scr_object* a = button(h, 2, "A", 4, 1);
    scr_object* b = button(h, 3, "B", 1, 20);
    scr_object* a2 = button(h, 4, "A2", 4, 1);  // the same place: list order
    button(h, 5, "Hidden", 2, 2, SO_DISABLED);
    button(h, 6, "Never in menus", 3, 3, 0x100000);
    EXPECT_EQ(popup_buttons(h), (std::vector<scr_object*>{a, a2, b, c}));
    for (int i = 0; i < 30; ++i) button(h, uint32_t(10 + i), "More", 9, 40);
    EXPECT_EQ(popup_buttons(h).size(), 25u);
}

TEST_F(popup_test, a_hidden_windows_choice_offers_its_buttons_and_gives_the_one_picked) {
    scr_window* h = hidden_menu();
    soon([&] {
        EXPECT_EQ(items(), (std::vector<std::string>{"Sooner", "Never", "Later", "-", "Back"}));
        ASSERT_NE(gui->popup(), nullptr);
        EXPECT_TRUE(gui->popup()->isVisible());
        click("Never");
    });
    EXPECT_EQ(gui_get_key(h, 0), KEY_BUTTON);
    EXPECT_EQ(mouse_obj_id, 73);
    EXPECT_EQ(gui->popup(), nullptr);  // closed with the choice
}

TEST_F(popup_test, back_or_closing_the_menu_gives_escape) {
    scr_window* h = hidden_menu();
    soon([&] { click("Back"); });
    EXPECT_EQ(gui_get_key(h, 0), KEY_HOME);
    soon([&] {
        ASSERT_NE(gui->popup(), nullptr);
        gui->popup()->close();
    });
    EXPECT_EQ(gui_get_key(h, 0), KEY_HOME);
}

TEST_F(popup_test, a_shown_windows_choice_offers_no_menu) {
    button(w, 61, "Shown", 2, 2);
    soon([&] {
        EXPECT_EQ(gui->popup(), nullptr);
        QTest::keyClick(gui->term_of(w), Qt::Key_Return);
    });
    EXPECT_EQ(gui_get_key(w, 0), KEY_ENTER);
}

TEST_F(popup_test, the_button_chosen_leads_the_next_menu) {
    // Chosen in a shown window: the next pop-up is right-aligned at that button, untitled.
    scr_object* reports = button(w, 81, "Reports", 4, 20);
    QWidget* rc = gui->control_of(reports);
    soon([&] { QTest::mouseClick(rc, Qt::LeftButton); });
    ASSERT_EQ(gui_get_key(w, 0), KEY_BUTTON);
    QPoint corner = rc->mapToGlobal(QPoint(0, 0));
    scr_window* h = hidden_menu("Monthly");
    soon([&] {
        QMenu* m = gui->popup();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(items().front(), "Sooner");  // no title
        EXPECT_EQ(m->geometry().right() + 1, corner.x());
        EXPECT_EQ(m->geometry().top(), corner.y());
        click("Monthly");
    });
    ASSERT_EQ(gui_get_key(h, 0), KEY_BUTTON);
    // Chosen from the pop-up of a hidden window: the next hidden window without a title of its
    // own is titled by that button, in its menu and its own title.
    scr_window* next = win_create_at(nullptr, SW_HIDDEN | SW_MENU, 6, 30, 2, 2);
    gui_win_show(next, nullptr, 1);
    button(next, 91, "January", 1, 1);
    soon([&] {
        EXPECT_EQ(items(), (std::vector<std::string>{"(Monthly)", "-", "January", "-", "Back"}));
        click("January");
    });
    EXPECT_EQ(gui_get_key(next, 0), KEY_BUTTON);
    EXPECT_EQ(mouse_obj_id, 91);
    EXPECT_EQ(gui->term_of(next)->title, "Monthly");
    // The caption is used once: the window's own title names the menus from now on.
    soon([&] {
        EXPECT_EQ(items().front(), "(Monthly)");
        gui->popup()->close();
    });
    gui_get_key(next, 0);
    // A window with a title of its own keeps it.
    scr_window* titled = hidden_menu();
    gui_win_show(titled, "Options", 0);
    gui_popup_anchor(nullptr);
    soon([&] {
        EXPECT_EQ(items().front(), "(Options)");
        gui->popup()->close();
    });
    gui_get_key(titled, 0);
}

TEST_F(popup_test, the_anchor_serves_only_objects_of_the_input_window) {
    scr_window* other = win_create_at(nullptr, 0, 6, 30, 2, 2);
    gui_win_show(other, nullptr, 1);
    gui_set_input_window(w, 0);
    scr_object* elsewhere = button(other, 5, "Elsewhere", 1, 1);
    gui_popup_anchor(elsewhere);  // ignored: not of the input window
    scr_window* h = hidden_menu();
    gui_set_input_window(h, 0);
    gui_popup_anchor(h->newest);  // a hidden window's button: its caption, no place
    scr_window* next = win_create_at(nullptr, SW_HIDDEN | SW_MENU, 6, 30, 2, 2);
    gui_win_show(next, nullptr, 1);
    button(next, 9, "Only", 1, 1);
    soon([&] {
        EXPECT_EQ(items().front(), "(Never)");
        gui->popup()->close();
    });
    gui_get_key(next, 0);
}

// What shows a hidden window again: a menu window stays hidden for its plain buttons, texts and
// entry fields, but a check box or radio button (or a picture button) shows it; any other hidden
// window is shown by its objects, and by a button choice.
TEST_F(popup_test, what_shows_a_hidden_window_again) {
    auto hidden = [&](uint32_t more) {
        scr_window* h = win_create_at(nullptr, SW_HIDDEN | more, 6, 30, 2, 2);
        gui_win_show(h, nullptr, 1);
        return h;
    };
    auto shown = [&](scr_window* h) {
        QWidget* f = gui->term_of(h)->frame;
        return !(h->flags & SW_HIDDEN) && f && f->isVisible();
    };
    scr_window* menu = hidden(SW_MENU);
    EXPECT_FALSE(shown(menu));
    button(menu, 1, "Plain", 1, 1);
    sobj_set_text(sobj_create(SK_TEXT, menu, 0, 0, 1, 6, 2, 1, 0, 0, 0), "Label", 0);
    sobj_set_text(sobj_create(SK_ENTRY, menu, 2, 0, 1, 6, 3, 1, 0, 0, 0), "", 0);
    EXPECT_FALSE(shown(menu));
    sobj_set_text(sobj_create(SK_CHECK, menu, 3, 0, 1, 6, 4, 1, 0, 0, 0), "Tick", 0);
    EXPECT_TRUE(shown(menu));
    for (int kind : {SK_ENTRY, SK_TEXT}) {
        scr_window* plain = hidden(0);
        sobj_set_text(sobj_create(kind, plain, 4, 0, 1, 6, 1, 1, 0, 0, 0), "Shown", 0);
        EXPECT_TRUE(shown(plain)) << kind;
    }
    scr_window* chooser = hidden(0);
    button(chooser, 5, "Choose", 1, 1);
    EXPECT_TRUE(shown(chooser));  // a plain button too, outside a menu window
    win_set_flags(chooser, 0, SW_HIDDEN);
    EXPECT_FALSE(shown(chooser));
    soon([&] {
        EXPECT_TRUE(shown(chooser));
        EXPECT_EQ(gui->popup(), nullptr);
        QTest::keyClick(gui->term_of(chooser), Qt::Key_Return);
    });
    EXPECT_EQ(gui_get_key(chooser, 0), KEY_ENTER);
}

}  // namespace
