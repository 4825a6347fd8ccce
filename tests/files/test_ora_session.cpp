// The process's database session: log-on from TVXDATABASE, the cursor pool, array execute and
// fetch, transactions and the error translation, on SQLite and on PostgreSQL.
#include "files/db_password.h"
#include "files/ora_session.h"
#include "foundation/error_text.h"
#include "foundation/install.h"
#include "foundation/iserrno.h"
#include "foundation/user.h"
#include "platform/db/db.h"
#include "platform/db/varnum.h"
#include "tests/support/pg_fresh_database.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"
#include "tests/support/private_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// An install root with its lib directory, the user smith and a clean session.
class ora_env : public ::testing::Test, protected private_root {
protected:
    scoped_env rbs{"TVXRBS", nullptr};
    std::string pw;
    void SetUp() override {
        std::filesystem::create_directories(root.path() / "lib");
        install_root();
        db_password_secret_reset();
        std::strcpy(login_name, "smith");
        pw = db_account_password("talvex_smith");
        ASSERT_EQ(pw.size(), 11u);
        ora_disconnect();
        ora_logon_error = 0;
    }
    void TearDown() override {
        ora_disconnect();
        ora_logon_error = 0;
        db_password_secret_reset();
    }
};

TEST_F(ora_env, connect_strings_from_tvxdatabase) {
    struct {
        const char* value;  // null: unset
        std::string connect;
        const char* database;
        const char* env_after;  // null: unset
    } cases[] = {
        {nullptr, "talvex_smith/" + pw, "", nullptr},
        {"", "talvex_smith/" + pw, "", ""},
        {"prod", "talvex_smith/" + pw + "@prod", "prod", "prod"},
        {"@prod", "talvex_smith/" + pw + "@prod", "prod", "@prod"},
        {"scott/tiger@prod", "scott/tiger@prod", "prod", "scott/@prod"},
        {"scott/tiger", "scott/tiger", "", "scott/"},
        {"scott@prod", "scott@prod", "prod", "scott@prod"},
    };
    for (auto& k : cases) {
        scoped_env v("TVXDATABASE", k.value);
        EXPECT_EQ(ora_logon_string(""), k.connect) << (k.value ? k.value : "(unset)");
        EXPECT_STREQ(ora_db_name, k.database);
        const char* now = std::getenv("TVXDATABASE");
        if (k.env_after)
            EXPECT_STREQ(now, k.env_after);
        else
            EXPECT_EQ(now, nullptr);
    }
    // a connect string given by the caller is used as it is
    EXPECT_EQ(ora_logon_string("u/p@db2"), "u/p@db2");
    EXPECT_STREQ(ora_db_name, "db2");
}

// The embedded engine checks no password: its log-on derives none, so that no secret is read
// or made for it; a connect string for the server still carries the derived one.
TEST(ora_logon, the_embedded_engine_derives_no_password) {
    temp_dir root;
    scoped_env talvex{"TALVEX", root.str().c_str()};
    scoped_env net{"NETTALVEX", nullptr};
    scoped_env engine{"TVXDBENGINE", nullptr};
    scoped_env database{"TVXDATABASE", "@plain"};
    std::filesystem::create_directories(root.path() / "lib");
    install_root();
    db_password_secret_reset();
    std::strcpy(login_name, "smith");
    ASSERT_EQ(ora_connect(""), 0) << iserrno;
    ora_disconnect();
    EXPECT_FALSE(std::filesystem::exists(root.path() / "lib" / "dbsecret"));
    EXPECT_EQ(ora_logon_string("", false), "talvex_smith/@plain");
    std::string pw = db_account_password("talvex_smith");
    ASSERT_EQ(pw.size(), 11u);
    EXPECT_EQ(ora_logon_string(""), "talvex_smith/" + pw + "@plain");
    db_password_secret_reset();
}

TEST_F(ora_env, error_translation) {
    struct {
        int oracle, status;
    } cases[] = {{1, 100},   {1452, 100}, {4, 111},     {1403, 111}, {54, 107},
                 {942, 2},   {1000, 104}, {1002, 110},  {28, -28},   {199, -199},
                 {1017, 1017}, {200, 200}, {20000, 20000}};
    for (auto& k : cases) EXPECT_EQ(ora_error_map(k.oracle), k.status) << k.oracle;
}

