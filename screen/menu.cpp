// Vertical menus, button bars and pane buttons over menu_item arrays.
#include "screen/menu.h"

#include "foundation/catalogue.h"
#include "foundation/user.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "screen/scrctl.h"
#include "screen/state.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

int upper(int c) { return std::toupper(static_cast<unsigned char>(c)); }

const char* label_of(menu_item& it) {
    if (!it.label) it.label = msg_text(static_cast<int>(it.label_msg));
    return it.label ? it.label : "";
}

const char* help_of(menu_item& it) {
    if (!it.help && it.help_msg >= 1) it.help = msg_text(static_cast<int>(it.help_msg));
    return it.help;
}

// The character after the first marker '&', or 0.
char marker_letter(const char* s) {
    for (; *s; ++s) {
        if (s[0] != '&') continue;
        if (s[1] == '&') {
            ++s;
            continue;
        }
        if (s[1] && s[1] != ' ') return static_cast<char>(upper(s[1]));
    }
    return 0;
}

// The letter the hot-letter search compares: the hot letter, else the first non-blank.
int search_letter(menu_item& it) {
    if (it.hot) return upper(it.hot);
    for (const char* s = label_of(it); *s; ++s)
        if (*s != ' ') return upper(*s);
    return -1;
}

int first_selectable(menu_item* items, int count, int start) {
    if (start < 0) start = 0;
    for (int i = start; i < count; ++i)
        if (menu_item_visible(items[i])) return i;
    for (int i = 0; i < start && i < count; ++i)
        if (menu_item_visible(items[i])) return i;
    return -1;
}

bool before(const menu_item& a, const menu_item& b) { return a.row < b.row || (a.row == b.row && a.col < b.col); }

// The visible item after the current one in reading order (forward) or before it, else the
// first (last) visible item; the current one when none is visible.
int menu_step(menu_item* items, int count, int current, bool forward) {
    auto precedes = [&](int a, int b) { return forward ? before(items[a], items[b]) : before(items[b], items[a]); };
    int best = -1, end = -1;
    for (int i = 0; i < count; ++i) {
        if (!menu_item_visible(items[i])) continue;
        if (end < 0 || precedes(i, end)) end = i;
        if (current >= 0 && precedes(current, i) && (best < 0 || precedes(i, best))) best = i;
    }
    if (best >= 0) return best;
    return end >= 0 ? end : current;
}

// One key wait of a menu loop, with the input-active flag raised for its length.
int menu_wait(scr_window* window, int id) {
    win_refresh(window);
    int saved = input_active;
    input_active = 1;
    int key = win_get_key(window, id);
    input_active = saved;
    return key;
}

scr_window* or_default(scr_window* w) { return w ? w : scr_default_window(""); }

}  // namespace

bool menu_item_visible(const menu_item& item) { return item.level <= security_level; }

int label_hot_letter(const char* label) {
    if (!label) return -1;
    if (char hot = marker_letter(label)) return upper(hot);
    for (const char* s = label; *s; ++s)
        if (*s != ' ') return upper(*s);
    return -1;
}

int label_width(const char* text) {
    int w = 0;
    for (const char* s = text; s && *s; ++s) {
        if (s[0] == '&' && s[1] == '&') {
            ++w;
            ++s;
        } else if (s[0] == '&' && s[1] && s[1] != ' ') {
            // a marker: the next character counts
        } else {
            ++w;
        }
    }
    return w;
}

void menu_draw(scr_window* window, menu_item* items, int count, int highlight, int horizontal, int width) {
    window = or_default(window);
    if (!window) return;
    int row = 21, col = 1;
    for (int i = 0; i < count; ++i) {
        menu_item& it = items[i];
        const char* label = label_of(it);
        help_of(it);
        int lw = label_width(label);
        if (it.row < 0) {
            if (col + lw >= window->col_c + window->width_c) {
                ++row;
                col = 1;
            }
            it.row = static_cast<int16_t>(row);
            it.col = static_cast<int16_t>(col);
        }
        it.hot = marker_letter(label);
        if (menu_item_visible(it)) menu_draw_item(window, items, i, i == highlight ? 1 : 0, horizontal, width);
        row = it.row;
        col = it.col + lw + 1;
    }
}

