// The review rows of a screen with a SELECT: the current row's mark and blanking rows; one row
// or one page at a time through the SELECT (through the column filters, with a busy window that
// can cancel a long filter pass); the status texts at either end of the list; and starting the
// list again at its start.
#include "engine/screen_rt/review_rows.h"

#include "engine/prog_ctx.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/grid_filter.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/op_codes.h"
#include "foundation/catalogue.h"
#include "foundation/clock.h"
#include "foundation/error_text.h"
#include "foundation/iserrno.h"
#include "records/obj_info.h"
#include "records/select.h"
#include "screen/app.h"
#include "screen/grid_lists.h"
#include "screen/lists.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/runtime.h"
#include "screen/scrctl.h"
#include "screen/screen.h"

#include "platform/eventloop/eventloop.h"

int grid_cancelled = 0;
int grid_busy_allowed = 0;

namespace {

constexpr int FORWARD = 1, BACKWARD = 2;
// How long rows may be rejected before the busy window opens.
constexpr uint64_t BUSY_AFTER_MS = 2000;
// The SELECT repositions at its start when the list ends.
constexpr uint32_t SEL_GO_TO_START = SEL_RESTART_CLEAR;


bool bottom_to_top(uint32_t proc) { return (proc_flags_b(proc) & PROCB_BOTTOM_TO_TOP) != 0; }

// The fetch direction of a step forward (backward) in the screen's order, reversed on
// REVIEW-BOTTOM-TO-TOP screens.
int travel(uint32_t proc, bool forward) {
    if (bottom_to_top(proc)) forward = !forward;
    return forward ? FORWARD : BACKWARD;
}
int opposite(int direction) { return direction == FORWARD ? BACKWARD : FORWARD; }

void scrollbar(int percent) {
    if (scr_window* w = cur_window()) win_scrollbar_set(w, percent);
}

// The screen's column filters are applied to every row fetched while it has any.
bool has_filters() { return grid_filter_count > 0; }

// The status text of the list's end by the error of the last fetch.
void status_at(const char* text, int percent) {
    scrollbar(percent);
    int e = iserrno;
    switch (e) {
        case 0: case ISE_END: case ISE_NO_RECORD: case -1:
            status_show(text);
            return;
        case 10000: status_show("Index changed - lost currency"); return;
        case 10002: status_show("Current record changed since last FETCH"); return;
        case 10004: {
            uint32_t proc = cur_proc();
            uint32_t primary = proc ? get_be24(table_at(proc) + PROC_PRIMARY) : 0;
            obj_info* info = primary ? obj_state(table_at(primary)) : nullptr;
            if (primary && !(info && (info->state & OST_DB_LOCAL))) break;
            status_show("At beginning of list");
            select_ctx* sel = screen_sel();
            if (sel && (sel->flags & SEL_FOUND)) {
                int answer = reposition_question();
                if (answer == 0) {
                    if (cur_frame) cur_frame->flags |= SCF_FIND_PENDING;
                } else if (answer == 1) {
                    sel->flags = (sel->flags & ~SEL_FOUND) | SEL_GO_TO_START;
                } else {
                    sel->flags &= ~(SEL_FOUND | SEL_GO_TO_START);
                }
            }
            status_show(text);
            return;
        }
        default: break;
    }
    status_printf("%s (%s)", text, file_error_report(e));
}

// Runs the DETAIL chain of the screen for the current review row, in display mode: 0, or the
// BREAK, CONTINUE or EXIT that ended it.
int draw_row(uint32_t proc) {
    uint32_t saved = cur_frame->flags;
    cur_frame->flags |= SCF_REVIEW_ROW;
    int r = display_from(proc, get_be24(table_at(proc) + PROC_DETAIL));
    cur_frame->flags = (cur_frame->flags & ~SCF_REVIEW_ROW) | (saved & SCF_REVIEW_ROW);
    return r;
}

// The quiet switch to the first mode with these flags; the current mode stays when there is none.
void quiet_mode(int flags) { mode_by_flags(flags, 1); }

// Draws up to n rows of a page: downwards (forward in the screen's order) from row rows - n, or
// upwards from row n - 1. The first drawn row is the SELECT's current row when `current` is set.
// With report, rows that ran out or a drawing cut short show the end of the list (or start it
// again) and the row drawn last stays current; the result: the rows drawn, -1 when the list
// was started again.
int draw_rows(uint32_t proc, bool down, int n, bool current, bool report, bool* short_page) {
    select_ctx* sel = screen_sel();
    review_geometry g = review_of(proc);
    scr_state* st = frame_state();
    mode_node* saved_mode = current_mode();
    if (n > g.rows) n = g.rows;
    int dir = travel(proc, down);
    quiet_mode(down ? MODEA_NEXT_SCR : MODEA_PREV_SCR);
    unmark_current_row(proc);
    cur_frame->flags |= SCF_NO_ROW_MARK;
    int first = down ? g.rows - n : n - 1;
    if (down && first > 0) clear_review_rows(proc, 0, first - 1);
    if (!down && first < g.rows - 1) clear_review_rows(proc, first + 1, g.rows - 1);
    int drawn = 0, row = first;
    bool ran_out = false, cut = false;
    for (int i = 0; i < n; ++i) {
        if (i == 0 && current) {
            if (sel->flags & SEL_FOR_UPDATE) {
                if (sel->objects.empty() || sel_reread(sel->objects[0]->obj, sel, 0, 1) < 0) {
                    ran_out = true;
                    break;
                }
            } else {
                sel_load_row(sel);
            }
        } else if (fetch_filtered_row(dir) != 0) {
            ran_out = true;
            break;
        }
        if (i == n - 1) quiet_mode(down ? MODEA_NEXT : MODEA_PREV);
        st->review_row = int16_t(row);
        ++drawn;
        int r = draw_row(proc);
        if (r == OP_BREAK || r == OP_CONTINUE || r == OP_EXIT) {
            cut = true;
            break;
        }
        row += down ? 1 : -1;
    }
    // The rows not filled.
    if (drawn < n) {
        int from = down ? first + drawn : 0, to = down ? g.rows - 1 : first - drawn;
        if (from <= to) clear_review_rows(proc, from, to);
    }
    if (short_page) *short_page = ran_out || cut;
    int last = drawn ? (down ? first + drawn - 1 : first - drawn + 1) : -1;
    if (report && (ran_out || cut)) {
        if (sel->flags & SEL_GO_TO_START) {
            set_current_mode(saved_mode);
            cur_frame->flags &= ~SCF_NO_ROW_MARK;
            grid_reposition(proc, 1);
            return -1;
        }
        if (down) status_at_end();
        else status_at_start();
    }
    cur_frame->flags &= ~SCF_NO_ROW_MARK;
    st->review_row = int16_t(last);
    if (last >= 0 && ran_out) {
        // The SELECT ran past the row drawn last: it steps back onto it.
        if (fetch_filtered_row(opposite(dir)) == 0) {
            quiet_mode(down ? MODEA_PREV : MODEA_NEXT);
            draw_row(proc);
        }
    } else if (last >= 0 && cut) {
        quiet_mode(down ? MODEA_PREV : MODEA_NEXT);
        draw_row(proc);
    }
    mark_current_row(proc);
    set_current_mode(saved_mode);
    return drawn;
}

// Moves the SELECT over up to n rows in the direction: the count passed.
int move_over(uint32_t proc, bool forward, int n) {
    int dir = travel(proc, forward), moved = 0;
    while (moved < n && fetch_filtered_row(dir) == 0) ++moved;
    return moved;
}

// A page forward (backward): the two forms share everything but the direction.
void page(uint32_t proc, bool forward, int include_current, int move_first) {
    proc = proc_or_cur(proc);
    select_ctx* sel = screen_sel();
    if (!proc || !sel || !cur_frame) return;
    scrollbar(50);
    review_geometry g = review_of(proc);
    bool present = sel_row_state(sel) == 0;
    bool with_current = include_current && present;
    if (!move_first) {
        draw_rows(proc, forward, g.rows, with_current, true, nullptr);
        return;
    }
    // The SELECT stands on the current review row: it first moves to the page's edge in the
    // direction (the current row counts as the page's first with include current), then over a
    // page.
    int edge = 0;
    int row = frame_state()->review_row;
    if (present && !include_current && row >= 0 && row < g.rows) edge = forward ? g.rows - 1 - row : row;
    int on = edge ? move_over(proc, forward, edge) : 0;
    if (on < edge) {
        // The rows end before the page's edge: the page stays, its last row current.
        if (sel->flags & SEL_GO_TO_START) {
            grid_reposition(proc, 1);
            return;
        }
        if (forward) status_at_end();
        else status_at_start();
        fetch_filtered_row(opposite(travel(proc, forward)));
        unmark_current_row(proc);
        frame_state()->review_row = int16_t(forward ? row + on : row - on);
        mark_current_row(proc);
        return;
    }
    int wanted = with_current ? g.rows - 1 : g.rows;
    int moved = move_over(proc, forward, wanted);
    int n = moved + (with_current ? 1 : 0);
    bool ended = moved < wanted;
    if (ended && (sel->flags & SEL_GO_TO_START)) {
        grid_reposition(proc, 1);
        return;
    }
    // The SELECT ran off the end: it steps back onto the last row reached.
    if (ended && n > 0) fetch_filtered_row(opposite(travel(proc, forward)));
    if (n == 0) {
        // Nothing beyond: the page stays with the SELECT back on its row; an empty list is
        // cleared.
        if (forward) status_at_end();
        else status_at_start();
        if (present && fetch_filtered_row(opposite(travel(proc, forward))) == 0) return;
        clear_review_rows(proc, 0, g.rows - 1);
        frame_state()->review_row = -1;
        unmark_current_row(proc);
        return;
    }
    // The last row reached is drawn first and the others fetched again on the way back. Forward,
    // the page then stands in order from its first row and the SELECT on its first row: it moves
    // on again to the row reached last, which becomes current, as after any other page.
    bool short_page = false;
    int drawn = draw_rows(proc, !forward, n, true, false, &short_page);
    if (forward && drawn > 0 && !short_page) {
        scr_state* st = frame_state();
        unmark_current_row(proc);
        st->review_row = int16_t(st->review_row + move_over(proc, true, drawn - 1));
        mark_current_row(proc);
    }
    if (ended) {
        if (forward) status_at_end();
        else status_at_start();
    }
}

// One row forward or back; report: "At end" / "At start" and the repositioning when the list ends.
int step_row(uint32_t proc, bool forward, bool report) {
    proc = proc_or_cur(proc);
    select_ctx* sel = screen_sel();
    if (!proc || !sel) return 0;
    bool had = sel_row_state(sel) == 0;
    int dir = travel(proc, forward);
    bool reached = fetch_filtered_row(dir) == 0;
    if (!reached) {
        if (report && (sel->flags & SEL_GO_TO_START)) return grid_reposition(proc, 1);
        if (report) {
            if (forward) status_at_end();
            else status_at_start();
        }
        // The row current before stays current.
        if (had) fetch_filtered_row(opposite(dir));
    }
    if (!has_review(proc)) return reached ? 1 : 0;
    unmark_current_row(proc);
    if (reached) {
        scr_state* st = frame_state();
        review_geometry g = review_of(proc);
        if (forward) {
            if (st->review_row + 1 >= g.rows) {
                review_scroll_up(proc);
                st->review_row = int16_t(g.rows - 1);
            } else {
                ++st->review_row;
            }
        } else if (st->review_row <= 0) {
            review_scroll_down(proc, 0);
            st->review_row = 0;
        } else {
            --st->review_row;
        }
    }
    return reached ? 1 : 0;
}

// Moves the review rows below the row up one row, over it, leaving the last row blank.
void close_row(uint32_t proc, int row) {
    scr_window* w = cur_window();
    review_geometry g = review_of(proc);
    if (!w) return;
    if (is_grid(proc)) return win_region_scroll(w, review_object(proc, w), row + 1, g.rows, 1);
    int first = win_rel_row(w, g.first + row_origin() + row * g.lines);
    int last = win_rel_row(w, g.first + row_origin() + g.rows * g.lines - 1);
    status_flush();
    for (int i = 0; i < g.lines; ++i) win_scroll_rows(w, first, last, 1);
    refresh_window();
}

// The reposition question's answer for the button bar's result; -2 keeps the bar.
int reposition_choice(scr_window*, int result) {
    if (result == -1 || result == -4) return 2;
    if (result >= 0 && result <= 2) return result;
    return -2;
}

}  // namespace

