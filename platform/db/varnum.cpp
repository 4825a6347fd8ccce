#include "platform/db/varnum.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

// A NUMBER is an exponent byte and base-100 digits, most significant first: value =
// 0.d1 d2 ... (base 100) x 100^e. Positive: exponent byte 0xC0 + e, digit bytes d + 1.
// Negative: exponent byte 63 - e, digit bytes 101 - d, then the terminator 102 when fewer than
// 20 digits. Zero is the single byte 0x80.

bool varnum_from_decimal(std::string_view text, unsigned char* out) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    std::string ip, fp;
    bool point = false, any = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            (point ? fp : ip) += c;
            any = true;
        } else if (c == ' ') {
            break;
        } else {
            return false;
        }
    }
    for (; i < text.size(); ++i)
        if (text[i] != ' ') return false;
    if (!any) return false;
    size_t lead = ip.find_first_not_of('0');
    ip = lead == std::string::npos ? "" : ip.substr(lead);
    while (!fp.empty() && fp.back() == '0') fp.pop_back();
    if (ip.empty() && fp.empty()) {
        out[0] = 1;
        out[1] = 0x80;
        return true;
    }
    if (ip.size() % 2) ip.insert(ip.begin(), '0');
    if (fp.size() % 2) fp += '0';
    std::vector<int> d;
    for (size_t k = 0; k < ip.size(); k += 2) d.push_back((ip[k] - '0') * 10 + ip[k + 1] - '0');
    for (size_t k = 0; k < fp.size(); k += 2) d.push_back((fp[k] - '0') * 10 + fp[k + 1] - '0');
    int e = static_cast<int>(ip.size() / 2);
    size_t first = 0;
    while (d[first] == 0) {
        ++first;
        --e;
    }
    d.erase(d.begin(), d.begin() + first);
    while (d.back() == 0) d.pop_back();
    if (d.size() > 20) d.resize(20);
    while (d.back() == 0) d.pop_back();
    if (e > 62 || e < -65) return false;
    int n = 1;
    out[n++] = static_cast<unsigned char>(neg ? 63 - e : 0xC0 + e);
    for (int v : d) out[n++] = static_cast<unsigned char>(neg ? 101 - v : v + 1);
    if (neg && d.size() < 20) out[n++] = 102;
    out[0] = static_cast<unsigned char>(n - 1);
    return true;
}

