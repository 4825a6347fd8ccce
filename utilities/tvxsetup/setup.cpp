// The environment set-up. Every file is made beside its place as a temporary file and linked
// into place, so that a file already there is never replaced and a failure leaves no half file.
#include "utilities/tvxsetup/setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/fd/unique_fd.h"

namespace {

constexpr mode_t FILE_MODE = 0644;

mode_t current_umask() {
    mode_t m = umask(0);
    umask(m);
    return m;
}

// Puts the text at path unless something is there already: true when it was written or when the
// file existed before.
bool put_new_file(const std::string& path, const std::string& text) {
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0) return true;
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, FILE_MODE & ~current_umask()) == 0 && write_all(fd, text.data(), text.size());
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    // link() never replaces: a file that appeared meanwhile is kept.
    if (ok && link(temp.c_str(), path.c_str()) != 0) ok = errno == EEXIST;
    unlink(temp.c_str());
    return ok;
}

bool read_whole(const std::string& path, std::string& text) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return n == 0;
}

std::string user_line(const std::string& name, int level) {
    return name + ":" + std::to_string(level) + ":N:lmrmenu:" + name + ":::::" + std::to_string(7) + "::\n";
}

}  // namespace

std::string setup_user_lines(const std::string& login, bool builtin) {
    std::string name = login.empty() ? "unknown" : login.substr(0, 50);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!builtin) return user_line(name, 9);
    std::string lines;
    for (const char* b : {"talvex", SETUP_SUPPORT_USER, "administrator"})
        if (name != b) lines += user_line(b, 9);
    return lines + user_line(name, 8);
}

bool setup_environment(const std::string& root, const std::string& login, bool builtin) {
    std::string lib = root + "/lib/";
    mkdir(lib.c_str(), 0755);
    bool ok = put_new_file(lib + "tvxuser", setup_user_lines(login, builtin));
    for (const char* name : {"printcap", "printers", "tvxcmnd", "environs"}) {
        std::string text;
        if (read_whole(root + "/skeleton/" + name, text)) put_new_file(lib + name, text);
    }
    for (const char* name : {"error.log", "formtype", "tvxutab", "databases"}) put_new_file(lib + name, "");
    return ok;
}
