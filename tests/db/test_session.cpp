// The session and its cursors, run alike on a real SQLite file and on a private PostgreSQL
// server.
#include "platform/db/db.h"
#include "platform/db/engine.h"
#include "platform/db/varnum.h"
#include "tests/db/db_session_fixture.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// One row of the test table as bound: f1 number, f2 varchar2(10), f3 date, row id, indicators.
struct row_buf {
    unsigned char num[22];
    unsigned char text[12];
    unsigned char date[7];
    char rowid[18];
    int16_t ind[4];
};

void put_num(row_buf& r, const char* dec) { ASSERT_TRUE(varnum_from_decimal(dec, r.num)); }
void put_text(row_buf& r, const std::string& s) {
    uint16_t n = static_cast<uint16_t>(s.size());
    std::memcpy(r.text, &n, 2);
    std::memcpy(r.text + 2, s.data(), s.size());
}
std::string get_text(const row_buf& r) {
    uint16_t n;
    std::memcpy(&n, r.text, 2);
    return std::string(reinterpret_cast<const char*>(r.text + 2), n);
}
void put_date(row_buf& r, int y, int m, int d) {
    unsigned char b[7] = {static_cast<unsigned char>(y / 100 + 100),
                          static_cast<unsigned char>(y % 100 + 100),
                          static_cast<unsigned char>(m),
                          static_cast<unsigned char>(d),
                          1,
                          1,
                          1};
    std::memcpy(r.date, b, 7);
}

const char* create_sql =
    "create table sales.cust_dat (f1 number(6,0),f2 varchar2(10),f3 date) "
    "tablespace users storage (initial 10k)";
const char* index_sql = "create unique index sales.cust_datA on sales.cust_dat (f1 ) tablespace x";
const char* insert_sql = "insert into sales.cust_dat values (:1,:2,:3)";
const char* scan_sql =
    "select /*+ INDEX_ASC(tbl_alias cust_datA) */ f1,f2,f3, rowid from sales.cust_dat tbl_alias "
    "where f1>=:1 order by f1";

class session_test : public db_session_test {
protected:
    session_test() : db_session_test("tvxtest") {}

    // The table with rows f1 = 10, 20, 30, 40 inserted by one array execute from offset 1.
    void make_table() {
        ASSERT_EQ(run(create_sql), 0) << s.message();
        ASSERT_EQ(run(index_sql), 0) << s.message();
        row_buf rows[5] = {};
        for (int i = 0; i < 5; ++i) {
            put_num(rows[i], std::to_string(i * 10).c_str());
            put_text(rows[i], "name" + std::to_string(i));
            put_date(rows[i], 2000 + i, 3, 1);
        }
        db_cursor c;
        ASSERT_TRUE(open_parsed(s, c, insert_sql));
        bind_row(c, rows[0], sizeof(row_buf));
        ASSERT_EQ(c.execute_array(5, 1), 0) << s.message();
        EXPECT_EQ(c.rows_processed(), 4);
    }

    // Inserts the rows by one array execute of sql, whose :1 is each row's key (key_len bytes of
    // key_type, at key in the first row) and :2 its date.
    template <class Row, size_t N>
    void insert_with_dates(const char* sql, Row (&rows)[N], const void* key, int key_len, int key_type) {
        db_cursor c;
        ASSERT_TRUE(open_parsed(s, c, sql));
        c.bind(":1", key, key_len, key_type, sizeof rows[0]);
        c.bind(":2", rows[0].date, 7, DBT_DATE, sizeof rows[0]);
        ASSERT_EQ(c.execute_array(int(N), 0), 0) << s.message();
    }

    void define_row(db_cursor& c, row_buf* rows, bool with_rowid = true) {
        int step = sizeof(row_buf);
        c.define(1, rows[0].num, 22, DBT_VARNUM, &rows[0].ind[0], step, step);
        c.define(2, rows[0].text, 12, DBT_VARCHAR, &rows[0].ind[1], step, step);
        c.define(3, rows[0].date, 7, DBT_DATE, &rows[0].ind[2], step, step);
        if (with_rowid) c.define(4, rows[0].rowid, 18, DBT_TEXT, &rows[0].ind[3], step, step);
    }

    // Binds f1, f2 and f3 of the row (the first of an array `step` bytes apart) to :1, :2, :3.
    static void bind_row(db_cursor& c, row_buf& r, int step = 0) {
        c.bind(":1", r.num, 22, DBT_VARNUM, step);
        c.bind(":2", r.text, 12, DBT_VARCHAR, step);
        c.bind(":3", r.date, 7, DBT_DATE, step);
    }

    // The scan over the table, its key bound and its rows defined.
    struct {
        db_cursor c;
        unsigned char key[22];
        row_buf rows[3] = {};
    } scan;

    // Makes the table and opens the scan on it from f1 >= from.
    void scan_table_from(const char* from) {
        ASSERT_NO_FATAL_FAILURE(make_table());
        ASSERT_EQ(s.open(scan.c), 0);
        scan.c.parse(scan_sql);
        varnum_from_decimal(from, scan.key);
        scan.c.bind(":1", scan.key, 22, DBT_VARNUM, 0);
        define_row(scan.c, scan.rows);
    }
    // As scan_table_from, with the first row fetched into scan.rows[0].
    void first_row_from(const char* from) {
        ASSERT_NO_FATAL_FAILURE(scan_table_from(from));
        ASSERT_EQ(scan.c.exec_fetch(1), 0) << s.message();
    }
};

