#include "viewer/common/text_util.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#include <dirent.h>
#include <fnmatch.h>

namespace {
void escape_one(unsigned long c, std::string& out) {
    switch (c) {
    case '\'': out += "&apos;"; return;
    case '&': out += "&amp;"; return;
    case '"': out += "&quot;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: break;
    }
    if (c == '\n' || (c >= 32 && c <= 127)) {
        out += static_cast<char>(c);
        return;
    }
    out += "&#" + std::to_string(c) + ";";
}
}  // namespace

void escape_text(const std::string& in, std::string& out) {
    out.clear();
    for (unsigned char c : in) escape_one(c, out);
}

size_t escape_wide_text(const std::u16string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned long c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        escape_one(c, out);
    }
    return out.size();
}

bool to_lower_ascii(std::string& text) {
    bool changed = false;
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a'), changed = true;
    return changed;
}

bool to_upper_ascii(std::string& text) {
    bool changed = false;
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A'), changed = true;
    return changed;
}

int trim_leading_spaces(std::string& text) {
    size_t n = text.find_first_not_of(' ');
    if (n != std::string::npos) text.erase(0, n);
    return static_cast<int>(text.size()) + 1;
}

size_t closing_bracket(const std::string& text, size_t open, char close) {
    const char opener = text[open];
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == opener) ++depth;
        else if (text[i] == close && --depth == 0) return i;
    }
    return std::string::npos;
}

void bracket_items(const std::string& text, std::vector<std::string>& out) {
    out.clear();
    int depth = 0;
    std::string cur;
    for (char c : text) {
        if (c == '<') {
            if (depth++ == 0) cur.clear();
        } else if (c == '>' && depth > 0) {
            if (--depth == 0) out.push_back(cur);
        } else if (depth > 0) {
            cur += c;
        }
    }
    if (depth > 0) out.push_back(cur);
}

std::string base_name_of(const std::string& path) {
    size_t s = path.find_last_of("/\\");
    std::string name = s == std::string::npos ? path : path.substr(s + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void list_files(const std::string& pattern, const std::string& folder, std::vector<std::string>& out) {
    out.clear();
    std::string pat = pattern.empty() ? "*" : pattern;
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (!*e->d_name || fnmatch(pat.c_str(), e->d_name, 0) != 0) continue;
        out.push_back(folder.empty() ? std::string(e->d_name) : folder + "/" + e->d_name);
    }
    closedir(d);
}

std::string find_new_file(const std::vector<std::string>& old_list, const std::vector<std::string>& new_list) {
    std::vector<std::string> cand;
    for (const std::string& n : new_list) {
        if (n.empty() || n.find("printSols") != std::string::npos) continue;
        if (n.size() > 12 && n.find("html.html") != std::string::npos) continue;
        bool known = false;
        for (const std::string& o : old_list) known = known || o == n;
        if (!known) cand.push_back(n);
    }
    if (cand.empty()) return std::string();
    for (const std::string& c : cand)
        if (base_name_of(c).size() == 8) return c;
    return cand.front();
}

double mm_to_inch(double v) { return v * 0.03937; }
double inch_to_mm(double v) { return v * 25.4; }

double round_decimal(double x, int places) {
    if (places < 1 || x <= 0) return x;
    double scale = std::pow(10.0, places);
    double y = x * scale;
    int dropped = static_cast<int>(std::floor((y - std::floor(y)) * 10.0 + 1e-9));
    return (dropped >= 5 ? std::ceil(y) : std::floor(y)) / scale;
}

double floor_decimal(double x, int places) {
    if (places < 1 || x <= 0) return x;
    double scale = std::pow(10.0, places);
    return std::floor(x * scale) / scale;
}

void trim_trailing_zeros(std::string& number) {
    size_t dot = number.find('.');
    if (dot == std::string::npos) return;
    size_t end = number.size();
    while (end > dot + 2 && number[end - 1] == '0') --end;
    number.erase(end);
}

bool equal_nocase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool ends_with_nocase(const std::string& text, const char* tail) {
    size_t n = std::strlen(tail);
    return text.size() >= n && strncasecmp(text.c_str() + text.size() - n, tail, n) == 0;
}
