// The user's general settings kept under "Software\TALVEX\Settings" of the current user's key
// store, read once at start-up: the calculator precision, the grid navigator, the copying of
// server programs and the keyboard macros. (The two screen fonts are read where the cell is
// measured, the colour scheme by the shell.)
#pragma once

extern const char* const settings_key;  // "Software\TALVEX\Settings"

extern int calc_precision;    // decimals the calculator shows, 0 to 99 (6 when never set)
extern bool grid_navigator;   // data grids and review areas get the navigator bar
extern bool copy_programs;    // server programs are copied to the local machine at start

// A setting's boolean: "true"/"yes" and "false"/"no" in any case, else a leading number
// (non-zero is true); anything else is false.
bool setting_bool(const char* text);
// Reads the settings above; keys and values that cannot be read leave the defaults.
void settings_from_registry();