TEST_P(session_test, array_insert_from_offset_then_exec_fetch_and_fetch_n) {
    ASSERT_NO_FATAL_FAILURE(scan_table_from("0"));
    db_cursor& c = scan.c;
    row_buf* rows = scan.rows;
    ASSERT_EQ(c.exec_fetch(3), 0) << s.message();
    EXPECT_EQ(c.rows_processed(), 3);
    EXPECT_EQ(varnum_to_decimal(rows[0].num), "10");
    EXPECT_EQ(get_text(rows[1]), "name2");
    EXPECT_EQ(rows[2].date[1], 103);
    std::string rid(rows[0].rowid, 18);
    EXPECT_EQ(rid.find_first_not_of("0123456789"), std::string::npos) << rid;
    // one row left: 1403 with the count grown by one; then nothing new
    EXPECT_EQ(c.fetch(3), DBE_NO_DATA);
    EXPECT_EQ(c.rows_processed(), 4);
    EXPECT_EQ(varnum_to_decimal(rows[0].num), "40");
    EXPECT_EQ(c.fetch(1), DBE_NO_DATA);
    EXPECT_EQ(c.rows_processed(), 4);
}

TEST_P(session_test, rowid_select_update_and_delete) {
    ASSERT_NO_FATAL_FAILURE(first_row_from("30"));
    char rowid[18];
    std::memcpy(rowid, scan.rows[0].rowid, 18);

    for (const char* sql :
         {"select /*+ ROWID(tbl_alias) */tbl_alias.* from sales.cust_dat tbl_alias where rowid = :1",
          "select /*+ ROWID(tbl_alias) */tbl_alias.* from sales.cust_dat tbl_alias where rowid = :1"
          " for update nowait"}) {
        db_cursor b;
        ASSERT_TRUE(open_parsed(s, b, sql));
        b.bind(":1", rowid, 18, DBT_TEXT, 0);
        row_buf got[1] = {};
        define_row(b, got, false);
        ASSERT_EQ(b.exec_fetch(1), 0) << sql << ": " << s.message();
        EXPECT_EQ(get_text(got[0]), "name3");
    }

    db_cursor u;
    ASSERT_TRUE(open_parsed(s, u, "update sales.cust_dat set f1=:1,f2=:2,f3=:3 where rowid=:4"));
    row_buf nv = {};
    put_num(nv, "35");
    put_text(nv, "changed");
    put_date(nv, 1999, 12, 31);
    bind_row(u, nv);
    u.bind(":4", rowid, 18, DBT_TEXT, 0);
    ASSERT_EQ(u.execute(), 0) << s.message();
    EXPECT_EQ(u.rows_processed(), 1);

    db_cursor d;
    ASSERT_TRUE(open_parsed(s, d, "delete from sales.cust_dat where rowid=:1"));
    d.bind(":1", rowid, 18, DBT_TEXT, 0);
    ASSERT_EQ(d.execute(), 0);
    EXPECT_EQ(d.rows_processed(), 1);
    ASSERT_EQ(d.execute(), 0);
    EXPECT_EQ(d.rows_processed(), 0);
}

TEST_P(session_test, cancel_keeps_the_parse) {
    ASSERT_NO_FATAL_FAILURE(first_row_from("20"));
    EXPECT_EQ(varnum_to_decimal(scan.rows[0].num), "20");
    EXPECT_EQ(scan.c.cancel(), 0);
    EXPECT_EQ(scan.c.fetch(1), DBE_FETCH_SEQUENCE);
    varnum_from_decimal("40", scan.key);  // binds are read again at the next execute
    ASSERT_EQ(scan.c.exec_fetch(1), 0);
    EXPECT_EQ(varnum_to_decimal(scan.rows[0].num), "40");
}

TEST_P(session_test, errors_come_back_as_oracle_numbers) {
    make_table();
    struct {
        const char* sql;
        int error;
    } cases[] = {
        {"insert into sales.cust_dat values (:1,:2,:3)", DBE_UNIQUE},
        {"select f1 from sales.nothing tbl_alias", DBE_NO_TABLE},
        {"drop table sales.nothing", DBE_NO_TABLE},
        {"create table sales.cust_dat (f1 number(3,0))", DBE_NAME_USED},
        {"select nosuch from sales.cust_dat", DBE_BAD_COLUMN},
        {"selec f1 frm x", DBE_SYNTAX},
        {"insert into sales.cust_dat values (:1,:2,:9)", DBE_NOT_BOUND},
    };
    row_buf dup = {};
    put_num(dup, "10");
    put_text(dup, "again");
    put_date(dup, 2001, 1, 1);
    for (auto& k : cases) {
        db_cursor c;
        ASSERT_TRUE(open_parsed(s, c, k.sql));
        bind_row(c, dup);
        EXPECT_EQ(c.execute(), k.error) << k.sql << ": " << s.message();
    }
    // duplicates refuse a unique index
    ASSERT_EQ(run("create table dupt (a number(3,0))"), 0);
    ASSERT_EQ(run("insert into dupt values (1)"), 0);
    ASSERT_EQ(run("insert into dupt values (1)"), 0);
    EXPECT_EQ(run("create unique index dupA on dupt (a )"), DBE_UNIQUE_INDEX);
    // no rows
    db_cursor c;
    ASSERT_TRUE(open_parsed(s, c, "select a from dupt where a = 5"));
    unsigned char v[22];
    int16_t ind;
    c.define(1, v, 22, DBT_VARNUM, &ind, 0, 0);
    EXPECT_EQ(c.exec_fetch(1), DBE_NO_DATA);
    EXPECT_EQ(c.rows_processed(), 0);
}

