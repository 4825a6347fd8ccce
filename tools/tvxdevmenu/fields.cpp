// The dialog fields of the development menu: text, optional text, file name and yes/no fields
// over the screen library's field input, with the flags that link the fields of one dialog.
#include <cstring>

#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "tools/tvxdevmenu/screens.h"
#include "tools/tvxdevmenu/messages.h"

dm_field_state dm_fields;

namespace {

int field_width(int col, int width) { return width > 0 ? width : 77 - col; }

void show_default(scr_window* w, int row, int col, int width, const std::string& def) {
    win_put(w, 0x40, row, col, def.c_str(), width);
}

// The accepted text at the field's place, as a plain text object.
int accept(scr_window* w, int row, int col, int width) {
    win_clear_area_i(w, row, col, 1, width, 0);
    win_put(w, 1, row, col, dm_fields.answer.c_str(), width);
    dm_fields.retry = false;
    return static_cast<int>(dm_fields.answer.size());
}

// One read of the field: the length typed or a negative key code.
int read_field(scr_window* w, int row, int col, int width, const std::string& start) {
    char buf[256] = {};
    std::strncpy(buf, start.c_str(), sizeof buf - 1);
    int len = width < static_cast<int>(sizeof buf) - 1 ? width : static_cast<int>(sizeof buf) - 1;
    int r = win_input(w, 0, row, col, buf, len);
    dm_fields.answer = r >= 0 ? std::string(buf) : std::string();
    if (r >= 0) r = static_cast<int>(dm_fields.answer.size());
    return r;
}

int text_field(scr_window* w, int row, int col, int width, const std::string& def, bool optional, bool file) {
    width = field_width(col, width);
    std::string current = def;
    if (!optional && (current.empty() || dm_fields.retry)) dm_fields.accept_rest = false;
    for (;;) {
        if (file) current = dm_fields.file_default;
        if (!dm_fields.retry && (optional || !current.empty()) && !dm_fields.accept_rest)
            show_default(w, row, col, width, current);
        dm_fields.answer.clear();
        int r = dm_fields.accept_rest ? 0 : read_field(w, row, col, width, current);
        if (r == KEY_HOME || r == KEY_PAGEUP) {
            dm_fields.retry = false;
            return r;
        }
        if (file && (r == KEY_UP || r == KEY_LEFT || r == KEY_DOWN || r == KEY_RIGHT)) {
            win_clear_area_i(w, row, col, 1, width, 0);
            dm_step_file_default(r == KEY_UP || r == KEY_LEFT ? -1 : 1);
            continue;
        }
        if (r == KEY_UP || r == KEY_LEFT) {
            win_clear_area_i(w, row, col, 1, width, 0);
            dm_fields.retry = false;
            return KEY_UP;
        }
        bool take_default = r == KEY_END || r == KEY_PAGEDOWN || r == 0;
        if (take_default && (optional || !current.empty())) {
            if (r == KEY_END || r == KEY_PAGEDOWN) dm_fields.accept_rest = true;
            dm_fields.answer = current;
            return accept(w, row, col, width);
        }
        if (r > 0) return accept(w, row, col, width);
        // Any other key, or an empty answer without a default: asked again.
        dm_fields.accept_rest = false;
    }
}
}  // namespace

int dm_ask_text(scr_window* w, int row, int col, int width, const std::string& def) {
    return text_field(w, row, col, width, def, false, false);
}

int dm_ask_text_opt(scr_window* w, int row, int col, int width, const std::string& def) {
    return text_field(w, row, col, width, def, true, false);
}

int dm_ask_file(scr_window* w, int row, int col, int width) {
    return text_field(w, row, col, width, dm_fields.file_default, false, true);
}

void dm_step_file_default(int step) {
    int n = static_cast<int>(dm.file_list.size());
    if (n == 0) return;
    int pos = dm_fields.file_position;
    for (int tries = 0; tries < n; ++tries) {
        pos += step;
        if (pos >= n) pos = 0;
        if (pos < 0) pos = n - 1;
        if (!dm.file_list[pos].empty() && dm.file_list[pos][0] != '[') {
            dm_fields.file_position = pos;
            dm_fields.file_default = dm.file_list[pos];
            return;
        }
    }
}

int dm_ask_yes_no(scr_window* w, int row, int col, int def) {
    for (;;) {
        dm_fields.answer.clear();
        int r = 0;
        char buf[4] = {def == 1 ? 'Y' : 'N', 0, 0, 0};
        if (!dm_fields.accept_rest) {
            r = win_input(w, 0, row, col, buf, 1);
            if (r >= 0) dm_fields.answer = buf;
        }
        if (r == KEY_HOME || r == KEY_PAGEUP) return r;
        if (r == KEY_UP || r == KEY_LEFT) {
            win_clear_area_i(w, row, col, 1, 1, 0);
            return KEY_UP;
        }
        int result;
        if (r == KEY_END || r == KEY_PAGEDOWN) {
            dm_fields.accept_rest = true;
            result = def == 1 ? 1 : 0;
        } else if (r < 0) {
            continue;
        } else if (dm_fields.answer.empty()) {
            result = def == 1 ? 1 : 0;
        } else if (dm_fields.answer[0] == 'y' || dm_fields.answer[0] == 'Y') {
            result = 1;
        } else if (dm_fields.answer[0] == 'n' || dm_fields.answer[0] == 'N') {
            result = 0;
        } else {
            status_show(dm_text(17471));
            continue;
        }
        win_put(w, 1, row, col, result ? "Y" : "N", 1);
        return result;
    }
}
