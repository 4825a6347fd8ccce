// The look-ups that the frontend's tests install in place of the compiler's: field references
// resolve against the program's field list (header bytes 18-20) by name, an object prefix is
// passed over; modes against the mode list; objects and reports against their lists; no query
// context exists.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"
#include "tests/frontend/lookups_double.h"

namespace {

// Follows a linked list through 24-bit offsets from the area's base. Offset 0 ends the list, so an
// empty list gives 0. Case is ignored and at most 30 characters count; entries without a name are
// passed over, and the first match wins.
uint32_t find_named(int list_head, int next_pos, int name_pos, const char* name) {
    unsigned char* base = op_area();
    for (uint32_t off = get_be24(base + list_head); off; off = get_be24(base + off + next_pos)) {
        uint32_t text = get_be24(base + off + name_pos);
        if (text && strncasecmp(reinterpret_cast<const char*>(base + text), name, 30) == 0) return off;
    }
    return 0;
}

uint32_t find_field(const char* name, uint32_t* object) {
    if (object) *object = 0;
    // The full name, prefix included, is recorded before the search, so messages that name the
    // last look-up have it even when the search fails.
    std::snprintf(diag_lookup_name, sizeof diag_lookup_name, "%s", name);
    const char* dot = std::strchr(name, '.');
    // A prefix must have 1 to 29 characters: "cust.qty" is searched as "qty", while ".qty" is
    // searched as it stands.
    const char* field = dot && dot - name >= 1 && dot - name <= 29 ? dot + 1 : name;
    uint32_t off = find_named(OPH_FIELDS, FD_NEXT, FD_NAME, field);
    if (!off) {
        syntax_error_ctx(16, field);
        return 0;
    }
    unsigned char* fd = op_addr(off);
    // The rounding flag shares the size word and is masked out before the type is merged;
    // put_field_ref copies the word with the flag.
    merge_type(static_cast<uint16_t>(get_be16(fd + FD_SIZEWORD) & ~FD_ROUNDED), fd[FD_TYPE]);
    return off;
}

// Looks the field up before emitting, so an unknown name adds no push operation: the rest of the
// statement is skipped and 1 returned.
int put_field_ref(const char* name) {
    uint32_t object = 0;
    uint32_t field = find_field(name, &object);
    if (!field) {
        skip_statement();
        return 1;
    }
    unsigned char* fd = op_addr(field);
    unsigned char* op = genop(OP_PUSH_FIELD);
    put_be24(op + OPR_A, object);
    put_be16(op + OPR_W, get_be16(fd + FD_SIZEWORD));
    put_be24(op + OPR_B, field);
    put_be24(op + OPR_C, field_subscript(static_cast<uint16_t>(get_be16(fd + FD_OCCURS))));
    return 0;
}

// The list is searched first, so a listed mode called "show" gives its offset, not -1. An unknown
// mode gives 0 without a diagnostic.
int32_t find_mode(const char* name) {
    uint32_t off = find_named(OPH_MODES, MODE_NEXT, MODE_NAME, name);
    if (off) return static_cast<int32_t>(off);
    return strcasecmp(name, "show") == 0 ? -1 : 0;
}

uint32_t find_object(const char* name) {
    uint32_t off = find_named(OPH_OBJECTS, OBJ_NEXT, OBJ_NAME, name);
    if (!off) syntax_error_ctx(15, name);
    return off;
}

uint32_t find_report(const char* name) {
    uint32_t off = find_named(OPH_REPORTS, REP_NEXT, REP_NAME, name);
    if (!off) syntax_error_ctx(117, name);
    return off;
}

uint32_t put_aggr(int32_t, bool, uint32_t chain) {
    unsigned char* rec = alloc_op(6);
    put_be24(rec, chain);
    return op_offset(rec);
}

uint32_t add_field(uint32_t, const char*) { return 0; }

}  // namespace

void install_test_lookups() {
    // The functions are matched by position, so their order must follow the members of the look-up
    // structure.
    expr_lookups_install({put_field_ref, find_field, find_mode, find_object, find_report, put_aggr, add_field});
}
