// Subscripts of field references: [expression] or [*], checked against the occurrences.
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_internal.h"
#include "frontend/lexer.h"

// Returns the offset of the subscript's chain, or 0 both for [*] and after an error; only the flag
// expr_entire_array_used tells them apart.
uint32_t parse_subscript() {
    int32_t t = gettok();
    if (token_is_kw(t, KW_MUL)) {
        if (!token_is_kw(gettok(), KW_RBRACKET) || !expr_entire_array_allowed) {
            syntax_error(74);
            skip_clause();
            return 0;
        }
        expr_entire_array_used = true;
        return 0;
    }
    lex_flags |= LEX_PUSHBACK;
    // The subscript gets its own type and level, so its digits do not leak into the surrounding
    // expression.
    expr_type_state saved = expr_type;
    expr_type = expr_type_state{0, 0, 0, 'N'};
    push_level();
    // The pair of parentheses keeps the subscript's operators apart from the outer ones still
    // pending on the shared stack.
    int rc = push_operator(KW_LPAREN);
    if (rc == 0) rc = parse_operand(PM_VALUE);
    if (rc == 0) rc = push_operator(KW_RPAREN);
    if (rc == 0) rc = end_expr();
    // Done even after an error, to keep levels balanced.
    uint32_t chain = pop_level();
    bool alpha = expr_type.alpha != 0;
    expr_type = saved;
    if (rc != 0) return 0;
    if (!token_is_kw(gettok(), KW_RBRACKET) || alpha) {
        syntax_error(74);
        skip_clause();
        return 0;
    }
    return chain;
}

uint32_t field_subscript(int occurrences) {
    int32_t t = gettok();
    if (!token_is_kw(t, KW_LBRACKET)) {
        lex_flags |= LEX_PUSHBACK;
        if (occurrences > 1) {
            if (expr_entire_array_allowed) expr_entire_array_used = true;
            else syntax_error(75);
        }
        return 0;
    }
    bool before = expr_entire_array_used;
    expr_entire_array_used = false;
    uint32_t chain = parse_subscript();
    bool whole = expr_entire_array_used;
    expr_entire_array_used = before || whole;
    if (occurrences <= 1) {
        syntax_error(76);
        return chain;
    }
    unsigned char* op = op_addr(chain);
    // Only a lone literal can be checked here; [2 + 1] has more than one op and passes. With 12
    // occurrences [12] is accepted, while [0], [13] and [-1] give error 77.
    if (op && op[OPR_OPCODE] == OP_PUSH_LITERAL && get_be24(op + OPR_NEXT) == 0) {
        uint16_t size = static_cast<uint16_t>(get_be16(op + OPR_W));
        double v = 0;
        num_unpack(op_addr(get_be24(op + OPR_A)), size, &v);
        if (size & 0x001F) syntax_error(74);
        else if (v < 1 || v > occurrences) syntax_error(77);
    }
    return chain;
}
