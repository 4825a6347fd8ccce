// The formatters' expressions: reader, compiler and evaluator.
#include "tools/fmtcommon/fmt_expr.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/builtins.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/keywords.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "frontend/builtin.h"
#include "frontend/diag.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"

// Reads tokens from the language's lexer, compiles expressions into trees of fmt_expr nodes and
// evaluates those trees against a host's record. The compiler is a recursive descent from
// condition(), the loosest binding, down to primary(); a level that reads a token it cannot use
// gives it back through the reader's `pending` flag. Compile errors are reported and thrown as
// fmt_failed, so the compiling methods do not return null for them. Operand types and result sizes
// are settled while compiling, and fmt_eval() relies on that. The lexer state and the expression
// stack are globals, so a token's text or value has to be copied before the next token is read.
bool fmt_is_keyword(int32_t t) { return t != TOK_EOF && t > TOK_RAW; }
// The result -1 for anything but a keyword lets callers compare with a KW_ code without testing
// the token first.
int fmt_keyword(int32_t t) { return fmt_is_keyword(t) ? keyword_token(t) : -1; }

// Returns the operation to combine with the old value, -1 for a plain assignment and -2 when the
// keyword assigns nothing. Callers must tell the two negative results apart.
int fmt_assign_kind(int keyword) {
    switch (keyword) {
        case KW_EQ:
        case KW_TO: return -1;
        case KW_PLUS_ASSIGN: return EK_ADD;
        case KW_MINUS_ASSIGN: return EK_SUB;
        case KW_MUL_ASSIGN: return EK_MUL;
        case KW_DIV_ASSIGN: return EK_DIV;
        case KW_MOD_ASSIGN: return EK_MOD;
        default: return -2;
    }
}

// Looks at the lexer's globals, so it must be called while `t` is still the token last read. A
// sign is refused by its character, so "+5" fails although its value would do. *out is set only on
// success.
bool fmt_whole_number(int32_t t, long* out) {
    if (t != TOK_NUMBER || fld_decimals(lex_size) || lex_value < 0 || lex_text[0] == '-' || lex_text[0] == '+')
        return false;
    *out = static_cast<long>(lex_value);
    return true;
}

namespace {
int kw(int32_t t) { return fmt_keyword(t); }
}  // namespace

// --- reader -----------------------------------------------------------------------------------

int32_t fmt_reader::next() {
    // A token given back is returned again without calling gettok(), so the lex_ globals still
    // describe it. There is room for one such token only.
    if (pending) {
        pending = false;
        return cur;
    }
    cur = gettok();
    if (cur != TOK_EOF) lex_flags = 0;
    return cur;
}

int32_t fmt_reader::peek() {
    int32_t t = next();
    pending = true;
    return t;
}

// The end of the file counts as a statement, which is what ends the loop in skip_statement() when
// no further statement follows.
bool fmt_reader::is_statement(int32_t t) const {
    return t == TOK_EOF || (fmt_is_keyword(t) && (t & statement_class));
}

void fmt_reader::skip_statement() {
    while (!is_statement(next())) {
    }
    // The token that stopped the loop stays pending, so the caller's next() returns the start of
    // the statement.
    back();
}

namespace {

// Runs a report with the token before the one read ahead as the current one.
template <class Report>
void about_previous(bool pending, Report report) {
    if (!pending) {
        report();
        return;
    }
    // The report works from the lexer's globals, so line and text are exchanged for those of the
    // previous token while it runs and then put back. Without the second step, the token read
    // ahead would be lost to whoever takes it next.
    int line = lex_line;
    char text[LEX_TEXT_SIZE];
    std::memcpy(text, lex_text, sizeof text);
    lex_line = lex_prev_line;
    std::memcpy(lex_text, lex_prev_text, sizeof text);
    report();
    lex_line = line;
    std::memcpy(lex_text, text, sizeof text);
}

}  // namespace

void fmt_reader::fail(int n) {
    // With a token read ahead, the error belongs to the one before it.
    about_previous(pending, [n] { syntax_error(n); });
    // Control never returns to the caller, which is why the checks in the compiler have no return
    // after fail().
    throw fmt_failed{};
}

