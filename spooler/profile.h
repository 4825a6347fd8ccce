// Profile files: each user's settings in section headers "[name]" and key lines "key=value";
// a common profile under the install root for users who have none of their own. All reads and
// writes go through one in-memory copy. Also the field splitter of comma-separated values.
#pragma once

#include <string>

// The section of the program's own keys: the last component of the path the spooler was
// started by ("tvxspooler" until the program sets it).
extern std::string spool_program_name;

// The per-user and the common profile: "<install root>/lib/talvex_<login>.ini" (the login name
// with every character that is not a letter, digit, '.', '-' or '_' made '_') and
// "<install root>/lib/talvex.ini".
std::string user_profile_file();
std::string common_profile_file();

// The value of the key in the section (or the default), cut to size - 1 characters, into the
// buffer; the length copied. Loads the copy when none is held (the per-user profile, else the
// common one). No section: frees the copy (unsaved changes are lost) and returns 0.
int ini_profile_path(const char* section, const char* key, const char* def, char* buffer, int size);

// Changes the copy (loading the per-user profile first when none is held): key and value set
// the key, a key without a value removes its line, a section without a key removes the
// section. No section: writes the copy to the per-user profile (temporary file and rename) and
// frees it; 1 when written, 0 when there was no copy or it could not be written.
int user_profile_put(const char* section, const char* key, const char* value);

// Field n (from 0) of a separated line into the buffer (at most size - 1 characters); quotes
// (single or double) hold separators and are not copied. The length; 0 = empty or missing.
int split_field(const char* text, char* buffer, int size, int separator, int n);
