// Number fields to VARNUM and back: known values with the bytes they go out as, and a sweep of
// values whose VARNUM must be the field's value rounded half away from zero to the field's
// decimals and cut to the column's precision, over zero, signs, rounding, 15 to 18 digits and
// values beyond a column's precision or the database's range.
#include "files/ora_types.h"
#include "foundation/expr_stack.h"
#include "foundation/value.h"
#include "platform/db/varnum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<int>;

struct number_shape {
    uint16_t kind;
    int integers, decimals;
};

// The VARNUM column of a signed number field of a shape.
ora_bind_desc varnum_column(const number_shape& sh, uint16_t& size) {
    size = fld_number_size(sh.kind, sh.integers, sh.decimals, true);
    ora_bind_desc bind{};
    int off = 0;
    ora_col_type(&bind, &off, size, 'N', true);
    return bind;
}

// The field a decimal text gives.
void field_of(const std::string& decimal, uint16_t size, unsigned char* field) {
    double d = std::strtod(decimal.c_str(), nullptr);
    double_to_fld(&d, size, field);
}

// Digits after the point and significant digits of a plain decimal text.
void digit_counts(const std::string& t, int& decimals, int& significant) {
    size_t point = t.find('.');
    decimals = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
    std::string digits;
    for (char c : t)
        if (c >= '0' && c <= '9') digits += c;
    size_t first = digits.find_first_not_of('0');
    size_t last = digits.find_last_not_of('0');
    significant = first == std::string::npos ? 0 : static_cast<int>(last - first + 1);
}

// The plain decimal text of m x 10^-scale (a negative scale adds zeros; zero stays "0").
std::string scaled_text(uint64_t m, int scale) {
    std::string digits = std::to_string(m);
    if (scale < 0 && m) digits += std::string(-scale, '0');
    if (scale > 0) {
        if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale - digits.size() + 1, '0');
        digits.insert(digits.size() - scale, ".");
    }
    return digits;
}

// Random decimal texts: count of them from the seed, a third with up to 17 digits, a third up to
// 7, a third up to 3, with scale_span scales from lowest_scale and either sign.
void add_random_texts(std::vector<std::string>& texts, uint64_t seed, int count, int scale_span,
                      int lowest_scale) {
    std::mt19937_64 gen(seed);
    for (int i = 0; i < count; ++i) {
        uint64_t m = gen() % (i % 3 == 0 ? 100000000000000000ull : i % 3 == 1 ? 10000000ull : 1000ull);
        int scale = static_cast<int>(gen() % scale_span) + lowest_scale;
        std::string digits = scaled_text(m, scale);
        texts.push_back((gen() % 2 ? "-" : "") + digits);
    }
}