scr_object* review_object(uint32_t proc, scr_window* w) {
    return w ? sobj_find(w, is_grid(proc) ? SK_GRID : SK_REVIEW, uint32_t(grid_id(proc)), -1, -1) : nullptr;
}

void mark_current_row(uint32_t proc) {
    proc = proc_or_cur(proc);
    scr_window* w = cur_window();
    if (!proc || !w || export_mode() || (frame_flags() & SCF_NO_ROW_MARK)) return;
    scr_object* o = review_object(proc, w);
    if (!o) return;
    int row = frame_state()->review_row;
    if (row < 0) return unmark_current_row(proc);
    if (is_grid(proc)) {
        win_list_set_current(w, o, row + 1);
        return;
    }
    review_geometry g = review_of(proc);
    // The old mark goes first: marks of another row stay when a row is marked.
    win_list_set_current(w, o, -1);
    win_list_set_current(w, o, win_rel_row(w, g.first + row_origin() + row * g.lines));
}

void unmark_current_row(uint32_t proc) {
    proc = proc_or_cur(proc);
    scr_window* w = cur_window();
    if (!proc || !w || export_mode()) return;
    if (scr_object* o = review_object(proc, w)) win_list_set_current(w, o, -1);
}

void clear_review_rows(uint32_t proc, int first, int last) {
    proc = proc_or_cur(proc);
    scr_window* w = cur_window();
    if (!proc || !w || export_mode() || last < first) return;
    review_geometry g = review_of(proc);
    if (is_grid(proc)) {
        for (scr_object* o = w->newest; o; o = o->older)
            if (o->kind == SK_GRID_COLUMN && o->owner_id == grid_id(proc))
                for (int row = first + 1; row <= last + 1; ++row) sobj_modify_i(o, 0, 0, row, -1, "");
        return;
    }
    int fg, bg;
    review_colours(proc, &fg, &bg);
    int top = win_rel_row(w, g.first + row_origin() + first * g.lines);
    win_clear_area_c(w, top, 0, (last - first + 1) * g.lines, w->width_c, 0, fg, bg);
}

