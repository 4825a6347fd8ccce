// least body until the real one lands: value expressions of literals (a numeric one may carry a
// leading '-'), field names, parentheses and the arithmetic operators, and conditions made of
// comparisons joined by AND and OR, compiled as the expression compiler compiles them.
#include <cstring>

#include "compiler/format/op_codes.h"
#include "compiler/format/op_layout.h"
#include "foundation/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr_pending.h"
#include "frontend/lexer.h"

// Field references are the compiler's (the statement compilers resolve names); without the
// compiler linked in, a name is no operand.
int put_field_ref(const char* name) __attribute__((weak));

// Reset by parse_expr and parse_cond. Literals then raise the largest alpha length, digit count
// and decimal count seen so far, and an alpha literal turns the letter to 'A'.
expr_type_state expr_type;

namespace {

// Called once the operands have been emitted, so the code comes out in postfix order. The operator
// is on the stack only while putop runs, and the depth is the same afterwards.
void emit_operator(int32_t code) {
    oper_stack[++oper_top] = code;
    putop(OPER_END);
    --oper_top;
}

void push_back() { lex_flags |= LEX_PUSHBACK; }

int operand(int32_t t);

// A minus directly before a number is folded into the literal, with 0x0400 marking the size word
// as signed. Before anything else the token is pushed back and unary calls itself, so "- - 5"
// loads the literal -5 and then emits one unary minus.
int unary() {
    int32_t t = gettok();
    if (keyword_token(t) == KW_MINUS && !(t & 0x7FFF0000)) {
        int32_t n = gettok();
        if (n == TOK_NUMBER) {
            lex_value = -lex_value;
            lex_size |= 0x0400;
            return operand(n);
        }
        lex_flags |= LEX_PUSHBACK;
        if (unary() != 0) return 1;
        emit_operator(OPER_UNARY_MINUS);
        return 0;
    }
    return operand(t);
}

int sum();

int operand(int32_t t) {
    if (keyword_token(t) == KW_LPAREN && !(t & 0x7FFF0000)) {
        if (sum() != 0) return 1;
        // sum pushed back the first token it could not use, so this gettok returns that same
        // token.
        if (keyword_token(gettok()) != KW_RPAREN) {
            syntax_error(0);
            skip_statement();
            return 1;
        }
        return 0;
    }
    if (t == TOK_ALPHA) {
        uint32_t text = op_offset(put_data(lex_text, lex_size));
        unsigned char* op = genop(OP_PUSH_LITERAL);
        put_be24(op + OPR_A, text);
        put_be16(op + OPR_W, lex_size);
        if (lex_size > expr_type.alpha) expr_type.alpha = lex_size;
        expr_type.letter = 'A';
        return 0;
    }
    if (t == TOK_NUMBER) {
        double v = lex_value;
        // The four form bits are replaced by 0x2000 while the sign bit and both digit counts stay.
        // The packed length, the stored value and the operand's size word must all use this
        // changed size.
        uint16_t size = static_cast<uint16_t>((lex_size & ~0x7800) | 0x2000);
        unsigned char* op = genop(OP_PUSH_LITERAL);
        unsigned char* value = alloc_op(static_cast<size_t>(fld_size_bytes(size)));
        num_pack(&v, size, value);
        put_be24(op + OPR_A, op_offset(value));
        put_be16(op + OPR_W, size);
        if (((size >> 5) & 31) > expr_type.digits) expr_type.digits = (size >> 5) & 31;
        if ((size & 31) > expr_type.decimals) expr_type.decimals = size & 31;
        return 0;
    }
    // put_field_ref is a weak symbol whose address is null when no definition is linked, hence the
    // test. The name is copied out because lex_text is overwritten by the next token read.
    if (t == TOK_NAME && put_field_ref) {
        char name[LEX_TEXT_SIZE];
        std::memcpy(name, lex_text, sizeof name);
        return put_field_ref(name) != 0 ? 1 : 0;
    }
    syntax_error(13);
    skip_statement();
    return 1;
}

// Operators of a value expression, by precedence level (1 binds tighter).
int op_level(int32_t t) {
    // Tokens with class bits, such as statement keywords and the end of file, are no operators
    // here, so they end the expression.
    if (t & 0x7FFF0000) return 0;
    switch (keyword_token(t)) {
        case KW_MUL: case KW_DIV: case KW_MOD: return 1;
        case KW_PLUS: case KW_MINUS: return 2;
    }
    return 0;
}

int product() {
    if (unary() != 0) return 1;
    for (;;) {
        int32_t t = gettok();
        if (op_level(t) != 1) {
            push_back();
            return 0;
        }
        if (unary() != 0) return 1;
        emit_operator(t);
    }
}

// Operators of one level group to the left, and product takes the tighter ones first: "a - b * c -
// d" emits a b c * - d -. The token that ends the loop is pushed back for the caller.
int sum() {
    if (product() != 0) return 1;
    for (;;) {
        int32_t t = gettok();
        if (op_level(t) != 2) {
            push_back();
            return 0;
        }
        if (product() != 0) return 1;
        emit_operator(t);
    }
}

bool is_relation(int32_t t) {
    switch (keyword_token(t)) {
        case KW_EQ: case KW_GT: case KW_GE: case KW_LT: case KW_LE: case KW_NE: return true;
    }
    return false;
}

int relation() {
    if (sum() != 0) return 1;
    int32_t t = gettok();
    if (!is_relation(t)) {
        syntax_error(0);
        skip_statement();
        return 1;
    }
    if (sum() != 0) return 1;
    emit_operator(t);
    return 0;
}

// AND binds tighter than OR because parse_cond joins whole conjunctions: "a = 1 OR b = 2 AND c =
// 3" emits the three comparisons, then AND, then OR.
int conjunction() {
    if (relation() != 0) return 1;
    for (;;) {
        int32_t t = gettok();
        if (keyword_token(t) != KW_AND) {
            push_back();
            return 0;
        }
        if (relation() != 0) return 1;
        emit_operator(t);
    }
}

}  // namespace

int parse_expr() {
    expr_type = expr_type_state{0, 0, 0, 'N'};
    return sum();
}

int parse_cond() {
    expr_type = expr_type_state{0, 0, 0, 'N'};
    if (conjunction() != 0) return 1;
    for (;;) {
        int32_t t = gettok();
        if (keyword_token(t) != KW_OR) {
            push_back();
            return 0;
        }
        if (conjunction() != 0) return 1;
        emit_operator(t);
    }
}

int end_expr() {
    end_conditions();
    return 0;
}