// A VARNUM is its length byte, then for a positive number 0xC1 + e and each base-100 digit + 1
// (the number is d1 x 100^e + d2 x 100^(e-1) ...), for a negative one 0x3E - e, 101 - each digit
// and a closing 0x66; zero is 0x80 alone.
TEST(varnum_fields, known_values_go_out_as_their_bytes) {
    const number_shape f9_2{FLD_FLOAT, 9, 2}, f13_2{FLD_FLOAT, 13, 2}, f16_0{FLD_FLOAT, 16, 0},
        f8_5{FLD_FLOAT, 8, 5}, f4_9{FLD_FLOAT, 4, 9}, b9_0{FLD_BINARY, 9, 0}, b15_0{FLD_BINARY, 15, 0},
        b9_2{FLD_BINARY, 9, 2}, d7_3{FLD_DECIMAL, 7, 3};
    const double inf = std::numeric_limits<double>::infinity(), max = std::numeric_limits<double>::max();
    struct number_case {
        number_shape shape;
        double value;
        const char* decimal;  // what the bytes stand for
        bytes varnum;
    } cases[] = {
        {f9_2, 0, "0", {0x01, 0x80}},
        {f9_2, -0.0, "0", {0x01, 0x80}},
        {f9_2, 1, "1", {0x02, 0xC1, 0x02}},
        {f9_2, -1, "-1", {0x03, 0x3E, 0x64, 0x66}},
        {f9_2, 0.5, "0.5", {0x02, 0xC0, 0x33}},
        {f9_2, -0.5, "-0.5", {0x03, 0x3F, 0x33, 0x66}},
        {f9_2, 0.005, "0.01", {0x02, 0xC0, 0x02}},  // halves away from zero
        {f9_2, -0.005, "-0.01", {0x03, 0x3F, 0x64, 0x66}},
        {f9_2, 0.004, "0", {0x01, 0x80}},
        {f9_2, 1e-9, "0", {0x01, 0x80}},
        {f9_2, 12.345, "12.35", {0x03, 0xC1, 0x0D, 0x24}},  // the double just below the half
        {f9_2, -12.345, "-12.35", {0x04, 0x3E, 0x59, 0x42, 0x66}},
        {f9_2, 0.1, "0.1", {0x02, 0xC0, 0x0B}},
        {f9_2, 0.3, "0.3", {0x02, 0xC0, 0x1F}},
        {f9_2, 99.995, "100", {0x02, 0xC2, 0x02}},
        {f9_2, 123456789.125, "123456789.13", {0x07, 0xC5, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x0E}},
        // beyond the column's 12 digits: the digits past them are cut
        {f9_2, 1234567890123.45, "1234567890120", {0x08, 0xC7, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x15}},
        {f9_2, 9999999999999.99, "9999999999990", {0x08, 0xC7, 0x0A, 0x64, 0x64, 0x64, 0x64, 0x64, 0x5B}},
        {f9_2, 123456789012345.0, "123456789012000", {0x08, 0xC8, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x15}},
        {f9_2, 1e19, "10000000000000000000", {0x02, 0xCA, 0x0B}},
        {f9_2, -1e25, "-10000000000000000000000000", {0x03, 0x32, 0x5B, 0x66}},
        // beyond the database's range: zero
        {f9_2, 1e130, "0", {0x01, 0x80}},
        {f9_2, max, "0", {0x01, 0x80}},
        {f9_2, inf, "0", {0x01, 0x80}},
        {f13_2, 1234567890123.45, "1234567890123.45",
         {0x09, 0xC7, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x18, 0x2E}},
        {f13_2, 9999999999999.99, "9999999999999.99",
         {0x09, 0xC7, 0x0A, 0x64, 0x64, 0x64, 0x64, 0x64, 0x64, 0x64}},
        {f13_2, 12345678901234567.0, "12345678901234560",
         {0x0A, 0xC9, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x18, 0x2E, 0x3D}},
        {f16_0, 0.5, "1", {0x02, 0xC1, 0x02}},
        {f16_0, -12.345, "-12", {0x03, 0x3E, 0x59, 0x66}},
        {f16_0, 9999999999999.99, "10000000000000", {0x02, 0xC7, 0x0B}},
        {f16_0, 1234567890123456.0, "1234567890123456",
         {0x09, 0xC8, 0x0D, 0x23, 0x39, 0x4F, 0x5B, 0x0D, 0x23, 0x39}},
        {f16_0, 12345678901234567.0, "12345678901234568",  // the double nearest to it
         {0x0A, 0xC9, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x18, 0x2E, 0x45}},
        {f16_0, 999999999999999999.0, "1000000000000000000", {0x02, 0xCA, 0x02}},
        {f8_5, 0.005, "0.005", {0x02, 0xBF, 0x33}},
        {f8_5, -0.005, "-0.005", {0x03, 0x40, 0x33, 0x66}},
        {f8_5, 12.345, "12.345", {0x04, 0xC1, 0x0D, 0x23, 0x33}},
        {f8_5, -12.345, "-12.345", {0x05, 0x3E, 0x59, 0x43, 0x33, 0x66}},
        {f8_5, 99.995, "99.995", {0x04, 0xC1, 0x64, 0x64, 0x33}},
        {f8_5, 123456789.125, "123456789.125", {0x08, 0xC5, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x0D, 0x33}},
        {f8_5, 123456789012345.0, "123456789012340",
         {0x09, 0xC8, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x18, 0x29}},
        {f4_9, 1e-9, "0.000000001", {0x02, 0xBC, 0x0B}},
        {f4_9, 0.004, "0.004", {0x02, 0xBF, 0x29}},
        {f4_9, 1234567890123.45, "1234567890123.4",  // the double is just below ...23.45
         {0x09, 0xC7, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x18, 0x29}},
        {f4_9, 1e18, "1000000000000000000", {0x02, 0xCA, 0x02}},
        {b9_0, 0.5, "1", {0x02, 0xC1, 0x02}},
        {b9_0, -0.5, "-1", {0x03, 0x3E, 0x64, 0x66}},
        {b9_0, 12.345, "12", {0x02, 0xC1, 0x0D}},
        {b9_0, 99.995, "100", {0x02, 0xC2, 0x02}},
        {b9_0, 123456789.125, "123456789", {0x06, 0xC5, 0x02, 0x18, 0x2E, 0x44, 0x5A}},
        {b9_0, 1234567890123.45, "1234567890000", {0x06, 0xC7, 0x02, 0x18, 0x2E, 0x44, 0x5A}},
        {b15_0, 1234567890123.45, "1234567890123", {0x08, 0xC7, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x18}},
        {b15_0, 123456789012345.0, "123456789012345",
         {0x09, 0xC8, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x18, 0x2E}},
        {b15_0, 12345678901234567.0, "12345678901234560",
         {0x0A, 0xC9, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x18, 0x2E, 0x3D}},
        {b15_0, 1e18, "1000000000000000000", {0x02, 0xCA, 0x02}},
        {b9_2, 0.005, "0.01", {0x02, 0xC0, 0x02}},
        {b9_2, -12.345, "-12.35", {0x04, 0x3E, 0x59, 0x42, 0x66}},
        {b9_2, 123456789.125, "123456789.13", {0x07, 0xC5, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x0E}},
        {b9_2, 1234567890123.45, "1234567890120", {0x08, 0xC7, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02, 0x15}},
        {d7_3, 0.004, "0.004", {0x02, 0xBF, 0x29}},
        {d7_3, -12.345, "-12.345", {0x05, 0x3E, 0x59, 0x43, 0x33, 0x66}},
        {d7_3, 99.995, "99.995", {0x04, 0xC1, 0x64, 0x64, 0x33}},
        {d7_3, 1e-9, "0", {0x01, 0x80}},
    };
    for (const auto& c : cases) {
        const number_shape& sh = c.shape;
        uint16_t size;
        ora_bind_desc bind = varnum_column(sh, size);
        ASSERT_EQ(bind.type, ORA_VARNUM) << sh.integers << "," << sh.decimals;
        unsigned char field[16] = {}, buf[64] = {}, back[16] = {}, want_back[16] = {};
        double_to_fld(&c.value, size, field);
        bind.data = buf;
        value_to_ora(&bind, field, size, 'N', 0);
        EXPECT_EQ(bytes(buf, buf + buf[0] + 1), c.varnum) << c.value << " in " << sh.integers << ","
                                                          << sh.decimals;
        unsigned char vn[24] = {};
        for (size_t i = 0; i < c.varnum.size(); ++i) vn[i] = static_cast<unsigned char>(c.varnum[i]);
        EXPECT_EQ(varnum_to_decimal(vn), c.decimal);
        bind.data = vn;
        value_from_ora(&bind, back, size, 'N', 0);
        field_of(c.decimal, size, want_back);
        EXPECT_EQ(0, std::memcmp(back, want_back, sizeof back)) << c.decimal;
    }
}

