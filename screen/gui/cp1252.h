// Windows-1252 texts where they cross into the toolkit: our own table, byte by byte.
#pragma once

#include <string>

// The Unicode code point of a Windows-1252 byte (undefined bytes map to themselves).
char32_t cp1252_to_ucs(unsigned char c);
// The byte for a code point, or '?' when Windows-1252 has none.
unsigned char cp1252_from_ucs(char32_t u);
// Whole texts in UTF-8.
std::string cp1252_to_utf8(const std::string& text);
std::string cp1252_from_utf8(const std::string& utf8);
