// DISPLAY items: preparing an item, its text, place, attributes and colours, and the mapping of
// rows onto the current review row.
#include <cstring>
#include <string>

#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/grid_export.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "foundation/hooks.h"
#include "format/op_codes.h"
#include "foundation/expr_stack.h"
#include "foundation/memory.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"

// Turns DISPLAY items into text with a place, attributes and colours, and puts the result into a
// window, a grid cell or the export. display_item is the main path: eval_display_item settles the
// item's record, display_value runs its value operations, format_display_value makes the text, and
// review_row_map and display_attrs decide row and look. A picture worked out at run time is kept
// in static storage by eval_display_item, so formatting must follow the evaluation of the same
// item. last_display_row and next_display_col carry the place from one item to a later one that
// names no row or column.
uint32_t display_attrs(uint32_t f, uint32_t screen_flags, int for_field, int in_review) {
    uint32_t a = 0;
    if (f & DSPF_BOLD) a |= OA_BOLD;
    if (f & DSPF_DIM) a |= OA_DIM;
    if (f & DSPF_INVERSE) a |= OA_INVERSE;
    if (f & DSPF_FIXED) a |= OA_FIXED;
    if (f & DSPF_ITALIC) a |= OA_ITALIC;
    // Left is both alignment bits together, so it has to be tested by equality before either bit
    // alone is read as right or centre.
    if ((f & DSPF_LEFT) == DSPF_LEFT) {
        a |= OA_LEFT;
    } else {
        if (f & DSPF_RIGHT) a |= OA_RIGHT;
        if (f & DSPF_CENTRE) a |= OA_CENTRE;
        if ((f & DSPF_ANCHOR) && (f & DSPF_LEFT)) a |= OA_ANCHOR;
    }
    bool review = (screen_flags & PROCB_REVIEW) && in_review;
    bool placed = (f & DSPF_PLACED) != 0;
    if (!for_field) {
        if (f & DSPF_FLASH) a |= OA_FLASH;
        if (f & DSPF_UNDERLINE) a |= OA_UNDERLINE;
        // An item marked neither prompt nor data gets the data look only in a section, undimmed
        // and off the review rows. One marked as data gets it everywhere except in a section's
        // review row.
        if (!(f & (DSPF_PROMPTS | DSPF_DATA)) && placed && !(f & DSPF_DIM) && !review) a |= OA_DATA_LOOK;
        if ((f & DSPF_DATA) && !(placed && review)) a |= OA_DATA_LOOK;
        // Plain prompts are right-aligned by default.
        if ((a & OA_DIM) && !(a & (OA_DATA_LOOK | OA_INVERSE | OA_FLASH | OA_CENTRE | OA_RIGHT | OA_LEFT)))
            a |= OA_RIGHT;
    }
    if (placed && review) a |= OA_REVIEW_ROW;
    return a;
}

// Maps a row operand to an absolute row. With first = 5, lines = 2, rows = 10, review_row = 3 and
// a row origin of 0, row 5 gives 3 * 2 + 5 = 11 and row 6 gives 12. Row 7 is beyond the first
// record's lines but inside the area, so it falls back to that record's first line, 11. An operand
// below 1 counts as 1.
int review_row_map(uint32_t proc, uint32_t row_operand) {
    proc = proc_or_cur(proc);
    int n = count_operand(row_operand);
    if (n < 1) n = 1;
    // Outside a statement chain that runs for the review row, rows are taken literally and only
    // the origin is added.
    if (!(frame_flags() & SCF_REVIEW_ROW) || !has_review(proc)) return n + row_origin();
    review_geometry g = review_of(proc);
    int c = frame_state()->review_row;
    if (n < g.first || n >= g.first + g.rows * g.lines) {
        // Outside the area while a mode pages by screens, the item is not shown.
        if (current_mode_flags() & (MODEA_NEXT_SCR | MODEA_PREV_SCR)) return -1;
        return n + row_origin();
    }
    if (n < g.first + g.lines) return c * g.lines + n + row_origin();
    return c * g.lines + g.first + row_origin();
}

// Takes an absolute row, so the origin comes off before the comparison. The end is exclusive:
// first = 5 with 10 rows of 2 lines covers 5 to 24.
int in_review_rows(int row) {
    uint32_t proc = cur_proc();
    if (!has_review(proc)) return 0;
    review_geometry g = review_of(proc);
    int r = row - row_origin();
    return r >= g.first && r < g.first + g.rows * g.lines ? 1 : 0;
}

