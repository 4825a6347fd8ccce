// An empty database of its own on a test server, with the table driver's site settings pointed
// at it.
#pragma once

#include "tests/support/pg_server.h"

#include <cstdlib>
#include <string>

// Drops and creates database name on server (the drop ending its sessions when force), then sets
// TVXDBENGINE and TVXDATABASE for it; false when there is no server or the create fails.
inline bool use_fresh_pg_database(pg_server* server, const std::string& name, bool force = false) {
    if (!server || !recreate_pg_database(server, name, force)) return false;
    setenv("TVXDBENGINE", "postgres", 1);
    setenv("TVXDATABASE", ("postgres/secret@" + name).c_str(), 1);
    return true;
}
