// The mode bar: one push button per offered mode on the screen's mode line, the current mode
// highlighted, the modes that cannot be used greyed, and the moves of the current mode.
#include <cctype>
#include <string>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/options.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/op_codes.h"
#include "records/obj_info.h"
#include "records/select.h"
#include "screen/keyq.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/gui.h"
#include "screen/screen.h"

namespace {

// Flags of the mode buttons and of the screen's window.
enum : uint32_t {
    BTN_HIDDEN = 0x400000,
    BTN_DISABLED = 0x1000000,
    WIN_CORRECT_ENABLED = 0x4000,  // clicks on fields come as the correct-click key
};
constexpr uint32_t OK_BUTTON_ID = 0x7f000001, CANCEL_BUTTON_ID = 0x7f000002;
constexpr int MARK_DISABLED = 99;

// Null without a window, a node or a matching button. The callers treat null as a mode that can't
// be used, or skip it.
scr_object* button_of(const mode_node* n) {
    scr_window* w = cur_window();
    return w && n ? sobj_find(w, SK_BUTTON, n->button_id, -1, -1) : nullptr;
}

// The button style of a mode: 1 for the record modes, 2 for the others.
int button_kind(uint16_t flags) { return (flags & 0xD500) || (flags & 0x00FE) ? 1 : 2; }

// Whether the screen has no current record for a mode that needs one.
bool no_current_record() {
    if (!cur_frame) return true;
    // An open query alone decides by its row state; the primary file is looked at only when there
    // is none.
    if (auto* sel = static_cast<select_ctx*>(cur_frame->query)) return sel_row_state(sel) != 0;
    uint32_t primary = get_be24(table_at(cur_frame->procedure) + PROC_PRIMARY);
    // A screen without a primary file has no record to miss, so its currency and lock modes aren't
    // greyed on this account.
    if (!primary) return false;
    obj_info* info = obj_state(table_at(primary));
    return !info || (info->state & 0x1C000);
}

// The hot letter of a text: after the first '&' that is not "&&" and not before a control or
// blank, else its first non-blank character; 0 for none.
int hot_letter(const std::string& t) {
    // A marker at the very end is harmless here: t[size()] reads as NUL, which fails the test
    // against blank. The casts matter because tolower is undefined for negative char values.
    // "&Find" gives 'f'.
    if (size_t i = next_hot_marker(t, 0); i != std::string::npos && static_cast<unsigned char>(t[i + 1]) > ' ')
        return std::tolower(static_cast<unsigned char>(t[i + 1]));
    for (char c : t)
        if (c != ' ') return std::tolower(static_cast<unsigned char>(c));
    return 0;
}

// Passes on only the bits that really change and makes no call when there are none. Turning on
// 0x1400000 where 0x400000 is already set sends just 0x1000000.
void set_bits(scr_object* b, uint32_t bits, bool on) {
    uint32_t has = b->flags & bits;
    if (on && has != bits) sobj_modify_c(b, 0, bits & ~has, -1, -1, 0, 0, nullptr);
    if (!on && has) sobj_modify_c(b, 2, has, -1, -1, 0, 0, nullptr);
}

}  // namespace

// Columns the label takes on screen, which both the layout and the mouse hit test rely on. A hot
// marker takes none, "&&" takes one, and an '&' before a blank or at the end counts as itself:
// "&Find" is 4, "R&&D" 3, "A & B" 5. Null counts as empty.
int menu_text_len(const char* text) {
    int n = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '&') {
            if (p[1] == '&') {
                ++n;
                ++p;
                continue;
            }
            if (p[1] && p[1] != ' ') continue;
        }
        ++n;
    }
    return n;
}

bool mode_when_true(uint32_t desc) {
    uint32_t when = get_be24(table_at(desc) + MODE_WHEN);
    return !when || cond_operand_safe(when);
}

// A text held by the node wins over the prompt chain. The result isn't stored, so the chain is
// evaluated again for layout, drawing, hot letters and clicks.
std::string mode_text(const mode_node* node) {
    if (!node) return {};
    return node->text ? node->text : chain_string(get_be24(table_at(node->desc) + MODE_PROMPT));
}

std::string mode_help(const mode_node* node) {
    if (!node) return {};
    return node->help ? node->help : chain_string(get_be24(table_at(node->desc) + MODE_HELP));
}

// A bar_row of 0 is the mark draw_mode_bar leaves on a mode it gave no place.
int mode_unselectable(const mode_node* node) {
    if (!node || node->bar_row == 0) return 1;
    scr_object* b = button_of(node);
    return !b || (b->flags & BTN_DISABLED) ? 1 : 0;
}

void mark_mode(const mode_node* node, int mark) {
    scr_object* b = button_of(node);
    if (!b || node->bar_row == 0) return;
    mark_button(b, mark);
}

