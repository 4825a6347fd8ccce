// The screen loops: a PROCEDURE's statements, one mode of a SCREEN, and any chain of the
// current screen, each stopping at the fields and the CONFIRM for the user.
#include <iterator>
#include <map>
#include <vector>

#include "engine/builtins.h"
#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "foundation/catalogue.h"
#include "foundation/op_image.h"
#include "foundation/iserrno.h"
#include "records/obj_info.h"
#include "records/select.h"
#include "screen/msg.h"

int escape_flag = 0;
int last_escape = 0;
int abort_flag = 0;
int reentry_state = 0;
int pending_move_code = 0;
int pending_fkey = 0;

namespace {


// The run state of each running screen, by frame: the state the display routines share
// (hung on the frame), the state flags and, beside them, what no frame holds.
struct loop_state {
    scr_state shared;
    uint32_t flags = 0;
};
std::map<const proc_frame*, loop_state> states;
loop_state no_frame;

// The states of dead frames are dropped in place, so that the states still hung on frames stay
// where they are.
size_t states_limit = 64;
void forget_dead_frames() { drop_dead_frames(states, states_limit, cur_frame); }

loop_state& state() {
    if (!cur_frame) return no_frame;
    auto it = states.find(cur_frame);
    if (it != states.end()) {
        // A frame without its state hung on it is a new frame at the address of a dead one:
        // it starts afresh.
        if (cur_frame->work != &it->second.shared) {
            it->second = loop_state{};
            if (!cur_frame->work) cur_frame->work = &it->second.shared;
        }
        return it->second;
    }
    forget_dead_frames();
    loop_state& st = states[cur_frame];
    if (!cur_frame->work) cur_frame->work = &st.shared;
    return st;
}

bool enters_fields(int flags) { return flags & 0x0006; }
int style_of(int flags) {
    if ((flags & 0x0006) == 0x0002) return STYLE_SEQUENTIAL;
    if ((flags & 0x0006) == 0x0006) return STYLE_SEQ_CORRECT;
    return STYLE_FREE;
}

// Whether a field that the user can enter (not SUPPRESS, READ-ONLY or never entered, its WHEN
// true) comes from op on before the chain's first CONFIRM.
bool enterable_before_confirm(uint32_t op) {
    while (op && opcode_at(op) != OP_CONFIRM) {
        if (!is_field_op(op)) {
            op = get_be24(table_at(op) + OPR_NEXT);
            continue;
        }
        acc_desc d;
        get_acc(op, &d, 0);
        uint32_t when = get_be24(d.rec + ACD_WHEN);
        bool shut = (d.flags & ACCF_SUPPRESS) == ACCF_SUPPRESS || (d.flags & ACCF_READ_ONLY) == ACCF_READ_ONLY ||
                    (d.flags & ACCF_FROM_DISPLAY);
        if (!shut && (!when || cond_operand(when))) return true;
        op = after_field(op);
    }
    return false;
}

}  // namespace

uint32_t& scr_flags() { return state().flags; }

uint32_t current_mode_desc() {
    if (!cur_frame || !cur_frame->cur_mode) return 0;
    return static_cast<mode_node*>(cur_frame->cur_mode)->desc;
}

uint32_t& scr_last_field() { return state().shared.last_field; }

int current_mode_flags() {
    if (!cur_frame || !cur_frame->cur_mode) return 0;
    return static_cast<mode_node*>(cur_frame->cur_mode)->flags;
}

void reset_screen_state() {
    proc_frame* f = cur_frame;
    if (!f) return;
    // A new screen starts with a state of its own.
    forget_dead_frames();
    states[f] = loop_state{};
    f->work = &states[f].shared;
}

