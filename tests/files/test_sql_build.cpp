// Statement texts of the relational driver, against golden texts.
#include "files/ora_session.h"
#include "files/sql_build.h"
#include "foundation/install.h"
#include "foundation/iserrno.h"
#include "platform/db/db.h"
#include "tests/support/cases.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <unistd.h>

namespace {

// The statement buffer lives as long as the process and keeps the size earlier statements grew
// it to. A failed growth drops it: the test then starts from no buffer, as a program does.
void drop_statement_buffer() {
    sql_start();
    // The append below is one character longer than the whole buffer, so the buffer must grow, and
    // this flag makes that growth fail.
    sql_fail_next_growth = true;
    sql_append(std::string(sql_capacity() + 1, 'x').c_str());
    sql_fail_next_growth = false;
    // A dropped buffer refuses appends until a new statement starts.
    sql_start();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(sql_capacity(), 0);
}

// Directory and file become schema and table in lower case, dots in the file turn into '_', and
// hyphens and spaces vanish: /sales/Cust-File.DAT gives sales.custfile_dat. Under tmp or temp the
// directory is a name prefix instead, as in tmp_wk1.
TEST(sql_table_name, paths) {
    expect_results<const char*, const char*>(sql_table_name, {
        {"/data/sales/cust.dat", "sales.cust_dat"},
        {"/app/tmp/wk1", "tmp_wk1"},
        {"/app/TEMP/wk1", "temp_wk1"},
        {"/dba_tables", "dba_tables"},
        {"db2:/x/stock/items", "db2:stock.items"},
        {"/sales/Cust-File.DAT", "sales.custfile_dat"},
        {"C:\\data\\Sales\\cust.dat", "sales.cust_dat"},
        {"/da ta/sa-les/a.b.c", "sales.a_b_c"},
    });
}

TEST(sql_table_name, a_bare_name_takes_the_working_directory_as_schema) {
    temp_dir d;
    auto dir = d.path() / "acct";
    std::filesystem::create_directories(dir);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // The schema taken from the working directory is cached, so it is dropped here to be read
    // anew, and again at the end so that later tests do not get acct.
    sql_forget_cwd_schema();
    EXPECT_STREQ(sql_table_name("cust"), "acct.cust");
    std::filesystem::current_path(old);
    EXPECT_STREQ(sql_table_name("cust"), "acct.cust");  // read once and kept
    sql_forget_cwd_schema();
}

TEST(sql_column_name, occurrences_numbers_and_positions) {
    // A reference holds name, number, position and occurrences. A name wins over the number, the
    // number over the position, and the occurrence is added only when the field has more than one:
    // f_12_3, but f7.
    sql_field_ref twelve{nullptr, 12, 5, 3};
    EXPECT_STREQ(sql_column_name(twelve, 1), "f_12_1");
    EXPECT_STREQ(sql_column_name(twelve, 3), "f_12_3");
    EXPECT_EQ(std::string("desc$") + sql_column_name(twelve, 0), "desc$f_12_0");
    EXPECT_STREQ(sql_column_name({"cust-no", 4, 1, 1}, 1), "cust_no");
    EXPECT_STREQ(sql_column_name({"", 0, 7, 1}, 1), "f7");
    EXPECT_STREQ(sql_column_name({nullptr, 0, 2, 2}, 2), "f2_2");
    EXPECT_STREQ(sql_placeholder(14), ":14");
}

TEST(sql_column_name, keeps_only_the_characters_of_a_name) {
    // The column name of field 4's second occurrence, from the name and the field's occurrences.
    using name_and_occurs = std::pair<const char*, int>;
    // Occurrence 2 is asked for throughout, so the suffix shows only where occurs is 2. In "a,b
    // from x;--" the comma, blanks and semicolon go, each hyphen becomes '_', and "_2" follows:
    // abfromx___2.
    auto column = [](name_and_occurs f) { return sql_column_name({f.first, 0, 4, f.second}, 2); };
    expect_results<name_and_occurs, const char*>(column, {
        {{"(select 'pwned')", 1}, "selectpwned"},
        {{"a,b from x;--", 2}, "abfromx___2"},
        {{"qty#-no$", 1}, "qty#_no$"},
        {{"\"x\" ", 1}, "x"},
        {{"(*)", 1}, "f4"},  // nothing of a name left: named by position
    });
}

// A table of three columns, one descending key column and a two-part key.
sql_table sample() {
    sql_table t;
    t.name = "sales.cust_dat";
    t.columns = {{"a", 0x2140, 'N'}, {"b", 10, 'A'}, {"f_12_1", 0x0842, 'N'}};
    t.desc_cols = {{"b", 10, 'A'}};
    return t;
}
// Both parts ascend; the tests that need a descending part build their own key.
sql_key key_ab() { return {2, true, {{"a", false}, {"b", false}}}; }

// sql_where only appends, hence the sql_start before it. The text is copied out, as the next
// statement reuses the buffer.
std::string where_text(const sql_key& k, sql_scan s) {
    sql_start();
    EXPECT_EQ(sql_where(k, s), 0);
    return sql_text();
}

TEST(sql_statements, scan_conditions_and_order_for_each_mode) {
    sql_key k = key_ab();
    struct {
        // Bound parts, exact, backwards, strict. Bound parts before the last are compared with
        // '=', and the last takes the operator: 2 parts, backwards and strict give a=:1 and b<:2.
        // With just the leading part bound, the comparison is '>' although strict is off. The
        // order names both parts in every case.
        sql_scan scan;
        const char* text;
    } cases[] = {
        {{2, false, true, false}, " where a=:1 and b<=:2 order by a desc,b desc"},  // previous
        {{2, false, false, false}, " where a=:1 and b>=:2 order by a,b"},            // equal
        {{2, false, false, true}, " where a=:1 and b>:2 order by a,b"},              // after
        {{2, false, true, true}, " where a=:1 and b<:2 order by a desc,b desc"},     // before
        {{2, true, false, false}, " where a=:1 and b=:2 order by a,b"},              // exact
        {{1, false, false, false}, " where a>:1 order by a,b"},                      // leading part
        {{0, false, false, false}, " order by a,b"},                                 // first
        {{0, false, true, false}, " order by a desc,b desc"},                        // last
    };
    for (auto& c : cases) EXPECT_EQ(where_text(k, c.scan), c.text);
    // A descending part goes through its desc$ column, which is compared and sorted like an
    // ascending one.
    sql_key d{1, false, {{"a", false}, {"b", true}}};
    EXPECT_EQ(where_text(d, {2, false, false, false}), " where a=:1 and desc$b>=:2 order by a,desc$b");
    EXPECT_EQ(where_text(sql_key{}, {0, false, false, false}), "");
}

TEST(sql_statements, golden_texts) {
    sql_table t = sample();
    sql_key k = key_ab();
    std::string got;
    // The argument, which is the building call, runs first, so sql_text() already holds that
    // statement.
    auto line = [&](int rc) {
        EXPECT_EQ(rc, 0);
        got += std::string(sql_text()) + "\n";
    };
    line(sql_select_hints(t, &k, false));
    // Not recorded by itself: the condition on the next line is appended to this select, and both
    // make one golden line.
    sql_select_hints(t, &k, true);
    line(sql_where(k, {2, false, true, false}));
    line(sql_select_hints(t, nullptr, false));
    sql_table all = t;
    all.all_columns = true;
    line(sql_select_hints(all, &k, false));
    sql_table norow = t;
    norow.has_rowid = false;
    line(sql_select_hints(norow, nullptr, false));
    line(sql_select_rowid(t, false));
    line(sql_select_rowid(t, true));
    line(sql_insert(t));
    line(sql_update(t));
    line(sql_delete_row(t));
    line(sql_lock_table(t));
    line(sql_drop_table(t));
    line(sql_empty_table(t));
    line(sql_add_desc_columns(t));
    line(sql_create_index(t, k, 1, "tablespace idx", false));
    sql_key dk{3, false, {{"a", false}, {"b", true}}};
    line(sql_create_index(t, dk, 2, "tablespace idx", true));
    for (auto& s : sql_create_table_texts(t, "tablespace users")) got += s + "\n";
    std::string want = read_file(std::string(TVX_TEST_DATA) + "/golden/sql_statements.txt");
    EXPECT_EQ(got, want);
}

TEST(sql_statements, create_table_split_over_the_limit_keeps_the_clause_on_the_first) {
    sql_table t;
    t.name = "sales.wide";
    // The column definitions take about 10,700 characters, 18 for f_100 number(5,2) with its
    // comma, so two statements of 4096 cannot hold them.
    for (int i = 1; i <= 600; ++i) t.columns.push_back({"f_" + std::to_string(i), 0x0842, 'N'});
    std::string clause = "tablespace users storage (initial 64k)";
    auto texts = sql_create_table_texts(t, clause);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind("create table sales.wide (f_1 number(5,2),", 0), 0u);
    EXPECT_EQ(texts[0].substr(texts[0].size() - clause.size() - 2), ") " + clause);
    // Counts on across the statements, so a column lost or repeated at a split breaks the
    // sequence.
    int next = 1;
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_LE(texts[i].size(), 4096u);
        if (i > 0) {
            EXPECT_EQ(texts[i].rfind("alter table sales.wide add (", 0), 0u) << texts[i];
            EXPECT_EQ(texts[i].find("tablespace"), std::string::npos);
            EXPECT_EQ(texts[i].back(), ')');
        }
        // every column once, in order, across the statements
        size_t at = 0;
        while ((at = texts[i].find("f_", at)) != std::string::npos) {
            size_t end = texts[i].find(' ', at);
            EXPECT_EQ(texts[i].substr(at, end - at), "f_" + std::to_string(next)) << i;
            ++next;
            at = end;
        }
    }
    EXPECT_EQ(next, 601);
    // without a clause the whole 4096 characters are used
    auto plain = sql_create_table_texts(t, "");
    EXPECT_LE(plain.size(), texts.size());
}

