// Reads through the session's cursors on both engines: fetched values written straight into
// the defines match those of rows set aside first, reads that bring their first rows with the
// execute, the transaction such a read ends, and a failing or lost read.
#include "platform/db/db.h"
#include "platform/db/engine.h"
#include "platform/db/varnum.h"
#include "tests/db/db_session_fixture.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class session_reads : public db_session_test {
protected:
    session_reads() : db_session_test("tvxreads") {}

    // Table t: n = 1 .. rows, with r = n / 4, a text that grows with n and a null every third row.
    void make_table(int rows) {
        ASSERT_EQ(run("create table t (n number(9,0),r number(9,2),s varchar2(30),z varchar2(5))"), 0)
            << s.message();
        ASSERT_EQ(run("create unique index tA on t (n )"), 0) << s.message();
        ASSERT_EQ(s.autocommit(false), 0);
        for (int i = 1; i <= rows; ++i) {
            std::string z = i % 3 == 0 ? "null" : "'z" + std::to_string(i % 10) + "'";
            std::string sql = "insert into t values (" + std::to_string(i) + "," +
                              std::to_string(i / 4.0) + ",'" + std::string(i % 12 + 1, 'a' + i % 26) +
                              "'," + z + ")";
            ASSERT_EQ(run(sql), 0) << sql << ": " << s.message();
        }
        ASSERT_EQ(s.commit(), 0);
        ASSERT_EQ(s.autocommit(true), 0);
    }
};

// One fetched row as defined: numbers, a text cut to 6 in a VARCHAR, the same text padded or cut
// in a fixed text of 8, a nullable text, the row id.
struct out_row {
    unsigned char n[22], r[22], cut[8], fixed[8], z[7];
    char rowid[18];
    int16_t ind[6];
};

void define_out(db_cursor& c, out_row* rows) {
    int step = sizeof(out_row);
    c.define(1, rows[0].n, 22, DBT_VARNUM, &rows[0].ind[0], step, step);
    c.define(2, rows[0].r, 22, DBT_VARNUM, &rows[0].ind[1], step, step);
    c.define(3, rows[0].cut, 8, DBT_VARCHAR, &rows[0].ind[2], step, step);
    c.define(4, rows[0].fixed, 8, DBT_TEXT, &rows[0].ind[3], step, step);
    c.define(5, rows[0].z, 7, DBT_VARCHAR, &rows[0].ind[4], step, step);
    c.define(6, rows[0].rowid, 18, DBT_TEXT, &rows[0].ind[5], step, step);
}

const char* read_sql = "select n,r,s,s,z, rowid from t tbl_alias where n>=:1 order by n";