// Takes zero-based, window-relative positions; a window with SW_FULL accepts any position,
// negative ones included.
int pos_in_window(const scr_window* w, int row, int col) {
    if (w->flags & SW_FULL) return 1;
    return row >= 0 && col >= 0 && row < w->height_c && col < w->width_c;
}

namespace {

// The picture a run-time picture chain left, for the item that display_item shows next.
char current_picture[sizeof picture_code];
// True only while current_picture belongs to the item evaluated last; each eval_display_item call
// clears it first.
bool picture_current = false;

constexpr int TEXT_MAX = 1024;
constexpr int DEFAULT_COLOUR = 0x4000;

int operand_or_zero(const unsigned char* r, int at) {
    uint32_t o = get_be24(r + at);
    return o ? int(coord_operand(o)) : 0;
}

}  // namespace

// Returns either the table's own record or work, so callers must read through the returned pointer
// and keep work alive as long as they use it. work must hold DPI_PRINT_SIZE bytes for print and
// DPI_DISPLAY_SIZE otherwise.
const unsigned char* eval_display_item(uint32_t item, unsigned char* work, int for_print, const custom_entry** entry) {
    const unsigned char* it = table_at(item);
    if (entry) *entry = for_print ? nullptr : custom_for_display(screen_custom_list(), item);
    picture_current = false;
    uint16_t attr = get_u16(it + DPI_ATTR);
    uint32_t picture = get_be24(it + DPI_PICTURE);
    bool picture_chain = (picture & NUM_CHAIN_BIT) != 0;
    if (!picture_chain && (attr & DPA_EXTENDED)) return it;
    int full = for_print ? DPI_PRINT_SIZE : DPI_DISPLAY_SIZE;
    int length = (attr & DPA_EXTENDED) ? full : DPI_BASE_SIZE;
    // A short record is copied over zeros, so the extended slots it lacks read as 0, which means
    // "not given" to the code that tests them.
    std::memset(work, 0, size_t(full));
    std::memcpy(work, it, size_t(length));
    if (picture_chain) {
        char text[200];
        chain_to_text(picture & NUM_IMMEDIATE_MAX, text, sizeof text);
        size_t n = std::strlen(text);
        while (n && text[n - 1] == ' ') text[--n] = 0;
        str_lower(text);
        bool numeric_item = fld_is_number(get_u16(work + DPI_SIZEWORD));
        // The picture counts only if it compiles and agrees with the item on being numeric or not;
        // otherwise the item keeps its own size and width.
        if (n && picture_compile(text) >= 0 && fld_is_number(picture_size) == numeric_item) {
            put_be16(work + DPI_SIZEWORD, picture_size);
            // The width slot is one byte: a picture 300 wide is stored as 0, and item_prompt then
            // measures the item instead.
            work[DPI_WIDTH] = static_cast<unsigned char>(picture_width > 255 ? 0 : picture_width);
            // Copied because the next picture_compile overwrites picture_code.
            std::memcpy(current_picture, picture_code, sizeof current_picture);
            picture_current = true;
        }
    }
    return work;
}

