// The MENU procedure: moves between the menu's options, runs the chosen one's statements (after
// the statements before the first option, and after a CONFIRM when the menu has one) and runs
// the AFTER chain when the user leaves.
#include "engine/screen_rt/menu.h"

#include "engine/screen_rt/options.h"

#include <cstdio>
#include <cstring>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/op_codes.h"
#include "foundation/date.h"
#include "foundation/hooks.h"
#include "foundation/user.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/runtime.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

namespace {

// Operation 0 is accepted and is no option, so ends of chains and empty results can be passed in
// unchecked.
bool is_option(uint32_t op) { return op && opcode_at(op) == OP_OPTION; }

// Window flags of a menu's window and of its options' function keys.
constexpr uint32_t WF_MENU_LOOK = 0x1000, WF_TREE_MENU = 0x8000, WF_FKEYS_SET = 0x400000;

// The function key of an option with HOT-KEY (1 to 24), else 0.
int option_fkey(const unsigned char* r) {
    // The style word is read only when OPTF_STYLE is set in the record, a test repeated at every
    // place that reads it. A key number outside 1 to 24 counts as no function key.
    if (!(r[OPT_FLAGS] & OPTF_STYLE) || !(get_be16(r + OPT_STYLE) & OPTS_HOT_KEY)) return 0;
    int n = int_operand(get_be24(r + OPT_HOT_KEY), -1);
    return n >= 1 && n <= 24 ? n : 0;
}

// The function key number of a key code (0x8000 + n), else 0.
int fkey_of(int key) {
    // Only the low 16 bits count, so a code that arrives sign-extended still matches: 0x8003 and
    // -32765 both give 3.
    int k = key & 0xFFFF;
    return k > KEY_FKEY_BASE && k <= KEY_FKEY_BASE + 24 ? k - KEY_FKEY_BASE : 0;
}

// Marks the button of an option: 0 plain, positive current, negative pressed. A menu whose
// buttons are not drawn has nothing to mark.
void mark_option(uint32_t op, int mark) {
    scr_window* w = cur_window();
    if (!w || !op || export_mode()) return;
    uint32_t record = record_of(op);
    if (option_hidden(record)) return;
    scr_object* b = sobj_find(w, SK_BUTTON, record, -1, -1);
    if (!b) return;
    mark_button(b, mark);
}

// The function keys of the menu's options reach the program as 0x8000 + n once the window
// carries their mask; a menu whose window has not had it set gets it here.
void assign_fkeys(uint32_t chain) {
    scr_window* w = cur_window();
    // The flag lets each window be set up once; a menu that runs again in the same window leaves
    // here.
    if (!w || (w->flags & WF_FKEYS_SET)) return;
    uint32_t mask = 0;
    bool any = false;
    for (uint32_t o = chain; o; o = next_of(o)) {
        if (!is_option(o)) continue;
        const unsigned char* r = table_at(record_of(o));
        if (!(r[OPT_FLAGS] & OPTF_STYLE) || !(get_be16(r + OPT_STYLE) & OPTS_HOT_KEY)) continue;
        any = true;
        // Function key n takes bit n - 1: options on keys 1 and 3 give the mask 5.
        if (int n = option_fkey(r)) mask |= 1u << (n - 1);
    }
    // Without a HOT-KEY option the flag stays clear, so a later menu in this window can still set
    // its keys.
    if (!any) return;
    if (mask) win_set_fkeys(w, mask);
    win_set_flags(w, 0, WF_FKEYS_SET);
}

// A key that asks for the option under the pointer: where the click was.
void note_pointer() {
    clicked_id = uint32_t(mouse_obj_id);
    pointer_row = mouse_row;
    pointer_col = mouse_col;
}

// One key wait on the option's button, with the input-active flag raised for its length.
int wait_key(uint32_t op) {
    // The former value is put back instead of 0, so a wait inside another wait does not lower the
    // outer one's flag.
    int saved = input_active;
    input_active = 1;
    int key = win_get_key(cur_window(), int(record_of(op)));
    input_active = saved;
    return key;
}

}  // namespace

