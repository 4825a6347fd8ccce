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

// Input time-out in minutes (TVXTIMEOUT); 0 = none.
extern int input_timeout_minutes;
