// Start-up of the report-writer formatter: options, the extraction header, the output, the
// compile and the run; and the clean-up that tidy_up does.
#include "tools/tvxreportfmt/start.h"

#include <cstdio>
#include <cstring>

#include "files/extract_file.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "tools/fmtcommon/fmt_message.h"
#include "tools/tvxreportfmt/messages.h"

// Builds the formatter's whole run around one global session. The extraction header is read first
// and its columns go into the program, because the compile that follows works on that same
// program. A clean compile leads to the run, which opens the HTML page or the spool or screen
// output, hands the sort its fetch and compare callbacks, and passes the records to the report.
// The callbacks take no session argument and so reach it through the global. Failures found on the
// way show a message and end through tidy_up, as the normal end does.
rfmt_state rfmt;

std::vector<std::string> rfmt_usage_lines(const std::string& program) {
    static const char* const forms[] = {"report-spec header-file [spool-file]",
                                         "-h|H report-spec header-file [output-file-name]",
                                         "-h|H report-spec header-file [output-file-name] [html_format_file]"};
    return fmt_usage_lines(RM_USAGE, program, forms);
}

namespace {

[[noreturn]] void usage() { fmt_usage(rfmt_usage_lines(rfmt.program)); }

void read_header() {
    // Called for the columns of the header, so the program knows their offsets and types before
    // the definition is compiled.
    auto column = [](const extract_column& c) {
        rfmt.prog.add_extracted(c.name, c.occurs, c.size_word, c.element_length, c.type, c.offset, c.title);
    };
    fmt_extract_problem problem;
    if (fmt_open_extract(rfmt, XF_MAX_RECORD_LENGTH_RPT, column, &problem)) {
        // The run reads and sorts by this length, so it is copied only once the header has been
        // accepted.
        rfmt.prog.record_length = rfmt.record_length;
        return;
    }
    const char* path = rfmt.extract_path.c_str();
    const char* prog = rfmt.program.c_str();
    switch (problem.fault) {
    case FXF_CANT_OPEN: fmt_message("%s: %s '%s'", prog, msg_text(RM_CANT_OPEN_EXTRACT), path); break;
    case FXF_SHORT_HEADER: fmt_message("%s: %s", prog, msg_text(RM_HEADER_READ)); break;
    case FXF_MAGIC: fmt_message("%s: %s", prog, msg_text(RM_HEADER_MAGIC)); break;
    case FXF_NO_FIELDS: fmt_message("%s", msg_text(RM_NO_FIELDS)); break;
    case FXF_RECORD_LENGTH: fmt_message("%s: %s (%d)", prog, msg_text(RM_RECORD_LENGTH), problem.record_length); break;
    // Too many fields has no message of its own here.
    case FXF_TOO_MANY_FIELDS:
    case FXF_OTHER: fmt_message("%s '%s'\n", msg_text(RM_ERROR_READING), path); break;
    }
    tidy_up(-1);
}

int next_record(unsigned char* buf) { return fmt_next_record(rfmt, buf); }

std::vector<unsigned char> sort_buffer;

// Gives the sort the key of record rec. A positive record count bounds rec, so with 10 records rec
// 10 gives -1; with a count of 0 the check is skipped and the read itself has to report the end. A
// read result of zero or less is passed on unchanged.
int sort_fetch(int rec, char* key) {
    if (rfmt.record_count > 0 && rec >= rfmt.record_count) return -1;
    // Zeroed for each record, so a read that fills only part of the buffer leaves no bytes of the
    // record before it in the key.
    sort_buffer.assign(static_cast<size_t>(rfmt.prog.record_length), 0);
    int n = fmt_read_record_at(rfmt, rec, sort_buffer.data());
    if (n <= 0) return n;
    return fmt_sort_key_of(rfmt, sort_buffer.data(), key);
}

int sort_compare(const char* a, const char* b) { return fmt_sort_compare(rfmt, a, b); }

void open_output() {
    rpt_program& p = rfmt.prog;
    if (rfmt.html_mode != FHTML_NONE) {
        fmt_open_html(rfmt, rfmt.title.c_str(), RM_CANT_CREATE_HTML);
        // The title becomes a centred heading only when the report prints no header of its own.
        // The elements are closed in the reverse order of their opening.
        if (!p.header_prints) {
            html_out& h = rfmt.html;
            html_centre_start(h);
            html_font_start(h, h.heading_color, h.heading_font, h.heading_size);
            html_heading_start(h, h.heading_size);
            html_write_line(h, html_escape(rfmt.title).c_str());
            html_heading_end(h, h.heading_size);
            html_font_end(h);
            html_centre_end(h);
        }
        return;
    }
    xml_report& r = rfmt.rep;
    r.width = static_cast<int16_t>(p.width);
    // A depth of zero or less is handed on as -1.
    r.depth = static_cast<int16_t>(p.depth > 0 ? p.depth : -1);
    r.length = static_cast<int16_t>(p.length);
    r.margin = static_cast<int16_t>(p.margin);
    r.default_font = static_cast<int16_t>(p.default_font);
    std::snprintf(r.form_type, sizeof r.form_type, "%s", p.form_type.c_str());
    // Without a spool file name the margin from the definition is dropped.
    if (rfmt.spool_name.empty()) r.margin = 0;
    fmt_open_spool(rfmt, p.width, rfmt.title.c_str(), RM_NO_WINDOW, RM_CANT_CREATE_SPOOL);
}

void run() {
    open_output();
    rfmt.sort.clear();
    // Rebuilt from the compiled definition in its own order, so the first sort key stays the
    // leading one.
    for (const sort_key& k : rfmt.prog.sort)
        rfmt.sort.push_back({k.field->offset, k.field->element_length, k.field->size, k.descending});
    fmt_sort_start(rfmt, sort_fetch, sort_compare);
    report_io io = fmt_run_io_of(rfmt, next_record);
    run_report(rfmt.prog, io, rfmt.program);
    fmt_close_output(rfmt);
}

}  // namespace

