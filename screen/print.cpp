// Printing strings and padded pieces into text objects, and the text cursor.
#include "foundation/memory.h"
#include "screen/print.h"

#include "screen/screen.h"
#include "screen/scrctl.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Clamps before narrowing to a byte, which would otherwise wrap: 260 gives 255 rather than 4, and
// 7.9 gives 7.
static uint8_t cell(double v) { return v > 255 ? 255 : v < 0 ? 0 : uint8_t(v); }

// A negative coordinate takes the cursor's; a non-negative one is stored into the cursor.
static void settle(scr_window* w, double& row, double& col) {
    // Row and column are settled separately: with the cursor at (5, 10), row -1 and column 20 give
    // (5, 20). Only the stored copy is clamped.
    if (row < 0)
        row = w->cursor_row;
    else
        w->cursor_row = cell(row);
    if (col < 0)
        col = w->cursor_col;
    else
        w->cursor_col = cell(col);
}

void win_move(scr_window* window, int row, int col) {
    if (!window) window = scr_default_window("");
    if (!window) return;
    if (row >= 0) window->cursor_row = cell(row);
    if (col >= 0) window->cursor_col = cell(col);
}

void scr_move(int row, int col) { win_move(nullptr, row, col); }

int win_put(scr_window* window, uint32_t flags, int row, int col, const char* text, int length) {
    if (!window) window = scr_default_window("");
    if (!window) return 0;
    double r = row, c = col;
    // Settled before the length is looked at, so a call with length 0 still moves the cursor.
    settle(window, r, c);
    if (length > 511) length = 511;
    if (length <= 0) return 0;
    char buf[512];
    int n = 0;
    // Stops at the first line end and blanks other control characters; the unsigned cast keeps
    // bytes from 128 up out of that test. With length 5, "ab\ncd" becomes "ab" and three blanks,
    // and a null text gives five blanks.
    for (; text && n < length && text[n] && text[n] != '\n' && text[n] != '\r'; ++n)
        buf[n] = (unsigned char)text[n] < 32 ? ' ' : text[n];
    for (; n < length; ++n) buf[n] = ' ';
    buf[n] = 0;
    scr_object* o = sobj_create_i(2, window, 0, flags, 1, length, int(r), int(c));
    if (!o) return 0;
    sobj_set_text(o, buf, 0);
    window->cursor_col = cell(window->cursor_col + o->width_c);
    win_refresh(window);
    return window->cursor_col;
}

intptr_t win_print_at(scr_window* window, uint32_t flags, double row, double col, const char* text, double length,
                      int fg, int bg, int size_pct) {
    if (!window) window = scr_default_window("");
    if (!window || !text) return 0;
    settle(window, row, col);
    std::string piece;
    bool control = false;
    for (const char* p = text;; ++p) {
        if (*p == '\n') {
            // Finished lines go through win_put, which takes no colours or size, so fg, bg and
            // size_pct reach only the last piece. A non-zero length is the width of each line, not
            // of the whole text.
            if (!piece.empty())
                win_put(window, flags, window->cursor_row, window->cursor_col, piece.c_str(),
                        length != 0 ? int(length) : int(piece.size()));
            window->cursor_col = 0;
            // Below the last row the cursor wraps to the top: with height_c 25, row 24 is followed
            // by row 0.
            window->cursor_row = window->cursor_row + 1 >= window->height_c ? 0 : uint8_t(window->cursor_row + 1);
            piece.clear();
            control = false;
            continue;
        }
        if (!*p) break;
        // Tabs ahead of a line's text move the cursor four columns each and print nothing; a later
        // tab counts as a control character.
        if (*p == '\t' && piece.empty()) {
            window->cursor_col = cell(window->cursor_col + 4);
            continue;
        }
        if ((unsigned char)*p < 32) control = true;
        piece += *p;
    }
    // Also reached when the text ends in a newline: its lines are printed, yet the result is 0.
    if (piece.empty()) return 0;
    double len = length != 0 ? length : double(piece.size());
    // Read back from the cursor, which newlines and leading tabs may have moved since settle.
    row = window->cursor_row;
    col = window->cursor_col;
    if (control) return win_put(window, flags, int(row), int(col), piece.c_str(), int(len));
    // A piece of blanks with no flag but SO_DATA clears its area and makes no object. Five blanks
    // at column 10 leave the cursor at 15.
    if ((flags & ~uint32_t(SO_DATA)) == 0 && piece.find_first_not_of(' ') == std::string::npos) {
        win_clear_area(window, row, col, 1, len, 1, 0, 0);
        window->cursor_col = cell(window->cursor_col + len);
        return reinterpret_cast<intptr_t>(window);
    }
    scr_object* o = sobj_create(SK_TEXT, window, 0, flags, 1, len, row, col, size_pct, fg, bg);
    if (!o) return 0;
    sobj_set_text(o, piece.c_str(), 0);
    window->cursor_col = cell(window->cursor_col + o->width_c);
    win_refresh(window);
    return reinterpret_cast<intptr_t>(window);
}

intptr_t win_print_ex(scr_window* window, uint32_t flags, int row, int col, const char* text, int length, int fg,
                      int bg, int size_pct) {
    return win_print_at(window, flags, row, col, text, length, fg, bg, size_pct);
}

intptr_t win_print(scr_window* window, uint32_t flags, int row, int col, const char* text) {
    return win_print_at(window, flags, row, col, text, 0, 0, 0, 0);
}

intptr_t win_printf(scr_window* window, uint32_t flags, int row, int col, const char* fmt, ...) {
    char buf[512];
    TVX_FORMAT_ARGS(buf, fmt);
    return win_print(window, flags, row, col, buf);
}

intptr_t status_put(uint32_t flags, const char* text) { return win_print(nullptr, flags, -1, -1, text); }

intptr_t scr_printf(uint32_t flags, const char* fmt, ...) {
    char buf[512];
    TVX_FORMAT_ARGS(buf, fmt);
    return status_put(flags, buf);
}
