// Column types of fields and their values in the session's external forms.
#include "files/ora_types.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/value.h"
#include "platform/db/db.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using bytes = std::vector<int>;

bytes first(const unsigned char* p, int n) { return bytes(p, p + n); }

// A bind of the field's column type over its own buffer.
struct col {
    unsigned char buf[64] = {};
    int16_t ind = 0;
    ora_bind_desc bind{};
    col(uint16_t size, uint16_t type, bool inverted = false) {
        int off = 0;
        ora_col_type(&bind, &off, size, type, inverted);
        bind.data = buf;
        bind.indicator = &ind;
    }
};

TEST(ora_col_type, types_sizes_and_sql_texts) {
    const uint16_t bin4 = fld_number_size(FLD_BINARY, 4, 0, true);
    const uint16_t bin3 = fld_number_size(FLD_BINARY, 3, 0, false);
    const uint16_t bin9 = fld_number_size(FLD_BINARY, 9, 0, true);
    const uint16_t bin_dec = fld_number_size(FLD_BINARY, 5, 2, true);
    const uint16_t dec = fld_number_size(FLD_DECIMAL, 7, 3, true);
    const uint16_t day = fld_number_size(FLD_BINARY, 4, 0, false);
    struct {
        uint16_t size, type;
        int ext, bytes;
        const char* sql;
    } cases[] = {
        {0, 0, ORA_TEXT, 18, "varchar2(0)"},
        {bin4, 'N', ORA_INTEGER, 4, "number(5,0)"},
        {bin3, 'N', ORA_INTEGER, 2, "number(4,0)"},
        {bin9, 'N', ORA_NUMBER, 20, "number(10,0)"},
        {bin_dec, 'N', ORA_NUMBER, 19, "number(8,2)"},
        {dec, 'N', ORA_VARNUM, 9, "number(11,3)"},
        {day, 'D', ORA_DATE, 7, "date"},
        {fld_number_size(FLD_BINARY, 9, 0, false), 'J', ORA_DATE, 7, "date"},
        {8, 'D', ORA_DATE, 7, "varchar2(8)"},
        {10, 'A', ORA_VARCHAR, 12, "varchar2(10)"},
    };
    for (auto& k : cases) {
        ora_bind_desc b{};
        int off = 3;
        EXPECT_EQ(ora_col_type(&b, &off, k.size, k.type), k.bytes) << std::hex << k.size;
        EXPECT_EQ(b.type, k.ext) << std::hex << k.size;
        EXPECT_EQ(b.size, k.bytes);
        EXPECT_EQ(off % (b.type == ORA_INTEGER ? b.size : b.type == ORA_VARCHAR ? 2 : 1), 0);
        if (k.size || k.type) {
            EXPECT_STREQ(sql_type_text(k.type, k.size), k.sql);
        }
    }
    // a descending key's column holds its numbers inverted, in VARNUM
    for (uint16_t size : {bin9, bin_dec, dec}) {
        ora_bind_desc b{};
        int off = 0;
        ora_col_type(&b, &off, size, 'N', true);
        EXPECT_EQ(b.type, ORA_VARNUM) << std::hex << size;
    }
}

TEST(value_to_ora, texts) {
    col c(10, 'A');
    value_to_ora(&c.bind, "AB        ", 10, 'A', 0);
    EXPECT_EQ(first(c.buf, 4), (bytes{2, 0, 'A', 'B'}));
    value_to_ora(&c.bind, "          ", 10, 'A', 0);
    EXPECT_EQ(first(c.buf, 3), (bytes{1, 0, ' '}));
    char field[10];
    value_from_ora(&c.bind, field, 10, 'A', 0);
    EXPECT_EQ(std::string(field, 10), std::string(10, ' '));
    // stops at a NUL
    char s[10] = {'x', 'y', 0, 'z'};
    value_to_ora(&c.bind, s, 10, 'S', 0);
    EXPECT_EQ(first(c.buf, 4), (bytes{2, 0, 'x', 'y'}));
    // the row id is padded with blanks
    col r(0, 0);
    value_to_ora(&r.bind, "AAAB", 4, 'A', 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.buf), 18), "AAAB" + std::string(14, ' '));
}

