// The main frame: its title, status panes, close hook and size; terminal windows with a kept
// size, a smallest size and maximised windows; and what the shell prepares at start-up.
#include "platform/registry/keystore.h"
#include "screen/app.h"
#include "screen/gui/frame_size.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "shell/startup.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"
#include "tests/gui/window_fixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Checks the main frame in two ways: pure functions for saved sizes, placement and titles are
// called with plain numbers and strings, and a live qt_gui is driven through the gui_ calls with
// its frame inspected afterwards. The frame fixture points the user's key store at a temporary
// directory, so kept window sizes come only from what a test writes. The last tests cover start-up
// work that changes process-wide state, the environment and the current colours, and restore it
// themselves.
TEST(frame_size, saved_sizes_are_two_numbers_of_at_least_a_hundred_or_maximised) {
    struct {
        const char* text;
        saved_frame_size::kind what;
        int w, h;
    } cases[] = {
        {"640/480", saved_frame_size::size, 640, 480},
        {"50/50", saved_frame_size::none, 0, 0},
        {"0/0", saved_frame_size::maximised, 0, 0},
        {"800x600", saved_frame_size::none, 0, 0},  // no slash: the first number stays 0
        {" 1 0 2 4 / 7a68", saved_frame_size::size, 1024, 768},
        {"", saved_frame_size::maximised, 0, 0},
    };
    for (auto& c : cases) {
        saved_frame_size s = read_frame_size(c.text);
        EXPECT_EQ(s.what, c.what) << c.text;
        EXPECT_EQ(s.width, c.w) << c.text;
        EXPECT_EQ(s.height, c.h) << c.text;
    }
    EXPECT_EQ(leading_number("250/300"), 250);
    // Unlike read_frame_size, this stops at the first character that is not a digit, so a leading
    // letter gives 0.
    EXPECT_EQ(leading_number("x250"), 0);
}

TEST(frame_size, natural_size_around_the_screen_and_kept_on_the_screen) {
    frame_metrics m;
    m.toolbar_bottom = 30, m.toolbar_width = 200, m.status_h = 22, m.caption_h = 20, m.frame_w = 4, m.frame_h = 4;
    m.screen_w = 800, m.screen_h = 600;
    frame_rect n = natural_frame(m, 560, 480, false);
    // Toolbar 30, caption 20, status bar 22 and one frame height of 4 are added to the screen's
    // 480 with fixed margins of 16, 1 and 1, giving 574.
    EXPECT_EQ(n.height, 30 + 20 + 480 + 16 + 1 + 22 + 1 + 4);
    // The frame width counts on both sides, hence 8 for a frame_w of 4.
    EXPECT_EQ(n.width, 20 + 560 + 8);
    EXPECT_EQ(natural_frame(m, 560, 480, true).width, 588 + 140);
    m.toolbar_width = 900;
    // A toolbar wider than the screen area decides the width: 900 plus 8 for the frame. The margin
    // of 20 is not added to it.
    EXPECT_EQ(natural_frame(m, 560, 480, false).width, 908);
    // Hidden: centred in the current rectangle where it is larger.
    frame_rect r = place_frame(m, frame_rect{0, 0, 700, 500}, 600, 550, true);
    // Half of the spare width, (700 - 600) / 2. The wanted height of 550 exceeds the current 500,
    // so y stays at 0 instead of going negative.
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 0);
    // Kept on the screen, and no wider than it.
    r = place_frame(m, frame_rect{500, 300, 100, 100}, 600, 400, false);
    // Moved left and up just far enough: 800 - 600 is 200, and 600 - 400 is 200.
    EXPECT_EQ(r.x, 200);
    EXPECT_EQ(r.y, 200);
    r = place_frame(m, frame_rect{10, 10, 100, 100}, 900, 700, false);
    EXPECT_EQ(r.x, 0);
    // A size larger than the screen is cut to it, which leaves 0 as the only position that fits.
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.height, 600);
}

TEST(frame_size, title_of_program_item_and_beta) {
    EXPECT_EQ(frame_title("Sales", "Orders", false), "Sales - Orders");
    // An item equal to the program name, or an empty one, is not appended.
    EXPECT_EQ(frame_title("Sales", "Sales", false), "Sales");
    EXPECT_EQ(frame_title("Sales", "", true), "Sales (Beta Release)");
    EXPECT_EQ(frame_title("Sales", "Orders", true), "Sales (Beta Release) - Orders");
    // The beta mark belongs to the program name and disappears with it when that is empty.
    EXPECT_EQ(frame_title("", "Orders", true), "Orders");
}

