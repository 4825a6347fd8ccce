// The database client's message text for an error number (at most size - 1 characters);
// returns the length, 0 when it has no text.
#pragma once

int db_error_message(int code, char* buf, int size);
