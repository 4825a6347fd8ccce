// Showing one field from its decoded descriptor: entry fields, display-only texts, check boxes,
// radio buttons and data-grid cells.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/grid_export.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/op_codes.h"
#include "foundation/expr_stack.h"
#include "foundation/number.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "screen/screen.h"

namespace {

// Without the ACCF_OPTIONAL bit the mask can be tested with a plain &; left in, a field that is
// merely optional would pass for a hidden one. F_DISPLAY_ONLY drops the bit for the same reason.
constexpr uint32_t F_HIDDEN = ACCF_SUPPRESS & ~ACCF_OPTIONAL;
constexpr uint32_t F_DISPLAY_ONLY = ACCF_READ_ONLY & ~ACCF_OPTIONAL;
// Texts are cut to this length before the closing zero is written, and the buffer of FMT_ROOM
// still has room for it at text[1024].
constexpr int TEXT_MAX = 1024;
constexpr int FMT_ROOM = 2100;  // a formatted value: texts up to 2047, numbers far less
constexpr int DEFAULT_COLOUR = 0x4000;

// Input kept per field record until it is shown again. An entry lives from field_input_keep until
// field_input_take removes it or field_input_forget_all empties the map.
std::map<uint32_t, std::string>& saved_inputs() {
    static std::map<uint32_t, std::string> inputs;
    return inputs;
}

int field_type(const acc_desc* d) { return field_of(d)[FD_TYPE]; }

// The address is worked out anew at each call from the field, its subscript and its object, so a
// changed subscript is followed. A field without an object passes a null one.
unsigned char* field_storage(const acc_desc* d) {
    uint32_t obj = get_be24(d->rec + ACD_OBJECT);
    return field_addr(nullptr, get_be24(d->rec + ACD_FIELD), get_be24(d->rec + ACD_SUBSCRIPT),
                      obj ? table_at(obj) : nullptr);
}

// A number formatted through the descriptor's picture, else by the size word.
int format_number(char* out, double v, const acc_desc* d, uint16_t size, int type) {
    // Remembers the unformatted value of a date field; display_field sets it to 0 first, so it
    // stays 0 unless a date was formatted since.
    if (type == 'D') field_date_shown = v;
    // A picture is applied with the descriptor's display size, while plain formatting goes by the
    // size word of the stored value.
    if (d->picture && *d->picture) return fmt_typed(out, &v, d->size, d->picture, uint16_t(type));
    return fmt_by_type(out, &v, size, uint16_t(type), 0);
}

// A value the engine computes, as the check boxes compare them.
struct plain_value {
    // Tells which member holds the value: n when true, s when false. The other keeps its initial 0
    // or empty text.
    bool number = false;
    double n = 0;
    std::string s;
};

plain_value stored_value(const acc_desc* d) {
    plain_value v;
    uint16_t size = field_size(d);
    const unsigned char* addr = field_storage(d);
    if (fld_is_number(size)) {
        v.number = true;
        fld_to_double(addr, size, &v.n);
    } else {
        // For a text the size word is the length itself, so the full storage is taken, trailing
        // blanks included.
        v.s.assign(reinterpret_cast<const char*>(addr), size);
    }
    return v;
}

// The value a chain leaves on the stack; the stack is emptied.
plain_value chain_value(uint32_t chain) {
    plain_value v;
    int top = expr_stack.top;
    // The chain runs from an empty stack, which puts its result in slot 0 whatever was there
    // before the call. A chain that leaves nothing gives an empty text.
    expr_stack.top = -1;
    run_ops(chain);
    if (expr_stack.top >= 0) {
        if (expr_stack.size[0] & FLD_NUMBER) {
            v.number = true;
            v.n = expr_stack.value[0].number;
        } else {
            // The length comes from the size word, not from a closing zero.
            v.s.assign(expr_stack.value[0].text, expr_stack.size[0]);
        }
    }
    expr_stack.top = top;
    return v;
}

// A text turned into the field's class: a number parsed (0 when it is none).
plain_value as_class(const std::string& text, bool number) {
    plain_value v;
    v.number = number;
    if (!number) {
        v.s = text;
        return v;
    }
    uint16_t size = 0;
    if (parse_number(text.c_str(), &v.n, &size) != 0) v.n = 0;
    return v;
}

// Values of different classes are never equal, so callers bring both to the field's class with
// as_class first.
bool same_value(plain_value a, plain_value b) {
    if (a.number != b.number) return false;
    if (a.number) return value_compare(&a.n, &b.n, FLD_STACK_NUMBER, FLD_STACK_NUMBER) == 0;
    return value_compare(a.s.data(), b.s.data(), uint16_t(a.s.size()), uint16_t(b.s.size())) == 0;
}

// The text of a default chain formatted like the field's value into out; its length.
int default_text(char* out, const acc_desc* d, int fmt_length, int width) {
    // Without a DEFAULT chain a number formats as 0 and a text as blanks over the width, for
    // example ten blanks for a width of 10.
    uint32_t chain = get_be24(d->rec + ACD_DEFAULT);
    uint16_t size = field_size(d);
    int type = field_type(d);
    if (fld_is_number(size)) {
        double v = 0;
        if (chain) v = chain_value(chain).n;
        return format_number(out, v, d, size, type);
    }
    std::string s = chain ? chain_value(chain).s : std::string(size_t(width), ' ');
    return fmt_by_type(out, s.data(), uint16_t(fmt_length), 'A', int(s.size()));
}

bool in_review_section(const acc_desc* d) { return (d->flags & ACCF_IN_SECTION) != 0; }

// Colours of a field's object: the review-area colours for a review-row object, replaced by
// the field's own.
void field_colours(const acc_desc* d, int* fg, int* bg) {
    *fg = *bg = 0;
    // Sets the base that the field's own colours then replace one by one; a 0 means no colour is
    // named, and the base stays.
    if (in_review_section(d)) review_colours(cur_proc(), fg, bg);
    if (d->fg) *fg = d->fg;
    if (d->bg) *bg = d->bg;
}

void put_grid_cell(const acc_desc* d, const char* text) {
    scr_window* w = cur_window();
    uint32_t proc = cur_proc();
    int fg, bg;
    field_colours(d, &fg, &bg);
    highlight_colours(d->record, &fg, &bg);
    // A colour named but evaluated to 0 takes back an earlier one.
    if (!fg && get_be24(d->rec + ACD_FG)) fg = DEFAULT_COLOUR;
    if (!bg && get_be24(d->rec + ACD_BG)) bg = DEFAULT_COLOUR;
    scr_object* cell = sobj_find_cell(w, grid_id(proc), win_rel_col(w, d->col));
    // review_row counts from 0 and the cell is changed at review_row + 1, so the first review row
    // goes to row 1. A column without a cell is passed over.
    if (cell) sobj_modify_c(cell, 0, 0, frame_state()->review_row + 1, -1, fg, bg, text);
}

void refresh_if(int refresh_now) {
    if (refresh_now) refresh_window();
}

}  // namespace

