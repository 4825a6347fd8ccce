// The object list of the source file.
#include "tools/tvxscrdesign/browser.h"
#include "tools/tvxscrdesign/browser_parts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/catalogue.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/print.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/driver.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/dialogs.h"
#include "tools/tvxscrdesign/writers.h"

namespace painter {

namespace browser_parts {

// Shows a list of named objects as pages of 24 entries and turns keys and clicks into cursor moves
// or commands. object_browser draws the page, highlights the current entry and waits in
// pane_command, which passes keys that are no button to list_move. Moves change just page_start,
// row and col of the browse_list, and object_browser then redraws or hands a command letter to its
// caller. Index and position are converted by the same formula throughout, so holds, draw_entry,
// entry_at_mouse and go_to_entry must change together.
int count(const browse_list& l) { return int(l.entries.size()); }
// Tells whether the position has an entry: with page_start 24, row 5 and column 42 the index is 24
// + 3 + 12 = 39, so at least 40 entries are needed. The lower bound is not checked; callers stay
// within rows 2 to 13.
bool holds(const browse_list& l, int row, int col) {
    int i = l.page_start + (row - 2) + COL_ROWS * ((col - 2) / 40);
    return i < count(l);
}

std::string upper(std::string s) {
    // The cast is needed because toupper is undefined for negative char values other than EOF.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

char kind_letter(int kind) {
    if (kind & OBJ_MENU) return 'M';
    if (kind & OBJ_PROCEDURE) return 'P';
    return 'S';
}

// Cuts or pads the text to exactly width characters, so that blanks overwrite what a longer text
// left there.
void put(scr_window* w, uint32_t flags, int row, int col, const std::string& text, int width) {
    std::string t = text.substr(0, size_t(width));
    t.resize(size_t(width), ' ');
    win_print(w, flags, row, col, t.c_str());
}

std::vector<std::string> displayed;

bool was_displayed(const std::string& name) {
    return std::find(displayed.begin(), displayed.end(), name) != displayed.end();
}

// The entry must lie on the current page. With page_start 24, entry 40 is at place 16 and goes to
// row 6, column 42; its letter stands two columns to the left.
void draw_entry(scr_window* w, const browse_list& l, int i, bool current) {
    int at = i - l.page_start;
    int row = 2 + at % COL_ROWS, col = 2 + 40 * (at / COL_ROWS);
    const browse_entry& e = l.entries[size_t(i)];
    win_print(w, 0, row, col - 2, std::string(1, was_displayed(e.name) ? '*' : kind_letter(e.tag)).c_str());
    put(w, current ? screen_attrs(ATTR_INVERSE) : 0, row, col, e.name, 36);
}

// The entry under the mouse (row 2 to 13, the column of either half), or -1.
int entry_at_mouse(const browse_list& l) {
    if (mouse_row < 2 || mouse_row > 13) return -1;
    // Each half is 36 columns wide, as the names are drawn: 2 to 37 and 42 to 77. The gap between
    // them and the letter columns count as no entry.
    int half = mouse_col >= 42 ? 1 : mouse_col >= 2 && mouse_col < 38 ? 0 : -1;
    if (half < 0 || (half == 1 && mouse_col >= 78)) return -1;
    int i = l.page_start + (mouse_row - 2) + COL_ROWS * half;
    return i < int(l.entries.size()) ? i : -1;
}

// Rounds down to the start of the entry's page, so page_start stays a multiple of 24: entry 40
// gives page_start 24, row 6, column 42.
void go_to_entry(browse_list& l, int i) {
    l.page_start = i / PAGE * PAGE;
    l.row = 2 + (i - l.page_start) % COL_ROWS;
    l.col = 2 + 40 * ((i - l.page_start) / COL_ROWS);
}

// What the keys and clicks of a list's pane do to the page and cursor: true when the key was
// one of them (a page turn, a cursor move); `chosen` set for a double click on an entry.
bool list_move(browse_list& l, int key, bool* chosen) {
    *chosen = false;
    int n = int(l.entries.size());
    switch (key) {
        case KEY_UP: browse_prev_line(l); return true;
        case KEY_DOWN: browse_next_line(l); return true;
        case KEY_LEFT:
            // Left turns the page from the left column alone; from the right column, or on the
            // first page, it is an ordinary cursor move.
            if (l.col == 2 && l.page_start > 0) {
                l.page_start = std::max(0, l.page_start - PAGE);
                l.row = l.col = 2;
            } else {
                browse_left(l);
            }
            return true;
        case KEY_RIGHT:
            if (l.col == 42 && l.page_start + PAGE < n) {
                // The second bound is the start of the last page: with 50 entries it is 49 / 24 *
                // 24 = 48.
                l.page_start = std::min(l.page_start + PAGE, std::max(0, n - 1) / PAGE * PAGE);
                // The new page may be short, and its first place is the one sure to hold an entry.
                l.row = l.col = 2;
            } else {
                browse_right(l);
            }
            return true;
        case KEY_MOUSE_POS:
            // The header row works as a pager: these columns turn back and 76 to 77 turn forward.
            // Other clicks fall through and are looked up as entries.
            if (mouse_row == 0 && mouse_col >= 68 && mouse_col <= 70 && l.page_start > 0) {
                l.page_start = std::max(0, l.page_start - PAGE);
                l.row = l.col = 2;
                return true;
            }
            if (mouse_row == 0 && mouse_col >= 76 && mouse_col <= 77 && l.page_start + PAGE < n) {
                l.page_start += PAGE;
                l.row = l.col = 2;
                return true;
            }
            [[fallthrough]];
        case KEY_FOCUS_MOVED:
        case KEY_TEXT_DBLCLICK: {
            int i = entry_at_mouse(l);
            // A click beside the entries is still consumed, with the cursor left where it was.
            if (i < 0) return true;
            go_to_entry(l, i);
            *chosen = key == KEY_TEXT_DBLCLICK;
            return true;
        }
    }
    return false;
}

// The first entry whose name holds the text anywhere, or -1.
int locate(const browse_list& l, const std::string& pattern) {
    // The search is case-sensitive and starts from the first entry, not from the cursor; an empty
    // pattern matches the first entry.
    for (size_t i = 0; i < l.entries.size(); ++i)
        if (l.entries[i].name.find(pattern) != std::string::npos) return int(i);
    return -1;
}

void draw_list(scr_window* w, const browse_list& l) {
    win_clear_area_i(w, 0, 0, 24, 80, 0);
    uint32_t reverse = screen_attrs(ATTR_INVERSE);
    win_print(w, reverse, 0, 1, msg_text(19155));
    win_print(w, reverse, 0, 17, "-");
    win_print(w, reverse, 0, 19, session.source.c_str());
    // An empty list still counts as one page, since -1 / 24 is 0; 24 entries give one page and 25
    // give two.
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

// The commands of the object list's pane; their codes are their places from 1.
menu_item object_pane[] = {
    {23, 2, 19061, 19062, 0, 0, 0, nullptr, nullptr},  {-1, -1, 19063, 19064, 0, 0, 0, nullptr, nullptr},
    {-1, -1, 19065, 19066, 0, 0, 0, nullptr, nullptr}, {-1, -1, 19067, 19068, 0, 0, 0, nullptr, nullptr},
    {-1, -1, 19069, 19070, 0, 0, 0, nullptr, nullptr}, {-1, -1, 19071, 0, 0, 0, 0, nullptr, nullptr},
    {-1, -1, 19072, 19073, 0, 0, 0, nullptr, nullptr}, {-1, -1, 19074, 19075, 0, 0, 0, nullptr, nullptr},
};
// pane_command returns a button's index plus 1, so these values must follow the order of
// object_pane. A button inserted there shifts the codes after it.
enum : int { CMD_SELECT = 0, CMD_PAINT = 1, CMD_EDIT, CMD_ORDER, CMD_UNORDER, CMD_SPOOL, CMD_DISPLAY, CMD_LOCATE, CMD_VERBOSE };

// The pane's answer as a command code: a button's code, 0 for Enter (and a double click on an
// entry), or the key (negative) that is no command.
int pane_command(scr_window* w, menu_item* pane, int count, browse_list& l, bool* moved) {
    *moved = false;
    int r = pane_select(w, pane, count, 0, 1, 0);
    if (r >= 0) return r + 1;
    if (r == KEY_END) return CMD_SELECT;
    bool chosen = false;
    if (list_move(l, r, &chosen)) {
        *moved = true;
        // A double click both moves the cursor and selects, so the caller has to look at the code
        // as well as at moved.
        return chosen ? CMD_SELECT : r;
    }
    return r;
}

// The "Locate" form: the entry holding the pattern becomes current; "No match" otherwise.
void locate_entry(browse_list& l) {
    entry_form f;
    f.label(1, 1, 16, 19039);
    f.field(1, 18, 38, "");
    if (!f.run(19038, 4, 57)) return;
    int i = locate(l, f.text(0));
    if (i < 0) show_message(msg_text(19159));
    else go_to_entry(l, i);
}

// The object list's commands on its current entry: 0 select, 'p' paint, 'e' edit, 'o' order,
// 'u' unorder, 'v' verbose, 's' spool, 'd' display, or the negative key that left the list.
int object_browser(scr_window* w, browse_list& l) {
    draw_list(w, l);
    for (;;) {
        if (count(l) > 0) draw_entry(w, l, l.current(), true);
        int page = l.page_start;
        bool moved = false;
        int code = pane_command(w, object_pane, int(sizeof object_pane / sizeof object_pane[0]), l, &moved);
        if (count(l) > 0 && page == l.page_start) draw_entry(w, l, std::min(l.current(), count(l) - 1), false);
        if (moved && code != CMD_SELECT) {
            if (page != l.page_start) draw_list(w, l);
            continue;
        }
        switch (code) {
            // With no entries there is nothing to select or paint, and the list is left as if by
            // KEY_HOME. The letters for the other commands are returned even for an empty list.
            case CMD_SELECT: return count(l) > 0 ? 0 : int(KEY_HOME);
            case CMD_PAINT: return count(l) > 0 ? int('p') : int(KEY_HOME);
            case CMD_EDIT: return 'e';
            case CMD_ORDER: return 'o';
            case CMD_UNORDER: return 'u';
            case CMD_SPOOL: return 's';
            case CMD_DISPLAY: return 'd';
            case CMD_VERBOSE: return 'v';
            case CMD_LOCATE:
                locate_entry(l);
                draw_list(w, l);
                continue;
            case KEY_HOME:
            case KEY_PAGEUP:
                return KEY_HOME;
            default:
                // Keys without a meaning here are ignored, and the loop waits again.
                if (code < 0) continue;
                show_message(msg_text(19158));
                continue;
        }
    }
}

}  // namespace browser_parts

using namespace browser_parts;

// Moves within the column and wraps to its top after row 13 or after the last entry.
void browse_next_line(browse_list& l) {
    if (l.row < 2 + COL_ROWS - 1 && holds(l, l.row + 1, l.col)) ++l.row;
    else l.row = 2;
}

void browse_prev_line(browse_list& l) {
    if (l.row > 2) {
        --l.row;
        return;
    }
    // From the top row the cursor wraps to the lowest filled row: a column with five entries gives
    // row 6.
    int r = 2;
    while (r < 2 + COL_ROWS - 1 && holds(l, r + 1, l.col)) ++r;
    l.row = r;
}

// Steps in reading order across the page: left column, right column, then the next row. Where the
// right column has run out it goes down the left one; with 15 entries, row 5 leads to row 6. At
// the end it stays put.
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
    // Going back from the left column needs an entry at the right end of the row above; otherwise
    // the cursor stays.
    if (l.row > 2 && holds(l, l.row - 1, 42)) {
        l.col = 42;
        --l.row;
    }
}

}  // namespace painter