// Hidden is not the same as unusable: a hidden option has no button and no letter, but its
// function key still runs it.
int option_hidden(uint32_t record) {
    const unsigned char* r = table_at(record);
    return (r[OPT_FLAGS] & OPTF_STYLE) && (get_be16(r + OPT_STYLE) & OPTS_HIDDEN) ? 1 : 0;
}

// An option is refused when its security level is above the user's (an equal level passes), when
// its WHEN condition fails, or when the customisation suppresses it. No WHEN means no condition.
int menu_option_usable(uint32_t op) {
    if (!is_option(op)) return 0;
    const unsigned char* r = table_at(record_of(op));
    if (get_be16(r + OPT_SECURITY) > security_level) return 0;
    if (get_be24(r + OPT_WHEN) && !cond_operand_safe(get_be24(r + OPT_WHEN))) return 0;
    const custom_entry* e = custom_for_option(screen_custom_list(), record_of(op));
    return e && (e->flags & CF_SUPPRESS) ? 0 : 1;
}

// A width of 0 stands for the frame's option width, and a negative one for no padding, as
// find_option_key asks for. A customised text comes back in a static buffer, so it must be used
// before the next call.
const char* menu_item_text(uint32_t record, const custom_entry* entry, int width) {
    if (width == 0) width = frame_state()->option_width;
    if (width < 1) width = 0;
    if (!entry) entry = custom_for_option(screen_custom_list(), record);
    if (entry && entry->text) {
        // The customised text, padded with blanks to the option width.
        static char padded[200];
        std::snprintf(padded, sizeof padded, "%s", entry->text);
        int length = int(std::strlen(padded));
        // Padding counts by hotkey_text_len but appends by stored length, so characters that the
        // former leaves out do not use up width. With width 10, 5 stored characters and a count of
        // 4, six blanks are added and 11 characters stored.
        for (int shown = hotkey_text_len(padded); width > 0 && shown < width && length < int(sizeof padded) - 1; ++shown)
            padded[length++] = ' ';
        padded[length] = 0;
        return padded;
    }
    const char* t = str_operand(get_be24(table_at(record) + OPT_TEXT), width);
    return t ? t : "";
}

// Returns the first usable, visible option whose default-button operand is not 0. When there is
// none, run_menu starts on the first option instead.
uint32_t default_option(uint32_t chain) {
    for (uint32_t o = chain; o; o = next_of(o)) {
        if (!is_option(o) || !menu_option_usable(o)) continue;
        uint32_t record = record_of(o);
        const unsigned char* r = table_at(record);
        if (option_hidden(record) || !(r[OPT_FLAGS] & OPTF_DEFAULT_BUTTON)) continue;
        if (int_operand(get_be24(r + OPT_DEFAULT_BUTTON), -1) != 0) return o;
    }
    return 0;
}

