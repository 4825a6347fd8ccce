// Keyed scans as SQLite runs them, on a real file: the relational driver's select for a scan in
// a key's order, run as the table joined to itself by row id, gives the rows the plain select
// gives (values, row ids, order of equal keys, nulls) from every start and in both directions,
// and SQLite plans it as the index's entries outside, each row found by its row id inside, and
// no sort.
#include "platform/db/rewrite.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using rows = std::vector<std::vector<std::string>>;

class sqlite_scans : public ::testing::Test {
protected:
    temp_dir dir;
    sqlite3* db = nullptr;

    void SetUp() override {
        ASSERT_EQ(sqlite3_open((dir.str() + "/scans.db").c_str(), &db), SQLITE_OK);
        for (const char* sql : {"create table s.t (a number(4,0),b varchar2(8),c number(9,2),"
                                "desc$b varchar2(8))",
                                "create index s.tA on s.t (a )",
                                "create unique index s.tB on s.t (a,desc$b )",
                                "create index s.tC on s.t (b )"})
            for (auto& text : sqlite_rewrite(sql).texts) exec(text);
        // equal keys, nulls, and row ids out of the keys' order (gaps where rows were deleted)
        exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 400) "
             "insert into \"s.t\" select (i * 7) % 23, "
             "case when i % 31 = 0 then null else char(97 + (i * 5) % 9) end, i * 0.25, "
             "printf('%05d', 100000 - i) from n");
        exec("update \"s.t\" set `a` = null where rowid % 37 = 0");
        exec("delete from \"s.t\" where rowid % 11 = 3");
        exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 40) "
             "insert into \"s.t\" select i % 5, 'z', -i * 1.5, printf('%05d', i) from n");
    }
    void TearDown() override { sqlite3_close(db); }

    void exec(const std::string& sql) {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << err << "\n" << sql;
    }
    // Every row of sql with the values bound to :1, :2, ..., each column as its type and text.
    rows run(const std::string& sql, const std::vector<std::string>& values) {
        rows out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << sql;
            return out;
        }
        for (size_t k = 0; k < values.size(); ++k) {
            int at = sqlite3_bind_parameter_index(st, (":" + std::to_string(k + 1)).c_str());
            sqlite3_bind_text(st, at, values[k].c_str(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* text = sqlite3_column_text(st, i);
                row.push_back(std::to_string(sqlite3_column_type(st, i)) + ":" +
                              (text ? reinterpret_cast<const char*>(text) : ""));
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }
    // What SQLite's plan says, one line a loop.
    std::vector<std::string> plan(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("explain query plan " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK)
            return {sqlite3_errmsg(db)};
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        return out;
    }
};

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

TEST_F(sqlite_scans, a_scan_joined_by_row_id_reads_the_rows_of_the_plain_scan) {
    const std::string cols = "a,b,c,desc$b, rowid from s.t tbl_alias";
    struct {
        std::string sql;
        std::vector<std::string> values;
    } cases[] = {
        {"select /*+ INDEX_ASC(tbl_alias tA) */ " + cols + " where a>=:1 order by a", {"-99"}},
        {"select /*+ INDEX_ASC(tbl_alias tA) */ " + cols + " where a>:1 order by a", {"6"}},
        {"select /*+ INDEX_DESC(tbl_alias tA) */ " + cols + " where a<=:1 order by a desc", {"9999"}},
        {"select /*+ INDEX_DESC(tbl_alias tA) */ " + cols + " where a<:1 order by a desc", {"12"}},
        {"select /*+ INDEX_ASC(tbl_alias tB) */ " + cols + " where a=:1 and desc$b>=:2 order by "
         "a,desc$b", {"4", "99800"}},
        {"select /*+ INDEX_DESC(tbl_alias tB) */ " + cols + " where a=:1 and desc$b<:2 order by "
         "a desc,desc$b desc", {"2", "99900"}},
        {"select /*+ INDEX_ASC(tbl_alias tB) */ " + cols + " where a>=:1 order by a,desc$b", {"20"}},
        {"select /*+ INDEX_ASC(tbl_alias tC) */ " + cols + " order by b", {}},
        {"select /*+ INDEX_DESC(tbl_alias tC) */ " + cols + " where b<=:1 order by b desc", {"e"}},
        {"select /*+ INDEX_ASC(tbl_alias tC) */ tbl_alias.*, rowid from s.t tbl_alias where b>=:1 "
         "order by b", {"c"}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.sql);
        db_prepared joined = sqlite_rewrite(k.sql);
        // under another alias the select is left as it is
        db_prepared plain = sqlite_rewrite(replaced(k.sql, "tbl_alias", "plain_alias"));
        ASSERT_EQ(joined.texts.size(), 1u);
        ASSERT_NE(joined.texts[0].find("cross join"), std::string::npos) << joined.texts[0];
        ASSERT_EQ(plain.texts[0].find("cross join"), std::string::npos) << plain.texts[0];
        EXPECT_EQ(joined.rowid_columns, plain.rowid_columns);
        rows want = run(plain.texts[0], k.values);
        EXPECT_GT(want.size(), 5u);
        EXPECT_EQ(run(joined.texts[0], k.values), want);
        auto loops = plan(joined.texts[0]);
        ASSERT_EQ(loops.size(), 2u) << ::testing::PrintToString(loops);
        EXPECT_NE(loops[0].find("tbl_key USING COVERING INDEX ix:s.t"), std::string::npos) << loops[0];
        EXPECT_NE(loops[1].find("tbl_alias USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos)
            << loops[1];
    }
}

}  // namespace