int fetch_filtered_row(int direction) {
    select_ctx* sel = screen_sel();
    if (!sel) return -1;
    if (frame_flags() & SCF_FILTERS_OFF) return -1;
    bool filtered = has_filters();
    bool user = filtered && user_filters() && !export_mode();
    uint64_t start = 0;
    int busy_before = grid_busy_allowed;
    if (user) {
        grid_busy_allowed = 1;
        grid_cancelled = 0;
        start = tick_ms();
    }
    bool busy = false;
    int result = -1;
    for (;;) {
        if (select_next(sel, direction) != 0) break;
        sel_load_row(sel);
        if (!filtered || screen_rt_calls.grid_filter_row() == 0) {
            result = 0;
            break;
        }
        if (busy) {
            // The busy window's Cancel reaches the loop through the cancel flag.
            app_loop().dispatch(false);
            if (busy_cancelled) grid_cancelled = 1;
            if (grid_cancelled) break;
        } else if (user && grid_busy_allowed && tick_ms() - start > BUSY_AFTER_MS) {
            scr_busy(3);
            busy = true;
        }
    }
    if (busy) scr_busy(0);
    if (user) grid_busy_allowed = busy_before;
    if (busy && grid_cancelled && !export_mode()) {
        if (cur_frame) cur_frame->flags |= SCF_FILTERS_OFF;
        msg_printf("%s", "NOTE: Ignoring all existing column filters!\nExit the data grid or change views to reactivate filters.");
        free_user_filters();
        return -1;
    }
    return result;
}

