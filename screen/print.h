// Text output over the screen model: strings printed at a row and column become text objects;
// each window keeps a text cursor. Clearing, boxes and row scrolling. In batch mode the texts
// reach the batch output and clearing, boxes and scrolling do nothing.
#pragma once

#include <cstdint>

struct scr_window;

void win_move(scr_window* window, int row, int col);
void scr_move(int row, int col);

// Returns the window (or, for a last piece with control characters, the new cursor column as
// a non-zero value) when the last piece was printed; 0 otherwise.
intptr_t win_print_at(scr_window* window, uint32_t flags, double row, double col, const char* text, double length,
                      int fg, int bg, int size_pct);
intptr_t win_print_ex(scr_window* window, uint32_t flags, int row, int col, const char* text, int length, int fg,
                      int bg, int size_pct);
intptr_t win_print(scr_window* window, uint32_t flags, int row, int col, const char* text);
// Formats into 512 bytes (longer texts are cut) and prints like win_print.
intptr_t win_printf(scr_window* window, uint32_t flags, int row, int col, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
// Print at the cursor of the default window.
intptr_t status_put(uint32_t flags, const char* text);
intptr_t scr_printf(uint32_t flags, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// One padded text object; the new cursor column, or 0 when nothing was printed.
int win_put(scr_window* window, uint32_t flags, int row, int col, const char* text, int length);

void win_clear(scr_window* window);
void scr_clear();
void win_clear_area(scr_window* window, double row, double col, double height, double width, int mode, int fg,
                    int bg);
void win_clear_area_i(scr_window* window, int row, int col, int height, int width, int mode);
void win_clear_area_c(scr_window* window, int row, int col, int height, int width, int mode, int fg, int bg);

// How the box drawn next meets crossing lines: 0 joined, 2 not joined (set for one box).
extern int box_join_option;
void win_box(scr_window* window, const char* caption, uint32_t flags, double row, double col, double height,
             double width, int fg, int bg);
void win_box_i(scr_window* window, uint32_t flags, int row, int col, int height, int width);
void win_box_title(scr_window* window, const char* caption, uint32_t flags, int row, int col, int height, int width);

// Moves the objects of rows first to last by one row, up when `up` is non-zero.
void win_scroll_rows(scr_window* window, int first, int last, int up);

// Sets the window's scroll bar position in percent.
void win_scrollbar_set(scr_window* window, int percent);