class frame_test : public ::testing::Test {
protected:
    qt_loop* loop = nullptr;
    qt_gui* gui = nullptr;
    temp_dir dir;
    void SetUp() override {
        scr_reset_state();
        reset_screen_hooks();
        // Redirected before the gui is built, so nothing is read from the real user's settings.
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        loop = new qt_loop;
        gui = new qt_gui;
        set_test_metrics(gui);
        set_app_loop(loop);
        gui_set_backend(gui);
    }
    void TearDown() override {
        // The hook is global and would otherwise stay installed for the tests that follow.
        close_query_hook = nullptr;
        remove_qt_backend(loop, gui);
        ks_set_root_dir(ks_root::current_user, "");
    }
};

TEST_F(frame_test, main_frame_stays_hidden_until_the_first_window_and_is_sized_once) {
    EXPECT_FALSE(gui->frame().isVisible());
    EXPECT_TRUE(gui->frame().main_hidden());
    scr_window* w = win_create_at(nullptr, 0, 5, 10, 0, 0);
    gui_win_show(w, "First", 1);
    EXPECT_TRUE(gui->frame().isVisible());
    EXPECT_FALSE(gui->frame().main_hidden());
    // A user's size survives the next showing.
    gui->frame().resize(900, 700);
    // The frame is already visible, so this second showing must not work out its natural size
    // again.
    gui->frame().show_main();
    EXPECT_EQ(gui->frame().size(), QSize(900, 700));
}

TEST_F(frame_test, title_panes_and_frame_text) {
    gui_set_prog_title("Sales", 0);
    EXPECT_EQ(gui->frame().windowTitle(), "Sales");
    gui_set_menu_title("Orders");
    EXPECT_EQ(gui->frame().windowTitle(), "Sales - Orders");
    gui_set_prog_title("Sales", 1);
    // The menu title set earlier is remembered; a new program title rebuilds the whole caption
    // around it.
    EXPECT_EQ(gui->frame().windowTitle(), "Sales (Beta Release) - Orders");
    gui_set_pane1("P1");
    gui_set_pane2("Caf\xE9");
    EXPECT_EQ(gui->frame().pane_text(1), "P1");
    EXPECT_EQ(gui->frame().pane_text(2), "Caf\xE9");
    gui_set_frame_text("kept");
    EXPECT_EQ(gui->frame().indicator_text(), "kept");
    // The frame text goes to the indicator and leaves the status bar's message empty.
    EXPECT_TRUE(gui->frame().statusBar()->currentMessage().isEmpty());
}

