// Confirmation: the CONFIRM block and window, the two confirmation buttons, the write of the
// screen's primary object by mode, and what becomes of the record when a mode is left.
#include <cstdio>
#include <cstring>

#include "engine/exit.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/menu.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/review_rows.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "foundation/catalogue.h"
#include "foundation/error_text.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "screen/print.h"
#include "records/obj_info.h"
#include "records/obj_locks.h"
#include "records/select.h"
#include "records/nav.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "screen/scrctl.h"
#include "screen/state.h"

namespace {

// Gives null for a screen without a primary object, which callers must test. The const is cast
// away because the record routines are handed a writable object.
unsigned char* primary_of(uint32_t proc) {
    uint32_t o = get_be24(table_at(proc) + PROC_PRIMARY);
    return o ? const_cast<unsigned char*>(table_at(o)) : nullptr;
}

// The first field operation of the detail chain, or 0.
uint32_t first_field(uint32_t proc) {
    for (uint32_t o = get_be24(table_at(proc) + PROC_DETAIL); o; o = get_be24(table_at(o) + OPR_NEXT))
        if (is_field_op(o)) return o;
    return 0;
}

// The field operation of the detail chain whose record is the identifier, or 0.
uint32_t field_by_id(uint32_t proc, uint32_t id) {
    for (uint32_t o = get_be24(table_at(proc) + PROC_DETAIL); o; o = get_be24(table_at(o) + OPR_NEXT))
        if (is_field_op(o) && get_be24(table_at(o) + OPR_A) == id) return o;
    return 0;
}

// The customisation's entry of the CONFIRM for the running mode (none outside a mode).
const custom_entry* confirm_custom() {
    mode_node* mode = current_mode();
    // The entry is looked up by the mode's name, so a mode without one has no customisation here
    // either.
    return mode && mode->name ? custom_for_confirm(screen_custom_list(), mode->name) : nullptr;
}

// A customised default answer: Y or N by its first letter, else no default (0).
int custom_answer(const custom_entry* e, int answer) {
    // Without a customised text the statement's own answer stands. With one, "yes" gives Y and
    // "no" gives N, while any other first letter removes the default even if the statement had
    // one.
    if (!e || !e->default_text) return answer;
    char first = e->default_text[0];
    return first == 'y' || first == 'Y' ? 'Y' : first == 'n' || first == 'N' ? 'N' : 0;
}

// Runs a block of the CONFIRM record with run_accepts: its result.

}  // namespace

// Action 0 makes the two buttons or readies existing ones, 1 locks them while a block runs, and -1
// unlocks them. The result is nonzero only when action 1 locked at least one, which tells the
// caller that an unlock is due.
int confirm_buttons(int action) {
    scr_window* w = cur_window();
    if (!w) return 0;
    bool disabled_any = false;
    for (uint32_t id : {OK_CONFIRM_ID, CANCEL_CONFIRM_ID}) {
        scr_object* b = sobj_find(w, SK_BUTTON, id, -1, -1);
        if (action == 0) {
            if (!b) {
                uint32_t proc = cur_frame->procedure;
                // The buttons stand on the window's last row unless the screen names a prompt row,
                // which is turned from a screen row into a window row: prompt row 22 with origin 0
                // in a window at row 2 gives 22 + 0 - 2 - 1 = 19.
                int row = w->height_c - 1;
                if (get_be24(table_at(proc) + PROC_PROMPT_ROW))
                    row = count_operand(get_be24(table_at(proc) + PROC_PROMPT_ROW)) + cur_frame->row_origin - int(w->row) - 1;
                // In a window 80 wide OK starts at column 30 and Cancel at 40, each 8 wide.
                int col = id == OK_CONFIRM_ID ? w->width_c / 2 - 10 : w->width_c / 2;
                b = sobj_create_i(SK_BUTTON, w, id, SO_BUTTON_ALWAYS | SO_BUTTON_ICON | SO_CENTRE, 1, 8, row, col);
                if (b) {
                    b->ctl_word1 = uint16_t(id == OK_CONFIRM_ID ? 13 : 14);
                    sobj_set_text(b, msg_text(id == OK_CONFIRM_ID ? 3 : 7), 0);
                }
            } else {
                sobj_modify_c(b, 2, SO_DISPLAY_ONLY | SO_DISABLED | SO_BUTTON_STATE, -1, -1, 0, 0, nullptr);
            }
        } else if (b && action == 1) {
            // A button locked already is not counted, so a second lock in a row returns 0;
            // confirm_block therefore combines the results of its two calls.
            if (!(b->flags & (SO_DISABLED | SO_DISPLAY_ONLY))) {
                sobj_modify_c(b, 0, SO_DISPLAY_ONLY, -1, -1, 0, 0, nullptr);
                disabled_any = true;
            }
        } else if (b && action == -1) {
            // Buttons carrying SO_DISABLED are left as they are, since action 1 did not lock them.
            if ((b->flags & SO_DISPLAY_ONLY) && !(b->flags & SO_DISABLED))
                sobj_modify_c(b, 2, SO_DISPLAY_ONLY | SO_BUTTON_STATE, -1, -1, 0, 0, nullptr);
        }
    }
    // Tells confirm_block that it can wait on the buttons instead of asking through do_confirm.
    if (action == 0) scr_flags() |= SCRF_BUTTONS;
    return disabled_any;
}

