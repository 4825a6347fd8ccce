// least body until the real one lands: no screen exists yet, so windows are not drawn; the
// default window's text goes to standard output so that usage texts are seen. Where the screen
// library has the routine for real, that one is linked instead (the least bodies are weak).
#include <cstdarg>
#include <cstdio>

struct scr_window {
    int rows, columns;
};

namespace {
scr_window root{25, 80};
scr_window child{24, 80};
}  // namespace

__attribute__((weak)) void scr_open() {}
__attribute__((weak)) void scr_close() {}
int scr_printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
    return n;
}
__attribute__((weak)) void scr_clear() {}
void screen_size(int* rows, int* columns) {
    *rows = root.rows;
    *columns = root.columns;
}
scr_window* win_create(scr_window*, int, int rows, int columns, int, int) {
    child = scr_window{rows, columns};
    return &child;
}
__attribute__((weak)) int win_set_title(scr_window*, const char*) { return 0; }
__attribute__((weak)) void win_clear(scr_window*) {}
__attribute__((weak)) void win_move(scr_window*, int, int) {}
int win_print(scr_window*, int, int, int, const char*) { return 0; }
int win_print_ex(scr_window*, int, int, int, const char*, int, int) { return 0; }
void win_box_i(scr_window*, int, int, int, int, int) {}
__attribute__((weak)) void win_clear_area_i(scr_window*, int, int, int, int, int) {}
__attribute__((weak)) void win_refresh(scr_window*) {}
__attribute__((weak)) int win_wait_ok(scr_window*) { return 0; }
__attribute__((weak)) void msg_printf_flush(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
}
