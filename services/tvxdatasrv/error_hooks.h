// The texts that the data server's error exits turn into the reply of the request being served,
// and the two hooks its SQL compile installs in the language front end: the diagnostic printer
// and the source reader.
#pragma once

#include <cstddef>
#include <string>

// "%s %s - I/O error %d" of the operation, the object's name (empty when none) and the error
// number; -1 stands for the global error number when that is not 0, else the system's.
void format_io_error(char* out, size_t size, const char* operation, const char* object, int status);
// "Subscripting error - %s[%d]" of the field's name and the subscript given.
void format_subscript_error(char* out, size_t size, const char* field, int given);

// The diagnostic printer: formats into pending_error without its trailing blanks and control
// characters; a text that is not empty returns to the recovery point of the request being served
// (odbc_recovery with -1). Otherwise 0.
int collect_diagnostic(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same for an already formatted diagnostic line (the front end's output hook).
void collect_diagnostic_line(const char* text);

// The lexer's source for one statement: its text once (carriage returns and line feeds as
// blanks), then nothing.
void set_query_source(const char* text, size_t length);
const char* next_query_line();


// The name of the next unnamed computed column of a select list: "Calc1", "Calc2", ... counted
// over the life of the process.
std::string next_calc_name();
