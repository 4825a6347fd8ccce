// Sequential reads of a SQLite table whose columns go straight into the record: every column
// type against every field form they meet (texts shorter and longer than the field, integers at
// the edges of each binary size, negatives into unsigned fields, reals with decimals and
// rounding, numbers held as text, nulls), each record compared with what a keyed read of the
// same row gives (a keyed read converts through the row buffer), and the row buffer that such
// a read leaves unwritten filled before anything uses it.
#include "tests/records/objects_fixture.h"
#include "tests/files/rdbms_support.h"
#include "foundation/install.h"
#include "foundation/value.h"
#include "records/obj_close.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"
#include "records/obj_open.h"
#include "records/obj_records.h"

#include <filesystem>
#include <map>
#include <tuple>

namespace {

// A field of the table and the SQL values its column is given, row after row (a shorter
// list starts again from its first value).
struct column_case {
    const char* name;
    uint16_t size;
    char type;
    std::vector<const char*> values;
};

const uint16_t id_size = fld_number_size(FLD_BINARY, 6, 0, true);

const std::vector<column_case>& columns() {
    static const std::vector<column_case> all = {
        {"ta", 5, 'A',
         {"'a'", "'abcde'", "'abcdefgh'", "''", "'ab  '", "'  x'", "12", "1.5", "null",
          "x'6100620000'", "'abc' || char(0)", "'abcde  '"}},
        {"ts", 6, 'S',
         {"'abc'", "'abcdefgh'", "''", "'ab  '", "null", "7", "'a b'", "'abcdef'",
          "x'41004200'"}},
        {"b3", fld_number_size(FLD_BINARY, 3, 0, true), 'N',
         {"0", "1", "-1", "999", "-999", "1000", "-1000", "32767", "40000", "1.5", "-2.5",
          "'12'", "null", "2.4999999", "-0.0"}},
        {"b4u", fld_number_size(FLD_BINARY, 4, 0, false), 'N',
         {"0", "9999", "10000", "-5", "65535", "65536", "3.7", "null", "'8'"}},
        {"b7", fld_number_size(FLD_BINARY, 7, 0, true), 'N',
         {"9999999", "-9999999", "10000000", "2147483647", "-2147483648", "4294967296", "123",
          "null", "-1"}},
        {"n8", fld_number_size(FLD_BINARY, 8, 0, true), 'N',
         {"0", "12345678", "-12345678", "99999999", "100000000", "2147483647", "1.5", "0.5",
          "-0.5", "1e8", "250.0", "1000", "null", "'42'", "-99999999", "7e-3"}},
        {"n11_2", fld_number_size(FLD_BINARY, 11, 2, true), 'N',
         {"0", "1.25", "-1.25", "2.345", "2.355", "0.005", "-0.005", "0.001", "12345678901.99",
          "99999999999.99", "100000000000", "0.0001", "123.456789", "0.1", "1/3.0",
          "1125899906842.62", "11258999068.42", "1125899906842624", "null", "-0.125", "'2.5'",
          "1e20", "-7"}},
        {"n18", fld_number_size(FLD_BINARY, 18, 0, true), 'N',
         {"0", "1", "-1", "1125899906842623", "1125899906842624", "999999999999999999",
          "-999999999999999999", "9223372036854775807", "-9223372036854775808", "1e15", "1e18",
          "123456789012345678", "0.5", "null", "1000000000000000"}},
        {"s2_2", fld_number_size(FLD_BINARY, 2, 2, true), 'N',
         {"1.5", "99.99", "-99.99", "100", "327.67", "-327.68", "-0.01", "0.015", "null", "7"}},
        {"u6_3", fld_number_size(FLD_BINARY, 6, 3, false), 'N',
         {"1.5", "-1.5", "0.0005", "-0.0005", "999999.999", "1000000", "-7", "2.0", "null",
          "0.125", "3"}},
        // longer texts, of every length around the widths moved at once
        {"tl", 40, 'A',
         {"printf('%.17s', 'abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ')", "''", "'a'",
          "'abc'", "'abcd'", "'abcdefg'", "'abcdefgh'", "'abcdefghijklmno'",
          "'abcdefghijklmnop'", "printf('%.31s', 'abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ')",
          "printf('%.32s', 'abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ')",
          "printf('%.33s', 'abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ')",
          "printf('%.40s', 'abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ')",
          "'abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ'", "'abcdefghij          '",
          "printf('%-33s', 'x')"}},
        {"tn", 34, 'S',
         {"'abcdefghijklmnopq'", "''", "'ab'", "'abcdefghijklmnopqrstuvwxyz01234567'",
          "'abcdefghijklmnopqrstuvwxyz012345678'", "'abcdefghijklmnopqrstuvwxy   '",
          "printf('%-34s', 'abc')"}},
        // base-100 decimals: reals with more digits than the field, integer digits beyond it,
        // negatives into an unsigned field
        {"d7_2", fld_number_size(FLD_DECIMAL, 7, 2, true), 'N',
         {"12.5", "0", "-12.5", "0.01", "-0.01", "1.005", "2.345", "9999999.99", "-9999999.99",
          "12345678.9", "100000000", "1/4.0", "0.1", "0.0001", "7", "-7", "1234567890.12",
          "1e20", "null", "'3.25'", "99.995", "-0.0"}},
        {"d9_4u", fld_number_size(FLD_DECIMAL, 9, 4, false), 'N',
         {"1.5", "-1.5", "0.00015", "123456789.1234", "2", "null", "1125899906842.62"}},
    };
    return all;
}

// Each row gives one column one of its values and every other column its first value (one
// that goes straight into the record), so that each value meets the read on its own.
size_t row_count() {
    size_t n = 0;
    for (auto& c : columns()) n += c.values.size();
    return n;
}

// The id of the row that gives column name its value i.
int row_of(const std::string& name, size_t i) {
    int id = 1;
    for (auto& c : columns()) {
        if (c.name == name) return id + static_cast<int>(i);
        id += static_cast<int>(c.values.size());
    }
    ADD_FAILURE() << name;
    return 0;
}

class direct_reads : public objects_test {
protected:
    scoped_env talvex{"TALVEX", dir.str().c_str()};
    scoped_env database{"TVXDATABASE", "@direct"};
    scoped_env engine{"TVXDBENGINE", nullptr};
    uint32_t values = 0, notes = 0;
    uint32_t b3_only = 0;

