// The text of the open report, its cleaners and writers, and the PCL form conversion.
#include "spooler/report_text.h"

#include <cerrno>
#include <cstring>

#include "foundation/catalogue.h"
#include "spooler/block_reader.h"
#include "spooler/messages.h"
#include "spooler/report_list.h"
#include "spooler/spool_io.h"

#include "files/io.h"

// Reads the open report's text line by line and writes it out as plain text or HTML. A single
// block reader is shared by the start, seek and read functions, so moving the position for one
// caller moves it for the others. The line writers continue from wherever that reader stands, pass
// each raw line through one decoder of the spool codes, and stop when a line of length 0 comes
// back. The form conversion at the end stands apart: it works on two streams and touches neither
// the reader nor the open report.
int report_paged_by_ff = 0;

namespace {

enum : int { HEADER_LINES = 5 };


block_reader reader;

void report_write_failure(const char* target) {
    // Taken before the message is built, since the calls below may change errno.
    int e = errno;
    char text[600];
    std::snprintf(text, sizeof text, "%s '%s' (%s=%d)", msg_text(SM_ERROR_WRITING), target, msg_text(SM_ERRNO), e);
    spool_msg(text);
}

bool put(FILE* out, const std::string& s) { return std::fwrite(s.data(), 1, s.size(), out) == s.size(); }

// Walks a spool line: calls text(byte, times) for a displayable byte, attr(byte) for an
// attribute code with its argument.
template <typename Text, typename Attr>
void walk_line(const char* line, int length, Text text, Attr attr) {
    int repeat = 1;
    for (int i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        // A byte with the high bit set is a count and is not shown itself: 0x85 followed by 'x'
        // gives five x. A count of zero is taken as 1.
        if (c & SPC_REPEAT) {
            repeat = c & 0x7F;
            if (repeat == 0) repeat = 1;
            continue;
        }
        int times = repeat;
        // The count is spent here whatever the byte turns out to be, so it cannot carry over to a
        // later character.
        repeat = 1;
        switch (c) {
        case '\n': case '\f': case '\r': case 0: break;
        case SPC_ATTR:
            // An attribute code that is the last byte of the line has no argument and is dropped.
            if (i + 1 < length) attr(static_cast<unsigned char>(line[++i]));
            break;
        case SPC_FONT:
        case SPC_LEVEL: i++; break;
        case SPC_VLINE: text('|', times); break;
        case SPC_HLINE:
        case SPC_HLINE2: text('-', times); break;
        // Control codes without a case of their own show as '+', which keeps the columns after
        // them in place.
        default: text(c < 32 ? '+' : c, times); break;
        }
    }
}

}  // namespace

int report_text_start() {
    int h = open_report_handle();
    if (h < 0) return -1;
    // The file is rewound before the reader is reset, so that the reader starts again from the
    // first byte.
    io_binary(IO_POSITION, IOF_FIRST, h, nullptr, 0, nullptr, 0, nullptr, 0);
    reader.reset(h);
    report_paged_by_ff = 0;
    if (current_report.is_xml) return 0;
    // The header: up to five lines; a line that begins with a form feed ends it early.
    for (int n = 0; n < HEADER_LINES; n++) {
        // Only peeked at, so the form feed stays unread and becomes the first byte of the first
        // text line.
        int c = reader.peek();
        if (c < 0 || c == '\f') break;
        while ((c = reader.next()) >= 0 && c != '\n') {
        }
    }
    report_paged_by_ff = reader.peek() == '\f';
    return 0;
}

int32_t report_text_position() { return reader.position(); }

int report_text_seek(int32_t position) {
    int h = open_report_handle();
    if (h < 0) return -1;
    // The restore operation takes its target from the position word, not from an argument, so the
    // word must be set first. The reader is reset last, because what it has buffered belongs to
    // the old position.
    set_spool_pos_word(position);
    if (io_binary(IO_RESTORE_POS, 0, h, nullptr, 0, nullptr, 0, nullptr, 0) != 0) return -1;
    reader.reset(h, position);
    return 0;
}

