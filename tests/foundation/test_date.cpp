// Day numbers, the year window, parsing and formatting of dates and times.
#include "foundation/date.h"
#include "foundation/picture.h"
#include "foundation/site.h"
#include "format_state_guard.h"
#include "tests/support/cases.h"
#include "tests/support/private_root.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

// 15 July 2026 12:00:00 UTC.
uint32_t mid_july_2026() { return (uint32_t(date_make(15, 7, 2026)) - DAY_1970) * 86400 + 43200; }

// A fixed "now" in a fixed time zone; everything computed from the clock starts afresh.
class Dates : public ::testing::Test {
protected:
    explicit Dates(const char* tz = "UTC") : tz_("TZ", tz) {}
    // The constructor has already set TZ, but the C library takes it up only through tzset. Fixing
    // the clock makes the year window and the filled-in date parts predictable.
    void SetUp() override {
        tzset();
        set_date_clock(mid_july_2026);
        date_default_once = 0;
    }
    void TearDown() override {
        set_date_clock(nullptr);
        // A failed parse leaves this default in place, so it is cleared here before it can reach
        // another test.
        date_default_once = 0;
    }
    scoped_env tz_;
    // Tests change month_names, locale_chars and year_offset and leave them so; they rely on this
    // guard to undo it.
    format_state_guard locale_;
};

// Takes 32 bits because date_split also serves days past 65535, the last one that date_make can
// return.
std::string split(uint32_t day) {
    date_parts sp = date_split(day);
    return std::to_string(sp.day) + "/" + std::to_string(sp.month) + "/" + std::to_string(sp.year);
}

// Day 0 is 1/1/1900. As 1900 is no leap year, day 58 is 28 February and day 59 is 1 March. Day
// 75277 lies 49710 days after 1970 and is the day on which unsigned 32-bit seconds run out.
TEST_F(Dates, SplitDayNumbers) {
    struct {
        uint32_t day;
        const char* date;
    } cases[] = {
        {0, "1/1/1900"},      {58, "28/2/1900"},    {59, "1/3/1900"},     {365, "1/1/1901"},
        {25567, "1/1/1970"},  {31776, "1/1/1987"},  {31777, "2/1/1987"},  {36583, "29/2/2000"},
        {45656, "1/1/2025"},  {65535, "6/6/2079"},  {75277, "7/2/2106"},
    };
    for (auto& c : cases) EXPECT_EQ(split(c.day), c.date) << c.day;
    EXPECT_EQ(date_weekday(0), 1);      // Monday
    // Day 0 is a Monday with number 1; 25567 leaves 3 when divided by 7, which gives 4.
    EXPECT_EQ(date_weekday(25567), 4);  // Thursday
    EXPECT_STREQ(weekday_names[date_weekday(date_make(25, 12, 2025))], "Thursday");
}

// Days and months outside their range roll over instead of failing: day 0 of March is 29/2/2024,
// and month 13 of 2024 is January 2025. What fails is a result before 1900 or after 6/6/2079,
// because the day after that would be 65536 and no longer fit in 16 bits.
TEST_F(Dates, MakeDayNumbers) {
    struct {
        int day, month, year;
        const char* date;  // null: the invalid value 0
    } cases[] = {
        {0, 3, 2024, "29/2/2024"}, {1, 13, 2024, "1/1/2025"}, {1, 0, 2025, "1/12/2024"},
        {32, 1, 2025, "1/2/2025"}, {6, 6, 2079, "6/6/2079"},  {1, 1, 1900, "1/1/1900"},
        {1, 1, 1899, nullptr},     {1, 1, 2080, nullptr},     {7, 6, 2079, nullptr},
        {1, 7, 2079, nullptr},     {0, 1, 1900, nullptr},     {1, 1, 25, "1/1/2025"},
    };
    for (auto& c : cases) {
        uint16_t d = date_make(c.day, c.month, c.year);
        // 0 is both the number of 1/1/1900 and the failure value, so the result alone cannot tell
        // them apart.
        if (c.date)
            EXPECT_EQ(split(d), c.date) << c.day << "/" << c.month << "/" << c.year;
        else
            EXPECT_EQ(d, 0) << c.day << "/" << c.month << "/" << c.year;
    }
    EXPECT_EQ(date_make(1, 1, 1970), DAY_1970);
    EXPECT_EQ(date_make(6, 6, 2079), 65535);
}

