// Find on a screen with a SELECT: the user types the values of the SELECT's sort key into the
// key fields of the screen, and the list is positioned there.
#include <cstring>
#include <vector>

#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/grid_filter.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/review_rows.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/op_codes.h"
#include "foundation/catalogue.h"
#include "records/select.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/runtime.h"
#include "screen/scrctl.h"
#include "screen/screen.h"

namespace {

// The screen's mode list is set aside while the key fields are entered (the mode bar is
// inactive) and put back at every way out.
struct modes_set_aside {
    void* list = nullptr;
    modes_set_aside() {
        if (!cur_frame) return;
        list = cur_frame->mode_list;
        cur_frame->mode_list = nullptr;
    }
    void put_back() {
        if (cur_frame) cur_frame->mode_list = list;
    }
    ~modes_set_aside() { put_back(); }
};

// The key fields of the screen: the ACCEPTs of its DETAIL chain whose field is a sort column.
std::vector<uint32_t> key_fields(uint32_t proc) {
    std::vector<uint32_t> ops;
    for (uint32_t op = get_be24(table_at(proc) + PROC_DETAIL); op; op = get_be24(table_at(op) + OPR_NEXT))
        if (table_at(op)[OPR_OPCODE] == OP_ACCEPT && column_sort_state(proc, op) != 0) ops.push_back(op);
    return ops;
}

bool custom_default(const acc_desc* d) { return d->custom && d->custom->default_text; }
bool has_default(const acc_desc* d) { return custom_default(d) || get_be24(d->rec + ACD_DEFAULT); }

// Stores the field's default (its customised one, else its DEFAULT chain): true when it had one.
bool store_default(acc_desc* d) {
    if (!has_default(d)) return false;
    char buffer[1025];
    int n = default_text(d, buffer, sizeof buffer);
    if (n >= 0) check_store_value(d, buffer, n, 1, STYLE_FREE);
    return true;
}

void redraw_fields(uint32_t proc) { display_from(proc, get_be24(table_at(proc) + PROC_DETAIL)); }

}  // namespace

int review_find(uint32_t proc) {
    proc = proc_or_cur(proc);
    if (!proc || !cur_frame) return -1;
    if (has_review(proc)) {
        frame_state()->review_row = 0;
        clear_review_rows(proc, 0, review_of(proc).rows - 1);
        unmark_current_row(proc);
    }
    select_ctx* sel = screen_sel();
    if (!sel) return -1;
    bool had_row = sel_row_state(sel) == 0 && !(get_u16(table_at(proc) + PROC_FLAGS_A) & PROCA_FIND_FOR_CURRENCY);
    if (scr_window* w = cur_window()) win_set_flags(w, 2, SW_QL_ADMIN | SW_QL_ROW);
    mode_node* modes = mode_list_head();
    modes_set_aside aside;
    // What ends Find before the key is complete: the list stays (with a row) or the fields are
    // drawn again; a step of one row.
    auto abandoned = [&]() {
        aside.put_back();
        if (had_row) return 1;
        redraw_fields(proc);
        return -1;
    };
    auto step = [&](bool forward) {
        aside.put_back();
        if (has_review(proc)) {
            clear_review_rows(proc, 0, 0);
            frame_state()->review_row = -1;
        }
        return forward ? review_next_row(proc) : review_prev_row(proc);
    };
    std::vector<uint32_t> keys = key_fields(proc);
    std::vector<bool> entered(keys.size(), false);
    bool finishing = false;
    for (size_t i = 0; i < keys.size();) {
        acc_desc d;
        get_acc(keys[i], &d, 1);
        bool suppressed = (d.flags & ACCF_SUPPRESS) == ACCF_SUPPRESS;
        bool read_only = (d.flags & ACCF_READ_ONLY) == ACCF_READ_ONLY;
        if (suppressed || read_only) {
            if (store_default(&d)) {
                display_field(&d, 1, 0, SHOW_VALUE, 0);
                ++i;
                continue;
            }
            if (suppressed) {
                ++i;
                continue;
            }
            d.flags &= ~uint32_t(ACCF_READ_ONLY & ~ACCF_OPTIONAL);
        } else if (get_be24(d.rec + ACD_DEFAULT) && !custom_default(&d)) {
            store_default(&d);
        }
        display_field(&d, 1, 0, SHOW_VALUE, 0);
        entered[i] = true;
        int key = accept_field(&d, STYLE_FREE, 0, 0, 0);
        if (key == -36 || key == -37) {
            restart_select(sel, 0, key == -37, 0);
            key = key == -36 ? -4 : -2;
        }
        if (key == -23) key = clicked_id == d.record ? -5 : -20;
        finishing = false;
        switch (key) {
            case -1: return abandoned();
            case -8: case -4: return step(true);
            case -7: case -2: return step(false);
            case -5:
                if (find_lookup(proc, &d, modes) == 0) {
                    display_field(&d, 1, 0, SHOW_VALUE, 0);
                    ++i;
                }
                continue;
            case -20: case -19: case -39: case -40: continue;
            case -3:
                // End or F4 finishes the key where it stands.
                finishing = true;
                display_field(&d, 1, 0, SHOW_VALUE, 0);
                ++i;
                continue;
            default:
                if (key >= 0) {
                    display_field(&d, 1, 0, SHOW_VALUE, 0);
                    ++i;
                    continue;
                }
                // Back to the previous key field that is entered.
                size_t back = i;
                while (back > 0 && !entered[back - 1]) --back;
                if (back == 0) return abandoned();
                i = back - 1;
                continue;
        }
    }
    aside.put_back();
    // At the key values entered, whatever record the table held before (a look-up list of
    // the same table may have moved it, or an entry left it holding none).
    int r = reseek_select(sel, 0, 0, grid_filter_count > 0);
    sel->flags |= SEL_FOUND;
    if (scr_window* w = cur_window()) win_scrollbar_set(w, 50);
    if (r == 0) return 1;
    if (finishing && fetch_filtered_row(1) == 0) return 1;
    msg_printf("%s", msg_text(10007));
    redraw_fields(proc);
    return 0;
}

int find_lookup(uint32_t proc, acc_desc* d, mode_node* modes) {
    proc = proc_or_cur(proc);
    void* aside = cur_frame ? cur_frame->mode_list : nullptr;
    if (cur_frame) cur_frame->mode_list = modes;
    int result = 0;
    uint32_t help_screen = get_be24(d->rec + ACD_HELP_SCREEN);
    custom_list* list = screen_custom_list();
    if (list && trigger_for_field(list, CF_ON_HELP, d->op)) {
        // The customised look-up: the field is entered again with the value it returned.
        char buffer[1025];
        int n = field_value_text(d, buffer, int(sizeof buffer) - 1);
        buffer[n < 0 ? 0 : n] = 0;
        run_field_trigger(list, CF_ON_HELP, d->op, buffer, int(sizeof buffer) - 1);
        check_store_value(d, buffer, int(std::strlen(buffer)), 1, STYLE_FREE);
        result = -1;
    } else if (help_screen) {
        run_procedure(help_screen, RUN_CALLERS_LOCALS, 0, 0, 0, 0, nullptr);
    } else if (cur_prog && cur_prog->help_file[0]) {
        scr_help(cur_prog->help_file, cur_prog->help_number);
    } else {
        scr_help("talvex", 0);
    }
    if (cur_frame) cur_frame->mode_list = aside;
    (void)proc;
    return result;
}
