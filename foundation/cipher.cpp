#include "foundation/cipher.h"

#include "foundation/install.h"
#include "platform/registry/keystore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int BLOCK = 130;
constexpr int WHEELS = 6;
constexpr int BARS = 27;
constexpr int wheel_len[WHEELS] = {26, 25, 23, 21, 19, 17};
constexpr int wheel_weight[WHEELS] = {32, 16, 8, 4, 2, 1};

// Values of the system's own; every program that writes or reads these files uses the same.
constexpr unsigned char lead0 = 0x5A, lead1 = 0xC3;
// The offset of the substitution: any value from 36 to 134 makes every step a bijection.
constexpr unsigned offset = 128;
constexpr uint16_t lugs[28] = {
    0x0003, 0x0005, 0x0009, 0x0011, 0x0021, 0x0006, 0x000A, 0x0012, 0x0022, 0x000C,
    0x0014, 0x0024, 0x0018, 0x0028, 0x0030, 0x0001, 0x0002, 0x0004, 0x0008, 0x0010,
    0x0020, 0x0007, 0x0015, 0x002A, 0x0031, 0x000E, 0x0019, 0x0023,
};
constexpr const char* default_key = "TVX7Q2M9K4R8W1P5Z3N6B0C4-H8J2L6F9D1S5G3V7X0Y";

struct machine {
    bool pin[WHEELS][26] = {};
    uint16_t bar[BARS] = {};
    int pos[WHEELS] = {};

    explicit machine(const char* key) {
        unsigned char block[BLOCK] = {};
        block[0] = lead0;
        block[1] = lead1;
        size_t len = std::strlen(key);
        if (len > BLOCK - 2) len = BLOCK - 2;
        std::memcpy(block + 2, key, len);
        size_t first = 2 + len;
        for (size_t p = first; p < BLOCK; ++p)
            block[p] = static_cast<unsigned char>(block[p - 1] ^ block[p - first]);
        int bit = 0;
        for (int w = 0; w < WHEELS; ++w)
            for (int i = 0; i < wheel_len[w]; ++i, ++bit) pin[w][i] = (block[bit / 7] >> (bit % 7)) & 1;
        for (int i = 0; i < BARS; ++i) bar[i] = lugs[block[i] % 28];
    }

    // The shift of the current position, then every wheel advances.
    int step() {
        unsigned sum = 0;
        for (int w = 0; w < WHEELS; ++w)
            if (pin[w][pos[w]]) sum |= static_cast<unsigned>(wheel_weight[w]);
        int count = 0;
        for (int i = 0; i < BARS; ++i)
            if (bar[i] & sum) ++count;
        for (int w = 0; w < WHEELS; ++w) pos[w] = (pos[w] + 1) % wheel_len[w];
        return count % 26;
    }
};

bool kept(unsigned c) { return c == '\t' || c == '\n' || c == ' '; }
bool lower(unsigned c) { return c >= 'a' && c <= 'z'; }

unsigned char substitute(int s, unsigned c) {
    if (kept(c)) return static_cast<unsigned char>(c);
    unsigned r = (static_cast<unsigned>(s) - c - offset) & 0xFF;
    if (lower(r) && c > 'z')
        r = (r + 26) & 0xFF;
    else if (r > 'z' && lower(c))
        r = (r - 26) & 0xFF;
    return static_cast<unsigned char>(kept(r) ? c : r);
}

}  // namespace

void ops_decipher_n(const char* key, const unsigned char* in, size_t n, unsigned char* out) {
    machine m(key);
    for (size_t i = 0; i < n; ++i) out[i] = substitute(m.step(), in[i]);
}

void ops_decipher(const char* key, const char* in, char* out) {
    size_t n = std::strlen(in);
    ops_decipher_n(key, reinterpret_cast<const unsigned char*>(in), n, reinterpret_cast<unsigned char*>(out));
    out[n] = '\0';
}

void ops_encipher_n(const char* key, const unsigned char* in, size_t n, unsigned char* out) {
    // The inverse of each of the 26 substitutions.
    unsigned char inverse[26][256];
    for (int s = 0; s < 26; ++s)
        for (unsigned c = 0; c < 256; ++c) inverse[s][substitute(s, c)] = static_cast<unsigned char>(c);
    machine m(key);
    for (size_t i = 0; i < n; ++i) out[i] = inverse[m.step()][in[i]];
}

const char* ops_key_text() {
    // One key per installation: the machine tree of the install root, which its users read
    // and only its owner writes. A user's environment has no say, or a writer and a reader
    // with different settings could no longer read each other's files.
    static std::string key;
    if (ks_root_dir(ks_root::local_machine).empty()) {
        install_root_once();
        ks_set_root_dir(ks_root::local_machine, tvx_lib_dir());
    }
    std::string v;
    key = ks_get(ks_root::local_machine, OPS_KEY_PATH, OPS_KEY_VALUE, v) && !v.empty() ? v : default_key;
    return key.c_str();
}

const char* ops_file_key(const char* path) {
    static std::string key;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    key = std::string(name) + ops_key_text();
    return key.c_str();
}