TEST(value_to_ora, dates_and_times) {
    const uint16_t day = fld_number_size(FLD_BINARY, 4, 0, false);
    const uint16_t secs = fld_number_size(FLD_BINARY, 9, 0, false);
    struct {
        uint16_t size, type;
        double value;
        bytes stored;
    } cases[] = {
        {day, 'D', static_cast<double>(date_make(1, 3, 2000)), {120, 100, 3, 1, 1, 1, 1}},
        {secs, 'T', 3661, {100, 100, 0, 0, 2, 2, 2}},
        {secs, 'J', 86400, {119, 170, 1, 2, 1, 1, 1}},
        {secs, 'L', 86400.0 * 365 + 45296, {119, 171, 1, 1, 13, 35, 57}},
    };
    for (auto& k : cases) {
        col c(k.size, k.type);
        unsigned char field[8] = {};
        double_to_fld(&k.value, k.size, field);
        value_to_ora(&c.bind, field, k.size, k.type, 0);
        EXPECT_EQ(first(c.buf, 7), k.stored) << k.value;
        unsigned char back[8] = {};
        value_from_ora(&c.bind, back, k.size, k.type, 0);
        double v;
        fld_to_double(back, k.size, &v);
        EXPECT_EQ(v, k.value);
    }
}

TEST(value_to_ora, numbers_round_half_away_from_zero) {
    const uint16_t size = fld_number_size(FLD_FLOAT, 9, 2, true);
    struct {
        double value;
        bytes varnum;
        double back;
    } cases[] = {
        {12.345, {3, 0xC1, 13, 36}, 12.35},
        {-12.345, {4, 0x3E, 89, 66, 102}, -12.35},
        {0, {1, 0x80}, 0},
        {1234567.891, {6, 0xC4, 2, 24, 46, 68, 90}, 1234567.89},
        {0.004, {1, 0x80}, 0},
        {0.005, {2, 0xC0, 2}, 0.01},
    };
    for (auto& k : cases) {
        col c(size, 'N');
        unsigned char field[8];
        double_to_fld(&k.value, size, field);
        value_to_ora(&c.bind, field, size, 'N', 0);
        EXPECT_EQ(first(c.buf, c.buf[0] + 1), k.varnum) << k.value;
        unsigned char back[8];
        value_from_ora(&c.bind, back, size, 'N', 0);
        double v;
        fld_to_double(back, size, &v);
        EXPECT_NEAR(v, k.back, 1e-9);
    }
    // a binary integer field binds as a native integer and reads back
    const uint16_t b4 = fld_number_size(FLD_BINARY, 5, 0, true);
    col i(b4, 'N');
    double v = -31234;
    unsigned char field[4];
    double_to_fld(&v, b4, field);
    value_to_ora(&i.bind, field, b4, 'N', 0);
    int32_t native;
    std::memcpy(&native, i.buf, 4);
    EXPECT_EQ(native, -31234);
    unsigned char back[4];
    value_from_ora(&i.bind, back, b4, 'N', 0);
    double r;
    fld_to_double(back, b4, &r);
    EXPECT_EQ(r, -31234);
}