void fmt_reader::error(const char* text) {
    // lex_text is read when the lambda runs, after about_previous() has exchanged the texts, so
    // the message names the right token. Unlike fail(), this returns and reading can go on.
    about_previous(pending, [text] { compile_error(text, lex_text); });
}

// --- compiler ---------------------------------------------------------------------------------

uint16_t fmt_expr_compiler::computed_size(const fmt_expr* a, const fmt_expr* b) {
    // The result gets the larger count on each side of the decimal point, plus one digit for a
    // carry: 5.2 and 3.4 digits give 6.4. `b` is null for a negation.
    int ints = std::max(fld_integers(a->size), b ? fld_integers(b->size) : 0) + 1;
    int decs = std::max(fld_decimals(a->size), b ? fld_decimals(b->size) : 0);
    // The total is held to 18 digits at the expense of the integer part: 17 integers and 4
    // decimals become 14 and 4.
    if (ints + decs > 18) ints = std::max(0, 18 - decs);
    return fld_number_size(FLD_FLOAT, ints, decs, true);
}

int fmt_compile_status() {
    int line = diag_first_error;
    // An error position of -1 is replaced by the last line read once the lexer has ended; a
    // position of 0 is passed on as -1.
    if (line == -1 && lex_ended && lex_prev_line > 0) line = lex_prev_line;
    return compile_exit_status(line == 0 ? -1 : line);
}

// Searches depth first, left side before right, and gives null when there is no field. Subscripts
// and function arguments are not searched.
fmt_column* fmt_expr_compiler::first_field(const fmt_expr* e) {
    if (!e) return nullptr;
    if (e->kind == EK_FIELD) return e->field;
    if (fmt_column* f = first_field(e->left)) return f;
    return first_field(e->right);
}

// The arena owns the nodes, and trees link them by plain pointers. It must therefore live as long
// as the trees and be a container that does not move its elements when it grows.
fmt_expr* fmt_expr_compiler::new_expr(int kind) {
    arena.emplace_back();
    arena.back().kind = kind;
    return &arena.back();
}

fmt_expr* fmt_expr_compiler::binary(int kind, fmt_expr* l, fmt_expr* r) {
    // Both sides must be numbers or both texts. fmt_compare() and the arithmetic in fmt_eval()
    // count on this.
    if (numeric(l) != numeric(r)) fail(23);
    fmt_expr* e = new_expr(kind);
    e->left = l;
    e->right = r;
    if (kind == EK_COMPARE || kind == EK_AND || kind == EK_OR) {
        e->type = 'N';
        e->size = fld_number_size(FLD_FLOAT, 1, 0, false);
    } else {
        // The sides are already known to be of the same sort, so testing the left one covers both.
        // Two texts can be compared but not calculated with.
        if (!numeric(l)) fail(23);
        e->type = 'N';
        e->size = computed_size(l, r);
    }
    return e;
}

fmt_expr* fmt_expr_compiler::condition() { return or_expr(); }

// Builds a chain that groups from the left: a or b or c becomes (a or b) or c. `operand` is the
// next tighter level, and the first token that is not the keyword is given back.
fmt_expr* fmt_expr_compiler::joined(int keyword, int kind, fmt_expr* (fmt_expr_compiler::*operand)()) {
    fmt_expr* l = (this->*operand)();
    while (kw(in.next()) == keyword) {
        fmt_expr* r = (this->*operand)();
        fmt_expr* e = new_expr(kind);
        e->left = l;
        e->right = r;
        e->size = fld_number_size(FLD_FLOAT, 1, 0, false);
        l = e;
    }
    in.back();
    return l;
}

fmt_expr* fmt_expr_compiler::or_expr() { return joined(KW_OR, EK_OR, &fmt_expr_compiler::and_expr); }

fmt_expr* fmt_expr_compiler::and_expr() { return joined(KW_AND, EK_AND, &fmt_expr_compiler::not_expr); }