// On a grid screen, fields outside the review section or its rows fail this test and are drawn as
// ordinary window objects.
bool grid_cell_field(const acc_desc* d) {
    uint32_t proc = cur_proc();
    return is_grid(proc) && (d->flags & ACCF_IN_SECTION) && in_review_rows(int(d->row));
}

// Replaces any text kept earlier for the record. A null is kept as an empty text, which
// field_input_take hands back as "" and not as null, so it still counts as input.
void field_input_keep(uint32_t record, const char* text) { saved_inputs()[record] = text ? text : ""; }

// Hands over a copy that the caller must release with free, and removes the entry, so the same
// input is shown once. Null means nothing was kept.
char* field_input_take(uint32_t record) {
    auto it = saved_inputs().find(record);
    if (it == saved_inputs().end()) return nullptr;
    char* text = strdup(it->second.c_str());
    saved_inputs().erase(it);
    return text;
}

void field_input_forget_all() { saved_inputs().clear(); }

// Returns the number of characters copied, cut to length. The closing zero is written only when
// there is room: a text that fills all of length gets none, so callers allow one byte more or
// close it themselves.
int field_value_text(acc_desc* d, char* buffer, int length) {
    char text[FMT_ROOM];
    uint16_t size = field_size(d);
    const unsigned char* addr = field_storage(d);
    int n;
    if (fld_is_number(size)) {
        double v;
        fld_to_double(addr, size, &v);
        n = format_number(text, v, d, size, field_type(d));
    } else {
        n = fmt_by_type(text, addr, size, 'A', size);
    }
    if (n > length) n = length;
    if (n < 0) n = 0;
    std::memcpy(buffer, text, size_t(n));
    if (n < length) buffer[n] = 0;
    return n;
}

