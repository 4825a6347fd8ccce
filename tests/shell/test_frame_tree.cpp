// The main frame with the menu tree beside the screens: the pane's width and height, windows
// placed right of it, the saved main-window size, the tree's caption, and what ends a
// keyboard-macro recording or goes into one.
#include "foundation/alarm.h"
#include "platform/registry/keystore.h"
#include "screen/app.h"
#include "screen/gui/frame_size.h"
#include "screen/gui/owner_menu.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/macros.h"
#include "screen/menu.h"
#include "screen/scrctl.h"
#include "screen/state.h"
#include "screen/shell.h"
#include "shell/browser.h"
#include "shell/dialog_box.h"
#include "shell/hotkeys.h"
#include "shell/macros.h"
#include "shell/menu_cmds.h"
#include "shell/menu_tree.h"
#include "shell/shell_backend.h"
#include "shell/startup.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/key_ring.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"
#include "tests/gui/window_fixture.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const SCREEN_KEY = "Software\\TALVEX\\ScreenSettings";

std::vector<std::string> boxes_seen;
void note_box(const char*, const char* text, box_kind) { boxes_seen.push_back(text); }

class frame_tree_test : public shell_backend_test {
protected:
    void SetUp() override {
        start_fresh();
        set_gui_mode();
        boxes_seen.clear();
        dialog_box = note_box;
        loop = new qt_loop;
        set_app_loop(loop);
    }
    // The back end with the main frame still hidden, as the shell starts it.
    void start() {
        backend = new shell_backend(&schemes);
        set_test_metrics(backend);
        gui_set_backend(backend);
    }
    void stop() {
        scr_reset_state();
        gui_set_backend(nullptr);
        delete backend;
        backend = nullptr;
    }
    void TearDown() override {
        stop();
        reset_screen_hooks();
        install_test_shell();
        set_app_loop(nullptr);
        delete loop;
        gui_flag_menu_tree = 0;
        full_menus = 1;
        choose_document = nullptr;
        macro_capturing = 0;
        macro_capture_buf.clear();
        dialog_box = dialog_box_modal;
        drain_key_ring();
        ks_set_root_dir(ks_root::current_user, "");
    }
    std::string saved(const char* name) {
        std::string v;
        return ks_get(ks_root::current_user, SCREEN_KEY, name, v) ? v : std::string("(none)");
    }
    QMdiSubWindow* pane() { return first_tree->frame(); }
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

TEST_F(frame_tree_test, the_pane_takes_its_saved_width_else_half_the_client_and_the_whole_height) {
    int screen_w = QGuiApplication::primaryScreen()->size().width();
    struct {
        const char* window_size;  // "WindowSize" kept by the tree frame, null: none
        int expected;             // -1: half the client, at most a third of the screen, at least 100
    } cases[] = {{nullptr, -1}, {"250/400", 250}, {"0/400", -1}, {"x", -1}, {"40", 40}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.window_size ? c.window_size : "none");
        if (c.window_size) ks_set(ks_root::current_user, SCREEN_KEY, "WindowSize", c.window_size);
        else ks_delete_value(ks_root::current_user, SCREEN_KEY, "WindowSize");
        start();
        backend->frame().resize(1000, 760);
        backend->frame().show();
        settle();
        backend->size_tree_pane();
        QSize client = backend->frame().mdi()->viewport()->size();
        int expected = c.expected >= 0 ? c.expected : std::max(std::min(client.width() / 2, screen_w / 3), 100);
        EXPECT_EQ(pane()->width(), expected);
        EXPECT_EQ(pane()->height(), client.height());
        EXPECT_FALSE(pane()->isVisible());
        // The frame grows: the pane keeps its width and follows the height.
        backend->frame().resize(1000, 900);
        settle();
        EXPECT_EQ(pane()->width(), expected);
        EXPECT_EQ(pane()->height(), backend->frame().mdi()->viewport()->height());
        stop();
    }
}

