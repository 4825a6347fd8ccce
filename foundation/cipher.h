// The cipher of customised-operations files (".zrd"): a text-to-text stream cipher of six pin
// wheels and a cage of 27 bars. Blanks, tabs and line feeds stay in place; for every key
// position the substitution is a bijection on the 256 byte values, so enciphering is its exact
// inverse.
#pragma once

#include <cstddef>

// Deciphers the NUL-terminated input into out (at least as long as the input plus its NUL).
void ops_decipher(const char* key, const char* in, char* out);

// The same over n bytes (a NUL byte is enciphered like any other).
void ops_decipher_n(const char* key, const unsigned char* in, size_t n, unsigned char* out);

// The inverse: enciphers n bytes so that ops_decipher_n gives them back.
void ops_encipher_n(const char* key, const unsigned char* in, size_t n, unsigned char* out);

// The fixed key text of customised-operations files: the installation's setting (the value
// OPS_KEY_VALUE of the key OPS_KEY_PATH in the machine tree of the key store) when set, else
// the built-in default. The cipher hides the text from a casual reader; it protects nothing.
const char* ops_key_text();
constexpr const char* OPS_KEY_PATH = "Software\\TALVEX\\TvxScreen";
constexpr const char* OPS_KEY_VALUE = "ZrdKey";

// The key of a customised-operations file: its last path component followed by ops_key_text().
// Returned in a static buffer.
const char* ops_file_key(const char* path);
