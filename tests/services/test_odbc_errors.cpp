// The error texts of the data server's exits and the two front-end hooks of its SQL compile, in
// one process: the I/O error text and its error number, the subscript error, the diagnostic
// printer (what it keeps and when it returns to the request's recovery point) and the source
// reader.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/iserrno.h"
#include "services/tvxdatasrv/catalogue.h"
#include "services/tvxdatasrv/error_hooks.h"
#include "services/tvxdatasrv/server.h"

namespace {

TEST(odbc_errors, io_error_texts) {
    struct io_case {
        int status, global, system;
        const char* object;
        const char* text;
    };
    for (const io_case& c : std::vector<io_case>{
             {107, 0, 0, "CUST-MAIN", "GET NEXT (SELECT) CUST-MAIN - I/O error 107"},
             {-1, 111, 5, "ORDERS", "GET NEXT (SELECT) ORDERS - I/O error 111"},  // the global number
             {-1, 0, 13, "ORDERS", "GET NEXT (SELECT) ORDERS - I/O error 13"},    // else the system's
             {2, 0, 0, "", "GET NEXT (SELECT)  - I/O error 2"},                 // no object
         }) {
        iserrno = c.global;
        errno = c.system;
        char text[PENDING_ERROR_SIZE];
        format_io_error(text, sizeof text, "GET NEXT (SELECT)", c.object, c.status);
        EXPECT_EQ(std::string(text), c.text);
    }
    iserrno = 0;
    char text[PENDING_ERROR_SIZE];
    format_subscript_error(text, sizeof text, "AMOUNT", 0);
    EXPECT_EQ(std::string(text), "Subscripting error - AMOUNT[0]");
}

TEST(odbc_errors, diagnostics_become_the_pending_error) {
    request_active = 0;
    pending_error[0] = 0;
    // Outside a request the text is kept and the printer returns.
    EXPECT_EQ(collect_diagnostic("ERROR %s - %s   \t\r\n", "Ambiguous column", "name"), 0);
    EXPECT_STREQ(pending_error, "ERROR Ambiguous column - name");
    // While a request is served, a text returns to its recovery point.
    request_active = 1;
    bool recovered = false;
    try {
        collect_diagnostic_line("ERROR Field not defined - x  ");
    } catch (const odbc_recovery& r) {
        recovered = true;
        EXPECT_EQ(r.code, -1);
    }
    EXPECT_TRUE(recovered);
    EXPECT_STREQ(pending_error, "ERROR Field not defined - x");
    // An empty (or blank) diagnostic never ends the request.
    EXPECT_EQ(collect_diagnostic("%s", "  \n"), 0);
    EXPECT_STREQ(pending_error, "");
    request_active = 0;
    // Longer texts are cut to the pending error's room.
    collect_diagnostic("%s", std::string(500, 'x').c_str());
    EXPECT_EQ(std::string(pending_error).size(), size_t(PENDING_ERROR_SIZE - 1));
}

TEST(odbc_errors, the_statement_is_one_source_line) {
    std::string sql = "SELECT a,\r\n b FROM t\n";
    set_query_source(sql.data(), sql.size());
    const char* line = next_query_line();
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "SELECT a,   b FROM t ");
    EXPECT_EQ(next_query_line(), nullptr);
    EXPECT_EQ(next_query_line(), nullptr);
}

TEST(odbc_errors, sql_types_of_dictionary_fields) {
    struct type_case {
        uint16_t size_word;
        char letter;
        int code;
        const char* name;
        int precision, length;
    };
    for (const type_case& c : std::vector<type_case>{{12, 'A', 1, "CHAR", 12, 12},
                                                     {0x2080, 'N', 5, "SMALLINT", 4, 2},
                                                     {0x20C0, 'N', 4, "INTEGER", 8, 4},  // 6 digits
                                                     {0x20C2, 'N', 8, "DOUBLE", 15, 8},  // 6.2
                                                     {0x1140, 'Z', 8, "DOUBLE", 15, 8},  // 10 digits
                                                     {8320, 'D', 9, "DATE", 10, 10},
                                                     {8448, 'T', 10, "TIME", 8, 8},
                                                     {8448, 'J', 11, "TIMESTAMP", 19, 19}}) {
        odbc_sql_type t = odbc_type_of_field(c.size_word, c.letter);
        EXPECT_EQ(t.code, c.code) << c.size_word;
        EXPECT_STREQ(t.name, c.name);
        EXPECT_EQ(t.precision, c.precision);
        EXPECT_EQ(t.length, c.length);
    }
    char name[31] = "CUST_MAIN\\_X^Y";
    odbc_name_in(name);
    EXPECT_STREQ(name, "CUST-MAIN-X%Y");
    for (int i = 13; i < 31; ++i) EXPECT_EQ(name[i], 0);
}

}  // namespace
