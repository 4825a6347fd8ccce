// The expression compiler's core: the type state, operator precedence and reduction, closing an
// expression and the implicit comparison of a bare value with zero.
#include "frontend/expr.h"

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr_internal.h"
#include "frontend/lexer.h"

// Turns a stream of operands and operators into operation chains by operator precedence. Operators
// wait on oper_stack, which all nest levels share; a level owns only the entries above its
// oper_base. push_operator emits the waiting operators that bind at least as tightly as the new
// one, and end_expr pushes OPER_END to flush the rest. Meanwhile operands widen expr_type, which
// stays in force until cleared, so code that compiles a nested expression must save and restore
// it.
expr_type_state expr_type;
bool expr_aggregates_allowed = false;
int expr_in_aggregate = 0;
bool expr_entire_array_allowed = false;
bool expr_entire_array_used = false;
bool expr_query_context = false;

void expr_type_clear() { expr_type = expr_type_state{0, 0, 0, 'N'}; }

// Digits sit in bits 5 to 9 of a size word and decimals in bits 0 to 4, and each maximum is kept
// separately: 5.0 merged with 2.3 gives 5.3. The letter 'N' never replaces a more specific one
// already set.
void merge_type(uint16_t size, int letter) {
    if (letter && letter != 'N') expr_type.letter = static_cast<uint16_t>(letter);
    if (size_is_numeric(size)) {
        uint16_t digits = (size >> 5) & 31, decimals = size & 31;
        if (digits > expr_type.digits) expr_type.digits = digits;
        if (decimals > expr_type.decimals) expr_type.decimals = decimals;
    } else if (size > expr_type.alpha) {
        expr_type.alpha = size;
    }
}

void expr_type_truth() {
    expr_type.alpha = 0;
    expr_type.digits = 1;
    expr_type.decimals = 0;
    expr_type.letter = 'N';
}

// A lower number binds tighter. OPER_END's 9999 outranks every operator, so pushing it reduces all
// of them down to the level's base or an open parenthesis.
int oper_precedence(int32_t token) {
    if (token == OPER_END) return 9999;
    switch (keyword_token(token)) {
        case KW_LPAREN: return 1;
        case OPER_UNARY_MINUS: return 2;
        case KW_MUL:
        case KW_DIV:
        case KW_MOD: return 3;
        case KW_PLUS:
        case KW_MINUS: return 4;
        case KW_EQ:
        case KW_GT:
        case KW_GE:
        case KW_LT:
        case KW_LE:
        case KW_NE:
        case KW_LIKE:
        case KW_BETWEEN:
        case OPER_BETWEEN_END:
        case KW_IN: return 5;
        case OPER_SET_SEPARATOR: return 6;
        case KW_NOT: return 7;
        case KW_AND: return 8;
        case KW_OR: return 9;
        case KW_RPAREN: return 10;
    }
    return 0;
}

uint32_t& level_flags() { return nest_stack[nest_top].flags; }

int push_operator(int32_t token) {
    int prec = oper_precedence(token);
    if (prec == 0) {
        syntax_error(22);
        skip_statement();
        return 1;
    }
    int base = nest_stack[nest_top].oper_base;
    bool is_close = token != OPER_END && keyword_token(token) == KW_RPAREN;
    if (token == OPER_END || keyword_token(token) != KW_LPAREN) {
        // For a + b * c the * is stacked on the +, since 4 > 3 stops the loop. For a - b + c the -
        // is emitted first, because equal precedence reduces and so groups from the left.
        while (oper_top > base) {
            int32_t top = oper_stack[oper_top];
            if (top != OPER_END && keyword_token(top) == KW_LPAREN) {
                if (is_close) {
                    --oper_top;
                    return 0;
                }
                break;
            }
            if (oper_precedence(top) > prec) break;
            // putop reads the operator from the top of the stack, so the pop has to come after it.
            putop(token);
            --oper_top;
        }
        // Reached only when no open parenthesis was found in this level; a closing one is never
        // stacked.
        if (is_close) {
            syntax_error(21);
            skip_statement();
            return 1;
        }
    }
    if (oper_top + 1 >= OPER_STACK_SIZE) {
        syntax_error(26);
        skip_statement();
        return 1;
    }
    oper_stack[++oper_top] = token;
    return 0;
}

int end_expr() {
    uint32_t& flags = level_flags();
    if (flags & LVL_BETWEEN) {
        flags &= ~LVL_BETWEEN;
        compile_error("AND missing from BETWEEN test", nullptr);
    }
    if (push_operator(OPER_END) != 0) return -1;
    int base = nest_stack[nest_top].oper_base;
    // Success leaves just the end marker above the base. An unclosed "(" stops the reduction and
    // stays below the marker, so the height test catches it.
    if (oper_top == base + 1 && oper_stack[oper_top] == OPER_END) {
        --oper_top;
        if (level_flags() & LVL_INVERT) compile_fatal("Internal compiler error - invertion", nullptr);
        end_conditions();
        return 0;
    }
    oper_top = base;
    syntax_error(21);
    skip_statement();
    return -1;
}

void emit_binary_zero() {
    static const unsigned char zero[2] = {0, 0};
    unsigned char* value = put_data(zero, 2);
    unsigned char* op = genop(OP_PUSH_LITERAL);
    // The size word 0x2020 says one digit and no decimals.
    put_be24(op + OPR_A, op_offset(value));
    put_be16(op + OPR_W, 0x2020);
}

int implicit_test() {
    if (expr_type.alpha) {
        syntax_error(22);
        skip_clause();
        return 1;
    }
    // The operator goes in before its right operand, the zero. Pushing it first emits pending
    // arithmetic, so a + b is tested as (a + b) <> 0; the <> itself is emitted by a later
    // reduction.
    if (push_operator(KW_NE) != 0) return 1;
    emit_binary_zero();
    uint32_t& flags = level_flags();
    flags = (flags | LVL_COMPARED) & ~LVL_BARE;
    expr_type_truth();
    return 0;
}

int parse_cond() {
    expr_type_clear();
    level_flags() |= LVL_BARE;
    if (parse_operand(0) != 0) return 1;
    if (level_flags() & LVL_BARE) return implicit_test();
    return 0;
}

int parse_expr() {
    expr_type_clear();
    return parse_operand(PM_VALUE);
}

int parse_field_expr(const char* name) {
    expr_type_clear();
    if (put_field_ref_checked(name, PM_VALUE) != 0) return 1;
    return parse_operators(PM_VALUE);
}

int parse_operand(int mode) {
    if (compile_primary(mode) != 0) return 1;
    return parse_operators(mode);
}