TEST(sql_statements, a_failed_append_sends_nothing) {
    drop_statement_buffer();
    sql_table t = sample();
    // the buffer grows past its first 4136 bytes and that growth fails
    t.name = std::string(4200, 'x');
    // The buffer was dropped first because one already grown past 4200 by an earlier test would
    // need no growth, and nothing would fail.
    sql_fail_next_growth = true;
    EXPECT_EQ(sql_delete_row(t), -1);
    EXPECT_EQ(sql_length(), -1);
    EXPECT_STREQ(sql_text(), "");
    EXPECT_EQ(sql_append("where rowid=:1"), -1);  // stays dropped until the next statement
    // Cleared so that ENOMEM can only come from sql_execute.
    iserrno = 0;
    EXPECT_EQ(sql_execute(0), -1);
    EXPECT_EQ(iserrno, ENOMEM);
    EXPECT_EQ(sql_update(sample()), 0);  // a new statement gets a new buffer
    EXPECT_EQ(sql_capacity(), 4136);
}

TEST(sql_statements, buffer_grows_by_200) {
    drop_statement_buffer();
    sql_start();
    // 4135 characters and the terminator fill the 4136 bytes exactly; one more character adds 200.
    ASSERT_EQ(sql_append(std::string(4135, 'a').c_str()), 0);
    EXPECT_EQ(sql_capacity(), 4136);
    ASSERT_EQ(sql_append("b"), 0);
    EXPECT_EQ(sql_capacity(), 4336);
    EXPECT_EQ(sql_length(), 4136);
}

