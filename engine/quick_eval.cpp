// The value chain shortcut: the same operations as the expression stack, on a few local doubles.
//
// A chain is decoded once into fixed-size steps (each field resolved to its storage, size word
// and conversion, each literal converted to its double, each check of the chain's shape made),
// and the steps are kept beside the table, found again through a dense map from the chain's
// offset. The table image itself is only read. Later runs of the chain only carry out the steps.
#include "engine/quick_eval.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "engine/be.h"
#include "engine/operands.h"
#include "engine/plain_field.h"
#include "engine/prog_ctx.h"
#include "foundation/expr_stack.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "foundation/value_binary_int.h"

namespace {

constexpr int DEPTH = 16;      // deeper chains take the general path
constexpr int MAX_STEPS = 256;  // longer chains (or a chain that runs in a circle) too

enum step_kind : uint8_t {
    Q_END,           // the chain's value is the only one left
    Q_BINARY_LOCAL,  // a binary whole-number field in the frame's locals (or the data area)
    Q_BINARY_DATA,   // a binary whole-number field in the data area
    Q_FIELD_LOCAL,   // a numeric field of another form, local
    Q_FIELD_DATA,    // a numeric field of another form, in the data area
    Q_CONST,         // a numeric literal, converted once
    Q_ADD, Q_SUB, Q_MUL, Q_DIV, Q_MOD, Q_NEG,
    Q_COMPARE,       // a plain comparison: its flags in `word`
};

struct step {
    uint8_t kind = Q_END;
    uint8_t named_field = 0;  // on Q_END: the chain names a field
    uint16_t word = 0;        // a field's size word, or a comparison's flags
    uint32_t storage = 0;     // a field's storage offset
    double k = 0;             // a literal's value
};

}  // namespace

// The decoded chains of one loaded table.
struct quick_chains {
    const unsigned char* ops = nullptr;  // the image they were decoded from
    uint32_t length = 0;                 // its operation area
    uint32_t* index = nullptr;  // by chain offset: 0 not yet decoded, 1 declined, else 2 + first step
    std::vector<step> steps;
};

