#include "screen/batch_log.h"

#include "screen/screen.h"
#include "screen/state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static FILE* out = nullptr;
static int16_t line_row = 0;  // screen row of the current line
static int16_t line_col = 0;  // current column

int batch_log_write(scr_object* object, const char* text) {
    if (scr_quiet || !text || !*text || !object) return -1;
    if (!out) {
        const char* name = std::getenv("TVXJOBSLOG");
        if (name && *name) {
            std::string file(name, strnlen(name, 79));
            out = std::fopen(file.c_str(), "a");
            if (!out) {
                // Nobody can answer a box in batch mode: the warning goes to standard error.
                std::fprintf(stderr, "TALVEX Batch: Can't open/create batch output file: %s\n", file.c_str());
                scr_quiet = 1;
                return -1;
            }
        } else {
            out = stdout;
        }
    }
    int row = object->row_c + (object->window ? object->window->row_c : 0);
    int col = object->col_c + (object->window ? object->window->col_c : 0);
    if (row != line_row || col < line_col) {
        std::fputc('\n', out);
        std::fflush(out);
        line_row = int16_t(row);
        line_col = 0;
    }
    for (; line_col < col; ++line_col) std::fputc(' ', out);
    size_t len = std::strlen(text);
    std::fwrite(text, 1, len, out);
    line_col = int16_t(line_col + len);
    return 0;
}

void batch_log_line(const char* text) {
    if (!out || scr_quiet || !text) return;
    std::fprintf(out, "\n%s", text);
    std::fflush(out);
    line_col = int16_t(std::strlen(text));
}

void batch_log_close() {
    if (!out || scr_quiet) return;
    std::fputc('\n', out);
    std::fflush(out);
    if (out != stdout) std::fclose(out);
    out = nullptr;
    line_row = 0;
    line_col = 0;
}
