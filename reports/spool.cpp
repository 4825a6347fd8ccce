// The output channel of a report: numbered plain spool files ("#P" and five digits), named
// files, the character window; the buffered writer with its attribute and repeat codes, line
// and page ends, and closing with the header patch.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/op_layout.h"
#include "foundation/hooks.h"
#include "reports/printer.h"
#include "reports/rpt_ctx.h"
#include "reports/xml_report.h"
#include "engine/prog_ctx.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

// Carries the print lines of an xml_report to one of five channels: a coded numbered spool file, a
// plain named file, a window, a direct printer job or an XML document. open_spool picks the
// channel and allocates the line buffers, so it must succeed before spool_line, spool_newline or
// spool_newpage run. Bytes for files and print jobs gather in out_byte and leave through
// spool_flush; XML reports hand whole lines to their document, with the counters copied before and
// after. close_xml_spool flushes, frees the buffers and finishes the file or job. The window
// channel is shared by the process and belongs to one report at a time.
int16_t print_column = 1;
char last_spool_name[260] = {};
time_t (*spool_clock)() = [] { return std::time(nullptr); };
// Null while no report has the window. The channel functions compare their report with it to
// decide whether to draw or to write bytes.
xml_report* screen_report = nullptr;

namespace {

constexpr int OUT_SIZE = 512;
// out_byte tests this after storing, so a report's buffer is sent once it holds 508 bytes, below
// its full size.
constexpr int OUT_FILL = 508;

// The printer of a DIRECT report: only one such job at a time is kept as the current record.
int direct_flush(xml_report* r) {
    int n = r->out_used;
    r->out_used = 0;
    // printer_attr works on the current record, so this report's job has to be selected first;
    // another report may have printed since. A page limit that is used up (-2) also comes back as
    // -1.
    if (printer_select(r->printer_rec)) return -1;
    return printer_attr(r->out, n) < 0 ? -1 : 0;
}
// The window of the screen channel.
scr_window* screen_window = nullptr;

// The reader's wait at a full window or a page end; Escape ends the program when the report
// asks for it.
void reader_wait(const xml_report* r) {
    if (win_wait_ok(screen_window) == -1 && r->escape_ends) tidy_up(0);
}

// One print line on the window: control characters replaced, the last column left free,
// trailing blanks dropped; a full window waits for the reader first.
int screen_line(xml_report* r) {
    scr_window* w = screen_window;
    // The bottom row is kept free: in a window of 24 rows, the wait comes when the cursor stands
    // on row 23.
    if (w->height_c > 0 && w->cursor_row >= w->height_c - 1) {
        reader_wait(r);
        win_move(w, 0, 0);
        win_clear(w);
    }
    char text[304];
    int n = 0;
    const char* c = r->line_chars();
    // Width 80 gives at most 79 characters. The cap of 300 keeps the text and its NUL inside the
    // array.
    for (int i = 0; i < r->width - 1 && i < 300; ++i) {
        int ch = static_cast<unsigned char>(c[i]);
        if (ch < 32) ch = ch == 28 ? '-' : ch == 25 ? '|' : ch == 27 ? '*' : ch == 0 ? ' ' : '+';
        text[n++] = static_cast<char>(ch);
    }
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = 0;
    // A blank line draws nothing; spool_newline still moves the cursor down for it.
    if (n) win_print(w, 0, w->cursor_row, 0, text);
    win_refresh(w);
    line_clear(r);
    r->flags &= ~(RS_LINE_PENDING | RS_PAGE_EMPTY);
    return 0;
}

bool is_xml(const xml_report* r) { return r->flags & RS_XML; }
bool is_named(const xml_report* r) { return r->flags & REPF_FILE; }

// An open that runs out of descriptors closes one least-used file and is tried once more.
int open_retry(const char* path, int how, mode_t mode) {
    int fd = ::open(path, how, mode);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && free_one_file() == 0) fd = ::open(path, how, mode);
    return fd;
}

