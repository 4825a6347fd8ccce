// Records converted to and from E lines (separated values) and P lines (quoted values).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/desc.h"
#include "files/desc_base.h"
#include "format/bigendian.h"
#include "foundation/locale.h"
#include "records/delim.h"
#include "tests/support/support.h"

namespace {

// Makes a layout the current object for the life of the value.
struct current_object {
    // Kept as a member because offset() reads rec_offset from the same elements that make_obj_desc
    // was handed.
    std::vector<dict_layout_field> fields;
    unsigned char* image;
    const unsigned char* saved;
    // Builds a descriptor for one object, stores the separator byte in it and then points
    // op_table_base, data_base and cur_obj_desc at it. Only op_table_base is remembered. The
    // destructor sets the other two to null, so when values are nested, an outer one is no longer
    // current after the inner one ends.
    current_object(std::vector<dict_layout_field> f, char sep) : fields(std::move(f)) {
        reset_hooks();
        dict_layout_obj obj{"obj", 'E', ' ', 0};
        image = make_obj_desc(nullptr, &obj, fields.data(), int(fields.size()), nullptr, 0);
        image[OBJ_SEPARATOR] = static_cast<unsigned char>(sep);
        saved = op_table_base;
        op_table_base = data_base = image;
        cur_obj_desc = image;
    }
    ~current_object() {
        op_table_base = saved;
        data_base = nullptr;
        cur_obj_desc = nullptr;
        // The image belongs to this value and goes last, once no global points into it.
        free(image);
    }
    int reclen() const { return get_be16(image + OBJ_RECLEN); }
    int offset(int i) const { return fields[size_t(i)].rec_offset; }
};

// Both rec_to_delim and rec_to_quoted leave their line in key_image and return its length, which
// is the n to pass here before another call overwrites the buffer.
std::string line_of(int n) { return std::string(reinterpret_cast<const char*>(key_image), size_t(n)); }

const uint16_t TEXT4 = 4;
// The stored integer is the value times 100, so 123450 reads as 1234.50 and -5 as -0.05.
const uint16_t NUM_2DEC = 0x2000 | 0x0400 | (6 << 5) | 2;  // 4-byte signed binary, 2 decimals

TEST(Delim, SeparatedValuesIntoTheRecord) {
    struct {
        const char* what;
        char sep;
        const char* line;
        std::vector<std::string> values;
    } cases[] = {
        {"a run of blank separators counts as one", ' ', "A   B", {"A   ", "B   ", "    ", "    "}},
        {"a run of tabs counts as one", '\t', "A\t\tB\tC", {"A   ", "B   ", "C   ", "    "}},
        {"other separators give empty values", ',', "A,,,B", {"A   ", "    ", "    ", "B   "}},
        {"missing values at the end are empty", '|', "xy", {"xy  ", "    ", "    ", "    "}},
        {"long values are cut to the field", '|', "abcdefg|h", {"abcd", "h   ", "    ", "    "}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Field b occurs three times, so the record is four slots of 4 bytes: a at 0 and b at 4, 8
        // and 12. Each row lists its expected values in that order.
        current_object obj({{"a", TEXT4, 'A', 1, 0, 0}, {"b", TEXT4, 'A', 3, 0, 0}}, c.sep);
        // The '#' filler makes a slot that the conversion leaves untouched differ from the blanks
        // expected for an empty value.
        std::vector<char> rec(size_t(obj.reclen()), '#');
        std::string line = c.line;
        delim_to_rec(reinterpret_cast<unsigned char*>(rec.data()), line.data(), int(line.size()));
        std::vector<std::string> got;
        for (int i = 0; i < 4; i++) got.emplace_back(rec.data() + 4 * i, 4);
        EXPECT_EQ(got, c.values);
    }
}

TEST(Delim, SeparatedLineOfARecord) {
    // The fields take 6, 4 and 5 bytes, which puts amount at offset 6 and note at offset 10 of the
    // 15-byte record.
    current_object obj({{"name", 6, 'A', 1, 0, 0}, {"amount", NUM_2DEC, 'N', 1, 0, 0}, {"note", 5, 'S', 1, 0, 0}}, ';');
    unsigned char rec[15];
    memcpy(rec, "Bolt  ", 6);
    put_be32(rec + 6, 123450);
    memcpy(rec + 10, "ab\0\0\0", 5);
    // Numbers keep '.' whatever the locale's decimal point.
    char saved = locale_chars[1];
    // Only the conversion runs under the changed decimal point. It is put back before the checks,
    // so later tests do not inherit it.
    locale_chars[1] = ',';
    int n = rec_to_delim(rec);
    locale_chars[1] = saved;
    // The blanks that pad name are dropped, and so are the NULs after "ab" in note.
    EXPECT_EQ(line_of(n), "Bolt;1234.50;ab");
    EXPECT_EQ(key_image[n], 0);
    // An empty last value leaves its separator, the one after it goes.
    memset(rec + 10, 0, 5);
    put_be32(rec + 6, -5);
    n = rec_to_delim(rec);
    EXPECT_EQ(line_of(n), "Bolt;-0.05;");
}

TEST(Delim, QuotedValuesIntoTheRecord) {
    struct {
        const char* what;
        std::string line;
        std::vector<std::string> values;
    } cases[] = {
        {"doubled quotes stand for one", "\"a\"\"b\",'it''s'", {"a\"b   ", "it's  "}},
        {"a quote followed by other text is part of the value", "\"ab\"c\",x", {"ab\"c  ", "x     "}},
        {"unquoted values run to the comma", "plain,  sp ", {"plain ", "  sp  "}},
        {"a comma inside quotes", "\"a,b\",c", {"a,b   ", "c     "}},
        {"a missing value is empty", "\"only\"", {"only  ", "      "}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        current_object obj({{"a", 6, 'A', 1, 0, 0}, {"b", 6, 'A', 1, 0, 0}}, ',');
        // Left unset on purpose of the check: both fields are compared over their full 6 bytes, so
        // even a missing value has to be written out as blanks.
        char rec[12];
        quoted_to_rec(reinterpret_cast<unsigned char*>(rec), c.line.data(), int(c.line.size()));
        EXPECT_EQ(std::string(rec, 6), c.values[0]);
        EXPECT_EQ(std::string(rec + 6, 6), c.values[1]);
    }
}

TEST(Delim, QuotedLineOfARecordRoundTrips) {
    // The fields take 8, 4 and 4 bytes, so amount starts at offset 8 and b at offset 12.
    current_object obj({{"a", 8, 'A', 1, 0, 0}, {"amount", NUM_2DEC, 'N', 1, 0, 0}, {"b", 4, 'A', 1, 0, 0}}, ',');
    unsigned char rec[16];
    memcpy(rec, "say \"x\" ", 8);
    put_be32(rec + 8, 700);
    memcpy(rec + 12, "z\0  ", 4);  // trailing NULs and blanks go
    int n = rec_to_quoted(rec);
    std::string line = line_of(n);
    // Text is quoted and its inner quotes are doubled, while the number stands bare. The blank
    // that ends field a is dropped before the closing quote.
    EXPECT_EQ(line, "\"say \"\"x\"\"\",7.00,\"z\"");
    unsigned char back[16];
    quoted_to_rec(back, line.data(), int(line.size()));
    // The first 12 bytes must come back exactly, because the dropped blank is padded in again.
    // Field b is compared apart: its NULs were dropped from the line and return as blanks.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 12), std::string(reinterpret_cast<char*>(rec), 12));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back) + 12, 4), "z   ");
}

TEST(Delim, ValuesConvertedByTypeLetter) {
    // A number that does not parse and an invalid date are stored as 0.
    current_object obj({{"n", NUM_2DEC, 'N', 1, 0, 0}, {"d", 0x2000 | (4 << 5), 'D', 1, 0, 0}}, ',');
    unsigned char rec[6];
    // A non-zero filler, so that a zero found afterwards must have been stored by the conversion.
    memset(rec, 0x55, sizeof rec);
    std::string line = "12x,99/99/9999";
    delim_to_rec(rec, line.data(), int(line.size()));
    EXPECT_EQ(get_be32(rec), 0);
    EXPECT_EQ(get_be16(rec + 4), 0);
    // One decimal is given where the field has two, so -12.5 must be scaled to -1250 and not
    // stored as -125.
    line = "-12.5,";
    delim_to_rec(rec, line.data(), int(line.size()));
    EXPECT_EQ(get_be32(rec), -1250);
}

TEST(Delim, LongValuesAndLongLines) {
    // Only the first 1,024 characters of a P value are kept; the next value is still read.
    current_object obj({{"big", 1100, 'A', 1, 0, 0}, {"next", 4, 'A', 1, 0, 0}}, ',');
    // The 1100-byte field receives 1024 characters and 76 blanks. Finding "tail" at offset 1100
    // shows that the 476 surplus characters were skipped and not taken for the next value.
    std::string line = "\"" + std::string(1500, 'v') + "\",tail";
    std::vector<char> rec(1104, '#');
    quoted_to_rec(reinterpret_cast<unsigned char*>(rec.data()), line.data(), int(line.size()));
    EXPECT_EQ(std::string(rec.data(), 1024), std::string(1024, 'v'));
    EXPECT_EQ(std::string(rec.data() + 1024, 76), std::string(76, ' '));
    EXPECT_EQ(std::string(rec.data() + 1100, 4), "tail");

    // An E value longer than a text holds on the expression stack (2047 characters) is cut to
    // its field like any other.
    for (int field : {4, 2000}) {
        SCOPED_TRACE(field);
        // Takes over as the current object for one round of the loop. The outer obj is not used
        // again after this.
        current_object sep({{"wide", uint16_t(field), 'A', 1, 0, 0}, {"next", 4, 'A', 1, 0, 0}}, ';');
        std::string e_line = std::string(3000, 'v') + ";tail";
        std::vector<char> out(size_t(field) + 4, '#');
        delim_to_rec(reinterpret_cast<unsigned char*>(out.data()), e_line.data(), int(e_line.size()));
        EXPECT_EQ(std::string(out.data(), size_t(field)), std::string(size_t(field), 'v'));
        EXPECT_EQ(std::string(out.data() + field, 4), "tail");
    }

    // A record whose line would not fit in the buffer is cut, never written beyond it.
    current_object wide({{"q", 2000, 'A', 3, 0, 0}}, ',');
    // Three elements of 2000 quotes each. Doubling them would need 12000 characters, and even the
    // undoubled separated line would need 6000, so both conversions have to cut.
    std::vector<unsigned char> r(6000, '"');
    int n = rec_to_quoted(r.data());
    // The length stays below 4096, which leaves room for the closing NUL at key_image[n].
    EXPECT_LT(n, 4096);
    EXPECT_EQ(key_image[n], 0);
    n = rec_to_delim(r.data());
    EXPECT_LT(n, 4096);
}

}  // namespace
