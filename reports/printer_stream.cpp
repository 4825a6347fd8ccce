// The output stream to the printer: bytes, attributes, lines, form feeds and the form overlay,
// buffered and sent to the record's device or queue job.
#include "reports/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/memory.h"
#include "foundation/process.h"
#include "foundation/tempfile.h"
#include "platform/fd/unique_fd.h"
#include "foundation/user.h"
#include "platform/printq/printq.h"
#include "reports/printcap.h"
#include "reports/printer_int.h"
#include "screen/msg.h"
#include "screen/input.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "screen/wait.h"

namespace {

// Remembers across calls that the missing form file was already reported, so the message appears
// once and not at each page. A later successful open clears it, which lets a new failure be shown
// again.
bool overlay_failed_shown = false;

// Writes bytes to the record's output: its queue job, else its descriptor. 0, or -1 with errno
// set (the queue's status code for a queue job).
int write_out(printer_entry* e, const void* data, size_t size) {
    // A queue job reports its status through err. Copying that to errno lets callers read the
    // cause in the same place for both kinds of output.
    if (e->queue) {
        int err = 0;
        if (printq_write(e->queue, data, size, &err) == 0) return 0;
        errno = err;
        return -1;
    }
    const char* p = static_cast<const char*>(data);
    size_t n = size;
    while (n > 0) {
        // A record without a descriptor takes the same failure path as a failed write, with EBADF
        // as the cause. A short write goes round the loop with the rest of the bytes.
        ssize_t w = e->fd ? ::write(e->fd.get(), p, n) : (errno = EBADF, -1);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return -1;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

// The buffer counts as empty before the write, so bytes of a failed write are not sent again by
// the next flush. While pages are being skipped the bytes are dropped and the flush still
// succeeds.
int flush_buffer(printer_entry* e) {
    int n = e->buf_used;
    e->buf_used = 0;
    if (e->skip_pages > 0 || n <= 0) return 0;
    return write_out(e, e->buf, static_cast<size_t>(n));
}

int bit(uint16_t w, uint16_t b) { return (w & b) ? 1 : 0; }

// The page-skip and page-limit rules at a page end: 0, or -2 when the limit is used up.
int page_rules(printer_entry* e, bool* skipped_done) {
    *skipped_done = false;
    // The limit starts to count once the skipped pages are over. With skip_pages 2 and page_limit
    // 3, page ends one and two use up the skip, the second sets skipped_done, and the fifth
    // returns -2. A limit of 0 means none; -1 marks it used up, which printer_attr tests before it
    // prints more.
    if (e->skip_pages == 0) {
        if (e->page_limit > 0 && --e->page_limit == 0) {
            e->page_limit = -1;
            return -2;
        }
        return 0;
    }
    if (--e->skip_pages == 0) *skipped_done = true;
    return 0;
}

// Pages skipped up to here: the buffered output is dropped and the attributes sent again.
int resume_after_skip(printer_entry* e) {
    // skip_pages is already 0 here, so a flush would really write what is left of the skipped
    // page; it has to be dropped first. Clearing applied makes printer_set_attrs see the
    // attributes in force as changes, because their escapes were dropped with the skipped pages.
    e->buf_used = 0;
    uint16_t saved = e->applied;
    e->applied = 0;
    printer_set_attrs(saved);
    return 0;
}

}  // namespace

// Writes an expanded escape; a failure ends the job.
int printer_escape(const char* esc, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8, int p9) {
    // A null escape means the printer type has no such function; that counts as success, so
    // callers need not test for it first.
    if (!esc) return 0;
    char buf[512];
    cap_expand(buf, sizeof buf, esc, p1, p2, p3, p4, p5, p6, p7, p8, p9);
    if (printer_puts(buf, 1)) return printer_abort(true);
    return 0;
}


// Text ends at its first NUL, so a zero byte has to go through printer_putc. A failure returns -1
// without ending the job; the callers do that.
int printer_puts(const char* text, int times) {
    for (int t = 0; t < times; ++t)
        for (const char* p = text; *p; ++p)
            if (printer_putc(static_cast<unsigned char>(*p), 1)) return -1;
    return 0;
}

// A count of 0 or less stores nothing and flushes instead, which is how printer_putc(0, 0) is used
// throughout. Otherwise the space is tested before each byte is stored: with a buffer of 2048, the
// flush comes once 2040 bytes are held.
int printer_putc(int byte, int count) {
    printer_entry* e = printer_current;
    if (!e) return -1;
    if (count <= 0) return flush_buffer(e);
    for (int i = 0; i < count; ++i) {
        if (e->buf_used >= e->buf_size - 8 && flush_buffer(e)) return -1;
        e->buf[e->buf_used++] = static_cast<unsigned char>(byte);
    }
    return 0;
}

// Moves the printer from the applied attributes to word: reset first, then font, then the single
// escapes for bits that changed, and last the combined sgr escape. The result is -1 on failure,
// else the bits that need the line printed again over itself, so a positive value is not an error.
int printer_set_attrs(uint16_t word) {
    printer_entry* e = printer_current;
    uint16_t old = e->applied;
    int passes = 0;
    int und = bit(word, PA_UNDERLINE), bold = bit(word, PA_BOLD), ital = bit(word, PA_ITALIC),
        dim = bit(word, PA_DIM), sup = bit(word, PA_SUPER), sub = bit(word, PA_SUB), alt = bit(word, PA_ALTCHAR);
    int fontno = word & PA_FONT;
    if (e->sgr0 && printer_escape(e->sgr0)) return -1;
    if ((word & PA_FONT) != (old & PA_FONT) || !e->sgr) {
        // Falls back to the nearest lower font that has an escape. Font 5 with only 0 and 3
        // defined sends the escape of font 3, yet still passes 5 as its parameter.
        for (int f = fontno; f >= 0; --f) {
            if (!e->font[f]) continue;
            if (printer_escape(e->font[f], fontno, und, 0, ital, dim, bold, sup, sub, alt)) return -1;
            break;
        }
    }
    auto change = [&](uint16_t b, const char* on, const char* off) -> int {
        if ((word & b) == (old & b)) return 0;
        return printer_escape((word & b) ? on : off);
    };
    // Underline and bold that change: the escape that ends or starts them; a printer with neither
    // that escape nor sgr prints the line again over itself (the pass bit).
    auto overstruck = [&](uint16_t b, const char* on, const char* off) -> int {
        if (!(word & b)) return printer_escape(off) ? -1 : 0;
        if (on) return printer_escape(on) ? -1 : 0;
        if (!e->sgr) passes |= b;
        return 0;
    };
    if (((word ^ old) & PA_UNDERLINE) && overstruck(PA_UNDERLINE, e->und, e->und0)) return -1;
    if ((word ^ old) & PA_BOLD) {
        if (overstruck(PA_BOLD, e->bold, e->bold0)) return -1;
    } else if (change(PA_DIM, e->dim, e->dim0)) {
        return -1;
    }
    if (change(PA_ITALIC, e->italic, e->italic0) || change(PA_SUB, e->sub, e->sub0) ||
        change(PA_SUPER, e->super, e->super0) || change(PA_ALTCHAR, e->altchar, e->altchar0))
        return -1;
    if (e->sgr && printer_escape(e->sgr, fontno, und, 0, ital, dim, bold, sup, sub, alt)) return -1;
    // Recorded only after all escapes went out, so a failure leaves the previous word in place.
    e->applied = word;
    return passes;
}

int printer_newline() {
    printer_entry* e = printer_current;
    if (printer_puts(e->lf ? e->lf : "\r\n", 1)) return printer_abort(true);
    // With neither a system name nor a device, the output is flushed at each line end instead of
    // waiting for a full buffer.
    if (!e->sysname && !e->dev && printer_putc(0, 0)) return printer_abort(true);
    ++e->line_count;
    // A negative page length means that pages end by counting lines here: -66 ends a page at the
    // 66th line feed. With a positive length this test is false, and pages end at the form feed
    // codes.
    if (e->page_length < 0 && e->line_count >= -e->page_length) {
        e->line_count = 0;
        bool resumed = false;
        if (page_rules(e, &resumed) == -2) return -2;
        if (resumed) resume_after_skip(e);
    }
    return 0;
}

int printer_formfeed() {
    printer_entry* e = printer_current;
    if (e->form_esc || e->page_length <= 0 || e->sheet_feed) {
        // A page filled to its exact length has already been fed line by line; another form feed
        // would add an empty page.
        bool exact = e->page_length > 0 && e->line_count == e->page_length && !e->sheet_feed;
        if (!exact && printer_puts(e->ff ? e->ff : "\f", 1)) return printer_abort(true);
    } else {
        while (e->line_count < e->page_length) {
            if (printer_puts(e->lf ? e->lf : "\r\n", 1)) return printer_abort(true);
            ++e->line_count;
        }
    }
    if (printer_putc(0, 0)) return printer_abort(true);
    e->line_count = 0;
    return 0;
}

int printer_form_overlay() {
    printer_entry* e = printer_current;
    if (!e->form || !e->form[0]) return 0;
    // The overlay is printed with all attributes off, and the word saved here is put back after
    // it.
    uint16_t saved = e->applied;
    if (e->applied != 0) {
        if (printer_set_attrs(0) < 0) return -1;
    }
    if (!e->form_fd) e->form_fd.reset(::open(e->form, O_RDONLY));
    if (!e->form_fd) {
        if (!overlay_failed_shown) {
            msg_printf("PRINTERS: can't open forms file '%s' (errno=%d)", e->form, errno);
            status_flush();
            overlay_failed_shown = true;
        }
    } else {
        overlay_failed_shown = false;
        // The form's bytes go straight to write_out, past the buffer. What is buffered must leave
        // first or it would print after the form.
        if (printer_putc(0, 0)) return printer_abort(true);
        ::lseek(e->form_fd.get(), 0, SEEK_SET);
        char block[2048];
        ssize_t n;
        while ((n = ::read(e->form_fd.get(), block, sizeof block)) > 0) {
            // On a skipped page the form is read but not sent.
            if (e->skip_pages > 0) continue;
            if (write_out(e, block, static_cast<size_t>(n))) return printer_abort(true);
        }
    }
    // The form file may have changed the printer's state in ways the record can't know. The
    // complement differs from saved in every bit, so printer_set_attrs treats each attribute as
    // changed.
    e->applied = static_cast<uint16_t>(~saved);
    if (printer_set_attrs(saved) < 0) return -1;
    if (e->home && printer_escape(e->home)) return -1;
    return 0;
}

// Decodes one chunk. Pending codes live in the record because a code and its operand may fall into
// different chunks. Pass 0 prints the text; a pass of PA_BOLD or PA_UNDERLINE decodes the same
// bytes again to overprint. Returns -1 on failure, -2 when the page limit is reached, else the
// overprint bits that pass 0 gathered.
int printer_line(const unsigned char* text, int length, int pass) {
    printer_entry* e = printer_current;
    int passes = 0;
    for (int i = 0; i < length; ++i) {
        int c = text[i];
        if (e->next_font) {
            e->next_font = false;
            // A font code clears the other attributes and sends nothing yet; the attribute code
            // that follows it applies both.
            e->attr = static_cast<uint16_t>(c & PA_FONT);
            continue;
        }
        if (e->next_attr) {
            e->next_attr = false;
            // The high bit of the operand carries no attribute: 0x83 means underline and bold,
            // just as 0x03 would.
            uint16_t w = e->attr & PA_FONT;
            if (c & 0x01) w |= PA_UNDERLINE;
            if (c & 0x02) w |= PA_BOLD;
            if (c & 0x04) w |= PA_ITALIC;
            if (c & 0x08) w |= PA_DIM;
            if (c & 0x10) w |= PA_SUB;
            if (c & 0x20) w |= PA_SUPER;
            if (c & 0x40) w |= PA_ALTCHAR;
            e->attr = w;
            if (e->attr != e->applied) {
                int r = printer_set_attrs(e->attr);
                if (r < 0) return r;
                passes |= r;
            }
            continue;
        }
        if (e->next_code4) {
            e->next_code4 = false;
            e->code4_byte = static_cast<uint8_t>(c);
            continue;
        }
        bool literal = e->next_literal;
        e->next_literal = false;
        // Counts the next byte: 0x85 then 'x' prints five. With a count pending, a byte from 0x80
        // up is a character, so 0x81 0xC4 prints 0xC4 once.
        if (!literal && e->repeat < 0 && c >= 0x80) {
            e->repeat = static_cast<int16_t>(c - 0x80);
            continue;
        }
        int count = e->repeat >= 0 ? e->repeat : 1;
        int byte = -1;  // the byte to print in pass 0, -1 for none
        bool is_char = literal || c >= 0x20;
        if (!literal && c < 0x20) {
            switch (c) {
            case 0x00: {
                e->attr = 0;
                int r = printer_set_attrs(0);
                if (r < 0) return r;
                passes |= r;
                continue;
            }
            case 0x01: e->next_attr = true; continue;
            case 0x02: e->next_font = true; continue;
            case 0x03: e->next_literal = true; continue;
            case 0x04: e->next_code4 = true; continue;
            case 0x0D: continue;
            case 0x0A:
                if (pass) return 0;
                // The paper must not advance before the overprint passes have run. The repeat
                // count stays in the record, where printer_attr reads how many line ends to send.
                if (passes) return passes;
                e->repeat = -1;
                for (int k = 0; k < count; ++k) {
                    int r = printer_newline();
                    if (r) return r;
                }
                continue;
            case 0x0C:
                e->repeat = -1;
                if (pass) {
                    if (printer_putc(' ', count)) return printer_abort(true);
                    continue;
                }
                for (int k = 0; k < count; ++k) {
                    bool resumed = false;
                    if (e->skip_pages == 0) {
                        // The limit is tested before the feed, so when it is reached neither the
                        // form feed nor the next page's overlay is sent.
                        if (page_rules(e, &resumed) == -2) return -2;
                        if (printer_formfeed()) return -1;
                        if (e->form && e->form[0] && printer_form_overlay()) return -1;
                    } else {
                        page_rules(e, &resumed);
                        if (resumed) resume_after_skip(e);
                    }
                    e->line_count = 0;
                }
                continue;
            case 0x09: byte = 9; break;
            case 0x1A:
            case 0x1C: byte = line_drawing[10]; break;
            default:
                // Maps 0x10 to 0x19 onto the first ten line-drawing entries: 0x13 takes index 3,
                // the j corner.
                if (c >= 0x10 && c <= 0x19) byte = static_cast<unsigned char>(line_drawing[c - 0x10]);
                else byte = '+';
                break;
            }
        } else {
            byte = c;
        }
        e->repeat = -1;
        // An overprint pass puts a blank wherever the attribute is off, so that the marked
        // characters land in the same columns as in pass 0.
        if (pass == PA_BOLD) byte = is_char && (e->attr & PA_BOLD) ? byte : ' ';
        else if (pass == PA_UNDERLINE) byte = is_char && (e->attr & PA_UNDERLINE) ? '_' : ' ';
        if (printer_putc(byte, count)) return printer_abort(true);
    }
    return pass ? 0 : passes;
}

// Prints one chunk, repeating it over itself where the printer lacks the escapes. The caller ends
// a chunk at each newline, as out_byte does, because pass 0 stops there when an overprint is due.
// A length of 0 or less flushes and resets the decoder.
int printer_attr(const unsigned char* text, int length) {
    printer_entry* e = printer_current;
    if (!e) return -1;
    if (length <= 0) {
        int r = printer_putc(0, 0);
        e->attr = 0;
        e->repeat = -1;
        e->next_font = e->next_attr = e->next_literal = e->next_code4 = false;
        return r ? printer_abort(true) : 0;
    }
    if (e->page_limit < 0) return -2;
    uint16_t attr = e->attr;
    int16_t repeat = e->repeat;
    bool nf = e->next_font, na = e->next_attr, nl = e->next_literal, n4 = e->next_code4;
    int r = printer_line(text, length, 0);
    if (r <= 0) return r;
    int16_t ends = e->repeat >= 0 ? e->repeat : 1;
    // Each pass decodes the chunk from its start, so the decoder must stand as it did before the
    // first byte.
    auto restore = [&] {
        e->attr = attr;
        e->repeat = repeat;
        e->next_font = nf;
        e->next_attr = na;
        e->next_literal = nl;
        e->next_code4 = n4;
    };
    if (r & PA_BOLD) {
        for (int k = 0; k < 2; ++k) {
            restore();
            // A carriage return without a line feed brings the next pass back over the same line.
            if (printer_putc(13, 1)) return printer_abort(true);
            if (printer_line(text, length, PA_BOLD) < 0) return -1;
        }
    }
    if (r & PA_UNDERLINE) {
        restore();
        if (printer_putc(13, 1)) return printer_abort(true);
        if (printer_line(text, length, PA_UNDERLINE) < 0) return -1;
    }
    e->repeat = -1;
    for (int k = 0; k < ends; ++k) {
        int n = printer_newline();
        if (n) return n;
    }
    return 0;
}