// A day the target month lacks is cut to its last day, so 31 January plus one month is 29/2/2024.
// With keep_last a date on the last day of its month stays on the last day, which turns 30 April
// into 31 May and 28/2/2023 plus 12 months into 29/2/2024.
TEST_F(Dates, AddMonths) {
    struct {
        const char* from;
        int d, m, y, months;
        bool keep_last;
        const char* to;  // null: not representable
    } cases[] = {
        {"31 Jan + 1", 31, 1, 2024, 1, false, "29/2/2024"},
        {"30 Apr + 1 keep last", 30, 4, 2025, 1, true, "31/5/2025"},
        {"30 Apr + 1", 30, 4, 2025, 1, false, "30/5/2025"},
        {"15 Mar - 3", 15, 3, 2025, -3, false, "15/12/2024"},
        {"29 Feb + 12 keep last", 29, 2, 2024, 12, true, "28/2/2025"},
        {"28 Feb + 12 keep last", 28, 2, 2023, 12, true, "29/2/2024"},
        {"28 Feb + 12", 28, 2, 2023, 12, false, "28/2/2024"},
        {"1 Jan - 1", 1, 1, 1900, -1, false, nullptr},
        {"1 Jun 2079 + 1", 1, 6, 2079, 1, false, nullptr},
        {"6 May 2079 + 1", 6, 5, 2079, 1, false, "6/6/2079"},
        {"7 May 2079 + 1", 7, 5, 2079, 1, false, nullptr},
    };
    for (auto& c : cases) {
        uint16_t r = date_add_months(date_make(c.d, c.m, c.y), c.months, c.keep_last);
        if (c.to)
            EXPECT_EQ(split(r), c.to) << c.from;
        else
            EXPECT_EQ(r, 0) << c.from;
    }
}

TEST_F(Dates, LeapYearsAndMonthLengths) {
    struct {
        int year, leap;
    } years[] = {{1900, 0}, {2000, 1}, {2024, 1}, {2025, 0}, {2100, 0}, {24, 1}, {0, 1}};
    for (auto& c : years) EXPECT_EQ(is_leap_year(c.year), c.leap) << c.year;
    EXPECT_EQ(days_in_month(2, 2024), 29);
    EXPECT_EQ(days_in_month(2, 1900), 28);
    EXPECT_EQ(days_in_month(4, 25), 30);
    EXPECT_EQ(days_in_month(12, 2025), 31);
    // A month outside 1 to 12 has length 0, so no day can be valid in it.
    EXPECT_EQ(days_in_month(0, 2025), 0);
    EXPECT_EQ(days_in_month(13, 2025), 0);
}

TEST_F(Dates, YearWindow) {
    EXPECT_EQ(year_window(0), 2000);
    struct {
        // With the clock in 2026 the window runs from 1937 to 2036, so 36 becomes 2036 and 37
        // becomes 1937. Years typed in full are left alone.
        int typed, year;
    } cases[] = {{36, 2036}, {37, 1937}, {5, 2005}, {10, 2010}, {99, 1999}, {0, 2000}, {1987, 1987}};
    for (auto& c : cases) EXPECT_EQ(date_expand_year(c.typed, true), c.year) << c.typed;
    // Typed years now count 543 ahead of the stored ones: 68 becomes 2568, and less 543 that is
    // 2025. Typing 2025 therefore means 1482, which lies before 1900 and gives -4.
    year_offset = 543;
    set_date_clock(mid_july_2026);  // the window is computed afresh with the offset
    EXPECT_EQ(year_window(1), 2500);
    EXPECT_EQ(year_window(0), 2000);
    EXPECT_EQ(date_from_text("1/1/68"), date_make(1, 1, 2025));
    EXPECT_EQ(date_from_text("1/1/2568"), date_make(1, 1, 2025));
    EXPECT_EQ(date_from_text("1/1/2025"), -4);
    EXPECT_EQ(is_leap_year(24), 1);  // no offset for leap years
}

