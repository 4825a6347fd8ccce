// Record access on an object known only by its dictionary record descriptor, for a program that
// has no operations table of objects (the query runner). The operations are the object layer's:
// the same driver calls with the same waits while a record or file is locked; no audit log, no
// access counts and no scroll lists.
#pragma once

#include "files/io.h"

struct dict_object {
    const char* name = "";              // shown while waiting for a locked record
    unsigned char* descriptor = nullptr;  // the dictionary's record descriptor image
    const char* file_name = nullptr;
    void* keys = nullptr;               // key descriptions (file types "I" and "M")
    unsigned char* record = nullptr;    // the object's record buffer
    int record_size = 0;
    io_driver driver = nullptr;         // chosen from the file type when opened
    int handle = -1;                    // the driver's handle; -1 while closed
    bool current = false;               // a record was read or written and not deleted
};

// Opens the file of the given type, read only unless it is written. 0, or -1 with iserrno set
// (also for a type without a driver).
int dobj_open(dict_object& o, int file_type, bool writes);
// Closes the object when it is open.
void dobj_close(dict_object& o);
// Reads the record the navigation flags name (IOF_FIRST, IOF_NEXT, ..., with IOF_LOCK) under key
// number key into the record buffer. 0, or -1 with iserrno set (110 past the end).
int dobj_read(dict_object& o, int nav, int key);
// Positions at the first key at or after (after: beyond) the key value in the record buffer.
int dobj_position(dict_object& o, bool after, int key);
// Inserts the record buffer (key number 1 when none is given).
int dobj_write(dict_object& o, int key);
// Rewrites the current record from the record buffer; -1 with iserrno 112 without one.
int dobj_rewrite(dict_object& o, int key);
// Deletes the current record; -1 with iserrno 112 without one.
int dobj_delete(dict_object& o, int key);
// Saves the current record's position in pos_block, or makes the record saved there current
// again (read into the given buffer, the record buffer when null).
int dobj_save_position(dict_object& o, int key);
int dobj_restore_position(dict_object& o, int key, unsigned char* buffer);