int read_report_line(char* buffer, int maximum) {
    int n = 0, c;
    while ((c = reader.peek()) >= 0) {
        // A form feed after other bytes is left for the next call, where it opens the line:
        // "ab\fcd" is read as "ab", then "\fcd".
        if (c == '\f' && n > 0) break;
        reader.next();
        if (c == '\r') continue;
        // Bytes beyond the room are still consumed, so an overlong line is cut and its rest does
        // not appear as another line. An empty line returns 1 for its line feed, which keeps it
        // distinct from the end of the text.
        if (n < maximum - 1) buffer[n++] = char(c);
        if (c == '\n') break;
        if (c == SPC_LEVEL) {
            // The argument is read without the tests above, so a value equal to a line feed or
            // form feed does not end the line.
            int d = reader.next();
            if (d >= 0 && n < maximum - 1) buffer[n++] = char(d);
        }
    }
    buffer[n] = '\0';
    return n;
}

std::string clean_line_text(const char* line, int length) {
    std::string out;
    walk_line(line, length, [&](int c, int times) { out.append(size_t(times), char(c)); }, [](int) {});
    return out;
}

std::string html_escape(const char* text, bool quotes) {
    std::string out;
    for (const char* p = text; *p; p++) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (quotes) {
                out += "&quot;";
                break;
            }
            [[fallthrough]];
        default: out += *p;
        }
    }
    return out;
}

std::string clean_line_html(const char* line, int length) {
    std::string out;
    const char* open = nullptr;  // the closing tag of the tag still open
    walk_line(
        line, length,
        [&](int c, int times) {
            // The entity is repeated as a whole: a count of 3 before '<' gives "&lt;&lt;&lt;".
            const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
            for (int i = 0; i < times; i++) {
                if (entity) out += entity;
                else out += char(c);
            }
        },
        [&](int bits) {
            if (open) out += open;
            open = nullptr;
            // One tag is open at a time, and the lowest set bit wins: 3 (underline and bold) gives
            // only <U>. With none of the three bits set, the open tag is closed and no other
            // opened.
            if (bits & 1) out += "<U>", open = "</U>";
            else if (bits & 2) out += "<B>", open = "</B>";
            else if (bits & 4) out += "<I>", open = "</I>";
        });
    if (open) out += open;
    return out;
}

int write_text_lines(FILE* out, const char* target, bool keep_ff) {
    char line[REPORT_LINE_MAX];
    bool first = true;
    for (int n; (n = read_report_line(line, sizeof line)) > 0; first = false) {
        std::string text;
        // The form feed itself is lost in the cleaning, so the page break is put back here. The
        // first line gets none, which avoids an empty page or line at the top.
        if (line[0] == '\f' && !first) text += keep_ff ? '\f' : '\n';
        text += clean_line_text(line, n);
        text += '\n';
        if (!put(out, text)) {
            report_write_failure(target);
            return -1;
        }
    }
    // Buffered output may fail only when it is flushed, so success is not reported before this.
    // The stream stays open for the caller.
    if (std::fflush(out) != 0) {
        report_write_failure(target);
        return -1;
    }
    return 1;
}

int write_html_lines(FILE* out, const char* target, const char* title) {
    std::string head = "<HTML>\n<HEAD><TITLE>" + html_escape(title, true) + "</TITLE></HEAD>\n<BODY><PRE>\n";
    if (!put(out, head)) {
        report_write_failure(target);
        return -1;
    }
    char line[REPORT_LINE_MAX];
    bool first = true;
    for (int n; (n = read_report_line(line, sizeof line)) > 0; first = false) {
        std::string text;
        if (line[0] == '\f' && !first) text += "<BR>\n<BR>\n<BR>\n";
        text += clean_line_html(line, n);
        text += '\n';
        if (!put(out, text)) {
            report_write_failure(target);
            return -1;
        }
    }
    if (!put(out, "</PRE></BODY>\n</HTML>\n") || std::fflush(out) != 0) {
        report_write_failure(target);
        return -1;
    }
    return 1;
}

