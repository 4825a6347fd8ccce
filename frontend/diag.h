// Compiler diagnostics: one line format, four levels (INFO, WARNING, ERROR, FATAL), the numbered
// syntax errors, error counting with the 40-error limit, the ".err" listing and the paging of
// the compiler window.
#pragma once

#include <cstdio>

enum diag_level : int { DIAG_INFO = 0, DIAG_WARNING = 1, DIAG_ERROR = 2, DIAG_FATAL = 3 };

// What a numbered syntax error names.
enum syntax_context : int {
    CTX_TOKEN = 1,  // the word the lexer read last
    CTX_NAME = 2,   // the name last looked up as an object or field (diag_lookup_name)
};
struct syntax_entry {
    const char* text;
    int context;
};
constexpr int SYNTAX_ENTRIES = 144;
extern const syntax_entry syntax_table[SYNTAX_ENTRIES];

constexpr int DIAG_ERROR_LIMIT = 40;  // more ERRORs end the file
constexpr int DIAG_TEXT_SIZE = 512;   // one formatted diagnostic at most
constexpr int DIAG_FIRST_ROW = 4;     // rows of the compiler window used for diagnostics
constexpr int DIAG_LAST_ROW = 22;

int syntax_error(int n);                        // ERROR; -1
int syntax_error_ctx(int n, const char* ctx);   // ERROR with the given context; -1
int syntax_warning(int n);                      // WARNING; 0
int syntax_info(int n);                         // INFO; 0
[[noreturn]] void syntax_fatal(int n);          // FATAL

int compile_error(const char* text, const char* ctx);    // counts; -1
int compile_warning(const char* text, const char* ctx);  // unless -w; 0
int compile_info(const char* text, const char* ctx);     // unless -i or -w; 0
[[noreturn]] void compile_fatal(const char* text, const char* ctx);

// Formats and outputs one diagnostic line of the level (DIAG_*).
void put_diag_line(int level, const char* text, const char* ctx);
// Formats (at most 512 bytes), passes the text to the output hook and appends it to the listing.
void put_diag(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Starts a new output line: window paging, or a newline in line mode.
void next_diag_line();
// Line mode: a line of the compiler's own on standard output (not in the listing), begun on a
// new line as every diagnostic is.
void diag_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Line mode: ends the current line of standard output, so that what a child program writes
// there (the preprocessor's messages) starts on a line of its own.
void diag_end_line();
// The trace level of -x: at 1 the query optimiser's trace lines go into the diagnostics.
extern int diag_trace_level;
// One trace line on a line of its own, when the trace level is 1.
void put_trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The output hook; the default writes to standard output (line mode).
extern void (*diag_out)(const char* text);

// The compiler window in window mode; null is line mode.
struct diag_window_ops {
    void (*open)();                         // opens the screen when it is not open yet
    void (*move)(int row);                  // moves the window's cursor to the row
    int (*cursor_row)();                    // the cursor's row after the last output
    void (*refresh)();                      // makes the window's changes visible
    int (*wait_ok)();                       // waits for OK or a key: -1 Escape
    void (*clear_rows)(int first, int last);  // clears the rows
};
extern const diag_window_ops* diag_window;
extern int diag_row;  // next diagnostic row of the window

// State of the current file, reset by diag_reset_file.
extern int diag_errors;       // ERRORs counted
extern bool diag_no_limit;    // the painters: ERRORs past the limit are counted, the file goes on
extern int diag_first_error;  // 0 none; line of the first ERROR (-1 when not positive); -1 after FATAL
// The exit status for a first-error value: 0 clean, the line of the first error when it is 1
// to 254, else 255.
int compile_exit_status(int first_error);
extern bool diag_no_warnings; // -w: no WARNING and INFO lines
extern bool diag_no_info;     // -i: no INFO lines
extern char diag_lookup_name[512];  // the name last looked up as an object or field

void diag_reset_file();
// Names the listing file of the current source (closing the previous one); it is opened for
// append by the first diagnostic. Null or empty: no listing.
void diag_set_listing(const char* path);
void diag_close_listing();
