// What both formatters do around their own compile and run.
#include "tools/fmtcommon/fmt_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/extract_file.h"
#include "files/init.h"
#include "files/srv.h"
#include "format/op_layout.h"
#include "foundation/catalogue.h"
#include "foundation/expr_stack.h"
#include "foundation/extsort.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/signals.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "screen/key_script.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tools/fmtcommon/fmt_message.h"
#include "tools/fmtcommon/fmt_output.h"

namespace {

// The session of the program, for the signal handler and the end.
fmt_session* current = nullptr;

// Relies on current, which fmt_catch_signals sets before it installs this handler. The text goes
// to the message window only when the screen is open and batch mode is off.
void terminated(int sig) {
    char text[256];
    std::snprintf(text, sizeof text, "*** %s %d ***", msg_text(current->signal_message), sig);
    if (current->screen_open && !batch_mode) msg_printf_flush("%s", text);
    else {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
    tidy_up(sig);
}

void end_formatter(int code) {
    fmt_session& s = *current;
    // The flag is raised before the cleanup starts, so a second call arriving during the cleanup
    // leaves at once instead of closing things twice.
    if (s.tidying) std::_Exit(code & 0xFF);
    s.tidying = true;
    fmt_cleanup(s);
    // After a failed run the reader must confirm before the screen closes, or the messages would
    // vanish with it.
    if (s.status != 0 && s.screen_open && !batch_mode) win_wait_ok(nullptr);
    if (s.screen_open) scr_close();
    io_shutdown();
    exit_program(code);
}

}  // namespace

// forms must hold three entries. Each line is cut to fit 511 characters, its newline included.
std::vector<std::string> fmt_usage_lines(int usage_message, const std::string& program, const char* const* forms) {
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
        char line[512];
        std::snprintf(line, sizeof line, "%s: %s %s\n", msg_text(usage_message), program.c_str(), forms[i]);
        lines.push_back(line);
    }
    return lines;
}

void fmt_usage(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) std::fputs(l.c_str(), stdout);
    std::fflush(stdout);
    tidy_up(-1);
}

// Options are taken in one fixed order, each at most once, and the result is the index of the
// first word left over. Given -c -b, the test for -b fails on -c, -c is then taken, and the result
// is 2 with -b left as an ordinary word.
int fmt_options(fmt_session& s, int argc, char** argv, int pre_line_width, void (*usage)()) {
    if (argc > 0 && argv[0]) s.program = argv[0];
    int i = 1;
    auto opt = [&](const char* a, const char* b) {
        if (i < argc && (std::strcmp(argv[i], a) == 0 || (b && std::strcmp(argv[i], b) == 0))) {
            ++i;
            return true;
        }
        return false;
    };
    if (opt("-b", "-B")) s.batch = true;
    if (opt("-c", "-C")) s.check_only = true;
    // Case matters here alone: -h and -H choose different page forms, and only one of them is
    // taken.
    if (opt("-h", nullptr)) s.html_mode = FHTML_PRE;
    else if (opt("-H", nullptr)) s.html_mode = FHTML_TABLE;
    if (i < argc && (std::strcmp(argv[i], "-f") == 0 || std::strcmp(argv[i], "-F") == 0)) {
        // usage must not return here, since the next statement needs the word after -f.
        if (i + 1 >= argc) usage();
        s.listing_name = argv[i + 1];
        i += 2;
    }
    if (s.html_mode != FHTML_NONE) {
        html_defaults(s.html);
        s.html.line_width = s.html_mode == FHTML_PRE ? pre_line_width : 2048;
    }
    install_root();
    // HTML output turns on batch mode too, which sends messages to standard output, but s.batch
    // keeps what the option said.
    if (s.batch || s.html_mode != FHTML_NONE) batch_mode = 1;
    user_identify();
    // This is the default; a fourth word in fmt_output_words replaces it.
    s.format_path = std::string(tvx_lib_dir()) + "html_format1.ini";
    return i;
}

void fmt_catch_signals(fmt_session& s) {
    current = &s;
    sig_catch(SIGTERM, terminated);
    sig_catch(SIGINT, terminated);
}

void fmt_set_err_path(fmt_session& s) {
    char listing[261];
    std::snprintf(listing, sizeof listing, "%s",
                  s.listing_name.empty() ? s.source_path.c_str() : s.listing_name.c_str());
    path_set_ext(listing, ".err", sizeof listing);
    s.err_path = listing;
}

// With fewer than three words spool_name stays as it was; when it is empty and HTML is off, the
// report goes to the screen. The fourth word is accepted only in HTML mode.
void fmt_output_words(fmt_session& s, char** words, int count, void (*usage)()) {
    if (count >= 3) {
        if (s.html_mode != FHTML_NONE) s.html.path = words[2];
        else s.spool_name = words[2];
    }
    if (count == 4) {
        if (s.html_mode == FHTML_NONE) usage();
        s.format_path = words[3];
    }
}

