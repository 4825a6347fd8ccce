#include "tools/tvxmacro/lexer.h"

#include "tools/tvxmacro/input.h"
#include "tools/tvxmacro/options.h"
#include "tools/tvxmacro/output.h"
#include "tools/tvxmacro/report.h"

namespace {

bool is_ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A name or number starts with one of these; '-' and '%' only continue a 4GL name.
bool is_name_start(int c) { return is_ascii_letter(c) || is_digit(c) || c == '_' || c == '$' || c > 127; }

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
    if (show) out_text("//");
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

bool is_name_char(int c) { return is_name_start(c) || (!opt.cpp_mode && (c == '-' || c == '%')); }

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
            while (t.text.size() < max_token && is_name_char(in_peek()))
                t.text += static_cast<char>(in_get());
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
