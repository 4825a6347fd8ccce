// The lexer: words, literals, numbers, dates, times, repeats and parameters.
#include "frontend/lexer.h"

#include <cstdlib>
#include <cstring>

#include "foundation/date.h"
#include "foundation/keywords.h"
#include "frontend/diag.h"
#include "frontend/lex_counts.h"

namespace {

bool at_line_end(char c) { return c == 0 || c == '\n' || c == '\r'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_bracket(char c) {
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '@' || c == '{' || c == '}';
}
bool is_quote(char c) { return c == '\'' || c == '"'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_op1(char c) { return c == '=' || c == '<' || c == '>' || c == '!'; }
bool is_op2(char c) { return c == '-' || c == '+' || c == '/' || c == '*' || c == '%'; }
bool is_control(unsigned char c) { return c < 0x20 && c != '\t'; }

// Characters that a word takes unchanged whatever its state (without split operators): not a
// line end, blank, ';', ',', bracket, quote, '`', control code or upper-case letter.
struct word_classes {
    unsigned char of[256] = {};
    constexpr word_classes() {
        for (int c = 0x20; c < 256; ++c) of[c] = 1;
        const char* stops = " ;,()[]@{}'\"`";
        for (const char* p = stops; *p; ++p) of[static_cast<unsigned char>(*p)] = 0;
        for (int c = 'A'; c <= 'Z'; ++c) of[c] = 0;
    }
};
constexpr word_classes word_chars;

// Appends a character to the token text; false when the text is full.
bool add_char(int& n, char c) {
    if (n >= LEX_TEXT_SIZE - 1) return false;
    lex_text[n++] = c;
    lex_text[n] = 0;
    return true;
}

// Reads an alpha literal at lex_pos (the opening quote).
void scan_string() {
    char quote = *lex_pos++;
    int n = 0;
    bool full = false;
    lex_text[0] = 0;
    if (lex_options.keep_quotes) add_char(n, quote);
    bool closed = false;
    while (!at_line_end(*lex_pos)) {
        char c = *lex_pos++;
        if (c == quote) {
            closed = true;
            break;
        }
        if (is_control(static_cast<unsigned char>(c)) && !lex_options.control_chars) {
            syntax_error(69);
            continue;
        }
        if (!add_char(n, c)) full = true;
    }
    if (!closed) {
        syntax_error(68);
    } else {
        if (lex_options.keep_quotes && !add_char(n, quote)) full = true;
        if (n == (lex_options.keep_quotes ? 2 : 0)) syntax_error(69);
        char next = *lex_pos;
        if (!at_line_end(next) && !is_blank(next) && next != ';' && next != ',' && !is_bracket(next))
            syntax_error(69);
    }
    if (full) syntax_error(68);  // longer than the token text holds
    lex_size = static_cast<uint16_t>(n);
}

// Reads a word at lex_pos into the token text.
void scan_word(bool raw) {
    int n = 0;
    lex_text[0] = 0;
    if (!lex_options.split_ops) {
        // The run of characters that the loop below would take as they are.
        while (word_chars.of[static_cast<unsigned char>(*lex_pos)] && n < LEX_TEXT_SIZE - 1) lex_text[n++] = *lex_pos++;
        lex_text[n] = 0;
    }
    char in_quote = 0;     // the quote that opened a quoted part of the word
    bool quoted = false;   // the word holds a quote that is not its first character
    int group = 0;         // split operators: 1 = = < > !, 2 = - + / * %, 0 = plain
    while (true) {
        char c = *lex_pos;
        if (at_line_end(c) || is_blank(c)) break;
        if (!raw && !in_quote) {
            if (c == ';' || (c == ',' && !lex_options.comma_token)) break;
            if (is_bracket(c) || (c == ',' && lex_options.comma_token)) {
                if (n == 0) {
                    add_char(n, c);
                    ++lex_pos;
                }
                break;
            }
            if (lex_options.split_ops) {
                int g = is_op1(c) ? 1 : is_op2(c) ? 2 : 0;
                if (n == 0) {
                    group = g;
                } else if (group != 0 && g != group) {
                    break;  // an operator word ends at any other character
                } else if (group == 0 && g != 0 && !quoted) {
                    break;  // an operator character ends a plain word
                }
            }
        }
        ++lex_pos;
        if (c == '`') continue;
        if (is_control(static_cast<unsigned char>(c)) && !lex_options.control_chars) {
            syntax_error(69);
            continue;
        }
        if (is_quote(c)) {
            if (n > 0) quoted = true;
            if (!in_quote) in_quote = c;
            else if (c == in_quote) in_quote = 0;
        } else if (!in_quote && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        add_char(n, c);  // a longer word is cut to the token text
    }
}

// A number: optional sign, digits and points. Sets value and size word.
bool scan_numeric(const char* w) {
    const char* p = w;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int points = 0, digits = 0;
    for (const char* q = p; *q; ++q) {
        if (*q == '.') ++points;
        else if (is_digit(*q)) ++digits;
        else return false;
    }
    if (digits == 0) return false;
    char clean[LEX_TEXT_SIZE + 2];
    int n = 0, integer = 0, decimals = 0, trailing_zeros = 0;
    bool seen_point = false, leading = true;
    for (; *p; ++p) {
        if (*p == '.') {
            if (!seen_point) clean[n++] = '.';
            seen_point = true;
            continue;
        }
        clean[n++] = *p;
        if (seen_point) {
            ++decimals;
            trailing_zeros = *p == '0' ? trailing_zeros + 1 : 0;
        } else if (!(leading && *p == '0')) {
            leading = false;
            ++integer;
        }
    }
    clean[n] = 0;
    decimals -= trailing_zeros;
    if (points > 1) syntax_error(10);
    if (integer == 0 && decimals == 0) integer = 1;
    if (integer > 31 || decimals > 31) {
        syntax_error(10);
        if (integer > 31) integer = 31;
        if (decimals > 31) decimals = 31;
    }
    // A whole number of up to 15 digits is exact as a double: no strtod needed.
    if (!seen_point && n <= 15) {
        double v = 0;
        for (int i = 0; i < n; ++i) v = v * 10 + (clean[i] - '0');
        lex_value = v;
    } else {
        lex_value = std::strtod(clean, nullptr);
    }
    if (negative) lex_value = -lex_value;
    lex_size = static_cast<uint16_t>(0x4000 | integer << 5 | decimals | (negative ? 0x0400 : 0));
    return true;
}

// A count followed by a quoted character: the character repeated.
bool scan_repeat() {
    const char* p = lex_text;
    long count = 0;
    while (is_digit(*p)) {
        if (count < 100000) count = count * 10 + (*p - '0');
        ++p;
    }
    if (p == lex_text || !is_quote(*p)) return false;
    char quote = *p;
    char c;
    if (p[1] == 0 && is_blank(*lex_pos) && lex_pos[1] == quote &&
        (is_blank(lex_pos[2]) || at_line_end(lex_pos[2]))) {
        c = *lex_pos;  // the blank ended the word after the opening quote
        lex_pos += 2;
    } else if (p[1] && p[2] == quote && p[3] == 0) {
        c = p[1];
    } else {
        return false;
    }
    if (count < 1) return false;
    if (count >= LEX_TEXT_SIZE) {
        syntax_error(68);
        count = LEX_TEXT_SIZE - 1;
    }
    int n = 0;
    bool quotes = lex_options.keep_quotes && count <= LEX_TEXT_SIZE - 3;
    if (quotes) lex_text[n++] = quote;
    for (long i = 0; i < count; ++i) lex_text[n++] = c;
    if (quotes) lex_text[n++] = quote;
    lex_text[n] = 0;
    lex_size = static_cast<uint16_t>(count);
    return true;
}

// A '$' followed by digits: the text of that parameter.
bool subst_param() {
    if (lex_text[0] != '$' || !lex_text[1]) return false;
    long n = 0;
    for (const char* p = lex_text + 1; *p; ++p) {
        if (!is_digit(*p)) return false;
        if (n < 100000) n = n * 10 + (*p - '0');
    }
    if (lex_options.param_count >= 0 && n <= lex_options.param_count && lex_options.params) {
        std::strncpy(lex_text, lex_options.params[n] ? lex_options.params[n] : "", LEX_TEXT_SIZE - 1);
        lex_text[LEX_TEXT_SIZE - 1] = 0;
        lex_size = static_cast<uint16_t>(std::strlen(lex_text));
        return true;
    }
    char word[LEX_TEXT_SIZE];
    std::memcpy(word, lex_text, sizeof word);
    lex_text[0] = 0;
    lex_size = 0;
    compile_error(lex_options.param_count < 0 ? "Parameter substitution not allowed"
                                              : "Parameter number invalid or not in range",
                  word);
    return true;
}

// keyword_lookup remembered for short words: a program uses few words many times, and the
// binary search of the keyword table (with its '-' and '_' rules) is the lexer's largest cost.
// The table is fixed, so a remembered answer stays right.
struct keyword_memo {
    static constexpr int SLOTS = 2048;
    static constexpr size_t WORD = 27;  // words of up to 26 characters are remembered
    struct slot {
        unsigned char length;  // 0: empty
        char word[WORD];
        int32_t code;
    };
    slot slots[SLOTS] = {};

    int32_t lookup(const char* text) {
        size_t n = 0;
        uint32_t h = 2166136261u;
        for (; text[n]; ++n) {
            if (n + 1 >= WORD) return keyword_lookup(text);
            h = (h ^ static_cast<unsigned char>(text[n])) * 16777619u;
        }
        if (n == 0) return keyword_lookup(text);
        slot& s = slots[h % SLOTS];
        bool same = s.length == n;
        for (size_t i = 0; same && i < n; ++i) same = s.word[i] == text[i];  // short: no call
        if (!same) {
            s.length = static_cast<unsigned char>(n);
            std::memcpy(s.word, text, n);
            s.code = keyword_lookup(text);
        }
        return s.code;
    }
};
keyword_memo keywords;

bool has_digit(const char* p) {
    for (; *p; ++p)
        if (is_digit(*p)) return true;
    return false;
}

int32_t finish(int32_t code) {
    lex_token = code;
    lex_flags = static_cast<uint32_t>(code) | ((code & KWC_STATEMENT) ? LEX_PUSHBACK : 0);
    return code;
}

}  // namespace

int32_t gettok() {
    if ((lex_flags & LEX_PUSHBACK) || (lex_flags & KWC_STATEMENT) || lex_ended) {
        uint32_t translate = lex_flags & LEX_TRANSLATE;
        lex_flags = static_cast<uint32_t>(lex_token) | translate;
        if (lex_token & KWC_STATEMENT) lex_flags |= LEX_PUSHBACK;
        return lex_token;
    }
    bool raw = lex_flags == LEX_RAW_REQUEST;
    int prev_length = 0;  // copied to its end: most words are short
    while (prev_length < LEX_TEXT_SIZE - 1 && lex_text[prev_length]) {
        lex_prev_text[prev_length] = lex_text[prev_length];
        ++prev_length;
    }
    lex_prev_text[prev_length] = 0;
    lex_prev_line = lex_line;
    ++lex_word_count;

    bool literal = false;
    for (;;) {
        if (at_line_end(*lex_pos)) {
            const char* line = lex_reader ? lex_reader() : nullptr;
            if (line == LEX_LEVEL_END) {
                pop_lex();
                return lex_token;
            }
            if (!line) {
                lex_ended = true;
                lex_line = 0;
                std::strcpy(lex_text, "[EOF]");
                lex_token = TOK_EOF;
                lex_flags = static_cast<uint32_t>(TOK_EOF);
                return TOK_EOF;
            }
            lex_pos = line;
            continue;
        }
        while (is_blank(*lex_pos) || *lex_pos == ';' || (*lex_pos == ',' && !lex_options.comma_token)) ++lex_pos;
        if (at_line_end(*lex_pos)) continue;
        if (is_quote(*lex_pos)) {
            scan_string();
            literal = true;
            break;
        }
        if (lex_pos[0] == '/' && lex_pos[1] == '/') {
            lex_pos += std::strlen(lex_pos);  // a comment to the end of the line
            continue;
        }
        scan_word(raw);
        if (lex_text[0]) break;
    }
    if (literal) return finish(TOK_ALPHA);

    if (int32_t code = keywords.lookup(lex_text)) {
        if (keyword_token(code) == KW_TRANSLATE) return lex_translate();
        return finish(code);
    }
    if (raw) return finish(TOK_RAW);
    if (scan_numeric(lex_text)) return finish(TOK_NUMBER);
    // A text without a digit is never a date.
    int day = has_digit(lex_text) ? date_from_text(lex_text) : 0;
    if (day > 0) {
        lex_value = day;
        lex_size = FLD_SHORT_NUMBER;
        return finish(TOK_DATE);
    }
    if (is_digit(lex_text[0])) {
        int seconds = time_parse(lex_text);
        if (seconds >= 0) {
            lex_value = seconds;
            lex_size = FLD_LONG_NUMBER;
            return finish(TOK_TIME);
        }
    }
    if (scan_repeat()) return finish(TOK_ALPHA);
    if (subst_param()) return finish(TOK_ALPHA);
    return finish(TOK_NAME);
}

int32_t lex_keyword(const char* word) { return keywords.lookup(word); }

int32_t lex_translate() {
    lex_flags = 0;
    int32_t code = gettok();
    if (code == TOK_ALPHA) lex_flags = TOK_ALPHA | LEX_TRANSLATE;
    else syntax_error(8);
    return code;
}

int skip_statement() {
    while (!(gettok() & KWC_STATEMENT)) {
    }
    return -1;
}

int skip_clause() {
    while (!(gettok() & (KWC_STATEMENT | KWC_CLAUSE))) {
    }
    lex_flags |= LEX_PUSHBACK;
    return -1;
}
