// Comparisons on the expression stack.
#include "foundation/expr_stack.h"
#include "foundation/screen_services.h"
#include "foundation/text_compare.h"
#include "foundation/num_rules.h"
#include "foundation/value.h"

#include <cstring>

namespace {

uint16_t expr_text_flags = 0;  // the flags of the innermost expr_text_flags_scope

}  // namespace

// Flags are added to those of the enclosing scope, so an inner scope cannot switch one off. The
// destructor puts the saved value back, which requires scopes to end in reverse order.
expr_text_flags_scope::expr_text_flags_scope(uint16_t flags) : saved_(expr_text_flags) { expr_text_flags |= flags; }
expr_text_flags_scope::~expr_text_flags_scope() { expr_text_flags = saved_; }

int value_compare(const void* left, const void* right, uint16_t left_size, uint16_t right_size) {
    // Only the left size word is tested, so both values must be of the same kind, and numbers must
    // be stored as doubles.
    if (fld_is_number(left_size)) {
        double l, r;
        std::memcpy(&l, left, sizeof l);
        std::memcpy(&r, right, sizeof r);
        return num_compare(l, r);
    }
    auto l = static_cast<const char*>(left);
    auto r = static_cast<const char*>(right);
    if (screen_calls.collating()) return screen_calls.collate_cmp(l, r, left_size, right_size);
    return str_cmp_padded(l, r, left_size, right_size);
}

int expr_compare(uint16_t flags) {
    // top is the index of the last value, so below 1 there are fewer than two operands.
    if (expr_stack.top < 1) ops_table_error();
    // Popping only moves the index; the right operand stays readable in its slot until the result
    // is stored.
    const int right = expr_stack.top--;
    const int left = expr_stack.top;
    const expr_value& lv = expr_stack.value[left];
    const expr_value& rv = expr_stack.value[right];
    const uint16_t ls = expr_stack.size[left], rs = expr_stack.size[right];
    // A text compared with a number would be read through the number's bits as an address.
    if ((flags & CMP_LIKE || !fld_is_number(ls)) && (fld_is_number(ls) || fld_is_number(rs))) ops_table_error();
    int c;
    if (fld_is_number(ls)) {
        c = value_compare(&lv.number, &rv.number, ls, rs);
    } else {
        // texts by their whole length, also one longer than its size word says
        const int ll = static_cast<int>(expr_text_length(left)), rl = static_cast<int>(expr_text_length(right));
        if (flags & CMP_LIKE) {
            c = like_match(lv.text, rv.text, ll, rl, (flags & CMP_NOCASE) != 0);
        } else {
            // The scope's flags apply only when the comparison does not choose collation or byte
            // order itself.
            if (!(flags & (CMP_COLLATE | CMP_BYTES))) flags |= expr_text_flags;
            // Collation goes before ignoring case; with no collation active, the comparison falls
            // back to the two below.
            if ((flags & CMP_COLLATE) && screen_calls.collating())
                c = screen_calls.collate_cmp(lv.text, rv.text, ll, rl);
            else if (flags & CMP_NOCASE)
                c = str_cmp_nocase(lv.text, rv.text, ll, rl);
            else
                c = str_cmp_padded(lv.text, rv.text, ll, rl);
        }
    }
    // The flags name the accepted outcomes: with CMP_LESS and CMP_EQUAL both set, a negative or
    // zero c gives 1 and a positive one gives 0.
    const uint16_t bit = c < 0 ? CMP_LESS : c > 0 ? CMP_GREATER : CMP_EQUAL;
    const int result = (flags & bit) ? 1 : 0;
    if (flags & CMP_CHAIN) {
        // A 0 settles an AND chain and a 1 settles an OR chain. The return then comes before the
        // result is stored, so the top slot still holds the left operand.
        bool decided = (flags & CMP_CHAIN_AND) ? result == 0 : result == 1;
        if (decided) return result;
    }
    // With CMP_KEEP and operands in slots 2 and 3, the result replaces slot 2 and the values below
    // survive; without it, the result goes to slot 0 and the rest of the stack is dropped.
    const int at = (flags & CMP_KEEP) ? left : 0;
    expr_stack.top = at;
    expr_stack.value[at].number = result;
    expr_stack.size[at] = FLD_STACK_NUMBER;
    expr_stack.type[at] = 'N';
    return result;
}
