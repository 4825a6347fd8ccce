// The value chain shortcut: the same operations as the expression stack, on a few local doubles.
#include "engine/quick_eval.h"

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "engine/be.h"
#include "engine/operands.h"
#include "engine/plain_field.h"
#include "foundation/expr_stack.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "foundation/value_binary_int.h"

namespace {

constexpr int DEPTH = 16;  // deeper chains take the general path

}  // namespace

bool quick_number(uint32_t chain, double* out) {
    if (expr_stack.top != -1 || !chain) return false;
    double v[DEPTH];
    int n = 0;
    bool named_field = false;
    for (uint32_t current = chain; current; current = get_be24(op_table_base + current + OPR_NEXT)) {
        const unsigned char* op = op_table_base + current;
        const int code = op[OPR_OPCODE];
        // Operands first, outside the switch: most operations of a chain are pushes.
        if (code == OP_PUSH_FIELD) {
            if (n == DEPTH || get_be24(op + OPR_A) || get_be24(op + OPR_C)) return false;
            const unsigned char* f = op_table_base + get_be24(op + OPR_B);
            uint16_t size = get_u16(f + FD_SIZEWORD) & 0x7FFF;
            if (!fld_is_number(size)) return false;
            const unsigned char* addr = plain_field_addr(f);
            if (!binary_int_to_double(addr, size, &v[n])) fld_to_double(addr, size, &v[n]);
            ++n;
            named_field = true;
            continue;
        }
        if (code == OP_PUSH_LITERAL) {
            uint16_t size = get_u16(op + OPR_W);
            if (n == DEPTH || !fld_is_number(size)) return false;
            const unsigned char* addr = op_table_base + get_be24(op + OPR_A);
            if (!binary_int_to_double(addr, size, &v[n])) fld_to_double(addr, size, &v[n]);
            ++n;
            continue;
        }
        switch (code) {
        case OP_ADD:
            if (n < 2) return false;
            --n;
            v[n - 1] += v[n];
            break;
        case OP_SUB:
            if (n < 2) return false;
            --n;
            v[n - 1] -= v[n];
            break;
        case OP_MUL:
            if (n < 2) return false;
            --n;
            v[n - 1] *= v[n];
            break;
        case OP_DIV:
            // Division by zero calls the hook: the general path does that.
            if (n < 2 || v[n - 1] == 0) return false;
            --n;
            v[n - 1] /= v[n];
            break;
        case OP_MOD:
            if (n < 2) return false;
            --n;
            v[n - 1] = expr_remainder(v[n - 1], v[n]);
            break;
        case OP_NEG:
            if (n < 1) return false;
            v[n - 1] = -v[n - 1];
            break;
        case OP_COMPARE: {
            // A comparison that links onward, chains, keeps the stack or matches a pattern takes
            // the general path; a plain one leaves its result as the only value.
            uint16_t flags = get_u16(op + OPR_W);
            if (n < 2 || get_be24(op + OPR_A) || (flags & (CMP_LIKE | CMP_CHAIN | CMP_KEEP))) return false;
            int c = value_compare(&v[n - 2], &v[n - 1], FLD_STACK_NUMBER, FLD_STACK_NUMBER);
            uint16_t bit = c < 0 ? CMP_LESS : c > 0 ? CMP_GREATER : CMP_EQUAL;
            v[0] = (flags & bit) ? 1 : 0;
            n = 1;
            break;
        }
        default:
            return false;
        }
    }
    if (n != 1) return false;
    // Every field address computation leaves the element index at 0.
    if (named_field) curr_sub = 0;
    *out = v[0];
    return true;
}
