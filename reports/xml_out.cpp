// The XML file's buffered writer, content escaping and the mapping of names to XML names.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "foundation/memory.h"
#include "reports/xml_private.h"

namespace {

// Code points of 0x80-0x9F in Windows-1252; 0 where the code page leaves the byte undefined.
const uint16_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The character writer's replacement of a control character (the box-drawing codes of the
// character screen); 10, 12 and 13 pass.
inline int substitute(int c) {
    if (c >= 32 || c == 10 || c == 12 || c == 13) return c;
    switch (c) {
    case 0: return ' ';
    case 25: return '|';
    case 26:
    case 28: return '-';
    case 27: return '*';
    default: return '+';
    }
}

// What one byte becomes in content (single-byte reading).
struct esc_entry {
    uint8_t length;
    char text[11];
};

struct esc_table {
    esc_entry e[256];
    esc_table() {
        for (int c = 0; c < 256; c++) {
            esc_entry& x = e[c];
            const char* fixed = nullptr;
            switch (c) {
            case '<': fixed = "&lt;"; break;
            case '>': fixed = "&gt;"; break;
            case '&': fixed = "&amp;"; break;
            case '"': fixed = "&quot;"; break;
            default: break;
            }
            if (fixed) {
                x.length = static_cast<uint8_t>(std::strlen(fixed));
                std::memcpy(x.text, fixed, x.length);
            } else if (c < 32 && c != 9 && c != 10 && c != 13) {
                // XML 1.0 has no character for these: the character writer's replacement, and a
                // blank for the form feed that it lets through.
                x.length = 1;
                x.text[0] = static_cast<char>(c == 12 ? ' ' : substitute(c));
            } else if (c < 32 || c >= 127) {
                x.length = static_cast<uint8_t>(
                    std::snprintf(x.text, sizeof x.text, "&#%u;", cp1252_code_point(static_cast<unsigned char>(c))));
            } else {
                x.length = 1;
                x.text[0] = static_cast<char>(c);
            }
        }
    }
};
const esc_table esc;

// Decodes a UTF-8 sequence of two to four bytes at p (n bytes available) into a character XML
// allows: its length, or 0 when the bytes are no such sequence.
size_t utf8_decode(const unsigned char* p, size_t n, uint32_t* cp) {
    unsigned char b = p[0];
    size_t len;
    uint32_t v, min;
    if ((b & 0xE0) == 0xC0) { len = 2; v = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; v = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; v = b & 0x07; min = 0x10000; }
    else return 0;
    if (len > n) return 0;
    for (size_t i = 1; i < len; i++) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (p[i] & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE || v == 0xFFFF) return 0;
    *cp = v;
    return len;
}

// Calls out(text, length) for each escaped piece of the text.
template <class Out>
void escape_each(const char* text, size_t length, Out out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const bool utf8 = codepage_mode == 'M';
    size_t start = 0;  // start of a run of bytes that stand for themselves
    for (size_t i = 0; i < length; i++) {
        unsigned char c = p[i];
        const esc_entry& x = esc.e[c];
        if (x.length == 1 && x.text[0] == static_cast<char>(c)) continue;
        if (i > start) out(text + start, i - start);
        uint32_t cp;
        size_t n;
        if (utf8 && c >= 0xC0 && (n = utf8_decode(p + i, length - i, &cp)) != 0) {
            char ref[16];
            int k = std::snprintf(ref, sizeof ref, "&#%u;", cp);
            out(ref, static_cast<size_t>(k));
            i += n - 1;
        } else {
            out(x.text, x.length);
        }
        start = i + 1;
    }
    if (length > start) out(text + start, length - start);
}

inline bool name_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool name_char(unsigned char c) {
    return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

uint32_t cp1252_code_point(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F && cp1252_high[byte - 0x80]) return cp1252_high[byte - 0x80];
    return byte;
}

size_t xml_escape(const char* text, size_t length, char* out, size_t size) {
    if (!size) return 0;
    size_t used = 0;
    bool full = false;
    escape_each(text, length, [&](const char* s, size_t n) {
        if (full) return;
        if (used + n >= size) {
            // Whole pieces only: a run of plain bytes may be cut, a reference may not.
            if (n > 1 && s[0] == '&') { full = true; return; }
            n = size - 1 - used;
            full = true;
        }
        std::memcpy(out + used, s, n);
        used += n;
    });
    out[used] = 0;
    return used;
}

void xml_append_escaped(std::string& s, const char* text, size_t length) {
    escape_each(text, length, [&](const char* p, size_t n) { s.append(p, n); });
}
void xml_append_escaped(std::string& s, const char* text) { xml_append_escaped(s, text, std::strlen(text)); }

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
    for (; *p && used + 1 < size; p++) out[used++] = name_char(*p) ? static_cast<char>(*p) : '_';
    out[used] = 0;
    return used;
}

void xml_append_name(std::string& s, const char* name) {
    char buf[256];
    s.append(buf, xml_name(name, buf, sizeof buf));
}

std::string colour_text(uint16_t colour) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", rgb15_to_rgb24(colour));
    return buf;
}

uint32_t rgb15_to_rgb24(uint16_t colour) {
    auto comp = [](unsigned x) -> uint32_t { return x == 31 ? 255 : x * 8; };
    return comp((colour >> 10) & 31) << 16 | comp((colour >> 5) & 31) << 8 | comp(colour & 31);
}

// ---- the buffered writer ----

int xml_flush(xml_doc* doc) {
    size_t done = 0;
    while (done < doc->used) {
        ssize_t n = ::write(doc->fd, doc->buf + done, doc->used - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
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
    escape_each(text, length, [&](const char* p, size_t n) {
        if (rc == 0) rc = xml_write(doc, p, n);
    });
    return rc;
}

const char* xml_data_dir() {
    static char dir[XML_PATH_MAX + 1];
    static bool taken = false;
    if (!taken) {
        if (!getcwd(dir, sizeof dir)) dir[0] = 0;
        taken = true;
    }
    return dir;
}

std::string dir_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string();
}