fmt_expr* fmt_expr_compiler::not_expr() {
    // NOT binds looser than a comparison and tighter than AND, so "not a = b" negates the whole
    // comparison. The recursion accepts repeated NOTs; `nesting` is shared with unary() and the
    // parentheses, so the limit of 200 holds for their sum.
    if (kw(in.next()) == KW_NOT) {
        if (++nesting > 200) fail(0);
        fmt_expr* e = new_expr(EK_NOT);
        e->left = not_expr();
        --nesting;
        e->size = fld_number_size(FLD_FLOAT, 1, 0, false);
        return e;
    }
    in.back();
    return relation();
}

fmt_expr* fmt_expr_compiler::relation() {
    fmt_expr* l = additive();
    int k = kw(in.next());
    // `rel` is the set of outcomes that make the comparison true, so "less or equal" carries two
    // bits. fmt_eval() tests the actual outcome against it.
    uint16_t rel = k == KW_EQ ? CMP_EQUAL : k == KW_NE ? (CMP_LESS | CMP_GREATER) : k == KW_LT ? CMP_LESS
                 : k == KW_LE ? (CMP_LESS | CMP_EQUAL) : k == KW_GT ? CMP_GREATER
                 : k == KW_GE ? (CMP_GREATER | CMP_EQUAL) : 0;
    // Without a relational operator the arithmetic expression itself is the condition, and
    // fmt_eval() takes any value other than 0 as true.
    if (!rel) {
        in.back();
        return l;
    }
    // Only one comparison is read. In a < b < c the second operator is left for the caller, which
    // does not take it as part of this expression.
    fmt_expr* e = binary(EK_COMPARE, l, additive());
    e->rel = rel;
    return e;
}

fmt_expr* fmt_expr_compiler::arithmetic(std::initializer_list<operator_kind> ops,
                                         fmt_expr* (fmt_expr_compiler::*operand)()) {
    // Operators of one level group from the left: 10 - 4 - 3 is built as (10 - 4) - 3 and gives 3.
    // A token that is no keyword has the code -1, matches no operator and ends the loop.
    fmt_expr* l = (this->*operand)();
    for (;;) {
        int k = kw(in.next());
        auto op = std::find_if(ops.begin(), ops.end(), [k](const operator_kind& o) { return o.keyword == k; });
        if (op == ops.end()) break;
        l = binary(op->kind, l, (this->*operand)());
    }
    in.back();
    return l;
}

fmt_expr* fmt_expr_compiler::additive() {
    return arithmetic({{KW_PLUS, EK_ADD}, {KW_MINUS, EK_SUB}}, &fmt_expr_compiler::term);
}

fmt_expr* fmt_expr_compiler::term() {
    // This level sits below additive(), so in 2 + 3 * 4 the product is complete before the sum is
    // built, which gives 14.
    return arithmetic({{KW_MUL, EK_MUL}, {KW_DIV, EK_DIV}, {KW_MOD, EK_MOD}}, &fmt_expr_compiler::unary);
}

fmt_expr* fmt_expr_compiler::unary() {
    // The minus applies to the operand right after it, so -a * b is (-a) * b. The recursion allows
    // several signs in a row.
    if (kw(in.next()) == KW_MINUS) {
        if (++nesting > 200) fail(0);
        fmt_expr* v = unary();
        --nesting;
        if (!numeric(v)) fail(23);
        fmt_expr* e = new_expr(EK_NEG);
        e->left = v;
        e->type = 'N';
        e->size = computed_size(v, nullptr);
        return e;
    }
    in.back();
    return primary();
}

fmt_expr* fmt_expr_compiler::field_ref(fmt_column* f) {
    fmt_expr* e = new_expr(EK_FIELD);
    e->field = f;
    e->size = f->size;
    e->type = f->type;
    if (kw(in.next()) == KW_LBRACKET) {
        // An array must be given a subscript and a single field must not, so the evaluator never
        // has to guess which element is meant.
        if (f->occurs <= 1) fail(76);
        fmt_expr* s = additive();
        if (!numeric(s)) fail(74);
        if (kw(in.next()) != KW_RBRACKET) fail(74);
        // A literal subscript is checked at once: with 12 occurrences, 13 fails with 77 and 2.5
        // with 74. Any other expression is known only at run time and is checked in
        // fmt_field_address().
        if (s->kind == EK_NUMBER) {
            if (fld_decimals(s->size)) fail(74);
            if (s->number < 1 || s->number > f->occurs) fail(77);
        }
        e->subscript = s;
    } else {
        in.back();
        if (f->occurs > 1) fail(75);
    }
    return e;
}