// Gives 0 for confirmed, -1 for not confirmed and a positive field operation to return to. This
// differs from do_confirm, where 1 is yes and 0 is no; confirm_block translates between them.
int confirm_wait(int start_on_ok, int* backwards) {
    // Entry that has already been finished or accepted counts as confirmed without a key being
    // read.
    if (scr_flags() & (SCRF_FINISH | SCRF_OK)) {
        scr_flags() &= ~SCRF_FINISH;
        return 0;
    }
    confirm_buttons(0);
    if (backwards) *backwards = 0;
    uint32_t current = start_on_ok ? OK_CONFIRM_ID : CANCEL_CONFIRM_ID;
    uint32_t proc = cur_frame->procedure;
    for (;;) {
        scr_object* b = sobj_find(cur_window(), SK_BUTTON, current, -1, -1);
        if (b) sobj_set_text(b, nullptr, 0);
        int key = win_get_key(cur_window(), int(current));
        if (b) sobj_modify_c(b, 2, SO_BUTTON_STATE, -1, -1, 0, 0, nullptr);
        switch (key) {
            // Key 0 picks the button the wait currently stands on.
            case 0: return current == OK_CONFIRM_ID ? 0 : -1;
            case -26: {
                uint32_t id = uint32_t(mouse_obj_id);
                if (id == OK_CONFIRM_ID) return 0;
                if (id == CANCEL_CONFIRM_ID) return -1;
                // A click on a field goes back to it: the jump flag and backwards tell the caller
                // how the field was reached. A click on an object that is neither button nor field
                // is ignored and the wait goes on.
                uint32_t f = field_by_id(proc, id);
                if (f) {
                    scr_flags() |= SCRF_JUMP;
                    if (backwards) *backwards = 1;
                    return int(f);
                }
                break;
            }
            // There are only two buttons, so moving in either direction comes to the same switch.
            case -25: case -10: case -9: case 8: case 9: case 32:
                current = current == OK_CONFIRM_ID ? CANCEL_CONFIRM_ID : OK_CONFIRM_ID;
                break;
            case -8: {
                // Returns to the first field of the screen; without fields the key does nothing.
                uint32_t f = first_field(proc);
                if (f) return int(f);
                break;
            }
            case -7: {
                // Goes back to the operation named by the CONFIRM record, or, on a screen without
                // a CONFIRM, to the last field entered.
                uint32_t confirm = get_be24(table_at(proc) + PROC_CONFIRM);
                if (confirm) {
                    reentry_state = -1;
                    uint32_t last = get_be24(table_at(get_be24(table_at(confirm) + OPR_A)) + CONF_ACCEPT);
                    if (last) return int(last);
                } else if (scr_last_field()) {
                    return int(scr_last_field());
                }
                break;
            }
            case -3: return 0;
            case -2: case -1: return -1;
            default: break;
        }
    }
}

