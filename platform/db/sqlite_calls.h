// The embedded engine's files call libsqlite3 through the entries loaded by sqlite_library():
// every sqlite3_ name below stands for its loaded entry.
#pragma once

#include "platform/db/sqlite_api.h"

// Every call below goes to the loaded library (nothing is called before it is there).
#define sqlite3_bind_blob sqlite_calls.sqlite3_bind_blob
// A macro's name is not expanded again inside its own replacement, so the member keeps its name:
// sqlite3_step(st) becomes sqlite_calls.sqlite3_step(st). The include above has to come first,
// because these macros would otherwise rewrite the library's own declarations and the names in the
// table.
#define sqlite3_bind_double sqlite_calls.sqlite3_bind_double
#define sqlite3_bind_int64 sqlite_calls.sqlite3_bind_int64
#define sqlite3_bind_null sqlite_calls.sqlite3_bind_null
#define sqlite3_bind_parameter_count sqlite_calls.sqlite3_bind_parameter_count
#define sqlite3_bind_parameter_name sqlite_calls.sqlite3_bind_parameter_name
#define sqlite3_bind_text sqlite_calls.sqlite3_bind_text
#define sqlite3_busy_timeout sqlite_calls.sqlite3_busy_timeout
#define sqlite3_changes sqlite_calls.sqlite3_changes
#define sqlite3_clear_bindings sqlite_calls.sqlite3_clear_bindings
#define sqlite3_close_v2 sqlite_calls.sqlite3_close_v2
#define sqlite3_column_count sqlite_calls.sqlite3_column_count
#define sqlite3_column_int64 sqlite_calls.sqlite3_column_int64
#define sqlite3_column_value sqlite_calls.sqlite3_column_value
#define sqlite3_errmsg sqlite_calls.sqlite3_errmsg
#define sqlite3_exec sqlite_calls.sqlite3_exec
#define sqlite3_extended_errcode sqlite_calls.sqlite3_extended_errcode
// With extended codes on, a result carries detail above its low byte, so the engine compares rc &
// 0xFF with SQLITE_BUSY: 517 & 0xFF is 5.
#define sqlite3_extended_result_codes sqlite_calls.sqlite3_extended_result_codes
#define sqlite3_finalize sqlite_calls.sqlite3_finalize
#define sqlite3_get_autocommit sqlite_calls.sqlite3_get_autocommit
#define sqlite3_open_v2 sqlite_calls.sqlite3_open_v2
#define sqlite3_prepare_v2 sqlite_calls.sqlite3_prepare_v2
#define sqlite3_reset sqlite_calls.sqlite3_reset
// The engine keys its idle statements by this text, which lives only until the statement is
// finalized.
#define sqlite3_sql sqlite_calls.sqlite3_sql
#define sqlite3_step sqlite_calls.sqlite3_step
// Macros match whole names, so the type sqlite3_value is left alone by this one and those below.
#define sqlite3_value_blob sqlite_calls.sqlite3_value_blob
#define sqlite3_value_bytes sqlite_calls.sqlite3_value_bytes
#define sqlite3_value_double sqlite_calls.sqlite3_value_double
#define sqlite3_value_int64 sqlite_calls.sqlite3_value_int64
#define sqlite3_value_type sqlite_calls.sqlite3_value_type
