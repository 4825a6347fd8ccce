// SERIAL: read the control record locked, give the program the stored number, store the next.
#include "records/serial.h"

#include <cstring>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/number.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "records/engine_services.h"
#include "records/nav.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"
#include "records/obj_records.h"
#include "records/record_fields.h"
#include "records/engine_services.h"

namespace {

// Serial description fields.

// The largest value the size word holds: 999 for three digits, 99.99 for two and two.
double largest_value(uint16_t size) {
    int decimals = fld_decimals(size);
    return (ten_pow(fld_integers(size) + decimals) - 1) / ten_pow(decimals);
}

}  // namespace

int do_serial(uint32_t description, int has_error_branch, uint32_t on_error) {
    const unsigned char* d = op_at(description);
    uint32_t fld = get_be24(d + SER_FIELD);
    uint32_t operand = get_be24(d + SER_ACCESS);
    const unsigned char* op = op_at(operand);
    unsigned char* obj = op_at(get_be24(op + ACC_OBJECT));
    uint32_t field_list = get_be24(op + ACC_FIELDS);

    if (!get_be24(op + ACC_VALUES)) std::memcpy(key_image, obj_record(obj), obj_reclen(obj));
    int r = get_record(operand, 1, 0);
    if (r < 0) {
        if (has_error_branch && engine_calls.on_error_match(on_error)) return r;
        io_error("SERIAL (GET)", obj, r, 1);
    }

    // The program receives the number as it was stored.
    const unsigned char* f = op_at(fld);
    uint16_t size = get_be16(f + FD_SIZEWORD);
    int elem = get_be16(f + FD_ELEMENT);
    unsigned char* value = engine_calls.field_addr(nullptr, fld, get_be24(d + SER_SUBSCRIPT), obj);
    int32_t sub = engine_calls.curr_sub();
    int element = sub > 1 ? sub - 1 : 0;
    unsigned char* stored = key_image + rec_offs(table_offset(obj), fld) + element * elem;
    std::memcpy(value, stored, elem);
    engine_calls.join_field(fld, obj);

    // The next number, wrapping to 0 past the largest value the field holds.
    expr_stack.top = -1;
    expr_push(stored, size, f[FD_TYPE]);
    double one = 1;
    expr_push_double(&one, FLD_STACK_NUMBER);
    expr_add();
    if (expr_stack.value[expr_stack.top].number > largest_value(size)) expr_stack.value[expr_stack.top].number = 0;
    expr_pop(stored, size, f[FD_TYPE]);
    expr_stack.top = -1;

    r = obj_update(obj, 0, key_image, field_list);
    if (r < 0) {
        if (has_error_branch && engine_calls.on_error_match(on_error)) return r;
        io_error("SERIAL (UPDATE)", obj, r, 1);
    }
    unlock_object(obj);
    return 0;
}
