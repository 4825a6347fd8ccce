// What the statement dispatcher needs of the SQL compiler, the SELECT engine and the
// catalogue result sets. The program installs them; until it does, every entry fails with
// "Internal error" (a request that needs them answers a failure, never a silent success).
#pragma once

#include <string>
#include <vector>

struct stmt_rec;

// One output item of a planned SELECT.
struct sql_output_item {
    std::string name;         // the field's name
    int size_word = 0;        // the field's size word
    int element_length = 0;   // bytes of one element
    int row_offset = 0;       // the item's offset in the row
    int occurs = 1;           // occurrence count
    char type = 'A';          // type letter
    unsigned item_flags = 0;  // the item's flag word
    unsigned entry_flags = 0; // the flag word of its field entry
};

// One column of a result as Get Col Info describes it.
struct odbc_column {
    std::string name;  // as sent (at most the payload's room)
    int size_word = 0;
    int length = 0;
    int offset = 0;
    char type = 'A';
};

struct odbc_sql_services {
    // Compiles the statement's text into its query: 0, or -1 with pending_error set.
    int (*compile)(stmt_rec& s);
    // Plans the compiled query into the statement's SELECT: the row length, or -1 when no SELECT
    // was made.
    int (*plan)(stmt_rec& s);
    // The output items of the planned SELECT, in list order.
    void (*output_items)(const stmt_rec& s, std::vector<sql_output_item>& out);
    // Reads the next row: 0 with the row buffer and its length, else the error number (110 after
    // the last row).
    int (*fetch)(stmt_rec& s, const unsigned char** row, int* length);
    // Frees the SELECT and closes the objects of the query (Close).
    void (*release)(stmt_rec& s);
    // Frees the compiled query's text-independent areas: op table, object info, program area.
    void (*free_query)(stmt_rec& s);
    // Sets up the result set of catalogue op from the request payload: its column count, or -1
    // with pending_error set.
    int (*catalog_setup)(int op, stmt_rec& s, const char* payload, int length);
    // The columns of the statement's catalogue result.
    void (*catalog_columns)(const stmt_rec& s, std::vector<odbc_column>& out);
    // Builds the next catalogue row into row (at most 4096 bytes): its length, 0 or less when none.
    int (*catalog_fetch)(stmt_rec& s, unsigned char* row);
    // True when the next row of the statement's SELECT may be read before the client asks for
    // it (nothing but the reading itself happens: no row is locked).
    bool (*reads_ahead)(const stmt_rec& s);
};

extern odbc_sql_services sql_calls;
void sql_services_install(const odbc_sql_services& services);
// The entries that fail (what sql_calls holds until a program installs its own).
const odbc_sql_services& sql_services_missing();
// The data server's own entries: the SQL compiler, the SELECT engine and the catalogue.
odbc_sql_services data_server_services();
