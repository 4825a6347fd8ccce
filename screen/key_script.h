// Key scripts: a small text format of key names, typed texts and waits that the recording back
// end plays as if a user sat at the keyboard, so that interactive programs run without a
// display. Items are separated by blanks and line ends; '#' starts a comment to the line end.
//   "text"              the characters typed one by one (\" and \\ inside)
//   Enter Esc Tab Backspace Up Down Left Right Home End PgUp PgDn Insert Delete F1 .. F24
//                       key names (case-blind), optionally prefixed Shift+ and Ctrl+
//   BackTab             Shift+Tab
//   wait N              N seconds pass on the run's clock before the next input
//   code N              key code N put straight into the key queue
//   mouse N R C         mouse code N (a click -20, a double click -23, ...) at character row R
//                       and column C (the mouse registers the program reads)
//   sort "Heading" [descending]
//                       the column menu of the data-grid column headed so: a new sort order
//   filter "Heading" COMPARISON "values"
//                       the same column's filter: COMPARISON is = < > <= >= in between like
//                       contains, each negated by a leading '!', or none (no values) to remove it
#pragma once

#include <string>

class gui_recorder;

// Appends the script's inputs to the recorder; false with the reason in `error` (line number
// and item) when an item is not understood (nothing is appended then).
bool key_script_parse(const char* text, gui_recorder& recorder, std::string* error);

// The run's clock for scripted waits: the real clock plus every scripted wait so far.
// key_script_clock_install sets it as the run's clock; key_script_wait_seconds moves it on.
void key_script_clock_install();
void key_script_wait_seconds(int seconds);

// The setting kept for tests: when TVXKEYSCRIPT names a key script, a recording back end playing
// it becomes the GUI (the waits of the script move the run's clock on), and when TVXKEYLOG names
// a file every call the back end records is written there, one line each; with TVXKEYLOGFLAGS
// set (not empty) as well, each shown object's line carries its flags. 1 when installed,
// 0 without the setting; -1 when the script cannot be read or understood (`error` says why).
int key_script_from_env(std::string* error);
// True once key_script_from_env has installed a script's back end: the run has no display.
bool key_script_playing();
