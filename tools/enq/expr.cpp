// The expression parser: reads one expression to check its form, keeps its text as written
// (token by token) and estimates the type and size of its result.
#include <algorithm>
#include <unordered_map>

#include "format/builtin_codes.h"
#include "tools/enq/parser.h"

namespace {

// The built-in function of a keyword, from the one table of built-in codes; null when the
// keyword names no function.
const bi_entry* function_row(int32_t code) {
    // Built once, on the first call. Names that are no keyword are left out, and where two codes
    // share a keyword, emplace keeps the lower code.
    static const std::unordered_map<int, const bi_entry*> rows = [] {
        std::unordered_map<int, const bi_entry*> m;
        for (int c = 1; c <= BI_LAST; ++c)
            if (const bi_entry* e = bi_code(c))
                if (int32_t k = keyword_lookup(e->name)) m.emplace(keyword_token(k), e);
        return m;
    }();
    auto it = rows.find(keyword_token(code));
    return it == rows.end() ? nullptr : it->second;
}

bool is_aggregate(int kw) {
    return kw == KW_AVERAGE || kw == KW_COUNT || kw == KW_MAX || kw == KW_MIN || kw == KW_SUM;
}

// A size with any of these bits is a packed number: decimals in bits 0-4, integer digits in bits
// 5-9, sign in 0x0400. So 0x40A2 is 5 integer digits and 2 decimals; without these bits the size
// is a plain character width.
bool numeric_size(uint16_t size) { return (size & 0x7800) != 0; }

}  // namespace

int32_t enq_parser::next() {
    long before = sc.token_count;
    int32_t c = sc.next_token();
    // A union part being checked may hold comments anywhere.
    while (skip_comments && c == ET_COMMENT) {
        sc.consume();
        c = sc.next_token();
    }
    // Inside a sub-query every token read becomes part of the enclosing text.
    if (in_subquery && sc.token_count != before && c != TOK_EOF && c != ET_COMMENT) text_token();
    return c;
}

// A sub-query keeps writing to the enclosing list, so it must not switch lists here. Resetting
// last_text_token lets the current token be added to the new list even if it was the last one
// added to the old.
void enq_parser::text_begin(text_line** list) {
    if (in_subquery) return;
    text_list = list;
    last_text_token = -1;
}

void enq_parser::text_append(const std::string& s) {
    if (!text_list) return;
    text_line* last = *text_list;
    while (last && last->next) last = last->next;
    // A new text line starts when the source line changes or the text would reach 100 characters:
    // 94 + 5 stays, 95 + 5 moves on. A longer piece is never split; it gets a line of its own.
    if (!last || last->line != sc.line_no || last->text.size() + s.size() >= 100) {
        text_line* t = q.reg.make<text_line>();
        t->line = sc.line_no;
        list_append(*text_list, t);
        last = t;
    }
    last->text += s;
}

// Adds the current token at most once, judged by the scanner's token count. That is why the
// parsers can call this after next() has already added the token inside a sub-query.
void enq_parser::text_token(bool blank) {
    if (!text_list || sc.token_count == last_text_token) return;
    last_text_token = sc.token_count;
    text_append(blank ? sc.token + " " : sc.token);
}

void enq_parser::text_drop_blank() {
    if (!text_list) return;
    text_line* last = *text_list;
    while (last && last->next) last = last->next;
    if (last && !last->text.empty() && last->text.back() == ' ') last->text.pop_back();
}

// Clears the whole of bk, so a caller in the middle of another expression must save and restore
// it, as field_operand does. Only flag 0 lets IN act as an operator.
int enq_parser::parse_expr_start(int flag) {
    bool keep = sc.keep_quotes;
    bk = expr_book{};
    bk.in_allowed = flag == 0;
    sc.keep_quotes = true;
    int r = parse_expression();
    if (r == 0) r = parse_expr_tail();
    sc.keep_quotes = keep;
    return r;
}

int enq_parser::parse_expr_from_name(const std::string& name, int* subscript) {
    bool keep = sc.keep_quotes;
    bk = expr_book{};
    bk.in_allowed = false;
    sc.keep_quotes = true;
    // The caller has already read the name, so its text is added by hand; inside a sub-query
    // next() did that when the token was read.
    if (!in_subquery) text_append(name + " ");
    ++bk.operand_count;
    int r = field_operand(name, subscript);
    if (r == 0) r = parse_expr_tail();
    sc.keep_quotes = keep;
    return r;
}

