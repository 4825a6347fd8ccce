// The text editor's window: one multi-line entry field holding the edit buffer, with Save and
// Cancel on its last row.
#include "utilities/tvxtext/edit.h"

#include <cstring>
#include <vector>

#include "screen/gui.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/screen.h"

namespace {

constexpr int BUTTON_SAVE = 1, BUTTON_CANCEL = 2;

}  // namespace

int text_edit(const text_options& opt, std::string& buffer) {
    int depth = opt.depth;
    if (depth >= SCR_NOMINAL_ROWS - 1) depth = SCR_NOMINAL_ROWS - 2;
    int field_width = opt.fixed ? opt.text_width : opt.width;
    int columns = opt.fixed ? opt.text_width + 1 : opt.width;
    uint32_t flags = opt.fixed ? 0x240 : 0x80;
    scr_window* w = win_create(scr_root, flags, depth + 1, columns, 0, 0);
    if (!w || win_set_title(w, opt.heading ? opt.heading_text.c_str() : "TALVEX Edit Window") < 0) {
        if (w) win_delete(w);
        msg_printf("%s", "Can't create edit window");
        return -1;
    }
    scr_set_size_i(depth + 1, columns);
    menu_item items[2] = {};
    int count = 0;
    int left = (columns - 16) / 2;
    if (!opt.view_only) {
        items[count++] = menu_item{static_cast<int16_t>(depth), static_cast<int16_t>(left), 0, 0, 0, BUTTON_SAVE, 0,
                                   "&Save", "Save your changes"};
        items[count++] = menu_item{static_cast<int16_t>(depth), static_cast<int16_t>(left + 9), 0, 0, 0, BUTTON_CANCEL,
                                   0, "&Cancel", "Discard your changes"};
    } else {
        items[count++] = menu_item{static_cast<int16_t>(depth), static_cast<int16_t>(left + 4), 0, 0, 0, BUTTON_CANCEL,
                                   0, "&Cancel", "Discard your changes"};
    }
    for (int i = 0; i < count; ++i) {
        scr_object* b = sobj_create_i(SK_BUTTON, w, static_cast<uint32_t>(items[i].id), 0, 1, 7, items[i].row,
                                      items[i].col);
        if (b) {
            sobj_set_text(b, items[i].label, 0);
            sobj_set_help(b, items[i].help, 1);
        }
    }
    status_show("Press the HOME key to finish (or Save/Cancel)");
    std::vector<char> text(TEXT_BUFFER_SIZE + 1, '\0');
    std::memcpy(text.data(), buffer.data(), buffer.size());
    uint32_t entry = opt.fixed ? static_cast<uint32_t>(SO_FIXED_FONT) : 0u;
    if (opt.view_only) entry |= SO_DISPLAY_ONLY;
    int options = 0, r;
    for (;;) {
        r = win_input_ex(w, entry, 0, 0, text.data(), TEXT_BUFFER_SIZE, options, depth, field_width);
        options = IN_SHOWN;
        if (r >= 0 || r == -1 || r == -26) break;
    }
    int chosen = 0;
    if (r == -1 && !opt.view_only) {
        for (;;) {
            int c = btn_bar_select(w, items, count, 0, 0, 7);
            if (c >= 0 && c < count) {
                chosen = items[c].id;
                break;
            }
            if (c == -1) break;
            gui_beep();
        }
        if (chosen) r = -26;
    } else if (r == -26) {
        chosen = mouse_obj_id;
    }
    int result = 0;  // 1 save, 0 nothing saved
    if (r == -26 && chosen == BUTTON_SAVE && !opt.view_only) result = 1;
    if (result == 1) {
        scr_object* field = sobj_find_ext(w, SK_ENTRY, 0, 0, 0, depth, field_width, 0);
        if (!field) {
            msg_printf("%s", "Can't find edit field");
            result = -1;
        } else {
            int n = sobj_get_text(field, text.data(), TEXT_BUFFER_SIZE);
            buffer.assign(text.data(), n > 0 ? static_cast<size_t>(n) : 0);
        }
    }
    win_delete(w);
    return result;
}
