// INITIALISE, SAVE/PUSH and RESTORE/POP of an object's record.
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "format/op_layout.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "records/join.h"
#include "records/level_lists.h"
#include "records/obj_layer.h"
#include "records/record_fields.h"

namespace {

// Clears, saves and brings back an object's record buffer. Saved copies are kept per level under
// the object number, as one slot and a separate stack. save_record creates the entry on first use,
// while restore_record only looks it up and clears fields when it finds no copy. Clearing and
// restoring both end in join_record, once the buffer has its new contents.
saved_records* saves_of(const unsigned char* obj, bool make) {
    auto& saves = lists_of_level().saves;
    int number = get_be16(obj + OBJ_NUMBER);
    auto it = saves.find(number);
    if (it != saves.end()) return &it->second;
    return make ? &saves[number] : nullptr;
}

// Calls fn(fld, offset in the record) for each member of the object.
template <typename F> void each_member(const unsigned char* obj, F fn) {
    // Members without a field are skipped, so fn never gets field 0.
    for (uint32_t m = get_be24(obj + OBJ_MEMBERS); m; m = get_be24(op_at(m) + RECF_NEXT_OBJ)) {
        uint32_t fld = get_be24(op_at(m) + RECF_FIELD);
        if (fld) fn(fld, get_be16(op_at(m) + RECF_POS));
    }
}

}  // namespace

void init_record(const unsigned char* obj, uint32_t leave) {
    unsigned char* record = obj_record(obj);
    each_member(obj, [&](uint32_t fld, int offset) {
        if (!in_field_list(leave, fld)) clear_field(fld, record + offset);
    });
    join_record(obj);
}

// Copies the whole record length. A stack save adds an entry; a plain save replaces the slot's
// earlier copy.
void save_record(const unsigned char* obj, int stack) {
    const unsigned char* record = obj_record(obj);
    size_t n = size_t(obj_reclen(obj));
    try {
        saved_records* s = saves_of(obj, true);
        if (stack) {
            s->stack.emplace_back(record, record + n);
        } else {
            s->slot.assign(record, record + n);
            s->has_slot = true;
        }
    } catch (const std::bad_alloc&) {
        fatal_error("Can't allocate memory (errno=%d)", ENOMEM);
    }
}

void restore_record(const unsigned char* obj, uint32_t list, int mode) {
    unsigned char* record = obj_record(obj);
    saved_records* s = saves_of(obj, false);
    const unsigned char* source = nullptr;
    // A pop from an empty stack does not fall back to the slot; it counts as nothing saved.
    if (s && (mode & RESTOREF_POP) && !s->stack.empty()) source = s->stack.back().data();
    if (s && !(mode & RESTOREF_POP) && s->has_slot) source = s->slot.data();

    if (!source) {
        if (!(mode & RESTOREF_FIELD_LIST)) {
            // Here the list names the fields to leave alone, and init_record does the join itself.
            init_record(obj, list);
            return;
        }
        for (uint32_t node = list; node; node = get_be24(op_at(node))) {
            uint32_t fld = list_field(node);
            clear_field(fld, record + rec_offs(table_offset(obj), fld));
        }
    } else if (mode & RESTOREF_FIELD_LIST) {
        for (uint32_t node = list; node; node = get_be24(op_at(node))) {
            uint32_t fld = list_field(node);
            int at = rec_offs(table_offset(obj), fld);
            std::memcpy(record + at, source + at, field_bytes(fld));
        }
    } else if (list) {
        // Without RESTOREF_FIELD_LIST the list is an exception list: its fields keep their present
        // values.
        each_member(obj, [&](uint32_t fld, int offset) {
            if (!in_field_list(list, fld)) std::memcpy(record + offset, source + offset, field_bytes(fld));
        });
    } else if (!(mode & RESTOREF_LEAVING_ALL)) {
        std::memcpy(record, source, obj_reclen(obj));
    }
    join_record(obj);
    // Popped last because source points into the top entry. With X and Y stacked, Y is restored
    // and X remains; with RESTOREF_LEAVING_ALL and no list, Y is dropped uncopied.
    if (source && (mode & RESTOREF_POP)) s->stack.pop_back();
}
