// Check boxes and radio buttons, the keys that end field input, the default help line of a
// field, and the moves between the fields and options of a screen.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "foundation/catalogue.h"
#include "foundation/expr_stack.h"
#include "foundation/locale.h"
#include "foundation/op_image.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/screen.h"

int key_action_code = 0;
int pointer_row = 0, pointer_col = 0;
uint32_t clicked_id = 0;

namespace {

// Stores the value a chain gives (or the default) into the field.
void store_chain(const acc_desc* d, uint32_t chain, double number, const char* text) {
    expr_stack.top = -1;
    uint16_t size = field_size(d);
    if (chain) {
        run_ops(chain);
    } else if (fld_is_number(size)) {
        expr_push_double(&number, FLD_STACK_NUMBER);
    } else {
        expr_push_double(text, 1);
    }
    uint32_t fld = get_be24(d->rec + ACD_FIELD);
    unsigned char* addr = field_addr_sub(nullptr, fld, object_of(d), get_be24(d->rec + ACD_SUBSCRIPT), 0);
    expr_pop(addr, size, field_of(d)[FD_TYPE]);
    join_field(fld, object_of(d));
    if (cur_frame) form_enable(cur_frame->procedure);
}

// Compares a value with the result of a chain (or the default).
bool equals(const void* value, uint16_t size, uint32_t chain, double number, const char* text, bool numeric) {
    expr_stack.top = -1;
    expr_push_double(value, size);
    if (chain) run_ops(chain);
    else if (numeric) expr_push_double(&number, FLD_STACK_NUMBER);
    else expr_push_double(text, 1);
    int eq = expr_compare(CMP_EQUAL);
    expr_stack.top = -1;
    return eq != 0;
}

// The buttons of a radio group, in order.
template <class F>
void each_button(const acc_desc* d, F f) {
    uint32_t group = get_be24(table_at(d->op) + OPR_C);
    for (uint32_t o = get_be24(d->radio_group + RAD_FIRST); o; o = get_be24(table_at(o) + OPR_NEXT)) {
        int code = table_at(o)[OPR_OPCODE];
        if (code == OP_STATEMENT) continue;
        if (code != OP_RADIO_BUTTON || get_be24(table_at(o) + OPR_C) != group) break;
        if (!f(o)) break;
    }
}

int ended(int changed, int key) {
    if (changed && key < 0) return key_action(key);
    if (changed) return 1;
    return key <= 0 ? key : 0;
}

}  // namespace

int key_action(int key) {
    key_action_code = 0;
    switch (key) {
        case -26:
            if (mouse_obj_id == int32_t(CANCEL_CONFIRM_ID)) return -1;
            key_action_code = mouse_obj_id == int32_t(OK_CONFIRM_ID) ? MOVE_OK : MOVE_BUTTON;
            return 1;
        case -1: return -1;
        case -25: key_action_code = MOVE_PREVIOUS; return 1;
        case -20: key_action_code = MOVE_POINTER; return 1;
        case -10: key_action_code = MOVE_LEFT; return 1;
        case -9: key_action_code = MOVE_RIGHT; return 1;
        case -8: key_action_code = MOVE_DOWN; return 1;
        case -7: key_action_code = MOVE_UP; return 1;
        case -4: case -3: key_action_code = MOVE_FINISH; return 1;
        default:
            if ((key & 0xFFFF) >= 0x8000 && (key & 0xFFFF) <= 0xBFFF) {
                key_action_code = MOVE_FKEY;
                pending_fkey = key & 0xFFFF;
                return 1;
            }
            return key;
    }
}

void checkbox_set(const acc_desc* d, scr_object* control, int checked) {
    if (control) sobj_modify_c(control, checked ? 0 : 2, SO_CHOSEN, -1, -1, 0, 0, nullptr);
    bool numeric = fld_is_number(field_size(d));
    if (checked) store_chain(d, get_be24(d->check_box + CHK_TICKED), 1.0, "Y");
    else store_chain(d, get_be24(d->check_box + CHK_UNTICKED), 0.0, "N");
    (void)numeric;
}

