// Component libraries: loading a library table into the calling level (once, with its
// "library-init"), looking a procedure up in its EXPORT list, checking both sides' parameters,
// and remembering what was found in the caller's screen-mapping slot.
#include "engine/libraries.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "format/bigendian.h"
#include "engine/loader.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/op_read.h"
#include "foundation/hooks.h"
#include "foundation/paths.h"
#include "foundation/value.h"

namespace {

// One asking table's link to a loaded library. It does not own the table: several references may
// share one, which stays on the level's list.
struct lib_ref {
    lib_ref* next = nullptr;
    uint32_t link = 0;        // LINK node in the asking table; 0: the same program further on
    prog_ctx* table = nullptr;
};

// Offsets count from the start of t's own table, so this also works while another table is
// current.
const char* name_in(const prog_ctx* t, uint32_t proc) {
    return reinterpret_cast<const char*>(t->ops + get_be24(t->ops + proc + PROC_NAME));
}

// Kind 0 marks a procedure that is only declared in that table, with no body to run there.
int kind_in(const prog_ctx* t, uint32_t proc) { return get_u16(t->ops + proc + PROC_FLAGS_A) & PROC_KIND_MASK; }

// Makes the library table current, loading it into the level when needed.
void load_component_lib(uint32_t link, int start, const char* proc_name) {
    prog_ctx* asking = current_level;
    lib_ref* best = nullptr;
    // Among the libraries already reached through this link, the one earliest on the path at or
    // after start wins: with indexes 0, 2 and 3 loaded and start 1, it is 2. A reference is listed
    // before its table is known, hence the null test.
    for (lib_ref* r = static_cast<lib_ref*>(asking->lib_refs); r; r = r->next) {
        if (r->link != link || !r->table || r->table->path_index < start) continue;
        if (!best || r->table->path_index < best->table->path_index) best = r;
    }
    if (best) {
        set_level(best->table);
        return;
    }
    lib_ref* ref = new (std::nothrow) lib_ref;
    if (!ref) fatal_error("Can't allocate shl structure (errno=%d)", errno);
    ref->link = link;
    ref->next = static_cast<lib_ref*>(asking->lib_refs);
    asking->lib_refs = ref;
    char name[260];
    if (link) {
        const char* text = reinterpret_cast<const char*>(asking->ops + get_be24(asking->ops + link + LINKN_TARGET));
        if (text[0] == '$') expand_path_vars(text, name, sizeof name);
        else std::snprintf(name, sizeof name, "%s", text);
        for (char* c = name; *c; ++c)
            if (*c == '\\') *c = '/';
        path_set_ext(name, ".op6", 260);
    } else {
        // Link 0 looks for the same library name again, further along the path, using the name
        // under which the asking table was itself requested.
        std::snprintf(name, 260, "%s", asking->requested);
    }
    char kept[260];
    std::snprintf(kept, sizeof kept, "%s", name);
    path_normalise(name);
    char found[260];
    int index = find_on_path(found, name, start);
    // This also ends the retry loop in do_external_procedure: once no further library is found on
    // the path, the program stops here.
    if (index < 0) fatal_msg("Can't find '%s' (containing '%s')", name, proc_name);
    prog_ctx* level = asking->level ? asking->level : asking;
    // Another table of the level may have loaded the same file already. Sharing it keeps one copy
    // of its data and avoids running "library-init" twice.
    for (prog_ctx* t = level->tables; t; t = t->next_table) {
        if (std::strcmp(t->table_path, found) == 0) {
            ref->table = t;
            set_level(t);
            return;
        }
    }
    prog_ctx* t = new (std::nothrow) prog_ctx;
    if (!t) fatal_error("Can't allocate shl prg structure (errno=%d)", errno);
    t->level = level;
    t->next_table = level->tables;
    level->tables = t;
    ref->table = t;
    // The new table must be current before load_program, which is not told which table to fill.
    set_level(t);
    if (load_program(found, 0, 0) != 0) tidy_up(-1);
    // Both values are set before "library-init" runs, because a search for the next definition
    // made from this table starts from them.
    t->path_index = static_cast<int16_t>(index);
    std::snprintf(t->requested, sizeof t->requested, "%s", kept);
    for (uint32_t p = get_be24(t->ops + OPH_PROCS); p; p = get_be24(t->ops + p + PROC_NEXT)) {
        if (std::strcmp(name_in(t, p), "library-init") == 0) {
            if (kind_in(t, p) != 0) run_procedure(p, 0, 0, 0, 0, 0, nullptr);
            // The init procedure may leave another table current, and the caller takes the library
            // from current_level.
            set_level(t);
            break;
        }
    }
}

bool numeric(const unsigned char* f) { return fld_is_number(get_u16(f + FD_SIZEWORD)); }

// 0 when the lists agree.
int check_param_list(int which, const prog_ctx* lib, uint32_t lib_proc, const prog_ctx* caller, uint32_t caller_proc) {
    int at_pos = which ? PROC_PARAMS : PROC_RETURNS;
    uint32_t l = get_be24(lib->ops + lib_proc + at_pos), c = get_be24(caller->ops + caller_proc + at_pos);
    bool declared = kind_in(caller, caller_proc) == 0;
    for (; c; c = get_be24(caller->ops + c + PARAM_NEXT), l = get_be24(lib->ops + l + PARAM_NEXT)) {
        if (!l) return -1;
        const unsigned char* lf = lib->ops + get_be24(lib->ops + l + PARAM_FIELD);
        bool cnum;
        int cocc;
        uint32_t cf = get_be24(caller->ops + c + PARAM_FIELD);
        // A procedure that is only declared has no fields to inspect: a nonzero field entry just
        // means numeric, and an occurrence count of 0 means 1.
        if (declared) {
            cnum = cf != 0;
            cocc = static_cast<int>(get_be24(caller->ops + c + PARAM_OCCURS));
            if (!cocc) cocc = 1;
        } else {
            cnum = numeric(caller->ops + cf);
            cocc = fd_occurs(caller->ops + cf);
        }
        if (numeric(lf) != cnum || fd_occurs(lf) != cocc) return -1;
    }
    // Extra entries on the library's side fail for parameters but are allowed for returns, so a
    // caller may declare fewer returns than the library gives.
    if (l && which) return -1;
    return 0;
}

}  // namespace

