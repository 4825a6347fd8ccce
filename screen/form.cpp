// Field entry over a small form.
#include "screen/form.h"

#include "foundation/catalogue.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/runtime.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int lines_of(const form_field& f) { return f.lines > 0 ? f.lines : 1; }
int length_of(const form_field& f) { return f.length > 0 ? f.length : f.width - 1; }
bool hidden(const form_field& f) { return f.state && *f.state < 0; }
bool enterable(const form_field& f) { return !f.state || *f.state > 0; }

scr_object* entry_of(scr_window* window, const form_field& f) { return sobj_find(window, SK_ENTRY, 0, f.row, f.col); }

const char* help_of(form_field& f) {
    if (!f.help && f.help_msg > 0) f.help = msg_text(int(f.help_msg));
    return f.help;
}

// Reading order: row, then column, then place in the array.
bool before(const form_field* fields, int a, int b) {
    if (fields[a].row != fields[b].row) return fields[a].row < fields[b].row;
    if (fields[a].col != fields[b].col) return fields[a].col < fields[b].col;
    return a < b;
}

// The field after the current one in reading order (forward) or before it, wrapping round.
int step(const form_field* fields, int count, int current, bool forward) {
    if (current < 0 || current >= count) return current;
    auto precedes = [&](int a, int b) { return forward ? before(fields, a, b) : before(fields, b, a); };
    int best = -1, end = 0;
    for (int i = 0; i < count; ++i) {
        if (precedes(i, end)) end = i;
        if (precedes(current, i) && (best < 0 || precedes(i, best))) best = i;
    }
    return best >= 0 ? best : end;
}

// The field on the chosen row (nearest above or below the current row, wrapping to the other
// end) whose column is closest to the current column.
int vertical(const form_field* fields, int count, int current, bool up) {
    if (current < 0 || current >= count) return current;
    const int row = fields[current].row, col = fields[current].col;
    auto better_row = [&](int r, int best) { return up ? r > best : r < best; };
    bool found = false;
    int best_row = 0;
    // First the rows past the current one; when there are none, the whole form (wrapping).
    for (int pass = 0; pass < 2 && !found; ++pass)
        for (int i = 0; i < count; ++i) {
            if (!enterable(fields[i])) continue;
            int r = fields[i].row;
            if (pass == 0 && !(up ? r < row : r > row)) continue;
            if (!found || better_row(r, best_row)) best_row = r;
            found = true;
        }
    if (!found) return current;
    int pick = -1;
    for (int i = 0; i < count; ++i) {
        if (!enterable(fields[i]) || fields[i].row != best_row) continue;
        if (pick < 0 || std::abs(fields[i].col - col) < std::abs(fields[pick].col - col)) pick = i;
    }
    return pick;
}

// The entry field brought up to date after a field: one-line fields show the buffer,
// multi-line fields read the control's text back.
void refresh_field(scr_window* window, form_field& f) {
    scr_object* o = entry_of(window, f);
    if (!o) return;
    if (lines_of(f) == 1)
        sobj_modify_i(o, 0, 0, f.row, f.col, f.data);
    else
        sobj_get_text(o, f.data, length_of(f) + 1);
}

// A positive result ends the text there; trailing blanks and control characters go.
void cut_text(char* data, int length) {
    data[length] = 0;
    while (length > 0 && (unsigned char)data[length - 1] <= ' ') data[--length] = 0;
}

}  // namespace

void form_show_fields(scr_window* window, form_field* fields, int count) {
    for (int i = 0; i < count; ++i) {
        form_field& f = fields[i];
        if (scr_object* o = entry_of(window, f)) {
            if (lines_of(f) == 1 && !hidden(f)) sobj_modify_i(o, 0, 0, f.row, f.col, f.data);
            continue;
        }
        scr_object* o = sobj_create_i(SK_ENTRY, window, 0, 0, lines_of(f), f.width - 1, f.row, f.col);
        if (o && !hidden(f)) sobj_set_text(o, f.data, 0);
    }
}

int field_next(const form_field* fields, int count, int current) { return step(fields, count, current, true); }

int field_prev(const form_field* fields, int count, int current) { return step(fields, count, current, false); }

int field_up(const form_field* fields, int count, int current) { return vertical(fields, count, current, true); }

int field_down(const form_field* fields, int count, int current) { return vertical(fields, count, current, false); }

int field_at_mouse(scr_window* window, const form_field* fields, int count, int current) {
    int row = mouse_row - (window ? int(window->row) : 0);
    int col = mouse_col - (window ? int(window->col) : 0);
    for (int i = 0; i < count; ++i) {
        const form_field& f = fields[i];
        if (row >= f.row && row <= f.row + lines_of(f) - 1 && col >= f.col && col <= f.col + f.width - 1) return i;
    }
    return current;
}

