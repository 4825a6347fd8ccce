// Stored forms of numbers to and from double.
#include "foundation/value.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

constexpr uint16_t B = FLD_BINARY, Z = FLD_ZONED, F = FLD_FLOAT, P = FLD_DECIMAL;
// Builds the 16-bit size word from the kind, the digits before and after the decimal point, and
// the sign.
uint16_t sz(uint16_t kind, int ints, int decs, bool sgn) { return fld_number_size(kind, ints, decs, sgn); }

bytes store(double v, uint16_t size) {
    // The 0xAA filling makes a byte that the conversion leaves unwritten show up in the
    // comparison.
    bytes out(fld_size_bytes(size), 0xAA);
    double_to_fld(&v, size, out.data());
    return out;
}

double load(const bytes& b, uint16_t size) {
    // A conversion that leaves its output untouched shows up as -999.
    double v = -999;
    fld_to_double(b.data(), size, &v);
    return v;
}

// read_back is separate from value because storing can lose digits, the sign or high bytes: 70000
// in 2 bytes is 0x11170, keeps 0x1170 and reads back as 4464.
struct store_case {
    const char* what;
    uint16_t size;
    double value;
    bytes stored;
    double read_back;
};

// gtest finds this through the namespace of store_case and prints the description in place of the
// raw bytes of the struct.
void PrintTo(const store_case& c, std::ostream* os) { *os << '"' << c.what << '"'; }

// "2 bytes signed -2" -> "2_bytes_signed_minus2"
std::string case_name(const ::testing::TestParamInfo<store_case>& i) {
    std::string n;
    for (const char* p = i.param.what; *p; ++p) {
        // std::isalnum is undefined for negative values, which a plain char may hold.
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c))
            n += *p;
        else if (*p == '-')
            n += "minus";
        else if (*p == '.')
            n += "_point_";
        else if (!n.empty() && n.back() != '_')
            n += '_';
    }
    // Test names may hold only letters, digits and underscores and must be unique within a suite,
    // so the index is added: "-123.45" at index 1 becomes "minus123_point_45_1".
    return n + "_" + std::to_string(i.index);
}

class StoreAndLoad : public ::testing::TestWithParam<store_case> {};