// A text of more than one statement is refused whole: nothing of it runs. One statement with
// a closing semicolon (and blanks or a comment after it) runs.
TEST_P(session_test, a_text_of_two_statements_is_refused_whole) {
    EXPECT_NE(run("create table two_a (a number(3,0)); create table two_b (b number(3,0))"), 0);
    EXPECT_NE(run("insert into nothing values (1); create table two_b (b number(3,0))"), 0);
    EXPECT_EQ(run("select a from two_a"), DBE_NO_TABLE);
    EXPECT_EQ(run("select b from two_b"), DBE_NO_TABLE);
    EXPECT_EQ(run("create table two_c (c number(3,0)); -- the one statement\n"), 0) << s.message();
    EXPECT_EQ(run("insert into two_c values (1);  "), 0) << s.message();
    EXPECT_NE(run("insert into two_c values (2); insert into two_c values (3)"), 0);
    db_cursor c;
    ASSERT_TRUE(open_parsed(s, c, "select c from two_c"));
    int32_t v = 0;
    int16_t ind = 0;
    c.define(1, &v, 4, DBT_INTEGER, &ind, 0, 0);
    EXPECT_EQ(c.exec_fetch(10), DBE_NO_DATA);  // fewer rows than asked for
    EXPECT_EQ(c.rows_processed(), 1);
}

TEST_P(session_test, autocommit_switching_and_transactions) {
    make_table();
    db_session other;
    ASSERT_EQ(other.logon(connect(), opts), 0) << other.message();
    auto count = [&](db_session& on) {
        db_cursor c;
        EXPECT_EQ(on.open(c), 0);
        c.parse("select f1 from sales.cust_dat");
        unsigned char v[8][22];
        int16_t ind[8];
        c.define(1, v, 22, DBT_VARNUM, ind, 22, 2);
        int rc = c.exec_fetch(8);
        EXPECT_TRUE(rc == 0 || rc == DBE_NO_DATA) << rc;
        return c.rows_processed();
    };
    EXPECT_EQ(count(other), 4);

    ASSERT_EQ(s.autocommit(false), 0);
    ASSERT_EQ(run("delete from sales.cust_dat"), 0);
    EXPECT_EQ(count(s), 0);
    EXPECT_EQ(count(other), 4);  // not committed
    ASSERT_EQ(s.rollback(), 0);
    EXPECT_EQ(count(other), 4);
    EXPECT_EQ(count(s), 4);

    // a failing statement inside a transaction undoes only itself
    ASSERT_EQ(run("delete from sales.cust_dat where f1 = 10"), 0);
    EXPECT_EQ(run("select x from sales.nothing"), DBE_NO_TABLE);
    ASSERT_EQ(s.commit(), 0);
    ASSERT_EQ(s.autocommit(true), 0);
    EXPECT_EQ(count(other), 3);

    // auto-commit on: every statement is committed by itself
    ASSERT_EQ(run("delete from sales.cust_dat where f1 = 20"), 0);
    EXPECT_EQ(count(other), 2);
}

TEST_P(session_test, a_second_locker_is_told_busy) {
    make_table();
    db_session other;
    ASSERT_EQ(other.logon(connect(), opts), 0);
    ASSERT_EQ(s.autocommit(false), 0);
    ASSERT_EQ(other.autocommit(false), 0);
    const char* lock = "lock table sales.cust_dat in exclusive mode nowait";
    ASSERT_EQ(run(lock), 0) << s.message();
    EXPECT_EQ(run(other, lock), DBE_BUSY);
    EXPECT_EQ(run(other, "select f1 from sales.cust_dat tbl_alias where f1 = 10 for update nowait"),
              DBE_BUSY);
    ASSERT_EQ(s.commit(), 0);
    EXPECT_EQ(run(other, lock), 0) << other.message();
    ASSERT_EQ(other.commit(), 0);
}

