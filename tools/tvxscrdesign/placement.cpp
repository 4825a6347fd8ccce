// The item placement commands. Each change is made as statement text; the object is then read
// again, which places every item anew, so the canvas always shows what the text says.
#include "tools/tvxscrdesign/placement.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/cellqueue.h"
#include "tools/tvxscrdesign/commands.h"
#include "tools/tvxscrdesign/dialogs.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/reader.h"
#include "tools/tvxscrdesign/textedit.h"
#include "tools/tvxscrdesign/writers.h"

namespace painter {

namespace {

// The box's outline positions (canvas, 0-based).
template <class F>
void outline(const box_item& b, F f) {
    int t = b.top + row_off() - 1, bt = b.bottom + row_off() - 1;
    int l = b.left + col_off() - 1, r = b.right + col_off() - 1;
    for (int y = std::min(t, bt); y <= std::max(t, bt); ++y) f(y, l), f(y, r);
    for (int x = std::min(l, r); x <= std::max(l, r); ++x) f(t, x), f(bt, x);
}

bool on_canvas(int y, int x) { return y >= 0 && y < CANVAS_ROWS && x >= 0 && x < CANVAS_COLS; }

bool is_kind(const text_token& t, int k) { return tok_is(t.tok, k); }
bool object_end(const text_token& t) {
    return is_kind(t, KW_END_SCREEN) || is_kind(t, KW_END_MENU) || is_kind(t, KW_END_PROCEDURE);
}

// The statement position of an item: false (after the loader's message) when not found.
bool item_stmt(uint16_t code, int* line, int* col) {
    if (!find_stmt(code & ITEM_INDEX_MASK, code & KIND_MASK)) return false;
    *line = cl.stmt_line;
    *col = cl.stmt_col;
    return true;
}

// The statement place of an item that moves: the confirm block stands at the end of the
// detail section; a prompt's is its field's statement.
bool move_stmt(uint16_t code, int* line, int* col) {
    if ((code & KIND_MASK) == ITEM_CONFIRM) {
        seek_detail_end(line, col);
        ld.found_item = 0;
        return true;
    }
    return item_stmt(code, line, col);
}

// Where a field starts on the canvas (its cell-queue entry); false when it is not placed.
bool field_place(int index, int* row, int* col) {
    uint16_t code = uint16_t(ITEM_FIELD | index);
    for (int r = 0; r < CANVAS_ROWS; ++r)
        for (int c = 0; c < CANVAS_COLS; ++c)
            for (cell_node* n = cell_queues[r][c].head; n; n = n->next)
                if (n->value == code) {
                    *row = n->row;
                    *col = n->col;
                    return true;
                }
    return false;
}

// Writes an item's new canvas place into its statement.
void write_move(uint16_t code, int line, int col, int row, int column) {
    uint16_t kind = code & KIND_MASK;
    if (kind == ITEM_CONFIRM) {
        // Its position is written as typed in its form, without the window's offsets.
        pm.confirm.row = row + 1;
        pm.confirm.col = column + 1;
        update_confirm_stmt(line, col);
    } else if (kind == ITEM_PROMPT) {
        int frow = -1, fcol = -1;
        field_place(code & ITEM_INDEX_MASK, &frow, &fcol);
        move_prompt_stmt(line, col, row, column, frow, fcol);
    } else {
        move_item_stmt(line, col, row, column);
    }
}

}  // namespace

void insert_line(int at, const std::string& text) {
    if (at > int(pm.src_lines.size())) at = int(pm.src_lines.size());
    pm.src_lines.insert(pm.src_lines.begin() + at, text);
    shift_obj_lines(1, 1);
    text_changed = 1;
}

void reread() {
    ld.found_item = 0;
    reload_object();
    ed.redraw = true;
    text_changed = 1;
}

int item_first_col() { return span_start(ed.cursor_row, ed.cursor_col); }

void box_mark(int index) {
    if (index < 0 || size_t(index) >= pm.boxes.size()) return;
    uint16_t(*layer)[CANVAS_COLS] = ed.display_only ? pm.repeat_canvas : pm.canvas;
    uint16_t code = uint16_t(ITEM_BOX | index);
    outline(pm.boxes[size_t(index)], [&](int y, int x) {
        if (on_canvas(y, x) && y <= pm.max_row && !layer[y][x]) layer[y][x] = code;
    });
}

void box_unmark(int index) {
    if (index < 0 || size_t(index) >= pm.boxes.size()) return;
    uint16_t(*layer)[CANVAS_COLS] = ed.display_only ? pm.repeat_canvas : pm.canvas;
    uint16_t code = uint16_t(ITEM_BOX | index);
    outline(pm.boxes[size_t(index)], [&](int y, int x) {
        if (on_canvas(y, x) && layer[y][x] == code) layer[y][x] = 0;
    });
}

void draw_box_outline(int index) {
    if (!ed.window || index < 0 || size_t(index) >= pm.boxes.size()) return;
    const box_item& b = pm.boxes[size_t(index)];
    int t = b.top + row_off() - 1, bt = b.bottom + row_off() - 1;
    int l = b.left + col_off() - 1, r = b.right + col_off() - 1;
    int top = std::min(t, bt), bottom = std::max(t, bt), left = std::min(l, r);
    int right = std::min(std::max(l, r), limit_cols() - 1);
    win_box_i(ed.window, 0, t, left, 1, right - left + 1);
    win_box_i(ed.window, 0, bt, left, 1, right - left + 1);
    win_box_i(ed.window, 0, top, l, bottom - top + 1, 1);
    win_box_i(ed.window, 0, top, r, bottom - top + 1, 1);
}

void erase_box_outline(int top, int bottom, int left, int right) {
    if (!ed.window) return;
    int t = std::min(top, bottom), b = std::max(top, bottom), l = std::min(left, right), r = std::max(left, right);
    win_clear_area_i(ed.window, t, l, 1, r - l + 1, 0);
    win_clear_area_i(ed.window, b, l, 1, r - l + 1, 0);
    win_clear_area_i(ed.window, t, l, b - t + 1, 1, 0);
    win_clear_area_i(ed.window, t, r, b - t + 1, 1, 0);
}

void seek_before_end(int* line, int* col) {
    std::vector<text_token> t = object_tokens();
    size_t i = 0;
    bool header = true;
    for (; i < t.size(); ++i) {
        if (header) {
            header = !(is_kind(t[i], KW_SCREEN) || is_kind(t[i], KW_MENU) || is_kind(t[i], KW_PROC) ||
                       is_kind(t[i], KW_API));
            continue;
        }
        if (t[i].depth == 0 && (is_kind(t[i], KW_BEFORE) || object_end(t[i]))) break;
    }
    if (i >= t.size() || !is_kind(t[i], KW_BEFORE)) {
        int at = i < t.size() ? t[i].line : int(pm.src_lines.size());
        insert_line(at, "before\n");
        t = object_tokens();
        for (i = 0; i < t.size() && !(is_kind(t[i], KW_BEFORE) && t[i].line == at); ++i) {}
    }
    for (++i; i < t.size(); ++i)
        if (t[i].depth == 0 && (is_kind(t[i], KW_DETAIL) || is_kind(t[i], KW_AFTER) || object_end(t[i]))) break;
    *line = i < t.size() ? t[i].line : int(pm.src_lines.size());
    *col = i < t.size() ? t[i].col : 0;
}

void seek_detail_end(int* line, int* col) {
    std::vector<text_token> t = object_tokens();
    size_t i = 0;
    for (bool header = true; i < t.size(); ++i) {
        if (header) {
            header = !(is_kind(t[i], KW_SCREEN) || is_kind(t[i], KW_MENU) || is_kind(t[i], KW_PROC) ||
                       is_kind(t[i], KW_API));
            continue;
        }
        if (t[i].depth == 0 && (is_kind(t[i], KW_CONFIRM) || is_kind(t[i], KW_DETAIL) || object_end(t[i]))) break;
    }
    obj_node* o = current_object();
    bool at_end = i >= t.size() || object_end(t[i]);
    // Statements ahead of any section word are the detail section already; only after a
    // "before" section must one be opened (the compiler refuses a second start of it).
    bool before = false;
    for (size_t k = 0; k < i && k < t.size(); ++k) before = before || (t[k].depth == 0 && is_kind(t[k], KW_BEFORE));
    if (at_end && before && !(o && (o->kind & OBJ_PROCEDURE))) {
        // No detail section yet: one is opened in front of the object's end.
        int at = i < t.size() ? t[i].line : int(pm.src_lines.size());
        insert_line(at, "detail\n");
        t = object_tokens();
        for (i = 0; i < t.size() && !(is_kind(t[i], KW_DETAIL) && t[i].line == at); ++i) {}
    }
    if (i < t.size() && is_kind(t[i], KW_DETAIL)) {
        for (++i; i < t.size(); ++i)
            if (t[i].depth == 0 && (is_kind(t[i], KW_CONFIRM) || is_kind(t[i], KW_BEFORE) || is_kind(t[i], KW_AFTER) ||
                                    object_end(t[i])))
                break;
    }
    *line = i < t.size() ? t[i].line : int(pm.src_lines.size());
    *col = i < t.size() ? t[i].col : 0;
}

void add_box() {
    pm.boxes.push_back(box_item{});
    ed.box_index = int(pm.boxes.size()) - 1;
    box_item& b = pm.boxes.back();
    b.flags = 0x20;
    b.top = ed.cursor_row + 1 - row_off();
    b.left = ed.cursor_col + 1 - col_off();
    ed.moving = ed.box_pending = 1;
    ed.refresh_status = true;
    message_row(19096);
}

namespace {

// The box whose corner is being placed, when the cursor may end it there: a place that holds
// an item other than a box is refused on the message line (null then, as for no such box).
box_item* box_being_placed() {
    uint16_t v = at_cursor();
    if (v && (v & KIND_MASK) != ITEM_BOX) {
        paint_msg(msg_text(19098));
        return nullptr;
    }
    if (ed.box_index < 0 || size_t(ed.box_index) >= pm.boxes.size()) return nullptr;
    return &pm.boxes[size_t(ed.box_index)];
}

// The item at the cursor becomes the one a move or swap carries: its code and the place of its
// statement. False when the cursor holds no item with a statement.
bool take_item_at_cursor() {
    uint16_t v = at_cursor();
    int line, col;
    if (!move_stmt(v, &line, &col)) return false;
    ed.move_code = v;
    ed.move_line = line;
    ed.move_col = col;
    return true;
}

}  // namespace

void finish_box() {
    box_item* placed = box_being_placed();
    if (!placed) return;
    box_item& b = *placed;
    b.bottom = ed.cursor_row + 1 - row_off();
    b.right = ed.cursor_col + 1 - col_off();
    obj_node* o = current_object();
    int line, col;
    if (o && (o->kind & OBJ_PROCEDURE)) seek_detail_end(&line, &col);
    else seek_before_end(&line, &col);
    char text[120];
    std::snprintf(text, sizeof text, "\tbox @%d,%d to @%d,%d\n", b.top, b.left, b.bottom, b.right);
    insert_line(line, text);
    ed.box_pending = ed.corner_pending = ed.moving = 0;
    ed.refresh_status = true;
    reread();
}

void move_box_corner(int remove) {
    uint16_t v = at_cursor();
    int index = v & ITEM_INDEX_MASK;
    int line, col;
    if (!item_stmt(v, &line, &col)) return;
    if (remove) {
        delete_box_stmt(line, col);
        reread();
        return;
    }
    box_unmark(index);
    const box_item& b = pm.boxes[size_t(index)];
    int r1 = b.top + row_off() - 1, c1 = b.left + col_off() - 1;
    int r2 = b.bottom + row_off() - 1, c2 = b.right + col_off() - 1;
    bool on_second = ed.cursor_row == r2 && ed.cursor_col == c2;
    ed.corner_second = !(!on_second && (ed.cursor_row == r1 || ed.cursor_col == c1));
    ed.cursor_row = ed.corner_second ? r2 : r1;
    ed.cursor_col = ed.corner_second ? c2 : c1;
    ed.box_index = index;
    ed.move_line = line;
    ed.move_col = col;
    ed.corner_pending = ed.moving = 1;
    ed.refresh_status = true;
    message_row(19097);
}

void finish_corner_move() {
    box_item* placed = box_being_placed();
    if (!placed) return;
    box_item& b = *placed;
    erase_box_outline(b.top + row_off() - 1, b.bottom + row_off() - 1, b.left + col_off() - 1, b.right + col_off() - 1);
    (ed.corner_second ? b.bottom : b.top) = ed.cursor_row + 1 - row_off();
    (ed.corner_second ? b.right : b.left) = ed.cursor_col + 1 - col_off();
    move_box_stmt(ed.move_line, ed.move_col, ed.box_index);
    ed.corner_pending = ed.moving = 0;
    ed.refresh_status = true;
    reread();
}

void transfer_item() {
    if (!take_item_at_cursor()) return;
    ed.cursor_col = item_first_col();
    unplace_item(ed.cursor_row, ed.cursor_col);
    ed.redraw = true;
    message_row(19118);
    ed.moving = 1;
    ed.refresh_status = true;
}

void finish_transfer() {
    write_move(ed.move_code, ed.move_line, ed.move_col, ed.cursor_row, ed.cursor_col);
    ed.moving = 0;
    ed.refresh_status = true;
    reread();
}

void swap_items() {
    if (!take_item_at_cursor()) return;
    ed.move_first_col = item_first_col();
    ed.move_row = ed.cursor_row;
    message_row(19120);
    ed.moving = ed.swap_pending = 1;
    ed.refresh_status = true;
}

void finish_swap() {
    uint16_t v = at_cursor();
    if (v == ed.move_code) {
        paint_msg(msg_text(19082));
        return;
    }
    int line, col;
    if (!move_stmt(v, &line, &col)) return;
    int first_col = item_first_col(), row = ed.cursor_row;
    // Destinations: each to the other's place; two neighbours on one row with only blanks
    // between them keep the room between them.
    int dest1_row = row, dest1_col = first_col, dest2_row = ed.move_row, dest2_col = ed.move_first_col;
    if (row == ed.move_row) {
        bool left_first = ed.move_first_col < first_col;
        int lcol = left_first ? ed.move_first_col : first_col, rcol = left_first ? first_col : ed.move_first_col;
        uint16_t lcode = left_first ? ed.move_code : v, rcode = left_first ? v : ed.move_code;
        int llen = item_length(lcode), rlen = item_length(rcode);
        bool blanks = true;
        for (int x = lcol + llen; x < rcol; ++x) blanks = blanks && pm.canvas[row][x] == 0;
        if (blanks) {
            int lnew = rcol + rlen - llen, rnew = lcol;
            dest1_col = left_first ? lnew : rnew;
            dest2_col = left_first ? rnew : lnew;
        }
    }
    // The later statement first, so that the earlier one's place stays right; a prompt and its
    // own field share a statement: the prompt's position, written after the field's, first.
    struct move {
        uint16_t code;
        int line, col, row, column;
    } moves[] = {{ed.move_code, ed.move_line, ed.move_col, dest1_row, dest1_col}, {v, line, col, dest2_row, dest2_col}};
    auto later = [](const move& a, const move& b) {
        if (a.line != b.line || a.col != b.col) return a.line > b.line || (a.line == b.line && a.col > b.col);
        return (a.code & KIND_MASK) == ITEM_PROMPT;
    };
    if (!later(moves[0], moves[1])) std::swap(moves[0], moves[1]);
    for (const move& m : moves) write_move(m.code, m.line, m.col, m.row, m.column);
    ed.moving = ed.swap_pending = 0;
    ed.refresh_status = true;
    reread();
}

void text_attributes() {
    uint16_t v = at_cursor();
    int index = v & ITEM_INDEX_MASK;
    int line, col;
    if (!item_stmt(v, &line, &col)) return;
    int old = pm.texts[size_t(index)].attrs, bits = old;
    enter_attr_letters(ed.window, pm.max_row + 1, 13, &bits);
    if (bits == old) return;
    set_attr_words(line, col, bits);
    reread();
}

void open_rows(int key) {
    int top = key == 'O' ? ed.cursor_row : ed.cursor_row + 1;
    if (top > pm.max_row) return;
    shift_region(top, 0, pm.max_row, pm.right_col, ed.count, 0);
    ed.redraw = true;
}

void remove_rows() {
    int r = ed.cursor_row;
    bool any = false;
    for (int c = 0; c <= pm.right_col; ++c) any = any || pm.canvas[r][c];
    if (any) {
        if (ed.window) win_clear_area_i(ed.window, pm.max_row + 1, 67, 1, 13, 0);
        if (ask_box(msg_text(19032), 1, msg_text(19117)) != 0) return;
    }
    // The statements of the items that start on the row, the last first so that the places of
    // the earlier ones stay right.
    std::vector<std::pair<int, int>> places;
    for (int c = 0; c <= pm.right_col; ++c) {
        uint16_t v = pm.canvas[r][c];
        uint16_t kind = v & KIND_MASK;
        if (!v || (c > 0 && pm.canvas[r][c - 1] == v)) continue;
        if (kind != ITEM_FIELD && kind != ITEM_TEXT && kind != ITEM_OPTION && kind != ITEM_EXPR) continue;
        int line, col;
        if (!item_stmt(v, &line, &col)) return;
        places.push_back({line, col});
    }
    std::sort(places.rbegin(), places.rend());
    for (const auto& p : places) delete_item_text(p.first, p.second);
    if (!places.empty()) reread();
    shift_region(r + 1, 0, pm.max_row, pm.right_col, -1, 0);
    ed.redraw = true;
    text_changed = 1;
}

void delete_item_at_cursor() {
    uint16_t v = at_cursor();
    uint16_t kind = v & KIND_MASK;
    if (kind == ITEM_BOX) {
        move_box_corner(1);
        return;
    }
    if (kind == ITEM_CONFIRM || kind == ITEM_PROMPT) {
        paint_msg(msg_text(19082));
        return;
    }
    int line, col;
    if (!item_stmt(v, &line, &col)) return;
    if (kind == ITEM_OPTION) {
        // An option goes with the statements of its action: up to the next option, section
        // word, confirm or the menu's end.
        std::vector<text_token> t = object_tokens();
        size_t i = 0;
        while (i < t.size() && !(t[i].line == line && t[i].col == col)) ++i;
        for (++i; i < t.size(); ++i)
            if (t[i].depth == 0 && (is_kind(t[i], KW_OPTION) || is_kind(t[i], KW_CONFIRM) || is_kind(t[i], KW_BEFORE) ||
                                    is_kind(t[i], KW_AFTER) || is_kind(t[i], KW_DETAIL) || object_end(t[i])))
                break;
        int to_line = i < t.size() ? t[i].line : int(pm.src_lines.size());
        int to_col = i < t.size() ? t[i].col : 0;
        delete_text_range(line, col, to_line, to_col);
        reread();
        return;
    }
    delete_item_text(line, col);
    reread();
}

}  // namespace painter
