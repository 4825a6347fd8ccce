// Start-up configuration: the site file "environs" and the locale variables.
#pragma once

// install_root, then locale_from_env: the first thing every program's main routine runs.
void locale_init();

// environs_read, then TVXDECPT, TVXCURRENCY, TVXDATEFMT, TVXYEAROFFSET, TVXMONTHS, TVXWEEKDAYS
// and TVXTIMEOUT into the locale state (foundation/locale.h).
void locale_from_env();

// Puts the NAME=value settings of the network lib directory's "environs" into the process
// environment; variables already set (even to an empty value) keep their value.
void environs_read();

// Parses one site-file line into name and value; false for comments and malformed lines.
bool environs_parse_line(const char* line, char* name, int name_size, char* value, int value_size);
