// Number fields to VARNUM and back against the decimal texts the conversions once went through:
// the same bytes out and the same field back, over zero, signs, rounding, 15 to 18 digits and
// values beyond a column's precision.
#include "files/ora_types.h"
#include "foundation/number.h"
#include "foundation/value.h"
#include "platform/db/varnum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<int>;

// v rounded to decimals from at most precision digits, through its decimal text.
bytes varnum_by_text(double v, int decimals, int precision) {
    double scaled = std::fabs(v) * ten_pow(decimals);
    double f = std::floor(scaled);
    if (scaled - f >= 0.49999998) f += 1;
    char b[400];  // every digit of a double
    std::snprintf(b, sizeof b, "%.0f", f);
    std::string digits = b;
    if (precision > 0 && static_cast<int>(digits.size()) > precision)
        for (size_t i = precision; i < digits.size(); ++i) digits[i] = '0';
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, decimals - digits.size() + 1, '0');
    std::string text = v < 0 ? "-" : "";
    text += digits.substr(0, digits.size() - decimals);
    if (decimals > 0) text += "." + digits.substr(digits.size() - decimals);
    unsigned char out[24] = {1, 0x80};
    if (!varnum_from_decimal(text, out)) {
        out[0] = 1;
        out[1] = 0x80;
    }
    return bytes(out, out + out[0] + 1);
}

TEST(varnum_fields, match_their_decimal_texts) {
    struct shape {
        uint16_t kind;
        int integers, decimals;
    } shapes[] = {{FLD_FLOAT, 9, 2},  {FLD_FLOAT, 13, 2}, {FLD_FLOAT, 16, 0}, {FLD_FLOAT, 8, 5},
                  {FLD_BINARY, 9, 0}, {FLD_BINARY, 15, 0}, {FLD_BINARY, 9, 2},
                  {FLD_DECIMAL, 7, 3}, {FLD_FLOAT, 4, 9}};
    std::vector<double> values = {0, -0.0, 1, -1, 0.5, -0.5, 0.005, -0.005, 0.004, 12.345,
                                  -12.345, 0.1, 0.3, 99.995, 1e-9, 123456789.125,
                                  1234567890123.45, 9999999999999.99, 123456789012345.0,
                                  1234567890123456.0, 12345678901234567.0, 999999999999999999.0,
                                  1e18, 1e19, -1e25, 1e130, 1e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity()};
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> mant(-1, 1);
    for (int i = 0; i < 2000; ++i) values.push_back(mant(gen) * std::pow(10.0, gen() % 20));
    for (int i = 0; i < 500; ++i)
        values.push_back(static_cast<double>(static_cast<int64_t>(gen() % 2000000) - 1000000) / 8);
    for (auto& sh : shapes) {
        uint16_t size = fld_number_size(sh.kind, sh.integers, sh.decimals, true);
        ora_bind_desc bind{};
        int off = 0;
        ora_col_type(&bind, &off, size, 'N', true);
        if (bind.type != ORA_VARNUM) continue;
        for (double v : values) {
            unsigned char field[16] = {}, buf[64] = {}, back[16] = {}, want_back[16] = {};
            double_to_fld(&v, size, field);
            double held;
            fld_to_double(field, size, &held);
            bind.data = buf;
            value_to_ora(&bind, field, size, 'N', 0);
            bytes want = varnum_by_text(held, sh.decimals, sh.integers + sh.decimals + 1);
            ASSERT_EQ(bytes(buf, buf + buf[0] + 1), want) << held << " in " << sh.integers << ","
                                                          << sh.decimals;
            value_from_ora(&bind, back, size, 'N', 0);
            double d = std::strtod(varnum_to_decimal(buf).c_str(), nullptr);
            double_to_fld(&d, size, want_back);
            EXPECT_EQ(0, std::memcmp(back, want_back, sizeof back)) << held;
        }
    }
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
    std::mt19937_64 gen(11);
    for (int i = 0; i < 3000; ++i) {
        uint64_t m = gen() % (i % 3 == 0 ? 100000000000000000ull : i % 3 == 1 ? 10000000ull : 1000ull);
        int scale = static_cast<int>(gen() % 7);
        std::string digits = std::to_string(m);
        if (scale > 0) {
            if (static_cast<int>(digits.size()) <= scale)
                digits.insert(0, scale - digits.size() + 1, '0');
            digits.insert(digits.size() - scale, ".");
        }
        texts.push_back((gen() % 2 ? "-" : "") + digits);
    }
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
    std::mt19937_64 gen(17);
    for (int i = 0; i < 3000; ++i) {
        uint64_t m = gen() % (i % 3 == 0 ? 100000000000000000ull : i % 3 == 1 ? 10000000ull : 1000ull);
        int scale = static_cast<int>(gen() % 9) - 2;
        std::string digits = std::to_string(m);
        if (scale < 0 && m) digits += std::string(-scale, '0');
        if (scale > 0) {
            if (static_cast<int>(digits.size()) <= scale)
                digits.insert(0, scale - digits.size() + 1, '0');
            digits.insert(digits.size() - scale, ".");
        }
        texts.push_back((gen() % 2 ? "-" : "") + digits);
    }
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

}  // namespace
