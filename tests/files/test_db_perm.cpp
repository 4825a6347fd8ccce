// The database list and the table permissions over a real permission table in the database
// (SQLite, and the private PostgreSQL server).
#include "files/db_perm.h"
#include "files/desc.h"
#include "files/io.h"
#include "files/sql_build.h"
#include "foundation/iserrno.h"
#include "tests/files/rdbms_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct rule_row {
    const char* user;
    const char* database;
    char letter;
    const char* object;
};

std::vector<unsigned char> perm_record(const rule_row& r) {
    std::vector<unsigned char> rec(DBP_RECORD_SIZE + 1, ' ');
    auto put = [&rec](int at, int room, const char* text) {
        std::memcpy(&rec[size_t(at)], text, std::min(std::strlen(text), size_t(room)));
    };
    put(DBP_USER, DBP_USER_SIZE, r.user);
    put(DBP_DATABASE, DBP_DATABASE_SIZE, r.database);
    rec[DBP_REC_TYPE] = static_cast<unsigned char>(r.letter);
    put(DBP_OBJECT, DBP_OBJECT_SIZE, r.object);
    return rec;
}

class db_perm : public rdbms_engines {
protected:
    fs::path here = fs::current_path();
    void SetUp() override {
        rdbms_engines::SetUp();
        db_perm_reset();
        set_db_perm_user("u");
        fs::current_path(root.path());
    }
    void TearDown() override {
        fs::current_path(here);
        db_perm_reset();
        rdbms_engines::TearDown();
    }
    // Creates the permission table with the rules, through the file layer.
    void make_table(const std::vector<rule_row>& rows) {
        std::string path = db_perm_table_path();
        unsigned char* image = db_perm_table_image();
        ASSERT_NE(image, nullptr);
        int h = io_dispatch(IO_OPEN, IOF_CREATE | IOF_LOCAL, 0, const_cast<char*>(path.c_str()), 0,
                            db_perm_table_keys(), DBP_KEY_COUNT, image);
        ASSERT_GE(h, 0) << iserrno;
        for (const rule_row& r : rows) {
            std::vector<unsigned char> rec = perm_record(r);
            ASSERT_EQ(io_dispatch(IO_WRITE, IOF_LOCAL, h, rec.data(), DBP_RECORD_SIZE, nullptr, 0, image), 0) << iserrno;
        }
        io_dispatch(IO_CLOSE, IOF_LOCAL, h, nullptr, 0, nullptr, 0, image);
        // The check opens the table afresh, as a new process would.
        db_perm_reset();
        set_db_perm_user("u");
    }
};

TEST_P(db_perm, NoTableAllowsEverything) {
    EXPECT_EQ(read_db_permissions(), -1);
    EXPECT_EQ(check_db_perm("u", "", "customer"), 0);
    EXPECT_EQ(check_db_perm("anyone", "sales", "orders"), 0);
}

// Rules, then a table of (user, database, object, answer).
struct perm_case {
    const char* name;
    std::vector<rule_row> rules;
    struct ask {
        const char* user;
        const char* database;
        const char* object;
        int answer;
    };
    std::vector<ask> asks;
};

class db_perm_cases : public db_perm {
protected:
    static const std::vector<perm_case>& cases() {
        static const std::vector<perm_case> all = {
            {"ExactRuleWinsOverPrefix",
             {{"u", "*", 'G', "CUST*"}, {"u", "*", 'D', "CUSTNOTES"}},
             {{"u", "", "CUSTNOTES", -1}, {"u", "", "CUSTOMER", 0}, {"u", "", "ORDERS", -1}}},
            {"LongerPrefixWins",
             {{"u", "*", 'G', "A*"}, {"u", "*", 'D', "AB*"}},
             {{"u", "", "ABC", -1}, {"u", "", "AXE", 0}}},
            {"GrantAllForEverybody",
             {{"*", "*", 'G', "*"}},
             {{"u", "", "anything", 0}, {"v", "sales", "orders", 0}}},
            {"UserWithoutRulesIsFree",
             {{"v", "*", 'D', "orders"}},
             {{"u", "", "orders", 0}, {"v", "", "orders", -1}, {"v", "", "items", -1}}},
            {"UserRulesComeBeforeEverybodysRules",
             {{"*", "*", 'D', "*"}, {"u", "*", 'G', "orders"}, {"*", "sales", 'G', "items"}},
             {{"u", "", "orders", 0}, {"u", "", "items", -1}, {"u", "sales", "items", 0}, {"v", "sales", "orders", -1}}},
            {"DatabaseRulesBeforeAnyDatabase",
             {{"u", "sales", 'D', "orders"}, {"u", "*", 'G', "*"}},
             {{"u", "sales", "orders", -1}, {"u", "stock", "orders", 0}, {"u", "", "orders", 0}}},
            // A rule of another letter neither grants nor denies, even when it names the object.
            {"LowerCaseLettersAndOtherLetters",
             {{"u", "*", 'g', "a*"}, {"u", "*", 'd', "ab"}, {"u", "*", 'X', "abc"}, {"u", "*", 'X', "z*"}},
             {{"u", "", "ab", -1}, {"u", "", "abc", -1}, {"u", "", "az", 0}, {"u", "", "zz", -1}}},
            // Rules are cached per user and database on the full names: a user whose name shares
            // its first 14 characters with another's never gets the other's rules.
            {"CachesKeyOnTheFullNames",
             {{"abcdefghijklmn", "*", 'D', "orders"}},
             {{"abcdefghijklmn", "", "orders", -1}, {"abcdefghijklmnop", "", "orders", 0},
              {"abcdefghijklmn", "", "orders", -1}}},
        };
        return all;
    }
};

