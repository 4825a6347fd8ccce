// Items on the canvas layers (each position's queue decides which item shows), and the drawing
// of the layers and of the status line through the screen library.
#include "tools/tvxscrdesign/canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/catalogue.h"
#include "screen/grid_lists.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxscrdesign/cellqueue.h"
#include "tools/tvxscrdesign/dialogs.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/writers.h"

namespace painter {

// Keeps the items of a screen on two cell layers and draws those layers and the status line in the
// editor window. draw_span records an item in the queue of each cell it covers and writes the
// items on top into a layer, which ed.display_only selects. redraw_canvas walks the repeat layer
// and then the canvas, passes canvas items through draw_span again and prints what is left
// visible. It leaves ed.refresh_status set, and show_status_line uses that to rebuild the rows
// below the canvas. pm holds the layers and item lists, and ed the view settings and cursor.
paint_editor ed;

namespace {

// An item code joins the kind bits with the item's index in the list of that kind; a cell value of
// 0 means empty.
uint16_t kind_of(uint16_t code) { return code & KIND_MASK; }
int index_of(uint16_t code) { return code & ITEM_INDEX_MASK; }

bool text_like(uint16_t kind) {
    return kind == ITEM_TEXT || kind == ITEM_PROMPT || kind == ITEM_OPTION || kind == ITEM_CONFIRM;
}

// Clears the positions an item is about to cover, widened to the whole items met at its ends;
// box outlines stay.
void clear_span(int r, int c, int length) {
    int end = std::min(c + length, CANVAS_COLS);
    auto clear_run = [&](int from, int step) {
        uint16_t v = pm.canvas[r][from];
        if (!v || kind_of(v) == ITEM_BOX) return;
        // Walks outwards from one end of the new span while the code stays the same. If an item
        // covers columns 10 to 19 and the new span starts at 15, the leftward walk clears 10 to
        // 15, so no stump of the old item remains.
        for (int x = from; x >= 0 && x < CANVAS_COLS && pm.canvas[r][x] == v; x += step) pm.canvas[r][x] = 0;
    };
    // The ends come before the middle because a run is recognised by the code still standing in
    // the end cell.
    clear_run(c, -1);
    if (end > c) clear_run(end - 1, 1);
    for (int x = c; x < end; ++x)
        if (kind_of(pm.canvas[r][x]) != ITEM_BOX) pm.canvas[r][x] = 0;
}

// Writes an item's cells from its recorded row and start column into the layer of the moment.
void place_item_cells(const cell_node& n) {
    uint16_t(*layer)[CANVAS_COLS] = ed.display_only ? pm.repeat_canvas : pm.canvas;
    uint16_t kind = kind_of(n.value);
    int end = std::min(n.col + n.length, CANVAS_COLS);
    // On the repeat layer a text cell holds its kind and one character instead of the item code;
    // redraw_canvas reads the characters back from the low byte.
    if (ed.display_only && text_like(kind)) {
        std::string text = shown_text(n.value);
        for (int x = n.col, i = 0; x < end && size_t(i) < text.size(); ++x, ++i) {
            // Text stops at the first occupied cell of the repeat layer. Fields and expressions,
            // written below, overwrite what is there.
            if (layer[n.row][x]) break;
            layer[n.row][x] = uint16_t(kind | static_cast<unsigned char>(text[size_t(i)]));
        }
        return;
    }
    for (int x = n.col; x < end; ++x) layer[n.row][x] = n.value;
}

}  // namespace

// Gives an empty string for a missing item and for kinds without a text here, such as fields and
// boxes. item_length then reports 0 for a missing text, and draw_span ignores it.
std::string shown_text(uint16_t code) {
    int i = index_of(code);
    switch (kind_of(code)) {
        case ITEM_TEXT:
            if (auto* t = item_at(pm.texts, i)) return t->text;
            break;
        case ITEM_PROMPT:
            if (auto* f = item_at(pm.fields, i)) return f->prompt;
            break;
        case ITEM_OPTION:
            if (auto* o = item_at(pm.options, i)) return strip_quotes(o->text);
            break;
        case ITEM_CONFIRM: {
            char text[400];
            // A confirm item without an answer gets a blank in its place, so its length is the
            // same before and after an answer is set.
            std::snprintf(text, sizeof text, "%s %c", pm.confirm.prompt.c_str(), pm.confirm.answer ? pm.confirm.answer : ' ');
            return text;
        }
    }
    return "";
}

int item_length(uint16_t code) {
    int i = index_of(code);
    switch (kind_of(code)) {
        case ITEM_FIELD:
            if (auto* f = item_at(pm.fields, i)) return f->width;
            break;
        case ITEM_EXPR:
            if (auto* e = item_at(pm.exprs, i)) return e->width;
            break;
        case ITEM_OPTION: {
            obj_node* o = current_object();
            // A set button size gives the options of the object one common length; 0 and -1 both
            // mean that each option is as long as its text.
            if (o && o->button_size != 0 && o->button_size != -1) return o->button_size;
            return int(shown_text(code).size());
        }
        case ITEM_TEXT:
        case ITEM_PROMPT:
        case ITEM_CONFIRM:
            return int(shown_text(code).size());
    }
    return 0;
}

void draw_item(int row, int col, uint16_t kind, int index) {
    uint16_t code = uint16_t(kind | index);
    draw_span(code, row, col, item_length(code));
}

// Takes row and column counted from 1 and silently ignores a start outside the canvas or a length
// below 1. A span running over the right edge is clipped in the cells, but its full length is
// passed to the queues.
void draw_span(uint16_t code, int row, int col, int length) {
    int r = row - 1, c = col - 1;
    if (r < 0 || r > pm.max_row || r >= CANVAS_ROWS || c < 0 || c >= CANVAS_COLS || length <= 0) return;
    // Spans for the repeat layer leave the canvas cells alone.
    if (!ed.display_only) clear_span(r, c, length);
    int end = std::min(c + length, CANVAS_COLS);
    bool shared = false;
    for (int x = c; x < end; ++x) {
        // Start and length are stored with the code, so the item can be placed again from the
        // queue of a cell it covers.
        queue_push_unique(cell_queues[r][x], code, r, c, length);
        shared = shared || cell_queues[r][x].count > 1;
    }
    if (shared) {
        for (int x = c; x < end; ++x)
            if (cell_queues[r][x].count > 1) mark_overlaps(cell_queues[r][x]);
        // Goes from span to span: when the head of a queue is on top over its span, its cells are
        // written and the walk resumes behind its end. Otherwise the next cell is tried, as
        // another item may show there.
        for (int x = c; x < end;) {
            cell_queue& q = cell_queues[r][x];
            if (q.head && span_on_top(q)) {
                cell_node n = *q.head;
                place_item_cells(n);
                x = n.col + n.length;
            } else {
                ++x;
            }
        }
        return;
    }
    // No cell is shared, so an overlap mark left from an earlier position no longer applies.
    clear_overlap_mark(index_of(code), kind_of(code));
    place_item_cells(*cell_queues[r][c].head);
}

// Brings the next item to the front where items overlap at the cursor. It works on the canvas
// alone and does nothing in the language view or on an empty cell.
void cycle_overlap() {
    if (ed.lang_view) return;
    int r = ed.cursor_row, c = ed.cursor_col;
    uint16_t v = pm.canvas[r][c];
    if (!v) return;
    while (c > 0 && pm.canvas[r][c - 1] == v) --c;
    // The cursor may stand in the middle of an item, so the queue is taken from the first cell of
    // the visible run.
    cell_queue& q = cell_queues[r][c];
    if (!q.head) return;
    cell_node top = *q.head;
    int end = std::min(top.col + top.length, CANVAS_COLS);
    bool shared = false;
    for (int x = top.col; x < end; ++x) shared = shared || cell_queues[top.row][x].count > 1;
    if (!shared) return;
    // The old top item is wiped before the queues turn; cells it did not reach would otherwise
    // keep its code. The loop ends at the first different code, so neighbours stay.
    for (int x = top.col; x < CANVAS_COLS && pm.canvas[top.row][x] == top.value; ++x) pm.canvas[top.row][x] = 0;
    for (int x = top.col; x < end; ++x)
        if (cell_queues[top.row][x].count > 1) queue_rotate(cell_queues[top.row][x], 1);
    // After the turn different items may be on top along the old span, so each one found is drawn
    // whole.
    for (int x = top.col; x < end;) {
        cell_queue& o = cell_queues[top.row][x];
        if (o.head && span_on_top(o)) {
            cell_node n = *o.head;
            // Queue nodes count from 0 and draw_span from 1: a node at row 4, column 9 is passed
            // as 5, 10.
            draw_span(n.value, n.row + 1, n.col + 1, n.length);
            x = n.col + n.length;
        } else {
            ++x;
        }
    }
}

void toggle_wide() {
    if (ed.screen_cols < 132) {
        painter_status(msg_text(19226));
        return;
    }
    ed.wide_mode = !ed.wide_mode;
    // The width changes with the mode, so the window is replaced, and a pointer to the old one
    // must not be kept. Nothing is drawn here; redraw_canvas fills the new window.
    if (ed.window) win_delete(ed.window);
    ed.window = win_create(nullptr, 0, SCR_NOMINAL_ROWS, ed.wide_mode ? 132 : ed.screen_cols, 0, 0);
    // The last usable column counts from 0 and has to agree with the mode, because the drawing
    // loops stop at it.
    pm.right_col = ed.wide_mode ? 131 : 79;
    ed.indicator_col = ed.wide_mode ? 99 : 79;
}

// Verbose help takes one row, which the canvas gives up: with max_row 21 the status row is 22;
// switched on, max_row is 20, the status row 21 and the help row 22.
void toggle_verbose() {
    if (ed.verbose) {
        ed.verbose = 0;
        ++pm.max_row;
    } else {
        ed.verbose = 1;
        --pm.max_row;
        // The cursor may have stood on the row just given up.
        if (ed.cursor_row > pm.max_row) ed.cursor_row = pm.max_row;
    }
}

// Each attribute adds its own display bit, so inverse with bold gives 0xA0. Attributes not tested
// here, such as ATTR_BACKGROUND, have no effect on the result.
uint32_t screen_attrs(int attrs) {
    uint32_t f = 0;
    if (attrs & ATTR_INVERSE) f |= 0x20;
    if (attrs & ATTR_DIM) f |= 0x10;
    if (attrs & ATTR_UNDERLINE) f |= 0x40;
    if (attrs & ATTR_BOLD) f |= 0x80;
    if (attrs & ATTR_FLASH) f |= 0x100;
    return f;
}

// Gives 0 when there is nothing to measure; draw_second_pass_text then falls back on the length of
// each text.
int widest_option() {
    int w = 0;
    for (const option_item& o : pm.options) {
        std::string t = strip_quotes(o.text);
        std::string head = o.text.substr(0, 8);
        for (char& ch : head) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        // An option built by concat is left out in either letter case, so that the length of its
        // source text does not widen the others.
        if (head == "concat (") continue;
        w = std::max(w, int(t.size()));
    }
    return w;
}

// Trailing blanks are skipped, so "Name: " counts as ending in a colon; an empty or blank text
// does not.
int ends_with_colon(const std::string& text) {
    size_t e = text.find_last_not_of(' ');
    return e != std::string::npos && text[e] == ':';
}

// Takes out the blanks before the final colon and moves the start right by as many columns, so the
// colon keeps its place. "Name   :" at column 5 becomes "Name:" at column 8, with the colon at 12
// both times. Without a colon it returns -1 and leaves shortened untouched.
int prompt_align(const std::string& text, int col, std::string* shortened) {
    if (!ends_with_colon(text)) return -1;
    size_t colon = text.find_last_not_of(' ');
    size_t b = colon;
    while (b > 0 && text[b - 1] == ' ') --b;
    *shortened = text.substr(0, b) + text.substr(colon);
    return col + int(colon - b);
}

// Shows the position counted from 1: row 6, column 11 appears as (007:012). With indicator_col 79
// it fills columns 58 to 66, just before the area that show_status_line clears for the mode.
void show_cursor_pos(int row, int col) {
    if (!ed.window) return;
    char text[32];
    std::snprintf(text, sizeof text, "(%03d:%03d)", row + 1, col + 1);
    win_print(ed.window, 0, pm.max_row + 1, ed.indicator_col - 21, text);
}

uint16_t at_cursor() { return pm.canvas[ed.cursor_row][ed.cursor_col]; }

int limit_cols() { return ed.wide_mode ? 132 : ed.screen_cols; }

void message_row(int msg) {
    if (!ed.window) return;
    // This is the same row that holds the verbose help, so a message replaces the help there.
    win_clear_area_i(ed.window, pm.max_row + 2, 0, 1, 80, 0);
    win_print(ed.window, 0, pm.max_row + 2, 2, msg_text(msg));
}

namespace {

// The box outlines met so far in a drawing.
std::vector<int> boxes_drawn;

// The code of one box stands in many cells, and redraw_canvas meets it once for each run; the list
// makes sure it is drawn once in a drawing.
void draw_box(int index, int mark) {
    if (std::find(boxes_drawn.begin(), boxes_drawn.end(), index) != boxes_drawn.end()) return;
    boxes_drawn.push_back(index);
    const box_item* b = item_at(pm.boxes, index);
    if (!b) return;
    int ro = row_off(), co = col_off();
    int top = b->top + ro - 1, bottom = b->bottom + ro - 1;
    // The corners may be stored in either order. Left is the smaller column, and right is cut at
    // the last column of the window.
    int left = std::min(b->left, b->right) + co - 1, right = std::min(std::max(b->left, b->right) + co, limit_cols()) - 1;
    if (top > bottom) std::swap(top, bottom);
    // Just the top and bottom edges get the box code in the canvas; the sides are drawn on the
    // window but leave no code in the cells.
    if (mark)
        for (int x = left; x <= right && x < CANVAS_COLS; ++x)
            for (int y : {top, bottom})
                if (y >= 0 && y < CANVAS_ROWS && x >= 0) pm.canvas[y][x] = uint16_t(ITEM_BOX | index);
    win_box_i(ed.window, 0, top, left, 1, right - left + 1);
    win_box_i(ed.window, 0, bottom, left, 1, right - left + 1);
    win_box_i(ed.window, 0, top, left, bottom - top + 1, 1);
    win_box_i(ed.window, 0, top, right, bottom - top + 1, 1);
}

// Counts cells to the right, up to right_col. Normally they must hold the same code. With
// any_text, cells of the text kinds count together, because on the repeat layer each holds its own
// character and "book" would otherwise split into three runs.
int run_length(uint16_t (*layer)[CANVAS_COLS], int r, int c, bool any_text) {
    int n = 0;
    uint16_t v = layer[r][c];
    for (int x = c; x <= pm.right_col && x < CANVAS_COLS; ++x, ++n) {
        uint16_t w = layer[r][x];
        if (any_text ? !(w & (ITEM_CONFIRM | ITEM_TEXT | ITEM_OPTION | ITEM_PROMPT)) || (w & (ITEM_FIELD | ITEM_EXPR | ITEM_BOX))
                     : w != v)
            break;
    }
    return n;
}

void draw_second_pass_text(uint16_t v, int r, int c, int run, int option_width) {
    uint16_t kind = kind_of(v);
    int i = index_of(v);
    std::string text = shown_text(v);
    // A run shorter than the text means that another item or the right edge hides part of it,
    // which counts as overlapped even without a mark.
    bool overlapped = overlap_mark(i, kind) || run < int(text.size());
    // The mark is used up by this drawing; the draw_span calls of the next redraw set it again if
    // the overlap is still there.
    clear_overlap_mark(i, kind);
    scr_window* w = ed.window;
    switch (kind) {
        case ITEM_TEXT: {
            const text_item* t = item_at(pm.texts, i);
            int attrs = t ? t->attrs : 0;
            std::string shortened;
            int pcol = prompt_align(text, c, &shortened);
            bool prompt_style = pcol >= 0;
            // The views have an order: attributes come before overlap, overlap before length, and
            // the plain form is last.
            if (ed.show_attrs) {
                if (prompt_style && (attrs == 0 || (attrs & (ATTR_DIM | ATTR_BACKGROUND))))
                    win_print(w, 0x20000 | screen_attrs(attrs), r, pcol, shortened.c_str());
                else
                    win_print(w, 0x40000 | screen_attrs(attrs), r, c, text.c_str());
            } else if (overlapped) {
                // The overlap and length views print the full text from its own column, so blanks
                // before a colon show; the plain form prints the shortened one at the aligned
                // column.
                win_print(w, prompt_style ? 0x20020 : 0x40020, r, c, text.c_str());
            } else if (ed.show_length) {
                win_print(w, prompt_style ? 0x20001 : 0x40001, r, c, text.c_str());
            } else if (prompt_style) {
                win_print(w, 0x20000, r, pcol, shortened.c_str());
            } else {
                win_print(w, 0x40000, r, c, text.c_str());
            }
            break;
        }
        case ITEM_OPTION: {
            const option_item* o = item_at(pm.options, i);
            // In a menu the options share one width and a longer text is cut to it; elsewhere the
            // text's own length is used.
            int width = option_width ? option_width : int(text.size());
            uint32_t flags = ed.show_attrs ? (screen_attrs(o ? o->attrs : 0) | 0x40000) : overlapped ? 0x40020 : 0x40080;
            scr_object* obj = sobj_create_i(2, w, 0, flags, 1, width, r, c);
            sobj_set_text(obj, text.substr(0, size_t(width)).c_str(), 0);
            break;
        }
        case ITEM_PROMPT:
            win_print(w, overlapped && !ed.show_attrs ? 0x40020 : 0, r, c, text.c_str());
            break;
        case ITEM_CONFIRM: {
            uint32_t flags = ed.show_attrs ? screen_attrs(pm.confirm.flags) | 0x40000
                             : overlapped  ? 0x40020
                             : ed.show_length ? 0x40001
                                              : 0x40000;
            win_print(w, flags, r, c, text.c_str());
            break;
        }
    }
}

// The review region of this drawing: one region object over the repeated detail rows of a
// review object, whose column stops the detail fields and expressions mark.
scr_object* review_region = nullptr;

// True for a detail-section item of a review object with 2 or more review rows whose row
// (0-based canvas row) lies in the review area.
bool in_review_area(int section, int r) {
    obj_node* o = current_object();
    if (!o || !(o->kind & OBJ_REVIEW) || !(section & SECT_DETAIL) || o->review_rows < 2) return false;
    int step = o->review_step ? o->review_step : 1;
    int row = r + 1 - o->row_offset;  // the statement's row
    // Without a top row each row qualifies. With top 5, 3 review rows and step 2, the area is rows
    // 5 to 10.
    return !o->review_top || (row >= o->review_top && row <= o->review_top + o->review_rows * step - 1);
}

// Makes sure the review region exists (its column stops cleared when it is made) and marks the
// item's columns in them.
void mark_review_columns(int section, int r, int c, int width) {
    if (!in_review_area(section, r)) return;
    obj_node* o = current_object();
    // The first detail item met makes the region, starting at its own row. redraw_canvas goes from
    // top to bottom, so this is the highest such row. Later items just add their columns.
    if (!review_region) {
        int step = o->review_step ? o->review_step : 1;
        review_region = sobj_create_i(SK_REVIEW, ed.window, 0, 0, o->review_rows * step, o->win_right - o->win_left + 1, r,
                                      o->win_left - 1);
        cols_clear();
    }
    cols_mark(c, width);
}

// The review region's entry fields: one a field or expression of the review rows.
void draw_grid_item(uint16_t v, int r, int c) {
    uint16_t kind = kind_of(v);
    int i = index_of(v), width = 0, section = 0;
    if (kind == ITEM_FIELD) {
        const field_item* f = item_at(pm.fields, i);
        if (!f) return;
        // A field keeps its section in the low three bits of its flags, while an expression has a
        // member of its own for it.
        width = f->width, section = f->flags & 7;
    } else {
        const expr_item* e = item_at(pm.exprs, i);
        if (!e) return;
        width = e->width, section = e->section;
    }
    if (!in_review_area(section, r) || width <= 0) return;
    sobj_create_i(SK_ENTRY, ed.window, 0, overlap_mark(i, kind) ? 0x2020 : 0x2040, 1, width, r, c);
}

void draw_second_pass_entry(uint16_t v, int r, int c, int run) {
    uint16_t kind = kind_of(v);
    int i = index_of(v);
    scr_window* w = ed.window;
    obj_node* o = current_object();
    // An object without window columns gets the full screen width, stored in the object itself.
    // This has to come before mark_review_columns, which takes the region's width from these
    // values.
    if (o && o->win_right == 0 && o->win_left == 0) {
        o->win_right = ed.screen_cols;
        o->win_left = 1;
    }
    if (kind == ITEM_FIELD) {
        const field_item* f = item_at(pm.fields, i);
        // If the item's record is not found, the visible run serves as its width.
        int width = f ? f->width : run;
        bool overlapped = overlap_mark(i, kind) || run < width;
        clear_overlap_mark(i, kind);
        if (f) mark_review_columns(f->flags & 7, r, c, width);
        win_clear_area_i(w, r, c, 1, width, 0);
        sobj_create_i(1, w, 0, ed.show_attrs ? screen_attrs(f ? f->attrs : 0) : overlapped ? 0x20 : 0, 1, width, r, c);
    } else {
        const expr_item* e = item_at(pm.exprs, i);
        int width = e ? e->width : run;
        bool overlapped = overlap_mark(i, kind) || run < width;
        clear_overlap_mark(i, kind);
        if (e) mark_review_columns(e->section, r, c, width);
        win_clear_area_i(w, r, c, 1, width, 0);
        scr_object* obj = sobj_create_i(2, w, 0, ed.show_attrs ? screen_attrs(e ? e->attrs : 0) : overlapped ? 0x40020 : 1,
                                        1, width, r, c);
        sobj_set_text(obj, e ? e->text.c_str() : "", 0);
    }
}

// The rows a detail item of a review object repeats on: row + step * k (0-based canvas rows).
std::vector<int> review_rows_of(int item_flags_section, int r) {
    std::vector<int> rows;
    if (!in_review_area(item_flags_section, r)) return rows;
    obj_node* o = current_object();
    int step = o->review_step ? o->review_step : 1;
    // Starts at 1 because the item's own row is drawn by the caller: row 4 with 3 review rows and
    // step 2 gives 6 and 8.
    for (int k = 1; k < o->review_rows; ++k) rows.push_back(r + step * k);
    return rows;
}

// A field or expression shown as its picture: the default picture, expanded and upper-cased.
void draw_picture(uint16_t v, int r, int c, int run) {
    uint16_t kind = kind_of(v);
    int i = index_of(v);
    // cl.picture is borrowed to hand the item's picture to default_picture and is put back
    // afterwards. The early returns for a missing item come before it is changed.
    std::string kept = cl.picture;
    std::string picture;
    int width = run, attrs = 0, section = 0;
    if (kind == ITEM_FIELD) {
        const field_item* f = item_at(pm.fields, i);
        if (!f) return;
        cl.picture = f->picture;
        // The picture's own size and the subtype, where set, take precedence over the field's size
        // and type.
        picture = default_picture(f->pic_size ? f->pic_size : f->size, f->subtype ? f->subtype : f->type, true);
        width = f->width, attrs = f->attrs, section = f->flags & 7;
    } else {
        const expr_item* e = item_at(pm.exprs, i);
        if (!e) return;
        cl.picture = e->picture;
        picture = default_picture(e->size, e->type, true);
        width = e->width, attrs = e->attrs, section = e->section;
    }
    cl.picture = kept;
    for (char& ch : picture)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    // Limits the picture to the window: a width of 30 at column 70 of 80 leaves 10.
    int room = std::min(width, limit_cols() - c);
    if (room <= 0) return;
    bool overlapped = overlap_mark(i, kind) || run < width;
    clear_overlap_mark(i, kind);
    uint32_t flags = ed.show_attrs ? screen_attrs(attrs) | 0x40000 : overlapped ? 0x20 : 0;
    win_put(ed.window, flags, r, c, picture.c_str(), room);
    for (int rr : review_rows_of(section, r)) {
        if (rr > pm.max_row) break;
        // On the repeated rows a field shows as underscores and an expression shows its picture
        // again.
        if (kind == ITEM_FIELD) win_put(ed.window, 0x2000000, rr, c, std::string(size_t(room), '_').c_str(), room);
        else win_put(ed.window, 0, rr, c, picture.c_str(), room);
    }
}

}  // namespace

void redraw_canvas(int mark_boxes) {
    if (!ed.window) return;
    obj_node* o = current_object();
    int option_width = 0;
    if (o && o->kind == OBJ_MENU) option_width = o->button_size > 0 ? o->button_size : widest_option();
    // The state of the last drawing must go before the walk; a box still listed would be skipped,
    // and a region kept from before would stop a new one from being made.
    boxes_drawn.clear();
    review_region = nullptr;
    win_clear(ed.window);
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 draws the repeat layer and pass 1 the canvas, so the real items are printed last
        // and cover repeated ones at the same place.
        ed.display_only = pass == 0;
        uint16_t(*layer)[CANVAS_COLS] = pass == 0 ? pm.repeat_canvas : pm.canvas;
        for (int r = 0; r <= pm.max_row && r < CANVAS_ROWS; ++r) {
            for (int c = 0; c <= pm.right_col && c < CANVAS_COLS;) {
                uint16_t v = layer[r][c];
                if (!v) {
                    ++c;
                    continue;
                }
                if (pass == 0 && text_like(uint16_t(v & (ITEM_CONFIRM | ITEM_TEXT | ITEM_OPTION | ITEM_PROMPT))) &&
                    !(v & (ITEM_FIELD | ITEM_EXPR | ITEM_BOX))) {
                    // Adjoining text cells are joined into one string, even if they come from
                    // different items.
                    int run = run_length(layer, r, c, true);
                    std::string text;
                    for (int x = c; x < c + run; ++x) text += char(layer[r][x] & 0xFF);
                    win_put(ed.window, 0, r, c, text.c_str(), run);
                    c += run;
                    continue;
                }
                uint16_t kind = kind_of(v);
                if (kind == ITEM_BOX) {
                    draw_box(index_of(v), mark_boxes && pass == 1);
                    c += run_length(layer, r, c, false);
                    continue;
                }
                if (pass == 1 && !(text_like(kind) && ed.lang_view)) {
                    cell_queue& q = cell_queues[r][c];
                    if (q.head) {
                        cell_node n = *q.head;
                        // Placing the item again renews its overlap marks and the cells on top.
                        // The cell may hold another code afterwards, so v is read again and the
                        // run is measured after this step.
                        draw_span(n.value, n.row + 1, n.col + 1, n.length);
                        v = layer[r][c];
                        if (!v) {
                            ++c;
                            continue;
                        }
                    }
                }
                int run = run_length(layer, r, c, false);
                kind = kind_of(v);
                if (kind == ITEM_FIELD || kind == ITEM_EXPR) {
                    if (pass == 0) {
                        // Repeated fields and expressions are shown as a line of underscores,
                        // without an object of their own.
                        std::string under(size_t(run), '_');
                        win_put(ed.window, 0x2000000, r, c, under.c_str(), run);
                    } else {
                        if (ed.show_pictures) draw_picture(v, r, c, run);
                        else draw_second_pass_entry(v, r, c, run);
                    }
                } else if (pass == 1) {
                    draw_second_pass_text(v, r, c, run, option_width);
                }
                c += run;
            }
        }
    }
    // Must be reset, or later draw_span calls would write to the repeat layer.
    ed.display_only = 0;
    if (review_region && !ed.show_pictures) {
        // The column stops are complete only after both passes, so the region receives them here,
        // before a further walk adds its entry fields.
        cols_attach(review_region);
        for (int r = 0; r <= pm.max_row && r < CANVAS_ROWS; ++r)
            for (int c = 0; c <= pm.right_col && c < CANVAS_COLS;) {
                uint16_t v = pm.canvas[r][c];
                // An empty cell counts as a run of 1, so that the walk moves on.
                int run = v ? run_length(pm.canvas, r, c, false) : 1;
                if (kind_of(v) == ITEM_FIELD || kind_of(v) == ITEM_EXPR) draw_grid_item(v, r, c);
                c += run;
            }
    }
    // Clearing the window took the status row with it; this makes show_status_line write it again.
    ed.refresh_status = true;
}

