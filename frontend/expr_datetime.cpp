// Date, time and timestamp literals in braces: {d '2004-01-31'}, {t '10:30:15'},
// {ts '2004-01-31 10:30:15'}.
#include <cctype>
#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/date.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_internal.h"
#include "frontend/lexer.h"

namespace {

// Compiles a brace literal by reading its kind, its quoted text and the closing brace, then
// converting the text to a day number or seconds. Date and time literals have fixed types, whereas
// a timestamp adapts to the letter that expr_type already carries. The two text readers are shared
// with other expression compilers and report failure by return value, leaving the message to the
// caller.
int fail(int n) {
    syntax_error(n);
    skip_clause();
    return 1;
}

}  // namespace

const char* typed_date_groups(const char* p, long parts[3]) {
    // "2004-01-31 10:30:15" yields 2004, 1, 31 and returns the text from the blank on. If a group
    // is missing, its part is -1 and later parts are not written.
    for (int i = 0; i < 3; ++i) {
        parts[i] = -1;
        while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
        if (!std::isdigit(static_cast<unsigned char>(*p))) return nullptr;
        long v = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            // Stops accumulating at six digits, so a long run cannot overflow: 1234567 reads as
            // 123456, with the last digit still consumed.
            if (v < 100000) v = v * 10 + (*p - '0');
            ++p;
        }
        parts[i] = v;
    }
    return p;
}

int typed_time_seconds(const char* text) {
    char buf[LEX_TEXT_SIZE];
    // Cut in a copy, as the caller's text is const: "10:30:15.250" is parsed as "10:30:15".
    std::snprintf(buf, sizeof buf, "%s", text);
    if (char* dot = std::strchr(buf, '.')) *dot = 0;
    int seconds = time_parse(buf);
    return seconds < 0 ? -1 : seconds;
}

int datetime_literal() {
    int32_t t = gettok();
    bool is_like = t != TOK_NAME && keyword_token(t) == KW_LIKE && t != TOK_ALPHA && t != TOK_NUMBER;
    if (t != TOK_NAME && !is_like) return fail(0);
    // Both texts are copied because each further gettok replaces lex_text.
    char kind[LEX_TEXT_SIZE];
    std::memcpy(kind, lex_text, sizeof kind);
    if (gettok() != TOK_ALPHA) return fail(0);
    char text[LEX_TEXT_SIZE];
    std::memcpy(text, lex_text, sizeof text);
    int32_t close = gettok();
    if (close == TOK_NAME || close == TOK_ALPHA || keyword_token(close) != KW_RBRACE) return fail(0);

    if (std::strcmp(kind, "d") == 0) {
        long parts[3];
        const char* rest = typed_date_groups(text, parts);
        // A date must end with its day; trailing text is an error here, unlike in a timestamp.
        if (!rest || *rest || parts[0] == 0 || parts[1] == 0 || parts[2] == 0) return fail(45);
        // date_make takes day, month, year, the reverse of the text's order.
        uint16_t day = date_make(static_cast<int>(parts[2]), static_cast<int>(parts[1]), static_cast<int>(parts[0]));
        if (day == 0) return fail(45);
        emit_typed(day, 0x2080, 'D');
        merge_type(0x2080, 'D');
        return 0;
    }
    if (std::strcmp(kind, "t") == 0) {
        int seconds = typed_time_seconds(text);
        if (seconds < 0) return fail(100);
        emit_typed(seconds, 0x2100, 'T');
        merge_type(0x2100, 'T');
        return 0;
    }
    if (std::strcmp(kind, "ts") == 0 || std::strcmp(kind, "timestamp") == 0) {
        long parts[3];
        const char* rest = typed_date_groups(text, parts);
        if (!rest) return fail(45);
        long day = 0;
        // An all-zero date is accepted as day 0, but a date with only some parts zero is refused.
        bool all_zero = parts[0] == 0 && parts[1] == 0 && parts[2] == 0;
        if (!all_zero) {
            if (parts[0] == 0 || parts[1] == 0 || parts[2] == 0) return fail(45);
            day = date_make(static_cast<int>(parts[2]), static_cast<int>(parts[1]), static_cast<int>(parts[0]));
            if (day == 0) return fail(45);
        }
        while (*rest == ' ' || *rest == '\t') ++rest;
        long seconds = 0;
        // The time is optional, and without it the seconds are 0.
        if (*rest) {
            seconds = typed_time_seconds(rest);
            if (seconds < 0) return fail(100);
        }
        // The letter merged so far in this expression picks the part to keep: 'D' the day, 'T' the
        // seconds, any other a combined count.
        int letter = expr_type.letter;
        if (letter == 'D') {
            emit_typed(static_cast<double>(day), 0x2080, letter);
            return 0;
        }
        double value = seconds;
        if (letter != 'T') {
            // Day 25568 with 10 seconds gives 86410. Days outside 25568 to 49710 give 0 instead of
            // an error, and the test below keeps that 0 from being shifted by the time zone.
            value = (seconds > 86399 || day < 25568 || day > 49710) ? 0 : (day - 25567.0) * 86400 + seconds;
            if (letter == 'J' && value > 86400) value -= tz_offset();
        }
        emit_typed(value, 0x2100, letter);
        return 0;
    }
    compile_error("Conversion not supported for this data type", kind);
    skip_clause();
    return 1;
}
