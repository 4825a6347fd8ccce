// The paint command loop and the commands that need no dialog.
#include "tools/tvxscrdesign/commands.h"

#include "foundation/catalogue.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxscrdesign/browser.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/dialogs.h"
#include "tools/tvxscrdesign/editing.h"
#include "tools/tvxscrdesign/language.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/pager.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/placement.h"
#include "tools/tvxscrdesign/textedit.h"
#include "tools/tvxscrdesign/undo.h"
#include "tools/tvxscrdesign/workfiles.h"
#include "tools/tvxscrdesign/writers.h"

namespace painter {

namespace {

// One key from the canvas window; Enter and Escape as the library's codes.
int read_key() {
    int key = win_get_key(ed.window, 0);
    // Carriage return and newline both count as Enter. Escape becomes KEY_HOME, which
    // paint_command takes as the key that drops a pending command or, with none to drop, hands to
    // its caller.
    if (key == 13 || key == '\n') return KEY_ENTER;
    if (key == 27) return KEY_HOME;
    return key;
}

void unknown() { paint_msg(msg_text(19189)); }
void invalid() { paint_msg(msg_text(19082)); }

uint16_t cursor_kind() { return pm.canvas[ed.cursor_row][ed.cursor_col] & KIND_MASK; }

void checkpoint() { save_undo(); }

// The block move, "T" in three steps: first corner, second corner, and the block's new place.
void block_move() {
    // ed.block_step holds the step between calls, and ed.moving stays 1 until the last one, so
    // that paint_command lets the motion letters through meanwhile.
    if (ed.block_step == 0) {
        ed.block_top = ed.cursor_row;
        ed.block_left = ed.cursor_col;
        message_row(19221);
        ed.moving = 1;
        ed.block_step = 1;
    } else if (ed.block_step == 1) {
        ed.block_bottom = ed.cursor_row;
        ed.block_right = ed.cursor_col;
        // The second corner may lie above or to the left of the first. Corners (5,20) and (2,10)
        // become top 2, left 10, bottom 5, right 20, so the offsets of the last step are measured
        // from the top left corner.
        if (ed.block_top > ed.block_bottom) std::swap(ed.block_top, ed.block_bottom);
        if (ed.block_left > ed.block_right) std::swap(ed.block_left, ed.block_right);
        // The cursor starts the last step on the block's top left corner, so its movement from
        // here is the shift: leaving it at (4,13) for a block at (2,10) moves the block 2 rows
        // down and 3 columns right.
        ed.cursor_row = ed.block_top;
        ed.cursor_col = ed.block_left;
        message_row(19222);
        ed.block_step = 2;
    } else {
        shift_region(ed.block_top, ed.block_left, ed.block_bottom, ed.block_right, ed.cursor_row - ed.block_top,
                     ed.cursor_col - ed.block_left);
        text_changed = 1;
        ed.moving = 0;
        ed.block_step = 0;
        ed.redraw = true;
    }
    ed.refresh_status = true;
}

void display_settings() {
    // The form works on copies, so the settings stay as they were when it returns 0.
    int attrs = ed.show_attrs, pictures = ed.show_pictures, verbose = ed.verbose, length = ed.show_length;
    if (options_form(&attrs, &pictures, &verbose, &length)) {
        ed.show_attrs = attrs, ed.show_pictures = pictures, ed.show_length = length;
        // A changed verbose setting is not assigned like the others: it goes through
        // toggle_verbose, after which the object is loaded again and the other-language view is
        // switched off.
        if (verbose != ed.verbose) {
            toggle_verbose();
            reload_object();
            ed.lang_view = 0;
        }
    }
    ed.redraw = true;
    ed.refresh_status = true;
}

// The result of item_command for a key that is not one of its own.
constexpr int NOT_ITEM_COMMAND = -1;

// The commands that add, change, move or remove the item at the cursor (kind is its kind, o
// the object painted): the result of run_key, or NOT_ITEM_COMMAND.
int item_command(int key, uint16_t kind, obj_node* o, bool menu) {
    // A refused key shows its message and returns 0, which keeps the session going. The kind is
    // checked before checkpoint(), so a refused key does not save an undo state.
    switch (key) {
        case 'A': case 'a':
            if (kind != ITEM_TEXT) return invalid(), 0;
            checkpoint();
            text_attributes();
            break;
        case 'B': case 'b':
            if (ed.lang_view) break;
            // Tested before the kind, since the second corner may fall on any item. No checkpoint
            // here: the one taken at the first corner covers the whole box.
            if (ed.box_pending) {
                finish_box();
                break;
            }
            if (kind && kind != ITEM_BOX) return invalid(), 0;
            checkpoint();
            add_box();
            break;
        case 'd': {
            // Deleting takes "dd". A special key (zero or below) after the first d drops the
            // command without a message, while another character is reported as unknown.
            int second = read_key();
            if (second <= 0) break;
            if (second != 'd') return unknown(), 0;
            if (!kind) return invalid(), 0;
            checkpoint();
            delete_item_at_cursor();
            break;
        }
        case 'e':
            // An empty position has kind 0 and passes this test, so the same key adds an item on
            // an empty position and changes the one already there. Fields and menu options work
            // the same way.
            if (kind && kind != ITEM_EXPR) return invalid(), 0;
            checkpoint();
            if (kind) modify_display_expr();
            else add_display_expr("");
            break;
        case 'F': case 'f':
            if (menu) return paint_msg(msg_text(19220)), 0;
            if (kind && kind != ITEM_FIELD) return invalid(), 0;
            checkpoint();
            if (kind) modify_accept_field();
            else add_field_browse();
            break;
        case 'I': case 'c': case 'i': case 'r':
            if (kind && kind != ITEM_TEXT) return invalid(), 0;
            checkpoint();
            add_display_text();
            break;
        case 'M': case 'm':
            if (!menu) return paint_msg(msg_text(19219)), 0;
            if (kind && kind != ITEM_OPTION) return invalid(), 0;
            checkpoint();
            if (kind) modify_menu_option();
            else add_menu_option();
            break;
        case 's':
            // The second "s" completes the swap under the checkpoint of the first. If it falls on
            // an empty position or a box it is refused and swap_pending stays set, so another item
            // can be chosen.
            if (ed.swap_pending) {
                if (!kind || kind == ITEM_BOX) return invalid(), 0;
                finish_swap();
                break;
            }
            if (!kind || kind == ITEM_BOX) return invalid(), 0;
            checkpoint();
            swap_items();
            break;
        case 't':
            if (ed.lang_view) break;
            // The order of these tests matters. A block move also sets ed.moving, so block_step
            // comes first. A box starts a corner move only while nothing is moving, so that a
            // transferred item can be put down on a box. A pending corner is finished before a
            // plain transfer is considered.
            if (ed.block_step) {
                block_move();
            } else if (kind == ITEM_BOX && !ed.moving) {
                checkpoint();
                move_box_corner(0);
            } else if (ed.corner_pending) {
                finish_corner_move();
            } else if (ed.moving) {
                finish_transfer();
                ed.redraw = true;
            } else if (kind) {
                checkpoint();
                transfer_item();
            } else {
                invalid();
            }
            break;
        case 'X': case 'x':
            if (kind == ITEM_TEXT || kind == ITEM_PROMPT) {
                checkpoint();
                add_display_text();
                ed.redraw = true;
                break;
            }
            {
                // The shift stops at the right edge of the object's window when it has one:
                // win_right 60 with col_offset 5 gives column 64. Otherwise it runs to
                // pm.right_col. The result is held within the canvas row.
                int right = o && o->win_right ? o->win_right - 1 + (o ? o->col_offset : 0) : pm.right_col;
                if (right >= CANVAS_COLS) right = CANVAS_COLS - 1;
                // The negative column offset pulls the rest of the row left over the cursor;
                // ed.count is 1 unless digits were typed before the key.
                shift_region(ed.cursor_row, ed.cursor_col, ed.cursor_row, right, 0, -ed.count);
                ed.redraw = true;
            }
            break;
        case 'y':
            // Works in the other-language view alone and is ignored elsewhere, the reverse of "b"
            // and "t" above.
            if (!ed.lang_view) break;
            if (kind != ITEM_TEXT && kind != ITEM_OPTION && kind != ITEM_CONFIRM) return invalid(), 0;
            if (translate_text() > 0) ed.redraw = true;
            break;
        case 'u':
            if (kind == ITEM_FIELD) translate_field_help();
            else if (kind == ITEM_OPTION) translate_option_help();
            else return invalid(), 0;
            break;
        default: return NOT_ITEM_COMMAND;
    }
    return 0;
}

// The commands of the key table, after the checks of the pending states.
int run_key(int key) {
    uint16_t kind = cursor_kind();
    obj_node* o = current_object();
    bool menu = o && o->kind == OBJ_MENU;
    // The item commands come first, and what they do not know falls through to the table below.
    // Case matters for many letters: "s" swaps items but "S" pages the text, "e" edits an
    // expression but "E" the statement.
    int r = item_command(key, kind, o, menu);
    if (r != NOT_ITEM_COMMAND) return r;
    switch (key) {
        case ' ':
            // Opens ed.count columns at the cursor by shifting the rest of the row right, up to
            // the last canvas column and not just pm.right_col.
            shift_region(ed.cursor_row, ed.cursor_col, ed.cursor_row, CANVAS_COLS - 1, 0, ed.count);
            ed.redraw = true;
            break;
        case 'C':
            edit_confirm();
            break;
        case 'E':
            edit_statement();
            break;
        case 'G': case 'g':
            cycle_overlap();
            ed.redraw = true;
            break;
        case 'H': case 'h': cursor_left(); break;
        case 'J': case 'j': cursor_down(); break;
        case 'K': case 'k': cursor_up(); break;
        case 'L': case 'l': cursor_right(); break;
        case 'N': case 'n': next_item(1); break;
        case 'p': next_item(-1); break;
        case 'O': case 'o':
            checkpoint();
            open_rows(key);
            break;
        case 'P': display_settings(); break;
        case 'Q': case 'q':
            reload_object();
            redraw_canvas(1);
            break;
        case 'R':
            checkpoint();
            remove_rows();
            break;
        case 'S':
            page_text();
            ed.redraw = true;
            break;
        case 'T':
            // Shares the pending corner with "t", but otherwise steps the block move, which "T"
            // starts and either letter continues.
            if (ed.corner_pending) finish_corner_move();
            else block_move();
            break;
        case 'U':
            if (ed.undo_ready) undo_change();
            break;
        case 'W':
            toggle_wide();
            ed.redraw = true;
            break;
        case 'v':
            // Flipped before the call, so toggle_language_view runs with the new view already set.
            ed.lang_view = !ed.lang_view;
            toggle_language_view();
            ed.redraw = true;
            break;
        case 'Z': {
            int second = read_key();
            // 1 is the one result that makes paint_command end the session.
            if (second == 'Z') return 1;
            if (second > 0) unknown();
            break;
        }
        default:
            unknown();
            break;
    }
    return 0;
}

// A count: its first digit typed; the key that ends it runs with it when it takes a count.
int count_prefix(int digit) {
    // Typing "12x" gives 1, then 12, and then runs x with ed.count at 12. A key that takes no
    // count is reported as unknown and dropped together with the digits.
    int count = digit - '0';
    for (;;) {
        int key = read_key();
        if (key >= '0' && key <= '9') {
            // The count is kept to 16 bits, so it wraps instead of growing without limit: 65536
            // becomes 0.
            count = (count * 10 + key - '0') & 0xFFFF;
            continue;
        }
        if (key == ' ' || key == 'x' || key == 'X' || key == 'o' || key == 'O') {
            ed.count = count;
            return run_key(key);
        }
        unknown();
        return 0;
    }
}

// A double click on an item: the command that changes it (the dialogs are their writers').
void double_click() {
    // The cursor has to move first, because cursor_kind and the commands work on the position
    // under it. A click outside the canvas does nothing, and one on a box just moves the cursor.
    if (!cursor_to_mouse()) return;
    switch (cursor_kind()) {
        case ITEM_TEXT: checkpoint(); add_display_text(); break;
        case ITEM_EXPR: checkpoint(); modify_display_expr(); break;
        case ITEM_FIELD: checkpoint(); modify_accept_field(); break;
        case ITEM_OPTION: checkpoint(); modify_menu_option(); break;
        case ITEM_CONFIRM: edit_confirm(); break;
        default: break;
    }
}

}  // namespace

void paint_msg(const char* text) {
    status_clear();
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    msg_printf("%s", text);
}

// The four moves wrap within the area 0 to pm.max_row and 0 to pm.right_col. Left and right stay
// on their row, and the >= tests bring a cursor beyond the limits back to 0.
void cursor_up() { ed.cursor_row = ed.cursor_row == 0 ? pm.max_row : ed.cursor_row - 1; }
void cursor_down() { ed.cursor_row = ed.cursor_row >= pm.max_row ? 0 : ed.cursor_row + 1; }
void cursor_left() { ed.cursor_col = ed.cursor_col == 0 ? pm.right_col : ed.cursor_col - 1; }
void cursor_right() { ed.cursor_col = ed.cursor_col >= pm.right_col ? 0 : ed.cursor_col + 1; }
void cursor_newline() {
    ed.cursor_col = 0;
    cursor_down();
}

void next_item(int direction) {
    // The code at the start is remembered so that the remaining cells of the same item are
    // skipped. From an empty position the first item met is taken.
    uint16_t start = pm.canvas[ed.cursor_row][ed.cursor_col];
    int r = ed.cursor_row, c = ed.cursor_col;
    // One full round of the area: with max_row 22 and right_col 79 that is 23 * 80 = 1840 steps.
    // If no other item turns up, the cursor stays where it was.
    int cells = (pm.max_row + 1) * (pm.right_col + 1);
    for (int n = 0; n < cells; ++n) {
        c += direction;
        if (c > pm.right_col) {
            c = 0;
            r = r >= pm.max_row ? 0 : r + 1;
        } else if (c < 0) {
            c = pm.right_col;
            r = r == 0 ? pm.max_row : r - 1;
        }
        uint16_t v = pm.canvas[r][c];
        // Going backwards, the scan meets an item at its last cell, so the cursor lands on the
        // item's end and not on its start.
        if (v && v != start) {
            ed.cursor_row = r;
            ed.cursor_col = c;
            return;
        }
    }
}

int cursor_to_mouse() {
    if (mouse_row < 0 || mouse_row > pm.max_row || mouse_col < 0 || mouse_col > pm.right_col) return 0;
    ed.cursor_row = mouse_row;
    ed.cursor_col = mouse_col;
    return 1;
}

int paint_command() {
    for (;;) {
        // Reset for each command, so that a count typed earlier does not carry over to the next
        // "x" or space.
        ed.count = 1;
        int key = read_key();
        if (key == KEY_ENTER || key < -6) {
            switch (key) {
                case KEY_UP: cursor_up(); break;
                case KEY_DOWN: cursor_down(); break;
                case KEY_LEFT: cursor_left(); break;
                case KEY_RIGHT: cursor_right(); break;
                case KEY_FOCUS_MOVED: case KEY_MOUSE_POS: case KEY_BUTTON: cursor_to_mouse(); break;
                case KEY_TEXT_DBLCLICK: double_click(); break;
                // Enter comes here, and so does any other key below -6 that is not listed.
                default: cursor_newline(); break;
            }
        } else if (key < 0) {
            if ((key == KEY_HOME || key == KEY_PAGEUP) && (ed.block_step || ed.box_pending || ed.swap_pending)) {
                // A half-made box is removed when it is the last in pm.boxes and has flag 0x20
                // set. Taking it from the end leaves the indexes of the other boxes valid.
                if (ed.box_pending && ed.box_index >= 0 && size_t(ed.box_index) < pm.boxes.size() &&
                    size_t(ed.box_index) + 1 == pm.boxes.size() && (pm.boxes.back().flags & 0x20))
                    pm.boxes.pop_back();
                ed.block_step = ed.moving = ed.swap_pending = ed.box_pending = 0;
                ed.refresh_status = true;
            } else {
                // With no block, box or swap pending, these special keys end the loop and the
                // caller decides what they mean.
                return key;
            }
        } else {
            bool motion = key == 'n' || key == 'p' || key == 'N' || key == 'P' || key == 'h' || key == 'j' ||
                          key == 'k' || key == 'l';
            int result = 0;
            // Letters move the cursor during a transfer, swap, block or corner move; a box's
            // second corner is reached with the arrow keys.
            if (ed.moving && motion && !ed.box_pending) {
                result = run_key(key);
            } else if (ed.swap_pending && key != 's') {
                paint_msg(msg_text(19214));
            } else if (!ed.swap_pending && ed.box_pending && key != 'b' && key != 'B') {
                paint_msg(msg_text(19215));
            } else if (!ed.swap_pending && !ed.box_pending && ed.moving && key != 't' && key != 'T') {
                paint_msg(msg_text(19216));
            } else if (cursor_kind() == ITEM_OPTION && (key == 'i' || key == 'c' || key == 'r' || key == 'x')) {
                paint_msg(msg_text(19217));
                checkpoint();
                modify_menu_option();
            } else if (key >= '1' && key <= '9') {
                result = count_prefix(key);
            } else {
                result = run_key(key);
            }
            if (result == 1) return 1;
        }
        // Commands set ed.redraw instead of drawing themselves, so the canvas is drawn once after
        // the whole command, before the status line.
        if (ed.redraw) {
            ed.redraw = false;
            redraw_canvas(0);
        }
        show_status_line();
    }
}

}  // namespace painter
