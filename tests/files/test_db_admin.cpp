// Database administration on a private PostgreSQL server: schema owners and users as roles,
// passwords, schema role grants and revokes, refused names, raw statements, and the grants and
// read-only view of each new table; on SQLite, which has no accounts.
#include "files/db_admin.h"
#include "files/db_password.h"
#include "files/sql_build.h"
#include "screen/msg.h"
#include "tests/files/rdbms_support.h"

namespace {

// A table of one key whose object name holds a '-'.
struct order_table {
    dict_layout_obj obj{"order-line", 'I', ' ', 0};
    dict_layout_field fields[2] = {{"ord", fld_number_size(FLD_BINARY, 4, 0, true), 'N', 1, 0, 0},
                                   {"item", 8, 'A', 1, 0, 0}};
    dict_layout_key keys[1] = {{{{"ord", 0}}, 0}};
    unsigned char* image = make_obj_desc("/data/sales/orders", &obj, fields, 2, keys, 1);
    ~order_table() { free(image); }
};

// Creates the table of the file path through the driver: 0 or the error.
int create_table(order_table& t, const char* path) {
    desc_base_scope base(t.image);
    int h = io_rdbms(IO_OPEN, IOF_CREATE | IOF_LOCAL, 0, const_cast<char*>(path), t.obj.reclen, nullptr,
                     0, t.image, 0);
    if (h >= 0) io_rdbms(IO_CLOSE, IOF_LOCAL, h, nullptr, t.obj.reclen, nullptr, 0, t.image, 0);
    return h < 0 ? iserrno : 0;
}

const char* const test_roles[] = {"sales", "sales_role", "talvex_smith", "talvex_jones", "nosuch"};

class admin : public rdbms_engines {
protected:
    int saved_batch = batch_mode;
    pg_server* server = nullptr;