// Works in two stages: the mode picks the text (stored value, kept input, default or blanks), then
// the text goes to the export, a grid cell or a window object. The object is created at the first
// showing and changed in place afterwards.
void display_field(acc_desc* d, int refresh_now, uint32_t extra_flags, int show_mode, int quiet) {
    if (d->check_box) return display_field_value(d, refresh_now, show_mode, nullptr);
    if (d->radio_group) return display_radio(d, refresh_now, show_mode, nullptr);
    field_date_shown = 0;
    if (d->flags & ACCF_BLANK) show_mode = SHOW_BLANK;
    int cond = cond_operand(get_be24(d->rec + ACD_WHEN));
    // With ACCF_NO_CLEAR a false WHEN leaves what is on the screen untouched; without it the code
    // goes on and may remove the object.
    if ((d->flags & ACCF_NO_CLEAR) && !cond) return refresh_if(refresh_now);

    int width = d->width > TEXT_MAX ? TEXT_MAX : d->width;
    uint16_t size = field_size(d);
    bool number = fld_is_number(size);
    int fmt_length = d->size;
    // A text is formatted by its storage length when that differs from the display size.
    if (!number && d->size != size) fmt_length = size;
    if (!number && fmt_length > TEXT_MAX) fmt_length = width = TEXT_MAX;

    static char text[FMT_ROOM];
    int n = 0;
    // Kept input wins over the stored value and the default in these two modes. SHOW_VALUE does
    // not take it, so it stays for a later call.
    char* saved = (show_mode == SHOW_TYPED || show_mode == SHOW_INPUT) ? field_input_take(d->record) : nullptr;
    if (show_mode == SHOW_VALUE) {
        n = field_value_text(d, text, TEXT_MAX);
    } else if (saved) {
        n = int(strnlen(saved, TEXT_MAX));
        std::memcpy(text, saved, size_t(n));
    } else if (show_mode == SHOW_TYPED || (show_mode >= SHOW_DEFAULT && (d->flags & ACCF_FROM_DISPLAY))) {
        n = field_value_text(d, text, TEXT_MAX);
    } else if (show_mode >= SHOW_DEFAULT && (d->flags & ACCF_OPTIONAL)) {
        n = default_text(text, d, fmt_length, width);
        if (n > TEXT_MAX) n = TEXT_MAX;
        // The fill character replaces trailing blanks up to the width: "12" in a width of 6 with
        // the fill '*' becomes "12****". A byte below the space means no fill.
        unsigned char fill = d->rec[ACD_FILL];
        if (fill >= ' ') {
            while (n > 0 && text[n - 1] == ' ') --n;
            while (n < width) text[n++] = char(fill);
        }
    } else {
        n = width;
        std::memset(text, ' ', size_t(n));
        // Modes below SHOW_DEFAULT become a true blank, which empties or removes the object
        // further on. The others show the blanks as a text.
        if (show_mode < SHOW_DEFAULT) show_mode = SHOW_BLANK;
    }
    if (show_mode == SHOW_INPUT && !saved && d->op && screen_custom_list()) {
        // The value entry starts with: the field's default trigger may give its shown form.
        if (n < 0) n = 0;
        if (n > TEXT_MAX) n = TEXT_MAX;
        // The trigger gets the text padded to the full width, as it may write its own form in
        // place and that can be longer than the default.
        if (n < width) std::memset(text + n, ' ', size_t(width - n));
        if (n < width) n = width;
        text[n] = 0;
        run_field_trigger(screen_custom_list(), CF_BEFORE_ACCEPT, d->op, text, n);
        // The result is read up to the first zero and never beyond the length handed to the
        // trigger.
        n = int(strnlen(text, size_t(n)));
    }
    std::free(saved);
    if (n < 0) n = 0;
    text[n] = 0;
    // A hidden field leaves only here, after its kept input has been used up and its trigger has
    // run.
    if (d->flags & F_HIDDEN) return;

    scr_window* w = cur_window();
    if (!w) return;
    int row = win_rel_row(w, d->row), col = win_rel_col(w, d->col);
    // Cuts the object at the window's right edge: with 80 columns, a field of 20 at column 70
    // becomes 10 wide. The text itself is not shortened.
    if (col >= 0 && col < w->width_c && col + width >= w->width_c) {
        width = w->width_c - col;
        if (width < 1) width = 1;
    }
    // With ACCF_SHOW_VALUE a field whose WHEN is false still shows its value; otherwise it counts
    // as blank.
    bool blank = show_mode == SHOW_BLANK || (!(d->flags & ACCF_SHOW_VALUE) && !cond);

    // Flags from the caller replace the field's own, of which just italic and fixed width are
    // kept.
    uint32_t dflags = extra_flags ? extra_flags | (d->attrs & (ACCL_ITALIC | ACCL_FIXED_WIDTH)) : d->attrs;
    if (in_review_section(d)) dflags |= DSPF_PLACED;
    uint32_t attrs = display_attrs(dflags, proc_flags_b(cur_proc()), 1, in_review_rows(int(d->row)));
    // The entry field's own look: case, alignment by type, date control, secret, read-only.
    attrs |= input_style(d);

    // While exporting, nothing is drawn: grid cells are handed to the export and other fields are
    // dropped.
    if (export_mode()) {
        if (grid_cell_field(d)) export_cell(col, blank ? "" : text, 0, 0, nullptr);
        return;
    }
    if (grid_cell_field(d)) {
        put_grid_cell(d, blank ? "" : text);
        return refresh_if(refresh_now);
    }
    bool display_only = (d->flags & F_DISPLAY_ONLY) != 0;
    int kind = display_only ? SK_TEXT : SK_ENTRY;
    // A display-only text has no id, so it is looked up by its position; an entry field also
    // carries its record, which sobj_find in form_enable searches by.
    uint32_t id = display_only ? 0 : d->record;
    scr_object* o = sobj_find_at(w, kind, id, row, col, 0, 0, 0);
    if (blank) {
        if (!o) return refresh_if(refresh_now);
        // A false WHEN removes the object. With a true WHEN it stays in place and is merely
        // emptied.
        if (!cond) sobj_delete(o);
        else if (quiet && o->control) sobj_modify_i(o, 4, 0, -1, -1, "");
        else sobj_set_text(o, "", 0);
        return refresh_if(refresh_now);
    }
    int fg, bg;
    field_colours(d, &fg, &bg);
    // Greying applies to FORM-ENTRY screens. A field with a false WHEN gets this far only through
    // ACCF_SHOW_VALUE, as the others were blank.
    bool disabled = !cond && (get_u16(table_at(cur_proc()) + PROC_FLAGS_C) & PROCC_FORM_ENTRY);
    if (!o) {
        if (display_only && !in_review_section(d)) attrs |= OA_DATA_LOOK;
        if (disabled) attrs |= OA_DISABLED;
        o = sobj_create(kind, w, id, attrs, 1, width, row, col, display_only ? 0 : d->scale, fg, bg);
        if (!o) return refresh_if(refresh_now);
        if (!display_only && d->help) sobj_set_help(o, d->help, 1);
        // A new object gets its first text through sobj_set_text, whatever the caller asked.
        quiet = 0;
    } else {
        // Also true when the object has a colour and the field no longer names one; DEFAULT_COLOUR
        // then takes the old colour back.
        if ((fg && fg != o->fg) || (bg && bg != o->bg) || (!fg && o->fg) || (!bg && o->bg))
            sobj_modify_c(o, 0, 0, -1, -1, fg ? fg : DEFAULT_COLOUR, bg ? bg : DEFAULT_COLOUR, nullptr);
        bool was_disabled = (o->flags & OA_DISABLED) != 0;
        // Mode 0 sets the flag and mode 2 clears it, and the object is touched only when its state
        // changes.
        if (disabled != was_disabled) sobj_modify_i(o, disabled ? 0 : 2, OA_DISABLED, -1, -1, nullptr);
    }
    if (quiet && o->control) sobj_modify_i(o, 4, 0, -1, -1, text);
    else sobj_set_text(o, text, 0);
    refresh_if(refresh_now);
}