// A built-in function call with value arguments: name ( expression {expression} ).
fmt_expr* fmt_expr_compiler::call(int32_t token) {
    const builtin_entry* found = builtin_find(token);
    if (!found) fail(13);
    const builtin_entry& b = *found;
    const bi_entry* info = bi_code(b.code);
    if (!info || !bi_has_body(b.code)) fail(13);
    fmt_expr* e = new_expr(EK_CALL);
    e->code = b.code;
    int needed = 0;
    bool repeats = false;
    for (int i = 0; i < BUILTIN_ARGS && b.kinds[i] != ARG_NONE; ++i) {
        // A negative kind marks an argument that may be repeated. It does not count as needed, so
        // it may also be missing altogether.
        if (b.kinds[i] < 0) repeats = true;
        else if (b.kinds[i] != ARG_REPORT) ++needed;  // a report argument may be left out
    }
    if (needed > 0 || repeats) {
        if (kw(in.next()) != KW_LPAREN) fail(55);
        for (int i = 0;; ++i) {
            int32_t t = in.next();
            if (kw(t) == KW_RPAREN) break;
            in.back();
            int slot = i < BUILTIN_ARGS ? i : BUILTIN_ARGS - 1;
            int kind = b.kinds[slot];
            // Arguments beyond the declared ones are accepted only when the function has a
            // repeating kind.
            if (kind == ARG_NONE && !repeats) fail(56);
            if (kind < 0) kind = -kind;
            if (kind == ARG_NONE) {
                // Running down without a break leaves the first repeating kind in the list. With a
                // number followed by a repeating text, the third argument is checked as a text
                // again.
                for (int j = BUILTIN_ARGS - 1; j >= 0; --j)
                    if (b.kinds[j] < 0) kind = -b.kinds[j];
            }
            fmt_expr* a = additive();
            if ((kind == ARG_NUMBER && !numeric(a)) || (kind == ARG_TEXT && numeric(a))) fail(57);
            // Other kinds, such as a report argument, cannot be given as an expression, so
            // anything written in their place is refused.
            if (kind != ARG_NUMBER && kind != ARG_TEXT && kind != ARG_VALUE) fail(57);
            e->args.push_back(a);
        }
        if (static_cast<int>(e->args.size()) < needed) fail(56);
    } else if (kw(in.next()) == KW_LPAREN) {
        // A function that needs no arguments may be written with or without parentheses, but they
        // must be empty.
        if (kw(in.next()) != KW_RPAREN) fail(56);
    } else {
        in.back();
    }
    char letter = info->result;
    e->size = info->size;
    // A function without a result type of its own takes type and size from its first argument.
    if (!letter && !e->args.empty()) {
        letter = e->args[0]->type;
        e->size = e->args[0]->size;
    }
    e->type = letter ? letter : 'N';
    // The rest of the compiler knows these two result letters as plain numbers; call_builtin()
    // makes the same change to the value.
    if (e->type == 'J' || e->type == 'L') e->type = 'N';
    return e;
}