    void SetUp() override {
        objects_test::SetUp();
        table_driver_site(dir.path());
        b.field("id", id_size, 'N');
        std::vector<std::string> names = {"id"};
        for (auto& c : columns()) {
            b.field(c.name, c.size, c.type);
            names.push_back(c.name);
        }
        b.field("note", 8, 'A');
        values = b.object({.name = "values",
                           .file = "/data/conv/values",
                           .letter = 'I',
                           .fields = names,
                           .keys = {{{{"id", false}}, 1}}});
        notes = b.object({.name = "notes",
                          .file = "/data/conv/notes",
                          .letter = 'I',
                          .fields = {"note"},
                          .keys = {{{{"note", false}}, 1}}});
        b3_only = b.field_list({{"b3", 0}});
        load();
    }
    void TearDown() override {
        objects_test::TearDown();
        rdbms_reset();
    }

    // Runs statements through a second session of the same database.
    bool run_sql(const std::vector<std::string>& statements) {
        db_session s;
        db_cursor c;
        bool done = s.logon("@direct", db_site_options(dir.str())) == 0 && s.open(c) == 0;
        for (auto& sql : statements) done = done && c.parse(sql) == 0 && c.execute() == 0;
        if (!done) ADD_FAILURE() << s.message();
        return done;
    }
    // One value of a column as the second session reads it back.
    std::string sql_value(const std::string& expr, int id) {
        db_session s;
        db_cursor c;
        char out[64] = {};
        int16_t ind = 0;
        std::string sql = "select " + expr + " from \"conv.values\" where f1 = " + std::to_string(id);
        bool done = s.logon("@direct", db_site_options(dir.str())) == 0 && s.open(c) == 0 &&
                    c.parse(sql) == 0 && c.define(1, out, 40, DBT_VARCHAR, &ind, 0, 0) == 0 &&
                    c.exec_fetch(1) == 0;
        if (!done) ADD_FAILURE() << s.message();
        uint16_t n;
        std::memcpy(&n, out, 2);
        return ind < 0 ? "null" : std::string(out + 2, n);
    }

