// Numbers fetched in the number form against the same rows fetched as VARNUM, on a real SQLite
// file and a private PostgreSQL server: the same answers (values, nulls, values too large for
// the define, texts that are no numbers), the form's VARNUM the fetched VARNUM, and the form
// the one number_put_varnum makes of that VARNUM.
#include "platform/db/db.h"
#include "platform/db/varnum.h"
#include "tests/db/db_session_fixture.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<int>;

bytes form_bytes(const unsigned char* f) {
    return bytes(f, f + (f[0] == 1 ? NUMBER_FORM_BYTES : 2 + f[1]));
}

class number_form_test : public db_session_test {
protected:
    number_form_test() : db_session_test("tvxnum") {}
};

TEST_P(number_form_test, fetches_as_varnum_does) {
    bool pg = GetParam() == db_engine::postgres;
    ASSERT_EQ(run("create table sales.nums (k number(9,0),v number(30,10))"), 0) << s.message();
    std::vector<const char*> values = {
        "0", "1", "-1", "7", "100", "-300", "123456", "99999999", "100000000", "2147483648",
        "-9007199254740993", "999999999999999999", "1000000000000000000", "-1234567890123456789",
        "0.5", "-0.5", "0.25", "12.345", "-12.345", "0.1", "0.3", "99.995", "0.0001", "0.00001",
        "0.0000001", "123456789.125", "1234567890123.45", "0.333333333333333333",
        "-2.718281828459045", "100000000000000"};
    db_cursor w;
    ASSERT_EQ(s.open(w), 0);
    w.parse("insert into sales.nums values (:1,:2)");
    unsigned char key[22], val[22];
    w.bind(":1", key, 22, DBT_VARNUM, 0);
    w.bind(":2", val, 22, DBT_VARNUM, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        varnum_from_int(static_cast<int64_t>(i), key);
        ASSERT_TRUE(varnum_from_decimal(values[i], val)) << values[i];
        ASSERT_EQ(w.execute(), 0) << s.message() << " " << values[i];
    }
    ASSERT_EQ(run("insert into sales.nums values (1000,null)"), 0) << s.message();
    // each room: as much as any value needs, and rooms some values overflow
    for (int room : {22, 9, 5}) {
        const char* sql = "select v from sales.nums tbl_alias order by k";
        db_cursor a, b;
        ASSERT_EQ(s.open(a), 0);
        ASSERT_EQ(s.open(b), 0);
        a.parse(sql);
        b.parse(sql);
        unsigned char vn[22];
        unsigned char form[NUMBER_FORM_BYTES + 22];
        int16_t ia = 7, ib = 7;
        a.define(1, vn, room, DBT_VARNUM, &ia, 0, 0);
        b.define(1, form, NUMBER_FORM_BYTES + room, DBT_NUMBER, &ib, 0, 0);
        ASSERT_EQ(a.execute(), 0);
        ASSERT_EQ(b.execute(), 0);
        int rows = 0, parts = 0, too_large = 0;
        for (;;) {
            std::memset(vn, 0xEE, sizeof vn);
            std::memset(form, 0xEE, sizeof form);
            int ea = a.fetch(1), eb = b.fetch(1);
            ASSERT_EQ(ea, eb) << "row " << rows << " room " << room;
            if (ea == DBE_NO_DATA) break;
            ++rows;
            if (ea == DBE_TOO_LARGE) {
                ++too_large;
                // the failing row is passed; the next fetch reads on
                continue;
            }
            ASSERT_EQ(ea, 0);
            ASSERT_EQ(ia, ib) << "row " << rows;
            if (ia < 0) continue;
            unsigned char back[24];
            number_to_varnum(form, back);
            EXPECT_EQ(bytes(back, back + back[0] + 1), bytes(vn, vn + vn[0] + 1)) << "row " << rows;
            unsigned char canonical[NUMBER_FORM_BYTES + 22];
            number_put_varnum(canonical, vn);
            EXPECT_EQ(form_bytes(form), form_bytes(canonical)) << "row " << rows;
            parts += form[0] == 1;
        }
        EXPECT_GT(rows, 20) << room;
        if (room == 22) {
            EXPECT_EQ(too_large, 0);
            EXPECT_GT(parts, 20);
        }
        if (room == 5) {
            EXPECT_GT(too_large, 0);
        }
    }
    // a text that is no number answers as it does for VARNUM (SQLite keeps texts in any column)
    if (!pg) {
        ASSERT_EQ(run("create table sales.texts (v number)"), 0);
        ASSERT_EQ(run("insert into sales.texts values ('abc')"), 0) << s.message();
        db_cursor a, b;
        ASSERT_EQ(s.open(a), 0);
        ASSERT_EQ(s.open(b), 0);
        a.parse("select v from sales.texts");
        b.parse("select v from sales.texts");
        unsigned char vn[22], form[NUMBER_FORM_BYTES + 22];
        a.define(1, vn, 22, DBT_VARNUM, nullptr, 0, 0);
        b.define(1, form, NUMBER_FORM_BYTES + 22, DBT_NUMBER, nullptr, 0, 0);
        int ea = a.exec_fetch(1), eb = b.exec_fetch(1);
        EXPECT_EQ(ea, eb);
        EXPECT_NE(ea, 0);
    }
}

// A number form bound as a value binds as its VARNUM: rows found by it are the rows the VARNUM
// finds.
TEST_P(number_form_test, binds_as_its_varnum) {
    ASSERT_EQ(run("create table sales.keys (k number(12,2))"), 0) << s.message();
    for (const char* v : {"1.5", "2", "-3.25", "1000000"})
        ASSERT_EQ(run(std::string("insert into sales.keys values (") + v + ")"), 0) << s.message();
    for (const char* v : {"1.5", "2", "-3.25", "1000000", "7"}) {
        unsigned char vn[22], form[NUMBER_FORM_BYTES + 22];
        ASSERT_TRUE(varnum_from_decimal(v, vn));
        number_put_varnum(form, vn);
        long found[2] = {};
        for (int as_form = 0; as_form < 2; ++as_form) {
            db_cursor c;
            ASSERT_EQ(s.open(c), 0);
            c.parse("select k from sales.keys tbl_alias where k=:1");
            if (as_form)
                c.bind(":1", form, sizeof form, DBT_NUMBER, 0);
            else
                c.bind(":1", vn, 22, DBT_VARNUM, 0);
            unsigned char out[22];
            c.define(1, out, 22, DBT_VARNUM, nullptr, 0, 0);
            int e = c.exec_fetch(5);
            EXPECT_TRUE(e == 0 || e == DBE_NO_DATA) << e;
            found[as_form] = c.rows_processed();
        }
        EXPECT_EQ(found[0], found[1]) << v;
        EXPECT_EQ(found[0], std::string(v) == "7" ? 0 : 1) << v;
    }
}

DB_ENGINE_SUITE(number_form_test);

}  // namespace