TEST_P(session_reads, values_fetched_straight_match_rows_set_aside_first) {
    make_table(30);
    unsigned char key[22];
    ASSERT_TRUE(varnum_from_decimal("1", key));
    auto read = [&](bool set_aside, std::vector<out_row>& rows) {
        rows.assign(31, out_row{});
        std::memset(rows.data(), 0x5A, rows.size() * sizeof(out_row));
        db_cursor c;
        ASSERT_EQ(s.open(c), 0);
        ASSERT_EQ(c.parse(read_sql), 0);
        c.bind(":1", key, 22, DBT_VARNUM, 0);
        define_out(c, rows.data());
        ASSERT_EQ(c.exec_fetch(1), 0) << s.message();
        // a write outside a transaction sets the open query's remaining rows aside
        if (set_aside) {
            ASSERT_EQ(run("update t set z = z where n = 0"), 0) << s.message();
        }
        c.define(1, rows[1].n, 22, DBT_VARNUM, &rows[1].ind[0], sizeof(out_row), sizeof(out_row));
        c.define(2, rows[1].r, 22, DBT_VARNUM, &rows[1].ind[1], sizeof(out_row), sizeof(out_row));
        c.define(3, rows[1].cut, 8, DBT_VARCHAR, &rows[1].ind[2], sizeof(out_row), sizeof(out_row));
        c.define(4, rows[1].fixed, 8, DBT_TEXT, &rows[1].ind[3], sizeof(out_row), sizeof(out_row));
        c.define(5, rows[1].z, 7, DBT_VARCHAR, &rows[1].ind[4], sizeof(out_row), sizeof(out_row));
        c.define(6, rows[1].rowid, 18, DBT_TEXT, &rows[1].ind[5], sizeof(out_row), sizeof(out_row));
        EXPECT_EQ(c.fetch(30), DBE_NO_DATA);
        EXPECT_EQ(c.rows_processed(), 30);
    };
    std::vector<out_row> straight, aside;
    read(false, straight);
    read(true, aside);
    ASSERT_EQ(std::memcmp(straight.data(), aside.data(), straight.size() * sizeof(out_row)), 0);
    // and what they hold
    for (int i = 1; i <= 30; ++i) {
        const out_row& o = straight[i - 1];
        EXPECT_EQ(varnum_to_decimal(o.n), std::to_string(i));
        std::string r = varnum_to_decimal(o.r);
        double want = i / 4.0;
        EXPECT_EQ(std::stod(r), want) << r;
        std::string text(i % 12 + 1, static_cast<char>('a' + i % 26));
        uint16_t len;
        std::memcpy(&len, o.cut, 2);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(o.cut + 2), len), text.substr(0, 6));
        EXPECT_EQ(o.ind[2], text.size() > 6 ? static_cast<int16_t>(text.size()) : 0) << i;
        std::string fixed = text.size() >= 8 ? text.substr(0, 8) : text + std::string(8 - text.size(), ' ');
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(o.fixed), 8), fixed);
        EXPECT_EQ(o.ind[3], text.size() > 8 ? static_cast<int16_t>(text.size()) : 0) << i;
        EXPECT_EQ(o.ind[4], i % 3 == 0 ? -1 : 0) << i;
        EXPECT_EQ(o.ind[5], 0);
        EXPECT_EQ(std::string(o.rowid, 18).find_first_not_of("0123456789"), std::string::npos);
    }
}

// Small reals read as the decimals they are: 15 significant digits, not the binary value's
// 30 places (which made a number define refuse 0.00005 as too large).
TEST_P(session_reads, small_reals_read_as_their_decimals) {
    ASSERT_EQ(run("create table f (x number)"), 0) << s.message();
    const char* values[] = {"0.00005", "-0.000000125", "0.0001", "0.00000000000000000001"};
    for (const char* v : values)
        ASSERT_EQ(run(std::string("insert into f values (") + v + ")"), 0) << s.message();
    db_cursor c;
    ASSERT_TRUE(open_parsed(s, c, "select x from f tbl_alias order by rowid"));
    unsigned char x[22];
    c.define(1, x, sizeof x, DBT_VARNUM, nullptr, 3, 0);
    ASSERT_EQ(c.execute(), 0);
    for (const char* v : values) {
        std::memset(x, 0, sizeof x);
        ASSERT_EQ(c.fetch(1), 0) << v;
        EXPECT_EQ(varnum_to_decimal(x), v);
    }
    // and as texts: the shortest of 15 significant digits, never an exponent
    struct { double d; const char* text; } texts[] = {
        {5e-05, "0.00005"}, {-1.25e-7, "-0.000000125"}, {1e-20, "0.00000000000000000001"},
        {1.0 / 3 * 1e-5, "0.00000333333333333333"}, {0.1 + 0.2, "0.3"}, {1e20, "100000000000000000000"}, {1e-200, "0"}};
    for (auto& t : texts) EXPECT_EQ(db_real_text(t.d), t.text) << t.d;
}

