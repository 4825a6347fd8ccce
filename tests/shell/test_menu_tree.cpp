// The menu tree: nodes for the menu buttons of two levels, items inserted lazily, and the
// navigation that backs the program out with Esc keys before it clicks the wanted option.
#include "shell/menu_tree.h"
#include "shell/menu_cmds.h"

#include "foundation/clock.h"
#include "platform/registry/keystore.h"
#include "tests/support/key_ring.h"
#include "tests/support/support.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "shell/browser.h"
#include "shell/shell_backend.h"
#include "shell/startup.h"
#include "tests/shell/shell_fixture.h"
#include "screen/menu.h"
#include "tests/shell/browser_window_fixture.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> child_texts(QTreeWidgetItem* item) {
    std::vector<std::string> v;
    if (!item) return v;
    for (int i = 0; i < item->childCount(); ++i) v.push_back(item->child(i)->text(0).toStdString());
    return v;
}

uint64_t test_now = 1000;
uint64_t test_clock() { return test_now; }

TEST(menu_tree_images, by_icon_code) {
    struct {
        int code, image, open, expandable;
    } cases[] = {
        {1, 1, 0, 1}, {3, 3, 0, 1}, {18, 18, 0, 1}, {15, 15, 19, 1}, {17, 17, 21, 1}, {64, 64, 74, 1},
        {73, 73, 83, 1}, {0, 1, 0, 1}, {99, 1, 0, 1}, {4, 4, 4, 0}, {63, 63, 63, 0}, {83, 83, 83, 0},
    };
    for (auto& c : cases) {
        int image, open, expandable;
        tree_images(c.code, image, open, expandable);
        EXPECT_EQ(image, c.image) << c.code;
        EXPECT_EQ(open, c.open) << c.code;
        EXPECT_EQ(expandable, c.expandable) << c.code;
    }
    EXPECT_EQ(tree_item_text("&Print  "), "Print");
    EXPECT_EQ(tree_item_text("Fish &&Chips"), "Fish &Chips");
}

class menu_tree_test : public browser_window_test {
protected:
    temp_dir settings;
    menu_tree* tree = nullptr;
    scr_window *w1 = nullptr, *w2 = nullptr, *w3 = nullptr;

    void SetUp() override {
        ks_set_root_dir(ks_root::current_user, settings.str());
        start_backend();
        browser_attach(gui);
        tree = tree_attach(gui);
        set_clock(test_clock);
        gui_flag_menu_tree = 1;
        input_mode = 13;  // a choice among buttons
    }
    void TearDown() override {
        tree_detach();
        set_clock(nullptr);
        gui_flag_menu_tree = 0;
        browser_window_test::TearDown();
    }
    // A program's wait in the window: the input waits begin with a clear end reason.
    void waiting_in(scr_window* m) {
        key_state = 0;
        gui_set_input_window(m, 0);
    }
    static void soon(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }
};

