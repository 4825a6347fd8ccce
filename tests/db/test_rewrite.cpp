// White-box: the statements each engine runs for the system's texts, and the VARNUM codec.
#include "platform/db/rewrite.h"
#include "platform/db/varnum.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Checks, without a database, which statements sqlite_rewrite and postgres_rewrite make of one
// text, and how VARNUM bytes and decimal text convert into each other. A rewrite returns a
// db_prepared whose texts may hold several statements; joined folds them into one string with " ;
// " between, so one expected string states both their wording and their order. Flags and lists
// such as noop, rowid_columns, params and changes_table are compared separately, because the
// statement text does not show them. postgres_rewrite also takes a function that gives a table's
// columns, which sqlite_rewrite does without.
std::string joined(const db_prepared& p) {
    std::string r;
    for (auto& t : p.texts) r += (r.empty() ? "" : " ; ") + t;
    return r;
}

// The statements SQLite runs for a text, joined with " ; ".
std::string sqlite_rewritten(const char* text) { return joined(sqlite_rewrite(text)); }

// Schema and table become one quoted name, "sales.c", and an index gets the prefix "ix:" because
// SQLite keeps tables and indexes in one namespace. A lock or a "for update" becomes "delete ...
// where 0", which removes no row but makes SQLite take its write lock. SQLite adds one column per
// alter statement, so two added columns give two statements. A plain date column is text, while a
// desc$ date is a blob. Words inside a quoted literal stay untouched, even when they look like a
// table name.
TEST(rewrite, sqlite_texts) {
    expect_results<const char*, std::string>(sqlite_rewritten, {
        {"select /*+ INDEX_ASC(tbl_alias cust_datA) */ f1,f2, rowid from sales.cust_dat tbl_alias "
         "where f1>=:1 order by f1",
         "select /*+ INDEX_ASC(tbl_alias cust_datA) */ tbl_alias.`f1`,tbl_alias.`f2`, "
         "tbl_alias.rowid from \"sales.cust_dat\" tbl_key cross join \"sales.cust_dat\" tbl_alias "
         "where tbl_alias.rowid=tbl_key.rowid and tbl_key.`f1`>=:1 order by tbl_key.`f1`"},
        {"select /*+ ROWID(tbl_alias) */tbl_alias.* from sales.c tbl_alias where rowid = :1 for "
         "update nowait",
         "delete from \"sales.c\" where 0 ; select /*+ ROWID(tbl_alias) */tbl_alias.* from "
         "\"sales.c\" tbl_alias where rowid = :1 "},
        {"lock table sales.c in exclusive mode nowait", "delete from \"sales.c\" where 0"},
        {"create table sales.c (f1 number(3,0),f2 date) tablespace t storage (initial 1k)",
         "create table \"sales.c\" (`f1` number(3,0),`f2` text)"},
        {"create unique index sales.cA on sales.c (f1,desc$f2 ) tablespace x",
         "create unique index \"ix:sales.cA\" on \"sales.c\" (`f1`,`desc$f2` )"},
        {"alter table sales.c add (f3 varchar2(4),desc$f3 date null)",
         "alter table \"sales.c\" add column `f3` varchar2(4) ; alter table \"sales.c\" add column "
         "`desc$f3` blob null"},
        {"insert into tmp_wk1 values (:1,:2)", "insert into \"tmp_wk1\" values (:1,:2)"},
        {"update sales.c set f1=:1 where rowid=:2", "update \"sales.c\" set `f1`=:1 where rowid=:2"},
        {"select a from x where b = 'sales.c from y'", "select `a` from \"x\" where `b` = 'sales.c from y'"},
        // a table without a schema, a name with '#', and a column named as a keyword
        {"select x#1,\"order\" from wk#2 tbl_alias where x#1>=:1 order by x#1",
         "select `x#1`,\"order\" from \"wk#2\" tbl_alias where `x#1`>=:1 order by `x#1`"},
        {"create table tmp_w#k (date number(3,0),f2 date)",
         "create table \"tmp_w#k\" (`date` number(3,0),`f2` text)"},
    });
    // Session and rollback segment settings have no counterpart in SQLite, so the result is only
    // marked as nothing to run.
    EXPECT_TRUE(sqlite_rewrite("alter session set optimizer_goal = choose").noop);
    EXPECT_TRUE(sqlite_rewrite("set transaction use rollback segment r1").noop);
    // The flag comes from the text alone; neither the table nor the index has to exist.
    EXPECT_TRUE(sqlite_rewrite("create unique index a on b (c )").unique_index);
}

