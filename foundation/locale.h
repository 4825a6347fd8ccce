// Locale state of the run: set from the environment at start-up, read by number, date and
// picture formatting.
#pragma once

#include <cstdint>

// Currency character, decimal point, thousands separator, date order code ('1', '2' or '3'),
// field fill character, date separator; NUL-terminated. Default "$.,1~-".
extern char locale_chars[7];

// Years added to every year shown and subtracted from every year typed (TVXYEAROFFSET).
extern int16_t year_offset;

// Month names (January first) and weekday names (Sunday first): built-in English names unless
// TVXMONTHS / TVXWEEKDAYS replace them.
extern const char* month_names[12];
extern const char* weekday_names[7];
// The built-in English names (month_names and weekday_names start out pointing at them).
extern const char* const builtin_month_names[12];
extern const char* const builtin_weekday_names[7];
// True when month_names no longer are the built-in names (TVXMONTHS is in force): the date
// parser then also accepts the built-in names, and dates show the configured names as written.
bool month_names_configured();

// Input time-out in minutes (TVXTIMEOUT); 0 = none.
extern int input_timeout_minutes;
