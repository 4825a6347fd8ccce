/*
 * Converts text between Windows-1252 bytes and UTF-8 by way of code points. Both directions share
 * one table for the bytes 0x80 to 0x9F, as the others equal their code points. The text functions
 * step through the string and hand each character to the single-character functions, with '?' for
 * what cannot be expressed.
 */
#include "screen/gui/cp1252.h"

static const char32_t high[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

char32_t cp1252_to_ucs(unsigned char c) { return c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c; }

unsigned char cp1252_from_ucs(char32_t u) {
    // These ranges equal their bytes and skip the search.
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return (unsigned char)u;
    for (int i = 0; i < 32; ++i)
        if (high[i] == u) return (unsigned char)(0x80 + i);
    return '?';
}

std::string cp1252_to_utf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        char32_t u = cp1252_to_ucs(c);
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            // Three bytes suffice, as the table stays below 0x10000: byte 0x80 is U+20AC and gives
            // E2 82 AC.
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string cp1252_from_utf8(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        char32_t u;
        int n;
        if (c < 0x80) u = c, n = 1;
        else if ((c & 0xE0) == 0xC0) u = c & 0x1F, n = 2;
        else if ((c & 0xF0) == 0xE0) u = c & 0x0F, n = 3;
        else if ((c & 0xF8) == 0xF0) u = c & 0x07, n = 4;
        else { out += '?'; ++i; continue; }
        // A sequence cut off by the end of the text becomes one '?'.
        if (i + n > s.size()) { out += '?'; break; }
        for (int k = 1; k < n; ++k) u = (u << 6) | (s[i + k] & 0x3F);
        out += char(cp1252_from_ucs(u));
        i += n;
    }
    return out;
}
