// Formatting a number through a compiled picture.
#include "foundation/date.h"
#include "foundation/locale.h"
#include "foundation/number.h"
#include "foundation/picture.h"
#include "foundation/value.h"

#include <cstring>

namespace {

bool is_date_picture(const char* code) { return code[0] && std::strchr("DHIMPSYhmy", code[0]); }

int question_marks(char* out, int width) {
    std::memset(out, '?', width > 0 ? width : 0);
    fmt_invalid_once = false;
    return width;
}

}  // namespace

int fmt_typed(char* out, const double* value, uint16_t size, const char* code, uint16_t type) {
    if (is_date_picture(code)) return fmt_date_picture(out, value, code, type);
    int width = picture_code_width(code);
    char digits[64];
    int r = num_to_digits(*value, size, digits);
    if (r == -1 && !fmt_invalid_once) {
        bool negative = *value < 0;
        int ints = negative ? width - 1 : width;
        if (ints > 18) ints = 18;
        if (ints < 0) ints = 0;
        return fmt_by_type(out, value, fld_number_size(FLD_BINARY, ints, 0, negative), 'N', 0);
    }
    if (r < 0) return question_marks(out, width);

    const bool negative = r == 1;
    const char currency = locale_chars[0] ? locale_chars[0] : '$';
    const char point = locale_chars[1] ? locale_chars[1] : '.';
    const char separator = locale_chars[2] ? locale_chars[2] : ',';
    const char sign = negative ? '-' : ' ';
    const int ndigits = fld_integers(size) + fld_decimals(size);
    int next = 0;
    auto take = [&]() { return next < ndigits ? digits[next++] : '0'; };

    bool significant = false, has_nine = false;
    bool currency_placed = false, sign_placed = false;
    int currency_at = -1, sign_at = -1;
    bool suppress = false;  // trailing-zero suppression after a 't' point
    int suppressed[64];
    int suppressed_count = 0;
    int o = 0;

    // A digit of a floating run ('$' or '-'): moves the floating character right while nothing
    // is significant, then leaves it just before the first significant digit.
    auto floating = [&](char ch, int& at, char d) {
        if (!significant) {
            if (at >= 0) out[at] = ' ';
            if (d == '0') {
                out[o] = ch;
                at = o;
            } else {
                if (at >= 0) out[at] = ch;
                out[o] = d;
                significant = true;
            }
        } else {
            out[o] = d;
        }
    };
    auto note_digit = [&](char d) {
        if (!suppress) return;
        if (d == '0')
            suppressed[suppressed_count++] = o;
        else
            suppress = false;
    };
    // A position of a floating run: its first holds the character, each further one a digit.
    auto floating_run = [&](bool& placed, char ch, int& at) {
        if (!placed) {
            placed = true;
            out[o] = ch;
            at = o;
            return;
        }
        char d = take();
        note_digit(d);
        floating(ch, at, d);
    };

    for (const char* c = code; *c; ++c) {
        switch (*c) {
        case '$': floating_run(currency_placed, currency, currency_at); break;
        case '-': floating_run(sign_placed, sign, sign_at); break;
        case '9': {
            char d = take();
            note_digit(d);
            out[o] = d;
            significant = true;
            has_nine = true;
            break;
        }
        case 'z':
        case '*': {
            char d = take();
            note_digit(d);
            if (significant || d != '0') {
                out[o] = d;
                significant = true;
            } else {
                out[o] = *c == 'z' ? ' ' : '*';
            }
            break;
        }
        case ',': out[o] = significant ? separator : ' '; break;
        case '.':
            out[o] = point;
            significant = true;
            break;
        case 't':
            out[o] = point;
            significant = true;
            suppress = true;
            suppressed_count = 0;
            suppressed[suppressed_count++] = o;
            break;
        case '(':
            sign_placed = true;
            out[o] = negative ? '(' : ' ';
            break;
        case ')': out[o] = negative ? ')' : ' '; break;
        case 'b': out[o] = ' '; break;
        case 'c':
        case 'd':
            sign_placed = true;
            out[o] = negative ? (*c == 'c' ? 'C' : 'D') : ' ';
            out[++o] = negative ? 'R' : ' ';
            break;
        default: out[o] = *c; break;
        }
        ++o;
    }
    if (*value == 0 && !has_nine) {
        std::memset(out, ' ', o);
    } else if (suppress) {
        for (int i = 0; i < suppressed_count; ++i) out[suppressed[i]] = ' ';
    }
    fmt_invalid_once = false;
    return o;
}

int fmt_numeric(char* out, const double* value, uint16_t size, const char* code) {
    return fmt_typed(out, value, size, code, 'N');
}
