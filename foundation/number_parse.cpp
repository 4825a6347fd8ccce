// Parsing of typed-in numbers with the locale's currency, decimal point and separator.
#include "foundation/locale.h"
#include "foundation/number.h"
#include "foundation/value.h"

#include <cctype>

namespace {

bool is_currency(char c) { return c == '$' || (c != '\0' && c == locale_chars[0]); }

}  // namespace

int parse_number(const char* text, double* value, uint16_t* size) {
    char point = locale_chars[1] ? locale_chars[1] : '.';
    char separator = locale_chars[2] ? locale_chars[2] : ',';
    const char* p = text;
    while (*p == ' ') ++p;
    if (is_currency(*p)) ++p;
    bool negative = false;
    int minus_count = 0;
    if (*p == '-') {
        negative = true;
        ++minus_count;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    if (is_currency(*p)) ++p;

    bool closed = false;  // a trailing minus or CR/DR came: no more digits
    uint64_t digits_value = 0;
    int digits = 0;
    int point_count = 0, dot_count = 0;
    int point_split = -1, dot_split = -1;  // digits before the first of each kind
    int point_at = -1, dot_at = -1;        // where each first appeared
    for (int pos = 0; *p; ++p, ++pos) {
        char c = *p;
        if (c == '-') {
            ++minus_count;
            negative = true;
            closed = true;
            continue;
        }
        if (c == ' ') continue;
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        char next = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
        if ((u == 'C' || u == 'D') && next == 'R') {
            if (minus_count) return -1;
            if ((u == 'C') != parse_debit_sense) negative = true;
            closed = true;
            ++p;
            continue;
        }
        bool is_digit = c >= '0' && c <= '9';
        if (!is_digit && c != point && c != '.' && c != separator) return -1;
        if (closed) return -1;
        if (is_digit) {
            if (++digits > 18) return -1;
            digits_value = digits_value * 10 + uint64_t(c - '0');
            continue;
        }
        if (c == point) {
            if (point_count++ == 0) {
                point_split = digits;
                point_at = pos;
            }
        }
        if (c == '.') {
            if (dot_count++ == 0) {
                dot_split = digits;
                dot_at = pos;
            }
        }
    }
    if (digits == 0 || minus_count > 1) return -1;
    // '.' is the decimal point when it appeared and the locale point did not, or came first;
    // otherwise the locale point is, and '.' is read as a separator.
    bool dot_decides = dot_count > 0 && (point_count == 0 || point_at <= dot_at);
    int split = dot_decides ? dot_split : point_split;
    if ((dot_decides ? dot_count : point_count) > 1) return -1;
    int decimals = split < 0 ? 0 : digits - split;
    int integers = digits - decimals;
    double v = double(digits_value) / ten_pow(decimals);
    *size = fld_number_size(FLD_FLOAT, integers, decimals, negative);
    *value = negative ? -v : v;
    return 0;
}