void display_field_default(acc_desc* d) { display_field(d, 1, 0, SHOW_DEFAULT, 1); }

// Shows what is in storage and leaves any kept input for a later SHOW_TYPED or SHOW_INPUT.
void display_field_current(acc_desc* d, int refresh_now, uint32_t extra_flags) {
    display_field(d, refresh_now, extra_flags, SHOW_VALUE, 0);
}

namespace {

// What a check box or radio button shows: checked and disabled, with the caption when new.
void show_choice(acc_desc* d, int kind, bool checked, bool disabled, int show_mode, const char* caption,
                 int refresh_now) {
    scr_window* w = cur_window();
    if (!w) return;
    scr_object* o = sobj_find_ext(w, kind, d->record, -1, -1, 0, 0, 0);
    // Blanking does not create a control, unless a caption is given: then an unchecked one is
    // made.
    if (show_mode == SHOW_BLANK && !caption && !o) return;
    int fg = d->fg, bg = d->bg;
    uint32_t want = (checked ? uint32_t(SO_CHOSEN) : 0u) | (disabled ? uint32_t(OA_DISABLED) : 0u);
    if (!o) {
        int row = win_rel_row(w, d->row), col = win_rel_col(w, d->col);
        int width = caption ? hotkey_text_len(caption) + 2 : 1;
        o = sobj_create(kind, w, d->record, want, 1, width, row, col, 0, fg, bg);
        if (!o) return;
        if (d->help) sobj_set_help(o, d->help, 1);
        sobj_set_text(o, caption ? caption : "", 0);
    } else {
        uint32_t have = o->flags & (uint32_t(SO_CHOSEN) | uint32_t(OA_DISABLED));
        // Only differing bits are sent. An object that is chosen and should be disabled instead
        // first gets the disabled flag, then loses the chosen one.
        if (want & ~have) sobj_modify_i(o, 0, want & ~have, -1, -1, nullptr);
        if (have & ~want) sobj_modify_i(o, 2, have & ~want, -1, -1, nullptr);
        // If the field names no colour, the object keeps its own, unlike in display_field.
        if ((fg && fg != o->fg) || (bg && bg != o->bg))
            sobj_modify_c(o, 0, 0, -1, -1, fg ? fg : DEFAULT_COLOUR, bg ? bg : DEFAULT_COLOUR, nullptr);
        if (caption) sobj_set_text(o, caption, 0);
    }
    refresh_if(refresh_now);
}

}  // namespace

