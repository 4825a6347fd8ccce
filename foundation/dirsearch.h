// Directory search: the names of a directory that pass a name filter (foundation/text_compare.h).
// One search is active at a time; the engine parks it across program calls.
#pragma once

// Starts a search of the directory (null or empty: ".") with the filter (null: every name);
// ends any search in progress. 0, or -1 when the directory cannot be listed.
int dir_search_begin(const char* directory, const char* filter);

// The next name that passes the filter (static buffer), or null at the end (the search ends).
// Hidden entries (names starting with '.') are skipped; directories are returned like files.
const char* dir_search_read();

// Ends the active search.
void dir_search_close();

// Parks the active search: its handle, or -1 when none is active.
int dir_search_save();

// Makes a parked search active again (ending the one in progress).
void dir_search_restore(const char* filter, int handle);
