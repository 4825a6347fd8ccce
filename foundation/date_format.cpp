// Formatting dates, times and date-times: through a compiled picture, and default forms.
#include "foundation/date.h"
#include "foundation/locale.h"
#include "foundation/number.h"

#include <cstring>

namespace {

// Day 0 means that the value carries no date. When the seconds are 0 as well, the picture
// formatter blanks its output if the picture asks for a date part.
struct moment {
    uint32_t day = 0;   // day number
    uint32_t secs = 0;  // seconds of the day
};

// Splits a value of the type letter ('D' day number, else seconds since 1970 or of the day).
moment to_moment(uint32_t v, uint16_t type) {
    moment t;
    if (type == 'D') {
        t.day = v;
        return t;
    }
    // Signed and wider than v, because the zone offset can take a time near the start of 1970
    // below zero: 1800 with an offset of -3600 gives -1800, which is clamped to 0.
    int64_t x = v;
    if (type == 'J' && v != 0) x += tz_offset();
    if (x < 0) x = 0;
    // A date-time of the first day of 1970 is still a date-time, not a time of day; 0 is the
    // absent date-time.
    if (x >= 86400 || ((type == 'J' || type == 'L') && v != 0)) {
        t.day = static_cast<uint32_t>(x / 86400 + DAY_1970);
        t.secs = static_cast<uint32_t>(x % 86400);
    } else {
        t.secs = static_cast<uint32_t>(x);
    }
    return t;
}

char* two(char* o, int v) {
    o[0] = static_cast<char>('0' + v / 10 % 10);
    o[1] = static_cast<char>('0' + v % 10);
    return o + 2;
}

// Writes the month's short name: three upper-case letters of the built-in name, or up to the
// first three characters of a configured name as written; returns the positions left unfilled.
int short_month(char*& o, int month) {
    if (!month_names_configured()) {
        const char* n = builtin_month_names[month - 1];
        for (int i = 0; i < 3; ++i) {
            char c = n[i];
            *o++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        return 0;
    }
    const char* n = month_names[month - 1] ? month_names[month - 1] : "";
    int len = 0;
    while (len < 3 && n[len]) *o++ = n[len++];
    return 3 - len;
}

char* hms(char* o, uint32_t secs) {
    o = two(o, secs / 3600);
    *o++ = ':';
    o = two(o, secs / 60 % 60);
    *o++ = ':';
    return two(o, secs % 60);
}

}  // namespace

// Returns the length written. No terminating NUL is added, and out must have room for the expanded
// picture: 'y' takes four characters, 'm' three, the other date and time letters two.
int fmt_date_picture(char* out, const double* value, const char* code, uint16_t type) {
    uint32_t v = round_ulong(*value);
    if (type != 'D' && type != 'J' && type != 'L' && type != 'T') {
        // Another type letter is settled by the picture and the size of the value: 45000 is a day
        // number under "D.M.Y" but the time 12:30 under "H:I".
        bool timeish = std::strpbrk(code, "HhISP") != nullptr || v > 65535;
        type = timeish ? (v > 86400 ? 'J' : 'T') : 'D';
    }
    moment t = to_moment(v, type);
    date_parts sp = date_split(t.day);
    int year = sp.year + year_offset;
    // In these orders 'D' and 'M' trade their parts, so a picture written day first comes out
    // month first. Without an 'M' in the picture, 'D' stays the day.
    bool swap = (locale_chars[3] == '2' || locale_chars[3] == '3') && std::strchr(code, 'M');
    int hour = static_cast<int>(t.secs / 3600), minute = static_cast<int>(t.secs / 60 % 60);
    int second = static_cast<int>(t.secs % 60);
    char* o = out;
    int missing = 0;
    bool has_date = false;
    for (const char* c = code; *c; ++c) {
        switch (*c) {
        case 'D':
            o = two(o, swap ? sp.month : sp.day);
            has_date = true;
            break;
        case 'M':
            o = two(o, swap ? sp.day : sp.month);
            has_date = true;
            break;
        case 'Y':
            o = two(o, year % 100);
            has_date = true;
            break;
        case 'y':
            o = two(o, year / 100);
            o = two(o, year % 100);
            has_date = true;
            break;
        case 'm':
            missing += short_month(o, sp.month);
            has_date = true;
            break;
        case 'H': o = two(o, hour); break;
        case 'h': o = two(o, hour % 12 == 0 ? 12 : hour % 12); break;
        case 'I': o = two(o, minute); break;
        case 'S': o = two(o, second); break;
        case 'P':
            *o++ = hour < 12 ? 'A' : 'P';
            *o++ = 'M';
            break;
        case 'b': *o++ = ' '; break;
        default: *o++ = *c; break;
        }
    }
    // Positions left open by short month names are made up at the end, so the length depends on
    // the picture alone: a two-letter configured name adds one blank here.
    std::memset(o, ' ', missing);
    o += missing;
    int len = static_cast<int>(o - out);
    // Blanking waits until the expansion has given the length, and it covers literal characters
    // too. A picture of time parts alone still shows midnight.
    if (t.day == 0 && t.secs == 0 && has_date) std::memset(out, ' ', len);
    fmt_invalid_once = false;
    return len;
}

int fmt_date_default(char* out, double value, uint16_t type) {
    uint32_t v = round_ulong(value);
    // A date takes two digits, a separator, three letters, a separator and four digits; a
    // date-time adds a blank and the 8 characters of a time.
    int width = type == 'D' ? 11 : type == 'T' ? 8 : 20;
    if (type == 'T') {
        if (v > 86399 || fmt_invalid_once)
            std::memset(out, '?', 8);
        else
            hms(out, v);
    } else if (v == 0) {
        std::memset(out, ' ', width);
    } else {
        moment t = to_moment(v, type);
        date_parts sp = date_split(t.day);
        char* o = two(out, sp.day);
        *o++ = locale_chars[5];
        int missing = short_month(o, sp.month);
        *o++ = locale_chars[5];
        int year = sp.year + year_offset;
        o = two(o, year / 100);
        o = two(o, year % 100);
        std::memset(o, ' ', missing);
        o += missing;
        if (type != 'D') {
            *o++ = ' ';
            // A pending invalid mark replaces only the time here; the date before it is still
            // shown.
            if (fmt_invalid_once)
                std::memset(o, '?', 8);
            else
                hms(o, t.secs);
        }
    }
    // Both marks hold for one value only, so they are cleared on every path, also after a blank
    // value.
    fmt_invalid_once = false;
    fmt_point_once = false;
    return width;
}
