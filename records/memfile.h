// Memory files (file type M): keyed record files held inside the process, with a record cache
// that spills to a private work file and a B+tree index per key. They belong to one program
// level and vanish with it.
#pragma once

#include "files/io.h"

// The memory file driver (file type M), which records_init registers in the file type table.
int memfile_call(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
                 unsigned char* desc, int field_list);
// Its IO_READ on a handle of the level given, for the object layer, which has looked it up.
struct rec_level;
int memfile_read_in(rec_level* level, int flags, int handle, void* buffer, int length, int key_no);

// 1 when the current level holds a memory file of that name, else 0 (also without a level).
int memfile_exists(const char* name);

// Closes every instance of the current level; with erase set, every memory file of the level
// is erased as well (the end of a program level).
void memfile_close_all(int erase);