void menu_draw_item(scr_window* window, menu_item* items, int index, int state, int horizontal, int width) {
    window = or_default(window);
    if (!window) return;
    menu_item& it = items[index];
    uint32_t flags = horizontal ? uint32_t(SO_CENTRE) : 0u;
    if (state) flags |= SO_CURRENT;
    if (state < 0) flags |= SO_CURRENT | SO_CHOSEN;
    const char* label = label_of(it);
    std::string caption;
    if (marker_letter(label)) {
        caption = label;
    } else {
        bool placed = false;
        for (const char* s = label; *s; ++s) {
            if (s[0] == '&' && s[1] == '&') {
                caption += "&&";
                ++s;
                continue;
            }
            if (it.hot && !placed && upper(*s) == upper(it.hot)) {
                caption += '&';
                placed = true;
            }
            caption += *s;
        }
        if (!it.hot) {
            caption.insert(caption.begin(), '&');
            if (caption.size() > 1) caption[1] = static_cast<char>(upper(caption[1]));
        }
    }
    int visible = label_width(caption.c_str());
    if (it.id == 0) it.id = static_cast<int16_t>(index + 1);
    uint32_t id = static_cast<uint32_t>(static_cast<uint16_t>(it.id));
    scr_object* button = sobj_find(window, SK_BUTTON, id, -1, -1);
    if (button) {
        uint32_t asked = flags & (SO_CURRENT | SO_CHOSEN);
        uint32_t has = button->flags & (SO_CURRENT | SO_CHOSEN);
        int mode = 0;
        uint32_t bits = 0;
        if (has == asked) {
            bits = 0;
        } else if (!asked) {
            mode = 2;
            bits = SO_CURRENT | SO_CHOSEN;
        } else if (asked == SO_CURRENT && (has & SO_CHOSEN)) {
            mode = 2;
            bits = SO_CHOSEN;
        } else {
            bits = asked;
        }
        sobj_modify_i(button, mode, bits, it.row, it.col, caption.c_str());
        return;
    }
    int w = visible;
    if (width > 0)
        w = width;
    else if (width < 0 && w < -width)
        w = -width;
    button = sobj_create_i(SK_BUTTON, window, id, flags, 1, w, it.row, it.col);
    if (button) sobj_set_text(button, caption.c_str(), 0);
}

int menu_hot_letter(menu_item* items, int count, int current, int key, bool* chosen) {
    if (chosen) *chosen = false;
    int start = current < 0 || current >= count - 1 ? 0 : current + 1;
    int want = upper(key & 0xff);
    int first = -1;
    for (int n = 0; n < count; ++n) {
        int i = (start + n) % count;
        if (!menu_item_visible(items[i]) || search_letter(items[i]) != want) continue;
        if (first >= 0) return first;
        first = i;
    }
    if (first >= 0) {
        if (chosen) *chosen = true;
        return first;
    }
    scr_beep();
    return current;
}

// A typed letter in a menu's or bar's loop: the only item with that letter is chosen, otherwise
// the cursor moves to the next item that has it.
static void hot_letter_move(menu_item* items, int count, int key, int* cur, int* chosen) {
    bool single = false;
    int i = menu_hot_letter(items, count, *cur, key, &single);
    if (single)
        *chosen = i;
    else
        *cur = i;
}

int menu_next(menu_item* items, int count, int current) { return menu_step(items, count, current, true); }

int menu_prev(menu_item* items, int count, int current) { return menu_step(items, count, current, false); }

// The nearest item below (down) or above in exactly the same column; from the end of the
// column, the item at its other end.
static int menu_vertical(menu_item* items, int count, int current, bool down) {
    if (current < 0 || current >= count) return current;
    const menu_item& cur = items[current];
    int best = -1, wrap = -1;
    for (int i = 0; i < count; ++i) {
        const menu_item& it = items[i];
        if (!menu_item_visible(it) || it.col != cur.col || i == current) continue;
        bool beyond = down ? it.row > cur.row : it.row < cur.row;
        if (beyond && (best < 0 || (down ? it.row < items[best].row : it.row > items[best].row))) best = i;
        if (!beyond && (wrap < 0 || (down ? it.row < items[wrap].row : it.row > items[wrap].row))) wrap = i;
    }
    if (best >= 0) return best;
    return wrap >= 0 ? wrap : current;
}

int menu_down(menu_item* items, int count, int current) { return menu_vertical(items, count, current, true); }
int menu_up(menu_item* items, int count, int current) { return menu_vertical(items, count, current, false); }

int menu_find_id(menu_item* items, int count, int current, int stay) {
    for (int i = 0; i < count; ++i)
        if (items[i].id == static_cast<int16_t>(mouse_obj_id)) return i;
    return stay ? current : -1;
}