TEST_F(frame_tree_test, a_window_of_placement_zero_goes_right_of_the_shown_pane) {
    ks_set(ks_root::current_user, SCREEN_KEY, "WindowSize", "100/400");
    start();
    backend->frame().show_main();
    settle();
    backend->size_tree_pane();
    scr_window* w = win_create_at(nullptr, 0, 5, 20, 0, 0);
    auto right = [&] { return backend->frame().mdi()->viewport()->width() - 1; };
    win_geometry g = backend->layout(w);
    EXPECT_EQ(g.x, (right() - g.width) / 2);  // the pane is hidden: the whole client area
    first_tree->show_tree();
    settle();
    EXPECT_TRUE(backend->tree_pane_shown());
    EXPECT_EQ(backend->tree_pane_edge(), 100);
    int root_w = SCR_NOMINAL_COLS * backend->metrics().cell_w() + 2 * backend->metrics().frame_w;
    ASSERT_GE(right() - root_w, 100) << "the screen is too small for this test";
    g = backend->layout(w);
    EXPECT_EQ(g.x, 100 + (right() - 100 - g.width) / 2);
    // A pane too wide for the root screen beside it: the area's edge moves left.
    first_tree->frame()->resize(right() - root_w + 60, first_tree->frame()->height());
    int left = right() - root_w;
    g = backend->layout(w);
    EXPECT_EQ(g.x, left + (right() - left - g.width) / 2);
}

TEST_F(frame_tree_test, the_main_window_size_is_kept_and_restored_only_with_the_tree_shown) {
    struct {
        const char* value;  // "MainWindowSize" before the start
        int width, height;  // 0: the natural size
        bool maximised;
    } cases[] = {
        {"640/480", 640, 480, false}, {"50/50", 0, 0, false}, {"0/0", 0, 0, true}, {"800x600", 0, 0, false},
    };
    // The natural size, with nothing saved.
    start();
    first_tree->show_tree();
    settle();
    QSize natural = backend->frame().size();
    EXPECT_EQ(saved("MainWindowSize"), std::to_string(natural.width()) + "/" + std::to_string(natural.height()));
    stop();
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        ks_set(ks_root::current_user, SCREEN_KEY, "MainWindowSize", c.value);
        start();
        first_tree->show_tree();  // shows the main window
        settle();
        EXPECT_FALSE(backend->frame().main_hidden());
        EXPECT_EQ(backend->frame().start_maximised(), c.maximised);
        if (c.maximised) {
            EXPECT_TRUE(backend->frame().isMaximized());
            EXPECT_EQ(saved("MainWindowSize"), "0/0");
        } else if (c.width) {
            EXPECT_EQ(backend->frame().size(), QSize(c.width, c.height));
        } else {
            EXPECT_EQ(backend->frame().size(), natural);
        }
        stop();
    }
    // Without the tree the size is neither read nor written.
    ks_set(ks_root::current_user, SCREEN_KEY, "MainWindowSize", "640/480");
    start();
    backend->frame().show_main();
    settle();
    EXPECT_NE(backend->frame().size(), QSize(640, 480));
    backend->frame().resize(900, 700);
    settle();
    EXPECT_EQ(saved("MainWindowSize"), "640/480");
    first_tree->show_tree();
    backend->frame().resize(910, 710);
    settle();
    EXPECT_EQ(saved("MainWindowSize"), "910/710");
}

TEST_F(frame_tree_test, the_menu_title_captions_the_root_of_the_tree) {
    start();
    backend->frame().show_main();
    gui_set_prog_title("Sales", 0);
    gui_set_menu_title("orders");
    EXPECT_EQ(first_tree->root_text(), "orders");
    EXPECT_EQ(backend->frame().windowTitle(), "Sales");
    gui_set_menu_title("lmrmenu");
    EXPECT_EQ(first_tree->root_text(), "TALVEX-Ko");
    // Without the tree the title is the frame's item title, as before.
    gui_flag_menu_tree = 0;
    gui_set_menu_title("orders");
    EXPECT_EQ(backend->frame().windowTitle(), "Sales - orders");
}

