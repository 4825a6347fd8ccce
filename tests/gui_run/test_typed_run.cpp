// tvxrun in the main frame under the offscreen platform: a compiled program's entry field takes
// what is typed into it, and the program ends as it does in a terminal.
#include "tests/engine/engine_run.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(typed_run, keys_typed_into_the_entry_field_reach_the_program) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/typed.spl");
    ASSERT_EQ(root.compile(name), 0);
    std::string out;
    int status = run_command("cd '" + root.dir() + "' && TALVEX='" + root.root() +
                                 "' TVXPATH= QT_QPA_PLATFORM=offscreen TVXTYPED='ab\n' timeout 60 '" +
                                 TVX_TYPIST + "' -p params.txt typed",
                             &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(read_file(root.dir() + "/params.txt"), "ab\n") << out;
}

// A menu in a window of its own without ALWAYS-SHOW is made hidden; with the menu tree in use
// (every windowed run) its options are chosen in the tree, not from a pop-up menu, and the option
// chosen there leads to the next menu.
TEST(typed_run, a_hidden_menus_options_are_chosen_in_the_menu_tree) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/menu_popup.spl");
    ASSERT_EQ(root.compile(name), 0);
    std::string out, log = root.dir() + "/menus.txt";
    int status = run_command("cd '" + root.dir() + "' && TALVEX='" + root.root() +
                                 "' TVXPATH= QT_QPA_PLATFORM=offscreen TVXTREECLICKS='Reports,Monthly' TVXMENULOG='" +
                                 log + "' timeout 60 '" + TVX_TYPIST + "' -p params.txt menu_popup",
                             &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(read_file(root.dir() + "/params.txt"), "monthly\n") << out;
    EXPECT_FALSE(std::filesystem::exists(log)) << "no pop-up menu is offered while the tree holds the options";
}

// The menu tree beside the screens in a real run: it is captioned with the program's name and
// shows the menus as they open; an option clicked a level up backs the program out of the inner
// menu with Esc and then chooses that option.
TEST(typed_run, an_option_clicked_in_the_menu_tree_a_level_up_is_chosen) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/tree_menus.spl");
    ASSERT_EQ(root.compile(name), 0);
    std::string out;
    int status = run_command("cd '" + root.dir() + "' && TALVEX='" + root.root() +
                                 "' TVXPATH= QT_QPA_PLATFORM=offscreen TVXTREECLICKS='Accounts,=Ledger,Billing' "
                                 "TVXTREELOG=tree.txt timeout 60 '" + TVX_TYPIST + "' -p params.txt tree_menus",
                             &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(read_file(root.dir() + "/params.txt"), "2\n") << out;
    EXPECT_EQ(read_file(root.dir() + "/tree.txt"), "tree_menus\n") << out;
}

// The entry field gives the typed text together with Page Down, its ending key: the program
// takes the text and finishes its entry with the default of the field after it.
TEST(typed_run, a_value_ended_by_page_down_is_taken_and_the_entry_finished) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/paged.spl");
    ASSERT_EQ(root.compile(name), 0);
    std::string out;
    int status = run_command("cd '" + root.dir() + "' && TALVEX='" + root.root() +
                                 "' TVXPATH= QT_QPA_PLATFORM=offscreen TVXTYPED='abc{PgDn}' timeout 60 '" +
                                 TVX_TYPIST + "' -p params.txt paged",
                             &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(read_file(root.dir() + "/params.txt"), "abc\ndflt\n") << out;
}
