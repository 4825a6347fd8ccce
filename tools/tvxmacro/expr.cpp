/*
 * Computes the value of a conditional expression in two passes. collect reads tokens up to the
 * line end and makes a flat list of values and operator codes; a macro name is pushed back as its
 * replacement and arrives as further tokens of the same loop. An evaluator then runs over the list
 * with a value stack and an operator stack. Malformed input makes collect return false or the
 * evaluator throw syntax_error, and eval_if_expression turns both into one report and the value 0.
 */
#include "tools/tvxmacro/expr.h"

#include "tools/tvxmacro/directive.h"
#include "tools/tvxmacro/expand.h"
#include "tools/tvxmacro/input.h"
#include "tools/tvxmacro/lexer.h"
#include "tools/tvxmacro/report.h"
#include "tools/tvxmacro/symtab.h"

#include <string>
#include <vector>

namespace {

constexpr size_t max_values = 64;
constexpr size_t max_operators = 63;

// Operators of the evaluator. Unary ones carry their own codes.
enum op_code {
    // op_none also stands for the top of an empty operator stack. op_neg has no spelling of its
    // own: run makes it from op_sub where an operand is due.
    op_none, op_not, op_neg, op_compl,
    op_mul, op_div, op_mod, op_add, op_sub, op_shl, op_shr,
    op_lt, op_le, op_gt, op_ge, op_eq, op_ne,
    op_band, op_bxor, op_bor, op_and, op_or,
    op_lparen, op_rparen, op_quest, op_colon, op_cond,  // op_cond: "?" whose ":" has been seen
    op_invalid,
};

// Binding strength; higher binds tighter. 0 for what is not reduced by precedence.
int precedence(int op) {
    switch (op) {
    case op_not: case op_neg: case op_compl: return 11;
    case op_mul: case op_div: case op_mod: return 10;
    case op_add: case op_sub: return 9;
    case op_shl: case op_shr: return 8;
    case op_lt: case op_le: case op_gt: case op_ge: return 7;
    case op_eq: case op_ne: return 6;
    case op_band: return 5;
    case op_bxor: return 4;
    case op_bor: return 3;
    case op_and: return 2;
    case op_or: return 1;
    // Parentheses, "?" and op_cond give 0, so reducing by precedence stops at them. With op_cond
    // pending, the rest of the third operand gathers above it: a ? b : c + 1 means a ? b : (c +
    // 1).
    default: return 0;
    }
}

bool is_unary(int op) { return op == op_not || op == op_neg || op == op_compl; }

int binary_code(const std::string& s) {
    static const struct { const char* text; int code; } ops[] = {
        {"*", op_mul}, {"/", op_div}, {"%", op_mod}, {"+", op_add}, {"-", op_sub},
        {"<<", op_shl}, {">>", op_shr}, {"<", op_lt}, {"<=", op_le}, {">", op_gt},
        {">=", op_ge}, {"==", op_eq}, {"!=", op_ne}, {"&", op_band}, {"^", op_bxor},
        {"|", op_bor}, {"&&", op_and}, {"||", op_or}, {"(", op_lparen}, {")", op_rparen},
        {"?", op_quest}, {":", op_colon}, {"!", op_not}, {"~", op_compl},
    };
    for (const auto& o : ops)
        if (s == o.text) return o.code;
    // Operators without a code here, such as "=" and ",", become op_invalid, which run rejects in
    // either position.
    return op_invalid;
}

// value counts when is_value is set, op when it is not.
struct item {
    bool is_value;
    int32_t value;
    int op;
};

struct syntax_error {};

bool digit_of(char c, int base, int& d) {
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // A digit too large for the base fails here, so 8 ends an octal number and parse_number then
    // refuses the token.
    return d < base;
}

// Decimal, octal with a leading 0, hexadecimal with 0x; the whole token must be the number.
bool parse_number(const std::string& t, int32_t& out) {
    int base = 10;
    size_t i = 0;
    if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (t[0] == '0') {
        // The leading 0 is left to be read as a digit, so a plain "0" has one digit and gives 0,
        // while "0x" has none after its prefix and fails. "010" gives 8.
        base = 8;
    }
    size_t first = i;
    uint32_t v = 0;
    int d;
    for (; i < t.size() && digit_of(t[i], base, d); ++i) v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    if (i == first || i != t.size()) return false;
    // Values wrap at 32 bits: 0xFFFFFFFF becomes -1.
    out = static_cast<int32_t>(v);
    return true;
}

// One or two characters between apostrophes, with the escapes \b \f \n \r \t and \octal.
bool parse_char_constant(const std::string& t, int32_t& out) {
    uint32_t v = 0;
    int count = 0;
    size_t end = t.size() - 1;  // the closing quote
    // The first character ends up in the higher byte: 'AB' is 65 * 256 + 66 = 16706. The count
    // goes up in the loop header, so the continue after an octal escape counts as well.
    for (size_t i = 1; i < end; ++count) {
        unsigned char c = static_cast<unsigned char>(t[i++]);
        if (c == '\\' && i < end) {
            c = static_cast<unsigned char>(t[i++]);
            switch (c) {
            case 'b': c = 8; break;
            case 'f': c = 12; break;
            case 'n': c = 10; break;
            case 'r': c = 13; break;
            case 't': c = 9; break;
            default:
                // Up to three octal digits make one character, so '\101' is 65. Any other escaped
                // character stands for itself, which is how a quote or backslash is written.
                if (c >= '0' && c <= '7') {
                    unsigned code = c - '0';
                    for (int n = 1; n < 3 && i < end && t[i] >= '0' && t[i] <= '7'; ++n)
                        code = code * 8 + static_cast<unsigned>(t[i++] - '0');
                    v = v * 256 + code;
                    continue;
                }
            }
        }
        v = v * 256 + c;
    }
    if (count < 1 || count > 2) return false;
    out = static_cast<int32_t>(v);
    return true;
}

token next_nonblank() {
    token t;
    do t = directive_token(); while (t.kind == tk::blank);
    return t;
}

// Reads the rest of the line into items, expanding names. False when something in it cannot
// be part of an expression; the line is read to its end in any case.
bool collect(std::vector<item>& items) {
    bool ok = true;
    for (;;) {
        token t = directive_token();
        switch (t.kind) {
        case tk::eof:
        case tk::eol:
            return ok;
        case tk::blank:
            break;
        case tk::name:
            // The operand of defined is looked up directly and never passed to expand_name, since
            // replacing it would lose the name being asked about.
            if (t.text == "defined") {
                token n = next_nonblank();
                bool paren = n.kind == tk::op && n.text == "(";
                if (paren) n = next_nonblank();
                if (n.kind != tk::name) {
                    ok = false;
                    // The line end has been taken already; going round the loop again would read
                    // into the next line.
                    if (n.kind == tk::eol || n.kind == tk::eof) return ok;
                    break;
                }
                items.push_back({true, sym_find(n.text) ? 1 : 0, op_none});
                if (paren) {
                    token close = next_nonblank();
                    if (close.kind != tk::op || close.text != ")") {
                        ok = false;
                        if (close.kind == tk::eol || close.kind == tk::eof) return ok;
                    }
                }
                break;
            }
            // A name that stands for itself counts as 0. A pushed replacement adds no item here,
            // as its tokens come in the next rounds; a dropped name adds none at all.
            if (expand_name(t.text) == expansion::literal) items.push_back({true, 0, op_none});
            break;
        case tk::number: {
            int32_t v;
            if (parse_number(t.text, v))
                items.push_back({true, v, op_none});
            else
                ok = false;
            break;
        }
        case tk::quoted: {
            int32_t v;
            if (t.text[0] == '\'' && t.closed && parse_char_constant(t.text, v))
                items.push_back({true, v, op_none});
            else
                ok = false;
            break;
        }
        case tk::op:
            items.push_back({false, 0, binary_code(t.text)});
            break;
        case tk::backslash:
            // A backslash before a line end continues the expression on the next line.
            if (t.text.size() == 2 && is_line_end(static_cast<unsigned char>(t.text[1]))) break;
            ok = false;
            break;
        case tk::other:
            // Reading goes on after an error so that the rest of the line is consumed.
            ok = false;
            break;
        }
    }
}

// Operator precedence evaluation, good for one run per object because the stacks are not cleared.
// For 1 + 2 * 3 the "*" binds tighter than the waiting "+" and is pushed above it; at the end "*"
// is applied first, giving 6, then "+", giving 7.
class evaluator {
public:
    int32_t run(const std::vector<item>& items) {
        // Tells a prefix operator from a binary one: "-" is op_neg while an operand is wanted and
        // op_sub after one.
        bool want_operand = true;
        for (const item& it : items) {
            if (want_operand) {
                if (it.is_value) {
                    push_value(it.value);
                    want_operand = false;
                } else if (it.op == op_lparen || it.op == op_not || it.op == op_compl) {
                    // Prefix operators are pushed without reducing anything, so they apply from
                    // the inside out: -~1 is -(-2) = 2.
                    push_op(it.op);
                } else if (it.op == op_sub) {
                    push_op(op_neg);
                } else if (it.op != op_add) {  // a one-operand + is ignored
                    throw syntax_error{};
                }
                continue;
            }
            if (it.is_value) throw syntax_error{};
            switch (it.op) {
            case op_rparen:
                while (top() != op_lparen) {
                    // No "(" is open, or a "?" inside the parentheses has no ":". A finished
                    // op_cond passes and is applied.
                    if (top() == op_none || top() == op_quest) throw syntax_error{};
                    apply();
                }
                // want_operand stays false, because the value of the parentheses now serves as the
                // operand just read.
                ops_.pop_back();
                break;
            case op_quest:
                while (precedence(top()) > 0) apply();
                push_op(op_quest);
                want_operand = true;
                break;
            case op_colon:
                // Inner conditionals are finished on the way to the nearest open "?". In 1 ? 0 ? 2
                // : 3 : 4 the second ":" applies the inner one, giving 3, and then pairs with the
                // outer "?".
                while (top() != op_quest) {
                    if (top() == op_none || top() == op_lparen) throw syntax_error{};
                    apply();
                }
                ops_.back() = op_cond;
                want_operand = true;
                break;
            default: {
                int p = precedence(it.op);
                // After a value this refuses "(", an unknown operator, and "!" or "~".
                if (p == 0 || is_unary(it.op)) throw syntax_error{};
                while (precedence(top()) >= p) apply();  // equal precedence groups from the left
                push_op(it.op);
                want_operand = true;
            }
            }
        }
        // Catches an empty expression as well as one that ends in an operator.
        if (want_operand) throw syntax_error{};
        while (top() != op_none) {
            if (top() == op_lparen || top() == op_quest) throw syntax_error{};
            apply();
        }
        if (values_.size() != 1) throw syntax_error{};
        return values_.back();
    }

private:
    std::vector<int32_t> values_;
    std::vector<int> ops_;

