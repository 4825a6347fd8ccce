// The query compiler's function calls: the aggregates COUNT, SUM, AVERAGE, MAX and MIN of a
// query, and the built-in functions with their argument lists.
#include "tools/tvxquery/qexpr_parts.h"

#include <algorithm>
#include <vector>
#include <cstdlib>
#include <cstring>

#include "format/builtin_codes.h"
#include "frontend/builtin.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"

namespace query_expr {

// Compiles a function call whose name has just been read into operations on the caller's chain,
// and merges the result's type into the caller's. The aggregate path leaves one operation pointing
// at an aggregate record, which holds the argument; the path for built-in functions adds the
// argument operations first and then a function operation that carries their count. Both paths
// read one token ahead and push it back when it is not theirs, so the caller goes on right after
// the call. Errors leave by exception, which skips the rest of the clause.
bool is_aggregate(int kw) {
    return kw == KW_COUNT || kw == KW_SUM || kw == KW_AVERAGE || kw == KW_MAX || kw == KW_MIN;
}

// COUNT, SUM, AVERAGE, MAX or MIN and its argument: an aggregate of the query.
void aggregate_call(chain& c, qc_type& t, int kw) {
    // qc.in_aggregate is above zero while an argument is compiled below, so SUM inside the
    // argument of MAX is refused here.
    if (qc.in_aggregate) fail_syntax(106);
    if (!qc.in_select_list && !qc.in_having) fail_syntax(91);
    bool distinct = false;
    query_op* argument = nullptr;
    // The shift binds first, giving 0x2120: nine digits in the bits from 5 up and no decimals in
    // the low five. COUNT keeps this size; the other aggregates replace it.
    uint16_t size = 0x2000 | 9 << 5;
    char letter = 'N';
    int32_t n = qc_next();
    // COUNT alone may stand without parentheses; the token read belongs to the caller and goes
    // back.
    if (kw_of(n) != KW_LPAREN) {
        if (kw != KW_COUNT) fail_syntax(55);
        qc_pushback();
    } else {
        n = qc_next();
        if (kw_of(n) == KW_DISTINCT) {
            if (kw != KW_COUNT && kw != KW_SUM && kw != KW_AVERAGE) {
                compile_error("DISTINCT invalid for this function", qc.tok.text.c_str());
                throw expr_failed{};
            }
            distinct = true;
            n = qc_next();
            if (n != TOK_NAME) {
                compile_error("DISTINCT only applies to fields", nullptr);
                throw expr_failed{};
            }
        }
        // For COUNT(*) the closing parenthesis is still to be read; for COUNT() it is already in
        // n. Both leave the argument null.
        if (kw_of(n) == KW_MUL && kw == KW_COUNT) {
            n = qc_next();
        } else if (kw_of(n) == KW_RPAREN && kw == KW_COUNT) {
        } else {
            if (kw == KW_COUNT && !distinct) fail_syntax(56);
            qc_pushback();
            ++qc.in_aggregate;
            value_info v = inner_value();
            --qc.in_aggregate;
            // A name can still begin a longer expression, such as a field plus 1, so the compiled
            // chain must be exactly one field operation.
            if (distinct && (v.c.count != 1 || v.c.first->type != QOP_FIELD)) {
                compile_error("DISTINCT only applies to fields", nullptr);
                throw expr_failed{};
            }
            if (distinct && v.c.first->extra) {
                compile_error("DISTINCT field cannot be subscripted", nullptr);
                throw expr_failed{};
            }
            argument = v.c.first;
            if (kw != KW_COUNT) {
                if (v.t.alpha && (kw == KW_SUM || kw == KW_AVERAGE)) fail_syntax(57);
                if (v.t.alpha) {
                    size = static_cast<uint16_t>(v.t.alpha);
                    letter = 'A';
                } else {
                    // SUM gets four more digits for its total, at most 18. A field of 7 digits and
                    // 2 decimals gives 11 << 5 | 2, so the word is 0x2562; 16 digits give 18, not
                    // 20.
                    size = static_cast<uint16_t>(0x2000 | 0x0400 | std::min(18, v.t.digits + (kw == KW_SUM ? 4 : 0)) << 5 |
                                                 v.t.decimals);
                    letter = v.t.letter ? v.t.letter : 'N';
                }
            }
            n = qc_next();
        }
        if (kw_of(n) != KW_RPAREN) fail_message(21102);
    }
    aggr_rec* a = qc_put_aggr(kw, distinct, argument);
    a->size_word = size;
    query_op* op = new_query_op(QOP_AGGREGATE);
    op->operand = a;
    op->code = size;
    op->vtype = letter;
    merge(t, size, letter);
    c.add(op);
}

// A built-in function and its argument list.
void builtin_call(chain& c, qc_type& t, int32_t code, int kw) {
    const builtin_entry* e = builtin_find(code);
    if (!e) {
        compile_error("Function not implemented", qc.tok.text.c_str());
        throw expr_failed{};
    }
    // Copied now, because reading the arguments replaces qc.tok.
    std::string function = qc.tok.text;
    if (kw == KW_SUM_ARRAY) compile_warning("SUM-ARRAY not implemented for SELECT", nullptr);
    const bi_entry* b = bi_code(e->code);
    int argc = 0;
    chain args;
    qc_type widest;
    int32_t n = qc_next();
    if (kw_of(n) == KW_LPAREN) {
        // Saved rather than simply switched back, because an argument may itself hold a built-in
        // call that passes through here and must leave the outer list's settings in place.
        bool saved_comma = lex_options.comma_token;
        bool select_allowed = qc.select_allowed;
        lex_options.comma_token = true;
        qc.select_allowed = false;
        int k = 0;
        bool first_typed = false, typed_alpha = false;
        for (;;) {
            // An index past the table counts as ARG_NONE, so a full table ends the list. A
            // negative kind repeats: it also lets the list end.
            int kind = k < BUILTIN_ARGS ? static_cast<int>(e->kinds[k]) : ARG_NONE;
            n = qc_next();
            if (kw_of(n) == KW_COMMA) continue;
            if (kw_of(n) == KW_RPAREN) {
                // Too few arguments unless the list may end here.
                if (kind == ARG_NONE || kind < 0 || kind == ARG_REPORT) break;
                fail_syntax(56);
            }
            if (n == TOK_EOF || kind == ARG_NONE) fail_syntax(56);
            qc_pushback();
            int ak = std::abs(kind);
            bool alpha;
            if (ak == ARG_OBJECT || ak == ARG_REPORT) {
                // Objects and reports of a program have no meaning in a query.
                compile_error("Function is invalid here", function.c_str());
                throw expr_failed{};
            } else if (ak >= ARG_FIELD) {
                // The argument names a field: the function is given the field itself.
                if (qc_next() != TOK_NAME) fail_syntax(13);
                std::string name = qc.tok.text;
                if (qc_put_field_ref(name) != 0) throw expr_failed{};
                // The operation just put is taken from qc.last and retyped, so the function gets
                // the field and not its value.
                query_op* ref = qc.last;
                ref->type = QOP_FIELD_REF;
                if (kw_of(qc_peek_code()) == KW_LBRACKET) {
                    compile_error("Subscripting not allowed here", name.c_str());
                    throw expr_failed{};
                }
                const query_field* f = static_cast<const query_field*>(ref->operand);
                alpha = f->type == 'A';
                args.add(ref);
                // A size of zero counts as 1, since a zero alpha length would mean a number.
                if (alpha) widest.alpha = std::max<int>(widest.alpha, f->size_word ? f->size_word : 1);
                else {
                    widest.digits = std::max(widest.digits, (f->size_word >> 5) & 0x1F);
                    widest.decimals = std::max(widest.decimals, f->size_word & 0x1F);
                }
                if (!widest.letter) widest.letter = alpha ? 'A' : f->type;
            } else {
                // Compiling the argument may change qc.type, which belongs to the expression
                // around the call.
                qc_type saved = qc.type;
                value_info v = value_expr();
                qc.type = saved;
                if (v.t.mixed) fail_syntax(23);
                alpha = v.t.alpha != 0;
                // Wrapping the argument's operations in one QOP_CHAIN makes each argument a single
                // link, however long its expression is.
                query_op* sub = new_query_op(QOP_CHAIN);
                sub->second = v.c.first;
                args.add(sub);
                if (v.t.alpha) widest.alpha = std::max(widest.alpha, v.t.alpha);
                widest.digits = std::max(widest.digits, v.t.digits);
                widest.decimals = std::max(widest.decimals, v.t.decimals);
                if (!widest.letter) widest.letter = v.t.letter;
            }
            // Each argument's type must fit its kind; repeated values keep the first one's.
            if ((ak == ARG_NUMBER && alpha) || (ak == ARG_TEXT && !alpha)) fail_syntax(57);
            if (ak == ARG_VALUE || ak == ARG_FIELD_TYPED) {
                if (!first_typed) {
                    first_typed = true;
                    typed_alpha = alpha;
                } else if (kind == -ARG_VALUE && alpha != typed_alpha) {
                    fail_syntax(57);
                }
            }
            ++argc;
            // Only a positive kind is used up. With the kinds ARG_NUMBER and -ARG_VALUE, three
            // arguments move k from 0 to 1 and leave it there, while argc reaches 3.
            if (kind > 0) ++k;
        }
        lex_options.comma_token = saved_comma;
        qc.select_allowed = select_allowed;
    } else {
        qc_pushback();
        if (e->kinds[0] != ARG_NONE && e->kinds[0] != ARG_REPORT) fail_syntax(55);
    }
    c.append(args);
    query_op* op = new_query_op(QOP_FUNCTION);
    op->code = e->code;
    // The pointer field holds the count itself, not an address.
    op->second = reinterpret_cast<void*>(static_cast<intptr_t>(argc));
    char letter = b && b->result ? b->result : (widest.alpha ? 'A' : 'N');
    uint16_t size = b && b->result ? b->size : 0;
    if (!size) {
        if (widest.alpha) size = static_cast<uint16_t>(widest.alpha);
        else {
            // Digits and decimals together stay within 18: 15 digits and 6 decimals leave 3
            // decimals.
            int dec = std::min(widest.decimals, 18 - widest.digits);
            size = static_cast<uint16_t>(0x4000 | widest.digits << 5 | dec | (letter == 'D' || letter == 'T' ? 0 : 0x0400));
        }
    }
    if (letter == 'S') letter = 'A';
    op->code = e->code;
    op->vtype = letter;
    merge(t, size, letter);
    c.add(op);
}

// qc.tok must still hold the function's name, because builtin_call takes its messages' text from
// it.
void function_call(chain& c, qc_type& t, int32_t code) {
    int kw = kw_of(code);
    if (is_aggregate(kw)) {
        aggregate_call(c, t, kw);
        return;
    }
    builtin_call(c, t, code, kw);
}

}  // namespace query_expr
