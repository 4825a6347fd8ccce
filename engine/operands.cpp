// Numeric, condition and text operands; field element addresses and joined copies.
#include "engine/operands.h"
#include "engine/plain_field.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "engine/errors.h"
#include "engine/prog_ctx.h"
#include "engine/dec_form.h"
#include "format/bigendian.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/number.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "engine/interp.h"

// Turns operands of the operations table into numbers, conditions, texts and field addresses. An
// operand either holds its value directly or names a chain, which is run and leaves its result on
// the shared expr_stack. Most helpers here read the bottom entry and then empty the stack, so they
// must not be called while an outer expression still has values there. Resolving a field address
// also sets curr_sub, the zero-based element, which join_field reads afterwards to copy that same
// element to the joined records.
int32_t curr_sub = 0;
int16_t subscript_quiet = 0;

namespace {

const unsigned char* op_at(uint32_t off) { return op_table_base + off; }

char text_buffer[512];

}  // namespace

// dec_number gets the first try and, when it succeeds, the stack is left alone. Otherwise the
// chain is run; a text result or an empty stack counts as 0.
double chain_number(uint32_t chain) {
    double quick;
    if (dec_number(chain, &quick)) return quick;
    run_ops(chain);
    double v = expr_stack.top >= 0 && (expr_stack.size[0] & FLD_NUMBER) ? expr_stack.value[0].number : 0.0;
    expr_stack.top = -1;
    return v;
}

// The bound applies to computed values only. Above 0 it is the highest value accepted, at 0 it
// refuses just negatives, and below 0 nothing is refused. A refused value becomes 0, not the
// nearest limit: with bound 80, 81 gives 0.
int32_t int_operand(uint32_t operand, int32_t bound) {
    if (!(operand & NUM_CHAIN_BIT)) return static_cast<int32_t>(operand & NUM_IMMEDIATE_MAX);
    int32_t v = round_long(chain_number(operand & NUM_IMMEDIATE_MAX));
    if (bound >= 0 && v < 0) return 0;
    if (bound > 0 && v > bound) return 0;
    return v;
}

// A computed count of zero or less becomes 1, while an immediate 0 is returned as it is.
int32_t count_operand(uint32_t operand) {
    if (!(operand & NUM_CHAIN_BIT)) return static_cast<int32_t>(operand & NUM_IMMEDIATE_MAX);
    int32_t v = round_long(chain_number(operand & NUM_IMMEDIATE_MAX));
    return v <= 0 ? 1 : v;
}

// Computed coordinates keep their fraction, so 2.5 stays 2.5, but 0.4 is raised to 1.
double coord_operand(uint32_t operand) {
    if (!(operand & NUM_CHAIN_BIT)) return static_cast<double>(operand & NUM_IMMEDIATE_MAX);
    double v = chain_number(operand & NUM_IMMEDIATE_MAX);
    return v < 1.0 ? 1.0 : v;
}

// No chain means no condition, which holds.
int cond_operand(uint32_t chain) {
    if (!chain) return 1;
    return chain_number(chain) != 0.0 ? 1 : 0;
}

// Puts the table base back after the run, so the caller's offsets still refer to its own table.
int cond_operand_safe(uint32_t chain) {
    const unsigned char* base = op_table_base;
    int r = cond_operand(chain);
    op_table_base = base;
    return r;
}

// An ampersand before a character other than a blank marks a hotkey and takes no room: "&Save"
// counts 4, "A & B" counts 5.
int hotkey_text_len(const char* text) {
    int n = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '&' && p[1] && p[1] != ' ') continue;
        ++n;
    }
    return n;
}

