// The shell's menu bar, tool bar and accelerators, the same in every shell program. Most
// commands turn into a key for the running program, open a settings dialog or drive the
// browser view; each has an update rule that enables it while the program runs.
#pragma once

#include <functional>
#include <string>

class QDialog;
class QMainWindow;
class QMenuBar;
class QToolBar;
class qt_gui;
struct app_schemes;

enum : int {
    ID_FILE_NEW = 57600, ID_FILE_OPEN = 57601, ID_FILE_MRU = 57616, ID_EDIT_COPY = 57634, ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637, ID_EDIT_UNDO = 57643, ID_APP_ABOUT = 57664, ID_APP_EXIT = 57665,
    ID_VIEW_TOOLBAR = 59392, ID_VIEW_STATUS_BAR = 59393,
    ID_PRINT_REPORTS = 102, ID_SESSION_INFO = 32771, ID_HOT_KEY_MENU = 32772, ID_CANCEL = 32773, ID_FINISH = 32774,
    ID_NEXT_ITEM = 32776, ID_PREV_ITEM = 32777, ID_ENTER = 32778, ID_SEARCH = 32781, ID_HELP = 32782,
    ID_SHORTCUT_MENU = 32789, ID_VIEW_RESET = 32790, ID_VIEW_SAVE = 32795, ID_VIEW_DEFAULT = 32796,
    ID_VIEW_DELETE = 32797, ID_VIEW_SET_INITIAL = 32799, ID_EXPORT_COLUMNS = 32808, ID_VIEW_MENU = 32816,
    ID_VIEW_LOAD_1 = 32817, ID_VIEW_LOAD_8 = 32824, ID_GO_START = 32825, ID_GO_END = 32826,
    ID_HOST_1 = 32828, ID_HOST_2 = 32829, ID_HOST_3 = 32830, ID_HOST_4 = 32831, ID_HOST_5 = 32836,
    ID_COLOUR_DEFAULT = 32837, ID_FONT_VARIABLE = 32839, ID_FONT_FIXED = 32840, ID_ENVIRONMENT = 32841,
    ID_CALCULATOR = 32842, ID_MACROS = 32843, ID_HOST_6 = 32844, ID_GENERAL = 32845, ID_COLOUR_COMPANY = 32846,
    ID_COLOUR_RESTORE = 32848, ID_FAVOURITES = 32849, ID_MANUALS = 32850, ID_WEB_SUPPORT = 32851,
    ID_HOME_PAGE = 32852, ID_COPY_FIELD = 32853, ID_BROWSER_HOME = 32854, ID_BROWSER_BACK = 32855,
    ID_BROWSER_REFRESH = 32856, ID_BROWSER_STOP = 32857, ID_BROWSER_FORWARD = 32858, ID_SHOW_BROWSER = 32859,
    ID_SHOW_APPS = 32860, ID_QUICK_LINKS_ADMIN = 32862, ID_QUICK_LINKS = 32864, ID_NEW_SESSION = 32866,
    ID_GRID_REPORT = 32870, ID_CUSTOM_PROCESS = 32871,
};

// What the update rules read, gathered from the running program.
struct cmd_state {
    unsigned input_mode = 0;        // bit 1 buttons can be clicked, bit 2 field entry
    bool input_window = false;      // there is a current input window
    unsigned window_flags = 0;      // its flags
    bool has_terminal = false;      // it has a terminal window
    bool terminal_hidden = false;
    bool has_grid = false;          // its terminal holds a data grid
    bool settings_name = false;     // it has a settings name
    bool view_name = false;         // a named view is current
    bool saved_layout = false;      // its settings key has "DataGrid" or "WindowSize"
    bool edit_taking_input = false;
    bool full_menus = true;
    bool default_colours = true;
    bool main_frame = true;
    bool prog_title = false;        // the program title is not empty
    bool browser = false;           // the browser view exists
    bool browser_window = false;    // and has its window
    bool browser_hidden = true;
    int terminals = 0;              // terminal windows on screen
    bool apps_hidden = false;       // the application windows are behind the browser
};

// Whether the command is enabled in that state; commands without an update rule (About, the
// platform's own) are always enabled.
bool cmd_enabled(int id, const cmd_state& state);
// The state of the running program.
cmd_state cmd_state_now();
// Carries out a command; false when the shell has no such command.
bool cmd_run(int id);

// Settings of the running program that the rules read (set by the application object).
extern int full_menus;
extern std::string prog_title;
// Set by the Hot Key Menu command: the hot-key menu was asked for from the menu bar.
extern int hotkey_from_menu_bar;

// The three web addresses of the Help menu.
extern const char* const SUPPORT_ADDRESS;
extern const char* const HOME_ADDRESS;
extern const char* const EDITION_ADDRESS;
// Opens a web address with the desktop's opener (tests put another in).
extern std::function<void(const std::string&)> open_address;
// Asks OK or Cancel with a warning icon; true for OK (tests put another in).
extern std::function<bool(const char* caption, const char* text)> confirm_box;

// Dialogs and saved-view operations that other parts of the shell provide. Until they are put
// in, each ends the program with an internal error.
struct shell_dialog_calls {
    int (*colour_dialog)(int default_mode);  // 1 OK, 1102 applied, else cancelled
    void (*font_dialog)(int fixed);
    void (*environment_dialog)();
    void (*general_dialog)();
    void (*macro_dialog)();
    void (*calculator_dialog)();
    void (*view_reset)(void* terminal);
    void (*view_save)(void* terminal);
    void (*view_default)(void* terminal);
    void (*view_set_initial)(void* terminal);
    void (*view_delete)(void* terminal);
    void (*view_load)(void* terminal, int number);
};
extern shell_dialog_calls shell_dialogs;

// The About box (the caller runs it).
QDialog* make_about_dialog();

// Puts the menu bar, the tool bar and the accelerators on the main frame of the back end and
// remembers the colour schemes that the colour commands change.
void menu_cmds_attach(qt_gui* gui, app_schemes* schemes);
void menu_cmds_detach();
// The program title that the rules read follows the main frame's (call again after the frame's
// title handler was replaced: it runs after this one).
void menu_cmds_follow_title(qt_gui* gui);
// The command of a menu bar or tool bar action (its data), 0 for none.
int action_command(const class QAction* action);
// The menu of the menu-tree document, shown while a tree exists, and the main frame's own
// menu, shown while none does; in the bare frame mode neither is shown.
QMenuBar* shell_menu_bar();
QMenuBar* shell_frame_menu_bar();
QToolBar* shell_tool_bar();
// Shows the menu that fits: after a tree was made or removed, or the frame mode changed.
void frame_menu_update();
// The bare frame mode (full 0: an empty menu and no system menu; the whole frame goes while
// the window is maximised) and the full frame. Applies the window's style again even when
// the mode stays.
void frame_set_mode(int full);
// Asks for a document to open (empty: cancelled; tests put another in).
extern std::function<std::string()> choose_document;
// Enables and disables the actions of the bars by the update rules.
void update_commands();
// The same once the events now pending are handled: the input window, its flags or the kind of
// input it waits for changed.
void commands_changed();
