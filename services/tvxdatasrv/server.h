// The connection state of the data server (one connection per process) and its trace file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "services/tvxdatasrv/channel.h"

// Thrown to the recovery point of the request being served (the dictionary opening of the
// connection, or a statement's compile, plan or fetch): the error's text is in pending_error.
struct odbc_recovery {
    int code;
};

constexpr int PENDING_ERROR_SIZE = 200;

extern FILE* trace_file;               // the open trace file, or null
extern int request_active;             // set while a recovery point is armed
extern int dict_open_state;            // 1 while the dictionary opens, -1 after an exit during it
extern char pending_error[PENDING_ERROR_SIZE];  // the last error text of a request
extern char connect_user[64];          // the connection's user name, lower case
extern char connect_host[30];          // the client's host name (29 characters)
extern int connect_dno;                // the dictionary number of the connection

// Writes a trace line and flushes it (nothing without a trace file).
void trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// While `into` is not null, trace lines are appended to it instead of the file (the lines of a
// row read before it was asked for wait there until that row is delivered, so that the file
// keeps the order of the requests). Null writes to the file again.
void trace_hold(std::string* into);
// Writes text that trace_hold kept, as it is.
void trace_text(const std::string& text);
// Creates "<dir>/tvxdatasrv<pid>.log" (mode 0600, truncated) as the trace file: 0, or -1.
int trace_open(const char* dir);
// Stores an error text of a request (cut to fit).
void set_pending_error(const char* text);

// The channel of the connection; the server owns it until it ends.
extern std::unique_ptr<odbc_channel> server_channel;

// The end of the process: traces the exit, closes the trace file, shows a pending error text
// (exit codes other than 0) through the message sink of a program without a display, closes
// the channel and ends the process with the code. Never waits for anybody.
[[noreturn]] void odbc_exit(int code);

// The program's main routine: start-up, handshake and connection, the statement loop.
int odbc_main(int argc, char** argv);