// Returns 1 for confirmed, 0 for not and -1 for going back to the fields. Cases that need no
// question are settled first; then the question is put in a box or in a one-line window.
int do_confirm(uint32_t confirm_op, int mode_flags) {
    // -1 stands for no mode. It has all its bits set, so left as it is it would pass every mode
    // test below.
    if (mode_flags == -1) mode_flags = 0;
    const unsigned char* c = table_at(get_be24(table_at(confirm_op) + OPR_A));
    uint16_t flags = get_be16(c + CONF_FLAGS);
    int answer = get_be16(c + CONF_DEFAULT);
    const custom_entry* e = confirm_custom();
    if (e && e->default_text) answer = custom_answer(e, answer);
    if ((flags & CONFF_AUTO) || (e && (e->flags & CF_SUPPRESS))) {
        // An automatic or suppressed CONFIRM passes without a question, except with the 0x0008
        // bit, under which save_screen_record deletes: there the question is still put, with Y as
        // its default.
        if (!(mode_flags & 0x0008)) return 1;
        answer = 'Y';
    }
    const char* custom_prompt = e ? (e->title ? e->title : e->text) : nullptr;
    // A WHEN condition that does not hold means confirmed, not refused.
    if (get_be24(c + CONF_WHEN) && !cond_operand(get_be24(c + CONF_WHEN))) return 1;
    // Going back is offered only when the record names an operation to return to and the mode
    // enters or corrects data.
    bool back = get_be24(c + CONF_ACCEPT) && (mode_flags & 0x0006);
    uint32_t row_op = get_be24(c + CONF_ROW), col_op = get_be24(c + CONF_COL);
    bool positioned = row_op || col_op;
    char prompt[512];
    int item = get_be16(c + CONF_PROMPT);
    // A CONFIRM with a position of its own uses the one-line window unless it asks for the box
    // outright.
    if (scr_windowed() && !(flags & CONFF_NO_WINDOW) && ((flags & CONFF_WINDOW) || !positioned)) {
        // The customised text comes first, then the statement's own prompt, then a wording by
        // mode: 0x4002 asks "Confirm Entry?", while 0x4006 also has the correction bit and gets
        // the plain "Confirm?". Copying through "%s" keeps percent signs in a text from being read
        // as formats.
        if (custom_prompt) std::snprintf(prompt, sizeof prompt, "%s", custom_prompt);
        else if (item) std::snprintf(prompt, sizeof prompt, "%s", text_item(item, nullptr));
        else if ((mode_flags & 0x4008) == 0x4008) std::snprintf(prompt, sizeof prompt, "Confirm Remove?");
        else if ((mode_flags & 0x4006) == 0x4002) std::snprintf(prompt, sizeof prompt, "Confirm Entry?");
        else std::snprintf(prompt, sizeof prompt, "Confirm?");
        if (batch_mode && !last_term_signal) fatal_error("CONFIRM in batched program");
        int start = answer == 'Y' ? 0 : answer == 'N' ? 1 : 2;
        for (;;) {
            // Cancelling is allowed when there is somewhere to go back to or when there is no
            // default answer. Any result other than 0 and 1 counts as a cancel below.
            int r = confirm_box("Confirmation", start, prompt, back || !answer, 0);
            if (r == 1) return 1;
            if (r == 0) return 0;
            if (back) return -1;
            // Cancel shows the box again, but an application that refuses input (it is going
            // away, or a key script is used up) answers every box with it: not confirmed.
            if (batch_mode || app_loop().quitting()) return 0;
        }
    }
    // The one-line window.
    scr_window* w = cur_window();
    if (w && w->width_c >= 60) help_pending = msg_text(back ? 10033 : 10034);
    if (custom_prompt) std::snprintf(prompt, sizeof prompt, "%s", custom_prompt);
    else if (item) std::snprintf(prompt, sizeof prompt, "%s", text_item(item, nullptr));
    else std::snprintf(prompt, sizeof prompt, "%s", msg_text(10035));
    int plen = int(std::strlen(prompt));
    int row, col;
    int row_origin = cur_frame ? cur_frame->row_origin : 0, col_origin = cur_frame ? cur_frame->col_origin : 0;
    // A customised place counts only when both row and column are set; otherwise the statement's
    // own place is used.
    if (e && e->row && e->col) {
        row = (e->row < 1 ? 1 : e->row) + row_origin;
        col = (e->col < 1 ? 1 : e->col) + col_origin;
    } else if (!positioned) {
        row = w ? w->height_c : SCR_NOMINAL_ROWS - 1;
        // For a prompt of 20 characters in a window 80 wide this gives column 54. The window then
        // starts at 52 and is 27 wide, ending just inside the right edge.
        col = (w ? w->width_c : SCR_NOMINAL_COLS) - plen - 6;
    } else {
        row = count_operand(row_op) + row_origin;
        col = count_operand(col_op) + col_origin;
    }
    bool no_prompt = flags & CONFF_NO_PROMPT;
    // The prompt starts at column 2 and the answer stands one blank after it: a prompt of 20 fills
    // columns 2 to 21 and the answer goes in 23.
    int width = no_prompt ? 3 : plen + 7, field_col = no_prompt ? 2 : plen + 3;
    scr_window* cw = win_create(w ? w : scr_root, 4, 1, width, row - 1, col - 2);
    if (!cw) {
        fatal_error("Can't allocate window for CONFIRM - aborting");
    }
    if (win_set_title(cw, "") < 0) {
        win_delete(cw);
        return -1;
    }
    int result;
    for (;;) {
        if (!no_prompt) win_print(cw, 0x20010, 0, 2, prompt);
        // Filled anew on each turn, so a rejected letter gives way to the default or a blank.
        char typed[2] = {char(answer ? answer : ' '), 0};
        if (batch_mode && !last_term_signal) fatal_error("CONFIRM in batched program");
        int r = win_input(cw, 0, 0, field_col, typed, 1);
        // A positive result means a typed character, zero takes the default, and a negative one is
        // a key code. The cast to unsigned char keeps characters above 127 from looking like key
        // codes.
        int ch = r > 0 ? static_cast<unsigned char>(typed[0]) : r == 0 ? answer : r;
        if (ch == 'N' || ch == 'n') { result = 0; break; }
        if (ch == 'Y' || ch == 'y') { result = 1; break; }
        if (ch == -1 || ch == -2) { result = 0; break; }
        // Without a place to go back to, these keys fall through to the beep.
        if ((ch == -7 || ch == -10 || ch == -25) && back) { result = -1; break; }
        // End arrives as PgDn (-4) from a window that does not allow cancelling.
        if (ch == -3 || ch == -4) { result = 1; break; }
        // Keys without a meaning here, and an empty answer where there is no default, only beep; a
        // wrong letter gets the message instead.
        if (ch < 0 || ch == 0) {
            scr_beep();
            continue;
        }
        msg_printf("%s", msg_text(10032));
    }
    win_delete(cw);
    return result;
}