void do_external_procedure(uint32_t proc, int flags, uint32_t args_in, uint32_t args_out) {
    prog_ctx* calling = current_level;
    const unsigned char* p = calling->ops + proc;
    int slot = get_u16(p + PROC_MAP_SLOT);
    if (slot <= 0) fatal_error("Internal error 1 in do_external_procedure");
    // Slots count from 1 and the last one is included: with 3 slots, 1 to 3 pass and 4 stops the
    // program.
    if (slot > get_u16(calling->ops + OPH_MAP_SLOTS)) fatal_error("Internal error 2 in do_external_procedure");
    if (!calling->map_slots) fatal_error("Internal error 3 in do_external_procedure");
    int kind = get_u16(p + PROC_FLAGS_A) & PROC_KIND_MASK;
    bool next = kind != 0 && (flags & DOF_NEXT);
    map_slot& s = calling->map_slots[slot];
    // These are references into the slot, so assigning them after a search is what stores the
    // result. The plain and the next definition are kept apart, since one procedure can be asked
    // for both ways.
    uint32_t& found_proc = next ? s.next_proc : s.proc;
    prog_ctx*& found_ctx = next ? s.next_ctx : s.ctx;
    char name[260];
    std::snprintf(name, sizeof name, "%s", reinterpret_cast<const char*>(calling->ops + get_be24(p + PROC_NAME)));
    if (found_proc) {
        set_level(found_ctx);
    } else {
        // A next search begins just past the calling library: from path index 1 it starts at 2.
        int start = next ? calling->path_index + 1 : 0;
        uint32_t link = get_be24(p + PROC_LINK);
        uint32_t hit = 0;
        for (;;) {
            load_component_lib(next ? 0 : link, start, name);
            prog_ctx* lib = current_level;
            for (uint32_t e = get_be24(lib->ops + OPH_MAPS); e; e = get_be24(lib->ops + e)) {
                uint32_t entry = get_be24(lib->ops + e + LINKN_TARGET);
                if (entry && std::strcmp(name_in(lib, entry), name) == 0) {
                    hit = entry;
                    break;
                }
            }
            if (hit) break;
            start = lib->path_index + 1;
            // load_component_lib searches the references of the current table, so the caller must
            // be current again before the next try.
            set_level(calling);
        }
        prog_ctx* lib = current_level;
        // The check runs before the slot is filled, so a later call through a filled slot can skip
        // both the search and the check.
        if (check_param_list(1, lib, hit, calling, proc) != 0 || check_param_list(0, lib, hit, calling, proc) != 0)
            fatal_error("Incompatible parameter list for %s in component library", name_in(lib, hit));
        found_proc = hit;
        found_ctx = lib;
    }
    prog_ctx* level = calling->level ? calling->level : calling;
    // The level records which table is running for the length of the call; both this and the
    // current table are put back afterwards.
    level->running = found_ctx;
    run_procedure(found_proc, (flags & ~DOF_NEXT) | DOF_LOCAL, 0, 0, args_in, args_out, calling);
    set_level(calling);
    level->running = calling;
}

// Frees only the references. The library tables remain on the level's list, where
// close_program_levels deletes them.
void free_lib_refs(prog_ctx* table) {
    for (lib_ref* r = static_cast<lib_ref*>(table->lib_refs); r;) {
        lib_ref* next = r->next;
        delete r;
        r = next;
    }
    table->lib_refs = nullptr;
}
