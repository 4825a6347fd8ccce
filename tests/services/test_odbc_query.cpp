// Queries through the real tvxdatasrv and the test client, on a table that the real compiler
// and engine filled (tvxrun -b), on SQLite and on a private PostgreSQL server: the columns a
// SELECT describes, its rows up to the end status, and each storage form of the row decoded
// to the values the table was filled with.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/dict.h"
#include "format/bigendian.h"
#include "foundation/install.h"
#include "foundation/value.h"
#include "tests/engine/engine_run.h"
#include "tests/files/dict_support.h"
#include "tests/services/odbc_client.h"
#include "tests/support/db_site.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

const uint16_t KEY6 = fld_number_size(FLD_BINARY, 6, 0, true);
const uint16_t AMOUNT = fld_number_size(FLD_DECIMAL, 7, 2, true);
const uint16_t COUNT5 = fld_number_size(FLD_ZONED, 5, 0, false);
const uint16_t REAL = fld_number_size(FLD_FLOAT, 6, 3, true);

// The table t: a binary key a, a base-100 amount b, a text c, a zoned count z, a float f and an
// array arr of two elements.
dict_content query_dictionary() {
    dict_content d;
    d.fields = {{"a", 1, KEY6, -1, 'N', 1, ""},   {"b", 2, AMOUNT, -1, 'P', 1, ""}, {"c", 3, 8, -1, 'A', 1, ""},
                {"z", 4, COUNT5, -1, 'Z', 1, ""}, {"f", 5, REAL, -1, 'F', 1, ""},  {"arr", 6, KEY6, -1, 'N', 2, ""}};
    int offset = 0;
    for (const dict_fld_row& f : d.fields) {
        d.members.push_back({1, f.id, offset});
        offset += fld_size_bytes(static_cast<uint16_t>(f.size_word)) * f.occurs;
    }
    d.objects = {{"t", 1, offset, "odbc_t", 'I'}, {"wide", 2, 2 * offset, "odbc_wide", 'I'}};
    d.keys = {{1, 1, 0, {{1, false}}}, {2, 1, 0, {{1, false}}}};
    // The table wide also holds a field of no elements, which the compile refuses.
    d.fields.push_back({"none", 7, KEY6, -1, 'N', 0, ""});
    d.members.push_back({2, 1, 0});
    d.members.push_back({2, 7, offset});
    return d;
}

struct fixture_row {
    double a, b;
    std::string c;
    double z, f;
};
const std::vector<fixture_row> fixture = {
    {1, 120.50, "Anvil", 42, 2.5}, {2, -3.25, "Bellows", 7, -0.125}, {3, 0, "Chisel", 0, 1000.75}};

// A column as Get Col Info describes it.
struct column {
    std::string name;
    int size = 0, length = 0, offset = 0;
    char type = 0;
};

// An install root with the table filled by the real engine, a user of the data server and its
// password, and a data server connected to it.
class odbc_query : public ::testing::TestWithParam<db_engine> {
protected:
    void SetUp() override {
        site_ = std::make_unique<db_site>(GetParam(), GetParam() == db_engine::postgres ? "tvx_odbc_pg" : "tvx_odbc_lite");
        if (!site_->ready(GetParam())) GTEST_SKIP() << "no PostgreSQL server";
        top_ = fs::path(root_.dir()).parent_path().string() + "/root";
        dict_ = make_dictionary_in(top_, query_dictionary());
        ASSERT_FALSE(HasFailure()) << "the dictionary could not be made";
        std::string name = root_.copy_program(std::string(TVX_TEST_DATA) + "/programs/odbc_fill.spl");
        std::string out;
        ASSERT_EQ(run_command("cd '" + root_.dir() + "' && env -u TVXUSRDICT -u TVXDISTDICT TVXDICT='" + dict_ +
                                  "' TALVEX='" + top_ + "' '" + top_ + "/bin/tvxcompile' -l '" + name + "'",
                              &out),
                  0)
            << out << read_file(root_.dir() + "/odbc_fill.err");
        run_result r = root_.run("odbc_fill", {});
        ASSERT_EQ(r.status, 0) << r.output << root_.error_log();
        ASSERT_EQ(trimmed_lines(read_file(root_.dir() + "/odbc_fill.txt")), std::vector<std::string>{"filled"});
        // The data server's user and password.
        {
            std::FILE* users = std::fopen((top_ + "/lib/tvxuser").c_str(), "a");
            ASSERT_TRUE(users);
            std::fputs("odbc:9:N::Odbc User::A::::\n", users);
            std::fclose(users);
        }
        std::signal(SIGPIPE, SIG_IGN);
        std::FILE* p = popen(("TALVEX='" + top_ + "' '" + TVX_BIN_DIR + "/tvxpasswd' odbc").c_str(), "w");
        ASSERT_TRUE(p);
        std::fputs("secret\n", p);
        ASSERT_EQ(pclose(p), 0);
        ASSERT_TRUE(client_.start({"TALVEX=" + top_, "TVXDICT=" + dict_, "TVXUSRDICT", "TVXDISTDICT", "NETTALVEX",
                                   "TVXDATASRV_TRACE_DIR"}));
        ASSERT_EQ(client_.connect("DSN=talvex;UID=odbc;PWD=secret;DIR=" + root_.dir()).status, 0);
        ASSERT_EQ(client_.call(OP_NEW_STATEMENT, 0).count, 1);
    }
    void TearDown() override {
        if (client_.server_pid() > 0) {
            client_.call(OP_DISCONNECT, 0);
            EXPECT_EQ(client_.exit_code(), 0) << client_.server_errors();
        }
    }