// Returns 1 when the cancelling may go ahead. Batch runs and windows of 30 columns or less are not
// asked at all.
int confirm_cancel() {
    scr_window* w = cur_window();
    if (batch_mode || (w && w->width_c <= 30)) return 1;
    // An application going away gets no more input: asking would only lead back to the field,
    // whose entry ends again at once.
    if (app_loop().quitting()) return 1;
    scr_clear_alarm();
    return confirm_box("Confirmation", 0, msg_text(10088), 0, 0) == 1 ? 1 : 0;
}

namespace {

// The field list the screen's SELECT reads of the object (its entry in the SELECT's objects), 0
// without a SELECT: a correction writes those fields only.
uint32_t select_field_list(uint32_t proc, const unsigned char* obj) {
    uint32_t query = get_be24(table_at(proc) + PROC_QUERY);
    if (!query) return 0;
    // Both sides are addresses from table_at, so comparing pointers is enough to recognise the
    // object. The first matching entry decides.
    for (uint32_t f = get_be24(table_at(query) + SD_FROM); f; f = get_be24(table_at(f) + FROM_NEXT))
        if (table_at(get_be24(table_at(f) + FROM_OBJ)) == obj) return get_be24(table_at(f) + FROM_FIELD_LIST);
    return 0;
}

}  // namespace

