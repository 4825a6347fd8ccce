// The help keys and the session-information window of a running program. Help is a cycle: the
// field's help line on the status line, then its documentation from the data dictionary in a
// window (or the help file named there), then the application's manual.
#pragma once

#include <cstdint>

struct scr_window;

// Field entry: the field (its field record) gets the cursor with this help line.
void help_field_entered(const char* line, uint32_t field);
// A MESSAGE or ACKNOWLEDGE was shown: the next help request starts the cycle again.
void help_message_shown();

// The help keys (HELP -5, the second help key -30, the GUI help command -15): 0 when handled,
// -1 when left to the debugger.
int show_help(int key);
// Makes the last help line shown and the remembered help field current again.
void help_rearm();
// Shows the current help field's documentation: 1 when something was shown.
int field_help_window();
// The dictionary name to try when the path does not open.
const char* dict_env_name(const char* path);
// Opens the application's manual: 1 when opened.
int manual_help();

// Forgets the help line pending for the next help request (the debugger reads a command).
void drop_pending_help();
// The session-information window (the key dispatcher's session key).
void session_window();
// Prints the parameters of the first program level at the window's cursor.
void params_line(scr_window* window);
