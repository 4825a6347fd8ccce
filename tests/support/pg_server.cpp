/*
 * Runs private PostgreSQL servers for tests, each in a temporary folder and on a loopback port of
 * its own. The constructor creates the cluster, starts it, forks a watchdog and enters the server
 * in live. Every orderly end goes through stop(), whether from the destructor, the exit handler or
 * a fatal signal, and the watchdog covers the ends that run no code here. The shared servers are
 * made on first use and kept, and tests get separate databases on them through psql.
 */
#include "tests/support/pg_server.h"
#include "tests/support/spawn_logged.h"
#include "tests/support/support.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Runs argv (as the postgres user when root), output to log; the exit status.
int run(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> a;
    // initdb and the server refuse to run as root, hence the change of user.
    if (geteuid() == 0) a = {"runuser", "-u", "postgres", "--"};
    a.insert(a.end(), args.begin(), args.end());
    pid_t pid;
    if (spawn_logged(a, log, &pid) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program that could not be started or was ended by a signal gives -1, so callers need only
    // compare with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string bindir() {
    FILE* p = popen("pg_config --bindir 2>/dev/null", "r");
    if (!p) return "";
    char b[512] = {0};
    // No output, as when pg_config is missing, leaves the string empty, which the constructor
    // reports.
    if (!fgets(b, sizeof b, p)) b[0] = 0;
    pclose(p);
    std::string s = b;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// True when port can be bound on the loopback address now.
bool port_free(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // The socket is closed again at once, so the answer holds only for this moment; the
    // constructor's retries cover a port lost afterwards.
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// A free loopback port below the ephemeral range, where the outgoing connections of other
// tests never take it between this choice and the server's bind.
int free_port() {
    int low = 32768;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%d", &low) != 1) low = 32768;
        std::fclose(f);
    }
    // The draw runs from 10000 to low - 1, so a low start of the ephemeral range would leave few
    // ports or none: 1024 would give an upper bound of 1023.
    if (low <= 11000) low = 32768;
    // Seeded at random so that test programs running side by side are unlikely to try the same
    // ports.
    static std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> in(10000, low - 1);
    for (int tries = 0; tries < 100; ++tries) {
        int port = in(pick);
        if (port_free(port)) return port;
    }
    return 0;
}

std::vector<pg_server*> live;  // the servers running

// Ends because stop() takes its server out of live.
void stop_live() {
    while (!live.empty()) live.back()->stop();
}

void on_fatal_signal(int sig) {
    stop_live();
    // With the default action back, the raised signal ends the process as it would have without
    // the handler, and the parent sees the true cause.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

// Throws runtime_error when the server cannot be made. The destructor does not run for a
// constructor that throws, so failures after the folder exists must deal with it here.
pg_server::pg_server(const pg_server_options& options) {
    bin_ = bindir();
    if (bin_.empty()) throw std::runtime_error("pg_config not found (install libpq-dev)");
    if (!std::filesystem::exists(bin_ + "/initdb"))
        throw std::runtime_error("PostgreSQL server programs missing (install postgresql)");
    char tmpl[] = "/tmp/tvxpg.XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    // The server programs will run as postgres, which therefore has to own the folder.
    if (geteuid() == 0) {
        passwd* pw = getpwnam("postgres");
        if (!pw || chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            std::filesystem::remove_all(dir_);
            throw std::runtime_error("no postgres system user to run the server");
        }
    }
    chmod(dir_.c_str(), 0700);
    std::string log = dir_ + "/log";
    // the superuser comes through the socket; with a password method, others by their password
    bool trust = options.host_auth == "trust";
    // psql takes a host that begins with a slash as a socket folder, and the -k option below puts
    // the socket in dir_.
    admin_host_ = trust ? "127.0.0.1" : dir_;
    bool utf8 = options.encoding == pg_encoding::utf8;
    // Skipping the sync to disk here (-N) and later (fsync=off) saves time; the data need not
    // survive a crash.
    if (run({bin_ + "/initdb", "-D", dir_ + "/data", "--auth-local=trust",
             "--auth-host=" + options.host_auth, "-E", utf8 ? "UTF8" : "SQL_ASCII", "-N",
             utf8 ? "--locale=C.UTF-8" : "--locale=C", "-U", "postgres"},
            log) != 0) {
        // The folder is left in place, as the message points to the log inside it.
        std::cerr << "initdb failed, see " << log << "\n";
        throw std::runtime_error("initdb failed");
    }
    // Another process may take the port between free_port and the server's bind, so each attempt
    // draws a new one.
    for (int attempt = 0; attempt < 10 && !running_; ++attempt) {
        port_ = free_port();
        std::string opts = "-p " + std::to_string(port_) + " -k " + dir_ +
                           " -c listen_addresses=127.0.0.1 -c fsync=off";
        // With -w pg_ctl waits for the server to be ready, so running_ means that it accepts
        // connections.
        running_ = run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-o", opts, "-l",
                        dir_ + "/server.log", "-w", "start"},
                       log) == 0;
    }
    if (!running_) {
        // The logs lie in the folder, so they are printed before it is removed.
        std::cerr << read_tail(dir_ + "/server.log") << read_tail(log);
        std::filesystem::remove_all(dir_);
        throw std::runtime_error("pg_ctl start failed");
    }
    // A watchdog stops and removes the server when this process ends in any way, even killed
    // outright: it waits for the end of a pipe whose writing end only this process holds.
    int fds[2];
    // O_CLOEXEC keeps the writing end out of the programs started later, which would otherwise
    // hold the pipe open. If the pipe or the fork fails, the server runs on without a watchdog.
    if (pipe2(fds, O_CLOEXEC) == 0) {
        pid_t pid = fork();
        if (pid == 0) {
            // The child's own copy must go too, or its read would never see the end of the pipe.
            close(fds[1]);
            // the other servers' watchdogs must see their pipes end with this process
            for (auto* other : live)
                if (other->watch_fd_ >= 0) close(other->watch_fd_);
            char b;
            // Nothing is ever written, so the read returns only when the writing end is closed.
            while (read(fds[0], &b, 1) < 0 && errno == EINTR) {
            }
            run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"},
                "/dev/null");
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
            // _exit skips the exit handlers: stop_live would stop the other servers in the child's
            // copy of live.
            _exit(0);
        }
        close(fds[0]);
        if (pid > 0) {
            watchdog_ = pid;
            watch_fd_ = fds[1];
        } else {
            close(fds[1]);
        }
    }
    if (live.empty()) {
        for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP})
            signal(s, on_fatal_signal);
        // live can become empty and fill again, but the static lets the exit handler be registered
        // only once.
        static bool at_exit = (std::atexit(stop_live), true);
        (void)at_exit;
    }
    // Entered before the password settings below, so that a signal during them still stops this
    // server.
    live.push_back(this);
    // passwords are kept in the form the method reads
    if (!trust) {
        // Any method but md5 gets scram-sha-256. The setting affects passwords stored from now on,
        // and the reload makes the running server read it.
        std::string kept = options.host_auth == "md5" ? "md5" : "scram-sha-256";
        bool set = sql("alter system set password_encryption = '" + kept + "'");
        if (!set || !sql("select pg_reload_conf()")) {
            stop();
            throw std::runtime_error("cannot set the password encryption");
        }
    }
}

