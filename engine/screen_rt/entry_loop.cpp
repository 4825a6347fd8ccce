// The field entry loop: from field to field through a screen's chain, each entered, passed
// over or filled from its default, the ending key turned into the next field.
#include <cstdlib>
#include <cstring>

#include "engine/builtins.h"
#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "foundation/catalogue.h"
#include "foundation/op_image.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/screen.h"

namespace {

// Drives entry along a chain of screen operations until it meets one that is not a field, which
// entry_loop returns; it returns 0 when nothing is left to go on at and -1 when entry is left.
// Each pass decodes the field at w.op, settles a pending move, passes over or default-fills the
// field where that applies, and otherwise calls accept_field and gives the outcome to after_key,
// which sets the next w.op. Moves travel between passes in pending_move_code, clicked_id and the
// pointer position, while reentry_state and the SCRF_ flags decide how the next field is treated.
uint32_t next_of(uint32_t op) { return get_be24(table_at(op) + OPR_NEXT); }
bool form_entry(uint32_t proc) { return proc && (get_be16(table_at(proc) + PROC_FLAGS_C) & PROCC_FORM_ENTRY); }
uint32_t detail_chain() { return cur_frame ? get_be24(table_at(cur_frame->procedure) + PROC_DETAIL) : 0; }

// The handler chain of the field's ON list for a key, or 0.
uint32_t on_handler(const acc_desc* d, int key) {
    // The first entry for a key wins. The stored key is sign-extended from 16 bits, so key must be
    // passed as a negative number: 0xFFF8 in the record matches -8, not 65528.
    for (uint32_t n = get_be24(d->rec + ACD_KEYS); n; n = get_be24(table_at(n) + AKN_NEXT))
        if (int16_t(get_be16(table_at(n) + AKN_KEY)) == key) return get_be24(table_at(n) + AKN_BLOCK);
    return 0;
}

// Continues the chain after a field with run_ops; the operation it stopped at, or 0.
uint32_t run_after(uint32_t op) {
    uint32_t next = after_field(op);
    if (!next) return 0;
    int r = run_ops(next);
    tmp_reset();
    // A negative result becomes 0, so callers see it and the end of the chain alike, and
    // entry_loop then ends with 0.
    return r < 0 ? 0 : uint32_t(r);
}

// Runs a block with run_accepts: its stop, or 0 at its end; -1 stays -1.

}  // namespace

int is_field_op(uint32_t op) {
    int code = table_at(op)[OPR_OPCODE];
    return code == OP_ACCEPT || code == OP_CHECK_BOX || code == OP_RADIO_BUTTON;
}

uint32_t after_field(uint32_t op) {
    // OPR_B names the last operation of the block behind the field, so the one following it is
    // where the chain resumes; 0 means the field has no such block.
    uint32_t last = get_be24(table_at(op) + OPR_B);
    return last ? next_of(last) : next_of(op);
}

uint32_t previous_field(const acc_desc* d) { return get_be24(d->rec + ACD_PREV); }

int has_on_key(const acc_desc* d, int key) { return on_handler(d, key) != 0; }

void clear_button_marks() {
    scr_flags() &= ~(SCRF_OK | SCRF_OPTION);
    scr_window* w = cur_frame ? cur_frame->window : nullptr;
    if (!w) return;
    // Only enabled buttons that can be chosen lose their mark; disabled and display-only ones stay
    // as they are.
    for (scr_object* o = w->newest; o; o = o->older)
        if (o->kind == SK_BUTTON && (o->flags & SO_CHOSEN) && !(o->flags & (SO_DISABLED | SO_DISPLAY_ONLY)))
            sobj_modify_c(o, 2, SO_CHOSEN, -1, -1, 0, 0, nullptr);
}

