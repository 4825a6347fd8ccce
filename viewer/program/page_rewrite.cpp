#include "viewer/program/page_rewrite.h"

#include "viewer/common/text_util.h"
#include "viewer/common/util.h"
#include "viewer/program/run_state.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int line_size = 4096;

bool starts_nocase(const char* s, const char* p) { return strncasecmp(s, p, std::strlen(p)) == 0; }

// "<tag" followed by ">" or a blank at the end of text.
bool ends_with_tag_start(const std::string& text, const char* tag) {
    size_t n = std::strlen(tag);
    if (text.size() < n + 1 || (text.back() != '>' && text.back() != ' ')) return false;
    return strncasecmp(text.c_str() + text.size() - 1 - n, tag, n) == 0;
}

// The line, its line end removed, is exactly the tag (letters in either case).
bool separator_line(const char* line, const char* tag) {
    size_t n = std::strlen(tag), len = std::strlen(line);
    if (strncasecmp(line, tag, n) != 0) return false;
    size_t ends = len - n;
    if (ends > 2) return false;
    for (size_t i = n; i < len; ++i)
        if (line[i] != '\r' && line[i] != '\n') return false;
    return true;
}

bool all_equals(const char* line, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (line[i] != '=') return false;
    return true;
}
}  // namespace

std::string make_temp_beside(const std::string& path, std::FILE*& f) {
    f = nullptr;
    std::string name = path + ".XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return std::string();
    f = fdopen(fd, "w+b");
    if (!f) {
        ::close(fd);
        ::unlink(name.c_str());
        return std::string();
    }
    return name;
}

std::FILE* create_own_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "w+b");
    if (!f) ::close(fd);
    return f;
}

