// The executor's text lines are the same bytes on both database engines: every query of the
// table runs on SQLite and on a private PostgreSQL server against the same fixture rows, both
// as one statement of the database where the query allows it and through the nested loop.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "files/ora_session.h"
#include "files/rdbms_slot.h"
#include "tests/support/pg_server.h"
#include "tests/tools/tvxquery/line_cases.h"

namespace {

// Whether a query runs as one statement of the database: the forms that decide it.
struct push_case {
    const char* name;
    const char* query;
    bool pushed;
};
const push_case push_cases[] = {
    {"GroupedJoin", "select orders.custno, n = count(*) from orders item where orders.ordno = item.ordno\ngroup by custno\n",
     true},
    {"KeyRangeAndWholeNumbers", "select n = count(*), s = sum(seq) from item where ordno between 11 and 12 and seq < ordno\n",
     true},
    {"TextGroupOfTheKey", "select region, n = count(*) from cust group by region\n", true},
    {"DistinctTextCount", "select n = count(distinct region), m = count(*) from cust\n", true},
    {"NotGrouped", "select custno from cust where custno between 2 and 3\n", false},
    {"DecimalSum", "select custno, s = sum(amount) from orders group by custno\n", true},
    {"DecimalSumsOfAJoin",
     "select orders.custno, s = sum(ledger.cash), a = avg(ledger.dcash) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.ordno <> 12\ngroup by custno\n",
     true},
    {"DecimalDistinctSum", "select ordno, s = sum(distinct cash), a = avg(distinct dcash) from ledger where ordno <> 12\ngroup by ordno\n", true},
    {"DecimalHaving", "select ordno, n = count(*) from ledger group by ordno having sum(cash) > 0.03\n", true},
    // An average of 1000000.015: the executor's double sum could round it either way.
    {"DecimalNearARoundingStep", "select ordno, a = avg(cash) from ledger where ordno = 12 group by ordno\n", false},
    {"DecimalInAnExpression", "select ordno, s = sum(cash) * 3 from ledger group by ordno\n", false},
    {"DecimalHavingExpression", "select ordno, n = count(*) from ledger group by ordno having sum(cash) * 2 > 1\n", false},
    {"DecimalConstant", "select n = count(*) from orders where amount > 5\n", true},
    {"DecimalBetween",
     "select ordno, n = count(*), s = sum(dcash) from ledger where cash between 0.07 and 0.295 or dcash between -0.3 and -0.29\n"
     "group by ordno\n",
     true},
    {"DecimalNotBetween", "select n = count(*), s = sum(cash) from ledger where not (dcash between -0.1 and 0.02)\n", true},
    {"DecimalConstantFirst", "select n = count(*), s = sum(cash) from ledger where 0.07 = cash or 0.295 < dcash\n", true},
    {"TextConstant", "select n = count(*) from cust where region = \"AB\"\n", true},
    {"TextConstantFirst", "select n = count(*) from cust where \"CD\" = region\n", true},
    {"TextConstantInAJoin",
     "select orders.custno, n = count(*), s = sum(ledger.cash) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp = \"T2  \"\ngroup by custno\n",
     true},
    {"TextNotEqualInAJoin",
     "select orders.custno, n = count(*) from orders ledger\nwhere orders.ordno = ledger.ordno and \"T1\" <> ledger.grp\n"
     "group by custno\n",
     true},
    {"TextBlankConstant", "select ordno, n = count(*) from ledger where grp = \" \" or grp <> \"T1\" group by ordno\n", true},
    {"TextLongerThanTheField", "select n = count(*) from cust where region = \"ABC\"\n", false},
    {"TextLongerThanTheFieldNotAKey", "select ordno, n = count(*) from ledger where grp <> \"T1234\" group by ordno\n", false},
    {"TextOrdering", "select ordno, n = count(*) from ledger where grp < \"T2\" group by ordno\n", false},
    {"TextLike", "select ordno, n = count(*) from ledger where grp like \"T%\" group by ordno\n", false},
    {"TextMaximum", "select hi = max(cname) from cust\n", true},
    // Grouped by the optional object's custno (not selected): its blank record holds its
    // partner's value.
    {"Optional", "select cust.custno, n = count(*) from cust optional orders where cust.custno = orders.custno\ngroup by custno\n",
     true},
    {"OptionalQualified", "select cust.custno, n = count(*) from cust optional orders where cust.custno = orders.custno\ngroup by cust.custno\n",
     true},
    {"GroupNotSelected", "select n = count(*) from cust orders where cust.custno = orders.custno\ngroup by cust.custno\n", true},
    {"TextGroupNotSelected", "select distinct n = count(*) from ledger where grp <> \"T9\"\ngroup by grp\n", true},
    {"GroupNotSelectedSorted", "select n = count(*) from orders where custno > 0\ngroup by custno\norder by custno desc\n", true},
    {"GroupNotInReadOrder", "select item.partno, n = count(*) from orders item where orders.ordno = item.ordno\ngroup by partno\n",
     true},
    {"TextSortBeforeGroups", "select region, n = count(*) from cust group by region\norder by region desc\n", true},
    {"NumberGroupNotInReadOrder", "select entno, n = count(*), s = sum(cash) from ledger group by entno\n", true},
    {"TwoGroupsNotInReadOrder", "select grp, entno, n = count(*) from ledger group by grp, entno\norder by grp desc\n", false},
    {"ColumnOfEachRow", "select custno, n = count(*), c = custno * 2 from orders group by custno\n", false},
    {"FieldOutsideTheGroup", "select custno, ordno, n = count(*) from orders group by custno\n", false},
    {"SubQuery", "select n = count(*) from cust where custno in (select custno from orders)\n", true},
    {"FunctionInCondition", "select n = count(*) from cust where abs(custno) > 1\n", false},
};

// The condition beyond the key positioning filters the combinations; the records tested are
// still every combination the positioning reads. Customer 1 has the entries of orders 10
// (T2, T1, T2) and 11 (T1, T3), customer 2 those of 13 (T1 and T2), customer 3 those of 12 (T3).
const push_case residual_cases[] = {
    {"ResidualRejectsSomeGroups",
     "select orders.custno, n = count(*), s = sum(ledger.entno) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp = \"T3\"\ngroup by custno\n",
     true},
    {"ResidualRejectsEveryRow",
     "select orders.custno, n = count(*), m = max(ledger.entno) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp = \"T9\"\ngroup by custno\n",
     true},
    {"KeyRangesApart", "select n = count(*), s = sum(seq) from item where ordno < 11 or ordno > 11 and ordno <= 12\n", true},
    {"ResidualRejectsEveryRowUngrouped", "select n = count(*), s = sum(seq) from item where ordno = 12 and partno = \"P2\"\n", true},
    {"ResidualRejectsNoRow",
     "select orders.custno, n = count(*), s = sum(ledger.cash) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp <> \"T9\"\ngroup by custno\n",
     true},
    {"ResidualWithKeyRanges",
     "select orders.custno, n = count(*), lo = min(ledger.entno) from orders ledger\n"
     "where orders.ordno = ledger.ordno and orders.custno between 2 and 3 and ledger.entno > 1 and ledger.grp = \"T2\"\n"
     "group by custno\n",
     true},
    {"ResidualOrOfKeyValues",
     "select orders.custno, n = count(*) from orders ledger\n"
     "where orders.ordno = ledger.ordno and (orders.custno = 1 or orders.custno = 3) and ledger.grp <> \"T2\"\n"
     "group by custno\n",
     true},
    {"ResidualOrMixingAKeyPart",
     "select orders.custno, n = count(*) from orders ledger\n"
     "where orders.ordno = ledger.ordno and (orders.custno = 3 or ledger.grp = \"T1\")\ngroup by custno\n",
     true},
    {"ResidualWithHaving",
     "select orders.custno, n = count(*) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp = \"T1\"\ngroup by custno\nhaving count(*) > 1\n",
     true},
    {"ResidualWithHavingOfNone",
     "select orders.custno, n = count(*) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp = \"T3\"\ngroup by custno\nhaving count(*) = 0\n",
     true},
    {"ResidualWithDistinct",
     "select orders.custno, g = count(distinct ledger.grp), s = sum(distinct ledger.cash) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp <> \"T2\"\ngroup by custno\n",
     true},
    {"ResidualWithDistinctRows",
     "select distinct ledger.grp, n = count(*) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.entno < 3 and ledger.grp <> \"T1\"\ngroup by grp\n",
     true},
    {"ResidualGroupsSorted",
     "select ledger.grp, n = count(*), s = sum(ledger.entno) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.entno > 2 and orders.custno <> 2\ngroup by grp\n",
     true},
};

// Texts the padded comparison takes as equal though their bytes differ: trailing bytes at or
// below the blank, an empty name (stored as one blank). Customer names are no key; the region
// is, and "A" is held as "A\t" there. So is the stock's SKU: "A" is held as "A" and as
// "A  \x01", with "A \x01Z" (above "A") between them in the key order, where reading by the
// key stops.
const push_case text_cases[] = {
    {"TextEqual", "select custno, n = count(*) from cust where cname = \"Able\" group by custno\n", true},
    {"TextUnequalBlanksFirst", "select custno, n = count(*) from cust where \"Able  \" <> cname group by custno\n", true},
    {"TextBlank", "select custno, n = count(*) from cust where cname = \" \" group by custno\n", true},
    {"TextNotBlanks", "select custno, n = count(*) from cust where cname <> \"   \" and custno > 1 group by custno\n", true},
    {"TextKeyValue", "select n = count(*) from cust where region = \"AB\"\n", true},
    {"TextKeyValueHeldWithATab", "select n = count(*) from cust where region = \"A\"\n", false},
    {"TextKeyValueHeldTwice", "select n = count(*) from stock where sku = \"A\"\n", false},
    {"TextKeyValueHeldOnce", "select n = count(*) from stock where sku = \"B\"\n", true},
    // Names beside "Able" and "Abl~" in byte order: "Ablf", "Able!", "Abl~\t", "Abl\x7f".
    {"TextBesideInByteOrder", "select n = count(*) from cust where cname = \"Abl~\" or cname = \"Able\"\n", true},
    {"TextUnequalBesideInByteOrder", "select custno, n = count(*) from cust where cname <> \"Abl~\" group by custno\n", true},
};

// One engine's install root: the PostgreSQL one names a fresh database on the private server.
struct engine_root : query_runner {
    using query_runner::run;
    using query_runner::write_query;
    using query_runner::root;
    using query_runner::ledger_dict;
    std::unique_ptr<scoped_env> engine_env, host, port, database_env;
    void TestBody() override {}
    bool start(db_engine e) {
        if (e == db_engine::postgres) {
            pg_server* server = shared_pg_server();
            if (!server) return false;
            if (!server->sql("drop database if exists tvx_qexec with (force)") || !server->sql("create database tvx_qexec"))
                return false;
            engine_env = std::make_unique<scoped_env>("TVXDBENGINE", "postgres");
            host = std::make_unique<scoped_env>("PGHOST", "127.0.0.1");
            port = std::make_unique<scoped_env>("PGPORT", std::to_string(server->port()).c_str());
            database_env = std::make_unique<scoped_env>("TVXDATABASE", "postgres@tvx_qexec");
        }
        ledger_dict = true;
        SetUp();
        return fill_customers() == 0 && fill_orders() == 0 && fill_items() == 0 && fill_ledger() == 0;
    }
    ~engine_root() override { TearDown(); }
};

// Each test runs on a fresh root of the engine it is given; without a PostgreSQL server its
// runs on that engine are skipped.
class executor_engines : public ::testing::TestWithParam<db_engine> {
protected:
    engine_root r;
    void SetUp() override {
        if (r.start(GetParam())) return;
        if (GetParam() == db_engine::postgres && !shared_pg_server()) GTEST_SKIP() << "no PostgreSQL server";
        FAIL() << "fixture rows not written";
    }
};

TEST_P(executor_engines, WritesTheSameBytes) {
    // Each query as one statement where it can be, and through the nested loop.
    for (const line_case& c : line_cases()) {
        r.write_query("q.enq", c.query);
        child_result out = r.run({c.option, "q"});
        EXPECT_EQ(out.code, 0) << c.name << ": " << out.err;
        EXPECT_EQ(out.out, c.out) << c.name << ": " << out.err;
        scoped_env loop{"TVXQUERYPUSH", "no"};
        child_result n = r.run({c.option, "q"});
        EXPECT_EQ(n.code, 0) << c.name << ": " << n.err;
        EXPECT_EQ(n.out, c.out) << c.name << ": " << n.err;
        EXPECT_EQ(statistics_of(out.err), statistics_of(n.err)) << c.name;
    }
    if (GetParam() == db_engine::postgres) {
        for (auto& e : std::filesystem::recursive_directory_iterator(r.root.path()))
            EXPECT_NE(e.path().extension(), ".db") << "the rows went to SQLite: " << e.path();
    }
}

// Each query runs as one statement or not as the case says, with the nested loop's bytes and
// count of records tested either way.
template <size_t N>
void expect_push_cases(engine_root& r, const push_case (&cases)[N]) {
    for (const push_case& c : cases) {
        r.write_query("q.enq", c.query);
        scoped_env loop{"TVXQUERYPUSH", "no"};
        child_result n = r.run({"-e", "q"});
        scoped_env show{"TVXQUERYPUSH", "show"};
        child_result out = r.run({"-e", "q"});
        EXPECT_EQ(out.code, 0) << c.name << ": " << out.err;
        EXPECT_EQ(out.err.find("Pushed: ") != std::string::npos, c.pushed) << c.name << ": " << out.err;
        // Pushed or not, the same bytes and the same count of records tested.
        EXPECT_EQ(out.out, n.out) << c.name;
        EXPECT_EQ(statistics_of(out.err), statistics_of(n.err)) << c.name;
        EXPECT_NE(statistics_of(out.err), "") << c.name << ": " << out.err;
    }
}

// The answers themselves (the loop's and the statement's alike, as expect_push_cases checks):
// each query's rows as -e writes them.
void expect_answers(engine_root& r, std::initializer_list<std::pair<const char*, const char*>> answers) {
    for (auto [query, out] : answers) {
        r.write_query("q.enq", query);
        EXPECT_EQ(r.run({"-e", "q"}).out, out) << query;
    }
}

TEST_P(executor_engines, RunsAsOneStatementOnlyTheFormsItHolds) {
    expect_push_cases(r, push_cases);
}

// Key ranges of a field of fixed decimals (the prices' amount, their key), on its whole units.
const push_case decimal_key_cases[] = {
    {"DecimalKeyBetween", "select n = count(*), s = sum(code) from price where amount between 0.1 and 0.295\n", true},
    {"DecimalKeyRanges", "select n = count(*), s = sum(code) from price where amount > 1 and amount <= 5.004 or amount < 0.1\n",
     true},
    {"DecimalKeyRangeAndTheRest", "select n = count(*), hi = max(code) from price where amount > 0.1 and code > 2\n", true},
    {"DecimalKeyWithinTheComparison", "select n = count(*), s = sum(code) from price where amount = 5.00000001\n", true},
    {"DecimalKeyGrouped", "select amount, n = count(*) from price where amount >= 0.1 group by amount\n", true},
};

TEST_P(executor_engines, FiltersByTheRestOfTheConditionAsTheLoop) {
    expect_push_cases(r, residual_cases);
    std::vector<query_row> prices;
    int code = 0;
    for (const char* amount : {"0.05", "0.10", "0.10", "0.29", "0.30", "1.00", "5.00", "5.01", "5.00"})
        prices.push_back({{"amount", amount}, {"code", std::to_string(++code)}});
    ASSERT_EQ(fill_query_object("price", prices), 0);
    expect_push_cases(r, decimal_key_cases);
    // The loop's answers themselves: the groups that keep a row, every combination tested.
    for (auto [query, out, statistics] :
         {std::tuple{residual_cases[0].query, "1|1|2\r\n3|2|3\r\n", "2 records extracted (from 37"},
          {residual_cases[1].query, "", "0 records extracted (from 37"},
          {residual_cases[2].query, "4|7\r\n", "1 record extracted (from 4"},
          {residual_cases[3].query, "", "0 records extracted (from 1"},
          {residual_cases[9].query, "", "0 records extracted (from 37"}}) {
        r.write_query("q.enq", query);
        child_result out_of = r.run({"-e", "q"});
        EXPECT_EQ(out_of.out, out) << query;
        EXPECT_EQ(statistics_of(out_of.err).find(statistics), 0u) << query << out_of.err;
    }
}

TEST_P(executor_engines, ComparesTextConstantsAsTheLoop) {
    std::vector<query_row> customers;
    int custno = 0;
    for (const char* name : {"Able", "Able\t", "Able \x01", "Able X", "", "  ", "Baker", "Able"})
        customers.push_back({{"custno", std::to_string(++custno)}, {"cname", name}, {"region", custno % 2 ? "AB" : "A\t"}});
    for (const char* name : {"Ablf", "Able!", "Abl~", "Abl~\t", "Abl\x7f"})
        customers.push_back({{"custno", std::to_string(++custno)}, {"cname", name}, {"region", "CD"}});
    ASSERT_EQ(fill_query_object("cust", customers), 0);
    ASSERT_EQ(fill_query_object("stock", {{{"sku", "A"}}, {{"sku", "A \x01Z"}}, {{"sku", "A  \x01"}}, {{"sku", "B"}}}), 0);
    expect_push_cases(r, text_cases);
    // The loop's answers themselves: the names equal to "Able", the region "A", the SKU "A"
    // read by the key.
    expect_answers(r, {{text_cases[0].query, "1|1\r\n2|1\r\n3|1\r\n8|1\r\n"},
                       {text_cases[5].query, "4\r\n"},
                       {text_cases[6].query, "1\r\n"},
                       {text_cases[8].query, "6\r\n"}});
}

// OPTIONAL objects: customers 4 and 6 have no order, customer 5 orders 14 (0.00) and 15
// (3.00), neither of which has a ledger entry or an item. Where none of an object's records
// passes with a combination, the executor tests that combination once more with the object's
// blank record (its fields zero or blank, a key part joined to its partner taking the
// partner's value) and keeps it where the whole condition holds there.
const push_case optional_cases[] = {
    {"OptionalEveryAggregate",
     "select cust.custno, n = count(*), d = count(distinct orders.ordno), s = sum(orders.amount),\n"
     "a = avg(orders.amount), lo = min(orders.amount), hi = max(orders.amount), k = max(orders.custno), t = sum(orders.ordno)\n"
     "from cust optional orders where cust.custno = orders.custno\ngroup by cust.custno\n",
     true},
    {"OptionalConditionTheBlankFails",
     "select cust.custno, n = count(*), s = sum(orders.amount) from cust optional orders\n"
     "where cust.custno = orders.custno and orders.amount > 5\ngroup by cust.custno\n",
     true},
    {"OptionalConditionTheBlankPasses",
     "select cust.custno, n = count(*), s = sum(orders.amount), t = sum(orders.ordno) from cust optional orders\n"
     "where cust.custno = orders.custno and orders.amount < 5\ngroup by cust.custno\n",
     true},
    {"OptionalConditionOnTheFirstObject",
     "select cust.custno, n = count(*) from cust optional orders where cust.custno = orders.custno and cust.region = \"AB\"\n"
     "group by cust.custno\n",
     true},
    {"OptionalOrOfBothObjects",
     "select cust.custno, n = count(*), hi = max(orders.ordno) from cust optional orders\n"
     "where cust.custno = orders.custno and (orders.amount > 50 or cust.region = \"CD\")\ngroup by cust.custno\n",
     true},
    {"OptionalPartnersValue",
     "select cust.custno, n = count(*), lo = min(orders.ordno) from cust optional orders\n"
     "where cust.custno = orders.custno and orders.custno > 2\ngroup by cust.custno\n",
     true},
    {"OptionalFieldsCompared",
     "select orders.ordno, n = count(*), s = sum(ledger.entno) from orders optional ledger\n"
     "where orders.ordno = ledger.ordno and ledger.entno <= orders.custno\ngroup by orders.ordno\n",
     true},
    {"OptionalFieldInAnExpression",
     "select orders.ordno, n = count(*), s = sum(ledger.entno) from orders optional ledger\n"
     "where orders.ordno = ledger.ordno and ledger.entno * 1 < 3\ngroup by orders.ordno\n",
     false},
    {"OptionalTextUnequal",
     "select orders.ordno, n = count(*), s = sum(ledger.cash) from orders optional ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp <> \"T3\"\ngroup by orders.ordno\n",
     true},
    {"OptionalTextEqual",
     "select orders.ordno, n = count(*), e = max(ledger.entno) from orders optional ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp = \"T3\"\ngroup by orders.ordno\n",
     true},
    {"OptionalGroupedByItsField",
     "select item.partno, n = count(*), s = sum(item.seq) from orders optional item\n"
     "where orders.ordno = item.ordno and item.seq > 2\ngroup by item.partno\n",
     true},
    // Conditions that the key range reads alone: the blank record passes or fails them.
    {"OptionalKeyRangeTheBlankPasses",
     "select orders.ordno, n = count(*), s = sum(ledger.entno) from orders optional ledger\n"
     "where orders.ordno = ledger.ordno and ledger.entno < 3\ngroup by orders.ordno\n",
     true},
    {"OptionalKeyBetween",
     "select orders.custno, n = count(*), hi = max(ledger.entno) from orders optional ledger\n"
     "where orders.ordno = ledger.ordno and ledger.entno between 2 and 3\ngroup by orders.custno\n",
     true},
    {"OptionalTextMinimumAndMaximum",
     "select orders.ordno, n = count(*), lo = min(ledger.grp), hi = max(ledger.grp) from orders optional ledger\n"
     "where orders.ordno = ledger.ordno and ledger.entno > 1\ngroup by orders.ordno\n",
     true},
    // Customer 1's order 11 has no entry of T2, and its blank record (entry 0) passes: its
    // empty group is the customer's least.
    {"OptionalTextExtremesBesideTheBlank",
     "select orders.custno, n = count(*), lo = min(ledger.grp), hi = max(ledger.grp) from orders optional ledger\n"
     "where orders.ordno = ledger.ordno and (ledger.grp = \"T2\" or ledger.entno = 0)\ngroup by orders.custno\n",
     true},
    {"OptionalHaving",
     "select cust.custno, n = count(*) from cust optional orders where cust.custno = orders.custno\n"
     "group by cust.custno\nhaving sum(orders.ordno) = 0\n",
     true},
    {"OptionalGroupsSorted",
     "select distinct cust.region, n = count(*), s = sum(orders.amount), lo = min(orders.amount) from cust optional orders\n"
     "where cust.custno = orders.custno\ngroup by cust.region\n",
     true},
    {"OptionalWithoutGroups",
     "select n = count(*), s = sum(orders.amount), lo = min(orders.ordno) from cust optional orders\n"
     "where cust.custno = orders.custno and orders.amount < 5\n",
     true},
    {"OptionalAlone", "select n = count(*), s = sum(custno) from optional cust where custno > 10\n", false},
    {"OptionalTwo",
     "select cust.custno, n = count(*) from cust optional orders optional note where cust.custno = orders.custno\n"
     "group by cust.custno\n",
     false},
    {"OptionalNotJoined", "select cust.custno, n = count(*) from cust optional note\ngroup by cust.custno\n", false},
};

TEST_P(executor_engines, TakesTheBlankRecordOfAnOptionalObjectAsTheLoop) {
    std::vector<query_row> customers;
    for (auto [custno, region] : {std::pair{"1", "AB"}, {"2", "CD"}, {"3", "AB"}, {"4", "EF"}, {"5", "CD"}, {"6", "AB"}})
        customers.push_back({{"custno", custno}, {"cname", "C"}, {"region", region}});
    ASSERT_EQ(fill_query_object("cust", customers), 0);
    ASSERT_EQ(fill_query_object("orders", {{{"ordno", "10"}, {"custno", "1"}, {"amount", "12.50"}},
                                           {{"ordno", "11"}, {"custno", "1"}, {"amount", "7.25"}},
                                           {{"ordno", "12"}, {"custno", "3"}, {"amount", "100"}},
                                           {{"ordno", "13"}, {"custno", "2"}, {"amount", "1"}},
                                           {{"ordno", "14"}, {"custno", "5"}, {"amount", "0"}},
                                           {{"ordno", "15"}, {"custno", "5"}, {"amount", "3"}}}),
              0);
    ASSERT_EQ(fill_query_object("note", {{{"code", "1"}}, {{"code", "2"}}}), 0);
    expect_push_cases(r, optional_cases);
}

// The largest and least of texts: the padded comparison takes trailing blanks (and a null) as
// nothing, so that "Able" and "Able " are one value, and the empty name (held as one blank)
// and a null come first. A text whose end holds bytes below the blank besides blanks keeps
// the nested loop wherever it is among the rows aggregated.
const push_case text_extreme_cases[] = {
    {"TextExtremesGrouped", "select region, n = count(*), lo = min(cname), hi = max(cname) from cust where custno < 20\ngroup by region\n",
     true},
    {"TextExtremesUngrouped", "select lo = min(cname), hi = max(cname), n = count(*) from cust where custno < 20\n", true},
    {"TextExtremesOfNoRow", "select region, lo = min(cname) from cust where custno > 30\ngroup by region\n", true},
    {"TextExtremesOfNoRowUngrouped", "select lo = min(cname), hi = max(cname) from cust where custno > 30\n", true},
    {"TextExtremesSorted", "select region, lo = min(cname) from cust where custno < 20\ngroup by region\norder by region desc\n", true},
    {"TextExtremesOfAJoin",
     "select orders.custno, lo = min(cust.cname), hi = max(cust.region) from orders cust where orders.custno = cust.custno\n"
     "group by orders.custno\n",
     true},
    // "Able" with "Able\t", "Able\t" with "Able ", "Zed   " with "Zed \x01", "Zed \x01" alone.
    {"TextEndingInAControl", "select region, lo = min(cname) from cust\ngroup by region\n", false},
    {"TextLeastEndingInAControl", "select lo = min(cname), n = count(*) from cust where custno = 21 or custno = 3\n", false},
    {"TextLargestBesideOneEndingInAControl", "select hi = max(cname) from cust where custno = 8 or custno = 22\n", false},
    {"TextLargestEndingInAControl", "select hi = max(cname) from cust where custno > 21\n", false},
};

// Runs a statement of its own on the fixture's database (values the driver would not write).
int run_statement(const std::string& sql) {
    if (open_dictionaries(nullptr, 0) != 0) return -1;
    int c = rdbms_session_open(true) == 0 ? rdbms_oneoff_cursor() : -1;
    int result = c >= 0 && ora_run(c, sql.c_str(), nullptr, 0, nullptr, 0) == 0 ? 0 : -1;
    if (c >= 0) ora_cursor_close(c, 1);
    close_dictionaries();
    return result;
}

TEST_P(executor_engines, TakesTheLargestAndLeastOfTextsAsTheLoop) {
    std::vector<query_row> customers;
    for (auto [custno, name, region] :
         {std::tuple{"1", "Able", "AB"}, {"2", "Able", "AB"}, {"3", "Able", "AB"}, {"4", "", "CD"}, {"5", "Baker", "CD"},
          {"6", "Able\x01X", "EF"}, {"7", "Able", "EF"}, {"8", "Zed", "EF"}, {"9", "Abl~", "GH"}, {"10", "Able!", "GH"},
          {"11", "Abl\x7f", "GH"}, {"21", "Able\t", "AB"}, {"22", "Zed \x01", "CD"}})
        customers.push_back({{"custno", custno}, {"cname", name}, {"region", region}});
    ASSERT_EQ(fill_query_object("cust", customers), 0);
    // Trailing blanks and a null, as another program may leave them.
    ASSERT_EQ(run_statement("update data.cust set f_2 = 'Able ' where f_1 = 3"), 0);
    ASSERT_EQ(run_statement("update data.cust set f_2 = 'Zed   ' where f_1 = 8"), 0);
    ASSERT_EQ(run_statement("update data.cust set f_2 = null where f_1 = 7"), 0);
    ASSERT_EQ(fill_orders(), 0);
    expect_push_cases(r, text_extreme_cases);
    // The loop's answers themselves.
    expect_answers(r, {{text_extreme_cases[0].query, "AB|3|Able|Able\r\nCD|2||Baker\r\nEF|3||Zed\r\nGH|3|Able!|Abl\x7f\r\n"}});
}

// Group fields whose values the database tells apart but that hold the same bytes in the
// field (trailing blanks, a null and the empty text held as one blank) make one group of the
// executor's, read in key order or sorted.
const push_case same_bytes_cases[] = {
    {"GroupOfTheKeyHeldWithBlanks", "select region, n = count(*), s = sum(custno), hi = max(custno) from cust group by region\n", true},
    {"GroupSortedHeldWithBlanks",
     "select region, n = count(*), lo = min(cname), hi = max(cname) from cust group by region\norder by region desc\n", true},
    {"GroupNotAKeyHeldWithBlanks", "select cname, n = count(*), lo = min(custno) from cust group by cname\n", true},
    {"GroupHeldWithBlanksHaving", "select cname, n = count(*) from cust group by cname\nhaving count(*) > 1\n", true},
    {"DistinctTextsHeldWithBlanks", "select n = count(distinct cname), m = count(*) from cust\n", true},
    {"GroupHeldWithBlanksDistinct", "select cname, n = count(distinct region) from cust group by cname\n", false},
};

TEST_P(executor_engines, TakesGroupsHeldWithTrailingBlanksAsOne) {
    std::vector<query_row> customers;
    for (auto [custno, name, region] : {std::tuple{"1", "Able", "AB"}, {"2", "Baker", "AB"}, {"3", "Able", "AB"}, {"4", "", "CD"},
                                        {"5", "Baker", "CD"}, {"6", "Carter", "EF"}, {"7", "", "EF"}, {"8", "Able", "GH"}})
        customers.push_back({{"custno", custno}, {"cname", name}, {"region", region}});
    ASSERT_EQ(fill_query_object("cust", customers), 0);
    for (const char* change : {"update data.cust set f_3 = 'AB ', f_2 = 'Able  ' where f_1 = 3",
                               "update data.cust set f_3 = 'EF  ', f_2 = null where f_1 = 7",
                               "update data.cust set f_2 = 'Baker ' where f_1 = 5", "update data.cust set f_2 = '' where f_1 = 4"})
        ASSERT_EQ(run_statement(change), 0) << change;
    expect_push_cases(r, same_bytes_cases);
    // The loop's answers themselves: "AB" and "AB " one group, "Able" with "Able  ", a null
    // name with the empty one.
    expect_answers(r, {{same_bytes_cases[0].query, "AB|3|6|3\r\nCD|2|9|5\r\nEF|2|13|7\r\nGH|1|8|8\r\n"},
                       {same_bytes_cases[2].query, "|2|4\r\nAble|3|1\r\nBaker|2|2\r\nCarter|1|6\r\n"},
                       {same_bytes_cases[4].query, "4|8\r\n"}});
}

// Calculated group columns and aggregate arguments: sums, differences and products of number
// fields and constants on the fields' whole units (a null as zero), a text field as it is. The
// entries of order 11 get a null amount and a text with trailing blanks; customer 4 has no order.
const push_case calculated_cases[] = {
    {"CalculatedGroupOfWholeNumbers", "select c = custno * 2, n = count(*), s = sum(amount) from orders group by c\n", true},
    {"CalculatedGroupNegative", "select k = ordno - entno * 2, n = count(*), s = sum(cash) from ledger group by k\n", true},
    {"CalculatedGroupOfDecimals", "select c = cash * 2 + 0.5, n = count(*), e = max(entno) from ledger group by c\n", true},
    {"CalculatedGroupOfDecimalsSorted",
     "select c = dcash - cash, n = count(*) from ledger where ordno <> 12 group by c\norder by c desc\n", true},
    {"CalculatedGroupOfAText", "select g = grp, n = count(*), s = sum(entno) from ledger group by g\n", true},
    {"CalculatedGroupOfAJoin",
     "select c = orders.custno + 100, n = count(*), s = sum(ledger.cash) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.entno < 20\ngroup by c\n",
     true},
    {"CalculatedGroupOfTheOptional",
     "select k = orders.custno * 3 - 1, n = count(*), s = sum(orders.amount) from cust optional orders\n"
     "where cust.custno = orders.custno\ngroup by k\n",
     true},
    {"CalculatedGroupWithHaving", "select c = entno + 1, n = count(*) from ledger group by c\nhaving count(*) > 1\n", true},
    {"CalculatedArguments",
     "select ordno, s = sum(entno * 2 - 1), a = avg(entno + ordno), n = count(*) from ledger group by ordno\n", true},
    {"CalculatedArgumentOfDecimals", "select ordno, s = sum(cash * 2 - dcash), a = avg(cash + 1) from ledger where ordno <> 12\ngroup by ordno\n",
     true},
    {"CalculatedArgumentOfTheOptional",
     "select cust.custno, n = count(*), s = sum(orders.amount * 2 + 1), t = sum(orders.ordno - 10) from cust optional orders\n"
     "where cust.custno = orders.custno\ngroup by cust.custno\n",
     true},
    {"CalculatedArgumentWithACondition",
     "select orders.custno, s = sum(ledger.entno * ledger.entno) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp <> \"T3\"\ngroup by custno\n",
     true},
    // The product's four decimals rounded to the column's two.
    {"CalculatedGroupRounded", "select c = cash * dcash, n = count(*) from ledger group by c\n", false},
    {"CalculatedArgumentProduct", "select ordno, s = sum(cash * dcash) from ledger where ordno <> 12 group by ordno\n", true},
    {"CalculatedGroupDivided", "select c = custno / 2, n = count(*) from orders group by c\n", false},
    {"CalculatedArgumentLeast", "select lo = min(entno * 2) from ledger\n", false},
    {"CalculatedTextGroupSorted", "select g = grp, n = count(*) from ledger group by g\norder by g desc\n", true},
};

TEST_P(executor_engines, TakesCalculatedGroupsAndArgumentsAsTheLoop) {
    for (const char* change : {"update data.ledger set f_13 = null where f_4 = 11 and f_12 = 1",
                               "update data.ledger set f_15 = 'T1  ' where f_4 = 11 and f_12 = 1",
                               "update data.ledger set f_15 = null where f_4 = 12 and f_12 = 2"})
        ASSERT_EQ(run_statement(change), 0) << change;
    expect_push_cases(r, calculated_cases);
    // The loop's answers themselves: a null amount as zero, the text with blanks one group.
    expect_answers(r, {{calculated_cases[0].query, "2|2|19.75\r\n4|1|1.00\r\n6|1|100.00\r\n"},
                       {calculated_cases[4].query, "|1|2\r\nT1|17|228\r\nT2|17|244\r\nT3|2|3\r\n"}});
}

// Sub-queries in the condition: EXISTS and a whole number IN a column, correlated by fields
// of the enclosing query's objects, as EXISTS or NOT EXISTS of a select. The notes hold codes 0
// and 2; entry 1 of order 11 has the text "T1  ".
const push_case subquery_cases[] = {
    {"ExistsCorrelated",
     "select orders.custno, n = count(*), s = sum(ledger.cash) from orders ledger\n"
     "where orders.ordno = ledger.ordno and exists (select note.code from note where note.code = ledger.entno)\ngroup by custno\n",
     true},
    {"NotExistsCorrelated",
     "select orders.custno, n = count(*) from orders ledger\n"
     "where orders.ordno = ledger.ordno and not exists (select note.code from note where note.code = ledger.entno)\ngroup by custno\n",
     true},
    {"ExistsBesideATextWithBlanks",
     "select ledger.grp, n = count(*) from orders ledger\n"
     "where orders.ordno = ledger.ordno and (ledger.grp = \"T1\" or exists (select note.code from note where note.code = orders.custno))\n"
     "group by grp\n",
     true},
    {"InCorrelated", "select custno, n = count(*) from orders where custno in (select seq from item where item.ordno = orders.ordno)\n"
                     "group by custno\n",
     true},
    {"NotInWithDecimals", "select custno, n = count(*) from cust where not (custno in (select custno from orders where amount > 7.25))\n"
                          "group by custno\n",
     true},
    {"InOfNoRow", "select custno, n = count(*) from cust where custno in (select custno from orders where ordno > 99)\ngroup by custno\n",
     true},
    {"NotInOfNoRow", "select region, n = count(*) from cust where not (custno in (select custno from orders where ordno > 99))\n"
                     "group by region\n",
     true},
    {"NotOfIn", "select custno, n = count(*) from cust where not (custno in (select custno from orders))\ngroup by custno\n", true},
    {"ExistsUncorrelated", "select region, n = count(*) from cust where exists (select ordno from orders where ordno = 12)\n"
                           "group by region\n",
     true},
    {"TextIn", "select custno, n = count(*) from cust where region in (select grp from ledger)\ngroup by custno\n", false},
    {"InAGroupedSubQuery", "select custno, n = count(*) from cust where custno in (select custno from orders group by custno)\n"
                           "group by custno\n",
     false},
    {"SubQueryWithATextConstant",
     "select orders.custno, n = count(*) from orders\n"
     "where exists (select cname from cust where region = \"AB\" and cust.custno = orders.custno)\ngroup by custno\n",
     true},
    // The sub-query reads the customers by their region's key.
    {"SubQueryByATextKey",
     "select orders.custno, n = count(*) from orders where exists (select cname from cust where region = \"AB\")\ngroup by custno\n",
     false},
    {"AnyOfASubQuery", "select custno, n = count(*) from cust where custno = any (select custno from orders)\ngroup by custno\n", true},
    {"SubQueryBesideAnOptional",
     "select cust.custno, n = count(*) from cust optional orders\n"
     "where cust.custno = orders.custno and exists (select note.code from note where note.code = 2)\ngroup by cust.custno\n",
     false},
};

TEST_P(executor_engines, TakesSubQueriesOfTheConditionAsTheLoop) {
    ASSERT_EQ(fill_query_object("note", {{{"code", "0"}}, {{"code", "2"}}}), 0);
    ASSERT_EQ(run_statement("update data.ledger set f_15 = 'T1  ' where f_4 = 11 and f_12 = 1"), 0);
    expect_push_cases(r, subquery_cases);
    // The loop's answers themselves: entries numbered 2, customers without an order above 7.25.
    expect_answers(r, {{subquery_cases[0].query, "1|2|-0.28\r\n2|1|0.07\r\n3|1|1000000.02\r\n"},
                       {subquery_cases[4].query, "2|1\r\n4|1\r\n"}});
}

// Whole numbers in a relation with ANY or ALL of a sub-query's rows: as EXISTS or NOT EXISTS of
// the rows that pass or fail it; with no row ALL holds and ANY does not.
const push_case quantified_cases[] = {
    {"AnyCorrelated", "select custno, n = count(*) from orders where custno < any (select seq from item where item.ordno = orders.ordno)\n"
                      "group by custno\n",
     true},
    {"AllCorrelated", "select custno, n = count(*) from orders where custno >= all (select seq from item where item.ordno = orders.ordno)\n"
                      "group by custno\n",
     true},
    {"AllOfNoRow", "select region, n = count(*) from cust where custno > all (select custno from orders where ordno > 99)\ngroup by region\n",
     true},
    {"AnyOfNoRow", "select region, n = count(*) from cust where custno = any (select custno from orders where ordno > 99)\ngroup by region\n",
     true},
    {"NotOfAll", "select custno, n = count(*) from cust where not (custno <> all (select custno from orders))\ngroup by custno\n", true},
    {"ConstantAndAny", "select custno, n = count(*) from cust where 2 <= any (select orders.custno from orders where orders.custno = cust.custno)\n"
                       "group by custno\n",
     true},
    {"AnyOfATextColumn", "select custno, n = count(*) from cust where region = any (select grp from ledger)\ngroup by custno\n", false},
    {"AllOfDecimals", "select custno, n = count(*) from cust where custno < all (select amount from orders)\ngroup by custno\n", false},
};
// With order 13's customer null: the value the executor compares is zero, in the column and in
// the value compared with it.
const push_case quantified_null_cases[] = {
    {"AllOfANullColumn", "select region, n = count(*) from cust where 1 < all (select custno from orders where ordno > 11)\ngroup by region\n",
     true},
    {"AnyOfANullColumn", "select region, n = count(*) from cust where 0 = any (select custno from orders)\ngroup by region\n", true},
    {"NullValueAndAny", "select ordno, n = count(*) from orders where custno < any (select seq from item where item.ordno = orders.ordno)\n"
                        "group by ordno\n",
     true},
};

TEST_P(executor_engines, TakesAnyAndAllOfTheConditionAsTheLoop) {
    expect_answers(r, {{quantified_cases[0].query, "1|2\r\n2|1\r\n"},
                       {quantified_cases[1].query, "3|1\r\n"},
                       {quantified_cases[2].query, "AB|2\r\nCD|1\r\nEF|1\r\n"},
                       {quantified_cases[3].query, ""},
                       {quantified_cases[4].query, "1|1\r\n2|1\r\n3|1\r\n"},
                       {quantified_cases[5].query, "2|1\r\n3|1\r\n"}});
    expect_push_cases(r, quantified_cases);
    ASSERT_EQ(run_statement("update data.orders set f_1 = null where f_4 = 13"), 0);
    expect_answers(r, {{quantified_null_cases[0].query, ""},
                       {quantified_null_cases[1].query, "AB|2\r\nCD|1\r\nEF|1\r\n"},
                       {quantified_null_cases[2].query, "10|1\r\n11|1\r\n13|1\r\n"}});
    expect_push_cases(r, quantified_null_cases);
}

// Nulls written by other SQL: order 13's customer and order 11's amount; a note of no code
// beside codes 0 and 2. The executor reads a null as zero, in a comparison, on either side of
// IN and as the partner that positions a joined key; a key read by its value finds no null.
const push_case null_cases[] = {
    {"ZeroInAColumnWithANull", "select region, n = count(*) from cust where 0 in (select custno from orders)\ngroup by region\n",
     true},
    {"ZeroNotInAColumnWithANull",
     "select region, n = count(*) from cust where not (0 in (select custno from orders))\ngroup by region\n", true},
    {"NullValueIn", "select ordno, n = count(*) from orders where custno in (select code from note)\ngroup by ordno\n", true},
    {"NullValueNotIn", "select ordno, n = count(*) from orders where not (custno in (select code from note))\ngroup by ordno\n",
     true},
    {"NullBelowAConstant", "select ordno, n = count(*) from orders where custno < 2\ngroup by ordno\n", true},
    {"NullUnequalToAConstant", "select ordno, n = count(*) from orders where 3 <> custno\ngroup by ordno\n", true},
    {"NotOfNullAbove", "select ordno, n = count(*) from orders where not (custno > 0)\ngroup by ordno\n", true},
    {"NullAboveAConstant", "select ordno, n = count(*) from orders where custno >= 1 or ordno = 12\ngroup by ordno\n", true},
    {"NullBelowAColumn", "select ordno, n = count(*) from orders where custno < ordno and ordno > 11\ngroup by ordno\n", true},
    {"NullDecimalBelow", "select n = count(*) from orders where amount < 5\n", true},
    {"NullDecimalNotBetween", "select n = count(*), s = sum(amount) from orders where not (amount between 1 and 8)\n", true},
    // The partner's null positions the note at zero: the nested loop.
    {"NullPartnerOfAJoinedKey", "select orders.ordno, n = count(*) from orders note where orders.custno = note.code\ngroup by ordno\n",
     false},
    {"NullLeastLargestAndDistinct", "select lo = min(custno), hi = max(custno), d = count(distinct custno) from orders\n", true},
    {"PartnerWithoutANull", "select cust.custno, n = count(*) from cust orders where cust.custno = orders.custno\ngroup by cust.custno\n",
     true},
    {"NullInACorrelatedSubQuery",
     "select ordno, n = count(*) from orders where exists (select note.code from note where note.code = orders.custno)\n"
     "group by ordno\n",
     true},
};

TEST_P(executor_engines, TakesANullWholeNumberAsZeroAsTheLoop) {
    ASSERT_EQ(fill_query_object("note", {{{"code", "0"}}, {{"code", "2"}}, {{"code", "5"}}}), 0);
    for (const char* change : {"update data.orders set f_1 = null where f_4 = 13", "update data.orders set f_5 = null where f_4 = 11",
                               "update data.note set f_8 = null where f_8 = 5"})
        ASSERT_EQ(run_statement(change), 0) << change;
    expect_push_cases(r, null_cases);
    // The loop's answers themselves.
    expect_answers(r, {{null_cases[0].query, "AB|2\r\nCD|1\r\nEF|1\r\n"},
                       {null_cases[1].query, ""},
                       {null_cases[2].query, "13|1\r\n"},
                       {null_cases[3].query, "10|1\r\n11|1\r\n12|1\r\n"},
                       {null_cases[4].query, "10|1\r\n11|1\r\n13|1\r\n"},
                       {null_cases[5].query, "10|1\r\n11|1\r\n13|1\r\n"},
                       {null_cases[6].query, "13|1\r\n"},
                       {null_cases[7].query, "10|1\r\n11|1\r\n12|1\r\n"},
                       {null_cases[8].query, "12|1\r\n13|1\r\n"},
                       {null_cases[9].query, "2\r\n"},
                       {null_cases[10].query, "3|112.50\r\n"},
                       {null_cases[11].query, "13|1\r\n"},
                       {null_cases[12].query, "0|3|3\r\n"},
                       {null_cases[13].query, "1|2\r\n3|1\r\n"},
                       {null_cases[14].query, "13|1\r\n"}});
}

INSTANTIATE_TEST_SUITE_P(engines, executor_engines, ::testing::Values(db_engine::sqlite, db_engine::postgres),
                         [](const auto& info) { return std::string(info.param == db_engine::sqlite ? "sqlite" : "postgres"); });

}  // namespace
