// The number, conversion, field-information, date and time built-ins as a program uses them:
// each table below becomes one program (one RETURNING field per expression) compiled by the
// real tvxcompile and run by the real tvxrun -b; the values in the parameters file are compared
// line by line. Beside them, in-process checks of what the parameters file cannot show: the
// size words and type letters of results and the depth of the stack after a call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/builtins.h"
#include "foundation/expr_stack.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/stack_push.h"
#include "tests/engine/expr_table.h"

namespace {

class builtin_programs : public ::testing::Test {
protected:
    // Compiles the table as a program of that name.
    void compile(const std::string& name, const program_table& t) { ASSERT_TRUE(compile_table(root_, name, t)); }
    // Runs it and compares each returned value with its case.
    void run_and_compare(const std::string& name, const program_table& t, const std::string& label = "") {
        run_table(root_, name, t, {}, label);
    }
    void check(const std::string& name, const program_table& t) {
        compile(name, t);
        if (HasFatalFailure()) return;
        run_and_compare(name, t);
    }
    engine_root root_;
};

TEST_F(builtin_programs, ArithmeticAndBits) {
    program_table t;
    t.locals = "local field seen pic 9(5)\nlocal field again pic 9(5)\n";
    t.cases = {
        {"a_and(12, 10)", "pic s9(10)", "8"},
        {"a_or(12, 3)", "pic s9(10)", "15"},
        {"a_not(0)", "pic s9(10)", "-1"},
        {"a_and(-1, 255)", "pic s9(10)", "255"},
        {"a_and(3000000000, 7)", "pic s9(10)", "0"},  // beyond 32 bits counts as 0
        {"l_shift(1, 33)", "pic s9(10)", "2"},
        {"l_shift(1, 31)", "pic s9(10)", "-2147483648"},
        {"r_shift(-1, 28)", "pic s9(10)", "15"},
        {"r_shift(-8, 1)", "pic s9(10)", "2147483644"},
        {"abs(-3.5)", "pic s9(3).99", "3.5"},
        {"square_root(-4)", "pic s9(3).99", "0"},
        {"square_root(16)", "pic s9(3).99", "4"},
        {"sign_of(0)", "pic s9", "0"},
        {"sign_of(-7)", "pic s9", "-1"},
        {"sign_of(0.001)", "pic s9", "1"},
        {"fraction(-2.75)", "pic s9(3).99", "-0.75"},
        {"fraction(3.999999999)", "pic s9(3).9(9)", "0"},
        {"integer(-2.75)", "pic s9(3)", "-2"},
        {"integer(2.999999995)", "pic s9(3)", "3"},
        {"integer(-2.999999999)", "pic s9(3)", "-3"},
        {"power_of(0, 0)", "pic s9(3).99", "0"},
        {"power_of(-8, 0.5)", "pic s9(3).99", "0"},
        {"power_of(-2, 3)", "pic s9(3).99", "-8"},
        {"power_of(2, -1)", "pic s9(3).99", "0.5"},
        {"power_of(9, 0.5)", "pic s9(3).99", "3"},
        {"sin(0) + cos(0)", "pic s9(3).99", "1"},
        {"rgb_to_colour(255 + 128 * 256 + 8 * 65536)", "pic 9(6)", "65025"},
        {"rgb_to_color(-1)", "pic 9(6)", "0"},
        {"random(1234) = random(1234)", COND, "1"},
        {"random(0) <= 32767 and random(0) >= 0", COND, "1"},
        // Seed 0 continues the sequence: the second value after a seed is not the first again.
        {"seen = again", COND, "0"},
    };
    t.setup = "  set seen = random(99)\n  set again = random(0)\n";
    check("arith", t);
}

TEST_F(builtin_programs, NumbersAndTexts) {
    program_table t;
    t.cases = {
        {"str(0.5)", "pic x(30)", "0.5"},
        {"str(7)", "pic x(30)", "7"},
        {"str(12.50)", "pic x(30)", "12.5"},
        {"str(100)", "pic x(30)", "100"},
        {"str(-12.5)", "pic x(30)", "-12.5"},
        {"str(0)", "pic x(30)", "0"},
        {"str(1 / 3)", "pic x(30)", "0.33333333"},
        // No more decimals than a double holds beside ten integer digits.
        {"str(1234567890.12)", "pic x(30)", "1234567890.12"},
        {"str(99999999999.99)", "pic x(30)", "99999999999.99"},
        // The exponent form keeps its exponent's zeros.
        {"str(1000000000 * 1000000000 * 100)", "pic x(30)", "1.0000000000000E+20"},
        {"fstr(-12.5, 4, 2)", "pic x(30)", "  12.50-"},
        {"zstr(7, 3, 0)", "pic x(30)", "007"},
        {"zstr(-7, 3, 0)", "pic x(30)", "007-"},
        {"fstr(123.456, 30, 5)", "pic x(30)", "               123"},
        {"fstr(123.456, 18, 0)", "pic x(30)", "               123"},
        {"fstr(3.14159, 1, 2)", "pic x(30)", "3.14"},
        {"fstr(2.5, 3, -1)", "pic x(30)", "  3"},
        {"val(\"12.5\")", "pic s9(5).99", "12.5"},
        {"val(\"abc\")", "pic s9(5).99", "0"},
        {"num(\"-1,234.50\")", "pic s9(5).99", "-1234.5"},
        {"val(\"$42\")", "pic s9(5).99", "42"},
        {"valid_number(\"abc\")", "pic 9", "0"},
        {"valid_number(\"12.5\")", "pic 9", "1"},
        {"valid_num(\" \")", "pic 9", "0"},
        {"format_picture(1234.5, \"ZZ,ZZ9.99\")", "pic x(30)", " 1,234.50"},
        {"format_pic(1234.5, \"zz,zz9.99\")", "pic x(30)", " 1,234.50"},
        {"format_picture(\"abcdef\", \"XXX\")", "pic x(30)", "abc"},
        {"format_picture(\"ab\", \"xxx\")", "pic x(30)", "ab"},
        {"format_picture(\"abcdef\", \"zz9\")", "pic x(30)", "?"},
        {"format_picture(12, \"xxx\")", "pic x(30)", "?"},
        {"format_picture(12, \"9(\")", "pic x(30)", "?"},
        {"format_picture(-5, \"zz9-  \")", "pic x(30)", "  5-"},
        {"format_picture(julian(19, 12, 2026), \"dd/mm/yyyy\")", "pic x(30)", "19/12/2026"},
    };
    check("texts", t);
}

TEST_F(builtin_programs, FieldInformation) {
    program_table t;
    t.globals =
        "field amounts pic 9(4).99 occurs 5 times\n"
        "field codes pic x(3) occurs 3 times\n"
        "field qty pic s9(3) occurs 3 times\n"
        "field words pic x(2) occurs 2 times\n";
    t.locals =
        "local field sgn pic s9(5).99\n"
        "local field uns pic 9(5).99\n"
        "local field dd type date\n"
        "local field tt type time\n"
        "local field jj type date-time\n"
        "local field t4 pic x(4)\n"
        "local field whole pic 9(7)\n";
    t.setup =
        "  set amounts[1] = 1.25\n  set amounts[2] = 2.5\n  set amounts[3] = 3\n"
        "  set amounts[4] = 4\n  set amounts[5] = 5.75\n"
        "  set qty[1] = 7\n  set qty[2] = -12\n  set qty[3] = 30\n"
        "  set codes[2] = \"abc\"\n  set sgn = -42.5\n";
    t.cases = {
        {"max_value(sgn)", "pic s9(6).99", "99999.99"},
        {"min_value(sgn)", "pic s9(6).99", "-99999.99"},
        {"min_value(uns)", "pic s9(6).99", "0"},
        {"max_value(whole)", "pic 9(8)", "9999999"},
        {"max_value(dd)", "pic 9(6)", "65535"},
        {"max_value(tt)", "pic 9(6)", "86399"},
        {"max_value(jj)", "pic 9(10)", "4294080000"},
        {"max_value(t4)", "pic x(4)", "~~~~"},
        {"min_value(t4)", "pic x(4)", ""},
        {"ascii(min_value(t4))", "pic 9(3)", "0"},  // filled with NUL bytes
        {"size_of(t4)", "pic 9(5)", "4"},
        {"size_of(codes)", "pic 9(5)", "3"},
        {"occurrence(amounts)", "pic 9(5)", "5"},
        {"occurence(t4)", "pic 9(5)", "1"},
        {"smallest_increment(sgn)", "pic 9.9(4)", "0.01"},
        {"smallest_increment(whole)", "pic 9.9(4)", "1"},
        {"smallest_increment(t4)", "pic 9.9(4)", "0"},
        {"sum_array(amounts, 3, 2)", "pic 9(6).99", "0"},
        {"sum_array(amounts, 0, 99)", "pic 9(6).99", "16.5"},
        {"sum_array(amounts, 2, 4)", "pic 9(6).99", "9.5"},
        {"sum_array(amounts, 4, 0)", "pic 9(6).99", "0"},
        {"sum_array(amounts, 5, 5)", "pic 9(6).99", "5.75"},
        {"sum_array(qty, 1, 3)", "pic s9(6)", "25"},
        {"sum_array(words, 1, 2)", "pic s9(6)", "0"},  // texts hold nothing to add
        {"get_field_value(\"qty[2]\")", "pic x(20)", "-12"},
        {"concat(\"[\", get_field_value(\"qty[4]\"), \"]\")", "pic x(20)", "[ ]"},  // one blank (concat keeps it)
        {"get_field_value(\"  codes [ 2 ] \")", "pic x(20)", "abc"},
        {"get_field_value_alpha(\"sgn\")", "pic x(20)", "-42.50"},
        {"get_field_value(\"nosuch\")", "pic x(20)", ""},
        {"get_field_value(\"qty[0]\")", "pic x(20)", ""},
        {"get_field_value_numeric(\"qty[3]\")", "pic s9(5)", "30"},
        {"get_field_value_numeric(\"qty\")", "pic s9(5)", "7"},
        {"get_field_value_numeric(\"codes[2]\")", "pic s9(5)", "0"},
        {"get_field_value_numeric(\"qty[2] x\")", "pic s9(5)", "0"},
        {"get_field_value_numeric(\"amounts[5]\") * 2", "pic s9(5).99", "11.5"},
    };
    check("fields", t);
}

TEST_F(builtin_programs, Dates) {
    program_table t;
    t.locals = "local field d type date\n";
    t.setup = "  set d = julian(19, 12, 2026)\n";
    t.cases = {
        {"julian_date(31, 2, 2001) = julian(3, 3, 2001)", COND, "1"},
        {"julian_date(31, 2, 2001)", "type date", "03-MAR-2001"},
        {"julian_date(1, 13, 2000)", "type date", "01-JAN-2001"},
        {"julian_date(0, 3, 2000)", "type date", "29-FEB-2000"},
        {"julian_date(1, 1, 2080)", "pic 9(5)", "0"},
        {"julian(1, 1, 1900)", "pic 9(5)", "0"},
        {"julian(1, 1, 1970)", "pic 9(5)", "25567"},
        {"add_months(julian(31, 1, 2001), 1, 0)", "type date", "28-FEB-2001"},
        {"add_month(julian(28, 2, 2001), 1, 0)", "type date", "28-MAR-2001"},
        {"add_months(julian(28, 2, 2001), 1, 1)", "type date", "31-MAR-2001"},
        {"add_months(julian(15, 3, 2001), -3, 0)", "type date", "15-DEC-2000"},
        {"add_months(julian(31, 12, 2000), 2, 0)", "type date", "28-FEB-2001"},
        {"add_months(julian(29, 2, 2000), 12, 1)", "type date", "28-FEB-2001"},
        {"add_months(julian(30, 4, 2001), 1, 1)", "type date", "31-MAY-2001"},
        {"add_months(julian(30, 4, 2001), 1, 0)", "type date", "30-MAY-2001"},
        {"dow(0)", "pic 9", "2"},
        {"dow(d)", "pic 9", "7"},
        {"day_name(0)", "pic x(10)", "Monday"},
        {"day_name(d)", "pic x(10)", "Saturday"},
        {"month_name(d)", "pic x(10)", "December"},
        {"day(d)", "pic 99", "19"},
        {"month(d)", "pic 99", "12"},
        {"year(d)", "pic 9(4)", "2026"},
        {"days_in_month(2, 2000)", "pic 99", "29"},
        {"days_in_month(2, 1900)", "pic 99", "28"},
        {"days_in_month(13, 2000)", "pic 99", "0"},
        {"leap_year(2000)", "pic 9", "1"},
        {"leap_year(1900)", "pic 9", "0"},
        {"leap_year(2024)", "pic 9", "1"},
        {"hour(3725)", "pic 9(5)", "1"},
        {"minute(3725)", "pic 9(5)", "2"},
        {"second(3725)", "pic 9(5)", "5"},
        {"hour(90000)", "pic 9(5)", "1"},
        {"minute(-61)", "pic s9(5)", "-1"},
        // A universal date-time after 2038 is still split.
        {"hour(gmt_date_time(julian(1, 7, 2040), 15 * 3600, 0))", "pic 99", "15"},
        {"gmt_date_time(25567, 500, 0)", "pic 9(10)", "0"},
        {"gmt_date_time(25568, 0, 0)", "pic 9(10)", "86400"},
        {"date_time(25568, 86400, 0)", "pic 9(10)", "0"},
        {"gmt_date_time(25568, -1, 0)", "pic 9(10)", "0"},
        {"gmt_date_time(julian(6, 6, 2079), 86399, 0)", "pic 9(10)", "3453321599"},
        // The last day a 32-bit date-time reaches, past its last second: no wrap to 1970.
        {"gmt_date_time(25567 + 49710, 86399, 0)", "pic 9(10)", "0"},
        {"gmt_date_time(25567 + 49710, 23295, 0)", "pic 9(10)", "4294967295"},
        {"date_from_date_time(86400, 0)", "pic 9(5)", "25568"},
        {"date_from_date_time(0, 0)", "pic 9(5)", "0"},
        {"time_from_date_time(90061, 0)", "pic 9(5)", "3661"},
        // A date-time past the last day number gives no date.
        {"date_from_date_time(4294967295, 0)", "pic 9(5)", "0"},
        {"date_to_julian(\"19-dec-2026\") = d", COND, "1"},
        {"date2julian(\"31-feb-2001\")", "pic 9(5)", "0"},
        {"date_to_julian(\"nonsense\")", "pic 9(5)", "0"},
        {"date_to_julian(\"19-dec-2026 x\")", "pic 9(5)", "0"},
        {"julian_to_date(d)", "pic x(11)", "19-DEC-2026"},
        {"julian2date(julian(1, 2, 2003))", "pic x(11)", "01-FEB-2003"},
        {"julian_to_date(0)", "pic x(11)", ""},
    };
    check("dates", t);
}

TEST_F(builtin_programs, Throttle) {
    program_table t;
    // Interval 5: once a time stamp exists the clock is looked at on every fifth call only; a
    // seconds argument of 0 then clears the stamp and succeeds.
    t.cases = {
        {"time_elapsed(0, 10)", "pic 9", "1"},  // starts the measurement
        {"time_elapsed(0, 10)", "pic 9", "0"},
        {"time_elapsed(5, 0)", "pic 9", "0"},
        {"time_elapsed(5, 1)", "pic 9", "0"},
        {"time_elapsed(5, 0)", "pic 9", "0"},
        {"time_elapsed(5, 0)", "pic 9", "0"},
        {"time_elapsed(5, 0)", "pic 9", "1"},   // the fifth call
        {"time_elapsed(5, 0)", "pic 9", "1"},   // no stamp: no counting
        {"time_elapsed(0, -3)", "pic 9", "1"},
    };
    check("throttle", t);
}

// Local date-times on both sides of a change of the clocks convert with the offset of their own
// season; the same program under universal time has no change.
TEST_F(builtin_programs, DateTimesAcrossDaylightSavingChanges) {
    program_table t;
    t.locals = "local field spring type date\nlocal field autumn type date\nlocal field noon type date-time\n";
    t.setup =
        "  set spring = julian(25, 3, 2001)\n  set autumn = julian(28, 10, 2001)\n"
        "  set noon = gmt_date_time(spring, 43200, 1)\n";
    t.cases = {
        {"gmt_date_time(spring - 1, 43200, 1)", "pic 9(10)", ""},
        {"noon", "pic 9(10)", ""},
        {"noon - gmt_date_time(spring - 1, 43200, 1)", "pic s9(6)", ""},
        {"gmt_date_time(autumn, 43200, 1) - gmt_date_time(autumn - 1, 43200, 1)", "pic s9(6)", ""},
        {"date_from_date_time(noon, 1) = spring", COND, "1"},
        {"time_from_date_time(noon, 1)", "pic 9(5)", "43200"},
        {"time_from_date_time(noon, 0)", "pic 9(5)", ""},
        // 01:30 on the London day of the change does not exist: it counts with winter time.
        {"gmt_date_time(spring, 5400, 1) - gmt_date_time(spring, 0, 1)", "pic s9(6)", "5400"},
        {"time_from_date_time(gmt_date_time(autumn, 3600 + 1800, 1), 1)", "pic 9(5)", "5400"},
    };
    compile("daylight", t);
    if (HasFatalFailure()) return;
    struct zone {
        const char* tz;
        const char* winter_noon;  // 24 March 2001 12:00 local, universal seconds
        const char* summer_noon;  // 25 March
        const char* spring_day;   // universal seconds between the two noons
        const char* autumn_day;   // 27 to 28 October
        const char* summer_utc;   // universal time of day of the summer noon
    } zones[] = {
        {"Europe/London", "985435200", "985518000", "82800", "90000", "39600"},
        {"America/New_York", "985453200", "985539600", "86400", "90000", "61200"},
        {"UTC0", "985435200", "985521600", "86400", "86400", "43200"},
    };
    for (const zone& z : zones) {
        scoped_env tz("TZ", z.tz);
        program_table expected = t;
        expected.cases[0].expected = z.winter_noon;
        expected.cases[1].expected = z.summer_noon;
        expected.cases[2].expected = z.spring_day;
        expected.cases[3].expected = z.autumn_day;
        expected.cases[6].expected = z.summer_utc;
        run_and_compare("daylight", expected, z.tz);
    }
}

// The clock: today and the time of day are plausible, and the universal, local and zone
// readings agree with one another in a zone without summer time.
TEST_F(builtin_programs, TheClockIsPlausible) {
    program_table t;
    t.locals = "local field now type date-time\nlocal field utc type date-time\n";
    t.setup = "  set now = system_time\n  set utc = gmt\n";
    t.cases = {
        {"today > julian(1, 1, 2024) and today < 65535", COND, "1"},
        {"tod >= 0 and tod < 86400", COND, "1"},
        {"now > 1700000000", COND, "1"},
        {"abs(now / 86400 + 25567 - today) <= 1", COND, "1"},
        {"time_zone", "pic s9(6)", "-32400"},
        {"abs(now - utc - 32400) <= 2", COND, "1"},
        {"abs(date_from_date_time(utc, 1) - today) <= 1", COND, "1"},
    };
    compile("clock", t);
    if (HasFatalFailure()) return;
    scoped_env tz("TZ", "Asia/Tokyo");
    run_and_compare("clock", t);
    // The program's date against the test's own clock (either side of a midnight passing).
    std::time_t n = std::time(nullptr) + 9 * 3600;
    long day = static_cast<long>(n / 86400) + 25567;
    program_table today;
    today.cases = {{"today", "pic 9(5)", ""}};
    compile("today", today);
    if (HasFatalFailure()) return;
    run_result r = root_.run("today", {});
    long got = std::atol(r.params.c_str());
    EXPECT_TRUE(got == day || got == day + 1) << r.params << " " << day;
}

TEST_F(builtin_programs, TimeZoneIsZeroUnderUniversalTime) {
    program_table t;
    t.cases = {{"time_zone", "pic s9(6)", "0"}, {"abs(system_time - gmt) <= 1", COND, "1"}};
    compile("zone", t);
    if (HasFatalFailure()) return;
    scoped_env tz("TZ", "UTC0");
    run_and_compare("zone", t);
}

// --- In process ------------------------------------------------------------------------------

std::string top_text() {
    return std::string(expr_stack.value[expr_stack.top].text, expr_stack.size[expr_stack.top]);
}

// Every code of the number and date families has its routine.
TEST(builtin_results, EveryNumberAndDateCodeIsServed) {
    for (int code : {1, 2, 4, 5, 31, 32, 33, 38, 41, 49, 50, 61, 62, 67, 71, 78, 79, 82, 84, 89, 99, 101, 104, 178,
                     193, 194, 195, 200, 201, 202})
        EXPECT_NE(bi_family(code), nullptr) << code;
    for (int code : {3, 16, 17, 18, 19, 20, 21, 24, 37, 39, 42, 43, 44, 56, 58, 59, 76, 90, 91, 92, 93, 94, 100, 185})
        EXPECT_NE(bi_family(code), nullptr) << code;
}

TEST(builtin_results, NumbersKeepOrSetTheirSizeWords) {
    struct {
        int code;
        std::vector<double> args;
        uint16_t first_size, first_type;  // of the first argument
        double value;
        uint16_t size, type;              // of the result
    } cases[] = {
        {1, {12, 10}, 0x4123, 'D', 8, 0x4123, 'D'},   // a_and: the first argument's
        {4, {0}, 0x4520, 'N', -1, 0x4520, 'N'},        // a_not
        {2, {-2}, 0x4441, 'N', 2, 0x4441, 'N'},        // abs
        {67, {2, 3}, 0x4461, 'N', 8, 0x4461, 'N'},     // power_of: the base's
        {78, {-5}, 0x4461, 'N', -1, 0x4420, 'N'},      // sign_of
        {202, {0}, 0x4461, 'N', 0, 0x4461, 'N'},       // tan (no program can name it yet)
        {178, {3}, 0x4461, 'N', -1, 0x4000, 'N'},      // random
        {19, {25567}, 0x4000, 'D', 1, 0x4000, 'N'},    // day
        {43, {1, 1, 1970}, 0x4000, 'N', 25567, 0x4080, 'D'},  // julian
        {21, {2, 2000}, 0x4000, 'N', 29, 0x4040, 'N'},  // days_in_month
        {44, {2000}, 0x4000, 'N', 1, 0x4020, 'N'},      // leap_year
        {17, {25568, 0, 0}, 0x4000, 'D', 86400, 0x4000, 'J'},  // gmt_date_time
        {18, {86400, 0}, 0x4000, 'J', 25568, 0x4000, 'D'},     // date_from_date_time
        {92, {90061, 0}, 0x4000, 'J', 3661, 0x4000, 'T'},      // time_from_date_time
    };
    for (const auto& c : cases) {
        expr_stack.top = -1;
        push_number(42);  // a value below the call stays
        for (size_t i = 0; i < c.args.size(); ++i) {
            push_number(c.args[i], i ? FLD_STACK_NUMBER : c.first_size, i ? 'N' : c.first_type);
        }
        bi_dispatch(c.code, static_cast<int>(c.args.size()));
        ASSERT_EQ(expr_stack.top, 1) << c.code;
        if (c.code != 178) {
            EXPECT_EQ(expr_stack.value[1].number, c.value) << c.code;
        }
        EXPECT_EQ(expr_stack.size[1], c.size) << c.code;
        EXPECT_EQ(expr_stack.type[1], c.type) << c.code;
        EXPECT_EQ(expr_stack.value[0].number, 42.0);
    }
    expr_stack.top = -1;
}

TEST(builtin_results, ConversionsGiveTextsAndNumbers) {
    expr_stack.top = -1;
    push_number(7);
    bi_dispatch(84, 1);  // str
    EXPECT_EQ(top_text(), "7");
    EXPECT_EQ(expr_stack.type[0], 'A');

    expr_stack.top = -1;
    push_text("12.5");
    bi_dispatch(61, 1);  // val: the parser's size word, three digits of which one decimal
    EXPECT_EQ(expr_stack.value[0].number, 12.5);
    EXPECT_EQ(expr_stack.size[0], 0x4000 | 2 << 5 | 1);
    expr_stack.top = -1;
    push_text("-3");
    bi_dispatch(61, 1);
    EXPECT_EQ(expr_stack.size[0], 0x4000 | 0x0400 | 1 << 5);
    expr_stack.top = -1;
    push_text("12.5");
    bi_dispatch(99, 1);  // valid_number
    EXPECT_EQ(expr_stack.value[0].number, 1.0);
    EXPECT_EQ(expr_stack.size[0], 0x4000);

    // format_picture of a date gives a text; the value's type letter chose the date form.
    expr_stack.top = -1;
    push_number(25567, 0x4000, 'D');
    push_text("DD/MM/YYYY");
    bi_dispatch(31, 2);
    ASSERT_EQ(expr_stack.top, 0);
    EXPECT_EQ(top_text(), "01/01/1970");
    EXPECT_EQ(expr_stack.type[0], 'A');
    expr_stack.top = -1;
}

TEST(builtin_results, DateTextsAndNames) {
    expr_stack.top = -1;
    push_number(0);
    bi_dispatch(42, 1);  // julian_to_date of the absent date: eleven blanks
    EXPECT_EQ(top_text(), std::string(11, ' '));
    expr_stack.top = -1;
    push_number(0);
    bi_dispatch(20, 1);  // day_name
    EXPECT_EQ(top_text(), "Monday");
    expr_stack.top = -1;
    push_number(65536 + 25567);  // a day number wraps at 16 bits: 1 January 1970
    bi_dispatch(59, 1);  // month_name
    EXPECT_EQ(top_text(), "January");
    expr_stack.top = -1;
}

TEST(builtin_results, FunctionsWithoutArgumentsRaiseTheStackByOne) {
    for (int code : {94, 93, 90, 37, 91}) {  // today tod system_time gmt time_zone
        expr_stack.top = -1;
        push_number(42);
        bi_dispatch(code, 0);
        ASSERT_EQ(expr_stack.top, 1) << code;
        EXPECT_EQ(expr_stack.value[0].number, 42.0);
    }
    expr_stack.top = -1;
    push_number(1);
    push_number(2);
    push_number(2001);
    bi_dispatch(43, 3);  // julian: three arguments, the stack two lower
    EXPECT_EQ(expr_stack.top, 0);
    expr_stack.top = -1;
}

}  // namespace