std::string fmt_title(const char* prefix, const std::string& path) {
    std::string base = path;
    size_t slash = base.find_last_of("/\\");
    // Both slash kinds count. For "lists/sales.x" in double quotes, the cut leaves sales.x and the
    // closing quote, which the loop below then drops.
    if (slash != std::string::npos) base = base.substr(slash + 1);
    while (!base.empty() && base.back() == '"') base.pop_back();
    return prefix + base;
}

// The reader checks the layout and hands over the columns in file order; it is then closed and the
// file reopened as a bare descriptor for reading records by position. That descriptor stays open
// until fmt_cleanup. On failure only problem is filled in for the caller's message.
bool fmt_open_extract(fmt_session& s, int max_length, const std::function<void(const extract_column&)>& column,
                      fmt_extract_problem* problem) {
    const char* path = s.extract_path.c_str();
    extract_reader reader;
    int found = reader.open(path, max_length);
    if (found == XF_OK) {
        s.record_length = reader.layout().record_length;
        s.record_count = reader.layout().record_count;
        for (const extract_column& c : reader.layout().columns) column(c);
        // Records start right after the header and one descriptor per column.
        s.first_offset = XF_HEADER_SIZE + static_cast<long>(reader.layout().columns.size()) * XF_DESC_SIZE;
        reader.close();
        s.fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (s.fd >= 0) return true;
        found = XF_IO_ERROR;
    }
    // The header's own words, for the message of the problem found.
    unsigned char h[XF_HEADER_SIZE] = {};
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    ssize_t got = fd >= 0 ? ::pread(fd, h, sizeof h, 0) : -1;
    if (fd >= 0) ::close(fd);
    // The low byte comes first and the word is signed: bytes 0x2C 0x01 give 300, and 0xFF 0xFF
    // give -1.
    problem->record_length = static_cast<int16_t>(h[XFH_RECORD_LENGTH] | h[XFH_RECORD_LENGTH + 1] << 8);
    int fields = static_cast<int16_t>(h[XFH_FIELD_COUNT] | h[XFH_FIELD_COUNT + 1] << 8);
    // Open and length failures are tested first, because the header bytes mean nothing then. A
    // field count that is zero or negative falls under FXF_NO_FIELDS.
    if (fd < 0) problem->fault = FXF_CANT_OPEN;
    else if (got < XF_HEADER_SIZE) problem->fault = FXF_SHORT_HEADER;
    else if (found == XF_BAD_MAGIC) problem->fault = FXF_MAGIC;
    else if (found == XF_BAD_FIELD_COUNT) problem->fault = fields > XF_MAX_FIELDS ? FXF_TOO_MANY_FIELDS : FXF_NO_FIELDS;
    else if (found == XF_BAD_RECORD_LENGTH) problem->fault = FXF_RECORD_LENGTH;
    else problem->fault = FXF_OTHER;
    return false;
}

// Records count from 0. A record_count of 0 or less sets no limit, and the data then ends at the
// first short read.
int fmt_read_record_at(const fmt_session& s, long rec, unsigned char* buf) {
    int len = s.record_length;
    if (s.record_count > 0 && rec >= s.record_count) return 0;
    ssize_t n;
    // Reading by position leaves no file pointer to keep, so sorted records can be fetched in any
    // order. With first_offset 500 and length 100, record 3 is read at 800. A read interrupted by
    // a signal is repeated.
    do n = ::pread(s.fd, buf, static_cast<size_t>(len), s.first_offset + rec * len);
    while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    if (n < len) return 0;  // an end inside a record ends the data
    return static_cast<int>(n);
}

int fmt_next_record(fmt_session& s, unsigned char* buf) {
    long rec;
    if (s.sorting) {
        // The sort yields record numbers, not records; a negative one marks the end.
        rec = sort_next();
        if (rec < 0) return 0;
    } else {
        rec = s.next_record++;
    }
    return fmt_read_record_at(s, rec, buf);
}

// Packs the key fields without gaps, in the order of s.sort. fmt_sort_compare walks the same
// layout, so the two must change together, and key needs room for the sum of the element lengths.
int fmt_sort_key_of(const fmt_session& s, const unsigned char* record, char* key) {
    int at = 0;
    for (const fmt_sort_key& k : s.sort) {
        std::memcpy(key + at, record + k.offset, static_cast<size_t>(k.element_length));
        at += k.element_length;
    }
    return at;
}

