/*
 * Keeps password hashes as user:hash lines in a text file. Lookup refuses a store that group or
 * others may write and takes the first line that matches. Storing holds an exclusive lock while it
 * reads the old lines, writes a temporary file and renames that over the store, so a reader opens
 * either the old file or the new one.
 */
#include "services/tvxdatasrv/passwd_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "files/db_admin.h"
#include "foundation/install.h"
#include "platform/fd/unique_fd.h"

namespace {

// A colon would end the name early within its line and a line break would start another line, so
// neither may occur in a name.
bool plain_name(const char* user) {
    size_t n = user ? std::strlen(user) : 0;
    return n > 0 && n <= 63 && !std::strpbrk(user, ":\n\r");
}

std::string errno_text(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool read_lines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return true;
}

}  // namespace

std::string passwd_store_path() {
    install_root_once();
    return std::string(tvx_net_lib_dir()) + "tvxpasswd";
}

int passwd_lookup(const char* user, std::string& hash, std::string& error) {
    std::string path = passwd_store_path();
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = errno_text("Can't access", path);
        return -1;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        error = "Password store " + path + " may be written by others: not used";
        return -1;
    }
    std::vector<std::string> lines;
    if (!read_lines(path, lines)) {
        error = errno_text("Can't read", path);
        return -1;
    }
    // error is left as the caller gave it here and for an unknown user; it is set only when the
    // store cannot be used.
    if (!plain_name(user)) return -1;
    // The colon is part of the key, so "ann" does not match the line of "anna".
    std::string want = std::string(user) + ":";
    for (auto& l : lines)
        if (l.compare(0, want.size(), want) == 0) {
            hash = l.substr(want.size());
            return 0;
        }
    return -1;
}

int passwd_store(const char* user, const std::string& hash, std::string& error) {
    if (!plain_name(user)) {
        error = "User names are 1 to 63 characters without ':'";
        return -1;
    }
    if (hash.empty() || hash.find_first_of(":\n\r") != std::string::npos) {
        error = "No password hash could be made";
        return -1;
    }
    std::string path = passwd_store_path();
    // Writers take turns on a lock file beside the store (the store itself is replaced).
    std::string lock_path = path + ".lck";
    // Held until return, so it covers the read, the write and the rename. Otherwise two writers
    // could start from the same old lines and one change would be lost.
    unique_fd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock || flock(lock.get(), LOCK_EX) != 0) {
        error = errno_text("Can't lock", lock_path);
        return -1;
    }
    std::vector<std::string> lines;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !read_lines(path, lines)) {
        error = errno_text("Can't read", path);
        return -1;
    }
    std::string want = std::string(user) + ":", text;
    bool replaced = false;
    for (auto& l : lines) {
        if (l.empty()) continue;
        if (l.compare(0, want.size(), want) == 0) {
            // Further lines of the same user are dropped: if ann occurs twice, the first line gets
            // the new hash in its place and the second goes.
            if (replaced) continue;
            l = want + hash;
            replaced = true;
        }
        text += l + "\n";
    }
    if (!replaced) text += want + hash + "\n";
    // The temporary file lies beside the store because rename works only within one file system.
    // mkstemp fills in the X's, hence the writable copy.
    std::string work = path + ".XXXXXX";
    std::vector<char> name(work.begin(), work.end());
    name.push_back('\0');
    unique_fd out(mkstemp(name.data()));  // mode 0600
    if (!out) {
        error = errno_text("Can't create", work);
        return -1;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(out.get(), text.data() + done, text.size() - done);
        if (n <= 0) {
            error = errno_text("Can't write", name.data());
            unlink(name.data());
            return -1;
        }
        // write may take fewer bytes than asked, so the loop goes on from here.
        done += size_t(n);
    }
    // The contents are flushed to disk before the store's name refers to them.
    if (fsync(out.get()) != 0 || rename(name.data(), path.c_str()) != 0) {
        // The message is built before unlink, which may change errno.
        error = errno_text("Can't replace", path);
        unlink(name.data());
        return -1;
    }
    return 0;
}

int passwd_check(const char* user, const char* password, std::string& error) {
    std::string hash;
    if (passwd_lookup(user, hash, error) != 0) return -1;
    return password_verify(password ? password : "", hash.c_str());
}
