// Log-on with passwords on a PostgreSQL server that asks for them (md5 and scram-sha-256 on
// loopback): the administrator by the password in TVXDATABASE, an account the system created
// by the password the installation derives for it, and nobody by a password another
// installation derives.
#include "files/db_admin.h"
#include "files/db_password.h"
#include "files/rdbms.h"
#include "foundation/user.h"
#include "tests/files/rdbms_support.h"
#include "tests/support/private_root.h"

namespace {

class password_logon : public ::testing::TestWithParam<const char*>, protected private_root {
protected:
    scoped_env engine{"TVXDBENGINE", "postgres"};
    scoped_env database{"TVXDATABASE", nullptr};
    scoped_env host{"PGHOST", nullptr};
    scoped_env port{"PGPORT", nullptr};
    pg_server* server = nullptr;
    char saved_login[sizeof login_name];

    void SetUp() override {
        std::memcpy(saved_login, login_name, sizeof login_name);
        std::filesystem::create_directories(root.path() / "lib");
        install_root();
        db_password_secret_reset();
        rdbms_reset();
        server = password_pg_server(GetParam());
        ASSERT_NE(server, nullptr);
        server->export_env();
        server->sql("drop database if exists tvxlogon with (force)");
        ASSERT_TRUE(server->sql("create database tvxlogon"));
        for (auto r : {"talvex_smith", "connect", "resource", "talvex_role"})
            server->sql(std::string("drop role if exists ") + r);
        for (auto r : {"connect", "resource", "talvex_role"})
            ASSERT_TRUE(server->sql(std::string("create role ") + r));
        ASSERT_TRUE(server->sql("alter role postgres password 'admin-pw'"));
    }
    void TearDown() override {
        rdbms_reset();
        ora_logon_error = 0;
        db_password_secret_reset();
        std::memcpy(login_name, saved_login, sizeof login_name);
    }
    // The driver's log-on with TVXDATABASE set to value: 0 or the error.
    int logon(const char* value) {
        rdbms_reset();
        setenv("TVXDATABASE", value, 1);
        ora_logon_error = 0;
        return rdbms_connect_pending() == 0 ? 0 : ora_logon_error;
    }
};

TEST_P(password_logon, accounts_log_on_with_the_password_the_installation_derives) {
    EXPECT_EQ(logon("postgres/wrong@tvxlogon"), 1017) << "the server asks for passwords";
    ASSERT_EQ(logon("postgres/admin-pw@tvxlogon"), 0);
    ASSERT_EQ(db_create_user("smith", 5, 1), 0);
    const char* form = std::string(GetParam()) == "md5" ? "md5%" : "SCRAM-SHA-256$%";
    db_session admin;
    ASSERT_EQ(admin.logon("postgres/admin-pw@tvxlogon", db_site_options(root.str())), 0);
    db_cursor c;
    ASSERT_EQ(admin.open(c), 0);
    unsigned char n[4] = {};
    ASSERT_EQ(c.parse(std::string("select count(*) from pg_authid where rolname = 'talvex_smith' "
                                  "and rolpassword like '") + form + "'"),
              0);
    ASSERT_EQ(c.define(1, n, 4, DBT_INTEGER, nullptr, 0, 0), 0);
    ASSERT_EQ(c.exec_fetch(1), 0);
    int32_t count;
    std::memcpy(&count, n, 4);
    EXPECT_EQ(count, 1) << "the password is kept in the form the method reads";

    // The user logs on as the system's account, by the derived password.
    std::strcpy(login_name, "smith");
    EXPECT_EQ(logon("@tvxlogon"), 0);
    int cur = ora_cursor_open();
    ASSERT_GE(cur, 0);
    EXPECT_EQ(ora_run(cur, "select 1 from pg_roles where rolname = current_user", nullptr, 0, nullptr, 0), 0);
    ora_cursor_close(cur, 1);

    // Another installation derives another password: its user is turned away.
    temp_dir other;
    scoped_env elsewhere("TALVEX", other.str().c_str());
    std::filesystem::create_directories(other.path() / "lib");
    install_root();
    db_password_secret_reset();
    EXPECT_EQ(logon("@tvxlogon"), 1017);
    EXPECT_EQ(ora_logon_error, 1017);
}

// Creating an account and setting its password sends only the password's verifier: the
// server's log, which holds every statement here (and, with the server's own settings, the
// statements that fail), never holds the password; the account logs on by it.
TEST_P(password_logon, no_password_reaches_the_servers_log) {
    ASSERT_TRUE(server->sql("alter database tvxlogon set log_statement = 'all'"));
    ASSERT_EQ(logon("postgres/admin-pw@tvxlogon"), 0);
    ASSERT_EQ(db_create_user("smith", 5, 1), 0);
    EXPECT_NE(db_create_user("smith", 5, 1), 0);  // exists: the failing statement is logged too
    EXPECT_EQ(db_set_password("smith", 5, 1), 0);
    std::string password = db_account_password("talvex_smith");
    ASSERT_FALSE(password.empty());
    std::strcpy(login_name, "smith");
    EXPECT_EQ(logon("@tvxlogon"), 0) << "the account logs on by its password";
    std::string log = server->log_text();
    EXPECT_NE(log.find("create role talvex_smith login password"), std::string::npos) << "the statements are logged";
    EXPECT_NE(log.find("alter role talvex_smith password"), std::string::npos);
    EXPECT_EQ(log.find(password), std::string::npos) << "the password is in the server's log";
}

INSTANTIATE_TEST_SUITE_P(methods, password_logon, ::testing::Values("md5", "scram-sha-256"),
                         [](const auto& i) { return std::string(i.param) == "md5" ? "md5" : "scram"; });

}  // namespace
