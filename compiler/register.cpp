// Registration of a compiled program in the dictionaries' program tables (-p), and the
// reduction of the objects' flags to the bits a stored table keeps.
#include <cstdio>
#include <cstring>

#include "compiler/driver.h"
#include "format/op_layout.h"
#include "files/dict.h"
#include "foundation/error_text.h"
#include "compiler/writer.h"
#include "format/bigendian.h"
#include "frontend/areas.h"
#include "screen/msg.h"

namespace {

// Records in the dictionaries which objects a program uses and how. For each dictionary in turn,
// register_program gets the program's id from program_id, deletes its old usage records and writes
// new ones from the object chain. usage_flags reads access bits that reduce_object_flags may
// strip, so the reduction comes last. A failure ends the work on the remaining dictionaries, but
// the flags are still reduced.
constexpr int PR_NAME = 0, PR_NAME_SIZE = 10, PR_SYSTEM = 10, PR_SYSTEM_SIZE = 14, PR_ID = 24, PR_SIZE = 26;
// Writes no terminator or padding, so the caller must clear the record first. A name of 12
// characters in a field of 10 keeps its first 10.
void put_padded(unsigned char* dst, const char* src, size_t size) {
    size_t n = std::strlen(src);
    std::memcpy(dst, src, n < size ? n : size);
}

constexpr int PO_PROG = 0, PO_OBJECT = 2, PO_FLAGS = 4, PO_SIZE = 6;

void reduce_object_flags() {
    unsigned char* base = op_area();
    for (uint32_t obj = get_be24(base + OPH_OBJECTS); obj; obj = get_be24(base + obj + OBJ_NEXT)) {
        unsigned char* o = base + obj;
        put_be16(o + OBJ_FLAGS, static_cast<uint16_t>(get_be16(o + OBJ_FLAGS) & OBJF_STORED));
    }
}

// An object that is written and read with lock gives 4 | 2 = 6.
int usage_flags(int access) {
    int f = 0;
    if (access & OBJF_WRITTEN) f |= 4;
    if (access & OBJF_UPDATED) f |= 8;
    if (access & OBJF_DELETED) f |= 0x10;
    if (access & OBJF_READ_LOCK) f |= 2;
    if (access & OBJF_LOCKED) f |= 1;
    return f;
}

// The program's entry in a dictionary's program table: its id, or -1 after the error message.
int program_id(int dict, const char* name) {
    // The table's first key is the system name with the program name.
    unsigned char rec[PR_SIZE] = {};
    put_padded(rec + PR_NAME, name, PR_NAME_SIZE);
    put_padded(rec + PR_SYSTEM, copts.system_name.c_str(), PR_SYSTEM_SIZE);
    if (dict_prog_rel_read(dict, rec, 1) >= 0) return static_cast<uint16_t>(get_be16(rec + PR_ID));
    unsigned char first[PR_SIZE] = {};
    int id = 0x7FFE;
    // New ids run downward: if the record found first on key 2 has id 0x7FFD, the next candidate
    // is 0x7FFC. Without such a record the start is 0x7FFE.
    if (dict_prog_rel_start(dict, first, 2) >= 0 && dict_prog_rel_next(dict, first, 2) >= 0)
        id = static_cast<uint16_t>(get_be16(first + PR_ID)) - 1;
    // Built afresh, so nothing left by the failed read gets into the new record.
    std::memset(rec, 0, sizeof rec);
    put_padded(rec + PR_NAME, name, PR_NAME_SIZE);
    put_padded(rec + PR_SYSTEM, copts.system_name.c_str(), PR_SYSTEM_SIZE);
    for (int attempt = 0; attempt < 6; ++attempt, --id) {
        put_be16(rec + PR_ID, static_cast<uint16_t>(id));
        if (dict_prog_rel_write(dict, rec, 1) == 0) return id;
    }
    msg_printf("Can't insert PR rec into '%s'", dict_path(dict));
    return -1;
}

}  // namespace

void register_program() {
    if (copts.no_dict) return;
    if (!copts.has_system_name) {
        reduce_object_flags();
        return;
    }
    char name[COMPILE_NAME_SIZE];
    const char* base = cnames.source;
    for (const char* p = cnames.source; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    std::snprintf(name, sizeof name, "%s", base);
    // Only the last extension goes: src/menu.old.prg gives menu.old.
    if (char* dot = std::strrchr(name, '.')) *dot = 0;
    name[PR_NAME_SIZE] = 0;

    unsigned char* area = op_area();
    for (int dict = 0; dict < dict_count(); ++dict) {
        int id = program_id(dict, name);
        if (id < 0) break;
        unsigned char po[PO_SIZE] = {};
        put_be16(po + PO_PROG, static_cast<uint16_t>(id));
        // Old records go first, so objects the program no longer uses disappear. The scan stops at
        // the first record of another program.
        if (dict_prog_obj_start(dict, po, 1) >= 0) {
            while (dict_prog_obj_next(dict, po, 1) >= 0 && static_cast<uint16_t>(get_be16(po + PO_PROG)) == id)
                dict_prog_obj_delete(dict, po, 1);
        }
        bool failed = false;
        for (uint32_t obj = get_be24(area + OPH_OBJECTS); obj && !failed; obj = get_be24(area + obj + OBJ_NEXT)) {
            unsigned char* o = area + obj;
            if (get_be16(o + OBJ_DICT) != dict) continue;
            int flags = usage_flags(get_be16(o + OBJ_FLAGS));
            std::memset(po, 0, sizeof po);
            put_be16(po + PO_PROG, static_cast<uint16_t>(id));
            put_be16(po + PO_OBJECT, static_cast<uint16_t>(get_be16(o + OBJ_DICT_ID)));
            int err;
            // A record can exist already when two chain entries name the same object. Their flags
            // are merged: 4 and then 8 give 12.
            if (dict_prog_obj_read(dict, po, 1) < 0) {
                put_be16(po + PO_FLAGS, static_cast<uint16_t>(flags));
                err = dict_prog_obj_write(dict, po, 1);
            } else {
                put_be16(po + PO_FLAGS, static_cast<uint16_t>(get_be16(po + PO_FLAGS) | flags));
                err = dict_prog_obj_rewrite(dict, po, 1);
            }
            if (err) {
                msg_printf("Error writing PO entry in '%s' (%s)", dict_path(dict), file_error_report(err));
                failed = true;
            }
        }
        if (failed) break;
    }
    reduce_object_flags();
}
