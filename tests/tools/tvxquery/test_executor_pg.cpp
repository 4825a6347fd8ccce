// The executor's text lines are the same bytes on both database engines: every query of the
// table runs on SQLite and on a private PostgreSQL server against the same fixture rows.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/pg_server.h"
#include "tests/tools/tvxquery/query_dict.h"

namespace {

struct engine_case {
    const char* name;
    const char* option;
    const char* query;
    const char* out;
};

const engine_case engine_cases[] = {
    {"Bars", "-e", "select cname custno from cust order by custno\n",
     "Able|1\r\nBaker \"B\"|2\r\nCarter|3\r\nDane|4\r\n"},
    {"CommasQuoteDoubling", "-l", "select cname custno from cust order by custno\n",
     "\"Able\",1\r\n\"Baker \"\"B\"\"\",2\r\n\"Carter\",3\r\n\"Dane\",4\r\n"},
    {"JoinByKey", "-l",
     "select cust.cname orders.ordno orders.amount from cust orders\n"
     "where cust.custno = orders.custno\norder by ordno\n",
     "\"Able\",10,12.50\r\n\"Able\",11,7.25\r\n\"Carter\",12,100.00\r\n\"Baker \"\"B\"\"\",13,1.00\r\n"},
    {"TwoRanges", "-e", "select custno from cust where custno between 1 and 1 or custno between 3 and 4\n",
     "1\r\n3\r\n4\r\n"},
    {"TextKeyRange", "-e", "select region custno from cust where region between \"AB\" and \"CD\" order by custno\n",
     "AB|1\r\nCD|2\r\nAB|3\r\n"},
    {"OptionalJoin", "-e",
     "select cust.custno orders.ordno from cust optional orders\n"
     "where cust.custno = orders.custno and cust.custno > 1\norder by custno\n",
     "2|13\r\n3|12\r\n4|0\r\n"},
    {"GroupHaving", "-e",
     "select region, tot = sum(amount) from cust orders where cust.custno = orders.custno\n"
     "group by region having sum(amount) > 10\n",
     "AB|119.75\r\n"},
    {"Subquery", "-e", "select custno from cust where custno in (select custno from orders where amount > 5)\n",
     "1\r\n3\r\n"},
};

class executor_engines : public ::testing::TestWithParam<db_engine> {};

// One engine's install root: the PostgreSQL one names a fresh database on the private server.
struct engine_root : query_runner {
    using query_runner::run;
    using query_runner::write_query;
    using query_runner::root;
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
        SetUp();
        return fill_customers() == 0 && fill_orders() == 0;
    }
    ~engine_root() override { TearDown(); }
};

TEST_P(executor_engines, WritesTheSameBytes) {
    engine_root r;
    if (!r.start(GetParam())) {
        if (GetParam() == db_engine::postgres && !shared_pg_server()) GTEST_SKIP() << "no PostgreSQL server";
        FAIL() << "fixture rows not written";
    }
    for (const engine_case& c : engine_cases) {
        r.write_query("q.enq", c.query);
        child_result out = r.run({c.option, "q"});
        EXPECT_EQ(out.code, 0) << c.name << ": " << out.err;
        EXPECT_EQ(out.out, c.out) << c.name << ": " << out.err;
    }
    if (GetParam() == db_engine::postgres) {
        for (auto& e : std::filesystem::recursive_directory_iterator(r.root.path()))
            EXPECT_NE(e.path().extension(), ".db") << "the rows went to SQLite: " << e.path();
    }
}

INSTANTIATE_TEST_SUITE_P(engines, executor_engines, ::testing::Values(db_engine::sqlite, db_engine::postgres),
                         [](const auto& info) { return std::string(info.param == db_engine::sqlite ? "sqlite" : "postgres"); });

}  // namespace
