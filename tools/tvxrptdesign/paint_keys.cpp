// The command keys of the paint editor: the count typed before a key, the moves of the cursor
// and the view, the commands that change the painting, and the loop that reads them.
#include "tools/tvxrptdesign/paint_parts.h"
#include "tools/tvxrptdesign/paint.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/catalogue.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "tools/tvxrptdesign/statements.h"

namespace rptpaint {

namespace {

// ---- the command loop ---------------------------------------------------------------------------

int read_key() {
    // The caret is set in window cells, so the view's offset comes off the canvas position.
    // fit_view has to run first, or the cursor could lie outside the window.
    win_caret_move(ps.win, ps.cur_row - ps.top_row, ps.cur_col - ps.left_col);
    return win_get_key(ps.win, 0);
}

// N / P: the next or previous visible cell holding a text or an expression other than the item
// under the cursor, cell by cell, wrapping from the last visible row to the first.
void next_item(int step) {
    uint16_t here = cell_code(ps.cur_row, ps.cur_col);
    int width = std::min(ps.view_width, CANVAS_COLS - ps.left_col);
    int cells = VIEW_ROWS * width;
    int at = (ps.cur_row - ps.top_row) * width + (ps.cur_col - ps.left_col);
    for (int i = 1; i < cells; ++i) {
        // The remainder takes the sign of its left side, so going back from cell 0 gives -1;
        // adding cells and taking the remainder again makes it the last cell, 1759 in a view of 22
        // rows by 80.
        int k = ((at + step * i) % cells + cells) % cells;
        int r = ps.top_row + k / width, c = ps.left_col + k % width;
        // A transfer stays within its row, so the search gives up at the first cell of another row
        // instead of wrapping.
        if (ps.transfer && r != ps.cur_row) return;
        uint16_t code = cell_code(r, c), kind = code & ITEM_KIND_MASK;
        if ((kind == ITEM_TEXT || kind == ITEM_EXPR) && code != here && c >= rm.rpt_margin) {
            ps.cur_row = r;
            ps.cur_col = c;
            return;
        }
    }
}

// S: the loaded text, 22 lines a page.
void list_text() {
    std::vector<std::string> L = section_text();
    for (size_t first = 0; first < L.size(); first += VIEW_ROWS) {
        win_clear(ps.win);
        for (size_t i = 0; i < size_t(VIEW_ROWS) && first + i < L.size(); ++i) {
            std::string t = L[first + i];
            for (char& c : t)
                if (c == '\t') c = ' ';
            win_printf(ps.win, 0, int(i), 0, "%.*s", ps.view_width, t.c_str());
        }
        win_print(ps.win, 0, STATUS_ROW, 0, msg_text(20079));
        std::string answer;
        int r = line_entry(ps.win, STATUS_ROW, int(std::strlen(msg_text(20079))) + 1, 1, answer);
        // Enter on an empty entry gives length 0 and, like End and Page Down, brings the next
        // page; other negative keys, or an answer beginning with Q, end the listing.
        if ((r < 0 && r != KEY_END && r != KEY_PAGEDOWN) || (!answer.empty() && std::toupper((unsigned char)answer[0]) == 'Q'))
            break;
    }
    win_clear(ps.win);
}

// Declared ahead because mouse_command turns a double click into a letter and hands it back to
// command.
int command(int key);

// A click on a canvas row puts the cursor there (not left of the margin, not below the last
// view row; during a transfer only on the cursor's own row); a double click then acts as "e"
// on an expression and "a" on a text.
int mouse_command(int key) {
    bool twice = key == KEY_TEXT_DBLCLICK || key == KEY_AREA_DBLCLICK;
    if (mouse_row < 0 || mouse_row >= VIEW_ROWS || mouse_col < 0 || mouse_col >= ps.view_width) return 0;
    int row = ps.top_row + mouse_row;
    int col = std::max<int>(ps.left_col + mouse_col, rm.rpt_margin);
    if (row >= CANVAS_ROWS || col >= CANVAS_COLS) return 0;
    if (ps.transfer && row != ps.cur_row) {
        scr_beep();
        return 0;
    }
    ps.cur_row = row;
    ps.cur_col = col;
    if (!twice) return 0;
    uint16_t kind = cell_code(row, col) & ITEM_KIND_MASK;
    // The letter goes through command again, so a pending transfer or swap refuses it as it would
    // the typed key.
    if (kind == ITEM_EXPR) return command('e');
    if (kind == ITEM_TEXT) return command('a');
    return 0;
}

// A count typed before a command key: the count, with the key after it in key; 0 (and a
// message) when that key takes no count.
int read_count(int& key) {
    // A key without digits before it has a count of 1. For "12x" the digits give 1, then 1 * 10 +
    // 2 = 12, and key ends as 'x'. A leading 0 does not start a count.
    int count = 1;
    if (key >= '1' && key <= '9') {
        count = key - '0';
        for (;;) {
            key = read_key();
            if (key >= '0' && key <= '9') count = count * 10 + key - '0';
            else break;
        }
        if (!(key == 'x' || key == 'X' || key == ' ' || key == 'o' || key == 'O' || key == 'r')) {
            message_n(20173);
            return 0;
        }
    }
    return count;
}

// A key that moves the cursor or the view: false when the key is not one of them.
bool move_command(int key) {
    switch (key) {
        case 'h': move_left(); break;
        case 'l': move_right(); break;
        case 'k': case 'K': if (ps.transfer) scr_beep(); else move_up(); break;
        case 'j': case 'J': if (ps.transfer) scr_beep(); else move_down(); break;
        case 'B':
            if (ps.cur_col == std::max<int>(ps.left_col, rm.rpt_margin)) move_left();
            else ps.cur_col = std::max<int>(ps.left_col, rm.rpt_margin);
            break;
        case 'F': {
            int last = std::min(CANVAS_COLS - 1, ps.left_col + ps.view_width - 1);
            if (ps.cur_col == last) move_right();
            else ps.cur_col = last;
            break;
        }
        case 'H': ps.cur_row = ps.top_row; break;
        case 'L': ps.cur_row = std::min(CANVAS_ROWS - 1, ps.top_row + VIEW_ROWS - 1); break;
        case 'D':
            // The top row goes no lower than 154: from 140 it becomes 154, not 162. Once there, D
            // only takes the cursor to the last canvas row.
            if (ps.top_row > 153) ps.cur_row = CANVAS_ROWS - 1;
            else ps.cur_row = ps.top_row = std::min(154, ps.top_row + VIEW_ROWS);
            break;
        case 'U':
            if (ps.top_row == 0) ps.cur_row = 0;
            else {
                // Going up puts the cursor on the last row of the new page: a top row of 30
                // becomes 8 and the cursor row 29, just above the old top.
                ps.top_row = std::max(0, ps.top_row - VIEW_ROWS);
                ps.cur_row = ps.top_row + VIEW_ROWS - 1;
            }
            break;
        default: return false;
    }
    return true;
}

// A key that changes the painting at the cursor, repeated count times where it takes a count:
// false when the key is not one of them.
bool edit_command(int key, int count, uint16_t here) {
    uint16_t kind = here & ITEM_KIND_MASK;
    bool item = kind == ITEM_TEXT || kind == ITEM_EXPR;
    switch (key) {
        case ' ':
            // On a free cell a plain space just moves the cursor; on an item, or with a count of 2
            // or more, it shifts the row from the cursor on.
            if (count > 1 || item) {
                if (shift_row(ps.cur_row, ps.cur_col, count)) ps.changed = 1;
            } else {
                move_right();
            }
            break;
        case 'x': case 'X':
            // On a text one character goes, whatever the count. Elsewhere the cells from cur_col +
            // count shift left: with the cursor at 10 and a count of 3, column 13 moves to 10.
            if (kind == ITEM_TEXT) {
                if (delete_text_char(ps.cur_row, ps.cur_col)) ps.changed = 1;
            } else if (shift_row(ps.cur_row, ps.cur_col + count, -count)) {
                ps.changed = 1;
            }
            break;
        // Of these keys read_count lets only r take a count, so the others arrive here with 1.
        case 'C': case 'c': case 'I': case 'i': case 'r': insert_text(count); break;
        case '.':
            // Types the kept insertion again and stops at the first character type_char refuses;
            // the characters typed before it stay.
            for (char c : ps.insert_buffer) {
                if (!type_char(ps.cur_row, ps.cur_col, c, 1)) break;
                ps.changed = 1;
                move_right();
            }
            break;
        case 'A': case 'a':
            if (kind != ITEM_TEXT) {
                message_n(20172);
                break;
            } else {
                int bits = attr_entry(ps.win, STATUS_ROW, 12, rm.text_items[here & ITEM_INDEX_MASK]->attrs);
                if (bits >= 0 && bits != rm.text_items[here & ITEM_INDEX_MASK]->attrs) {
                    if (set_item_attrs(here, bits)) ps.changed = 1;
                }
            }
            break;
        case 'e':
            if (kind == ITEM_EXPR) modify_expression();
            else if (kind == 0 || kind == ITEM_SKIP) add_expression("");
            else message_n(20172);
            break;
        case 'f':
            if (kind == 0 || kind == ITEM_SKIP) field_browser();
            else message_n(20172);
            break;
        case 'd': {
            int k2 = read_key();
            if (k2 != 'd') message_n(20173);
            else if (!item) message_n(20172);
            else {
                ps.cur_col = run_first_col(ps.cur_row, ps.cur_col);
                if (delete_item_at(ps.cur_row, ps.cur_col)) ps.changed = 1;
            }
            break;
        }
        case 'T': case 't':
            if (ps.transfer) {
                // The item is found by the cell where it was picked up, as the cursor has moved
                // since. The flag is cleared before the move, so the transfer ends even when
                // move_item refuses.
                uint16_t code = cell_code(ps.pend_row, ps.pend_col);
                ps.transfer = 0;
                if (move_item(code, ps.cur_col)) ps.changed = 1;
            } else if (item) {
                ps.transfer = 1;
                ps.pend_row = ps.cur_row;
                ps.pend_col = ps.cur_col = run_first_col(ps.cur_row, ps.cur_col);
                message_n(20057);
            } else {
                message_n(20172);
            }
            break;
        case 's':
            if (ps.swap) {
                // Cleared before the test, so a second s on an empty cell gives up the swap.
                // pend_row and pend_col also serve the transfer; the tests in command keep the two
                // from being pending together.
                ps.swap = 0;
                if (!item) message_n(20172);
                else if (swap_items(ps.pend_row, ps.pend_col, ps.cur_row, ps.cur_col)) ps.changed = 1;
            } else if (item) {
                ps.swap = 1;
                ps.pend_row = ps.cur_row;
                ps.pend_col = run_first_col(ps.cur_row, ps.cur_col);
                message_n(20058);
            } else {
                message_n(20172);
            }
            break;
        case 'O': case 'o':
            if (ps.cur_row >= CANVAS_ROWS - 1) scr_beep();
            else if (open_rows(ps.cur_row, count, key == 'O')) ps.changed = 1;
            break;
        case 'R':
            // The question is asked only when the cursor is on an item. Leaving the entry by a
            // negative key keeps answer empty, which counts as no.
            if (item) {
                win_print(ps.win, 0, STATUS_ROW, 67, msg_text(20054));
                std::string answer;
                line_entry(ps.win, STATUS_ROW, 76, 1, answer);
                if (answer.empty() || std::toupper((unsigned char)answer[0]) != 'Y') break;
            }
            if (remove_row(ps.cur_row)) ps.changed = 1;
            break;
        default: return false;
    }
    return true;
}

// One command key: 0 to go on, else the loop's result.
int command(int key) {
    // Mouse keys skip the count and the transfer and swap tests below, so a click can still take
    // the cursor to the second item of a swap.
    if (key == KEY_MOUSE_POS || key == KEY_AREA_CLICK || key == KEY_TEXT_DBLCLICK || key == KEY_AREA_DBLCLICK)
        return mouse_command(key);
    int count = read_count(key);
    if (count == 0) return 0;
    // While a transfer is pending only moves along the row and T itself do anything; j and k get
    // past this test but merely beep in move_command.
    if (ps.transfer && !std::strchr("FBhjnpklTt", key)) {
        message_n(20075);
        return 0;
    }
    if (ps.swap && key != 's') {
        message_n(20074);
        return 0;
    }
    uint16_t here = cell_code(ps.cur_row, ps.cur_col);
    if (move_command(key) || edit_command(key, count, here)) return 0;
    switch (key) {
        case 'Q': case 'q': win_clear(ps.win); break;
        case 'N': case 'n': next_item(1); break;
        case 'P': case 'p': next_item(-1); break;
        case 'S': list_text(); break;
        case 'W':
            // The other terminal width: the window is made again, the painting goes on.
            ps.view_width = ps.view_width == 80 ? 132 : 80;
            return 70;
        case 'V': case 'v': ps.help_line_on = !ps.help_line_on; break;
        case 'g': {
            // cell_queues counts rows and columns from 1, the cursor from 0. Rotating brings
            // another of the items sharing the cell to the top, so a cell with one item has
            // nothing to rotate.
            cell_queue& q = cell_queues[ps.cur_row + 1][ps.cur_col + 1];
            if (q.count >= 2) {
                queue_rotate(q, 1);
                uint16_t top = queue_top(q);
                place_item(ps.cur_row + 1, ps.cur_col + 1, top & ITEM_KIND_MASK, top & ITEM_INDEX_MASK);
            }
            break;
        }
        case 'E': edit_statement(); break;
        case 'w': within_section(); break;
        case 'M': case 'm':
            // load_section_code reads flat_branches when it lays out the branches, so the section
            // has to be loaded again for the change to show.
            rm.flat_branches = key == 'M';
            if (!ps.changed) message_n(20181);
            return 66;
        case 'Z':
            if (read_key() == 'Z') return 1;
            message_n(20173);
            break;
        default: message_n(20173); break;
    }
    return 0;
}

// Handles one key at a time until a negative key, returned as it is, or a nonzero result of
// command ends the painting. Arrow keys and Enter are taken here and so keep working during a
// swap, when command refuses every typed key but s. fit_view comes before redraw so that the part
// drawn holds the cursor.
int paint_command() {
    for (;;) {
        fit_view();
        redraw();
        if (ps.mode == PAINT_DISPLAY) message_n(20180);
        int key = read_key();
        if (ps.mode == PAINT_DISPLAY) {
            if (key == KEY_ENTER || key == KEY_HOME || key == KEY_MOUSE_POS || key == KEY_UP || key == KEY_DOWN ||
                key == KEY_LEFT || key == KEY_RIGHT || key == KEY_EXITALL || key == KEY_INTERRUPTED)
                return -10;
            continue;
        }
        switch (key) {
            case KEY_UP: if (!ps.transfer) move_up(); else scr_beep(); continue;
            case KEY_DOWN: if (!ps.transfer) move_down(); else scr_beep(); continue;
            case KEY_LEFT: move_left(); continue;
            case KEY_RIGHT: move_right(); continue;
            case KEY_ENTER:
                if (ps.cur_row < CANVAS_ROWS - 1) ++ps.cur_row;
                ps.cur_col = std::max<int>(ps.left_col, rm.rpt_margin);
                continue;
        }
        if ((key == KEY_HOME || key == KEY_PAGEUP) && ps.swap) {
            ps.swap = ps.transfer = 0;
            continue;
        }
        bool mouse = key == KEY_MOUSE_POS || key == KEY_AREA_CLICK || key == KEY_TEXT_DBLCLICK || key == KEY_AREA_DBLCLICK;
        if (key < 0 && !mouse) return key;
        int r = command(key);
        if (r) return r;
    }
}

}  // namespace

// Sets up the cursor and the view, then turns each result of paint_command into the session's: 1
// to keep the painting, 0 to drop it, and after M or m 66 with the changes or 65 without. An
// answer other than 1 or 0 goes back to the keys. ps.changed and ps.view_width are not set here
// and carry over from the caller.
int paint_session() {
    ps.transfer = ps.swap = 0;
    ps.cur_row = 0;
    ps.cur_col = rm.rpt_margin;
    ps.top_row = 0;
    ps.help_line_on = 1;
    ps.left_col = view_left_for_margin(rm.rpt_margin, ps.view_width);
    for (;;) {
        int r = paint_command();
        if (r == 70) {
            win_delete(ps.win);
            ps.win = win_create(nullptr, 0, 23, ps.view_width, 0, 0);
            if (!ps.win) return 0;
            win_set_title(ps.win, msg_text(20185));
            ps.left_col = view_left_for_margin(rm.rpt_margin, ps.view_width);
            continue;
        }
        // The end of every screen (or of the session) drops the painting.
        if (r == -10 || r == KEY_EXITALL || r == KEY_INTERRUPTED) return 0;
        if (r == 66 || r == 65) {
            if (!ps.changed) return 65;
            int a = ask_confirm(msg_text(20059), 1);
            if (a == 1) return 66;
            if (a == 0) return 65;
            continue;
        }
        // An unchanged painting ends with 0 even after ZZ; with changes, ZZ gives 1 without
        // asking, and other ends ask first.
        if (!ps.changed) return 0;
        if (r == 1) return 1;
        int a = ask_confirm(msg_text(20059), 1);
        if (a == 1) return 1;
        if (a == 0) return 0;
    }
}

}  // namespace rptpaint
