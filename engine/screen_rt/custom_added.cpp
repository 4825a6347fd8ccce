// The texts and fields that a screen's customisation adds: shown by the display passes beside
// the program's own items, in the list's order.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/operands.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "foundation/number.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "screen/print.h"

namespace {

// The text of an added data item and whether it is a number; false when it has none.
bool added_text(custom_list* list, custom_entry* e, int pass, std::string& text, bool& number, int& type) {
    // The outputs get their text defaults first, because the fixed text and trigger branches below
    // never set the type.
    number = false;
    type = 'A';
    if (e->name && *e->name) {
        uint32_t object;
        int subscript;
        uint32_t fld = custom_field_ref(e->name, &object, &subscript);
        if (!fld) return false;
        const unsigned char* f = table_at(fld);
        uint16_t size = get_u16(f + FD_SIZEWORD) & 0x7FFF;
        type = f[FD_TYPE];
        number = fld_is_number(size);
        unsigned char* addr = field_addr_sub(nullptr, fld, object ? table_at(object) : nullptr, 0, subscript);
        char out[600];
        int n = -1;
        // The picture counts only if it compiles and is of the field's own kind, number or text.
        // Otherwise n stays -1 and the field's own size formats the value.
        if (e->picture && picture_compile(e->picture) >= 0 && fld_is_number(picture_size) == number) {
            if (number) {
                double v;
                fld_to_double(addr, size, &v);
                n = fmt_typed(out, &v, picture_size, picture_code, uint16_t(type));
            } else {
                n = fmt_field(out, addr, picture_size, uint16_t(type));
            }
        }
        if (n < 0) n = fmt_field(out, addr, size, uint16_t(type));
        if (n < 0) n = 0;
        // At most 511 characters are kept, and a failed format gives an empty text, which the
        // caller does not print.
        if (n > 511) n = 511;
        text.assign(out, size_t(n));
        return true;
    }
    if (e->text) {
        text = e->text;
        return true;
    }
    if ((e->flags & CF_DISPLAY) && e->tag) {
        int width = 10;
        if (e->picture && picture_compile(e->picture) >= 0) width = picture_width;
        // The blanking pass needs just the width, so it returns spaces without running the
        // trigger.
        if (pass == -1) {
            text.assign(size_t(width), ' ');
            return true;
        }
        char buffer[512] = "";
        run_custom_item(list, CF_DISPLAY, nullptr, nullptr, e->tag, buffer, 511);
        text = buffer;
        // Compiled again after the trigger has run, so that picture_size and picture_code below
        // belong to this item and not to anything the trigger compiled.
        if (e->picture && picture_compile(e->picture) >= 0 && fld_is_number(picture_size)) {
            double v = 0;
            uint16_t size;
            parse_number(buffer, &v, &size);
            char out[600];
            int n = fmt_typed(out, &v, picture_size, picture_code, 'N');
            text.assign(out, size_t(n > 0 ? n : 0));
            number = true;
        }
        // Padding to the full width lets a short result cover a longer one shown before. With no
        // picture the width is 10, so "abc" gets seven spaces; a longer text is not cut.
        if (int(text.size()) < width) text.resize(size_t(width), ' ');
        return true;
    }
    return false;
}

}  // namespace

void show_added_items(custom_list* list, int pass) {
    scr_window* w = cur_window();
    if (!list || !w || export_mode()) return;
    uint32_t proc = cur_proc();
    bool shown = false;
    for (custom_entry* e = list->first; e; e = e->next) {
        if (!(e->flags & CF_ADDED) || (e->flags & CF_SUPPRESS)) continue;
        if (e->kind == CK_BOX) {
            if (pass == 1) show_added_box(e);
            continue;
        }
        if (e->kind != CK_ACCEPT && e->kind != CK_DISPLAY) continue;
        bool prompt = e->attrs & DSPF_PROMPTS;
        // Pass 1 takes prompts and items with a title; the other passes take the items that are
        // not prompts. This also guarantees a non-null title where pass 1 assigns it below.
        if (pass == 1 ? !prompt && !e->title : prompt) continue;
        if (!e->row || !e->col) continue;
        // Pass -2 marks columns of review rows only; added items lie outside them here.
        if (pass == -2) continue;
        std::string text;
        bool number = false;
        int type = 'A';
        int row = e->row + row_origin(), col = e->col + col_origin();
        if (pass == 1 && !prompt) {
            // The title: at its own place, else right-aligned before the item.
            text = e->title;
            if (e->title_row && e->title_col) {
                row = e->title_row + row_origin();
                col = e->title_col + col_origin();
            } else {
                // One blank column stays between title and item: with the item at column 20,
                // "Name" starts at 15 and ends at 18. A title too long for the space starts at
                // column 1.
                col -= int(text.size()) + 1;
                if (col < 1) col = 1;
            }
        } else if (prompt) {
            text = e->text ? e->text : e->title ? e->title : "";
        } else if (!added_text(list, e, pass, text, number, type)) {
            continue;
        }
        // Blanking prints as many spaces as the text has characters, at the same place.
        if (pass == -1) text.assign(text.size(), ' ');
        uint32_t attrs = display_attrs(e->attrs | (pass == 1 ? 0 : 0x4000), proc_flags_b(proc), 0, 0);
        if (number) {
            // A number's alignment comes from its type and replaces whatever the attributes asked
            // for: D, T, J and L are centred, other types go right.
            attrs &= ~uint32_t(OA_RIGHT | OA_CENTRE | OA_LEFT);
            attrs |= type == 'D' || type == 'T' || type == 'J' || type == 'L' ? OA_CENTRE : OA_RIGHT;
        }
        int wr = win_rel_row(w, row), wc = win_rel_col(w, col);
        int width = int(text.size());
        if (pos_in_window(w, wr, wc) && width >= 1) {
            win_print_at(w, attrs, wr, wc, text.c_str(), width, e->fg, e->bg, 0);
            shown = true;
        }
    }
    // One refresh after the loop covers all the items printed; none is done if nothing was.
    if (shown) refresh_window();
}
