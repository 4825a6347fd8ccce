// Record and field operations: joins that keep the records holding a field equal, INITIALISE,
// SAVE/PUSH, RESTORE/POP, SET between objects and STRING.
#pragma once

#include <cstdint>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "records/obj_info.h"

// Copies every field of the object's record into the other records that hold it (not into
// objects that keep a record of their own; nothing for such an object).
void join_record(const unsigned char* obj);
// The same for the object's state in the current level, which the caller has looked up: an object
// whose copies are planned for this table and are none (most objects) returns at once, the others
// make them in join_copies.
struct rec_level;
void join_copies(rec_level* level, obj_info* info, const unsigned char* obj);
inline void join_record_in(rec_level* level, obj_info* info, const unsigned char* obj) {
    if (info->joins_table == op_table_base && info->joins.empty()) return;
    join_copies(level, info, obj);
}
// The same for the listed fields (into every record that holds them); without a list it is
// join_record.
void join_listed(const unsigned char* obj, uint32_t field_list);
// A field of the table's joins worked out once: the offsets in a level's data area of the copies of its
// storage that the other records holding it keep (not objects that keep a record of their own),
// one list for every table that has the same; 0 when there are none.
uint32_t plan_field_joins(const unsigned char* table, uint32_t fld);
// The field's element `index` (of `element` bytes) copied from its storage at `from` into the
// current level's copies of a list of plan_field_joins.
void join_planned(uint32_t list, uint32_t from, uint32_t element, int index);
// Clears every element of the field at the address: blanks for type A, digit zeros for B and
// Z, zero bytes for the others.
void clear_field(uint32_t fld, unsigned char* address);

// INITIALISE: clears the object's fields except the listed ones, then joins the record.
void init_record(const unsigned char* obj, uint32_t leave_list);
// SAVE (stack 0) keeps a copy of the record in the save slot; PUSH (stack nonzero) puts one on
// the object's save stack.
void save_record(const unsigned char* obj, int stack);
// RESTORE and POP (mode: the RESTOREF_* bits of the operation): the listed fields, all but the listed ones, or the whole record back from
// the save slot or the top of the save stack; with nothing saved the fields are cleared.
void restore_record(const unsigned char* obj, uint32_t field_list, int mode);
// SET between objects: left object A or null, right object B or null.
void copy_obj_fields(const unsigned char* left, const unsigned char* right);
// STRING: edits the alphanumeric field (with its subscript expression) in place by the chain
// of clause nodes (STRC_*); obj names the object through which the field is addressed (null = none).
void do_string(uint32_t fld, uint32_t subscript, uint32_t clauses, const unsigned char* obj);
