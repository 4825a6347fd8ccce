// The context of one active report of a program level (xml_report), whatever its output, and
// the report writer's process-wide state. Shared by the statements and the output channels.
#pragma once

#include "platform/fd/unique_fd.h"
#include <cstddef>
#include <cstdint>
#include <ctime>

struct xml_doc;
struct drill_spec;
struct printer_entry;
struct scr_window;

// Run-state bits of xml_report::flags, beside the clause bits REPF_* of the report descriptor.
enum : uint32_t {
    RS_LASTING = 0x1E83,            // the clause bits that survive an open (REPF_* of the descriptor)
    RS_XML = 0x00010000,            // written as an XML report file
    RS_VIEWED = 0x00020000,         // shown in the viewer while written
    RS_TRANSIENT = 0x00040000,      // files removed when the view ends
    RS_PAGE_EMPTY = 0x00080000,     // nothing printed since the page began
    RS_LINE_PENDING = 0x00100000,   // the print line holds text not yet written
    RS_FOOTER = 0x00200000,         // footer or header procedure running: no automatic page ends
    RS_HEADER = 0x00400000,         // header procedure running
    RS_CUSTOM_XSL = 0x00800000,     // a custom stylesheet is in use
    RS_FINISHED = 0x01000000,       // finished by its own page-end procedure: freed when that returns
};

struct xml_report {
    uint32_t desc = 0;         // report_desc offset in its table
    unique_fd fd;              // open spool or named file, empty when none is open
    bool has_file = false;     // a file was opened: reopened at its end on the next activation
    char path[260] = {};
    char form_type[30] = {};
    char title[80] = {};
    char printer[260] = {};
    int16_t margin = 0, width = 0, depth = 0, length = 0;  // depth -1: no automatic page end
    int16_t default_font = 0;  // 0 or 1 to 15
    int16_t font_state = 0;
    float pitch = 0, point = 0;
    int32_t page_number = 1;
    int32_t line = 1;
    uint32_t flags = 0;        // REPF_* clauses and RS_* run state
    uint16_t cur_attr = 0;     // attribute word last put out (plain spool)
    // Print-line buffers: one set per line of a FULL-PAGE page image, else one.
    char* chars = nullptr;      // (width + 2) per set
    uint16_t* attrs = nullptr;  // one word per column per set
    drill_spec** drills = nullptr;  // the drill spec of each column per set, or null
    int line_sets = 0;
    int cur_set = 0;
    uint16_t fg = 0, bg = 0;
    // Output buffer (512 bytes, allocated on first output).
    unsigned char* out = nullptr;
    int out_used = 0;
    int32_t real_length = 0, real_width = 0, page_count = 0;
    time_t last_view_update = 0;
    xml_doc* xml = nullptr;    // the XML report file's state, for an XML report
    printer_entry* printer_rec = nullptr;  // the printer job of a DIRECT report
    int page_procs = 0;        // header or footer procedures of this report now running
    // Screen output: the window a program gives for it (else the frame's or the default one),
    // and whether Escape at a wait for the reader ends the program with exit code 0.
    scr_window* window = nullptr;
    bool escape_ends = false;

    char* line_chars() { return chars + static_cast<size_t>(cur_set) * (width + 2); }
    uint16_t* line_attrs() { return attrs + static_cast<size_t>(cur_set) * (width + 2); }
    drill_spec** line_drills() { return drills + static_cast<size_t>(cur_set) * (width + 2); }
};

// The print column, shared by every report of the process (from 1).
extern int16_t print_column;
// The full path of the last spool file created.
extern char last_spool_name[260];
// The source of the clock for spool numbers (tests replace it).
extern time_t (*spool_clock)();

// Output channel (the spool-file side).
int open_spool(xml_report* r, const char* title);
// A new, empty numbered spool file for another program to write, named as a plain or an XML
// spool file as the report output mode chooses; closed again, its full path in `name`. 0, or
// -1 with errno (`name` then holds the name that failed, or is empty).
int new_spool_file(char* name, size_t size);
int spool_line(xml_report* r);
int spool_newline(xml_report* r, int n);
int spool_newpage(xml_report* r, int soft);
void close_xml_spool(xml_report* r);
int spool_putc(xml_report* r, int c, bool may_repeat);
int spool_puts(xml_report* r, const char* text);
int spool_flush(xml_report* r);
int spool_attr(xml_report* r, uint16_t attr);
void line_clear(xml_report* r);
// Frees the line buffers and the drill specs.
void free_line_buffers(xml_report* r);
// The XML state brought in line with the context before an XML call, and the counters it
// moved taken back after it.
void xml_sync_in(xml_report* r);
void xml_sync_out(xml_report* r);
// A failed write of the XML file.
bool xml_failed(const xml_report* r);
// The report directory with its trailing separator.
const char* report_dir();
// Whether the screen channel is active, and its report.
extern xml_report* screen_report;
void drop_screen_channel();
