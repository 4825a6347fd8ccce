// Dates and times. A day number is an unsigned 16-bit count of days from 1 January 1900
// (day 0, also the absent date) to 6 June 2079 (65535); 1 January 1970 is day 25567.
// Times are seconds since midnight; date-times unsigned 32-bit seconds since 1970
// ('J' UTC, shown in local time; 'L' local, shown as stored).
#pragma once

#include <cstdint>

constexpr uint32_t DAY_1970 = 25567;  // day number of 1 January 1970

// Supplies the missing month and year of the next date_parse (0 = none); cleared by every
// successful date_parse.
extern uint16_t date_default_once;

// A day number's day, month and year.
struct date_parts {
    int16_t day, month, year;
};
// Splits a day number (numbers beyond 65535 are split too: date-times reach 2106).
date_parts date_split(uint32_t day_number);
// Builds a day number: the month is brought into 1-12 by moving years, a year of 0-99 is
// expanded by the year window, day 0 is the last day of the previous month. 0 when the year
// lies outside 1900-2079 or the date is not representable (before 1900 or after 6 June 2079).
uint16_t date_make(int day, int month, int year);
// Shifts by n months, keeping the day when the new month has it, else its last day; with
// keep_last a last day of a month stays the last day. 0 when the result is not representable.
uint16_t date_add_months(uint16_t day_number, int months, bool keep_last);
// 0 Sunday to 6 Saturday.
int date_weekday(uint16_t day_number);
// 28-31, 0 for a month outside 1-12 (two-digit years expanded without the year offset).
int days_in_month(int month, int year);
int is_leap_year(int year);

// Expands a year of 0-99 by the window: with a year offset configured (and use_offset) into
// the offset century, else below 10 into 2000-2009, else into the current century unless that
// is more than 10 years ahead, then into 1900. Other years are returned as they are.
int date_expand_year(int year, bool use_offset);
// The current century (which 0) or the century of the current year plus the year offset.
int year_window(int which);

// Parses a date in the locale's date order: the day number, 0 for an empty date, or -1 syntax,
// -2 bad day, -3 bad month, -4 bad year. With `rest` the date may be followed by other text
// (a blank then ends it) and *rest is left at it; without, the whole text must be the date.
int date_parse(const char* text, const char** rest);
int date_from_text(const char* text);
// Reads a month name (at least 3 letters, a prefix of a name, case-blind) at *cursor and
// moves the cursor past its letters: 1-12, or -1.
int month_from_name(const char** cursor);

// Parses a time of day: seconds since midnight, -1 syntax, -2 out of range.
int time_parse(const char* text);
// Parses a date and an optional time: seconds since 1970 (an unsigned 32-bit value), 0 for
// empty, or -1 to -4 as date_parse.
int64_t datetime_parse(const char* text);

// Seconds to add to UTC for local time (computed once); time now in local seconds since 1970.
int32_t tz_offset();
uint32_t time_now_local();
// Replaces the clock that gives UTC seconds since 1970 (null = the system clock) and forgets
// the year window and time-zone offset computed from it. For tests.
void set_date_clock(uint32_t (*now)());

// Formats a date, time or date-time value through a compiled date or time picture.
int fmt_date_picture(char* out, const double* value, const char* code, uint16_t type);
// Default form of a 'D' (DD-MON-YYYY, 11), 'J' or 'L' (that and HH:MM:SS, 20) or 'T'
// (HH:MM:SS, 8) value; absent dates are blanks.
int fmt_date_default(char* out, double value, uint16_t type);