// Finds the value for the mode, then the value that means ticked, both in the field's class, and
// checks the box when they are equal.
void display_field_value(acc_desc* d, int refresh_now, int show_mode, const char* caption) {
    if (export_mode()) return;
    bool number = fld_is_number(field_size(d));
    plain_value v;
    char* saved = (show_mode == SHOW_TYPED || show_mode == SHOW_INPUT) ? field_input_take(d->record) : nullptr;
    if (show_mode == SHOW_VALUE) {
        v = stored_value(d);
    } else if (saved) {
        v = as_class(saved, number);
    } else if (show_mode < SHOW_VALUE) {
        // A blank box compares as 0 or an empty text, so it is unchecked unless that is its ticked
        // value.
        v.number = number;
    } else if (show_mode == SHOW_TYPED) {
        v = stored_value(d);
    } else {
        // The check box's own default comes before the field's DEFAULT chain; with neither, the
        // value is 0 or "N".
        uint32_t chain = d->check_box ? get_be24(d->check_box + CHK_DEFAULT) : 0;
        if (!chain) chain = get_be24(d->rec + ACD_DEFAULT);
        if (chain) {
            v = chain_value(chain);
            if (v.number != number) v = as_class(v.s, number);
        } else {
            v = as_class(number ? "0" : "N", number);
        }
    }
    std::free(saved);
    if (d->flags & F_HIDDEN) return;
    uint32_t ticked = d->check_box ? get_be24(d->check_box + CHK_TICKED) : 0;
    // Without a CHK_TICKED chain, 1 or "Y" means ticked: a numeric field holding 1 is checked, one
    // holding 2 is not.
    plain_value on = ticked ? chain_value(ticked) : as_class(number ? "1" : "Y", number);
    if (on.number != number) on = as_class(on.s, number);
    bool checked = same_value(v, on);
    int cond = cond_operand(get_be24(d->rec + ACD_WHEN));
    bool disabled = !cond || (d->flags & F_DISPLAY_ONLY);
    if (grid_cell_field(d)) return;
    show_choice(d, KIND_CHECK_BOX, checked, disabled, show_mode, caption, refresh_now);
}

