// Compiling a source picture into its compact form, size word and width.
#include "foundation/picture.h"
#include "foundation/value.h"

#include <cctype>
#include <cstring>

char picture_code[50];
uint16_t picture_size;
int picture_width;
bool debit_picture;

namespace {

// Bits gathered in kinds while scanning; picture_compile accepts only certain combinations of
// them.
enum : int { K_DIGITS = 1, K_EDITED = 2, K_DATE = 4, K_TIME = 8, K_TEXT = 0x10 };

// Scanning state for one picture. The compiled characters go straight into the global
// picture_code, while digit counts, width and kinds collect here until picture_compile turns them
// into the other results.
struct compiler {
    const unsigned char* src;
    size_t pos = 0;
    int out_len = 0;
    bool overflow = false;
    int kinds = 0;
    int integers = 0, decimals = 0;
    bool point_seen = false, is_signed = false, currency_seen = false, sign_seen = false;
    bool paren_open = false, time_context = false;
    bool seen_day = false, seen_month = false, seen_year = false, seen_hour = false;
    bool seen_minutes = false, seen_seconds = false, seen_ampm = false;
    int width = 0;

    char at(size_t i) const { return static_cast<char>(std::tolower(src[i])); }
    bool date_or_time_seen() const {
        return seen_day || seen_month || seen_year || seen_hour || seen_minutes || seen_seconds ||
               seen_ampm;
    }
    void emit(char c, int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The last of the 50 bytes is kept for the terminator. Overflow is only flagged here;
            // run checks it after each part.
            if (out_len >= 49) {
                overflow = true;
                return;
            }
            picture_code[out_len++] = c;
        }
    }
    void add_digits(int n) { (point_seen ? decimals : integers) += n; }
    // An optional repeat count "(n)" after a repeatable character: 1 without one, -1 when bad.
    int repeat() {
        // Called with pos already past the repeated character: for 9(5) it stands on the bracket,
        // and 5 is returned with pos behind the closing one.
        if (src[pos] != '(') return 1;
        size_t i = pos + 1;
        long n = 0;
        int count = 0;
        while (src[i] >= '0' && src[i] <= '9') {
            // Further digits are skipped once n reaches 100000, so n stays below a million and
            // cannot overflow; the width limit in run then rejects such a count.
            if (n < 100000) n = n * 10 + (src[i] - '0');
            ++i;
            ++count;
        }
        if (count == 0 || n <= 0 || src[i] != ')') return -1;
        pos = i + 1;
        return static_cast<int>(n);
    }
    // A date or time part of two letters (dd, hh, ss, am or pm), once a picture: its code, its
    // kind, and whether an "mm" after it is minutes. False when the part was seen before.
    bool two_letter_part(bool& seen, int kind, bool time, char code) {
        // The caller has consumed the first letter, so the single step below takes the second.
        if (seen) return false;
        ++pos;
        seen = true;
        kinds |= kind;
        time_context = time;
        emit(code);
        width += 2;
        return true;
    }
    bool run();
    bool letter(char c, char c1, char c2, char c3);
};

bool compiler::run() {
    while (src[pos]) {
        size_t start = pos;
        char c = at(pos);
        // Each look-ahead depends on the one before being non-zero, so nothing past the terminator
        // is read.
        char c1 = src[pos + 1] ? at(pos + 1) : '\0';
        char c2 = c1 && src[pos + 2] ? at(pos + 2) : '\0';
        char c3 = c2 && src[pos + 3] ? at(pos + 3) : '\0';
        unsigned char raw = src[pos];
        ++pos;
        // After a date or time part these are plain separators: they take no repeat count and
        // leave kinds alone. Before one they set K_EDITED, which makes a later date part fail in
        // picture_compile.
        if ((c == ' ' || c == ',' || c == '/' || c == ':' || c == 'b') && date_or_time_seen()) {
            emit(c);
            width += 1;
        } else if (c == ' ' || c == ',' || c == '/' || c == ':' || c == 'b' || c == '%') {
            int n = repeat();
            if (n < 0) return false;
            kinds |= K_EDITED;
            emit(c, n);
            width += n;
        } else if (c == '$' || raw == 0x9C || raw == 0xA3) {
            int n = repeat();
            if (n < 0) return false;
            kinds |= K_EDITED;
            emit('$', n);
            width += n;
            // The first currency sign holds no digit, later ones do: $$$9 counts 0 + 1 + 1 + 1 = 3
            // integer digits in a width of 4.
            add_digits(currency_seen ? n : n - 1);
            currency_seen = true;
        } else if (c == '(') {
            // A bracket is accepted here only as the first character; those of repeat counts are
            // consumed by repeat.
            if (start != 0) return false;
            kinds |= K_EDITED;
            is_signed = true;
            sign_seen = true;
            paren_open = true;
            emit('(');
            width += 1;
        } else if (c == ')') {
            if (!paren_open) return false;
            paren_open = false;
            emit(')');
            width += 1;
        } else if (c == '*' || c == 'z') {
            int n = repeat();
            if (n < 0) return false;
            kinds |= K_EDITED | K_DIGITS;
            emit(c, n);
            width += n;
            add_digits(n);
        } else if (c == '9') {
            int n = repeat();
            if (n < 0) return false;
            kinds |= K_DIGITS;
            emit('9', n);
            width += n;
            add_digits(n);
        } else if (c == '-' && date_or_time_seen()) {
            emit('-');
            width += 1;
        } else if (c == '-' || (c == 's' && (c1 != 's' || seen_seconds))) {
            int n = repeat();
            if (n < 0) return false;
            // A single leading sign keeps the picture a pure digit one: -999 has three digits and
            // compiles with result 0, while 999- or -(2)9 counts as edited.
            kinds |= start == 0 ? K_DIGITS : K_EDITED;
            if (n > 1) kinds |= K_EDITED;
            emit('-', n);
            width += n;
            is_signed = true;
            add_digits(sign_seen ? n : n - 1);
            sign_seen = true;
        } else if (c == 's') {  // "ss": seconds
            // Cannot fail, because the branch above takes the s when seconds were already seen.
            two_letter_part(seen_seconds, K_TIME, true, 'S');
        } else if (c == '.' && date_or_time_seen()) {
            emit('.');
            width += 1;
        } else if (c == '.' || c == 'v' || c == 't') {
            if (point_seen) return false;
            point_seen = true;
            kinds |= K_DIGITS;
            emit(c == 't' ? 't' : '.');
            width += 1;
        } else if (!letter(c, c1, c2, c3)) {
            return false;
        }
        // Checking after every part also keeps the running width and digit sums far from int
        // overflow.
        if (overflow || width > 100000) return false;
    }
    return true;
}

