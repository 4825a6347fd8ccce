#include "tools/tvxmacro/lexer.h"

#include "tools/tvxmacro/expand.h"
#include "tools/tvxmacro/input.h"
#include "tools/tvxmacro/options.h"
#include "tools/tvxmacro/output.h"
#include "tools/tvxmacro/report.h"

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A name or number starts with one of these; '-' and '%' only continue a 4GL name.
constexpr bool name_start(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c > 127;
}

// Per character (0-255): 1 starts and continues a name, 2 continues a 4GL name only.
struct name_classes {
    unsigned char of[256] = {};
    constexpr name_classes() {
        for (int c = 0; c < 256; ++c) of[c] = name_start(c) ? 1 : (c == '-' || c == '%') ? 2 : 0;
    }
};
constexpr name_classes classes;

struct blank_classes {
    unsigned char of[256] = {};
    constexpr blank_classes() { of[static_cast<int>(' ')] = of[static_cast<int>('\t')] = 1; }
};
constexpr blank_classes blanks;

// What a character is to a plain line: a name or number starts, copied, a quote, '/', or a
// character that only the token reader handles (backslash, control codes, carriage return).
enum plain_class : unsigned char { pc_copy, pc_name, pc_quote, pc_slash, pc_stop };
struct plain_classes {
    unsigned char of[256] = {};
    constexpr plain_classes() {
        for (int c = 0; c < 256; ++c) {
            of[c] = name_start(c) ? pc_name : pc_copy;
            if (c < 32 && c != '\t') of[c] = pc_stop;
        }
        of[static_cast<int>('"')] = of[static_cast<int>('\'')] = pc_quote;
        of[static_cast<int>('/')] = pc_slash;
        of[static_cast<int>('\\')] = pc_stop;
    }
};
constexpr plain_classes plain;

// The length of the plain text of the line [p, end) (end at its '\n'): up to a line comment
// when there is one; -1 when the line needs the token reader.
long plain_length(const unsigned char* p, const unsigned char* end) {
    const unsigned char* start = p;
    while (p < end) {
        const unsigned char* q = p + 1;
        switch (plain.of[*p]) {
        case pc_copy: break;
        case pc_name:
            while (q < end && classes.of[*q] != 0) ++q;
            if (q - p >= static_cast<long>(max_token)) return -1;
            if (!is_digit(*p) && name_may_expand(std::string_view(reinterpret_cast<const char*>(p), q - p))) return -1;
            break;
        case pc_quote:
            while (q < end && *q != *p && *q != '\\' && plain.of[*q] != pc_stop) ++q;
            if (q == end || *q != *p || q - p + 1 >= static_cast<long>(max_token)) return -1;
            ++q;
            break;
        case pc_slash:
            if (q < end && *q == '*') return -1;
            if (q < end && *q == '/') {
                // The comment runs to the line end: a control code 20 or a NUL ends it before.
                for (const unsigned char* r = q; r < end; ++r)
                    if (*r == 20 || *r == 0) return -1;
                return p - start;
            }
            break;
        default: return -1;
        }
        p = q;
    }
    return p - start;
}

bool is_name_start(int c) { return c >= 0 && c < 256 && classes.of[c] == 1; }

bool is_operator(int c) {
    switch (c) {
    case '-': case '+': case '!': case '(': case ')': case '?': case ':': case '|': case '&':
    case '^': case '=': case '<': case '>': case '*': case '/': case '%': case '~': case ',':
        return true;
    default:
        return false;
    }
}

// Second characters that make a two-character operator: == != <= >= << >> && ||
bool pairs_with(int first, int second) {
    switch (first) {
    case '=': case '!': return second == '=';
    case '<': return second == '=' || second == '<';
    case '>': return second == '=' || second == '>';
    case '&': return second == '&';
    case '|': return second == '|';
    default: return false;
    }
}

