// The character source of the preprocessor: the stack of open source files (the main source and
// its include files) and the push-back store through which replacement text is read again.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// One open source file; closed when it goes.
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

    int next_raw();   // next byte with carriage returns dropped; 0 at the end of input
    int peek_raw();

private:
    std::FILE* fp_;
    int peeked_ = -1;
    bool ended_ = false;
    int read_raw();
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

// Next character: from the push-back store, else from the current file; 0 at the end of input.
// Line ends are '\n' and the control code 20.
int in_get();
int in_peek();
bool in_last_from_pushback();  // whether the last in_get came from the push-back store
bool in_pushback_empty();

// Pushes text back so that it is read next (fatal when the store would overflow).
void in_unget(const std::string& text);

// Number of the input line that the next character read from the current file belongs to.
int in_next_line();

// Line numbers wrap like the 32-bit counters they are (#line may set any number).
inline int line_plus(int line, int n) { return static_cast<int>(static_cast<unsigned>(line) + static_cast<unsigned>(n)); }

inline bool is_line_end(int c) { return c == '\n' || c == 20; }
