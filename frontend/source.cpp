// The source reader: the file line reader with its line markers and the one-level save area.
#include <cstdio>
#include <cstring>

#include "frontend/diag.h"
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
long lex_words = 0;
long lex_lines = 0;
bool lex_ended = false;
lex_option_set lex_options;

namespace {

FILE* source = nullptr;
char line_buf[LEX_LINE_SIZE + 1];

// Reads one line into line_buf (its newline kept when it fits). Returns false at the end of the
// file; *cut tells whether characters other than the line end were dropped.
bool read_line(bool* cut) {
    *cut = false;
    int n = 0, c = 0;
    while ((c = std::getc(source)) != EOF) {
        if (n < LEX_LINE_SIZE) {
            line_buf[n++] = static_cast<char>(c);
        } else if (c != '\n' && c != '\r') {
            *cut = true;
        }
        if (c == '\n') break;
    }
    line_buf[n] = 0;
    return n > 0 || c != EOF;
}

void copy_name(const char* from) {
    size_t n = std::strcspn(from, "\r\n");
    if (n >= LEX_FILE_SIZE) n = LEX_FILE_SIZE - 1;
    std::memcpy(lex_file, from, n);
    lex_file[n] = 0;
}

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
    if (!source) return nullptr;
    ++lex_line;
    bool cut = false;
    if (!read_line(&cut)) return nullptr;
    while (line_buf[0] == '#') {
        const char* p = line_buf + 1;
        while (*p == ' ' || *p == '\t') ++p;
        int number = 0;
        while (*p >= '0' && *p <= '9') {
            if (number < 100000000) number = number * 10 + (*p - '0');
            ++p;
        }
        while (*p == ' ' || *p == '\t') ++p;
        copy_name(p);
        lex_line = number;
        if (!read_line(&cut)) return nullptr;
    }
    ++lex_lines;
    if (cut) compile_warning("Line too long", nullptr);
    return line_buf;
}

int open_source(const char* path) {
    close_source();
    source = std::fopen(path, "r");
    if (!source) return -1;
    static char buffer[512];
    std::setvbuf(source, buffer, _IOFBF, sizeof buffer);
    lex_flags = 0;
    lex_token = 0;
    lex_text[0] = 0;
    lex_prev_text[0] = 0;
    lex_line = lex_prev_line = 0;
    lex_words = lex_lines = 0;
    lex_ended = false;
    line_buf[0] = 0;
    lex_pos = line_buf;
    copy_name(path);
    lex_reader = next_src_line;
    return 0;
}

void close_source() {
    if (source) std::fclose(source);
    source = nullptr;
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
    std::memcpy(lex_prev_text, save.text, sizeof lex_prev_text);
    lex_pos = save.pos;
    lex_line = save.line;
    lex_token = save.token;
    lex_flags = save.flags;
}