TEST(value_from_ora, null_reads_as_zero_or_blanks) {
    const uint16_t size = fld_number_size(FLD_DECIMAL, 5, 2, true);
    col n(size, 'N');
    n.ind = -1;
    unsigned char field[5];
    double v = 7;
    double_to_fld(&v, size, field);
    value_from_ora(&n.bind, field, size, 'N', 0);
    fld_to_double(field, size, &v);
    EXPECT_EQ(v, 0);
    col t(6, 'A');
    t.ind = -1;
    char text[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    value_from_ora(&t.bind, text, 6, 'A', 0);
    EXPECT_EQ(std::string(text, 6), "      ");
}

TEST(value_invert, each_type) {
    col v(4, 'A');
    value_to_ora(&v.bind, "AB  ", 4, 'A', 0);
    value_invert(&v.bind, 4, 0);
    EXPECT_EQ(first(v.buf, 6), (bytes{4, 0, 222, 221, 255, 255}));

    const uint16_t num = fld_number_size(FLD_FLOAT, 9, 2, true);
    col n(num, 'N');
    for (double x : {12.35, -12.35, 0.0, 100.0}) {
        unsigned char field[8];
        double_to_fld(&x, num, field);
        value_to_ora(&n.bind, field, num, 'N', 0);
        bytes before = first(n.buf, n.buf[0] + 1);
        value_invert(&n.bind, num, 0);
        unsigned char back[8];
        double y;
        value_from_ora(&n.bind, back, num, 'N', 0);
        fld_to_double(back, num, &y);
        EXPECT_NEAR(y, -x, 1e-9);
        value_invert(&n.bind, num, 0);
        EXPECT_EQ(first(n.buf, n.buf[0] + 1), before);
    }

    col i(fld_number_size(FLD_BINARY, 2, 0, true), 'N');
    int16_t s = 42;
    std::memcpy(i.buf, &s, 2);
    value_invert(&i.bind, 0, 0);
    std::memcpy(&s, i.buf, 2);
    EXPECT_EQ(s, -42);

    col d(fld_number_size(FLD_BINARY, 4, 0, false), 'D');
    unsigned char date[7] = {120, 100, 3, 1, 1, 1, 1};
    std::memcpy(d.buf, date, 7);
    value_invert(&d.bind, 0, 0);
    int16_t cy;
    std::memcpy(&cy, d.buf, 2);
    int16_t orig;
    std::memcpy(&orig, date, 2);
    EXPECT_EQ(cy, -orig);
    EXPECT_EQ(first(d.buf + 2, 5), (bytes{9, 30, 23, 59, 59}));
}

TEST(value_extreme, lowest_and_highest) {
    const uint16_t num = fld_number_size(FLD_DECIMAL, 3, 2, true);
    col n(num, 'N');
    unsigned char lo[24], hi[24];
    value_extreme(&n.bind, num, 1, lo);
    EXPECT_EQ(first(lo, 6), (bytes{5, 61, 1, 1, 1, 102}));
    value_extreme(&n.bind, num, 0, hi);
    EXPECT_EQ(first(hi, 5), (bytes{4, 194, 101, 101, 101}));

    col v(3, 'A');
    value_extreme(&v.bind, 3, 1, lo);
    EXPECT_EQ(first(lo, 3), (bytes{1, 0, ' '}));
    value_extreme(&v.bind, 3, 0, hi);
    EXPECT_EQ(first(hi, 5), (bytes{3, 0, 255, 255, 255}));

    // a date column: the first and last dates the database can hold (no date at midnight,
    // 9999-12-31 23:59:59); a desc$ column of inverted dates: the lowest and highest bytes
    col d(fld_number_size(FLD_BINARY, 4, 0, false), 'D');
    value_extreme(&d.bind, 0, 1, lo);
    EXPECT_EQ(first(lo, 7), (bytes{100, 100, 0, 0, 1, 1, 1}));
    value_extreme(&d.bind, 0, 0, hi);
    EXPECT_EQ(first(hi, 7), (bytes{199, 199, 12, 31, 24, 60, 60}));
    col dd(fld_number_size(FLD_BINARY, 4, 0, false), 'D', true);
    value_extreme(&dd.bind, 0, 1, lo);
    EXPECT_EQ(first(lo, 7), bytes(7, 0));
    value_extreme(&dd.bind, 0, 0, hi);
    EXPECT_EQ(first(hi + 2, 5), (bytes{12, 31, 24, 60, 60}));

    col i(fld_number_size(FLD_BINARY, 4, 0, true), 'N');
    value_extreme(&i.bind, 0, 1, lo);
    int32_t x;
    std::memcpy(&x, lo, 4);
    EXPECT_EQ(x, INT32_MIN);
}

TEST(ora_value_equal, by_type) {
    unsigned char a[6] = {2, 0, 'A', 'B'}, b[6] = {4, 0, 'A', 'B', ' ', ' '},
                  c[6] = {3, 0, 'A', 'B', 'C'};
    EXPECT_EQ(ora_value_equal(a, b, 6, ORA_VARCHAR), 0);
    EXPECT_NE(ora_value_equal(a, c, 6, ORA_VARCHAR), 0);
    unsigned char x[4] = {2, 0xC1, 2, 9}, y[4] = {2, 0xC1, 2, 7}, z[4] = {3, 0xC1, 2, 2};
    EXPECT_EQ(ora_value_equal(x, y, 4, ORA_VARNUM), 0);  // bytes past the length do not count
    EXPECT_NE(ora_value_equal(x, z, 4, ORA_VARNUM), 0);
    EXPECT_NE(ora_value_equal(x, y, 4, ORA_DATE), 0);
}

// Inverted values sort in the reverse order of the values on each engine; the extremes
// lie below and above them all.
class inverted_order : public ::testing::TestWithParam<db_engine> {};

TEST_P(inverted_order, ascending_inverted_is_descending) {
    temp_dir dir;
    db_options o;
    o.engine = GetParam();
    o.data_dir = dir.str();
    std::string connect = "@inv";
    if (o.engine == db_engine::postgres) {
        pg_server* server = shared_pg_server();
        ASSERT_NE(server, nullptr);
        server->export_env();
        server->sql("drop database if exists inv");
        ASSERT_TRUE(server->sql("create database inv"));
        connect = "postgres/x@inv";
    }
    db_session s;
    ASSERT_EQ(s.logon(connect, o), 0) << s.message();
    const uint16_t num = fld_number_size(FLD_DECIMAL, 5, 2, true);
    const uint16_t day = fld_number_size(FLD_BINARY, 4, 0, false);
    auto run = [&](const std::string& sql) {
        db_cursor c;
        EXPECT_EQ(s.open(c), 0);
        c.parse(sql);
        return c.execute();
    };
    std::string create = "create table t (n ";
    create += sql_type_text('N', num);
    create += ",v ";
    create += sql_type_text('A', 6);
    // inverted dates live in a desc$ column of their own, as bytes
    create += ",desc$d ";
    create += sql_type_text('D', day);
    ASSERT_EQ(run(create + ")"), 0) << s.message();
    struct row {
        unsigned char n[12];
        unsigned char v[8];
        unsigned char d[7];
    };
    std::vector<double> nums = {-5.5, 0, 3.25, 120.01, -0.01, 999.99};
    std::vector<std::string> texts = {"B", "AB", "ZZZZZZ", "A", "", "a~"};
    std::vector<int> days = {36000, 40000, 25567, 36001, 1, 65000};
    std::vector<row> rows(nums.size());
    row lo{}, hi{};
    col cn(num, 'N'), cv(6, 'A'), cd(day, 'D', true);
    for (size_t i = 0; i < nums.size(); ++i) {
        unsigned char f[8];
        double_to_fld(&nums[i], num, f);
        cn.bind.data = rows[i].n;
        value_to_ora(&cn.bind, f, num, 'N', 0);
        value_invert(&cn.bind, num, 0);
        std::string t = texts[i] + std::string(6 - texts[i].size(), ' ');
        cv.bind.data = rows[i].v;
        value_to_ora(&cv.bind, t.c_str(), 6, 'A', 0);
        value_invert(&cv.bind, 6, 0);
        double dd = days[i];
        double_to_fld(&dd, day, f);
        cd.bind.data = rows[i].d;
        value_to_ora(&cd.bind, f, day, 'D', 0);
        value_invert(&cd.bind, day, 0);
    }
    value_extreme(&cn.bind, num, 1, lo.n);
    value_extreme(&cv.bind, 6, 1, lo.v);
    value_extreme(&cd.bind, day, 1, lo.d);
    value_extreme(&cn.bind, num, 0, hi.n);
    value_extreme(&cv.bind, 6, 0, hi.v);
    value_extreme(&cd.bind, day, 0, hi.d);
    db_cursor ins;
    ASSERT_EQ(s.open(ins), 0);
    ins.parse("insert into t values (:1,:2,:3)");
    ins.bind(":1", rows[0].n, 12, DBT_VARNUM, sizeof(row));
    ins.bind(":2", rows[0].v, 8, DBT_VARCHAR, sizeof(row));
    ins.bind(":3", rows[0].d, 7, DBT_RAW, sizeof(row));
    ASSERT_EQ(ins.execute_array(static_cast<int>(rows.size()), 0), 0) << s.message();

    // the extremes lie below and above every value (an all-blank text inverts to the highest)
    auto between = [&](const char* column, int type, int size, void* low, void* high) {
        db_cursor q;
        EXPECT_EQ(s.open(q), 0);
        q.parse(std::string("select ") + column + " from t where " + column + " >= :1 and " +
                column + " <= :2");
        q.bind(":1", low, size, type, 0);
        q.bind(":2", high, size, type, 0);
        std::vector<unsigned char> out(size * rows.size());
        q.define(1, out.data(), size, type, nullptr, size, 0);
        q.exec_fetch(static_cast<int>(rows.size()));
        return q.rows_processed();
    };
    long all = static_cast<long>(rows.size());
    EXPECT_EQ(between("n", DBT_VARNUM, 12, lo.n, hi.n), all) << s.message();
    EXPECT_EQ(between("v", DBT_VARCHAR, 8, lo.v, hi.v), all) << s.message();
    EXPECT_EQ(between("desc$d", DBT_RAW, 7, lo.d, hi.d), all) << s.message();

    auto order_of = [&](const char* column, int type, int size) {
        db_cursor q;
        EXPECT_EQ(s.open(q), 0);
        q.parse(std::string("select ") + column + " from t order by " + column);
        std::vector<unsigned char> out(size * rows.size());
        std::vector<int16_t> ind(rows.size());
        q.define(1, out.data(), size, type, ind.data(), size, 2);
        q.exec_fetch(static_cast<int>(rows.size()));
        EXPECT_EQ(q.rows_processed(), static_cast<long>(rows.size())) << s.message();
        std::vector<std::vector<unsigned char>> r;
        for (size_t i = 0; i < rows.size(); ++i)
            r.emplace_back(out.begin() + i * size, out.begin() + (i + 1) * size);
        return r;
    };
    // Each fetched value inverted back and read into a field of the size word and type, whose
    // first `bytes` bytes are kept.
    auto fields_of = [](const std::vector<std::vector<unsigned char>>& fetched, uint16_t size, char type,
                        size_t bytes) {
        std::vector<std::vector<unsigned char>> fields;
        for (const std::vector<unsigned char>& fetched_bytes : fetched) {
            col back(size, type);
            std::memcpy(back.buf, fetched_bytes.data(), fetched_bytes.size());
            value_invert(&back.bind, size, 0);
            unsigned char f[64] = {};
            value_from_ora(&back.bind, f, size, type, 0);
            fields.emplace_back(f, f + bytes);
        }
        return fields;
    };
    auto numbers_of = [&](const std::vector<std::vector<unsigned char>>& fetched, uint16_t size, char type) {
        std::vector<double> values;
        for (const std::vector<unsigned char>& f : fields_of(fetched, size, type, size_t(fld_size_bytes(size)))) {
            double v;
            fld_to_double(f.data(), size, &v);
            values.push_back(v);
        }
        return values;
    };
    // numbers: lowest, then the values from the highest down, then highest
    std::vector<double> got = numbers_of(order_of("n", DBT_VARNUM, 12), num, 'N');
    std::vector<double> want = nums;
    std::sort(want.rbegin(), want.rend());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;

    std::vector<std::string> gt;
    for (const std::vector<unsigned char>& f : fields_of(order_of("v", DBT_VARCHAR, 8), 6, 'A', 6)) {
        std::string t(f.begin(), f.end());
        t.erase(t.find_last_not_of(' ') + 1);
        gt.push_back(t);
    }
    std::vector<std::string> wt = texts;
    std::sort(wt.rbegin(), wt.rend());
    EXPECT_EQ(gt, wt);

    std::vector<int> gd;
    for (double v : numbers_of(order_of("desc$d", DBT_RAW, 7), day, 'D')) gd.push_back(static_cast<int>(v));
    std::vector<int> wd = days;
    std::sort(wd.rbegin(), wd.rend());
    EXPECT_EQ(gd, wd);
}

INSTANTIATE_TEST_SUITE_P(engines, inverted_order,
                         ::testing::Values(db_engine::sqlite, db_engine::postgres),
                         [](const auto& info) {
                             return info.param == db_engine::sqlite ? "sqlite" : "postgres";
                         });

// A VARCHAR read into a text field stores what pushing the text and popping it into the
// field stores: cut or padded with blanks, an 'S' field's trailing blanks made NULs.
TEST(varchar_fields, read_as_pushed_and_popped) {
    const std::vector<std::string> texts = {"", "a", "abc", "abc  ", "  x", "exactly8",
                                            "longer than the field", std::string("a\0b\0", 4),
                                            "tail\t"};
    for (uint16_t type : {'A', 'S', 'N', 'D'})
        for (uint16_t size : {1, 5, 8, 30})
            for (const std::string& t : texts) {
                unsigned char vc[40] = {};
                uint16_t len = static_cast<uint16_t>(t.size());
                std::memcpy(vc, &len, 2);
                std::memcpy(vc + 2, t.data(), t.size());
                ora_bind_desc b{ORA_VARCHAR, 32, vc, nullptr};
                char got[32], want[32];
                std::memset(got, 0x5A, sizeof got);
                std::memset(want, 0x5A, sizeof want);
                value_from_ora(&b, got, size, type, 0);
                expr_stack.top = -1;
                expr_push_native(vc + 2, len, type);
                expr_pop(want, size, type);
                EXPECT_EQ(std::memcmp(got, want, sizeof got), 0)
                    << "'" << t << "' into " << size << " " << char(type);
                EXPECT_EQ(expr_stack.top, -1);
            }
}

}  // namespace
