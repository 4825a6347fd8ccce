// The database client's message text for an error number, for the error texts of the
// foundation. Its source is installed through db_message_install (foundation/error_text.h);
// until one is installed, asking for a text ends the program with an internal error.
#pragma once

#include "foundation/error_text.h"

int db_error_message(int code, char* buf, int size);
// Whether a source is installed (a program with a database session).
bool db_message_available();