    std::vector<column> columns(int id) {
        std::vector<column> out;
        for (const odbc_reply& r : client_.call_until_closing(OP_COL_INFO, id)) {
            if (r.count == 0) break;
            const auto* p = reinterpret_cast<const unsigned char*>(r.payload.data());
            out.push_back({r.payload.substr(OCD_NAME), get_be16(p + OCD_SIZE), get_be16(p + OCD_LENGTH),
                           get_be16(p + OCD_OFFSET), char(p[OCD_TYPE])});
        }
        return out;
    }
    // Executes the statement as statement 1, which must succeed (and, where `count` is given,
    // announce that many columns); the columns it describes.
    std::vector<column> executed_columns(const std::string& sql, int count = -1) {
        odbc_reply exec = client_.call(OP_EXECUTE, 1, sql);
        EXPECT_EQ(exec.status, 0) << exec.payload;
        if (exec.status != 0) return {};
        if (count >= 0) {
            EXPECT_EQ(exec.count, count);
        }
        return columns(1);
    }
    // Every row of the statement up to the end status, which must be -1 / 110.
    std::vector<std::string> rows(int id) {
        std::vector<std::string> out;
        for (;;) {
            odbc_reply r = client_.call(OP_FETCH, id);
            if (r.status != 0) {
                EXPECT_EQ(r.status, -1);
                EXPECT_EQ(r.count, ODBC_END_OF_DATA) << r.payload;
                break;
            }
            out.push_back(r.payload);
            if (out.size() > 100) break;
        }
        return out;
    }
    static double number(const std::string& row, const column& c) {
        double d = 0;
        fld_to_double(row.data() + c.offset, uint16_t(c.size), &d);
        return d;
    }
    static std::string text(const std::string& row, const column& c) {
        std::string s = row.substr(size_t(c.offset), size_t(c.length));
        while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
        return s;
    }

    engine_root root_;
    std::unique_ptr<db_site> site_;
    std::string top_, dict_;
    odbc_client client_;
};

TEST_P(odbc_query, computed_columns_are_named_and_fetched_to_the_end) {
    std::vector<column> cols = executed_columns("SELECT a + 1, b * 2 AS twice, c total FROM t", 3);
    ASSERT_EQ(cols.size(), 3u);
    // A fresh server: the first unnamed expression is Calc1.
    EXPECT_EQ(cols[0].name, "Calc1");
    EXPECT_EQ(cols[1].name, "twice");
    EXPECT_EQ(cols[2].name, "total");
    EXPECT_EQ(cols[2].size, 8);
    EXPECT_EQ(cols[2].type, 'A');
    std::vector<std::string> got = rows(1);
    ASSERT_EQ(got.size(), fixture.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(number(got[i], cols[0]), fixture[i].a + 1);
        EXPECT_EQ(number(got[i], cols[1]), fixture[i].b * 2);
        EXPECT_EQ(text(got[i], cols[2]), fixture[i].c);
    }
    // Further fetches answer the end again.
    odbc_reply again = client_.call(OP_FETCH, 1);
    EXPECT_EQ(again.status, -1);
    EXPECT_EQ(again.count, ODBC_END_OF_DATA);
}