// Returns 0 only when a write failed. A mode that writes nothing returns 1, so the caller treats
// it as done.
int save_screen_record(uint32_t proc, int mode_flags) {
    unsigned char* obj = primary_of(proc);
    // The masked bits must match one of the listed values exactly: 0x4002 leaves 0x0002 and
    // inserts, 0x4008 leaves 0x0008 and deletes, while 0x400A leaves 0x000A, which matches none
    // and writes nothing.
    int what = mode_flags & 0x800E;
    bool writes = obj && (mode_flags & 0x4000) &&
                  (what == 0x0002 || what == 0x8004 || what == 0x0004 || what == 0x0006 || what == 0x0008);
    int r = 0, message = 0;
    if (!writes) {
    } else if (what == 0x0002 || what == 0x8004) {
        r = sel_insert(obj);
        message = 10059;
    } else if (what == 0x0004 || what == 0x0006) {
        r = sel_update(obj, select_field_list(proc, obj), 0);
        message = 10060;
    } else if (what == 0x0008) {
        r = sel_delete(obj);
        message = 10061;
        // The deleted record's values are taken off the screen here only when there are no review
        // rows.
        if (r >= 0 && !(get_be16(table_at(proc) + PROC_FLAGS_B) & PROCB_REVIEW)) refresh_fields(proc, 1);
    }
    if (r < 0) {
        // This one error of a correction has a message of its own, shown without the file error
        // report.
        if (message == 10060 && iserrno == 10011) msg_printf("%s", msg_text(10091));
        else msg_printf("%s (%s)", msg_text(message), file_error_report(-1));
        status_flush();
        return 0;
    }
    // A mode that names a procedure to perform runs it after the write.
    uint32_t desc = current_mode_desc();
    // Reached also when the mode had nothing to write; only a failed write skips the procedure.
    if (desc && get_be24(table_at(desc) + MODE_PERFORM)) run_procedure(get_be24(table_at(desc) + MODE_PERFORM), 0, 0, 0, 0, 0, nullptr);
    return 1;
}

// In a correction the record is read again, which replaces what was typed, and is shown only if
// that read succeeded. In other modes nothing is reread, and the lock is given up when the mode or
// the object's lock word calls for it.
void release_record(uint32_t proc, int mode_flags, int redisplay) {
    unsigned char* obj = primary_of(proc);
    if (!obj) return;
    if ((mode_flags & 0x4004) == 0x4004) {
        int r = sel_reread(obj, screen_select, 0, 1);
        if (redisplay && r >= 0) display_from(proc, get_be24(table_at(proc) + PROC_DETAIL));
        return;
    }
    obj_info* info = obj_state(obj);
    if ((mode_flags & 0x0400) || (mode_flags & 0x4008) == 0x4008 || (info && info->lock_word)) unlock_object(obj);
}

// Returns the operation to go on with: continue_at, unless the not-confirmed block names another.
// With neither, the current row is brought back for the modes that replaced it on the screen.
uint32_t mode_abandon(uint32_t proc, uint32_t continue_at, int mode_flags, int run_not_confirmed, int changed) {
    uint32_t result = continue_at;
    if (run_not_confirmed) {
        release_record(proc, mode_flags, 1);
        uint32_t confirm = get_be24(table_at(proc) + PROC_CONFIRM);
        if (confirm) {
            int r = run_block(proc, get_be24(table_at(get_be24(table_at(confirm) + OPR_A)) + CONF_NOT_CONFIRMED));
            // Only a positive result is an operation; zero and negative ones leave continue_at in
            // force.
            if (r > 0) result = uint32_t(r);
            run_mode_trigger(CF_NOT_CONFIRMED);
        }
    }
    unsigned char* obj = primary_of(proc);
    bool review = get_be16(table_at(proc) + PROC_FLAGS_B) & PROCB_REVIEW;
    // A STAY-IN-CORRECT screen does not report a correction left unwritten.
    if ((mode_flags & 0x4004) == 0x4004 && obj && !(get_be16(table_at(proc) + PROC_FLAGS_A) & PROCA_STAY_IN_CORRECT) &&
        changed)
        msg_printf("%s", msg_text(10057));
    // The row is left alone when control goes on at an operation, in a correction, and on a screen
    // without a primary object.
    if (result || (mode_flags & 0x0004) || !obj) return result;
    select_ctx* sel = screen_sel();
    if (!sel) {
        if (!review) refresh_fields(proc, 1);
        return result;
    }
    // The current row read again, a pending grid refresh first; a row that cannot be read
    // again gets its record back as last read and the list goes on at the next row.
    bool ok = true;
    if (cur_frame->flags & SCF_GRID_REFRESH) {
        // Cleared before the refresh, so a refresh that fails is not left pending.
        cur_frame->flags &= ~SCF_GRID_REFRESH;
        ok = refresh_grid(cur_window()) > 0;
    }
    if (ok) {
        if (sel_reread(obj, sel, 0, 1) >= 0) {
            scroll_restart(obj, sel);
        } else {
            // The record must be restored before the SELECT is rewound and the next row fetched.
            // If no next row comes, ok turns false and a screen without review rows is blanked
            // below.
            refresh_grid_row(proc, obj);
            sel->flags &= ~SEL_NO_ROW_YET;
            sel_rewind(sel);
            ok = review_next_row(proc) == 1;
        }
    }
    if (!review) {
        // Corrections have returned already, so in effect this separates modes that add records,
        // which page backward, from the rest, which page forward.
        if (ok) display_from(proc, get_be24(table_at(proc) + PROC_DETAIL));
        else refresh_fields(proc, 1);
    } else if ((mode_flags & 0x0006) == 0x0002) {
        page_backward(proc, 1, 0);
    } else {
        page_forward(proc, 1, 0);
    }
    return result;
}

