#include "platform/db/varnum.h"

#include <cctype>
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
