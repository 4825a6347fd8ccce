// Parsing typed dates, times and date-times.
#include "foundation/date.h"
#include "foundation/locale.h"

#include <cstring>

namespace {

bool is_letter(unsigned char c) {
    unsigned char l = c | 0x20;
    // The upper range takes in the accented letters of Latin-1 and leaves out its multiplication
    // and division signs.
    return (l >= 'a' && l <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

struct number {
    bool given = false;
    long value = 0;
    int digits = 0;
};

// Reads decimal digits (no digits: not given, value 0); absurdly long numbers saturate.
number read_number(const char*& p) {
    number n;
    while (*p >= '0' && *p <= '9') {
        // Digits past the limit are still consumed and counted but no longer change the value, so
        // the multiplication cannot overflow.
        if (n.value < 1000000000000L) n.value = n.value * 10 + (*p - '0');
        ++n.digits;
        ++p;
    }
    n.given = n.digits > 0;
    return n;
}

void skip_blanks(const char*& p) {
    while (*p == ' ') ++p;
}

// A separator between the parts of a date, with the blanks after it. A blank separates only
// when the date must be the whole text.
void skip_separator(const char*& p, bool with_rest) {
    char c = *p;
    if (c == '/' || c == '-' || c == ',' || c == '.' || (c && c == locale_chars[5]) || (c == ' ' && !with_rest)) {
        ++p;
        skip_blanks(p);
    }
}

bool is_prefix(const char* letters, int n, const char* name) {
    if (!name || static_cast<int>(std::strlen(name)) < n) return false;
    for (int i = 0; i < n; ++i)
        if (upper(static_cast<unsigned char>(letters[i])) != upper(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

bool is_time_separator(char c) { return c == ':' || c == ';' || c == '.' || c == ','; }

}  // namespace

int month_from_name(const char** cursor) {
    const char* p = *cursor;
    char letters[19];
    int n = 0;
    while (is_letter(static_cast<unsigned char>(*p))) {
        if (n < 19) letters[n++] = *p;
        ++p;
    }
    *cursor = p;
    // Two letters would be ambiguous, as "Ma" fits both March and May. Where several names still
    // fit, the earliest month wins.
    if (n < 3) return -1;
    for (int i = 0; i < 12; ++i)
        if (is_prefix(letters, n, month_names[i])) return i + 1;
    if (month_names_configured()) {
        for (int i = 0; i < 12; ++i)
            if (is_prefix(letters, n, builtin_month_names[i])) return i + 1;
    }
    return -1;
}

// Returns the day number, 0 for an empty date, or a negative code: -1 for text not understood, -2
// for the day, -3 for the month, -4 for the year. An unknown month name returns before rest is
// set, so the caller must check the result before using rest.
int date_parse(const char* text, const char** rest) {
    const bool with_rest = rest != nullptr;
    const char order = locale_chars[3];
    const char* p = text;
    int day = -1, month = -1, year = -1;
    bool name_first = false;
    int first_digits = 0;

    skip_blanks(p);
    if (is_letter(static_cast<unsigned char>(*p))) {
        month = month_from_name(&p);
        if (month < 0) return -1;
        name_first = true;
    } else {
        number n = read_number(p);
        // Without digits this stores 0 rather than -1, which is how an empty text gets to the
        // empty-date return below.
        first_digits = n.digits;
        (order == '1' ? day : month) = static_cast<int>(n.value > 99999999 ? 99999999 : n.value);
    }
    skip_separator(p, with_rest);

    if (!name_first && is_letter(static_cast<unsigned char>(*p))) {
        int m = month_from_name(&p);
        if (m < 0) return -3;
        if (month >= 0) day = month;  // the number read first was the month: it is the day
        month = m;
    } else {
        number n = read_number(p);
        if (n.given) (month < 0 ? month : day) = static_cast<int>(n.value > 99999 ? 99999 : n.value);
    }
    // When a rest is wanted, a blank ends the date here: "15.03 14:30" has no year, and 14:30 is
    // left over as the time.
    skip_separator(p, with_rest);
    number y = read_number(p);
    if (y.given) year = static_cast<int>(y.value > 99999 ? 99999 : y.value);

    skip_blanks(p);
    if (with_rest)
        *rest = p;
    else if (*p)
        return -1;

    if (month >= 0 && day < 0 && year < 0) {  // a lone month is the day
        if (name_first) return -1;
        day = month;
        month = -1;
    }
    if (year < 0 && month < 0 && day <= 0) return 0;  // empty date

    if (day > 9999 && month < 0 && year < 0) {  // compact DDMMYY or DDMMYYYY
        int a, b;
        // The count of typed digits decides the form: 15032024 splits into 15, 3 and 2024, and
        // 150324 into 15, 3 and 24. With order '2' the first two parts change places.
        if (first_digits >= 7) {
            a = day / 1000000;
            b = day / 10000 % 100;
            year = day % 10000;
        } else {
            a = day / 10000;
            b = day / 100 % 100;
            year = day % 100;
        }
        day = order == '2' ? b : a;
        month = order == '2' ? a : b;
    }
    if (year < 0) {
        // Missing parts come from the one-time default date if one is set, else from today. The
        // offset is added because every path takes it off again below.
        date_parts sp = date_split(date_default_once ? date_default_once : time_now_local() / 86400 + DAY_1970);
        year = sp.year + year_offset;
        if (month < 0) {
            month = sp.month;
            if (day < 0) day = sp.day;
        }
    }
    if (year < 100) year = date_expand_year(year, true);
    year -= year_offset;

    if (day <= 0) return -2;
    if (month < 0) return -1;
    if (month < 1 || month > 12) return -3;
    if (year < 1900 || year > 2079 || (year == 2079 && (month > 6 || (month == 6 && day > 6)))) return -4;
    if (day > days_in_month(month, year)) return -2;
    // Only a successful parse uses up the default date; a refused or empty text leaves it for the
    // next attempt.
    date_default_once = 0;
    return date_make(day, month, year);
}

int date_from_text(const char* text) { return date_parse(text, nullptr); }

int time_parse(const char* text) {
    const char* p = text;
    skip_blanks(p);
    // A number that is not there reads as 0, so "14" means 14:00:00 and an empty text means
    // midnight.
    long h = read_number(p).value, m = 0, s = 0;
    if (is_time_separator(*p)) {
        ++p;
        m = read_number(p).value;
        if (is_time_separator(*p)) {
            ++p;
            s = read_number(p).value;
        }
    }
    skip_blanks(p);
    if (*p) {
        char a = *p;
        bool am = a == 'A' || a == 'a', pm = a == 'P' || a == 'p';
        if (!(am || pm) || (p[1] != 'M' && p[1] != 'm') || p[2]) return -1;
        if (am) {
            if (h == 12)
                h = 0;
            else if (h > 12)
                return -1;
        } else if (h != 12) {
            // 2:30 PM becomes 14:30 and gives 52200, while 13 PM becomes 25 and fails the range
            // check below.
            h += 12;
        }
    }
    // 24:00:00 counts as midnight and must be taken before the range check, which would refuse
    // hour 24.
    if (h == 24 && m == 0 && s == 0) return 0;
    if (h > 23 || m > 60 || s > 60) return -2;
    return static_cast<int>(h * 3600 + m * 60 + s);
}

int64_t datetime_parse(const char* text) {
    const char* rest = nullptr;
    int day = date_parse(text, &rest);
    if (day < 0) return day;
    bool has_time = *rest != '\0';
    int t = 0;
    if (has_time) {
        t = time_parse(rest);
        if (t < 0) return -1;
    }
    if (day == 0 && !has_time) return 0;
    // A time typed without a date has day 0 and is refused here too. The upper bound is the last
    // day whose start still fits an unsigned 32-bit count of seconds: 49710 * 86400 is 4294944000.
    if (day < int(DAY_1970) || day - int(DAY_1970) > 49710) return -4;
    return int64_t(day - DAY_1970) * 86400 + t;
}