int checkbox_entry(acc_desc* d, int toggle_first) {
    scr_object* control = sobj_find(cur_window(), KIND_CHECK_BOX, d->record, -1, -1);
    if (!control) return -1;
    bool changed = false;
    auto checked = [&] { return (control->flags & SO_CHOSEN) != 0; };
    if (toggle_first) checkbox_set(d, control, !checked()), changed = true;
    for (;;) {
        int key = win_press_button(cur_window(), d->record, KIND_CHECK_BOX);
        if ((key == -26 || key == -20) && mouse_obj_id == int32_t(d->record)) key = ' ';
        if (key < 32) {
            int r = ended(changed, key);
            if (key >= 0 || !changed) key_action(key);
            return r;
        }
        if (key == ' ') checkbox_set(d, control, !checked()), changed = true;
        else if ((key == 'n' || key == 'N') && checked()) checkbox_set(d, control, 0), changed = true;
        else if ((key == 'y' || key == 'Y') && !checked()) checkbox_set(d, control, 1), changed = true;
    }
}

void radio_select(const acc_desc* d, scr_object* control) {
    each_button(d, [&](uint32_t o) {
        uint32_t id = get_be24(table_at(o) + OPR_A);
        scr_object* b = sobj_find(cur_window(), KIND_RADIO_BUTTON, id, -1, -1);
        if (b && b != control && (b->flags & SO_CHOSEN)) sobj_modify_c(b, 2, SO_CHOSEN, -1, -1, 0, 0, nullptr);
        return true;
    });
    if (control) sobj_modify_c(control, 0, SO_CHOSEN, -1, -1, 0, 0, nullptr);
    store_chain(d, get_be24(d->radio_button + RADV_VALUE), 0, "");
}

int radio_hot_key(const acc_desc* d, int key) {
    if (key >= 'A' && key <= 'Z') key = std::tolower(key);
    int result = key;
    each_button(d, [&](uint32_t o) {
        uint32_t id = get_be24(table_at(o) + OPR_A);
        const char* label = str_operand(get_be24(table_at(id) + RADV_TITLE), 0);
        int letter = 0;
        for (const char* p = label; *p; ++p)
            if (*p == '&' && p[1] && p[1] != '&') { letter = static_cast<unsigned char>(p[1]); break; }
            else if (*p == '&' && p[1] == '&') ++p;
        if (!letter)
            for (const char* p = label; *p; ++p)
                if (*p != ' ') { letter = static_cast<unsigned char>(*p); break; }
        if (letter >= 'A' && letter <= 'Z') letter = std::tolower(letter);
        if (letter != key) return true;
        if (id == d->record) {
            result = ' ';
        } else {
            mouse_obj_id = int32_t(id);
            clicked_id = id;
            pointer_row = pointer_col = 0;
            result = -20;
        }
        return false;
    });
    return result;
}

int radio_entry(acc_desc* d, int select_first) {
    scr_object* control = sobj_find(cur_window(), KIND_RADIO_BUTTON, d->record, -1, -1);
    if (!control) return -1;
    if (control->flags & SO_DISPLAY_ONLY) display_radio_group(d);
    bool changed = false;
    if (select_first) radio_select(d, control), changed = true;
    for (;;) {
        int key = win_press_button(cur_window(), d->record, KIND_RADIO_BUTTON);
        if ((key == -26 || key == -20) && mouse_obj_id == int32_t(d->record)) key = ' ';
        else if (key > 0 && key != ' ') key = radio_hot_key(d, key);
        if (key == ' ') {
            radio_select(d, control), changed = true;
            continue;
        }
        if (key < 32) {
            int r = ended(changed, key);
            if (key >= 0 || !changed) key_action(key);
            return r;
        }
    }
}

int checkbox_value_ok(const acc_desc* d, const void* value, uint16_t size) {
    bool numeric = fld_is_number(field_size(d));
    return equals(value, size, get_be24(d->check_box + CHK_UNTICKED), 0.0, "N", numeric) ||
           equals(value, size, get_be24(d->check_box + CHK_TICKED), 1.0, "Y", numeric);
}

