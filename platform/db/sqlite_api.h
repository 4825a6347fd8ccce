// The entries of libsqlite3 that the embedded engine calls, loaded with its first connection.
#pragma once

#include <sqlite3.h>

#include "platform/dynlib/dynlib.h"

// libsqlite3 is loaded with the first connection to an embedded database: a program that never needs it does not load it, nor the
// libraries it needs, when it starts.
#define SQLITE_ENTRIES(X)                                                                        \
    X(sqlite3_bind_blob) X(sqlite3_bind_double) X(sqlite3_bind_int64) X(sqlite3_bind_null)       \
    X(sqlite3_bind_parameter_count) X(sqlite3_bind_parameter_name) X(sqlite3_bind_text)          \
    X(sqlite3_busy_timeout) X(sqlite3_changes) X(sqlite3_clear_bindings) X(sqlite3_close_v2)     \
    X(sqlite3_column_count) X(sqlite3_column_int64) X(sqlite3_column_value) X(sqlite3_errmsg)    \
    X(sqlite3_exec) X(sqlite3_extended_errcode) X(sqlite3_extended_result_codes)                 \
    X(sqlite3_finalize) X(sqlite3_get_autocommit) X(sqlite3_open_v2) X(sqlite3_prepare_v2)       \
    X(sqlite3_reset) X(sqlite3_sql) X(sqlite3_step) X(sqlite3_value_blob) X(sqlite3_value_bytes) \
    X(sqlite3_value_double) X(sqlite3_value_int64) X(sqlite3_value_type)
DYNLIB_TABLE(sqlite_api, SQLITE_ENTRIES);

// The library's entries once loaded. Every call goes through a connection, and no connection
// is made before sqlite_library() has loaded them.
extern sqlite_api sqlite_calls;
// Loads the library on first use: its entries, or null when it cannot be loaded.
const sqlite_api* sqlite_library();
