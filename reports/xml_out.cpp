// The XML file's buffered writer, content escaping and the mapping of names to XML names.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>

#include "foundation/memory.h"
#include "foundation/xml_text.h"
#include "reports/xml_private.h"

namespace {

inline int substitute(int c) { return xml_char_substitute(c); }

// Plain ASCII ranges, so the locale has no influence. A ':' is not accepted, which keeps a mapped
// name from gaining a namespace prefix.
inline bool name_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool name_char(unsigned char c) {
    return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

// "9ab" becomes "_9ab", "a b" becomes "a_b", and "#x" becomes "_x" without a prefix because '#'
// itself maps to '_'. Different names can therefore share one XML name.
size_t xml_name(const char* name, char* out, size_t size) {
    if (size < 2) {
        if (size) out[0] = 0;
        return 0;
    }
    size_t used = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    // Mapped first: only a name character that cannot start a name (a digit, '-', '.') or an
    // empty name needs the prefix.
    if (!p[0] || (name_char(p[0]) && !name_start(p[0]))) out[used++] = '_';
    // One byte stays reserved for the NUL, so a long name is cut at size - 1 characters.
    for (; *p && used + 1 < size; p++) out[used++] = name_char(*p) ? static_cast<char>(*p) : '_';
    out[used] = 0;
    return used;
}

void xml_append_name(std::string& s, const char* name) {
    char buf[256];
    s.append(buf, xml_name(name, buf, sizeof buf));
}

namespace {
const struct {
    uint16_t bit;
    const char* tag;
} style_tags[] = {{PA_UNDERLINE, "u"}, {PA_BOLD, "b"}, {PA_ITALIC, "i"}, {PA_SUB, "sub"}, {PA_SUPER, "sup"}};
}  // namespace

void xml_open_styles(std::string& s, uint16_t attr) {
    for (const auto& t : style_tags)
        if (attr & t.bit) s += std::string("<") + t.tag + ">";
}

void xml_close_styles(std::string& s, uint16_t attr) {
    // Walks the table backwards so that the tags nest: bold with italic opens as <b><i> and closes
    // as </i></b>.
    for (size_t i = std::size(style_tags); i-- > 0;)
        if (attr & style_tags[i].bit) s += std::string("</") + style_tags[i].tag + ">";
}

std::string colour_text(uint16_t colour) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", rgb15_to_rgb24(colour));
    return buf;
}

uint32_t rgb15_to_rgb24(uint16_t colour) {
    // Five bits widen by 8, but 31 goes to 255 because 31 * 8 = 248 would miss full intensity.
    // 0x7C00 has red 31 and gives 0xff0000; a blue of 16 gives 128.
    auto comp = [](unsigned x) -> uint32_t { return x == 31 ? 255 : x * 8; };
    return comp((colour >> 10) & 31) << 16 | comp((colour >> 5) & 31) << 8 | comp(colour & 31);
}

// ---- the buffered writer ----

int xml_flush(xml_doc* doc) {
    size_t done = 0;
    while (done < doc->used) {
        ssize_t n = ::write(doc->fd, doc->buf + done, doc->used - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure too, or the loop could spin without progress.
        if (n <= 0) {
            // The unwritten bytes are dropped so the buffer can take data again, while
            // write_failed stays set and makes later flushes and writes return -1.
            doc->used = 0;
            doc->write_failed = true;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    doc->used = 0;
    return doc->write_failed ? -1 : 0;
}

int xml_write(xml_doc* doc, const char* data, size_t length) {
    if (!doc->buf) {
        doc->buf = static_cast<char*>(std::malloc(XML_BUF_SIZE));
        if (!doc->buf) return -1;
        doc->used = 0;
    }
    while (length) {
        size_t room = XML_BUF_SIZE - doc->used;
        // A full buffer is written out when more bytes arrive, not on becoming full. With 65530
        // bytes used, a text of 10 puts 6 in, flushes, then stores the other 4.
        if (!room) {
            if (xml_flush(doc) < 0) return -1;
            room = XML_BUF_SIZE;
        }
        size_t n = length < room ? length : room;
        std::memcpy(doc->buf + doc->used, data, n);
        doc->used += n;
        data += n;
        length -= n;
    }
    return doc->write_failed ? -1 : 0;
}

int xml_putc(xml_doc* doc, int c) {
    char ch = static_cast<char>(substitute(static_cast<unsigned char>(c)));
    return xml_write(doc, &ch, 1);
}

int xml_puts(xml_doc* doc, const char* text) {
    size_t n = std::strlen(text);
    const char* start = text;
    // Unchanged stretches go out in one xml_write; a byte that needs a substitute ends the stretch
    // and goes through xml_putc.
    for (size_t i = 0; i < n; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (substitute(c) == c) continue;
        if (xml_write(doc, start, static_cast<size_t>(text + i - start)) < 0) return -1;
        if (xml_putc(doc, c) < 0) return -1;
        start = text + i + 1;
    }
    return xml_write(doc, start, static_cast<size_t>(text + n - start));
}

int xml_puts_escaped(xml_doc* doc, const char* text, size_t length) {
    int rc = 0;
    xml_escape_each(text, length, [&](const char* p, size_t n) {
        // The walk over the pieces goes on after an error, so rc keeps the first failure and the
        // remaining pieces are skipped.
        if (rc == 0) rc = xml_write(doc, p, n);
    });
    return rc;
}

const char* xml_data_dir() {
    static char dir[XML_PATH_MAX + 1];
    static bool taken = false;
    if (!taken) {
        if (!getcwd(dir, sizeof dir)) dir[0] = 0;
        // Set even when getcwd failed: the directory then stays empty for the rest of the run, and
        // a later change of directory is not noticed either.
        taken = true;
    }
    return dir;
}

std::string dir_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string();
}
