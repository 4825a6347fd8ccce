// The text built-ins: character codes, joining, cutting, justifying, case, length, selection
// among values, pattern search and the reserved-word test. Each takes its arguments from the
// expression stack and leaves its result in the place of the first one; new texts go into the
// temporary arena, cuts and trims address the argument's own storage.
#include <cstring>

#include "engine/bi_families.h"
#include "foundation/expr_stack.h"
#include "foundation/keywords.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/text_compare.h"
#include "foundation/value.h"

namespace {

// The longest text a built-in makes; one of more than 2047 bytes stands on the stack with its
// whole length beside the slot (foundation/expr_stack.h).
constexpr size_t TEXT_MAX = EXPR_TEXT_MAX;

// Bytes of a pattern and of a searched text that bi_pattern looks at.
constexpr size_t PATTERN_MAX = 1023;
// Bytes of a word that bi_reserved looks up.
constexpr size_t WORD_MAX = 79;

const char empty_text[1] = "";

struct text_arg {
    const char* bytes;
    size_t length;
};

// The text at a stack slot; a number where a text belongs reads as an empty text.
text_arg text_at(int at) {
    uint16_t size = expr_stack.size[at];
    if (fld_is_number(size) || !expr_stack.value[at].text) return {empty_text, 0};
    return {expr_stack.value[at].text, expr_text_length(at)};
}

double number_at(int at) { return expr_stack.value[at].number; }

bool is_white(char c) { return static_cast<unsigned char>(c) <= 32; }

// Leaves the result in slot `at` and makes it the top.
void result_text(int at, const char* bytes, size_t length, char type) {
    expr_set_text(at, length ? bytes : empty_text, length, static_cast<uint16_t>(type));
    expr_stack.top = at;
}

void result_number(int at, double value, uint16_t size) {
    expr_stack.value[at].number = value;
    expr_stack.size[at] = size;
    expr_stack.type[at] = 'N';
    expr_stack.top = at;
}

// The slot of the first of argc arguments; -1 (after leaving a neutral result) when the call
// brought fewer than `needed`.
int first_arg(int code, int argc, int needed) {
    if (argc < needed) {
        bi_neutral_result(code, argc);
        return -1;
    }
    return expr_stack.top - argc + 1;
}

// A position or width argument rounded after it is brought into [low, high]: a value far out
// of range stays at its limit instead of wrapping through the rounding.
long clamped(double value, long low, long high) {
    if (!(value >= static_cast<double>(low))) return low;  // NaN too
    if (value > static_cast<double>(high)) return high;
    return round_long(value);
}

// asc, ascii_num, ascii: the code of the first byte; an empty text counts as a blank, as the
// blank-filled storage of an empty field gives.
void bi_ascii(int code, int argc) {
    int at = first_arg(code, argc, 1);
    if (at < 0) return;
    text_arg t = text_at(at);
    int c = t.length ? static_cast<unsigned char>(t.bytes[0]) : 32;
    result_number(at, c, FLD_ONE_DIGIT);
}

// ascii_char, chr: the rounded number's low 8 bits as a one-byte text.
void bi_chr(int code, int argc) {
    int at = first_arg(code, argc, 1);
    if (at < 0) return;
    char* out = tmp_alloc(1);
    out[0] = static_cast<char>(round_long(number_at(at)) & 0xFF);
    result_text(at, out, 1, 'A');
}

// Bytes of a piece that a join takes: up to its first NUL, and for string_concat without its
// trailing blanks and NULs.
size_t piece_length(text_arg t, bool trim) {
    size_t n = t.length;
    if (trim)
        while (n && (t.bytes[n - 1] == ' ' || t.bytes[n - 1] == '\0')) --n;
    if (const void* nul = std::memchr(t.bytes, '\0', n)) n = static_cast<const char*>(nul) - t.bytes;
    return n;
}

// concat, concatinate (trim false) and str_concat, string_concat (trim true): the pieces in
// order, at most TEXT_MAX bytes in all; later bytes and pieces are dropped.
void join(int code, int argc, bool trim) {
    int at = first_arg(code, argc, 1);
    if (at < 0) return;
    size_t lengths[EXPR_STACK_SIZE];
    size_t total = 0;
    for (int i = 0; i < argc; ++i) {
        size_t n = total < TEXT_MAX ? piece_length(text_at(at + i), trim) : 0;
        if (n > TEXT_MAX - total) n = TEXT_MAX - total;
        lengths[i] = n;
        total += n;
    }
    char* out = tmp_alloc(total);
    size_t pos = 0;
    for (int i = 0; i < argc && pos < total; ++i) {
        if (lengths[i]) std::memcpy(out + pos, text_at(at + i).bytes, lengths[i]);
        pos += lengths[i];
    }
    result_text(at, out, total, trim ? 'S' : 'A');
}

void bi_concatinate(int code, int argc) { join(code, argc, false); }
void bi_string_concat(int code, int argc) { join(code, argc, true); }

// sub_string (text, from, to), positions from 1: the bytes from..to of the text itself, no copy.
void bi_sub_string(int code, int argc) {
    int at = first_arg(code, argc, 3);
    if (at < 0) return;
    text_arg t = text_at(at);
    long length = static_cast<long>(t.length);
    long to = number_at(at + 2) < 1 ? -1 : clamped(number_at(at + 2), 1, length);
    long from = clamped(number_at(at + 1), 1, length + 1);
    long n = to - from + 1;
    if (n <= 0) {
        result_text(at, empty_text, 0, 'A');
        return;
    }
    result_text(at, t.bytes + (from - 1), static_cast<size_t>(n), 'A');
}

// lower_case, upper_case: a copy in the arena with the ASCII letters of the other case; other
// bytes (accented letters among them) stay as they are. The type letter stays the argument's.
void change_case(int code, int argc, bool upper) {
    int at = first_arg(code, argc, 1);
    if (at < 0) return;
    text_arg t = text_at(at);
    size_t n = t.length < TEXT_MAX ? t.length : TEXT_MAX;
    char* out = tmp_alloc(n);
    const char low = upper ? 'a' : 'A', high = upper ? 'z' : 'Z';
    for (size_t i = 0; i < n; ++i) {
        char c = t.bytes[i];
        out[i] = c >= low && c <= high ? static_cast<char>(c ^ 0x20) : c;
    }
    result_text(at, out, n, static_cast<char>(expr_stack.type[at]));
}

void bi_lower_case(int code, int argc) { change_case(code, argc, false); }
void bi_upper_case(int code, int argc) { change_case(code, argc, true); }

// left_justify: the text after its leading white bytes, no copy and no padding.
void bi_left_justify(int code, int argc) {
    int at = first_arg(code, argc, 1);
    if (at < 0) return;
    text_arg t = text_at(at);
    size_t skip = 0;
    while (skip < t.length && is_white(t.bytes[skip])) ++skip;
    result_text(at, t.bytes + skip, t.length - skip, 'S');
}

// justify, right_justify (text, width): exactly width bytes, the text without its trailing white
// bytes at the right end and blanks before it; of a longer text its last width bytes.
void bi_right_justify(int code, int argc) {
    int at = first_arg(code, argc, 2);
    if (at < 0) return;
    text_arg t = text_at(at);
    size_t width = static_cast<size_t>(clamped(number_at(at + 1), 0, TEXT_MAX));
    size_t n = t.length;
    while (n && is_white(t.bytes[n - 1])) --n;
    const char* content = t.bytes;
    if (n > width) {
        content += n - width;
        n = width;
    }
    char* out = tmp_alloc(width);
    std::memset(out, ' ', width - n);
    if (n) std::memcpy(out + (width - n), content, n);
    result_text(at, out, width, 'S');
}

// string_length, str_len: the length without trailing white bytes.
void bi_str_len(int code, int argc) {
    int at = first_arg(code, argc, 1);
    if (at < 0) return;
    text_arg t = text_at(at);
    size_t n = t.length;
    while (n && is_white(t.bytes[n - 1])) --n;
    result_number(at, static_cast<double>(n), FLD_SHORT_NUMBER);
}

// idx (selector, values...): the selected value as it is, in the selector's place.
void bi_idx(int code, int argc) {
    int at = first_arg(code, argc, 2);
    if (at < 0) return;
    long k = argc - 1;
    long pick = clamped(number_at(at), 1, k);
    int from = at + static_cast<int>(pick);
    expr_copy_slot(at, from);
    expr_stack.top = at;
}

// pattern (text, pattern): where in the text the pattern first matches, 0 when nowhere. The
// text is searched as a line: it ends at a NUL byte and gets a newline.
void bi_pattern(int code, int argc) {
    int at = first_arg(code, argc, 2);
    if (at < 0) return;
    text_arg t = text_at(at), p = text_at(at + 1);
    char pattern[PATTERN_MAX + 1];
    size_t pn = p.length < PATTERN_MAX ? p.length : PATTERN_MAX;
    std::memcpy(pattern, p.bytes, pn);
    pattern[pn] = '\0';
    char text[PATTERN_MAX + 2];
    size_t tn = t.length < PATTERN_MAX ? t.length : PATTERN_MAX;
    if (const void* nul = std::memchr(t.bytes, '\0', tn)) tn = static_cast<const char*>(nul) - t.bytes;
    std::memcpy(text, t.bytes, tn);
    text[tn] = '\n';
    text[tn + 1] = '\0';
    result_number(at, pattern_search(text, pattern), FLD_SHORT_NUMBER);
}

// reserved: the token code of the word in the 4GL keyword table, 0 when it is none.
void bi_reserved(int code, int argc) {
    int at = first_arg(code, argc, 1);
    if (at < 0) return;
    text_arg t = text_at(at);
    char word[WORD_MAX + 1];
    size_t n = t.length < WORD_MAX ? t.length : WORD_MAX;
    std::memcpy(word, t.bytes, n);
    while (n && word[n - 1] == ' ') --n;
    word[n] = '\0';
    str_lower(word);
    result_number(at, keyword_lookup(word), FLD_SHORT_NUMBER);
}

}  // namespace

bi_fn bi_strings(int code) {
    switch (code) {
    case BI_ASC: return bi_ascii;
    case BI_ASCII_CHAR: return bi_chr;
    case BI_CONCAT: return bi_concatinate;
    case BI_IDX: return bi_idx;
    case BI_LEFT_JUSTIFY: return bi_left_justify;
    case BI_LOWER_CASE: return bi_lower_case;
    case BI_PATTERN: return bi_pattern;
    case BI_RESERVED: return bi_reserved;
    case BI_JUSTIFY: return bi_right_justify;
    case BI_STRING_CONCAT: return bi_string_concat;  // str_concat
    case BI_STRING_LENGTH: return bi_str_len;
    case BI_SUB_STRING: return bi_sub_string;
    case BI_UPPER_CASE: return bi_upper_case;
    default: return nullptr;
    }
}
