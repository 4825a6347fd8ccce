// Key codes and the key dispatcher. Every input reaches a program as a signed 16-bit code;
// command keys are performed at once by key_command wherever the program waits.
#pragma once

enum : int {
    KEY_ENTER = 0,
    KEY_BS = 8,
    KEY_TAB = 9,
    KEY_INSERT = 3,
    KEY_DELETE = 4,
    KEY_SHIFT_DELETE = 5,
    KEY_HOME = -1,       // Escape, Home, Ctrl-Break
    KEY_PAGEUP = -2,
    KEY_END = -3,        // accept all; -4 unless the window allows a cancel
    KEY_PAGEDOWN = -4,
    KEY_HELP_SHIFT = -5, // F2, Shift-F1
    KEY_HOTKEY = -6,     // F3: shell command window
    KEY_UP = -7,
    KEY_DOWN = -8,
    KEY_RIGHT = -9,
    KEY_LEFT = -10,
    KEY_PRINT = -11,     // F5: report manager
    KEY_PRINTSCR = -12,  // helper program
    KEY_STATUS = -14,    // F9: program information
    KEY_HELP = -15,      // F1
    KEY_FIND = -16,      // the grid navigator's Find
    KEY_MAIL = -18,      // F12
    KEY_FOCUS_MOVED = -19,
    KEY_MOUSE_POS = -20,
    KEY_TIMEOUT = -21,
    KEY_TEXT_DBLCLICK = -23,
    KEY_BACKTAB = -25,   // Shift-Tab
    KEY_BUTTON = -26,
    KEY_EXITALL = -27,   // F8: leave every screen
    KEY_INTERRUPTED = -28,
    KEY_WHEEL = -29,
    KEY_HELP_CTRL = -30, // Ctrl-F1
    KEY_CUSTOMISE = -31, // F7
    KEY_CORRECT_CLICK = -32,  // a grid cell clicked while Correct is enabled
    KEY_MENU = -33,      // F11
    KEY_GRID_SORT = -34, // the grid's column menu: sort, filter, aggregates
    KEY_GRID_FILTER = -35,
    KEY_CLEAR = -36,     // on a data grid: Go To Start
    KEY_GO_START = -36,
    KEY_VK18 = -37,      // on a data grid: Go To End
    KEY_GO_END = -37,
    KEY_EXPORT = -38,    // "&Export Columns"
    KEY_AREA_CLICK = -39,     // a click on a review row or grid cell
    KEY_AREA_DBLCLICK = -40,
    KEY_NO_MACRO = -41,
    KEY_FAV = -42,       // F10
    KEY_GRID_AGGREGATES = -43,
    KEY_QUICK_LINKS = -44,
    KEY_QUICK_LINKS_ADMIN = -45,
    KEY_HIGHLIGHT = -46,
    KEY_GRID_REPORT = -47,     // "Data Grid &Report"
    KEY_CUSTOM_PROCESS = -48,  // "&Custom Process"
    KEY_FKEY_BASE = 0x8000,  // 0x8000 + n: function key Fn passed to the program
};

// Performs a command key: 0 when it was handled (the caller drops it and keeps waiting),
// otherwise the code for the caller: the code itself for keys that are not commands, -1 for
// EXITALL, the help code when the help routine gave the key back.
int key_command(int code);

// The command keys that only the program can perform, installed by each program at start
// (key_commands_install). Until then, and for every member a program leaves null, such a key
// ends the program with the internal error "no key command". A help command answers below 0
// to give the key back to the caller; the others' answers are not used.
struct key_commands {
    int (*field_help)();           // -5: help for the current field
    int (*context_help)();         // -15: help for the current context
    int (*help_no_dictionary)();   // -30: help without the dictionary fallback
    int (*customise)();            // -31: the screen customiser
    int (*show_session)();         // -14: program information
    int (*quick_links)(int mode);  // -44 (mode 0), -45 (mode 1)
    int (*report_manager)();       // -11
};

// The key commands of a program that performs none of them: each does nothing and answers 0.
key_commands key_commands_none();

void key_commands_install(const key_commands& commands);

// The shell's own commands (shell_menu, run_qtool, ...) are in screen/shell.h.