    int top() const { return ops_.empty() ? op_none : ops_.back(); }

    void push_value(int32_t v) {
        // A full stack goes to fatal, not to syntax_error.
        if (values_.size() == max_values) fatal("expression stack overflow");
        values_.push_back(v);
    }
    void push_op(int op) {
        if (ops_.size() == max_operators) fatal("expression operator stack overflow");
        ops_.push_back(op);
    }
    int32_t pop_value() {
        if (values_.empty()) throw syntax_error{};
        int32_t v = values_.back();
        values_.pop_back();
        return v;
    }

    // Takes the top operator and its operands off the stacks and pushes the result. Operands have
    // been computed by then, so nothing is short-circuited: 0 && 1 / 0 is still a syntax error,
    // and so is a division by zero in the branch of a conditional that is not chosen.
    void apply() {
        int op = ops_.back();
        ops_.pop_back();
        if (op == op_cond) {
            // The last operand lies on top, so they come off in reverse order.
            int32_t c = pop_value(), b = pop_value(), a = pop_value();
            values_.push_back(a ? b : c);
            return;
        }
        if (is_unary(op)) {
            int32_t a = pop_value();
            uint32_t u = static_cast<uint32_t>(a);
            values_.push_back(op == op_not ? a == 0 : op == op_neg ? static_cast<int32_t>(0u - u) : static_cast<int32_t>(~u));
            return;
        }
        int32_t b = pop_value(), a = pop_value();
        // Add, subtract, multiply and shift left work on the unsigned copies, where overflow wraps
        // instead of being undefined.
        uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
        int32_t r = 0;
        switch (op) {
        case op_mul: r = static_cast<int32_t>(ua * ub); break;
        case op_div:
        case op_mod:
            // No division by zero, and no quotient that does not fit (the most negative / -1).
            if (b == 0 || (a == INT32_MIN && b == -1)) throw syntax_error{};
            r = op == op_div ? a / b : a % b;
            break;
        case op_add: r = static_cast<int32_t>(ua + ub); break;
        case op_sub: r = static_cast<int32_t>(ua - ub); break;
        // The shift count is taken modulo 32, so 1 << 33 gives 2 and a count of -1 shifts by 31.
        case op_shl: r = static_cast<int32_t>(ua << (ub & 31)); break;
        case op_shr: r = a >> (ub & 31); break;
        case op_lt: r = a < b; break;
        case op_le: r = a <= b; break;
        case op_gt: r = a > b; break;
        case op_ge: r = a >= b; break;
        case op_eq: r = a == b; break;
        case op_ne: r = a != b; break;
        case op_band: r = a & b; break;
        case op_bxor: r = a ^ b; break;
        case op_bor: r = a | b; break;
        case op_and: r = a != 0 && b != 0; break;
        case op_or: r = a != 0 || b != 0; break;
        default: throw syntax_error{};
        }
        values_.push_back(r);
    }
};

}  // namespace

int32_t eval_if_expression() {
    std::vector<item> items;
    bool ok = collect(items);
    try {
        // With a bad token in the list the evaluator is not run at all; control falls through to
        // the same report as after a throw.
        if (ok) return evaluator().run(items);
    } catch (const syntax_error&) {
    }
    report("expression syntax");
    return 0;
}