// A select list item that is the row id alone stays the integer and is marked for the engine
// to print; where printing in the statement is what keeps the result the same, it stays.
TEST(rewrite, sqlite_row_id_columns) {
    // An item that is just rowid is marked, but inside an expression such as max(rowid) it is
    // printed with printf, since the engine sees only the expression's result. An "order by 2"
    // that points at the row id, or a union, also needs the printed value in the statement,
    // because sorting and comparing then work on it. An "order by 1" within a sub-select does not
    // count, so the outer row id is still marked. A row id qualified by the alias x is neither
    // printed nor marked.
    struct {
        const char* in;
        const char* out;
        // One entry per select item up to the last marked one: "a, rowid" gives {false, true},
        // while "rowid ,a" gives just {true}. Empty means that no column is left for the engine to
        // print.
        std::vector<bool> marked;
    } cases[] = {
        {"select a, rowid from t", "select `a`, rowid from \"t\"", {false, true}},
        {"select /*+ ROWID(x) */ rowid ,a from t x for update",
         "delete from \"t\" where 0 ; select /*+ ROWID(x) */ rowid ,`a` from \"t\" x ",
         {true}},
        {"select tbl_alias.*, rowid from s.t tbl_alias order by f1",
         "select tbl_alias.*, tbl_alias.rowid from \"s.t\" tbl_key cross join \"s.t\" tbl_alias "
         "where tbl_alias.rowid=tbl_key.rowid order by tbl_key.`f1`",
         {false, true}},
        {"select a, max(rowid), rowid+1 from t", "select `a`, max(printf('%018d',rowid)), "
         "printf('%018d',rowid)+1 from \"t\"", {}},
        {"select a, x.rowid from t x", "select `a`, x.rowid from \"t\" x", {}},
        {"select rowid from t order by 1", "select printf('%018d',rowid) from \"t\" order by 1", {}},
        {"select a, rowid from t order by a, 2",
         "select `a`, printf('%018d',rowid) from \"t\" order by `a`, 2", {}},
        {"select rowid from t union select rowid from u",
         "select printf('%018d',rowid) from \"t\" union select rowid from \"u\"", {}},
        {"select rowid from t where a in (select b from u order by 1)",
         "select rowid from \"t\" where a in (select `b` from \"u\" order by 1)", {true}},
    };
    for (auto& k : cases) {
        db_prepared p = sqlite_rewrite(k.in);
        // The text and the marks must agree: an item printed in the statement and marked as well
        // would be formatted twice, and one with neither would come back as a bare integer.
        EXPECT_EQ(joined(p), k.out) << k.in;
        EXPECT_EQ(p.rowid_columns, k.marked) << k.in;
    }
}

