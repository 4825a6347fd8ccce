// The development menu's program-wide state and its logic: options, modes, the environment
// table handed to children, the file list, the work list, the tool commands and the filing
// operations. The screens call these; the tests call them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Starting a child: replaceable so that tests can record what would be started.
// argv[0] is the program's path; env the whole environment; wait: wait for the end;
// quiet_stdout: standard output goes to /dev/null. Result: the exit code when waited for,
// 0 when started without waiting, -1 when the program could not be started.
struct dm_spawner {
    int (*start)(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool wait,
                 bool quiet_stdout);
};
extern dm_spawner dm_spawn;
int dm_spawn_real(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool wait,
                  bool quiet_stdout);

// Messages to the user: replaceable so that tests see them.
struct dm_messages {
    // A message box.
    void (*show)(const std::string& text);
    // A message on the status line (by default shown as show shows it).
    void (*status)(const std::string& text);
    // A yes/no question: 1 yes, 0 no, negative when the user backed out.
    int (*ask_yes_no)(const std::string& question, int default_yes);
    // The Add command's choice of what to generate; null starts the generator for a screen.
    int (*add_object)();
    // The full-screen window that hosts the editor of a source: false when it cannot be made
    // (null: no window).
    bool (*host_open)();
    void (*host_close)();
};
extern dm_messages dm_msg;

enum { DM_SLOTS = 4 };

// Permission bits of the user.
enum { PERM_SHELL = 1, PERM_QUERY = 2, PERM_4GL = 4 };

struct dm_state {
    char file_mode = 'S';
    std::string ext_slots[DM_SLOTS];
    int slot_flags[DM_SLOTS] = {};
    std::string source_dir, data_dir, global_dict, local_dict, path_list, editor, batch_queue, install_dir;
    bool editor_from_env = false;
    std::string current_name;
    int redraw = 0;
    bool reload = false;
    bool panel_dirty = false;
    std::vector<std::string> tool_argv;
    bool no_wait = false;
    bool started_for_queries = false;
    std::string work_file_name;
    std::string program_name;
    int perms = 0;
    int security = 0;
    std::vector<std::string> env;  // the environment table handed to every child
    // The browser's list and cursor.
    std::vector<std::string> file_list;
    int list_first = 0, list_row = 3, list_col = 15;
};
extern dm_state dm;

// Resets the state and fills the environment table from this process's environment.
void dm_reset();
// The settings from the environment (CWD, TVXQUEUE, TVXDICT, TVXUSRDICT, TVXPATH, EDIT).
void dm_read_environment();
// Parses the options (argv without the program name). 0 go on; otherwise the exit code the
// program ends with (255 for usage and a missing source directory).
int dm_parse_options(const std::vector<std::string>& args);
std::string dm_usage_text();
void dm_set_mode(char mode);
// Sets name=value in the environment table (and this process's environment).
void dm_set_env(const std::string& name, const std::string& value);
const char* dm_getenv(const std::string& name);
// Starts dm.tool_argv: 1 started (and, when waited for, ended with a status below 128), else 0.
int dm_run_tool(bool quiet_stdout = false);

// Browser.
bool dm_name_before(const std::string& a, const std::string& b);
void dm_sort_file_list();
int dm_load_directory();
void dm_position_on_name(bool fallback);
int dm_current_index();
int dm_page_count();
bool dm_next_page();
bool dm_prev_page();
void dm_cursor_down();
void dm_cursor_up();
void dm_cursor_right();
void dm_cursor_left();
// A click at a screen row and column on the list: 1 when the cursor moved to the entry there,
// 0 when no entry is there, -1 when the click is outside the list's area.
int dm_click_to_cursor(int row, int col);
void dm_enter_directory();
// The real name of the current entry's file with the extension ext (case-blind match on disk).
std::string dm_real_file(const std::string& ext);

// Work list.
enum {
    WE_NAME = 0, WE_NAME_LEN = 30,
    WE_SOURCE = 30, WE_DIR_LEN = 260,
    WE_DATA = 290, WE_GLOBAL = 550, WE_LOCAL = 810,
    WE_TYPE = 1070, WE_MARK = 1071,
    WE_SIZE = 1072, WORK_ENTRIES = 15, WORK_FILE_SIZE = WE_SIZE * WORK_ENTRIES
};
extern unsigned char work_list[WORK_ENTRIES][WE_SIZE];
void dm_clear_work_list();
int dm_load_work_file(const std::string& name);
int dm_save_work_file(const std::string& name);
void dm_remember_work_entry();
std::string dm_work_field(int entry, int offset);
int dm_work_count();
// Whether a file or directory of that path exists.
bool dm_exists(const std::string& path);
// Whether a typed name holds a folder separator ('/' or '\\').
bool dm_has_sep(const std::string& name);
// A directory without its trailing separator (the root stays as it is).
std::string dm_dir_without_sep(const std::string& dir);
// Writes all `size` bytes (again after a signal): false when a write fails or writes nothing.
bool dm_write_all(int fd, const void* buf, size_t size);

// Tool commands. Results as the command bar expects: 1 handled, 0 not available or refused.
int dm_spl_command(int code);
int dm_enq_command(int code);
int dm_opt_command(int code);
int dm_hlp_command(int code);
int dm_compile_file();
// Starts the program generator with the option on the current entry (the source directory
// on a directory entry): 1 when it ran.
int dm_run_builder_on(const char* option);
// Starts the program generator with the option alone: 1 when it ran.
int dm_run_builder(const char* option);
void dm_execute_file();
void dm_background(bool compile, bool debug);
int dm_dict_command();

// Filing.
// The files a typed name names; empty with *error set when refused.
std::vector<std::string> dm_named_files(const std::string& typed, bool first_slot_only, std::string* error);
bool dm_check_name_length(const std::string& path);
int dm_copy_file(const std::string& from, const std::string& to, bool message);
// The filing operations on a typed name: 1 done, 0 refused or failed (a message was shown).
int dm_delete_files(const std::string& typed);
int dm_copy_files(const std::string& from, const std::string& to);
int dm_rename_files(const std::string& from, const std::string& to);

// Other menu settings. 1 taken, 0 refused (a data directory that cannot be entered).
enum dm_setting { SET_DATA_DIR, SET_GLOBAL_DICT, SET_LOCAL_DICT, SET_PATH_LIST, SET_EDITOR };
int dm_apply_setting(dm_setting which, const std::string& value);
// Removes the entries marked 'd' and goes to the entry chosen (-1: none).
void dm_choose_work_entry(int chosen);