TEST_P(session_test, inverted_texts_and_dates_compare_bytewise) {
    ASSERT_EQ(run("create table inv (k varchar2(4),desc$d date)"), 0) << s.message();
    // "AB" inverted is 222 221 255 255; "AA" inverted is 222 222 255 255; the second date is
    // 1 March 2000 inverted
    struct {
        unsigned char text[6];
        unsigned char date[7];
    } rows[3] = {{{4, 0, 222, 221, 255, 255}, {0, 0, 0, 0, 0, 0, 0}},
                 {{4, 0, 222, 222, 255, 255}, {135, 155, 252, 254, 254, 254, 254}},
                 {{4, 0, 32, 33, 34, 255}, {0x7F, 0xFF, 12, 31, 24, 60, 60}}};
    ASSERT_NO_FATAL_FAILURE(insert_with_dates("insert into inv values (:1,:2)", rows, rows[0].text, 6, DBT_VARCHAR));

    db_cursor q;
    ASSERT_TRUE(open_parsed(s, q, "select k,desc$d from inv where desc$d > :1 order by k"));
    unsigned char low[7] = {0, 0, 0, 0, 0, 0, 0};
    q.bind(":1", low, 7, DBT_DATE, 0);
    unsigned char out[3][6];
    unsigned char dates[3][7];
    int16_t ind[3], dind[3];
    q.define(1, out, 6, DBT_VARCHAR, ind, 6, 2);
    q.define(2, dates, 7, DBT_DATE, dind, 7, 2);
    EXPECT_EQ(q.exec_fetch(3), DBE_NO_DATA);
    ASSERT_EQ(q.rows_processed(), 2);
    EXPECT_EQ(out[0][2], 32);  // bytes sort unsigned: 32 before 222
    EXPECT_EQ(out[1][2], 222);
    EXPECT_EQ(out[1][5], 255);
    EXPECT_EQ(std::memcmp(dates[1], rows[1].date, 7), 0);
    EXPECT_EQ(dates[0][0], 0x7F);
}

// Dates are stored as the engine's own date values, so that other programs read them: the text
// "YYYY-MM-DD HH:MM:SS" on SQLite, a timestamp on PostgreSQL. They come back as they went in,
// a time without a date included, and sort and compare as dates.
TEST_P(session_test, dates_are_the_engines_own_date_values) {
    ASSERT_EQ(run("create table when_t (k number(4,0),d date)"), 0) << s.message();
    struct {
        unsigned char key[22];
        unsigned char date[7];
    } rows[4] = {};
    const unsigned char dates[4][7] = {{120, 126, 12, 28, 1, 1, 1},     // 2026-12-28 00:00:00
                                       {119, 100, 1, 1, 1, 1, 1},       // 1900-01-01: no date
                                       {100, 100, 0, 0, 11, 31, 46},    // the time 10:30:45 alone
                                       {119, 199, 12, 31, 24, 60, 60}};  // 1999-12-31 23:59:59
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(varnum_from_decimal(std::to_string(i + 1).c_str(), rows[i].key));
        std::memcpy(rows[i].date, dates[i], 7);
    }
    ASSERT_NO_FATAL_FAILURE(insert_with_dates("insert into when_t values (:1,:2)", rows, rows[0].key, 22, DBT_VARNUM));

    // as the engine's text of a date
    db_cursor t;
    ASSERT_TRUE(open_parsed(s, t, pg() ? "select to_char(d, 'YYYY-MM-DD HH24:MI:SS') from when_t where k = 1"
                                      : "select typeof(d) || ' ' || d from when_t where k = 1"));
    char text[40] = {};
    t.define(1, text, 39, DBT_TEXT, nullptr, 0, 0);
    ASSERT_EQ(t.exec_fetch(1), 0) << s.message();
    EXPECT_EQ(std::string(text, 39).substr(0, std::string(text, 39).find_last_not_of(' ') + 1),
              pg() ? "2026-12-28 00:00:00" : "text 2026-12-28 00:00:00");

    // back in the system's form, in date order, from a range condition
    db_cursor q;
    ASSERT_TRUE(open_parsed(s, q, "select k,d from when_t where d >= :1 order by d"));
    const unsigned char low[7] = {100, 100, 0, 0, 1, 1, 1};  // midnight of no date
    q.bind(":1", low, 7, DBT_DATE, 0);
    int32_t keys[4] = {};
    unsigned char got[4][7] = {};
    q.define(1, keys, 4, DBT_INTEGER, nullptr, 4, 0);
    q.define(2, got, 7, DBT_DATE, nullptr, 7, 0);
    EXPECT_EQ(q.exec_fetch(4), 0) << s.message();
    ASSERT_EQ(q.rows_processed(), 4);
    const int order[4] = {3, 2, 4, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(keys[i], order[i]) << i;
        EXPECT_EQ(std::memcmp(got[i], dates[order[i] - 1], 7), 0) << i;
    }
}

