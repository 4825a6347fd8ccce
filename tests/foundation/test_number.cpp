// Rounding, powers of ten, number parsing and big-endian access.
#include "format/bigendian.h"
#include "foundation/number.h"
#include "foundation/value.h"
#include "format_state_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Halves go away from zero, and a value a hair below a half counts as one: 2.49999999 gives 3 but
// 2.4999 gives 2. A result that does not fit in 32 bits becomes 0 instead of wrapping.
TEST(Numbers, Rounding) {
    struct {
        double value;
        int32_t rounded;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.49999999, 3}, {2.4999, 2}, {0.4, 0}, {-0.6, -1},
                 {2147483647.0, 2147483647}, {3e9, 0}, {-3e9, 0}};
    for (auto& c : cases) EXPECT_EQ(round_long(c.value), c.rounded) << c.value;
    // The unsigned form drops the sign before rounding, so -7.6 becomes 8.
    EXPECT_EQ(round_ulong(-7.6), 8u);
    EXPECT_EQ(round_ulong(4294967295.0), 4294967295u);
    EXPECT_EQ(round_ulong(5e9), 0u);
}

// The sign of the exponent is ignored: ten_pow(-3) is 1000, not 0.001.
TEST(Numbers, PowersOfTen) {
    EXPECT_EQ(ten_pow(0), 1);
    EXPECT_EQ(ten_pow(3), 1000);
    EXPECT_EQ(ten_pow(-3), 1000);
    EXPECT_EQ(ten_pow(8), 1e8);
    EXPECT_EQ(ten_pow(15), 1e15);
}

TEST(Numbers, UlongText) {
    EXPECT_EQ(std::string(ulong_text(0)), "0");
    EXPECT_EQ(std::string(ulong_text(120)), "120");
    EXPECT_EQ(std::string(ulong_text(4294967295u)), "4294967295");
}

TEST(Numbers, Digits) {
    format_state_guard g;
    char d[16];
    // The result 1 reports a negative number, while the digits hold its magnitude. -12.345 at two
    // decimals rounds to 12.35, filling 3 + 2 places as 01235 with no point.
    EXPECT_EQ(num_to_digits(-12.345, fld_number_size(FLD_ZONED, 3, 2, true), d), 1);
    EXPECT_EQ(std::string(d, 5), "01235");
    EXPECT_EQ(num_to_digits(5, fld_number_size(FLD_ZONED, 3, 0, false), d), 0);
    EXPECT_EQ(std::string(d, 3), "005");
    // Four digits do not fit in three places, which gives -1.
    EXPECT_EQ(num_to_digits(1234, fld_number_size(FLD_ZONED, 3, 0, false), d), -1);
    EXPECT_EQ(num_to_digits(-5, fld_number_size(FLD_ZONED, 3, 0, false), d), 1);  // shown as its magnitude
    // In strict mode a negative number for an unsigned field is refused with -2, where the line
    // above accepted it.
    strict_numbers = true;
    EXPECT_EQ(num_to_digits(-5, fld_number_size(FLD_ZONED, 3, 0, false), d), -2);
    // This flag makes the conversion fail although 5 fits the field.
    fmt_invalid_once = true;
    EXPECT_EQ(num_to_digits(5, fld_number_size(FLD_ZONED, 3, 0, false), d), -1);
}

// A successful size is 0x4000, plus 0x400 for a negative number, plus whole digits times 32, plus
// decimals. 1234.50 has 4 and 2, giving 0x4000 + 0x80 + 2 = 0x4082. Value and size are not
// compared in failing rows.
struct parse_case {
    const char* text;
    int result;
    double value;
    uint16_t size;
};

void check_parse(const parse_case& c) {
    double v = 0;
    uint16_t s = 0;
    EXPECT_EQ(parse_number(c.text, &v, &s), c.result) << '"' << c.text << '"';
    if (c.result == 0) {
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_EQ(s, c.size) << c.text << std::hex << " size " << s;
    }
}

// Spaces are skipped even between digits, so "1 2" is 12. One sign mark is allowed, before or
// after the number, so "-12CR" fails. Eighteen digits are accepted and nineteen are not.
TEST(Numbers, ParseWithTheDefaultLocale) {
    format_state_guard g;
    parse_case cases[] = {
        {" $1,234.50", 0, 1234.5, 0x4082}, {"12CR", 0, -12, 0x4440},   {"12 cr", 0, -12, 0x4440},
        {"1 2", 0, 12, 0x4040},            {"-12", 0, -12, 0x4440},    {"12-", 0, -12, 0x4440},
        {"$-5", 0, -5, 0x4420},            {"+5", 0, 5, 0x4020},       {".5", 0, 0.5, 0x4001},
        {"12DR", 0, 12, 0x4040},           {"-1-", -1, 0, 0},          {"", -1, 0, 0},
        {"   ", -1, 0, 0},                 {"abc", -1, 0, 0},          {"1-2", -1, 0, 0},
        {"12CR5", -1, 0, 0},               {"-12CR", -1, 0, 0},        {"1.2.3", -1, 0, 0},
        {"1234567890123456789", -1, 0, 0}, {"123456789012345678", 0, 123456789012345678.0, 0x4000 | 18 << 5},
    };
    for (auto& c : cases) check_parse(c);
}

TEST(Numbers, ParseSignSenseAndLocalePoint) {
    format_state_guard g;
    // Swaps the meaning of the two suffixes: DR now makes the number negative and CR leaves it
    // positive.
    parse_debit_sense = true;
    check_parse({"12DR", 0, -12, 0x4440});
    check_parse({"12CR", 0, 12, 0x4040});
    parse_debit_sense = false;
    // The three characters are the currency sign, the decimal point and the thousands separator. A
    // lone point is still read as a decimal point, so "1.5" and "1,5" both give 1.5.
    locale_chars[0] = '#';
    locale_chars[1] = ',';
    locale_chars[2] = '.';
    parse_case cases[] = {
        {"1.234,5", 0, 1234.5, 0x4081}, {"1.5", 0, 1.5, 0x4021},  {"1,234.5", 0, 1234.5, 0x4081},
        {"1,5", 0, 1.5, 0x4021},        {"#12", 0, 12, 0x4040},   {"1,2,3", -1, 0, 0},
    };
    for (auto& c : cases) check_parse(c);
}

// 16-bit reads are signed, so FF FE is -2. Writes put the high byte first, and put_be16() keeps
// the low 16 bits: 0x12345 is stored as 23 45.
TEST(BigEndian, Access) {
    const unsigned char fe[] = {0xFF, 0xFE};
    EXPECT_EQ(get_be16(fe), -2);
    const unsigned char m[] = {0x80, 0x00};
    EXPECT_EQ(get_be16(m), -32768);
    unsigned char b[4];
    put_be32(b, 0x01020304);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(get_be32(b), 0x01020304);
    put_be16(b, 0x12345);
    EXPECT_EQ(b[0], 0x23);
    EXPECT_EQ(b[1], 0x45);
}

}  // namespace