// The letters of dates, times, credit and debit signs and text positions: false for a letter
// out of place or unknown.
bool compiler::letter(char c, char c1, char c2, char c3) {
    if ((c == 'a' || c == 'p') && c1 == 'm') {
        if (!two_letter_part(seen_ampm, K_TIME, true, 'P')) return false;
    } else if ((c == 'c' || c == 'd') && c1 == 'r') {
        ++pos;
        kinds |= K_EDITED;
        is_signed = true;
        sign_seen = true;
        debit_picture = c == 'd';
        emit(c);
        width += 2;
    } else if (c == 'd' && c1 == 'd') {
        if (!two_letter_part(seen_day, K_DATE, false, 'D')) return false;
    } else if (c == 'h' && c1 == 'h') {
        if (!two_letter_part(seen_hour, K_TIME, true, 'H')) return false;
    } else if (c == 'm' && c1 == 'm' && c2 == 'm' && !seen_month) {
        // Tried before the two-letter forms, which would otherwise take mm and leave a stray m.
        pos += 2;
        seen_month = true;
        kinds |= K_DATE;
        emit('m');
        width += 3;
    } else if (c == 'm' && c1 == 'm' && time_context && !seen_minutes) {
        ++pos;
        seen_minutes = true;
        emit('I');
        width += 2;
    } else if (c == 'm' && c1 == 'm' && !seen_month) {
        ++pos;
        seen_month = true;
        kinds |= K_DATE;
        emit('M');
        width += 2;
    } else if (c == 'x') {
        // Text positions add width but emit nothing, so x(20) compiles to an empty code and size
        // word 20.
        int n = repeat();
        if (n < 0) return false;
        kinds |= K_TEXT;
        width += n;
    } else if (c == 'y' && c1 == 'y') {
        if (seen_year) return false;
        // Two or four letters are accepted; exactly three are refused below.
        bool four = c2 == 'y' && c3 == 'y';
        if (c2 == 'y' && !four) return false;
        pos += four ? 3 : 1;
        seen_year = true;
        kinds |= K_DATE;
        time_context = false;
        emit(four ? 'y' : 'Y');
        width += four ? 4 : 2;
    } else {
        return false;
    }
    return true;
}

}  // namespace

int picture_compile(const char* source) {
    compiler k{reinterpret_cast<const unsigned char*>(source ? source : "")};
    // Cleared on each call because the scan assigns it only on meeting cr or dr.
    debit_picture = false;
    picture_code[0] = '\0';
    picture_size = 0;
    picture_width = 0;
    if (!k.run()) return -1;
    picture_code[k.out_len] = '\0';
    // The am or pm part may follow the hour, so the hour code can be changed only after the whole
    // scan: hh:mm am ends as h:I P.
    if (k.seen_hour && k.seen_ampm) {
        for (int i = 0; i < k.out_len; ++i)
            if (picture_code[i] == 'H') picture_code[i] = 'h';
    }
    picture_width = k.width;
    // Matches exact combinations, so text mixed with digits, a date mixed with editing, and an
    // empty or null source (kinds 0) all reach the default and fail.
    switch (k.kinds) {
    case K_DIGITS:
    case K_EDITED:
    case K_DIGITS | K_EDITED:
        // At most 18 digits pass in total: 9(12).9(6) is accepted and 9(12).9(7) is not.
        if (k.integers + k.decimals >= 19) return -1;
        picture_size = fld_number_size(FLD_ZONED, k.integers, k.decimals, k.is_signed);
        break;
    case K_DATE: picture_size = 0x2080; break;
    case K_TIME:
    case K_TIME | K_DATE: picture_size = 0x2100; break;
    case K_TEXT:
        if (k.width > 1024) return -1;
        // A width of 1024 is stored as 1023 in the size word, while picture_width keeps 1024.
        picture_size = static_cast<uint16_t>(k.width == 1024 ? 1023 : k.width);
        break;
    default: return -1;
    }
    return (k.kinds == K_DIGITS || k.kinds == K_TEXT) ? 0 : 1;
}

int picture_code_width(const char* code) {
    // An empty code gives 0, so the width of a text picture has to come from picture_width.
    int w = 0;
    for (; *code; ++code) w += (*code == 'c' || *code == 'd') ? 2 : 1;
    return w;
}
