// Password derivation: ten characters of a shuffled alphabet, three of which carry the seed
// (the first unshifted, the other two shifted by the first's value) and seven carry check
// values of the seed and the first 14 characters of the name.
#include "files/db_password.h"

#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

// The installation's alphabet order; changing it changes every derived password.
const char alphabet[] = "vRLH3NGOiMmI2Q0Juy1AtzhxrBjP8qUbknD6CKsadcV7fT5Fow9YEgXlZSWpe4";
constexpr int alpha_n = 62;
constexpr int name_len = 14;
constexpr int pos_seed[3] = {1, 4, 8};

int offset_of(int shift) { return shift & 63; }

}  // namespace

char alphabet_shift(int code, int shift) {
    int p = ((code + offset_of(shift)) % alpha_n + alpha_n) % alpha_n;
    return alphabet[p];
}

int alphabet_unshift(char ch, int shift) {
    const char* at = ch ? std::strchr(alphabet, ch) : nullptr;
    if (!at) return -1;
    int p = static_cast<int>(at - alphabet);
    return ((p - offset_of(shift)) % alpha_n + alpha_n) % alpha_n;
}

const char* db_user_password(int seed, const char* name) {
    static char out[11];
    seed &= 0x7FFF;
    unsigned w[name_len];
    size_t n = std::strlen(name);
    for (int i = 0; i < name_len; ++i)
        w[i] = i < static_cast<int>(n) ? static_cast<unsigned char>(name[i])
                                       : static_cast<unsigned char>(alphabet_shift(i * 5 + 3, seed));
    unsigned mix = seed, alt = seed, sum = 0, fold = 0, head;
    for (int i = 0; i < name_len; ++i) mix ^= w[i] << (i % 3);
    for (int i = 0; i < name_len; i += 2) alt ^= (w[i] + (seed >> (i % 5))) & 0xFF;
    for (unsigned s = seed; s; s >>= 1) sum += s & 1;
    for (int i = 0; i < name_len; ++i) sum += w[i];
    for (int i = 0; i < 12; i += 2) {
        fold += w[i] + (seed & 7);
        fold ^= w[i + 1] + ((seed >> 3) & 7);
    }
    head = seed ^ (w[1] * 7 + w[2] * 5 + w[3] * 3 + w[4]);
    int g0 = seed & 31, g1 = (seed >> 5) & 31, g2 = (seed >> 10) & 31;
    out[pos_seed[0]] = alphabet_shift(g0, 0);
    out[pos_seed[1]] = alphabet_shift(g1, g0);
    out[pos_seed[2]] = alphabet_shift(g2, g0);
    out[0] = alphabet_shift(mix & 31, seed >> 2);
    out[2] = alphabet_shift((mix >> 5) & 31, seed >> 7);
    out[3] = alphabet_shift((alt ^ (alt >> 5)) & 31, seed >> 9);
    out[5] = alphabet_shift(sum & 31, 17);
    out[6] = alphabet_shift(fold & 31, seed >> 4);
    out[7] = alphabet_shift((fold >> 5) & 31, 41);
    out[9] = alphabet_shift(head & 31, seed >> 1);
    out[10] = '\0';
    return out;
}

int db_password_check(const char* password, const char* name) {
    if (!password || std::strlen(password) != 10) return -1;
    int g0 = alphabet_unshift(password[pos_seed[0]], 0);
    if (g0 < 0 || g0 > 31) return -1;
    int g1 = alphabet_unshift(password[pos_seed[1]], g0);
    int g2 = alphabet_unshift(password[pos_seed[2]], g0);
    if (g1 < 0 || g1 > 31 || g2 < 0 || g2 > 31) return -1;
    int seed = g0 | g1 << 5 | g2 << 10;
    return std::strcmp(db_user_password(seed, name), password) == 0 ? 0 : -1;
}

int time_mix_stamp() {
    static uint32_t counter = 0;
    counter += 40503;
    uint32_t sum = static_cast<uint32_t>(std::time(nullptr)) + counter;
    return static_cast<int>((sum & 31) | ((sum >> 6) & 31) << 5 | ((sum >> 12) & 31) << 10);
}
