// The character source of the preprocessor: the stack of open source files (the main source and
// its include files) and the push-back store through which replacement text is read again.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// One open source file; closed when it goes. It is read in blocks into a buffer of its own.
class source_file {
public:
    source_file(std::FILE* fp, std::string name, size_t cond_base);
    ~source_file();
    source_file(const source_file&) = delete;
    source_file& operator=(const source_file&) = delete;

    std::string name;      // the name that line markers and messages give
    std::string dir;       // folder of the opened path ("" for the current folder)
    int line = 1;          // line of the last character taken
    bool pending_nl = false;  // a line end was taken; the next character starts a new line
    size_t cond_base;      // depth of the conditional stack when the file was opened

    // Next byte with carriage returns dropped; 0 at the end of input (or at a NUL byte).
    int next_raw() { return plain() ? *pos_++ : next_slow(); }
    int peek_raw() { return plain() ? *pos_ : peek_slow(); }
    // Takes up to max characters c with 0 < classes[c] <= top into out (classes never admits a
    // line end, carriage return or NUL); how many. Only those the buffer holds now.
    size_t take(const unsigned char* classes, int top, char* out, size_t max) {
        size_t n = 0;
        while (n < max && pos_ < end_ && classes[*pos_] != 0 && classes[*pos_] <= top) out[n++] = static_cast<char>(*pos_++);
        return n;
    }
    // The rest of the current line with its '\n' when the buffer holds all of it.
    bool whole_line(const unsigned char** start, size_t* length) const {
        const void* nl = pos_ < end_ ? std::memchr(pos_, '\n', static_cast<size_t>(end_ - pos_)) : nullptr;
        if (!nl) return false;
        *start = pos_;
        *length = static_cast<size_t>(static_cast<const unsigned char*>(nl) - pos_) + 1;
        return true;
    }
    void skip(size_t n) { pos_ += n; }
    // Drops the characters before the next line end (or the end of the input) that the buffer
    // holds now; false when it is used up before one.
    bool drop_to_line_end() {
        while (pos_ < end_ && *pos_ != '\n' && *pos_ != 20 && *pos_ != 0) ++pos_;
        return pos_ < end_;
    }

private:
    std::FILE* fp_;
    std::unique_ptr<unsigned char[]> buf_;
    const unsigned char* pos_ = nullptr;
    const unsigned char* end_ = nullptr;
    bool ended_ = false;
    bool plain() const { return pos_ < end_ && *pos_ != '\r' && *pos_ != 0; }
    bool fill();
    int next_slow();
    int peek_slow();
};

// Opens a file for reading; on success path holds the name opened (a name that does not exist
// as written is looked up case-blind in its folder). On failure null, with err the system error.
std::FILE* open_source(std::string& path, int& err);

// Makes the opened file the current one; reading goes on in it.
void in_push_file(std::FILE* fp, const std::string& name, size_t cond_base);
// Ends the current file; false when it was the main source.
bool in_pop_file();
source_file& in_cur();
size_t in_include_depth();  // open include files

namespace in_detail {
extern std::string pushback;  // read from the back
extern bool last_from_pushback;
extern source_file* current;  // the file being read
int get_pushed();
}  // namespace in_detail

// Next character: from the push-back store, else from the current file; 0 at the end of input.
// Line ends are '\n' and the control code 20.
inline int in_get() {
    using namespace in_detail;
    if (!pushback.empty()) return get_pushed();
    last_from_pushback = false;
    source_file& f = *current;
    int c = f.next_raw();
    if (c == 0) return 0;
    if (f.pending_nl) {
        f.line = static_cast<int>(static_cast<unsigned>(f.line) + 1u);
        f.pending_nl = false;
    }
    if (c == '\n' || c == 20) f.pending_nl = true;
    return c;
}

inline int in_peek() {
    using namespace in_detail;
    if (!pushback.empty()) return static_cast<unsigned char>(pushback.back());
    return current->peek_raw();
}

// Takes characters as source_file::take does, from the push-back store or the file, up to max:
// how many were copied to out. They are in the middle of a line.
size_t in_take(const unsigned char* classes, int top, char* out, size_t max);
// Drops what is left of the line, the line end excepted.
void in_drop_to_line_end();
// At a line start with nothing pushed back: the whole line with its '\n' when the current
// file's buffer holds it (false otherwise); in_take_line then takes it as in_get would.
bool in_whole_line(const unsigned char** start, size_t* length);
void in_take_line(size_t length);

bool in_last_from_pushback();  // whether the last in_get came from the push-back store
bool in_pushback_empty();

// Pushes text back so that it is read next (fatal when the store would overflow).
void in_unget(const std::string& text);

// Number of the input line that the next character read from the current file belongs to.
int in_next_line();

// Line numbers wrap like the 32-bit counters they are (#line may set any number).
inline int line_plus(int line, int n) { return static_cast<int>(static_cast<unsigned>(line) + static_cast<unsigned>(n)); }

inline bool is_line_end(int c) { return c == '\n' || c == 20; }
