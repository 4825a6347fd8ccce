/*
 * Turns compiler messages into text lines and sends them both to an output hook and to an optional
 * listing file. The numbered syntax functions look up a table text and its context word, then go
 * through the compile functions, which count or filter by level and hand over to put_diag_line.
 * That one asks next_diag_line for a fresh line and writes through put_diag. Window paging, line
 * mode and the exit status share the state kept here, so diag_reset_file and diag_set_listing
 * belong before a source's first diagnostic.
 */
#include "foundation/memory.h"
#include "frontend/diag.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "foundation/hooks.h"
#include "foundation/paths.h"
#include "frontend/lexer.h"

namespace {

void stdout_out(const char* text) { std::fputs(text, stdout); }

std::string listing_path;
FILE* listing = nullptr;
// Allows one open attempt per listing, so a path that cannot be opened is not tried again for each
// diagnostic; diag_close_listing clears it.
bool listing_tried = false;
// Line mode: standard output's current line holds text after its last newline. Each output
// starts a new line first, so the line is taken as open until something ends it.
bool line_open = true;

void listing_put(const char* text) {
    if (!listing && !listing_tried && !listing_path.empty()) {
        listing_tried = true;
        listing = std::fopen(listing_path.c_str(), "a");  // skipped silently when it fails
    }
    if (listing) std::fputs(text, listing);
}

// The output hook, noting in line mode where the line stands.
void out(const char* text) {
    diag_out(text);
    size_t n = std::strlen(text);
    // Empty text leaves the state as it was, since it neither opens nor ends a line.
    if (!diag_window && n) line_open = text[n - 1] != '\n';
}

const char* const level_words[] = {"INFO ", "WARNING ", "ERROR ", "FATAL "};

const char* table_context(int n) {
    return syntax_table[n].context == CTX_NAME ? diag_lookup_name : lex_text;
}

// An index outside the table falls back to entry 0, so the lookups by number stay in bounds.
int checked(int n) {
    if (n < 0 || n >= SYNTAX_ENTRIES) return 0;
    return n;
}

void flush_output() {
    if (diag_window) diag_window->refresh();
    else std::fflush(stdout);
}

}  // namespace

void (*diag_out)(const char* text) = stdout_out;
const diag_window_ops* diag_window = nullptr;
int diag_row = 0;
int diag_errors = 0;
bool diag_no_limit = false;
int diag_first_error = 0;
bool diag_no_warnings = false;
bool diag_no_info = false;
char diag_lookup_name[512];

void diag_reset_file() {
    diag_errors = 0;
    diag_first_error = 0;
}

void diag_set_listing(const char* path) {
    // Closing first also clears listing_tried, which gives the new path its own attempt.
    diag_close_listing();
    listing_path = path ? path : "";
}

void diag_close_listing() {
    if (listing) std::fclose(listing);
    listing = nullptr;
    listing_tried = false;
}

void put_diag(const char* fmt, ...) {
    char text[DIAG_TEXT_SIZE];
    TVX_FORMAT_ARGS(text, fmt);
    out(text);
    listing_put(text);
}

void diag_line(const char* fmt, ...) {
    char text[DIAG_TEXT_SIZE];
    TVX_FORMAT_ARGS(text, fmt);
    if (line_open) out("\n");
    out(text);
    std::fflush(stdout);
}

void diag_end_line() {
    if (diag_window || !line_open) return;
    out("\n");
    // Buffered text must leave before a child process writes to the same output, or the two would
    // appear in the wrong order.
    std::fflush(stdout);
}

int diag_trace_level = 0;

void put_trace(const char* fmt, ...) {
    if (diag_trace_level != 1) return;
    char text[DIAG_TEXT_SIZE];
    TVX_FORMAT_ARGS(text, fmt);
    next_diag_line();
    put_diag("%s", text);
}

void next_diag_line() {
    if (!diag_window) {
        if (line_open) out("\n");
        listing_put("\n");
        return;
    }
    // Writes only to a listing that is already open; unlike line mode, the line break alone does
    // not create the file.
    if (listing) std::fputs("\n", listing);
    diag_window->open();
    int row = diag_row;
    // Past row 22 the user is asked to confirm, the rows are cleared and output resumes at row 4.
    // Escape ends the compilation only if an error has been counted.
    if (row > DIAG_LAST_ROW) {
        if (diag_window->wait_ok() == -1 && diag_errors > 0) tidy_up(-1);
        diag_window->clear_rows(DIAG_FIRST_ROW, DIAG_LAST_ROW);
        diag_window->refresh();
        row = DIAG_FIRST_ROW;
    }
    if (row < DIAG_FIRST_ROW) row = DIAG_FIRST_ROW;
    diag_row = row;
    diag_window->move(row);
}

