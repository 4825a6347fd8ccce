/*
 * Makes temporary names and files, and copies files. Names come from two sources: make_unique lets
 * mkstemps create the file, while make_name only composes a similar name. temp_name picks by kind
 * and passes ordinary files on to temp_file_create, which retries until a name is free or a
 * descriptor can be had. Functions that leave a file behind on success remove it again when a
 * later step fails.
 */
#include "foundation/tempfile.h"

#include "foundation/hooks.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// Goes up with each 'M' name, even one that then does not fit the buffer, so no number is handed
// out twice in a run.
static long mem_counter = 0;

const char* temp_dir() {
    const char* t = std::getenv("TEMP");
    if (t && *t) return t;
    t = std::getenv("TMP");
    if (t && *t) return t;
    return "/tmp";
}

// Strictly less, because the terminator needs a byte too: a name of 11 characters needs size 12.
static bool fits(const std::string& name, int size) { return size <= 0 || name.size() < static_cast<size_t>(size); }

// Creates a unique file from dir + "/tv" + six random characters + suffix; its name, or empty
// with errno set.
static std::string in_dir(const char* dir) {
    std::string d = dir && *dir ? dir : temp_dir();
    // back() needs a non-empty string, which holds because temp_dir never returns an empty one.
    if (d.back() != '/' && d.back() != '\\') d += '/';
    return d;
}

static std::string make_unique(const char* dir, const char* suffix) {
    std::string tmpl = in_dir(dir) + "tvXXXXXX" + (suffix ? suffix : "");
    // mkstemps replaces the six X's just before the suffix, so it must be told the suffix length
    // to find them.
    int fd = mkstemps(tmpl.data(), suffix ? static_cast<int>(std::strlen(suffix)) : 0);
    if (fd < 0) return {};
    close(fd);
    return tmpl;
}

static int give_name(const std::string& name, char* buf, int size) {
    if (!fits(name, size)) {
        // The file already exists, and the caller will never learn its name, so it is removed
        // here.
        unlink(name.c_str());
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(buf, name.c_str(), name.size() + 1);
    return 0;
}

// A name like make_unique's, for something that is not a file: no file is made.
static std::string make_name(const char* dir = nullptr, const char* suffix = nullptr) {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char r[6];
    if (getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
        // No random bytes: the process id and a counter still keep names apart.
        static unsigned long counter = 0;
        unsigned long v = static_cast<unsigned long>(getpid()) * 7919UL + counter++;
        for (auto& b : r) {
            b = static_cast<unsigned char>(v);
            v /= 62;
        }
    }
    std::string name = in_dir(dir) + "tv";
    // Maps each byte onto the 62 characters: 130 % 62 is 6, which gives 'G'.
    for (unsigned char b : r) name += chars[b % 62];
    return name + (suffix ? suffix : "");
}

int temp_name(char* buf, int size, int kind) {
    if (kind == 'M' || kind == 'I') {
        // Memory files and database tables: a name only.
        std::string name = kind == 'M' ? "/mem/tmp" + std::to_string(mem_counter++) + "_" : make_name();
        if (!fits(name, size)) return -1;
        std::memcpy(buf, name.c_str(), name.size() + 1);
        return 0;
    }
    return temp_file_create(buf, size, nullptr, nullptr, 1);
}

int temp_file_create(char* buf, int size, const char* directory, const char* suffix, int create) {
    if (!create) {
        // A name that no file has: nothing is made.
        for (int tries = 0; tries < 1000; ++tries) {
            std::string name = make_name(directory, suffix);
            struct stat st;
            // lstat does not follow links, so a dangling symbolic link also counts as a taken
            // name. Only ENOENT proves the name free; other errors lead to a new name.
            if (lstat(name.c_str(), &st) == 0 || errno != ENOENT) continue;
            if (!fits(name, size)) return -1;
            std::memcpy(buf, name.c_str(), name.size() + 1);
            return 0;
        }
        return -1;
    }
    for (int tries = 0; tries < 1000; ++tries) {
        std::string name = make_unique(directory, suffix);
        if (!name.empty()) return give_name(name, buf, size);
        // Only a shortage of descriptors, in the process or the system, is worth another try, and
        // only after free_one_file reports success.
        if (errno != EMFILE && errno != ENFILE) return -1;
        if (free_one_file() != 0) return -1;
    }
    return -1;
}

int file_copy(const char* source, const char* destination) {
    int in = open(source, O_RDONLY);
    if (in < 0) return -1;
    // O_EXCL makes the open fail if the destination exists, so the unlinks below can only remove a
    // file made here.
    int out = open(destination, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0) {
        int e = errno;
        close(in);
        errno = e;
        return -1;
    }
    char block[512];
    for (;;) {
        ssize_t n = read(in, block, sizeof block);
        if (n == 0) break;
        ssize_t w = n > 0 ? write(out, block, static_cast<size_t>(n)) : -1;
        if (n < 0 || w != n) {
            // A short write sets no errno, so it is reported as a full disk. The error is saved
            // first because close and unlink may change errno.
            int e = n < 0 || w < 0 ? errno : ENOSPC;
            close(in);
            close(out);
            unlink(destination);
            errno = e;
            return -1;
        }
    }
    close(in);
    // Some file systems report a failed write only at close, so the copy counts as good only after
    // this succeeds.
    if (close(out) != 0) {
        int e = errno;
        unlink(destination);
        errno = e;
        return -1;
    }
    return 0;
}