fmt_expr* fmt_expr_compiler::primary() {
    int32_t t = in.next();
    switch (t) {
    case TOK_NUMBER:
    case TOK_DATE:
    case TOK_TIME: {
        fmt_expr* e = new_expr(EK_NUMBER);
        e->number = lex_value;
        // Date and time tokens get the same size words and types that typed_literal() sets, so
        // both ways of writing a date behave alike in later steps.
        e->size = t == TOK_NUMBER ? lex_size : static_cast<uint16_t>(t == TOK_DATE ? 0x2080 : 0x2100);
        e->type = t == TOK_NUMBER ? 'N' : t == TOK_DATE ? 'D' : 'T';
        return e;
    }
    case TOK_ALPHA: {
        fmt_expr* e = new_expr(EK_TEXT);
        e->text = lex_text;
        e->size = static_cast<uint16_t>(e->text.size());
        e->type = 'A';
        return e;
    }
    case TOK_NAME: {
        // The host is asked before the field list, so a name it claims hides a field of the same
        // name. A null result means it has no use for the name.
        if (fmt_expr* e = host.field_operand(*this)) return e;
        std::snprintf(diag_lookup_name, sizeof diag_lookup_name, "%s", lex_text);
        fmt_column* f = host.find_field(lex_text);
        if (!f) fail(16);
        return field_ref(f);
    }
    default: break;
    }
    int k = kw(t);
    if (k == KW_LPAREN) {
        // Nesting is bounded so that a runaway text cannot exhaust the stack.
        if (++nesting > 200) fail(0);
        // A full condition is allowed inside parentheses, so (a = b) + 1 is valid and works with
        // the 1 or 0 of the comparison.
        fmt_expr* e = condition();
        --nesting;
        if (kw(in.next()) != KW_RPAREN) fail(0);
        return e;
    }
    if (k == KW_LBRACE) return typed_literal();
    // The host also comes before the constants and built-in functions, so it can give a keyword a
    // meaning of its own.
    if (k >= 0)
        if (fmt_expr* e = host.keyword_operand(*this, k)) return e;
    if (fmt_is_keyword(t) && (t & KWC_VALUE)) {
        // A named constant is a numeric literal.
        if (sys_const(t) == TOK_NUMBER) {
            fmt_expr* e = new_expr(EK_NUMBER);
            e->number = lex_value;
            e->size = lex_size;
            e->type = 'N';
            return e;
        }
        return call(t);
    }
    fail(13);
}

namespace {

// The day number of a year-month-day text, 0 when it is no date.
uint16_t day_of(const char* text, const char** rest) {
    long parts[3];
    const char* r = typed_date_groups(text, parts);
    // *rest stays untouched on this path, so callers must test the returned day before they look
    // at it.
    if (!r || parts[0] == 0 || parts[1] == 0 || parts[2] == 0) return 0;
    *rest = r;
    return date_make(static_cast<int>(parts[2]), static_cast<int>(parts[1]), static_cast<int>(parts[0]));
}

}  // namespace

