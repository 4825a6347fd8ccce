// The SQL compile of the data server in one process (the front end with the server's hooks),
// over a dictionary table t (a and b numbers, c a text, amount an array of 2, n a single
// element) and a second table u that also has a: the column names of the select list (the field
// itself, a computed column named by AS, by a plain name or as CalcN), and the diagnostics that
// end a compile.
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "compiler/sql_select.h"
#include "files/dict.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "services/tvxdatasrv/catalogue.h"
#include "services/tvxdatasrv/server.h"
#include "services/tvxdatasrv/error_hooks.h"
#include "tests/files/dict_support.h"
#include "tests/support/support.h"

namespace {

constexpr int N4 = 0x2080, A8 = 8;

class sql_compile : public ::testing::Test {
protected:
    void SetUp() override {
        dict_content d;
        d.objects = {{"t", 1, 26, "t", 'I', '4', ' ', ' '},
                     {"u", 2, 8, "u", 'I', '4', ' ', ' '},
                     {"CUST-MASTER", 3, 2 * A8, "custmaster", 'I', '4', ' ', ' '}};
        d.fields = {{"a", 1, N4, -1, 'N', 1, ""},      {"b", 2, N4, -1, 'N', 1, ""}, {"c", 3, A8, -1, 'A', 1, ""},
                    {"amount", 4, N4, -1, 'N', 2, ""}, {"n", 5, N4, -1, 'N', 1, ""}, {"k", 6, N4, -1, 'N', 1, ""},
                    {"CUST-CODE", 7, A8, -1, 'A', 1, ""}, {"CUST-NAME", 8, A8, -1, 'A', 1, ""}};
        int n4 = fld_size_bytes(N4);
        d.objects[0].recsize = 5 * n4 + A8;
        d.objects[1].recsize = 2 * n4;
        d.members = {{1, 1, 0},  {1, 2, n4}, {1, 3, 2 * n4}, {1, 4, 2 * n4 + A8}, {1, 5, 4 * n4 + A8},
                     {2, 6, 0}, {2, 1, n4}, {3, 7, 0},      {3, 8, A8}};
        d.keys = {{1, 1, 0, {{1, false}}}, {2, 1, 0, {{6, false}}}, {3, 1, 0, {{7, false}}}};
        prefix_ = dir_.str() + "/dict";
        ASSERT_EQ(d.make(prefix_), 0);
        env_ = std::make_unique<scoped_env>("TVXDICT", prefix_.c_str());
        ASSERT_EQ(open_dictionaries(nullptr, 1), 0);
    }
    void TearDown() override { close_dictionaries(); }

    // Compiles the text as a request does: the selected column names, or the error text.
    std::string compile(const std::string& text) {
        uint32_t q = 0;
        request_active = 1;
        try {
            set_query_source(text.data(), text.size());
            pending_error[0] = 0;
            bool not_select = false;
            q = compile_sql_select({next_query_line, collect_diagnostic_line, next_calc_name, odbc_name_in}, &not_select);
        } catch (const odbc_recovery&) {
            q = 0;
        } catch (const tidy_up_exit& e) {
            request_active = 0;
            return "exit: " + e.message;
        }
        request_active = 0;
        if (!q) return std::string("error: ") + pending_error;
        const unsigned char* ops = op_area();
        std::string names;
        for (uint32_t e = get_be24(ops + q + SD_FIELDS); e; e = get_be24(ops + e + SF_NEXT)) {
            if (!(get_be16(ops + e + SF_FLAGS) & 0x0001)) continue;
            uint32_t field = get_be24(ops + e + SF_FIELD);
            names += std::string(names.empty() ? "" : ",") +
                     reinterpret_cast<const char*>(ops + get_be24(ops + field + FD_NAME));
        }
        return names;
    }
    struct compile_case {
        const char* text;
        const char* result;
    };
    // Each statement compiles to the case's result: the names selected, or the error.
    void expect_compiled(const std::vector<compile_case>& cases) {
        for (const compile_case& c : cases) EXPECT_EQ(compile(c.text), c.result) << c.text;
    }

    temp_dir dir_;
    std::string prefix_;
    std::unique_ptr<scoped_env> env_;
};

int calc_number(const std::string& name) { return std::stoi(name.substr(4)); }

TEST_F(sql_compile, unnamed_expressions_are_numbered_and_aliases_name_the_columns) {
    std::string first = next_calc_name();
    int n = calc_number(first);
    EXPECT_EQ(compile("SELECT a + 1, b * 2 AS twice, c total FROM t"),
              "Calc" + std::to_string(n + 1) + ",twice,total");
    // The count goes on over the process's life.
    EXPECT_EQ(compile("(SELECT a * 3 FROM t)"), "Calc" + std::to_string(n + 2));
    // A field selected twice: the second one is a computed copy.
    EXPECT_EQ(compile("SELECT a, a FROM t"), "a,Calc" + std::to_string(n + 3));
    EXPECT_EQ(compile("SELECT c 'Quoted name', a FROM t"), "Quoted name,a");
}

// Tables and fields are named in the ODBC form of the dictionary's names ('_' for '-'), in any
// case, and a field so named takes the dictionary's own name; a FROM entry may give its table
// an alias, which the select list then qualifies by.
TEST_F(sql_compile, dictionary_names_in_any_case_and_table_aliases) {
    expect_compiled({
        {"SELECT cust_code FROM cust_master", "CUST-CODE"},
        {"SELECT CUST_CODE, Cust_Name FROM CUST_MASTER", "CUST-CODE,CUST-NAME"},
        {"SELECT m.cust_name FROM cust_master m", "CUST-NAME"},
        {"SELECT x.a, x.c FROM t AS x", "a,c"},
        {"SELECT q.c FROM t AS 'q'", "c"},
        {"SELECT t.c FROM t t", "c"},
        {"SELECT a FROM t AS 12", "error: ERROR  Object name expected - '12'"},
        {"SELECT x.c FROM t x, u x", "error: ERROR  Table name already defined - 'x'"},
        {"SELECT a FROM nosuch", "error: ERROR  Table not defined - 'nosuch'"},
        {"SELECT a FROM nosuch x", "error: ERROR  Object not defined in dictionary - 'nosuch'"},
        {"SELECT x.k FROM t x", "error: ERROR  Column not in table - 'k'"},
        {"SELECT y.a FROM t x", "error: ERROR  Referenced object not in FROM list - 'y'"},
        // Unqualified columns: in exactly one table, in more than one, in none.
        {"SELECT t.a, k FROM t, u", "a,k"},
        {"SELECT a FROM t, u", "error: ERROR  Ambiguous column - 'a'"},
        {"SELECT n FROM u", "error: ERROR  Column not in any tables selected - 'n'"},
    });
}

TEST_F(sql_compile, statements_that_do_not_compile) {
    expect_compiled({
        {"SELECT a AS 12 FROM t", "error: ERROR  Field name expected - '12'"},
        {"SELECT a, b + 1 AS a FROM t", "error: ERROR  Name already defined - 'a'"},
        // Raised while the table's fields are completed after the SELECT: it still fails the compile.
        {"SELECT b + 1 AS n FROM t", "error: ERROR  Defined field is present in Object/s - 'n'"},
    });
    // Not a SELECT: no text.
    EXPECT_EQ(compile("UPDATE t SET a = 1"), "error: ");
}

}  // namespace