// A number define too small for a value answers 1438 for that row, whichever way the row came.
TEST_P(session_reads, numbers_in_short_defines) {
    ASSERT_EQ(run("create table k (n number(9,0),r number(9,2))"), 0) << s.message();
    for (const char* v : {"7,0.5", "100,1", "-5,-0.25", "12345,123.25", "99,99"})
        ASSERT_EQ(run(std::string("insert into k values (") + v + ")"), 0) << s.message();
    struct got {
        int rc;
        std::string n, r;
        bool operator==(const got& o) const { return rc == o.rc && n == o.n && r == o.r; }
    };
    auto read = [&](bool set_aside) {
        std::vector<got> out;
        db_cursor c;
        EXPECT_TRUE(open_parsed(s, c, "select n,r from k tbl_alias order by rowid"));
        unsigned char n[4], r[4];
        c.define(1, n, 3, DBT_VARNUM, nullptr, 3, 0);
        c.define(2, r, 3, DBT_VARNUM, nullptr, 3, 0);
        EXPECT_EQ(c.execute(), 0);
        if (set_aside) {
            EXPECT_EQ(run("update k set n = n where n = 0"), 0) << s.message();
        }
        for (int i = 0; i < 5; ++i) {
            std::memset(n, 0, sizeof n);
            std::memset(r, 0, sizeof r);
            int e = c.fetch(1);
            out.push_back({e, e ? "" : varnum_to_decimal(n), e ? "" : varnum_to_decimal(r)});
        }
        return out;
    };
    std::vector<got> straight = read(false);
    EXPECT_EQ(straight, read(true));
    ASSERT_EQ(straight.size(), 5u);
    EXPECT_EQ(straight[0], (got{0, "7", "0.5"}));
    EXPECT_EQ(straight[1], (got{0, "100", "1"}));
    EXPECT_EQ(straight[2].rc, DBE_TOO_LARGE);  // -5 takes 4 bytes
    EXPECT_EQ(straight[3].rc, DBE_TOO_LARGE);
    EXPECT_EQ(straight[4], (got{0, "99", "99"}));
}

TEST_P(session_reads, a_define_beyond_the_columns_fails_the_fetch) {
    make_table(3);
    db_cursor c;
    ASSERT_TRUE(open_parsed(s, c, "select n from t tbl_alias order by n"));
    unsigned char n[22], extra[22];
    c.define(1, n, 22, DBT_VARNUM, nullptr, 22, 0);
    c.define(2, extra, 22, DBT_VARNUM, nullptr, 22, 0);
    EXPECT_EQ(c.exec_fetch(1), 1007);
}

TEST_P(session_reads, rows_come_in_order_whatever_the_first_fetch_asked) {
    make_table(250);
    unsigned char key[22], n[250][22];
    ASSERT_TRUE(varnum_from_decimal("1", key));
    db_cursor c;
    ASSERT_TRUE(open_parsed(s, c, "select n from t tbl_alias where n>=:1 order by n"));
    c.bind(":1", key, 22, DBT_VARNUM, 0);
    c.define(1, n, 22, DBT_VARNUM, nullptr, 22, 0);
    for (int first : {5, 100, 250, 0}) {
        SCOPED_TRACE(first);
        int seen = 0;
        auto check = [&](long before) {
            for (long i = 0; i < c.rows_processed() - before; ++i)
                ASSERT_EQ(varnum_to_decimal(n[i]), std::to_string(++seen));
        };
        if (first) {
            ASSERT_EQ(c.exec_fetch(first), 0) << s.message();
        } else {
            ASSERT_EQ(c.execute(), 0) << s.message();  // no rows asked with the execute
        }
        check(0);
        int e = 0;
        while (e == 0) {
            long before = c.rows_processed();
            e = c.fetch(100);
            check(before);
        }
        EXPECT_EQ(e, DBE_NO_DATA);
        EXPECT_EQ(seen, 250);
        EXPECT_EQ(c.fetch(1), DBE_NO_DATA);
        c.cancel();
    }
}