// Named files and XML files get control characters replaced, never coded.
int plain_char(int c) {
    // Line feed, form feed and carriage return pass through because they shape the page. Any other
    // control character becomes one printable character, so columns stay aligned.
    if (c >= 32 || c == 10 || c == 12 || c == 13) return c;
    switch (c) {
        case 0: return ' ';
        case 25: return '|';
        case 26: case 28: return '-';
        case 27: return '*';
        default: return '+';
    }
}

int out_byte(xml_report* r, int c) {
    if (!r->out) {
        r->out = static_cast<unsigned char*>(std::malloc(OUT_SIZE));
        if (!r->out) return -1;
        r->out_used = 0;
    }
    r->out[r->out_used++] = static_cast<unsigned char>(c);
    // Flushing at each line and page end gives printer_attr chunks that stop at a newline, as its
    // overprinting needs.
    if (c == '\n' || c == '\f' || r->out_used >= OUT_FILL) return spool_flush(r);
    return 0;
}

// One run of n equal characters (n from 1) of the line body or margin, coded for a plain file.
int out_run(xml_report* r, unsigned char c, int n) {
    // A count fits in seven bits, so long runs are split: 300 blanks become runs of 127, 127 and
    // 46, six bytes in all (0xFF, blank, 0xFF, blank, 0xAE, blank).
    while (n > 0) {
        int k = n > 127 ? 127 : n;
        if (k >= 2) {
            if (out_byte(r, 0x80 + k) || out_byte(r, c)) return -1;
        } else if (c >= 128) {
            // Alone, a byte from 128 up would be read as a repeat count. The prefix 0x81, a run of
            // one, makes it a character.
            if (out_byte(r, 0x81) || out_byte(r, c)) return -1;
        } else if (c < 32) {
            // The 0x03 prefix makes the decoder take the next byte as a character and not as a
            // control code.
            if (out_byte(r, 0x03) || out_byte(r, c)) return -1;
        } else if (out_byte(r, c)) {
            return -1;
        }
        n -= k;
    }
    return 0;
}

int dir_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int16_t default_depth() {
    // The environment is read once and the result kept for the process. Values from 11 to 32766
    // are accepted; 72 gives 72, while 5, text or an unset variable gives 60.
    static int16_t depth = 0;
    if (!depth) {
        const char* v = std::getenv("TVXDEFDEPTH");
        int d = v ? std::atoi(v) : 0;
        depth = static_cast<int16_t>(d > 10 && d < 32767 ? d : 60);
    }
    return depth;
}

// A numbered spool file, claimed by exclusive creation so that engines sharing the directory
// never take the same number.
int create_numbered(xml_report* r) {
    const char* dir = report_dir();
    // The search starts at a number taken from the clock, so that it seldom meets files just made.
    // At time 1234567 the start is 56700 and the first name tried is 56701; after 99999 it goes on
    // at 0 and ends when it is back at the start.
    long s = static_cast<long>(spool_clock() % 1000) * 100;
    if (s < 0) s = 0;
    for (long n = s + 1;; ++n) {
        if (n > 99999) n = 0;
        if (n == s) break;
        char name[260];
        // Leaves room for the number, its prefix or extension and the final NUL.
        if (std::strlen(dir) > sizeof name - 16) {
            errno = ENAMETOOLONG;
            return -1;
        }
        if (is_xml(r)) std::snprintf(name, sizeof name, "%s%05d.xml", dir, static_cast<int>(n % 100000));
        else std::snprintf(name, sizeof name, "%s#P%05d", dir, static_cast<int>(n % 100000));
        // A quick test that spares the open for names in use. It decides nothing: another process
        // may still create the file before the open below, which then fails with EEXIST and moves
        // on.
        if (::access(name, F_OK) == 0) continue;
        int fd = open_retry(name, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            int e = errno;
            std::memcpy(r->path, name, sizeof name);  // named in the error report
            errno = e;
            return -1;
        }
        r->fd.reset(fd);
        r->has_file = true;
        std::memcpy(r->path, name, sizeof name);
        std::memcpy(last_spool_name, name, sizeof name);
        if (is_xml(r)) {
            // An access list left from an earlier report with the same number would otherwise
            // apply to the new one. The four characters ".xml" are exchanged for ".acl".
            std::string acl(name);
            acl.replace(acl.size() - 4, 4, ".acl");
            ::unlink(acl.c_str());
        }
        return 0;
    }
    msg_printf("*** Too many reports in directory");
    status_flush();
    errno = EEXIST;
    return -1;
}

}  // namespace