// Two SELECTs open at once and fetched in turn: each gets every row of its own, in order (the
// server reads a statement's next row while the client takes one).
TEST_P(odbc_query, two_statements_fetched_in_turn_each_get_every_row) {
    ASSERT_EQ(client_.call(OP_NEW_STATEMENT, 0).count, 2);
    std::vector<column> cols = executed_columns("SELECT c FROM t");
    ASSERT_EQ(cols.size(), 1u);
    ASSERT_EQ(client_.call(OP_EXECUTE, 2, "SELECT c FROM t").status, 0);
    std::vector<std::string> first, second;
    for (int turn = 0; turn < 2 * int(fixture.size()) + 2; ++turn) {
        int id = turn % 2 + 1;
        odbc_reply r = client_.call(OP_FETCH, id);
        if (r.status == 0) (id == 1 ? first : second).push_back(text(r.payload, cols[0]));
    }
    std::vector<std::string> names;
    for (const fixture_row& f : fixture) names.push_back(f.c);
    EXPECT_EQ(first, names);
    EXPECT_EQ(second, names);
}

TEST_P(odbc_query, storage_forms_decode_to_the_values_stored) {
    std::vector<column> cols = executed_columns("SELECT a, b, c, z, f FROM t");
    ASSERT_EQ(cols.size(), 5u);
    struct {
        const char* name;
        int size;
        char type;
    } want[] = {{"a", KEY6, 'N'}, {"b", AMOUNT, 'P'}, {"c", 8, 'A'}, {"z", COUNT5, 'Z'}, {"f", REAL, 'F'}};
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].name, want[i].name);
        EXPECT_EQ(cols[i].size, want[i].size) << want[i].name;
        EXPECT_EQ(cols[i].type, want[i].type) << want[i].name;
        EXPECT_EQ(cols[i].length, fld_size_bytes(uint16_t(want[i].size))) << want[i].name;
    }
    std::vector<std::string> got = rows(1);
    ASSERT_EQ(got.size(), fixture.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(number(got[i], cols[0]), fixture[i].a);
        EXPECT_EQ(number(got[i], cols[1]), fixture[i].b);
        EXPECT_EQ(text(got[i], cols[2]), fixture[i].c);
        EXPECT_EQ(number(got[i], cols[3]), fixture[i].z);
        EXPECT_EQ(number(got[i], cols[4]), fixture[i].f);
    }
}

// Columns in any order, subsets with gaps, a column again and a FOR UPDATE row (which starts
// with the record's position): each column decodes to the value stored in its field, whatever
// the fields that lie next to it in the record or in the row.
TEST_P(odbc_query, columns_in_any_order_decode_to_their_fields) {
    const char* cases[] = {
        "SELECT c, a, b FROM t",
        "SELECT b, a FROM t",
        "SELECT a, c FROM t",
        "SELECT f, z, c, b, a FROM t",
        "SELECT z, a, f FROM t WHERE b < 1000",
        "SELECT c, arr, a FROM t",
        "SELECT a, c, a AS again FROM t",
        "SELECT b, c FROM t FOR UPDATE",
    };
    for (const char* sql : cases) {
        SCOPED_TRACE(sql);
        std::vector<column> cols = executed_columns(sql);
        ASSERT_FALSE(cols.empty());
        std::vector<std::string> got = rows(1);
        ASSERT_EQ(got.size(), fixture.size());
        for (size_t i = 0; i < got.size(); ++i)
            for (const column& c : cols) {
                SCOPED_TRACE(std::to_string(i) + " " + c.name);
                const fixture_row& f = fixture[i];
                if (c.name == "c") EXPECT_EQ(text(got[i], c), f.c);
                else if (c.name == "a" || c.name == "again") EXPECT_EQ(number(got[i], c), f.a);
                else if (c.name == "b") EXPECT_EQ(number(got[i], c), f.b);
                else if (c.name == "z") EXPECT_EQ(number(got[i], c), f.z);
                else if (c.name == "f") EXPECT_EQ(number(got[i], c), f.f);
                else if (c.name == "arr#1") EXPECT_EQ(number(got[i], c), f.a * 10);
                else if (c.name == "arr#2") EXPECT_EQ(number(got[i], c), f.a * 100);
                else ADD_FAILURE() << "column " << c.name;
            }
        EXPECT_EQ(client_.call(OP_CLOSE, 1).status, 0);
    }
}