// The item a selection starts on, in the window (the default one for null): with `init` the
// first selectable from `start`, the whole menu drawn (with that item highlighted when `mark`);
// otherwise `start` itself while it can be selected. -1 when none can or there is no window.
static int start_cursor(scr_window*& window, menu_item* items, int count, int start, int init, int width,
                        int bar, bool mark) {
    window = or_default(window);
    if (!window) return -1;
    int cur = start;
    if (init) {
        cur = first_selectable(items, count, start);
        if (cur < 0) return -1;
        menu_draw(window, items, count, mark ? cur : -1, bar, width);
    } else if (cur < 0 || cur >= count || !menu_item_visible(items[cur])) {
        cur = first_selectable(items, count, start);
    }
    return cur;
}

// Moves the highlight from the item drawn to `to`, drawn in `state` (1 current, -1 chosen).
static void move_mark(scr_window* window, menu_item* items, int& drawn, int to, int state, int bar, int width) {
    menu_draw_item(window, items, drawn, 0, bar, width);
    menu_draw_item(window, items, to, state, bar, width);
    drawn = to;
}

int menu_select(scr_window* window, menu_item* items, int count, int start, int init, int width) {
    int cur = start_cursor(window, items, count, start, init, width, 0, true);
    if (cur < 0) return -1;
    int drawn = cur;
    int key = 0;
    for (;;) {
        if (cur != drawn) move_mark(window, items, drawn, cur, 1, 0, width);
        const char* help = help_of(items[cur]);
        help_pending = help && *help && key != KEY_FOCUS_MOVED ? help : nullptr;
        key = menu_wait(window, items[cur].id);
        int chosen = -1;
        switch (key) {
        case KEY_BUTTON:
            chosen = menu_find_id(items, count, cur, 0);
            break;
        case KEY_BACKTAB: case KEY_LEFT: case KEY_BS:
            cur = menu_prev(items, count, cur);
            continue;
        case KEY_RIGHT: case ' ':
            cur = menu_next(items, count, cur);
            continue;
        case KEY_DOWN:
            cur = menu_down(items, count, cur);
            continue;
        case KEY_UP:
            cur = menu_up(items, count, cur);
            continue;
        case KEY_FOCUS_MOVED:
            cur = menu_find_id(items, count, cur, 1);
            continue;
        case KEY_TEXT_DBLCLICK:
            continue;
        case KEY_ENTER: case KEY_END: case KEY_PAGEDOWN:
            chosen = cur;
            break;
        case KEY_HOME: case KEY_PAGEUP:
            return key;
        default:
            hot_letter_move(items, count, key, &cur, &chosen);
            break;
        }
        if (chosen < 0) continue;
        move_mark(window, items, drawn, chosen, -1, 0, width);
        win_refresh(window);
        return chosen;
    }
}

static int step_selectable(menu_item* items, int count, int cur, int dir) {
    for (int n = 1; n <= count; ++n) {
        int i = ((cur + dir * n) % count + count) % count;
        if (menu_item_visible(items[i])) return i;
    }
    return cur;
}

int btn_bar_select(scr_window* window, menu_item* items, int count, int start, int init, int width) {
    int cur = start_cursor(window, items, count, start, init, width, 1, true);
    if (cur < 0) return -1;
    int drawn = cur;
    int helped = -1;  // the item whose help was last made pending
    int key = 0;
    for (;;) {
        if (cur != drawn) move_mark(window, items, drawn, cur, 1, 1, width);
        current_button_index = cur;
        if (cur != helped) {
            const char* help = help_of(items[cur]);
            help_pending = help && *help && key != KEY_FOCUS_MOVED ? help : nullptr;
            helped = cur;
        } else {
            help_pending = nullptr;
        }
        key = menu_wait(window, items[cur].id);
        int chosen = -1;
        switch (key) {
        case KEY_BACKTAB: case KEY_LEFT: case KEY_BS:
            cur = step_selectable(items, count, cur, -1);
            continue;
        case KEY_RIGHT: case ' ':
            cur = step_selectable(items, count, cur, 1);
            continue;
        case KEY_BUTTON:
            chosen = menu_find_id(items, count, cur, 0);
            if (chosen < 0) return KEY_MOUSE_POS;
            break;
        case KEY_FOCUS_MOVED:
            cur = menu_find_id(items, count, cur, 1);
            continue;
        case KEY_MOUSE_POS: case KEY_TEXT_DBLCLICK: case KEY_DOWN: case KEY_UP: case KEY_PAGEUP:
            return key;  // a plain click too: the caller knows what lies under it (mouse_row, mouse_col)
        case KEY_END: case KEY_PAGEDOWN:
            return KEY_PAGEDOWN;
        case KEY_HOME:
            return KEY_HOME;
        case KEY_ENTER:
            chosen = cur;
            break;
        default:
            hot_letter_move(items, count, key, &cur, &chosen);
            break;
        }
        if (chosen < 0) continue;
        move_mark(window, items, drawn, chosen, -1, 1, width);
        current_button_index = chosen;
        win_refresh(window);
        return chosen;
    }
}

