// The installation's password secret, in a file of the network lib directory that the
// installation's users (its group) can read and nobody else can.
#include "files/db_password.h"
#include "files/crypto_lib.h"
#include "foundation/install.h"
#include "platform/fd/unique_fd.h"


#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t secret_mode = 0640;
// Writable by the group or by anybody, or readable by anybody: not a secret any more.
constexpr mode_t refused_bits = S_IWGRP | S_IRWXO;

bool cached = false;
db_secret cache;

std::string secret_path() {
    install_root_once();
    return std::string(tvx_net_lib_dir()) + "dbsecret";
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 64 hexadecimal digits, then at most a line end.
bool parse(const char* text, size_t n, db_secret* out) {
    if (n == 65 && text[64] == '\n') n = 64;
    if (n != 64) return false;
    for (size_t i = 0; i < 32; ++i) {
        int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->bytes[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return true;
}

// Makes the file from a new random secret, written beside it and linked into place so that
// the first of several programs making it at once wins: 0, -2 when another program made it
// meanwhile, -1 on failure.
int create_secret(const std::string& path, db_secret* out) {
    const crypto_api* crypto = crypto_library();
    if (!crypto || !crypto->random_bytes(out->bytes, sizeof out->bytes)) return -1;
    char text[66];
    for (size_t i = 0; i < 32; ++i) std::snprintf(text + 2 * i, 3, "%02x", out->bytes[i]);
    text[64] = '\n';
    std::string tmp = path + ".XXXXXX";
    unique_fd file(mkstemp(tmp.data()));
    if (!file) return -1;
    int fd = file.get();
    // the installation's users are the group of its lib directory
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    struct stat ds;
    if (stat(dir.empty() ? "." : dir.c_str(), &ds) == 0 && fchown(fd, static_cast<uid_t>(-1), ds.st_gid) != 0) {
        // not a member of that group: the file keeps this program's group
    }
    bool ok = fchmod(fd, secret_mode) == 0 && write(fd, text, 65) == 65 && fsync(fd) == 0;
    explicit_bzero(text, sizeof text);
    file.reset();
    int made = ok ? link(tmp.c_str(), path.c_str()) : -1;
    int link_errno = errno;
    unlink(tmp.c_str());
    if (made == 0) return 0;
    return ok && link_errno == EEXIST ? -2 : -1;
}

// Reads the file: 0, 1 when there is none, -1 when it is unsafe or unreadable.
int read_secret(const std::string& path, db_secret* out) {
    unique_fd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file) return errno == ENOENT ? 1 : -1;
    struct stat st;
    char buf[80];
    ssize_t n = -1;
    if (fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & refused_bits) == 0)
        n = read(file.get(), buf, sizeof buf);
    file.reset();
    bool ok = n > 0 && parse(buf, static_cast<size_t>(n), out);
    explicit_bzero(buf, sizeof buf);
    return ok ? 0 : -1;
}

}  // namespace

int db_password_secret(db_secret* secret) {
    if (!cached) {
        std::string path = secret_path();
        int r = 1;
        for (int attempt = 0; attempt < 2 && r == 1; ++attempt) {
            r = read_secret(path, &cache);
            if (r == 1) {
                r = create_secret(path, &cache);
                if (r == -2) r = 1;  // read the one that was made first
            }
        }
        if (r != 0) return -1;
        cached = true;
    }
    *secret = cache;
    return 0;
}

void db_password_secret_reset() {
    explicit_bzero(cache.bytes, sizeof cache.bytes);
    cached = false;
}

std::string db_account_password(const char* account) {
    db_secret secret;
    if (db_password_secret(&secret) != 0) return "";
    std::string password = std::string("K") + db_user_password(secret, account);
    explicit_bzero(secret.bytes, sizeof secret.bytes);
    return password.size() == 11 ? password : "";
}