TEST_P(db_perm_cases, PrecedenceOfTheRules) {
    for (const perm_case& c : cases()) {
        SCOPED_TRACE(c.name);
        make_table(c.rules);
        ASSERT_EQ(read_db_permissions(), 0);
        for (const auto& a : c.asks)
            EXPECT_EQ(check_db_perm(a.user, a.database, a.object), a.answer)
                << a.user << " " << a.database << " " << a.object;
    }
}

TEST_P(db_perm, EmptyUserIsTheConnectionsUser) {
    make_table({{"u", "*", 'D', "orders"}});
    set_db_perm_user("u");
    EXPECT_EQ(check_db_perm("", "", "orders"), -1);
    EXPECT_EQ(check_db_perm(nullptr, "", "orders"), -1);
    set_db_perm_user("w");
    EXPECT_EQ(check_db_perm(nullptr, "", "orders"), 0);
}

// The database of the working directory comes from "lib/databases"; a directory the list does
// not name leaves only the rules for every database.
TEST_P(db_perm, DatabaseOfTheWorkingDirectory) {
    make_table({{"u", "sales", 'D', "orders"}, {"u", "*", 'G', "*"}});
    fs::create_directories(root.path() / "data/sales");
    fs::create_directories(root.path() / "data/other");
    std::string sales = fs::canonical(root.path() / "data/sales").string();
    root.write("lib/databases", "stock|/nowhere|x\nsales  \t|" + sales + "  |comment\n");
    fs::current_path(root.path() / "data/sales");
    EXPECT_STREQ(read_database_list(), "sales");
    EXPECT_EQ(check_db_perm("u", nullptr, "orders"), -1);

    db_perm_reset();
    set_db_perm_user("u");
    fs::current_path(root.path() / "data/other");
    EXPECT_STREQ(read_database_list(), "");
    EXPECT_EQ(check_db_perm("u", nullptr, "orders"), 0);
}

TEST_P(db_perm, NoDatabaseListMeansNoName) {
    EXPECT_STREQ(read_database_list(), "");
}

// A permission table that is there but cannot be opened must not let everything through: each
// check denies, and the failure is shown.
TEST_P(db_perm, TableThatCannotBeOpenedDenies) {
    make_table({{"*", "*", 'G', "*"}});
    // The table's rows are still there, but its columns are not those of the layout.
    db_session s;
    ASSERT_EQ(s.logon(other_connect, other_options), 0);
    db_cursor c;
    ASSERT_EQ(s.open(c), 0);
    std::string table = sql_table_name(db_perm_table_path().c_str());
    ASSERT_FALSE(table.empty());
    ASSERT_EQ(c.parse("alter table " + table + " rename column db_object_name to something_else"), 0);
    ASSERT_EQ(c.execute(), 0);
    s.logoff();
    rdbms_reset();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_db_permissions(), -1);
    EXPECT_EQ(check_db_perm("u", "", "orders"), -1);
    EXPECT_EQ(check_db_perm("v", "sales", "items"), -1);
    std::string out = testing::internal::GetCapturedStdout();
    out += testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Table permissions: can't open"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(engines, db_perm, RDBMS_ENGINES);
INSTANTIATE_TEST_SUITE_P(engines, db_perm_cases, RDBMS_ENGINES);

}  // namespace