    void SetUp() override {
        rdbms_engines::SetUp();
        batch_mode = 1;  // notes go to the batch output
        if (!pg()) return;
        server = shared_pg_server();
        // The account layout the installation provides: the roles connect, resource (which
        // may create schemas) and talvex_role.
        for (auto r : test_roles) server->sql(std::string("drop role if exists ") + r);
        for (auto r : {"connect", "resource", "talvex_role"})
            server->sql(std::string("create role ") + r);
        ASSERT_TRUE(server->sql("grant create on database tvxrdbms to resource"));
    }
    void TearDown() override {
        ora_close_all();
        batch_mode = saved_batch;
        rdbms_engines::TearDown();
    }
    long role_count(const std::string& name, bool login) {
        return query("select count(*) from pg_roles where rolname = '" + name + "'" +
                     (login ? " and rolcanlogin" : ""));
    }
    long member(const std::string& user, const std::string& role) {
        return query("select count(*) from pg_auth_members m join pg_roles r on r.oid = m.roleid "
                     "join pg_roles u on u.oid = m.member where u.rolname = '" + user +
                     "' and r.rolname = '" + role + "'");
    }
    // Runs f in batch mode; what it wrote to the batch output.
    template <class F>
    std::string output_of(F f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
};

class admin_pg : public admin {};

TEST_P(admin_pg, accounts_passwords_and_schema_roles) {
    // Passwords stored as md5 of password and name, so that the test can check them.
    ASSERT_TRUE(server->sql("alter database tvxrdbms set password_encryption = 'md5'"));
    auto password_is_derived = [&](const std::string& account) {
        return query("select count(*) from pg_authid where rolname = '" + account +
                     "' and rolpassword = 'md5' || md5('" + db_account_password(account.c_str()) +
                     account + "')");
    };
    ASSERT_EQ(db_create_user("/data/sales", 11, 0), 0);
    EXPECT_EQ(password_is_derived("sales"), 1);
    EXPECT_EQ(role_count("sales", true), 1);
    EXPECT_EQ(role_count("sales_role", false), 1);
    EXPECT_EQ(member("sales", "connect"), 1);
    EXPECT_EQ(member("sales", "resource"), 1);
    EXPECT_EQ(sql_length(), 0);

    ASSERT_EQ(db_create_user("Smith followed", 5, 1), 0);
    ASSERT_EQ(db_create_user("jones  ", 0, 1), 0);
    EXPECT_EQ(role_count("talvex_smith", true), 1);
    EXPECT_EQ(member("talvex_smith", "talvex_role"), 1);
    EXPECT_EQ(member("talvex_jones", "talvex_role"), 1);
    EXPECT_NE(db_create_user("smith", 5, 1), 0);  // exists already

    // The password is set again from the account's name.
    ASSERT_TRUE(server->sql("alter role talvex_smith password null"));
    EXPECT_EQ(query("select count(*) from pg_authid where rolname = 'talvex_smith' and rolpassword is null"), 1);
    ASSERT_EQ(db_set_password("smith", 5, 1), 0);
    EXPECT_EQ(password_is_derived("talvex_smith"), 1);
    ASSERT_EQ(db_set_password("c:\\data\\sales", 0, 0), 0);
    EXPECT_NE(db_set_password("nobody", 6, 1), 0);

    ASSERT_EQ(db_grant_role("/data/sales", 0, "smith", 5, 1), 0);
    EXPECT_EQ(member("talvex_smith", "sales_role"), 1);
    ASSERT_EQ(db_grant_role("sales  ", 7, "smith", 0, 0), 0);
    EXPECT_EQ(member("talvex_smith", "sales_role"), 0);
    EXPECT_EQ(db_grant_role("sales", 5, "smith", 5, 0), 0);  // not granted any more
    EXPECT_EQ(db_grant_role("sales", 5, "jones", 5, 0), 0);  // never granted

    EXPECT_EQ(db_drop_user("ghost", 5, 1), 0);
    EXPECT_EQ(db_drop_user("ghost", 5, 0), 1918);
    EXPECT_EQ(db_drop_user("jones", 5, 1), 0);
    EXPECT_EQ(role_count("talvex_jones", false), 0);
}

// What the statement buffer holds anywhere in its memory (the debugger shows the buffer).
bool buffer_holds(const std::string& text) {
    sql_start();
    if (sql_append("x") != 0) return false;
    const char* b = sql_text();
    std::string all(b, size_t(sql_capacity()));
    sql_start();
    return all.find(text) != std::string::npos;
}

TEST_P(admin_pg, no_password_stays_in_the_statement_buffer) {
    ASSERT_EQ(db_create_user("/data/sales", 11, 0), 0);
    std::string sales = db_account_password("sales");
    ASSERT_FALSE(sales.empty());
    EXPECT_STREQ(sql_text(), "");
    EXPECT_FALSE(buffer_holds(sales));
    EXPECT_FALSE(buffer_holds("identified by"));
    ASSERT_EQ(db_create_user("smith", 5, 1), 0);
    ASSERT_EQ(db_set_password("smith", 5, 1), 0);
    EXPECT_STREQ(sql_text(), "");
    EXPECT_FALSE(buffer_holds(db_account_password("talvex_smith")));
    EXPECT_FALSE(buffer_holds("identified by"));
}

TEST_P(admin_pg, names_that_could_change_a_statement_are_refused) {
    struct refusal {
        const char* text;
        int prefix;
    } names[] = {{"a b", 1}, {"o'brien", 1}, {"x;drop role sales", 1}, {"/data/sa\"les", 0},
                 {"tab\tbed", 0}, {"/data/", 0}, {"x--y", 1}};
    long roles = query("select count(*) from pg_roles");
    for (auto& n : names) {
        SCOPED_TRACE(n.text);
        EXPECT_EQ(db_create_user(n.text, 0, n.prefix), 102);
        EXPECT_EQ(db_set_password(n.text, 0, n.prefix), 102);
        EXPECT_EQ(db_drop_user(n.text, 0, n.prefix), 102);
        EXPECT_EQ(db_grant_role(n.text, 0, "smith", 5, 1), 102);
        EXPECT_EQ(db_grant_role("sales", 5, n.text, 0, 0), 102);
    }
    EXPECT_EQ(query("select count(*) from pg_roles"), roles);
}

TEST_P(admin_pg, raw_statements) {
    EXPECT_EQ(sql_exec_text("create table tvx_raw (a numeric)   \r\n", 0), 0);
    EXPECT_EQ(sql_exec_text("insert into tvx_raw values (1)xxx", 30), 0);
    EXPECT_EQ(query("select count(*) from tvx_raw"), 1);
    EXPECT_EQ(sql_exec_text(std::string(5000, ' ').replace(0, 6, "select").c_str(), 0), 0);
    // A text as long as the statement buffer is refused, one character less runs: the buffer
    // has its first capacity or what earlier statements made it grow to.
    int capacity = sql_capacity() > 0 ? sql_capacity() : 4136;
    auto of_length = [](int n) {
        std::string head = "select 1 ", tail = "from tvx_raw";
        return head + std::string(n - head.size() - tail.size(), ' ') + tail;
    };
    EXPECT_EQ(sql_exec_text(of_length(capacity).c_str(), 0), -1);
    EXPECT_EQ(sql_exec_text(of_length(capacity - 1).c_str(), 0), 0);
    EXPECT_EQ(sql_exec_text(of_length(capacity + 300).c_str(), 0), -1);
    sql_start();
    ASSERT_EQ(sql_append(std::string(capacity + 250, 'x').c_str()), 0);  // the buffer grows
    int grown = sql_capacity();
    ASSERT_GT(grown, capacity);
    EXPECT_EQ(sql_exec_text(of_length(capacity + 100).c_str(), 0), 0);
    EXPECT_EQ(sql_exec_text(of_length(grown).c_str(), 0), -1);
    EXPECT_EQ(sql_exec_text("drop table tvx_missing", 0), 2);
    EXPECT_NE(sql_exec_text("not a statement", 0), 0);
}

TEST_P(admin_pg, each_new_table_gets_its_grants_and_a_read_only_view) {
    ASSERT_EQ(db_create_user("/data/sales", 0, 0), 0);
    // The schema owner creates its tables.
    rdbms_reset();
    setenv("TVXDATABASE", ("sales/" + db_account_password("sales") + "@tvxrdbms").c_str(), 1);
    order_table t;
    std::string out = output_of([&] { EXPECT_EQ(create_table(t, "/data/sales/orders"), 0); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(query("select count(*) from pg_tables where schemaname = 'sales' and tablename = 'orders' "
                    "and tableowner = 'sales'"), 1);
    EXPECT_EQ(query("select count(*) where has_table_privilege('sales_role', 'sales.orders', "
                    "'select, insert, update, delete')"), 1);
    EXPECT_EQ(query("select count(*) from information_schema.views where table_schema = 'sales' "
                    "and table_name = 'order_line' and is_updatable = 'NO'"), 1);
    EXPECT_EQ(query("select count(*) from information_schema.columns where table_schema = 'sales' "
                    "and table_name = 'order_line'"), 2);
    ASSERT_TRUE(server->sql("insert into sales.orders (ord, item) values (1, 'x')", "tvxrdbms"));
    EXPECT_EQ(query("select count(*) from sales.order_line"), 1);
    EXPECT_FALSE(server->sql("insert into sales.order_line values (2, 'y')", "tvxrdbms"));

    // Tables created by another account: the grant fails, noted once for a run of failures.
    rdbms_reset();
    setenv("TVXDATABASE", "postgres/secret@tvxrdbms", 1);
    out = output_of([&] {
        EXPECT_EQ(create_table(t, "/data/sales/other1"), 0);
        EXPECT_EQ(create_table(t, "/data/sales/other2"), 0);
    });
    EXPECT_EQ(out, "\nNOTE: Can't grant access to table sales.other1 (err=1031)");

    // A schema whose owner cannot log on: noted once, never tried again.
    out = output_of([&] {
        EXPECT_EQ(create_table(t, "/data/nosuch/one"), 0);
        EXPECT_EQ(create_table(t, "/data/nosuch/two"), 0);
    });
    EXPECT_EQ(out, "\nNOTE: Unable to connect to Schema (nosuch) to grant access");
    EXPECT_EQ(query("select count(*) from pg_views where schemaname = 'nosuch'"), 0);
}

INSTANTIATE_TEST_SUITE_P(engines, admin_pg, ::testing::Values(true),
                         [](const auto&) { return "postgres"; });

class admin_sqlite : public admin {};

TEST_P(admin_sqlite, no_accounts_but_raw_statements_and_tables_work) {
    EXPECT_EQ(db_create_user("/data/sales", 0, 0), 900);
    EXPECT_EQ(db_set_password("smith", 0, 1), 900);
    EXPECT_EQ(db_grant_role("sales", 0, "smith", 0, 1), 900);
    EXPECT_EQ(db_create_user("o'brien", 0, 1), 102);
    EXPECT_EQ(sql_exec_text("create table tvx_raw (a number)  \n", 0), 0);
    EXPECT_EQ(sql_exec_text("insert into tvx_raw values (1)", 0), 0);
    order_table t;
    std::string out = output_of([&] { EXPECT_EQ(create_table(t, "/data/sales/orders"), 0); });
    EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(engines, admin_sqlite, ::testing::Values(false),
                         [](const auto&) { return "sqlite"; });

}  // namespace