// After "/*": false when the input ends first.
bool block_comment(lex_mode mode) {
    bool show = mode == lex_mode::text;
    if (show && opt.keep_comments) out_text("/*");
    int prev = 0;
    for (;;) {
        int c = in_get();
        if (c == 0) {
            report("no */ before EOF");
            return false;
        }
        if (show) {
            if (opt.keep_comments)
                out_char(is_line_end(c) ? '\n' : c);
            else if (is_line_end(c))
                out_text(" \n");
        }
        if (prev == '*' && c == '/') return true;
        prev = c;
    }
}

// After "//": up to the line end, which stays to end the line.
void line_comment(lex_mode mode) {
    bool show = mode == lex_mode::text && opt.keep_comments;
    if (!show) {
        in_drop_to_line_end();
        return;
    }
    out_text("//");
    for (int c = in_peek(); c != 0 && !is_line_end(c); c = in_peek()) {
        in_get();
        if (show) out_char(c);
    }
}

void quoted(token& t, int quote, lex_mode mode) {
    t.kind = tk::quoted;
    t.text = static_cast<char>(quote);
    bool too_long = false;
    auto keep = [&](int c) {
        if (t.text.size() < max_token)
            t.text += static_cast<char>(c);
        else if (!too_long) {
            too_long = true;
            if (mode != lex_mode::skip) report("string too long");
        }
    };
    for (;;) {
        int c = in_peek();
        if (c == 0 || is_line_end(c)) return;
        in_get();
        keep(c);
        if (c == quote) {
            t.closed = true;
            return;
        }
        if (c == '\\') {
            int n = in_peek();
            if (n == 0) return;
            in_get();
            keep(n);
        }
    }
}

}  // namespace

bool is_name_char(int c) {
    int k = c >= 0 && c < 256 ? classes.of[c] : 0;
    return k == 1 || (k == 2 && !opt.cpp_mode);
}

token lex_next(lex_mode mode) {
    for (;;) {
        token t;
        int c = in_get();
        t.from_pushback = in_last_from_pushback();
        if (c == 0) return t;
        if (is_line_end(c)) {
            t.kind = tk::eol;
            t.text.assign(1, '\n');
            return t;
        }
        if (c == ' ' || c == '\t') {
            t.kind = tk::blank;
            t.text = static_cast<char>(c);
            // In text mode a run of blanks is one token: it is only written out.
            if (mode == lex_mode::text) {
                char run[max_token];
                run[0] = static_cast<char>(c);
                t.text.assign(run, 1 + in_take(blanks.of, 1, run + 1, max_token - 1));
            }
            return t;
        }
        if (c == '/') {
            int n = in_peek();
            if (n == '*') {
                in_get();
                if (!block_comment(mode)) return token{};
                continue;
            }
            if (n == '/') {
                in_get();
                line_comment(mode);
                continue;
            }
        }
        if (c == '"' || c == '\'') {
            quoted(t, c, mode);
            return t;
        }
        t.text = static_cast<char>(c);
        if (c == '\\') {
            t.kind = tk::backslash;
            if (in_peek() != 0) t.text += static_cast<char>(in_get());
            return t;
        }
        if (is_name_start(c)) {
            t.kind = is_digit(c) ? tk::number : tk::name;
            // Gathered in a buffer and stored once; a name is at most max_token characters.
            char word[max_token];
            size_t n = 0;
            word[n++] = static_cast<char>(c);
            n += in_take(classes.of, opt.cpp_mode ? 1 : 2, word + n, max_token - n);
            t.text.assign(word, n);
            return t;
        }
        if (is_operator(c)) {
            t.kind = tk::op;
            if (pairs_with(c, in_peek())) t.text += static_cast<char>(in_get());
            return t;
        }
        t.kind = tk::other;
        return t;
    }
}

bool lex_plain_line() {
    if (opt.cpp_mode || opt.keep_comments) return false;
    const unsigned char* line;
    size_t length;
    if (!in_whole_line(&line, &length) || line[0] == '#') return false;
    long keep = plain_length(line, line + length - 1);
    if (keep < 0 || !out_fits(static_cast<size_t>(keep))) return false;
    in_take_line(length);
    out_line(reinterpret_cast<const char*>(line), static_cast<size_t>(keep));
    return true;
}
