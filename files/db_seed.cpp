// The installation's password seed, in a file only its owner may read.
#include "files/db_password.h"
#include "foundation/install.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int seed_cache = -1;

std::string seed_path() {
    install_root_once();
    return std::string(tvx_net_lib_dir) + "dbseed";
}

// Writes a new random seed beside the file and renames it into place; the seed or -1.
int create_seed(const std::string& path) {
    uint16_t r = 0;
    if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) return -1;
    int seed = r & 0x7FFF;
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return -1;
    std::string text = std::to_string(seed) + "\n";
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              fsync(fd) == 0;
    close(fd);
    // another program may have made the file meanwhile: keep the first one
    if (!ok || link(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return ok && errno == EEXIST ? -2 : -1;
    }
    unlink(tmp.c_str());
    return seed;
}

}  // namespace

int db_password_seed() {
    if (seed_cache >= 0) return seed_cache;
    std::string path = seed_path();
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT) return -1;
            int s = create_seed(path);
            if (s == -2) continue;
            return seed_cache = s;
        }
        struct stat st;
        char buf[32] = {0};
        ssize_t n = -1;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0 &&
            st.st_uid == geteuid())
            n = read(fd, buf, sizeof buf - 1);
        close(fd);
        if (n <= 0) return -1;
        char* end;
        long v = std::strtol(buf, &end, 10);
        if (end == buf || v < 0 || v > 0x7FFF) return -1;
        return seed_cache = static_cast<int>(v);
    }
    return -1;
}

void db_password_seed_reset() { seed_cache = -1; }

std::string db_account_password(const char* account) {
    int seed = db_password_seed();
    if (seed < 0) return "";
    return std::string("K") + db_user_password(seed, account);
}