void put_diag_line(int level, const char* text, const char* ctx) {
    int line = lex_line;
    // Compares addresses, not text: only the lexer's own buffer is affected by a pushed-back
    // token. The message then names the previous token and its line.
    if (ctx == lex_text && (lex_flags & LEX_PUSHBACK)) {
        ctx = lex_prev_text;
        line = lex_prev_line;
    }
    next_diag_line();
    char file[LEX_FILE_SIZE + 2] = "";
    if (lex_file[0]) {
        // The preprocessor's line markers give the name in double quotes; messages show it bare.
        char name[LEX_FILE_SIZE];
        const char* from = lex_file;
        size_t n = std::strlen(from);
        if (n >= 2 && from[0] == '"' && from[n - 1] == '"') {
            ++from;
            n -= 2;
        }
        std::snprintf(name, sizeof name, "%.*s", static_cast<int>(n), from);
        path_normalise(name);
        std::snprintf(file, sizeof file, "%s, ", name);
    }
    char where[32] = "";
    if (line > 0) std::snprintf(where, sizeof where, "line %d: ", line);
    // An unknown level is shown as ERROR, which also keeps the index into level_words valid.
    if (level < DIAG_INFO || level > DIAG_FATAL) level = DIAG_ERROR;
    if (ctx && *ctx) put_diag("%s%s%s %s - '%s'", file, where, level_words[level], text, ctx);
    else put_diag("%s%s%s %s", file, where, level_words[level], text);
    if (diag_window) {
        diag_window->refresh();
        // Reads the real cursor row because a long message may wrap; the next one starts below its
        // last row.
        diag_row = diag_window->cursor_row() + 1;
    } else {
        std::fflush(stdout);
    }
}

int compile_exit_status(int first_error) {
    // A status keeps 8 bits: a line from 255 on would read as success (256, 512, ...) or as
    // another line's status; it and every other failure end as 255.
    if (first_error == 0) return 0;
    if (first_error >= 1 && first_error <= 254) return first_error;
    return 255;
}

int compile_error(const char* text, const char* ctx) {
    put_diag_line(DIAG_ERROR, text, ctx);
    // Only the first error is recorded. Without a positive line it becomes -1, because 0 means
    // that there was no error.
    if (diag_first_error == 0) diag_first_error = lex_line > 0 ? lex_line : -1;
    // The count rises before the test, so 40 errors pass and the 41st aborts.
    if (++diag_errors > DIAG_ERROR_LIMIT && !diag_no_limit) {
        next_diag_line();
        put_diag("Error limit exceeded - aborting");
        flush_output();
        tidy_up(-1);
    }
    return -1;
}

int compile_warning(const char* text, const char* ctx) {
    if (!diag_no_warnings) put_diag_line(DIAG_WARNING, text, ctx);
    return 0;
}

int compile_info(const char* text, const char* ctx) {
    if (!diag_no_warnings && !diag_no_info) put_diag_line(DIAG_INFO, text, ctx);
    return 0;
}

void compile_fatal(const char* text, const char* ctx) {
    // Counted before the line is put out, so Escape at a paging stop already ends the run. The -1
    // replaces any earlier error line, making the exit status 255.
    ++diag_errors;
    diag_first_error = -1;
    put_diag_line(DIAG_FATAL, text, ctx);
    tidy_up(-1);
}

int syntax_error(int n) {
    n = checked(n);
    return compile_error(syntax_table[n].text, table_context(n));
}

int syntax_error_ctx(int n, const char* ctx) { return compile_error(syntax_table[checked(n)].text, ctx); }

int syntax_warning(int n) {
    n = checked(n);
    return compile_warning(syntax_table[n].text, table_context(n));
}

int syntax_info(int n) {
    n = checked(n);
    return compile_info(syntax_table[n].text, table_context(n));
}

void syntax_fatal(int n) {
    n = checked(n);
    compile_fatal(syntax_table[n].text, table_context(n));
}
