// A fake SMTP server for a spooler test, with the mail settings of the programs it starts
// pointing at it for the object's life.
#pragma once

#include <string>

#include "tests/foundation/fake_mail.h"
#include "tests/support/support.h"

struct spooler_mail {
    fake_mail::fake_server smtp{fake_mail::smtp_talk};
    std::string port = std::to_string(smtp.port());
    scoped_env host{"TVXMAILSERVER", "127.0.0.1"};
    scoped_env port_env{"TVXMAILPORT", port.c_str()};
    scoped_env from{"TVXMAILFROM", "spooler@example.com"};
};