void display_radio(acc_desc* d, int refresh_now, int show_mode, const char* caption) {
    if (export_mode()) return;
    // A button reflects the stored value alone, so default and input modes leave it as it stands.
    if (show_mode == SHOW_DEFAULT || show_mode == SHOW_INPUT) return;
    if (d->flags & F_HIDDEN) return;
    bool checked = false;
    if (show_mode != SHOW_BLANK && d->radio_button) {
        bool number = fld_is_number(field_size(d));
        // Each button has its own value to compare with the shared field: with buttons for 1, 2
        // and 3 and 2 stored, the second is checked.
        plain_value mine = chain_value(get_be24(d->radio_button + RADV_VALUE));
        if (mine.number != number) mine = as_class(mine.s, number);
        checked = same_value(stored_value(d), mine);
    }
    int cond = cond_operand(get_be24(d->rec + ACD_WHEN));
    bool disabled = !cond || (d->flags & F_DISPLAY_ONLY);
    if (grid_cell_field(d)) return;
    show_choice(d, KIND_RADIO_BUTTON, checked, disabled, show_mode, caption, refresh_now);
}

void display_radio_group(acc_desc* d) {
    if (!d->radio_group) return;
    // Buttons name their group by its offset in the op table, so the pointer is turned back into
    // one for the comparison.
    uint32_t group = uint32_t(d->radio_group - op_table_base);
    uint32_t first = get_be24(d->radio_group + RAD_FIRST);
    // Starts at the op after RAD_FIRST. Statements between buttons are skipped; any other op, or a
    // button of another group, ends the walk.
    for (uint32_t op = first ? get_be24(table_at(first) + OPR_NEXT) : 0; op; op = get_be24(table_at(op) + OPR_NEXT)) {
        int opcode = table_at(op)[OPR_OPCODE];
        if (opcode == OP_STATEMENT) continue;
        if (opcode != OP_RADIO_BUTTON || get_be24(table_at(op) + OPR_C) != group) break;
        acc_desc button;
        get_acc(op, &button, 1);
        // Passes no refresh, so refresh_window is not called for each button.
        display_radio(&button, 0, SHOW_VALUE, nullptr);
    }
}