// After "{": d, t or ts, the quoted value and "}".
fmt_expr* fmt_expr_compiler::typed_literal() {
    if (in.next() != TOK_NAME) fail(0);
    char kind[LEX_TEXT_SIZE];
    // The kind is copied because reading the quoted value overwrites lex_text. It is then put in
    // lower case, so D, T and TS are accepted as well.
    std::snprintf(kind, sizeof kind, "%s", lex_text);
    for (char* c = kind; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (in.next() != TOK_ALPHA) fail(0);
    char text[LEX_TEXT_SIZE];
    std::memcpy(text, lex_text, sizeof text);
    fmt_expr* e = new_expr(EK_NUMBER);
    if (std::strcmp(kind, "d") == 0) {
        const char* rest = nullptr;
        uint16_t day = day_of(text, &rest);
        // The order of the tests matters, as `rest` is still null when the text was no date.
        // Anything left after the date is an error here, while "ts" goes on to read a time.
        if (!day || *rest) fail(45);
        e->number = day;
        e->size = 0x2080;
        e->type = 'D';
    } else if (std::strcmp(kind, "t") == 0) {
        int seconds = typed_time_seconds(text);
        if (seconds < 0) fail(100);
        e->number = seconds;
        e->size = 0x2100;
        e->type = 'T';
    } else if (std::strcmp(kind, "ts") == 0 || std::strcmp(kind, "timestamp") == 0) {
        // Seconds since 1970 of the date and time, as a number.
        const char* rest = nullptr;
        uint16_t day = day_of(text, &rest);
        if (!day) fail(45);
        while (*rest == ' ' || *rest == '\t') ++rest;
        // The time may be left out, which means midnight.
        int seconds = *rest ? typed_time_seconds(rest) : 0;
        if (seconds < 0) fail(100);
        // A time past 86399 seconds or a day outside 25568 to 49710 gives 0 instead of an error.
        // Day 25569 at one o'clock gives 2 * 86400 + 3600 = 176400. The largest result,
        // 2086041599, just fills the ten digits of the size set below.
        e->number = (seconds > 86399 || day < 25568 || day > 49710) ? 0 : (day - 25567.0) * 86400 + seconds;
        e->size = fld_number_size(FLD_FLOAT, 10, 0, false);
        e->type = 'N';
    } else {
        compile_error("Conversion not supported for this data type", kind);
        throw fmt_failed{};
    }
    if (kw(in.next()) != KW_RBRACE) fail(0);
    return e;
}

// --- evaluator --------------------------------------------------------------------------------

unsigned char* fmt_field_address(const fmt_column& f, const fmt_expr* subscript, fmt_eval_host& host) {
    long index = 1;
    if (subscript) {
        fmt_value s = fmt_eval(subscript, host);
        // The subscript is cut to a whole number, so 2.9 selects element 2.
        index = static_cast<long>(s.d);
        if (index < 1 || index > f.occurs) host.subscript_error(f, index);
    }
    // Subscripts count from 1: with offset 20 and elements of 4 bytes, subscript 3 gives 20 + 2 *
    // 4 = 28. Without a subscript the first element is addressed.
    return host.record() + f.offset + (index - 1) * f.element_length;
}

fmt_value fmt_field_value(const fmt_column& f, const fmt_expr* subscript, fmt_eval_host& host) {
    fmt_value v;
    const unsigned char* a = fmt_field_address(f, subscript, host);
    v.size = f.size;
    v.type = f.type;
    if (fld_is_number(f.size)) {
        fld_to_double(a, f.size, &v.d);
    } else {
        v.number = false;
        // The whole element is copied by length, padding included, and not up to a zero byte.
        v.text.assign(reinterpret_cast<const char*>(a), static_cast<size_t>(f.element_length));
    }
    return v;
}

void fmt_store(const fmt_column& f, const fmt_expr* subscript, const fmt_value& v, fmt_eval_host& host) {
    unsigned char* a = fmt_field_address(f, subscript, host);
    if (fld_is_number(f.size)) {
        double d = v.d;
        double_to_fld(&d, f.size, a);
        return;
    }
    size_t n = static_cast<size_t>(f.element_length);
    std::string t = v.text;
    // Exactly one element is filled, and a longer text is cut. In 5 bytes "ab " is stored as "ab"
    // and three zero bytes for type S, and as "ab" and three blanks for the other text types.
    if (f.type == 'S') {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        t.resize(n, '\0');
    } else {
        t.resize(n, ' ');
    }
    std::memcpy(a, t.data(), n);
}

int fmt_compare(const fmt_value& l, const fmt_value& r) {
    if (l.number && r.number) return value_compare(&l.d, &r.d, FLD_STACK_NUMBER, FLD_STACK_NUMBER);
    std::string a = l.text, b = r.text;
    // The shorter text is filled with blanks, so "ab" equals "ab  ". The order is that of the
    // bytes, so capitals and small letters differ.
    size_t n = std::max(a.size(), b.size());
    a.resize(n, ' ');
    b.resize(n, ' ');
    int c = std::memcmp(a.data(), b.data(), n);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

fmt_value truth(bool t) {
    fmt_value v;
    v.d = t ? 1 : 0;
    v.size = FLD_STACK_NUMBER;
    return v;
}

// A built-in function through the engine's dispatcher, on the expression stack.
fmt_value call_builtin(const fmt_expr* e, fmt_eval_host& host) {
    // All arguments are evaluated before the first is pushed, because an argument can be a
    // function call itself and would empty the shared stack.
    std::vector<fmt_value> args;
    for (const fmt_expr* a : e->args) args.push_back(fmt_eval(a, host));
    expr_stack.top = -1;
    for (fmt_value& a : args) {
        if (a.number) {
            expr_push_double(&a.d, FLD_STACK_NUMBER);
            // The push has already moved `top` to the new entry, so the type is set afterwards.
            // For a text, the index is advanced in the call itself.
            expr_stack.type[expr_stack.top] = static_cast<uint16_t>(a.type);
        } else {
            expr_set_text(++expr_stack.top, a.text.data(), a.text.size(), static_cast<uint16_t>(a.type));
        }
    }
    bi_dispatch(e->code, static_cast<int>(args.size()));
    fmt_value v;
    int top = expr_stack.top;
    // A function that leaves nothing on the stack yields a default value.
    if (top < 0) return v;
    v.size = expr_stack.size[top];
    v.type = static_cast<char>(expr_stack.type[top]);
    if (fld_is_number(v.size)) {
        v.d = expr_stack.value[top].number;
        // The size found by the compiler is preferred when it is numeric, so the value matches
        // what the expression was compiled for.
        v.size = e->size && fld_is_number(e->size) ? e->size : v.size;
    } else {
        v.number = false;
        v.text.assign(expr_stack.value[top].text, expr_text_length(top));
    }
    if (v.type == 'J' || v.type == 'L' || v.type == 0) v.type = v.number ? 'N' : 'A';
    // The result, text included, has been copied into `v` by now, so the stack can be emptied and
    // the temporaries reset.
    expr_stack.top = -1;
    tmp_reset();
    return v;
}

}  // namespace

fmt_value fmt_eval(const fmt_expr* e, fmt_eval_host& host) {
    switch (e->kind) {
    case EK_NUMBER: {
        fmt_value v;
        v.d = e->number;
        v.size = e->size;
        v.type = e->type;
        return v;
    }
    case EK_TEXT: {
        fmt_value v;
        v.number = false;
        v.text = e->text;
        v.size = e->size;
        v.type = 'A';
        return v;
    }
    case EK_FIELD: return fmt_field_value(*e->field, e->subscript, host);
    case EK_HOST: return host.host_value(*e);
    case EK_CALL: return call_builtin(e, host);
    case EK_NEG: {
        fmt_value v = fmt_eval(e->left, host);
        v.d = -v.d;
        v.size = e->size;
        v.type = 'N';
        return v;
    }
    // The right side is evaluated only when the left one has not decided the result. In "i > 0 and
    // a[i] = 5" the element is therefore not addressed when i is 0. OR works the same way.
    case EK_AND: return truth(fmt_eval(e->left, host).d != 0 && fmt_eval(e->right, host).d != 0);
    case EK_OR: return truth(fmt_eval(e->left, host).d != 0 || fmt_eval(e->right, host).d != 0);
    case EK_NOT: return truth(fmt_eval(e->left, host).d == 0);
    case EK_COMPARE: {
        fmt_value l = fmt_eval(e->left, host), r = fmt_eval(e->right, host);
        int c = fmt_compare(l, r);
        // The outcome becomes a single bit: comparing 3 with 3 gives CMP_EQUAL, which is in the
        // set for "less or equal" but not in the one for "less".
        uint16_t bit = c < 0 ? CMP_LESS : c > 0 ? CMP_GREATER : CMP_EQUAL;
        return truth((e->rel & bit) != 0);
    }
    default: break;
    }
    // Only the two-sided arithmetic kinds get here. Their result takes its size from the compiled
    // node and not from the operands.
    fmt_value l = fmt_eval(e->left, host), r = fmt_eval(e->right, host);
    fmt_value v;
    v.size = e->size;
    v.type = 'N';
    switch (e->kind) {
    case EK_ADD: v.d = l.d + r.d; break;
    case EK_SUB: v.d = l.d - r.d; break;
    case EK_MUL: v.d = l.d * r.d; break;
    // Division by zero gives the left operand unchanged: 7 / 0 is 7.
    case EK_DIV: v.d = r.d == 0 ? l.d : l.d / r.d; break;
    case EK_MOD: v.d = expr_remainder(l.d, r.d); break;
    default: break;
    }
    return v;
}