// The forms of the 7-byte date and its text: what has a text goes back to the same bytes, and
// bytes that are no date (inverted key values, texts held in a date) have none.
TEST(session_dates, the_seven_bytes_and_their_text) {
    struct {
        unsigned char date[7];
        const char* text;  // null: no text
    } cases[] = {
        {{120, 126, 12, 28, 1, 1, 1}, "2026-12-28 00:00:00"},
        {{119, 100, 1, 1, 24, 60, 60}, "1900-01-01 23:59:59"},
        {{100, 100, 0, 0, 11, 31, 46}, "0000-00-00 10:30:45"},
        {{199, 199, 12, 31, 1, 1, 1}, "9999-12-31 00:00:00"},
        {{135, 155, 252, 254, 254, 254, 254}, nullptr},  // 2000-03-01 inverted
        {{120, 100, 13, 1, 1, 1, 1}, nullptr},           // month 13
        {{120, 100, 3, 0, 1, 1, 1}, nullptr},            // a month without a day
        {{120, 100, 0, 0, 1, 1, 1}, nullptr},            // no day in the year 2000
        {{120, 100, 3, 1, 0, 1, 1}, nullptr},            // hour byte 0
        {{'A', 'B', 'C', 'D', 'E', 'F', 'G'}, nullptr},  // a text held in a date
    };
    for (const auto& c : cases) {
        std::string text;
        bool has = db_date_text(c.date, text);
        EXPECT_EQ(has, c.text != nullptr) << text;
        if (!c.text) continue;
        EXPECT_EQ(text, c.text);
        unsigned char back[7] = {};
        ASSERT_TRUE(db_date_bytes(text, back)) << text;
        EXPECT_EQ(std::memcmp(back, c.date, 7), 0) << text;
    }
    unsigned char out[7];
    for (const char* bad : {"2026-12-28", "2026-13-01 00:00:00", "2026-12-28T00:00:00", "20a6-12-28 00:00:00",
                            "2026-12-28 24:00:00", "2026-00-28 00:00:00"})
        EXPECT_FALSE(db_date_bytes(bad, out)) << bad;
}

TEST_P(session_test, added_columns_read_as_null_and_session_statements_are_dropped) {
    make_table();
    EXPECT_EQ(run("alter session set optimizer_goal = choose"), 0);
    EXPECT_EQ(run("set transaction use rollback segment rbs1"), 0);
    ASSERT_EQ(run("alter table sales.cust_dat add (f4 number(3,0),f5 varchar2(2))"), 0)
        << s.message();
    ASSERT_EQ(run("alter table sales.cust_dat add (desc$f4 number(3,0) null)"), 0)
        << s.message();
    // inserts after the added columns still fill every column of the row
    ASSERT_EQ(run("insert into sales.cust_dat values (50,'x',null,7,'yy',-7)"), 0) << s.message();
    db_cursor c;
    ASSERT_TRUE(open_parsed(s, c, "select tbl_alias.*, rowid from sales.cust_dat tbl_alias order by f1"));
    unsigned char v[5][22];
    int16_t ind[5];
    c.define(4, v, 22, DBT_VARNUM, ind, 22, 2);
    int64_t inverted[5];
    c.define(6, inverted, 8, DBT_INTEGER, nullptr, 8, 0);
    char rowid[5][18];
    c.define(7, rowid, 18, DBT_TEXT, nullptr, 18, 0);
    EXPECT_EQ(c.exec_fetch(5), 0) << s.message();
    EXPECT_EQ(ind[0], -1);
    EXPECT_EQ(ind[4], 0);
    EXPECT_EQ(varnum_to_decimal(v[4]), "7");
    EXPECT_EQ(inverted[4], -7);
}

TEST_P(session_test, a_scan_stays_readable_across_writes_and_commits) {
    ASSERT_EQ(run("create table big (k number(5,0))"), 0) << s.message();
    std::vector<int32_t> keys(250);
    for (int i = 0; i < 250; ++i) keys[i] = i;
    db_cursor ins;
    ASSERT_TRUE(open_parsed(s, ins, "insert into big values (:1)"));
    ins.bind(":1", keys.data(), 4, DBT_INTEGER, 4);
    ASSERT_EQ(ins.execute_array(250, 0), 0) << s.message();

    db_session other;
    ASSERT_EQ(other.logon(connect(), opts), 0);
    auto count_other = [&] {
        db_cursor c;
        EXPECT_EQ(other.open(c), 0);
        c.parse("select count(*) from big");
        int32_t n = -1;
        c.define(1, &n, 4, DBT_INTEGER, nullptr, 0, 0);
        EXPECT_EQ(c.exec_fetch(1), 0) << other.message();
        return n;
    };
    auto scan = [&](db_cursor& c, int32_t* out) {
        EXPECT_TRUE(open_parsed(s, c, "select k from big order by k"));
        c.define(1, out, 4, DBT_INTEGER, nullptr, 4, 0);
        EXPECT_EQ(c.exec_fetch(10), 0) << s.message();
    };
    // fetches the rest of a scan of keys 0, 1, 2 ... (and 999 when inserted before it began)
    auto rest = [&](db_cursor& c, int32_t* out) {
        int expect = 10;
        while (true) {
            int rc = c.fetch(30);
            long got = c.rows_processed() - expect;
            for (long i = 0; i < got; ++i)
                EXPECT_EQ(out[i], expect + i == 250 ? 999 : expect + i);
            expect += static_cast<int>(got);
            if (rc == DBE_NO_DATA) break;
            EXPECT_EQ(rc, 0) << s.message();
            if (rc) break;
        }
        return expect;
    };
    int32_t out[30];
    {
        // auto-commit: a write while the scan is open is committed at once
        db_cursor c;
        scan(c, out);
        EXPECT_EQ(out[9], 9);
        ASSERT_EQ(run("insert into big values (999)"), 0) << s.message();
        EXPECT_EQ(count_other(), 251);
        EXPECT_EQ(rest(c, out), 250);  // the rows of the scan as it began
    }
    {
        // a commit inside a transaction leaves the scan readable
        ASSERT_EQ(s.autocommit(false), 0);
        db_cursor c;
        scan(c, out);
        ASSERT_EQ(run("delete from big where k = 999"), 0);
        ASSERT_EQ(s.commit(), 0);
        EXPECT_EQ(count_other(), 250);
        EXPECT_EQ(rest(c, out), 251);  // as the scan began: 999 was still there
        ASSERT_EQ(s.autocommit(true), 0);
    }
    {
        // a cancelled scan leaves nothing open that holds back other writers
        db_cursor c;
        scan(c, out);
        c.cancel();
        ASSERT_EQ(other.autocommit(false), 0);
        EXPECT_EQ(run(other, "lock table big in access exclusive mode nowait"), 0)
            << other.message();
        ASSERT_EQ(other.commit(), 0);
    }
}

