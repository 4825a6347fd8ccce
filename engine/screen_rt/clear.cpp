// CLEAR: the data of a screen, rows, a rectangle or the window; the review area's object, its
// column stops and the scrolling of the review rows.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/operands.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/review_rows.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/op_codes.h"
#include "screen/grid_lists.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"

namespace {

// The ACCF_OPTIONAL bit is taken out of both masks, so a field that carries that bit alone tests
// neither as hidden nor as display-only.
constexpr uint32_t F_HIDDEN = ACCF_SUPPRESS & ~ACCF_OPTIONAL;
constexpr uint32_t F_DISPLAY_ONLY = ACCF_READ_ONLY & ~ACCF_OPTIONAL;
constexpr uint32_t REVIEW_LOOK = 0x2;   // the review area's frame look
constexpr uint32_t REVIEW_FRAME = 0x8;  // the review area shows a frame

// One item that CLEAR DATA empties: its absolute place, width, object kind and id.
struct noted_item {
    // A row of -1 means no place was found; empty_item skips such an item.
    int row = -1, col = 0, width = 0, kind = 0;
    uint32_t id = 0;
    // Points at the descriptor local to one turn of the loop in refresh_fields, so it must not be
    // kept after empty_item returns.
    acc_desc* field = nullptr;  // an ACCEPT field
};

// The place decides what happens: a review cell of a data grid gets an empty text, a review item
// on pass -1 only leaves its column stop, and whatever remains is emptied on the window itself.
void empty_item(uint32_t proc, const noted_item& it, int pass) {
    scr_window* w = cur_window();
    if (!w || it.width <= 0 || it.row < 0) return;
    bool review = in_review_rows(it.row) != 0;
    int wr = win_rel_row(w, it.row), wc = win_rel_col(w, it.col);
    if (is_grid(proc) && review) {
        // The frame counts review rows from 0 and the grid from 1, hence the + 1. A cell that is
        // not found is passed over.
        if (scr_object* cell = sobj_find_cell(w, grid_id(proc), wc))
            sobj_modify_i(cell, 0, 0, frame_state()->review_row + 1, -1, "");
        return;
    }
    if (pass == -1 && review) {
        cols_mark(wc, it.width);
        return;
    }
    // An existing screen object only needs an empty text. Without one, an ACCEPT field is drawn
    // blank from its descriptor, while a DISPLAY item is left alone.
    if (scr_object* o = sobj_find_at(w, it.kind, it.id, wr, wc, 0, 0, 0)) sobj_set_text(o, "", 0);
    else if (it.field) display_field(it.field, 0, 0, SHOW_BLANK, 0);
}

// A row of a CLEAR position: the review-row mapping on a review screen, else the operand and
// the row origin; 0 when none is given.
int position_row(uint32_t proc, uint32_t operand, bool map) {
    if (!operand) return 0;
    if (map) return review_row_map(proc, operand);
    return int(coord_operand(operand)) + row_origin();
}

}  // namespace

