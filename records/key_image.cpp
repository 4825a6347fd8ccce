// Building key_image, comparing it with the program's key fields and copying it back.
#include "records/key_image.h"

#include <cstring>

#include "files/desc.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "records/engine_services.h"
#include "records/obj_layer.h"
#include "screen/collate.h"
#include "screen/runtime.h"

namespace {

// One key part resolved: its field, where it sits in the record, its size word, type, width.
struct part_info {
    uint32_t fld;
    int pos;
    // Goes with the type to the value routines. For numbers it is not a byte count; elem gives the
    // bytes stored.
    uint16_t size;
    uint16_t type;
    int elem;
    bool descending;
    bool fits;  // inside key_image
};

// A part's place in key_image is its offset in the object's record, so the buffer mirrors the
// record and pos serves for both.
part_info part_of(const unsigned char* obj, uint32_t kp) {
    part_info p{};
    const unsigned char* node = op_at(kp);
    p.fld = get_be24(node + KPART_FIELD);
    const unsigned char* f = op_at(p.fld);
    p.pos = rec_offs(table_offset(obj), p.fld);
    p.size = get_be16(f + FD_SIZEWORD);
    p.type = f[FD_TYPE];
    p.elem = get_be16(f + FD_ELEMENT);
    p.descending = get_be16(node + KPART_FLAGS) != 0;
    // Both widths are checked because fill_key copies elem bytes while movekeys stores by the size
    // word. Users of a part that does not fit must leave key_image alone.
    p.fits = p.pos >= 0 && p.pos + p.elem <= WORK_BUFFER_SIZE && (fld_is_number(p.size) || p.pos + p.size <= WORK_BUFFER_SIZE);
    return p;
}

// The key definition with the number, or 0.
uint32_t key_def_of(const unsigned char* obj, int key_no) {
    for (uint32_t kd = get_be24(obj + OBJ_KEYS); kd; kd = get_be24(op_at(kd) + KEY_NEXT))
        if (op_at(kd)[KEY_NUMBER] == key_no) return kd;
    return 0;
}

// A descending part swaps the limits: asked for low, it gets the high value, which comes first in
// its order.
void limit_value(const part_info& p, bool high) {
    if (!p.fits) return;
    if (high != p.descending) fld_high_value(key_image + p.pos, p.size, p.type);
    else fld_low_value(key_image + p.pos, p.size, p.type);
}

// The GET description's object and key number (0 = the object's current key).
unsigned char* operand_object(const unsigned char* op, int* key_no) {
    unsigned char* obj = op_at(get_be24(op + ACC_OBJECT));
    *key_no = op[ACC_KEY_NUMBER] ? op[ACC_KEY_NUMBER] : obj_state(obj)->cur_key;
    return obj;
}

}  // namespace

bool typed_value(uint32_t fld, const unsigned char* obj, bool own_record) {
    const validating_field& v = field_under_validation;
    // A validation that names an object counts for that object alone; one without an object counts
    // for objects that do not keep a record of their own.
    return v.fld && v.fld == op_at(fld) && (v.obj == obj || (!v.obj && !own_record));
}

void movekeys(uint32_t operand) { movekeys(static_cast<const unsigned char*>(op_at(operand))); }

