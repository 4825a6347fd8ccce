/*
 * Evaluates the operation chains of a compiled query for the record engine, which reaches run_ops
 * and field_addr through the services installed here. run_ops follows a chain by its next offsets,
 * leaves plain operators to the engine and handles fields, built-ins and stores itself. Values
 * pass between operations on the shared expr_stack. A subscript is a chain too, so field_addr can
 * lead back into run_ops; it leaves the element it chose in curr_sub.
 */
#include "services/tvxdatasrv/evaluate.h"

#include <cstring>

#include "engine/builtins.h"
#include "engine/init.h"
#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "files/desc_base.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/op_read.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/number.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "records/engine_services.h"
#include "records/select.h"
#include "services/tvxdatasrv/error_hooks.h"

namespace datasrv {

namespace {

// Offset 0 means no object, so it gives null and not the start of the table.
inline const unsigned char* object_at(uint32_t off) { return off ? table_at(off) : nullptr; }

// The built-in codes a query may call; each runs the engine's function of that code.
constexpr struct {
    // Both ends belong to the range, so a single code is written with from equal to to.
    int from, to;
} allowed_codes[] = {{1, 7},    {9, 9},     {13, 13},   {15, 22},   {24, 24},   {31, 34},   {36, 45},
                     {47, 51},  {56, 56},   {58, 59},   {61, 62},   {64, 64},   {66, 67},   {69, 69},
                     {71, 71},  {75, 76},   {78, 79},   {82, 82},   {84, 87},   {89, 101},  {104, 104},
                     {106, 106}, {109, 109}, {115, 117}, {119, 119}, {122, 122}, {200, 202}};

[[noreturn]] void subscript_fault(uint32_t fld, long given) {
    char text[256];
    const char* name = reinterpret_cast<const char*>(table_at(get_be24(table_at(fld) + FD_NAME)));
    format_subscript_error(text, sizeof text, name, int(given));
    fatal_error("%s", text);
}

// The element number a subscript chain gives for the field: its value rounded, 1 .. occurs;
// any other number is the subscript error.
long element_number(uint32_t chain, uint32_t fld) {
    run_ops(chain);
    double d = 0;
    // An empty stack or a value that is not a number counts as 0, which the range check below
    // turns into the subscript error.
    if (expr_stack.top >= 0) {
        d = (expr_stack.size[expr_stack.top] & FLD_NUMBER) ? expr_stack.value[expr_stack.top].number : 0.0;
        --expr_stack.top;
    }
    long n = round_long(d);
    if (n < 1 || n > get_be16(table_at(fld) + FD_OCCURS)) subscript_fault(fld, n);
    return n;
}

// A selected field of the current row: the record engine chooses its element by the subscript
// chain through field_addr below.
void push_selected(const unsigned char* op) { push_sel_field(op_b(op), op_c(op)); }

void push_field(const unsigned char* op) {
    uint32_t fld = op_b(op);
    const unsigned char* f = table_at(fld);
    unsigned char* addr = field_addr(nullptr, fld, op_c(op), object_at(op_a(op)));
    expr_push(addr, fd_size_word(f), f[FD_TYPE]);
}

void assign(const unsigned char* op) {
    uint32_t fld = op_b(op);
    const unsigned char* f = table_at(fld);
    const unsigned char* obj = object_at(op_d(op));
    unsigned char* target = field_addr(nullptr, fld, op_c(op), obj);
    // Evaluating the right side may locate other fields and overwrite curr_sub, so the target's
    // element is kept here and put back before join_field runs.
    int32_t sub = curr_sub;
    uint16_t size = fd_size_word(f);
    uint16_t type = f[FD_TYPE];
    const unsigned char* s = table_at(op_a(op));
    bool copied = false;
    // A right side that is one field push and nothing more, with the target's size word and type,
    // is copied as bytes without the expression stack. memmove is needed because source and target
    // may overlap.
    if (op_opcode(s) == OP_PUSH_FIELD && op_next(s) == 0) {
        const unsigned char* sf = table_at(op_b(s));
        if (fd_size_word(sf) == size && sf[FD_TYPE] == type) {
            unsigned char* src = field_addr(nullptr, op_b(s), op_c(s), object_at(op_a(s)));
            std::memmove(target, src, get_be16(f + FD_ELEMENT));
            copied = true;
        }
    }
    if (!copied) {
        run_ops(op_a(op));
        expr_pop(target, size, type);
    }
    curr_sub = sub;
    join_field(fld, obj);
}

}  // namespace

int run_ops(uint32_t chain) {
    for (uint32_t current = chain; current; current = op_next(table_at(current))) {
        const unsigned char* op = table_at(current);
        int code = op_opcode(op);
        switch (code) {
            // Comparisons, links, arithmetic and literals as the engine carries them out.
            case OP_NOP: case OP_COMPARE: case OP_LINK_TRUE: case OP_LINK_FALSE: case OP_MUL: case OP_DIV:
            case OP_ADD: case OP_SUB: case OP_MOD: case OP_NEG: case OP_PUSH_LITERAL: case OP_PUSH_FIELD_REF:
            case OP_PUSH_MODE: case OP_PUSH_OBJECT_REF: case OP_PUSH_TYPED_LITERAL: {
                int stop = 0;
                // The loop step reads current again after the operation, so a change made through
                // this pointer decides where the chain goes on.
                run_op(&current, &stop);
                break;
            }
            // Fields, built-ins and stores through the query's own records.
            case OP_PUSH_FIELD: push_field(op); break;
            // The nested chain shares the stack, so its result is there for the operations that
            // follow.
            case OP_EVAL: run_ops(op_a(op)); break;
            case OP_BUILTIN: call_builtin(op_a_word(op), op_a_byte(op)); break;
            case OP_ASSIGN: assign(op); break;
            case OP_PUSH_AGGREGATE: push_aggr(op_a(op)); break;
            case OP_PUSH_SELECT_FIELD: push_selected(op); break;
            default: fatal_error("Internal error - unknown op=%x", unsigned(code));
        }
    }
    return 0;
}

unsigned char* field_addr(unsigned char* base, uint32_t fld, uint32_t subscript, const unsigned char* obj) {
    const unsigned char* f = table_at(fld);
    unsigned char* addr;
    // A given base wins. The object's record buffer is used only when the object is not of
    // DICT_PROGRAM and the field's dictionary number is below DICT_LOCAL; in every other case the
    // field's own storage is taken.
    if (base) addr = base;
    else if (obj && get_be16(obj + OBJ_DICT) != DICT_PROGRAM && get_be16(f + FD_DICT) < DICT_LOCAL)
        addr = data_base + get_be24(obj + OBJ_RECORD) + rec_offs(uint32_t(obj - op_table_base), fld);
    else addr = data_base + get_be24(f + FD_STORAGE);
    if (!subscript) {
        curr_sub = 0;
        return addr;
    }
    // Subscripts count from 1 and curr_sub from 0: subscript 3 with 8-byte elements gives curr_sub
    // 2 and an address 16 bytes on. curr_sub is set after the subscript chain has run, since that
    // chain may locate fields itself.
    curr_sub = int32_t(element_number(subscript, fld) - 1);
    return addr + get_be16(f + FD_ELEMENT) * curr_sub;
}

bool builtin_allowed(int code) {
    for (auto r : allowed_codes)
        if (code >= r.from && code <= r.to) return true;
    return false;
}

void call_builtin(int code, int argc) {
    if (!builtin_allowed(code)) fatal_error("Function unknown - code = %d", code);
    bi_dispatch(code, argc);
}

void install_engine_hooks() {
    // Starts from the engine's own set and replaces five entries; the others stay as the engine
    // supplies them.
    engine_services s = engine_record_services();
    s.run_ops = run_ops;
    s.field_addr = field_addr;
    s.on_error_match = [](uint32_t) { return 1; };  // a query has no ON ERROR lists
    s.stmt_name = []() -> const char* { return "SELECT"; };
    s.no_index_check = [] { return 0; };
    engine_services_install(s);
}

}  // namespace datasrv
