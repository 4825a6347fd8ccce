// Password derivation: HMAC-SHA256 of the account name keyed by the installation's secret,
// the 256-bit result read as one number and written as ten base-62 digits of the alphabet.
// Nothing of the secret can be read back from a password.
#include "files/db_password.h"

#include "files/crypto_lib.h"

#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

// The installation's alphabet order; changing it changes every derived password.
const char alphabet[] = "vRLH3NGOiMmI2Q0Juy1AtzhxrBjP8qUbknD6CKsadcV7fT5Fow9YEgXlZSWpe4";
constexpr int alpha_n = 62;
constexpr size_t name_len = 14;
constexpr int password_len = 10;

// Divides the big-endian number in n by d in place; the remainder.
unsigned divide(unsigned char* n, size_t len, unsigned d) {
    unsigned rest = 0;
    for (size_t i = 0; i < len; ++i) {
        unsigned v = rest << 8 | n[i];
        n[i] = static_cast<unsigned char>(v / d);
        rest = v % d;
    }
    return rest;
}

}  // namespace

const char* db_user_password(const db_secret& secret, const char* name) {
    static char out[password_len + 1];
    unsigned char mac[64];  // room for any digest the library makes
    unsigned int mac_len = 0;
    size_t n = strnlen(name ? name : "", name_len);
    const crypto_api* crypto = crypto_library();
    if (!crypto ||
        !crypto->hmac_sha256(secret.bytes, sizeof secret.bytes, reinterpret_cast<const unsigned char*>(name ? name : ""),
                             n, mac, &mac_len) ||
        mac_len != 32) {
        out[0] = '\0';  // never a password that anything accepts
        return out;
    }
    for (int i = password_len - 1; i >= 0; --i) out[i] = alphabet[divide(mac, mac_len, alpha_n)];
    out[password_len] = '\0';
    explicit_bzero(mac, sizeof mac);
    return out;
}

int db_password_check(const char* password, const char* name) {
    db_secret secret;
    if (!password || std::strlen(password) != password_len || db_password_secret(&secret) != 0)
        return -1;
    const char* want = db_user_password(secret, name);
    explicit_bzero(secret.bytes, sizeof secret.bytes);
    if (std::strlen(want) != password_len) return -1;
    const crypto_api* crypto = crypto_library();
    return crypto && crypto->memcmp_fixed(want, password, password_len) == 0 ? 0 : -1;
}

int time_mix_stamp() {
    static uint32_t counter = 0;
    counter += 40503;
    uint32_t sum = static_cast<uint32_t>(std::time(nullptr)) + counter;
    return static_cast<int>((sum & 31) | ((sum >> 6) & 31) << 5 | ((sum >> 12) & 31) << 10);
}
