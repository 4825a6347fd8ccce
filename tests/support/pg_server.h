// A private PostgreSQL server for tests: a cluster in a temporary folder (initdb -A trust,
// SQL_ASCII, C locale) listening on a free loopback port, run as the postgres system user when
// the tests run as root. Stopped and removed when the object goes, and at exit or on a fatal
// signal of the test program.
#pragma once

#include <string>

class pg_server {
public:
    pg_server();  // starts the server; throws std::runtime_error when it cannot
    ~pg_server();
    pg_server(const pg_server&) = delete;
    pg_server& operator=(const pg_server&) = delete;

    int port() const { return port_; }
    // Runs SQL as the superuser "postgres" in database db; true on success.
    bool sql(const std::string& statement, const std::string& db = "postgres") const;
    // Sets PGHOST and PGPORT for libpq clients of this process.
    void export_env() const;
    void stop();

private:
    std::string dir_, bin_;
    int port_ = 0;
    bool running_ = false;
};

// One server for the whole test program, started on first use (null when it cannot start;
// the reason goes to standard error).
pg_server* shared_pg_server();