    // Starts a scan of the values and reads on until the row with the id (or the one after).
    void scan_to(int row) {
        ASSERT_EQ(obj_start(obj(values), NAV_FIRST, nullptr, 0), 0) << iserrno;
        do ASSERT_EQ(obj_read_seq(obj(values), NAV_NEXT, nullptr, 0), 0) << iserrno;
        while (id() < row);
    }

    // Makes the table and fills it with the rows of the cases (ids 1 ..).
    void fill() {
        ASSERT_EQ(do_open(obj(values), 0, OPEN_CREATE, 0, 1), 0) << iserrno;
        std::vector<std::string> rows;
        int id = 0;
        for (auto& one : columns())
            for (const char* v : one.values) {
                std::string sql = "insert into \"conv.values\" values (" + std::to_string(++id);
                for (auto& c : columns()) sql += std::string(",") + (&c == &one ? v : c.values[0]);
                rows.push_back(sql + ")");
            }
        ASSERT_TRUE(run_sql(rows));
    }

    unsigned char* rec() { return record(values); }
    int reclen() { return get_be16(obj(values) + OBJ_RECLEN); }
    int id() {
        double v;
        num_unpack(rec() + b.member_offset(values, "id"), id_size, &v);
        return static_cast<int>(v);
    }
    double number(const char* field) {
        for (auto& c : columns())
            if (std::string(c.name) == field) {
                double v;
                num_unpack(rec() + b.member_offset(values, field), c.size, &v);
                return v;
            }
        ADD_FAILURE() << field;
        return 0;
    }
    bool read_on_directly() {
        obj_info* in = info(values);
        return rdbms_slots[in->handle].lazy_cursor >= 0;
    }
    // Each record of a scan (NAV_NEXT from the first or NAV_PREVIOUS from the last), by id;
    // counts the reads that went straight into the record.
    std::map<int, std::vector<unsigned char>> scan(bool backward, int& direct) {
        std::map<int, std::vector<unsigned char>> seen;
        direct = 0;
        std::memset(rec(), 0x5a, reclen());
        EXPECT_EQ(obj_start(obj(values), backward ? NAV_LAST : NAV_FIRST, nullptr, 0), 0) << iserrno;
        for (;;) {
            std::memset(rec(), 0x5a, reclen());
            if (obj_read_seq(obj(values), backward ? NAV_PREVIOUS : NAV_NEXT, nullptr, 0) != 0) break;
            direct += read_on_directly();
            seen[id()].assign(rec(), rec() + reclen());
        }
        EXPECT_EQ(iserrno, ISE_END);
        return seen;
    }
    // The record a keyed read of the row gives.
    std::vector<unsigned char> keyed(int key) {
        std::memset(rec(), 0x5a, reclen());
        double v = key;
        num_pack(&v, id_size, rec() + b.member_offset(values, "id"));
        EXPECT_EQ(obj_read_key(obj(values), 0, nullptr, 0), 0) << key << " " << iserrno;
        return {rec(), rec() + reclen()};
    }
    // The field whose bytes differ first, for the failure message.
    std::string first_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        for (auto& c : columns()) {
            int at = this->b.member_offset(values, c.name);
            int n = fld_size_bytes(c.size);
            if (std::memcmp(a.data() + at, b.data() + at, n) != 0) return c.name;
        }
        return a == b ? "" : "(outside the fields)";
    }
};