TEST_F(Dates, MonthNames) {
    EXPECT_FALSE(month_names_configured());
    struct {
        const char* text;
        // A name matches in either case from three letters up, as long as it is a beginning of the
        // full name: "Sept" works, "ma" is too short and "decx" goes wrong after the match.
        int month;
    } cases[] = {{"dec", 12}, {"DECEMBER", 12}, {"Sept", 9}, {"mar", 3}, {"may", 5},
                 {"de", -1},  {"decx", -1},     {"ma", -1},  {"", -1},   {"januaryxxxxxxxxxxxxxx", -1}};
    for (auto& c : cases) {
        const char* p = c.text;
        // The pointer is passed by address because a match moves it past the name, leaving the
        // caller at the text that follows.
        EXPECT_EQ(month_from_name(&p), c.month) << c.text;
    }
    const char* p = "feb 2025";
    EXPECT_EQ(month_from_name(&p), 2);
    EXPECT_STREQ(p, " 2025");

    static const char* french[12] = {"janvier", "fevrier", "mars",    "avril",   "mai",      "juin",
                                     "juillet", "aout",    "septembre", "octobre", "novembre", "decembre"};
    for (int i = 0; i < 12; ++i) month_names[i] = french[i];
    EXPECT_TRUE(month_names_configured());
    struct {
        const char* text;
        // Configured names add to the English ones and do not replace them: "feb" and "jun" begin
        // neither "fevrier" nor "juin" but are still read.
        int month;
    } configured[] = {{"janv", 1}, {"AOUT", 8}, {"feb", 2}, {"jun", 6}, {"dec", 12}};
    for (auto& c : configured) {
        p = c.text;
        EXPECT_EQ(month_from_name(&p), c.month) << c.text;
    }
}

// Order '1' is day first and '2' month first, while '3' is month first with separators but day
// first in a plain run of digits. A month given by name may come first or second in either of the
// first two orders. Failures are told apart: -2 is a bad day, -3 a bad month, -4 a date outside
// the range and -1 text that cannot be read. Unlike date_make, 31/4 is refused here and does not
// roll over to 1 May.
TEST_F(Dates, ParseInEachDateOrder) {
    const int christmas = date_make(25, 12, 2025);
    struct {
        char order;
        const char* text;
        // An int, since it has to hold day numbers up to 65535 as well as the negative codes.
        int result;
    } cases[] = {
        {'1', "25/12/2025", christmas},  {'1', "25-12-25", christmas},    {'1', "25.dec.2025", christmas},
        {'1', "dec 25 2025", christmas}, {'1', "251225", christmas},      {'1', "25122025", christmas},
        {'1', " 25 / 12 / 2025 ", -1},   {'1', "25, 12, 2025", christmas}, {'1', "25 december 2025", christmas},
        {'2', "12/25/2025", christmas},  {'2', "122525", christmas},      {'2', "dec 25 2025", christmas},
        {'2', "25 dec 2025", christmas}, {'3', "12/25/2025", christmas},  {'3', "251225", christmas},
        {'1', "31/4/2025", -2},          {'1', "10/13/2025", -3},         {'1', "1/1/1899", -4},
        {'1', "7/6/2079", -4},           {'1', "1/7/2079", -4},           {'1', "6/6/2079", 65535},
        {'1', "29/2/2025", -2},          {'1', "0/12/2025", -2},          {'1', "dec", -1},
        {'1', "xyz/12/2025", -1},        {'1', "25/xyz/2025", -3},        {'1', "25/12/2025x", -1},
        {'1', "", 0},                    {'1', "0", 0},                   {'2', "0", 0},
        {'1', "   ", 0},
    };
    for (auto& c : cases) {
        locale_chars[3] = c.order;
        EXPECT_EQ(date_from_text(c.text), c.result) << c.order << " \"" << c.text << '"';
    }
    locale_chars[3] = '1';
    // This position holds the configured date separator, which is accepted when reading and, in
    // DefaultForms, used when writing.
    locale_chars[5] = '#';
    EXPECT_EQ(date_from_text("25#12#2025"), christmas);
}

