// The private CUPS scheduler for a test, with CUPS_SERVER naming its socket for the test's life;
// a skip when cupsd is not installed, a failure when it is and did not start.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/cups_server.h"
#include "tests/support/support.h"

#define NEED_CUPS(server)                                                                     \
    cups_server* server = shared_cups_server();                                               \
    if (!server) {                                                                            \
        if (cupsd_program().empty()) GTEST_SKIP() << "cupsd is not installed (package cups)"; \
        FAIL() << "the private CUPS scheduler did not start (see standard error)";            \
    }                                                                                         \
    scoped_env cups_env("CUPS_SERVER", server->socket().c_str())
