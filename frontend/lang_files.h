// Language files: the LANGPROG and LANG files through which the compiler replaces translatable
// texts by their translations while it compiles (active when TVXLANGDIR and TVXLANGUAGE are set).
#pragma once

// 1 when language conversion is active, 0 when TVXLANGDIR or TVXLANGUAGE is missing or empty,
// -1 on failure.
int open_lang_files();
// Closes both files; conversion becomes inactive.
void close_lang_files();
// Enters the program being compiled into LANGPROG and makes its id current.
void add_lang_program(const char* system_name, const char* source_name);
