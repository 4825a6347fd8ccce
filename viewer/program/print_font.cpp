#include "viewer/program/print_font.h"

#include "viewer/common/text_util.h"
#include "viewer/common/util.h"
#include "viewer/program/run_state.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace {
// Reads up to and including the "@media print" marker; false at the end first.
bool read_head(byte_reader& in, std::string& head) {
    int c;
    while ((c = in.next()) != byte_reader::end) {
        head += static_cast<char>(c);
        if (ends_with_nocase(head, "@media print")) return true;
    }
    return false;
}

// Reads the section up to and including the brace that closes it.
bool read_section(byte_reader& in, std::string& section) {
    int depth = 0, c;
    while ((c = in.next()) != byte_reader::end) {
        section += static_cast<char>(c);
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth <= 1) return true;
            --depth;
        }
    }
    return false;
}

// The value after a property's colon: blanks skipped, up to ';' or the end, unit cut.
std::string unit_value(const std::string& body, size_t p, const char* unit, size_t& next) {
    while (p < body.size() && body[p] == ' ') ++p;
    size_t e = body.find(';', p);
    next = e == std::string::npos ? body.size() : e;
    std::string v = body.substr(p, next - p);
    if (v.size() >= 3 && strcasecmp(v.c_str() + v.size() - 2, unit) == 0) v.erase(v.size() - 2);
    return v.substr(0, 511);
}

int make_font_xsl(const std::string& source, std::string* target, const std::string& target_name,
                  const std::string& family, const std::string& size, const std::string& height) {
    if (source.empty() || !target) return -1;
    if (family.empty() && size.empty() && height.empty()) return -1;
    *target = target_name;
    byte_reader in;
    if (in.open(source) != 0) return -1;
    std::string head, section;
    if (!read_head(in, head) || !read_section(in, section)) return -1;
    std::string out;
    int changes = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        out += section[i];
        bool at_rule = (i >= 3 && strncasecmp(section.data() + i - 3, "body", 4) == 0) ||
                       (i >= 1 && (section[i - 1] == 'h' || section[i - 1] == 'H') && section[i] == '1');
        if (!at_rule) continue;
        size_t j = i + 1;
        while (j < section.size() && (section[j] == ' ' || section[j] == '\t')) out += section[j++];
        i = j - 1;
        if (j >= section.size() || section[j] != '{') continue;  // the next character is copied by the loop
        int depth = 0;
        size_t k = j;
        for (; k < section.size(); ++k) {
            if (section[k] == '{') {
                ++depth;
            } else if (section[k] == '}') {
                if (depth <= 1) break;
                --depth;
            }
        }
        if (k >= section.size()) return -1;
        std::string rule = section.substr(j, k - j + 1), fresh;
        rewrite_font_rule(rule, fresh, family, size, height);
        if (!fresh.empty() && fresh != rule) {
            out += fresh;
            ++changes;
        } else {
            out += rule;
        }
        i = k;
    }
    if (changes == 0) return -1;
    ::unlink(target->c_str());
    int fd = ::open(target->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    std::string all = head + out;
    int c;
    while ((c = in.next()) != byte_reader::end) all += static_cast<char>(c);
    bool ok = ::write(fd, all.data(), all.size()) == static_cast<ssize_t>(all.size());
    ::close(fd);
    return ok ? 0 : -1;
}
}  // namespace

void get_print_font_style(const std::string& xsl, std::string& family, std::string& size, std::string& height) {
    family.clear();
    size.clear();
    height.clear();
    byte_reader in;
    if (in.open(xsl) != 0) return;
    std::string head, section;
    if (!read_head(in, head) || !read_section(in, section)) return;
    std::string lower = section;
    to_lower_ascii(lower);
    size_t b = 0, brace = std::string::npos;
    while ((b = lower.find("body", b)) != std::string::npos) {
        size_t p = b + 4;
        while (p < lower.size() && (lower[p] == ' ' || lower[p] == '\t')) ++p;
        if (p < lower.size() && lower[p] == '{') {
            brace = p;
            break;
        }
        b += 4;
    }
    if (brace == std::string::npos) return;
    size_t k = closing_bracket(section, brace, '}');
    if (k == std::string::npos) return;
    std::string body = section.substr(brace + 1, k - brace - 1), lbody = lower.substr(brace + 1, k - brace - 1);
    size_t p = 0;
    while (p < lbody.size()) {
        size_t next = p + 1;
        if (lbody.compare(p, 12, "font-family:") == 0) {
            size_t start = p + 12, semi = body.find(';', start);
            size_t stop = semi == std::string::npos ? body.size() : semi;
            size_t q = body.find('"', start);
            if (q != std::string::npos && q < stop) {
                size_t e = body.find('"', q + 1);
                family = body.substr(q + 1, e == std::string::npos ? std::string::npos : e - q - 1).substr(0, 511);
                next = e == std::string::npos ? body.size() : e + 1;
            } else {
                next = stop;
            }
        } else if (lbody.compare(p, 10, "font-size:") == 0) {
            size = unit_value(body, p + 10, "pt", next);
        } else if (lbody.compare(p, 12, "line-height:") == 0) {
            height = unit_value(body, p + 12, "em", next);
        }
        p = next;
    }
}

void rewrite_font_rule(const std::string& r, std::string& out, const std::string& f, const std::string& s,
                       const std::string& h) {
    out.clear();
    for (size_t i = 0; i < r.size(); ++i) {
        out += r[i];
        std::string fresh;
        if (!f.empty() && ends_with_nocase(out, "font-family:")) fresh = "\"" + f + "\"";
        else if (!s.empty() && ends_with_nocase(out, "font-size:")) fresh = s + "pt";
        else if (!h.empty() && ends_with_nocase(out, "line-height:")) fresh = h + "em";
        else continue;
        size_t semi = r.find(';', i + 1);
        out += fresh + ";";
        i = semi == std::string::npos ? r.size() : semi;
    }
}

int make_print_font_xsl(const std::string& source, std::string& target, const std::string& family,
                        const std::string& size, const std::string& height) {
    return make_font_xsl(source, &target, the_view.work_folder + "/" + the_view.run.report_name + "t.xsl", family,
                         size, height);
}

int make_preview_font_xsl(const std::string& source, std::string& target, const std::string& family,
                          const std::string& size, const std::string& height) {
    return make_font_xsl(source, &target, the_view.work_folder + "/" + the_view.run.report_name + "pview.xsl",
                         family, size, height);
}