// Walks the detail chain and empties what each operation shows. Pass -1 is the walk made for
// review_area_object: it collects column stops and also carries out the CLEAR operations of the
// chain. Pass 0 leaves the window refresh to the caller.
void refresh_fields(uint32_t proc, int pass) {
    proc = proc_or_cur(proc);
    if (!proc || export_mode()) return;
    uint32_t saved = frame_flags();
    // Set for the length of the walk, because clear_area looks at it when a one-row CLEAR names
    // neither prompts nor data. The saved word goes back whole, so other flag changes made during
    // the walk are dropped as well.
    if (cur_frame) cur_frame->flags |= SCF_REVIEW_ROW;
    for (uint32_t op = get_be24(table_at(proc) + PROC_DETAIL); op;) {
        const unsigned char* o = table_at(op);
        int opcode = o[OPR_OPCODE];
        noted_item it;
        acc_desc d;
        if (opcode == OP_ACCEPT) {
            get_acc(op, &d, 1);
            if (!(d.flags & F_HIDDEN)) {
                bool display_only = (d.flags & F_DISPLAY_ONLY) != 0;
                it.row = int(d.row);
                it.col = int(d.col);
                it.width = d.width;
                // A display-only field is looked for as a plain text with id 0, an enterable one
                // as an entry object under its record's id. Mixing the two would miss the object
                // and fall back to drawing the blank field.
                it.kind = display_only ? SK_TEXT : SK_ENTRY;
                it.id = display_only ? 0 : d.record;
                it.field = &d;
                empty_item(proc, it, pass);
            }
            op = after_field_op(op);
            continue;
        }
        if (opcode == OP_CHECK_BOX || opcode == OP_RADIO_BUTTON) {
            get_acc(op, &d, 1);
            // These are blanked by their own display routines instead of empty_item, and pass -1
            // skips them, so they add no column stop.
            if (!(d.flags & F_HIDDEN) && pass != -1) {
                if (opcode == OP_CHECK_BOX) display_field_value(&d, 0, SHOW_BLANK, nullptr);
                else display_radio(&d, 0, SHOW_BLANK, nullptr);
            }
            op = after_field_op(op);
            continue;
        }
        if (opcode == OP_DISPLAY) {
            uint32_t item = op_a(o);
            unsigned char work[DPI_PRINT_SIZE];
            const custom_entry* entry = nullptr;
            const unsigned char* r = eval_display_item(item, work, 0, &entry);
            uint16_t flags = get_u16(r + DPI_ATTR);
            // Prompts and labels stay; an item the customisation hides has nothing to clear.
            if (!(flags & DSPF_DIM) && !(entry && (entry->flags & CF_SUPPRESS))) {
                it.width = r[DPI_WIDTH] ? r[DPI_WIDTH] : display_item(proc, item, 0, 1);
                uint32_t row_op = get_be24(r + DPI_ROW), col_op = get_be24(r + DPI_COL);
                bool map = (flags & DSPF_PLACED) && has_review(proc);
                // The mapping can give -1 for the row, which empty_item then ignores.
                it.row = row_op ? position_row(proc, row_op, map) : last_display_row;
                it.col = col_op ? int(coord_operand(col_op)) + col_origin() : next_display_col;
                it.kind = SK_TEXT;
                empty_item(proc, it, pass);
            }
        } else if (opcode == OP_CLEAR && pass == -1 && op_a(o)) {
            // Called without a refresh, since the walk refreshes the window once at its end.
            uint16_t flags = get_u16(o + OPR_W);
            clear_area(op_a(o), op_b(o), flags & (CLRF_PROMPT | CLRF_DATA),
                       (flags & CLRF_ABSOLUTE) != 0, 0);
        }
        op = next_of(op);
    }
    if (cur_frame) cur_frame->flags = saved;
    show_added_items(static_cast<custom_list*>(cur_frame ? cur_frame->custom : nullptr), pass == -1 ? -2 : -1);
    if (pass != 0) refresh_window();
}

// The operands present choose the shape: no row and no column clears the window, rows alone clear
// full lines, and a column on either side makes a rectangle.
void clear_area(uint32_t from, uint32_t to, int mode, int absolute, int refresh) {
    if (export_mode()) return;
    uint32_t proc = cur_proc();
    scr_window* w = cur_window();
    if (!w) return;
    const unsigned char* f = from ? table_at(from) : nullptr;
    const unsigned char* t = to ? table_at(to) : nullptr;
    uint32_t r1op = f ? get_be24(f + POS_ROW) : 0, c1op = f ? get_be24(f + POS_COL) : 0;
    uint32_t r2op = t ? get_be24(t + POS_ROW) : 0, c2op = t ? get_be24(t + POS_COL) : 0;
    if (!c1op && !c2op) {
        if (!r1op && !r2op) {
            win_clear_area_i(w, 0, 0, 0, 0, 1);
            if (has_review(proc)) review_area_object();
        } else {
            // One given row stands for both ends, so a single position clears one line.
            int r1 = r1op ? int(coord_operand(r1op)) + row_origin() : 0;
            int r2 = r2op ? int(coord_operand(r2op)) + row_origin() : r1;
            if (!r1op) r1 = r2;
            int first = win_rel_row(w, r1), last = win_rel_row(w, r2);
            // With absolute the end row is left out: window rows 3 to 6 become 3 to 5, a height of
            // 3. Equal rows then leave nothing to clear.
            if (absolute && last >= 1) --last;
            if (last >= first) win_clear_area(w, first, 0, last - first + 1, w->width_c, 1, 0, 0);
        }
    } else {
        bool map = has_review(proc);
        int r1 = position_row(proc, r1op, map), r2 = position_row(proc, r2op, map);
        // A row the review mapping cannot place gives up the whole CLEAR.
        if (r1 == -1 || r2 == -1) return;
        int c1 = c1op ? int(coord_operand(c1op)) + col_origin() : 0;
        int c2 = c2op ? int(coord_operand(c2op)) + col_origin() : 0;
        // The corners may come in either order. This must come before the absolute step, which
        // takes one off the greater edges: rows 2 to 5 and columns 10 to 20 then clear 3 rows of
        // 10 columns.
        if (r1 > r2) std::swap(r1, r2);
        if (c1 > c2) std::swap(c1, c2);
        if (absolute) {
            --r2;
            --c2;
        }
        bool data = (mode & CLRF_DATA) != 0;
        // Data-only clearing is kept to an area of one row, measured after the absolute step. A
        // taller area is cleared in full even when the mode asks for data only.
        if (r1 == r2) {
            if (!(mode & (CLRF_DATA | CLRF_PROMPT)) && (frame_flags() & SCF_REVIEW_ROW)) data = true;
        } else {
            data = false;
        }
        if (r2 >= r1 && c2 >= c1)
            win_clear_area(w, win_rel_row(w, r1), win_rel_col(w, c1), r2 - r1 + 1, c2 - c1 + 1, data ? 1 : -1, 0, 0);
    }
    if (refresh) refresh_window();
}

