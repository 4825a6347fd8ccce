/*
 * Forwards requests for database messages to the one installed function; installing again replaces
 * it, and installing null makes requests fatal again.
 */
#include "foundation/db_message.h"

#include "foundation/hooks.h"

namespace {
db_message_fn installed = nullptr;
}  // namespace

void db_message_install(db_message_fn source) { installed = source; }

int db_error_message(int code, char* buf, int size) {
    if (!installed) fatal_msg("Internal error - no database messages for error %d", code);
    return installed(code, buf, size);
}

bool db_message_available() { return installed != nullptr; }