std::string varnum_to_decimal(const unsigned char* v) {
    int len = v[0];
    const unsigned char* b = v + 1;
    if (len < 1 || (len == 1 && b[0] == 0x80)) return "0";
    bool pos = (b[0] & 0x80) != 0;
    int e = pos ? b[0] - 0xC0 : 63 - b[0];
    // Digits beyond 99 (the extreme values that start scans use them) carry into the digit
    // before, so that the text is the number the bytes compute.
    std::vector<int> d;
    for (int i = 1; i < len; ++i) {
        if (!pos && b[i] == 102) break;
        int v = pos ? b[i] - 1 : 101 - b[i];
        d.push_back(v < 0 ? 0 : v);
    }
    for (size_t i = d.size(); i-- > 1;)
        if (d[i] > 99) {
            d[i - 1] += d[i] / 100;
            d[i] %= 100;
        }
    if (!d.empty() && d[0] > 99) {
        d.insert(d.begin(), d[0] / 100);
        d[1] %= 100;
        ++e;
    }
    std::string digits;
    for (int v : d) {
        digits += static_cast<char>('0' + v / 10);
        digits += static_cast<char>('0' + v % 10);
    }
    if (digits.empty()) return "0";
    int point = 2 * e;  // digits before the decimal point
    std::string ip, fp;
    if (point <= 0) {
        fp = std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (point >= static_cast<int>(digits.size())) {
        ip = digits + std::string(point - digits.size(), '0');
    } else {
        ip = digits.substr(0, point);
        fp = digits.substr(point);
    }
    size_t lead = ip.find_first_not_of('0');
    ip = lead == std::string::npos ? "0" : ip.substr(lead);
    while (!fp.empty() && fp.back() == '0') fp.pop_back();
    std::string r = pos ? "" : "-";
    r += ip;
    if (!fp.empty()) r += "." + fp;
    return r;
}

namespace {

// Powers of ten a double holds exactly.
constexpr double pow10_exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

int decimal_digits(uint64_t m) {
    // floor(bits x log10(2)) is the count or one less
    int t = ((64 - __builtin_clzll(m | 1)) * 1233) >> 12;
    int n = t + (m >= powers_of_ten[t] ? 1 : 0);
    return n > 0 ? n : 1;
}

bool varnum_from_scaled(uint64_t u, int scale, bool neg, unsigned char* out) {
    if (scale < 0 || scale > 40) return false;
    if (u == 0) {
        out[0] = 1;
        out[1] = 0x80;
        return true;
    }
    // make the scale even, so that the base-100 digits line up with the decimal point
    if (scale % 2) {
        if (u > UINT64_MAX / 10) {
            if (u % 10) return false;
            u /= 10;
            --scale;
        } else {
            u *= 10;
            ++scale;
        }
    }
    while (scale > 0 && u % 100 == 0) {
        u /= 100;
        scale -= 2;
    }
    int d[10], n = 0;  // base-100 digits, least significant first
    while (u) {
        d[n++] = static_cast<int>(u % 100);
        u /= 100;
    }
    int low = 0;
    while (d[low] == 0) ++low;  // trailing zero digits of an integer
    int e = n - scale / 2;
    if (e > 62 || e < -65) return false;
    int k = 1;
    out[k++] = static_cast<unsigned char>(neg ? 63 - e : 0xC0 + e);
    for (int i = n - 1; i >= low; --i)
        out[k++] = static_cast<unsigned char>(neg ? 101 - d[i] : d[i] + 1);
    if (neg) out[k++] = 102;  // at most 10 digits: always fewer than 20
    out[0] = static_cast<unsigned char>(k - 1);
    return true;
}

bool varnum_from_short_decimal(std::string_view text, unsigned char* out) {
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool neg = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    uint64_t u = 0;
    int digits = 0, scale = 0;
    bool point = false, any = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            any = true;
            if (point) ++scale;
            if (u == 0 && c == '0') continue;  // leading zeros
            if (++digits > 19) return false;
            u = u * 10 + static_cast<uint64_t>(c - '0');
        } else {
            break;
        }
    }
    for (; i < n; ++i)
        if (text[i] != ' ') return false;
    if (!any || scale > 40) return false;
    return varnum_from_scaled(u, scale, neg && u != 0, out);
}

void varnum_from_int(int64_t v, unsigned char* out) {
    bool neg = v < 0;
    uint64_t u = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    varnum_from_scaled(u, 0, neg, out);
}

bool varnum_split(const unsigned char* v, uint64_t& m, int& exp10, bool& neg) {
    int len = v[0];
    const unsigned char* b = v + 1;
    m = 0;
    exp10 = 0;
    neg = false;
    if (len < 1 || len > 21) return false;
    if (len == 1 && b[0] == 0x80) return true;
    bool pos = (b[0] & 0x80) != 0;
    int e = pos ? b[0] - 0xC0 : 63 - b[0];
    int n = 0;
    for (int i = 1; i < len; ++i) {
        if (!pos && b[i] == 102) break;
        int d = pos ? b[i] - 1 : 101 - b[i];
        if (d < 0 || d > 99) return false;  // the text carries or clamps such digits
        if (n == 9 && m > (UINT64_MAX - 99) / 100) return false;
        if (n == 10) return false;
        m = m * 100 + static_cast<uint64_t>(d);
        ++n;
    }
    if (m == 0) return n > 0 || len > 1 ? (exp10 = 0, true) : false;
    exp10 = 2 * (e - n);
    strip_trailing_zeros(m, exp10);
    neg = !pos;
    return true;
}

bool varnum_to_double(const unsigned char* v, double& out) {
    uint64_t m;
    int k;
    bool neg;
    if (!varnum_split(v, m, k, neg)) return false;
    // both operands exact: one correctly rounded operation is what strtod gives
    if (m > (1ULL << 53) || k > 22 || k < -22) return false;
    double x = static_cast<double>(m);
    x = k < 0 ? x / pow10_exact[-k] : x * pow10_exact[k];
    out = neg ? -x : x;
    return true;
}