void rfmt_main(int argc, char** argv) {
    int i = fmt_options(rfmt, argc, argv, 512, usage);
    scr_open();
    rfmt.screen_open = true;
    int words = argc - i;
    // Two words are the definition and the header file; a third and a fourth name the output and
    // the HTML format file.
    if (words < 2 || words > 4) usage();
    rfmt.signal_message = RM_SIGNAL;
    fmt_catch_signals(rfmt);
    rfmt.source_path = argv[i];
    rfmt.extract_path = argv[i + 1];
    fmt_set_err_path(rfmt);
    read_header();
    fmt_output_words(rfmt, argv + i, words, usage);
    if (rfmt.html_mode != FHTML_NONE) read_html_format(rfmt.html, rfmt.format_path.c_str());
    // Two words mean output to the screen, which neither batch mode nor an HTML page can use.
    if (words == 2 && (rfmt.batch || rfmt.html_mode != FHTML_NONE)) {
        fmt_message("%s", msg_text(RM_BATCH_SCREEN));
        tidy_up(-1);
    }
    // The title: the definition's file name without its folder and trailing double quotes.
    rfmt.title = fmt_title("TALVEX SQL/RPT - ", rfmt.source_path);
    rfmt.prog.to_screen = words == 2;
    if (open_source(rfmt.source_path.c_str()) != 0) {
        fmt_message("%s '%s'", msg_text(RM_CANT_OPEN), rfmt.source_path.c_str());
        rfmt.status = -1;
    } else {
        rfmt.source_open = true;
        diag_reset_file();
        diag_set_listing(rfmt.err_path.c_str());
        compile_report_spec(rfmt.prog);
        // Errors in the definition set a status other than the initial one, and the run below
        // needs a status of 0.
        if (diag_errors > 0) rfmt.status = fmt_compile_status();
        close_source();
        rfmt.source_open = false;
    }
    for (column_member& m : rfmt.prog.columns) m.used = false;
    if (!rfmt.check_only && rfmt.status == 0) run();
    tidy_up(rfmt.status);
}