uint32_t run_option_key(int key, int use_entry_mode, int* performed) {
    *performed = 0;
    // In Entry mode, the option runs under the operations table's mode "entry" in place of the
    // screen's modes; they are put back afterwards.
    mode_node entry;
    // Saved before the replacement because entry is a local variable: the frame must not point at
    // it once this function has returned.
    void* saved_list = cur_frame ? cur_frame->mode_list : nullptr;
    void* saved_mode = cur_frame ? cur_frame->cur_mode : nullptr;
    if (use_entry_mode && cur_frame) {
        for (uint32_t m = get_be24(table_at(OPH_MODES)); m && !entry.desc; m = get_be24(table_at(m) + MODE_NEXT))
            if (std::strcmp(reinterpret_cast<const char*>(table_at(get_be24(table_at(m) + MODE_NAME))), "entry") == 0) entry.desc = m;
        // Without a mode named "entry" in the table, the option still runs with the entry and
        // process flags.
        entry.flags = entry.desc ? get_be16(table_at(entry.desc) + MODE_ACTION) : uint16_t(MF_ENTRY | MF_PROCESS);
        entry.name = "entry";
        cur_frame->mode_list = cur_frame->cur_mode = &entry;
    }
    // Key 0 stands for a click, so the option is looked up at the pointer position instead of by
    // key.
    uint32_t option = key ? find_option_key(key) : item_at_pointer(detail_chain(), 0, OP_OPTION);
    int r = 0;
    if (option) {
        scr_flags() |= SCRF_OPTION;
        uint32_t body = get_be24(table_at(get_be24(table_at(option) + OPR_A)) + OPT_DETAIL);
        // r is the operation at which the body stopped, or 0 when it ran to its end or there is no
        // body. In both cases performed is set, which lets the caller tell an option that ran from
        // a click that hit none.
        r = body ? run_accepts(cur_frame->procedure, body, 0) : 0;
        clear_button_marks();
        *performed = 1;
    }
    if (use_entry_mode && cur_frame) {
        cur_frame->mode_list = saved_list;
        cur_frame->cur_mode = saved_mode;
    }
    return uint32_t(r);
}

namespace {

// End or Page Down: free entry goes on at the CONFIRM; sequential entry finishes with the
// defaults of the fields after this one (the field itself is where it goes on).
uint32_t finish_entry(uint32_t op, int style) {
    if (scr_flags() & SCRF_BUTTONS) {
        scr_object* b = sobj_find(cur_frame->window, SK_BUTTON, OK_CONFIRM_ID, -1, -1);
        if (b) sobj_modify_c(b, 2, SO_CHOSEN, -1, -1, 0, 0, nullptr);
        scr_flags() |= SCRF_OK;
    }
    // In the sequential styles the operation stays the same. The next pass of entry_loop sees
    // SCRF_FINISH and fills optional fields through finish_with_default until a field needs input.
    if (style != STYLE_FREE) {
        scr_flags() |= SCRF_FINISH;
        return op;
    }
    while (op && table_at(op)[OPR_OPCODE] != OP_CONFIRM) op = next_of(op);
    // The first CONFIRM at or after the given operation, or 0 when the chain has none, which ends
    // the entry loop.
    return op;
}

}  // namespace

// Works out the target of the stored move, starting from the last field entered and not from the
// operation entry has reached since. The move code is cleared when a target is found or the move
// was already deferred; otherwise it stays set and 0 is returned.
uint32_t pending_move(int* backwards) {
    uint32_t last = scr_last_field();
    int move = pending_move_code;
    if (!move || !last) return 0;
    // A first call has marked the move and sent entry back to the field with the handler. This
    // second call drops it, so the same move is not handled twice.
    if (move & MOVE_DEFERRED) {
        pending_move_code = 0;
        return 0;
    }
    acc_desc d;
    get_acc(last, &d, 0);
    bool nested = d.flags & ACCF_IN_GROUP;
    uint32_t chain = detail_chain(), found = 0;
    int performed;
    switch (move) {
        case MOVE_DOWN: case MOVE_UP: case MOVE_LEFT: case MOVE_RIGHT: {
            int key = move == MOVE_DOWN ? -8 : move == MOVE_UP ? -7 : move == MOVE_LEFT ? -10 : -9;
            // A field with an ON handler for the arrow keeps that key: MOVE_DOWN (4) is looked up
            // as -8, becomes 0x8004, and entry returns to the field instead of navigating.
            if (has_on_key(&d, key)) {
                pending_move_code |= MOVE_DEFERRED;
                return last;
            }
            if (nested) break;
            found = move == MOVE_DOWN ? nav_down(last, OP_ACCEPT, chain)
                    : move == MOVE_UP ? nav_up(last, OP_ACCEPT, chain)
                    : move == MOVE_LEFT ? nav_left(last, OP_ACCEPT, chain)
                                        : nav_right(last, OP_ACCEPT, chain);
            break;
        }
        case MOVE_POINTER:
            if (!nested) {
                found = item_at_pointer(chain, 0, OP_ACCEPT);
                if (found) scr_flags() |= SCRF_JUMP;
            }
            break;
        case MOVE_BUTTON:
            if (clicked_id != OK_CONFIRM_ID && clicked_id != CANCEL_CONFIRM_ID) found = run_option_key(0, 0, &performed);
            break;
        case MOVE_PREVIOUS: found = previous_field(&d); break;
        case MOVE_FKEY: found = run_option_key(pending_fkey, 0, &performed); break;
        default: break;
    }
    if (found) {
        pending_move_code = 0;
        if (backwards) *backwards = 1;
    }
    return found;
}