int run_accepts(uint32_t proc, uint32_t chain, int flags) {
    if (chain && chain == get_be24(table_at(proc) + PROC_BEFORE)) show_prompts(proc, chain);
    uint32_t at_op = chain;
    bool flags_taken = false;
    for (;;) {
        int r = run_ops(at_op);
        tmp_reset();
        if (r <= 0) return r;
        uint32_t op = uint32_t(r);
        if (!is_field_op(op) || op < chain) return r;
        if (flags == 0 && !flags_taken) {
            flags = current_mode_flags();
            flags_taken = true;
        }
        if (!enters_fields(flags)) {
            acc_desc d;
            get_acc(op, &d, 1);
            display_field(&d, 1, 0, SHOW_VALUE, 0);
            at_op = after_field(op);
            if (!at_op) return 0;
            continue;
        }
        int e = entry_loop(proc, op, (flags & 0x0002) ? STYLE_SEQUENTIAL : STYLE_FREE, nullptr, 0, 0);
        if (e <= 0) return e;
        at_op = uint32_t(e);
        // The entry loop stopped at an operation it does not run: carry on from it.
        if (!is_field_op(at_op) && opcode_at(at_op) != OP_CONFIRM) {
            int k = opcode_at(at_op);
            if (k == OP_BREAK || k == OP_CONTINUE || k == OP_EXIT || k == OP_OPTION || k == OP_BACK_TO_DETAIL ||
                k == OP_CONTINUE_ENTRY)
                return e;
        } else if (opcode_at(at_op) == OP_CONFIRM) {
            return e;
        }
    }
}

int run_screen(uint32_t proc) {
    scr_flags() |= SCRF_CHAIN;
    scr_flags() &= ~(SCRF_FINISH | SCRF_OK);
    uint32_t chain = get_be24(table_at(proc) + PROC_DETAIL);
    bool prompts_shown = false, not_confirmed = false;
    int result = 0;
    uint32_t op = chain;
    int r = op ? run_ops(op) : 0;
    tmp_reset();
    for (;;) {
        if (r < 0) { result = -1; break; }
        if (r == 0) {
            if (abort_flag) {
                abort_flag = 0;
                result = -1;
                break;
            }
            if (!not_confirmed) escape_flag = 0;
            last_escape = escape_flag;
            result = 0;
            break;
        }
        op = uint32_t(r);
        int code = opcode_at(op);
        if (is_field_op(op)) {
            if (!prompts_shown) show_prompts(proc, chain), prompts_shown = true;
            pending_move_code = 0;
            int e = entry_loop(proc, op, STYLE_SEQUENTIAL, nullptr, 0, 0);
            pending_move_code = 0;
            if (e < 0) { result = -1; break; }
            r = e;
            if (e > 0 && !is_field_op(uint32_t(e)) && opcode_at(uint32_t(e)) != OP_CONFIRM) {
                r = run_ops(uint32_t(e));
                tmp_reset();
            }
            continue;
        }
        if (code == OP_CONFIRM) {
            int back = 0;
            int c = confirm_block(get_be24(table_at(op) + OPR_A), proc, 2, 0, 0, &back);
            if (c == -1) { result = -1; break; }
            if (c == -2) {
                not_confirmed = true;
                last_escape = escape_flag;
                result = 0;
                break;
            }
            if (c > 0) { r = c; continue; }
            r = get_be24(table_at(op) + OPR_NEXT) ? run_ops(get_be24(table_at(op) + OPR_NEXT)) : 0;
            tmp_reset();
            continue;
        }
        result = code;
        break;
    }
    scr_flags() &= ~SCRF_CHAIN;
    return result;
}