DB_ENGINE_SUITE(session_test);

// A session on a SQLite database in a folder of its own.
struct sqlite_in_folder {
    temp_dir dir;
    db_options o;
    db_session s;
    int logon(const char* database) {
        o.data_dir = dir.str();
        return s.logon(database, o);
    }
};

TEST(sqlite_files, one_file_per_database_name_in_the_data_folder) {
    temp_dir dir;
    db_options o;
    o.data_dir = dir.str() + "/data";
    {
        db_session a, b;
        ASSERT_EQ(a.logon("@Prod", o), 0);
        ASSERT_EQ(b.logon("smith/pw", o), 0);  // no database: the default one
    }
    EXPECT_TRUE(std::filesystem::exists(o.data_dir + "/prod.db"));
    EXPECT_TRUE(std::filesystem::exists(o.data_dir + "/talvex.db"));
    db_session bad;
    EXPECT_EQ(bad.logon("@../escape", o), DBE_NO_SERVER);
    EXPECT_EQ(bad.logon("@a/b", o), DBE_NO_SERVER);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.db"));
}

// A session reads its database file through a map. Another process's writes are seen there
// as through a read: rows added, rows removed, and the file shrunk under the map by a VACUUM.
TEST(sqlite_files, reads_through_the_file_map_see_other_processes_writes) {
    sqlite_in_folder f;
    ASSERT_EQ(f.logon("@mapped"), 0);
    db_session& s = f.s;
    // The number of rows and the sum of their keys.
    auto rows = [&] {
        db_cursor c;
        EXPECT_EQ(s.open(c), 0);
        c.parse("select count(*), coalesce(sum(k), 0) from big");
        int32_t n[2] = {-1, -1};
        c.define(1, &n[0], 4, DBT_INTEGER, nullptr, 0, 0);
        c.define(2, &n[1], 4, DBT_INTEGER, nullptr, 0, 0);
        EXPECT_EQ(c.exec_fetch(1), 0) << s.message();
        return std::make_pair(n[0], n[1]);
    };
    // The other process: its own session on the same file, ended before the reader reads on.
    // Its exit status: 0 when every statement went through.
    auto in_child = [&](const std::vector<std::string>& sql) {
        pid_t pid = fork();
        if (pid == 0) {
            db_session w;
            int bad = w.logon("@mapped", f.o) != 0;
            for (const std::string& q : sql) bad |= run_sql(w, q) != 0;
            std::_Exit(bad);
        }
        int status = -1;
        waitpid(pid, &status, 0);
        return status;
    };
    ASSERT_EQ(run_sql(s, "create table big (k integer, pad varchar(200))"), 0) << s.message();
    ASSERT_EQ(run_sql(s, "insert into big values (1, '" + std::string(200, 'x') + "')"), 0) << s.message();
    EXPECT_EQ(rows(), std::make_pair(1, 1));
    // Doubled twelve times: 4,096 rows (about 1 MB), keys 1 to 4,096.
    std::vector<std::string> grow;
    for (int n = 1; n < 4096; n *= 2)
        grow.push_back("insert into big select k + " + std::to_string(n) + ", pad from big");
    grow.push_back("pragma wal_checkpoint(truncate)");  // the rows into the file itself
    ASSERT_EQ(in_child(grow), 0);
    EXPECT_EQ(rows(), std::make_pair(4096, 4096 * 4097 / 2));
    EXPECT_NE(read_file("/proc/self/maps").find(f.dir.str() + "/mapped.db"), std::string::npos)
        << "the database file is not mapped";
    // The file shrinks under the map; the reader's next statements read the smaller file.
    auto before = std::filesystem::file_size(f.dir.path() / "mapped.db");
    ASSERT_EQ(in_child({"delete from big where k > 10", "vacuum", "pragma wal_checkpoint(truncate)"}), 0);
    EXPECT_LT(std::filesystem::file_size(f.dir.path() / "mapped.db"), before);
    EXPECT_EQ(rows(), std::make_pair(10, 55));
    ASSERT_EQ(run_sql(s, "insert into big values (100, 'b')"), 0) << s.message();
    EXPECT_EQ(rows(), std::make_pair(11, 155));
}