// The error reports of the foundation show the database's own text of a database status.
TEST_F(ora_env, error_reports_show_the_database_text) {
    struct {
        int status;
        const char* text;
    } cases[] = {{-1403, "ORA-01403: no data found"},
                 {-942, "ORA-00942: table or view does not exist"},
                 {-1017, "ORA-01017: invalid username/password; logon denied"}};
    for (auto& c : cases) EXPECT_STREQ(file_error_report(c.status), c.text) << c.status;
    // the numbers the translation keeps as they are (from 200 on) are the database's too
    EXPECT_STREQ(file_error_report(1017), "ORA-01017: invalid username/password; logon denied");
    EXPECT_STREQ(file_error_report(1438),
                 "ORA-01438: value larger than specified precision allowed for this column");
    EXPECT_EQ(file_error_report(2), std::string("System error 2 - ") + std::strerror(2));
}

// An error the Oracle numbers have no place for (20000) is reported with the database's own
// text of it.
TEST_F(ora_env, an_other_database_error_shows_the_database_message) {
    ASSERT_EQ(ora_connect(""), 0) << iserrno;
    int c = ora_cursor_open();
    ASSERT_GE(c, 0);
    ASSERT_EQ(ora_parse(c, "create table odd (a number(3,0) check (a > 1))"), 0);
    ASSERT_EQ(ora_execute(c, nullptr, 1, 0), 0) << iserrno;
    ASSERT_EQ(ora_parse(c, "insert into odd values (0)"), 0);
    ASSERT_EQ(ora_execute(c, nullptr, 1, 0), -1);
    EXPECT_EQ(iserrno, 20000);
    std::string text = file_error_report(-1);
    EXPECT_EQ(text.rfind("ORA-20000: ", 0), 0u) << text;
    EXPECT_NE(text.find("CHECK constraint failed"), std::string::npos) << text;
    ora_cursor_close(c, 1);
}

TEST_F(ora_env, a_failed_logon_fixes_every_later_error) {
    pg_server* server = shared_pg_server();
    ASSERT_NE(server, nullptr);
    server->export_env();
    scoped_env engine("TVXDBENGINE", "postgres");
    scoped_env db("TVXDATABASE", "nobody/x@postgres");
    EXPECT_EQ(ora_connect(""), -1);
    EXPECT_EQ(iserrno, 1017);
    EXPECT_EQ(ora_logon_error, 1017);
    EXPECT_EQ(ora_error_map(1403), 1017);
    EXPECT_EQ(ora_cursor_open(), -1);
    EXPECT_EQ(iserrno, 1017);
}

TEST_F(ora_env, cursor_pool_holds_250) {
    scoped_env db("TVXDATABASE", "@pool");
    ASSERT_EQ(ora_connect(""), 0) << iserrno;
    EXPECT_TRUE(std::filesystem::exists(root.path() / "data" / "pool.db"));
    for (int i = 0; i < ORA_CURSORS; ++i) ASSERT_EQ(ora_cursor_open(), i);
    EXPECT_EQ(ora_cursor_open(), -1);
    EXPECT_EQ(iserrno, ISE_TOO_MANY);
    EXPECT_EQ(ora_cursor_close(17, 1), 0);
    EXPECT_EQ(ora_cursor_open(), 17);
    ora_close_all();
    EXPECT_EQ(ora_cursor_open(), 0);
}

// The same work through the session on either engine.
class ora_engines : public ora_env, public ::testing::WithParamInterface<bool> {
protected:
    bool pg() const { return GetParam(); }
    void SetUp() override {
        ora_env::SetUp();
        if (pg()) {
            ASSERT_TRUE(use_fresh_pg_database(shared_pg_server(), "tvxora"));
        } else {
            unsetenv("TVXDBENGINE");
            setenv("TVXDATABASE", "@work", 1);
        }
        setenv("TVXRBS", "rbs1", 1);
        ASSERT_EQ(ora_connect(""), 0) << iserrno;
        EXPECT_STREQ(ora_rollback_seg, "rbs1");
    }
    void TearDown() override {
        unsetenv("TVXDBENGINE");
        unsetenv("TVXDATABASE");
        ora_env::TearDown();
    }
};

struct item_row {
    unsigned char num[22];
    unsigned char name[10];
    int16_t ind[2];
};