// Works as a small state machine: seq holds the bytes of a sequence not yet decided on, and
// seq_len says how far it has come. Once it is known to be kept, the held bytes are written in
// order; a dropped sequence just clears seq_len.
int pcl_copy_to_form(FILE* in, FILE* out, bool wide) {
    const int ESC = 27;
    unsigned char seq[8];
    int seq_len = 0;
    long block = 0;
    int resets = 0;
    bool ok = true;
    // The write comes before "&& ok", so copying goes on after a failure while the failure is
    // remembered.
    auto write = [&](int c) { ok = std::fputc(c, out) != EOF && ok; };
    auto flush_seq = [&] {
        for (int i = 0; i < seq_len; i++) write(seq[i]);
        seq_len = 0;
    };
    bool stop = false;
    for (int c; !stop && (c = std::fgetc(in)) != EOF;) {
        // Inside a data block nothing is interpreted, since its bytes may equal an escape or a
        // form feed.
        if (block > 0) {
            write(c);
            block--;
            continue;
        }
        if (seq_len == 0) {
            if (c == '\f') continue;
            if (c == ESC || c == 'P') seq[seq_len++] = static_cast<unsigned char>(c);
            else write(c);
            continue;
        }
        if (seq_len == 1) {
            if (seq[0] == 'P') {
                write('P');
                if (c != '\f') write(c);
                seq_len = 0;
            } else if (c == 'E') {
                seq_len = 0;
                // The second reset ends the copy, and input after it is ignored.
                if (++resets == 2) stop = true;
            } else if (c == '&' || c == '*' || c == '(' || c == ')') {
                seq[seq_len++] = static_cast<unsigned char>(c);
            } else {
                flush_seq();
                write(c);
            }
            continue;
        }
        if (seq_len == 2) {
            if ((seq[1] == '(' || seq[1] == ')' || seq[1] == '*') && (c == 's' || c == 'b')) {
                flush_seq();
                // For example, ESC "*b100W" is written out and sets block to 100, so the next 100
                // bytes pass unchanged. Another letter after the digits ends the number without
                // starting a block.
                write(c);
                // A decimal number follows; "W" makes it the size of a data block.
                long number = 0;
                for (;;) {
                    int d = std::fgetc(in);
                    if (d == EOF) {
                        stop = true;
                        break;
                    }
                    write(d);
                    if (d >= '0' && d <= '9') {
                        number = number * 10 + (d - '0');
                        continue;
                    }
                    if (d == 'W') block = number;
                    break;
                }
            } else if (seq[1] == '&' && c == 'l') {
                seq[seq_len++] = static_cast<unsigned char>(c);
            } else {
                flush_seq();
                write(c);
            }
            continue;
        }
        // Just one digit is held. ESC "&l1H" is dropped, while ESC "&l1E" is written when the E
        // arrives and ESC "&l26A" when its second digit does.
        if (seq_len == 3 && c >= '0' && c <= '9') {
            seq[seq_len++] = static_cast<unsigned char>(c);
            continue;
        }
        if (seq_len == 4 && c == 'H') {
            seq_len = 0;  // paper source selection
            continue;
        }
        flush_seq();
        write(c);
    }
    // Writes what is still held when the input ends inside a sequence.
    flush_seq();
    // The wide form selects 16.66 pitch and 8.5 point, the normal one 12 point without setting a
    // pitch.
    const char* tail = wide ? "\x1b*p0X\x1b*p0Y\x1b&l1E\x1b&a1R\x1b&a1C\x1b(s0P\x1b(s16.66H\x1b(s8.5V\x1b&k2G\x1b&l6D"
                            : "\x1b*p0X\x1b*p0Y\x1b&l1E\x1b&a1R\x1b&a1C\x1b(s0P\x1b(s12V\x1b&k2G\x1b&l6D";
    ok = std::fputs(tail, out) != EOF && ok;
    return ok && std::fflush(out) == 0 ? 0 : -1;
}