// Values over many magnitudes: the VARNUM has no more decimals than the field and no more digits
// than the column, lies within half a unit of the field's last decimal of its value (or, past
// the column's digits, within a unit of its last digit), keeps the value's sign, and reads back
// as the field its decimal gives. Eighths are exact: theirs is the value rounded half away from
// zero.
TEST(varnum_fields, values_round_to_the_field_and_column) {
    const number_shape shapes[] = {{FLD_FLOAT, 9, 2},  {FLD_FLOAT, 13, 2}, {FLD_FLOAT, 16, 0},
                                   {FLD_FLOAT, 8, 5},  {FLD_BINARY, 9, 0}, {FLD_BINARY, 15, 0},
                                   {FLD_BINARY, 9, 2}, {FLD_DECIMAL, 7, 3}, {FLD_FLOAT, 4, 9}};
    std::vector<double> values;
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> mant(-1, 1);
    for (int i = 0; i < 2000; ++i) values.push_back(mant(gen) * std::pow(10.0, gen() % 20));
    for (int i = 0; i < 500; ++i)
        values.push_back(static_cast<double>(static_cast<int64_t>(gen() % 2000000) - 1000000) / 8);
    int exact = 0;
    for (const auto& sh : shapes) {
        uint16_t size;
        ora_bind_desc bind = varnum_column(sh, size);
        ASSERT_EQ(bind.type, ORA_VARNUM);
        const int precision = sh.integers + sh.decimals + 1;
        const double unit = std::pow(10.0, -sh.decimals);
        for (double v : values) {
            unsigned char field[16] = {}, buf[64] = {}, back[16] = {}, want_back[16] = {};
            double_to_fld(&v, size, field);
            double held;
            fld_to_double(field, size, &held);
            bind.data = buf;
            value_to_ora(&bind, field, size, 'N', 0);
            std::string text = varnum_to_decimal(buf);
            double d = std::strtod(text.c_str(), nullptr);
            int decimals, significant;
            digit_counts(text, decimals, significant);
            EXPECT_LE(decimals, sh.decimals) << held << " -> " << text;
            EXPECT_LE(significant, precision) << held << " -> " << text;
            EXPECT_TRUE(d == 0 || std::signbit(d) == std::signbit(held)) << held << " -> " << text;
            bool fits = std::fabs(held) / unit < std::pow(10.0, precision - 1);
            double room = fits ? 0.5000001 * unit : std::fabs(held) * std::pow(10.0, 1 - precision) + unit;
            EXPECT_LE(std::fabs(d - held), room + std::fabs(held) * 1e-15) << held << " -> " << text;
            // an eighth, in integers: |k| x 10^decimals / 8 rounded half away from zero
            double k8 = held * 8;
            if (fits && k8 == std::floor(k8) && std::fabs(k8) < 1e12 && sh.decimals <= 5) {
                uint64_t num = static_cast<uint64_t>(std::fabs(k8)) * pow10_u64(sh.decimals);
                uint64_t q = num / 8 + (num % 8 >= 4 ? 1 : 0);
                std::string want = scaled_text(q, sh.decimals);
                EXPECT_EQ(d, std::strtod(((held < 0 ? "-" : "") + want).c_str(), nullptr)) << held;
                ++exact;
            }
            bind.data = buf;
            value_from_ora(&bind, back, size, 'N', 0);
            field_of(text, size, want_back);
            EXPECT_EQ(0, std::memcmp(back, want_back, sizeof back)) << held;
        }
    }
    EXPECT_GT(exact, 3000);
}