namespace {

// The value of a display item, with a division by zero left quiet: a number in value (true),
// else a text; a size word the item lacks is the value's.
bool display_value(const unsigned char* r, const custom_entry* entry, bool custom_text, uint16_t& size, double& value,
                   std::string& text_value) {
    bool number = false;
    zero_division_scope quiet(zero_divide_quiet);
    int top = expr_stack.top;
    // Starting from an empty stack makes a top of 0 or more afterwards proof that a value was
    // pushed, and puts the first one in slot 0.
    expr_stack.top = -1;
    if (custom_text) expr_push_value(entry->text, uint16_t(std::strlen(entry->text)), 'A');
    else if (uint32_t chain = get_be24(r + DPI_VALUE)) run_ops(chain);
    if (expr_stack.top >= 0) {
        // For a number the slot's size is a size word with FLD_NUMBER; for a text it is the
        // length.
        if (expr_stack.size[0] & FLD_NUMBER) {
            number = true;
            value = expr_stack.value[0].number;
            if (!size) size = expr_stack.size[0];
        } else {
            text_value.assign(expr_stack.value[0].text, expr_stack.size[0]);
        }
    }
    expr_stack.top = top;
    // A numeric size makes the item a number even when the operations left a text or nothing;
    // value then keeps what the caller put there, which is 0.
    return number || (size && fld_is_number(size));
}

// The display text of the value in text (its length returned, at most TEXT_MAX); a text item
// with a size of its own gives its width in width.
int format_display_value(const unsigned char* r, bool number, double value, const std::string& text_value,
                         uint16_t size, int type, char* text, int& width) {
    int n = 0;
    if (number) {
        uint32_t picture = get_be24(r + DPI_PICTURE);
        const char* code = nullptr;
        // A run-time picture that was refused leaves code null, so the number is formatted by its
        // size or type instead.
        if (picture & NUM_CHAIN_BIT) {
            if (picture_current) code = current_picture;
        } else if (picture && picture_compile(reinterpret_cast<const char*>(table_at(picture))) >= 0) {
            code = picture_code;
        }
        if (!fld_is_number(size)) size = FLD_STACK_NUMBER;
        if (code) n = fmt_typed(text, &value, size, code, uint16_t(type));
        else if (fld_integers(size) || fld_decimals(size) || type == 'D' || type == 'T' || type == 'J' || type == 'L')
            n = fmt_by_type(text, &value, size, uint16_t(type), 0);
        else {
            expr_stack.top = 0;
            expr_stack.value[0].number = value;
            expr_stack.size[0] = FLD_STACK_NUMBER;
            expr_stack.type[0] = uint16_t(type ? type : 'N');
            stack_to_text(text, TEXT_MAX + 1, -1);
            n = int(std::strlen(text));
        }
    } else {
        // The size of a text item sets only the width, not the text. Size 20 with a 12-character
        // value formats 12 characters and reports width 20; size 5 with the same value still
        // formats 12 and reports width 5.
        int length = int(text_value.size());
        if (length > TEXT_MAX) length = TEXT_MAX;
        int fmt_length = size ? size : length;
        if (size && size != length) {
            width = size > TEXT_MAX + 1 ? TEXT_MAX + 1 : size;
            fmt_length = length;
        }
        n = fmt_by_type(text, text_value.data(), uint16_t(fmt_length), 'A', length);
    }
    // A negative length from a formatter counts as an empty text.
    if (n < 0) n = 0;
    if (n > TEXT_MAX) n = TEXT_MAX;
    text[n] = 0;
    return n;
}

}  // namespace