TEST_F(frame_test, program_title_change_reaches_the_colour_hook_once) {
    std::vector<std::string> seen;
    gui->frame().on_title_changed = [&](const std::string& t) { seen.push_back(t); };
    gui_set_prog_title("A", 0);
    // Only the beta mark changes here, so the caption changes but the hook, which gets the bare
    // program name, is not called.
    gui_set_prog_title("A", 1);
    gui_set_prog_title("B", 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

TEST_F(frame_test, a_close_hook_answering_zero_refuses_every_close) {
    // Static, so the lambda can use it without a capture; it is set to 0 again on the next line in
    // case the test runs more than once in a process.
    static int asked = 0;
    asked = 0;
    close_query_hook = [] {
        ++asked;
        return 0;
    };
    bool aborted = false;
    gui->frame().on_abort = [&] { aborted = true; };
    gui->frame().show_main();
    for (int i = 0; i < 2; ++i) {
        QCloseEvent close;
        // sendEvent delivers at once, so the answer can be read on the next line. A QCloseEvent
        // starts out accepted, so a refusal has to come from the frame's handler.
        QApplication::sendEvent(&gui->frame(), &close);
        EXPECT_FALSE(close.isAccepted());
    }
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(aborted);
    EXPECT_TRUE(gui->frame().isVisible());
}

TEST_F(frame_test, status_tips_do_not_replace_a_fresh_status_text) {
    scr_window* w = win_create_at(nullptr, 0, 5, 10, 0, 0);
    gui_win_show(w, "W", 1);
    gui_status_text("Ready to enter", 0, 0);
    EXPECT_TRUE(gui->frame().status_held());
    QStatusTipEvent tip("menu help");
    // A QMainWindow normally shows a status tip in its status bar; while the status is held, the
    // earlier text has to stay.
    QApplication::sendEvent(&gui->frame(), &tip);
    EXPECT_EQ(gui->frame().statusBar()->currentMessage(), "Ready to enter");
}

TEST_F(frame_test, kept_window_size_enlarges_but_never_shrinks_a_terminal_window) {
    gui->frame().show_main();
    gui->frame().resize(1000, 760);
    // The kept value is width/height. The key joins its parts with backslashes, while the window's
    // settings_key below uses a slash.
    ks_set(ks_root::current_user, "Software\\TALVEX\\ScreenSettings\\prog\\screen1", "WindowSize", "300/250");
    // Smaller than the natural 78 by 128 in both directions, so it has no effect.
    ks_set(ks_root::current_user, "Software\\TALVEX\\ScreenSettings\\prog\\screen2", "WindowSize", "10/10");
    struct {
        const char* key;
        int w, h;
    } cases[] = {{"prog/screen1", 300, 250}, {"prog/screen2", 78, 128}, {nullptr, 78, 128}};
    for (auto& c : cases) {
        scr_window* w = win_create_at(nullptr, 0, 5, 10, 0, 0);
        // Set before the window is shown, as the kept size is applied on showing. A window without
        // a key gets its natural size.
        if (c.key) w->settings_key = strdup(c.key);
        gui_win_show(w, "Sized", 1);
        auto* t = gui->term_of(w);
        EXPECT_EQ(t->geometry.width, c.w) << (c.key ? c.key : "none");
        EXPECT_EQ(t->geometry.height, c.h);
        // The surplus over the natural width: 300 - 78 = 222 for the first window, 0 for the
        // others.
        EXPECT_EQ(t->extra_w, c.w - 78);
        // The smallest size is the natural one.
        EXPECT_EQ(t->frame->minimumSize(), QSize(78, 128));
        win_delete(w);
    }
}

TEST_F(frame_test, maximised_windows_maximise_the_main_frame_until_the_last_goes) {
    gui->frame().show_main();
    scr_window* a = win_create_at(nullptr, SW_FULL, 5, 10, 0, 0);
    scr_window* b = win_create_at(nullptr, SW_FULL, 5, 10, 0, 0);
    gui_win_show(a, "A", 1);
    gui_win_show(b, "B", 1);
    EXPECT_TRUE(gui->frame().windowState() & Qt::WindowMaximized);
    EXPECT_EQ(gui->term_of(a)->geometry.x, 0);
    win_delete(a);
    // The second window is still maximised, so deleting the first must not restore the frame.
    EXPECT_TRUE(gui->frame().windowState() & Qt::WindowMaximized);
    win_delete(b);
    EXPECT_FALSE(gui->frame().windowState() & Qt::WindowMaximized);
}

TEST(startup, machine_environment_fills_only_unset_variables) {
    temp_dir dir;
    ks_set_root_dir(ks_root::local_machine, dir.str() + "/lib");
    ks_set(ks_root::local_machine, "Software\\TALVEX\\Environment", "TVXTEST_NEW", "from-key");
    ks_set(ks_root::local_machine, "Software\\TALVEX\\Environment", "TVXTEST_SET", "from-key");
    // A value already in the environment wins over the one in the key store.
    setenv("TVXTEST_SET", "real", 1);
    unsetenv("TVXTEST_NEW");
    env_from_registry();
    EXPECT_STREQ(std::getenv("TVXTEST_NEW"), "from-key");
    EXPECT_STREQ(std::getenv("TVXTEST_SET"), "real");
    // The environment belongs to the whole process, so both variables are removed again for later
    // tests.
    unsetenv("TVXTEST_NEW");
    unsetenv("TVXTEST_SET");
    ks_set_root_dir(ks_root::local_machine, "");
}

TEST(startup, data_area_scheme_follows_the_program_title) {
    temp_dir dir;
    ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
    // current_colours is global; the copy is put back at the end so the schemes loaded here do not
    // reach other tests.
    attr_colours saved = current_colours;
    current_colours = attr_colours();
    ks_set(ks_root::current_user, "Software\\TALVEX\\Color", "normal", "Black/White");
    // A subkey named after the program title holds that program's own scheme.
    ks_set(ks_root::current_user, "Software\\TALVEX\\Color\\Acme", "normal", "Red/Yellow");
    app_schemes schemes;
    schemes.load_defaults();
    EXPECT_EQ(current_colours.normal, (colour_pair{0x000000, 0xFFFFFF}));
    schemes.title_changed("Acme");
    EXPECT_FALSE(schemes.default_colours);
    // Colours are stored with red in the lowest byte: Red is 0x0000FF, and Yellow, red plus green,
    // is 0x00FFFF.
    EXPECT_EQ(current_colours.normal, (colour_pair{0x0000FF, 0x00FFFF}));
    // No subkey exists for this title, so the default scheme returns instead of Acme's colours
    // staying in force.
    schemes.title_changed("Other");
    EXPECT_TRUE(schemes.default_colours);
    EXPECT_EQ(current_colours.normal, (colour_pair{0x000000, 0xFFFFFF}));
    current_colours = saved;
    ks_set_root_dir(ks_root::current_user, "");
}

}  // namespace
