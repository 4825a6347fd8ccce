// Start-up of the list formatter: options, the extraction header, the output, the compile, the
// layout and the run; and the clean-up that tidy_up does.
#include "tools/tvxlistfmt/start.h"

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
#include "tools/tvxlistfmt/messages.h"

// The session is a global because the record and sort callbacks below take no session argument and
// reach it by this name.
lfmt_state lfmt;

std::vector<std::string> lfmt_usage_lines(const std::string& program) {
    static const char* const forms[] = {"[-b] file.enq file.xtr [spool-file]",
                                         "[-h|H] file.enq file.xtr [output-file-name]",
                                         "[-h|H] file.enq file.xtr [output-file-name][html_format_file]"};
    return fmt_usage_lines(LM_USAGE, program, forms);
}

namespace {

[[noreturn]] void usage() { fmt_usage(lfmt_usage_lines(lfmt.program)); }

// Returns only when the header was good; on a fault it prints the matching message and ends
// through tidy_up. An array becomes one column entry per occurrence: offset 10, element length 4
// and occurs 3 give columns at 10, 14 and 18.
void read_header() {
    list_def& d = lfmt.def;
    auto column = [&d](const extract_column& c) {
        for (int i = 0; i < c.occurs; ++i) {
            list_column col;
            col.name = c.name;
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which a plain char above 127 can be.
            for (char& ch : col.name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            col.occurs = c.occurs;
            col.size = col.display_size = c.size_word;
            col.element_length = c.element_length;
            col.type = c.type;
            col.offset = c.offset + i * c.element_length;
            col.flags = LC_EXTRACTED;
            // Cut from c.name and not from the lowered col.name, so the title keeps the header's
            // case; a name shorter than 39 characters is taken whole.
            col.titles = {c.name.substr(0, 39)};
            col.link = c.title;
            d.columns.push_back(col);
        }
    };
    fmt_extract_problem problem;
    if (fmt_open_extract(lfmt, XF_MAX_RECORD_LENGTH, column, &problem)) {
        d.record_length = d.buffer_length = lfmt.record_length;
        return;
    }
    const char* path = lfmt.extract_path.c_str();
    const char* prog = lfmt.program.c_str();
    switch (problem.fault) {
    case FXF_CANT_OPEN: fmt_message("%s: %s '%s'", prog, msg_text(LM_CANT_OPEN), path); break;
    case FXF_SHORT_HEADER: fmt_message("%s: %s", prog, msg_text(LM_HEADER_READ)); break;
    case FXF_MAGIC: fmt_message("%s: %s", prog, msg_text(LM_HEADER_MAGIC)); break;
    case FXF_TOO_MANY_FIELDS: fmt_message("%s: %s", prog, msg_text(LM_TOO_MANY_FIELDS)); break;
    case FXF_NO_FIELDS: fmt_message("%s: %s", prog, msg_text(LM_NO_FIELDS)); break;
    case FXF_RECORD_LENGTH: fmt_message("%s: %s (%d)", prog, msg_text(LM_RECORD_LENGTH), problem.record_length); break;
    case FXF_OTHER: fmt_message("%s '%s'", msg_text(LM_ERROR_READING), path); break;
    }
    tidy_up(-1);
}

int next_record(unsigned char* buf) { return fmt_next_record(lfmt, buf); }

std::vector<unsigned char> sort_buffer;

// Gives the sort the key of record rec. When the read yields zero or less it returns 0 and leaves
// key unwritten.
int sort_fetch(int rec, char* key) {
    // The computed part stays from the record before, as in the run.
    sort_buffer.resize(static_cast<size_t>(std::max(lfmt.def.buffer_length, lfmt.def.record_length)), 0);
    int n = fmt_read_record_at(lfmt, rec, sort_buffer.data());
    if (n <= 0) return 0;
    // The computed columns are worked out only when a sort key needs one. One call handles the
    // whole record, so the first such key ends the loop.
    for (const auto& k : lfmt.def.sort)
        if (lfmt.def.columns[static_cast<size_t>(k.first)].flags & LC_COMPUTED) {
            compute_columns(lfmt.def, sort_buffer.data());
            break;
        }
    return fmt_sort_key_of(lfmt, sort_buffer.data(), key);
}

int sort_compare(const char* a, const char* b) { return fmt_sort_compare(lfmt, a, b); }

void open_output() {
    list_def& d = lfmt.def;
    std::string title = d.headings_off ? std::string() : lfmt.title;
    if (lfmt.html_mode != FHTML_NONE) {
        fmt_open_html(lfmt, title.c_str(), LM_CANT_CREATE_SPOOL);
        return;
    }
    xml_report& r = lfmt.rep;
    r.width = static_cast<int16_t>(d.width);
    r.depth = -1;  // the formatter pages by its own line count
    fmt_open_spool(lfmt, d.width, title.c_str(), LM_NO_WINDOW, LM_CANT_CREATE_SPOOL);
}

void run() {
    open_output();
    lfmt.sort.clear();
    // A sort entry holds its column as an index into def.columns, while the session's list wants
    // offset and lengths, so it is translated here. The list must be filled before fmt_sort_start;
    // k.second is passed on unchanged.
    for (const auto& k : lfmt.def.sort) {
        const list_column& c = lfmt.def.columns[static_cast<size_t>(k.first)];
        lfmt.sort.push_back({c.offset, c.element_length, c.size, k.second});
    }
    fmt_sort_start(lfmt, sort_fetch, sort_compare);
    list_io io{fmt_run_io_of(lfmt, next_record), lfmt.title};
    run_list(lfmt.def, io, lfmt.program);
    fmt_close_output(lfmt);
}

}  // namespace

void lfmt_main(int argc, char** argv) {
    int i = fmt_options(lfmt, argc, argv, 256, usage);
    int words = argc - i;
    // The count excludes the options: "-b a.enq a.xtr out" leaves three words. Two words mean that
    // no output was named, and the list then goes to the screen.
    if (words < 2 || words > 4) usage();
    lfmt.source_path = argv[i];
    lfmt.extract_path = argv[i + 1];
    lfmt.signal_message = LM_SIGNAL;
    fmt_catch_signals(lfmt);
    fmt_set_err_path(lfmt);
    // A definition that cannot be opened is an error, as in the report-writer formatter, not an
    // empty definition.
    if (open_source(lfmt.source_path.c_str()) != 0) {
        fmt_message("%s '%s'", msg_text(LM_CANT_OPEN), lfmt.source_path.c_str());
        tidy_up(-1);
    }
    lfmt.source_open = true;
    // The header is read before the compile, so compile_list starts with the extracted columns
    // already in lfmt.def.
    read_header();
    fmt_output_words(lfmt, argv + i, words, usage);
    // Batch and HTML runs need an output file, so two words are refused here, before the screen is
    // opened.
    if (words == 2 && (lfmt.batch || lfmt.html_mode != FHTML_NONE)) {
        fmt_message("%s", msg_text(LM_BATCH_SCREEN));
        tidy_up(-1);
    }
    if (lfmt.html_mode != FHTML_NONE) read_html_format(lfmt.html, lfmt.format_path.c_str());
    scr_open();
    lfmt.screen_open = true;
    lfmt.def.to_screen = words == 2;
    diag_reset_file();
    diag_set_listing(lfmt.err_path.c_str());
    compile_list(lfmt.def);
    // Compile errors do not end the program at once: the source is still closed first, and a
    // status other than 0 then skips layout and run.
    if (diag_errors > 0) lfmt.status = fmt_compile_status();
    close_source();
    lfmt.source_open = false;
    lfmt.title = fmt_title("TALVEX SQL/LST - ", lfmt.listing_name.empty() ? lfmt.source_path : lfmt.listing_name);
    // Layout also happens under check_only, so a line that cannot be built is found without
    // running the list.
    if (lfmt.status == 0 && !lfmt.def.labels) layout_list(lfmt.def, list_io{{.html_mode = lfmt.html_mode}, lfmt.title});
    if (!lfmt.check_only && lfmt.status == 0) run();
    tidy_up(lfmt.status);
}
