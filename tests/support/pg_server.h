// A private PostgreSQL server for tests: a cluster in a temporary folder (initdb, trusting its
// clients unless told otherwise; SQL_ASCII with the C locale, or UTF8 with C.UTF-8 as a
// distribution's default cluster has) listening on a free loopback port, run as the postgres
// system user when the tests run as root. Stopped and removed when the object goes, at exit, on
// a fatal signal, and by a watchdog process when the test program is killed.
#pragma once

#include "platform/db/db.h"

#include <ostream>
#include <string>

// How a parameterised test over both engines names its engine.
inline void PrintTo(db_engine e, std::ostream* os) { *os << (e == db_engine::sqlite ? "sqlite" : "postgres"); }

// How clients of the loopback address authenticate: "trust" (no password), or "md5" or
// "scram-sha-256" (a role's password). The superuser "postgres" always reaches the server
// through its socket without a password.
// The encoding of the cluster's databases.
enum class pg_encoding { sql_ascii, utf8 };

struct pg_server_options {
    std::string host_auth = "trust";
    pg_encoding encoding = pg_encoding::sql_ascii;
};

class pg_server {
public:
    // starts the server; throws std::runtime_error when it cannot
    explicit pg_server(const pg_server_options& options = {});
    ~pg_server();
    pg_server(const pg_server&) = delete;
    pg_server& operator=(const pg_server&) = delete;

    int port() const { return port_; }
    // Runs SQL as the superuser "postgres" in database db; true on success.
    bool sql(const std::string& statement, const std::string& db = "postgres") const;
    // Sets PGHOST and PGPORT for libpq clients of this process.
    void export_env() const;
    // What the server has written to its log so far.
    std::string log_text() const;
    void stop();

private:
    std::string dir_, bin_, admin_host_;
    int port_ = 0;
    bool running_ = false;
    int watchdog_ = -1;  // the process that cleans up if this one dies
    int watch_fd_ = -1;
};

// One trusting server of each encoding for the whole test program, started on first use (null
// when it cannot start; the reason goes to standard error).
pg_server* shared_pg_server(pg_encoding encoding = pg_encoding::sql_ascii);
// The database `name` made afresh on the shared server of the encoding (what stood under that
// name dropped), with PGHOST and PGPORT set for it; the server, or null when the server could not
// start or the database could not be made.
pg_server* fresh_pg_database(const std::string& name, pg_encoding encoding = pg_encoding::sql_ascii);
// Drops database `name` on the server (ending its sessions when force) and creates it again, with
// PGHOST and PGPORT set for the server; false when the create fails.
bool recreate_pg_database(pg_server* server, const std::string& name, bool force);
// One server per authentication method ("md5", "scram-sha-256") for the whole test program.
pg_server* password_pg_server(const std::string& host_auth);
