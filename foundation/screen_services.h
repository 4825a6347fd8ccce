// The screen library's operations as the foundation's own code calls them (installed through
// screen_services_install, foundation/init.h).
#pragma once

#include "foundation/init.h"

// The operations in force.
extern screen_services screen_calls;

// Formats the message (into 2048 bytes; longer texts are cut) and shows it through msg_show.
int fnd_msg_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