// A function key takes the first option that carries it and asks for it to be run: performed is 1,
// or 2 for a hidden option. A letter runs its option only when it is the sole match; otherwise
// performed stays 0 and the caller just moves there.
uint32_t find_option_key(uint32_t proc, uint32_t current, int key, int* performed, int zero_when_none) {
    if (!proc && cur_frame) proc = cur_frame->procedure;
    uint32_t chain = proc ? get_be24(table_at(proc) + PROC_DETAIL) : 0;
    int dummy;
    if (!performed) performed = &dummy;
    *performed = 0;
    int fkey = fkey_of(key);
    int letter = -1;
    if (!fkey && key > 0) {
        char one[2] = {char(key & 0xFF), 0};
        letter = label_hot_letter(one);
    }
    uint32_t first = 0;
    // Circularly from the operation after the current one, the current one last.
    uint32_t o = current ? next_of(current) : chain;
    if (!o) o = chain;
    for (int guard = 0; o && guard < 100000; ++guard) {
        if (is_option(o) && menu_option_usable(o)) {
            uint32_t record = record_of(o);
            const unsigned char* r = table_at(record);
            if (fkey) {
                if (option_fkey(r) == fkey) {
                    *performed = option_hidden(record) ? 2 : 1;
                    return o;
                }
            } else if (letter > 0 && !option_hidden(record) &&
                       label_hot_letter(menu_item_text(record, nullptr, -1)) == letter) {
                // With "Save" and "Send" on the same letter, pressing it on a third option goes to
                // the first match, and pressing it again goes on to the other, because the search
                // starts behind the current option.
                if (first) return first;  // a second match: only move to the first
                first = o;
            }
        }
        // The current option is examined before the search stops, so its own letter runs it when
        // no other option shares that letter.
        if (o == current) break;
        o = next_of(o);
        if (!o) {
            if (!current) break;
            o = chain;
        }
    }
    if (first) {
        *performed = 1;
        return first;
    }
    scr_beep();
    return zero_when_none ? 0 : current;
}

// Searches from the field the cursor was on last and drops the performed result: the caller learns
// which option matches, or gets 0.
uint32_t find_option_key(int key) {
    if (!cur_frame) return 0;
    int performed = 0;
    return find_option_key(0, scr_last_field(), key, &performed, 1);
}

int run_menu_option(uint32_t proc, uint32_t record, uint32_t body) {
    // The customisation's trigger before the option may keep it from running.
    custom_list* list = screen_custom_list();
    // A negative answer from the trigger skips the option and returns 0, which keeps run_menu in
    // the menu.
    if (list && record && run_option_trigger(list, CF_BEFORE_OPTION, record) < 0) return 0;
    uint32_t chain = get_be24(table_at(proc) + PROC_DETAIL);
    int r = chain ? run_accepts(proc, chain, 0) : 0;
    // The statements before the first option must run through to an option. If they stop anywhere
    // else, their result goes back to the caller and the option's own statements do not run.
    if (r <= 0 || !is_option(uint32_t(r))) return r;
    scr_flags() |= SCRF_OPTION;
    int b = body ? run_accepts(proc, body, 0) : 0;
    scr_flags() &= ~SCRF_OPTION;
    // The trigger after the option cannot change the outcome; the result of the option's
    // statements is returned.
    if (list && record) run_option_trigger(list, CF_OPTION, record);
    return b;
}