int field_entry(scr_window* window, form_field* fields, int count, int all) {
    if (!window) window = scr_default_window("");
    form_show_fields(window, fields, count);
    int first = 0;
    while (first < count && !enterable(fields[first])) ++first;
    bool accept_all = false;
    bool again = false;       // entered again after a refusal: its help is not set again
    bool mouse_jump = false;  // reached by a click on itself
    int step = 1;             // the way the last move went, for skipping fields not entered
    int i = 0;
    while (i >= 0 && i < count) {
        form_field& f = fields[i];
        if (!enterable(f)) {
            i += step;
            continue;
        }
        int options = IN_SHOWN;
        if (all && !f.validate) {
            options |= IN_MANDATORY;
            accept_all = false;
        }
        bool validate = accept_all;
        int target = -1;  // the field a navigation key moves to
        if (!accept_all) {
            if (!again && !mouse_jump) help_pending = help_of(f);
            again = mouse_jump = false;
            field_own_help = f.help_cb != nullptr;
            int was_active = input_active;
            input_active = 1;
            if (lines_of(f) == 1)
                if (scr_object* o = entry_of(window, f)) sobj_set_text(o, f.data, 1);
            std::string before(f.data);
            int r = win_input_ex(window, 0, f.row, f.col, f.data, length_of(f), options, lines_of(f), f.width - 1);
            field_own_help = 0;
            input_active = was_active;
            // The entry control gives what was typed with the key that ended it: End and Page
            // Down accept the form with it; a key that moves leaves the field as it was.
            int move = r > 0 ? gui_end_key(nullptr) : 0;
            if (move & (MOVE_BY_DOWN | MOVE_BY_UP | MOVE_BY_LEFT | MOVE_BY_RIGHT | MOVE_BY_BACKTAB | MOVE_BY_POINTER)) {
                std::strcpy(f.data, before.c_str());
                r = move & MOVE_BY_DOWN ? -8 : move & MOVE_BY_UP ? -7 : move & MOVE_BY_LEFT ? -10
                    : move & MOVE_BY_RIGHT ? -9 : move & MOVE_BY_BACKTAB ? -25 : -20;
            }
            if (r > 0) {
                if (move & MOVE_BY_END) accept_all = true;
                cut_text(f.data, r);
                if (events_raised & (EV_ACCEPT | EV_ACCEPT2)) accept_all = true;
                validate = true;
            } else if (r == 0) {
                validate = true;
            } else if (r == -1 || r == -2) {
                refresh_field(window, f);
                return -1;
            } else if (all && i > first && (r == -25 || r == -10 || r == -7)) {
                target = i - 1;
                step = -1;
            } else if (r == -3 || r == -4) {
                accept_all = true;
                validate = true;
            } else if (!all && (r == -7 || r == -8)) {
                target = r == -7 ? field_up(fields, count, i) : field_down(fields, count, i);
            } else if (!all && (r == -10 || r == -25 || r == -9)) {
                target = r == -9 ? field_next(fields, count, i) : field_prev(fields, count, i);
                step = r == -9 ? 1 : -1;
            } else if (!all && (r == -20 || r == -19)) {
                target = field_at_mouse(window, fields, count, i);
                if (target == i) mouse_jump = true;
                if (!enterable(fields[target])) target = i;
            } else if ((r == -5 || r == -23) && f.help_cb) {
                int h = f.help_cb(i);
                form_show_fields(window, fields, count);
                if (h != 0 && h != -1)
                    validate = true;
                else
                    again = true;
            } else {
                scr_beep();
                again = true;
            }
        }
        if (target >= 0) {
            refresh_field(window, f);
            if (target != i && step == -1) {
                // Backwards past fields that are not entered; none left: stay.
                int t = target;
                while (t >= 0 && !enterable(fields[t])) --t;
                target = t >= 0 ? t : i;
            }
            if (step == 1 && !enterable(fields[target])) {
                int t = target;
                while (t < count && !enterable(fields[t])) ++t;
                target = t < count ? t : i;
            }
            step = 1;
            i = target;
            continue;
        }
        if (!validate) continue;  // the same field again
        int v = f.validate ? f.validate(f.data) : 0;
        if (v == 1) {
            if (!accept_all) msg_show("Data Mandatory");
            accept_all = false;
            again = true;
            refresh_field(window, f);
            continue;
        }
        if (v < 0) {
            accept_all = false;
            again = true;
            refresh_field(window, f);
            continue;
        }
        if (v >= 3) form_show_fields(window, fields, count);
        if (v == 2) accept_all = true;
        refresh_field(window, f);
        step = 1;
        ++i;
    }
    return accept_all ? -4 : 0;
}