void review_row_removed(uint32_t proc) {
    proc = proc_or_cur(proc);
    select_ctx* sel = screen_sel();
    scr_state* st = frame_state();
    review_geometry g = review_of(proc);
    int row = st->review_row;
    if (!proc || !sel || row < 0 || row >= g.rows) return;
    unmark_current_row(proc);
    if (!export_mode()) close_row(proc, row);
    // The SELECT still stands where the removed row was: the rows after it are those moved up,
    // and the one after them fills the last row.
    int after = g.rows - row;
    int moved = move_over(proc, true, after);
    if (moved == after) {
        st->review_row = int16_t(g.rows - 1);
        draw_row(proc);
    }
    if (moved > 0) {
        move_over(proc, false, moved - 1);
        st->review_row = int16_t(row);
    } else if (fetch_filtered_row(opposite(travel(proc, true))) == 0) {
        // The removed row ended the list: the one before it is current, drawn when it was not shown.
        if (row > 0) {
            st->review_row = int16_t(row - 1);
        } else {
            st->review_row = 0;
            draw_row(proc);
        }
    } else {
        st->review_row = -1;
    }
    mark_current_row(proc);
}

int review_first_row(uint32_t proc) { return step_row(proc, true, false); }
int review_next_row(uint32_t proc) { return step_row(proc, true, true); }
int review_prev_row(uint32_t proc) { return step_row(proc, false, true); }