int fmt_sort_compare(const fmt_session& s, const char* a, const char* b) {
    for (const fmt_sort_key& k : s.sort) {
        int c;
        // Numbers are converted to doubles before comparing; other types are compared in their
        // stored form.
        if (fld_is_number(k.size)) {
            double x, y;
            fld_to_double(a, k.size, &x);
            fld_to_double(b, k.size, &y);
            c = value_compare(&x, &y, FLD_STACK_NUMBER, FLD_STACK_NUMBER);
        } else {
            c = value_compare(a, b, k.size, k.size);
        }
        if (c != 0) return k.descending ? -c : c;
        // Both pointers step over a field that compared equal: after a 4-byte first key, the
        // second starts at byte 4.
        a += k.element_length;
        b += k.element_length;
    }
    return 0;
}

void fmt_sort_start(fmt_session& s, int (*fetch)(int rec, char* key), int (*compare)(const char* a, const char* b)) {
    if (s.sort.empty()) return;
    int key = 0;
    for (const fmt_sort_key& k : s.sort) key += k.element_length;
    // Set before the sort runs, so that a cleanup during it also calls sort_cleanup.
    s.sorting = true;
    sort_file(key, s.record_count, fetch, compare);
}

void fmt_open_html(fmt_session& s, const char* title, int cant_create) {
    if (html_begin(s.html, title) != 0) {
        fmt_message("%s '%s'", msg_text(cant_create), s.html.path.c_str());
        tidy_up(-1);
    }
    // Set only once the page has begun, since the cleanup closes output by this flag.
    s.output_open = true;
}

void fmt_open_spool(fmt_session& s, int width, const char* title, int no_window, int cant_create) {
    xml_report& r = s.rep;
    if (s.spool_name.empty()) {
        r.flags |= REPF_TO_SCREEN;
        if (!fmt_screen_window(r, width, s.title.c_str(), &s.window)) {
            fmt_message("%s", msg_text(no_window));
            tidy_up(-1);
        }
    } else {
        std::snprintf(r.path, sizeof r.path, "%s", s.spool_name.c_str());
    }
    if (open_spool(&r, title) != 0) {
        // Without a spool name there is no file to report, so the failure is given as a missing
        // window.
        if (s.spool_name.empty()) fmt_message("%s", msg_text(no_window));
        else fmt_message("%s '%s'", msg_text(cant_create), s.spool_name.c_str());
        tidy_up(-1);
    }
    s.output_open = true;
}

fmt_run_io fmt_run_io_of(fmt_session& s, int (*next_record)(unsigned char* buf)) {
    fmt_run_io io;
    io.html_mode = s.html_mode;
    io.rep = &s.rep;
    io.html = &s.html;
    io.screen = s.html_mode == FHTML_NONE && s.spool_name.empty();
    io.next_record = next_record;
    return io;
}

// The normal end of the output. The flags it clears keep a later fmt_cleanup from closing the same
// things again.
void fmt_close_output(fmt_session& s) {
    if (s.sorting) {
        sort_cleanup();
        s.sorting = false;
    }
    if (s.html_mode != FHTML_NONE) html_end_page(s.html);
    else close_xml_spool(&s.rep);
    s.output_open = false;
    if (s.window) {
        // The window goes last, since the report output still refers to it while closing.
        win_delete(s.window);
        s.window = nullptr;
    }
}

// Closes whatever is still open, judged by flags and handles, so it suits both a finished run and
// one broken off early. An unfinished HTML page only has its file closed; html_end_page is not
// called.
void fmt_cleanup(fmt_session& s) {
    if (s.source_open) {
        close_source();
        s.source_open = false;
    }
    if (s.sorting) {
        sort_cleanup();
        s.sorting = false;
    }
    if (s.output_open) {
        s.output_open = false;
        if (s.html_mode == FHTML_NONE) close_xml_spool(&s.rep);
        else if (s.html.file) {
            std::fclose(s.html.file);
            s.html.file = nullptr;
        }
    }
    if (s.fd >= 0) {
        ::close(s.fd);
        s.fd = -1;
    }
    diag_close_listing();
    // The listing is closed first, then a blank line is appended to the error file, only when
    // errors were counted.
    if (!s.err_path.empty() && diag_errors > 0) {
        if (std::FILE* f = std::fopen(s.err_path.c_str(), "a")) {
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
}

void fmt_install_program_hooks(fmt_session& s) {
    // Must be set before the hooks go in, because end_formatter works on current.
    current = &s;
    program_hooks hooks = program_hooks_common(end_formatter, [](const char* text) { fmt_message("%s", text); }, -1);
    program_hooks_install(hooks);
    key_commands_install(key_commands_none());
}

int fmt_program_main(int argc, char** argv, msg_entry* table, int count, void (*program_main)(int argc, char** argv)) {
    files_init();
    msg_set_program_table(table, count);
    // The setting kept for tests: a key script played on the recording back end.
    std::string why;
    // A key script that cannot be used ends the program with 1 before program_main starts.
    if (key_script_from_env(&why) < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
        return 1;
    }
    program_main(argc, argv);
    return 0;
}