int radio_value_ok(const acc_desc* d, const void* value, uint16_t size) {
    bool ok = false;
    each_button(d, [&](uint32_t o) {
        ok = equals(value, size, get_be24(table_at(get_be24(table_at(o) + OPR_A)) + RADV_VALUE), 0, "", true);
        return !ok;
    });
    return ok;
}

const char* field_help_line(acc_desc* d) {
    static char line[101];
    line[0] = 0;
    if (get_be24(d->rec + ACD_ALLOW)) {
        list_message(d, line, sizeof line, 1);
    } else if (get_be24(d->rec + ACD_DISALLOW)) {
        list_message(d, line, sizeof line, 0);
    } else {
        const unsigned char* f = field_of(d);
        const char* name = reinterpret_cast<const char*>(table_at(get_be24(f + FD_NAME)));
        int t = f[FD_TYPE];
        uint16_t size = d->size;
        switch (t) {
            case 'B': case 'F': case 'N': case 'Z':
                std::snprintf(line, sizeof line, "%s - %s %d", name, msg_text(size & FLD_SIGNED ? 10038 : 10037),
                              size & 0x1F);
                break;
            case 'D': {
                char order = locale_chars[3];
                std::snprintf(line, sizeof line, "%s - %s", name, msg_text(order == '2' ? 10039 : order == '3' ? 10040 : 10041));
                break;
            }
            case 'J': case 'L': std::snprintf(line, sizeof line, "%s - %s", name, msg_text(10101)); break;
            case 'T': std::snprintf(line, sizeof line, "%s - %s", name, msg_text(10042)); break;
            default:
                if (!(size & FLD_NUMBER)) std::snprintf(line, sizeof line, "%s - %s %d", name, msg_text(10043), size);
                else std::snprintf(line, sizeof line, "%s - ", name);
        }
    }
    return line;
}

// --- Navigation -------------------------------------------------------------------------------

