/*
 * Turns a macro name into replacement text and gives that text to in_unget, so it is read again
 * and names inside it are expanded in turn. expand_name looks the name up, read_args takes a
 * call's arguments from the input as raw text, and substitute puts them into the body; arguments
 * are not expanded before they go in. The expansions counter bounds this rereading and runs on
 * until reset_line_expansions clears it. The two label counters keep their values from line to
 * line.
 */
#include "tools/tvxmacro/expand.h"

#include "tools/tvxmacro/input.h"
#include "tools/tvxmacro/lexer.h"
#include "tools/tvxmacro/report.h"
#include "tools/tvxmacro/symtab.h"

#include <cstdint>
#include <vector>

bool expansion_spanned = false;

namespace {

constexpr int max_expansions = 100;
constexpr size_t max_args = 60;
constexpr size_t max_arg_bytes = 1000;
constexpr size_t max_arg_len = 300;

int expansions = 0;
int16_t current_label = 1000;
int16_t next_label = 1001;

// bad means read_args has already reported the error, so the caller drops the name without a
// second message.
enum class arglist { none, ok, bad };

// Reads the argument list that follows a macro name: blanks, then '(' up to the matching ')'.
// Without '(' the blanks are given back and nothing else is taken.
arglist read_args(std::vector<std::string>& args) {
    std::string blanks;
    while (in_peek() == ' ' || in_peek() == '\t') blanks += static_cast<char>(in_get());
    if (in_peek() != '(') {
        in_unget(blanks);
        return arglist::none;
    }
    in_get();
    int first_line = in_next_line();
    bool bad = false, told_long = false, told_buffer = false, told_many = false;
    size_t total = 0;
    int depth = 0;
    std::string arg;
    for (;;) {
        token t = lex_next(lex_mode::quiet);
        if (t.kind == tk::eof) fatal("unexpected EOF");
        if (t.kind == tk::eol) expansion_spanned = true;
        if (t.kind == tk::op && t.text == "(") ++depth;
        // A ')' at depth 0 ends the list; inner ones lower the depth and stay in the text, so
        // ((a,b),c) gives "(a,b)" and "c".
        if (t.kind == tk::op && t.text == ")" && depth-- == 0) break;
        if (t.kind == tk::op && t.text == "," && depth == 0) {
            args.push_back(arg);
            arg.clear();
            if (args.size() == max_args && !told_many) {
                told_many = bad = true;
                report("too many arguments");
            }
            continue;
        }
        // A token that would pass the limit is left out but reading goes on, so the call is still
        // consumed up to its ')'.
        if (arg.size() + t.text.size() > max_arg_len) {
            if (!told_long) report("macro argument too long");
            told_long = bad = true;
            continue;
        }
        if (total + t.text.size() > max_arg_bytes) {
            if (!told_buffer) report("argument buffer overflow");
            told_buffer = bad = true;
            continue;
        }
        total += t.text.size();
        arg += t.text;
    }
    // Line ends inside a block comment give no eol token, so the line numbers are compared as
    // well.
    if (in_next_line() != first_line) expansion_spanned = true;
    args.push_back(arg);
    // A single argument of blanks counts as none: f() and f( ) both give an empty list.
    if (args.size() == 1 && args[0].find_first_not_of(" \t") == std::string::npos) args.clear();
    return bad ? arglist::bad : arglist::ok;
}

// A signed decimal number at the start of the text, after blanks; 0 when there is none.
int32_t leading_number(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    uint32_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + static_cast<uint32_t>(text[i] - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
}

std::string substitute(const macro_def& m, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < m.body.size(); ++i) {
        // In a body, param_mark is followed by one more character: literal_mark stands for
        // param_mark itself, anything else is a parameter number counted from 1. A number beyond
        // the arguments given adds nothing, as when a one-parameter macro is called with ().
        if (m.body[i] != param_mark || i + 1 == m.body.size()) {
            out += m.body[i];
            continue;
        }
        char ref = m.body[++i];
        if (ref == literal_mark)
            out += param_mark;
        else if (static_cast<size_t>(ref) <= args.size())
            out += args[static_cast<size_t>(ref) - 1];
    }
    return out;
}

expansion mismatch(const std::string& name) {
    report("argument mismatch expanding \"" + name + "\"");
    return expansion::dropped;
}

}  // namespace

void reset_line_expansions() { expansions = 0; }

bool name_may_expand(std::string_view name) { return sym_find(name) || name == "__FILE" || name == "__LINE"; }

expansion expand_name(const std::string& name) {
    const macro_def* found = sym_find(name);
    if (!found) {
        if (name == "__FILE") {
            in_unget("\"" + in_cur().name + "\"");
            return expansion::pushed;
        }
        if (name == "__LINE") {
            in_unget(std::to_string(in_cur().line));
            return expansion::pushed;
        }
        return expansion::literal;
    }
    macro_def m = *found;
    // A macro whose body is its own name would be pushed back and found again without end.
    if (m.body == m.name && (m.kind == macro_kind::object || m.kind == macro_kind::function))
        return expansion::literal;
    if (expansions >= max_expansions) {
        report("define recursion");
        return expansion::dropped;
    }
    ++expansions;
    std::vector<std::string> args;
    switch (m.kind) {
    case macro_kind::object:
        in_unget(substitute(m, args));
        return expansion::pushed;
    case macro_kind::function: {
        arglist r = read_args(args);
        if (r == arglist::bad) return expansion::dropped;
        bool fits = r == arglist::ok &&
                    (static_cast<int>(args.size()) == m.params || (m.params == 1 && args.empty()));
        if (!fits) return mismatch(m.name);
        in_unget(substitute(m, args));
        return expansion::pushed;
    }
    case macro_kind::newlabel:
    case macro_kind::label: {
        arglist r = read_args(args);
        if (r == arglist::bad) return expansion::dropped;
        if (args.size() > 1) return mismatch(m.name);
        if (m.kind == macro_kind::newlabel) {
            // From the starting values 1000 and 1001, a step of 3 makes current_label 1001 and
            // next_label 1004, leaving offsets 0 to 2 for label macros, "_L1001" to "_L1003".
            // Nothing is pushed back. next_label wraps at 16 bits.
            int32_t step = args.empty() ? 1 : leading_number(args[0]);
            current_label = next_label;
            next_label = static_cast<int16_t>(static_cast<uint16_t>(next_label) + static_cast<uint32_t>(step));
        } else {
            int64_t k = args.empty() ? 0 : leading_number(args[0]);
            in_unget("_L" + std::to_string(current_label + k));
        }
        return expansion::pushed;
    }
    }
    return expansion::literal;
}