int run_menu(uint32_t proc) {
    if (batch_mode && interrupt_state == 0) fatal_error("Menu OPTION in batched program");
    paint_screen(proc);  // the options as the menu's buttons
    const unsigned char* p = table_at(proc);
    uint32_t chain = get_be24(p + PROC_DETAIL);
    scr_window* w = cur_window();
    if (w && !(w->flags & WF_MENU_LOOK))
        win_set_flags(w, 0, (get_be16(p + PROC_FLAGS_A) & PROCA_TREE_MENU) ? WF_MENU_LOOK | WF_TREE_MENU : WF_MENU_LOOK);
    assign_fkeys(chain);
    pending_move_code = 0;
    uint32_t confirm = get_be24(p + PROC_CONFIRM);
    uint32_t confirm_rec = confirm ? get_be24(table_at(confirm) + OPR_A) : 0;

    uint32_t current = default_option(chain);
    if (!current) current = first_option(chain);
    // shown is the option whose button was marked last, and 0 forces the mark to be drawn again.
    // last_visible is where the menu returns after a hidden option has run.
    uint32_t shown = 0, last_visible = 0;
    int result = 0;
    scr_flags() |= SCRF_CHAIN;
    // The inner loop handles keys until the user leaves. The outer one exists because the AFTER
    // chain can send the user back into the menu.
    for (;;) {
        for (;;) {
            scr_flags() &= ~(SCRF_FINISH | SCRF_OK);
            if (!is_option(current)) break;
            uint32_t record = record_of(current);
            bool hidden = option_hidden(record);
            if (!hidden) last_visible = current;
            if (current != shown) {
                if (!hidden) {
                    mark_option(shown, 0);
                    mark_option(current, 1);
                    if (w) win_refresh(w);
                }
                shown = current;
            }
            help_pending = nullptr;
            int key = wait_key(current);

            bool perform = false;
            switch (key) {
                // A click runs the option under the pointer, while a moved focus only makes it
                // current. With no option there, neither changes anything.
                case KEY_BUTTON: case KEY_FOCUS_MOVED: {
                    note_pointer();
                    uint32_t at = item_at_pointer(chain, current, OP_OPTION);
                    if (at) current = at;
                    if (key == KEY_BUTTON && at) perform = true;
                    break;
                }
                case KEY_BACKTAB: case KEY_LEFT: case KEY_BS: current = nav_left(current, OP_OPTION, chain); break;
                case KEY_RIGHT: case KEY_TAB: case ' ': current = nav_right(current, OP_OPTION, chain); break;
                case KEY_DOWN: current = nav_down(current, OP_OPTION, chain); break;
                case KEY_UP: current = nav_up(current, OP_OPTION, chain); break;
                case KEY_TEXT_DBLCLICK: case KEY_MOUSE_POS: break;
                case KEY_ENTER: case KEY_END: case KEY_PAGEDOWN: perform = true; break;
                case KEY_PAGEUP: case KEY_HOME: result = -1; break;
                default:
                    // Function keys are let through separately, since their codes may be negative.
                    // Other negative keys are ignored without a beep.
                    if (key > 0 || fkey_of(key)) {
                        int performed = 0;
                        uint32_t found = find_option_key(proc, current, key, &performed, 0);
                        if (found) current = found;
                        if (performed) perform = true;
                    }
                    break;
            }
            // The break inside the switch leaves only the switch, so leaving the menu needs this
            // second test.
            if (result == -1) break;
            if (!perform || !is_option(current)) continue;

            // The key may have moved to another option, so record and hidden are read again before
            // it runs.
            record = record_of(current);
            hidden = option_hidden(record);
            if (!hidden) {
                mark_option(current, -1);
                if (w) win_refresh(w);
            }
            uint32_t start = time_now_local();
            uint32_t body = next_of(current);
            int r;
            if (!confirm) {
                r = run_menu_option(proc, record, body);
            } else {
                int back = 0;
                r = confirm_block(confirm_rec, proc, -1, record, body, &back);
            }
            if (get_be24(table_at(record) + OPT_LOG)) log_menu(record, start);
            if (!hidden) mark_option(current, 0);
            shown = 0;
            // Only -1, EXIT and BREAK end the menu. After any other result, 0 included, it waits
            // for the next key.
            if (r == -1 || (r > 0 && (opcode_at(uint32_t(r)) == OP_EXIT || opcode_at(uint32_t(r)) == OP_BREAK))) {
                result = r;
                break;
            }
            if (hidden) current = last_visible;
        }
        // Leaving.
        scr_flags() &= ~SCRF_CHAIN;
        pending_move_code = 0;
        // EXIT skips the AFTER chain; -1 and BREAK run it, with the escape flags cleared first so
        // that it does not begin with the escape that ended the menu.
        if (result > 0 && opcode_at(uint32_t(result)) == OP_EXIT) break;
        escape_flag = 0;
        last_escape = 0;
        uint32_t after = get_be24(p + PROC_AFTER);
        int a = after ? run_accepts(proc, after, 2) : 0;
        // BACK TO DETAIL cancels the leaving: result is reset, SCRF_CHAIN raised again, and the
        // menu goes on at the option that was current.
        if (a > 0 && opcode_at(uint32_t(a)) == OP_BACK_TO_DETAIL) {
            if (interrupt_state < 0) scr_clear_alarm();
            result = 0;
            scr_flags() |= SCRF_CHAIN;
            continue;
        }
        break;
    }
    return result;
}