bool replace_file(const std::string& temp, const std::string& target) {
    if (std::rename(temp.c_str(), target.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

void removeEquals(const std::string& page, std::string& error) {
    error.clear();
    if (page.empty()) return;
    std::FILE* in = std::fopen(page.c_str(), "rb");
    if (!in) return;
    // The clean copy is made beside the page under a name of its own and then moved over the
    // page, so the page is never without one of its two forms.
    std::FILE* out;
    std::string temp = make_temp_beside(page, out);
    if (temp.empty()) return void(std::fclose(in));
    char line[line_size], next[line_size];
    bool in_heading = false, holding = false;
    while (std::fgets(next, sizeof next, in)) {
        if (!in_heading) {
            std::fputs(next, out);
            size_t n = std::strlen(next);
            if (n > 3 && starts_nocase(next, "<h1") && (next[3] == '>' || next[3] == ' ')) in_heading = true;
            continue;
        }
        if (!holding) {
            std::memcpy(line, next, sizeof line);
            holding = true;
            continue;
        }
        size_t n = std::strlen(next);
        if (n > 4 && starts_nocase(next, "</h1>")) {
            std::fputs(line, out);
            std::fputs(next, out);
            holding = in_heading = false;
        } else if (n >= 6 && starts_nocase(next, "</pre>")) {
            if (!(std::strlen(line) >= 71 && all_equals(line, 71))) std::fputs(line, out);
            std::memcpy(line, next, sizeof line);
        } else {
            std::fputs(line, out);
            std::memcpy(line, next, sizeof line);
        }
    }
    if (holding) std::fputs(line, out);
    std::fclose(in);
    bool written = std::fclose(out) == 0;
    // the page keeps its place until the copy takes it over
    if (!written || !replace_file(temp, page)) {
        ::unlink(temp.c_str());
        error = "Can't rename " + temp + " to " + page + ". (removeEquals)";
    }
}

int split_html_pages(const std::string& html, std::vector<std::string>& files, int pages) {
    if (pages < 1) pages = 20;
    if (html.size() <= 4 || !ends_with_nocase(html, ".html")) return -1;
    std::string base = html.substr(0, html.size() - 5);
    files.clear();
    std::FILE* in = std::fopen(html.c_str(), "rb");
    if (!in) return -1;
    char line[line_size];
    std::string head, body_tag;
    for (;;) {
        if (!std::fgets(line, sizeof line, in)) return std::fclose(in), -1;
        std::string l = line;
        int at = -1;
        for (size_t i = 0; i + 5 < l.size(); ++i)
            if (strncasecmp(l.c_str() + i, "<body", 5) == 0 && (l[i + 5] == '>' || l[i + 5] == ' ')) {
                at = static_cast<int>(i);
                break;
            }
        if (at < 0) {
            head += l;
            if (head.size() > 20480) return std::fclose(in), -1;
            continue;
        }
        head += l.substr(0, at);
        int depth = 0;
        for (size_t i = at; i < l.size(); ++i) {
            body_tag += l[i];
            if (l[i] == '<') ++depth;
            if (l[i] == '>' && --depth == 0) break;
        }
        while (!body_tag.empty() && (body_tag.back() == '\n' || body_tag.back() == '\r')) body_tag.pop_back();
        body_tag += "\n";
        break;
    }
    if (std::fseek(in, 0, SEEK_SET) != 0) return std::fclose(in), -1;
    std::string held;
    int held_kind = 0;  // 1 "<CENTER>" held, 2 "<CENTER>" and "<HR>" held
    bool input_done = false;
    for (int number = 0; !input_done; ++number) {
        std::string name = base + std::to_string(number) + ".html";
        files.push_back(name);
        ::unlink(name.c_str());
        std::FILE* out = std::fopen(name.c_str(), "w+b");
        if (!out) {
            for (const std::string& f : files) ::unlink(f.c_str());
            files.clear();
            std::fclose(in);
            return -1;
        }
        if (number > 0) std::fputs((head + body_tag).c_str(), out);
        int separators = 0;
        bool complete = false;
        while (!complete) {
            if (!std::fgets(line, sizeof line, in)) {
                std::fputs(held.c_str(), out);
                held.clear();
                input_done = true;
                break;
            }
            if (separator_line(line, "<CENTER>")) {
                std::fputs(held.c_str(), out);
                held = line, held_kind = 1;
            } else if (held_kind == 1 && separator_line(line, "<HR>")) {
                held += line, held_kind = 2;
            } else if (held_kind == 2 && separator_line(line, "</CENTER>")) {
                if (separators == pages - 1) complete = true;
                else std::fputs((held + line).c_str(), out), ++separators;
                held.clear(), held_kind = 0;
            } else {
                std::fputs(held.c_str(), out);
                std::fputs(line, out);
                held.clear(), held_kind = 0;
            }
        }
        if (complete) std::fputs("</body>", out);
        std::fclose(out);
    }
    std::fclose(in);
    return 0;
}

void createXmlReportHeader(const std::string& report, const std::string& header, std::string& error) {
    error.clear();
    if (report.empty()) return void(error = "Can't find xml file. (createXmlReportHeader)");
    if (header.empty()) return void(error = "Can't find tmp xml file. (createXmlReportHeader)");
    ::unlink(header.c_str());
    byte_reader in;
    if (in.open(report) != 0) return void(error = "Can't open file " + report + ". (createXmlReportHeader)");
    std::string text;
    for (int c; (c = in.next()) != byte_reader::end;) {
        text += static_cast<char>(c);
        if (ends_with_tag_start(text, "</page_header")) {
            text.back() = '>';
            text += "\n</report>";
            int fd = ::open(header.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) ::close(fd);
            if (!ok) error = "Can't create file " + header + " (createXmlReportHeader)";
            return;
        }
        if (ends_with_tag_start(text, "<detail")) break;
    }
    error = "Can't find <page_header>. (createXmlReportHeader)";
}

void read_style_sheet_type(const std::string& report) {
    byte_reader in;
    if (report.empty() || in.open(report) != 0) return;
    std::string text;
    bool info = false;
    for (int c; (c = in.next()) != byte_reader::end;) {
        text += static_cast<char>(c);
        if (!info) {
            info = ends_with_nocase(text, "<report_info>");
        } else {
            if (ends_with_nocase(text, "basic</style_sheet_type>")) return void(the_view.report_kind = 1);
            if (ends_with_nocase(text, "full</style_sheet_type>")) return void(the_view.report_kind = 0);
            if (ends_with_nocase(text, "</report_info>")) return;
        }
        if (ends_with_tag_start(text, "<detail")) return;
    }
}

void read_report_size(const std::string& report) {
    byte_reader in;
    if (report.empty() || in.open(report) != 0) return;
    std::string text;
    int found = 0;
    auto value_before = [&](size_t tag) {
        size_t end = text.size() - tag, gt = text.rfind('>', end - 1);
        return gt == std::string::npos ? 0 : std::atoi(text.substr(gt + 1, end - gt - 1).c_str());
    };
    for (int c; (c = in.next()) != byte_reader::end;) {
        text += static_cast<char>(c);
        if (ends_with_nocase(text, "</real_length>")) the_view.run.real_length = value_before(14), ++found;
        else if (ends_with_nocase(text, "</real_width>")) the_view.run.real_width = value_before(13), ++found;
        if (found == 2 || ends_with_nocase(text, "</report_info>") || ends_with_tag_start(text, "<detail")) return;
    }
}

void read_report_info_head(const std::string& report, std::string& text) {
    text.clear();
    byte_reader in;
    if (report.empty() || in.open(report) != 0) return;
    for (int c; (c = in.next()) != byte_reader::end;) {
        text += static_cast<char>(c);
        if (ends_with_nocase(text, "</report_info>")) return;
        if (ends_with_tag_start(text, "<detail")) break;
    }
    text.clear();
}

void remove_char(std::string& text, char c) {
    if (text.empty() || c == 0) return;
    std::string out;
    for (char t : text)
        if (t != c) out += t;
    text = out;
}

long long get_file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}