class macro_mouse_test : public frame_tree_test {
protected:
    scr_window* w = nullptr;
    void SetUp() override {
        frame_tree_test::SetUp();
        macros_install();
        start();
        backend->frame().resize(1000, 760);
        backend->frame().show_main();
        w = win_create_at(nullptr, 0, 6, 30, 0, 0);
        gui_win_show(w, "Keys", 1);
        gui_set_input_window(w, 0);
    }
    void capture() {
        macro_capturing = 1;
        macro_capture_buf = {'a'};
        boxes_seen.clear();
    }
    bool cancelled() const {
        return macro_capturing == 0 && macro_capture_buf.empty() &&
               boxes_seen == std::vector<std::string>{"Keyboard Macro Capture Cancelled!"};
    }
};

TEST_F(macro_mouse_test, clicks_on_buttons_check_boxes_and_the_tree_end_a_recording) {
    scr_object* b = sobj_create(SK_BUTTON, w, 1, 0, 1, 10, 1, 1, 0, 0, 0);
    gui_sobj_show(b, "&Go", 0, 0);
    scr_object* c = sobj_create(SK_CHECK, w, 2, 0, 1, 10, 3, 1, 0, 0, 0);
    gui_sobj_show(c, "Tick", 0, 0);
    auto* button = static_cast<QWidget*>(b->control);
    auto* check = static_cast<QWidget*>(c->control);

    capture();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(cancelled());

    // The tree clicks a button at its corner: that click leaves the recording alone.
    capture();
    QPointF corner(0, 0);
    QMouseEvent press(QEvent::MouseButtonPress, corner, button->mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, corner, button->mapToGlobal(corner), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    EXPECT_EQ(macro_capturing, 1);

    capture();
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(cancelled());

    capture();
    first_tree->show_tree();
    QTest::mousePress(first_tree->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(cancelled());

    // Without a recording nothing is said.
    boxes_seen.clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(boxes_seen.empty());
}

TEST_F(macro_mouse_test, typed_keys_and_the_program_activating_the_tree_keep_the_recording) {
    capture();
    first_tree->activate(0);
    first_tree->activate(1);
    key_push('b', 0);
    EXPECT_EQ(macro_capturing, 1);
    EXPECT_EQ(macro_capture_buf, (std::vector<int16_t>{'a', 'b'}));
}

TEST_F(macro_mouse_test, an_owner_drawn_menu_records_esc_and_the_chosen_hot_key) {
    owner_menu menu;
    auto* exit_item = new menu_icon;
    auto* copy_item = new menu_icon;
    exit_item->text = "E&xit";
    copy_item->text = "Copy";
    menu.add_item(exit_item, 1);  // the menu owns its items
    menu.add_item(copy_item, 2);
    capture();
    EXPECT_EQ(menu_char_lookup('X', &menu), (MNC_EXECUTE << 16) | 0);
    EXPECT_EQ(menu_char_lookup('q', &menu), 0);  // no item: nothing recorded
    EXPECT_EQ(menu_char_lookup('c', &menu), (MNC_EXECUTE << 16) | 1);
    EXPECT_EQ(menu_char_lookup(27, &menu), MNC_CLOSE << 16);
    EXPECT_EQ(macro_capture_buf, (std::vector<int16_t>{'a', 'X', 'c', 27}));
    macro_capturing = 0;
    EXPECT_EQ(menu_char_lookup('c', &menu), (MNC_EXECUTE << 16) | 1);
    EXPECT_EQ(macro_capture_buf.size(), 4u);
}

}  // namespace

namespace {

TEST_F(frame_tree_test, minimising_a_screen_window_hides_the_application_windows_until_one_is_restored) {
    start();  // the back end attaches the browser
    backend->frame().resize(1000, 760);
    backend->frame().show_main();
    scr_window* a = win_create_at(nullptr, 0, 4, 20, 0, 0);
    scr_window* b = win_create_at(nullptr, 0, 4, 20, 6, 0);
    scr_window* kept = win_create_at(nullptr, 0, 4, 20, 12, 0);
    scr_window* input = win_create_at(nullptr, 0, 4, 20, 18, 0);
    for (scr_window* w : {a, b, kept, input}) gui_win_show(w, "W", 1);
    backend->term_of(kept)->frame->hide();  // hidden before: stays hidden
    gui_set_input_window(input, 0);
    settle();
    auto frame = [&](scr_window* w) { return backend->term_of(w)->frame; };
    // The application windows hidden, or shown again: the count and the other window.
    auto expect_apps_hidden = [&](bool hidden, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(apps_hidden, hidden ? 1 : 0);
        EXPECT_EQ(frame(b)->isVisible(), !hidden);
    };

    frame(a)->showMinimized();
    settle();
    expect_apps_hidden(true, "minimised");
    EXPECT_TRUE(frame(input)->isMinimized());
    EXPECT_FALSE(frame(kept)->isVisible());

    frame(input)->showNormal();
    settle();
    expect_apps_hidden(false, "restored");
    EXPECT_FALSE(frame(input)->isMinimized());
    EXPECT_FALSE(frame(kept)->isVisible());
    EXPECT_TRUE(frame(a)->isMinimized());  // the one the user minimised stays so

    // The View menu's command does the same.
    hide_app_windows();
    expect_apps_hidden(true, "hide command");
    show_app_windows();
    expect_apps_hidden(false, "show command");
}

}  // namespace

namespace {

// The tree's keys are its own: arrows move in the tree, Home backs the program out with Esc.
TEST_F(frame_tree_test, keys_typed_in_the_tree_work_the_tree) {
    start();
    backend->frame().show_main();
    scr_window* m = menu_window("Main", 0, 5);
    menu_button(m, 1, "&Accounts", 1);
    menu_button(m, 2, "&Billing", 2);
    gui_set_input_window(m, 0);
    input_mode = 13;
    first_tree->activate(0);  // shown, the root opened
    settle();
    QTreeWidgetItem* root = first_tree->root()->item;
    ASSERT_TRUE(root && root->childCount() == 2);
    first_tree->setFocus();
    first_tree->setCurrentItem(root->child(0));
    QTest::keyClick(first_tree, Qt::Key_Down);
    EXPECT_EQ(first_tree->currentItem(), root->child(1));
    EXPECT_EQ(key_ring_read, key_ring_write);  // nothing reached the program
    QTest::keyClick(first_tree, Qt::Key_Home);
    ASSERT_NE(key_ring_read, key_ring_write);
    EXPECT_EQ(key_ring[key_ring_read], -1);  // Esc as the key queue holds it
    input_mode = 0;
}

}  // namespace

namespace {

int refuse_close() { return 0; }

// The first close request leads the tree back to its root and asks the waiting program to leave.
TEST_F(frame_tree_test, the_first_close_leads_the_tree_to_its_root) {
    start();
    backend->frame().show_main();
    scr_window* m = menu_window("Main", 0, 5);
    scr_object* a = menu_button(m, 1, "&Accounts", 1);
    gui_set_input_window(m, 0);
    first_tree->set_current(backend->node_of(a));
    input_mode = IM_BUTTONS | IM_MOUSE_POS;
    key_state = 0;
    // A refused close changes nothing.
    close_query_hook = refuse_close;
    backend->frame().close();
    EXPECT_EQ(nav_target, nullptr);
    EXPECT_EQ(key_ring_read, key_ring_write);
    close_query_hook = nullptr;
    backend->frame().close();
    EXPECT_TRUE(backend->frame().isVisible());
    EXPECT_EQ(nav_target, first_tree->root());
    std::vector<int> keys = drain_key_ring();
    // The first Esc of the way back, then the Esc that the close key queues for the waiting input.
    EXPECT_EQ(keys, (std::vector<int>{-1, -1}));
    EXPECT_EQ(interrupt_state, -1);
    tree_expand_pending(0);
    alarm_seconds(0);  // the close key's alarm
    alarm_handler(nullptr);
    input_mode = 0;
}

}  // namespace

namespace {

std::vector<std::string> titles_of(QWidget* owner) {
    std::vector<std::string> v;
    for (QAction* a : owner->actions()) v.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return v;
}

QAction* action_in(QWidget* owner, int id) {
    for (QAction* a : owner->actions()) {
        if (action_command(a) == id) return a;
        if (a->menu())
            if (QAction* in = action_in(a->menu(), id)) return in;
    }
    return nullptr;
}

// The menu-tree document's menu is the frame's while a tree exists; without one the frame shows
// its own, whose New and Open make the document again.
TEST_F(frame_tree_test, the_frame_shows_its_own_menu_only_while_no_tree_exists) {
    start();
    backend->frame().show_main();
    settle();
    QMenuBar* tree_menu = shell_menu_bar();
    QMenuBar* own_menu = shell_frame_menu_bar();
    ASSERT_TRUE(tree_menu && own_menu);
    EXPECT_FALSE(tree_menu->isHidden());
    EXPECT_TRUE(own_menu->isHidden());
    EXPECT_EQ(titles_of(own_menu), (std::vector<std::string>{"&File", "&View", "&Tools", "&Help"}));
    EXPECT_EQ(titles_of(own_menu->actions()[0]->menu()),
              (std::vector<std::string>{"&New", "&Open...", "-", "Recent File", "-", "E&xit"}));
    EXPECT_EQ(titles_of(own_menu->actions()[1]->menu()), (std::vector<std::string>{"&Toolbar", "&Status Bar"}));
    EXPECT_EQ(titles_of(own_menu->actions()[2]->menu()), (std::vector<std::string>{"Report Utility"}));
    EXPECT_EQ(action_command(own_menu->actions()[2]->menu()->actions()[0]), ID_PRINT_REPORTS);
    EXPECT_EQ(action_command(own_menu->actions()[3]->menu()->actions()[0]), ID_APP_ABOUT);

    tree_detach();
    EXPECT_TRUE(tree_menu->isHidden());
    EXPECT_FALSE(own_menu->isHidden());
    update_commands();
    EXPECT_FALSE(action_in(own_menu, ID_FILE_MRU)->isEnabled());  // an empty recent-file list
    EXPECT_TRUE(action_in(own_menu, ID_FILE_NEW)->isEnabled());

    // Open asks for a document: cancelled, nothing; chosen, the document is made.
    int asked = 0;
    choose_document = [&] {
        ++asked;
        return std::string();
    };
    action_in(own_menu, ID_FILE_OPEN)->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(first_tree, nullptr);
    choose_document = [&] { return std::string("orders.tvx"); };
    action_in(own_menu, ID_FILE_OPEN)->trigger();
    ASSERT_NE(first_tree, nullptr);
    EXPECT_TRUE(first_tree->hidden_tree());  // shown when the program first waits in a menu
    EXPECT_FALSE(tree_menu->isHidden());
    EXPECT_TRUE(own_menu->isHidden());

    tree_detach();
    action_in(own_menu, ID_FILE_NEW)->trigger();
    ASSERT_NE(first_tree, nullptr);
    EXPECT_FALSE(tree_menu->isHidden());
    // The new tree takes the menus' buttons.
    scr_window* m = menu_window("Main", 0, 5);
    scr_object* a = menu_button(m, 1, "&Accounts", 1);
    ASSERT_NE(backend->node_of(a), nullptr);
    EXPECT_EQ(backend->node_of(a)->tree, first_tree);
}

// The bare frame mode: no menu and no system menu; maximised, no caption or border either. A
// start maximised from the saved size applies the bare mode again to fit.
TEST_F(frame_tree_test, the_bare_frame_mode_and_a_maximised_start) {
    start();
    backend->frame().show_main();
    settle();
    gui_frame_mode(0);
    EXPECT_EQ(full_menus, 0);
    EXPECT_TRUE(shell_menu_bar()->isHidden());
    EXPECT_TRUE(shell_frame_menu_bar()->isHidden());
    Qt::WindowFlags flags = backend->frame().windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(backend->frame().isVisible());
    update_commands();
    EXPECT_FALSE(action_in(shell_menu_bar(), ID_ENVIRONMENT)->isEnabled());
    gui_frame_mode(1);
    EXPECT_EQ(full_menus, 1);
    EXPECT_FALSE(shell_menu_bar()->isHidden());
    EXPECT_FALSE(backend->frame().windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_TRUE(backend->frame().isVisible());
    stop();

    ks_set(ks_root::current_user, SCREEN_KEY, "MainWindowSize", "0/0");
    start();
    gui_frame_mode(0);  // before the window is first shown
    EXPECT_FALSE(backend->frame().isVisible());
    first_tree->show_tree();  // shows the main window, maximised
    settle();
    EXPECT_TRUE(backend->frame().start_maximised());
    EXPECT_TRUE(backend->frame().isVisible());
    EXPECT_TRUE(backend->frame().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(shell_menu_bar()->isHidden());
    stop();

    // Maximised with the full frame: the frame stays whole.
    full_menus = 1;
    start();
    first_tree->show_tree();
    settle();
    EXPECT_TRUE(backend->frame().start_maximised());
    EXPECT_FALSE(backend->frame().windowFlags() & Qt::FramelessWindowHint);
}

// The program shows and hides the bars.
TEST_F(frame_tree_test, the_program_shows_and_hides_the_bars) {
    start();
    backend->frame().show_main();
    settle();
    ASSERT_NE(shell_tool_bar(), nullptr);
    EXPECT_FALSE(shell_tool_bar()->isHidden());
    gui_show_toolbar(0);
    gui_show_statusbar(0);
    EXPECT_TRUE(shell_tool_bar()->isHidden());
    EXPECT_TRUE(backend->frame().statusBar()->isHidden());
    gui_show_toolbar(1);
    gui_show_statusbar(1);
    EXPECT_FALSE(shell_tool_bar()->isHidden());
    EXPECT_FALSE(backend->frame().statusBar()->isHidden());
}

// The first showing of the tree gives the root screen the default screen's size, with room for
// a scroll bar, and the main frame is sized around that.
TEST_F(frame_tree_test, showing_the_tree_grows_the_root_screen) {
    start();
    scr_open();
    ASSERT_NE(scr_root, nullptr);
    EXPECT_EQ(scr_root->width_c, 1);
    first_tree->show_tree();
    settle();
    EXPECT_EQ(scr_root->width_c, SCR_NOMINAL_COLS);
    EXPECT_EQ(scr_root->height_c, 23);
    EXPECT_TRUE(scr_root->flags & 0x40);
    int with_bar = backend->frame().width();
    // Laid out again without the scroll bar's room (hidden: it may shrink).
    backend->frame().hide_main();
    scr_root->flags &= ~0x40u;
    backend->frame().restore_size(false);
    const cell_metrics& c = backend->metrics();
    frame_metrics fm;
    fm.frame_w = c.frame_w;
    int ws = SCR_NOMINAL_COLS * c.cell_w();
    int grown = natural_frame(fm, ws + c.vscroll_w, 0, true).width - natural_frame(fm, ws, 0, true).width;
    EXPECT_GT(grown, 0);
    EXPECT_EQ(with_bar - backend->frame().width(), grown);
    // A root already larger keeps its size.
    stop();
    scr_open();
    scr_root->width_c = 100, scr_root->height_c = 30;
    start();
    first_tree->show_tree();
    EXPECT_EQ(scr_root->width_c, 100);
    EXPECT_EQ(scr_root->height_c, 30);
}

// A resize of the main frame brings the input window's focused field above its neighbours.
TEST_F(frame_tree_test, a_resize_raises_the_focused_control) {
    start();
    backend->frame().resize(900, 700);
    backend->frame().show_main();
    scr_window* w = win_create_at(nullptr, 0, 6, 40, 0, 0);
    gui_win_show(w, "Entry", 1);
    scr_object* a = sobj_create(SK_BUTTON, w, 1, 0, 1, 10, 1, 1, 0, 0, 0);
    scr_object* b = sobj_create(SK_BUTTON, w, 2, 0, 1, 10, 1, 5, 0, 0, 0);
    gui_sobj_show(a, "A", 0, 0);
    gui_sobj_show(b, "B", 0, 0);
    auto* qa = static_cast<QWidget*>(a->control);
    auto* qb = static_cast<QWidget*>(b->control);
    ASSERT_EQ(qa->parentWidget(), qb->parentWidget());
    gui_set_input_window(w, 0);
    settle();
    auto on_top = [&] {
        const QObjectList& order = qa->parentWidget()->children();
        return order.indexOf(qa) > order.indexOf(qb) ? qa : qb;
    };
    qb->raise();
    w->focus = a;
    ASSERT_EQ(on_top(), qb);
    backend->frame().resize(920, 720);
    settle();
    EXPECT_EQ(on_top(), qa);
    // Without the tree in use the order stays.
    qb->raise();
    gui_flag_menu_tree = 0;
    backend->frame().resize(940, 740);
    settle();
    EXPECT_EQ(on_top(), qb);
    w->focus = nullptr;
}

// A menu button's node takes its images from the button's icon code.
TEST_F(frame_tree_test, tree_nodes_take_the_buttons_icon_code) {
    start();
    backend->frame().show_main();
    scr_window* m = menu_window("Main", 0, 8);
    struct {
        int icon, image, open_image, expandable;
    } cases[] = {{0, 1, 0, 1}, {64, 64, 74, 1}, {5, 5, 5, 0}, {15, 15, 19, 1}, {90, 1, 0, 1}};
    int row = 1;
    for (auto& c : cases) {
        SCOPED_TRACE(c.icon);
        scr_object* b = sobj_create(SK_BUTTON, m, uint32_t(row), 0, 1, 10, row, 1, 0, 0, 0);
        b->icon = uint8_t(c.icon);
        gui_sobj_show(b, "Option", 0, 0);
        ++row;
        menu_tree_node* n = backend->node_of(b);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->image, c.image);
        EXPECT_EQ(n->open_image, c.open_image);
        EXPECT_EQ(n->expandable, c.expandable);
    }
}

}  // namespace

namespace {

// The hot-key menu's prompt in its own window: the letters typed there run the only entry
// of the command file they begin.
TEST_F(frame_tree_test, the_hot_key_prompt_runs_the_entry_typed_into_its_window) {
    temp_dir dir;
    std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    scoped_env commands("TVXCMND", TVX_TEST_DATA "/tvxcmnd");
    hotkey_prompt_option = 1;
    start();
    backend->frame().show_main();
    scr_window* typed_into = nullptr;
    QTimer::singleShot(0, qApp, [&] {
        typed_into = scr_input_window;
        if (typed_into) QTest::keyClicks(backend->term_of(typed_into), "to");
    });
    int ran = shell_menu();
    std::filesystem::current_path(cwd);
    ASSERT_NE(typed_into, nullptr);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "hotkey_marker"));
    EXPECT_EQ(cmd_head, nullptr);
}

}  // namespace