void show_field_status(int index) {
    const field_item* f = item_at(pm.fields, index);
    if (!f || !ed.window) return;
    int row = pm.max_row + 1;
    std::string name = f->name + subscript_text(f->subscript);
    win_put(ed.window, 0, row, 8, name.c_str(), 30);
    // cl.has_help is read only after find_stmt has found the item's statement. "H" stands before
    // "L", which marks a field with neither ITF_IN_CODE nor ITF_UNKNOWN set.
    if (ed.lang_view && find_stmt(index, ITEM_FIELD)) {
        const char* mark = cl.has_help ? "H" : !(f->flags & (ITF_IN_CODE | ITF_UNKNOWN)) ? "L" : " ";
        win_print(ed.window, 0, row, 56, mark);
    }
}

void show_expr_status(int index) {
    const expr_item* e = item_at(pm.exprs, index);
    if (!e || !ed.window) return;
    // The text is cut to 43 columns, 13 to 55, and so ends where the label area of the status row
    // ends.
    win_put(ed.window, 0, pm.max_row + 1, 13, e->text.c_str(), 43);
}

void show_option_status(int index) {
    const option_item* o = item_at(pm.options, index);
    if (!o || !ed.window) return;
    int row = pm.max_row + 1;
    win_put(ed.window, 0, row, 14, o->text.c_str(), 42);
    if (ed.lang_view && find_stmt(index, ITEM_OPTION)) win_print(ed.window, 0, row, 56, cl.has_help ? "H" : " ");
}

