// The object list of the source file.
#include "tools/tvxscrdesign/browser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/catalogue.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/driver.h"
#include "tools/tvxscrdesign/editing.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/session.h"

namespace painter {

namespace {

constexpr int PAGE = 24, COL_ROWS = 12;

int count(const browse_list& l) { return int(l.entries.size()); }
bool holds(const browse_list& l, int row, int col) {
    int i = l.page_start + (row - 2) + COL_ROWS * ((col - 2) / 40);
    return i < count(l);
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

char kind_letter(int kind) {
    if (kind & OBJ_MENU) return 'M';
    if (kind & OBJ_PROCEDURE) return 'P';
    return 'S';
}

void put(scr_window* w, uint32_t flags, int row, int col, const std::string& text, int width) {
    std::string t = text.substr(0, size_t(width));
    t.resize(size_t(width), ' ');
    win_print(w, flags, row, col, t.c_str());
}

void draw_entry(scr_window* w, const browse_list& l, int i, bool current) {
    int at = i - l.page_start;
    int row = 2 + at % COL_ROWS, col = 2 + 40 * (at / COL_ROWS);
    const browse_entry& e = l.entries[size_t(i)];
    win_print(w, 0, row, col - 2, std::string(1, kind_letter(e.tag)).c_str());
    put(w, current ? screen_attrs(ATTR_INVERSE) : 0, row, col, e.name, 36);
}

void draw_list(scr_window* w, const browse_list& l) {
    win_clear_area_i(w, 0, 0, 24, 80, 0);
    uint32_t reverse = screen_attrs(ATTR_INVERSE);
    win_print(w, reverse, 0, 1, msg_text(19155));
    win_print(w, reverse, 0, 17, "-");
    win_print(w, reverse, 0, 19, session.source.c_str());
    int pages = (count(l) - 1) / PAGE + 1, page = l.page_start / PAGE;
    char more[64];
    if (pages > 1) {
        if (page == 0) std::snprintf(more, sizeof more, "%s ->", msg_text(19156));
        else if (page + 1 < pages) std::snprintf(more, sizeof more, "<- %s ->", msg_text(19156));
        else std::snprintf(more, sizeof more, "<- %s", msg_text(19156));
        win_print(w, reverse, 0, page == 0 ? 71 : 68, more);
    }
    for (int i = l.page_start; i < count(l) && i < l.page_start + PAGE; ++i) draw_entry(w, l, i, false);
    char help[200];
    std::snprintf(help, sizeof help, "DEL - %s,                F2 - %s,                F3 - %s", msg_text(19160),
                  msg_text(19161), msg_text(19162));
    win_print(w, 0, 20, 6, help);
    win_print(w, 0, 21, 16, msg_text(19163));
}

// The list's keys: 0 select (paint), 'e' edit, 'o' order, 'u' unorder, 'v' verbose, or the
// negative key that left it.
int object_browser(scr_window* w, browse_list& l) {
    draw_list(w, l);
    for (;;) {
        if (count(l) > 0) draw_entry(w, l, l.current(), true);
        int key = win_get_key(w, 0);
        if (count(l) > 0) draw_entry(w, l, l.current(), false);
        if (key == 13 || key == '\n' || key == KEY_ENTER || key == 'p' || key == 'P') return 0;
        if (key == 27 || key == KEY_HOME || key == KEY_PAGEUP) return KEY_HOME;
        int lower = key > 0 ? std::tolower(key) : key;
        if (lower == 'e' || lower == 'o' || lower == 'u' || lower == 'v') return lower;
        int page = l.page_start;
        switch (key) {
            case KEY_UP: browse_prev_line(l); break;
            case KEY_DOWN: browse_next_line(l); break;
            case KEY_LEFT:
                if (l.col == 2 && l.page_start > 0) {
                    l.page_start = std::max(0, l.page_start - PAGE);
                    l.row = l.col = 2;
                } else {
                    browse_left(l);
                }
                break;
            case KEY_RIGHT:
                if (l.col == 42 && l.page_start + PAGE < count(l)) {
                    l.page_start += PAGE;
                    l.row = l.col = 2;
                } else {
                    browse_right(l);
                }
                break;
            default: break;
        }
        if (page != l.page_start) draw_list(w, l);
    }
}

}  // namespace

void browse_next_line(browse_list& l) {
    if (l.row < 2 + COL_ROWS - 1 && holds(l, l.row + 1, l.col)) ++l.row;
    else l.row = 2;
}

void browse_prev_line(browse_list& l) {
    if (l.row > 2) {
        --l.row;
        return;
    }
    int r = 2;
    while (r < 2 + COL_ROWS - 1 && holds(l, r + 1, l.col)) ++r;
    l.row = r;
}

void browse_right(browse_list& l) {
    if (l.col == 2) {
        if (holds(l, l.row, 42)) l.col = 42;
        else if (l.row < 13 && holds(l, l.row + 1, 2)) ++l.row;
        return;
    }
    if (l.row < 13 && holds(l, l.row + 1, 2)) {
        l.col = 2;
        ++l.row;
    }
}

void browse_left(browse_list& l) {
    if (l.col == 42) {
        l.col = 2;
        return;
    }
    if (l.row > 2 && holds(l, l.row - 1, 42)) {
        l.col = 42;
        --l.row;
    }
}

int list_objects() {
    if (pm.objects.empty()) {
        msg_printf("%s", msg_text(19181));
        return 0;
    }
    static browse_list kept;
    static bool sorted = false;
    scr_window* w = session.main_window;
    for (;;) {
        browse_list l;
        for (const obj_node& o : pm.objects) l.entries.push_back({o.name, "", o.kind});
        if (sorted)
            std::stable_sort(l.entries.begin(), l.entries.end(),
                             [](const browse_entry& a, const browse_entry& b) { return upper(a.name) < upper(b.name); });
        l.page_start = std::min(kept.page_start, std::max(0, count(l) - 1) / PAGE * PAGE);
        l.row = kept.row;
        l.col = kept.col;
        if (!holds(l, l.row, l.col)) l.row = l.col = 2;
        int r = object_browser(w, l);
        kept.page_start = l.page_start, kept.row = l.row, kept.col = l.col;
        if (r < 0) return r;
        // The entry's object by name: the model is read again after each paint or edit.
        const std::string name = l.entries[size_t(l.current())].name;
        int index = -1;
        for (size_t i = 0; i < pm.objects.size(); ++i)
            if (pm.objects[i].name == name) index = int(i);
        if (index < 0) continue;
        if (r == 0) {
            ed.display_only = 0;
            paint_object(index);
            // The background of objects shown for display only is forgotten.
            std::memset(pm.repeat_canvas, 0, sizeof pm.repeat_canvas);
        } else if (r == 'e') {
            if (edit_external(session.work, index)) session.changed = true;
        } else if (r == 'o') {
            sorted = true;
        } else if (r == 'u') {
            sorted = false;
        } else if (r == 'v') {
            toggle_verbose();
        }
    }
}

}  // namespace painter
