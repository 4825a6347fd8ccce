// Pictures: compiling, formatting through them, and the default forms of numbers and texts.
#include "foundation/picture.h"
#include "foundation/value.h"
#include "format_state_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// For a refused picture the result is -1 and the other fields are not compared.
struct compile_case {
    const char* source;
    int result;
    const char* code;
    uint16_t size;
    int width;
};

TEST(Picture, Compile) {
    // For numbers the size is 0x1000, plus 0x400 if signed, plus whole digits times 32, plus
    // decimals: "zz,zz9.99" has 5 and 2, giving 0x10A2. The first floating sign holds no digit, so
    // "---9" counts three digits in a width of 4. In dates mm is the month, after hours it is the
    // minutes.
    compile_case cases[] = {
        {"zz,zz9.99", 1, "zz,zz9.99", 0x10A2, 9},
        {"$$$9.99", 1, "$$$9.99", 0x1062, 7},
        {"$(3)9.99", 1, "$$$9.99", 0x1062, 7},
        {"---9", 1, "---9", 0x1460, 4},
        {"-9", 0, "-9", 0x1420, 2},
        {"9999-", 1, "9999-", 0x1480, 5},
        {"(999)", 1, "(999)", 0x1460, 5},
        {"999.99cr", 1, "999.99c", 0x1462, 8},
        {"9t99", 0, "9t99", 0x1022, 4},
        {"999.99", 0, "999.99", 0x1062, 6},
        {"9(3).9(2)", 0, "999.99", 0x1062, 6},
        {"999v99", 0, "999.99", 0x1062, 6},
        {"***9", 1, "***9", 0x1080, 4},
        {"dd/mm/yy", 1, "D/M/Y", 0x2080, 8},
        {"DD/MM/YYYY", 1, "D/M/y", 0x2080, 10},
        {"dd-mmm-yyyy", 1, "D-m-y", 0x2080, 11},
        {"hh:mm am", 1, "h:I P", 0x2100, 8},
        {"hh:mm:ss", 1, "H:I:S", 0x2100, 8},
        {"dd/mm/yy hh:mm", 1, "D/M/Y H:I", 0x2100, 14},
        {"mm/dd/yy", 1, "M/D/Y", 0x2080, 8},
        {"x(30)", 0, "", 30, 30},
        {"xxx", 0, "", 3, 3},
        {"x(1024)", 0, "", 1023, 1024},
        {"9(0)", -1, nullptr, 0, 0},
        {"9(3", -1, nullptr, 0, 0},
        {"9(a)", -1, nullptr, 0, 0},
        {"9.9.9", -1, nullptr, 0, 0},
        {"99dd", -1, nullptr, 0, 0},
        {"x(2000)", -1, nullptr, 0, 0},
        {"yyy", -1, nullptr, 0, 0},
        {"dd/dd", -1, nullptr, 0, 0},
        {"x99", -1, nullptr, 0, 0},
        {"9(19)", -1, nullptr, 0, 0},
        {"", -1, nullptr, 0, 0},
        {"c99", -1, nullptr, 0, 0},
        {"9(3)(", -1, nullptr, 0, 0},
        {"9(50)", -1, nullptr, 0, 0},
    };
    for (auto& c : cases) {
        // The compiled form is left in globals that the next compile replaces, so it has to be
        // checked before the loop goes on.
        int r = picture_compile(c.source);
        EXPECT_EQ(r, c.result) << c.source;
        if (r < 0 || c.result < 0) continue;
        EXPECT_STREQ(picture_code, c.code) << c.source;
        EXPECT_EQ(picture_size, c.size) << c.source << std::hex << " size " << picture_size;
        EXPECT_EQ(picture_width, c.width) << c.source;
    }
    // The flag follows the latest picture: dr sets it and cr clears it again.
    picture_compile("999dr");
    EXPECT_TRUE(debit_picture);
    picture_compile("999cr");
    EXPECT_FALSE(debit_picture);
}

// Compiles the picture, then formats with the globals that leaves behind. EXPECT is used because
// gtest's ASSERT macros cannot stand in a function that returns a value. The text is built from
// the returned length, not from a terminator.
std::string through(const char* picture, double value, uint16_t type = 'N') {
    EXPECT_GE(picture_compile(picture), 0) << picture;
    char out[128];
    int n = fmt_typed(out, &value, picture_size, picture_code, type);
    return std::string(out, n);
}

TEST(Picture, Format) {
    format_state_guard g;
    // A number too large for its picture is shown with an exponent if that fits, so 12345678 in
    // six places is "1.2E+7"; otherwise the width is filled with question marks. Without a sign
    // position the minus is dropped, and "t" blanks decimals that are zero: 1 is "1   " but 1.05
    // is "1.05".
    struct {
        const char* picture;
        double value;
        const char* shown;
    } cases[] = {
        {"zz,zz9.99", 1234.5, " 1,234.50"}, {"zz,zz9.99", 0, "     0.00"}, {"zz,zz9.99", 12, "    12.00"},
        {"$$$9.99", 5.25, "  $5.25"},       {"$$$9.99", 125, "$125.00"},    {"$$$9.99", 25, " $25.00"},
        {"---9", -5, "  -5"},               {"---9", 5, "   5"},           {"---9", -123, "-123"},
        {"9999-", -12, "0012-"},            {"9999-", 12, "0012 "},        {"(999)", -12, "(012)"},
        {"(999)", 12, " 012 "},             {"999.99cr", -1.5, "001.50CR"}, {"999.99cr", 1.5, "001.50  "},
        {"999dr", -3, "003DR"},             {"9t99", 1.5, "1.50"},         {"9t99", 1, "1   "},
        {"9t99", 1.05, "1.05"},             {"zzz.zz", 0, "      "},       {"zzz.zz", 0.5, "   .50"},
        {"***9", 5, "***5"},                {"**,**9", 12345, "12,345"},   {"999", 1234, "???"},
        {"9(6)", 12345678, "1.2E+7"},       {"-9(5)", -12345678, " -1E+7"}, {"999", -5, "005"},
        {"zz9b%", 50, " 50 %"},             {"99/99", 1234, "12/34"},
    };
    for (auto& c : cases) EXPECT_EQ(through(c.picture, c.value), c.shown) << c.picture << " " << c.value;
}

