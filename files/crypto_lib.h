// The few libcrypto entries database passwords and password hashes need, loaded with their
// first use (most runs never derive a password, and linking the library costs every start its
// symbol look-ups).
#pragma once

#include <cstddef>

struct crypto_api {
    // HMAC-SHA256 of data keyed by key into mac (32 bytes): false on failure.
    bool (*hmac_sha256)(const void* key, int key_len, const unsigned char* data, size_t n, unsigned char* mac,
                        unsigned int* mac_len);
    // n random bytes: false on failure.
    bool (*random_bytes)(unsigned char* out, int n);
    int (*memcmp_fixed)(const void* a, const void* b, size_t n);  // time independent of the bytes
    // PBKDF2-HMAC-SHA256 of the password with the salt over the iterations into out (n bytes):
    // false on failure.
    bool (*pbkdf2_sha256)(const char* password, int password_len, const unsigned char* salt, int salt_len,
                          int iterations, unsigned char* out, int n);
};

// The entries, or null when the library cannot be loaded.
const crypto_api* crypto_library();
