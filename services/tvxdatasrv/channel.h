// The data server's channel to its client: one request in, replies out one at a time. The
// statement dispatcher sees only this, so that it can be driven in one process over a queue.
#pragma once

#include "services/tvxdatasrv/odbc_msg.h"

class odbc_channel {
public:
    virtual ~odbc_channel() = default;
    // Receives one request into m, with a 0 stored after its payload: 0, or -1 with errno set.
    virtual int receive(odbc_msg& m) = 0;
    // Sends the message that m holds: 0, or -1 with errno set.
    virtual int send(const odbc_msg& m) = 0;
    // True once a wait found that the client has gone away.
    virtual bool peer_gone() const { return false; }
};