// Works in two passes over one chain of parts: the first gives parts a value through the
// expression stack, the second goes on from where it stopped and fills the open parts with limits.
void movekeys(const unsigned char* op) {
    int key_no;
    unsigned char* obj = operand_object(op, &key_no);
    uint32_t kd = key_def_of(obj, key_no);
    if (!kd) fatal_msg("Internal error - movekeys");
    int n = op[ACC_KEY_FIELDS];
    int mode = get_be16(op + ACC_MODE);
    bool high = n > 0 && (mode & (0x0002 | 0x0200));
    // Without a part count the whole key is wanted, so no part is left open and high does not
    // matter.
    int want = n > 0 ? n : 9999;
    uint32_t values = get_be24(op + ACC_VALUES);
    bool own_record = get_be16(obj + OBJ_FLAGS) & OBJF_NO_JOINS;
    int filled = 0;
    uint32_t kp = get_be24(op_at(kd) + KEY_PARTS);
    // Given values are used up even past the wanted count, and when they run out early the other
    // sources take over. With a count of 3 and two values, parts 1 and 2 come from the values,
    // part 3 from the typed value or the record, and part 4 onward gets limits.
    for (; kp && (values || filled < want); kp = get_be24(op_at(kp) + KPART_NEXT), filled++) {
        part_info p = part_of(obj, kp);
        expr_stack.top = -1;
        if (values) {
            engine_calls.run_ops(get_be24(op_at(values) + KVAL_CHAIN));
            values = get_be24(op_at(values) + KVAL_NEXT);
        } else if (typed_value(p.fld, obj, own_record)) {
            // The typed value goes in with its own size and comes out with the part's, so the pop
            // does the conversion.
            expr_push(field_under_validation.value, field_under_validation.size, p.type);
        } else {
            expr_push(obj_record(obj) + p.pos, p.size, p.type);
        }
        if (p.fits) expr_pop(key_image + p.pos, p.size, p.type);
        // Drops what was not popped, such as the value of a part that does not fit, before the
        // next part is worked out.
        expr_stack.top = -1;
    }
    for (; kp; kp = get_be24(op_at(kp) + KPART_NEXT)) limit_value(part_of(obj, kp), high);
}

// Copies the stored bytes directly, without the expression stack, and does not look at a typed
// value as movekeys does.
void fill_key(const unsigned char* obj, int n, int low) {
    uint32_t kd = key_def_of(obj, obj_state(obj)->cur_key);
    if (!kd) fatal_msg("Internal error - fill_key");
    if (n <= 0) n = 999;
    int i = 0;
    for (uint32_t kp = get_be24(op_at(kd) + KEY_PARTS); kp; kp = get_be24(op_at(kp) + KPART_NEXT), i++) {
        part_info p = part_of(obj, kp);
        if (i < n) {
            if (p.fits) std::memcpy(key_image + p.pos, obj_record(obj) + p.pos, p.elem);
        } else {
            limit_value(p, !low);
        }
    }
}

// Compares up to the first difference. A part outside key_image counts as different.
int is_same(const unsigned char* obj, int n) {
    uint32_t kd = key_def_of(obj, obj_state(obj)->cur_key);
    if (!kd) fatal_msg("Internal error - is_same");
    int i = 0;
    for (uint32_t kp = get_be24(op_at(kd) + KEY_PARTS); kp && (n <= 0 || i < n); kp = get_be24(op_at(kp) + KPART_NEXT), i++) {
        part_info p = part_of(obj, kp);
        if (!p.fits) return 0;
        if (key_cmp(key_image + p.pos, engine_calls.field_addr(nullptr, p.fld, 0, obj), p.elem, p.size) != 0) return 0;
    }
    return 1;
}

void restore_key_fields(uint32_t operand) { restore_key_fields(static_cast<const unsigned char*>(op_at(operand))); }

void restore_key_fields(const unsigned char* op) {
    int key_no;
    unsigned char* obj = operand_object(op, &key_no);
    uint32_t kd = key_def_of(obj, key_no);
    // An unknown key number is passed over quietly here, while movekeys treats it as fatal.
    if (!kd) return;
    int n = op[ACC_KEY_FIELDS];
    int i = 0;
    for (uint32_t kp = get_be24(op_at(kd) + KEY_PARTS); kp && (n <= 0 || i < n); kp = get_be24(op_at(kp) + KPART_NEXT), i++) {
        part_info p = part_of(obj, kp);
        if (!p.fits) continue;
        std::memcpy(engine_calls.field_addr(nullptr, p.fld, 0, obj), key_image + p.pos, p.elem);
        // The join comes after the copy so that it works from the restored value.
        engine_calls.join_field(p.fld, obj);
    }
}
