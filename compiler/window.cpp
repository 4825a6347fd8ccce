// The compiler window: opened in window mode, it shows the title, the program being compiled and
// the diagnostic rows 4 to 22 that the diagnostics page through.
#include "compiler/window.h"

#include <cstdio>
#include <cstring>

#include "foundation/release.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/print.h"
#include "screen/gui.h"
#include "screen/msg.h"
#include "frontend/diag.h"

scr_window* compile_window = nullptr;

namespace {

int rows = 24, columns = 80;
int cursor = DIAG_FIRST_ROW;

void op_open() {}
void op_move(int row) {
    cursor = row;
    win_move(compile_window, row, 0);
}
int op_cursor_row() { return cursor; }
void op_refresh() { win_refresh(compile_window); }
int op_wait_ok() { return win_wait_ok(compile_window); }
void op_clear_rows(int first, int last) {
    win_clear_area_i(compile_window, first, 0, last - first + 1, columns, 0);
}

const diag_window_ops window_ops = {op_open, op_move, op_cursor_row, op_refresh, op_wait_ok, op_clear_rows};

// The output hook of window mode: the text at the window's cursor, which the diagnostics moved
// to their row. Without a display nobody sees the window, so each text goes to standard output
// as well, as a line of its own.
void window_out(const char* text) {
    win_print(compile_window, 0, -1, -1, text);
    if (!gui_get_backend()) {
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
    }
}

// The release text without its what-string marker and blanks.
const char* release_title() {
    const char* p = tvx_release_text;
    if (std::strncmp(p, "@(#)", 4) == 0) p += 4;
    while (*p == ' ') ++p;
    return p;
}

}  // namespace

void open_compile_window() {
    scr_open();
    int screen_rows = SCR_NOMINAL_ROWS, screen_columns = SCR_NOMINAL_COLS;
    rows = screen_rows - 1;
    columns = screen_columns < 100 ? screen_columns : 100;
    compile_window = win_create(nullptr, 0, rows, columns, 0, 0);
    win_set_title(compile_window, "TVXCOMPILE");
    win_clear(compile_window);
    char title[128];
    std::snprintf(title, sizeof title, "%s Compiler", release_title());
    win_print_ex(compile_window, 0x8000 | 0x80, 0, 0, title, static_cast<int>(std::strlen(title)), -1, -1, 0);
    win_box_i(compile_window, 0, 0, 0, 1, columns);
    diag_window = &window_ops;
    diag_out = window_out;
    diag_row = DIAG_FIRST_ROW;
}

void show_program_line(const char* file) {
    win_clear_area_i(compile_window, 1, 0, rows - 1, columns, 0);
    char line[300];
    std::snprintf(line, sizeof line, "Program : %s", file);
    int col = static_cast<int>(std::strlen(release_title())) + 12;
    win_print_ex(compile_window, 0x20000, 0, col, line, static_cast<int>(std::strlen(line)), -1, -1, 0);
    diag_row = DIAG_FIRST_ROW;
    win_refresh(compile_window);
}

void window_line(const char* text) {
    next_diag_line();
    win_print(compile_window, 0, diag_row, 5, text);
    diag_row = cursor + 1;
}
