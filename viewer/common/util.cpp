/*
 * Wraps the key store, substring search and byte-wise file reading in small calls that report
 * failure through their return value. Deleting a tree builds on the calls that count and list
 * subkeys, and the reader's next() builds on raw(), which refills the buffer. The reader's state
 * is its descriptor, its buffer position and one pending byte; closing or rewinding resets the
 * last two.
 */
#include "viewer/common/util.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int find_str(const std::string& text, const std::string& pat) {
    if (text.empty() || pat.empty()) return -1;
    size_t p = text.find(pat);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int find_str_nocase(const std::string& text, const std::string& pat) {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return find_str(lower(text), lower(pat));
}

int is_numeric_text(const std::string& text) {
    if (text.empty()) return 0;
    for (char c : text)
        if (c != ' ' && c != '.' && (c < '0' || c > '9')) return 0;
    return 1;
}

int read_reg_string(ks_root root, const std::string& key, const std::string& name, std::string& out) {
    std::string v;
    // On failure out keeps what it held, so a caller can preset a default; a longer value is cut
    // to 511 characters.
    if (!ks_get(root, key, name, v)) return -1;
    out = v.substr(0, 511);
    return 0;
}

int write_reg_string(ks_root root, const std::string& key, const std::string& name, const std::string& text) {
    // Unlike create_reg_string, this refuses to write below a key that does not exist yet.
    if (!ks_key_exists(root, key)) return -1;
    return ks_set(root, key, name, text) ? 0 : -1;
}

int create_reg_string(ks_root root, const std::string& key, const std::string& name, const std::string& text) {
    return ks_set(root, key, name, text) ? 0 : -1;
}

int delete_reg_key(ks_root root, const std::string& key) { return ks_delete_key(root, key) ? 0 : -1; }

int open_reg_key_check(ks_root root, const std::string& key) {
    return !key.empty() && ks_key_exists(root, key) ? 0 : -1;
}

int count_reg_subkeys(ks_root root, const std::string& key) {
    if (!ks_key_exists(root, key)) return -1;
    return static_cast<int>(ks_subkey_names(root, key).size());
}

int enum_reg_subkey(ks_root root, int index, const std::string& key, std::string& out) {
    out.clear();
    if (index < 0 || key.empty()) return -1;
    std::vector<std::string> names = ks_subkey_names(root, key);
    if (static_cast<size_t>(index) >= names.size()) return -1;
    out = key + "\\" + names[index].substr(0, 1024);
    return 0;
}

int delete_reg_tree(ks_root root, const std::string& key) {
    if (key.empty()) return -1;
    int n = count_reg_subkeys(root, key);
    // The child paths are gathered before anything is deleted, because each deletion would shift
    // the indexes that enum_reg_subkey works by. A missing key counts as -1, which skips the loop
    // and still returns 0.
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i) {
        std::string p;
        if (enum_reg_subkey(root, i, key, p) == 0) paths.push_back(p);
    }
    for (const std::string& p : paths) delete_reg_tree(root, p);
    delete_reg_key(root, key);
    return 0;
}

int byte_reader::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ < 0 ? -1 : 0;
}

int byte_reader::raw() {
    // The buffer is unsigned, so byte 0xFF comes back as 255 and cannot be taken for end.
    if (next_ < filled_) return buf_[next_++];
    if (fd_ < 0) return end;
    ssize_t n = ::read(fd_, buf_, sizeof buf_);
    if (n <= 0) {
        filled_ = next_ = 0;
        return end;
    }
    filled_ = static_cast<int>(n);
    next_ = 1;
    return buf_[0];
}

int byte_reader::next() {
    int c;
    if (pending_ != -2) {
        c = pending_;
        pending_ = -2;
    } else {
        c = raw();
    }
    if (c != '\r') return c;
    int d = raw();
    if (d == '\n') return '\n';
    // The byte after a lone CR waits for the next call: "\rX" gives CR, then X. It may be end
    // (-1), which is why "none" is -2.
    pending_ = d;
    return c;
}

int byte_reader::rewind() {
    filled_ = next_ = 0;
    pending_ = -2;
    if (fd_ < 0) return -1;
    return lseek(fd_, 0, SEEK_SET) == 0 ? 0 : -1;
}

void byte_reader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    filled_ = next_ = 0;
    pending_ = -2;
}

temp_file_set::~temp_file_set() {
    for (const std::string* f : {&zip_file, &packed_file, &html_file, &xml_file, &xsl_file})
        if (!f->empty()) ::unlink(f->c_str());
}

int viewer_wait_seconds() {
    const char* text = std::getenv("TVXVIEWERWAIT");
    long v = text ? std::strtol(text, nullptr, 10) : 0;
    // "90" gives 90; an unset, zero, negative or non-numeric setting gives 1800.
    return v > 0 ? static_cast<int>(v) : 1800;
}