namespace {

// The details of the item under the cursor on the status row.
void describe_item(uint16_t v) {
    int i = index_of(v);
    switch (kind_of(v)) {
        case ITEM_FIELD: show_field_status(i); break;
        case ITEM_EXPR: show_expr_status(i); break;
        case ITEM_OPTION: show_option_status(i); break;
        case ITEM_TEXT:
            if (const text_item* t = item_at(pm.texts, i))
                win_put(ed.window, 0, pm.max_row + 1, 13, attr_letters(t->attrs).c_str(), 7);
            break;
    }
}

}  // namespace

void show_status_line() {
    scr_window* w = ed.window;
    if (!w) return;
    int status_row = pm.max_row + 1;
    // While an item is being moved its description stays as it is; mode and position below are
    // still updated.
    if (!ed.moving) {
        uint16_t v = pm.canvas[ed.cursor_row][ed.cursor_col];
        uint16_t kind = kind_of(v);
        // Label and help depend on the kind alone, so going from one field to another skips this
        // part and renews just the description.
        if (kind != ed.shown_kind || ed.refresh_status) {
            win_clear_area_i(w, status_row, 1, 1, 56, 0);
            char help[400];
            const char* label;
            switch (kind) {
                case ITEM_FIELD:
                    label = msg_text(19200);
                    std::snprintf(help, sizeof help, "f %s, dd %s, %s", msg_text(19195), msg_text(19196), msg_text(19202));
                    break;
                case ITEM_EXPR:
                    label = msg_text(19012);
                    std::snprintf(help, sizeof help, "e %s, dd %s, %s", msg_text(19195), msg_text(19196), msg_text(19202));
                    break;
                case ITEM_OPTION:
                    label = msg_text(19201);
                    std::snprintf(help, sizeof help, "m %s, dd %s, x %s, %s", msg_text(19195), msg_text(19196),
                                  msg_text(19197), msg_text(19202));
                    break;
                case ITEM_BOX:
                    label = msg_text(19203);
                    std::snprintf(help, sizeof help, "dd %s, %s", msg_text(19196), msg_text(19202));
                    break;
                case ITEM_PROMPT:
                    label = msg_text(19207);
                    std::snprintf(help, sizeof help, "dd %s, x %s, %s", msg_text(19196), msg_text(19197), msg_text(19202));
                    break;
                case ITEM_CONFIRM:
                    label = msg_text(19208);
                    std::snprintf(help, sizeof help, "C %s, %s", msg_text(19195), msg_text(19202));
                    break;
                case ITEM_TEXT:
                    label = msg_text(19209);
                    std::snprintf(help, sizeof help, "a %s, dd %s, %s, %s", msg_text(19209), msg_text(19196),
                                  msg_text(19197), msg_text(19202));
                    break;
                default:
                    label = msg_text(19204);
                    std::snprintf(help, sizeof help, "%s%s", msg_text(19205), msg_text(19206));
                    break;
            }
            win_print(w, 0x20, status_row, 2, label);
            // Notes a real change of the help text, so the verbose row is not written again on
            // each cursor step.
            if (ed.help_text != help) ed.help_changed = true;
            ed.help_text = help;
            ed.shown_kind = kind;
            ed.described_item = 0xFFFF;  // the description was cleared with the row
        }
        if (v != ed.described_item) describe_item(v);
        ed.described_item = v;
    }
    if (ed.refresh_status) {
        win_clear_area_i(w, status_row, ed.indicator_col - 12, 1, 11, 0);
        const char* mode = ed.swap_pending ? msg_text(19210) : ed.box_pending ? msg_text(19211)
                           : ed.moving     ? msg_text(19212)
                                           : msg_text(19162);
        win_print(w, 0x20, status_row, ed.indicator_col - 11, mode);
        // The item part above tests the same flag, so it may be cleared only after both parts have
        // run.
        ed.refresh_status = false;
    }
    // With verbose off the flag stays set, and the pending help appears on the first call after
    // verbose is switched on.
    if (ed.verbose && ed.help_changed) {
        status_flush();
        win_clear_area_i(w, pm.max_row + 2, 0, 1, 80, 0);
        win_print(w, 0, pm.max_row + 2, 2, ed.help_text.c_str());
        ed.help_changed = false;
    }
    show_cursor_pos(ed.cursor_row, ed.cursor_col);
}

}  // namespace painter