// WHERE conditions with literals and built-in functions a query may call.
TEST_P(odbc_query, conditions_and_functions) {
    struct {
        const char* text;
        std::vector<std::string> values;  // the first column of every row, as text
    } cases[] = {
        {"SELECT c FROM t WHERE c = 'Bellows'", {"Bellows"}},
        {"SELECT c FROM t WHERE a > 1 AND b < 0", {"Bellows"}},
        {"SELECT c FROM t WHERE a = 1 OR z = 0", {"Anvil", "Chisel"}},
        // concat keeps the text field's blanks, as the engine's function does.
        {"SELECT concat(c, '!') AS shout FROM t WHERE a <> 2", {"Anvil   !", "Chisel  !"}},
        {"SELECT c FROM t WHERE a = 99", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<column> cols = executed_columns(c.text);
        ASSERT_FALSE(cols.empty());
        std::vector<std::string> got;
        for (const std::string& row : rows(1)) got.push_back(text(row, cols[0]));
        EXPECT_EQ(got, c.values);
    }
}

// An array field is one column per element, named by the field and the element number.
TEST_P(odbc_query, an_array_is_a_column_per_element) {
    std::vector<column> cols = executed_columns("SELECT a, arr FROM t", 3);
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[1].name, "arr#1");
    EXPECT_EQ(cols[2].name, "arr#2");
    EXPECT_EQ(cols[2].offset, cols[1].offset + fld_size_bytes(KEY6));
    std::vector<std::string> got = rows(1);
    ASSERT_EQ(got.size(), fixture.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(number(got[i], cols[1]), fixture[i].a * 10);
        EXPECT_EQ(number(got[i], cols[2]), fixture[i].a * 100);
    }
}

// Errors while rows are fetched end that Fetch with their text; the server goes on with the next
// request.
TEST_P(odbc_query, errors_while_fetching_answer_their_text) {
    struct {
        const char* text;
        size_t rows;  // fetched before the error
        const char* error;
    } cases[] = {
        {"SELECT a FROM t WHERE arr[a] >= 0", 2, "Subscripting error - arr[3]"},
        {"SELECT a, exit_status() FROM t", 0, "Function unknown - code = 26"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        odbc_reply exec = client_.call(OP_EXECUTE, 1, c.text);
        ASSERT_EQ(exec.status, 0) << exec.payload;
        size_t n = 0;
        odbc_reply r;
        while ((r = client_.call(OP_FETCH, 1)).status == 0 && n < 10) ++n;
        EXPECT_EQ(n, c.rows);
        EXPECT_EQ(r.status, -1);
        EXPECT_EQ(r.payload, c.error);
        EXPECT_EQ(client_.call(OP_CLOSE, 1).status, 0);
    }
    odbc_reply exec = client_.call(OP_EXECUTE, 1, "SELECT c FROM t");
    ASSERT_EQ(exec.status, 0) << exec.payload;
    EXPECT_EQ(rows(1).size(), fixture.size());
}

// A field the compile refuses while it completes the table (box and exit in the compiler): the
// Execute answers with its text, and the server goes on.
TEST_P(odbc_query, a_field_the_compile_refuses_fails_the_execute_with_its_text) {
    odbc_reply exec = client_.call(OP_EXECUTE, 1, "SELECT none FROM wide");
    EXPECT_EQ(exec.status, -1);
    EXPECT_EQ(exec.payload, "Storage size too great for field 'none'");
    exec = client_.call(OP_EXECUTE, 1, "SELECT c FROM t");
    ASSERT_EQ(exec.status, 0) << exec.payload;
    EXPECT_EQ(rows(1).size(), fixture.size());
}

// A table that has gone from the database: reading it is the record engine's I/O error, which
// the reply gives with the operation, the table's name and the error number (the count too).
TEST_P(odbc_query, an_io_error_names_the_table) {
    if (GetParam() != db_engine::sqlite) GTEST_SKIP() << "the table is dropped through SQLite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((top_ + "/data/tvx_odbc_lite.db").c_str(), &db), SQLITE_OK);
    std::vector<std::string> tables;
    sqlite3_exec(
        db, "select name from sqlite_master where type = 'table'",
        [](void* out, int, char** v, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(v[0]);
            return 0;
        },
        &tables, nullptr);
    std::string dropped;
    for (auto& t : tables)
        if (t.find("odbc_t") != std::string::npos) dropped = t;
    ASSERT_FALSE(dropped.empty());
    ASSERT_EQ(sqlite3_exec(db, ("drop table \"" + dropped + "\"").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The table is opened by the first Fetch.
    odbc_reply exec = client_.call(OP_EXECUTE, 1, "SELECT a, c FROM t");
    ASSERT_EQ(exec.status, 0) << exec.payload;
    odbc_reply r = client_.call(OP_FETCH, 1);
    EXPECT_EQ(r.status, -1);
    EXPECT_GT(r.count, 0);
    EXPECT_EQ(r.payload, "OPEN (SELECT) t - I/O error " + std::to_string(r.count));
    // The server goes on.
    EXPECT_EQ(client_.call(OP_CLOSE, 1).status, 0);
    EXPECT_EQ(client_.call(OP_TABLES, 1, ",,%,").status, 0);
}

INSTANTIATE_TEST_SUITE_P(engines, odbc_query, ::testing::Values(db_engine::sqlite, db_engine::postgres));

}  // namespace