TEST_F(Dates, MissingPartsComeFromTheDefaultDateOrToday) {
    // With no default date set, the missing month and year come from the fixed clock, July 2026.
    EXPECT_EQ(date_from_text("15"), date_make(15, 7, 2026));
    EXPECT_EQ(date_from_text("15/3"), date_make(15, 3, 2026));
    // The default serves a single successful parse, so it must be set again before the next one.
    date_default_once = date_make(10, 3, 2025);
    EXPECT_EQ(date_from_text("15"), date_make(15, 3, 2025));
    EXPECT_EQ(date_default_once, 0);  // cleared by the successful parse
    date_default_once = date_make(10, 3, 2025);
    EXPECT_EQ(date_from_text("15/4"), date_make(15, 4, 2025));
    date_default_once = date_make(10, 3, 2025);
    EXPECT_EQ(date_from_text("31/4"), -2);
    EXPECT_NE(date_default_once, 0);  // kept after a failure
}

TEST_F(Dates, ParseWithRest) {
    const char* rest = nullptr;
    EXPECT_EQ(date_parse("25/12/2025 10:30", &rest), date_make(25, 12, 2025));
    EXPECT_STREQ(rest, "10:30");
    // In this form a blank ends the date and the time may follow, so a date written with blanks
    // gives -1 although date_from_text accepts it.
    EXPECT_EQ(date_parse("dec 25 2025", &rest), -1);
}

TEST_F(Dates, TimeParse) {
    // Results are seconds since midnight, so 10:30 is 10 * 3600 + 30 * 60 = 37800. 12 AM is 0, and
    // 24:00 wraps to 0 while 24:01 is refused. Minute 60 carries into the next hour, making 10:60
    // equal 39600, but 61 gives -2. A blank after PM is an error, though one after a plain time is
    // not.
    expect_results<const char*, int>(time_parse, {
        {"10", 36000},     {"10:30", 37800},   {"10.30", 37800},  {"10;30;15", 37815}, {"12:00 AM", 0},
        {"12:30 PM", 45000}, {"1 PM", 46800},  {"1pm", 46800},    {"11:59 am", 43140}, {"13 PM", -2},
        {"13 AM", -1},     {"10:30 PM ", -1},  {"10:30 PX", -1},  {"10:30 x", -1},     {"24:00", 0},
        {"24:01", -2},     {"10:60", 39600},   {"10:61", -2},     {" 10:30 ", 37800},  {"", 0},
    });
}

TEST_F(Dates, DateTimeParse) {
    struct {
        const char* text;
        // Seconds since 1970. The last case is 3453321599, beyond a signed 32-bit value. A bad
        // date keeps its own code, such as -2, but a bad time gives -1 here even where time_parse
        // would say -2.
        int64_t result;
    } cases[] = {
        {"1/1/1970", 0},
        {"", 0},
        {"31/12/1969 10:00", -4},
        {"2/1/1970 10:00", 86400 + 36000},
        {"1/1/1970 00:00:01", 1},
        {"25/12/2025 10:61", -1},
        {"25/12/2025 x", -1},
        {"31/4/2025 10:00", -2},
        {"6/6/2079 23:59:59", int64_t(65535 - DAY_1970) * 86400 + 86399},
    };
    for (auto& c : cases) EXPECT_EQ(datetime_parse(c.text), c.result) << '"' << c.text << '"';
}

