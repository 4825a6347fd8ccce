// The query expression compiler: conditions and values of a query compiled into chains of
// query operations in evaluation order (operands before their operator), with NOT compiled away
// (relations inverted, AND and OR exchanged) and the type of each expression tracked.
#include <algorithm>
#include <vector>
#include <cstdlib>
#include <cstring>

#include "frontend/diag.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"
#include "tools/tvxquery/qexpr_parts.h"

namespace query_expr {

[[noreturn]] void fail_syntax(int n) {
    syntax_error(n);
    throw expr_failed{};
}
[[noreturn]] void fail_message(int n, const char* ctx) {
    qc_error(n, ctx);
    throw expr_failed{};
}

int kw_of(int32_t t) { return qc_kw(t); }

bool is_relop(int kw) {
    return kw == KW_EQ || kw == KW_GT || kw == KW_GE || kw == KW_LT || kw == KW_LE || kw == KW_NE;
}

uint16_t relcode(int kw) {
    switch (kw) {
    case KW_EQ: return QR_EQ;
    case KW_GT: return QR_GT;
    case KW_GE: return QR_GE;
    case KW_LT: return QR_LT;
    case KW_LE: return QR_LE;
    default: return QR_NE;
    }
}

uint16_t invert(uint16_t code) {
    switch (code & QR_RELATION) {
    case QR_EQ:
        if ((code & ~QR_RELATION & ~QR_NEGATED) == 0) return QR_NE;
        return code ^ QR_NEGATED;
    case QR_NE: return QR_EQ;
    case QR_GT: return QR_LE;
    case QR_LE: return QR_GT;
    case QR_GE: return QR_LT;
    case QR_LT: return QR_GE;
    }
    return code ^ QR_NEGATED;
}

chain condition(bool negated);
chain condition_not(bool negated);

// The negation state at the operand being compiled, and the last bare operand compiled as a
// condition (a parenthesised value is first read as a condition).
bool g_negated = false;
query_op* g_bare_test = nullptr;
value_info g_bare_value;
// The next primary stands where a relational operand (a condition of its own) is expected.
bool g_relational = false;
// Tests that compare a lone single-value sub-query with zero: such a sub-query used as a
// condition needs EXISTS, unless parentheses turn it back into a value.
std::vector<query_op*> g_exists_required;

void merge(qc_type& t, uint16_t size, char letter) {
    if (size_is_numeric(size)) {
        if (t.alpha) t.mixed = true;
        t.numeric = true;
        t.digits = std::max(t.digits, (size >> 5) & 0x1F);
        t.decimals = std::max(t.decimals, size & 0x1F);
        if (letter == 'D' || letter == 'T') t.letter = letter;
        else if (!t.letter) t.letter = 'N';
    } else {
        if (t.numeric) t.mixed = true;
        t.alpha = std::max<int>(t.alpha, size ? size : 1);
        t.letter = 'A';
    }
}

query_op* literal_number(double v, uint16_t size) {
    query_op* op = new_query_op(QOP_LITERAL);
    double* d = static_cast<double*>(query_zalloc(sizeof(double)));
    *d = v;
    op->operand = d;
    op->code = size;
    op->vtype = 'N';
    return op;
}

// Optional subscript after a field reference.
query_op* subscript(query_field* f) {
    int32_t t = qc_next();
    if (kw_of(t) != KW_LBRACKET) {
        qc_pushback();
        if (f->occurs > 1) {
            if (!qc.entire_array_allowed) fail_syntax(75);
            qc.entire_array_used = true;
        }
        return nullptr;
    }
    if (f->occurs <= 1) fail_syntax(76);
    value_info v = inner_value();
    if (kw_of(qc_next()) != KW_RBRACKET) fail_syntax(1);
    if (v.c.first && v.c.first == v.c.last && v.c.first->type == QOP_LITERAL) {
        double d = *static_cast<double*>(v.c.first->operand);
        if (d != static_cast<int>(d)) fail_syntax(74);
        if (d < 1 || d > f->occurs) fail_syntax(77);
    }
    return v.c.first;
}

void field_operand(chain& c, qc_type& t, const std::string& name) {
    if (qc_put_field_ref(name) != 0) throw expr_failed{};
    query_op* op = qc.last;
    query_field* f = static_cast<query_field*>(op->operand);
    op->extra = subscript(f);
    merge(t, f->type == 'A' ? f->size_word : static_cast<uint16_t>(f->size_word | 0x2000), f->type);
    c.add(op);
}

void input_operand(chain& c, qc_type& t, query_op** lone) {
    query_input* in = static_cast<query_input*>(query_zalloc(sizeof(query_input)));
    int32_t n = qc_next();
    int kw = kw_of(n);
    if (kw == KW_ALPHA || kw == KW_STRING) in->type = 'A';
    else if (kw == KW_DATE) in->type = 'D';
    else if (kw == KW_MONEY || kw == KW_DECIMAL) in->type = 'N';
    else if (kw == KW_TIME) in->type = 'T';
    else qc_pushback();
    n = qc_next();
    if (kw_of(n) == KW_PROMPT) {
        n = qc_next();
        if (kw_of(n) == 0x7D) n = qc_next();
    }
    if (n != TOK_ALPHA) fail_message(21116);
    in->prompt = query_strsave(qc.tok.text.c_str());
    for (;;) {
        n = qc_next();
        kw = kw_of(n);
        if (kw == KW_HELP) {
            if (qc_next() != TOK_ALPHA) fail_syntax(8);
            in->help = query_strsave(qc.tok.text.c_str());
        } else if (kw == KW_UPPER_CASE) {
            in->letter_case = 1;
        } else if (kw == KW_LOWER_CASE) {
            in->letter_case = 2;
        } else if (kw == KW_JUSTIFY) {
            n = qc_next();
            if (n != TOK_NUMBER) fail_syntax(9);
            if ((qc.tok.size & 0x1F) || (qc.tok.size & 0x0400) || qc.tok.value < 1 || qc.tok.value > 60) fail_syntax(10);
            in->justify = static_cast<int16_t>(qc.tok.value);
        } else {
            qc_pushback();
            break;
        }
    }
    query_op* op = new_query_op(QOP_INPUT);
    op->operand = in;
    op->vtype = in->type;
    if (in->type == 'A') merge(t, 1, 'A');
    else if (in->type) merge(t, static_cast<uint16_t>(0x2000 | 8 << 5), in->type);
    qc.current->has_inputs = 1;
    // Numbered in the order of the text, across the main query and its sub-queries: the batch
    // rewrite counts the INPUTs as it copies the text and puts each answer in its place.
    in->number = static_cast<int16_t>(++qc.input_count);
    *lone = op;
    c.add(op);
}

// Passes over the rest of a parenthesised part whose "(" has been read, its ")" included.
void skip_parenthesised() {
    for (int depth = 1; depth > 0;) {
        int32_t t = qc_next();
        if (t == TOK_EOF) {
            qc_pushback();
            return;
        }
        if (kw_of(t) == KW_LPAREN) ++depth;
        else if (kw_of(t) == KW_RPAREN) --depth;
    }
}

// Passes over a sub-query that stands without parentheses: its end cannot be told, so the rest
// of the query goes with it.
void skip_to_format() {
    for (int32_t t = qc_next(); t != TOK_EOF && kw_of(t) != KW_FORMAT; t = qc_next()) {
    }
    qc_pushback();
}

// A sub-query where none may stand: reported once, the sub-query passed over.
[[noreturn]] void illegal_select(bool in_parentheses) {
    compile_error("Illegal use of SELECT statement", nullptr);
    if (in_parentheses) skip_parenthesised();
    else skip_to_format();
    throw expr_failed{};
}

void primary(value_info& v, bool negate_number) {
    chain& c = v.c;
    qc_type& t = v.t;
    bool relational = g_relational;
    g_relational = false;
    int32_t n = qc_next();
    int kw = kw_of(n);
    if (n == TOK_ALPHA) {
        query_op* op = new_query_op(QOP_LITERAL);
        op->operand = query_strsave(qc.tok.text.c_str());
        op->code = static_cast<uint16_t>(qc.tok.text.size());
        op->vtype = 'A';
        merge(t, op->code ? op->code : 1, 'A');
        c.add(op);
    } else if (n == TOK_NUMBER) {
        uint16_t size = static_cast<uint16_t>((qc.tok.size & ~0x7800) | 0x2000);
        double value = qc.tok.value;
        if (negate_number) {
            value = -value;
            size |= 0x0400;
        }
        merge(t, size, 'N');
        c.add(literal_number(value, size));
    } else if (n == TOK_DATE || n == TOK_TIME) {
        uint16_t size = n == TOK_DATE ? 0x2080 : 0x2100;
        query_op* op = literal_number(qc.tok.value, size);
        op->vtype = n == TOK_DATE ? 'D' : 'T';
        merge(t, size, op->vtype);
        c.add(op);
    } else if (kw == KW_LPAREN) {
        int32_t s = qc_next();
        if (kw_of(s) == KW_SELECT) {
            if (!qc.select_allowed) illegal_select(true);
            query_header* sub = qc_subquery(qc.subquery_kind < 0 ? SQ_VALUE : qc.subquery_kind);
            query_op* op = new_query_op(QOP_SUBQUERY);
            op->operand = sub;
            op->code = static_cast<uint16_t>(qc.subquery_kind < 0 ? SQ_VALUE : qc.subquery_kind);
            v.exists = qc.subquery_kind == SQ_EXISTS;
            qc.subquery_kind = -1;
            c.add(op);
            if (v.exists) merge(t, 0x2000 | 9 << 5, 'N');
            else if (sub->h_selected) merge(t, sub->h_selected->size_word, sub->h_selected->type);
        } else {
            qc_pushback();
            g_bare_test = nullptr;
            chain inner = condition(g_negated);
            if (g_bare_test && inner.last == g_bare_test) {
                // A value in parentheses: the comparison with zero is dropped.
                std::erase(g_exists_required, g_bare_test);
                value_info bare = g_bare_value;
                bare.c.last->next = nullptr;
                c.append(bare.c);
                if (bare.t.alpha) merge(t, static_cast<uint16_t>(bare.t.alpha), 'A');
                if (bare.t.numeric)
                    merge(t, static_cast<uint16_t>(0x2000 | bare.t.digits << 5 | bare.t.decimals), bare.t.letter);
                v.lone_input = bare.c.count == 1 ? bare.lone_input : nullptr;
                v.exists = bare.exists;
            } else {
                c.append(inner);
                v.is_condition = true;
            }
            g_bare_test = nullptr;
        }
        if (kw_of(qc_next()) != KW_RPAREN) fail_message(21102);
    } else if (kw == KW_INPUT) {
        input_operand(c, t, &v.lone_input);
    } else if (kw == KW_EXISTS || kw == KW_ANY || kw == KW_ALL) {
        if (qc.subquery_kind >= 0) fail_syntax(41);
        if (kw == KW_EXISTS && !relational) {
            compile_error("EXISTS is not a relational operand", nullptr);
            if (kw_of(qc_next()) == KW_LPAREN) skip_parenthesised();
            throw expr_failed{};
        }
        qc.subquery_kind = kw == KW_EXISTS ? SQ_EXISTS : kw == KW_ANY ? SQ_ANY : SQ_ALL;
        int32_t p = qc_next();
        qc_pushback();
        if (kw_of(p) != KW_LPAREN) {
            qc.subquery_kind = -1;
            compile_error("SELECT statement expected", nullptr);
            throw expr_failed{};
        }
        primary(v, false);
    } else if (kw == KW_SELECT) {
        // A sub-query stands in parentheses; standing for a condition it needs EXISTS.
        if (!relational || !qc.select_allowed) illegal_select(false);
        compile_error("EXISTS required", nullptr);
        skip_to_format();
        throw expr_failed{};
    } else if (kw == KW_LBRACE) {
        // A set of values compares only with = and != (membership), after those operators.
        fail_syntax(22);
    } else if (n == TOK_NAME) {
        field_operand(c, t, qc.tok.text);
    } else if (n != TOK_EOF && (n & KWC_VALUE)) {
        function_call(c, t, n);
    } else {
        fail_syntax(13);
    }
}

void unary(value_info& v) {
    int32_t n = qc_next();
    if (kw_of(n) == KW_MINUS) {
        g_relational = false;
        int32_t p = qc_next();
        qc_pushback();
        if (p == TOK_NUMBER) {
            primary(v, true);
            return;
        }
        unary(v);
        v.c.add(new_query_op(QOP_NEG));
        return;
    }
    qc_pushback();
    primary(v, false);
}

// One level of arithmetic: operands joined by the operators `op_of` knows (0 for a word that
// is none), left to right.
void arithmetic(value_info& v, void (*operand)(value_info&), uint8_t (*op_of)(int keyword)) {
    operand(v);
    for (;;) {
        uint8_t type = op_of(kw_of(qc_next()));
        if (!type) {
            qc_pushback();
            return;
        }
        operand(v);
        v.c.add(new_query_op(type));
        v.lone_input = nullptr;
    }
}

uint8_t multiplying(int kw) { return kw == KW_MUL ? QOP_MUL : kw == KW_DIV ? QOP_DIV : kw == KW_MOD ? QOP_REM : 0; }

uint8_t adding(int kw) { return kw == KW_PLUS ? QOP_ADD : kw == KW_MINUS ? QOP_SUB : 0; }

void term(value_info& v) { arithmetic(v, unary, multiplying); }

value_info value_expr() {
    value_info v;
    arithmetic(v, term, adding);
    if (v.c.count > 1) v.lone_input = nullptr;
    return v;
}

value_info inner_value() {
    qc_type saved = qc.type;
    bool select_allowed = qc.select_allowed;
    qc.select_allowed = false;
    value_info v = value_expr();
    qc.select_allowed = select_allowed;
    qc.type = saved;
    return v;
}

query_op* test(uint16_t code) {
    query_op* op = new_query_op(QOP_TEST);
    op->code = code;
    return op;
}

// The INPUT without a type takes the other operand's.
void settle_input(value_info& a, const value_info& b) {
    if (!a.lone_input) return;
    query_input* in = static_cast<query_input*>(a.lone_input->operand);
    if (in->type) return;
    if (!b.t.letter) fail_message(21115);
    in->type = b.t.letter == 'A' ? 'A' : b.t.letter;
    a.lone_input->vtype = in->type;
    a.t = b.t;
}

void check_types(const value_info& a, const value_info& b) {
    bool an = a.t.numeric && !a.t.alpha, bn = b.t.numeric && !b.t.alpha;
    bool aa = a.t.alpha != 0, ba = b.t.alpha != 0;
    if (a.t.mixed || b.t.mixed || (an && ba) || (aa && bn)) fail_syntax(23);
}

// The values of a set after its opening bracket, up to `close`, each compared with the left
// operand: a membership test (inverted when negated).
void value_set(chain& c, const value_info& left, int close, bool negated) {
    chain set;
    bool saved_comma = lex_options.comma_token;
    bool select_allowed = qc.select_allowed;
    lex_options.comma_token = true;
    qc.select_allowed = false;
    for (;;) {
        int32_t t = qc_next();
        if (kw_of(t) == close) break;
        if (kw_of(t) == KW_COMMA) continue;
        if (t == TOK_EOF || qc_is_clause_word(t)) {
            lex_options.comma_token = saved_comma;
            fail_syntax(22);
        }
        qc_pushback();
        value_info item = value_expr();
        check_types(left, item);
        set.append(item.c);
    }
    lex_options.comma_token = saved_comma;
    qc.select_allowed = select_allowed;
    if (!set.first) {
        compile_error("Invalid set of values", nullptr);
        throw expr_failed{};
    }
    query_op* sub = new_query_op(QOP_CHAIN);
    sub->second = set.first;
    sub->code = static_cast<uint16_t>(set.count);
    c.add(sub);
    c.add(test(negated ? QR_IN_SET | QR_NEGATED : QR_IN_SET));
}

chain relation(bool negated) {
    bool saved_negated = g_negated;
    g_negated = negated;
    g_relational = true;
    value_info left = value_expr();
    g_relational = false;
    g_negated = saved_negated;
    if (left.is_condition) {
        int32_t peek = qc_next();
        qc_pushback();
        if (!is_relop(kw_of(peek)) && kw_of(peek) != KW_LIKE && kw_of(peek) != KW_BETWEEN && kw_of(peek) != KW_IN)
            return left.c;
        fail_syntax(22);
    }
    int32_t n = qc_next();
    int kw = kw_of(n);
    chain c;
    if (is_relop(kw) && kw_of(qc_peek_code()) == KW_LBRACE) {
        // x = {a, b, ...} is membership of the set, x != {a, b, ...} its absence.
        if (kw != KW_EQ && kw != KW_NE) fail_syntax(22);
        qc_next();
        c.append(left.c);
        value_set(c, left, KW_RBRACE, kw == KW_NE ? !negated : negated);
    } else if (is_relop(kw)) {
        value_info right = value_expr();
        settle_input(left, right);
        settle_input(right, left);
        check_types(left, right);
        c.append(left.c);
        c.append(right.c);
        uint16_t code = relcode(kw);
        c.add(test(negated ? invert(code) : code));
        // Under NOT, x op ANY rows holds where x passes the inverted relation with every row, and
        // x op ALL rows where it passes it with some row: ANY and ALL change places.
        query_op* sub = right.c.last;
        if (negated && sub && sub->type == QOP_SUBQUERY && (sub->code == SQ_ANY || sub->code == SQ_ALL))
            sub->code = sub->code == SQ_ANY ? SQ_ALL : SQ_ANY;
    } else if (kw == KW_LIKE) {
        value_info right = value_expr();
        settle_input(right, left);
        check_types(left, right);
        c.append(left.c);
        c.append(right.c);
        c.add(test(negated ? QR_LIKE | QR_NEGATED : QR_LIKE));
    } else if (kw == KW_BETWEEN) {
        value_info low = value_expr();
        if (kw_of(qc_next()) != KW_AND) fail_syntax(1);
        value_info high = value_expr();
        settle_input(low, left);
        settle_input(high, left);
        check_types(left, low);
        check_types(left, high);
        c.append(left.c);
        c.append(low.c);
        c.add(test(negated ? QR_LT | 1 : QR_BETWEEN));
        chain again;
        for (query_op* op = left.c.first; op; op = op->next) {
            query_op* copy = new_query_op(op->type);
            *copy = *op;
            copy->next = nullptr;
            again.add(copy);
            if (op == left.c.last) break;
        }
        c.append(again);
        c.append(high.c);
        c.add(test(negated ? QR_GT : QR_LE));
        c.add(new_query_op(negated ? QOP_OR : QOP_AND));
    } else if (kw == KW_IN) {
        int32_t p = qc_next();
        if (kw_of(p) != KW_LPAREN && kw_of(p) != KW_LBRACE) fail_syntax(1);
        int close = kw_of(p) == KW_LPAREN ? KW_RPAREN : KW_RBRACE;
        int32_t s = qc_next();
        c.append(left.c);
        if (kw_of(s) == KW_SELECT && close == KW_RPAREN) {
            query_header* sub = qc_subquery(SQ_IN);
            query_op* op = new_query_op(QOP_SUBQUERY);
            op->operand = sub;
            op->code = SQ_IN;
            c.add(op);
            if (kw_of(qc_next()) != KW_RPAREN) fail_message(21102);
            c.add(test(negated ? QR_IN | QR_NEGATED : QR_IN));
        } else {
            qc_pushback();
            value_set(c, left, close, negated);
        }
    } else {
        qc_pushback();
        // A bare operand used as a condition (in parentheses it may turn out to be a value).
        c.append(left.c);
        query_op* zero = literal_number(0, 0x2020);
        c.add(zero);
        query_op* t = test(negated ? QR_EQ : QR_NE);
        c.add(t);
        if (left.c.count == 1 && left.c.first->type == QOP_SUBQUERY && left.c.first->code == SQ_VALUE)
            g_exists_required.push_back(t);
        g_bare_test = t;
        g_bare_value = left;
        g_bare_value.c.last = left.c.last;
    }
    return c;
}

chain condition_not(bool negated);

// One level of AND or OR: operands joined by `keyword`, each pair by `op` (by `negated_op` under
// a NOT, which turns AND into OR and OR into AND).
chain condition_level(chain (*operand)(bool), int keyword, uint8_t op, uint8_t negated_op, bool negated) {
    chain c = operand(negated);
    for (;;) {
        int32_t n = qc_next();
        if (kw_of(n) != keyword) {
            qc_pushback();
            return c;
        }
        chain r = operand(negated);
        c.append(r);
        c.add(new_query_op(negated ? negated_op : op));
    }
}

chain condition_and(bool negated) { return condition_level(condition_not, KW_AND, QOP_AND, QOP_OR, negated); }

chain condition(bool negated) { return condition_level(condition_and, KW_OR, QOP_OR, QOP_AND, negated); }

// NOT or a relation. A bare operand under NOT is a condition: in parentheses it does not turn
// back into a value (that would drop the NOT).
chain condition_not(bool negated) {
    int32_t n = qc_next();
    if (kw_of(n) == KW_NOT) {
        chain c = condition_not(!negated);
        g_bare_test = nullptr;
        return c;
    }
    qc_pushback();
    return relation(negated);
}

}  // namespace query_expr

