// The expression stack: pushes, the pop into a field, arithmetic and the fatal errors.
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/num_rules.h"
#include "foundation/screen_services.h"
#include "foundation/value.h"

#include <cmath>
#include <cstdint>
#include <cstring>

expr_stack_area expr_stack;

namespace {

// The whole lengths of long texts: valid for a slot while it still holds the same address
// with the size word EXPR_TEXT_SIZE_MAX.
const char* long_text[EXPR_STACK_SIZE];
uint16_t long_length[EXPR_STACK_SIZE];
bool any_long_text = false;  // a long text was noted since they were last forgotten

}  // namespace

void expr_set_text(int slot, const char* text, size_t length, uint16_t type) {
    if (length > EXPR_TEXT_MAX) length = EXPR_TEXT_MAX;
    expr_stack.value[slot].text = text;
    expr_stack.size[slot] = static_cast<uint16_t>(length < EXPR_TEXT_SIZE_MAX ? length : EXPR_TEXT_SIZE_MAX);
    expr_stack.type[slot] = type;
    long_text[slot] = length > EXPR_TEXT_SIZE_MAX ? text : nullptr;
    if (length > EXPR_TEXT_SIZE_MAX) any_long_text = true;
    long_length[slot] = static_cast<uint16_t>(length);
}

size_t expr_text_length(int slot) {
    uint16_t size = expr_stack.size[slot];
    if (size == EXPR_TEXT_SIZE_MAX && long_text[slot] && long_text[slot] == expr_stack.value[slot].text)
        return long_length[slot];
    return size;
}

void expr_copy_slot(int to, int from) {
    expr_stack.value[to] = expr_stack.value[from];
    expr_stack.size[to] = expr_stack.size[from];
    expr_stack.type[to] = expr_stack.type[from];
    long_text[to] = long_text[from];
    long_length[to] = long_length[from];
}

void expr_forget_long_texts() {
    if (!any_long_text) return;
    for (const char*& t : long_text) t = nullptr;
    any_long_text = false;
}

void ops_table_error() {
    fnd_msg_printf("Internal error in operations table - aborting");
    tidy_up(-1);
}

void ops_stack_overflow() {
    fnd_msg_printf("Internal operations stack overflow - aborting");
    tidy_up(-1);
}

namespace {

int claim() {
    if (expr_stack.top >= EXPR_STACK_SIZE - 1) ops_stack_overflow();
    return ++expr_stack.top;
}

void push_stored(const void* address, uint16_t size, uint16_t type, bool native) {
    int i = claim();
    if (fld_is_number(size)) {
        double v;
        if (native)
            native_to_double(address, size, &v);
        else
            fld_to_double(address, size, &v);
        expr_stack.value[i].number = v;
        expr_stack.size[i] = FLD_STACK_NUMBER;
    } else {
        expr_stack.value[i].text = static_cast<const char*>(address);
        expr_stack.size[i] = size;
    }
    expr_stack.type[i] = type;
}

// The left operand of a binary operator, after popping the right one into `right`.
int pop_operands(double& right) {
    if (expr_stack.top < 1) ops_table_error();
    right = expr_stack.value[expr_stack.top--].number;
    return expr_stack.top;
}

void set_number(int i, double v) {
    expr_stack.value[i].number = v;
    expr_stack.size[i] = FLD_STACK_NUMBER;
    expr_stack.type[i] = 'N';
}

}  // namespace

void expr_push(const void* address, uint16_t size, uint16_t type) { push_stored(address, size, type, false); }
void expr_push_value(const void* address, uint16_t size, uint16_t type) { push_stored(address, size, type, false); }
void expr_push_native(const void* address, uint16_t size, uint16_t type) { push_stored(address, size, type, true); }

void expr_push_double(const void* address, uint16_t size) {
    int i = claim();
    if (fld_is_number(size)) {
        std::memcpy(&expr_stack.value[i].number, address, sizeof(double));
        expr_stack.size[i] = FLD_STACK_NUMBER;
        expr_stack.type[i] = 'N';
    } else {
        expr_stack.value[i].text = static_cast<const char*>(address);
        expr_stack.size[i] = size;
        expr_stack.type[i] = 'A';
    }
}

void expr_pop(void* destination, uint16_t size, uint16_t type) {
    int i = expr_stack.top;
    if (i < 0 || fld_is_number(size) != fld_is_number(expr_stack.size[i])) ops_table_error();
    if (fld_is_number(size)) {
        double_to_fld(&expr_stack.value[i].number, size, destination);
    } else {
        auto out = static_cast<char*>(destination);
        int n = expr_stack.size[i] < size ? expr_stack.size[i] : size;
        if (n > 0) std::memcpy(out, expr_stack.value[i].text, n);
        char trim = type == 'S' ? ' ' : '\0';
        while (n > 0 && out[n - 1] == trim) --n;
        std::memset(out + n, type == 'S' ? '\0' : ' ', size - n);
    }
    if (--expr_stack.top != -1) ops_table_error();
}

void expr_neg() {
    int i = expr_stack.top;
    // The signed bit on a text's size word would lengthen the text: the table is faulty.
    if (i < 0 || !fld_is_number(expr_stack.size[i])) ops_table_error();
    expr_stack.value[i].number = num_neg(expr_stack.value[i].number);
    expr_stack.size[i] |= FLD_SIGNED;
}

namespace {

// The two numbers on top replaced by op of them.
void arithmetic(double (*op)(double, double)) {
    double r;
    int i = pop_operands(r);
    set_number(i, op(expr_stack.value[i].number, r));
}

}  // namespace

void expr_add() { arithmetic(num_add); }
void expr_sub() { arithmetic(num_sub); }
void expr_mul() { arithmetic(num_mul); }

void expr_div() {
    double r;
    int i = pop_operands(r);
    bool by_zero;
    double v = num_div(expr_stack.value[i].number, r, &by_zero);
    // By zero the dividend stays as it was pushed (its size word and type letter too).
    if (!by_zero) set_number(i, v);
}

double expr_remainder(double left, double right) { return num_remainder(left, right); }

void expr_mod() {
    double r;
    int i = pop_operands(r);
    if (r == 0) return;
    set_number(i, expr_remainder(expr_stack.value[i].number, r));
}
