// Day numbers: splitting, building, shifting by months, weekdays, the two-digit-year window
// and the local time-zone offset.
#include "foundation/date.h"
#include "foundation/locale.h"

#include <ctime>

uint16_t date_default_once = 0;

namespace {

const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int year_days(int y) { return leap(y) ? 366 : 365; }
int month_length(int m, int y) { return m == 2 && leap(y) ? 29 : month_days[m - 1]; }

// Leap years in 1..n (n >= 0).
long leaps_through(long n) { return n / 4 - n / 100 + n / 400; }

uint32_t (*date_clock)() = nullptr;

uint32_t clock_now() { return date_clock ? date_clock() : static_cast<uint32_t>(std::time(nullptr)); }

struct window {
    bool ready = false;
    int year = 0, century = 0, offset_year = 0, offset_century = 0;
} win;

bool tz_ready = false;
int32_t tz_value = 0;

const window& year_window_state() {
    if (!win.ready) {
        win.year = date_split(time_now_local() / 86400 + DAY_1970).year;
        win.century = win.year - win.year % 100;
        win.offset_year = win.year + year_offset;
        win.offset_century = win.offset_year - win.offset_year % 100;
        win.ready = true;
    }
    return win;
}

}  // namespace

date_parts date_split(uint32_t day_number) {
    uint32_t rest = day_number;
    int y = 1900;
    if (day_number >= 31777) {  // start at 1 January 1987
        rest -= 31776;
        y = 1987;
    }
    while (rest >= uint32_t(year_days(y))) rest -= year_days(y++);
    int m = 1;
    while (rest >= uint32_t(month_length(m, y))) rest -= month_length(m++, y);
    return {static_cast<int16_t>(rest + 1), static_cast<int16_t>(m), static_cast<int16_t>(y)};
}

int date_expand_year(int year, bool use_offset) {
    if (year < 0 || year > 99) return year;
    const window& w = year_window_state();
    if (use_offset && year_offset != 0) return year + w.offset_century;
    if (year < 10) return 2000 + year;
    return w.century + year > w.year + 10 ? 1900 + year : w.century + year;
}

int year_window(int which) {
    const window& w = year_window_state();
    return which ? w.offset_century : w.century;
}

// A month number outside 1 to 12 carried into the year.
static void carry_month(int& month, int& year) {
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
}

uint16_t date_make(int day, int month, int year) {
    carry_month(month, year);
    if (year >= 0 && year <= 99) {
        year = date_expand_year(year, true);
    } else if (year < 1900 || year > 2079) {
        return 0;
    }
    long days = 365L * (year - 1900) + leaps_through(year - 1) - leaps_through(1899);
    for (int m = 1; m < month; ++m) days += month_length(m, year);
    days += day - 1;
    // Dates before 1 January 1900 or after 6 June 2079 have no 16-bit day number.
    if (days < 0 || days > 65535) return 0;
    return static_cast<uint16_t>(days);
}

uint16_t date_add_months(uint16_t day_number, int months, bool keep_last) {
    date_parts sp = date_split(day_number);
    int d = sp.day, m = sp.month, y = sp.year;
    bool was_last = keep_last && d == month_length(m, y);
    m += months;
    carry_month(m, y);
    if (y < 1900 || y > 2079) return 0;
    int len = month_length(m, y);
    if (was_last || d > len) d = len;
    return date_make(d, m, y);
}

int date_weekday(uint16_t day_number) { return (day_number + 1) % 7; }

int is_leap_year(int year) { return leap(date_expand_year(year, false)) ? 1 : 0; }

int days_in_month(int month, int year) {
    if (month < 1 || month > 12) return 0;
    return month_length(month, date_expand_year(year, false));
}

int32_t tz_offset() {
    if (tz_ready) return tz_value;
    tz_ready = true;
    tz_value = 0;
    std::time_t t = clock_now();
    std::tm lt{};
    if (!localtime_r(&t, &lt)) return tz_value;
    uint16_t day = date_make(lt.tm_mday, lt.tm_mon + 1, lt.tm_year + 1900);
    int64_t local = (int64_t(day) - DAY_1970) * 86400 + lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec;
    int64_t offset = local - int64_t(t);
    if (offset >= -86400 && offset <= 86400) tz_value = static_cast<int32_t>(offset);
    return tz_value;
}

uint32_t time_now_local() { return clock_now() + static_cast<uint32_t>(tz_offset()); }

void set_date_clock(uint32_t (*now)()) {
    date_clock = now;
    win.ready = false;
    tz_ready = false;
}
