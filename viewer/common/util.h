// Small utility types of the viewer family: substring searches, the numeric-text test, the
// registry helpers over the key store, a buffered byte reader, a seconds-based time-out and the
// working files of one outgoing mail. Failures are integer results (0 success, -1 failure);
// nothing here throws or shows a message.
#pragma once

#include "platform/registry/keystore.h"

#include <ctime>
#include <string>
#include <vector>

// Position of the first occurrence of pat in text, -1 for none or an empty text or pattern.
int find_str(const std::string& text, const std::string& pat);
// The same with the ASCII letters compared case-blind.
int find_str_nocase(const std::string& text, const std::string& pat);
// 1 when text is non-empty and holds only blanks, full stops and digits; else 0.
int is_numeric_text(const std::string& text);

// Registry operations; root is a tree of the key store, key a path below it.
int read_reg_string(ks_root root, const std::string& key, const std::string& name, std::string& out);
int write_reg_string(ks_root root, const std::string& key, const std::string& name, const std::string& text);
int create_reg_string(ks_root root, const std::string& key, const std::string& name, const std::string& text);
int delete_reg_key(ks_root root, const std::string& key);
int delete_reg_tree(ks_root root, const std::string& key);  // the key with all its subkeys
int open_reg_key_check(ks_root root, const std::string& key);
int count_reg_subkeys(ks_root root, const std::string& key);
// Writes key + '\' + the name of the subkey at index into out: 0, else -1 with out empty.
int enum_reg_subkey(ks_root root, int index, const std::string& key, std::string& out);

// The longest wait for another viewer process (a spooling viewer, a print run holding the
// printer): the site setting TVXVIEWERWAIT in seconds, else half an hour.
int viewer_wait_seconds();

// Reads a file byte by byte through a 1,024-byte buffer; CR LF pairs read as LF.
class byte_reader {
public:
    static constexpr int end = -1;  // end of the data (also a read error)
    byte_reader() = default;
    ~byte_reader() { close(); }
    byte_reader(const byte_reader&) = delete;
    byte_reader& operator=(const byte_reader&) = delete;
    int open(const std::string& path);
    int next();
    int rewind();
    void close();

private:
    int raw();
    int fd_ = -1;
    int filled_ = 0;
    int next_ = 0;
    int pending_ = -2;  // a byte read ahead after a CR, -2 for none
    unsigned char buf_[1024];
};

// Seconds-based time-out.
struct timeout {
    int limit = 0;       // seconds
    std::time_t start = 0;
    void set(int ms) { limit = ms / 1000; }
    void begin() { start = std::time(nullptr); }
    // -1 while no more than limit seconds have passed since begin, 0 once they have.
    int check() const { return check_at(std::time(nullptr)); }
    int check_at(std::time_t now) const { return now - start > limit ? 0 : -1; }
};

// The working files of one outgoing mail; the destructor deletes those that exist.
struct temp_file_set {
    int kind = 0;
    std::string html_file, xml_file, xsl_file, packed_file, name, folder;
    int with_attachment = 0;
    int xml_size = 0, xsl_size = 0, html_size = 0;
    std::string zip_file;
    temp_file_set() = default;
    virtual ~temp_file_set();
    temp_file_set(const temp_file_set&) = delete;
    temp_file_set& operator=(const temp_file_set&) = delete;
};
