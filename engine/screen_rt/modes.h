// The modes of a running screen: the run-time mode list built from the screen's compiled list,
// the mode bar that shows it, and the moves between modes.
#pragma once

#include <cstdint>
#include <string>

// One offered mode of a screen, in list order.
struct mode_node {
    mode_node* next = nullptr;
    uint32_t desc = 0;                 // the mode descriptor (custom modes: the "~-custom" one)
    double bar_row = 0, bar_col = 0;   // the button's place on the mode bar; row 0: not on the bar
    const char* name = nullptr;        // the mode's name
    const char* text = nullptr;        // the customised prompt, or null for the descriptor's
    const char* help = nullptr;        // the customised help text, or null for the descriptor's
    uint32_t button_id = 0;            // screen-object id of the mode's button
    uint16_t custom = 0;               // 1 for a custom mode
    uint16_t flags = 0;                // the mode flags (0x0001 added when customised to need a record)
};

// Mode flags of a mode descriptor (and of its node).
enum : uint16_t {
    MF_CURRENCY = 0x0001, MF_ENTRY = 0x0002, MF_CORRECT = 0x0004, MF_REMOVE = 0x0008, MF_FIND = 0x0010,
    MF_NEXT = 0x0020, MF_PREV = 0x0040, MF_NEXT_SCR = 0x0080, MF_PREV_SCR = 0x0100, MF_ALWAYS = 0x0200,
    MF_LOCK = 0x0400, MF_SHOW = 0x1000, MF_ONCE = 0x2000, MF_PROCESS = 0x4000, MF_DUPLICATE = 0x8000,
};

// Bits of the running screen's state word (proc_frame::flags) that the modes and the mode
// loop set or read.
enum : uint32_t {
    SCF_RUNNING = 0x0002,          // the screen runs its modes (DISPLAY rows map onto the review row)
    SCF_GRID_REFRESH = 0x0004,     // a refresh of the grid is pending
    SCF_PAGING = 0x0008,           // the review rows are being paged
    SCF_MODIFY_MODE = 0x0010,      // a modifying mode is offered
    SCF_FINDING = 0x0020,          // a Find is in progress and continues on the next pass
    SCF_HAS_FIND = 0x0400,         // the mode list has a Find mode
    SCF_FILTERS_ABANDONED = 0x1000,  // the column filters were abandoned
};

// Custom modes a screen customisation may add to a screen's modes.
constexpr int MAX_CUSTOM_MODES = 100;

// The current screen's mode list head and current mode (null when it has none).
mode_node* mode_list_head();
mode_node* current_mode();
void set_current_mode(mode_node* node);

// The run-time mode list of a screen from its compiled list (0: the screen's own): the head, or
// null when the screen offers no mode. The nodes belong to the current frame.
mode_node* load_screen_modes(uint32_t proc, uint32_t modes);
// Whether the screen offers the mode: 1 offer it, 0 do not, -1 offer it with its WHEN false now.
int mode_available(uint32_t proc, uint32_t desc);

// --- The mode bar ------------------------------------------------------------------------------

// The displayed length of a text with '&' hot-letter markers.
int menu_text_len(const char* text);
// Lays out and draws the mode bar of the screen; all_modes places the keyboard-driven modes too.
void draw_mode_bar(uint32_t proc, int all_modes);
// Greys the mode buttons: 0 each by its present state, above 0 all of them, below 0 hides them.
void set_mode_enables(int how);
// The current mode moves to the next / previous selectable mode, wrapping round the list.
void mode_next();
void mode_prev();
// The first mode in list order whose flags hold all the bits becomes current: 0, or -1 when
// there is none (with a beep unless quiet).
int mode_by_flags(int bits, int quiet);
// The mode with the hot letter becomes current: 1 when it is the only one, 0 when others share
// it, 0 with a beep when none has it.
int mode_by_letter(int c);
// A mouse click (key 0) picks the mode under the mouse (*picked 1 when one became current); a
// function key (0x8000 + n) runs the screen's option for it: 0, or the EXIT or BREAK code it reached.
int mode_pick(int key, int* picked);
// Whether the WHEN condition of a mode descriptor holds (true without one).
bool mode_when_true(uint32_t desc);
// 1 when the mode has no bar position, no button or a disabled button.
int mode_unselectable(const mode_node* node);
// The mode's text: its customised text, else its descriptor's prompt.
std::string mode_text(const mode_node* node);
// The mode's help text: its customised help, else its descriptor's.
std::string mode_help(const mode_node* node);
// Draws the mode's button: 0 plain, 1 highlighted (current), -1 pressed.
void mark_mode(const mode_node* node, int mark);

// --- The mode loop -----------------------------------------------------------------------------

// Runs a screen that has modes: the operation code that ended it (EXIT, BREAK, or where the AFTER
// section stopped), else 0. mode_op: a mode the caller asks for first (0 none).
int run_datagrid(uint32_t proc, int call_flags, uint32_t mode_op);
// Plans the screen's SELECT when the frame has none yet (in the order a grid sort asked for).
void plan_screen_select(uint32_t proc);
int screen_mode_loop(uint32_t proc, uint32_t mode_op, int first_time);
// Performs one mode: 0, or EXIT (61) or BREAK (20).
int perform_mode(uint32_t proc, uint32_t desc, int once, uint32_t clicked_field, int from_caller);
int run_mode_op(uint32_t proc, uint32_t mode_op, int call_flags);
