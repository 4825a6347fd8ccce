// The hot-key menu: the command file, the type-ahead prompt and running an entry.
#include "shell/hotkeys.h"

#include "foundation/user.h"
#include "tests/screen/input_fixture.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<command_entry> entries() {
    std::vector<command_entry> v;
    for (command_entry* e = cmd_head; e; e = e->next) v.push_back(*e);
    return v;
}

class hotkeys : public input_test {
protected:
    int level_ = security_level;
    void TearDown() override {
        free_command_entries();
        security_level = level_;
        hotkey_prompt_option = 1;
        input_test::TearDown();
    }
};

TEST_F(hotkeys, the_fixture_parses_with_either_separator_and_by_level) {
    scoped_env file("TVXCMND", TVX_TEST_DATA "/tvxcmnd");
    security_level = 4;
    load_command_file();
    auto v = entries();
    ASSERT_EQ(v.size(), 3u);  // the level-5 line, the line without separator and the nameless one are left out
    EXPECT_EQ(v[0].name, "Touch it");
    EXPECT_EQ(v[0].command, "touch hotkey_marker");
    EXPECT_EQ(v[0].mode, 'C');
    EXPECT_EQ(v[0].text, "Creates the marker file");
    EXPECT_EQ(v[1].name, "Editor");
    EXPECT_EQ(v[1].command, "vi");
    EXPECT_EQ(v[1].level, '0');
    EXPECT_EQ(v[1].directory, "");
    EXPECT_EQ(v[1].mode, 'X');
    EXPECT_EQ(v[1].text, "Edits a file");
    EXPECT_EQ(v[2].name, "Tape");  // missing trailing fields are empty
    EXPECT_EQ(v[2].command, "ls");
    EXPECT_EQ(v[2].mode, 0);
    EXPECT_EQ(v[2].text, "");
    EXPECT_EQ(cmd_count, 3);

    free_command_entries();
    security_level = 5;
    load_command_file();
    v = entries();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[2].name, "Secret");
    EXPECT_EQ(v[2].level, '5');
    EXPECT_EQ(v[2].directory, "/tmp");
    EXPECT_EQ(v[2].text, "Only for level five");
}

TEST_F(hotkeys, level_fields_that_are_not_digits_count_as_zero) {
    security_level = 0;
    struct {
        const char* line;
        bool added;
    } cases[] = {
        {"a|x|9||C|", false}, {"b|x|z||C|", true}, {"c|x|||C|", true}, {"d~x~0", true}, {"   |x|0", false},
    };
    for (auto& c : cases) {
        free_command_entries();
        add_command_line(c.line);
        EXPECT_EQ(cmd_count, c.added ? 1 : 0) << c.line;
    }
}

TEST_F(hotkeys, a_missing_named_file_is_the_only_one_tried) {
    temp_dir dir;
    std::string missing = dir.str() + "/none";
    scoped_env file("TVXCMND", missing.c_str());
    play("{ack}");
    load_command_file();
    EXPECT_EQ(cmd_count, 0);
    ASSERT_FALSE(gui.boxes.empty());
    EXPECT_NE(gui.boxes.back().find("Error 2 opening '" + missing + "'"), std::string::npos) << gui.boxes.back();
}

TEST_F(hotkeys, the_interpreter_is_the_login_shell_else_bin_sh) {
    {
        scoped_env shell("SHELL", nullptr);
        EXPECT_EQ(command_interpreter(), "/bin/sh");
    }
    scoped_env shell("SHELL", "/bin/bash");
    EXPECT_EQ(command_interpreter(), "/bin/bash");
}

