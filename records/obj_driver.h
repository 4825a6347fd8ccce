// Driver choice and file names of program objects.
#pragma once

#include "files/io.h"
#include "records/obj_info.h"

// The driver and descriptor that set_file_driver chose last.
extern io_driver cur_driver;
extern unsigned char* cur_obj_desc;
// set_file_driver's search of the file type table (the entry found is kept in info->type).
void choose_file_driver(unsigned char* obj, obj_info* info);
// Chooses the object's driver by its kind (the descriptor's letter when kind is 0) and makes the
// object the current descriptor. An unknown letter ends the program.
inline void set_file_driver(unsigned char* obj, obj_info* info) {
    // the entry chosen for the object last, while its kind is the same (its driver read again:
    // a driver may be registered later)
    if (info->type && info->type->letter == info->kind) {
        cur_obj_desc = obj;
        cur_driver = info->type->driver;
        return;
    }
    choose_file_driver(obj, info);
}
// Set by a driver whose keyed read (IO_READ without a direction) found no record and left the
// file where IO_POSITION with the same image and key puts it; obj_read_key clears it before the
// read and, when it is set after a miss, leaves out that positioning call. A driver that never
// sets it is positioned by the second call.
extern bool read_miss_positioned;
// Driver flag bits every call on the object carries (temporary, transaction, local or slot).
int obj_io_flags(const unsigned char* obj);
inline int obj_io_flags_of(const obj_info* info) {
    int flags = 0;
    if (info->state & OST_TEMPORARY) flags |= 0x1000;
    if (info->state & OST_IN_TXN) flags |= IOF_LOCKS;
    if (info->state & OST_LOCAL) flags |= IOF_LOCAL;
    else flags |= static_cast<int>(info->state & OST_SLOT);
    return flags;
}
// The path the driver opens: server-side path for a file-server name (slot bits set), the name
// without ':' for a local name (local bit set), else the name.
const char* resolve_obj_file(const unsigned char* obj);
// Marks a database object served by this process's own connection (state bit 0x00400000).
void set_rdbms_local(const unsigned char* obj, obj_info* info);