// The load starts from the expected bytes, not from those just stored, so an error in storing and
// a matching one in loading cannot cancel out.
TEST_P(StoreAndLoad, BytesAndValueBack) {
    const store_case& c = GetParam();
    EXPECT_EQ(store(c.value, c.size), c.stored) << c.what;
    EXPECT_DOUBLE_EQ(load(c.stored, c.size), c.read_back) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Binary, StoreAndLoad,
    ::testing::Values(
        store_case{"2 bytes signed -2", sz(B, 4, 0, true), -2, {0xFF, 0xFE}, -2},
        store_case{"2 bytes unsigned 65535", sz(B, 4, 0, false), 65535, {0xFF, 0xFF}, 65535},
        store_case{"2 bytes keeps low bytes of 70000", sz(B, 4, 0, false), 70000, {0x11, 0x70}, 4464},
        store_case{"2.345 with 2 decimals rounds up", sz(B, 2, 2, false), 2.345, {0x00, 0xEB}, 2.35},
        store_case{"2.3449 with 2 decimals", sz(B, 2, 2, false), 2.3449, {0x00, 0xEA}, 2.34},
        store_case{"unsigned stores the magnitude", sz(B, 4, 0, false), -5, {0x00, 0x05}, 5},
        store_case{"below one half is zero", sz(B, 4, 0, true), 0.4, {0x00, 0x00}, 0},
        store_case{"4 bytes signed", sz(B, 8, 0, true), -123456, {0xFF, 0xFE, 0x1D, 0xC0}, -123456},
        store_case{"4 bytes unsigned", sz(B, 8, 0, false), 4000000000.0, {0xEE, 0x6B, 0x28, 0x00}, 4000000000.0},
        store_case{"6 bytes signed", sz(B, 13, 0, true), -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
        store_case{"6 bytes unsigned top bit", sz(B, 13, 0, false), 140737488355328.0,
                   {0x80, 0, 0, 0, 0, 0}, 140737488355328.0},
        store_case{"8 bytes with decimals", sz(B, 16, 2, true), -1.5,
                   {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x6A}, -1.5},
        store_case{"8 bytes unsigned still reads signed", sz(B, 18, 0, false), 18446744073709551615.0 - 4096,
                   {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x00}, -4096},
        store_case{"2^64 and beyond store zero", sz(B, 18, 0, false), 2e19, {0, 0, 0, 0, 0, 0, 0, 0}, 0}),
    case_name);

// Zoned fields hold one ASCII digit per byte, without the decimal point: 123.456 with 2 decimals
// is "12346". A negative value in a signed field marks the last digit, so the '2' (0x32) of -12
// becomes 0xF2.
INSTANTIATE_TEST_SUITE_P(
    Zoned, StoreAndLoad,
    ::testing::Values(
        store_case{"signed negative marks the last digit", sz(Z, 3, 0, true), -12, {'0', '1', 0xF2}, -12},
        store_case{"unsigned stores the magnitude", sz(Z, 3, 0, false), -5, {'0', '0', '5'}, 5},
        store_case{"decimals are rounded", sz(Z, 3, 2, false), 123.456, {'1', '2', '3', '4', '6'}, 123.46},
        store_case{"digits that do not fit drop from the left", sz(Z, 3, 0, false), 12345, {'3', '4', '5'}, 345},
        store_case{"zero", sz(Z, 4, 0, true), 0, {'0', '0', '0', '0'}, 0}),
    case_name);

// The first byte is 0xC0 plus the number of digit pairs before the decimal point, and each further
// byte holds one pair: 123.45 is 1, 23 and 45 with two pairs before the point, hence 0xC2. A
// negative value inverts the first byte, 0xC2 to 0x3D, and takes each pair from 99, giving 98, 76,
// 54. Zero is 0xC0 and zero pairs, also when a value has too many integer digits or rounds to
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Decimal, StoreAndLoad,
    ::testing::Values(
        store_case{"123.45", sz(P, 3, 2, true), 123.45, {0xC2, 1, 23, 45}, 123.45},
        store_case{"-123.45", sz(P, 3, 2, true), -123.45, {0x3D, 98, 76, 54}, -123.45},
        store_case{"unsigned stores the magnitude", sz(P, 3, 2, false), -123.45, {0xC2, 1, 23, 45}, 123.45},
        store_case{"a fraction only", sz(P, 0, 2, false), 0.05, {0xC0, 5}, 0.05},
        store_case{"integer digits may take the fraction bytes", sz(P, 3, 2, true), 12345, {0xC3, 1, 23, 45}, 12345},
        store_case{"too many integer digits store zero", sz(P, 3, 2, true), 1234567, {0xC0, 0, 0, 0}, 0},
        store_case{"zero", sz(P, 3, 2, true), 0, {0xC0, 0, 0, 0}, 0},
        store_case{"rounding carries into a new digit pair", sz(P, 2, 2, true), 99.999, {0xC2, 1, 0}, 100},
        store_case{"a carry beyond the field stores zero", sz(P, 2, 0, true), 99.6, {0xC0, 0}, 0},
        store_case{"a negative value rounding to zero is zero", sz(P, 3, 2, true), -1e-7, {0xC0, 0, 0, 0}, 0}),
    case_name);