TEST(sql_statements, key_bind_overflow_ends_the_program) {
    ora_bind_desc binds[2] = {};
    unsigned char values[16];
    int16_t ind;
    sql_key_bind(binds, 2, 1, 6, 8, values, 4, &ind);
    EXPECT_EQ(binds[1].data, values + 4);
    EXPECT_EQ(binds[1].size, 8);
    try {
        // Index 2 is one past the two binds, so the call must end the program, seen here as
        // tidy_up_exit, rather than return.
        sql_key_bind(binds, 2, 2, 6, 8, values, 0, &ind);
        FAIL() << "no exit";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.code, -1);
    }
}

// The texts run as they are on the embedded engine.
TEST(sql_statements, create_and_use_a_table_on_sqlite) {
    temp_dir root;
    scoped_env talvex("TALVEX", root.str().c_str());
    scoped_env db("TVXDATABASE", "@built");
    scoped_env engine("TVXDBENGINE", nullptr);
    std::filesystem::create_directories(root.path() / "lib");
    install_root();
    ASSERT_EQ(ora_connect(""), 0);
    sql_table t;
    t.name = "sales.wide";
    for (int i = 1; i <= 600; ++i) t.columns.push_back({"f_" + std::to_string(i), 0x0842, 'N'});
    int c = ora_cursor_open();
    ASSERT_EQ(sql_create_table(c, t, "tablespace users"), 0) << iserrno;
    // f_400 lies beyond the first 4096 characters of definitions, so the index also shows that the
    // columns added by later statements exist.
    sql_key k{1, true, {{"f_1", false}, {"f_400", false}}};
    ASSERT_EQ(sql_create_index(t, k, 1, "tablespace idx", false), 0);
    ASSERT_EQ(sql_execute(c), 0) << iserrno;
    // Building the lock sends nothing; it is executed between begin and commit.
    ASSERT_EQ(sql_lock_table(t), 0);
    ASSERT_EQ(ora_begin(), 0);
    EXPECT_EQ(sql_execute(c), 0);
    ASSERT_EQ(ora_commit(), 0);
    ASSERT_EQ(sql_drop_table(t), 0);
    ASSERT_EQ(sql_execute(c), 0);
    // The text stays after execution, so the same drop runs again and fails, the table being gone.
    EXPECT_EQ(sql_execute(c), -1);
    EXPECT_EQ(iserrno, 2);
    ora_disconnect();
}

}  // namespace
