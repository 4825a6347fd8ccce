// FORM-ENTRY screens and the review refresh. A form fills every field with its default before
// entry, greys the controls whose WHEN is false while the user moves among the fields, and
// checks every field once more before the record is confirmed or written. A REVIEW screen
// brings its rows up to date from the change marks of its primary object after a mode.
#include <cstring>

#include "engine/builtins.h"
#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/review_rows.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "foundation/user.h"
#include "records/obj_info.h"
#include "records/select.h"
#include "screen/screen.h"

namespace {


// READ-ONLY fields and fields that are never entered (shown from a DISPLAY).
constexpr uint32_t NOT_ENTERED = 0x4080;
// The disabled flag of a control.
constexpr uint32_t CONTROL_DISABLED = OA_DISABLED;

// Bits of the primary object's state word that the review refresh reads.
constexpr uint32_t ROWS_CHANGED = 0x02000000;  // the row set changed under the SELECT
constexpr uint32_t REDISPLAY_BOTH = OST_DIR_BOTH;
constexpr uint32_t STATE_RESYNC = 0x00400000;  // with a negative state word: redisplay all
constexpr uint32_t ROW_REWRITTEN = OST_DIR_REWRITE;
constexpr uint32_t ROW_ADDED = OST_DIR_INSERT;
constexpr uint32_t ROW_REMOVED = OST_DIR_DELETE;

// Gathers the reasons to redisplay every review row; cleared at the end of each refresh.
int redisplay_all = 0;

bool is_other_button(const acc_desc& d) {
    return d.radio_group && d.op != get_be24(d.radio_group + RAD_FIRST);
}

bool when_true(const acc_desc& d) {
    uint32_t when = get_be24(d.rec + ACD_WHEN);
    return !when || cond_operand(when);
}

// Sets or clears the disabled flag of a control, only when it changes.
void enable_control(scr_object* o, bool enabled) {
    bool disabled = (o->flags & CONTROL_DISABLED) != 0;
    if (disabled == !enabled) return;
    sobj_modify_c(o, enabled ? 2 : 0, CONTROL_DISABLED, -1, -1, 0, 0, nullptr);
}

}  // namespace

void form_defaults(uint32_t proc) {
    for (uint32_t op = detail_of(proc); op;) {
        if (!is_field_op(op)) {
            op = next_of(op);
            continue;
        }
        acc_desc d;
        get_acc(op, &d, 0);
        uint32_t next = after_field(op);
        if (!(d.flags & NOT_ENTERED) && !is_other_button(d) && when_true(d)) {
            if (get_be24(d.rec + ACD_BEFORE)) run_accepts(proc, get_be24(d.rec + ACD_BEFORE), 0);
            static char text[1025];
            int n = default_text(&d, text, 1024);
            if (d.rec[ACD_FILL] >= 32) n = fill_justify(&d, text, n);
            n = default_trigger(&d, text, n, 1024);
            check_store_value(&d, text, n, 1, STYLE_FREE);
        }
        op = next;
    }
}

uint32_t form_check(uint32_t proc) {
    uint32_t chain = detail_of(proc);
    int r = chain ? run_ops(chain) : 0;
    tmp_reset();
    for (;;) {
        if (r <= 0) return 0;
        uint32_t op = uint32_t(r);
        int code = opcode_at(op);
        if (code == OP_CONFIRM) return 0;
        if (code == OP_OPTION) {
            r = next_of(op) ? run_ops(next_of(op)) : 0;
            tmp_reset();
            continue;
        }
        if (!is_field_op(op)) return op;
        acc_desc d;
        get_acc(op, &d, 1);
        uint32_t next = after_field(op);
        if (!is_other_button(d)) {
            if (!(d.flags & NOT_ENTERED) && when_true(d)) {
                static char text[1025];
                int n = field_value_text(&d, text, 1024);
                if (check_store_value(&d, text, n, 0, STYLE_FREE) != 1) {
                    display_field(&d, 0, 0, SHOW_VALUE, 0);
                    return op;
                }
                display_field(&d, 0, 0, SHOW_VALUE, 0);
                uint32_t checks = get_be24(d.rec + ACD_VALIDATIONS);
                if (checks) {
                    int v = run_ops(checks);
                    tmp_reset();
                    if (v > 0) return uint32_t(v);
                }
                if (run_field_trigger(screen_custom_list(), CF_AFTER_ACCEPT, op, nullptr, 0) < 0) return op;
            } else {
                display_field(&d, 0, 0, SHOW_VALUE, 0);
            }
        }
        r = next ? run_ops(next) : 0;
        tmp_reset();
    }
}