void refresh_grid_row(uint32_t proc, unsigned char* obj) {
    if (!obj) return;
    // Without a SELECT, a screen whose rows are those of its first key fields takes only a row
    // with the same ones.
    int same = -1;
    if (get_be16(table_at(proc) + PROC_FLAGS_A) & PROCA_PRIMARY_SAME) {
        uint32_t keys = get_be24(table_at(proc) + PROC_START_KEYS);
        // The chain of start keys is counted when there is one; otherwise the number stored with
        // the procedure is used. On other screens same stays -1.
        same = keys ? count_fields(keys) : table_at(proc)[PROC_KEY_FIELDS];
    }
    restore_before_image(obj, screen_sel(), same);
}

// Empties the object's record in the program's data by field type, ready for a new entry. Without
// a running program there is no record to clear.
void clear_entry_record(uint32_t obj_off) {
    unsigned char* obj = const_cast<unsigned char*>(table_at(obj_off));
    int length = get_be16(obj + OBJ_RECLEN);
    unsigned char* rec = cur_prog ? cur_prog->data + get_be24(obj + OBJ_RECORD) : nullptr;
    if (!rec) return;
    // Zero bytes go in first, so gaps and field types not named below are covered too.
    std::memset(rec, 0, length);
    for (uint32_t m = get_be24(obj + OBJ_MEMBERS); m; m = get_be24(table_at(m) + RECF_NEXT_OBJ)) {
        uint32_t fld = get_be24(table_at(m) + RECF_FIELD);
        const unsigned char* f = table_at(fld);
        int type = f[FD_TYPE];
        // All elements of a repeated field are filled at once: 3 elements of 10 bytes make 30.
        int bytes = get_be16(f + FD_ELEMENT) * get_be16(f + FD_OCCURS);
        int pos = get_be16(table_at(m) + RECF_POS);
        // A field that would reach past the record's end is skipped, which keeps the fills inside
        // the record.
        if (pos + bytes > length) continue;
        if (type == 'A') std::memset(rec + pos, ' ', bytes);
        else if (type == 'B' || type == 'Z') std::memset(rec + pos, '0', bytes);
    }
    obj_info* info = obj_state(obj);
    // Makes sure a key is current; one that is already chosen stays.
    if (info && info->cur_key < 1) info->cur_key = 1;
}

