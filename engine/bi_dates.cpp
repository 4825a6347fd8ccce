// Built-ins of dates and times: building and splitting day numbers, month arithmetic, day and
// month names, dates from and to texts, the current date and time, date-times in universal and
// local time, and the time_elapsed throttle.
#include <cstring>
#include <ctime>

#include "engine/bi_call.h"
#include "engine/bi_families.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/locale.h"
#include "foundation/number.h"
#include "foundation/picture.h"
#include "foundation/value.h"

namespace {

using namespace bi_call;


constexpr uint32_t DAY_SECONDS = 86400;

// --- The stack ---------------------------------------------------------------------------------

int32_t long_arg(int argc, int i) { return round_long(number_arg(argc, i)); }

// A date argument: rounded, taken as an unsigned 16-bit day number.
uint16_t date_arg(int argc, int i) { return static_cast<uint16_t>(long_arg(argc, i)); }

void result_text(int argc, const char* text, size_t length) {
    int s = result_slot(argc);
    expr_stack.value[s].text = text;
    expr_stack.size[s] = static_cast<uint16_t>(length);
    expr_stack.type[s] = 'A';
}

// --- Clocks and offsets ------------------------------------------------------------------------

// Universal seconds since 1970, from the same clock as the local time.
uint32_t utc_now() { return time_now_local() - static_cast<uint32_t>(tz_offset()); }

// Local minus universal time at that universal instant: the offset of its own season, so that a
// summer date-time is converted with the summer offset whatever the season of the run.
int32_t offset_at(int64_t utc) {
    std::time_t t = static_cast<std::time_t>(utc);
    std::tm local{};
    if (!localtime_r(&t, &local)) return tz_offset();
    return static_cast<int32_t>(local.tm_gmtoff);
}

// The universal instant of a local clock reading. In the hour that a change to summer time
// skips, the reading counts with the offset before the change.
int64_t local_to_utc(int64_t local) {
    int64_t guess = local - offset_at(local);
    return local - offset_at(guess);
}

// --- Building and splitting dates -------------------------------------------------------------

void bi_julian_date(int, int argc) {
    uint16_t d = date_make(long_arg(argc, 0), long_arg(argc, 1), long_arg(argc, 2));
    result_number(argc, d, FLD_SHORT_NUMBER, 'D');
}

void bi_add_months(int, int argc) {
    uint16_t d = date_add_months(date_arg(argc, 0), long_arg(argc, 1), long_arg(argc, 2) != 0);
    result_number(argc, d, FLD_SHORT_NUMBER, 'D');
}

void bi_date_to_julian(int, int argc) {
    int s = slot(argc);
    char text[40];
    size_t n = 0;
    if (s >= 0 && !fld_is_number(expr_stack.size[s]) && expr_stack.value[s].text) {
        n = expr_stack.size[s] < 39 ? expr_stack.size[s] : 39;
        std::memcpy(text, expr_stack.value[s].text, n);
    }
    text[n] = 0;
    date_default_once = 0;  // the parts a text leaves out come from today
    int d = date_from_text(text);
    result_number(argc, d > 0 ? d : 0, FLD_SHORT_NUMBER, 'D');
}

void bi_julian_to_date(int, int argc) {
    double d = date_arg(argc, 0);
    char* out = tmp_alloc(11);
    char form[64];
    int n = fmt_by_type(form, &d, FLD_STACK_NUMBER, 'D', 0);
    if (n < 0) n = 0;
    if (n > 11) n = 11;
    std::memcpy(out, form, n);
    result_text(argc, out, n);
}

void bi_date_parts(int code, int argc) {
    uint16_t d = date_arg(argc, 0);
    date_parts sp = date_split(d);
    switch (code) {
        case BI_DAY: result_number(argc, sp.day, FLD_STACK_NUMBER); break;
        case BI_MONTH: result_number(argc, sp.month, FLD_STACK_NUMBER); break;
        case BI_YEAR: result_number(argc, sp.year, FLD_STACK_NUMBER); break;
        case BI_DOW: result_number(argc, date_weekday(d) + 1, FLD_STACK_NUMBER); break;
        case BI_DAY_NAME: {
            const char* name = weekday_names[date_weekday(d)];
            if (!name) name = "";
            result_text(argc, name, std::strlen(name));
            break;
        }
        case BI_MONTH_NAME: {
            const char* name = month_names[sp.month - 1];
            if (!name) name = "";
            result_text(argc, name, std::strlen(name));
            break;
        }
        default: break;
    }
}

void bi_days_in_month(int, int argc) {
    result_number(argc, days_in_month(long_arg(argc, 0), long_arg(argc, 1)), 0x4040);
}

void bi_leap_year(int, int argc) { result_number(argc, is_leap_year(long_arg(argc, 0)), FLD_ONE_DIGIT); }

// hour, minute and second of any number of seconds: a time of day, or a date-time, which reaches
// beyond the signed 32-bit range (2038 to 2106) and is then taken as unsigned.
void bi_time_parts(int code, int argc) {
    double x = number_arg(argc, 0);
    int64_t t = x > 2147483647.0 ? static_cast<int64_t>(round_ulong(x)) : round_long(x);
    int64_t v = code == BI_HOUR ? t % 86400 / 3600 : code == BI_MINUTE ? t % 3600 / 60 : t % 60;
    result_number(argc, static_cast<double>(v), FLD_STACK_NUMBER);
}

// --- The clock ---------------------------------------------------------------------------------

void bi_now(int code, int argc) {
    uint32_t local = time_now_local();
    switch (code) {
        case BI_TODAY: result_number(argc, local / DAY_SECONDS + DAY_1970, FLD_STACK_NUMBER, 'D'); break;
        case BI_TOD: result_number(argc, local % DAY_SECONDS, FLD_STACK_NUMBER, 'T'); break;
        case BI_SYSTEM_TIME: result_number(argc, local, FLD_STACK_NUMBER, 'J'); break;
        case BI_GMT: result_number(argc, utc_now(), FLD_STACK_NUMBER, 'J'); break;
        default: break;
    }
}

// Universal minus local: negative east of Greenwich.
void bi_time_zone(int, int argc) { result_number(argc, -tz_offset(), FLD_STACK_NUMBER); }

// --- Date-times --------------------------------------------------------------------------------

void bi_gmt_date_time(int, int argc) {
    uint32_t date = static_cast<uint32_t>(long_arg(argc, 0));
    uint32_t time = static_cast<uint32_t>(long_arg(argc, 1));
    bool local = long_arg(argc, 2) != 0;
    int64_t r = 0;
    if (time < DAY_SECONDS && date > DAY_1970 && date - DAY_1970 <= 49710) {
        r = int64_t(date - DAY_1970) * DAY_SECONDS + time;
        if (local) r = local_to_utc(r);
        if (r < 0 || r > 0xFFFFFFFFLL) r = 0;
    }
    result_number(argc, static_cast<double>(r), FLD_STACK_NUMBER, 'J');
}

// The local or universal reading of a date-time, 0 for the absent one.
int64_t reading(int argc) {
    int64_t v = round_ulong(number_arg(argc, 0));
    if (v && long_arg(argc, 1)) v += offset_at(v);
    return v;
}

void bi_date_from_date_time(int, int argc) {
    int64_t v = reading(argc);
    int64_t d = v > 0 ? v / DAY_SECONDS + DAY_1970 : 0;
    if (d > 65535) d = 0;  // beyond the last day number
    result_number(argc, static_cast<double>(d), FLD_STACK_NUMBER, 'D');
}

void bi_time_from_date_time(int, int argc) {
    int64_t v = reading(argc);
    result_number(argc, static_cast<double>(v > 0 ? v % DAY_SECONDS : 0), FLD_STACK_NUMBER, 'T');
}

// --- The throttle ------------------------------------------------------------------------------

uint32_t elapsed_stamp = 0;   // universal time of the last success, 0 when none
int32_t elapsed_calls = 0;    // calls since the clock was last looked at

void bi_time_elapsed(int, int argc) {
    int32_t interval = long_arg(argc, 0), seconds = long_arg(argc, 1);
    if (interval > 0 && elapsed_stamp) {
        if (++elapsed_calls < interval) return result_number(argc, 0, FLD_STACK_NUMBER);
        elapsed_calls = 0;
    }
    if (seconds <= 0) {
        elapsed_stamp = 0;
        elapsed_calls = 0;
        return result_number(argc, 1, FLD_STACK_NUMBER);
    }
    uint32_t now = utc_now();
    if (int64_t(now) - int64_t(elapsed_stamp) > seconds) {
        elapsed_stamp = now;
        elapsed_calls = 0;
        return result_number(argc, 1, FLD_STACK_NUMBER);
    }
    result_number(argc, 0, FLD_STACK_NUMBER);
}

}  // namespace

bi_fn bi_dates(int code) {
    switch (code) {
        case BI_JULIAN: return bi_julian_date;
        case BI_ADD_MONTH: return bi_add_months;
        case BI_DATE2JULIAN: return bi_date_to_julian;
        case BI_JULIAN2DATE: return bi_julian_to_date;
        case BI_DAY: case BI_MONTH: case BI_YEAR: case BI_DOW: case BI_DAY_NAME: case BI_MONTH_NAME:
        return bi_date_parts;
        case BI_DAYS_IN_MONTH: return bi_days_in_month;
        case BI_LEAP_YEAR: return bi_leap_year;
        case BI_HOUR: case BI_MINUTE: case BI_SECOND: return bi_time_parts;
        case BI_TODAY: case BI_TOD: case BI_SYSTEM_TIME: case BI_GMT: return bi_now;
        case BI_TIME_ZONE: return bi_time_zone;
        case BI_DATE_TIME: return bi_gmt_date_time;
        case BI_DATE_FROM_DATE_TIME: return bi_date_from_date_time;
        case BI_TIME_FROM_DATE_TIME: return bi_time_from_date_time;
        case BI_TIME_ELAPSED: return bi_time_elapsed;
        default: return nullptr;
    }
}