namespace {

// Before a mode's entry: a mode that needs a current record refuses without one, a correct or a
// remove locks the record and shows it again, the fields are cleared or given their defaults.
// The entry style (STYLE_*), or -1 when the mode is refused.
int mode_prepare(uint32_t proc, int mode_flags) {
    const unsigned char* p = table_at(proc);
    uint32_t primary = get_be24(p + PROC_PRIMARY);
    bool form = get_be16(p + PROC_FLAGS_C) & PROCC_FORM_ENTRY;
    if (mode_flags & 0x0401) {
        bool absent = false;
        select_ctx* sel = static_cast<select_ctx*>(cur_frame->query);
        if (sel) {
            absent = sel_row_state(sel) != 0;
        } else if (primary) {
            obj_info* info = obj_state(table_at(primary));
            absent = info && (info->state & 0x1C000);
        }
        if (absent) {
            msg_printf("%s", msg_text(10055));
            return -1;
        }
    }
    int style = style_of(mode_flags);
    if (style == STYLE_SEQUENTIAL && (mode_flags & 0x4000) && primary) clear_entry_record(primary);
    if (form && style == STYLE_SEQUENTIAL) {
        form_defaults(proc);
        style = STYLE_FREE;
    }
    if (primary && (((mode_flags & 0x4000) && (mode_flags & 0x000C)) || (mode_flags & 0x0400))) {
        // The lock is skipped only for a correct on a database or user that asks for it; this
        // system knows neither setting, so the row is always locked.
        const unsigned char* o = table_at(primary);
        if (sel_reread(const_cast<unsigned char*>(o), static_cast<select_ctx*>(cur_frame->query), 1, 1) < 0) {
            msg_printf("%s (errno=%d)", msg_text(10056), iserrno);
            return -1;
        }
        display_from(proc, get_be24(p + PROC_DETAIL));
    }
    if (primary) {
        obj_info* info = obj_state(table_at(primary));
        if (info) info->state &= ~0x1F00u;
    }
    if (style != STYLE_FREE || (form && (mode_flags & 0x0002))) {
        // A form shows every field with the default it was just given; other screens blank them.
        if (form) display_from(proc, get_be24(p + PROC_DETAIL));
        else refresh_fields(proc, 1);
    }
    return style;
}

// The start of a mode's entry: the screen's detail chain run up to its first field, or to the
// field asked for. The operation entry goes on at (0 at the chain's end), or -1 when the mode
// was left (and abandoned).
int mode_start(uint32_t proc, int mode_flags, int style, uint32_t start_field, int& backwards, int& jump) {
    const unsigned char* p = table_at(proc);
    scr_flags() &= ~(SCRF_FINISH | SCRF_OK | SCRF_JUMP);
    scr_last_field() = 0;
    uint32_t chain = get_be24(p + PROC_DETAIL);
    int r = chain ? run_ops(chain) : 0;
    tmp_reset();
    if (r < 0) {
        mode_abandon(proc, 0, mode_flags, 1, 0);
        return -1;
    }
    if (start_field && style == STYLE_FREE && r > 0) {
        for (uint32_t o = uint32_t(r); o; o = get_be24(table_at(o) + OPR_NEXT))
            if (is_field_op(o) && get_be24(table_at(o) + OPR_A) == start_field) {
                r = int(o);
                scr_flags() |= SCRF_JUMP;
                backwards = 1;
                jump = 1;
                break;
            }
    }
    if ((mode_flags & 0x0006) && (scr_flags() & SCRF_BUTTONS)) confirm_buttons(0);
    // A POSITION-ON-OK screen starts a correction on its OK button when a field could be
    // entered before its CONFIRM: OK goes to the CONFIRM, a field chosen there is where entry
    // starts, escape leaves the mode.
    if ((mode_flags & 0x0004) && (get_be16(p + PROC_FLAGS_C) & PROCC_POSITION_ON_OK) && get_be24(p + PROC_CONFIRM) &&
        !start_field && r > 0 && is_field_op(uint32_t(r)) && (scr_flags() & SCRF_BUTTONS) &&
        enterable_before_confirm(uint32_t(r))) {
        int back = 0;
        int w = confirm_wait(1, &back);
        if (w < 0) {
            mode_abandon(proc, 0, mode_flags, 1, 0);
            return -1;
        }
        if (w == 0) {
            scr_flags() |= SCRF_OK;
            r = int(get_be24(p + PROC_CONFIRM));
        } else {
            r = w;
            backwards = back;
            jump = (scr_flags() & SCRF_JUMP) ? 1 : 0;
        }
    }
    return r;
}

}  // namespace

