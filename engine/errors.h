// Run-time error reports: one report in an error window and appended to "error.log", with the
// user, the working directory, the trace back of the active procedures and the parameters,
// then the acknowledgement and the end through tidy_up(-1).
#pragma once

#include <cstdint>

struct program_hooks;

// Termination state shared with the exit paths.
extern int16_t report_in_progress;
extern int16_t fault_state;         // 0 none, 1 fault, -1 table lost
extern int16_t io_interrupted;
extern int16_t rollback_in_progress;
extern int16_t txn_rolled_back;
extern int16_t developer_flag;      // security level 9 or more

// Starts a report (mode 1) or only rolls back and closes (mode -1).
void log_error(int mode);
// One line of the report: indent tabs, then the text, to the window and the log.
void err_printf(int indent, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The context lines, the acknowledgement and the end.
[[noreturn]] void error_box();
void close_error_log();
// A blank line in the error window only: "error.log" gets none.
void err_window_blank();

// A whole report of one kind: the guard, log_error, the head line, the text, error_box.
[[noreturn]] void err_report(const char* head, const char* text);
[[noreturn]] void err_io_report(const char* operation, const unsigned char* obj, int status, int key_flag);
[[noreturn]] void subscript_error(uint32_t fld, long value);
[[noreturn]] void app_abort(const char* text);
// The program hooks of a program that runs operations tables: the reports above and the
// engine's ordered end; a file is freed by closing the least recently used one.
program_hooks engine_program_hooks();
// The divide-error hook: returns for users below level 9, else reports.
void zero_divide();

// The screen's rows and columns as the engine's own windows take them: one row more than the
// default window, and its width (24 x 80 before there is one).
void screen_extent(int* rows, int* cols);