// A scan in a key's order with the row id runs as the table joined to itself by row id, the
// key's side outside; every other shape stays as it is.
TEST(rewrite, sqlite_scans_through_the_key) {
    // SQLite does not reorder a cross join, so tbl_key stays the outer loop and walks the key in
    // order, and each row id it yields fetches the full row through tbl_alias. Conditions and
    // order therefore move to tbl_key, while the selected columns move to tbl_alias. The join is
    // made only when a selected column is absent from both the conditions and the order: "a,b ...
    // order by a" is joined for the sake of b, but "a,b ... order by a,b" is left alone.
    expect_results<const char*, std::string>(sqlite_rewritten, {
        {"select /*+ INDEX_DESC(tbl_alias cB) */ a,b,f_12_1,desc$b, rowid from sales.c tbl_alias "
         "where a=:1 and desc$b<:2 order by a desc,desc$b desc",
         "select /*+ INDEX_DESC(tbl_alias cB) */ tbl_alias.`a`,tbl_alias.`b`,tbl_alias.`f_12_1`,"
         "tbl_alias.`desc$b`, tbl_alias.rowid from \"sales.c\" tbl_key cross join \"sales.c\" "
         "tbl_alias where tbl_alias.rowid=tbl_key.rowid and tbl_key.`a`=:1 and "
         "tbl_key.`desc$b`<:2 order by tbl_key.`a` desc,tbl_key.`desc$b` desc"},
        {"select rowid, b, a from t tbl_alias order by a asc",
         "select tbl_alias.rowid, tbl_alias.`b`, tbl_alias.`a` from \"t\" tbl_key cross join "
         "\"t\" tbl_alias where tbl_alias.rowid=tbl_key.rowid order by tbl_key.`a` asc"},
        // the index covers the columns: it gives the row id once
        {"select a,b, rowid from t tbl_alias where a>=:1 order by a,b",
         "select `a`,`b`, rowid from \"t\" tbl_alias where `a`>=:1 order by `a`,`b`"},
        // no row id, no order, another alias, an expression, a second table, a lock
        {"select a,b from t tbl_alias where a>=:1 order by a",
         "select `a`,`b` from \"t\" tbl_alias where `a`>=:1 order by `a`"},
        {"select a,b, rowid from t tbl_alias where a>=:1",
         "select `a`,`b`, rowid from \"t\" tbl_alias where `a`>=:1"},
        {"select a,b, rowid from t x order by a", "select `a`,`b`, rowid from \"t\" x order by `a`"},
        {"select a,b+1, rowid from t tbl_alias order by a",
         "select `a`,b+1, rowid from \"t\" tbl_alias order by `a`"},
        {"select a,b, rowid from t tbl_alias, u order by a",
         "select `a`,`b`, rowid from \"t\" tbl_alias, \"u\" order by `a`"},
        {"select a,b, rowid from t tbl_alias where a>=:1 and b=2 order by a",
         "select `a`,`b`, rowid from \"t\" tbl_alias where `a`>=:1 and `b`=2 order by `a`"},
        {"select a,b, rowid from t tbl_alias order by a for update",
         "delete from \"t\" where 0 ; select `a`,`b`, rowid from \"t\" tbl_alias order by `a` "},
    });
}

