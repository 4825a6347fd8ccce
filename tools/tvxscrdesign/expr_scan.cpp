// The expression scanner. A built-in call is sized from the table of built-in codes, the one the
// compiler's front end takes its results from, so that the painter sizes a call as the compiler
// types it.
#include "tools/tvxscrdesign/expr_scan.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "format/builtin_codes.h"
#include "foundation/keywords.h"
#include "foundation/number.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/reader.h"

namespace painter {

// Reads one expression token by token, rebuilds its text and finds how wide its value can be.
// scan_expr clears ex except for its text and starts scan_operand, which alternates scan_primary
// with operators; brackets, signs and built-in calls recurse into scan_operand. What they find is
// merged into the global ex, sizes by the larger value, so code that measures a part by itself has
// to save ex and put it back. The token that ends an expression is pushed back for whoever reads
// next.
expr_desc ex;

namespace {

// Literals and repeats are ruled out first, so a quoted ")" is not taken for a bracket.
bool is_text(const char* s) { return rd.tok != TOK_ALPHA && rd.tok != TK_REPEAT && rd.tok_text == s; }

void append(const std::string& t, bool blank = true) {
    std::string add = t + (blank ? " " : "");
    if (ex.text.size() + add.size() < EXPR_TEXT_LIMIT) ex.text += add;
}

void drop_final_blank() {
    if (!ex.text.empty() && ex.text.back() == ' ') ex.text.pop_back();
}

// The text of a token as it stands in the expression (literals in their quotes when kept).
std::string token_text() {
    return rd.tok_text;
}

bool is_operator() {
    if (rd.tok == TOK_ALPHA || rd.tok == TK_REPEAT || rd.tok == TOK_NAME || rd.tok == TOK_NUMBER || rd.tok == TOK_EOF)
        return false;
    std::string t = rd.tok_text;
    // Hyphens become underscores in longer tokens, so greater-than matches the entry greater_than;
    // a lone - stays the minus operator.
    for (char& c : t)
        if (c == '-' && t.size() > 1) c = '_';
    static const char* const ops[] = {"/",  "=",  ">", "greater", "greater_than", ">=", "<",  "less",    "less_than", "<=",
                                      "-",  "*",  "!=", "<>",     "+",            "%",  "between", "and",  "or"};
    for (const char* o : ops)
        if (t == o) return true;
    return ex.allow_in && t == "in";
}

int scan_operand();

void field_reference(const std::string& name) {
    lookup_field(name);
    if (cur_field.flags & ITF_UNKNOWN) current_item_flags |= ITF_UNKNOWN;
    uint16_t size = cur_field.size;
    // A size with one of the bits 0x7800 is a packed number: 0x4102 gives 2 decimals from the low
    // five bits and 8 integer digits from the next five. Other sizes are a text length.
    if (size & 0x7800) {
        int d = size & 0x1F, i = (size >> 5) & 0x1F;
        if (d > ex.decimals) ex.decimals = d;
        if (i > ex.int_digits) ex.int_digits = i;
        if (size & 0x400) ex.sign = 0x400;
    } else if (size > ex.alpha_len) {
        ex.alpha_len = size;
    }
    scan_subscript_value();
}

// The built-in code of a keyword: the first code whose spelling is that keyword, or null.
const bi_entry* builtin_of(int32_t tok) {
    for (int code = 1; code <= BI_LAST; ++code) {
        const bi_entry* e = bi_code(code);
        if (e && keyword_token(keyword_lookup(e->name)) == keyword_token(tok)) return e;
    }
    return nullptr;
}

void builtin_call() {
    const bi_entry* code = builtin_of(rd.tok);
    int saved_int = ex.int_digits, saved_dec = ex.decimals, saved_alpha = ex.alpha_len, saved_type = ex.type;
    // A code without a declared result takes it from its arguments: from the second on when
    // there are several (the first is then a count or a position, as in idx), else from its one.
    struct arg {
        int ints, decs, alpha, type;
    };
    std::vector<arg> args;
    next_tok();
    if (is_text("(")) {
        drop_final_blank();
        append("(", false);
        for (;;) {
            next_tok();
            if (is_text(")") || is_statement(rd.tok) || rd.tok == TOK_EOF) break;
            push_back();
            // Each argument is measured from zero. The outer sizes were saved above and come back
            // after the loop, so argument sizes reach the expression only through the call's
            // result.
            ex.int_digits = ex.decimals = ex.alpha_len = 0;
            ex.type = 'N';
            if (scan_operand() <= 0) {
                next_tok();
                break;
            }
            args.push_back({ex.int_digits, ex.decimals, ex.alpha_len, ex.type});
        }
        if (!is_statement(rd.tok) && rd.tok != TOK_EOF) append(rd.tok_text);
        else push_back();
    } else {
        push_back();
    }
    // A keyword without a code is sized like a code without a declared result.
    bool follow = code ? code->result == 0 : true;
    int r_int = 0, r_dec = 0, r_alpha = 0, r_type = 'N';
    if (follow) {
        for (size_t i = args.size() > 1 ? 1 : 0; i < args.size(); ++i) {
            r_int = std::max(r_int, args[i].ints);
            r_dec = std::max(r_dec, args[i].decs);
            r_alpha = std::max(r_alpha, args[i].alpha);
            if (args[i].type != 'N') r_type = args[i].type;
        }
    }
    ex.int_digits = saved_int, ex.decimals = saved_dec, ex.alpha_len = saved_alpha, ex.type = saved_type;
    // The call's result: the declared one, or that of the arguments it follows.
    int res_type = 'N', res_int = 0, res_dec = 0, res_alpha = 0;
    if (!follow) {
        res_type = code->result;
        uint16_t s = code->size;
        if (s & 0x4000) res_int = (s >> 5) & 0x1F, res_dec = s & 0x1F;
        else res_alpha = s;
    } else if (r_int || r_dec) {
        res_type = r_type;
        res_int = r_int;
        // Integer digits come first within a total of 18: 15 of them with 6 decimals leave min(6,
        // 3) = 3 decimals.
        res_dec = std::min(r_dec, std::max(0, 18 - r_int));
    } else if (r_alpha) {
        res_type = r_type;
        res_alpha = r_alpha;
    } else {
        res_int = 1;  // a value of no known size: one digit
    }
    if (res_int || res_dec) {
        ex.int_digits = std::max(ex.int_digits, res_int);
        ex.decimals = std::max(ex.decimals, res_dec);
    } else {
        ex.alpha_len = std::max(ex.alpha_len, res_alpha);
    }
    // A numeric result leaves the type alone, so a text operand read earlier in the expression
    // keeps its letter.
    if (res_type != 'N') ex.type = res_type;
}

// One primary: 1 when it was one, 0 when the token ended the expression (pushed back).
// The bracket that closes a bracketed term: 1 with it appended; else the syntax error, the
// token pushed back and -1.
int close_bracket(const char* bracket) {
    if (!is_text(bracket)) {
        report_syntax(22);
        push_back();
        return -1;
    }
    append(bracket);
    return 1;
}

int scan_primary() {
    int32_t t = next_tok();
    if (t == TOK_EOF || is_statement(t)) {
        push_back();
        if (ex.int_digits == 0) ex.int_digits = 1;
        return 0;
    }
    std::string text = token_text();
    bool no_blank = is_text("(") || is_text("]");
    if (t == TOK_NUMBER) {
        append(text, !no_blank);
        ex.n_terms++;
        ex.n_numbers++;
        ex.last_number = rd.tok_value;
        int d = rd.tok_size & 0x1F, i = (rd.tok_size >> 5) & 0x1F;
        ex.decimals = std::max(ex.decimals, d);
        ex.int_digits = std::max(ex.int_digits, i);
        return 1;
    }
    if (t == TOK_ALPHA || t == TK_REPEAT) {
        append(text);
        // The kind is set here, not counted, and n_terms stays as it was; a lone literal therefore
        // has no terms, which scan_expr_pair turns down.
        ex.n_alpha = t == TK_REPEAT ? 2 : 1;
        // Kept quotes are part of the text, so "abc" has five characters and counts as 3.
        int len = rd.keep_quotes && t == TOK_ALPHA && text.size() >= 2 ? int(text.size()) - 2 : int(rd.tok_size);
        if (t == TK_REPEAT) len = rd.tok_size > 299 ? 299 : rd.tok_size;
        ex.alpha_len = std::max(ex.alpha_len, len);
        ex.type = 'A';
        ex.last_literal = text.substr(0, 511);
        ex.last_quote = rd.quote_char;
        return 1;
    }
    if (t == TOK_NAME) {
        append(text);
        ex.n_terms++;
        field_reference(text);
        return 1;
    }
    if (t == TK_DEFINED) {
        append(text);
        ex.n_terms++;
        // A field spelled like the keyword takes precedence. Otherwise the bracketed part is only
        // copied, with nested brackets counted, and adds nothing to the sizes.
        if (lookup_field(text)) {
            push_back();
            next_tok();
            field_reference(text);
        } else {
            next_tok();
            if (is_text("(")) {
                int depth = 1;
                append("(", false);
                while (depth > 0) {
                    next_tok();
                    if (rd.tok == TOK_EOF || is_statement(rd.tok)) {
                        push_back();
                        break;
                    }
                    if (is_text("(")) depth++;
                    if (is_text(")")) depth--;
                    append(rd.tok_text);
                }
            } else {
                push_back();
            }
        }
        return 1;
    }
    if (t & 0x08000000) {
        append(text);
        ex.n_terms++;
        builtin_call();
        return 1;
    }
    if (is_text("(")) {
        append("(", false);
        ex.n_terms++;
        scan_operand();
        next_tok();
        return close_bracket(")");
    }
    if (is_text("{")) {
        append("{");
        ex.n_terms++;
        // Members follow each other without operators, so each is read as a primary; texts of 2
        // and 4 characters leave alpha_len at 4.
        for (;;) {
            next_tok();
            if (is_text("}") || is_statement(rd.tok) || rd.tok == TOK_EOF) break;
            push_back();
            if (scan_primary() <= 0) break;
        }
        return close_bracket("}");
    }
    if (is_text("-")) {
        append(text);
        ex.n_terms++;
        ex.sign = 0x400;
        // The sign takes the whole rest of the expression, not one term. The sizes do not depend
        // on this grouping, since they are the largest of the parts.
        return scan_operand() < 0 ? -1 : 1;
    }
    if (is_text("not")) {
        append(text);
        ex.n_terms++;
        return scan_operand() < 0 ? -1 : 1;
    }
    push_back();
    if (ex.int_digits == 0) ex.int_digits = 1;
    return 0;
}

// Operators have no precedence here: operands are read from left to right, as text and largest
// sizes come out the same either way. "x between 1 and 5" needs no rule of its own, because both
// words count as operators.
int scan_operand() {
    int r = scan_primary();
    if (r <= 0) return r;
    for (;;) {
        next_tok();
        // The word may stand before an operator, as in "a not between 1 and 5".
        if (is_text("not")) {
            append("not");
            next_tok();
        }
        if (!is_operator()) {
            push_back();
            return 1;
        }
        ex.n_terms++;
        append(rd.tok_text);
        r = scan_primary();
        if (r <= 0) return r;
    }
}

}  // namespace

// Gains ITF_UNKNOWN when a scanned field is unknown. The scanner does not clear it, so the flags
// of several expressions add up until the caller resets them.
int current_item_flags = 0;

int scan_expr(bool for_display) {
    std::string kept = ex.text;
    ex = expr_desc{};
    ex.text = kept;
    ex.allow_in = !for_display;
    // Only -1, a missing closing bracket, counts as failure. Finding no expression at all also
    // gives 0.
    return scan_operand() < 0 ? 1 : 0;
}

// Follows a field name. The subscript is measured in a fresh ex, and cur_field is saved because
// fields inside the brackets are looked up too. a[3] gives 3, while a[n + 1] and a[2.5] give 0.
int scan_subscript_value() {
    expr_desc saved = ex;
    field_desc saved_field = cur_field;
    next_tok();
    if (!is_text("[")) {
        push_back();
        return -1;
    }
    drop_final_blank();
    append("[", false);
    std::string kept = ex.text;
    ex = expr_desc{};
    ex.text = kept;
    scan_operand();
    int terms = ex.n_terms, numbers = ex.n_numbers, alpha = ex.n_alpha, decimals = ex.decimals;
    double value = ex.last_number;
    next_tok();
    if (!is_text("]")) {
        report_syntax(74);
        push_back();
    }
    std::string text = ex.text;
    drop_final_blank();
    text = ex.text + "] ";
    int result = terms == 1 && numbers == 1 && alpha == 0 && decimals == 0 ? int(value) : 0;
    int n_numbers = ex.n_numbers, n_alpha = ex.n_alpha;
    std::string last_literal = ex.last_literal;
    // The old sizes come back, so the digits of a subscript do not widen the field.
    ex = saved;
    // Text that would reach the limit is dropped together with its brackets, which leaves the text
    // as it was before the subscript.
    ex.text = text.size() < EXPR_TEXT_LIMIT ? text : ex.text;
    ex.n_numbers = n_numbers > ex.n_numbers ? n_numbers : ex.n_numbers;  // literal counts stay
    ex.n_alpha = n_alpha ? n_alpha : ex.n_alpha;
    cur_field = saved_field;
    return result;
}

int scan_expr_pair() {
    expr_desc saved = ex;
    int pos[2] = {0, 0};
    bool ok = true;
    // Both parts are scanned even when the first one fails, so the reader moves on to the second
    // in either case.
    for (int part = 0; part < 2; ++part) {
        ex.text.clear();
        scan_expr(true);
        if (ex.n_terms == 1 && ex.n_numbers == 1 && ex.n_alpha == 0 && ex.decimals == 0) {
            pos[part] = round_long(ex.last_number);
        } else if (ex.n_terms == 0 || ex.n_alpha || ex.decimals) {
            ok = false;
        } else {
            // A computed position is not known here, so the number leading the text is used, else
            // 1: "3 + n" gives 3 and "n" gives 1.
            int v = std::atoi(ex.text.c_str());
            pos[part] = v > 0 ? v : 1;
        }
    }
    // The expression the caller was building survives; only the positions are added to it, also
    // when 0 is returned.
    ex = saved;
    ex.pos_row = pos[0];
    ex.pos_col = pos[1];
    return ok ? 1 : 0;
}

}  // namespace painter
