// SQL texts of the relational driver: the statement buffer, table, column and index names,
// and the text of every statement it sends. Values never enter the texts: they travel in the
// numbered placeholders ":1", ":2", ... bound by the database session.
#pragma once

#include "files/ora_bind.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- statement buffer ----
// One process-wide buffer. A failed allocation drops it (length -1): every append fails until
// the next statement starts, and a statement built in it is never sent.

void sql_start();                  // a new statement: length 0
// Length 0 with every byte of the buffer cleared: nothing of a statement that carried a
// password stays in memory or in what the debugger shows of the buffer.
void sql_wipe();
int sql_append(const char* text);  // 0, or -1 when the buffer could not grow
int sql_length();                  // -1 after a failed append
int sql_capacity();
const char* sql_text();            // the statement ("" after a failed append)
void sql_cut(int length);          // back to an earlier length
// Parses the statement on the cursor and executes it once: 0, or -1 with iserrno (ENOMEM
// when the statement is incomplete: nothing is sent).
int sql_execute(int cursor);
// Lets tests make the next growth of the buffer fail.
extern bool sql_fail_next_growth;

// ---- names ----

// The table name of a file path: [prefix:]schema.table, lower case (static buffer).
const char* sql_table_name(const char* path);
void sql_forget_cwd_schema();  // reads the working directory again next time (tests)

// What names a column: the field's own column name (or null), its dictionary field number
// (0 when none), its position among the object's members (from 1) and its occurrences.
struct sql_field_ref {
    const char* column = nullptr;
    int field_number = 0;
    int position = 0;
    int occurs = 1;
};
// The column of one occurrence (from 1; 0 for the desc$ column of a repeated field). A column
// name of the field's own keeps letters, digits, '_', '$' and '#' only ('-' becomes '_'); one
// with none of them counts as none.
const char* sql_column_name(const sql_field_ref& field, int occurrence);

const char* sql_placeholder(int n);  // ":n" (static buffer)

// Index name of the k-th index created (from 1): the table name's first 39 characters and
// 'A' - 1 + k.
std::string sql_index_name(const char* table, int k);
// Index named in a scan's hint: the first 39 characters of the table name after its first
// '.', and 'a' - 1 + key number.
std::string sql_hint_index_name(const char* table, int key_no);

// ---- statements ----

// A column of a table: its name, size word and type letter.
struct sql_column {
    std::string name;
    uint16_t size = 0;
    uint16_t type = 'A';
};
struct sql_key_part {
    std::string column;
    bool descending = false;
};
struct sql_key {
    int number = 0;  // key number from 1
    bool unique = false;
    std::vector<sql_key_part> parts;
};
// The shape of a table as the statements need it.
struct sql_table {
    std::string name;                    // sql_table_name of the file
    std::vector<sql_column> columns;     // every field occurrence in record order
    std::vector<sql_column> desc_cols;   // the descending-key columns (field's column name)
    bool all_columns = false;            // the object's flags select "tbl_alias.*"
    bool has_rowid = true;
};
// What a scan binds: parts bound from the first, exact (every bound part by equality),
// backward, strict (before / after).
struct sql_scan {
    int bound = 0;
    bool exact = false;
    bool backward = false;
    bool strict = false;
};

// Each builder starts a new statement; 0, or -1 when the buffer could not hold it.
// "select " hint, column list, row id, " from " table " tbl_alias" (no condition).
int sql_select_hints(const sql_table& t, const sql_key* key, bool backward);
// Appends the condition and order of a scan over key.
int sql_where(const sql_key& key, const sql_scan& scan);
int sql_select_rowid(const sql_table& t, bool lock);
int sql_insert(const sql_table& t);
int sql_update(const sql_table& t);
int sql_delete_row(const sql_table& t);
int sql_lock_table(const sql_table& t);
int sql_drop_table(const sql_table& t);
int sql_empty_table(const sql_table& t);
int sql_add_desc_columns(const sql_table& t);
// clause: the index's storage clause, used unless without_storage.
int sql_create_index(const sql_table& t, const sql_key& key, int k, const std::string& clause,
                     bool without_storage);

// The create-table statement, split into a create and add-columns statements where it would
// pass the 4096-character limit; the storage clause (empty: none) only on the first. Empty
// when the buffer could not hold a statement.
std::vector<std::string> sql_create_table_texts(const sql_table& t, const std::string& clause);
// Creates the table with those statements on the cursor; when an add-columns statement
// fails the table is dropped. 0, or -1 with iserrno of the failing statement.
int sql_create_table(int cursor, const sql_table& t, const std::string& clause);

// Fills key bind descriptor index of binds (capacity entries) with the part's type and size,
// pointing at key_values + offset. An index at or beyond the capacity ends the program.
void sql_key_bind(ora_bind_desc* binds, int capacity, int index, int16_t type, int16_t size,
                  unsigned char* key_values, int offset, int16_t* indicator);