std::string picture(const char* pic, double value, uint16_t type) {
    // Compiling leaves its result in the globals picture_size and picture_code, so fmt_typed has
    // to run before another picture is compiled.
    EXPECT_GE(picture_compile(pic), 0) << pic;
    char out[128];
    int n = fmt_typed(out, &value, picture_size, picture_code, type);
    return std::string(out, n);
}

// With type 'N' the picture decides what the number means: 1000 under hh:mm is 16 minutes 40
// seconds and shows 00:16. A zero of type 'D' prints as blanks, whereas a zero of type 'T' is
// midnight. The letter b in a picture prints a blank.
TEST_F(Dates, FormatThroughPictures) {
    const double christmas = date_make(25, 12, 2025);
    const double moment = (christmas - DAY_1970) * 86400 + 13 * 3600 + 5 * 60 + 9;
    struct {
        const char* pic;
        double value;
        uint16_t type;
        const char* shown;
    } cases[] = {
        {"dd/mm/yy", christmas, 'D', "25/12/25"},
        {"dd/mm/yyyy", christmas, 'N', "25/12/2025"},
        {"dd-mmm-yyyy", christmas, 'D', "25-DEC-2025"},
        {"mmm dd", christmas, 'D', "DEC 25"},
        {"dd/mm/yy", 0, 'D', "        "},
        {"hh:mm am", 13 * 3600 + 5 * 60, 'T', "01:05 PM"},
        {"hh:mm am", 0, 'T', "12:00 AM"},
        {"hh:mm:ss", 3725, 'T', "01:02:05"},
        {"hh:mm", 1000, 'N', "00:16"},
        {"dd/mm/yyyy hh:mm:ss", moment, 'L', "25/12/2025 13:05:09"},
        {"dd/mm/yyyy hh:mm:ss", moment, 'N', "25/12/2025 13:05:09"},
        {"ddbmmbyy", christmas, 'D', "25 12 25"},
    };
    for (auto& c : cases) EXPECT_EQ(picture(c.pic, c.value, c.type), c.shown) << c.pic;

    // The configured order overrides the picture, so dd/mm/yy comes out with the month first.
    locale_chars[3] = '2';
    EXPECT_EQ(picture("dd/mm/yy", christmas, 'D'), "12/25/25");
    locale_chars[3] = '1';
    year_offset = 543;
    EXPECT_EQ(picture("dd/mm/yyyy", christmas, 'D'), "25/12/2568");
    year_offset = 0;
    static const char* two_letters[12] = {"Ja", "Fe", "Mr", "Ap", "My", "Jn", "Jl", "Au", "Se", "Oc", "No", "De"};
    for (int i = 0; i < 12; ++i) month_names[i] = two_letters[i];
    // A name shorter than mmm is not padded in place; the blank goes to the end, so the result
    // keeps its 11 characters.
    EXPECT_EQ(picture("dd-mmm-yyyy", christmas, 'D'), "25-De-2025 ");
}

std::string by_type(double value, uint16_t type) {
    char out[64];
    int n = fmt_by_type(out, &value, 0x2100, type, 0);
    return std::string(out, n);
}