void clear_statement(uint32_t op) {
    const unsigned char* o = table_at(op);
    uint32_t from = op_a(o);
    uint16_t flags = get_u16(o + OPR_W);
    // With no position the fields are emptied one by one, instead of an area being wiped.
    if (!from) return refresh_fields(cur_proc(), 1);
    clear_area(from, op_b(o), flags & (CLRF_PROMPT | CLRF_DATA), (flags & CLRF_ABSOLUTE) != 0, 1);
}

void review_area_object() {
    uint32_t proc = cur_proc();
    scr_window* w = cur_window();
    if (!proc || !w) return;
    review_geometry g = review_of(proc);
    bool grid = is_grid(proc);
    uint16_t b = proc_flags_b(proc);
    uint32_t flags = grid ? uint32_t(OA_GRID_NEW) : REVIEW_LOOK;
    if (b & PROCB_REVIEW_FRAME) flags |= REVIEW_FRAME;
    // Outside a grid a record may take several lines: 5 rows of 2 lines need a height of 10.
    int height = grid ? g.rows + 1 : g.rows * g.lines;
    int fg, bg;
    review_colours(proc, &fg, &bg);
    scr_object* o = sobj_create_c(grid ? SK_GRID : SK_REVIEW, w, uint32_t(grid_id(proc)), flags, height, w->width_c,
                                  win_rel_row(w, g.first + row_origin()), 0, 0, fg, bg);
    if (!o) return;
    if (!grid && !(b & PROCB_NO_COLUMN_LINES)) {
        // The order matters: old stops are dropped, the walk with pass -1 marks new ones through
        // empty_item, and only then are they attached to the object.
        cols_clear();
        refresh_fields(proc, -1);
        cols_attach(o);
    }
    sobj_set_text(o, "", 0);
}

namespace {

// Scrolls the review area's lines from first to last (absolute rows) by one row, lines times.
void scroll_review_lines(int first, int last, int lines, int up) {
    scr_window* w = cur_window();
    if (!w) return;
    status_flush();
    // One review row is as many screen lines as the record has, so the scroll is repeated per line
    // and the window refreshed once afterwards.
    for (int i = 0; i < lines; ++i) win_scroll_rows(w, win_rel_row(w, first), win_rel_row(w, last), up);
    refresh_window();
}

}  // namespace

void review_scroll_down(uint32_t proc, int from_current) {
    proc = proc_or_cur(proc);
    review_geometry g = review_of(proc);
    // A data grid shifts its rows (1-based) down, leaving the first of them blank.
    if (is_grid(proc)) {
        int first = from_current ? frame_state()->review_row + 1 : 1;
        return win_region_scroll(cur_window(), review_object(proc, cur_window()), first, g.rows, 0);
    }
    int first = g.first + row_origin() + (from_current ? frame_state()->review_row * g.lines : 0);
    int last = g.first + row_origin() + g.rows * g.lines - 1;
    scroll_review_lines(first, last, g.lines, 0);
}

// Moves the whole review area; unlike scrolling down, there is no start from the current row.
void review_scroll_up(uint32_t proc) {
    proc = proc_or_cur(proc);
    review_geometry g = review_of(proc);
    if (is_grid(proc)) return win_region_scroll(cur_window(), review_object(proc, cur_window()), 1, g.rows, 1);
    int first = g.first + row_origin();
    int last = first + g.rows * g.lines - 1;
    scroll_review_lines(first, last, g.lines, 1);
}