bool real15_scaled(double d, uint64_t& m, int& scale) {
    // A decimal of at most 15 significant digits comes back from the double nearest to it
    // when printed to 15 digits. So when d is the nearest double to m / 10^s (m below 10^15,
    // the value from 0.0001 up, where "%.15g" uses no exponent), that decimal is its text.
    double a = d < 0 ? -d : d;
    if (a == 0) {
        m = 0;
        scale = 0;
        return true;
    }
    if (a >= 1e-4 && a < 1e15) {
        for (int s = 0; s <= 19; ++s) {
            double t = a * pow10_exact[s];
            if (t >= 1e15) break;
            if (t != static_cast<double>(static_cast<uint64_t>(t))) continue;
            if (t / pow10_exact[s] != a) break;
            uint64_t u = static_cast<uint64_t>(t);
            if (decimal_digits(u) - 1 - s < -4) break;
            m = u;
            scale = s;
            return true;
        }
    }
    return false;
}

bool varnum_from_real15(double d, unsigned char* out) {
    uint64_t m;
    int s;
    if (real15_scaled(d, m, s)) return varnum_from_scaled(m, s, d < 0 && m != 0, out);
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    if (r.ec != std::errc()) return false;
    const char* p = buf;
    bool neg = *p == '-';
    if (neg) ++p;
    uint64_t u = 0;
    int scale = 0, digits = 0;
    bool point = false;
    for (; p < r.ptr; ++p) {
        if (*p == '.') {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            if (++digits > 19) return false;
            u = u * 10 + static_cast<uint64_t>(*p - '0');
            if (point) ++scale;
        } else {
            return false;  // an exponent, inf or nan
        }
    }
    return digits > 0 && varnum_from_scaled(u, scale, neg, out);
}

int varnum_parts_bytes(uint64_t m, int exp10, bool neg) {
    if (m == 0) return 2;
    // the digits span the decimal places exp10 .. exp10 + digits - 1; base-100 digit i holds
    // places 2i and 2i + 1
    int top = exp10 + decimal_digits(m) - 1;
    auto half = [](int p) { return p >= 0 ? p / 2 : -((1 - p) / 2); };
    return 2 + (half(top) - half(exp10) + 1) + (neg ? 1 : 0);
}

namespace {

// +-m x 10^exp10 into VARNUM: false where varnum_from_scaled cannot take it.
bool varnum_from_parts(uint64_t m, int exp10, bool neg, unsigned char* out) {
    if (exp10 <= 0) return varnum_from_scaled(m, -exp10, neg, out);
    if (exp10 > 19 || m > UINT64_MAX / powers_of_ten[exp10]) return false;
    return varnum_from_scaled(m * powers_of_ten[exp10], 0, neg, out);
}

}  // namespace

void number_put_parts(unsigned char* p, uint64_t m, int exp10, bool neg) {
    p[0] = 1;
    p[1] = neg ? 1 : 0;
    p[2] = static_cast<unsigned char>(static_cast<int8_t>(exp10));
    p[3] = 0;
    std::memcpy(p + 4, &m, 8);
}

void number_put_varnum(unsigned char* p, const unsigned char* vn) {
    uint64_t m;
    int k;
    bool neg;
    unsigned char back[24];
    // the parts only where they give the same bytes back
    if (varnum_split(vn, m, k, neg) && k >= -40 && k <= 19 && varnum_from_parts(m, k, neg, back) &&
        back[0] == vn[0] && std::memcmp(back, vn, vn[0] + 1) == 0) {
        number_put_parts(p, m, k, neg);
        return;
    }
    p[0] = 0;
    std::memcpy(p + 1, vn, vn[0] + 1);
}

void number_to_varnum(const unsigned char* p, unsigned char* vn) {
    uint64_t m;
    int k;
    bool neg;
    if (!number_parts(p, m, k, neg)) {
        std::memcpy(vn, p + 1, p[1] + 1);
        return;
    }
    if (!varnum_from_parts(m, k, neg, vn)) {  // not made by number_put_*
        vn[0] = 1;
        vn[1] = 0x80;
    }
}
