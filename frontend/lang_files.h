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
// The translation to use instead of the text (length -1: up to its end) of a kind letter, or the
// text itself; a text the files do not hold yet is added without a translation.
const char* insert_lang_text(const char* text, int length, char kind);
// Stores a translation of a text; 0 when stored, -1 otherwise.
int update_lang_text(const char* text, int length, const char* translation, int translation_length, char kind);
// The local flag: set by insert_lang_text when the text's translation is the current program's
// own; while it is set update_lang_text stores under the program's own number, else under the
// number common to all programs. A caller may set it (the painter's "local text" answer).
bool lang_local();
void lang_set_local(bool local);
// The current program's id (0 when conversion is inactive).
int lang_program_id();
