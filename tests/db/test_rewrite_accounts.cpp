// White-box: the account, role and view statements as PostgreSQL runs them.
#include "platform/db/rewrite.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Runs account, role, grant and view statements through postgres_rewrite and compares the
// statement, the noop flag and the account flag. Users become login roles with a quoted password,
// and tablespace or quota changes run nothing. A read-only view selects from a nested query, with
// the star spelled out so that rowid stays hidden.
TEST(rewrite_accounts, postgres_texts) {
    std::map<std::string, std::vector<std::string>> tables = {{"\"sales\".\"orders\"", {"ord", "rowid", "item"}}};
    // Looks the name up first, so that asking for an unknown table does not add an entry to the
    // map.
    auto columns = [&](const std::string& t) { return tables.count(t) ? tables[t] : std::vector<std::string>{}; };
    struct {
        const char* in;
        const char* out;  // null: no statement runs
        // True for creating, altering or dropping a user or role, even when nothing runs; grants
        // and views leave it false.
        bool account;
    } cases[] = {
        {"create user talvex_smith identified by Xab12", "create role talvex_smith login password 'Xab12'", true},
        {"alter user sales identified by Q9", "alter role sales password 'Q9'", true},
        {"drop user talvex_smith", "drop role talvex_smith", true},
        {"alter user sales default tablespace user_data quota unlimited on user_data", nullptr, true},
        {"alter user talvex_x temporary tablespace temp quota unlimited on temp", nullptr, true},
        {"create role sales_role not identified", "create role sales_role", true},
        {"grant talvex_role to talvex_smith", "grant talvex_role to talvex_smith", false},
        {"revoke sales_role from talvex_smith", "revoke sales_role from talvex_smith", false},
        {"grant select, insert, update, delete on sales.orders to sales_role",
         "grant select, insert, update, delete on \"sales\".\"orders\" to sales_role", false},
        {"create or replace view sales.order_line as select * from sales.orders with read only",
         "create or replace view \"sales\".\"order_line\" as select \"ord\",\"item\" from (select "
         "\"ord\",\"item\" from \"sales\".\"orders\") tbl_view",
         false},
    };
    for (auto& k : cases) {
        db_prepared p = postgres_rewrite(k.in, columns);
        if (k.out) {
            // Has to stop the test on failure, because texts[0] is read next.
            ASSERT_EQ(p.texts.size(), 1u) << k.in;
            EXPECT_EQ(p.texts[0], k.out) << k.in;
            EXPECT_FALSE(p.noop) << k.in;
        } else {
            EXPECT_TRUE(p.noop) << k.in;
        }
        EXPECT_EQ(p.account, k.account) << k.in;
    }
    // A user statement of another shape goes to the server as it is, which refuses it.
    const char* odd = "create user x identified by 'a'b'";
    db_prepared p = postgres_rewrite(odd, columns);
    // The stray quote in the password keeps the text from being taken as an account statement, so
    // no role statement is built from it.
    EXPECT_FALSE(p.account);
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0], odd);
}

}  // namespace
