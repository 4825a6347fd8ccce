// STRING: inserting, replacing, deleting and appending text inside an alphanumeric field.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/expr_stack.h"
#include "foundation/number.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "records/engine_services.h"
#include "records/join.h"
#include "records/obj_layer.h"
#include "records/record_fields.h"
#include "records/engine_services.h"

namespace {

// Runs an expression chain and pops its value.
struct value_of {
    bool number = false;
    double n = 0;
    std::string text;
};

// The stack is emptied before the run and again after the value is taken, so a chain that leaves
// nothing yields empty text and number 0, not an older value.
value_of run_value(uint32_t chain) {
    value_of v;
    expr_stack.top = -1;
    engine_calls.run_ops(chain);
    if (expr_stack.top >= 0) {
        int t = expr_stack.top;
        uint16_t size = expr_stack.size[t];
        if (fld_is_number(size)) {
            v.number = true;
            v.n = expr_stack.value[t].number;
            char out[64];
            // A number also gets its printed form, so a numeric expression can serve as clause
            // text; a negative width counts as empty.
            int w = fmt_by_type(out, &v.n, size, expr_stack.type[t], 0);
            v.text.assign(out, std::max(w, 0));
        } else if (expr_stack.value[t].text) {
            v.text.assign(expr_stack.value[t].text, size);
        }
    }
    expr_stack.top = -1;
    return v;
}

long number_of(uint32_t chain) {
    value_of v = run_value(chain);
    if (v.number) return round_long(v.n);
    // Text that does not start with a number gives 0 here.
    return round_long(std::atof(v.text.c_str()));
}

// The run of NULs directly before position s (1-based) becomes blanks.
void blank_nuls_before(unsigned char* f, long s) {
    // Position s is index s - 1, so the scan starts at s - 2: with s = 5 and "AB" followed by
    // NULs, indexes 3 and 2 become blanks and the scan stops at "B".
    for (long i = s - 2; i >= 0 && f[i] == 0; i--) f[i] = ' ';
}

void apply_clause(unsigned char* f, long length, int fill, uint32_t clause) {
    const unsigned char* node = op_at(clause);
    int code = get_be16(node + STRC_KIND);
    if (code < STRC_INSERTING || code > STRC_APPENDING) ops_table_error();
    uint32_t text_chain = get_be24(node + STRC_TEXT), at_chain = get_be24(node + STRC_AT),
             to_chain = get_be24(node + STRC_TO);
    std::string text;
    if (text_chain) text = run_value(text_chain).text;
    // Text ends at its first NUL and is never longer than the field, which bounds the copies
    // below.
    size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    if (long(text.size()) > length) text.resize(size_t(length));
    long t = long(text.size());
    long s = at_chain ? number_of(at_chain) : 1;
    if (s > length) return;
    long e = 0;
    if (to_chain) {
        // The end is cut to the field length; an end before the start or below 1 leaves the field
        // as it is.
        e = std::min(number_of(to_chain), length);
        if (e < s || e < 1) return;
    }
    switch (code) {
    case STRC_INSERTING:
        if (s < 1) s = 1;
        // With length 10, s = 8 and t = 5, only 3 characters fit: t becomes 3 and the move below
        // shifts 0 bytes.
        if (s - 1 + t > length) t = length - (s - 1);
        // The tail must move right before the text is copied over its old place; what passes the
        // field's end is lost.
        std::memmove(f + s - 1 + t, f + s - 1, size_t(length - (s - 1) - t));
        blank_nuls_before(f, s);
        std::memcpy(f + s - 1, text.data(), size_t(t));
        break;
    case STRC_REPLACING:
        if (s < 1) s = 1;
        blank_nuls_before(f, s);
        std::memcpy(f + s - 1, text.data(), size_t(std::min(t, length - s + 1)));
        break;
    case STRC_DELETING:
        // Without an end position just the one character at s goes.
        if (!to_chain) {
            if (s < 1) return;
            e = s;
        }
        if (s < 1) s = 1;
        // With length 10, s = 3 and e = 5, the 5 bytes from index 5 move to index 2 and the last 3
        // are filled.
        std::memmove(f + s - 1, f + e, size_t(length - e));
        std::memset(f + length - (e - s + 1), fill, size_t(e - s + 1));
        break;
    case STRC_APPENDING: {
        while (t > 0 && (text[size_t(t - 1)] == ' ' || text[size_t(t - 1)] == 0)) t--;
        // Trailing blanks and NULs count as free room, in the text as in the field.
        long end = length;
        while (end > 0 && (f[end - 1] == ' ' || f[end - 1] == 0)) end--;
        long n = std::min(t, length - end);
        std::memcpy(f + end, text.data(), size_t(n));
        std::memset(f + end + n, fill, size_t(length - end - n));
        break;
    }
    }
}

}  // namespace

void do_string(uint32_t fld, uint32_t subscript, uint32_t clauses, const unsigned char* obj) {
    unsigned char* f = engine_calls.field_addr(nullptr, fld, subscript, obj);
    // Clause expressions may address other fields and so change the current element; it is put
    // back before join_field, which relies on it.
    int32_t held_subscript = engine_calls.curr_sub();
    const unsigned char* d = op_at(fld);
    long length = get_be16(d + FD_ELEMENT);
    bool nul_filled = d[FD_TYPE] == 'S';
    int fill = nul_filled ? 0 : ' ';
    // Clauses run in list order, each on the field as the one before left it.
    for (uint32_t c = clauses; c; c = get_be24(op_at(c))) apply_clause(f, length, fill, c);
    if (nul_filled)
        for (long i = length - 1; i >= 0 && f[i] == ' '; i--) f[i] = 0;
    engine_calls.set_curr_sub(held_subscript);
    engine_calls.join_field(fld, obj);
}