namespace {

// Where entry_loop is and what it carries from field to field.
struct entry_walk {
    uint32_t op;                    // the field operation being entered
    int backwards;                  // entry is moving back over passed fields
    int jump;                       // the pointer moved entry to this field
    bool again = false;             // the field is entered again at the pointer
    bool refresh_needed = true;     // a form's enabled fields must be worked out again
    uint32_t previous_entered = 0;  // the field entered before this one
};

// A pending move at the last field entered: true when it moved entry to w.op.
bool take_pending_move(entry_walk& w, int style, bool sequential, bool form) {
    if (pending_move_code && scr_last_field()) {
        int m = pending_move_code;
        // A field that must be entered again cancels the move, which would otherwise carry entry
        // away from it. Moving up or to the previous field is still let through in sequential
        // entry outside forms.
        if (reentry_state == 1 && !(sequential && !form && (m == MOVE_UP || m == MOVE_PREVIOUS))) {
            pending_move_code = 0;
        } else if (m == MOVE_FINISH || m == MOVE_OK) {
            // A value taken with End, Page Down or the OK button: as those keys finish.
            reentry_state = 0;
            pending_move_code = 0;
            uint32_t to = finish_entry(w.op, style);
            // Sequential styles get w.op back, so the pass goes on with SCRF_FINISH set for this
            // very field. Free entry gets the CONFIRM, and the loop starts again there.
            if (to != w.op) {
                w.op = to;
                return true;
            }
        } else {
            reentry_state = 0;
            int back = 0;
            uint32_t to = pending_move(&back);
            if (to && to != w.op) {
                w.op = to;
                // Each such move counts as backwards, even one downwards, so a suppressed or
                // read-only target is left for its previous field and not run past.
                w.backwards = 1;
                return true;
            }
        }
    }
    return false;
}

// Finishing with defaults: an optional field takes its default. 1 when entry goes on at w.op,
// -1 when it is left, 0 when the field is entered as usual.
int finish_with_default(entry_walk& w, uint32_t proc, acc_desc& d, int style) {
    static char text[1025];
    int n = default_text(&d, text, sizeof text);
    // A fill byte below 32 counts as no fill character; a space (32) or anything higher has the
    // text justified.
    if (d.rec[ACD_FILL] >= 32) n = fill_justify(&d, text, n);
    // The trigger comes after the fill, so it sees the justified text and has the last word before
    // check_store_value takes it.
    n = default_trigger(&d, text, n, int(sizeof text));
    if (check_store_value(&d, text, n, 1, style) == 1) {
        display_field(&d, 0, 0, SHOW_VALUE, 0);
        int r = run_block(proc, get_be24(d.rec + ACD_VALIDATIONS));
        if (r < 0) return -1;
        // The validations sent entry to another operation. The finish flags are dropped so that
        // the target waits for input and is not filled from its default.
        if (r > 0) {
            scr_flags() &= ~(SCRF_FINISH | SCRF_OK);
            w.op = uint32_t(r);
            return 1;
        }
        // A negative answer refuses the default: w.op stays, and reentry_state 1 demands input for
        // the same field on the next pass.
        if (run_field_trigger(screen_custom_list(), CF_AFTER_ACCEPT, w.op, nullptr, 0) < 0) {
            scr_flags() &= ~(SCRF_FINISH | SCRF_OK);
            reentry_state = 1;
            return 1;
        }
        uint32_t next = run_after(w.op);
        // An operation with a lower number means the chain has gone back, where finishing with
        // defaults could fill the same fields over and over. Going from 500 to 300 clears the
        // flags; going from 500 to 700 keeps them.
        if (next && next < w.op) scr_flags() &= ~(SCRF_FINISH | SCRF_OK);
        w.op = next;
        return 1;
    }
    // The default was refused. With an attached block, the chain goes on at the operation right
    // behind the field; without one, the 0 below makes entry_loop ask for input.
    if (get_be24(table_at(w.op) + OPR_B)) {
        display_field(&d, 0, 0, SHOW_VALUE, 0);
        int r = run_ops(next_of(w.op));
        tmp_reset();
        w.op = r < 0 ? 0 : uint32_t(r);
        return 1;
    }
    return 0;
}

// The help key of a field (or a click on the field itself): true when its customised help or
// its help screen answered it.
bool field_help(uint32_t proc, uint32_t op, acc_desc& d, int& result, int style, bool custom_help, int16_t* changed) {
    // A click on the field itself asks for its help.
    if (result == -23) {
        int lines = get_be16(table_at(proc) + PROC_REVIEW_LINES);
        // In a review, the field's row moves down by review_row times the lines of one row, a line
        // count of 0 counting as 1. Row 5 with review_row 2 and 3 lines gives 5 - 1 + 6 = 10,
        // counted from 0 like the mouse row.
        int row = int(d.row) - 1 + frame_state()->review_row * (lines ? lines : 1);
        if (uint32_t(mouse_obj_id) == d.record ||
            (mouse_row == row && mouse_col >= int(d.col) - 1 && mouse_col < int(d.col) - 1 + d.width))
            result = -5;
    }
    if (result == -5 && custom_help) {
        // The customised help: a value its program hands back is entered in the field.
        // It is given the field's value (a key that ends the input leaves no typed text).
        static char value[1025];
        int n = field_value_text(&d, value, 1024);
        int width = d.width > 1024 ? 1024 : d.width;
        if (n < 0) n = 0;
        // Pads the value with spaces to the field's width, so 4 characters in a field of width 10
        // get 6 spaces. A text longer than the width is passed on uncut.
        if (n < width) std::memset(value + n, ' ', size_t(width - n));
        value[n > width ? n : width] = 0;
        run_field_trigger(screen_custom_list(), CF_ON_HELP, op, value, n > width ? n : width);
        if (d.custom && d.custom->returned && *d.custom->returned &&
            check_store_value(&d, value, int(strnlen(value, 1024)), 1, style) == 1)
            reentry_state = -1;
        if (changed) *changed = 1;
        // True makes entry_loop start its next pass with w.op unchanged, so the field is entered
        // again after its help.
        return true;
    }
    if (result == -5 && get_be24(d.rec + ACD_HELP_SCREEN)) {
        static char before[1025], after[1025];
        int was = field_value_text(&d, before, sizeof before - 1);
        run_procedure(get_be24(d.rec + ACD_HELP_SCREEN), RUN_CALLERS_LOCALS, 0, 0, 0, 0, nullptr);
        if (changed) *changed = 1;
        // A record chosen there: the field shows its new value, which an empty entry keeps.
        int now = field_value_text(&d, after, sizeof after - 1);
        if (now != was || std::memcmp(before, after, size_t(now > 0 ? now : 0)) != 0) reentry_state = -1;
        return true;
    }
    return false;
}

// What the key that ended a field's entry does: entry goes on at w.op; -1 when it is left.
int after_key(entry_walk& w, uint32_t proc, acc_desc& d, int result, uint32_t handler, int style, bool nested,
              int16_t* changed) {
    switch (result) {
        case 0: case 1: {
            // The value just taken may change which fields of a form are enabled, so form_enable
            // runs again before the next input.
            w.refresh_needed = true;
            if (changed && !((d.flags & ACCF_SUPPRESS) == ACCF_SUPPRESS || (d.flags & ACCF_READ_ONLY) == ACCF_READ_ONLY))
                *changed = 1;
            // The move that ended this field is put aside while the validation block runs, because
            // a field entered inside that block would otherwise take it as its own. If the block
            // redirects entry, the move comes back only when no field has to be entered again.
            int keep_move = pending_move_code;
            uint32_t keep_click = clicked_id;
            pending_move_code = 0;
            int r = run_block(proc, get_be24(d.rec + ACD_VALIDATIONS));
            if (r < 0) return -1;
            if (r > 0) {
                if (reentry_state <= 0) pointer_row = pointer_col = 0, pending_move_code = keep_move, clicked_id = keep_click;
                w.op = uint32_t(r);
                break;
            }
            pending_move_code = keep_move;
            clicked_id = keep_click;
            // The field's validation trigger may send entry back into the field.
            if (run_field_trigger(screen_custom_list(), CF_AFTER_ACCEPT, w.op, nullptr, 0) < 0) {
                pointer_row = pointer_col = 0;
                // With reentry_state at 1, take_pending_move discards the restored move on the
                // next pass, except for up or previous in sequential entry outside forms.
                reentry_state = 1;
                break;
            }
            // Entry advances even while a move is pending. The next pass redirects it through
            // take_pending_move, or, when the next operation is not a field, entry_loop returns
            // with the move still set.
            w.op = run_after(w.op);
            break;
        }
        case 2: {
            // Unlike run_after, this starts directly behind the field and so enters its ON ERROR
            // block instead of skipping it.
            int r = run_ops(next_of(w.op));
            tmp_reset();
            w.op = r < 0 ? 0 : uint32_t(r);
            break;
        }
        case 3: {
            if (changed) *changed = 1;
            int r = run_accepts(proc, handler, 0);
            if (r < 0) return -1;
            // A handler that ran to its end lets the chain go on after the field; a handler that
            // stopped names the operation to go to.
            w.op = r == 0 ? run_after(w.op) : uint32_t(r);
            break;
        }
        case -26:
            if (uint32_t(mouse_obj_id) == CANCEL_CONFIRM_ID) {
                scr_object* b = sobj_find(cur_frame->window, SK_BUTTON, CANCEL_CONFIRM_ID, -1, -1);
                if (b) sobj_modify_c(b, 2, SO_BUTTON_STATE, -1, -1, 0, 0, nullptr);
                // The Cancel button leaves entry in the same way as the escape results -1 and -2,
                // and it also withdraws any demand for re-entry.
                escape_flag = 1;
                reentry_state = 0;
                return -1;
            }
            if (uint32_t(mouse_obj_id) != OK_CONFIRM_ID) {
                int performed;
                clicked_id = uint32_t(mouse_obj_id);
                uint32_t r = run_option_key(0, 0, &performed);
                // The target of an option wins. A click that ran no option goes back to the field
                // entered before this one, while an option that ran without naming a target leaves
                // w.op alone, so this field is entered again.
                if (r) w.op = r;
                else if (!performed && w.previous_entered && w.previous_entered != w.op) w.op = w.previous_entered;
                break;
            }
            [[fallthrough]];
        case -4: case -3:
            w.op = finish_entry(w.op, style);
            break;
        case -25: {
            uint32_t prev = previous_field(&d);
            // At the first field there is no previous one; w.op stays and the field is entered
            // again.
            if (prev) w.op = prev, w.backwards = 1;
            break;
        }
        case -10: case -9: case -8: case -7: {
            // Arrows navigate by screen position only in free entry outside a group. Elsewhere
            // left and up mean the previous field, while right and down leave w.op unchanged and
            // the field is entered again.
            if (style == STYLE_FREE && !nested) {
                uint32_t chain = detail_chain();
                uint32_t to = result == -10 ? nav_left(w.op, OP_ACCEPT, chain)
                              : result == -9 ? nav_right(w.op, OP_ACCEPT, chain)
                              : result == -8 ? nav_down(w.op, OP_ACCEPT, chain)
                                             : nav_up(w.op, OP_ACCEPT, chain);
                w.op = to;
            } else if (result == -10 || result == -7) {
                uint32_t prev = previous_field(&d);
                if (prev) w.op = prev, w.backwards = 1;
            }
            break;
        }
        case -20: case -19: {
            if (result == -19) w.again = true;
            clicked_id = uint32_t(mouse_obj_id);
            pointer_row = mouse_row;
            pointer_col = mouse_col;
            if (style == STYLE_FREE) {
                uint32_t to = item_at_pointer(detail_chain(), w.op, OP_ACCEPT);
                if (to != scr_last_field()) w.jump = 1;
                scr_flags() |= SCRF_JUMP;
                w.op = to;
            } else if (d.radio_group) {
                // In sequential entry, a click may move entry only to another radio button of the
                // same group, recognised by an equal OPR_C; clicks elsewhere keep the field.
                uint32_t to = item_at_pointer(detail_chain(), w.op, OP_ACCEPT);
                if (to != w.op && table_at(to)[OPR_OPCODE] == OP_RADIO_BUTTON &&
                    get_be24(table_at(to) + OPR_C) == get_be24(table_at(w.op) + OPR_C)) {
                    w.jump = 1;
                    w.op = to;
                }
            }
            break;
        }
        case -2: case -1:
            escape_flag = 1;
            return -1;
        default:
            // Negative codes that no case above takes are offered as option keys in their 16-bit
            // form: -30 becomes 65506, which is at least 0x8000. Small positive results fall
            // through without effect.
            if ((result & 0xFFFF) >= 0x8000) {
                int performed;
                uint32_t r = run_option_key(result & 0xFFFF, 0, &performed);
                if (r) w.op = r;
            }
            break;
    }
    return 0;
}

}  // namespace

