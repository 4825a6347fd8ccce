// Private to the SELECT engine: small helpers over the compiled query records it reads (their
// layouts are in format/op_layout.h), shared by its files.
#pragma once

#include <cstdint>
#include <cstring>

#include "files/desc.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/keywords.h"
#include "foundation/op_image.h"
#include "records/select.h"

inline uint32_t sel_be24(uint32_t offset, int at) { return get_be24(table_at(offset) + at); }
inline uint16_t sel_be16(uint32_t offset, int at) { return get_be16(table_at(offset) + at); }

inline uint16_t fld_sizew(uint32_t fld) { return sel_be16(fld, FD_SIZEWORD); }
inline int fld_elem(uint32_t fld) { return sel_be16(fld, FD_ELEMENT); }
inline int fld_occurs(uint32_t fld) { return field_record_occurs(table_at(fld)); }
inline int fld_bytes(uint32_t fld) { return fld_elem(fld) * fld_occurs(fld); }
inline char fld_type(uint32_t fld) { return static_cast<char>(table_at(fld)[FD_TYPE]); }
inline const char* fld_name(uint32_t fld) {
    return table_text(sel_be24(fld, FD_NAME));
}
// The keyword token of an aggregate's function (count, sum, average, max, min).
inline int aggr_token(uint32_t aggr) { return keyword_token(get_be32(table_at(aggr) + AG_CODE)); }
inline const char* sel_obj_name(const unsigned char* obj) {
    return table_text(get_be24(obj + OBJ_NAME));
}

// Lists the current row on the SELECT's scroll list: the row itself, or for update its position
// and its place in the sort file.
void sel_scroll_add(select_ctx* ctx);
// The item of a select field entry, or none.
sel_item* sel_item_of(select_ctx* ctx, uint32_t entry);
// Index of an object in plan order, or -1.
int sel_object_index(const select_ctx* ctx, const sel_object* o);
// The join partner of an item in an object placed before it, or a field of the enclosing SELECT
// (or none).
sel_item* sel_join_partner(select_ctx* ctx, sel_item* item);
// Where an item's current value lies: the row, or for a field of the enclosing SELECT that
// SELECT's current row (the object's record buffer when it carries no item of the field).
const unsigned char* sel_value_at(const select_ctx* ctx, const sel_item* item);

// Evaluates a condition chain: true when it leaves a non-zero number (or no chain).
bool sel_condition(uint32_t chain);
// Evaluates an expression chain and stores its value into the storage of the field.
void sel_eval_into(uint32_t chain, unsigned char* dest, uint32_t field);

// Copies a record of the object (in the work buffer) into the row.
void sel_copy_record(select_ctx* ctx, sel_object* o, const unsigned char* work);
// The object's field list from its from_desc.
inline uint32_t sel_field_list(const sel_object* o) { return o->field_list; }

// The groups of a grouping SELECT whose sort key is its GROUP BY list, accumulated in memory as
// the plan delivers its rows, so that only one row per group goes into the sort file.
class sel_group_gather {
public:
    // Whether the SELECT's groups can be gathered so.
    static bool applies(const select_ctx* ctx);
    explicit sel_group_gather(select_ctx* ctx);
    ~sel_group_gather();
    sel_group_gather(const sel_group_gather&) = delete;
    sel_group_gather& operator=(const sel_group_gather&) = delete;
    // Takes the row just fetched. false: the rows must be sorted after all (too many groups for
    // memory, or a key value the sort file would not order strictly); nothing was written.
    bool add();
    // Writes the groups' rows in the sort key's order, dropping those HAVING rejects; after_row
    // (when given) is called after each, and false from it ends with -1. 0 or -1.
    int write(int no_abort, bool (*after_row)());

private:
    struct state;
    select_ctx* ctx_;
    std::unique_ptr<state> s_;
};
