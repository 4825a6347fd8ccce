// The program keys of the key dispatcher: the hot-key menu of the site's command file (F3),
// the shortcut and favourites menus (F11, F10), the F6 utility and the mail/desk key.
#pragma once

#include "screen/menu.h"

#include <cstdint>
#include <string>
#include <vector>

// One line of the command file, or a built-in entry.
struct command_entry {
    std::string name;       // menu text; '&' marks the hot letter
    std::string command;    // command line; empty: the command interpreter
    char level = '0';       // security level digit needed to see the entry
    std::string directory;  // where the command runs; empty: the current directory
    char mode = 0;          // C/W wait in the command window, X/Y in a terminal, else no wait
    std::string text;       // the item's prompt line
    command_entry* next = nullptr;
};

// The entries in file order; they exist while the hot-key menu runs.
extern command_entry* cmd_head;
extern command_entry* cmd_tail;
extern int16_t cmd_count;

// Whether the hot-key menu first offers the type-ahead prompt (on once the system settings
// are read).
extern int hotkey_prompt_option;

// The key dispatcher's commands (each returns 0 unless stated).
int shell_menu();  // 1 when an entry was run
int run_shortcut_menu();
int run_favourites();
int run_qtool();
int mail_desk_cmd();

// Puts the commands above into the screen library's shell services.
void hotkeys_install();

// The pieces of the hot-key menu.
void load_command_file();
// Adds an entry from its name and the rest of its line (fields split at `separator`); entries
// above the user's security level are left out.
void add_command_entry(const std::string& name, const std::string& rest, char separator);
// Splits one line of the command file at its separator and adds the entry.
void add_command_line(const std::string& line);
void free_command_entries();
// The type-ahead prompt: the chosen entry's index, -1 to show the menu (F2), or the entry count
// (nothing to run).
int hot_key_prompt();
int run_shell_command(const std::string& command, const std::string& directory, char mode);
int run_command_entry(int index);
// The hot-key menu's items over the entries: columns of 20 rows, `column_width` (W) apart,
// each name padded to W - 1; entries whose column would start beyond 80 - W are left out.
struct hotkey_menu {
    int column_width = 15;
    std::vector<std::string> labels;
    std::vector<menu_item> items;  // their labels point into `labels`
    hotkey_menu() = default;
    hotkey_menu(const hotkey_menu&) = delete;
    hotkey_menu(hotkey_menu&&) = default;
};
hotkey_menu hotkey_layout();
// A name as the menu shows it: '&' markers dropped ("&&" is one '&').
std::string hotkey_name_text(const std::string& name);
// The command interpreter: $SHELL, else "/bin/sh".
std::string command_interpreter();