pg_server::~pg_server() { stop(); }

// May be called again at any time, as each step tests its state and clears it. The watchdog is
// released last: it then finds the server and folder gone, ends, and is reaped here.
void pg_server::stop() {
    if (running_) {
        running_ = false;
        run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"},
            "/dev/null");
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
    if (watch_fd_ >= 0) {
        close(watch_fd_);
        watch_fd_ = -1;
        while (waitpid(watchdog_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    for (size_t i = 0; i < live.size(); ++i)
        if (live[i] == this) live.erase(live.begin() + static_cast<long>(i));
}

bool pg_server::sql(const std::string& statement, const std::string& db) const {
    // -X keeps a personal psqlrc from changing the outcome. The statement is one argument and
    // passes through no shell, so it needs no shell quoting.
    return run({bin_ + "/psql", "-X", "-q", "-h", admin_host_, "-p", std::to_string(port_), "-U",
                "postgres", "-d", db, "-v", "ON_ERROR_STOP=1", "-c", statement},
               "/dev/null") == 0;
}

void pg_server::export_env() const {
    // libpq reads these variables, so clients of this process connect over TCP even where
    // admin_host_ is the socket folder.
    setenv("PGHOST", "127.0.0.1", 1);
    setenv("PGPORT", std::to_string(port_).c_str(), 1);
}

pg_server* shared_pg_server(pg_encoding encoding) {
    static pg_server* servers[2];
    static bool tried[2];
    int k = encoding == pg_encoding::utf8 ? 1 : 0;
    if (!tried[k]) {
        // Marked before the attempt, so a failed start is reported once and later calls return
        // null without trying again.
        tried[k] = true;
        try {
            pg_server_options o;
            o.encoding = encoding;
            servers[k] = new pg_server(o);
        } catch (const std::exception& e) {
            std::cerr << "PostgreSQL test server: " << e.what() << "\n";
        }
    }
    return servers[k];
}

pg_server* fresh_pg_database(const std::string& name, pg_encoding encoding) {
    pg_server* server = shared_pg_server(encoding);
    // Forced, so sessions left over from an earlier test do not block the drop.
    return server && recreate_pg_database(server, name, true) ? server : nullptr;
}

// server must not be null, and name goes into the SQL unquoted, so it has to be a plain
// identifier.
bool recreate_pg_database(pg_server* server, const std::string& name, bool force) {
    server->export_env();
    // The result is ignored, because a database that could not be dropped makes the create fail.
    server->sql("drop database if exists " + name + (force ? " with (force)" : ""));
    return server->sql("create database " + name);
}

pg_server* password_pg_server(const std::string& host_auth) {
    // kept to the end of the program, as the shared server is: the servers stop at exit
    static auto* servers = new std::vector<std::pair<std::string, pg_server*>>;
    for (auto& [auth, server] : *servers)
        if (auth == host_auth) return server;
    pg_server* server = nullptr;
    try {
        server = new pg_server(pg_server_options{host_auth});
    } catch (const std::exception& e) {
        std::cerr << "PostgreSQL test server (" << host_auth << "): " << e.what() << "\n";
    }
    // A null is stored as well, so a method whose server failed is not tried again.
    servers->push_back({host_auth, server});
    return server;
}

// Read it before stop(), which removes the folder and clears dir_.
std::string pg_server::log_text() const { return read_file(dir_ + "/server.log"); }