int pane_select(scr_window* window, menu_item* items, int count, int start, int init, int width) {
    window = or_default(window);
    if (!window) return -1;
    if (!(window->flags & SW_PANE_SELECT)) win_set_flags(window, 0, SW_PANE_SELECT);
    int cur = start_cursor(window, items, count, start, init, width, 1, false);
    if (cur < 0) return -1;
    help_pending = nullptr;
    for (;;) {
        menu_draw_item(window, items, cur, 1, 1, width);
        current_button_index = cur;
        int key = menu_wait(window, items[cur].id);
        switch (key) {
        case KEY_WHEEL: case KEY_BACKTAB: case KEY_MOUSE_POS: case KEY_LEFT: case KEY_RIGHT: case KEY_DOWN:
        case KEY_UP: case KEY_HELP_SHIFT: case KEY_PAGEDOWN: case KEY_PAGEUP: case KEY_HOME:
            return key;
        case KEY_ENTER:
            return KEY_END;
        case KEY_TEXT_DBLCLICK:
            return key;
        case KEY_BUTTON: {
            int i = menu_find_id(items, count, cur, 0);
            if (i < 0) return KEY_MOUSE_POS;
            if (i != cur) menu_draw_item(window, items, cur, 0, 1, width);
            menu_draw_item(window, items, i, -1, 1, width);
            current_button_index = i;
            return i;
        }
        case KEY_FOCUS_MOVED: {
            int i = menu_find_id(items, count, cur, 0);
            if (i < 0) {
                menu_draw_item(window, items, cur, 0, 1, width);
                return KEY_FOCUS_MOVED;
            }
            if (i != cur) menu_draw_item(window, items, cur, 0, 1, width);
            cur = i;
            continue;
        }
        default: {
            int i = menu_hot_letter(items, count, -1, key);
            if (i >= 0) {
                if (i != cur) menu_draw_item(window, items, cur, 0, 1, width);
                menu_draw_item(window, items, i, -1, 1, width);
                current_button_index = i;
                return i;
            }
            menu_draw_item(window, items, cur, 0, 1, width);
            continue;
        }
        }
    }
}

static int select_loop(int (*select)(scr_window*, menu_item*, int, int, int, int), scr_window* window,
                       menu_item* items, int count, int width, menu_callback callback, int stop_early) {
    int start = 0;
    for (;;) {
        int result = select(window, items, count, start, 1, width);
        start = current_button_index >= 0 && current_button_index < count ? current_button_index : 0;
        int next = callback ? callback(window, result) : result;
        if (next == -1 || (stop_early && (next == 0 || next == -3))) return next;
        if (!callback && result >= 0) return result;
    }
}

int btn_bar_loop(scr_window* window, menu_item* items, int count, int width, menu_callback callback,
                 int stop_early) {
    return select_loop(btn_bar_select, window, items, count, width, callback, stop_early);
}

int pane_loop(scr_window* window, menu_item* items, int count, int width, menu_callback callback, int stop_early) {
    return select_loop(pane_select, window, items, count, width, callback, stop_early);
}

static int item_width(menu_item& it, int width) {
    if (width > 0) return width;
    int w = label_width(label_of(it));
    if (width < 0 && w < -width) w = -width;
    return w;
}

int btn_bar_width(menu_item* items, int count, int width) {
    int total = 0;
    for (int i = 0; i < count; ++i) total += item_width(items[i], width) + (i ? 1 : 0);
    return total;
}

void btn_bar_layout(scr_window* window, menu_item* items, int count, int width) {
    window = or_default(window);
    if (!window) return;
    int col = (window->width_c - btn_bar_width(items, count, width)) / 2;
    if (col < 0) col = 0;
    for (int i = 0; i < count; ++i) {
        items[i].col = static_cast<int16_t>(col);
        col += item_width(items[i], width) + 1;
    }
}