int new_spool_file(char* name, size_t size) {
    // A temporary context serves to reuse the numbering. The file stays on disk, empty, after its
    // descriptor is closed; errno is kept across the steps in between so that the caller sees the
    // cause of a failure.
    xml_report r;
    if (xml_report_mode() > 0) r.flags |= RS_XML;
    int failed = create_numbered(&r);
    int e = errno;
    if (!failed) r.fd.reset();
    std::snprintf(name, size, "%s", r.path);
    errno = e;
    return failed ? -1 : 0;
}

namespace {

// The plain header of a numbered spool file.
int plain_report_info(xml_report* r) {
    char head[512];
    int n = std::snprintf(head, sizeof head, "S%.79s\n%d,%d\n0000000000\n%.29s\n", r->title, r->length, r->width,
                          static_cast<unsigned char>(r->form_type[0]) > ' ' ? r->form_type : "");
    std::memset(head + n, ' ', 80);
    n += 80;
    head[n++] = '\n';
    head[n++] = '\f';
    // The bytes are stored directly because out_byte would flush at every newline of the header.
    // It is called just for the first byte, when the buffer still has to be allocated.
    for (int i = 0; i < n; ++i) {
        if (!r->out) {
            if (out_byte(r, head[i])) return -1;
            continue;
        }
        r->out[r->out_used++] = static_cast<unsigned char>(head[i]);
        if (r->out_used >= OUT_FILL && spool_flush(r)) return -1;
    }
    return spool_flush(r);
}

// The page count into the ten digits of line 3 and the status letter into byte 0.
void patch_header(xml_report* r) {
    unsigned char head[2048];
    // A positioned read and write leave the file offset alone.
    ssize_t got = ::pread(r->fd.get(), head, sizeof head, 0);
    if (got <= 0) return;
    int feeds = 0;
    ssize_t at = 0;
    for (; at < got && feeds < 2; ++at)
        if (head[at] == '\n') ++feeds;
    if (feeds == 2 && got - at >= 10) {
        long count = r->page_count;
        // Digits are filled in from the right over the zeros already there: 12 pages give
        // 0000000012.
        for (int i = 9; i >= 0 && count > 0; --i, count /= 10) head[at + i] = static_cast<unsigned char>('0' + count % 10);
    }
    // Replaces the 'S' written at the opening, so that letter stays in byte 0 until the report is
    // closed.
    head[0] = batch_mode ? 'B' : ' ';
    if (::pwrite(r->fd.get(), head, static_cast<size_t>(got), 0) != got) return;
}

// The plain page image of a FULL-PAGE report: every line up to the last that holds anything.
int write_page_image(xml_report* r) {
    // Finds the last line with a character other than a blank. Empty lines above it are still
    // written, which keeps the text at its height on the page; those below are left out.
    int last = -1;
    for (int s = 0; s < r->line_sets; ++s) {
        const char* c = r->chars + static_cast<size_t>(s) * (r->width + 2);
        for (int i = 0; i < r->width; ++i)
            if (c[i] != ' ') last = s;
    }
    for (int s = 0; s <= last; ++s) {
        // spool_line works on the set chosen by cur_set, and clears it once written, ready for the
        // next page.
        r->cur_set = s;
        if (spool_line(r) || spool_newline(r, 1)) return -1;
    }
    r->cur_set = 0;
    r->line = 1;
    return 0;
}

// The first opening decides between a plain and an XML report, and whether it is viewed.
void choose_xml(xml_report* r) {
    // The document belongs to the report only when XML is chosen; otherwise it is deleted and
    // r->xml stays null.
    xml_doc* d = new xml_doc;
    if (r->flags & REPF_NO_XML) d->flags |= XMLF_NO_XML;
    if (r->flags & REPF_SPOOL_ONLY) d->flags |= XMLF_SPOOL_ONLY;
    if (r->flags & REPF_TO_SCREEN) d->flags |= XMLF_TO_SCREEN;
    if (r->flags & REPF_DIRECT) d->flags |= XMLF_DIRECT;
    if (r->flags & REPF_FULL_XML) d->flags |= XMLF_FULL;
    if (!xml_choose_mode(d)) {
        delete d;
        // Records the decision in the report's own flags, where later openings find it.
        r->flags |= REPF_NO_XML;
        r->flags &= ~(uint32_t{REPF_FULL_XML} | RS_XML | RS_VIEWED | RS_TRANSIENT);
        return;
    }
    r->xml = d;
    r->flags |= RS_XML;
    if (d->flags & XMLF_VIEWED) r->flags |= RS_VIEWED;
    if (d->flags & XMLF_TRANSIENT) r->flags |= RS_TRANSIENT;
    if (!(d->flags & XMLF_FULL)) r->flags &= ~uint32_t{REPF_FULL_XML};
}

// The line and page counters that the report context and its XML document both keep.
template <class From, class To>
void copy_counters(const From& from, To& to) {
    // Used in both directions, by xml_sync_in and xml_sync_out. A counter added to both structures
    // has to be listed here, or the two copies drift apart.
    to.line = from.line;
    to.page_number = from.page_number;
    to.page_count = from.page_count;
    to.real_length = from.real_length;
    to.real_width = from.real_width;
}

}  // namespace