// Empty values print as blanks of the full width, 11 for a date and 20 for 'J'. 36000 of type 'L'
// is 10:00 on 1/1/1970, but 0 counts as empty and not as midnight of that day.
TEST_F(Dates, DefaultForms) {
    const double day = date_make(1, 1, 2025);
    const double moment = (date_make(25, 12, 2025) - DAY_1970) * 86400.0 + 10 * 3600 + 30 * 60;
    EXPECT_EQ(by_type(day, 'D'), "01-JAN-2025");
    EXPECT_EQ(by_type(0, 'D'), std::string(11, ' '));
    EXPECT_EQ(by_type(moment, 'L'), "25-DEC-2025 10:30:00");
    EXPECT_EQ(by_type(moment, 'J'), "25-DEC-2025 10:30:00");  // UTC here
    EXPECT_EQ(by_type(0, 'J'), std::string(20, ' '));
    EXPECT_EQ(by_type(36000, 'L'), "01-JAN-1970 10:00:00");
    EXPECT_EQ(picture("dd/mm/yyyy hh:mm", 36000, 'L'), "01/01/1970 10:00");
    EXPECT_EQ(picture("dd/mm/yyyy hh:mm", 0, 'L'), std::string(16, ' '));
    EXPECT_EQ(by_type(37800, 'T'), "10:30:00");
    // A day ends at 86399, so 86400 is no time of day and is shown as question marks.
    EXPECT_EQ(by_type(86400, 'T'), "????????");
    // Works once: the next time formatted shows question marks and clears the flag. In a date with
    // a time only the time part is affected.
    fmt_invalid_once = true;
    EXPECT_EQ(by_type(37800, 'T'), "????????");
    EXPECT_FALSE(fmt_invalid_once);
    fmt_invalid_once = true;
    EXPECT_EQ(by_type(moment, 'L'), "25-DEC-2025 ????????");

    locale_chars[5] = '/';
    EXPECT_EQ(by_type(day, 'D'), "01/JAN/2025");
    locale_chars[5] = '-';
    static const char* two_letters[12] = {"Ja", "Fe", "Mr", "Ap", "My", "Jn", "Jl", "Au", "Se", "Oc", "No", "De"};
    for (int i = 0; i < 12; ++i) month_names[i] = two_letters[i];
    EXPECT_EQ(by_type(day, 'D'), "01-Ja-2025 ");
    // The date is padded to 11 characters before the time is added, which accounts for the two
    // blanks.
    EXPECT_EQ(by_type(moment, 'L'), "25-De-2025  10:30:00");
    year_offset = 543;
    EXPECT_EQ(by_type(day, 'D'), "01-Ja-2568 ");
}

TEST_F(Dates, LocaleFromTheEnvironment) {
    private_root site;
    temp_dir& d = site.root;
    scoped_env point("TVXDECPT", nullptr);
    scoped_env currency("TVXCURRENCY", nullptr);
    scoped_env order("TVXDATEFMT", "2");
    scoped_env offset("TVXYEAROFFSET", nullptr);
    scoped_env months("TVXMONTHS", "Jan,Fev,Mar,Avr,Mai,Juin,Juil,Aou,Sep,Oct,Nov,Dec");
    scoped_env days("TVXWEEKDAYS", nullptr);
    d.write("lib/environs", "");
    locale_init();
    EXPECT_TRUE(month_names_configured());
    // "Juil" is cut to three letters to keep the width. The default form stays day first although
    // TVXDATEFMT asks for month first, which does apply when 2/3/2025 is read below.
    EXPECT_EQ(by_type(date_make(1, 7, 2025), 'D'), "01-Jui-2025");
    EXPECT_EQ(date_from_text("fev 3 2025"), date_make(3, 2, 2025));
    EXPECT_EQ(date_from_text("feb 3 2025"), date_make(3, 2, 2025));  // the built-in names still read
    EXPECT_EQ(date_from_text("2/3/2025"), date_make(3, 2, 2025));
}

// The same in a zone five hours behind UTC.
class DatesWest : public Dates {
protected:
    // EST5 names no summer time, so the offset is five hours in July as well as in December.
    DatesWest() : Dates("EST5") {}
};

// Type 'J' is converted from UTC and type 'L' is printed as stored. 03:00 on 25 December less five
// hours is 22:00 on the 24th, so the date has to change along with the time.
TEST_F(DatesWest, UtcValuesAreShownInLocalTime) {
    EXPECT_EQ(tz_offset(), -5 * 3600);
    EXPECT_EQ(time_now_local(), mid_july_2026() - 5 * 3600);
    const double moment = (date_make(25, 12, 2025) - DAY_1970) * 86400.0 + 3 * 3600;
    EXPECT_EQ(by_type(moment, 'J'), "24-DEC-2025 22:00:00");
    EXPECT_EQ(by_type(moment, 'L'), "25-DEC-2025 03:00:00");
    EXPECT_EQ(picture("dd/mm hh:mm", moment, 'J'), "24/12 22:00");
}

}  // namespace
