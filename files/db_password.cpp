// Password derivation: HMAC-SHA256 of the account name keyed by the installation's secret,
// the 256-bit result read as one number and written as ten base-62 digits of the alphabet.
// Nothing of the secret can be read back from a password.
#include "files/db_password.h"

#include "files/crypto_lib.h"
#include "files/db_admin.h"

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The installation's alphabet order; changing it changes every derived password.
const char alphabet[] = "vRLH3NGOiMmI2Q0Juy1AtzhxrBjP8qUbknD6CKsadcV7fT5Fow9YEgXlZSWpe4";
constexpr int alpha_n = 62;
constexpr size_t name_len = 14;
constexpr int password_len = 10;

// Divides the big-endian number in n by d in place; the remainder.
unsigned divide(unsigned char* n, size_t len, unsigned d) {
    // Long division, one byte at a time from the most significant. The remainder carried over is
    // below d, so each quotient fits its byte. Dividing the bytes 1, 0 (256) by 62 leaves 0, 4 and
    // returns 8.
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
    // A null name counts as an empty one, and the count stops at 14 characters.
    size_t n = strnlen(name ? name : "", name_len);
    const crypto_api* crypto = crypto_library();
    if (!crypto ||
        !crypto->hmac_sha256(secret.bytes, sizeof secret.bytes, reinterpret_cast<const unsigned char*>(name ? name : ""),
                             n, mac, &mac_len) ||
        mac_len != 32) {
        out[0] = '\0';  // never a password that anything accepts
        return out;
    }
    // Each division yields the lowest remaining base-62 digit, so the password is filled from its
    // right end. Ten digits keep the number modulo 62 to the tenth power, and the quotient left
    // over is dropped.
    for (int i = password_len - 1; i >= 0; --i) out[i] = alphabet[divide(mac, mac_len, alpha_n)];
    out[password_len] = '\0';
    explicit_bzero(mac, sizeof mac);
    return out;
}

int db_password_check(const char* password, const char* name) {
    db_secret secret;
    // The length is tested before the secret is fetched, and it guarantees that the comparison
    // below has ten bytes to read.
    if (!password || std::strlen(password) != password_len || db_password_secret(&secret) != 0)
        return -1;
    const char* want = db_user_password(secret, name);
    explicit_bzero(secret.bytes, sizeof secret.bytes);
    // A failed derivation gives an empty string, which is caught here and never compared.
    if (std::strlen(want) != password_len) return -1;
    const crypto_api* crypto = crypto_library();
    return crypto && crypto->memcmp_fixed(want, password, password_len) == 0 ? 0 : -1;
}

int time_mix_stamp() {
    static uint32_t counter = 0;
    // The step makes calls within the same second start from different sums, though stamps can
    // still repeat. Bits 0-4, 6-10 and 12-16 of the sum are packed together: 4161 (bits 0, 6 and
    // 12) gives 1 + 32 + 1024 = 1057.
    counter += 40503;
    uint32_t sum = static_cast<uint32_t>(std::time(nullptr)) + counter;
    return static_cast<int>((sum & 31) | ((sum >> 6) & 31) << 5 | ((sum >> 12) & 31) << 10);
}

namespace {

// The count is written into each hash and read back by password_verify, so changing it leaves
// stored hashes valid. The salt and hash lengths are not: password_verify accepts only these
// sizes, and changing them would reject existing hashes.
constexpr int hash_iterations = 600000;
constexpr int hash_salt_len = 16;
constexpr int hash_len = 32;
const char hash_scheme[] = "pbkdf2-sha256";

std::string to_hex(const unsigned char* p, int n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Exactly n bytes of lower- or upper-case hexadecimal: false otherwise.
bool from_hex(const std::string& s, unsigned char* out, int n) {
    if (s.size() != size_t(n) * 2) return false;
    for (int i = 0; i < n; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = s[size_t(i) * 2 + k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            // The high digit comes first: "a7" gives 10, then 10 * 16 + 7 = 167.
            v = v << 4 | d;
        }
        out[i] = static_cast<unsigned char>(v);
    }
    return true;
}

}  // namespace

std::string password_hash(const char* password) {
    const crypto_api* crypto = crypto_library();
    unsigned char salt[hash_salt_len], hash[hash_len];
    if (!crypto || !crypto->random_bytes(salt, hash_salt_len) ||
        !crypto->pbkdf2_sha256(password, int(std::strlen(password)), salt, hash_salt_len, hash_iterations, hash,
                               hash_len))
        return "";
    return std::string(hash_scheme) + "$" + std::to_string(hash_iterations) + "$" + to_hex(salt, hash_salt_len) + "$" +
           to_hex(hash, hash_len);
}

int password_verify(const char* password, const char* stored) {
    std::string s = stored ? stored : "";
    // A missing '$' carries npos through to c, so testing c alone covers all three separators. A
    // fourth '$' would fall into the hash text, where from_hex refuses it.
    size_t a = s.find('$'), b = a == std::string::npos ? a : s.find('$', a + 1),
           c = b == std::string::npos ? b : s.find('$', b + 1);
    if (c == std::string::npos || s.compare(0, a, hash_scheme) != 0) return -1;
    std::string count = s.substr(a + 1, b - a - 1);
    // At most nine digits keep the value within an int, so atoi cannot overflow; a count of 0 is
    // refused below.
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos) return -1;
    int iterations = std::atoi(count.c_str());
    unsigned char salt[hash_salt_len], want[hash_len], got[hash_len];
    if (iterations < 1 || !from_hex(s.substr(b + 1, c - b - 1), salt, hash_salt_len) ||
        !from_hex(s.substr(c + 1), want, hash_len))
        return -1;
    const crypto_api* crypto = crypto_library();
    // The stored salt and count are used, not the current constants, so the same password
    // reproduces the stored bytes.
    if (!crypto || !crypto->pbkdf2_sha256(password, int(std::strlen(password)), salt, hash_salt_len, iterations, got,
                                          hash_len))
        return -1;
    return crypto->memcmp_fixed(got, want, hash_len) == 0 ? 0 : -1;
}