namespace {

QAction* tool(int id) {
    for (QAction* a : shell_tool_bar()->actions())
        if (action_command(a) == id) return a;
    return nullptr;
}

// The tool bar's enabled and greyed states follow the input window's flags and its waits
// without a menu being opened.
TEST_F(frame_tree_test, tool_bar_states_follow_the_input_window_without_a_menu) {
    start();
    backend->frame().show_main();
    scr_window* w = win_create_at(nullptr, 0, 8, 30, 2, 2);
    gui_win_show(w, "Orders", 1);
    gui_set_input_window(w, 1);
    settle();
    QAction* links = tool(ID_QUICK_LINKS);
    QAction* session = tool(ID_SESSION_INFO);
    ASSERT_NE(links, nullptr);
    EXPECT_FALSE(links->isEnabled());
    win_set_flags(w, 0, 0x100000);  // Quick Links for the current row
    settle();
    EXPECT_TRUE(links->isEnabled());
    win_set_flags(w, 2, 0x100000);
    settle();
    EXPECT_FALSE(links->isEnabled());
    // F9's command is enabled inside a wait for the program's input, and greyed out of it.
    ASSERT_EQ(session, nullptr);  // not a tool-bar button: the menu's item is looked at
    QAction* info = nullptr;
    for (QAction* m : shell_menu_bar()->actions())
        if (m->menu())
            for (QAction* a : m->menu()->actions())
                if (action_command(a) == ID_SESSION_INFO) info = a;
    ASSERT_NE(info, nullptr);
    settle();
    EXPECT_FALSE(info->isEnabled());
    bool during = false;
    QTimer::singleShot(0, qApp, [&] {
        QTimer::singleShot(0, qApp, [&] {
            during = info->isEnabled();
            key_push(-1, 0);
        });
    });
    gui_get_key(w, 0);
    EXPECT_TRUE(during);
}

}  // namespace