// Runs the whole confirmation in order: checks on the entry, the BEFORE block, the question, the
// write, the confirmed or not-confirmed block, then AFTER. A positive result is the operation to
// go to, 0 means done, and negative values end the mode or menu. mode_flags is -1 for a menu.
int confirm_block(uint32_t confirm_rec, uint32_t proc, int mode_flags, uint32_t option, uint32_t body, int* backwards) {
    const unsigned char* c = table_at(confirm_rec);
    bool answered = false;
    int answer = 0;  // 1 confirmed, 0 not, -1 go back
    int m = mode_flags;
    // The test for -1 comes first because -1 would also pass the bit test.
    bool entering = m != -1 && (m & 0x0006);
    if (entering) {
        // A move still waiting from the last field goes first. If it leads to a field, the finish
        // flags are dropped so that entry does not end again at once.
        if (pending_move_code && scr_last_field()) {
            uint32_t f = pending_move(backwards);
            if (f) {
                scr_flags() &= ~(SCRF_FINISH | SCRF_OK);
                return int(f);
            }
        }
        if (get_be16(table_at(proc) + PROC_FLAGS_C) & PROCC_FORM_ENTRY) {
            uint32_t f = form_check(proc);
            if (f) {
                // A state that is already set is kept; only 0 is replaced.
                if (reentry_state == 0) reentry_state = 1;
                return int(f);
            }
        }
        // Must be read before the flags are cleared just below. Pressing OK counts as the answer,
        // so no question follows.
        if (scr_flags() & SCRF_OK) answered = true, answer = 1;
    }
    scr_flags() &= ~(SCRF_FINISH | SCRF_OK | SCRF_JUMP);
    scr_last_field() = 0;
    int r = run_block(proc, get_be24(c + CONF_BEFORE));
    // Any nonzero result of the BEFORE block ends the confirmation before anything is asked or
    // written.
    if (r != 0) return r;
    // The customisation's trigger before the confirmation may send entry back to the fields.
    if (m != -1 && run_mode_trigger(CF_BEFORE_CONFIRM) < 0 && entering && get_be24(c + CONF_ACCEPT)) {
        reentry_state = -1;
        return int(get_be24(c + CONF_ACCEPT));
    }
    uint32_t confirm_op = get_be24(table_at(proc) + PROC_CONFIRM);
    if (!answered) {
        bool buttons = scr_flags() & SCRF_BUTTONS;
        const custom_entry* custom = confirm_custom();
        // The buttons are used only while data is entered and after they have been made. Menus and
        // other modes ask through do_confirm, and a screen without a CONFIRM operation counts as
        // confirmed.
        if (m == -1 || !buttons || !entering) {
            // do_confirm reads the record through the screen's CONFIRM operation.
            answer = confirm_op ? do_confirm(confirm_op, m) : 1;
        } else if ((get_be16(c + CONF_FLAGS) & CONFF_AUTO) || (custom && (custom->flags & CF_SUPPRESS)) ||
                   (get_be24(c + CONF_WHEN) && !cond_operand(get_be24(c + CONF_WHEN))) ||
                   pending_move_code == MOVE_FINISH || pending_move_code == MOVE_OK) {
            answer = 1;
        } else {
            int w = confirm_wait(custom_answer(custom, get_be16(c + CONF_DEFAULT)) != 'N', backwards);
            // A positive value is a field to return to; nothing has been written at this point.
            if (w > 0) return w;
            answer = w == 0 ? 1 : 0;
        }
    }
    if (answer == 1 && m == -1 && option) {
        // A menu: the chosen option runs once confirmed.
        int o = run_menu_option(proc, option, body);
        if (o == -1) return -1;
        // An operation other than OPTION or CONFIRM is handed back to be run next. With those two,
        // the confirmed block still follows.
        if (o > 0 && table_at(uint32_t(o))[OPR_OPCODE] != OP_OPTION && table_at(uint32_t(o))[OPR_OPCODE] != OP_CONFIRM) return o;
    }
    // A failed write counts as not confirmed, so the not-confirmed block runs and the record is
    // released. The write therefore has to come before the block is chosen.
    if (answer == 1 && m != -1 && !save_screen_record(proc, m)) answer = 0;
    // Going back leaves before any release or block, so the values entered so far stay.
    if (answer < 0) {
        reentry_state = -1;
        return int(get_be24(c + CONF_ACCEPT));
    }
    uint32_t block = get_be24(c + (answer ? CONF_CONFIRMED : CONF_NOT_CONFIRMED));
    // The buttons are locked only if there is a block to run, and their state is remembered for
    // the unlock below.
    bool disabled = block && confirm_buttons(1);
    if (!answer) {
        escape_flag = 1;
        release_record(proc, m, 1);
    }
    r = run_block(proc, block);
    // The trigger follows the block even when the block returned a place to go to.
    run_mode_trigger(answer ? CF_CONFIRMED : CF_NOT_CONFIRMED);
    if (r == 0) {
        // The call stands first in the condition on purpose: with disabled in front, a true value
        // would skip the locking.
        if (get_be24(c + CONF_AFTER)) disabled = confirm_buttons(1) || disabled;
        r = run_block(proc, get_be24(c + CONF_AFTER));
    }
    // Done before the returns below, so the buttons are not left locked on any way out from here.
    if (disabled) confirm_buttons(-1);
    if (r != 0) return r;
    // A refusal gives -1 in a correction and -2 in other modes; a menu that was refused gives 0.
    if (!answer && m != -1) return (m & 0x0004) ? -1 : -2;
    return 0;
}

// Reads one character into answer. Key codes come back as 0, so the caller cannot tell a cancel
// key from an empty answer.
int win_input_char(scr_window* w, int row, int col, char* answer, const char* help) {
    help_pending = help;
    int r = win_input(w, 0, row, col, answer, 1);
    return r < 0 ? 0 : r;
}