// The result points into the table's or image's text or to text_buffer, which the next call
// overwrites, so a caller must copy what it wants to keep. Width 0 copies ampersands as ordinary
// characters; a positive width pads with blanks.
const char* str_operand(uint32_t operand, int width) {
    text_buffer[0] = 0;
    if (!operand) return text_buffer;
    const unsigned char* op = op_at(operand);
    const char* text = nullptr;
    int length = 0;
    if (get_be24(op + OPR_NEXT) == 0 && (op[OPR_OPCODE] == OP_PUSH_TEXT_ITEM || op[OPR_OPCODE] == OP_PUSH_LITERAL)) {
        if (op[OPR_OPCODE] == OP_PUSH_TEXT_ITEM) {
            length = get_u16(op + OPR_W);
            text = text_item(get_u16(op + OPR_A), &length);
        } else {
            text = reinterpret_cast<const char*>(op_at(get_be24(op + OPR_A)));
            length = get_u16(op + OPR_W);
        }
        // A lone text is returned without copying only if its terminator stands exactly at its
        // length and it needs no padding.
        if (static_cast<int>(strnlen(text, length + 1)) == length &&
            (width <= 0 || hotkey_text_len(text) >= width))
            return text;
    } else {
        run_ops(operand);
        if (expr_stack.top >= 0 && !(expr_stack.size[0] & FLD_NUMBER)) {
            text = expr_stack.value[0].text;
            length = expr_stack.size[0];
        }
        expr_stack.top = -1;
        if (!text) return text_buffer;
    }
    if (length > 511) length = 511;
    if (width > 511) width = 511;
    int out = 0, visible = 0;
    for (int i = 0; i < length && text[i] && out < 511; ++i) {
        // The marker and its letter are copied as a pair and count as one column, so "&OK" at
        // width 4 gets two blanks. The limit of 510 leaves room for both.
        if (width != 0 && text[i] == '&' && i + 1 < length && text[i + 1] && text[i + 1] != ' ' && out < 510) {
            text_buffer[out++] = text[i++];
            text_buffer[out++] = text[i];
            ++visible;
            continue;
        }
        text_buffer[out++] = text[i];
        ++visible;
    }
    while (visible < width && out < 511) {
        text_buffer[out++] = ' ';
        ++visible;
    }
    text_buffer[out] = 0;
    return text_buffer;
}

namespace {

constexpr int TEXT_DECIMALS = 8;  // decimals of a number whose own are not known

// The decimals of the value a chain leaves, when it is a lone field or literal; else none known.
int chain_decimals(uint32_t chain) {
    if (!chain) return -1;
    const unsigned char* op = op_at(chain);
    // More than one operation means a computed value, whose decimals cannot be read from a size
    // word.
    if (get_be24(op + OPR_NEXT)) return -1;
    uint16_t size = 0;
    switch (op[OPR_OPCODE]) {
        case OP_PUSH_FIELD: size = get_u16(op_at(get_be24(op + OPR_B)) + FD_SIZEWORD); break;
        case OP_PUSH_LITERAL:
        case OP_PUSH_TYPED_LITERAL: size = get_u16(op + OPR_W); break;
        default: return -1;
    }
    return fld_is_number(size) ? fld_decimals(size) : -1;
}

// A number rounded half away from zero to its decimals, without leading blanks, trailing
// zeros and a trailing point (one hundred is 100, two and a half 2.5, zero 0).
void number_text(double x, int decimals, char* out, size_t size) {
    if (decimals < 0 || decimals > TEXT_DECIMALS) decimals = TEXT_DECIMALS;
    char tmp[400];
    double scaled = round_magnitude(std::fabs(x) * ten_pow(decimals));
    // Below this limit the scaled value fits 64 bits and is split into whole and fraction: 2.5
    // with 8 decimals is 250000000, giving 2.50000000 and, once trimmed, 2.5. The sign is dropped
    // when everything rounds to zero, so -0.001 with 2 decimals gives 0.
    if (scaled < 9.0e18) {
        uint64_t u = static_cast<uint64_t>(scaled), unit = static_cast<uint64_t>(ten_pow(decimals));
        std::snprintf(tmp, sizeof tmp, "%s%llu.%0*llu", x < 0 && u ? "-" : "", static_cast<unsigned long long>(u / unit),
                      decimals, static_cast<unsigned long long>(u % unit));
    } else {
        std::snprintf(tmp, sizeof tmp, "%.*f", decimals, x);
    }
    size_t n = std::strlen(tmp);
    // Without a point the zeros belong to the whole number and must stay.
    if (std::strchr(tmp, '.')) {
        while (n && tmp[n - 1] == '0') tmp[--n] = 0;
        if (n && tmp[n - 1] == '.') tmp[--n] = 0;
    }
    std::snprintf(out, size, "%s", tmp);
}

}  // namespace