void draw_mode_bar(uint32_t proc, int all_modes) {
    mode_node* head = mode_list_head();
    scr_window* w = cur_window();
    // A list with a single mode gets no bar, and the bar positions of the nodes then stay as they
    // were.
    if (!head || !head->next || !current_mode() || !w || export_mode()) return;
    const unsigned char* p = table_at(proc);
    uint16_t a = get_u16(p + PROC_FLAGS_A);
    int start_row, start_col;
    if (get_be24(p + PROC_PROMPT_ROW)) {
        start_row = int(coord_operand(get_be24(p + PROC_PROMPT_ROW))) + row_origin();
        start_col = int(coord_operand(get_be24(p + PROC_PROMPT_COL))) + col_origin();
    } else {
        // The window's last line, where the confirmation buttons stand when the bar is put away.
        start_row = int(w->row) + int(w->height);
        start_col = int(w->col) + 3;
    }
    int right = int(w->col) + int(w->width), bottom = int(w->row) + int(w->height);
    int row = start_row, col = start_col, widest = start_col, lines = 1;
    for (mode_node* n = head; n; n = n->next) {
        // Cleared before the filters below, so that a mode they skip counts as not on the bar.
        n->bar_row = n->bar_col = 0;
        if (!all_modes && !(a & PROCA_PROMPT_FOR_SEARCH) && (n->flags & 0x11E0)) continue;
        if ((a & PROCA_NO_PROMPT_FOR_SEARCH) && (n->flags & (MF_NEXT_SCR | MF_PREV_SCR))) continue;
        int width = menu_text_len(mode_text(n).c_str());
        // Wraps only while a row is left, and never at the start column, so an overlong label
        // can't cause an empty line. With right at 80 and col at 70, a label of 11 ends at 80 and
        // stays; one of 12 moves down.
        if (col + width - 1 > right && row < bottom && col > start_col) {
            ++row;
            ++lines;
            col = start_col;
        }
        // A mode whose WHEN fails gets no position, yet col still advances past it. Its space
        // stays blank and the other buttons keep their columns whatever the conditions give.
        if ((n->flags & MF_ALWAYS) || mode_when_true(n->desc)) {
            n->bar_row = row;
            n->bar_col = col;
        }
        col += width + 1;
        if (col > widest) widest = col;
    }
    win_clear_area_c(w, win_rel_row(w, start_row), win_rel_col(w, start_col), lines, widest - start_col, 1, 0, 0);
    bool any = false;
    for (mode_node* n = head; n; n = n->next) {
        if (n->bar_row == 0) continue;
        any = true;
        const unsigned char* m = table_at(n->desc);
        std::string text = mode_text(n);
        if (text.size() > 79) text.resize(79);
        int fg = get_be24(m + MODE_FG) ? int_operand(get_be24(m + MODE_FG), -1) : 0;
        int bg = get_be24(m + MODE_BG) ? int_operand(get_be24(m + MODE_BG), -1) : 0;
        std::string help = mode_help(n);
        show_mode_button(int(n->bar_row), int(n->bar_col), text.c_str(), 0, button_kind(n->flags), n->button_id, fg, bg,
                         m[MODE_ICON], help.c_str());
    }
    // Nothing could be placed: try once more without the search filter. The second pass has
    // all_modes set, so the recursion goes no deeper.
    if (!any) {
        if (!all_modes) return draw_mode_bar(proc, 1);
        gui_caret_move(w, w->height_c ? w->height_c - 1 : 0, 0);
        return;
    }
    // The current mode must be one the user can see, so the first placed mode takes over when it
    // has no place.
    if (current_mode()->bar_row == 0)
        for (mode_node* n = head; n; n = n->next)
            if (n->bar_row != 0) {
                set_current_mode(n);
                break;
            }
    mark_mode(current_mode(), 1);
    refresh_window();
}

// A negative value hides the mode buttons, a positive one greys them all, and 0 decides for each
// mode by record state and WHEN.
void set_mode_enables(int how) {
    scr_window* w = cur_window();
    if (!w || export_mode()) return;
    if (how >= 0 && (scr_flags() & SCRF_BUTTONS))
        for (uint32_t id : {OK_BUTTON_ID, CANCEL_BUTTON_ID})
            if (scr_object* b = sobj_find(w, SK_BUTTON, id, -1, -1)) set_bits(b, BTN_HIDDEN, true);
    bool correct_enabled = false;
    bool absent = how == 0 && no_current_record();
    for (mode_node* n = mode_list_head(); n; n = n->next) {
        if (n->bar_row == 0) continue;
        scr_object* b = button_of(n);
        if (!b) continue;
        if (how < 0) {
            set_bits(b, BTN_HIDDEN, true);
            continue;
        }
        // WHEN comes last, so its condition isn't evaluated for a mode that is already ruled out.
        bool disabled = how > 0 || ((n->flags & (MF_CURRENCY | MF_LOCK)) && absent) || !mode_when_true(n->desc);
        if (disabled) {
            set_bits(b, BTN_DISABLED, true);
        } else {
            // Clearing HIDDEN as well brings back a button that an earlier call with a negative
            // value put away.
            set_bits(b, BTN_DISABLED | BTN_HIDDEN, false);
            if (n->flags & MF_CORRECT) correct_enabled = true;
        }
    }
    // The window flag follows whether a usable correct mode is on the bar. Any non-zero how leaves
    // correct_enabled false and so clears it.
    if (correct_enabled != bool(w->flags & WIN_CORRECT_ENABLED)) win_set_flags(w, correct_enabled ? 0 : 2, WIN_CORRECT_ENABLED);
}

