// Loading libsqlite3 and its entries (platform/db/sqlite_api.h).
#include "platform/db/sqlite_api.h"

#include <dlfcn.h>

sqlite_api sqlite_calls;

const sqlite_api* sqlite_library() {
    static const bool loaded = [] {
        void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
        bool ok = lib != nullptr;
        ok = ok && (sqlite_calls.sqlite3_bind_blob = reinterpret_cast<decltype(&::sqlite3_bind_blob)>(dlsym(lib, "sqlite3_bind_blob")));
        ok = ok && (sqlite_calls.sqlite3_bind_double = reinterpret_cast<decltype(&::sqlite3_bind_double)>(dlsym(lib, "sqlite3_bind_double")));
        ok = ok && (sqlite_calls.sqlite3_bind_int64 = reinterpret_cast<decltype(&::sqlite3_bind_int64)>(dlsym(lib, "sqlite3_bind_int64")));
        ok = ok && (sqlite_calls.sqlite3_bind_null = reinterpret_cast<decltype(&::sqlite3_bind_null)>(dlsym(lib, "sqlite3_bind_null")));
        ok = ok && (sqlite_calls.sqlite3_bind_parameter_count = reinterpret_cast<decltype(&::sqlite3_bind_parameter_count)>(dlsym(lib, "sqlite3_bind_parameter_count")));
        ok = ok && (sqlite_calls.sqlite3_bind_parameter_name = reinterpret_cast<decltype(&::sqlite3_bind_parameter_name)>(dlsym(lib, "sqlite3_bind_parameter_name")));
        ok = ok && (sqlite_calls.sqlite3_bind_text = reinterpret_cast<decltype(&::sqlite3_bind_text)>(dlsym(lib, "sqlite3_bind_text")));
        ok = ok && (sqlite_calls.sqlite3_busy_timeout = reinterpret_cast<decltype(&::sqlite3_busy_timeout)>(dlsym(lib, "sqlite3_busy_timeout")));
        ok = ok && (sqlite_calls.sqlite3_changes = reinterpret_cast<decltype(&::sqlite3_changes)>(dlsym(lib, "sqlite3_changes")));
        ok = ok && (sqlite_calls.sqlite3_clear_bindings = reinterpret_cast<decltype(&::sqlite3_clear_bindings)>(dlsym(lib, "sqlite3_clear_bindings")));
        ok = ok && (sqlite_calls.sqlite3_close_v2 = reinterpret_cast<decltype(&::sqlite3_close_v2)>(dlsym(lib, "sqlite3_close_v2")));
        ok = ok && (sqlite_calls.sqlite3_column_count = reinterpret_cast<decltype(&::sqlite3_column_count)>(dlsym(lib, "sqlite3_column_count")));
        ok = ok && (sqlite_calls.sqlite3_column_int64 = reinterpret_cast<decltype(&::sqlite3_column_int64)>(dlsym(lib, "sqlite3_column_int64")));
        ok = ok && (sqlite_calls.sqlite3_column_value = reinterpret_cast<decltype(&::sqlite3_column_value)>(dlsym(lib, "sqlite3_column_value")));
        ok = ok && (sqlite_calls.sqlite3_errmsg = reinterpret_cast<decltype(&::sqlite3_errmsg)>(dlsym(lib, "sqlite3_errmsg")));
        ok = ok && (sqlite_calls.sqlite3_exec = reinterpret_cast<decltype(&::sqlite3_exec)>(dlsym(lib, "sqlite3_exec")));
        ok = ok && (sqlite_calls.sqlite3_extended_errcode = reinterpret_cast<decltype(&::sqlite3_extended_errcode)>(dlsym(lib, "sqlite3_extended_errcode")));
        ok = ok && (sqlite_calls.sqlite3_extended_result_codes = reinterpret_cast<decltype(&::sqlite3_extended_result_codes)>(dlsym(lib, "sqlite3_extended_result_codes")));
        ok = ok && (sqlite_calls.sqlite3_finalize = reinterpret_cast<decltype(&::sqlite3_finalize)>(dlsym(lib, "sqlite3_finalize")));
        ok = ok && (sqlite_calls.sqlite3_get_autocommit = reinterpret_cast<decltype(&::sqlite3_get_autocommit)>(dlsym(lib, "sqlite3_get_autocommit")));
        ok = ok && (sqlite_calls.sqlite3_open_v2 = reinterpret_cast<decltype(&::sqlite3_open_v2)>(dlsym(lib, "sqlite3_open_v2")));
        ok = ok && (sqlite_calls.sqlite3_prepare_v2 = reinterpret_cast<decltype(&::sqlite3_prepare_v2)>(dlsym(lib, "sqlite3_prepare_v2")));
        ok = ok && (sqlite_calls.sqlite3_reset = reinterpret_cast<decltype(&::sqlite3_reset)>(dlsym(lib, "sqlite3_reset")));
        ok = ok && (sqlite_calls.sqlite3_sql = reinterpret_cast<decltype(&::sqlite3_sql)>(dlsym(lib, "sqlite3_sql")));
        ok = ok && (sqlite_calls.sqlite3_step = reinterpret_cast<decltype(&::sqlite3_step)>(dlsym(lib, "sqlite3_step")));
        ok = ok && (sqlite_calls.sqlite3_value_blob = reinterpret_cast<decltype(&::sqlite3_value_blob)>(dlsym(lib, "sqlite3_value_blob")));
        ok = ok && (sqlite_calls.sqlite3_value_bytes = reinterpret_cast<decltype(&::sqlite3_value_bytes)>(dlsym(lib, "sqlite3_value_bytes")));
        ok = ok && (sqlite_calls.sqlite3_value_double = reinterpret_cast<decltype(&::sqlite3_value_double)>(dlsym(lib, "sqlite3_value_double")));
        ok = ok && (sqlite_calls.sqlite3_value_int64 = reinterpret_cast<decltype(&::sqlite3_value_int64)>(dlsym(lib, "sqlite3_value_int64")));
        ok = ok && (sqlite_calls.sqlite3_value_type = reinterpret_cast<decltype(&::sqlite3_value_type)>(dlsym(lib, "sqlite3_value_type")));
        return ok;
    }();
    return loaded ? &sqlite_calls : nullptr;
}