TEST_P(ora_engines, array_insert_fetch_counts_and_transactions) {
    int c = ora_cursor_open();
    ASSERT_GE(c, 0);
    ASSERT_EQ(ora_run(c, "create table stock.items (f1 number(4,0),f2 varchar2(8))", nullptr, 0,
                      nullptr, 0),
              0)
        << iserrno;
    ASSERT_EQ(ora_run(c, "create unique index stock.itemsA on stock.items (f1 )", nullptr, 0,
                      nullptr, 0),
              0);
    item_row rows[5] = {};
    for (int i = 0; i < 5; ++i) {
        varnum_from_decimal(std::to_string(i + 1).c_str(), rows[i].num);
        uint16_t n = 2;
        std::memcpy(rows[i].name, &n, 2);
        rows[i].name[2] = static_cast<unsigned char>('a' + i);
        rows[i].name[3] = 'x';
    }
    ora_bind_desc cols[2] = {{6, 22, rows[0].num, &rows[0].ind[0]},
                             {9, 10, rows[0].name, &rows[0].ind[1]}};
    ASSERT_EQ(ora_parse(c, "insert into stock.items values (:1,:2)"), 0);
    ASSERT_EQ(ora_bind(c, cols, 2, nullptr, 0, sizeof(item_row)), 0);
    ASSERT_EQ(ora_execute(c, cols, 5, 0), 0) << iserrno;
    // the same rows again: duplicate
    EXPECT_EQ(ora_execute(c, cols, 1, 2), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);

    item_row got[3] = {};
    ora_bind_desc out[2] = {{6, 22, got[0].num, &got[0].ind[0]},
                            {9, 10, got[0].name, &got[0].ind[1]}};
    int q = ora_cursor_open();
    ASSERT_EQ(ora_parse(q, "select f1,f2 from stock.items tbl_alias order by f1"), 0);
    ASSERT_EQ(ora_bind(q, nullptr, 0, out, 2, sizeof(item_row)), 0);
    int n = -1;
    ASSERT_EQ(ora_exec_fetch(q, nullptr, 0, out, 2, &n, 3), 0) << iserrno;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(got[2].name[2], 'c');
    ASSERT_EQ(ora_fetch(q, out, &n, 3), 0);  // two rows left
    EXPECT_EQ(n, 2);
    EXPECT_EQ(varnum_to_decimal(got[1].num), "5");
    EXPECT_EQ(ora_fetch(q, out, &n, 3), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);

    // cancel keeps the parse; the next execute starts again
    EXPECT_EQ(ora_cursor_close(q, 0), 0);
    ASSERT_EQ(ora_exec_fetch(q, nullptr, 0, out, 2, &n, 1), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(varnum_to_decimal(got[0].num), "1");

    // a rolled back delete leaves the rows; a committed one removes them
    ASSERT_EQ(ora_begin(), 0);
    ASSERT_EQ(ora_run(c, "delete from stock.items", nullptr, 0, nullptr, 0), 0);
    ASSERT_EQ(ora_rollback(), 0);
    ASSERT_EQ(ora_exec_fetch(q, nullptr, 0, out, 2, &n, 3), 0);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(ora_begin(), 0);
    ASSERT_EQ(ora_run(c, "delete from stock.items where f1 > 1", nullptr, 0, nullptr, 0), 0);
    ASSERT_EQ(ora_commit(), 0);
    ASSERT_EQ(ora_exec_fetch(q, nullptr, 0, out, 2, &n, 3), 0);
    EXPECT_EQ(n, 1);

    EXPECT_EQ(ora_run(c, "select f1 from stock.missing", nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(iserrno, 2);

    // another session holds the table: a lock without waiting answers "locked"
    db_options o = db_site_options(root.str());
    db_session other;
    ASSERT_EQ(other.logon(pg() ? "postgres/x@tvxora" : "@work", o), 0) << other.message();
    ASSERT_EQ(other.autocommit(false), 0);
    db_cursor held;
    ASSERT_EQ(other.open(held), 0);
    held.parse("lock table stock.items in exclusive mode nowait");
    ASSERT_EQ(held.execute(), 0) << other.message();
    ASSERT_EQ(ora_begin(), 0);
    EXPECT_EQ(ora_run(c, "lock table stock.items in exclusive mode nowait", nullptr, 0, nullptr, 0),
              -1);
    EXPECT_EQ(iserrno, ISE_LOCKED);
    ASSERT_EQ(ora_rollback(), 0);
    ASSERT_EQ(other.commit(), 0);
    ASSERT_EQ(ora_begin(), 0);
    EXPECT_EQ(ora_run(c, "lock table stock.items in exclusive mode nowait", nullptr, 0, nullptr, 0),
              0);
    ASSERT_EQ(ora_commit(), 0);
}

INSTANTIATE_TEST_SUITE_P(engines, ora_engines, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
