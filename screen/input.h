// The blocking half of the screen library: text input into entry fields and grid cells, and
// the waits for one key, for a key or button, and for a check box or radio button. Every wait
// runs in one frame: refused in batch mode and during an interrupt or time-out, answered at once
// by an event the current screen accepts, the pending help shown, the input time-out armed
// around the wait, a pending status message cleared after it, and END (-3) turned into -4 when
// the window does not allow cancelling.
#pragma once

#include <cstdint>

struct scr_window;
struct scr_object;

// Waits in the window for a key or a button press (`id` names the default button).
int win_get_key(scr_window* window, int id);
// Arm and disarm the input time-out around a wait.
void input_timer_start();
void input_timer_stop();
// Ends an interrupt request (also the alarm callback of the EXITALL key).
int scr_clear_alarm(int unused = 0);

// Options of the text inputs (IN_ bits).
enum : int {
    IN_EDIT_1 = 0x1,       // passed to the edit control
    IN_SHOWN = 0x2,        // the text is already in the field
    IN_MANDATORY = 0x4,    // an empty entry shows "Data mandatory" and the input runs again
    IN_READ_BACK = 0x8,    // a result of 0 reads the control's text back as the result
    IN_NO_SELECT = 0x10,   // passed to the edit control: the text is not selected at the start
    IN_EDIT_20 = 0x20,     // passed to the edit control
};

// Edits a text in an entry field at row, column of the window (reals); the result is left in
// the buffer. The count of characters entered (positive), 0 for an empty entry, or the negative
// code of the key that ended the input (-1 escape, -3 or -4 accept, -21 time-out, ...).
int win_input_at(scr_window* window, uint32_t flags, double row, double col, char* buffer, int length, int options,
                 double lines, double width, int size_pct, int fg, int bg);
int win_input(scr_window* window, uint32_t flags, int row, int col, char* buffer, int length);
int win_input_ex(scr_window* window, uint32_t flags, int row, int col, char* buffer, int length, int options,
                 int lines, int width);
// Edits one row of a grid column in place; results as win_input_at.
int sobj_input(scr_object* object, int options, int row_index, char* buffer, int length);
// Edits the text of an existing entry field (up to 199 characters; length 0 or less: the
// buffer's own length).
int sobj_edit(scr_object* object, char* buffer, int length);
// Focuses the window's terminal window and waits for one key.
int win_activate(scr_window* window);
// Entry of the window's check box or radio button with that id (kind 12 or 13; 0 means 13);
// the ending key, or -1 when there is none.
int win_press_button(scr_window* window, uint32_t id, int kind);
// The code of the raised event that the current screen accepts (both masks are then cleared).
int input_event_code(scr_window* window);

// Inputs refused in batch mode or after a time-out; the 51st ends the program.
extern int16_t refused_inputs;
// Set when the input time-out fired during the current wait.
extern int input_timeout_fired;

// Returns the state of the input waits to that of a program's start (tests, re-initialisation).
void input_reset_state();
