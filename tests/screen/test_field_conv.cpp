// Key comparison, collation, field conversion and field blanking.
#include "screen/collate.h"
#include "screen/field_conv.h"
#include "foundation/expr_stack.h"
#include "foundation/value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// The strings are split bytewise: case matters, and bytes above 0x7F rank above ASCII.
TEST(Collate, KeysAndTextsCompareAsBytes) {
    EXPECT_LT(key_cmp("AB", "Ab", 2, 2), 0);
    // The result is the difference of the first unequal bytes, here 0x42 - 0x62 = -32, not just a
    // sign.
    EXPECT_EQ(key_cmp("AB", "Ab", 2, 2), 0x42 - 0x62);
    // The third bytes differ, yet the result is 0, so with this size only the first two bytes
    // count.
    EXPECT_EQ(key_cmp("ABx", "ABy", 2, 0x2080), 0);
    EXPECT_GT(key_cmp("\xFF", "\x01", 1, 1), 0);
    // Trailing blanks do not make the longer text greater.
    EXPECT_EQ(str_collate_cmp("ABC", "ABC  ", 3, 5), 0);
    EXPECT_EQ(collate_switch, 0);
    EXPECT_EQ(str_collate_cmp("ABC", "ABC  ", -1, -1), 0);
    EXPECT_LT(str_collate_cmp("ABC", "ABD", -1, -1), 0);
    EXPECT_GT(chr_collate_cmp('\xE9', 'e'), 0);
    EXPECT_EQ(chr_collate_cmp('a', 'a'), 0);
    char text[] = "Zebra";
    str_collate_key(text, 0);
    EXPECT_STREQ(text, "Zebra");
    collate_off();
    EXPECT_EQ(collate_switch, 0);
}

// Signs and decimals are the subtle part: 0xFF85 is -123, with two decimals -1.23. One decimal
// remains, giving the digits 0, 1, 2 with the minus carried in the last byte, 0xF2.
TEST(FieldConvert, ThroughTheExpressionStack) {
    struct {
        const char* what;
        bytes source;
        uint16_t source_size, source_type;
        uint16_t destination_size, destination_type;
        bytes destination;
    } cases[] = {
        {"zoned to 4-byte binary", {'0', '0', '1', '2', '3'}, fld_number_size(FLD_ZONED, 5, 0, false), 'N',
         fld_number_size(FLD_BINARY, 8, 0, false), 'N', {0, 0, 0, 123}},
        {"binary with decimals to zoned", {0xFF, 0x85}, fld_number_size(FLD_BINARY, 2, 2, true), 'N',
         fld_number_size(FLD_ZONED, 2, 1, true), 'N', {'0', '1', 0xF2}},
        {"binary to base-100", {0x30, 0x39}, fld_number_size(FLD_BINARY, 4, 0, false), 'N',
         fld_number_size(FLD_DECIMAL, 5, 0, false), 'N', {0xC3, 1, 23, 45}},
        {"text padded with blanks", {'A', 'B'}, 2, 'A', 4, 'A', {'A', 'B', ' ', ' '}},
        {"text into an S field", {'A', 'B', ' '}, 3, 'A', 4, 'S', {'A', 'B', 0, 0}},
        {"text cut to the destination", {'A', 'B', 'C'}, 3, 'A', 2, 'A', {'A', 'B'}},
    };
    for (auto& c : cases) {
        expr_stack.top = 5;  // whatever was on the stack is dropped
        // No expected result contains 0xAA, so a byte left unwritten fails the comparison.
        bytes out(c.destination.size(), 0xAA);
        fld_convert(c.source.data(), c.source_size, c.source_type, out.data(), c.destination_size,
                    c.destination_type);
        EXPECT_EQ(out, c.destination) << c.what;
        // Starting from 5, a top of -1 shows that neither the old entries nor the converted value
        // stay behind.
        EXPECT_EQ(expr_stack.top, -1) << c.what;
    }
}

TEST(FieldBlank, ByTypeLetter) {
    struct {
        const char* what;
        uint16_t size, type;
        int occurs;
        // A result of 0 is no failure: the binary and date cases return it and are still blanked.
        int result;
        bytes expected;
    } cases[] = {
        {"zoned, 3 occurrences", fld_number_size(FLD_ZONED, 5, 0, false), 'Z', 3, 1, bytes(15, '0')},
        {"binary", fld_number_size(FLD_BINARY, 8, 0, true), 'N', 1, 0, bytes(4, 0)},
        {"text", 3, 'A', 2, 1, bytes(6, ' ')},
        {"occurs 0 clears one", 3, 'A', 0, 1, bytes(3, ' ')},
        {"date", 0x2080, 'D', -1, 0, bytes(2, 0)},
        {"float", fld_number_size(FLD_FLOAT, 8, 2, true), 'F', 2, 1, bytes(16, 0)},
    };
    for (auto& c : cases) {
        // One byte more than expected serves as a guard behind the last occurrence.
        bytes buf(c.expected.size() + 1, 0xAA);
        EXPECT_EQ(fld_blank(buf.data(), c.size, c.type, c.occurs), c.result) << c.what;
        EXPECT_EQ(bytes(buf.begin(), buf.end() - 1), c.expected) << c.what;
        EXPECT_EQ(buf.back(), 0xAA) << c.what;  // nothing beyond the occurrences
    }
    unsigned char f4[4];
    fld_blank(f4, fld_number_size(FLD_FLOAT, 3, 2, true), 'F', 1);
    // Starting from 1 makes the zero below come from the conversion, not from the initial value.
    double v = 1;
    fld_to_double(f4, fld_number_size(FLD_FLOAT, 3, 2, true), &v);
    EXPECT_EQ(v, 0);
}

}  // namespace