TEST_F(menu_tree_test, two_menu_levels_and_a_click_two_levels_up) {
    // The main menu: A and B under the root.
    w1 = menu_window("Main", 0);
    scr_object* a = menu_button(w1, 1, "&Accounts", 1);
    scr_object* b = menu_button(w1, 2, "&Billing", 2);
    menu_tree_node* na = tree->node_create(a, "&Accounts", 3);
    menu_tree_node* nb = tree->node_create(b, "&Billing", 3);
    waiting_in(w1);
    tree->activate(0);  // the first wait shows the tree and opens the root
    EXPECT_FALSE(tree->hidden_tree());
    EXPECT_EQ(visible_trees, 1);
    ASSERT_NE(tree->root()->item, nullptr);
    EXPECT_EQ(tree->root()->item->text(0).toStdString(), "TALVEX-Ko");
    EXPECT_EQ(child_texts(tree->root()->item), (std::vector<std::string>{"Accounts", "Billing"}));

    // A is chosen: its menu holds A1 and A2; A1 is chosen: its menu holds two more.
    tree->set_current(na);
    w2 = menu_window("Accounts", 7);
    scr_object* a1 = menu_button(w2, 11, "&Ledger", 1);
    scr_object* a2 = menu_button(w2, 12, "&Journal", 2);
    menu_tree_node* na1 = tree->node_create(a1, "&Ledger", 4);
    tree->node_create(a2, "&Journal", 4);
    waiting_in(w2);
    tree->activate(0);
    EXPECT_EQ(na1->item, na->item->child(0));
    EXPECT_EQ(child_texts(na->item), (std::vector<std::string>{"Ledger", "Journal"}));
    EXPECT_TRUE(na->item->isExpanded());
    EXPECT_TRUE(na->item->font(0).bold());
    EXPECT_EQ(nb->item->childCount(), 0);

    tree->set_current(na1);
    w3 = menu_window("Ledger", 14);
    scr_object* x = menu_button(w3, 111, "&Post", 1);
    scr_object* y = menu_button(w3, 112, "&Close", 2);
    menu_tree_node* nx = tree->node_create(x, "&Post", 4);
    menu_tree_node* ny = tree->node_create(y, "&Close", 4);
    EXPECT_EQ(nx->item, nullptr);  // inserted only when their option is opened
    waiting_in(w3);
    tree->activate(0);
    EXPECT_EQ(child_texts(na1->item), (std::vector<std::string>{"Post", "Close"}));
    drain_key_ring();

    // B, two levels up, is clicked: one Esc now.
    tree->click_node(nb);
    EXPECT_EQ(nav_target, na);
    EXPECT_EQ(nav_click, nb);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-1});

    // The program leaves the third menu (its buttons go) and waits in the second: one more Esc.
    tree->node_delete(nx);
    tree->node_delete(ny);
    win_delete(w3);
    w3 = nullptr;
    tree->set_current(na);
    waiting_in(w2);
    tree->activate(0);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-1});
    EXPECT_EQ(nav_target, na);

    // It leaves the second menu and waits in the first: the navigation has arrived and the
    // recorded click selects B there.
    tree->node_delete(tree->node_of(na->item->child(1)));
    tree->node_delete(na1);
    win_delete(w2);
    w2 = nullptr;
    EXPECT_EQ(nav_target, nullptr);  // A lost its options: the navigation ended, the click kept
    EXPECT_EQ(nav_click, nb);
    tree->set_current(tree->root());
    waiting_in(w1);
    soon([&] { tree->activate(0); });
    EXPECT_EQ(gui_get_key(w1, 0), KEY_BUTTON);
    EXPECT_EQ(mouse_obj_id, 2);
    EXPECT_EQ(nav_click, nullptr);
    EXPECT_TRUE(drain_key_ring().empty());
}

TEST_F(menu_tree_test, an_option_of_the_shown_menu_is_clicked_at_once) {
    w1 = menu_window("Main", 0);
    scr_object* a = menu_button(w1, 1, "&Accounts", 1);
    scr_object* b = menu_button(w1, 2, "&Billing", 2);
    tree->node_create(a, "&Accounts", 3);
    menu_tree_node* nb = tree->node_create(b, "&Billing", 3);
    waiting_in(w1);
    tree->activate(0);
    drain_key_ring();
    soon([&] { tree->click_node(nb); });
    EXPECT_EQ(gui_get_key(w1, 0), KEY_BUTTON);
    EXPECT_EQ(mouse_obj_id, 2);
    EXPECT_EQ(nav_target, nullptr);
}

TEST_F(menu_tree_test, a_button_of_another_window_beeps) {
    w1 = menu_window("Main", 0);
    scr_object* a = menu_button(w1, 1, "&Accounts", 1);
    menu_tree_node* na = tree->node_create(a, "&Accounts", 3);
    w2 = menu_window("Other", 7);
    waiting_in(w2);
    int beeps = gui->beeps();
    tree->click_node(na);
    EXPECT_EQ(gui->beeps(), beeps + 1);
    QApplication::processEvents();
    EXPECT_TRUE(drain_key_ring().empty());
}

TEST_F(menu_tree_test, the_first_collapse_of_the_root_is_refused_a_later_one_leaves_all_menus) {
    w1 = menu_window("Main", 0);
    scr_object* a = menu_button(w1, 1, "&Accounts", 1);
    menu_tree_node* na = tree->node_create(a, "&Accounts", 3);
    waiting_in(w1);
    tree->activate(0);
    tree->set_current(na);
    drain_key_ring();
    QTreeWidgetItem* root = tree->root()->item;
    ASSERT_TRUE(root->isExpanded());
    root->setExpanded(false);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(nav_target, nullptr);
    root->setExpanded(false);
    EXPECT_EQ(nav_target, tree->root());
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-1});
}