namespace {

inline uint32_t be24(const unsigned char* p) { return get_be24(p); }

// The steps of a chain, with every check of its shape that does not depend on the values; false
// when the chain is not one the shortcut takes. limit: the end of the operation area (0: none known).
bool decode(uint32_t chain, uint32_t limit, step* out, int* count) {
    int n = 0, steps = 0;
    bool named = false;
    for (uint32_t current = chain; current; current = be24(op_table_base + current + OPR_NEXT)) {
        if (limit && current + OPR_E + 3 > limit) return false;
        if (steps == MAX_STEPS - 1) return false;
        const unsigned char* op = op_table_base + current;
        step& s = out[steps++];
        s = step{};
        switch (op[OPR_OPCODE]) {
        case OP_PUSH_FIELD: {
            if (n == DEPTH || be24(op + OPR_A) || be24(op + OPR_C)) return false;
            uint32_t fld = be24(op + OPR_B);
            if (limit && (fld == 0 || fld + FD_SIZE > limit)) return false;
            const unsigned char* f = op_table_base + fld;
            uint16_t size = get_u16(f + FD_SIZEWORD) & 0x7FFF;
            if (!fld_is_number(size)) return false;
            bool local = get_u16(f + FD_DICT) == DICT_LOCAL;
            bool binary = (size & (FLD_NUMBER | FLD_DECIMALS)) == FLD_BINARY;
            s.kind = binary ? (local ? Q_BINARY_LOCAL : Q_BINARY_DATA) : (local ? Q_FIELD_LOCAL : Q_FIELD_DATA);
            s.word = size;
            s.storage = be24(f + FD_STORAGE);
            ++n;
            named = true;
            break;
        }
        case OP_PUSH_LITERAL: {
            uint16_t size = get_u16(op + OPR_W);
            if (n == DEPTH || !fld_is_number(size)) return false;
            uint32_t lit = be24(op + OPR_A);
            if (limit && (lit == 0 || uint64_t(lit) + uint64_t(fld_size_bytes(size)) > limit)) return false;
            const unsigned char* addr = op_table_base + lit;
            if (!binary_int_to_double(addr, size, &s.k)) fld_to_double(addr, size, &s.k);
            s.kind = Q_CONST;
            ++n;
            break;
        }
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD:
            if (n < 2) return false;
            --n;
            s.kind = op[OPR_OPCODE] == OP_ADD ? Q_ADD : op[OPR_OPCODE] == OP_SUB ? Q_SUB
                   : op[OPR_OPCODE] == OP_MUL ? Q_MUL : op[OPR_OPCODE] == OP_DIV ? Q_DIV : Q_MOD;
            break;
        case OP_NEG:
            if (n < 1) return false;
            s.kind = Q_NEG;
            break;
        case OP_COMPARE: {
            // A comparison that links onward, chains, keeps the stack or matches a pattern takes
            // the general path; a plain one leaves its result as the only value.
            uint16_t flags = get_u16(op + OPR_W);
            if (n < 2 || be24(op + OPR_A) || (flags & (CMP_LIKE | CMP_CHAIN | CMP_KEEP))) return false;
            s.kind = Q_COMPARE;
            s.word = flags;
            n = 1;
            break;
        }
        default:
            return false;
        }
    }
    if (n != 1) return false;
    step& end = out[steps++];
    end = step{};
    end.named_field = named ? 1 : 0;
    *count = steps;
    return true;
}

inline unsigned char* local_base() {
    return cur_frame && cur_frame->locals ? cur_frame->locals : current_level->data;
}

// Carries out decoded steps; false, with nothing done, when a division by zero must go to the
// general path.
bool run_steps(const step* s, double* out) {
    double v[DEPTH];
    int n = 0;
    for (;; ++s) {
        switch (s->kind) {
        case Q_END:
            // Every field address computation leaves the element index at 0.
            if (s->named_field) curr_sub = 0;
            *out = v[0];
            return true;
        case Q_BINARY_LOCAL: binary_int_to_double(local_base() + s->storage, s->word, &v[n++]); break;
        case Q_BINARY_DATA: binary_int_to_double(current_level->data + s->storage, s->word, &v[n++]); break;
        case Q_FIELD_LOCAL: fld_to_double(local_base() + s->storage, s->word, &v[n++]); break;
        case Q_FIELD_DATA: fld_to_double(current_level->data + s->storage, s->word, &v[n++]); break;
        case Q_CONST: v[n++] = s->k; break;
        case Q_ADD: --n; v[n - 1] += v[n]; break;
        case Q_SUB: --n; v[n - 1] -= v[n]; break;
        case Q_MUL: --n; v[n - 1] *= v[n]; break;
        case Q_DIV:
            // Division by zero calls the hook: the general path does that.
            if (v[n - 1] == 0) return false;
            --n;
            v[n - 1] /= v[n];
            break;
        case Q_MOD: --n; v[n - 1] = expr_remainder(v[n - 1], v[n]); break;
        case Q_NEG: v[n - 1] = -v[n - 1]; break;
        case Q_COMPARE: {
            int c = value_compare(&v[n - 2], &v[n - 1], FLD_STACK_NUMBER, FLD_STACK_NUMBER);
            uint16_t bit = c < 0 ? CMP_LESS : c > 0 ? CMP_GREATER : CMP_EQUAL;
            v[0] = (s->word & bit) ? 1 : 0;
            n = 1;
            break;
        }
        }
    }
}

// The decoded chains of the current table, made when first asked for; null when the base is
// not the current table's (a system table switched in for a driver call).
quick_chains* chains_here() {
    prog_ctx* t = current_level;
    if (!t || !t->ops || op_table_base != t->ops || !t->ops_length) return nullptr;
    quick_chains* q = t->quick;
    if (q && q->ops == t->ops && q->length == t->ops_length) return q;
    quick_chains_free(t);
    q = new quick_chains;
    q->ops = t->ops;
    q->length = t->ops_length;
    // Zeroed pages are only touched where a chain starts.
    q->index = static_cast<uint32_t*>(std::calloc(t->ops_length, sizeof(uint32_t)));
    if (!q->index) {
        delete q;
        return nullptr;
    }
    t->quick = q;
    return q;
}

}  // namespace

void quick_chains_free(prog_ctx* t) {
    if (!t->quick) return;
    std::free(t->quick->index);
    delete t->quick;
    t->quick = nullptr;
}

bool quick_number(uint32_t chain, double* out) {
    if (expr_stack.top != -1 || !chain) return false;
    quick_chains* q = chains_here();
    if (q && chain < q->length) {
        uint32_t ix = q->index[chain];
        if (ix == 0) {
            step buf[MAX_STEPS];
            int count = 0;
            if (decode(chain, q->length, buf, &count)) {
                ix = static_cast<uint32_t>(q->steps.size()) + 2;
                q->steps.insert(q->steps.end(), buf, buf + count);
            } else {
                ix = 1;
            }
            q->index[chain] = ix;
        }
        return ix != 1 && run_steps(&q->steps[ix - 2], out);
    }
    step buf[MAX_STEPS];
    int count = 0;
    return decode(chain, 0, buf, &count) && run_steps(buf, out);
}
