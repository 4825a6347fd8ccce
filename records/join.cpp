// Joins: a field that several records hold is copied from one record into the others.
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

#include "files/desc.h"
#include "format/bigendian.h"
#include "foundation/op_image.h"
#include "records/join.h"
#include "records/obj_layer.h"
#include "records/record_fields.h"

namespace {

// Follows the field's own chain of nodes; a node names the object whose record holds the field and
// the position there. Nodes without an object and obj itself are passed over. own_records_too also
// lets in objects that keep a record of their own.
void copy_into_joined(const unsigned char* obj, uint32_t fld, const unsigned char* value, bool own_records_too) {
    int n = field_bytes(fld);
    for (uint32_t node = get_be24(op_at(fld) + FD_MEMBERS); node; node = get_be24(op_at(node) + RECF_NEXT_FIELD)) {
        const unsigned char* owner = op_at(get_be24(op_at(node) + RECF_OBJECT));
        if (!owner || owner == obj || (!own_records_too && keeps_own_record(owner))) continue;
        // memmove keeps the copy defined when target and source overlap or are the same bytes.
        std::memmove(obj_record(owner) + get_be16(op_at(node) + RECF_POS), value, n);
    }
}

// The copies of join_record for the object, in the order it makes them: each field of its
// record into every other record that holds the field (objects keeping a record of their own
// left out).
void plan_joins(const unsigned char* obj, obj_info* info) {
    info->joins.clear();
    std::ptrdiff_t record = get_be24(obj + OBJ_RECORD);
    for (uint32_t m = get_be24(obj + OBJ_MEMBERS); m; m = get_be24(op_at(m) + RECF_NEXT_OBJ)) {
        uint32_t fld = get_be24(op_at(m) + RECF_FIELD);
        if (!fld) continue;
        // Both ends are offsets in the level's data area, not addresses, so one plan works with
        // whatever level->data is passed later. A record at 1000 with the field at position 20
        // gives from 1020; another at 3000 with it at position 4 gives to 3004.
        std::ptrdiff_t from = record + get_be16(op_at(m) + RECF_POS);
        int n = field_bytes(fld);
        for (uint32_t node = get_be24(op_at(fld) + FD_MEMBERS); node; node = get_be24(op_at(node) + RECF_NEXT_FIELD)) {
            const unsigned char* owner = op_at(get_be24(op_at(node) + RECF_OBJECT));
            if (!owner || owner == obj || keeps_own_record(owner)) continue;
            std::ptrdiff_t to = get_be24(owner + OBJ_RECORD) + get_be16(op_at(node) + RECF_POS);
            info->joins.push_back({to, from, n});
        }
    }
    // Marks the plan as made for this table, even when it is empty: join_record_in returns at once
    // on that pair, and a different table base makes join_copies plan again.
    info->joins_table = op_table_base;
}

// The lists of plan_field_joins, each its count then its offsets (entry 0 unused).
std::vector<uint32_t> planned(1);

}  // namespace

// Reads through the table passed in, not through op_at, so the table need not be the one in use.
uint32_t plan_field_joins(const unsigned char* table, uint32_t fld) {
    static std::map<std::vector<uint32_t>, uint32_t> lists;
    std::vector<uint32_t> to;
    const unsigned char* f = table + fld;
    for (uint32_t node = get_be24(f + FD_MEMBERS); node; node = get_be24(table + node + RECF_NEXT_FIELD)) {
        uint32_t owner = get_be24(table + node + RECF_OBJECT);
        if (!owner || keeps_own_record(table + owner)) continue;
        uint32_t pos = get_be24(table + owner + OBJ_RECORD) + get_be16(table + node + RECF_POS);
        // The place that is the field's own storage needs no copy.
        if (pos != get_be24(f + FD_STORAGE)) to.push_back(pos);
    }
    if (to.empty()) return 0;
    // Equal lists share one entry. The first list, say 3004 and 5010, gets index 1 and leaves
    // planned as 0, 2, 3004, 5010; the next new one starts at 4.
    auto [it, made] = lists.try_emplace(to, uint32_t(planned.size()));
    if (made) {
        planned.push_back(uint32_t(to.size()));
        planned.insert(planned.end(), to.begin(), to.end());
    }
    return it->second;
}

// index counts from 0: element 8 with index 2 moves 16 bytes on in source and copies alike. List 0
// copies nothing, because entry 0 of planned holds a count of zero.
void join_planned(uint32_t list, uint32_t from, uint32_t element, int index) {
    unsigned char* data = engine_calls.current_level()->data;
    uint32_t at = element * uint32_t(index);
    const uint32_t* to = planned.data() + list;
    for (uint32_t i = 1; i <= to[0]; ++i) std::memmove(data + to[i] + at, data + from + at, element);
}

void join_record(const unsigned char* obj) {
    rec_level* level = engine_calls.current_level();
    join_record_in(level, obj_state_in(level, obj), obj);
}

void join_copies(rec_level* level, obj_info* info, const unsigned char* obj) {
    if (keeps_own_record(obj)) return;
    if (info->joins_table != op_table_base) plan_joins(obj, info);
    for (const obj_info::join_copy& c : info->joins) std::memmove(level->data + c.to, level->data + c.from, c.bytes);
}

void join_listed(const unsigned char* obj, uint32_t list) {
    if (!list) {
        join_record(obj);
        return;
    }
    if (keeps_own_record(obj)) return;
    const unsigned char* record = obj_record(obj);
    for (uint32_t node = list; node; node = get_be24(op_at(node))) {
        // Unlike join_record, this also writes into objects that keep their own record, though
        // such an object as the source has returned above.
        uint32_t fld = list_field(node);
        copy_into_joined(obj, fld, record + rec_offs(table_offset(obj), fld), true);
    }
}

void clear_field(uint32_t fld, unsigned char* address) {
    int type = op_at(fld)[FD_TYPE];
    int fill = type == 'A' ? ' ' : (type == 'B' || type == 'Z') ? '0' : 0;
    std::memset(address, fill, field_bytes(fld));
}
