// Loading libsqlite3 and its entries (platform/db/sqlite_api.h).
#include "platform/db/sqlite_api.h"

sqlite_api sqlite_calls;

const sqlite_api* sqlite_library() {
    static const bool loaded = dynlib_load("libsqlite3.so.0", sqlite_calls);
    return loaded ? &sqlite_calls : nullptr;
}