void page_forward(uint32_t proc, int include_current, int move_first) { page(proc, true, include_current, move_first); }
void page_backward(uint32_t proc, int include_current, int move_first) { page(proc, false, include_current, move_first); }

void status_at_start() { status_at(msg_text(1), 1); }
void status_at_end() { status_at(msg_text(2), 100); }

int grid_reposition(uint32_t proc, int start) {
    proc = proc_or_cur(proc);
    select_ctx* sel = screen_sel();
    if (!proc || !sel || !cur_frame) return 0;
    bool from_end = bottom_to_top(proc) || (proc_flags_b(proc) & PROCB_REVIEW_FROM_END);
    // A list shown from its end starts the SELECT in reverse.
    if (start && restart_select(sel, 0, from_end && has_review(proc), 0) < 0) return 0;
    sel->flags &= ~(SEL_FOUND | SEL_GO_TO_START);
    if (!has_review(proc)) {
        uint32_t primary = get_be24(table_at(proc) + PROC_PRIMARY);
        obj_info* info = primary ? obj_state(table_at(primary)) : nullptr;
        bool table = info && (info->state & OST_DB_LOCAL);
        bool back = (proc_flags_b(proc) & PROCB_REVIEW_FROM_END) && !table;
        return fetch_filtered_row(back ? BACKWARD : FORWARD) == 0 ? 1 : 0;
    }
    frame_state()->review_row = -1;
    if (from_end && !bottom_to_top(proc)) {
        // The last page: the rows before the end drawn upwards from the last one.
        scrollbar(100);
        draw_rows(proc, false, review_of(proc).rows, false, true, nullptr);
    } else {
        // The first page in the screen's order (from the end of the SELECT when it runs
        // bottom to top).
        draw_rows(proc, true, review_of(proc).rows, false, true, nullptr);
        scrollbar(bottom_to_top(proc) ? 100 : 1);
    }
    return sel_row_state(sel) == 0 ? 1 : 0;
}

int reposition_question() {
    bool find = false;
    for (mode_node* n = mode_list_head(); n && !find; n = n->next) find = (n->flags & MODEA_FIND) != 0;
    if (!find) return 1;
    // The question needs a screen of 80 columns and 10 rows; on a smaller one it counts as
    // Cancel: the list stays as it is.
    int rows = scr_root && scr_root->height_c > 1 ? scr_root->height_c : SCR_NOMINAL_ROWS;
    int cols = scr_root && scr_root->width_c > 1 ? scr_root->width_c : SCR_NOMINAL_COLS;
    if (rows < 10 || cols < 80) return 2;
    menu_item items[3] = {};
    const char* labels[3][2] = {{"Find", "Find a record"},
                                {"Go-to-start", "Reposition at the start of the list"},
                                {"Cancel", "Do not reposition"}};
    for (int i = 0; i < 3; ++i) {
        items[i].row = 2;
        items[i].label = labels[i][0];
        items[i].help = labels[i][1];
    }
    int r = popup_menu(3, 70, rows - 8, 5, "There may be valid records prior to this position in the list.", nullptr, 0,
                       items, 3, 0, reposition_choice, 0);
    return r >= 0 && r <= 2 ? r : 2;
}