// Every row read on in either direction is the record a keyed read of it gives.
TEST_F(direct_reads, every_form_reads_as_a_keyed_read_converts_it) {
    fill();
    for (bool backward : {false, true}) {
        SCOPED_TRACE(backward ? "backward" : "forward");
        int direct = 0;
        auto seen = scan(backward, direct);
        ASSERT_EQ(seen.size(), row_count());
        // most rows went straight into the record (the others hold a null or a value read
        // through the row buffer's conversion)
        EXPECT_GE(direct, static_cast<int>(row_count()) / 2);
        for (auto& [key, bytes] : seen) {
            auto want = keyed(key);
            EXPECT_EQ(bytes, want) << "row " << key << ": " << first_difference(bytes, want);
        }
    }
}

// What some of the rows hold, as known values.
TEST_F(direct_reads, known_values) {
    fill();
    int direct = 0;
    auto seen = scan(false, direct);
    ASSERT_EQ(seen.size(), row_count());
    auto at = [&](const char* column, size_t i) {
        std::memcpy(rec(), seen[row_of(column, i)].data(), reclen());
    };
    auto text = [&](const char* field, int n) {
        return std::string(reinterpret_cast<const char*>(rec()) + b.member_offset(values, field), n);
    };
    at("ta", 2);  // longer than the field
    EXPECT_EQ(text("ta", 5), "abcde");
    at("ta", 3);  // shorter
    EXPECT_EQ(text("ta", 5), "     ");
    at("ta", 4);
    EXPECT_EQ(text("ta", 5), "ab   ");
    at("ta", 8);  // null
    EXPECT_EQ(text("ta", 5), "     ");
    at("ta", 10);  // a trailing NUL is dropped
    EXPECT_EQ(text("ta", 5), "abc  ");
    at("ts", 1);  // a NUL-padded text
    EXPECT_EQ(text("ts", 6), "abcdef");
    at("ts", 3);
    EXPECT_EQ(text("ts", 6), std::string("ab\0\0\0\0", 6));
    at("b3", 4);
    EXPECT_EQ(number("b3"), -999);
    at("b3", 12);  // null
    EXPECT_EQ(number("b3"), 0);
    at("b4u", 1);
    EXPECT_EQ(number("b4u"), 9999);
    at("b7", 1);
    EXPECT_EQ(number("b7"), -9999999);
    at("n8", 2);
    EXPECT_EQ(number("n8"), -12345678);
    at("n8", 8);  // -0.5 into no decimals rounds away from zero
    EXPECT_EQ(number("n8"), -1);
    at("n11_2", 2);
    EXPECT_EQ(number("n11_2"), -1.25);
    at("n11_2", 3);  // 2.345 rounds half up
    EXPECT_EQ(number("n11_2"), 2.35);
    at("n11_2", 18);  // null
    EXPECT_EQ(number("n11_2"), 0);
    at("n18", 3);
    EXPECT_EQ(number("n18"), 1125899906842623.0);
    at("n18", 5);
    EXPECT_EQ(number("n18"), 999999999999999999.0);
    at("s2_2", 2);
    EXPECT_EQ(number("s2_2"), -99.99);
    at("u6_3", 1);  // -1.5 into an unsigned field keeps the magnitude
    EXPECT_EQ(number("u6_3"), 1.5);
    at("u6_3", 2);  // 0.0005 into three decimals rounds half up
    EXPECT_EQ(number("u6_3"), 0.001);
    at("d7_2", 2);
    EXPECT_EQ(number("d7_2"), -12.5);
    at("d7_2", 6);  // a base-100 field keeps the digits its pairs hold: 2.345 stays 2.345
    EXPECT_EQ(number("d7_2"), 2.345);
    at("d9_4u", 1);  // -1.5 into an unsigned field keeps the magnitude
    EXPECT_EQ(number("d9_4u"), 1.5);
}