// Needs r->xml. The two running bits are cleared before they are set again, so that a header or
// footer procedure that has ended leaves no trace in the document.
void xml_sync_in(xml_report* r) {
    xml_doc* d = r->xml;
    d->depth = r->depth;
    copy_counters(*r, *d);
    d->flags &= ~(XMLF_HEADER_RUNNING | XMLF_FOOTER_RUNNING);
    if (r->flags & RS_HEADER) d->flags |= XMLF_HEADER_RUNNING;
    if (r->flags & RS_FOOTER) d->flags |= XMLF_FOOTER_RUNNING;
}

// A custom stylesheet can only be switched on here and viewing only switched off; the context's
// other flags are left as they are.
void xml_sync_out(xml_report* r) {
    xml_doc* d = r->xml;
    copy_counters(*d, *r);
    if (d->flags & XMLF_CUSTOM_XSL) r->flags |= RS_CUSTOM_XSL;
    if (!(d->flags & XMLF_VIEWED)) r->flags &= ~RS_VIEWED;
}

bool xml_failed(const xml_report* r) { return r->xml && r->xml->write_failed; }

// The result points into a static string that the next call may change, so it must be used or
// copied before then. REPORTDIR is read at each call, but the working directory is kept from its
// first use, so a later change of directory does not move the reports.
const char* report_dir() {
    static std::string cwd, dir;
    const char* env = std::getenv("REPORTDIR");
    if (env && *env) {
        dir = std::string(env) + "/";
        return dir.c_str();
    }
    if (cwd.empty()) {
        char buf[4096];
        cwd = ::getcwd(buf, sizeof buf) ? buf : ".";
    }
    std::string sub = cwd + "/reports";
    dir = (dir_exists(sub) ? sub : cwd) + "/";
    return dir.c_str();
}

void drop_screen_channel() { screen_report = nullptr; }

int spool_flush(xml_report* r) {
    if (is_xml(r)) return xml_flush(r->xml);
    // An empty buffer must not reach printer_attr, where a length of 0 means a reset of the
    // decoder.
    if (!r->out || r->out_used == 0) return 0;
    if (r->printer_rec) return direct_flush(r);
    int n = r->out_used;
    // Emptied before writing, so a failed flush loses these bytes and does not send them twice.
    r->out_used = 0;
    if (!r->fd) return -1;
    const unsigned char* p = r->out;
    while (n > 0) {
        ssize_t w = ::write(r->fd.get(), p, static_cast<size_t>(n));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return -1;
        p += w;
        n -= static_cast<int>(w);
    }
    return 0;
}