// A leading minus counts only in a signed field. The marks 0xF2 and 0x45 differ in their high
// half, and the digit, 2 or 5, is read from the low half.
TEST(StoredValues, ZonedReadsLeadingMinusBlanksAndIgnoresMarksWhenUnsigned) {
    struct {
        bytes stored;
        uint16_t size;
        double value;
    } cases[] = {
        {{'-', '1', '2'}, sz(Z, 3, 0, true), -12},
        {{' ', '1', '2'}, sz(Z, 3, 0, true), 12},
        {{'0', '1', 0xF2}, sz(Z, 3, 0, false), 12},
        {{'-', '1', '2'}, sz(Z, 3, 0, false), 12},
        {{'1', '2', 0x45}, sz(Z, 2, 1, true), -12.5},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(load(c.stored, c.size), c.value);
}

// A stored zero begins with 0xC0, so storage that was only cleared is a second form that must read
// as zero too.
TEST(StoredValues, ZeroedDecimalStorageReadsAsZero) {
    EXPECT_EQ(load({0, 0, 0, 0}, sz(P, 3, 2, true)), 0);
}

TEST(StoredValues, FloatKeepsTheProcessorOrder) {
    float f = 0;
    // 3 + 3 digits make a 4-byte float, while 7 + 3 below need 8 bytes.
    bytes b4 = store(0.1, sz(F, 3, 3, true));
    ASSERT_EQ(b4.size(), 4u);
    std::memcpy(&f, b4.data(), 4);
    EXPECT_EQ(f, 0.1f);
    // Loading widens the float exactly, so the result is double(0.1f) and not 0.1.
    EXPECT_DOUBLE_EQ(load(b4, sz(F, 3, 3, true)), double(0.1f));

    bytes b8 = store(0.1, sz(F, 7, 3, true));
    ASSERT_EQ(b8.size(), 8u);
    double d = 0;
    std::memcpy(&d, b8.data(), 8);
    EXPECT_EQ(d, 0.1);
    // An unaligned source is read too.
    unsigned char buf[9];
    std::memcpy(buf + 1, b8.data(), 8);
    double v;
    fld_to_double(buf + 1, sz(F, 7, 3, true), &v);
    EXPECT_EQ(v, 0.1);
}

TEST(StoredValues, NativeFormsUseHostOrder) {
    const uint16_t s = sz(B, 6, 2, true);  // 4 bytes
    double v = -1234.56, back = 0;
    int32_t host = 0;
    double_to_native(&v, s, &host);
    // With 2 decimals -1234.56 is held as the integer -123456, in an ordinary int32_t of the host.
    EXPECT_EQ(host, -123456);
    native_to_double(&host, s, &back);
    EXPECT_DOUBLE_EQ(back, -1234.56);
    int16_t h16 = 300;
    native_to_double(&h16, sz(B, 4, 0, true), &back);
    EXPECT_EQ(back, 300);
    // num_pack / num_unpack are the stored forms.
    unsigned char be[4];
    num_pack(&v, s, be);
    // -123456 is FF FE 1D C0 with the high byte first; in the native form of a little-endian host
    // the first byte would be C0.
    EXPECT_EQ(be[0], 0xFF);
    num_unpack(be, s, &back);
    EXPECT_DOUBLE_EQ(back, -1234.56);
}

// Zoned takes a byte per digit, and float 4 bytes up to 6 digits, then 8. Decimal takes one byte
// plus one per started pair on each side of the point: 4 and 1 digits need 1 + 2 + 1 = 4. A plain
// size such as 30 is its own length.
TEST(StoredValues, ByteLengths) {
    struct {
        uint16_t size;
        int length;
    } cases[] = {
        {sz(B, 4, 0, false), 2}, {sz(B, 3, 2, false), 4}, {sz(B, 8, 0, true), 4}, {sz(B, 9, 0, true), 6},
        {sz(B, 10, 3, true), 6}, {sz(B, 14, 0, true), 8}, {sz(Z, 5, 2, true), 7},  {sz(F, 4, 2, true), 4},
        {sz(F, 5, 2, true), 8},  {sz(P, 3, 2, true), 4},  {sz(P, 4, 1, true), 4},  {sz(P, 0, 0, false), 1},
        {30, 30},                {0, 0},
    };
    for (auto& c : cases) EXPECT_EQ(fld_size_bytes(c.size), c.length) << std::hex << c.size;
}

// Numbers go to all nines for their type, and binary fills the digits its bytes are meant for: 2
// declared digits take 2 bytes and so reach 9999, not 99. Types D, T and J go to the largest
// unsigned value of their bytes instead. The lowest value is the negative of the highest when
// signed, otherwise 0.
TEST(StoredValues, HighestAndLowestValues) {
    struct {
        uint16_t size;
        uint16_t type;
        double high, low;
    } cases[] = {
        {sz(B, 2, 0, false), 'N', 9999, 0},
        {sz(B, 2, 0, true), 'N', 9999, -9999},
        {sz(Z, 5, 2, true), 'N', 99999.99, -99999.99},
        {sz(P, 3, 1, false), 'N', 999.9, 0},
        {0x2080, 'D', 65535, 0},
        {0x2100, 'T', 4294967295.0, 0},
        {0x2100, 'J', 4294967295.0, 0},
    };
    for (auto& c : cases) {
        unsigned char buf[8];
        double v;
        fld_high_value(buf, c.size, c.type);
        fld_to_double(buf, c.size, &v);
        EXPECT_DOUBLE_EQ(v, c.high) << std::hex << c.size;
        fld_low_value(buf, c.size, c.type);
        fld_to_double(buf, c.size, &v);
        EXPECT_DOUBLE_EQ(v, c.low) << std::hex << c.size;
    }
    unsigned char text[3];
    fld_high_value(text, 3, 'A');
    EXPECT_EQ(bytes(text, text + 3), (bytes{0xFF, 0xFF, 0xFF}));
    fld_low_value(text, 3, 'A');
    EXPECT_EQ(bytes(text, text + 3), (bytes{0, 0, 0}));
    // 18 digits at most.
    unsigned char wide[8];
    double v;
    fld_high_value(wide, sz(B, 25, 0, true), 'N');
    fld_to_double(wide, sz(B, 25, 0, true), &v);
    // Doubles just below 1e18 lie 128 apart, so eighteen nines cannot be held exactly; hence the
    // tolerance.
    EXPECT_NEAR(v, 1e18, 1e3);
}

}  // namespace
