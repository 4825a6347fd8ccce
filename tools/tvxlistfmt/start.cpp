// Start-up of the list formatter: options, the extraction header, the output, the compile, the
// layout and the run; and the clean-up that tidy_up does.
#include "tools/tvxlistfmt/start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "files/extract_file.h"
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
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tools/fmtcommon/fmt_message.h"
#include "tools/fmtcommon/fmt_output.h"
#include "tools/tvxlistfmt/messages.h"

lfmt_state lfmt;

std::vector<std::string> lfmt_usage_lines(const std::string& program) {
    const char* u = msg_text(LM_USAGE);
    const char* p = program.c_str();
    char line[3][512];
    std::snprintf(line[0], sizeof line[0], "%s: %s [-b] file.enq file.xtr [spool-file]\n", u, p);
    std::snprintf(line[1], sizeof line[1], "%s: %s [-h|H] file.enq file.xtr [output-file-name]\n", u, p);
    std::snprintf(line[2], sizeof line[2], "%s: %s [-h|H] file.enq file.xtr [output-file-name][html_format_file]\n", u, p);
    return {line[0], line[1], line[2]};
}

namespace {

[[noreturn]] void usage() {
    for (const std::string& l : lfmt_usage_lines(lfmt.program)) std::fputs(l.c_str(), stdout);
    std::fflush(stdout);
    tidy_up(-1);
}

void terminated(int sig) {
    char text[256];
    std::snprintf(text, sizeof text, "*** %s %d ***", msg_text(LM_SIGNAL), sig);
    if (lfmt.screen_open && !batch_mode) msg_printf_flush("%s", text);
    else {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
    tidy_up(sig);
}

void read_header() {
    const char* path = lfmt.extract_path.c_str();
    const char* prog = lfmt.program.c_str();
    extract_reader reader;
    int problem = reader.open(path, XF_MAX_RECORD_LENGTH);
    if (problem == XF_OK) {
        list_def& d = lfmt.def;
        d.record_length = reader.layout().record_length;
        lfmt.record_count = reader.layout().record_count;
        for (const extract_column& c : reader.layout().columns) {
            for (int i = 0; i < c.occurs; ++i) {
                list_column col;
                col.name = c.name;
                for (char& ch : col.name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                col.occurs = c.occurs;
                col.size = col.display_size = c.size_word;
                col.element_length = c.element_length;
                col.type = c.type;
                col.offset = c.offset + i * c.element_length;
                col.flags = LC_EXTRACTED;
                col.titles = {c.name.substr(0, 39)};
                col.link = c.title;
                d.columns.push_back(col);
            }
        }
        d.buffer_length = d.record_length;
        lfmt.first_offset = XF_HEADER_SIZE + static_cast<long>(reader.layout().columns.size()) * XF_DESC_SIZE;
        reader.close();
        lfmt.fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (lfmt.fd >= 0) return;
        problem = XF_IO_ERROR;
    }
    unsigned char h[XF_HEADER_SIZE] = {};
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    ssize_t got = fd >= 0 ? ::pread(fd, h, sizeof h, 0) : -1;
    if (fd >= 0) ::close(fd);
    int length = static_cast<int16_t>(h[XFH_RECORD_LENGTH] | h[XFH_RECORD_LENGTH + 1] << 8);
    int fields = static_cast<int16_t>(h[XFH_FIELD_COUNT] | h[XFH_FIELD_COUNT + 1] << 8);
    if (fd < 0) fmt_message("%s: %s '%s'", prog, msg_text(LM_CANT_OPEN), path);
    else if (got < XF_HEADER_SIZE) fmt_message("%s: %s", prog, msg_text(LM_HEADER_READ));
    else if (problem == XF_BAD_MAGIC) fmt_message("%s: %s", prog, msg_text(LM_HEADER_MAGIC));
    else if (problem == XF_BAD_FIELD_COUNT)
        fmt_message("%s: %s", prog, msg_text(fields > XF_MAX_FIELDS ? LM_TOO_MANY_FIELDS : LM_NO_FIELDS));
    else if (problem == XF_BAD_RECORD_LENGTH) fmt_message("%s: %s (%d)", prog, msg_text(LM_RECORD_LENGTH), length);
    else fmt_message("%s '%s'", msg_text(LM_ERROR_READING), path);
    tidy_up(-1);
}

int read_record_at(long rec, unsigned char* buf) {
    int len = lfmt.def.record_length;
    if (lfmt.record_count > 0 && rec >= lfmt.record_count) return 0;
    ssize_t n;
    do n = ::pread(lfmt.fd, buf, static_cast<size_t>(len), lfmt.first_offset + rec * len);
    while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    if (n < len) return 0;
    return static_cast<int>(n);
}

int next_record(unsigned char* buf) {
    long rec;
    if (lfmt.sorting) {
        rec = sort_next();
        if (rec < 0) return 0;
    } else {
        rec = lfmt.next_record++;
    }
    return read_record_at(rec, buf);
}

std::vector<unsigned char> sort_buffer;

int sort_fetch(int rec, char* key) {
    // The computed part stays from the record before, as in the run.
    sort_buffer.resize(static_cast<size_t>(std::max(lfmt.def.buffer_length, lfmt.def.record_length)), 0);
    int n = read_record_at(rec, sort_buffer.data());
    if (n <= 0) return 0;
    for (const auto& k : lfmt.def.sort)
        if (lfmt.def.columns[static_cast<size_t>(k.first)].flags & LC_COMPUTED) {
            compute_columns(lfmt.def, sort_buffer.data());
            break;
        }
    int at = 0;
    for (const auto& k : lfmt.def.sort) {
        const list_column& c = lfmt.def.columns[static_cast<size_t>(k.first)];
        std::memcpy(key + at, sort_buffer.data() + c.offset, static_cast<size_t>(c.element_length));
        at += c.element_length;
    }
    return at;
}

int sort_compare(const char* a, const char* b) {
    for (const auto& k : lfmt.def.sort) {
        const list_column& c = lfmt.def.columns[static_cast<size_t>(k.first)];
        int r;
        if (fld_is_number(c.size)) {
            double x, y;
            fld_to_double(a, c.size, &x);
            fld_to_double(b, c.size, &y);
            r = value_compare(&x, &y, FLD_STACK_NUMBER, FLD_STACK_NUMBER);
        } else {
            r = value_compare(a, b, c.size, c.size);
        }
        if (r != 0) return k.second ? -r : r;
        a += c.element_length;
        b += c.element_length;
    }
    return 0;
}

void open_output() {
    list_def& d = lfmt.def;
    std::string title = d.headings_off ? std::string() : lfmt.title;
    if (lfmt.html_mode != LHTML_NONE) {
        if (html_begin(lfmt.html, title.c_str()) != 0) {
            fmt_message("%s '%s'", msg_text(LM_CANT_CREATE_SPOOL), lfmt.html.path.c_str());
            tidy_up(-1);
        }
        lfmt.output_open = true;
        return;
    }
    xml_report& r = lfmt.rep;
    r.width = static_cast<int16_t>(d.width);
    r.depth = -1;  // the formatter pages by its own line count
    if (lfmt.spool_name.empty()) {
        r.flags |= REPF_TO_SCREEN;
        if (!fmt_screen_window(r, d.width, lfmt.title.c_str(), &lfmt.window)) {
            fmt_message("%s", msg_text(LM_NO_WINDOW));
            tidy_up(-1);
        }
    } else {
        std::snprintf(r.path, sizeof r.path, "%s", lfmt.spool_name.c_str());
    }
    if (open_spool(&r, title.c_str()) != 0) {
        if (lfmt.spool_name.empty()) fmt_message("%s", msg_text(LM_NO_WINDOW));
        else fmt_message("%s '%s'", msg_text(LM_CANT_CREATE_SPOOL), lfmt.spool_name.c_str());
        tidy_up(-1);
    }
    lfmt.output_open = true;
}

void run() {
    open_output();
    if (!lfmt.def.sort.empty()) {
        int key = 0;
        for (const auto& k : lfmt.def.sort) key += lfmt.def.columns[static_cast<size_t>(k.first)].element_length;
        lfmt.sorting = true;
        sort_file(key, lfmt.record_count, sort_fetch, sort_compare);
    }
    list_io io;
    io.html_mode = lfmt.html_mode;
    io.rep = &lfmt.rep;
    io.html = &lfmt.html;
    io.screen = lfmt.html_mode == LHTML_NONE && lfmt.spool_name.empty();
    io.title = lfmt.title;
    io.next_record = next_record;
    run_list(lfmt.def, io, lfmt.program);
    if (lfmt.sorting) {
        sort_cleanup();
        lfmt.sorting = false;
    }
    if (lfmt.html_mode != LHTML_NONE) html_end_page(lfmt.html);
    else close_xml_spool(&lfmt.rep);
    lfmt.output_open = false;
    if (lfmt.window) {
        win_delete(lfmt.window);
        lfmt.window = nullptr;
    }
}

}  // namespace

void lfmt_cleanup() {
    if (lfmt.def_open) {
        close_source();
        lfmt.def_open = false;
    }
    if (lfmt.sorting) {
        sort_cleanup();
        lfmt.sorting = false;
    }
    if (lfmt.output_open) {
        lfmt.output_open = false;
        if (lfmt.html_mode == LHTML_NONE) close_xml_spool(&lfmt.rep);
        else if (lfmt.html.file) {
            std::fclose(lfmt.html.file);
            lfmt.html.file = nullptr;
        }
    }
    if (lfmt.fd >= 0) {
        ::close(lfmt.fd);
        lfmt.fd = -1;
    }
    diag_close_listing();
    if (!lfmt.err_path.empty() && diag_errors > 0) {
        if (std::FILE* f = std::fopen(lfmt.err_path.c_str(), "a")) {
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
}

void lfmt_main(int argc, char** argv) {
    if (argc > 0 && argv[0]) lfmt.program = argv[0];
    int i = 1;
    auto opt = [&](const char* a, const char* b) {
        if (i < argc && (std::strcmp(argv[i], a) == 0 || (b && std::strcmp(argv[i], b) == 0))) {
            ++i;
            return true;
        }
        return false;
    };
    if (opt("-b", "-B")) lfmt.batch = true;
    if (opt("-c", "-C")) lfmt.check_only = true;
    if (opt("-h", nullptr)) lfmt.html_mode = LHTML_PRE;
    else if (opt("-H", nullptr)) lfmt.html_mode = LHTML_TABLE;
    if (i < argc && (std::strcmp(argv[i], "-f") == 0 || std::strcmp(argv[i], "-F") == 0)) {
        if (i + 1 >= argc) usage();
        lfmt.listing_name = argv[i + 1];
        i += 2;
    }
    if (lfmt.html_mode != LHTML_NONE) {
        html_defaults(lfmt.html);
        lfmt.html.line_width = lfmt.html_mode == LHTML_PRE ? 256 : 2048;
    }
    install_root();
    if (lfmt.batch || lfmt.html_mode != LHTML_NONE) batch_mode = 1;
    user_identify();
    lfmt.format_path = std::string(tvx_lib_dir) + "html_format1.ini";
    int words = argc - i;
    if (words < 2 || words > 4) usage();
    lfmt.def_path = argv[i];
    lfmt.extract_path = argv[i + 1];
    sig_catch(SIGTERM, terminated);
    sig_catch(SIGINT, terminated);
    {
        char listing[261];
        std::snprintf(listing, sizeof listing, "%s",
                      lfmt.listing_name.empty() ? lfmt.def_path.c_str() : lfmt.listing_name.c_str());
        path_set_ext(listing, ".err", sizeof listing);
        lfmt.err_path = listing;
    }
    // A definition that cannot be opened is an error, as in the report-writer formatter, not an
    // empty definition.
    if (open_source(lfmt.def_path.c_str()) != 0) {
        fmt_message("%s '%s'", msg_text(LM_CANT_OPEN), lfmt.def_path.c_str());
        tidy_up(-1);
    }
    lfmt.def_open = true;
    read_header();
    if (words >= 3) {
        if (lfmt.html_mode != LHTML_NONE) lfmt.html.path = argv[i + 2];
        else lfmt.spool_name = argv[i + 2];
    }
    if (words == 4) {
        if (lfmt.html_mode == LHTML_NONE) usage();
        lfmt.format_path = argv[i + 3];
    }
    if (words == 2 && (lfmt.batch || lfmt.html_mode != LHTML_NONE)) {
        fmt_message("%s", msg_text(LM_BATCH_SCREEN));
        tidy_up(-1);
    }
    if (lfmt.html_mode != LHTML_NONE) read_html_format(lfmt.html, lfmt.format_path.c_str());
    scr_open();
    lfmt.screen_open = true;
    lfmt.def.to_screen = words == 2;
    diag_reset_file();
    diag_set_listing(lfmt.err_path.c_str());
    compile_list(lfmt.def);
    if (diag_errors > 0) lfmt.status = fmt_compile_status();
    close_source();
    lfmt.def_open = false;
    std::string base = lfmt.listing_name.empty() ? lfmt.def_path : lfmt.listing_name;
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    while (!base.empty() && base.back() == '"') base.pop_back();
    lfmt.title = "TALVEX SQL/LST - " + base;
    if (lfmt.status == 0 && !lfmt.def.labels) layout_list(lfmt.def, list_io{lfmt.html_mode, nullptr, nullptr, false, lfmt.title, nullptr});
    if (!lfmt.check_only && lfmt.status == 0) run();
    tidy_up(lfmt.status);
}
