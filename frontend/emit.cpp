/*
 * Builds the chains of operations that expressions and statements compile to. Each nesting level
 * owns one chain: push_level opens it, genop appends to it and pop_level returns the offset of its
 * first operation. putop translates the operator on top of the operator stack, and comparisons and
 * connectives are also tied into a condition tree through their slot A. Operations refer to each
 * other by 24-bit offsets, with 0 as the end. A level must be open before anything is emitted.
 */
#include "frontend/emit.h"

#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/number.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/expr.h"
#include "frontend/expr_internal.h"
#include "frontend/lexer.h"

nest_level nest_stack[NEST_LEVELS];
const nest_level* nest_levels() { return nest_stack; }
// Index of the innermost open level; -1 means none is open.
int nest_top = -1;
int32_t oper_stack[OPER_STACK_SIZE];
int oper_top = -1;
unsigned char* cur_op = nullptr;
long op_counts[255];
uint32_t last_marker = 0;
bool debug_compile = false;
bool cond_in_value = false;

// Clears the stacks and the marker chain only; op_counts, debug_compile and cond_in_value keep
// their values.
void emit_reset() {
    nest_top = -1;
    oper_top = -1;
    cur_op = nullptr;
    last_marker = 0;
}

unsigned char* genop(int opcode) {
    if (opcode >= 0 && opcode < 255) ++op_counts[opcode];
    if (nest_top < 0) compile_fatal("Internal compiler error in genop", nullptr);
    nest_level& lv = nest_stack[nest_top];
    // A label is emitted only as the first operation of a chain; otherwise the result is null,
    // which a caller emitting labels must expect.
    if (opcode == OP_LABEL && lv.first) return nullptr;
    int length = op_length(opcode, debug_compile);
    if (length == 0) compile_fatal("Internal compiler error in genop", nullptr);
    unsigned char* op = alloc_op(static_cast<size_t>(length));
    op[OPR_OPCODE] = static_cast<unsigned char>(opcode);
    uint32_t off = op_offset(op);
    // Links the new operation behind the level's last one, or makes it the start of an empty
    // chain.
    if (lv.last) put_be24(op_addr(lv.last) + OPR_NEXT, off);
    else lv.first = off;
    lv.last = off;
    cur_op = op;
    return op;
}

void push_level() {
    if (nest_top >= NEST_LEVELS - 1) syntax_fatal(28);
    nest_level& lv = nest_stack[++nest_top];
    // Remembers the operator stack's height, so that pop_level can drop whatever the inner level
    // left on it.
    lv = nest_level{0, 0, oper_top, 0, 0};
}

uint32_t pop_level() {
    if (nest_top < 0) return 0;
    oper_top = nest_stack[nest_top].oper_base;
    return nest_stack[nest_top--].first;
}

void flip_flag(uint32_t bits) {
    if (nest_top < 0) return;
    uint32_t& f = nest_stack[nest_top].flags;
    // With a single bit this is a toggle, so a second call undoes the first. With several bits,
    // one that is set is enough to clear them all.
    if (f & bits) f &= ~bits;
    else f |= bits;
}

static uint32_t current_flags() { return nest_top >= 0 ? nest_stack[nest_top].flags : 0; }

int rel_code(int relation) {
    uint32_t flags = current_flags();
    // Negation is folded into the comparison: the outcome bits are complemented while the low
    // three bits are kept.
    if (flags & LVL_INVERT) relation = (~relation & REL_OUTCOMES) | (relation & 0x0007);
    if (flags & LVL_ASCII) relation += REL_ASCII;
    else if (flags & LVL_COLLATE) relation += REL_COLLATE;
    if (cond_in_value) relation += REL_KEEP;
    return relation;
}

namespace {

// Pushes a condition operation on the level's condition stack (chained through its slot A).
void push_condition(unsigned char* op) {
    if (diag_errors) return;
    nest_level& lv = nest_stack[nest_top];
    put_be24(op + OPR_A, lv.cond);
    lv.cond = op_offset(op);
}

// Takes the two latest conditions as operands of the AND or OR just emitted.
void link_operands(unsigned char* parent) {
    if (diag_errors) return;
    nest_level& lv = nest_stack[nest_top];
    bool is_or = parent[OPR_OPCODE] == OP_LINK_FALSE;
    // Slot A serves twice: it holds the link to the next stacked condition until that is read
    // here, then the offset of the parent. For a AND b OR c, the AND takes b and a and is pushed
    // itself; the OR then takes c and the AND.
    for (int i = 0; i < 2 && lv.cond; ++i) {
        unsigned char* c = op_addr(lv.cond);
        lv.cond = get_be24(c + OPR_A);
        put_be24(c + OPR_A, op_offset(parent));
        if (is_or) put_be16(c + OPR_W, get_be16(c + OPR_W) | REL_OR);
    }
    push_condition(parent);
}

void compare(int relation) {
    unsigned char* op = genop(OP_COMPARE);
    put_be16(op + OPR_W, rel_code(relation));
    push_condition(op);
}

void connective(bool is_and) {
    bool invert = current_flags() & LVL_INVERT;
    // Applies De Morgan's rule: under inversion AND becomes OP_LINK_FALSE and OR becomes
    // OP_LINK_TRUE, matching the comparisons that rel_code has already inverted.
    unsigned char* op = genop(is_and != invert ? OP_LINK_TRUE : OP_LINK_FALSE);
    link_operands(op);
}

}  // namespace

