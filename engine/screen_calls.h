// What the engine core calls of the screen run time (screens, menus, field entry, display).
// The screen run time sits above the engine and installs these at start-up; until it has, each
// entry ends the program with an internal error.
#pragma once

#include <cstddef>
#include <cstdint>

// The trigger points of a procedure's customisation that the procedure runner fires.
enum : uint32_t { CUSTOM_SCREEN_EXIT = 0x40000, CUSTOM_SCREEN_LOAD = 0x80000 };

struct scr_window;
struct prog_ctx;

struct screen_run_time {
    // The level's parameters as " %d) %s" items, cut with " ..." to the width.
    void (*parameters_text)(const prog_ctx* level, char* out, int width);
    // A one-character input in the window; the number of characters entered.
    int (*ask_char)(scr_window* w, int row, int col, char* answer, const char* help);
    // Runs a chain of a screen; 0 at its end, -1 when field entry was left, or another offset.
    int (*enter_chain)(uint32_t proc, uint32_t chain, int mode);
    void (*apply_modes)(uint32_t proc, int flags, uint32_t modes);
    void (*paint_screen)(uint32_t proc, int flag);
    void (*paint_chain)(uint32_t proc, uint32_t chain);
    void (*paint_statement)(uint32_t proc, uint32_t item, int paint);
    // The CLEAR operation at op: the screen's data, rows, a rectangle or the window.
    void (*clear_op)(uint32_t op);
    void (*message)(uint32_t item, int mode);
    void (*message_text)(uint32_t item, char* buffer, size_t size);
    uint32_t (*acknowledge)(uint32_t op);
    // The runners by kind: SCREEN, MENU, PROCEDURE.
    int (*grid_procedure)(uint32_t proc, int flags, uint32_t arg);
    int (*menu_procedure)(uint32_t proc);
    int (*screen_procedure)(uint32_t proc);
    // RE-ENTER: how the field is entered again (0 plainly, 1 OPTIONAL, 2 AUTOMATIC).
    void (*enter_again)(int mode);
    // The BOX operation at op, and the picture display (position records, file-name chain).
    void (*box_op)(uint32_t op);
    void (*picture)(uint32_t from, uint32_t to, uint32_t chain, int background, int no_aspect, int absolute);
    // The help keys (HELP -5, the second help key -30, the GUI help command -15): 0 when
    // handled, -1 when the key is left to the debugger.
    int (*help)(int key);
    // The session-information window of the session key.
    void (*session_info)();
    // After a PROCEDURE whose statements the engine ran to their end itself (no screen, no
    // window of its own, a frame with modes): what the screen run time does at that end. Null
    // until installed, and then such procedures run through screen_procedure.
    void (*statements_ended)();
    // Screen customisation. Until the screen run time is installed a program has none: the
    // load and the release do nothing and no procedure has a list.
    void (*custom_loaded)();             // the current table's, after it was loaded
    void (*custom_released)(prog_ctx* table);
    void* (*custom_list_of)(const char* procedure_name);
    // The screen-load and screen-exit triggers of a list (point: CUSTOM_SCREEN_LOAD or _EXIT).
    int (*custom_trigger)(void* list, uint32_t point, const char* procedure_name);
    // The list's window entry: its rows and columns (0: not given) and its title (null: none).
    // Null until installed: no window is customised.
    void (*custom_window_of)(void* list, int* rows, int* cols, const char** title);
    // The REFRESH operation at op, in a frame with modes.
    void (*refresh_op)(uint32_t op);
    // REFRESH-QUICK-LINKS: the Quick Links check of the current row; 1 when it has links.
    int (*has_quick_links)();
};

// The entries in force. The screen run time sets the ones it serves.
extern screen_run_time screen_run;
