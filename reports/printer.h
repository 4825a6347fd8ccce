// Printing a report straight to a printer: the printer entry of "lib/printers", its printer
// type of "lib/printcap", the stationery check of "lib/formtype", the output (a device guarded
// by a lock file, a temporary file for a spooler command, or a raw job on the system's print
// queue) and the output stream that turns encoded report chunks into printer bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fd/unique_fd.h"
#include "reports/print_attr.h"

struct printq_job;

struct printer_entry {
    // Printer-type escapes.
    char *is1, *rs1, *form_esc, *ff, *lf, *sgr, *sgr0, *acs, *und, *und0, *bold, *bold0, *dim, *dim0, *italic,
        *italic0, *altchar, *altchar0, *sub, *sub0, *super, *super0;
    char* font[16];
    char *pitch, *point, *home;
    int16_t type_sheet_feed;
    // Printers-file values.
    char *type, *form, *sysname, *dev, *lock, *lpr, *list, *kill;
    int16_t security;
    int16_t skip_pages;
    int16_t page_limit;
    int16_t no_ff, leave, no_format, def_length, no_form_type, sheet_feed;
    char* xmlspool;
    int16_t tvxclient;
    // Output-stream state.
    uint16_t attr;
    int16_t repeat;     // -1: none pending
    uint8_t code4_byte;
    bool next_font, next_attr, next_literal, next_code4;
    int16_t line_count;
    int16_t page_length;
    unsigned char* buf;
    int buf_used;
    int buf_size;
    bool buf_owned;
    uint16_t applied;
    bool lock_created;  // this job created the lock file
    char path[260];     // the device or the spooler's print file; empty for a queue job
    unique_fd form_fd;  // the form file, while it is being copied out
    unique_fd fd;       // the device or print file
    printq_job* queue;  // the raw job on the print queue "sysname" (null when none)
};

// The current printer record (null before the first set-up).
extern printer_entry* printer_current;
// The bytes the eleven line-drawing codes print, in the order l k m j w v t u n x q.
extern char line_drawing[11];
// Waits between tests of a busy printer's lock file (seconds); tests replace it.
extern void (*printer_wait)(int seconds);

int printer_setup(const char* name, int page_length, int page_width, unsigned char* buffer, int buffer_size,
                  int skip_pages, int page_limit, const char* form_type, const char* type_override,
                  const char* form_override);
int printer_open(const char* name);
// Makes the set-up record current and empty; a saved copy that was current has its descriptor
// closed first (its queue job stays open).
printer_entry* printer_reset_current();
int printcap_path(const char* type);
// A record of "lib/formtype": the stationery a printer was last loaded with. Both fields are
// fixed, NUL-padded and not ended by a NUL when full.
enum : int {
    FTR_PRINTER = 0,       // the printer's device or system name
    FTR_PRINTER_SIZE = 30,
    FTR_FORM = 30,         // the form type, "<none>" for plain paper
    FTR_FORM_SIZE = 50,
    FTR_SIZE = 80,
};
int formtype_check(const char* printer, const char* form_type);
int formtype_prompt(const char* stored);

// Output stream.
int printer_attr(const unsigned char* text, int length);
int printer_line(const unsigned char* text, int length, int pass);
int printer_set_attrs(uint16_t word);
int printer_newline();
int printer_formfeed();
int printer_form_overlay();
int printer_puts(const char* text, int times);
int printer_putc(int byte, int count);

// Ends the job: last form feed, reset escape, flush, close, lock file removed. 0 or -1.
int printer_close(int copies);
// Runs the printer's spooler command on the print file; 0, or -1 when it failed.
int spool_command(int copies);
// The spooler command line's words with $0 (system name), $1 (print file), $2 (copies) and
// $$ replaced; at most 19.
std::vector<std::string> spool_words(const char* line, const char* sysname, const char* path, int copies);
// Ends the job after a failure (with the write-failure message when asked); always -1.
int printer_abort(bool with_message);
// The wait while another job holds the printer's lock file: 1 retry, 0 give up.
int printer_in_use(const char* name);

// Several reports printing at once: set-up's record becomes a heap copy of the report
// (printer_save), made current again when the report continues (printer_select: the other
// record's output is closed and this one's reopened at its end; 0, or -1 after an abort),
// and freed when the report ends (printer_free).
printer_entry* printer_save();
int printer_select(printer_entry* record);
void printer_free(printer_entry* record);

// A finished XML report meant for a printer: handed to "tvxxmlspool" (printers with
// "xmlspool"), converted by "tvxspooler" and printed by the spooler command (printers with
// "lpr"), or printed by the report viewer library on the print queue "sysname". 0 when the
// report was printed or handed over (the caller may remove it), -1 otherwise.
int spool_to_windows(const char* file, const char* printer, int from_page, int to_page, int copies);
// Runs "tvxxmlspool" on the report; 0, or -1 after the failure was shown.
int xml_spool(const char* file, const char* sysname, const char* xmlspool, int from_page, int to_page,
              int copies);
// The argument vector of "tvxxmlspool" (program path first).
std::vector<std::string> xml_spool_args(const char* file, const char* sysname, const char* xmlspool,
                                        int from_page, int to_page, int copies);
