// SET and the field references of expressions.
#include <cstdio>
#include <cstring>
#include <string>

#include "compiler/control.h"
#include "compiler/fields.h"
#include "compiler/objects.h"
#include "format/builtin_codes.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/lookups.h"
#include "compiler/program.h"
#include "compiler/query.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

namespace {


// The operation of a compound assignment operator, 0 for a plain one, -1 for none.
int assign_operator(int32_t t) {
    if (is_keyword(t, KW_EQ) || is_keyword(t, KW_TO)) return 0;
    if (is_keyword(t, KW_PLUS_ASSIGN)) return KW_PLUS;
    if (is_keyword(t, KW_MINUS_ASSIGN)) return KW_MINUS;
    if (is_keyword(t, KW_MUL_ASSIGN)) return KW_MUL;
    if (is_keyword(t, KW_DIV_ASSIGN)) return KW_DIV;
    if (is_keyword(t, KW_MOD_ASSIGN)) return KW_MOD;
    return -1;
}

// One side of SET left = right between records: "*" (the program's own fields, 0) or object.*
// (a NO-FIELD-JOINS object). Returns the side's object, 0 for "*", or -1 when the token is of
// neither form (nothing reported) or the object is unusable (error reported).
int64_t record_side(int32_t t) {
    if (is_keyword(t, KW_MUL)) return 0;
    if (t != TOK_NAME) return -1;
    size_t n = std::strlen(lex_text);
    if (n < 3 || lex_text[n - 1] != '*' || lex_text[n - 2] != '.') return -1;
    std::string name(lex_text, n - 2);
    uint32_t obj = find_object(name.c_str());
    if (!obj) return -2;
    if (!object_no_joins(obj)) {
        syntax_error(123);
        return -2;
    }
    return obj;
}

bool is_record_side(int32_t t) {
    if (is_keyword(t, KW_MUL)) return true;
    size_t n = t == TOK_NAME ? std::strlen(lex_text) : 0;
    return n >= 3 && lex_text[n - 1] == '*' && lex_text[n - 2] == '.';
}

// SET left = right where each side is object.* or "*": copy_fields of the right side's fields
// into the left side's same-named fields.
int compile_set_objects(int32_t t) {
    int64_t left = record_side(t);
    if (left < 0) return skip_statement();
    if (assign_operator(gettok()) != 0) {
        syntax_error(0);
        return skip_statement();
    }
    int32_t r = gettok();
    int64_t right = record_side(r);
    if (right == -1) {
        syntax_error(131);
        return skip_statement();
    }
    if (right < 0) return skip_statement();
    if (left == 0 && right == 0) {
        compile_error("Left and/or right side must refer to an object", nullptr);
        return skip_statement();
    }
    if (left == right) {
        compile_error("Objects are the same", nullptr);
        return skip_statement();
    }
    put_debug_op(lex_keyword("set"));
    unsigned char* op = genop(OP_COPY_FIELDS);
    put_be24(op + OPR_A, static_cast<uint32_t>(left));
    put_be24(op + OPR_B, static_cast<uint32_t>(right));
    return 0;
}

// Warnings for a lone literal assigned to a field.
void literal_checks(uint32_t chain, uint16_t target) {
    const unsigned char* op = op_addr(chain);
    if (!op || get_be24(op + OPR_NEXT) || op[OPR_OPCODE] != OP_PUSH_LITERAL) return;
    uint16_t size = get_be16(op + OPR_W);
    if (size & 0x7800) {  // a numeric literal
        if (!(target & 0x7800)) return;
        double v = 0;
        num_unpack(op_addr(get_be24(op + OPR_A)), size, &v);
        if ((size & 0x0400) && !(target & 0x0400)) syntax_warning(48);
        else if (v != 0 && (fld_integers(size) > fld_integers(target) || fld_decimals(size) > fld_decimals(target)))
            syntax_warning(108);
        return;
    }
    if (!(target & 0x7800) && size > (target & 0x7FFF)) syntax_warning(108);
}

}  // namespace

int put_field_ref(const char* name) {
    if (query_field_context()) return sel_field_ref(name);
    uint32_t object = 0;
    uint32_t field = find_field(name, &object);
    if (!field) {
        skip_statement();
        return 1;
    }
    uint32_t sub = field_subscript(get_be16(op_addr(field) + FD_OCCURS));
    unsigned char* op = genop(OP_PUSH_FIELD);
    put_be24(op + OPR_B, field);
    put_be24(op + OPR_A, object);
    put_be16(op + OPR_W, get_be16(op_addr(field) + FD_SIZEWORD));
    put_be24(op + OPR_C, sub);
    return 0;
}

int compile_set(int32_t) { return compile_assignment(false); }

