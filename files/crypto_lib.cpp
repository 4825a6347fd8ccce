/*
 * Wraps a handful of libcrypto functions, resolved at run time, in a table of plain function
 * pointers. The wrappers call through the loaded entries, so they may be used only by way of a
 * non-null result of crypto_library, which does the loading.
 */
#include "files/crypto_lib.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "platform/dynlib/dynlib.h"

namespace {

#define CRYPTO_ENTRIES(X)                                                     \
    X(HMAC) X(EVP_sha256) X(RAND_bytes) X(CRYPTO_memcmp) X(PKCS5_PBKDF2_HMAC)
DYNLIB_TABLE(entries, CRYPTO_ENTRIES);
entries lib;

bool hmac_sha256(const void* key, int key_len, const unsigned char* data, size_t n, unsigned char* mac,
                 unsigned int* mac_len) {
    const EVP_MD* md = lib.EVP_sha256();
    return md && lib.HMAC(md, key, key_len, data, n, mac, mac_len) != nullptr;
}
bool random_bytes(unsigned char* out, int n) { return lib.RAND_bytes(out, n) == 1; }
int memcmp_fixed(const void* a, const void* b, size_t n) { return lib.CRYPTO_memcmp(a, b, n); }
bool pbkdf2_sha256(const char* password, int password_len, const unsigned char* salt, int salt_len, int iterations,
                   unsigned char* out, int n) {
    const EVP_MD* md = lib.EVP_sha256();
    return md && lib.PKCS5_PBKDF2_HMAC(password, password_len, salt, salt_len, iterations, md, n, out) == 1;
}

const crypto_api api = {hmac_sha256, random_bytes, memcmp_fixed, pbkdf2_sha256};

}  // namespace

const crypto_api* crypto_library() {
    // The static is initialised once, so a failed load is remembered as well: later calls return
    // null without trying again.
    static const bool loaded = dynlib_load("libcrypto.so.3", lib);
    return loaded ? &api : nullptr;
}
