#include "files/crypto_lib.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <dlfcn.h>

namespace {

struct entries {
    decltype(&::HMAC) HMAC;
    decltype(&::EVP_sha256) EVP_sha256;
    decltype(&::RAND_bytes) RAND_bytes;
    decltype(&::CRYPTO_memcmp) CRYPTO_memcmp;
    decltype(&::PKCS5_PBKDF2_HMAC) PKCS5_PBKDF2_HMAC;
};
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

template <class F>
bool take(void* handle, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}

}  // namespace

const crypto_api* crypto_library() {
    static const bool loaded = [] {
        void* h = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        return h && take(h, "HMAC", lib.HMAC) && take(h, "EVP_sha256", lib.EVP_sha256) &&
               take(h, "RAND_bytes", lib.RAND_bytes) && take(h, "CRYPTO_memcmp", lib.CRYPTO_memcmp) &&
               take(h, "PKCS5_PBKDF2_HMAC", lib.PKCS5_PBKDF2_HMAC);
    }();
    return loaded ? &api : nullptr;
}