// A rewrite of listed fields writes the other columns as the row was read: the row buffer is
// filled first (-1.5 stays -1.5 though its unsigned field holds the magnitude).
TEST_F(direct_reads, rewrite_of_listed_fields_after_reading_on_keeps_the_other_columns) {
    fill();
    for (auto [column, i, field, kept] : {std::tuple{"ta", 5, "f2", "  x"}, {"u6_3", 1, "f11", "-1.5"}}) {
        SCOPED_TRACE(column);
        // (the write sets the scan's rows aside: the next case reads afresh)
        ASSERT_NO_FATAL_FAILURE(scan_to(row_of(column, i)));
        ASSERT_TRUE(read_on_directly());
        int at = id();
        double seven = 7;
        num_pack(&seven, columns()[2].size, rec() + b.member_offset(values, "b3"));
        ASSERT_EQ(obj_update(obj(values), 0, nullptr, b3_only), 0) << iserrno;
        EXPECT_EQ(sql_value("f4", at), "7");
        EXPECT_EQ(sql_value(field, at), kept);
        EXPECT_EQ(sql_value("f8", at), "0");
        // the scan goes on after the rewrite
        ASSERT_EQ(obj_read_seq(obj(values), NAV_NEXT, nullptr, 0), 0) << iserrno;
        EXPECT_EQ(id(), at + 1);
    }
}

// The before image of a row read on is the record the read gave.
TEST_F(direct_reads, before_image_of_a_row_read_on) {
    fill();
    ASSERT_NO_FATAL_FAILURE(scan_to(6));
    ASSERT_TRUE(read_on_directly());
    std::vector<unsigned char> read(rec(), rec() + reclen()), before(reclen() + 1, 0x5a);
    ASSERT_EQ(get_before_image(obj(values), before.data(), 0), 0) << iserrno;
    before.resize(reclen());
    EXPECT_EQ(before, read) << first_difference(before, read);
}

// A write outside a transaction sets the scan's rows aside; the scan reads on through them,
// and the row it stood on is still whole.
TEST_F(direct_reads, a_write_between_reads_on) {
    fill();
    ASSERT_EQ(do_open(obj(notes), 0, OPEN_CREATE, 0, 1), 0) << iserrno;
    int direct = 0;
    auto want = scan(false, direct);
    // (the rows of the first fetch of a scan that ran before come in one array)
    const int from = row_of("b4u", 1);
    ASSERT_NO_FATAL_FAILURE(scan_to(from));
    ASSERT_TRUE(read_on_directly());
    std::vector<unsigned char> read(rec(), rec() + reclen());
    set_text(record(notes), notes, "note", "between", 8);
    ASSERT_EQ(obj_insert(obj(notes), 0, nullptr), 0) << iserrno;
    std::vector<unsigned char> before(reclen() + 1, 0x5a);
    ASSERT_EQ(get_before_image(obj(values), before.data(), 0), 0) << iserrno;
    before.resize(reclen());
    EXPECT_EQ(before, read) << first_difference(before, read);
    int rows = from;
    for (;;) {
        std::memset(rec(), 0x5a, reclen());
        if (obj_read_seq(obj(values), NAV_NEXT, nullptr, 0) != 0) break;
        ++rows;
        std::vector<unsigned char> got(rec(), rec() + reclen());
        EXPECT_EQ(got, want[id()]) << "row " << id() << ": " << first_difference(got, want[id()]);
    }
    EXPECT_EQ(iserrno, ISE_END);
    EXPECT_EQ(rows, static_cast<int>(row_count()));
}

// Turning back after rows read on finds the row before, and turning again the row after.
TEST_F(direct_reads, direction_change_after_reading_on) {
    fill();
    ASSERT_NO_FATAL_FAILURE(scan_to(6));
    ASSERT_TRUE(read_on_directly());
    ASSERT_EQ(obj_read_seq(obj(values), NAV_PREVIOUS, nullptr, 0), 0) << iserrno;
    EXPECT_EQ(id(), 5);
    EXPECT_EQ(std::vector<unsigned char>(rec(), rec() + reclen()), keyed(5));
    ASSERT_NO_FATAL_FAILURE(scan_to(6));
    ASSERT_EQ(obj_read_seq(obj(values), NAV_PREVIOUS, nullptr, 0), 0) << iserrno;
    ASSERT_EQ(obj_read_seq(obj(values), NAV_NEXT, nullptr, 0), 0) << iserrno;
    EXPECT_EQ(id(), 6);
}

}  // namespace
