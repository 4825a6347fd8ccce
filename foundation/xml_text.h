// Text for XML files: the escaping of content and attribute values shared by every writer of
// XML (reports, data-grid exports). Texts are Windows-1252 bytes; in UTF-8 code-page mode ('M')
// a valid UTF-8 sequence is one character.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>

#include "foundation/memory.h"  // codepage_mode

// The character writer's replacement of a control character (the box-drawing codes of the
// character screen); 10, 12 and 13 pass.
inline int xml_char_substitute(int c) {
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

// Windows-1252 code point of a byte (the byte itself outside 0x80-0x9F and for the five
// undefined positions).
uint32_t cp1252_code_point(unsigned char byte);

// Decodes a UTF-8 sequence of two to four bytes at p (n bytes available) into a character XML
// allows: its length, or 0 when the bytes are no such sequence.
size_t utf8_decode(const unsigned char* p, size_t n, uint32_t* cp);

// What one byte becomes in content (single-byte reading).
struct xml_esc_entry {
    uint8_t length;
    char text[11];
};
struct xml_esc_table {
    xml_esc_entry e[256];
    xml_esc_table();
};
extern const xml_esc_table xml_esc;

// Calls out(text, length) for each escaped piece of the text: a run of bytes that stand for
// themselves, or the whole replacement of one character.
template <class Out>
void xml_escape_each(const char* text, size_t length, Out out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const bool utf8 = codepage_mode == 'M';
    size_t start = 0;  // start of a run of bytes that stand for themselves
    for (size_t i = 0; i < length; i++) {
        unsigned char c = p[i];
        const xml_esc_entry& x = xml_esc.e[c];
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

// Escapes text for XML content into out (NUL-terminated, cut at a whole reference when
// out is too small); result: the length written.
size_t xml_escape(const char* text, size_t length, char* out, size_t size);

// Appends text escaped for content (or an attribute value) to s.
void xml_append_escaped(std::string& s, const char* text, size_t length);
void xml_append_escaped(std::string& s, const char* text);

// Where to cut text (length bytes) to at most cut bytes on a character boundary: in UTF-8 mode
// a sequence the cut would split is left out whole.
size_t xml_char_boundary(const char* text, size_t length, size_t cut);