// Database numbers of any scale into number fields of every binary width, signed and not,
// with fewer, as many or more decimals than the field: the same field as through the decimal
// text, including rounding, values beyond the field's bytes and magnitudes around 2^50.
TEST(varnum_fields, database_numbers_read_as_through_their_texts) {
    struct shape {
        uint16_t kind;
        int integers, decimals;
        bool is_signed;
    } shapes[] = {{FLD_BINARY, 4, 0, true},  {FLD_BINARY, 4, 0, false}, {FLD_BINARY, 9, 2, true},
                  {FLD_BINARY, 9, 2, false}, {FLD_BINARY, 8, 0, true},  {FLD_BINARY, 13, 4, true},
                  {FLD_BINARY, 15, 0, true}, {FLD_BINARY, 18, 0, true}, {FLD_BINARY, 10, 3, true},
                  {FLD_DECIMAL, 7, 3, true}, {FLD_FLOAT, 9, 2, true}};
    std::vector<std::string> texts = {"0", "-0", "1", "-1", "0.5", "-0.5", "0.005", "1.005", "-1.005",
                                      "99.995", "0.125", "-0.125", "12.34", "-12.34", "32767",
                                      "32768", "-32768", "65536", "70000.25", "2147483647",
                                      "-2147483649", "1125899906842623", "1125899906842624",
                                      "112589990684262.4", "11258999068426.24", "9007199254740993",
                                      "123456789012345678", "0.0000001", "1e0"};
    add_random_texts(texts, 11, 3000, 7, 0);
    for (auto& sh : shapes) {
        uint16_t size = fld_number_size(sh.kind, sh.integers, sh.decimals, sh.is_signed);
        ora_bind_desc bind{};
        int off = 0;
        ora_col_type(&bind, &off, size, 'N', true);
        if (bind.type != ORA_VARNUM) continue;
        for (const std::string& text : texts) {
            unsigned char vn[24] = {};
            if (!varnum_from_decimal(text, vn)) continue;
            unsigned char got[16], want[16];
            std::memset(got, 0xA5, sizeof got);
            std::memset(want, 0xA5, sizeof want);
            bind.data = vn;
            value_from_ora(&bind, got, size, 'N', 0);
            double d = std::strtod(varnum_to_decimal(vn).c_str(), nullptr);
            double_to_fld(&d, size, want);
            EXPECT_EQ(0, std::memcmp(got, want, sizeof got))
                << text << " in " << sh.integers << "," << sh.decimals << (sh.is_signed ? "" : " unsigned");
        }
    }
}

