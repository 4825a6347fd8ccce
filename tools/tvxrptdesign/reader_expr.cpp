// The report painter's reader, expressions: an expression's primaries and operators scanned
// for its type, size and the place of its text; a lone literal is a text item.
#include "tools/tvxrptdesign/reader_parts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "format/builtin_codes.h"
#include "foundation/value.h"
#include "frontend/builtin.h"

namespace rptpaint::reader_parts {

// ---- expressions ----------------------------------------------------------------------------

bool is_operator(const rpt_token& t) {
    static const char* const ops[] = {"/", "=", ">", ">=", "<", "<=", "-", "*", "!=", "<>", "+", "%"};
    if (t.code == RT_PUNCT) {
        for (const char* o : ops)
            if (t.text == o) return true;
        return false;
    }
    // Both words of a range count as operators, so "x between 1 and 5" is read by scan_expr as two
    // steps, each with one primary on its right.
    return is_word(t, "between") || is_word(t, "and") || is_word(t, "or") || is_word(t, "like");
}

// Folds the right operand into the running result on the left. Apart from comparisons the left
// type letter stays, and only the size word and the unknown mark change.
void combine(item_scan& it, const item_scan& right, const std::string& op) {
    bool compare = op == "=" || op == ">" || op == ">=" || op == "<" || op == "<=" || op == "!=" || op == "<>" ||
                   op == "and" || op == "or" || op == "like" || op == "between";
    if (compare) {
        it.type = 'N';
        it.size = FLD_ONE_DIGIT;
    } else if (fld_is_number(it.size) && fld_is_number(right.size)) {
        // The integer and decimal digits are widened separately: 12.5 with 3.25 has 2 and 1
        // integers, 1 and 2 decimals, and gives room for 2 integers and 2 decimals. No digit is
        // added for a carry.
        int ints = std::max(fld_integers(it.size), fld_integers(right.size));
        int decs = std::max(fld_decimals(it.size), fld_decimals(right.size));
        it.size = fld_number_size(FLD_FLOAT, ints, decs, fld_is_signed(it.size) || fld_is_signed(right.size));
    } else if (!fld_is_number(it.size) && !fld_is_number(right.size) && op == "+") {
        // Joined texts add their lengths, so 3 and 4 characters give 7, held at 2047. With another
        // operator, or a number beside a text, the left size stays as it was.
        it.size = uint16_t(std::min(2047, int(it.size) + int(right.size)));
    }
    // One unknown operand marks the whole expression, and a later known one does not clear the
    // mark.
    it.unknown = it.unknown || right.unknown;
}

// Reads one operand with its prefixes and leaves type, size and end position in the item. When the
// token starts no operand it goes back and the item is left untouched, so zero operands and zero
// literals tell the caller that nothing was read.
void scan_primary(item_scan& it, int depth) {
    rpt_token t = next_tok();
    if (is_word(t, "not")) {
        scan_primary(it, depth);
        // The extra count keeps a literal behind "not" from passing as a text item, which must
        // have no operands.
        ++it.operands;
        return;
    }
    if (is_punct(t, "-")) {
        scan_primary(it, depth);
        it.is_signed = true;
        // The sign bit is set only in a number's size word; a text's size is a plain length and
        // must not be changed.
        if (fld_is_number(it.size)) it.size |= FLD_SIGNED;
        ++it.operands;
        return;
    }
    // A date is also a TOK_NUMBER, so it has to be tested before the plain number.
    if (t.code == TOK_NUMBER && t.date) {
        it.type = 'D';
        it.size = DATE_SIZE_WORD;
        ++it.operands;
    } else if (t.code == TOK_NUMBER) {
        // The digits are counted from the text as written: "12.50" gives 2 integers and 2
        // decimals. ".5" has no integer digit, and the minimum below gives it 1.
        size_t dot = t.text.find('.');
        int ints = int(dot == std::string::npos ? t.text.size() : dot);
        int decs = dot == std::string::npos ? 0 : int(t.text.size() - dot - 1);
        it.type = 'N';
        it.size = fld_number_size(FLD_FLOAT, std::max(1, ints), decs, false);
        ++it.operands;
    } else if (t.code == TOK_ALPHA || t.code == RT_REPEAT) {
        it.type = 'A';
        it.size = uint16_t(std::min<size_t>(t.text.size(), 2047));
        it.literal = t.text;
        it.quote = t.quote;
        it.repeat = t.code == RT_REPEAT;
        // A literal is counted apart from the operands; read_print_stmt needs that difference to
        // tell fixed text from an expression.
        ++it.literals;
    } else if (is_punct(t, "(")) {
        scan_expr(it, depth + 1);
        if (!is_punct(next_tok(), ")")) {
            push_back();
            report_syntax_error(22);
        }
        // Brackets count as an operand even around a lone literal, so ("abc") becomes an
        // expression item.
        ++it.operands;
    } else if (is_punct(t, "{")) {
        // The contents are passed over unread up to the first closing brace, and the result is
        // taken as one digit. End of text or the start of a statement also ends the loop and goes
        // back, so the next statement is not swallowed.
        for (;;) {
            rpt_token& u = next_tok();
            if (is_punct(u, "}")) break;
            if (u.code == TOK_EOF || is_stmt(u)) {
                push_back();
                report_syntax_error(22);
                break;
            }
        }
        it.type = 'N';
        it.size = FLD_ONE_DIGIT;
        ++it.operands;
    } else if (is_word(t, "input")) {
        char type = 0;
        int decs = 0;
        // The options may come in any order, and "prompt" with its text ends them. Any other word
        // goes back with an error.
        for (;;) {
            rpt_token& u = next_tok();
            if (is_word(u, "alpha") || is_word(u, "string") || is_word(u, "date") || is_word(u, "time") ||
                is_word(u, "money") || is_word(u, "decimal") || is_word(u, "number")) {
                // The first type word decides the type letter; later ones do not replace it.
                if (!type) type = u.text == "alpha" ? 'A' : u.text == "string" ? 'S' : u.text == "date" ? 'D'
                                : u.text == "time" ? 'T' : u.text == "money" ? '1' : 'N';
                if (u.text == "money") decs = 2;
            } else if (is_word(u, "lower_case") || is_word(u, "upper_case")) {
            } else if (is_word(u, "justify")) {
                next_tok();
            } else if (is_word(u, "help")) {
                if (!is_word(next_tok(), "is")) push_back();
                next_tok();
            } else if (is_word(u, "prompt")) {
                if (!is_word(next_tok(), "is")) push_back();
                if (next_tok().code != TOK_ALPHA) report_syntax_error(0);
                break;
            } else {
                push_back();
                report_syntax_error(0);
                break;
            }
        }
        it.type = type ? type : 'N';
        if (it.type == 'A' || it.type == 'S') {
            it.size = 1;
            // An alpha or string input is painted one column wide: add_expr_item tests this mark
            // before it asks field_width.
            it.input_width_one = true;
        } else {
            // The digits total 8: money gets 6 integers and 2 decimals, the other types 8
            // integers.
            it.size = fld_number_size(FLD_FLOAT, 8 - decs, decs, true);
        }
        ++it.operands;
    } else if (is_verb(t) && builtin_find(t.code)) {
        const builtin_entry* b = builtin_find(t.code);
        const bi_entry* r = bi_code(b->code);
        if (!is_punct(next_tok(), "(")) {
            push_back();
            report_syntax_error(22);
        } else {
            // Keeps the widest argument, which supplies type and size when the built-in has no
            // result type of its own.
            item_scan widest;
            bool any = false;
            rpt_token& first = next_tok();
            if (!(is_word(first, "distinct") || is_word(first, "unique"))) push_back();
            for (;;) {
                rpt_token& u = next_tok();
                if (is_punct(u, ")")) break;
                if (is_punct(u, ",")) continue;
                // A star is no argument, so for a call holding only a star "any" stays false and
                // widest is not used.
                if (is_punct(u, "*")) continue;
                if (u.code == TOK_EOF || is_stmt(u)) {
                    push_back();
                    report_syntax_error(22);
                    break;
                }
                push_back();
                item_scan arg;
                scan_expr(arg, depth + 1);
                // The first argument is taken whatever its size. After that a larger integer part
                // wins, or a longer text.
                if (!any || fld_integers(arg.size) > fld_integers(widest.size) ||
                    (!fld_is_number(arg.size) && arg.size > widest.size))
                    widest = arg;
                any = true;
            }
            if (r && r->result) {
                it.type = r->result;
                it.size = r->size;
            } else if (any) {
                it.type = widest.type;
                it.size = widest.size;
            }
        }
        ++it.operands;
    } else if (t.code == TOK_NAME || (is_kw(t) && !is_stmt(t) && !is_clause(t))) {
        lookup_field(t.text, it);
        if (is_punct(next_tok(), "[")) {
            // The subscript is scanned only to get past it; its type and size are dropped and the
            // field's own stay.
            item_scan sub;
            scan_expr(sub, depth + 1);
            if (!is_punct(next_tok(), "]")) push_back();
        } else {
            push_back();
        }
        ++it.operands;
    } else {
        push_back();
        return;
    }
    // Set after any subscript, argument list or closing bracket has been read, so the end covers
    // them too.
    it.end_line = sc.used_line;
    it.end_col = sc.used_end;
}

// Works strictly from left to right, without operator precedence, since only type, size and extent
// are wanted and no value is computed. "a + b > c" first widens a by b, then becomes one digit.
void scan_expr(item_scan& it, int depth) {
    scan_primary(it, depth);
    for (;;) {
        rpt_token t = next_tok();
        // Lets "not like" and "not between" through as one operator; the "not" does not affect the
        // result size.
        if (is_word(t, "not")) t = next_tok();
        if (!is_operator(t)) {
            push_back();
            return;
        }
        item_scan right;
        scan_primary(right, depth);
        combine(it, right, t.text);
        // Literals on the right are added as operands, so "abc" + "def" ends with one literal and
        // one operand and is not taken for a text item.
        it.operands += right.operands + right.literals;
        ++it.operators;
        it.end_line = right.end_line;
        it.end_col = right.end_col;
    }
}

}  // namespace rptpaint::reader_parts
