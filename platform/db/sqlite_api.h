// The entries of libsqlite3 that the embedded engine calls, loaded with its first connection.
#pragma once

#include <sqlite3.h>

// libsqlite3 is loaded with the first connection to an embedded database: a program that never needs it does not load it, nor the
// libraries it needs, when it starts.
struct sqlite_api {
    decltype(&::sqlite3_bind_blob) sqlite3_bind_blob;
    decltype(&::sqlite3_bind_double) sqlite3_bind_double;
    decltype(&::sqlite3_bind_int64) sqlite3_bind_int64;
    decltype(&::sqlite3_bind_null) sqlite3_bind_null;
    decltype(&::sqlite3_bind_parameter_count) sqlite3_bind_parameter_count;
    decltype(&::sqlite3_bind_parameter_name) sqlite3_bind_parameter_name;
    decltype(&::sqlite3_bind_text) sqlite3_bind_text;
    decltype(&::sqlite3_busy_timeout) sqlite3_busy_timeout;
    decltype(&::sqlite3_changes) sqlite3_changes;
    decltype(&::sqlite3_clear_bindings) sqlite3_clear_bindings;
    decltype(&::sqlite3_close_v2) sqlite3_close_v2;
    decltype(&::sqlite3_column_count) sqlite3_column_count;
    decltype(&::sqlite3_column_int64) sqlite3_column_int64;
    decltype(&::sqlite3_column_value) sqlite3_column_value;
    decltype(&::sqlite3_errmsg) sqlite3_errmsg;
    decltype(&::sqlite3_exec) sqlite3_exec;
    decltype(&::sqlite3_extended_errcode) sqlite3_extended_errcode;
    decltype(&::sqlite3_extended_result_codes) sqlite3_extended_result_codes;
    decltype(&::sqlite3_finalize) sqlite3_finalize;
    decltype(&::sqlite3_get_autocommit) sqlite3_get_autocommit;
    decltype(&::sqlite3_open_v2) sqlite3_open_v2;
    decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2;
    decltype(&::sqlite3_reset) sqlite3_reset;
    decltype(&::sqlite3_sql) sqlite3_sql;
    decltype(&::sqlite3_step) sqlite3_step;
    decltype(&::sqlite3_value_blob) sqlite3_value_blob;
    decltype(&::sqlite3_value_bytes) sqlite3_value_bytes;
    decltype(&::sqlite3_value_double) sqlite3_value_double;
    decltype(&::sqlite3_value_int64) sqlite3_value_int64;
    decltype(&::sqlite3_value_type) sqlite3_value_type;
};

// The library's entries once loaded. Every call goes through a connection, and no connection
// is made before sqlite_library() has loaded them.
extern sqlite_api sqlite_calls;
// Loads the library on first use: its entries, or null when it cannot be loaded.
const sqlite_api* sqlite_library();