int spool_putc(xml_report* r, int c, bool may_repeat) {
    // Only numbered files and print jobs use the coded form; here the character is replaced if
    // need be and written as one byte.
    if (is_xml(r) || is_named(r)) return out_byte(r, plain_char(c & 0xFF));
    (void)may_repeat;
    return out_run(r, static_cast<unsigned char>(c), 1);
}

// The bytes go out as they are, without replacement or repeat codes.
int spool_puts(xml_report* r, const char* text) {
    for (; *text; ++text)
        if (out_byte(r, static_cast<unsigned char>(*text))) return -1;
    return 0;
}

// Writes the font code before the attribute code, because the decoder clears the other attributes
// when it meets a font. Underline in font 2 (0x0402), coming from font 0, becomes 0x02 0x42 0x01
// 0x81.
int spool_attr(xml_report* r, uint16_t attr) {
    if (is_xml(r) || is_named(r)) return 0;
    int font = attr & 0x000F;
    if (font != (r->cur_attr & 0x000F)) {
        // The added 0x40 keeps the operand out of the control range. Font 10 is written as 0x4A;
        // as 0x0A it would make out_byte flush in the middle of the code.
        if (out_byte(r, 0x02) || out_byte(r, 0x40 + font)) return -1;
    }
    // The high bit serves the same end: bold with dim is 0x8A and not a line feed.
    int b = 0x80;
    if (attr & 0x0400) b |= 0x01;
    if (attr & 0x0200) b |= 0x02;
    if (attr & 0x0100) b |= 0x04;
    if (attr & 0x0040) b |= 0x08;
    if (attr & 0x0010) b |= 0x10;
    if (attr & 0x0020) b |= 0x20;
    if (attr & 0x0080) b |= 0x40;
    if (out_byte(r, 0x01) || out_byte(r, b)) return -1;
    r->cur_attr = attr;
    return 0;
}

void line_clear(xml_report* r) {
    char* c = r->line_chars();
    uint16_t* a = r->line_attrs();
    drill_spec** d = r->line_drills();
    for (int i = 0; i < r->width + 2; ++i) {
        c[i] = ' ';
        a[i] = static_cast<uint16_t>(r->default_font);
        // Just the reference is dropped. The drill specs are owned by the document's list and live
        // until free_line_buffers.
        d[i] = nullptr;
    }
}

void free_line_buffers(xml_report* r) {
    std::free(r->chars);
    std::free(r->attrs);
    std::free(r->drills);
    // Null pointers make the next opening allocate new buffers, and make a second call harmless.
    r->chars = nullptr;
    r->attrs = nullptr;
    r->drills = nullptr;
    if (r->xml) {
        // The next pointer is read before its spec is deleted.
        for (drill_spec* d = r->xml->drills; d;) {
            drill_spec* next = d->next;
            delete d;
            d = next;
        }
        r->xml->drills = nullptr;
    }
}