namespace {

struct item {
    uint32_t op = 0;
    double row = 0, col = 0, width = 0;
    uint32_t id = 0;
    bool option = false;
};

bool option_usable(uint32_t op, item* it) {
    const unsigned char* r = table_at(get_be24(table_at(op) + OPR_A));
    if (get_be16(r + OPT_SECURITY) > security_level) return false;
    if (get_be24(r + OPT_WHEN) && !cond_operand_safe(get_be24(r + OPT_WHEN))) return false;
    if ((r[OPT_FLAGS] & OPTF_STYLE) && (get_be16(r + OPT_STYLE) & OPTS_HIDDEN)) return false;
    it->op = op;
    it->option = true;
    it->row = coord_operand(get_be24(r + OPT_ROW)) + (cur_frame ? cur_frame->row_origin : 0);
    it->col = coord_operand(get_be24(r + OPT_COL)) + (cur_frame ? cur_frame->col_origin : 0);
    it->id = get_be24(table_at(op) + OPR_A);
    it->width = 0;
    return true;
}

bool field_usable(uint32_t op, item* it) {
    acc_desc d;
    get_acc(op, &d, 0);
    if (get_be24(d.rec + ACD_WHEN) && !cond_operand_safe(get_be24(d.rec + ACD_WHEN))) return false;
    if (d.flags & 0x6880) return false;
    it->op = op;
    it->row = d.row;
    it->col = d.col;
    it->width = d.width;
    it->id = d.record;
    return true;
}

// The candidates of the chain for a move from an item of that kind.
template <class F>
void candidates(uint32_t chain, uint32_t current, int kind, F f) {
    for (uint32_t o = chain; o; o = get_be24(table_at(o) + OPR_NEXT)) {
        if (o == current) continue;
        int code = table_at(o)[OPR_OPCODE];
        item it;
        if (code == OP_OPTION) {
            if (option_usable(o, &it)) f(it);
        } else if (kind == OP_ACCEPT && is_field_op(o)) {
            if (field_usable(o, &it)) f(it);
        }
    }
}

item position_of(uint32_t op) {
    item it;
    if (!op) return it;
    if (table_at(op)[OPR_OPCODE] == OP_OPTION) option_usable(op, &it);
    else {
        acc_desc d;
        get_acc(op, &d, 0);
        it.op = op, it.row = d.row, it.col = d.col, it.width = d.width, it.id = d.record;
    }
    return it;
}

// Lexicographic comparison of (row, col) with direction.
bool before(double r1, double c1, double r2, double c2) { return r1 < r2 || (r1 == r2 && c1 < c2); }

// The nearest item after the current one in reading order (right) or before it; past the last
// (or first) the move wraps to the first (or last) of the others.
uint32_t horizontal(uint32_t current, int kind, uint32_t chain, bool right) {
    item cur = position_of(current);
    item best, wrap;
    bool have = false, have_wrap = false;
    // Whether a comes before b in the direction of the move.
    auto first = [&](const item& a, const item& b) {
        return right ? before(a.row, a.col, b.row, b.col) : before(b.row, b.col, a.row, a.col);
    };
    candidates(chain, current, kind, [&](const item& it) {
        if (first(cur, it)) {
            if (!have || first(it, best)) best = it, have = true;
        } else if (!have_wrap || first(it, wrap)) {
            wrap = it, have_wrap = true;
        }
    });
    return have ? best.op : have_wrap ? wrap.op : current;
}

uint32_t vertical(uint32_t current, int kind, uint32_t chain, bool down) {
    item cur = position_of(current);
    item best, wrap;
    bool have = false, have_wrap = false;
    auto better = [&](const item& a, const item& b, bool nearest_row_low) {
        if (a.row != b.row) return nearest_row_low ? a.row < b.row : a.row > b.row;
        return std::fabs(a.col - cur.col) < std::fabs(b.col - cur.col);
    };
    candidates(chain, current, kind, [&](const item& it) {
        if (it.option && it.col != cur.col) return;
        bool ahead = down ? it.row > cur.row : it.row < cur.row;
        if (ahead) {
            if (!have || better(it, best, down)) best = it, have = true;
        } else if (!have_wrap || better(it, wrap, !down ? false : true)) {
            wrap = it, have_wrap = true;
        }
    });
    return have ? best.op : have_wrap ? wrap.op : current;
}

}  // namespace

uint32_t nav_right(uint32_t current, int kind, uint32_t chain) { return horizontal(current, kind, chain, true); }
uint32_t nav_left(uint32_t current, int kind, uint32_t chain) { return horizontal(current, kind, chain, false); }
uint32_t nav_down(uint32_t current, int kind, uint32_t chain) { return vertical(current, kind, chain, true); }
uint32_t nav_up(uint32_t current, int kind, uint32_t chain) { return vertical(current, kind, chain, false); }

uint32_t item_at_pointer(uint32_t chain, uint32_t default_item, int kind) {
    // A clicked control first, by its identifier; then the field under the pointer.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0 && !clicked_id) continue;
        for (uint32_t o = chain; o; o = get_be24(table_at(o) + OPR_NEXT)) {
            int code = table_at(o)[OPR_OPCODE];
            item it;
            if (code == OP_OPTION) {
                if (pass == 0 && option_usable(o, &it) && clicked_id == it.id) return o;
            } else if (kind == OP_ACCEPT && is_field_op(o) && field_usable(o, &it)) {
                if (pass == 0 && clicked_id == it.id) return o;
                if (pass == 1 && !in_review_rows(int(it.row)) && it.row == pointer_row + 1 &&
                    pointer_col + 1 >= it.col && pointer_col + 1 <= it.col + it.width)
                    return o;
            }
        }
    }
    return default_item;
}

uint32_t first_option(uint32_t chain) {
    item best;
    bool have = false;
    for (uint32_t o = chain; o; o = get_be24(table_at(o) + OPR_NEXT)) {
        item it;
        if (table_at(o)[OPR_OPCODE] != OP_OPTION || !option_usable(o, &it)) continue;
        if (!have || before(it.row, it.col, best.row, best.col)) best = it, have = true;
    }
    return have ? best.op : 0;
}
