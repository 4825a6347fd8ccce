// The catalogue result sets of the data server (tables, columns, best row identifier, indexes,
// primary and foreign keys, data types), answered from the open data dictionary as rows of fixed
// layout. One catalogue result exists at a time for the whole server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/tvxdatasrv/sql_services.h"

// One column of a catalogue result: its name, type letter ('A' text, 'N' big-endian binary
// number) and size word; the byte length and offset follow from the size words.
struct catalogue_column {
    const char* name;
    char type;
    uint16_t size_word;
    int length;
    int offset;
};

// The column table of a catalogue op (its layout fixed on first use), or null for another op.
const std::vector<catalogue_column>* catalogue_columns(int op);
// The number of entries of an op's column table (0 for another op).
int count_columns(int op);

// Dictionary names from SQL names, in place over at most 30 characters: '_' becomes '-', '^'
// becomes '%', '\' is dropped; the freed tail is filled with NUL bytes.
void odbc_name_in(char* name);

// The SQL type of a dictionary field, from its size word and type letter.
struct odbc_sql_type {
    int code;
    const char* name;
    int precision;
    int length;
};
odbc_sql_type odbc_type_of_field(uint16_t size_word, char type_letter);

// The catalogue entries of the SQL services: set-up from a request payload (the column count),
// the columns, and the next row (its length, -1 when there is none).
int catalog_setup(int op, stmt_rec& s, const char* payload, int length);
void catalog_describe(const stmt_rec& s, std::vector<odbc_column>& out);
int catalog_fetch(stmt_rec& s, unsigned char* row);
