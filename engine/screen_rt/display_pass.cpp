// The passes that put a whole screen up: the data pass, the prompt pass, the items a
// customisation adds, and their combination for REFRESH and the start of a procedure.
#include <cstring>
#include <string>

#include "engine/builtins.h"
#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/grid_export.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/options.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/op_codes.h"
#include "foundation/value.h"
#include "records/select.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"

namespace {

// Puts a whole screen up in two kinds of pass. show_prompts follows a chain's links and shows
// titles and headings, while display_from runs the chain and shows the value of each field it
// stops at. display_screen joins them: the procedure's before chain, then the prompts, then the
// cleared review area and the detail chain. The prompts must come before the detail data, because
// grid_header_cell creates the grid columns that the values are later written into. SCF_REVIEW_ROW
// in the frame's flags tells both passes whether rows map onto the current review row.
bool is_field(int opcode) { return opcode == OP_ACCEPT || opcode == OP_CHECK_BOX || opcode == OP_RADIO_BUTTON; }

// Sets bits of the running screen's state flags for a scope and puts the old value back.
struct state_bits {
    uint32_t saved;
    // The whole flags word is saved, so any other state bit changed inside the scope is undone at
    // its end as well.
    state_bits(uint32_t set, uint32_t clear) : saved(frame_flags()) {
        if (cur_frame) cur_frame->flags = (cur_frame->flags & ~clear) | set;
    }
    ~state_bits() {
        if (cur_frame) cur_frame->flags = saved;
    }
};

// Sets the frame's mode list aside for a scope, and its current mode unless that mode moves
// through records or screens (find, next, prev, next-scr, prev-scr).
struct modes_aside {
    // Both pointers are put back at the end of the scope, whatever the chain run in between did to
    // them.
    void* list = nullptr;
    void* mode = nullptr;
    modes_aside() {
        if (!cur_frame) return;
        list = cur_frame->mode_list;
        mode = cur_frame->cur_mode;
        const int moving = MODEA_FIND | MODEA_NEXT | MODEA_PREV | MODEA_NEXT_SCR | MODEA_PREV_SCR;
        cur_frame->mode_list = nullptr;
        // A moving mode stays current because review_row_map asks for the next-scr and prev-scr
        // bits to hide rows outside the review area.
        if (!(current_mode_flags() & moving)) cur_frame->cur_mode = nullptr;
    }
    ~modes_aside() {
        if (!cur_frame) return;
        cur_frame->mode_list = list;
        cur_frame->cur_mode = mode;
    }
};

// Every '&' doubled, so that the control shows it and marks no hot key.
std::string plain_ampersands(const std::string& text) {
    // "R&D" becomes "R&&D". The limit is tested before each character, so a last doubled one can
    // bring the result to 1024.
    std::string out;
    for (char c : text) {
        if (out.size() >= 1023) break;
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// Prints one title dim: at its own place, above the review area, or to the left of the item.
// A customisation entry's title position (both given) wins over the statement's.
void print_title(const std::string& title, uint32_t title_row, uint32_t title_col, int row, int col, int pct,
                 bool review, const custom_entry* entry = nullptr) {
    // row and col are the item's absolute place; the title's place is worked out as absolute too
    // and made window-relative just before printing.
    scr_window* w = cur_window();
    if (!w || title.empty()) return;
    int width = int(title.size());
    uint32_t attrs = OA_DIM;
    int trow, tcol;
    // A customised position counts only with both parts. For the statement's own position one part
    // is enough, and the missing one is taken from the item.
    bool placed = entry && entry->title_row && entry->title_col;
    if (placed || title_row || title_col) {
        if (placed) {
            trow = entry->title_row + row_origin();
            tcol = entry->title_col + col_origin();
        } else {
            trow = title_row ? int(coord_operand(title_row)) + row_origin() : row;
            tcol = title_col ? int(coord_operand(title_col)) + col_origin() : col;
        }
        // On the item's own row a title that would run into the item ends one column before it.
        if (trow == row && tcol < col && tcol + width >= col) width = col - tcol - 1;
    } else if (review) {
        // With no position of its own, a review title becomes a heading on the row just above the
        // review area, in the item's column.
        trow = review_of(cur_proc()).first - 1 + row_origin();
        tcol = col;
    } else {
        attrs |= OA_RIGHT;
        // The scaled width is rounded up: 7 characters at 50 percent take (350 + 99) / 100 = 4
        // columns.
        int shown = pct > 0 ? (width * pct + 99) / 100 : width;
        trow = row;
        // Leaves one blank column before the item: a title of 10 for an item at column 20 starts
        // at 9 and ends at 18.
        tcol = col - shown - 1;
        int least = int(w->col) + 1;
        if (tcol < least) tcol = least;
        // Needed once the start was moved right to the window's edge: with least = 1 and the item
        // at column 8, a title of 10 keeps 8 - 1 - 1 = 6 characters.
        if (tcol + width >= col) width = col - tcol - 1;
    }
    // An item too close to the left edge leaves no room, and its title is then not shown.
    if (width <= 0) return;
    std::string shown = title.substr(0, size_t(width));
    int wr = win_rel_row(w, trow), wc = win_rel_col(w, tcol);
    if (!pos_in_window(w, wr, wc)) return;
    win_print_at(w, attrs, wr, wc, shown.c_str(), width, 0, 0, pct);
}

// The prompt of one field.
void field_prompt(uint32_t proc, uint32_t op) {
    acc_desc d;
    get_acc(op, &d, 1);
    // ACCF_OPTIONAL alone does not hold the prompt back; any other suppress bit does.
    if (d.flags & (ACCF_SUPPRESS & ~ACCF_OPTIONAL)) return;
    std::string title = chain_string(get_be24(d.rec + ACD_TITLE));
    // A customised title, else a customised text, replaces the program's.
    if (const custom_entry* e = d.custom) {
        if (e->title) title = e->title;
        else if (e->text) title = e->text;
    }
    bool review = (d.flags & ACCF_IN_SECTION) && in_review_rows(int(d.row));
    scr_window* w = cur_window();
    if (is_grid(proc) && review) {
        // Only the font, dim and alignment bits pass to the heading. DSPF_PLACED is added so that
        // display_attrs marks the column with OA_REVIEW_ROW.
        uint32_t dflags = (d.attrs & (DSPF_FIXED | DSPF_DIM | DSPF_ITALIC | DSPF_LEFT)) | DSPF_PLACED;
        uint32_t attrs = display_attrs(dflags, proc_flags_b(proc), 1, 1) | input_style(&d);
        const unsigned char* f = table_at(get_be24(d.rec + ACD_FIELD));
        if (export_mode()) {
            // The heading of the column: its type, alignment and field name.
            uint32_t name = get_be24(f + FD_NAME);
            export_cell(w ? win_rel_col(w, d.col) : int(d.col), title.c_str(), f[FD_TYPE],
                        (attrs & OA_RIGHT) != 0, name ? reinterpret_cast<const char*>(table_at(name)) : nullptr);
            return;
        }
        if (!w) return;
        // The column can be sorted and filtered when the screen's SELECT selects its field.
        auto* q = screen_sel();
        // Check boxes and subscripted fields never get the sortable mark, even when the SELECT has
        // their field.
        if (table_at(op)[OPR_OPCODE] != OP_CHECK_BOX && !get_be24(d.rec + ACD_SUBSCRIPT) && q &&
            sel_has_field(q, get_be24(d.rec + ACD_FIELD)))
            attrs |= OA_SORTABLE;
        // An empty title goes as null, so that it does not wipe out a heading the column already
        // has.
        grid_header_cell(title.empty() ? nullptr : title.c_str(), d.record, proc, win_rel_col(w, d.col), f[FD_TYPE],
                         attrs, d.size, d.width, d.help);
        return;
    }
    int opcode = table_at(op)[OPR_OPCODE];
    // Outside the review rows these controls carry the title themselves, so they are shown blank
    // with it rather than given a separate title text.
    if ((opcode == OP_CHECK_BOX || opcode == OP_RADIO_BUTTON) && !review) {
        if (title.empty()) return;
        if (opcode == OP_CHECK_BOX) display_field_value(&d, 0, SHOW_BLANK, plain_ampersands(title).c_str());
        else display_radio(&d, 0, SHOW_BLANK, title.c_str());
        return;
    }
    if (export_mode()) return;
    print_title(title, get_be24(d.rec + ACD_TITLE_ROW), get_be24(d.rec + ACD_TITLE_COL), int(d.row), int(d.col),
                d.scale, review, d.custom);
}

// The title of one DISPLAY item.
void item_prompt(uint32_t proc, uint32_t item) {
    unsigned char work[DPI_PRINT_SIZE];
    const custom_entry* entry = nullptr;
    const unsigned char* r = eval_display_item(item, work, 0, &entry);
    uint16_t flags = get_u16(r + DPI_ATTR);
    // The title slots belong to the extended record, so a short item has no title to show.
    if (!(flags & DPA_EXTENDED)) return;
    std::string title = chain_string(get_be24(r + DPI_TITLE));
    if (entry && entry->title) title = entry->title;
    uint32_t row_op = get_be24(r + DPI_ROW), col_op = get_be24(r + DPI_COL);
    // Follows the same rules for row and column as display_item, so that the title goes with the
    // place of the value.
    int row = row_op ? ((flags & DSPF_PLACED) && has_review(proc) ? review_row_map(proc, row_op)
                                                                   : int(coord_operand(row_op)) + row_origin())
                     : last_display_row;
    int col = col_op ? int(coord_operand(col_op)) + col_origin() : next_display_col;
    bool review = (flags & DSPF_PLACED) && in_review_rows(row);
    scr_window* w = cur_window();
    if (!w) return;
    if (is_grid(proc) && review) {
        if (export_mode()) {
            int type = r[DPI_TYPE] ? r[DPI_TYPE] : 'A';
            export_cell(win_rel_col(w, col), title.c_str(), type, (flags & DSPF_LEFT) == DSPF_RIGHT, nullptr);
            return;
        }
        int width = r[DPI_WIDTH];
        // No stored width, or one too large for its byte: the item is measured, which runs its
        // value operations. An empty value still gets a column 1 wide.
        if (!width) width = display_item(proc, item, 0, 1);
        if (width < 1) width = 1;
        uint32_t attrs = display_attrs(flags, proc_flags_b(proc), 0, 1) | OA_DISABLED;
        grid_header_cell(title.empty() ? nullptr : title.c_str(), item, proc, win_rel_col(w, col), r[DPI_TYPE], attrs,
                         get_u16(r + DPI_SIZEWORD), width, nullptr);
        return;
    }
    if (export_mode() || title.empty()) return;
    int pct = get_be24(r + DPI_SCALE) ? int_operand(get_be24(r + DPI_SCALE), -1) : 0;
    print_title(title, get_be24(r + DPI_TITLE_ROW), get_be24(r + DPI_TITLE_COL), row, col, pct, review, entry);
}

}  // namespace

void display_screen(uint32_t proc, int with_review) {
    proc = proc_or_cur(proc);
    if (!proc) return;
    const unsigned char* p = table_at(proc);
    uint32_t saved = frame_flags() & SCF_REVIEW_ROW;
    // The before chain must see literal rows, so the bit is off here even if the caller had it
    // set.
    if (cur_frame) cur_frame->flags &= ~SCF_REVIEW_ROW;
    display_from(proc, get_be24(p + PROC_BEFORE));
    // A menu is only painted; it gets neither prompts nor a review pass, whatever with_review
    // says.
    if ((get_u16(p + PROC_FLAGS_A) & PROC_KIND_MASK) == PROC_KIND_MENU) {
        paint_screen(proc);
    } else {
        // Must precede the detail chain below: this is where a data grid gets its columns.
        refresh_screen(proc);
        if (with_review) {
            // The old values of every review row are blanked first, since the detail chain then
            // fills only the current one. A grid is cleared cell by cell, a plain screen as one
            // block of rows * lines.
            if (has_review(proc) && cur_window() && !export_mode()) {
                scr_window* w = cur_window();
                review_geometry g = review_of(proc);
                int first = win_rel_row(w, g.first + row_origin());
                if (is_grid(proc)) {
                    for (scr_object* o = w->newest; o; o = o->older)
                        if (o->kind == SK_GRID_COLUMN && o->owner_id == grid_id(proc))
                            for (int row = 1; row <= g.rows; ++row) sobj_modify_i(o, 0, 0, row, -1, "");
                } else {
                    win_clear_area_i(w, first, 0, g.rows * g.lines, w->width_c, 0);
                }
            }
            // From here rows map onto the current review row, and for a grid display_from stops
            // refreshing after single fields.
            if (cur_frame) cur_frame->flags |= SCF_REVIEW_ROW;
            display_from(proc, get_be24(p + PROC_DETAIL));
        }
    }
    // Only this one bit is put back; other state bits that the chains changed stay changed.
    if (cur_frame) cur_frame->flags = (cur_frame->flags & ~SCF_REVIEW_ROW) | saved;
}

// Returns the opcode of a BREAK, CONTINUE or EXIT that ended the chain, else 0, so that the caller
// can act on it.
int display_from(uint32_t proc, uint32_t chain) {
    proc = proc_or_cur(proc);
    if (!proc) return 0;
    // An empty chain has nothing to walk; the items the customisation adds are still shown.
    if (!chain) {
        show_added_items(static_cast<custom_list*>(cur_frame ? cur_frame->custom : nullptr), 0);
        return 0;
    }
    modes_aside aside;
    scr_state* st = frame_state();
    review_geometry g = review_of(proc);
    // An index left from elsewhere may not fit this screen: with 10 rows, 10 or -1 becomes 0. With
    // no rows it is 0 as well.
    if (st->review_row < 0 || st->review_row >= g.rows) st->review_row = 0;
    // False for the detail rows of a data grid, which get a single scr_update at the end instead
    // of a refresh during the walk.
    bool per_field = !(is_grid(proc) && (frame_flags() & SCF_REVIEW_ROW));
    bool screen = (get_u16(table_at(proc) + PROC_FLAGS_A) & PROC_KIND_MASK) == PROC_KIND_SCREEN;
    int result = 0;
    bool options = false;
    uint32_t at = chain;
    while (at) {
        // run_ops carries out the plain operations and hands back the one it stopped at; 0 or less
        // ends the walk.
        int r = run_ops(at);
        tmp_reset();
        if (r <= 0) break;
        uint32_t op = uint32_t(r);
        int opcode = table_at(op)[OPR_OPCODE];
        if (is_field(opcode)) {
            acc_desc d;
            get_acc(op, &d, 1);
            uint32_t next = after_field_op(op);
            int following = next ? table_at(next)[OPR_OPCODE] : 0;
            // Only the last of a run of fields refreshes: of three fields in a row, the first two
            // wait for the third. A DISPLAY that follows holds the refresh back too.
            bool refresh = per_field && !(is_field(following) || following == OP_DISPLAY);
            display_field_current(&d, refresh ? 1 : 0, 0);
            at = next;
        } else if (opcode == OP_OPTION && screen) {
            // Options are only noted here and painted once after the walk, however many there are.
            options = true;
            at = next_of(op);
        } else {
            // Any other operation that run_ops stops at ends the walk too, with result 0.
            if (opcode == OP_BREAK || opcode == OP_CONTINUE || opcode == OP_EXIT) result = opcode;
            break;
        }
    }
    if (options) paint_screen(proc);
    show_added_items(static_cast<custom_list*>(cur_frame ? cur_frame->custom : nullptr), 0);
    if (!per_field && !export_mode()) scr_update();
    return result;
}

// Shows titles and headings from the detail chain only, and puts no field values up.
void refresh_screen(uint32_t proc) {
    proc = proc_or_cur(proc);
    if (!proc) return;
    show_prompts(proc, get_be24(table_at(proc) + PROC_DETAIL));
    show_added_items(static_cast<custom_list*>(cur_frame ? cur_frame->custom : nullptr), 1);
    if (cur_window()) win_refresh(cur_window());
}

// Follows the links without running the chain, so prompts do not depend on which way its
// conditions would go.
void show_prompts(uint32_t proc, uint32_t chain) {
    proc = proc_or_cur(proc);
    if (!proc || !chain) return;
    bool detail = chain == get_be24(table_at(proc) + PROC_DETAIL);
    // Makes item_prompt map the rows of detail items as the data pass does; the old flags return
    // when the function ends.
    state_bits bits(detail ? uint32_t(SCF_REVIEW_ROW) : 0u, 0);
    for (uint32_t op = chain; op; ) {
        int opcode = table_at(op)[OPR_OPCODE];
        if (is_field(opcode)) {
            field_prompt(proc, op);
            // Steps over the field's whole block, so operations inside it get no prompt of their
            // own.
            op = after_field_op(op);
            continue;
        }
        if (opcode == OP_DISPLAY) item_prompt(proc, get_be24(table_at(op) + OPR_A));
        op = next_of(op);
    }
    // A data grid is shown only once its headings exist.
    scr_window* w = cur_window();
    if (is_grid(proc) && w) {
        // Runs after the loop above because that loop creates the columns; a grid without
        // OA_GRID_NEW is left alone.
        for (scr_object* o = w->newest; o; o = o->older)
            if (o->kind == SK_GRID && o->id == uint32_t(grid_id(proc)) && (o->flags & OA_GRID_NEW)) {
                win_refresh(w);
                sobj_modify_i(o, 2, OA_GRID_NEW, -1, -1, nullptr);
            }
    }
}

// A column is known by its grid and its place. The first call creates it with its type, look,
// width and help; later calls for the same place change only the title, and a null title changes
// nothing.
void grid_header_cell(const char* title, uint32_t id, uint32_t proc, int col, int type, uint32_t attrs,
                      uint16_t size, int width, const char* help) {
    scr_window* w = cur_window();
    proc = proc_or_cur(proc);
    if (!w || !proc) return;
    scr_object* cell = sobj_find_cell(w, grid_id(proc), col);
    if (!cell) {
        // For numbers the type decides the alignment and overrides the caller's: centred for D, J,
        // L and T, right for the rest.
        if (fld_is_number(size)) {
            attrs &= ~uint32_t(OA_LEFT | OA_RIGHT | OA_CENTRE);
            if (type == 'D') attrs |= OA_CENTRE | OA_DATE_LOOK;
            else if (type == 'J' || type == 'L' || type == 'T') attrs |= OA_CENTRE;
            else attrs |= OA_RIGHT;
        }
        cell = sobj_create_i(SK_GRID_COLUMN, w, id, attrs, 1, width, 0, col);
        if (!cell) return;
        // display_screen picks the columns to clear by this owner, so a column without it would
        // keep old values.
        cell->owner_id = grid_id(proc);
        sobj_set_text(cell, title ? title : "", 0);
        if (help) sobj_set_help(cell, help, 1);
        return;
    }
    if (title) sobj_set_text(cell, title, 0);
}

void show_added_box(custom_entry* entry) {
    // The box from its first corner ("coordinate") to its second ("title_coordinate").
    scr_window* w = cur_window();
    // Both corners must be given, counted from 1; a 0 or negative part means no box.
    if (!w || !entry || entry->row <= 0 || entry->col <= 0 || entry->title_row <= 0 || entry->title_col <= 0) return;
    // draw_box takes both rows before both columns: corners (3, 5) and (10, 40) with zero origins
    // go in as 3, 10, 5, 40.
    draw_box(w, entry->text, 0, entry->row + row_origin(), entry->title_row + row_origin(), entry->col + col_origin(),
             entry->title_col + col_origin(), 0, entry->fg, entry->bg, 1);
}
