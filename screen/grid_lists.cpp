#include "screen/grid_lists.h"

#include "screen/gui.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"

#include <cstdlib>
#include <cstring>

grid_sort_request grid_sort_columns = {};
int32_t grid_aggregates_column = 0;
grid_rules_list grid_filter_list = {};

void grid_rules_reset() {
    grid_rules_list& l = grid_filter_list;
    if (!l.entries) {
        l.entries = static_cast<grid_rule*>(std::calloc(10, sizeof(grid_rule)));
        l.allocated = l.entries ? 10 : 0;
    }
    if (!l.text) {
        l.text = static_cast<char*>(std::calloc(100, 1));
        l.text_size = l.text ? 100 : 0;
    }
    l.used = 0;
    l.text_used = 0;
    if (l.text) l.text[0] = 0;
}

bool grid_rules_add(int32_t column_id, int op, const char* value, int kind, uint32_t fg, uint32_t bg) {
    grid_rules_list& l = grid_filter_list;
    if (!l.entries || !l.text) grid_rules_reset();
    if (!l.entries || !l.text) return false;
    if (!value) value = "";
    if (l.used >= l.allocated) {
        if (l.allocated > 0xFFFF - 10) return false;
        auto* grown = static_cast<grid_rule*>(std::realloc(l.entries, (l.allocated + 10) * sizeof(grid_rule)));
        if (!grown) return false;
        l.entries = grown;
        l.allocated = uint16_t(l.allocated + 10);
    }
    size_t length = std::strlen(value);
    size_t need = length + l.text_used + 2;
    if (need > 0xFFFF) return false;  // offsets and lengths are 16-bit
    uint32_t size = l.text_size;
    while (size < need) size += 100;
    if (size != l.text_size) {
        char* grown = static_cast<char*>(std::realloc(l.text, size));
        if (!grown) return false;
        l.text = grown;
        l.text_size = size;
    }
    if (l.text_used > 0) l.text[l.text_used++] = '|';
    grid_rule& r = l.entries[l.used++];
    r.column_id = column_id;
    r.kind = int16_t(kind);
    r.op = int16_t(op);
    r.offset = uint16_t(l.text_used);
    r.length = uint16_t(length);
    r.fg = fg;
    r.bg = bg;
    std::memcpy(l.text + l.text_used, value, length);
    l.text_used += uint32_t(length);
    l.text[l.text_used] = 0;
    return true;
}

const char* grid_rule_value(const grid_rule& rule, uint16_t* length) {
    if (length) *length = rule.length;
    return grid_filter_list.text ? grid_filter_list.text + rule.offset : "";
}

void grid_requests_reset() {
    std::free(grid_filter_list.entries);
    std::free(grid_filter_list.text);
    grid_filter_list = {};
    grid_sort_columns = {};
    grid_aggregates_column = 0;
}

// The object given, or the first review area or data grid of the window (newest first).
static scr_object* list_of(scr_window*& window, scr_object* object) {
    if (!window) window = scr_default;
    if (object || !window) return object;
    for (scr_object* o = window->newest; o; o = o->older)
        if (o->kind == SK_REVIEW || o->kind == SK_GRID) return o;
    return nullptr;
}

void win_list_mark_row(scr_window* window, scr_object* object, int row, int on) {
    object = list_of(window, object);
    if (!object || object->kind != SK_GRID || batch_mode) return;
    gui_sobj_modify(object, on ? 0 : 2, SO_REVERSE, row, -1, 0, 0, nullptr);
}

void win_region_scroll(scr_window* window, scr_object* object, int first, int last, int upward) {
    if (batch_mode) return;
    object = list_of(window, object);
    if (!object) return;
    if (object->kind == SK_GRID) {
        gui_list_set_rows(object, first, last, upward);
    } else {
        int left = object->col_c, width = object->width_c;
        auto clear_row = [&](int r) {
            win_clear_area(window, r, left, 1, width, 11, object->fg, object->bg);
        };
        auto move_row = [&](int from, int to) {
            for (scr_object* o = window->oldest; o; o = o->newer) {
                if (o->kind == SK_REVIEW || o->row_c != from) continue;
                if (o->col_c < left || o->col_c >= left + width) continue;
                sobj_modify_i(o, 0, 0, to, o->col_c, nullptr);
            }
        };
        if (upward) {
            clear_row(first);
            for (int r = first + 1; r <= last; ++r) move_row(r, r - 1);
            clear_row(last);
        } else {
            clear_row(last);
            for (int r = last - 1; r >= first; --r) move_row(r, r + 1);
            clear_row(first);
        }
    }
    gui_sobj_set_pos(object, 50);
}

void win_region_clear(scr_window* window, scr_object* object, int first, int last) {
    if (batch_mode) return;
    object = list_of(window, object);
    if (!object) return;
    if (object->kind == SK_GRID) gui_list_clear_rows(object, first, last);
    else if (last >= first) win_clear_area_i(window, first, object->col_c, last - first + 1, object->width_c, 0);
}

void win_lists_refresh(scr_window* window, uint32_t grid_id) {
    if (!window) window = scr_default;
    if (!window || batch_mode) return;
    for (scr_object* o = window->oldest; o; o = o->newer)
        if (o->kind == SK_GRID && (grid_id == 0 || o->id == grid_id)) gui_grid_refresh(o);
}

unsigned char col_stops[COL_STOPS];

void cols_clear() { std::memset(col_stops, 0, sizeof col_stops); }

int cols_mark(int col, int width) {
    if (col < 0 || col >= COL_STOPS) return 0;
    if (col_stops[col] == 0) col_stops[col] = 1;
    int end = col + width;
    for (int i = col + 1; i < end && i < COL_STOPS; ++i) col_stops[i] = 2;
    return end > COL_STOPS ? end - COL_STOPS : 0;
}

void cols_attach(scr_object* review) {
    if (!review) return;
    size_t width = review->window ? review->window->width_c : COL_STOPS;
    if (width > COL_STOPS) width = COL_STOPS;
    auto* block = static_cast<unsigned char*>(std::calloc(1, REVIEW_EXTRA_LINES + width + 1));
    if (!block) return;
    unsigned char* list = block + REVIEW_EXTRA_LINES;
    size_t n = 0;
    for (size_t i = 1; i < size_t(COL_STOPS) && n < width; ++i)
        if (col_stops[i] == 1) list[n++] = static_cast<unsigned char>(i);
    std::free(review->extra);
    review->extra = block;
}
