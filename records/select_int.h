// Private to the SELECT engine: fields of the compiled records it reads and small helpers
// shared by its files.
#pragma once

#include <cstdint>
#include <cstring>

#include "format/bigendian.h"
#include "foundation/op_image.h"
#include "records/select.h"

inline const unsigned char* sel_rec(uint32_t offset) { return op_table_base + offset; }
inline uint32_t sel_be24(uint32_t offset, int at) { return get_be24(op_table_base + offset + at); }
inline uint16_t sel_be16(uint32_t offset, int at) { return get_be16(op_table_base + offset + at); }

// select_desc
enum { SD_UNION = 0, SD_ENCLOSING = 3, SD_OWNER = 6, SD_FROM = 9, SD_FIELDS = 12, SD_ORDER = 15, SD_GROUP = 18,
       SD_WHERE = 21, SD_HAVING = 24, SD_AGGRS = 27, SD_FLAGS = 33, SD_AGGR_COUNT = 37 };
// from_desc
enum { FD_NEXT = 0, FD_POSITION = 3, FD_OBJ = 5, FD_FLAGS = 8, FD_HINT = 11, FD_GROUP = 12, FD_PARENT = 14,
       FD_FIELD_LIST = 16 };
// selfld_desc
enum { SF_NEXT = 0, SF_FIELD = 5, SF_FROM = 8, SF_EXPR = 11, SF_HOST = 14, SF_RING = 17, SF_RANGES = 20,
       SF_FLAGS = 23 };
// aggr_desc
enum { AG_CODE = 0, AG_NEXT = 4, AG_NUMBER = 7, AG_SECTION = 9, AG_SIZE = 12, AG_ARG = 14 };
constexpr uint32_t AG_NO_SECTION = 0x800000;
enum { AGF_COUNT = 820, AGF_SUM = 4240, AGF_AVG = 350, AGF_MAX = 2630, AGF_MIN = 2690 };
// range_desc, bound_desc
enum { RD_NEXT = 0, RD_BOUNDS = 3, BD_NEXT = 0, BD_OPERAND = 3, BD_FLAGS = 6 };
enum : uint16_t { BF_LESS = 0x4000, BF_GREATER = 0x2000, BF_EQUAL = 0x1000, BF_LIKE = 0x0004 };
// section_desc
enum { SC_NEXT = 0, SC_BREAKS = 3, SC_CHAIN = 6, SC_AGGRS = 9 };
// fld_desc
enum { FL_NAME = 3, FL_VALUE = 6, FL_OCCURS = 9, FL_SIZE = 11, FL_ELEM = 13, FL_TYPE = 15, FL_MEMBERS = 16 };
// obj_desc
enum { OB_NAME = 3, OB_MEMBERS = 6, OB_RECBUF = 15, OB_KEYS = 18, OB_NUMBER = 24, OB_FLAGS = 26,
       OB_RECLEN = 28, OB_TYPE = 37 };

inline uint16_t fld_sizew(uint32_t fld) { return sel_be16(fld, FL_SIZE); }
inline int fld_elem(uint32_t fld) { return sel_be16(fld, FL_ELEM); }
inline int fld_occurs(uint32_t fld) { int n = sel_be16(fld, FL_OCCURS); return n > 0 ? n : 1; }
inline int fld_bytes(uint32_t fld) { return fld_elem(fld) * fld_occurs(fld); }
inline char fld_type(uint32_t fld) { return static_cast<char>(op_table_base[fld + FL_TYPE]); }
inline const char* fld_name(uint32_t fld) {
    uint32_t n = sel_be24(fld, FL_NAME);
    return n ? reinterpret_cast<const char*>(op_table_base + n) : "";
}
inline uint32_t obj_off(const unsigned char* obj) { return static_cast<uint32_t>(obj - op_table_base); }
inline const char* sel_obj_name(const unsigned char* obj) {
    uint32_t n = get_be24(obj + OB_NAME);
    return n ? reinterpret_cast<const char*>(op_table_base + n) : "";
}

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
