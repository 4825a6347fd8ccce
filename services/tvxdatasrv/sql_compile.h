// The SQL compile of the data server: the text of an Execute through the language front end and
// its SELECT compiler into the compiler's operation and data areas, tables and columns taken
// from the open dictionaries by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Compiles one SELECT: the offset of its query record, or 0 with the error text in pending_error
// (empty when the text is no SELECT). A diagnostic raised while a request is served returns to
// its recovery point instead (odbc_recovery, text pending).
uint32_t compile_sql_text(const char* text, size_t length);

// The next name of an unnamed computed column: "Calc1", "Calc2", ... over the process's life.
std::string next_calc_name();
