// Storage clauses of new tables and indexes, kept by the administrator in one text file per
// data directory: lib/storage_<directory>.ini.
#pragma once

// The clause for the object's data (index 0) or its n-th index (from 1), or null. The storage
// file is the one of the directory of the table's file path, for its data as for its indexes
// (also when they are made later, at the close of a bulk load). The text lives until the next
// call.
const char* storage_clause_for(const unsigned char* desc, const char* path, int index);

// The storage file's path for a table file path ("" when the path has none).
const char* storage_file_of(const char* path);

// The clause from the file for the object and index number (0 = data), or null (also for a
// negative index number). The text lives until the next call.
const char* storage_clause_read(const char* file, const char* object, int index);