void form_enable(uint32_t proc) {
    scr_window* w = cur_window();
    if (!proc || !w) return;
    uint32_t group = 0;
    bool group_enabled = true;
    for (uint32_t op = detail_of(proc); op && opcode_at(op) != OP_CONFIRM;) {
        if (is_field_op(op)) {
            acc_desc d;
            get_acc(op, &d, 0);
            uint32_t next = after_field(op);
            bool candidate = !(d.flags & 0x2000) && !(d.flags & NOT_ENTERED) && get_be24(d.rec + ACD_WHEN) &&
                             (d.flags & ACCF_SHOW_VALUE);
            scr_object* o = candidate ? sobj_find(w, 0, d.record, -1, -1) : nullptr;
            if (o) {
                bool enabled;
                uint32_t g = d.radio_group ? uint32_t(d.radio_group - op_table_base) : 0;
                if (g && g == group && is_other_button(d)) {
                    enabled = group_enabled;
                } else {
                    enabled = when_true(d);
                    group = g;
                    group_enabled = enabled;
                }
                enable_control(o, enabled);
            }
            op = next;
            continue;
        }
        if (opcode_at(op) == OP_OPTION) {
            uint32_t option = get_be24(table_at(op) + OPR_A);
            const unsigned char* rec = table_at(option);
            uint32_t when = get_be24(rec + OPT_WHEN);
            const custom_entry* e = custom_for_option(screen_custom_list(), option);
            if (when && get_be16(rec + OPT_SECURITY) <= security_level && !(e && (e->flags & CF_SUPPRESS))) {
                scr_object* o = sobj_find(w, SK_BUTTON, option, -1, -1);
                if (o) enable_control(o, cond_operand(when) != 0);
            }
        }
        op = next_of(op);
    }
}

void review_refresh(uint32_t proc, int mode_flags) {
    const unsigned char* p = table_at(proc);
    uint32_t primary = get_be24(p + PROC_PRIMARY);
    select_ctx* sel = screen_sel();
    uint32_t state = 0;
    if (!primary) {
        if (!sel || !redisplay_all) return;
    } else if (obj_info* info = obj_state(table_at(primary))) {
        state = info->state;
        if (state & ROWS_CHANGED) {
            redisplay_all = 1;
            scroll_restart(const_cast<unsigned char*>(table_at(primary)), sel);
        }
        if ((state & REDISPLAY_BOTH) == REDISPLAY_BOTH || ((state & STATE_RESYNC) && int32_t(state) < 0))
            redisplay_all = 1;
    }
    uint32_t chain = detail_of(proc);
    int m = mode_flags;
    review_geometry g = review_of(proc);
    scr_state* rs = frame_state();
    if (redisplay_all || (state & REDISPLAY_BOTH)) {
        if ((m & 0x0006) == 0x0002) {
            display_from(proc, chain);
        } else if (redisplay_all && sel) {
            reseek_select(sel, 0, 1, 0);
            page_forward(proc, 1, 0);
        }
    } else if ((state & ROW_REMOVED) && !(m & 0x0004)) {
        // The removed row leaves the rows (without a SELECT to fill them, the row is redrawn).
        if (sel) review_row_removed(proc);
        else display_from(proc, chain);
    } else if ((state & ROW_REWRITTEN) && !(m & 0x0006)) {
        // A row corrected in place already shows its new values.
        unmark_current_row(proc);
        review_scroll_down(proc, 0);
        rs->review_row = int16_t(g.rows - 1);
        display_from(proc, chain);
    } else if (state & ROW_ADDED) {
        review_scroll_down(proc, 1);
        if (review_next_row(proc)) {
            display_from(proc, chain);
        } else if (review_prev_row(proc)) {
            rs->review_row = rs->review_row <= 1 ? 0 : int16_t(rs->review_row - 1);
            display_from(proc, chain);
        }
    } else if ((m & 0x4006) == 0x4002) {
        clear_review_rows(proc, 0, rs->review_row);
    }
    bool current;
    if (sel) {
        current = sel_row_state(sel) == 0;
    } else {
        obj_info* info = primary ? obj_state(table_at(primary)) : nullptr;
        current = info && !(info->state & 0x1C000);
    }
    if (current) mark_current_row(proc);
    else unmark_current_row(proc);
    redisplay_all = 0;
}

void review_redisplay_all() { redisplay_all = 1; }