// Merges the field's size into bk and reads an optional subscript. *subscript becomes 0 without
// brackets, the value for a plain whole number, and -1 for anything else; on a syntax error it is
// left as it was.
int enq_parser::field_operand(const std::string& name, int* subscript) {
    uint16_t size = 0;
    if (sel_field* f = find_enq_field(name, true)) {
        size = f->size;
    } else if (dict) {
        // The dictionary is asked for the part after the first dot, so "customer.name" looks up
        // "name". A name unknown there too is no error here: its size stays 0 and adds nothing.
        std::string field = name.substr(name.find('.') == std::string::npos ? 0 : name.find('.') + 1);
        enq_field_info info;
        if (dict->field(-1, field.c_str(), &info)) size = info.size;
    }
    if (numeric_size(size)) {
        // Digits and decimals are maximised separately: operands of 5.2 and 3.4 digits give 5
        // integer digits and 4 decimals.
        bk.decimals = std::max(bk.decimals, size & 31);
        bk.int_digits = std::max(bk.int_digits, (size >> 5) & 31);
        if (size & 0x0400) bk.sign = 0x0400;
    } else {
        bk.alpha_width = std::max<int>(bk.alpha_width, size);
    }
    // From here on name must not be used: parse_expression passes sc.token itself, which the next
    // read replaces.
    int32_t c = next();
    if (!is_kw(c, KW_LBRACKET)) {
        sc.push_back();
        if (subscript) *subscript = 0;
        return 0;
    }
    // Dropping the blanks keeps the subscript tight in the text: "tot " becomes "tot[", then
    // "tot[3 " and finally "tot[3] ".
    text_drop_blank();
    text_token(false);
    expr_book outer = bk;
    int r = parse_expr_start(1);
    // "[3]" counts one operand and one number and gives 3. "[1+2]" counts more, and so does
    // "[-3]", where the minus is an operand of its own, so both give -1.
    int value = bk.operand_count == 1 && bk.number_count == 1 && bk.decimals == 0 && bk.sign == 0
                    ? static_cast<int>(bk.last_number)
                    : -1;
    bk = outer;
    if (r) return 1;
    c = next();
    if (!is_kw(c, KW_RBRACKET)) {
        syntax_error(22);
        return 1;
    }
    text_drop_blank();
    text_token(true);
    if (subscript) *subscript = value;
    return 0;
}

// Takes operator and operand pairs until a token that is no operator, which is pushed back for the
// caller. There is no precedence, as only the form is checked: "between 1 and 5" passes as BETWEEN
// with 1, then AND with 5.
int enq_parser::parse_expr_tail() {
    for (;;) {
        int32_t c = next();
        if (is_kw(c, KW_NOT)) {
            text_token();
            c = next();
        }
        int k = keyword_token(c);
        bool op = c > ET_COMMENT && c != TOK_EOF &&
                  (k == KW_PLUS || k == KW_MINUS || k == KW_MUL || k == KW_DIV || k == KW_MOD ||
                   k == KW_EQ || k == KW_NE || k == KW_LT || k == KW_LE || k == KW_GT || k == KW_GE ||
                   k == KW_AND || k == KW_OR || k == KW_LIKE || k == KW_BETWEEN ||
                   (k == KW_IN && bk.in_allowed));
        if (!op) {
            sc.push_back();
            return 0;
        }
        ++bk.operand_count;
        text_token();
        if (parse_expression()) return 1;
    }
}