// Returns the item's width in columns, also when nothing is drawn. measure_only still runs the
// value's operations, but it leaves last_display_row, next_display_col and the window alone.
int display_item(uint32_t proc, uint32_t item, int refresh_now, int measure_only) {
    proc = proc_or_cur(proc);
    unsigned char work[DPI_PRINT_SIZE];
    const custom_entry* entry = nullptr;
    const unsigned char* r = eval_display_item(item, work, 0, &entry);
    // Leaves before display_value, so a suppressed item's value operations do not run.
    if (entry && (entry->flags & CF_SUPPRESS)) return 0;
    uint16_t flags = get_u16(r + DPI_ATTR);
    uint16_t size = get_u16(r + DPI_SIZEWORD);
    int type = r[DPI_TYPE];
    // A customised text replaces the value of a text item; customised display flags replace
    // the item's.
    bool custom_text = entry && entry->text && !fld_is_number(size);
    // Bit 0x4000 stays as the program set it; the other bits come from the customisation.
    if (entry && entry->attrs) flags = uint16_t(entry->attrs | (flags & 0x4000));

    // The value.
    double value = 0;
    std::string text_value;
    bool number = display_value(r, entry, custom_text, size, value, text_value);

    // Size and format.
    static char text[2100];
    int width = 0;
    int n = format_display_value(r, number, value, text_value, size, type, text, width);

    // Place.
    scr_window* w = cur_window();
    if (!w) return width ? width : n;
    int row;
    uint32_t row_op = get_be24(r + DPI_ROW);
    if ((flags & DSPF_PLACED) && has_review(proc) && row_op) row = review_row_map(proc, row_op);
    else row = row_op ? operand_or_zero(r, DPI_ROW) + row_origin() : 0;
    // last_display_row and next_display_col are already absolute, so no origin is added to them.
    if (row_op == 0) row = last_display_row;
    int col = get_be24(r + DPI_COL) ? operand_or_zero(r, DPI_COL) + col_origin() : next_display_col;
    int wr = win_rel_row(w, row), wc = win_rel_col(w, col);

    int review = in_review_rows(row);
    uint32_t attrs = display_attrs(flags, proc_flags_b(proc), 0, review);
    int pct = (flags & DPA_EXTENDED) && get_be24(r + DPI_SCALE) ? int_operand(get_be24(r + DPI_SCALE), -1) : 0;
    if (pct < 0) pct = 0;

    // Cuts the width at the window's right edge: in a window 80 wide, a text of 15 at column 70
    // gets width 10. A smaller width already set is kept; anchored and scaled items are not cut
    // here.
    if (wc >= 0 && wc + n >= w->width_c && !(attrs & OA_ANCHOR) && !pct) {
        int room = w->width_c - wc;
        if (room > 0 && (width == 0 || room < width)) width = room;
    }
    // review_row_map gave -1 for a row not to be shown; leaving here keeps last_display_row for
    // the next item.
    if (row < 0) return width ? width : n;
    if (!measure_only) last_display_row = row;

    // Prompts: right-aligned when they end in ':'.
    const uint32_t look = OA_DATA_LOOK | OA_DIM | OA_INVERSE | OA_FLASH | OA_CENTRE | OA_RIGHT | OA_LEFT;
    if (!number && (attrs & look) == (OA_DIM | OA_RIGHT)) {
        int cut = n;
        while (cut > 0 && text[cut - 1] == ' ') --cut;
        if (cut > 0 && text[cut - 1] == ':') {
            const unsigned char* first = table_at(get_be24(r + DPI_VALUE));
            if (!width && current_level && current_level->nls && get_be24(r + DPI_VALUE) &&
                first[OPR_OPCODE] == OP_PUSH_TEXT_ITEM && !get_be24(first + OPR_NEXT)) {
                int compiled = get_u16(first + OPR_W);
                if (compiled && compiled != n) width = compiled;
            }
            // For "Name:   " all 8 columns are cleared, then only the 5 up to the colon are
            // printed; without the clearing, the 3 cut columns could keep older text.
            if (cut < n && !width && !measure_only && !(attrs & OA_ANCHOR)) {
                win_clear_area(w, wr, wc, 1, n, 1, 0, 0);
                n = cut;
                text[n] = 0;
            }
        } else if ((flags & DSPF_LEFT) != DSPF_RIGHT) {
            // display_attrs right-aligns dim items by default; without a closing colon that
            // default is dropped, unless the item itself asks for right.
            attrs &= ~uint32_t(OA_RIGHT);
        }
    }
    if (number && !(flags & (DSPF_LEFT | DSPF_ANCHOR))) {
        attrs &= ~uint32_t(OA_RIGHT | OA_CENTRE | OA_LEFT);
        if (type == 'D' || type == 'T' || type == 'J' || type == 'L') attrs |= OA_CENTRE;
        else attrs |= OA_RIGHT;
    }
    if (!width) width = n;
    if (measure_only) return width;

    // Colours.
    int fg = 0, bg = 0;
    if (attrs & OA_REVIEW_ROW) review_colours(proc, &fg, &bg);
    bool fg_named = (flags & DPA_EXTENDED) && get_be24(r + DPI_FG);
    bool bg_named = (flags & DPA_EXTENDED) && get_be24(r + DPI_BG);
    if (fg_named) fg = int_operand(get_be24(r + DPI_FG), -1);
    if (bg_named) bg = int_operand(get_be24(r + DPI_BG), -1);

    if (!export_mode()) {
        if (is_grid(proc) && review) {
            highlight_colours(item, &fg, &bg);
            // A colour that was named but came out as 0 is replaced, because 0 is also the value
            // when no colour is named.
            if (fg_named && !fg) fg = DEFAULT_COLOUR;
            if (bg_named && !bg) bg = DEFAULT_COLOUR;
            // Grid rows count from 1 and review_row from 0. The column must already exist, as
            // grid_header_cell makes it; if none is found, nothing is shown.
            if (scr_object* cell = sobj_find_cell(w, grid_id(proc), wc))
                sobj_modify_c(cell, 0, 0, frame_state()->review_row + 1, -1, fg, bg, text);
        } else if (pos_in_window(w, wr, wc) && width > 0) {
            win_print_at(w, attrs, wr, wc, text, width, fg, bg, pct);
            // Moves on only after a real print, so an item outside the window does not shift the
            // next one.
            next_display_col = col + width;
        }
        if (flags & DSPF_BELL) scr_beep();
        if (refresh_now) refresh_window();
    } else if (is_grid(proc) && review) {
        export_cell(wc, text, 0, 0, nullptr);
    }
    return width;
}