void mode_next() {
    mode_node* cur = current_mode();
    if (!cur) return;
    // Ends on a selectable mode or on coming back to cur, so cur has to be a node of the list.
    // With no other selectable mode nothing changes.
    for (mode_node* n = cur->next ? cur->next : mode_list_head(); n && n != cur; n = n->next ? n->next : mode_list_head())
        if (!mode_unselectable(n)) {
            set_current_mode(n);
            return;
        }
}

void mode_prev() {
    mode_node* cur = current_mode();
    if (!cur) return;
    mode_node *before = nullptr, *last = nullptr;
    bool passed = false;
    // The list links forward only, so one pass notes both the last selectable mode before cur and
    // the last of all, used to wrap round. With A, B, C selectable, C leads to B, and A, having
    // none before it, to C.
    for (mode_node* n = mode_list_head(); n; n = n->next) {
        if (n == cur) passed = true;
        if (mode_unselectable(n)) continue;
        if (!passed) before = n;
        last = n;
    }
    if (before) set_current_mode(before);
    else if (last) set_current_mode(last);
}

int mode_by_flags(int bits, int quiet) {
    // Takes the first mode that has all the bits, judged by flags alone and not by the state of
    // its button.
    for (mode_node* n = mode_list_head(); n; n = n->next)
        if ((n->flags & bits) == bits) {
            set_current_mode(n);
            return 0;
        }
    if (!quiet) scr_beep();
    return -1;
}

int mode_by_letter(int c) {
    mode_node* cur = current_mode();
    if (!cur) return 0;
    int want = std::tolower(c & 0xFF);
    mode_node* first = nullptr;
    int found = 0;
    // Once round the whole list, starting after the current mode.
    mode_node* n = cur;
    // The current mode is tested last, so a repeated letter moves on through the modes that share
    // it.
    do {
        n = n->next ? n->next : mode_list_head();
        if (!mode_unselectable(n) && hot_letter(mode_text(n)) == want) {
            if (!first) first = n;
            ++found;
        }
    } while (n != cur);
    if (!found) {
        scr_beep();
        return 0;
    }
    set_current_mode(first);
    // 1 only for a unique match. When several modes share the letter the first one found becomes
    // current and the result is 0.
    return found == 1 ? 1 : 0;
}

int mode_pick(int key, int* picked) {
    if (picked) *picked = 0;
    scr_window* w = cur_window();
    if (key == 0) {
        mode_node* hit = nullptr;
        // The id of the clicked object is tried first; the loop after it falls back to the
        // pointer's position over the label.
        for (mode_node* n = mode_list_head(); n && !hit; n = n->next)
            if (n->bar_row != 0 && n->button_id == uint32_t(mouse_obj_id)) hit = n;
        for (mode_node* n = mode_list_head(); n && !hit && w; n = n->next) {
            if (n->bar_row == 0 || win_rel_row(w, n->bar_row) != mouse_row) continue;
            // Both ends are included: "&Find" at column 10 covers 10 to 13.
            int c0 = win_rel_col(w, n->bar_col), c1 = c0 + menu_text_len(mode_text(n).c_str()) - 1;
            if (mouse_col >= c0 && mouse_col <= c1) hit = n;
        }
        if (hit && !mode_unselectable(hit)) {
            set_current_mode(hit);
            if (picked) *picked = 1;
        }
        return 0;
    }
    // A function key: the screen's option for it, under a temporary Entry mode.
    mode_node entry;
    entry.flags = MF_ENTRY | MF_PROCESS;
    entry.desc = current_mode() ? current_mode()->desc : 0;
    void* saved = cur_frame->cur_mode;
    // The temporary node lives on this stack frame, so the saved mode has to be put back before
    // returning. This path needs a cur_frame.
    cur_frame->cur_mode = &entry;
    int performed = 0;
    int r = int(run_option_key(key, 1, &performed));
    cur_frame->cur_mode = saved;
    if (performed && picked) *picked = 1;
    // A positive result is the address of a statement record. Only EXIT and BREAK are handed to
    // the caller as their opcode; anything else gives 0.
    if (r > 0) {
        int code = table_at(uint32_t(r))[OPR_OPCODE];
        if (code == OP_EXIT || code == OP_BREAK) return code;
    }
    return 0;
}