// PostgreSQL tables get a rowid column of their own, which must not show up as data. So
// "tbl_alias.*" is spelled out without it, and an insert names its columns so that values do not
// land in rowid. Texts are collated "C" to sort by bytes, and desc$ texts and dates are bytea,
// while a desc$ number stays numeric. Index names carry no schema, since PostgreSQL puts an index
// in its table's schema. Several added columns fit in one alter statement.
TEST(rewrite, postgres_texts) {
    // Keys are names as the rewriter quotes them, folded to lower case, so WK.T#1 is found as
    // "wk"."t#1". In sales.c the rowid stands before f3, as it does once a column is added later,
    // so it has to be left out by name and not by position. The table cat has no rowid, which is
    // why its star and its insert stay as written.
    std::map<std::string, std::vector<std::string>> tables = {
        {"\"sales\".\"c\"", {"f1", "f2", "rowid", "f3"}}, {"\"cat\"", {"name", "owner"}},
        {"\"wk\".\"t#1\"", {"x#1", "rowid"}}};
    // A table not listed gets an empty column list, because operator[] adds an empty entry for it.
    // Statements on t or x thus run through the same path as those on tables whose columns are
    // unknown.
    auto cols = [&](const std::string& t) { return tables[t]; };
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"select /*+ INDEX_DESC(tbl_alias cA) */ f1, rowid from sales.c tbl_alias where f1<:1 "
         "and f2=:2 order by f1 desc",
         "select /*+ INDEX_DESC(tbl_alias cA) */ \"f1\", lpad(rowid::text,18,'0') from "
         "\"sales\".\"c\" tbl_alias where \"f1\"<$1 and \"f2\"=$2 order by \"f1\" desc"},
        {"select /*+ ROWID(tbl_alias) */tbl_alias.* from sales.c tbl_alias where rowid = :1 for "
         "update nowait",
         "select /*+ ROWID(tbl_alias) */tbl_alias.\"f1\",tbl_alias.\"f2\",tbl_alias.\"f3\" from "
         "\"sales\".\"c\" tbl_alias where rowid = $1 for update nowait"},
        {"select tbl_alias.* from cat tbl_alias", "select tbl_alias.* from \"cat\" tbl_alias"},
        {"create table sales.c (f1 number(3,0),f2 varchar2(4),f3 date) tablespace t",
         "create schema if not exists \"sales\" ; create table \"sales\".\"c\" (\"f1\" "
         "numeric(3,0),\"f2\" varchar(4) collate \"C\",\"f3\" timestamp,rowid bigserial "
         "constraint \"c:rowid\" primary key)"},
        {"create index sales.cB on sales.c (f2 ) tablespace x",
         "create index \"cB\" on \"sales\".\"c\" (\"f2\" )"},
        {"alter table sales.c add (f4 number(2,0),desc$f4 date null)",
         "alter table \"sales\".\"c\" add column \"f4\" numeric(2,0), add column \"desc$f4\" "
         "bytea null"},
        {"alter table sales.c add (f5 varchar2(3) null)",
         "alter table \"sales\".\"c\" add column \"f5\" varchar(3) collate \"C\" null"},
        {"alter table sales.c add (f6 varchar2(3),f7 number(2,0))",
         "alter table \"sales\".\"c\" add column \"f6\" varchar(3) collate \"C\", add column "
         "\"f7\" numeric(2,0)"},
        // inverted texts are bytes, not text of any encoding
        {"alter table sales.c add (desc$f2 varchar2(4) null,desc$f1 number(3,0) null)",
         "alter table \"sales\".\"c\" add column \"desc$f2\" bytea null, add column "
         "\"desc$f1\" numeric(3,0) null"},
        {"alter table sales.c add (DESC$F2 varchar2 ( 4 ) null)",
         "alter table \"sales\".\"c\" add column \"desc$f2\" bytea null"},
        {"insert into sales.c values (:1,:2,:3)",
         "insert into \"sales\".\"c\" (\"f1\",\"f2\",\"f3\") values ($1,$2,$3)"},
        {"insert into cat values (:1,:2)", "insert into \"cat\" values ($1,$2)"},
        {"update sales.c set f1=:1 where rowid=:2",
         "update \"sales\".\"c\" set \"f1\"=$1 where rowid=$2"},
        {"lock table sales.c in exclusive mode nowait",
         "lock table \"sales\".\"c\" in exclusive mode nowait"},
        {"select a::text from x where b = ':1'", "select a::text from \"x\" where \"b\" = ':1'"},
        // names with '#', in any case, and a column named as a keyword
        {"select tbl_alias.* from WK.T#1 tbl_alias where X#1=:1 order by X#1",
         "select tbl_alias.\"x#1\" from \"wk\".\"t#1\" tbl_alias where \"x#1\"=$1 order by \"x#1\""},
        {"create table wk.t#1 (x#1 number(3,0),date date,user varchar2(2))",
         "create schema if not exists \"wk\" ; create table \"wk\".\"t#1\" (\"x#1\" "
         "numeric(3,0),\"date\" timestamp,\"user\" varchar(2) collate \"C\",rowid bigserial "
         "constraint \"t#1:rowid\" primary key)"},
    };
    // The column function is passed for every text, though only some shapes, such as a star or an
    // insert without column names, depend on its answer.
    for (auto& k : cases) EXPECT_EQ(joined(postgres_rewrite(k.in, cols)), k.out) << k.in;
    EXPECT_TRUE(postgres_rewrite("alter session set optimizer_goal = choose", cols).noop);
    EXPECT_TRUE(postgres_rewrite("set transaction use rollback segment r1", cols).noop);
    // Parameters are numbered by first appearance, not by their own digits: :2 comes first and
    // becomes $1, :1 becomes $2, and the second :2 reuses $1. The params list keeps that order, so
    // values must be supplied as :2, then :1.
    auto p = postgres_rewrite("update t set a=:2, b=:1 where c=:2", cols);
    EXPECT_EQ(p.params, (std::vector<std::string>{":2", ":1"}));
    EXPECT_EQ(joined(p), "update \"t\" set \"a\"=$1, \"b\"=$2 where \"c\"=$1");
    // This names only the table, in its quoted form, even though the statements for it begin with
    // a "create schema".
    EXPECT_EQ(postgres_rewrite("create table sales.c (f1 number(3,0))", cols).changes_table,
              "\"sales\".\"c\"");
    // The flag is set without "nowait" too.
    EXPECT_TRUE(postgres_rewrite("lock table t in exclusive mode", cols).lock);
}