TEST(Picture, LocaleCharactersAndOneShotFlags) {
    format_state_guard g;
    // Pictures are still written with "$", "," and "."; the locale characters appear in the output
    // alone.
    locale_chars[0] = '#';
    locale_chars[1] = ',';
    locale_chars[2] = '.';
    EXPECT_EQ(through("zz,zz9.99", 1234.5), " 1.234,50");
    EXPECT_EQ(through("$$$9.99", 5.25), "  #5,25");

    // The flag spoils one result, filling the nine places with question marks, and is cleared by
    // that use, so the same call then works again.
    fmt_invalid_once = true;
    EXPECT_EQ(through("zz,zz9.99", 1234.5), "?????????");
    EXPECT_FALSE(fmt_invalid_once);
    EXPECT_EQ(through("zz,zz9.99", 1234.5), " 1.234,50");

    // In strict mode a negative number in an unsigned picture is shown as invalid instead of
    // losing its sign. A picture with a sign position is not affected.
    strict_numbers = true;
    EXPECT_EQ(through("999", -5), "???");
    EXPECT_EQ(through("-999", -5), "-005");
}

std::string by_type(double value, uint16_t size, uint16_t type = 'N') {
    char out[128];
    int n = fmt_by_type(out, &value, size, type, 0);
    return std::string(out, n);
}

// Without a picture the width comes from the size: four digits, a point, two decimals and a sign
// make 8 columns. Type '1' adds a currency sign next to the number.
TEST(Picture, DefaultNumberForms) {
    format_state_guard g;
    const uint16_t B = FLD_BINARY;
    // The exponent form uses the precision that fits: 12345678901 is " 1E+10" in six columns and
    // "1.23E+10" in eight. Three columns cannot hold "1E+3", so 1234 becomes question marks, as
    // does a negative number in an unsigned field.
    struct {
        double value;
        uint16_t size;
        uint16_t type;
        const char* shown;
    } cases[] = {
        {12.5, fld_number_size(B, 4, 2, true), 'N', "   12.50"},
        {-12.5, fld_number_size(B, 4, 2, true), 'N', "  -12.50"},
        {12.5, fld_number_size(B, 4, 2, false), '1', "  $12.50"},
        {-12.5, fld_number_size(B, 4, 2, true), '1', "  -$12.50"},
        {0.5, fld_number_size(B, 0, 2, false), 'N', ".50"},
        {0, fld_number_size(B, 3, 0, false), 'N', "  0"},
        {-5, fld_number_size(B, 3, 0, false), 'N', "???"},
        {123456789, fld_number_size(B, 6, 0, false), 'N', "1.2E+8"},
        {-123456789, fld_number_size(B, 6, 0, true), 'N', "-1.2E+8"},
        {12345678901.0, fld_number_size(B, 6, 0, false), 'N', " 1E+10"},
        {12345678901.0, fld_number_size(B, 8, 0, false), 'N', "1.23E+10"},
        {99999, fld_number_size(B, 4, 0, false), 'N', "1E+5"},
        {1234, fld_number_size(B, 3, 0, false), 'N', "???"},
        {2.345, fld_number_size(B, 1, 2, false), 'N', "2.35"},
    };
    for (auto& c : cases) EXPECT_EQ(by_type(c.value, c.size, c.type), c.shown) << c.value;
}

TEST(Picture, DefaultFormPointOnceAndTexts) {
    format_state_guard g;
    locale_chars[1] = ',';
    const uint16_t s = fld_number_size(FLD_ZONED, 2, 1, false);
    // For one number the point is "." whatever the locale says; the second call shows the comma
    // again.
    fmt_point_once = true;
    EXPECT_EQ(by_type(1.5, s), " 1.5");
    EXPECT_FALSE(fmt_point_once);
    EXPECT_EQ(by_type(1.5, s), " 1,5");

    char out[16];
    const char text[] = {'A', 'B', '\0', '\x01'};
    // For texts the last argument is the length of the source. Its four bytes are padded to six
    // columns, with the zero byte shown as a blank and the control character as "?". A longer
    // source is cut, as the next case shows.
    ASSERT_EQ(fmt_by_type(out, text, 6, 'A', 4), 6);
    EXPECT_EQ(std::string(out, 6), "AB ?  ");
    ASSERT_EQ(fmt_by_type(out, "ABCDEFGH", 3, 'S', 8), 3);
    EXPECT_EQ(std::string(out, 3), "ABC");

    // The last byte holds both the digit 2 and the minus sign. The result is 4 characters long,
    // one more than the digits, to leave room for the sign.
    const unsigned char zoned[] = {'0', '1', 0xF2};
    ASSERT_EQ(fmt_field(out, zoned, fld_number_size(FLD_ZONED, 3, 0, true), 'N'), 4);
    EXPECT_EQ(std::string(out, 4), " -12");
    ASSERT_EQ(fmt_field(out, "XY", 2, 'A'), 2);
    EXPECT_EQ(std::string(out, 2), "XY");
}

}  // namespace
