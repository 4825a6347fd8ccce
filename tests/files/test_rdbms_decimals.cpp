// Base-100 decimal fields read from a table's number columns: a table of column values (within
// the field, with more decimals than it, integer digits beyond it, negatives into an unsigned
// field, zero, minus zero, the largest values, nulls) and the field bytes each read stores,
// read on in key order and by key, on each engine.
#include "tests/files/rdbms_support.h"
#include "tests/support/hex_text.h"

namespace {

const uint16_t key_size = fld_number_size(FLD_BINARY, 4, 0, true);
const uint16_t amt_size = fld_number_size(FLD_DECIMAL, 7, 2, true);    // 6 bytes
const uint16_t qty_size = fld_number_size(FLD_DECIMAL, 4, 0, true);    // 3 bytes
const uint16_t rate_size = fld_number_size(FLD_DECIMAL, 9, 4, false);  // 8 bytes
const uint16_t big_size = fld_number_size(FLD_DECIMAL, 15, 2, true);   // 10 bytes

// A row's column values as SQL literals, and the bytes of its four fields in hex (pg_bytes:
// where PostgreSQL's number(p,s) column rounds the value to the column's scale as it stores
// it, where SQLite keeps the real as it was given).
struct value_case {
    const char *amt, *qty, *rate, *big;
    const char* bytes;
    const char* pg_bytes = nullptr;
};

const value_case cases[] = {
    {"0", "0", "0", "0", "c00000000000 c00000 c000000000000000 c0000000000000000000"},
    {"12.34", "1234", "1.5", "1234567890123.45",
     "c10c22000000 c20c22 c101320000000000 c701172d435901172d00"},
    {"-12.34", "-1234", "-1.5", "-1234567890123.45",  // minus 1.5 into the unsigned field
     "3e5741636363 3d5741 c101320000000000 38624c36200a624c3663"},
    {"0.01", "1", "0.0001", "0.01", "c00100000000 c10100 c000010000000000 c0010000000000000000"},
    {"-0.01", "-1", "0.0005", "-0.01", "3f6263636363 3e6263 c000050000000000 3f626363636363636363"},
    // the largest values of each field
    {"9999999.99", "9999", "99999.9999", "9999999999999.99",
     "c40963636363 c26363 c309636363630000 c7096363636363636304"},
    {"-9999999.99", "-9999", "-99999.9999", "-9999999999999.99",
     "3b5a00000000 3d0000 c309636363630000 385a000000000000005f"},
    // more decimals than the field
    {"1.005", "7.5", "2.00005", "0.125", "c10100320000 c10732 c102000032000000 c00c3200000000000000",
     "c10101000000 c10800 c102000100000000 c00d0000000000000000"},
    // integer digits beyond the field
    {"12345678", "10000", "1234567890", "1e15", "c40c22384e00 c00000 c50c22384e5a0000 c80a0000000000000000"},
    {"100", "100", "100", "100", "c20100000000 c20100 c201000000000000 c2010000000000000000"},
    {"0.5", "0.5", "0.5", "0.5", "c03200000000 c03200 c032000000000000 c0320000000000000000",
     "c03200000000 c10100 c032000000000000 c0320000000000000000"},
    {"-0.0", "-0.0", "-0.0", "-0.0", "c00000000000 c00000 c000000000000000 c0000000000000000000"},
    {"null", "null", "null", "null", "c00000000000 c00000 c000000000000000 c0000000000000000000"},
    // .99 and its negative in each width, and the digits of one pair to the last (leading pairs
    // of zeros and, for a negative, of 99s)
    {"0.99", "-99", "0.9999", "-0.99",
     "c06300000000 3e0063 c063630000000000 3f006363636363636363"},
    {"-0.99", "99", "12345.6789", "0.99",
     "3f0063636363 c16300 c301172d43590000 c0630000000000000000"},
    {"-1234567.89", "-1", "1", "-1",
     "3b624c36200a 3e6263 c101000000000000 3e626363636363636363"},
    {"7", "-7", "7", "-99999.99",
     "c10700000000 3e5c63 c107000000000000 3c5a0000006363636363"},
    // below one hundredth: pairs of zeros (99s for a negative) before the first digit
    {"-0.001", "-0.001", "0.0001", "-0.0001", "3f6359636363 3f6359 c000010000000000 3f636263636363636363",
     "c00000000000 c00000 c000010000000000 c0000000000000000000"},
    {"0.001", "0.001", "-0.0001", "0.0001", "c0000a000000 c0000a c000010000000000 c0000100000000000000",
     "c00000000000 c00000 c000010000000000 c0000000000000000000"},
    {"2.345", "-0.5", "1/3.0", "123456789.1", "c10222320000 3f3163 c021212121212121 c501172d43590a000000",
     "c10223000000 3e6263 c021210000000000 c501172d43590a000000"},
};


class rdbms_decimals : public rdbms_engines {
protected:
    dict_layout_obj obj{"amounts", 'I', ' ', 0};
    dict_layout_field fields[5] = {
        {"k", key_size, 'N', 1, 0, 0},      {"amt", amt_size, 'N', 1, 0, 0},
        {"qty", qty_size, 'N', 1, 0, 0},    {"rate", rate_size, 'N', 1, 0, 0},
        {"big", big_size, 'N', 1, 0, 0},
    };
    dict_layout_key keys[1] = {{{{"k", 0}}, 0}};
    unsigned char* image = nullptr;
    int h = -1;

