// SET between objects: the fields two objects share, or an object and the program's fields.
#include <cstring>

#include "records/engine_services.h"
#include "records/join.h"
#include "records/obj_layer.h"
#include "records/record_fields.h"

namespace {

uint32_t member_field(uint32_t m) { return get_be24(op_at(m) + RECF_FIELD); }
uint32_t next_member(uint32_t m) { return get_be24(op_at(m) + RECF_NEXT_OBJ); }
bool has_home(uint32_t fld) { return get_be24(op_at(fld) + FD_STORAGE) != 0; }

// B's member holding the field: the one after the last match when it fits, else searched from
// B's first member; 0 when B lacks the field.
uint32_t find_member(const unsigned char* b, uint32_t from, uint32_t fld) {
    if (from && member_field(from) == fld) return from;
    for (uint32_t m = get_be24(b + OBJ_MEMBERS); m; m = next_member(m))
        if (member_field(m) == fld) return m;
    return 0;
}

}  // namespace

void copy_obj_fields(const unsigned char* a, const unsigned char* b) {
    if (a && b) {
        uint32_t expect = get_be24(b + OBJ_MEMBERS);
        for (uint32_t m = get_be24(a + OBJ_MEMBERS); m; m = next_member(m)) {
            uint32_t fld = member_field(m);
            if (!fld) continue;
            uint32_t mb = find_member(b, expect, fld);
            if (!mb) continue;
            expect = next_member(mb);
            unsigned char* to = engine_calls.field_addr(nullptr, fld, 0, a);
            const unsigned char* from = engine_calls.field_addr(nullptr, fld, 0, b);
            std::memmove(to, from, field_bytes(fld));
            engine_calls.join_field(fld, a);
        }
        return;
    }
    const unsigned char* only = a ? a : b;
    if (!only) return;
    for (uint32_t m = get_be24(only + OBJ_MEMBERS); m; m = next_member(m)) {
        uint32_t fld = member_field(m);
        if (!fld || !has_home(fld)) continue;
        unsigned char* home = engine_calls.field_addr(nullptr, fld, 0, nullptr);
        unsigned char* view = engine_calls.field_addr(nullptr, fld, 0, only);
        if (a) std::memmove(view, home, field_bytes(fld));
        else std::memmove(home, view, field_bytes(fld));
        engine_calls.join_field(fld, a);
    }
}
