// The text editor's command line, loading and saving.
#include "utilities/tvxtext/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/fd/unique_fd.h"

namespace {

bool starts_digit(const char* w) { return std::isdigit(static_cast<unsigned char>(w[0])) != 0; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int text_parse(int argc, const char* const* argv, text_options& opt, std::string* message) {
    opt = text_options{};
    auto refuse = [&](const char* text) {
        if (message) *message = text;
        return 2;
    };
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        for (const char* p = argv[i] + 1; *p; ++p) {
            switch (*p) {
            case 'h':
                // The heading, and a file name after it.
                if (i + 2 >= argc) return 1;
                opt.heading = opt.formatted = true;
                opt.heading_text = argv[++i];
                break;
            case 't':
            case 'l':
                if (i + 1 >= argc || !starts_digit(argv[i + 1])) return 1;
                ++i;
                if (*p == 'l') opt.formatted = true;
                break;
            case 'b': {
                int v[4] = {0, 0, 0, 0}, n = 0;
                while (n < 4 && i + 1 < argc && starts_digit(argv[i + 1])) v[n++] = std::atoi(argv[++i]);
                if (n < 3) return 1;
                if (v[0] < 1 || v[0] > 24 || v[1] < 1 || v[1] > 80 || v[2] > 23 - v[0] || v[3] > 80 - v[1])
                    return refuse("Invalid window coordinates");
                opt.box = opt.formatted = true;
                opt.depth = v[0];
                opt.width = v[1];
                opt.text_width = v[1] - 2;
                opt.start_row = v[2];
                opt.start_col = v[3];
                break;
            }
            case 'd':
                opt.double_line = true;
                break;
            case 'r': {
                if (i + 1 >= argc) return 1;
                const char* w = argv[++i];
                char* end = nullptr;
                long r = std::strtol(w, &end, 10);
                if (!starts_digit(w) || *end || r < 0 || r > 80) return refuse("Reserved bytes must be between 0 and 80");
                opt.reserved = static_cast<int>(r);
                opt.formatted = true;
                break;
            }
            case 'w':
                opt.formatted = true;
                break;
            case 'f':
                opt.fixed = true;
                break;
            case 'v':
                opt.fixed = false;
                break;
            case 'n':
                opt.view_only = true;
                break;
            default:  // -m and letters without meaning
                break;
            }
        }
    }
    if (i != argc - 1) return 1;
    opt.file = argv[i];
    if ((opt.heading || opt.double_line) && !opt.box) return refuse("Box not specified! Can't draw line or heading");
    if (opt.heading && static_cast<int>(opt.heading_text.size()) > opt.width - 2) return refuse("heading is too long!");
    return 0;
}

std::string text_usage(const char* program) {
    std::string name = program ? program : "tvxtext";
    size_t cut = name.find_last_of("/\\");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "Usage:\n" + name +
           "\n\t[-h] <heading>\n\t[-t tab-width]\n\t[-b depth width start_row start_column]\n"
           "\t[-d double line box attribute]\n\t[-l Number of lines for Entry] (Not applicable for tvxtextedit)\n"
           "\t[-r Number of characters to be reserved] [-f] [-v] [-n]\n\t<file-name>\n";
}

namespace {

// Plain mode: CR and NUL dropped, CR before every LF.
void plain_copy(const std::string& file, std::string& out) {
    for (char c : file) {
        if (c == '\r' || c == 0) continue;
        if (c == '\n') out += '\r';
        out += c;
    }
}

// Formatted mode: prefixes skipped, lines that were wrapped joined again into paragraphs.
void reflow(const text_options& opt, const std::string& file, std::string& out) {
    const size_t n = file.size();
    const int r = opt.reserved;
    size_t i = 0;
    auto skip_prefix = [&]() {
        for (int k = 0; k < r && i < n && file[i] != '\n'; ++k) ++i;
    };
    size_t line_start = 0;  // where the current output line begins in out
    skip_prefix();
    while (i < n) {
        char c = file[i++];
        if (c == '\r' || c == 0) continue;
        if (c != '\n') {
            out += c;
            continue;
        }
        skip_prefix();
        while (out.size() > line_start && out.back() == ' ') out.pop_back();
        if (i >= n) break;  // the line end at the very end of the file is dropped
        int cur = static_cast<int>(out.size() - line_start);
        char first = file[i];
        bool line_end = true;
        if (!is_space(first) && cur > 0) {
            // The next line's first word: a wrap when it could not have fitted on this line.
            int room = opt.text_width - cur - 1;
            size_t j = i;
            int len = 0;
            while (j < n && !is_space(file[j]) && file[j] != 0 && len < 200) {
                ++len;
                ++j;
                if (len >= room) break;
            }
            line_end = len < room;
        }
        if (line_end) {
            out += "\r\n";
            line_start = out.size();
        } else {
            out += ' ';
        }
    }
}

}  // namespace

bool text_to_buffer(const text_options& opt, const std::string& file, std::string& buffer) {
    buffer.clear();
    if (opt.formatted) reflow(opt, file, buffer);
    else plain_copy(file, buffer);
    return buffer.size() <= static_cast<size_t>(TEXT_BUFFER_SIZE);
}

bool text_load(const text_options& opt, std::string& buffer, std::string& loaded, std::string* message) {
    auto fail = [&](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    int fd = open(opt.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("Can't open file (" + opt.file + ")");
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return fail("Can't get status of (" + opt.file + ")");
    }
    if (st.st_size > TEXT_BUFFER_SIZE) {
        close(fd);
        return fail("File too large");
    }
    loaded.assign(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < loaded.size()) {
        ssize_t got = read(fd, loaded.data() + done, loaded.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    if (done != loaded.size()) return fail("Error reading file");
    // Carriage returns added at the line ends can make the text longer than the file.
    if (!text_to_buffer(opt, loaded, buffer)) return fail("File too large");
    return true;
}

namespace {

// The text of a line after its first r characters, without the blanks and CRs before its end.
std::string after_prefix(const std::string& line, int r) {
    std::string t = line.size() > static_cast<size_t>(r) ? line.substr(static_cast<size_t>(r)) : "";
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
    return t;
}

// Puts the prefix of the loaded line that holds this line's text over its blanks.
void restore_prefix(std::string& line, int r, const std::string& loaded, size_t& pos) {
    std::string want = after_prefix(line, r);
    bool first = true;
    for (size_t p = pos; p < loaded.size(); first = false) {
        size_t end = loaded.find('\n', p);
        size_t next = end == std::string::npos ? loaded.size() : end + 1;
        std::string old = loaded.substr(p, (end == std::string::npos ? loaded.size() : end) - p);
        if ((!want.empty() || first) && after_prefix(old, r) == want) {
            for (int k = 0; k < r && k < static_cast<int>(old.size()) && old[k] != '\r'; ++k) line[k] = old[k];
            pos = next;
            return;
        }
        p = next;
    }
}

std::string wrap(const text_options& opt, const std::string& buffer, const std::string& loaded) {
    std::string out;
    const int r = opt.reserved, width = opt.text_width > 0 ? opt.text_width : 1;
    const size_t n = buffer.size();
    size_t i = 0, pos = 0;
    while (i < n) {
        std::string text;          // the line after its prefix
        std::vector<size_t> from;  // where each of its characters came from in the buffer
        bool too_long = false;
        while (i < n) {
            char c = buffer[i];
            if (c == '\r') {
                ++i;
                continue;
            }
            if (c == '\n') {
                ++i;
                break;
            }
            if (static_cast<int>(text.size()) >= width) {
                too_long = true;
                break;
            }
            if (c == '\t') {
                text += ' ';
                from.push_back(i);
                while (text.size() % 4 != 0 && static_cast<int>(text.size()) < width) {
                    text += ' ';
                    from.push_back(i);
                }
            } else {
                text += c;
                from.push_back(i);
            }
            ++i;
        }
        if (too_long) {
            // Cut after the last complete word; without a word boundary at exactly the width.
            size_t cut = text.size();
            if (!is_space(buffer[i])) {
                size_t k = text.find_last_of(' ');
                if (k != std::string::npos && k > 0) {
                    i = from[k];
                    cut = k;
                }
            }
            text.resize(cut);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            while (i < n && (buffer[i] == ' ' || buffer[i] == '\t' || buffer[i] == '\r')) ++i;
            if (i < n && buffer[i] == '\n') ++i;
        }
        std::string line = std::string(static_cast<size_t>(r), ' ') + text;
        if (r > 0) restore_prefix(line, r, loaded, pos);
        out += line + '\n';
    }
    return out;
}

}  // namespace

std::string text_from_buffer(const text_options& opt, const std::string& buffer, const std::string& loaded) {
    if (opt.formatted) return wrap(opt, buffer, loaded);
    std::string out;
    for (char c : buffer)
        if (c != '\r') out += c;
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

int text_save(const std::string& name, const std::string& text, std::string* message) {
    // A link is followed: the file it names is the one replaced.
    std::string path = name;
    if (char* real = realpath(name.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    auto fail = [&](int error) {
        if (message) *message = "Can't open/create file (errno=" + std::to_string(error) + ")";
        return 3;
    };
    std::string dir = ".";
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string temp = dir + "/.tvxtextXXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return fail(errno);
    // The file keeps its permissions; a new one gets those of a file made by the user.
    struct stat st{};
    mode_t mode;
    if (stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    std::string data;
    data.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') data += '\r';
        data += c;
    }
    bool ok = write_all(fd, data.data(), data.size());
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temp.c_str());
        if (message) *message = "Error writing file";
        return 3;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        int e = errno;
        unlink(temp.c_str());
        return fail(e);
    }
    return 0;
}