using namespace query_expr;

int qc_put_field_ref(const std::string& name) {
    query_field* f = qc_field(name, false);
    if (!f) return 1;
    if (qc.in_aggregate) {
        if (f->f_flags & QF_FROM_AGGREGATES) {
            syntax_error(106);
            return 1;
        }
        f->f_flags |= QF_NEEDED;
    } else if (qc.in_having) {
        if (!(f->f_flags & QF_FROM_AGGREGATES)) {
            syntax_error(107);
            return 1;
        }
    } else if (!qc.in_select_list && (f->f_flags & QF_FROM_AGGREGATES)) {
        syntax_error(91);
        return 1;
    }
    query_op* op = new_query_op(QOP_FIELD);
    op->operand = f;
    op->code = f->size_word;
    op->vtype = f->type;
    qc.last = op;
    return 0;
}

namespace {

// Skips the rest of a clause after an error inside an expression; the clause words of a
// sub-query in parentheses belong to the clause.
void recover() {
    lex_options.comma_token = false;  // an argument list may have been left open
    qc_pushback();
    int32_t t = qc.tok.code;
    for (int depth = 0; t != TOK_EOF && (depth > 0 || !qc_is_clause_word(t)); t = qc_next()) {
        if (kw_of(t) == KW_LPAREN) ++depth;
        else if (kw_of(t) == KW_RPAREN && depth > 0) --depth;
    }
    qc_pushback();
}

}  // namespace