// The shapes both engines read alike: a unique index (whose duplicates answer 1452) and the
// statements that change a table's columns.
TEST(rewrite, both_engines_read_the_same_shapes) {
    // An empty column list is enough here, since none of these shapes needs the columns of its
    // table.
    auto no_columns = [](const std::string&) { return std::vector<std::string>{}; };
    struct {
        const char* in;
        bool unique_index;
        bool changes_table;
    } cases[] = {
        {"create unique index sales.cA on sales.c (f1 )", true, false},
        {"create index sales.cB on sales.c (f2 )", false, false},
        {"create  unique   index a on b (c )", true, false},
        {"create table sales.c (f1 number(3,0))", false, true},
        {"alter table sales.c add (f4 date)", false, true},
        {"drop table sales.c", false, true},
        {"delete from sales.c where f1=:1", false, false},
        {"select unique f1 from sales.c", false, false},
    };
    // The near misses matter as much as the hits: extra blanks between "create", "unique" and
    // "index" still count, whereas "select unique" is no index. A delete changes rows but not
    // columns, so it leaves changes_table empty.
    for (auto& k : cases) {
        db_prepared lite = sqlite_rewrite(k.in), pg = postgres_rewrite(k.in, no_columns);
        EXPECT_EQ(lite.unique_index, k.unique_index) << k.in;
        EXPECT_EQ(pg.unique_index, k.unique_index) << k.in;
        // Only emptiness is compared, because the two engines write the same table's name
        // differently.
        EXPECT_EQ(!lite.changes_table.empty(), k.changes_table) << k.in;
        EXPECT_EQ(!pg.changes_table.empty(), k.changes_table) << k.in;
    }
}

TEST(varnum, decimal_texts_both_ways) {
    struct {
        const char* dec;
        std::vector<int> bytes;
    } cases[] = {
        {"0", {1, 0x80}},
        {"1", {2, 0xC1, 2}},
        {"-1", {3, 0x3E, 100, 102}},
        {"12.35", {3, 0xC1, 13, 36}},
        {"-12.35", {4, 0x3E, 89, 66, 102}},
        {"100", {2, 0xC2, 2}},
        {"0.01", {2, 0xC0, 2}},
        {"123456.7", {5, 0xC3, 13, 35, 57, 71}},
    };
    for (auto& k : cases) {
        unsigned char v[22] = {};
        // An assertion and not an expectation, because the next lines take the length from v[0].
        ASSERT_TRUE(varnum_from_decimal(k.dec, v)) << k.dec;
        // The length byte does not count itself, hence the 1: for 12.35, v[0] is 3 and four bytes
        // are compared. Whatever lies behind them in the 22-byte buffer is ignored.
        std::vector<int> got(v, v + v[0] + 1);
        EXPECT_EQ(got, k.bytes) << k.dec;
        EXPECT_EQ(varnum_to_decimal(v), k.dec);
    }
    unsigned char v[22];
    // digits past 99 (the lowest and highest values of scans) carry over
    const unsigned char lowest[] = {5, 61, 1, 1, 1, 102}, highest[] = {4, 194, 101, 101, 101};
    // Each stored 1 means 101 - 1 = 100, one more than a base-100 digit can be. With a leading
    // weight of 100 the sum is 100*100 + 100 + 100/100 = 10101, so writing the digits out pair by
    // pair would give a wrong number.
    EXPECT_EQ(varnum_to_decimal(lowest), "-10101");
    // The positive twin: each 101 means 100, and the same sum results.
    EXPECT_EQ(varnum_to_decimal(highest), "10101");
    EXPECT_TRUE(varnum_from_decimal("007.50", v));
    // The round trip keeps the value, not the spelling: leading and trailing zeros are gone.
    EXPECT_EQ(varnum_to_decimal(v), "7.5");
    // Exponents, empty text and trailing letters are refused with false instead of being converted
    // as far as they go.
    EXPECT_FALSE(varnum_from_decimal("1e5", v));
    EXPECT_FALSE(varnum_from_decimal("", v));
    EXPECT_FALSE(varnum_from_decimal("12a", v));
}

}  // namespace
