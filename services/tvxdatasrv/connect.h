// The connection string of Connect and the set-up of the connection.
#pragma once

#include <string>

#include "services/tvxdatasrv/channel.h"

// key=value items separated by ';'; a later item of a key replaces an earlier one.
struct conn_string {
    struct item {
        bool given = false;
        std::string value;
    };
    item dsn, uid, pwd, dir, host, dno;
};
conn_string parse_connection_string(const char* text);
// The text as the trace shows it: the value of every PWD item masked.
std::string masked_connection_string(const char* text);

// The handshake (op 19) and Connect (op 1) on the channel; returns when the connection is set
// up, else ends the server through tidy_up with its exit code.
void odbc_connect(odbc_channel& channel);