// A binary field's column in the number form: every VARNUM the database may give, held in
// parts or as itself, reads into the field as the VARNUM does; the field's own values go out
// as the VARNUM bytes they went out as; and two forms of one number are equal.
TEST(number_form_fields, read_and_write_as_their_varnums) {
    struct shape {
        int integers, decimals;
        bool is_signed;
    } shapes[] = {{4, 2, true}, {9, 2, true}, {9, 2, false}, {8, 0, true}, {13, 4, true},
                  {15, 0, true}, {18, 0, true}, {10, 3, true}, {17, 1, false}};
    std::vector<std::string> texts = {"0", "1", "-1", "0.5", "-0.5", "0.005", "1.005", "-1.005",
                                      "99.995", "12.34", "-12.34", "32768", "-32768", "70000.25",
                                      "2147483647", "-2147483649", "1125899906842623",
                                      "1125899906842624", "112589990684262.4", "9007199254740993",
                                      "123456789012345678", "-999999999999999999",
                                      "1000000000000000000000", "0.0000001", "1e0",
                                      "0.00000000000000000000000000000000000000000001",
                                      "12345678901234567890123456789"};
    add_random_texts(texts, 17, 3000, 9, -2);
    int in_parts = 0;
    for (auto& sh : shapes) {
        uint16_t size = fld_number_size(FLD_BINARY, sh.integers, sh.decimals, sh.is_signed);
        ora_bind_desc form{}, plain{};
        int off = 0;
        ora_col_type(&form, &off, size, 'N');
        ora_col_type(&plain, &off, size, 'N', true);
        ASSERT_EQ(form.type, ORA_NUMBER);
        ASSERT_EQ(form.size, plain.size + NUMBER_FORM_BYTES);
        for (const std::string& text : texts) {
            unsigned char vn[24] = {}, f[40] = {}, back[24] = {};
            if (!varnum_from_decimal(text, vn)) continue;
            number_put_varnum(f, vn);
            in_parts += f[0] == 1;
            number_to_varnum(f, back);
            ASSERT_EQ(bytes(back, back + back[0] + 1), bytes(vn, vn + vn[0] + 1)) << text;
            unsigned char got[16], want[16], direct[16];
            std::memset(got, 0xA5, sizeof got);
            std::memset(want, 0xA5, sizeof want);
            std::memset(direct, 0xA5, sizeof direct);
            plain.data = vn;
            value_from_ora(&plain, want, size, 'N', 0);
            form.data = f;
            value_from_ora(&form, got, size, 'N', 0);
            EXPECT_EQ(0, std::memcmp(got, want, sizeof got)) << text << " in " << sh.integers << ","
                                                             << sh.decimals;
            if (ora_number_to_binary(f, size, direct)) {
                EXPECT_EQ(0, std::memcmp(direct, want, sizeof want)) << text;
            }
            // the field's value out
            unsigned char out_form[40] = {}, out_plain[24] = {}, out_vn[24] = {};
            form.data = out_form;
            plain.data = out_plain;
            value_to_ora(&form, want, size, 'N', 0);
            value_to_ora(&plain, want, size, 'N', 0);
            number_to_varnum(out_form, out_vn);
            ASSERT_EQ(bytes(out_vn, out_vn + out_vn[0] + 1),
                      bytes(out_plain, out_plain + out_plain[0] + 1)) << text;
            // the same number held as a VARNUM compares equal to its parts
            unsigned char held[40] = {};
            held[0] = 0;
            std::memcpy(held + 1, out_plain, out_plain[0] + 1);
            EXPECT_EQ(ora_value_equal(held, out_form, form.size, ORA_NUMBER), 0) << text;
        }
    }
    EXPECT_GT(in_parts, 20000);  // most numbers are held in parts
}

