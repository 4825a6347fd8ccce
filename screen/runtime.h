// What the run-time library uses of the engine's screen run time: state that the screen
// run time publishes, and a few of its routines, which the engine installs (engine_init); until
// then each routine ends the program with an internal error. The command hooks of the key
// dispatcher are declared in screen/keys.h.
#pragma once

#include <cstdint>

struct scr_window;
struct select_ctx;

// The field under validation: while a LOOKUP runs for an entered value, the field, its object
// (or null) and the value typed so far; cleared afterwards (fld null).
struct validating_field {
    const unsigned char* fld;  // the field's fld_desc
    const unsigned char* obj;  // its obj_desc, or null
    const char* value;         // the text typed so far
    int length;
    uint16_t size;             // its size word
};
extern validating_field field_under_validation;

// The help topic the help key shows (lock waits clear it).
extern const char* help_topic;

// Screen events: the mask the current screen accepts and the mask raised (EV_ bits), and the
// key code stored beside EV_KEY.
enum : uint16_t {
    EV_ACCEPT = 0x1, EV_ACCEPT2 = 0x2, EV_DOWN = 0x4, EV_UP = 0x8, EV_LEFT = 0x10, EV_RIGHT = 0x20,
    EV_MOUSE = 0x40, EV_BUTTON = 0x80, EV_BACKTAB = 0x100, EV_KEY = 0x200,
};
extern uint16_t events_accepted;
extern uint16_t events_raised;
extern int16_t event_key;

// The current screen record.
struct sort_column {
    const unsigned char* fld;  // null ends the list
    int ascending;
};
struct screen_record {
    select_ctx* select;         // null when the screen has no SELECT
    const sort_column* sort;    // user-chosen sort columns
    uint16_t flags;             // SR_ bits
    scr_window* window;
    const unsigned char* desc;  // the screen descriptor in the operations table
};
enum : uint16_t { SR_REFRESH_PENDING = 0x4 };
extern screen_record* current_screen;

// The data-grid screen's sort list (5 columns and a terminator) and filter count.
extern void* grid_sort_list[6];
extern int grid_filter_count;

// Published input state: the current button of the last button bar or pane set, and whether
// a key wait of the menus or button bars is active.
extern int current_button_index;
extern int input_active;

struct screen_rt_services {
    // Closes the Quick Links table file when it is open.
    void (*close_quick_links)();
    // Applies the current data grid's column filters to the current row: 0 passes, else rejected.
    int (*grid_filter_row)();
    // Runs the grid's SELECT again from the given row and shows the rows.
    void (*grid_reposition)(scr_window* grid, int row);
};
extern screen_rt_services screen_rt_calls;
void screen_rt_install(const screen_rt_services& services);