// Reads one operand with its prefixes; the caller follows with parse_expr_tail for the operators.
// Returns 0, or 1 on an error.
int enq_parser::parse_expression() {
    int32_t c = next();
    int k = keyword_token(c);
    bool keyword = c > ET_COMMENT && c != TOK_EOF;
    if (c != ET_COMMENT && c != TOK_EOF)
        text_token(!(keyword && (k == KW_LPAREN || k == KW_RBRACKET)));
    if (c == TOK_NUMBER) {
        ++bk.operand_count;
        ++bk.number_count;
        bk.last_number = sc.token_value;
        bk.decimals = std::max(bk.decimals, sc.token_size & 31);
        bk.int_digits = std::max(bk.int_digits, (sc.token_size >> 5) & 31);
        if (sc.token_size & 0x0400) bk.sign = 0x0400;
        return 0;
    }
    if (c == TOK_ALPHA) {
        ++bk.operand_count;
        bk.has_alpha = true;
        int len = static_cast<int>(sc.token.size());
        // The quotes are part of the token but not of the value: "abc" in quotes has 5 characters
        // and counts as width 3.
        if (sc.keep_quotes && len >= 2 && (sc.token[0] == '"' || sc.token[0] == '\'')) len -= 2;
        bk.alpha_width = std::max(bk.alpha_width, len);
        bk.result_type = 'A';
        return 0;
    }
    if (c == TOK_NAME) {
        ++bk.operand_count;
        return field_operand(sc.token, nullptr);
    }
    if (c == ET_COMMENT || c == TOK_EOF) {
        parse_error(EM_END_IN_EXPRESSION, sc.token);
        return 1;
    }
    if (k == KW_INPUT) {
        ++bk.operand_count;
        return input_attributes();
    }
    if (k == KW_SELECT) {
        sc.consume();
        // Only parentheses opened in this expression count. Without them the error is reported,
        // yet the sub-query is still read.
        if (bk.paren_depth == 0) parse_error(EM_SUBQUERY_BRACKETS, sc.token);
        ++bk.operand_count;
        // Restoring bk afterwards drops whatever the sub-query's expressions recorded, so it adds
        // no size to the outer result. The old in_subquery value is put back, not false, so a
        // nested sub-query leaves its parent's flag set.
        expr_book outer = bk;
        bool was = in_subquery;
        in_subquery = true;
        parse_select();
        in_subquery = was;
        bk = outer;
        // error_flag belongs to the whole definition, so an error from before the sub-query also
        // gives 1 here.
        return q.error_flag ? 1 : 0;
    }
    if (static_cast<uint32_t>(c) & func_class) {
        ++bk.operand_count;
        return function_step(c);
    }
    if (k == KW_ANY || k == KW_EXISTS || k == KW_NOT || k == KW_ALL) {
        ++bk.operand_count;
        if (parse_expression()) return 1;
        // The prefix takes the rest of the operator chain here; the caller's own tail then finds
        // the pushed-back token and ends at once.
        return parse_expr_tail();
    }
    if (k == KW_LPAREN) {
        ++bk.operand_count;
        ++bk.paren_depth;
        int r = parse_expression();
        if (r == 0) r = parse_expr_tail();
        --bk.paren_depth;
        if (r) return 1;
        if (!is_kw(next(), KW_RPAREN)) {
            syntax_error(22);
            return 1;
        }
        text_token();
        return 0;
    }
    if (k == KW_LBRACE) {
        ++bk.operand_count;
        for (;;) {
            int32_t n = next();
            if (is_kw(n, KW_RBRACE) || is_stop(n)) break;
            sc.push_back();
            if (parse_expression() || parse_expr_tail()) return 1;
        }
        // The loop ends on the closing brace or on a stop token, and sc.token_code still holds
        // which one it was. An empty list is accepted.
        if (!is_kw(sc.token_code, KW_RBRACE)) {
            syntax_error(22);
            return 1;
        }
        text_token();
        return 0;
    }
    if (k == KW_MINUS) {
        ++bk.operand_count;
        bk.sign = 0x0400;
        if (parse_expression()) return 1;
        return parse_expr_tail();
    }
    // A system constant ("today", "zero", "spaces") or another keyword.
    ++bk.operand_count;
    bk.int_digits = std::max(bk.int_digits, 1);
    return 0;
}

int enq_parser::function_step(int32_t code) {
    int kw = keyword_token(code);
    const bi_entry* row = function_row(code);
    bool aggregate = is_aggregate(kw);
    // Aggregates may not nest, at any depth: in sum(max(x)) the flag set for sum is still on when
    // max is reached.
    if (aggregate && bk.in_aggregate) {
        syntax_error(106);
        return 1;
    }
    // The arguments are measured in the same bk fields, so the outer values are set aside and only
    // the function's result is merged into them at the end.
    char saved_type = bk.result_type;
    int saved_alpha = bk.alpha_width, saved_dec = bk.decimals, saved_int = bk.int_digits;
    int coll_int = 0, coll_dec = 0, coll_alpha = 0;
    char coll_type = 'N';
    bool had_args = false;
    if (!is_kw(next(), KW_LPAREN)) {
        sc.push_back();
    } else {
        text_token(false);
        bool outer_aggregate = bk.in_aggregate;
        if (aggregate) bk.in_aggregate = true;
        int32_t c = next();
        if (kw == KW_COUNT && is_kw(c, KW_MUL)) {
            text_token();
            c = next();
        }
        if (!is_kw(c, KW_RPAREN)) {
            if (is_kw(c, KW_DISTINCT)) text_token();
            else sc.push_back();
            for (;;) {
                // Each argument starts from zero so that its own size can be collected; the
                // largest digits, decimals and width over all arguments are kept.
                bk.int_digits = bk.decimals = bk.alpha_width = 0;
                bk.result_type = 'N';
                if (parse_expression() || parse_expr_tail()) {
                    bk.in_aggregate = outer_aggregate;
                    return 1;
                }
                had_args = true;
                coll_int = std::max(coll_int, bk.int_digits);
                coll_dec = std::max(coll_dec, bk.decimals);
                coll_alpha = std::max(coll_alpha, bk.alpha_width);
                if (bk.result_type != 'N') coll_type = bk.result_type;
                c = next();
                if (is_kw(c, KW_RPAREN) || is_stop(c) || c == TOK_EOF || c == ET_COMMENT) break;
                // No separator is tested: any token that does not end the list is pushed back as
                // the start of the next argument.
                sc.push_back();
            }
        }
        bk.in_aggregate = outer_aggregate;
        if (!is_kw(sc.token_code, KW_RPAREN)) {
            syntax_error(22);
            return 1;
        }
        text_token();
    }
    bk.result_type = saved_type;
    bk.alpha_width = saved_alpha;
    bk.decimals = saved_dec;
    bk.int_digits = saved_int;
    uint16_t size = row ? row->size : 0;
    char type = row ? row->result : 0;
    // A function whose result takes its argument's type (max_value, the aggregates other than
    // count) gives the collected size.
    if (had_args && ((row && row->result == 0) || (aggregate && kw != KW_COUNT))) {
        if (coll_int || coll_dec) {
            // A number holds at most 18 digits and the decimals win: 16 integer digits with 4
            // decimals become 14 and 4.
            if (coll_int + coll_dec > 18) coll_int = 18 - coll_dec;
            size = static_cast<uint16_t>(0x4000 | coll_int << 5 | coll_dec |
                                         (coll_type == 'D' || coll_type == 'T' ? 0 : 0x0400));
        } else {
            size = static_cast<uint16_t>(coll_alpha);
        }
        type = coll_type;
    }
    if (numeric_size(size)) {
        bk.decimals = std::max(bk.decimals, size & 31);
        bk.int_digits = std::max(bk.int_digits, (size >> 5) & 31);
    } else {
        bk.alpha_width = std::max<int>(bk.alpha_width, size);
    }
    // A numeric result leaves the type alone, so an alpha operand seen earlier still decides it.
    if (type && type != 'N') bk.result_type = type;
    return 0;
}

