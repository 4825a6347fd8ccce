// The source reader: the file line reader with its line markers and the one-level save area.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frontend/diag.h"
#include "frontend/lex_counts.h"
#include "frontend/lexer.h"

uint32_t lex_flags = 0;
int32_t lex_token = 0;
char lex_text[LEX_TEXT_SIZE];
char lex_prev_text[LEX_TEXT_SIZE];
double lex_value = 0;
uint16_t lex_size = 0;
int lex_line = 0;
int lex_prev_line = 0;
char lex_file[LEX_FILE_SIZE];
const char* lex_pos = "";
line_reader lex_reader = nullptr;
long lex_word_count = 0;
static long lines_read = 0;
long lex_words() { return lex_word_count; }
long lex_lines() { return lines_read; }
bool lex_ended = false;
lex_option_set lex_options;

namespace {

// The source file, read through a 512-byte buffer.
int source = -1;
char line_buf[LEX_LINE_SIZE + 1];
unsigned char read_buf[512];
size_t read_pos = 0, read_len = 0;
bool read_ended = false;

// Called only when the buffer is used up. A read error counts as the end of the file, and
// read_ended keeps that answer until open_source clears it; an interrupted read is repeated.
bool refill() {
    if (read_ended) return false;
    ssize_t k;
    do k = ::read(source, read_buf, sizeof read_buf);
    while (k < 0 && errno == EINTR);
    if (k <= 0) {
        read_ended = true;
        return false;
    }
    read_pos = 0;
    read_len = static_cast<size_t>(k);
    return true;
}

// Reads one line into line_buf (its newline kept when it fits). Returns false at the end of the
// file; *cut tells whether characters other than the line end were dropped.
bool read_line(bool* cut) {
    *cut = false;
    size_t n = 0;
    bool any = false;
    for (;;) {
        if (read_pos == read_len && !refill()) break;
        const unsigned char* start = read_buf + read_pos;
        size_t avail = read_len - read_pos;
        const void* nl = std::memchr(start, '\n', avail);
        size_t take = nl ? static_cast<size_t>(static_cast<const unsigned char*>(nl) - start) + 1 : avail;
        // At most 513 characters are stored, but the whole line is consumed so the next call
        // starts on a fresh one. A 600-character line starting at the buffer's start keeps 512
        // characters from the first block and 1 from the second; the other 87 set *cut. After
        // exactly 513 characters only the newline is dropped, which is no cut.
        size_t keep = std::min(take, static_cast<size_t>(LEX_LINE_SIZE) - n);
        std::memcpy(line_buf + n, start, keep);
        n += keep;
        for (size_t i = keep; i < take; ++i)
            if (start[i] != '\n' && start[i] != '\r') *cut = true;
        read_pos += take;
        any = true;
        if (nl) break;
    }
    line_buf[n] = 0;
    return any;
}

void copy_name(const char* from) {
    size_t n = std::strcspn(from, "\r\n");
    if (n >= LEX_FILE_SIZE) n = LEX_FILE_SIZE - 1;
    std::memcpy(lex_file, from, n);
    lex_file[n] = 0;
}

// There is one save area, so a second push_lex before pop_lex overwrites the first. pos is a
// pointer and not a copy: the line it points into must stay unchanged until the pop. The line
// reader and the literal's value and size word are not saved.
struct saved_state {
    char file[LEX_FILE_SIZE];
    char text[LEX_TEXT_SIZE];
    const char* pos;
    int line;
    int32_t token;
    uint32_t flags;
} save;

}  // namespace

const char* next_src_line() {
    if (source < 0) return nullptr;
    ++lex_line;
    bool cut = false;
    if (!read_line(&cut)) return nullptr;
    while (line_buf[0] == '#') {
        const char* p = line_buf + 1;
        while (*p == ' ' || *p == '\t') ++p;
        int number = 0;
        while (*p >= '0' && *p <= '9') {
            // Further digits are ignored once the number reaches nine digits, so it stays at or
            // below 999999999 and cannot overflow an int.
            if (number < 100000000) number = number * 10 + (*p - '0');
            ++p;
        }
        while (*p == ' ' || *p == '\t') ++p;
        copy_name(p);
        lex_line = number;
        if (!read_line(&cut)) return nullptr;
    }
    ++lines_read;
    if (cut) compile_warning("Line too long", nullptr);
    return line_buf;
}

// Closes any earlier source first, even if the new one then fails to open. On failure the rest of
// the lexer state is left as it was.
int open_source(const char* path) {
    close_source();
    source = ::open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0) return -1;
    read_pos = read_len = 0;
    read_ended = false;
    lex_flags = 0;
    lex_token = 0;
    lex_text[0] = 0;
    lex_prev_text[0] = 0;
    lex_line = lex_prev_line = 0;
    lex_word_count = lines_read = 0;
    lex_ended = false;
    line_buf[0] = 0;
    lex_pos = line_buf;
    copy_name(path);
    lex_reader = next_src_line;
    return 0;
}

void close_source() {
    if (source >= 0) ::close(source);
    source = -1;
}

void push_lex() {
    std::memcpy(save.file, lex_file, sizeof save.file);
    std::memcpy(save.text, lex_text, sizeof save.text);
    save.pos = lex_pos;
    save.line = lex_line;
    save.token = lex_token;
    save.flags = lex_flags;
    lex_flags = 0;
    lex_pos = "";
}

void pop_lex() {
    std::memcpy(lex_file, save.file, sizeof lex_file);
    std::memcpy(lex_text, save.text, sizeof lex_text);
    // The previous token's text is set to the saved text too, so a diagnostic naming it does not
    // show a word from the nested input.
    std::memcpy(lex_prev_text, save.text, sizeof lex_prev_text);
    lex_pos = save.pos;
    lex_line = save.line;
    lex_token = save.token;
    lex_flags = save.flags;
}