// Writes the current print line without its line end, which spool_newline adds, and leaves the
// line cleared for new text on success.
int spool_line(xml_report* r) {
    if (is_xml(r)) {
        xml_sync_in(r);
        int rc = xml_line(r->xml, r->line_chars(), r->line_attrs(), r->line_drills());
        xml_sync_out(r);
        line_clear(r);
        r->flags &= ~(RS_LINE_PENDING | RS_PAGE_EMPTY);
        return rc < 0 ? -1 : 0;
    }
    if (screen_report == r) return screen_line(r);
    char* c = r->line_chars();
    uint16_t* a = r->line_attrs();
    uint16_t plain = static_cast<uint16_t>(r->default_font);
    int end = 0;
    // Trailing cells are dropped only if they are blank and in the default attribute; an
    // underlined blank, for one, still counts as part of the line.
    for (int i = 0; i < r->width; ++i)
        if (c[i] != ' ' || a[i] != plain) end = i + 1;
    if (is_named(r)) {
        for (int i = 0; i < r->margin; ++i)
            if (out_byte(r, ' ')) return -1;
        for (int i = 0; i < end; ++i)
            if (out_byte(r, plain_char(static_cast<unsigned char>(c[i])))) return -1;
    } else {
        // The margin and the body as one stream, so that a run of blanks spans both.
        uint16_t cur = r->cur_attr;
        int total = r->margin + end;
        int i = 0;
        while (i < total) {
            unsigned char ch = i < r->margin ? ' ' : static_cast<unsigned char>(c[i - r->margin]);
            // The margin takes whatever attribute is in force, so it costs no attribute code. With
            // a margin of 5 and three leading blanks in that same attribute, one run of 8 is
            // written: 0x88 and a blank.
            uint16_t at = i < r->margin ? cur : a[i - r->margin];
            if (at != cur) {
                if (spool_attr(r, at)) return -1;
                cur = at;
            }
            int n = 1;
            if (!(at & 0x0080)) {
                // Extends the run while character and attribute both stay the same, up to the 127
                // that one count byte can hold.
                while (i + n < total && n < 127) {
                    int j = i + n;
                    unsigned char cj = j < r->margin ? ' ' : static_cast<unsigned char>(c[j - r->margin]);
                    uint16_t aj = j < r->margin ? cur : a[j - r->margin];
                    if (cj != ch || aj != at) break;
                    ++n;
                }
            }
            if (at & 0x0080) {
                // Alternate characters are never counted into repeats.
                if (ch >= 128 ? (out_byte(r, 0x81) || out_byte(r, ch))
                              : ch < 32 ? (out_byte(r, 0x03) || out_byte(r, ch)) : out_byte(r, ch))
                    return -1;
            } else if (out_run(r, ch, n)) {
                return -1;
            }
            i += n;
        }
        // Returns to the default attribute at the line end, so the next line's margin is not
        // printed underlined or in another font.
        if (r->cur_attr != plain && spool_attr(r, plain)) return -1;
    }
    line_clear(r);
    r->flags &= ~(RS_LINE_PENDING | RS_PAGE_EMPTY);
    // Keeps the widest line so far, counted without the margin.
    if (end > r->real_width) r->real_width = end;
    return 0;
}

int spool_newline(xml_report* r, int n) {
    if (is_xml(r)) {
        xml_sync_in(r);
        int rc = r->flags & REPF_FULL_XML ? xml_newline(r->xml, n, false) : xml_end_lines(r->xml, n);
        xml_sync_out(r);
        r->flags &= ~RS_PAGE_EMPTY;
        return rc < 0 ? -1 : 0;
    }
    for (int k = 0; k < n; ++k) {
        if (screen_report == r) win_move(screen_window, screen_window->cursor_row + 1, 0);
        else if (out_byte(r, '\n')) return -1;
        // The line is noted before the counter moves on, so real_length is the highest line that
        // was ended on any page.
        if (r->line > r->real_length) r->real_length = r->line;
        ++r->line;
    }
    r->flags &= ~RS_PAGE_EMPTY;
    return 0;
}

int spool_newpage(xml_report* r, int soft) {
    // A request on a page that is still empty makes no page, which avoids a blank first sheet
    // after the opening. It also clears the flag, so a second request in a row does end the page.
    if (r->flags & RS_PAGE_EMPTY) {
        r->flags &= ~RS_PAGE_EMPTY;
        return 0;
    }
    r->line = 1;
    // The stored page has to go out before the page counters move and before the form feed that
    // ends it.
    if (r->flags & REPF_FULL_PAGE && write_page_image(r)) return -1;
    ++r->page_number;
    ++r->page_count;
    if (is_xml(r)) {
        xml_sync_in(r);
        int rc = 0;
        if (r->flags & REPF_FULL_XML) {
            rc = xml_page_break(r->xml, soft != 0);
            if (r->xml->flags & XMLF_VIEWED) xml_flush_check(r->xml, false);
        } else {
            xml_basic_newpage(r->xml);
        }
        xml_sync_out(r);
        // xml_basic_newpage gives no result here, so a failed write is looked up in the document.
        return rc < 0 || xml_failed(r) ? -1 : 0;
    }
    if (screen_report == r) {
        // The reader must see the full page before the window is cleared for the next one.
        reader_wait(r);
        win_move(screen_window, 0, 0);
        win_clear(screen_window);
        return 0;
    }
    return out_byte(r, '\f');
}