TEST_F(menu_tree_test, a_navigation_gives_up_after_ten_seconds_or_fifty_escapes) {
    w1 = menu_window("Main", 0);
    scr_object* a = menu_button(w1, 1, "&Accounts", 1);
    menu_tree_node* na = tree->node_create(a, "&Accounts", 3);
    tree->set_current(na);
    waiting_in(w1);
    tree->navigate_to(tree->root());
    drain_key_ring();
    int steps = 0;
    while (tree_nav_step()) ++steps;
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(nav_target, nullptr);
    drain_key_ring();
    tree->navigate_to(tree->root());
    test_now += 10001;
    EXPECT_EQ(tree_nav_step(), 0);
    EXPECT_EQ(nav_target, nullptr);
}

TEST_F(menu_tree_test, the_root_caption_lmrmenu_is_the_application_title) {
    w1 = menu_window("Main", 0);
    tree->node_create(menu_button(w1, 1, "&Accounts", 1), "&Accounts", 3);
    scr_set_app_title("Ledger Suite");
    tree->set_root_text("lmrmenu");
    EXPECT_EQ(tree->root()->item->text(0).toStdString(), "Ledger Suite");
    scr_set_app_title(nullptr);
}

TEST_F(menu_tree_test, a_shown_tree_keeps_its_frame_size) {
    w1 = menu_window("Main", 0);
    tree->node_create(menu_button(w1, 1, "&Accounts", 1), "&Accounts", 3);
    waiting_in(w1);
    tree->activate(0);
    ASSERT_FALSE(tree->hidden_tree());
    tree->frame()->resize(230, 400);
    std::string value;
    ASSERT_TRUE(ks_get(ks_root::current_user, "Software\\TALVEX\\ScreenSettings", "WindowSize", value));
    EXPECT_EQ(value, "230/400");
}

TEST_F(menu_tree_test, hidden_buttons_get_no_item) {
    w1 = menu_window("Main", 0);
    scr_window* plain = win_create_at(nullptr, 0, 4, 20, 8, 0);
    gui_win_show(plain, "Plain", 1);
    scr_object* a = menu_button(plain, 1, "Off", 1);
    a->flags |= SO_NOT_IN_TREE;
    menu_tree_node* na = tree->node_create(a, "Off", 3);
    menu_tree_node* empty = tree->node_create(menu_button(w1, 2, "", 1), "", 3);
    EXPECT_TRUE(na->hidden);
    EXPECT_TRUE(empty->hidden);
    waiting_in(w1);
    tree->activate(0);
    EXPECT_EQ(na->item, nullptr);
    EXPECT_EQ(empty->item, nullptr);
}

// The shell's back end keeps the tree from the program's own menus: real menu selections of
// three levels, and a click two levels up that backs the program out and chooses there.
class shell_tree_test : public shell_backend_test {
protected:
    void SetUp() override {
        start_fresh();
        gui_flag_menu_tree = 1;
        loop = new qt_loop;
        backend = new shell_backend(&schemes);
        set_test_metrics(backend);
        backend->frame().show_main();
        backend->frame().resize(1000, 760);
        set_app_loop(loop);
        gui_set_backend(backend);
    }
    void TearDown() override {
        remove_qt_backend(loop, backend);
        gui_flag_menu_tree = 0;
        drain_key_ring();
        ks_set_root_dir(ks_root::current_user, "");
    }
    scr_window* menu(const char* title, int row) {
        scr_window* m = win_create_at(nullptr, SW_MENU_WINDOW, 5, 30, row, 0);
        win_set_title(m, title);
        gui_win_show(m, title, 1);
        return m;
    }
    static std::vector<menu_item> items(std::vector<const char*> labels) {
        std::vector<menu_item> v;
        int16_t row = 1;
        for (const char* l : labels) {
            menu_item it{};
            it.row = row++;
            it.col = 1;
            it.label = l;
            v.push_back(it);
        }
        return v;
    }
    static scr_object* button_at(scr_window* w, int n) {
        for (scr_object* o = w->oldest; o; o = o->newer)
            if (o->kind == SK_BUTTON && n-- == 0) return o;
        return nullptr;
    }
    void click(scr_object* b) {
        QTimer::singleShot(0, qApp, [this, b] {
            backend->button_press(b);
            backend->button_release(b);
            key_push(KEY_BUTTON, 0);
            mouse_obj_id = int32_t(b->id);
        });
    }
};