    void SetUp() override {
        rdbms_engines::SetUp();
        image = make_obj_desc("/data/stock/amounts", &obj, fields, 5, keys, 1);
    }
    void TearDown() override {
        if (h >= 0) call(IO_CLOSE, 0, nullptr);
        rdbms_engines::TearDown();
        free(image);
    }
    int call(int op, int flags, void* buf, int key_no = 0) {
        desc_base_scope base(image);
        return io_rdbms(op, flags | IOF_LOCAL, h, buf, obj.reclen, nullptr, key_no, image, 0);
    }
    // The table made by the driver, its rows written through a second session.
    void fill() {
        h = call(IO_OPEN, IOF_CREATE, const_cast<char*>("/data/stock/amounts"));
        ASSERT_GE(h, 0) << iserrno;
        db_session s;
        db_cursor c;
        ASSERT_EQ(s.logon(other_connect, other_options), 0) << s.message();
        ASSERT_EQ(s.open(c), 0);
        std::string table = pg() ? "stock.amounts" : "\"stock.amounts\"";
        int k = 0;
        for (const value_case& v : cases) {
            std::string sql = "insert into " + table + " (k, amt, qty, rate, big) values (" +
                              std::to_string(++k) + ", " + v.amt + ", " + v.qty + ", " + v.rate + ", " +
                              v.big + ")";
            ASSERT_EQ(c.parse(sql), 0) << sql;
            ASSERT_EQ(c.execute(), 0) << sql << ": " << s.message();
        }
    }
    int key_of(const std::vector<unsigned char>& r) {
        double v;
        num_unpack(r.data() + fields[0].rec_offset, key_size, &v);
        return static_cast<int>(v);
    }
    // The four fields' bytes in hex, separated by blanks.
    std::string bytes_of(const std::vector<unsigned char>& r) {
        std::string s;
        for (int i = 1; i < 5; ++i)
            s += (i > 1 ? " " : "") + hex_text(r.data() + fields[i].rec_offset, fld_size_bytes(fields[i].size));
        return s;
    }
};

TEST_P(rdbms_decimals, each_value_reads_as_its_bytes_in_order_and_by_key) {
    fill();
    auto want = [&](const value_case& v) { return std::string(pg() && v.pg_bytes ? v.pg_bytes : v.bytes); };
    const int n = static_cast<int>(std::size(cases));
    std::vector<unsigned char> r(obj.reclen + 1, 0x5a);
    int k = 0;
    for (int rc = call(IO_READ, IOF_FIRST, r.data(), 1); rc == 0; rc = call(IO_READ, IOF_NEXT, r.data(), 1)) {
        ++k;
        ASSERT_EQ(key_of(r), k);
        EXPECT_EQ(bytes_of(r), want(cases[k - 1])) << "row " << k << " read on";
        std::memset(r.data(), 0x5a, r.size());
    }
    EXPECT_EQ(k, n) << iserrno;
    for (k = n; k >= 1; --k) {
        std::memset(r.data(), 0x5a, r.size());
        double v = k;
        num_pack(&v, key_size, r.data() + fields[0].rec_offset);
        ASSERT_EQ(call(IO_READ, 0, r.data(), 1), 0) << k << " " << iserrno;
        EXPECT_EQ(bytes_of(r), want(cases[k - 1])) << "row " << k << " by key";
    }
}

INSTANTIATE_TEST_SUITE_P(engines, rdbms_decimals, RDBMS_ENGINES);

}  // namespace
