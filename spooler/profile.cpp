// The profile cache and its file format.
#include "spooler/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/install.h"
#include "foundation/user.h"

std::string spool_program_name = "tvxspooler";

namespace {

// The cached lines, each with its line end; which file they came from.
std::optional<std::vector<std::string>> cache;

const char* skip_blanks(const char* s) {
    while (*s == ' ' || *s == '\t') s++;
    return s;
}

bool is_alnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A line holding nothing but blanks or tabs before its end.
bool is_empty_line(const std::string& line) {
    const char* p = skip_blanks(line.c_str());
    return *p == '\0' || *p == '\n' || *p == '\r';
}

// The section name when the line is a header.
std::optional<std::string> header_name(const std::string& line) {
    const char* p = skip_blanks(line.c_str());
    if (*p != '[') return std::nullopt;
    const char* end = std::strchr(p + 1, ']');
    if (!end) return std::nullopt;
    return std::string(p + 1, size_t(end - p - 1));
}

// The value when the line is a key line of this key.
std::optional<std::string> key_value(const std::string& line, const char* key) {
    const char* p = skip_blanks(line.c_str());
    if (!is_alnum(static_cast<unsigned char>(*p))) return std::nullopt;
    const char* eq = std::strchr(p, '=');
    if (!eq || size_t(eq - p) != std::strlen(key) || std::strncmp(p, key, size_t(eq - p)) != 0) return std::nullopt;
    const char* v = eq + 1;
    const char* e = v;
    while (static_cast<unsigned char>(*e) >= 0x20) e++;
    return std::string(v, size_t(e - v));
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return lines;
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        line.push_back(char(c));
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(f);
    return lines;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Index of the section's header (the first of that name), or -1.
int find_section(const std::vector<std::string>& lines, const char* section) {
    for (size_t i = 0; i < lines.size(); i++) {
        auto name = header_name(lines[i]);
        if (name && *name == section) return int(i);
    }
    return -1;
}

// One past the section's last line: the index of the empty line that ends it, or the size.
int section_end(const std::vector<std::string>& lines, int header) {
    for (size_t i = size_t(header) + 1; i < lines.size(); i++)
        if (is_empty_line(lines[i])) return int(i);
    return int(lines.size());
}

void copy_cut(char* buffer, int size, const std::string& text) {
    if (size <= 0) return;
    size_t n = text.size() < size_t(size - 1) ? text.size() : size_t(size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

std::string user_profile_file() {
    install_root_once();
    const char* login = login_name[0] ? login_name : os_login_name();
    std::string safe;
    for (const char* p = login ? login : ""; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        safe.push_back(is_alnum(c) || c == '.' || c == '-' || c == '_' ? char(c) : '_');
    }
    if (safe.empty()) safe = "_";
    return std::string(tvx_lib_dir()) + "talvex_" + safe + ".ini";
}

std::string common_profile_file() {
    install_root_once();
    return std::string(tvx_lib_dir()) + "talvex.ini";
}

int ini_profile_path(const char* section, const char* key, const char* def, char* buffer, int size) {
    if (!section) {
        cache.reset();
        return 0;
    }
    if (!cache) {
        std::string own = user_profile_file();
        cache = read_lines(file_exists(own) ? own : common_profile_file());
    }
    copy_cut(buffer, size, def ? def : "");
    int header = find_section(*cache, section);
    if (header < 0 || !key) return size > 0 ? int(std::strlen(buffer)) : 0;
    for (size_t i = size_t(header) + 1; i < cache->size(); i++) {
        const std::string& line = (*cache)[i];
        if (is_empty_line(line)) break;
        if (auto v = key_value(line, key)) {
            copy_cut(buffer, size, *v);
            break;
        }
    }
    return size > 0 ? int(std::strlen(buffer)) : 0;
}

int user_profile_put(const char* section, const char* key, const char* value) {
    if (!section) {
        if (!cache) return 0;
        std::vector<std::string> lines = std::move(*cache);
        cache.reset();
        std::string path = user_profile_file();
        std::string tmp = path + ".XXXXXX";
        std::vector<char> name(tmp.begin(), tmp.end());
        name.push_back('\0');
        int fd = mkstemp(name.data());
        if (fd < 0) return 0;
        bool ok = true;
        for (const std::string& line : lines) {
            const char* p = line.data();
            size_t left = line.size();
            while (ok && left > 0) {
                ssize_t n = ::write(fd, p, left);
                if (n <= 0) ok = false;
                else {
                    p += n;
                    left -= size_t(n);
                }
            }
        }
        if (::close(fd) != 0) ok = false;
        if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false;
        if (!ok) ::unlink(name.data());
        return ok ? 1 : 0;
    }
    if (!cache) cache = read_lines(user_profile_file());
    std::vector<std::string>& lines = *cache;
    int header = find_section(lines, section);
    if (!key) {
        if (header >= 0) {
            int end = section_end(lines, header);
            if (end < int(lines.size())) end++;  // the empty line that ends it
            lines.erase(lines.begin() + header, lines.begin() + end);
        }
    } else {
        int end = header >= 0 ? section_end(lines, header) : -1;
        int found = -1;
        for (int i = header + 1; header >= 0 && i < end; i++)
            if (key_value(lines[size_t(i)], key)) {
                found = i;
                break;
            }
        if (!value) {
            if (found >= 0) lines.erase(lines.begin() + found);
        } else {
            std::string line = std::string(key) + "=" + value + "\n";
            if (found >= 0) {
                lines[size_t(found)] = line;
            } else if (header >= 0) {
                lines.insert(lines.begin() + end, line);
            } else {
                if (!lines.empty()) {
                    if (lines.back().empty() || lines.back().back() != '\n') lines.back().push_back('\n');
                    lines.push_back("\n");
                }
                lines.push_back("[" + std::string(section) + "]\n");
                lines.push_back(line);
            }
        }
    }
    while (!lines.empty() && (lines.back() == "\n" || lines.back() == "\r\n")) lines.pop_back();
    return 1;
}

int split_field(const char* text, char* buffer, int size, int separator, int n) {
    if (size <= 0) return 0;
    int len = 0;
    int field = 0;
    char quote = 0;
    const char* p = skip_blanks(text ? text : "");
    for (; static_cast<unsigned char>(*p) >= 0x20; p++) {
        char c = *p;
        if (quote) {
            if (c == quote) {
                quote = 0;
                continue;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            continue;
        } else if (c == separator) {
            if (field == n) break;
            field++;
            continue;
        }
        if (field == n && len < size - 1) buffer[len++] = c;
    }
    buffer[len] = '\0';
    return len;
}