int compile_assignment(bool in_for) {
    int32_t t = gettok();
    int attribute = 0;
    uint32_t field = 0, object = 0;
    uint32_t subscript = 0;
    bool whole_array = false;
    if (!in_for && is_keyword(t, KW_PAGE_NO)) {
        attribute = SETREP_PAGE_NUMBER;
    } else if (!in_for && is_keyword(t, KW_DRILL_DOWN_LEVEL)) {
        compile_warning("Obsolete function", lex_text);
        attribute = SETREP_DRILL_LEVEL;
    } else if (!in_for && is_keyword(t, KW_DEFAULT)) {
        t = gettok();
        if (is_keyword(t, KW_FONT)) attribute = SETREP_FONT;
        else if (is_keyword(t, KW_PITCH)) attribute = SETREP_PITCH;
        else if (is_keyword(t, KW_POINT)) attribute = SETREP_POINT;
        else {
            syntax_error(0);
            skip_statement();
            return 0;
        }
    } else if (!in_for && is_record_side(t)) {
        return compile_set_objects(t);
    } else if (t == TOK_NAME) {
        char name[LEX_TEXT_SIZE];
        std::memcpy(name, lex_text, sizeof name);
        field = find_field(name, &object);
        if (!field) {
            skip_statement();
            return 0;
        }
        uint16_t occurs = get_be16(op_addr(field) + FD_OCCURS);
        bool allowed = expr_entire_array_allowed, used = expr_entire_array_used;
        expr_entire_array_allowed = !in_for;
        expr_entire_array_used = false;
        subscript = field_subscript(occurs);
        whole_array = !in_for && occurs > 1 && subscript == 0 && expr_entire_array_used;
        expr_entire_array_allowed = allowed;
        expr_entire_array_used = used;
    } else {
        syntax_error(13);
        skip_statement();
        return 0;
    }
    int op_kind = assign_operator(gettok());
    if (op_kind < 0) {
        syntax_error(0);
        skip_statement();
        return 0;
    }
    put_debug_op(lex_keyword("set"));
    unsigned char* op;
    if (attribute) {
        op = genop(OP_SET_REPORT);
        put_be16(op + OPR_W, static_cast<uint16_t>(attribute));
    } else if (whole_array) {
        op = genop(OP_FILL_ARRAY);
        put_be24(op + OPR_B, field);
        put_be24(op + OPR_D, object);
        if (op_kind) syntax_error(22);
    } else {
        op = genop(OP_ASSIGN);
        put_be24(op + OPR_B, field);
        put_be24(op + OPR_D, object);
        put_be24(op + OPR_C, subscript);
    }
    uint16_t target = field ? get_be16(op_addr(field) + FD_SIZEWORD) : 0x25C4;
    push_level();
    int failed = 0;
    if (op_kind) {
        if (field && !(target & 0x7800)) syntax_error(22);
        if (attribute == SETREP_PAGE_NUMBER || attribute == SETREP_DRILL_LEVEL) {
            unsigned char* b = genop(OP_BUILTIN);  // the code in bytes 4-5, no arguments
            put_be16(b + OPR_A_WORD, static_cast<uint16_t>(attribute == SETREP_PAGE_NUMBER ? BI_PAGE_NO : BI_DRILL_DOWN_LEVEL));
        } else if (attribute) {
            syntax_error(0);
        } else {
            unsigned char* p = genop(OP_PUSH_FIELD);
            put_be24(p + OPR_B, field);
            put_be24(p + OPR_A, object);
            put_be16(p + OPR_W, target);
            put_be24(p + OPR_C, subscript);
        }
        // target op (expression): the operator and the parentheses go through the operator
        // stack, so the expression's own operators are reduced first.
        failed = push_operator(op_kind) != 0 || push_operator(KW_LPAREN) != 0 || parse_expr() != 0 ||
                 push_operator(KW_RPAREN) != 0;
    } else {
        failed = parse_expr();
    }
    if (!failed) {
        bool target_alpha = field && !(target & 0x7800);
        if ((expr_type.alpha != 0) != target_alpha && (expr_type.alpha || expr_type.digits || expr_type.decimals))
            syntax_error(23);
        end_expr();
    }
    uint32_t chain = pop_level();
    put_be24(op + OPR_A, chain);
    if (failed) return 0;
    if (!op_kind && field) literal_checks(chain, target);
    if (attribute) {
        int32_t on = gettok();
        if (is_keyword(on, KW_ON)) {
            if (gettok() == TOK_NAME) {
                put_be24(op + OPR_B, find_report(lex_text));
            } else {
                syntax_error(117);
                skip_statement();
            }
        } else {
            lex_flags |= LEX_PUSHBACK;
        }
    }
    return in_for ? static_cast<int>(op_offset(op)) : 0;
}