// Integer columns read into number fields store what the expression stack's pop of the integer
// stores, for values the field holds, values beyond its digits and negatives into unsigned fields.
TEST(integer_fields, read_as_the_pop_of_their_integer_stores_them) {
    std::vector<int64_t> values = {0, 1, -1, 9, -9, 99, 100, 999, 1000, -1000, 9999, -9999, 10000,
                                   32767, -32768, 65535, 99999, 1234567, -1234567, 9999999,
                                   10000000, 2147483647, -2147483647 - 1};
    for (int digits = 1; digits <= 7; ++digits)
        for (bool is_signed : {true, false})
            for (uint16_t kind : {FLD_BINARY, FLD_DECIMAL}) {
                uint16_t size = fld_number_size(kind, digits, 0, is_signed);
                ora_bind_desc bind{};
                int off = 0;
                ora_col_type(&bind, &off, size, 'N');
                if (kind == FLD_DECIMAL) bind = {ORA_INTEGER, 4, nullptr, nullptr};  // not binary
                ASSERT_EQ(bind.type, ORA_INTEGER);
                for (int64_t v : values) {
                    unsigned char col[4];
                    if (bind.size == 2) {
                        if (v < -32768 || v > 32767) continue;
                        int16_t y = static_cast<int16_t>(v);
                        std::memcpy(col, &y, 2);
                    } else {
                        int32_t y = static_cast<int32_t>(v);
                        std::memcpy(col, &y, 4);
                    }
                    unsigned char got[16], want[16];
                    std::memset(got, 0xA5, sizeof got);
                    std::memset(want, 0xA5, sizeof want);
                    expr_stack.top = -1;
                    expr_push_native(col, bind.size == 2 ? 0x2480 : 0x2500, 'N');
                    expr_pop(want, size, 'N');
                    bind.data = col;
                    value_from_ora(&bind, got, size, 'N', 0);
                    EXPECT_EQ(0, std::memcmp(got, want, sizeof got))
                        << v << " into " << digits << (is_signed ? " signed" : " unsigned");
                }
            }
}

// VARNUM columns read into base-100 decimal fields store what the double nearest to the column's
// value stores, over signs, rounding beyond the field, integer digits beyond it, 15 to 18 digits
// and values beyond the double path's exact range.
TEST(varnum_fields, decimal_fields_read_as_their_doubles_store_them) {
    struct shape {
        int integers, decimals;
        bool is_signed;
    } shapes[] = {{7, 2, true}, {7, 2, false}, {4, 0, true}, {1, 1, true}, {9, 4, true},
                  {15, 2, true}, {18, 0, false}, {3, 5, true}, {12, 6, true}, {2, 0, true}};
    std::vector<std::string> texts = {"0", "1", "-1", "0.5", "-0.5", "0.01", "-0.01", "0.005",
                                      "1.005", "99.99", "-99.99", "99.995", "100", "1000", "12.34",
                                      "-12.34", "1234567.89", "-1234567.89", "12345678.9",
                                      "9999999.99", "10000000", "0.0000001", "123456789012345",
                                      "-999999999999999999", "1125899906842623", "1125899906842624",
                                      "0.00000000000000000000000000000000000000000001",
                                      "12345678901234567890123456789"};
    add_random_texts(texts, 23, 4000, 10, -2);
    for (auto& sh : shapes) {
        uint16_t size = fld_number_size(FLD_DECIMAL, sh.integers, sh.decimals, sh.is_signed);
        ora_bind_desc bind{};
        int off = 0;
        ora_col_type(&bind, &off, size, 'N');
        ASSERT_EQ(bind.type, ORA_VARNUM);
        for (const std::string& text : texts) {
            unsigned char vn[24] = {};
            if (!varnum_from_decimal(text, vn)) continue;
            double d = std::strtod(varnum_to_decimal(vn).c_str(), nullptr);
            unsigned char got[40], want[40];
            std::memset(got, 0xA5, sizeof got);
            std::memset(want, 0xA5, sizeof want);
            double_to_fld(&d, size, want);
            bind.data = vn;
            value_from_ora(&bind, got, size, 'N', 0);
            EXPECT_EQ(0, std::memcmp(got, want, sizeof got))
                << text << " in " << sh.integers << "," << sh.decimals << (sh.is_signed ? "" : " unsigned");
        }
    }
}

}  // namespace