// Takes the attributes in any order, then the prompt text, which is required. Only one type is
// allowed, while case, justify and help may repeat.
int enq_parser::input_attributes() {
    bk.input_justify = 0;
    bk.input_case = 0;
    bool typed = false;
    int32_t c;
    for (;;) {
        c = next();
        int k = keyword_token(c);
        bool keyword = c > ET_COMMENT && c != TOK_EOF;
        char letter = 0;
        if (keyword) {
            if (k == KW_ALPHA) letter = 'A';
            else if (k == KW_STRING) letter = 'S';
            else if (k == KW_DATE) letter = 'D';
            else if (k == KW_TIME) letter = 'T';
            else if (k == KW_MONEY) letter = '1';
            else if (k == KW_DECIMAL) letter = 'N';
        }
        if (letter) {
            if (typed) {
                parse_error(EM_DUPLICATE_CLAUSE, sc.token);
                return 1;
            }
            typed = true;
            if (letter == 'A' || letter == 'S') bk.input_alpha = true;
            else if (letter == 'D' || letter == 'T') bk.int_digits = std::max(bk.int_digits, 8);
            else {
                bk.sign = 0x0400;
                // Leaves room for the decimals already in the expression: with 2 of them, at least
                // 6 integer digits are assumed.
                bk.int_digits = std::max(bk.int_digits, 8 - bk.decimals);
            }
            bk.result_type = letter;
            text_token();
            continue;
        }
        if (keyword && (k == KW_LOWER_CASE || k == KW_UPPER_CASE)) {
            bk.input_case |= k == KW_LOWER_CASE ? CASE_LOWER : CASE_UPPER;
            text_token();
            continue;
        }
        if (keyword && k == KW_JUSTIFY) {
            if (next() != TOK_NUMBER) {
                parse_error(EM_JUSTIFY_LENGTH, sc.token);
                return 1;
            }
            bk.input_justify = static_cast<int>(sc.token_value);
            // Marks the number as already written, since the clause goes into the text in a fixed
            // wording instead of token by token.
            last_text_token = sc.token_count;
            text_append("right-justify " + sc.token + " ");
            continue;
        }
        if (keyword && k == KW_HELP) {
            c = next();
            if (is_kw(c, KW_ARE)) c = next();
            if (c != TOK_ALPHA) {
                parse_error(EM_INPUT_PROMPT, sc.token);
                return 1;
            }
            bk.input_help = sc.token;
            last_text_token = sc.token_count;
            text_append("help is " + sc.token + " ");
            continue;
        }
        break;
    }
    // Both words are optional, so a bare string directly after the attributes serves as the
    // prompt.
    if (is_kw(c, KW_PROMPT)) c = next();
    if (is_kw(c, KW_ARE)) c = next();
    if (c != TOK_ALPHA) {
        parse_error(EM_INPUT_PROMPT, sc.token);
        sc.push_back();
        return 1;
    }
    bk.input_prompt = sc.token;
    bk.had_input = true;
    last_text_token = sc.token_count;
    text_append("prompt is " + sc.token + " ");
    return 0;
}
