// Temporary files and file copies.
#pragma once

#include <cstddef>

// The directory for temporary files: TEMP, else TMP, else "/tmp".
const char* temp_dir();

// A unique temporary name in the buffer (size 0 or below: any length fits).
// Kind 'M': "/mem/tmp<n>_" for the memory file driver. Kind 'I': a name in temp_dir() for a
// database table. Neither makes a file. Any other kind: a name in temp_dir(), made by creating
// the file exclusively (mode 0600), so the file exists, empty, on return; callers open it
// (truncating) or remove it.
// Returns 0, or -1 when no name could be made or it does not fit the buffer.
int temp_name(char* buf, int size, int kind);

// A unique name "<directory>/tv??????<suffix>" (directory null: temp_dir()). With create, made
// by creating the file exclusively (mode 0600); the file is left in place, empty. When the create
// fails for lack of file handles, free_one_file is asked to close one and the next name is tried
// (up to 1000 times). Without create, a name that no file has; nothing is made. Returns 0, or -1
// when no name could be made or it does not fit the buffer.
int temp_file_create(char* buf, int size, const char* directory, const char* suffix, int create);

// Copies a file onto a new destination (which must not exist): 0, or -1 with errno.
int file_copy(const char* source, const char* destination);
