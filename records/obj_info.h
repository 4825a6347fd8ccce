// Run-time state of one program object (a file, database table or memory file) and the bits of
// its state word, as the object layer keeps them. One obj_info per object of a program level,
// indexed by the object's number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "files/desc.h"
#include "files/pos_block.h"

struct file_type_entry;

struct scroll_list;

enum : uint32_t {
    OST_EXCLUSIVE = 0x00000001,
    OST_READ_ONLY = 0x00000002,
    OST_LOCAL = 0x00000004,       // the name began with ':'; never on a file server
    OST_TEMPORARY = 0x00000008,   // erased at the final close or when renamed
    OST_OPEN_MODE = 0x0000000F,
    // The read-direction group: what happened to the object since the group was last cleared.
    // A rewrite, an insert or a delete each has a bit of its own, so that a screen can tell a
    // row added from a row removed.
    OST_DIR_REWRITE = 0x00000100, // read-direction group: rewrite
    OST_DIR_INSERT = 0x00000200,  // read-direction group: insert
    OST_DIR_DELETE = 0x00000400,  // read-direction group: delete
    OST_DIR_PREV = 0x00000800,    // read-direction group: previous read
    OST_DIR_NEXT = 0x00001000,    // read-direction group: next read
    OST_DIR_GROUP = 0x00001F00,
    OST_DIR_BOTH = 0x00001800,
    OST_BEFORE_NEXT = 0x00004000,  // no current record; before what a next read returns
    OST_AFTER_PREV = 0x00008000,   // no current record; after what a previous read returns
    OST_NO_CURRENT = 0x0000C000,
    OST_HELD = 0x00010000,
    OST_IN_TXN = 0x00040000,
    OST_BACKWARD = 0x00080000,
    OST_DB_INSERTED = 0x00100000,  // a database insert left no current record
    OST_REWRITTEN = 0x00200000,
    OST_DB_LOCAL = 0x00400000,     // database object on this process's own connection
    OST_SCROLL_STALE = 0x00800000,
    OST_OPENED = 0x02000000,
    OST_SELECT_KEEP = 0x04000000,
    OST_NO_VERSION = 0x08000000,   // file name used without the version character
    OST_SLOT = 0x70000000,         // file-server slot + 1
};

// lock_word values.
enum : uint16_t {
    LOCK_HELD = 0x0001,      // a record lock is held on the main handle
    LOCK_BITS = 0x0003,
    LOCK_EXCLUSIVE = 0x0004, // the file was opened exclusive
};

struct obj_info {
    int16_t cur_key = 1;         // key used on the main handle
    int16_t lookup_key = 0;      // key the lookup handle is positioned on
    int16_t handle = -1;         // main driver handle; -1 = closed
    int16_t lookup_handle = -1;  // read-only handle of LOOKUP; -1 = closed
    int16_t audit = 0;           // nonzero: reads and writes call the audit hooks
    uint32_t driving_select = 0; // select_desc offset of the SELECT that last positioned it
    std::string open_name;       // name given by OPEN at run time (empty = none)
    std::vector<uint32_t> map_fields;  // field map: fld_desc offsets, 0-ended when shorter
    std::vector<uint16_t> map_flags;   // list flags per entry; 2 = may be rewritten
    uint32_t map_list = 0;             // the field list the map was made from (0 when none)
    // What a read with map_list copies of the record: (offset, length) per field, worked out for
    // the object map_object on its first such read.
    std::vector<std::pair<int, int>> map_copies;
    const unsigned char* map_object = nullptr;
    scroll_list* scroll = nullptr;
    uint32_t stamp = 0;          // io_use_clock of the last access
    uint32_t synced_stamp = 0;   // stamp when a data grid over the object last had to re-synchronise
    uint32_t state = 0;
    uint32_t reads = 0, writes = 0, updates = 0, deletes = 0, starts = 0, gets = 0;
    std::vector<keydesc> keys;   // keydesc array, built on first need for database objects
    unsigned char saved_pos[PB_SIZE] = {};
    char kind = 0;               // letter whose driver serves the object; 0 = the descriptor's
    const file_type_entry* type = nullptr;  // the file type entry last chosen for kind (or null)
    uint16_t lock_word = 0;
    void* owned_buf = nullptr;   // freed (free()) when the file is closed
    // Quick Links of the object (the screen run time's): the search record of the last check
    // (empty before the first) and the link state: 1 links for the key, 0 none, -1 a link of
    // the whole table.
    std::vector<unsigned char> ql_search;
    int16_t ql_state = 0;
    // The copies that join_record makes for the object, as offsets in the level's data area,
    // worked out from the descriptors at its first join (the table is read-only): the table
    // they were worked out on, null before that.
    struct join_copy {
        std::ptrdiff_t to, from;
        int bytes;
    };
    std::vector<join_copy> joins;
    const unsigned char* joins_table = nullptr;
};

// The program level as the object layer sees it (kept by the engine).
struct rec_level;

// The state of an object of the current level.
obj_info* obj_state(const unsigned char* obj);

// Fields of an obj_desc (offsets in the current operations table).
const char* obj_name(const unsigned char* obj);
int obj_letter(const unsigned char* obj);
int obj_reclen(const unsigned char* obj);
// The object's file name (OPEN's name, else the descriptor's), environment references
// expanded, version character appended when printable. A static buffer.
const char* obj_file_name(const unsigned char* obj);
// The object's record buffer in the current level's data area.
unsigned char* obj_record(const unsigned char* obj);
// Both open-mode bits and the transaction bit: what an on-demand reopen is given.
inline int obj_open_mode(const obj_info* info) {
    return static_cast<int>(info->state & (OST_OPEN_MODE | OST_IN_TXN));
}
inline bool obj_has_current(const obj_info* info) { return (info->state & OST_NO_CURRENT) == 0; }
// Kind of the object: its own letter or the descriptor's.
int obj_kind(const unsigned char* obj, const obj_info* info);