TEST_F(shell_tree_test, a_click_two_levels_up_backs_out_with_two_escapes_and_chooses) {
    scr_window* w1 = menu("Main", 0);
    auto main_items = items({"&Accounts", "&Billing"});
    menu_draw(w1, main_items.data(), 2, 0, 0, 0);
    scr_object* a = button_at(w1, 0);
    scr_object* b = button_at(w1, 1);
    ASSERT_TRUE(a && b);
    ASSERT_NE(backend->node_of(a), nullptr);
    menu_tree_node* nb = backend->node_of(b);
    ASSERT_NE(nb, nullptr);
    click(a);
    ASSERT_EQ(menu_select(w1, main_items.data(), 2, 0, 0, 0), 0);
    EXPECT_EQ(first_tree->current(), backend->node_of(a));
    EXPECT_FALSE(first_tree->hidden_tree());

    scr_window* w2 = menu("Accounts", 6);
    auto second = items({"&Ledger", "&Journal"});
    menu_draw(w2, second.data(), 2, 0, 0, 0);
    EXPECT_EQ(backend->node_of(button_at(w2, 0))->parent, backend->node_of(a));
    click(button_at(w2, 0));
    ASSERT_EQ(menu_select(w2, second.data(), 2, 0, 0, 0), 0);

    scr_window* w3 = menu("Ledger", 12);
    auto third = items({"&Post", "&Close"});
    menu_draw(w3, third.data(), 2, 0, 0, 0);
    // While the third menu waits, Billing is clicked in the tree.
    QTimer::singleShot(0, qApp, [nb] { first_tree->click_node(nb); });
    EXPECT_EQ(menu_select(w3, third.data(), 2, 0, 0, 0), KEY_HOME);
    win_delete(w3);
    EXPECT_EQ(menu_select(w2, second.data(), 2, 0, 0, 0), KEY_HOME);
    win_delete(w2);
    EXPECT_EQ(nav_target, nullptr);
    EXPECT_EQ(nav_click, nb);
    // Back in the main menu, the recorded click chooses Billing.
    EXPECT_EQ(menu_select(w1, main_items.data(), 2, 0, 0, 0), 1);
    EXPECT_EQ(nav_click, nullptr);
    EXPECT_EQ(first_tree->current(), nb);
    std::vector<std::string> top = child_texts(first_tree->root()->item);
    EXPECT_EQ(top, (std::vector<std::string>{"Accounts", "Billing"}));
    win_delete(w1);
}

// A window keeps the menu-tree view it took from its parent only until it is shown: a menu
// opened from a shown window has none, so its buttons get no items (they go into its pop-up
// menu), unless the Hot Key Menu command asked for a tree; a button's pop-up anchor, like the
// tree given, clears that request.
TEST_F(shell_tree_test, a_menu_from_a_shown_window_is_in_the_tree_only_when_the_menu_bar_asked) {
    scr_window* screen = win_create_at(nullptr, SW_HIDDEN, 10, 60, 0, 0);
    gui_win_show(screen, "Screen", 1);
    gui_set_input_window(screen, 0);
    scr_object* field = sobj_create(SK_ENTRY, screen, 1, 0, 1, 8, 1, 1, 0, 0, 0);
    gui_sobj_show(field, "", 0, 0);  // an entry field shows the window
    EXPECT_FALSE(screen->flags & SW_HIDDEN);
    EXPECT_FALSE(backend->in_tree(screen));

    auto labels = items({"&Monthly", "&Yearly"});
    scr_window* plain = win_create_at(screen, uint32_t(SW_MENU_WINDOW) | SW_HIDDEN, 5, 30, 2, 2);
    gui_win_show(plain, "Reports", 1);
    menu_draw(plain, labels.data(), 2, 0, 0, 0);
    EXPECT_TRUE(plain->flags & SW_HIDDEN);
    EXPECT_FALSE(backend->in_tree(plain));
    EXPECT_EQ(backend->node_of(button_at(plain, 0)), nullptr);
    EXPECT_FALSE(backend->button_in_tree(button_at(plain, 0)));

    hotkey_from_menu_bar = 1;
    scr_window* asked = win_create_at(screen, uint32_t(SW_MENU_WINDOW) | SW_HIDDEN, 5, 30, 8, 2);
    gui_win_show(asked, "Asked", 1);
    EXPECT_EQ(hotkey_from_menu_bar, 0);
    menu_draw(asked, labels.data(), 2, 0, 0, 0);
    EXPECT_TRUE(backend->in_tree(asked));
    EXPECT_NE(backend->node_of(button_at(asked, 0)), nullptr);

    hotkey_from_menu_bar = 1;
    gui_set_input_window(plain, 0);
    gui_popup_anchor(button_at(plain, 1));
    EXPECT_EQ(hotkey_from_menu_bar, 0);
    win_delete(asked);
    win_delete(plain);
    win_delete(screen);
}

}  // namespace