int open_spool(xml_report* r, const char* title) {
    // Still open (a REPORT on the current report): nothing to redo.
    if (r->has_file && r->fd) return 0;
    // The job was set up by an earlier opening; it is made current again and nothing else is
    // reset.
    if (r->printer_rec) return printer_select(r->printer_rec) ? (errno = EIO, -1) : 0;
    // The buffer was freed when the report's file was last closed.
    r->out = nullptr;
    r->out_used = 0;
    // The choice is made at the first opening alone; a report with a file or a document keeps its
    // kind.
    if (!r->has_file && !r->xml) choose_xml(r);
    if (r->flags & REPF_NO_XML) r->flags &= ~(uint32_t{REPF_FULL_XML} | RS_VIEWED);
    bool screen = (r->flags & REPF_TO_SCREEN) && !is_xml(r);
    scr_window* w = nullptr;
    if (screen) {
        w = r->window ? r->window : cur_frame && cur_frame->window ? cur_frame->window : scr_default_window("");
        if (!w) {
            errno = ENXIO;
            return -1;
        }
    }
    // The length is settled before the depth, which is derived from it. A window of 24 rows gives
    // length 23 and depth 17.
    if (r->length <= 0) r->length = screen ? static_cast<int16_t>(w->height_c - 1) : 0;
    if (r->depth == 0) {
        // Six lines are kept back at the foot: length 66 gives depth 60. A length of 6 or less is
        // used whole. A depth of -1, no automatic page end, is not touched.
        if (r->length > 0) r->depth = static_cast<int16_t>(r->length - 6 > 0 ? r->length - 6 : r->length);
        else r->depth = default_depth();
    }
    if (r->width <= 0) r->width = screen ? static_cast<int16_t>(w->width_c) : 132;
    if (screen) {
        if (screen_report == r) return 0;
        status_flush();
        r->fd.reset();
        // Takes the window channel over from whichever report had it.
        screen_window = w;
        screen_report = r;
        win_move(w, 0, 0);
        win_clear(w);
    }
    if (r->flags & REPF_DIRECT && !is_xml(r)) {
        if (printer_setup(r->printer, r->length, r->width, nullptr, 0, 0, 0, r->form_type, nullptr, nullptr)) {
            errno = EIO;
            return -1;
        }
        // printer_setup fills the shared current record; the saved copy belongs to this report
        // until close_xml_spool frees it.
        r->printer_rec = printer_save();
        if (!r->printer_rec) {
            // Without a copy the job cannot be kept, so the one just set up is ended.
            printer_abort(false);
            errno = ENOMEM;
            return -1;
        }
    }
    if (screen || r->printer_rec) {
        // The window is the channel: no file.
    } else if (r->path[0]) {
        // A report continued after its file was closed goes on at the end of that file and returns
        // before the counters, buffers and header are set up again.
        if (r->has_file) {
            r->fd.reset(open_retry(r->path, O_RDWR, 0666));
            if (!r->fd) return -1;
            ::lseek(r->fd.get(), 0, SEEK_END);
            // The document holds a plain descriptor number, which may differ after reopening.
            if (r->xml) r->xml->fd = r->fd.get();
            return 0;
        }
        r->fd.reset(open_retry(r->path, O_RDWR | O_CREAT | O_TRUNC, 0666));
        if (!r->fd) return -1;
        r->has_file = true;
    } else if (create_numbered(r)) {
        return -1;
    }
    if (!r->chars) {
        // A full-page report needs one set per line: length 66 and width 132 take 66 times 134
        // cells.
        r->line_sets = r->flags & REPF_FULL_PAGE && r->length > 0 ? r->length : 1;
        size_t cells = static_cast<size_t>(r->line_sets) * (r->width + 2);
        r->chars = static_cast<char*>(std::malloc(cells));
        r->attrs = static_cast<uint16_t*>(std::malloc(cells * sizeof(uint16_t)));
        r->drills = static_cast<drill_spec**>(std::malloc(cells * sizeof(drill_spec*)));
        if (!r->chars || !r->attrs || !r->drills) {
            errno = ENOMEM;
            return -1;
        }
    }
    r->line = 1;
    r->page_number = 1;
    r->page_count = 1;
    r->cur_attr = 0;
    // line_clear finds its cells through cur_set, so the loop runs on that field itself; it is set
    // back to the first set afterwards.
    for (r->cur_set = 0; r->cur_set < r->line_sets; ++r->cur_set) line_clear(r);
    r->cur_set = 0;
    // When the caller passes the report's own title there is nothing to copy, and snprintf must
    // not be given overlapping buffers.
    if (title && title != r->title) std::snprintf(r->title, sizeof r->title, "%s", title);
    // Drops the run state of an earlier use, keeps the lasting clauses and the choice of output,
    // and marks the page empty so that an immediate page request is swallowed.
    r->flags = (r->flags & (RS_LASTING | RS_XML | RS_VIEWED | RS_TRANSIENT | RS_CUSTOM_XSL)) | RS_PAGE_EMPTY;
    if (is_xml(r)) {
        xml_doc* d = r->xml;
        // Lent to the document; r->fd stays the owner and closes it.
        d->fd = r->fd.get();
        std::snprintf(d->path, sizeof d->path, "%s", r->path);
        std::snprintf(d->title, sizeof d->title, "%s", r->title);
        std::snprintf(d->form_type, sizeof d->form_type, "%s", r->form_type);
        d->width = r->width;
        d->length = r->length;
        d->margin = r->margin;
        d->default_font = r->default_font;
        d->fg = r->fg;
        d->bg = r->bg;
        xml_sync_in(r);
        int rc = xml_open_report(d);
        xml_sync_out(r);
        return rc;
    }
    if (screen) return 0;
    // Only numbered files carry the header; a named file starts with the report's text and a print
    // job with its first bytes.
    if (!is_named(r) && !(r->flags & REPF_DIRECT) && plain_report_info(r)) return -1;
    if (r->default_font && spool_attr(r, static_cast<uint16_t>(r->default_font))) return -1;
    return 0;
}

