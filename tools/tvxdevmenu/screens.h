// The development menu's screens: the browser with its command bar, the Jump and Select
// dialogs, the group marks, the Filing and Other menus, the work-list window and the dialog
// fields they read their answers through.
#pragma once

#include <string>

#include "tools/tvxdevmenu/devmenu.h"

struct scr_window;

struct dm_field_state {
    std::string answer;         // the accepted text of the last field
    bool accept_rest = false;   // following fields take their defaults without asking
    bool retry = false;         // an error was shown: the field is asked without its default
    std::string file_default;   // the file field's default and its place in the file list
    int file_position = 0;
};
extern dm_field_state dm_fields;

// Results: the answer's length, -1 Escape, -2 PgUp, -7 back (Up or Left).
int dm_ask_text(scr_window* w, int row, int col, int width, const std::string& def);
int dm_ask_text_opt(scr_window* w, int row, int col, int width, const std::string& def);
int dm_ask_file(scr_window* w, int row, int col, int width);
int dm_ask_yes_no(scr_window* w, int row, int col, int def);
void dm_step_file_default(int step);

// A window of the menu's screens: null when it cannot be made, which the status line says.
scr_window* dm_window(int rows, int cols, int row, int col);

// The browser's window: the default window when not set.
extern scr_window* dm_browser_window;
// Runs the browser until Escape.
void dm_file_browser();
void dm_jump_dialog();
void dm_select_extension();
void dm_toggle_group_mark();
void dm_clear_group_marks();
bool dm_is_group_marked(const std::string& name);
void dm_apply_to_group(int code);
void dm_filing_menu();
void dm_other_menu();
void dm_work_file_list();
// The Add command's dialog: 1 once the generator was started, 0 when left.
int dm_add_object_menu();
// The out-of-date question of the execute command on the screen.
int dm_screen_out_of_date(const std::string& question, int default_yes);