int run_screen_mode(uint32_t proc, int mode_flags, uint32_t start_field) {
    const unsigned char* p = table_at(proc);
    uint32_t primary = get_be24(p + PROC_PRIMARY);
    bool form = get_be16(p + PROC_FLAGS_C) & PROCC_FORM_ENTRY;
    bool review = get_be16(p + PROC_FLAGS_B) & PROCB_REVIEW;
    int style = mode_prepare(proc, mode_flags);
    if (style < 0) return -1;
    int backwards = 0, jump = 0;
    int r = mode_start(proc, mode_flags, style, start_field, backwards, jump);
    if (r < 0) return -1;
    bool reached = false, not_confirmed = false;
    int16_t changed = 0;
    for (;;) {
        if (r < 0) {
            mode_abandon(proc, 0, mode_flags, 1, changed);
            return -1;
        }
        if (r == 0) {
            // The end of the chain: an abort passed on, a pending move, or the form check may
            // send entry back to a field.
            if (abort_flag) {
                abort_flag = 0;
                uint32_t to = mode_abandon(proc, 0, mode_flags, 1, changed);
                if (!to) return -1;
                r = int(to);
                continue;
            }
            if (!get_be24(p + PROC_CONFIRM) && (mode_flags & 0x0006)) {
                int back = 0;
                uint32_t to = pending_move(&back);
                if (to) {
                    scr_flags() &= ~(SCRF_FINISH | SCRF_OK);
                    backwards = 1;
                    r = int(to);
                    continue;
                }
                if (form) {
                    to = form_check(proc);
                    if (to) {
                        if (is_field_op(to)) reentry_state = 1;
                        r = int(to);
                        continue;
                    }
                }
            }
            break;
        }
        uint32_t op = uint32_t(r);
        int code = opcode_at(op);
        if (code == OP_BREAK || code == OP_CONTINUE || code == OP_EXIT || code == OP_CONTINUE_ENTRY) {
            if (code == OP_CONTINUE && review && cur_frame->mode_list) review_refresh(proc, mode_flags);
            release_record(proc, mode_flags, 0);
            return code;
        }
        if (is_field_op(op)) {
            reached = true;
            if (!enters_fields(mode_flags)) {
                uint32_t confirm = get_be24(p + PROC_CONFIRM);
                r = int(confirm);
                continue;
            }
            int e = entry_loop(proc, op, style, &changed, backwards, jump);
            backwards = jump = 0;
            if (e == -1) {
                if (primary && (mode_flags & 0x4002) == 0x4002 && changed && !confirm_cancel() && scr_last_field()) {
                    r = int(scr_last_field());
                    continue;
                }
                uint32_t to = mode_abandon(proc, 0, mode_flags, 1, changed);
                (void)to;
                return -1;
            }
            r = e;
            if (e > 0 && !is_field_op(uint32_t(e)) && opcode_at(uint32_t(e)) != OP_CONFIRM &&
                opcode_at(uint32_t(e)) != OP_BREAK && opcode_at(uint32_t(e)) != OP_CONTINUE &&
                opcode_at(uint32_t(e)) != OP_EXIT && opcode_at(uint32_t(e)) != OP_CONTINUE_ENTRY &&
                opcode_at(uint32_t(e)) != OP_OPTION) {
                r = run_ops(uint32_t(e));
                tmp_reset();
            }
            continue;
        }
        if (code == OP_OPTION) {
            uint32_t next = get_be24(table_at(op) + OPR_NEXT);
            r = next ? run_ops(next) : 0;
            tmp_reset();
            continue;
        }
        if (code == OP_CONFIRM) {
            reached = true;
            int back = 0;
            int c = confirm_block(get_be24(table_at(op) + OPR_A), proc, mode_flags, 0, 0, &back);
            if (c == -1) {
                mode_abandon(proc, 0, mode_flags, 0, changed);
                return -1;
            }
            if (c == -2) {
                not_confirmed = true;
                break;
            }
            if (c > 0) {
                r = c;
                backwards = 1;
                continue;
            }
            uint32_t next = get_be24(table_at(op) + OPR_NEXT);
            r = next ? run_ops(next) : 0;
            tmp_reset();
            if (r == 0) {
                // The CONFIRM block wrote the record; the chain ends here.
                if (review) review_refresh(proc, mode_flags);
                if (!not_confirmed) escape_flag = 0;
                last_escape = escape_flag;
                return 0;
            }
            continue;
        }
        r = run_ops(op);
        tmp_reset();
        if (r < 0) {
            mode_abandon(proc, 0, mode_flags, 1, changed);
            return -1;
        }
    }
    if (!not_confirmed && !get_be24(p + PROC_CONFIRM)) {
        // Written: the customisation hears that the mode was confirmed.
        if (save_screen_record(proc, mode_flags)) run_mode_trigger(CF_CONFIRMED);
    }
    if (review) review_refresh(proc, mode_flags);
    if (!not_confirmed) escape_flag = 0;
    last_escape = escape_flag;
    return reached ? 0 : -1;
}

void re_enter(int mode) {
    reentry_state = mode == 1 ? -1 : mode == 2 ? -2 : 1;
    scr_flags() &= ~SCRF_FINISH;
    pending_move_code = 0;
}