// Runs the hot-key menu in a fresh directory with the fixture and the keys; whether the
// fixture's first entry ran (it makes a marker file there).
class hotkey_run : public hotkeys {
protected:
    temp_dir dir;
    std::string cwd = std::filesystem::current_path().string();
    void SetUp() override {
        hotkeys::SetUp();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override {
        std::filesystem::current_path(cwd);
        hotkeys::TearDown();
    }
    bool marker() const { return std::filesystem::exists(dir.path() / "hotkey_marker"); }
    // Writes lines as the commands file and names it in TVXCMND for the rest of the test.
    void use_commands(const std::string& lines) { commands_env.emplace("TVXCMND", dir.write("cmds", lines).c_str()); }
    std::optional<scoped_env> commands_env;
};

TEST_F(hotkey_run, two_typed_letters_run_the_only_entry_they_begin) {
    scoped_env file("TVXCMND", TVX_TEST_DATA "/tvxcmnd");
    play("\"t\" \"o\"");
    EXPECT_EQ(shell_menu(), 1);
    EXPECT_TRUE(marker());
    EXPECT_EQ(cmd_head, nullptr);  // freed when the menu closes
}

TEST_F(hotkey_run, escape_runs_nothing_and_f2_shows_the_menu) {
    scoped_env file("TVXCMND", TVX_TEST_DATA "/tvxcmnd");
    play("Esc");
    EXPECT_EQ(shell_menu(), 0);
    EXPECT_FALSE(marker());
    // The help routine takes F2 wherever else it is pressed (as the engine's does); in the
    // prompt F2 is the look-up key and never reaches it.
    screen_hooks_seen.help_result = 0;
    int helped = screen_hooks_seen.help_key;
    play("F2 Enter");  // the menu's first item is the fixture's first entry
    EXPECT_EQ(shell_menu(), 1);
    EXPECT_TRUE(marker());
    EXPECT_EQ(screen_hooks_seen.help_key, helped);
}

TEST_F(hotkey_run, a_letter_that_matches_nothing_beeps_and_stays) {
    scoped_env file("TVXCMND", TVX_TEST_DATA "/tvxcmnd");
    int beeps = gui.beeps;
    play("\"q\" Backspace Backspace \"t\" Esc");
    EXPECT_EQ(shell_menu(), 0);
    EXPECT_GT(gui.beeps, beeps);
    EXPECT_FALSE(marker());
}

TEST_F(hotkey_run, without_the_prompt_the_menu_comes_first) {
    scoped_env file("TVXCMND", TVX_TEST_DATA "/tvxcmnd");
    hotkey_prompt_option = 0;
    play("Enter");
    EXPECT_EQ(shell_menu(), 1);
    EXPECT_TRUE(marker());
}

TEST_F(hotkey_run, a_directory_that_cannot_be_entered_runs_nothing) {
    use_commands("Touch it|touch hotkey_marker|0|/no/such/dir|C|x\n");
    play("\"t\" {ack}");
    EXPECT_EQ(shell_menu(), 1);
    EXPECT_FALSE(marker());
    ASSERT_FALSE(gui.boxes.empty());
    EXPECT_NE(gui.boxes.back().find("Can't change directory to '/no/such/dir'"), std::string::npos);
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

TEST_F(hotkey_run, an_entry_runs_in_its_directory_and_comes_back) {
    temp_dir other;
    use_commands("Touch it|touch hotkey_marker|0|" + other.str() + "|C|x\n");
    play("\"t\"");
    EXPECT_EQ(shell_menu(), 1);
    EXPECT_TRUE(std::filesystem::exists(other.path() / "hotkey_marker"));
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

}  // namespace

namespace {

TEST_F(hotkeys, more_than_twenty_entries_start_a_second_column_and_far_columns_are_dropped) {
    security_level = 9;
    for (int i = 0; i < 25; ++i) add_command_line("e" + std::to_string(i) + "|ls");
    hotkey_menu m = hotkey_layout();
    EXPECT_EQ(m.column_width, 15);
    ASSERT_EQ(m.items.size(), 25u);
    EXPECT_EQ(m.items[19].row, 19);
    EXPECT_EQ(m.items[19].col, 0);
    EXPECT_EQ(m.items[20].row, 0);
    EXPECT_EQ(m.items[20].col, 15);
    EXPECT_STREQ(m.items[0].label, "e0            ");  // padded to W - 1
    free_command_entries();
    // Names of 30 characters: W = 31, the third column would start at 62, beyond 80 - 31.
    for (int i = 0; i < 45; ++i) add_command_line(std::string(28, 'n') + (i < 10 ? "0" : "") + std::to_string(i) + "|ls");
    hotkey_menu wide = hotkey_layout();
    EXPECT_EQ(wide.column_width, 31);
    EXPECT_EQ(wide.items.size(), 40u);
    EXPECT_EQ(wide.items[39].col, 31);
}

TEST_F(hotkeys, names_show_without_their_hot_letter_markers) {
    EXPECT_EQ(hotkey_name_text("&Touch it"), "Touch it");
    EXPECT_EQ(hotkey_name_text("Fish && Chips"), "Fish & Chips");
    EXPECT_EQ(hotkey_name_text("Ed&itor"), "Editor");
}

TEST_F(hotkey_run, a_hot_letter_marker_is_not_typed_in_the_prompt) {
    use_commands("&Touch it|touch hotkey_marker|0||C|x\nT&ape|ls|0||C|y\n");
    play("\"t\" \"o\"");
    EXPECT_EQ(shell_menu(), 1);
    EXPECT_TRUE(marker());
}

}  // namespace

namespace {

TEST_F(hotkey_run, a_file_entry_named_like_a_built_in_runs_its_own_command) {
    scoped_env shell("SHELL", "/bin/true");
    use_commands("shell|touch hotkey_marker|0||C|mine\n");
    hotkey_prompt_option = 0;
    play("Enter");  // the file's entry comes first
    EXPECT_EQ(shell_menu(), 1);
    EXPECT_TRUE(marker());
}

TEST_F(hotkey_run, the_command_entry_asks_for_a_line_and_runs_it) {
    use_commands("");
    hotkey_prompt_option = 0;
    // The menu holds "shell" and "Command": Down to the second, then the command line.
    play("Down Enter \"touch hotkey_marker\" Enter");
    EXPECT_EQ(shell_menu(), 1);
    // Mode 'y' does not wait for the program: give it a moment to make the file.
    for (int i = 0; i < 250 && !marker(); ++i) usleep(20000);
    EXPECT_TRUE(marker());
}

}  // namespace