// Reads the top operator without removing it, so popping is left to the caller. The next operator
// matters only for IN.
void putop(int32_t next) {
    int32_t code = oper_top >= 0 ? oper_stack[oper_top] : 0;
    switch (keyword_token(code)) {
        case OPER_UNARY_MINUS: genop(OP_NEG); return;
        case KW_MUL: genop(OP_MUL); return;
        case KW_DIV: genop(OP_DIV); return;
        case KW_PLUS: genop(OP_ADD); return;
        case KW_MINUS: genop(OP_SUB); return;
        case KW_MOD: genop(OP_MOD); return;
        case KW_EQ: compare(REL_EQUAL); return;
        case KW_GT: compare(REL_GREATER); return;
        case KW_GE: compare(REL_EQUAL | REL_GREATER); return;
        case KW_LT: compare(REL_LESS); return;
        case KW_LE: compare(REL_LESS | REL_EQUAL); return;
        case KW_NE: compare(REL_LESS | REL_GREATER); return;
        case KW_LIKE: compare(REL_EQUAL | REL_LIKE); return;
        case KW_BETWEEN: compare(REL_EQUAL | REL_GREATER | REL_LIST); return;
        // The lower bound was compared at KW_BETWEEN; this adds the upper bound and joins the two
        // with AND.
        case OPER_BETWEEN_END:
            compare(REL_LESS | REL_EQUAL);
            connective(true);
            return;
        case KW_IN:
            // In a set of three values the first two comparisons are followed by a separator and
            // carry REL_LIST, the last does not. Each separator then joins its comparisons as an
            // OR.
            compare(keyword_token(next) == OPER_SET_SEPARATOR ? REL_EQUAL | REL_LIST : REL_EQUAL);
            return;
        case KW_AND: connective(true); return;
        case KW_OR:
        case OPER_SET_SEPARATOR: connective(false); return;
        // NOT emits no operation; it only changes how later comparisons and connectives are
        // generated.
        case KW_NOT: flip_flag(LVL_INVERT); return;
    }
    compile_fatal("Internal compiler error in putop", nullptr);
}

void end_conditions() {
    if (nest_top < 0) return;
    nest_level& lv = nest_stack[nest_top];
    // The remaining condition is the root of the tree and has no parent, so the stack link in its
    // slot A is cleared.
    if (lv.cond && !diag_errors) put_be24(op_addr(lv.cond) + OPR_A, 0);
    lv.cond = 0;
}

void put_debug_op(int32_t token) {
    if (!debug_compile) return;
    unsigned char* op = genop(OP_STATEMENT);
    unsigned char word[4];
    put_be32(word, token);
    put_be24(op + OPR_C, op_offset(put_data(word, 4)));
    uint32_t off = op_offset(op);
    // Statement markers form a two-way chain: slot B leads to the previous marker and slot A to
    // the next.
    if (last_marker) {
        put_be24(op + OPR_B, last_marker);
        put_be24(op_addr(last_marker) + OPR_A, off);
    }
    last_marker = off;
}

void end_definition_chain() {
    last_marker = 0;
    // Empties the chain of the outermost level, whichever level is current, so the next operation
    // there starts a new one.
    if (nest_top >= 0) nest_stack[0].first = nest_stack[0].last = 0;
}

// Compiles a numeric operand into a 24-bit slot, either as the number itself or as a chain offset
// marked with NUM_CHAIN_BIT. A positive limit is the largest literal allowed, so with limit 50 a
// literal 70 is an error. Limit 0 demands an immediate value without a further maximum, -1 also
// accepts literals outside the immediate range, and -2 those with low size bits set. Computed
// operands are not checked against the limit.
int num_operand_val(unsigned char* operand, int limit, bool* literal, double* value) {
    *literal = false;
    // A level of its own keeps the operand's operations out of the surrounding chain; it must be
    // popped on failure too.
    push_level();
    if (parse_expr() != 0 || end_expr() != 0) {
        pop_level();
        return skip_clause();
    }
    uint32_t chain = pop_level();
    put_be24(operand, chain);
    if (expr_type.alpha) return syntax_error(9);
    unsigned char* op = op_addr(chain);
    // Only a chain that consists of a single literal can be reduced to an immediate number.
    if (op && op[OPR_OPCODE] == OP_PUSH_LITERAL && get_be24(op + OPR_NEXT) == 0) {
        uint16_t size = static_cast<uint16_t>(get_be16(op + OPR_W));
        double v = 0;
        num_unpack(op_addr(get_be24(op + OPR_A)), size, &v);
        *literal = true;
        *value = v;
        bool chain_ref = false;
        if (size & 0x001F) {
            if (limit != -2) return syntax_error(10);
            chain_ref = true;
        } else if (v < 0 || v > NUM_IMMEDIATE_MAX) {
            if (limit >= 0) return syntax_error(10);
            chain_ref = true;
        }
        if (!chain_ref) {
            int32_t n = round_long(v);
            put_be24(operand, static_cast<uint32_t>(n));
            if (limit > 0 && n > limit) return syntax_error(10);
            // The slot now holds the number itself and no longer refers to the literal's
            // operation.
            setbss(op);
            return 0;
        }
    }
    put_be24(operand, chain | NUM_CHAIN_BIT);
    return 0;
}

int num_operand(unsigned char* operand, int limit) {
    bool literal = false;
    double value = 0;
    return num_operand_val(operand, limit, &literal, &value);
}
