// What both formatters do around the report output context: the window they give a report
// shown on the screen, and the link templates of report columns in an XML report.
#pragma once

#include <functional>
#include <string>

#include "tools/fmtcommon/fmt_expr.h"
#include "tools/fmtcommon/html_out.h"

struct drill_spec;
struct scr_window;
struct xml_report;

// What a formatter's run writes to and reads from: the page in HTML mode, else the report
// output (on the screen when there is no spool file); the records through next_record.
struct fmt_run_io {
    int html_mode = FHTML_NONE;
    xml_report* rep = nullptr;
    html_out* html = nullptr;
    bool screen = false;
    // Reads the next record into buf (the record length): above 0 with a record, 0 at the end,
    // below 0 on a read error.
    int (*next_record)(unsigned char* buf) = nullptr;
};

// Screen output with XML reports off: a new window as high as the screen less one row and as
// wide as the page (at most the widest window) when the page is wider than the screen, else
// the default window, titled with the report title; Escape at the reader's waits then ends the
// program with exit code 0. With XML reports on the report output chooses for itself (nothing
// is done, the result is true). False when the window cannot be made. *made is set when the
// window is a new one, which the caller deletes at the end.
bool fmt_screen_window(xml_report& r, int page_width, const char* title, scr_window** made);

// Whether the report output keeps links (an XML report).
bool fmt_keeps_links(const xml_report& r);

// The link of a column whose field has a non-blank link template (its title), made on the
// field's first use: the template's words, a %name% word naming another field (looked up
// through `find`, by its first 30 characters) or the field itself, a self word appended when
// none names it and fewer than four words were found. The other field of the first such word
// is formatted afresh from `record` at every use, trailing blanks dropped. Null when the output
// keeps no links or the template is blank.
drill_spec* fmt_link(xml_report& r, const fmt_column& field, const std::string& title,
                     const std::function<const fmt_column*(const char* name)>& find, const unsigned char* record);

// Attaches the link to the line positions of the text that starts at `at` (from 0), from its
// first to its last non-blank character; the text's other positions get none.
void fmt_link_attach(drill_spec** links, int width, int at, const std::string& text, drill_spec* link);