int entry_loop(uint32_t proc, uint32_t start, int style, int16_t* changed, int backwards, int jump) {
    entry_walk w{start, backwards, jump};
    bool sequential = style != STYLE_FREE, form = form_entry(proc);
    while (w.op) {
        if (!is_field_op(w.op)) return int(w.op);
        acc_desc d;
        get_acc(w.op, &d, 1);
        bool nested = d.flags & ACCF_IN_GROUP;
        // A pending move at the last field entered.
        if (take_pending_move(w, style, sequential, form)) continue;
        // Comparing with the whole mask requires all of its bits, so a partial match does not
        // count.
        bool suppress = (d.flags & ACCF_SUPPRESS) == ACCF_SUPPRESS, read_only = (d.flags & ACCF_READ_ONLY) == ACCF_READ_ONLY;
        // A false WHEN condition or ACCF_FROM_DISPLAY passes the field over in either direction.
        // Suppressed and read-only fields are passed only while moving back or re-entering; going
        // forward they still reach accept_field.
        bool passed = (get_be24(d.rec + ACD_WHEN) && !cond_operand(get_be24(d.rec + ACD_WHEN))) ||
                      (d.flags & ACCF_FROM_DISPLAY) || ((suppress || read_only) && (w.backwards || reentry_state));
        if (passed) {
            if (!w.backwards && reentry_state == 0) {
                display_field(&d, 0, 0, SHOW_VALUE, 0);
                w.op = run_after(w.op);
                continue;
            }
            uint32_t prev = previous_field(&d);
            // Re-entry looks backwards for a field that can take input, and reentry_state stays
            // set during the search. If even the first field is passed over, no field could
            // satisfy it, so entry is left as by escape.
            if (reentry_state != 0) {
                if (prev) { w.op = prev; continue; }
                escape_flag = 1;
                reentry_state = 0;
                return -1;
            }
            // Moving back has run out of fields. The direction is reset and this field is shown
            // and passed forwards; otherwise the loop would stay on it.
            if (prev) w.op = prev;
            else w.backwards = 0;
            if (!prev) {
                display_field(&d, 0, 0, SHOW_VALUE, 0);
                w.op = run_after(w.op);
            }
            continue;
        }
        // BEFORE-ACCEPT block.
        if (get_be24(d.rec + ACD_BEFORE) && pending_move_code != MOVE_BUTTON && pending_move_code != MOVE_FKEY) {
            // The block is not run for a pending button or function key, since the field takes no
            // input on this pass and the key serves as its result further down.
            int r = run_block(proc, get_be24(d.rec + ACD_BEFORE));
            if (r < 0) return -1;
            if (r > 0) {
                scr_flags() &= ~(SCRF_FINISH | SCRF_OK);
                w.op = uint32_t(r);
                continue;
            }
        }
        // Finishing with defaults.
        if ((scr_flags() & SCRF_FINISH) && (d.flags & ACCF_OPTIONAL)) {
            int r = finish_with_default(w, proc, d, style);
            if (r < 0) return -1;
            if (r > 0) continue;
        }
        if (form && w.refresh_needed) {
            form_enable(proc);
            w.refresh_needed = false;
        }
        w.backwards = 0;
        // A field that needs input ends the finishing with defaults; End or Page Down has to be
        // used again to resume it.
        scr_flags() &= ~SCRF_FINISH;
        // Read before scr_last_field is overwritten, because after_key returns to this field when
        // a click hits no option.
        w.previous_entered = scr_last_field();
        scr_last_field() = w.op;
        if (style == STYLE_FREE || reentry_state < 0) {
            if (!(d.attrs & ACCL_DIM)) display_field(&d, 0, 0x0080, SHOW_TYPED, 0);
        } else {
            display_field(&d, 0, 0, SHOW_INPUT, 0);
        }
        // A help trigger of the field answers its help key.
        bool custom_help = trigger_for_field(screen_custom_list(), CF_ON_HELP, w.op) != nullptr;
        // Keys the field handles itself.
        int own_moves = 0;
        // Collects the arrows for which the field has an ON handler, as MOVE_ bits to test against
        // the pending move. A field with a help screen collects none.
        if (!get_be24(d.rec + ACD_HELP_SCREEN)) {
            if (has_on_key(&d, -10)) own_moves |= MOVE_LEFT;
            if (has_on_key(&d, -9)) own_moves |= MOVE_RIGHT;
            if (has_on_key(&d, -8)) own_moves |= MOVE_DOWN;
            if (has_on_key(&d, -7)) own_moves |= MOVE_UP;
        }
        int result;
        if (pending_move_code == MOVE_BUTTON || pending_move_code == MOVE_FKEY) {
            // No input is taken here: the pending button or key goes straight to after_key as if
            // it had ended this field.
            result = pending_move_code == MOVE_BUTTON ? -26 : pending_fkey;
            pending_move_code = 0;
        } else {
            result = accept_field(&d, style, get_be24(table_at(w.op) + OPR_B), w.again, w.jump);
            int m = pending_move_code;
            if ((result == 0 || result == 1) && m &&
                ((m & own_moves) || (sequential && !form && (m == MOVE_UP || m == MOVE_PREVIOUS)))) {
                // The move turns back into a key result so that the ON handler or the sequential
                // step back receives it. With a handler for -8, MOVE_DOWN (4) matches own_moves
                // and result becomes -8.
                result = m == MOVE_DOWN ? -8 : m == MOVE_UP ? -7 : m == MOVE_LEFT ? -10 : m == MOVE_RIGHT ? -9 : -25;
                pending_move_code = 0;
            } else if (key_action_code && (d.check_box || d.radio_group) && result == 1) {
                // The key that ended a check box or radio button becomes a pending move while
                // result stays 1, so the validations run before entry moves on.
                pending_move_code = key_action_code;
                key_action_code = 0;
            }
        }
        w.again = false;
        w.jump = 0;
        // The text handed back by a customised help is still there during the accept_field above.
        // It is released only now, and the pointer is cleared so that it is not freed twice.
        if (d.custom && d.custom->returned) {
            std::free(d.custom->returned);
            d.custom->returned = nullptr;
        }
        // A field that must be entered again.
        if (reentry_state == 1) {
            // Lists the ways out of a field that must be entered again. Other results, including a
            // plain 0, show the message and repeat the field with reentry_state still 1; check
            // boxes, radio buttons and keys with an ON handler get through.
            bool leaves = result > 0 || result == -1 || result == -2 || result == -5 ||
                          (result == -26 && mouse_obj_id == int32_t(CANCEL_CONFIRM_ID)) ||
                          (style != STYLE_FREE && (result == -10 || result == -7 || result == -25)) ||
                          d.check_box || d.radio_group || has_on_key(&d, result);
            if (!leaves) {
                msg_printf("%s", msg_text(10058));
                continue;
            }
        }
        if (style == STYLE_SEQUENTIAL && result < 0) display_field_default(&d);
        else if (result != -19) display_field(&d, 0, 0, SHOW_VALUE, 1);
        // Cleared before the help, blocks and triggers below, since they may set it anew for the
        // next pass.
        reentry_state = 0;
        if (field_help(proc, w.op, d, result, style, custom_help, changed)) continue;
        // An ON handler takes precedence over the key's built-in meaning: result 3 makes after_key
        // run it. Help is tried first, so a handler for -5 runs only when field_help has not
        // answered the key.
        uint32_t handler = result < 0 ? on_handler(&d, result) : 0;
        if (handler) result = 3;
        if (after_key(w, proc, d, result, handler, style, nested, changed) < 0) return -1;
    }
    return 0;
}
