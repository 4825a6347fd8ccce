// What both formatters do around their own compile and run: the options and the output names
// of the command line, the extraction file and its records (sorted or not), the output they open
// and close, the signals that end a run, and the end that tidy_up does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "reports/rpt_ctx.h"
#include "tools/fmtcommon/fmt_output.h"
#include "tools/fmtcommon/html_out.h"

struct extract_column;
struct msg_entry;
struct scr_window;

// A sort key: a field of the record, in the order of the sort.
struct fmt_sort_key {
    int offset = 0;
    int element_length = 0;
    uint16_t size = 0;       // the field's size word (numbers compare as numbers)
    bool descending = false;
};

struct fmt_session {
    std::string program;
    bool batch = false, check_only = false;
    int html_mode = FHTML_NONE;
    std::string listing_name;  // -f
    std::string source_path, extract_path, spool_name, format_path, err_path, title;
    int status = 0;            // 0, or the first error's line (-1 when not known)
    int signal_message = 0;    // the message of the line a signal ends the run with
    // The extraction file.
    int fd = -1;
    long first_offset = 0;
    int record_count = 0;      // from the header, 0 = unknown
    int record_length = 0;
    long next_record = 0;      // the record number the next read takes unsorted
    std::vector<fmt_sort_key> sort;
    xml_report rep;
    html_out html;
    bool output_open = false, source_open = false, sorting = false, screen_open = false, tidying = false;
    scr_window* window = nullptr;  // the screen window made for a wide output
};

// Reads the options ([-b] [-c] [-h|-H] [-f listing]) from argv[1] on, sets up the HTML page of
// -h (with pre_line_width) or -H, the install root, batch mode and the user, and the default
// HTML format file; returns the index of the first word after the options. A -f without its
// name ends in `usage`.
int fmt_options(fmt_session& s, int argc, char** argv, int pre_line_width, void (*usage)());

// The three usage lines of a formatter: "<usage message>: <program> <form>" for each form of
// its command line.
std::vector<std::string> fmt_usage_lines(int usage_message, const std::string& program, const char* const* forms);
// The usage lines on standard output, then the end with -1.
[[noreturn]] void fmt_usage(const std::vector<std::string>& lines);

// Ends the run on SIGTERM and SIGINT with the line "*** <signal_message> <signal> ***".
void fmt_catch_signals(fmt_session& s);

// The error listing: the -f name, else the source's, with ".err".
void fmt_set_err_path(fmt_session& s);

// The optional words after the source and the extraction file: the output file (the HTML page
// or the spool file) and, for an HTML page only, the format file (else `usage`).
void fmt_output_words(fmt_session& s, char** words, int count, void (*usage)());

// The title: the prefix and the name of `path` without its folder and trailing double quotes.
std::string fmt_title(const char* prefix, const std::string& path);

// What was wrong with an extraction file, for the formatter's own message.
enum fmt_extract_fault {
    FXF_CANT_OPEN,
    FXF_SHORT_HEADER,
    FXF_MAGIC,
    FXF_TOO_MANY_FIELDS,
    FXF_NO_FIELDS,
    FXF_RECORD_LENGTH,
    FXF_OTHER,
};
struct fmt_extract_problem {
    fmt_extract_fault fault = FXF_OTHER;
    int record_length = 0;  // the header's word
};

// Opens the extraction file with records up to max_length: each column description goes to
// `column`, the session keeps the descriptor, the record length and count and where the
// records start. False with what was wrong.
bool fmt_open_extract(fmt_session& s, int max_length, const std::function<void(const extract_column&)>& column,
                      fmt_extract_problem* problem);

// The record by number (from 0, past the descriptors) into buf: its length, 0 at the end (an
// end inside a record ends the data), below 0 on a read error.
int fmt_read_record_at(const fmt_session& s, long rec, unsigned char* buf);
// The next record, from the sort when one runs.
int fmt_next_record(fmt_session& s, unsigned char* buf);

// The sort over the session's keys: the key of a record, and the comparison of two.
int fmt_sort_key_of(const fmt_session& s, const unsigned char* record, char* key);
int fmt_sort_compare(const fmt_session& s, const char* a, const char* b);
// Sorts the records by the session's keys through fetch, when there are keys.
void fmt_sort_start(fmt_session& s, int (*fetch)(int rec, char* key), int (*compare)(const char* a, const char* b));

// Opens the HTML page titled `title`; a page that cannot be made ends the program with
// cant_create.
void fmt_open_html(fmt_session& s, const char* title, int cant_create);
// Opens the report output of the given width (set with its other fields by the caller): a
// screen window without a spool name, else the spool file. A failure ends the program with
// no_window (on the screen) or cant_create (the spool file).
void fmt_open_spool(fmt_session& s, int width, const char* title, int no_window, int cant_create);
// What the run writes to (the output opened) and reads its records through.
fmt_run_io fmt_run_io_of(fmt_session& s, int (*next_record)(unsigned char* buf));
// Ends the output after the run: the sort, the page or the spool, and the window made.
void fmt_close_output(fmt_session& s);

// The program's hooks: the end closes what the session has open, waits for the reader's
// acknowledgement after a failure on the screen, and ends with the code's low 8 bits.
void fmt_install_program_hooks(fmt_session& s);
// What that end closes, without ending.
void fmt_cleanup(fmt_session& s);

// A formatter's main: the files layer, the program's message table, the key script of the
// tests (a bad one ends with status 1), then the program.
int fmt_program_main(int argc, char** argv, msg_entry* table, int count,
                     void (*program_main)(int argc, char** argv));
