// The database settings of one engine for a test process and the programs it starts: the engine
// and the database name in the environment and, for PostgreSQL, the shared private server with
// the database made afresh. The settings are undone when the object goes.
#pragma once

#include <string>

#include "platform/db/db.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"

class db_site {
public:
    db_site(db_engine engine, const std::string& database)
        : engine_env_("TVXDBENGINE", engine == db_engine::postgres ? "postgres" : nullptr),
          database_env_("TVXDATABASE", ("postgres@" + database).c_str()) {
        if (engine != db_engine::postgres) return;
        server_ = shared_pg_server();
        if (!server_) return;
        server_->export_env();
        server_->sql("drop database if exists " + database + " with (force)");
        ready_ = server_->sql("create database " + database);
    }
    // Whether the engine's database can be used (SQLite always; PostgreSQL once made).
    bool ready(db_engine engine) const { return engine == db_engine::sqlite || ready_; }

private:
    scoped_env engine_env_, database_env_;
    pg_server* server_ = nullptr;
    bool ready_ = false;
};
