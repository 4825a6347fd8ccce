#include "foundation/locale.h"

char locale_chars[7] = "$.,1~-";
int16_t year_offset = 0;
// Constant-initialised, so that the names are in place before any start-up code reads them.
constexpr const char* builtin_month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
constexpr const char* builtin_weekday_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
const char* month_names[12] = {builtin_month_names[0], builtin_month_names[1], builtin_month_names[2],
                               builtin_month_names[3], builtin_month_names[4], builtin_month_names[5],
                               builtin_month_names[6], builtin_month_names[7], builtin_month_names[8],
                               builtin_month_names[9], builtin_month_names[10], builtin_month_names[11]};
const char* weekday_names[7] = {builtin_weekday_names[0], builtin_weekday_names[1], builtin_weekday_names[2],
                                builtin_weekday_names[3], builtin_weekday_names[4], builtin_weekday_names[5],
                                builtin_weekday_names[6]};

bool month_names_configured() {
    for (int i = 0; i < 12; ++i)
        if (month_names[i] != builtin_month_names[i]) return true;
    return false;
}
int input_timeout_minutes = 0;
