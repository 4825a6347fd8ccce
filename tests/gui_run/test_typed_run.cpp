// tvxrun in the main frame under the offscreen platform: a compiled program's entry field takes
// what is typed into it, and the program ends as it does in a terminal.
#include "tests/engine/engine_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

struct typed_result {
    int status = -1;  // the typist's exit status (-1: the program did not compile)
    std::string out;     // its standard output and error
    std::string params;  // the parameters file the program left
};

// Compiles the program of this folder and runs it with the typist, the engine in the main frame
// under the offscreen platform: `settings` (NAME=value words, quoted where needed) stand before
// it in its environment, and `timeout` gives the options of the timeout that ends it.
typed_result run_typist(engine_root& root, const std::string& program, const std::string& settings,
                        const std::string& timeout = "60") {
    typed_result r;
    if (!root.compiled_test_program(program + ".spl")) return r;
    r.status = run_command("cd '" + root.dir() + "' && TALVEX='" + root.root() +
                               "' TVXPATH= QT_QPA_PLATFORM=offscreen " + settings + " timeout " + timeout + " '" +
                               TVX_TYPIST + "' -p params.txt " + program,
                           &r.out);
    r.params = read_file(root.dir() + "/params.txt");
    return r;
}

// As run_typist, and expects a clean end with the parameters returned.
typed_result expect_typed_run(engine_root& root, const std::string& program, const std::string& settings,
                              const std::string& params) {
    typed_result r = run_typist(root, program, settings);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.params, params) << r.out;
    return r;
}

}  // namespace

TEST(typed_run, keys_typed_into_the_entry_field_reach_the_program) {
    engine_root root;
    expect_typed_run(root, "typed", "TVXTYPED='ab\n'", "ab\n");
}

// A menu in a window of its own without ALWAYS-SHOW is made hidden; with the menu tree in use
// (every windowed run) its options are chosen in the tree, not from a pop-up menu, and the option
// chosen there leads to the next menu.
TEST(typed_run, a_hidden_menus_options_are_chosen_in_the_menu_tree) {
    engine_root root;
    std::string log = root.dir() + "/menus.txt";
    expect_typed_run(root, "menu_popup", "TVXTREECLICKS='Reports,Monthly' TVXMENULOG='" + log + "'", "monthly\n");
    EXPECT_FALSE(std::filesystem::exists(log)) << "no pop-up menu is offered while the tree holds the options";
}

// The menu tree beside the screens in a real run: it is captioned with the program's name and
// shows the menus as they open; an option clicked a level up backs the program out of the inner
// menu with Esc and then chooses that option.
TEST(typed_run, an_option_clicked_in_the_menu_tree_a_level_up_is_chosen) {
    engine_root root;
    typed_result r =
        expect_typed_run(root, "tree_menus", "TVXTREECLICKS='Accounts,=Ledger,Billing' TVXTREELOG=tree.txt", "2\n");
    EXPECT_EQ(read_file(root.dir() + "/tree.txt"), "tree_menus\n") << r.out;
}

// The entry field gives the typed text together with Page Down, its ending key: the program
// takes the text and finishes its entry with the default of the field after it.
TEST(typed_run, a_value_ended_by_page_down_is_taken_and_the_entry_finished) {
    engine_root root;
    expect_typed_run(root, "paged", "TVXTYPED='abc{PgDn}'", "abc\ndflt\n");
}

// Windows of their own start hidden: one that only displays a text stays hidden while the menu
// tree is in use, one with an entry field is shown by it.
TEST(typed_run, a_window_stays_hidden_until_an_object_that_shows_it) {
    engine_root root;
    typed_result r = expect_typed_run(root, "hidden_windows", "TVXTYPED='ab\n' TVXWINLOG=shown.txt", "ab\n");
    EXPECT_EQ(read_file(root.dir() + "/shown.txt"), "Asked\n") << r.out;
}

// A menu opened from a window that is shown has no menu-tree view: its options come as the
// button pop-up menu, titled by the menu; the option chosen there titles the next menu's pop-up.
TEST(typed_run, a_menu_opened_from_a_shown_window_offers_a_pop_up_menu) {
    engine_root root;
    std::string log = root.dir() + "/menus.txt";
    typed_result r = expect_typed_run(
        root, "shown_popup", "TVXTYPED='ab\n' TVXMENUPICK='Reports|Monthly' TVXMENULOG='" + log + "'", "monthly\n");
    EXPECT_EQ(read_file(log), "(Main menu) - Reports Quit - Back\n(Reports) - Monthly Yearly - Back\n") << r.out;
}

// SIGTERM ends the run as it does elsewhere while a modal dialog of the main frame runs its
// own loop.
TEST(typed_run, sigterm_ends_the_run_inside_a_modal_dialog) {
    engine_root root;
    typed_result r = run_typist(root, "typed", "TVXMODAL=1", "-k 10 60");
    EXPECT_EQ(r.status, 15) << r.out;
}

// With a display named (and no platform chosen), tvxrun opens its windows on that display: here
// the display has no server, so the window system's connection is what fails, where a headless
// run would have ended with the program's own status.
TEST(typed_run, with_a_display_set_tvxrun_opens_the_real_window) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("../engine/programs/exit_value.spl"), 0);
    scoped_env platform("QT_QPA_PLATFORM", nullptr);
    scoped_env wayland("WAYLAND_DISPLAY", nullptr);
    scoped_env display("DISPLAY", ":97");
    scoped_env auth("XAUTHORITY", "/nonexistent");
    run_result r = root.run_raw("exit_value");
    EXPECT_NE(r.status, 3) << r.output;  // the headless run's status
    EXPECT_NE(r.output.find("could not connect to display :97"), std::string::npos) << r.output;
}

// The entry field shows the value entry starts from: a date field its default, a text field the
// value it holds; Enter alone takes it.
TEST(typed_run, the_entry_field_shows_the_value_it_starts_from) {
    struct {
        const char* program;
        std::regex shown;
        const char* returned;
    } cases[] = {
        {"shown_start", std::regex("[0-9]{2}-[A-Z]{3}-[0-9]{4}\n"), "0\n"},
        {"shown_value", std::regex("Smith\n"), "Smith\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        engine_root root;
        expect_typed_run(root, c.program, "TVXTYPED='\n' TVXEDITLOG=edit.txt", c.returned);
        std::string shown = read_file(root.dir() + "/edit.txt");
        EXPECT_TRUE(std::regex_match(shown, c.shown)) << shown;
    }
}