void close_xml_spool(xml_report* r) {
    if (!r->fd && !r->has_file && screen_report != r && !r->printer_rec) return;
    // The last page of a full-page report exists only in memory until now, so it must be written
    // before the buffers are freed.
    if (r->flags & REPF_FULL_PAGE) write_page_image(r);
    if (is_xml(r)) {
        xml_sync_in(r);
        // Has to run while the descriptor is open and the drill specs exist; both are released
        // just below.
        xml_close_report(r->xml);
        xml_sync_out(r);
        free_line_buffers(r);
        r->fd.reset();
        r->xml->fd = -1;
        // An XML report meant for a printer is printed now; once handed over it is removed
        // with its stylesheet and access list.
        if (r->flags & REPF_DIRECT && r->printer[0] && r->path[0] &&
            spool_to_windows(r->path, r->printer, 0, 0, 0) == 0) {
            std::string base = r->path;
            size_t slash = base.rfind('/'), dot = base.rfind('.');
            // A dot counts as the start of an extension only behind the last slash, so
            // "/data.v1/report" is not cut.
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
            ::unlink(r->path);
            ::unlink((base + ".xsl").c_str());
            ::unlink((base + ".acl").c_str());
            // An empty path shows that the report's file is gone.
            r->path[0] = 0;
        }
        return;
    }
    // Must come before the buffer is freed and before patch_header, which rereads the start of the
    // file from disk.
    spool_flush(r);
    std::free(r->out);
    r->out = nullptr;
    free_line_buffers(r);
    if (screen_report == r) {
        drop_screen_channel();
        return;
    }
    if (r->printer_rec) {
        // printer_close ends whichever job is current, so it runs only when this report's record
        // could be selected. The record is freed in both cases.
        if (printer_select(r->printer_rec) == 0) printer_close(1);
        printer_free(r->printer_rec);
        r->printer_rec = nullptr;
        return;
    }
    if (r->fd && !is_named(r) && !(r->flags & REPF_DIRECT)) patch_header(r);
    r->fd.reset();
}
