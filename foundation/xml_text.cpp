/*
 * Turns text into XML-safe text through a table built once with the replacement of each byte
 * value. The escaping functions share xml_escape_each, which passes on plain runs and whole
 * replacements, and differ in where they put those pieces. In UTF-8 mode utf8_decode recognizes
 * multi-byte characters, both for escaping and for finding a cut that splits none.
 */
#include "foundation/xml_text.h"

#include <cstdio>
#include <cstring>

namespace {

// Code points of 0x80-0x9F in Windows-1252; 0 where the code page leaves the byte undefined.
const uint16_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

uint32_t cp1252_code_point(unsigned char byte) {
    // 0x80 gives 0x20AC, while 0x81 has a zero entry and falls through to 0x81 itself.
    if (byte >= 0x80 && byte <= 0x9F && cp1252_high[byte - 0x80]) return cp1252_high[byte - 0x80];
    return byte;
}

xml_esc_table::xml_esc_table() {
    for (int c = 0; c < 256; c++) {
        xml_esc_entry& x = e[c];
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
            x.text[0] = static_cast<char>(c == 12 ? ' ' : xml_char_substitute(c));
        } else if (c < 32 || c >= 127) {
            // Tab, line feed and carriage return land here too and become references, so attribute
            // normalization cannot turn them into blanks. The longest result, "&#8482;", fits the
            // entry.
            x.length = static_cast<uint8_t>(
                std::snprintf(x.text, sizeof x.text, "&#%u;", cp1252_code_point(static_cast<unsigned char>(c))));
        } else {
            x.length = 1;
            x.text[0] = static_cast<char>(c);
        }
    }
}

const xml_esc_table xml_esc;

// Needs at least one byte at p. C3 A9 gives 3 << 6 | 0x29 = 233; on failure cp is left unset.
size_t utf8_decode(const unsigned char* p, size_t n, uint32_t* cp) {
    unsigned char b = p[0];
    size_t len;
    uint32_t v, min;
    if ((b & 0xE0) == 0xC0) { len = 2; v = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; v = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; v = b & 0x07; min = 0x10000; }
    else return 0;
    // Checked before the loop so that a sequence cut off by the end of the text is not read past
    // it.
    if (len > n) return 0;
    for (size_t i = 1; i < len; i++) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (p[i] & 0x3F);
    }
    // v < min rejects overlong forms such as C0 80, which would decode to 0.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE || v == 0xFFFF) return 0;
    *cp = v;
    return len;
}

size_t xml_escape(const char* text, size_t length, char* out, size_t size) {
    if (!size) return 0;
    size_t used = 0;
    bool full = false;
    xml_escape_each(text, length, [&](const char* s, size_t n) {
        if (full) return;
        // Equality counts as too long because the NUL needs a byte: with size 6, "abc<" yields
        // "abc", as "&lt;" would need 8. Once full is set, later pieces are dropped, even those
        // that would fit.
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
    xml_escape_each(text, length, [&](const char* p, size_t n) { s.append(p, n); });
}
void xml_append_escaped(std::string& s, const char* text) { xml_append_escaped(s, text, std::strlen(text)); }

size_t xml_char_boundary(const char* text, size_t length, size_t cut) {
    if (cut >= length) return length;
    if (codepage_mode != 'M' || !cut) return cut;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // The lead byte of a sequence that could reach over the cut lies at most three bytes back.
    for (size_t back = 1; back <= 3 && back <= cut; ++back) {
        // The nearest lead byte decides. For E2 82 AC cut at 2, the lead is two bytes back and the
        // length 3 exceeds 2, so the cut moves to 0. An invalid sequence has length 0 and leaves
        // the cut alone.
        size_t lead = cut - back;
        if (p[lead] < 0xC0) continue;
        uint32_t cp;
        size_t n = utf8_decode(p + lead, length - lead, &cp);
        return n > back ? lead : cut;
    }
    return cut;
}