TEST_P(session_reads, a_failing_read_leaves_the_session_usable) {
    make_table(4);
    unsigned char n[10][22];
    db_cursor c;
    ASSERT_TRUE(open_parsed(s, c, "select n from missing tbl_alias order by n"));
    c.define(1, n, 22, DBT_VARNUM, nullptr, 22, 0);
    EXPECT_EQ(c.exec_fetch(2), DBE_NO_TABLE);
    c.parse("select nothere from t tbl_alias order by n");
    c.define(1, n, 22, DBT_VARNUM, nullptr, 22, 0);
    EXPECT_EQ(c.exec_fetch(2), DBE_BAD_COLUMN);
    c.parse("select n from t tbl_alias order by n");
    c.define(1, n, 22, DBT_VARNUM, nullptr, 22, 0);
    ASSERT_EQ(c.exec_fetch(4), 0) << s.message();
    EXPECT_EQ(c.rows_processed(), 4);
    EXPECT_EQ(varnum_to_decimal(n[3]), "4");
    c.cancel();
    // writes and transactions go on as before
    EXPECT_EQ(run("insert into t values (5,1,'x',null)"), 0) << s.message();
    ASSERT_EQ(s.autocommit(false), 0);
    EXPECT_EQ(run("insert into t values (6,1,'x',null)"), 0) << s.message();
    ASSERT_EQ(c.exec_fetch(4), 0) << s.message();
    EXPECT_EQ(c.fetch(4), DBE_NO_DATA);
    EXPECT_EQ(c.rows_processed(), 6);
    ASSERT_EQ(s.rollback(), 0);
    ASSERT_EQ(s.autocommit(true), 0);
    ASSERT_EQ(c.exec_fetch(10), DBE_NO_DATA);
    EXPECT_EQ(c.rows_processed(), 5);
}

// A read of its own ends its transaction when the cursor is cancelled, even with more rows
// left, or when its rows have all come: the table is free for a lock that waits for no one.
TEST_P(session_reads, a_cancelled_read_holds_no_lock) {
    if (!pg()) GTEST_SKIP() << "table locks of other sessions are the server's";
    make_table(10);
    db_session other;
    ASSERT_EQ(other.logon(connect(), opts), 0) << other.message();
    ASSERT_EQ(other.autocommit(false), 0);
    const char* lock = "lock table t in access exclusive mode nowait";
    unsigned char n[3][22];
    db_cursor c;
    ASSERT_TRUE(open_parsed(s, c, "select n from t tbl_alias order by n"));
    c.define(1, n, 22, DBT_VARNUM, nullptr, 22, 0);
    ASSERT_EQ(c.exec_fetch(3), 0) << s.message();
    EXPECT_EQ(run(other, lock), DBE_BUSY);  // the open cursor reads the table
    ASSERT_EQ(other.rollback(), 0);
    c.cancel();
    EXPECT_EQ(run(other, lock), 0) << other.message();
    ASSERT_EQ(other.rollback(), 0);
    // a read whose first fetch reached the end holds nothing either, before its cancel
    ASSERT_EQ(run("delete from t where n > 3"), 0) << s.message();
    ASSERT_EQ(c.exec_fetch(5), DBE_NO_DATA) << s.message();
    EXPECT_EQ(run(other, lock), 0) << other.message();
    ASSERT_EQ(other.rollback(), 0);
    c.cancel();
    ASSERT_EQ(c.exec_fetch(3), 0) << s.message();
    EXPECT_EQ(varnum_to_decimal(n[2]), "3");
}

TEST_P(session_reads, a_lost_connection_answers_3113_without_waiting) {
    if (!pg()) GTEST_SKIP() << "an embedded database has no connection to lose";
    make_table(10);
    unsigned char n[3][22];
    db_cursor c;
    ASSERT_TRUE(open_parsed(s, c, "select n from t tbl_alias order by n"));
    c.define(1, n, 22, DBT_VARNUM, nullptr, 22, 0);
    ASSERT_EQ(c.exec_fetch(3), 0) << s.message();
    c.cancel();
    ASSERT_TRUE(server->sql("select pg_terminate_backend(pid) from pg_stat_activity "
                            "where datname = 'tvxreads' and pid <> pg_backend_pid()"));
    EXPECT_EQ(c.exec_fetch(3), DBE_LOST);
    EXPECT_EQ(c.exec_fetch(3), DBE_LOST);
    EXPECT_EQ(run("insert into t values (11,1,'x',null)"), DBE_LOST);
}

DB_ENGINE_SUITE(session_reads);

}  // namespace