query_op* qc_condition() {
    qc.type = qc_type{};
    qc.subquery_kind = -1;
    qc.select_allowed = true;
    std::vector<query_op*> outer = std::move(g_exists_required);
    g_exists_required.clear();
    query_op* first = nullptr;
    try {
        chain c = condition(false);
        for (query_op* op = c.first; op; op = op->next)
            if (std::find(g_exists_required.begin(), g_exists_required.end(), op) != g_exists_required.end()) {
                compile_error("EXISTS required", nullptr);
                throw expr_failed{};
            }
        first = c.first;
    } catch (expr_failed&) {
        recover();
        first = nullptr;
    }
    g_exists_required = std::move(outer);
    return first;
}

namespace {
query_op* value_top(const std::string* first_name) {
    qc.type = qc_type{};
    qc.entire_array_used = false;
    qc.subquery_kind = -1;
    qc.select_allowed = false;
    try {
        value_info v;
        if (first_name) {
            // The name was read already: compile it as the first operand, then the rest.
            field_operand(v.c, v.t, *first_name);
            for (;;) {
                int32_t n = qc_next();
                int kw = kw_of(n);
                uint8_t type = kw == KW_MUL ? QOP_MUL : kw == KW_DIV ? QOP_DIV : kw == KW_PLUS ? QOP_ADD
                               : kw == KW_MINUS ? QOP_SUB : 0;
                if (!type) {
                    qc_pushback();
                    break;
                }
                if (type == QOP_ADD || type == QOP_SUB) term(v);
                else unary(v);
                v.c.add(new_query_op(type));
            }
        } else {
            v = value_expr();
        }
        if (v.lone_input && !static_cast<query_input*>(v.lone_input->operand)->type) fail_message(21115);
        qc.type = v.t;
        qc.type.operations = v.c.count;
        return v.c.first;
    } catch (expr_failed&) {
        recover();
        return nullptr;
    }
}
}  // namespace

query_op* qc_value() { return value_top(nullptr); }
query_op* qc_value_from_name(const std::string& name) { return value_top(&name); }

query_op* qc_subscript(query_field* f, bool* failed) {
    try {
        return subscript(f);
    } catch (expr_failed&) {
        *failed = true;
        recover();
        return nullptr;
    }
}