void stack_to_text(char* buffer, size_t size, int decimals) {
    if (!size) return;
    buffer[0] = 0;
    if (expr_stack.top < 0) return;
    uint16_t sw = expr_stack.size[0], type = expr_stack.type[0];
    expr_value v = expr_stack.value[0];
    // The length is asked for while the entry is still on the stack, before the reset below.
    size_t length = sw & 0x7800 ? 0 : expr_text_length(0);
    expr_stack.top = -1;
    if (sw & 0x7800) {
        if (type == 'D' || type == 'T') {
            char tmp[64];
            int n = fmt_date_default(tmp, v.number, type);
            tmp[n > 0 && n < 63 ? n : 0] = 0;
            std::snprintf(buffer, size, "%s", tmp);
        } else {
            number_text(v.number, decimals, buffer, size);
        }
        return;
    }
    size_t n = 0;
    // Text ends at the first control character, and trailing blanks are then dropped.
    for (; n + 1 < size && n < length && static_cast<unsigned char>(v.text[n]) >= 32; ++n) buffer[n] = v.text[n];
    while (n && buffer[n - 1] == ' ') --n;
    buffer[n] = 0;
}

// With chain 0 nothing is run, and the value already on the stack is converted with up to 8
// decimals.
void chain_to_text(uint32_t chain, char* buffer, size_t size) {
    int decimals = chain_decimals(chain);
    if (chain) run_ops(chain);
    stack_to_text(buffer, size, decimals);
}

// The caller owns the result and frees it; text beyond 1024 characters is cut.
char* chain_text(uint32_t chain) {
    char buf[1025];
    chain_to_text(chain, buf, sizeof buf);
    return strdup(buf);
}

// A given base wins. Otherwise an object flagged for no joins has a non-local field addressed in
// its own record, and other cases use the plain address. A subscript chain takes precedence over
// index, and index 0 means none.
unsigned char* field_addr_sub(unsigned char* base, uint32_t fld, const unsigned char* obj, uint32_t subs,
                              int32_t index) {
    const unsigned char* f = op_at(fld);
    unsigned char* addr;
    if (base) {
        addr = base;
    } else if (obj && get_u16(f + FD_DICT) != DICT_LOCAL && (get_u16(obj + OBJ_FLAGS) & OBJF_NO_JOINS)) {
        addr = current_level->data + get_be24(obj + OBJ_RECORD) + rec_offs(uint32_t(obj - op_table_base), fld);
    } else {
        addr = plain_field_addr(f);
    }
    int32_t value;
    if (subs) {
        run_ops(subs);
        double d = expr_stack.top >= 0 ? expr_stack.value[expr_stack.top].number : 0.0;
        // Takes off only the subscript, so values an outer expression has stacked beneath it
        // survive.
        if (expr_stack.top >= 0) --expr_stack.top;
        value = round_long(d);
    } else if (index) {
        value = index;
    } else {
        curr_sub = 0;
        return addr;
    }
    // Subscripts count from 1: with 10-byte elements, 3 sets curr_sub to 2 and adds 20. One out of
    // range is reported unless subscript_quiet is set, and the first element is used.
    if (value - 1 < 0 || value - 1 >= get_u16(f + FD_OCCURS)) {
        if (!subscript_quiet) subscript_error(fld, value);
        curr_sub = 0;
    } else {
        curr_sub = value - 1;
    }
    return addr + get_u16(f + FD_ELEMENT) * curr_sub;
}

unsigned char* field_addr(unsigned char* base, uint32_t fld, uint32_t subs, const unsigned char* obj) {
    return field_addr_sub(base, fld, obj, subs, 0);
}

// Relies on curr_sub from the latest address lookup and copies that one element, not the whole
// field. Objects flagged for no joins neither give nor receive values.
void join_field(uint32_t fld, const unsigned char* obj) {
    if (obj && (get_u16(obj + OBJ_FLAGS) & OBJF_NO_JOINS)) return;
    const unsigned char* f = op_at(fld);
    uint32_t own = get_be24(f + FD_STORAGE);
    int element = get_u16(f + FD_ELEMENT);
    int index = 0;
    if (curr_sub) {
        if (curr_sub < 0 || curr_sub >= get_u16(f + FD_OCCURS)) {
            fatal_error("Internal error - curr_sub in join_field");
        }
        index = curr_sub;
    }
    for (uint32_t m = get_be24(f + FD_MEMBERS); m; m = get_be24(op_at(m) + RECF_NEXT_FIELD)) {
        const unsigned char* node = op_at(m);
        uint32_t owner = get_be24(node + RECF_OBJECT);
        if (!owner) continue;
        const unsigned char* o = op_at(owner);
        if (get_u16(o + OBJ_FLAGS) & OBJF_NO_JOINS) continue;
        uint32_t pos = get_be24(o + OBJ_RECORD) + get_u16(node + RECF_POS);
        // This member is the field's own storage, the source of the copy.
        if (pos == own) continue;
        std::memmove(current_level->data + pos + element * index, current_level->data + own + element * index,
                     element);
    }
}