TEST(sqlite_files, a_cursor_outliving_its_session_still_closes_cleanly) {
    temp_dir dir;
    db_options o;
    o.data_dir = dir.str();
    db_cursor c;
    {
        db_session s;
        ASSERT_EQ(s.logon("@x", o), 0);
        ASSERT_TRUE(open_parsed(s, c, "select 1 union select 2"));
        int16_t v[2];
        c.define(1, v, 2, DBT_INTEGER, nullptr, 2, 0);
        ASSERT_EQ(c.exec_fetch(1), 0);
    }
    c.close();
    EXPECT_FALSE(c.is_open());
}

// Row ids come back as the text of at least 18 characters, zero-padded after any sign, and
// that text finds its row again when bound.
TEST(sqlite_files, row_ids_read_as_18_digit_text_and_find_their_row) {
    sqlite_in_folder f;
    ASSERT_EQ(f.logon("@ids"), 0);
    db_session& s = f.s;
    auto run = [&](const std::string& sql) { return run_sql(s, sql); };
    struct {
        const char* id;    // as inserted
        const char* text;  // as fetched
    } cases[] = {
        {"7", "000000000000000007"},
        {"-5", "-00000000000000005"},
        {"999999999999999999", "999999999999999999"},
        {"1000000000000000000", "1000000000000000000"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
    };
    ASSERT_EQ(run("create table sales.ids (a number(3,0))"), 0) << s.message();
    int n = 0;
    for (auto& k : cases)
        ASSERT_EQ(run("insert into sales.ids (rowid, a) values (" + std::string(k.id) + "," +
                      std::to_string(++n) + ")"),
                  0)
            << s.message();

    db_cursor c;
    ASSERT_TRUE(open_parsed(s, c, "select a, rowid from sales.ids tbl_alias order by a"));
    int32_t a[6];
    char text[6][20];
    int16_t ind[6];
    c.define(1, a, 4, DBT_INTEGER, nullptr, 4, 0);
    c.define(2, text, 20, DBT_TEXT, ind, 20, 2);
    ASSERT_EQ(c.exec_fetch(6), 0) << s.message();
    for (int i = 0; i < 6; ++i) {
        std::string want = cases[i].text;
        want.resize(20, ' ');
        EXPECT_EQ(std::string(text[i], 20), want) << cases[i].id;
        EXPECT_EQ(ind[i], 0);
    }

    db_cursor b;
    ASSERT_EQ(s.open(b), 0);
    for (int i = 0; i < 6; ++i) {
        b.parse("select a, rowid from sales.ids tbl_alias where rowid = :1");
        b.bind(":1", text[i], static_cast<int>(std::strlen(cases[i].text)), DBT_TEXT, 0);
        int32_t got = 0;
        char back[20];
        b.define(1, &got, 4, DBT_INTEGER, nullptr, 0, 0);
        b.define(2, back, 20, DBT_TEXT, nullptr, 0, 0);
        ASSERT_EQ(b.exec_fetch(1), 0) << cases[i].id << ": " << s.message();
        EXPECT_EQ(got, i + 1) << cases[i].id;
        EXPECT_EQ(std::string(back, 20), std::string(text[i], 20));
    }
}

// A row id fetched into an 18-byte text is printed there as into a longer one, for every count
// of digits; one that needs more room is cut, its indicator giving its length.
TEST(sqlite_files, row_ids_of_every_length_print_alike_into_18_bytes) {
    sqlite_in_folder f;
    ASSERT_EQ(f.logon("@ids"), 0);
    db_session& s = f.s;
    db_cursor c;
    ASSERT_EQ(s.open(c), 0);
    ASSERT_EQ(c.parse("create table sales.ids (a number(3,0))"), 0);
    ASSERT_EQ(c.execute(), 0) << s.message();
    std::vector<std::string> ids = {"0", "1", "9", "-1", "-123456789012345678",
                                    "1000000000000000000", "9223372036854775807"};
    for (std::string digits = "12"; digits.size() <= 18; digits += std::to_string(digits.size() % 10)) {
        ids.push_back(digits);
        ids.push_back(std::string(digits.size(), '9'));
        ids.push_back("1" + std::string(digits.size() - 1, '0'));
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(c.parse("insert into sales.ids (rowid, a) values (" + ids[i] + "," +
                          std::to_string(i) + ")"), 0);
        ASSERT_EQ(c.execute(), 0) << ids[i] << ": " << s.message();
    }
    ASSERT_EQ(c.parse("select a, rowid, rowid from sales.ids tbl_alias order by a"), 0);
    int32_t a = 0;
    char text[18], wide[24];
    int16_t ind = 0, wide_ind = 0;
    c.define(1, &a, 4, DBT_INTEGER, nullptr, 0, 0);
    c.define(2, text, 18, DBT_TEXT, &ind, 0, 0);
    c.define(3, wide, 24, DBT_TEXT, &wide_ind, 0, 0);
    ASSERT_EQ(c.exec_fetch(1), 0) << s.message();
    size_t rows = 0;
    do {
        ASSERT_EQ(a, static_cast<int32_t>(rows));
        std::string want(wide, 24);
        want.erase(want.find_last_not_of(' ') + 1);
        SCOPED_TRACE(ids[rows] + " as " + want);
        EXPECT_GE(want.size(), 18u);
        EXPECT_EQ(std::string(text, 18), want.substr(0, 18));
        EXPECT_EQ(ind, want.size() > 18 ? static_cast<int16_t>(want.size()) : 0);
        EXPECT_EQ(wide_ind, 0);
        ++rows;
    } while (c.fetch(1) == 0);
    EXPECT_EQ(rows, ids.size());
}

TEST(postgres_logon, unknown_user_is_denied) {
    pg_server* server = shared_pg_server();
    ASSERT_NE(server, nullptr);
    server->export_env();
    db_options o;
    o.engine = db_engine::postgres;
    db_session s;
    EXPECT_EQ(s.logon("nobody/x@postgres", o), DBE_LOGON_DENIED) << s.message();
    // a database part is only ever a database name
    EXPECT_EQ(s.logon("postgres/x@host=192.0.2.1 dbname=postgres", o), DBE_NO_SERVER);
    EXPECT_NE(s.message().find("does not exist"), std::string::npos) << s.message();
    EXPECT_EQ(s.autocommit(true), DBE_NOT_LOGGED_ON);
}

// In a UTF8 database (a cluster's default) texts keep every byte and sort by them; the inverted
// bytes of a desc$ column, bound as text, are stored and compared as bytes.
TEST(postgres_utf8, texts_keep_their_bytes_and_inverted_values_are_bytes) {
    ASSERT_NE(fresh_pg_database("tvxutf8", pg_encoding::utf8), nullptr);
    db_options o;
    o.engine = db_engine::postgres;
    db_session s;
    ASSERT_EQ(s.logon("postgres/x@tvxutf8", o), 0) << s.message();
    auto run = [&](const std::string& sql) { return run_sql(s, sql); };
    ASSERT_EQ(run("create table t (k number(3,0),v varchar2(2))"), 0) << s.message();
    ASSERT_EQ(run("alter table t add (desc$v varchar2(2) null)"), 0) << s.message();
    // every byte but 0, as a text and as an inverted value
    struct row {
        int16_t k;
        unsigned char v[4], d[4];
    };
    std::vector<row> rows(255);
    for (int b = 1; b <= 255; ++b) {
        row& r = rows[b - 1];
        r.k = static_cast<int16_t>(b);
        unsigned char t[4] = {1, 0, static_cast<unsigned char>(b)};
        std::memcpy(r.v, t, 4);
        unsigned char d[4] = {2, 0, static_cast<unsigned char>(255 - b), 255};
        std::memcpy(r.d, d, 4);
    }
    db_cursor ins;
    ASSERT_TRUE(open_parsed(s, ins, "insert into t values (:1,:2,:3)"));
    ins.bind(":1", &rows[0].k, 2, DBT_INTEGER, sizeof(row));
    ins.bind(":2", rows[0].v, 4, DBT_VARCHAR, sizeof(row));
    ins.bind(":3", rows[0].d, 4, DBT_VARCHAR, sizeof(row));
    ASSERT_EQ(ins.execute_array(255, 0), 0) << s.message();
    for (const char* column : {"v", "desc$v"}) {
        SCOPED_TRACE(column);
        db_cursor q;
        ASSERT_EQ(s.open(q), 0);
        // from the byte 0x80 on, and with 0x00 as a bound value too
        unsigned char from[4] = {1, 0, 0x80};
        if (std::string(column) == "desc$v") {
            from[0] = 2;
            from[2] = 0x00;
            from[3] = 0xFF;
        }
        q.parse(std::string("select k, ") + column + " from t where " + column +
                " >= :1 order by " + column);
        q.bind(":1", from, 4, DBT_VARCHAR, 0);
        std::vector<int16_t> k(256);
        std::vector<unsigned char> v(256 * 4);
        q.define(1, k.data(), 2, DBT_INTEGER, nullptr, 2, 0);
        q.define(2, v.data(), 4, DBT_VARCHAR, nullptr, 4, 0);
        EXPECT_EQ(q.exec_fetch(256), DBE_NO_DATA) << s.message();
        bool text = std::string(column) == "v";
        ASSERT_EQ(q.rows_processed(), text ? 128 : 255);
        for (int i = 0; i < q.rows_processed(); ++i) {
            int b = text ? 0x80 + i : 255 - i;  // inverted: the highest byte first
            EXPECT_EQ(k[i], b) << i;
            EXPECT_EQ(v[i * 4], text ? 1 : 2) << i;
            EXPECT_EQ(v[i * 4 + 2], text ? b : 255 - b) << i;
        }
    }
}

TEST(error_text, names_the_number) {
    EXPECT_EQ(db_error_text(942), "ORA-00942: table or view does not exist");
    EXPECT_EQ(db_error_text(1403), "ORA-01403: no data found");
}

}  // namespace
