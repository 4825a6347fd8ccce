// Opening program objects: on demand or by OPEN, key descriptions, field maps, and the
// least-used rule that frees a file slot when the process runs out of handles.
#pragma once

#include <cstdint>

#include "records/obj_info.h"

// open_flags of open_object.
enum : int {
    OPEN_EXCLUSIVE = 0x0001,
    OPEN_READ_ONLY = 0x0002,
    OPEN_LOCAL = 0x0004,
    OPEN_TEMPORARY = 0x0008,
    OPEN_CREATE_MISSING = 0x0010,
    OPEN_CREATE = 0x0020,
    OPEN_PRIVATE = 0x0080,
    OPEN_INDEX_LATER = 0x0100,
    OPEN_LARGE_FETCH = 0x0200,
    OPEN_IN_TXN = 0x40000,
};

// Codes of the object layer's own refusals.
enum : int {
    ISE_RECORD_TOO_LONG = 132,   // a record longer than the work buffers
    ISE_DB_LOCKED = 113,         // the file server has locked the database
    ISE_IN_TXN_SET = 10005,      // reopening a database object inside the transaction
};

// Set while open failures of quiet opens must still be reported (a GET made for SERIAL or
// EXTRACT, a SELECT fetch).
extern int report_open_failures;

// Opens (or reopens) the object's file: 0 on success; with quiet set a failure returns -1
// without a report unless report_open_failures is set; otherwise failures go to io_error.
// name_chain: expression chain giving the file name (0 = none).
int open_object(unsigned char* obj, uint32_t name_chain, int open_flags, uint32_t field_list, int quiet, int on_demand);
// The OPEN statement: open_object with on_demand 0.
int do_open(unsigned char* obj, uint32_t name_chain, int open_flags, uint32_t field_list, int quiet);
// The two driver-level opens: the handle, or -1.
int open_existing(unsigned char* obj, uint32_t field_list, int open_flags, int no_index_check, int on_demand);
int open_create(unsigned char* obj, int open_flags);

// Builds the object's keydesc array (fatal on a key field that is not a member, no key, more
// than 16 keys); -1 with iserrno 102 for a key of more than 8 parts.
int load_key_desc(unsigned char* obj);
// Copies a field list (chain of {next, fld_desc, flags}) into the object's field map.
void set_field_map(obj_info* info, uint32_t field_list);
// 0 when the fields fit the map, -1 when one is missing, -2 (for_rewrite) when one may not be
// rewritten.
int check_field_list(const unsigned char* obj, const obj_info* info, uint32_t field_list, int for_rewrite);
// Copies the listed fields (or the whole record) from src to dest.
void copy_field_list(const unsigned char* obj, uint32_t field_list, unsigned char* dest, const unsigned char* src);
// The same for a caller that holds the object's state (obj_state(obj)).
void copy_field_list(const unsigned char* obj, obj_info* info, uint32_t field_list, unsigned char* dest,
                     const unsigned char* src);

// Closes the least recently used file of any level; 1 when something was closed, else 0.
int free_file_slot(int tries, int database);

// Opens the object quietly when closed, then returns driver op 12 with the selector.
int obj_dictinfo(unsigned char* obj, void* info_block, int key_no);
