// The database client's message text for an error number, for the error texts of the
// foundation. The file layer, which holds the database session, installs its source
// (files_init); until one is installed, asking for a text ends the program with an internal
// error.
#pragma once

// Fills buf with the text of the error number (at most size - 1 characters); returns the
// length, 0 when it has no text.
using db_message_fn = int (*)(int code, char* buf, int size);

// Installs the source (null: none).
void db_message_install(db_message_fn source);

int db_error_message(int code, char* buf, int size);
// Whether a source is installed (a program with a database session).
bool db_message_available();
