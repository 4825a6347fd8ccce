// Dialog fields on the screen library's field input.
#include "tools/tvxbuilder/dialogs.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/names.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxbuilder/messages.h"

namespace builder {

// Asks the values of the generator's dialogs one field at a time and reports each outcome as a
// return code: a negative key when the user moves or leaves, otherwise a length, a yes or no, or
// 1. The routines share dlg: End or Page Down sets accept_rest, after which fields take their
// defaults without waiting, and a caller that refuses an answer sets retry before asking again.
// The text of a field is left in dlg.answer, which the next field overwrites, so callers copy it
// at once.
bool browser_active = false;

dialog_state dlg;

// The caller owns the window and deletes it; on null the status line already holds the message.
scr_window* dialog_window(scr_window* parent, int height, int width, int row, int col) {
    scr_window* w = win_create(parent, 0, height, width, row, col);
    if (!w) {
        status_show(msg(16029));
        return nullptr;
    }
    win_set_title(w, "");
    return w;
}

void show_box(const std::string& text) { msg_box(app_title, text.c_str()); }

bool is_leave(int key) { return key == KEY_HOME || key == KEY_PAGEUP; }

namespace {

// The answer is shown as plain text once taken.
void show_answer(scr_window* w, int row, int col, int width, const std::string& text) {
    win_clear_area_i(w, row, col, 1, width, 0);
    win_print(w, 0, row, col, text.c_str());
}

// Strips blanks and control characters from the end only; leading blanks stay. The unsigned cast
// keeps characters from 0x80 up, which a signed char would make negative and so less than 0x20.
std::string trimmed(const char* text) {
    std::string s = text;
    while (!s.empty() && (s.back() == ' ' || static_cast<unsigned char>(s.back()) < 0x20)) s.pop_back();
    return s;
}

int field_input(scr_window* w, int row, int col, int width, const std::string& start, std::string& out) {
    // The buffer is zero-filled and longer than width, so the text stays terminated even when
    // strncpy copies the full width.
    std::vector<char> buf(static_cast<size_t>(width) + 2, 0);
    std::strncpy(buf.data(), start.c_str(), static_cast<size_t>(width));
    int n = win_input(w, 0, row, col, buf.data(), width);
    out = trimmed(buf.data());
    return n;
}

int input_field(scr_window* w, int row, int col, int length, const std::string& def, bool required) {
    // A length of 0 or less means the rest of the row up to column 77: at column 33 that is 44
    // characters.
    int width = length > 0 ? length : 77 - col;
    // Defaults stop being taken here when there is none to take or the last answer was refused.
    // Without the retry test a refused default would be taken and refused again without end.
    if (dlg.accept_rest && ((required && def.empty()) || dlg.retry)) dlg.accept_rest = false;
    std::string text;
    for (;;) {
        if (dlg.accept_rest) {
            text = def;
            break;
        }
        std::string typed;
        // A required field of open length starts blank instead of showing its default; an empty
        // entry still takes that default below.
        int n = field_input(w, row, col, width, (length > 0 || !required) ? def : std::string(), typed);
        if (n == KEY_HOME || n == KEY_PAGEUP) {
            dlg.retry = false;
            return n;
        }
        if (n == KEY_UP || n == KEY_LEFT) {
            dlg.retry = false;
            return KEY_UP;
        }
        // The help key belongs to the list or window that asked for it.
        if (required && n == KEY_HELP_SHIFT && browser_active) return n;
        if (n == KEY_END || n == KEY_PAGEDOWN || n == 0) {
            // An empty entry or accepting the rest takes the default; a required field
            // without one waits.
            if (required && def.empty() && typed.empty()) continue;
            if (n != 0) dlg.accept_rest = true;
            // Text typed before End or Page Down is kept, and only the fields after it take their
            // defaults. An entry of length 0 brings the default back, even when the user cleared a
            // prefilled field.
            text = typed.empty() || n == 0 ? def : typed;
            break;
        }
        if (n > 0) {
            text = typed;
            break;
        }
    }
    // A default can be longer than the field, so the answer is cut to what the field can show.
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
    show_answer(w, row, col, width, text);
    dlg.answer = text;
    dlg.retry = false;
    return static_cast<int>(text.size());
}

}  // namespace

int input_required(scr_window* w, int row, int col, int length, const std::string& def) {
    return input_field(w, row, col, length, def, true);
}

int input_optional(scr_window* w, int row, int col, int length, const std::string& def) {
    return input_field(w, row, col, length, def, false);
}

// The result is only in the return value; dlg.answer still holds the previous field's text.
int ask_yes_no(scr_window* w, int row, int col, int def) {
    for (;;) {
        std::string typed;
        if (!dlg.accept_rest) {
            int n = field_input(w, row, col, 1, def ? "Y" : "N", typed);
            if (n == KEY_HOME || n == KEY_PAGEUP) return n;
            if (n == KEY_UP || n == KEY_LEFT) return KEY_UP;
            if (n == KEY_END || n == KEY_PAGEDOWN) {
                dlg.accept_rest = true;
                // End and Page Down mean the default here, so a letter typed before them is
                // dropped.
                typed.clear();
            } else if (n < 0) {
                continue;
            }
        }
        int answer = def;
        if (!typed.empty()) {
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0])));
            if (c == 'Y') answer = 1;
            else if (c == 'N') answer = 0;
            else {
                show_box(msg(16210));
                continue;
            }
        }
        show_answer(w, row, col, 1, answer ? "Y" : "N");
        dlg.retry = false;
        return answer;
    }
}

int ask_name(scr_window* w, int row, int col, bool allow_back, std::string& name) {
    for (;;) {
        int n = input_required(w, row, col, 30, "");
        // Where there is no field to go back to, Up simply asks again.
        if (n == KEY_UP && !allow_back) continue;
        if (n < 0) return n;
        char buf[64] = {};
        std::strncpy(buf, dlg.answer.c_str(), 31);
        if (check_name(buf) != 0) {
            dlg.retry = true;
            show_box(msg(16190));
            continue;
        }
        name = buf;
        // check_name may have changed buf, so the name is shown again as it will be used.
        show_answer(w, row, col, 30, name);
        return 1;
    }
}

int ask_modes(scr_window* w, int row, int col, bool same, uint32_t& modes, int legend_row_offset) {
    // The offset turns a screen row into a row of a window that starts lower: 21 - 12 = 9 for the
    // menu's statement window.
    int legend_row = (same ? 21 : 22) - legend_row_offset, legend_col = same ? 4 : 0;
    int legend_width = same ? 52 : 80;
    for (;;) {
        if (!dlg.accept_rest) win_print(w, 0x10, legend_row, legend_col, msg(same ? 16191 : 16192));
        int n = input_required(w, row, col, 5, "ERCS ");
        if (n < 0) {
            win_clear_area_i(w, legend_row, legend_col, 1, legend_width, 0);
            return n;
        }
        uint32_t m = 0;
        bool bad = false;
        // Letters may come in any order and repeat, since each one only sets its bit: "ES" gives
        // 0x01 + 0x08 = 0x09, and the default "ERCS " gives 0x0F with its blank ignored.
        for (char c : dlg.answer) {
            switch (std::toupper(static_cast<unsigned char>(c))) {
                case 'E': m |= 0x01; break;
                case 'R': m |= 0x02; break;
                case 'C': m |= 0x04; break;
                case 'S': m |= 0x08; break;
                case 'M':
                    if (same) m |= 0x10;
                    else bad = true;
                    break;
                case ' ': break;
                default: bad = true;
            }
        }
        if (bad) {
            dlg.retry = true;
            show_box(msg(16193));
            continue;
        }
        modes = m;
        win_clear_area_i(w, legend_row, legend_col, 1, legend_width, 0);
        return 1;
    }
}

namespace {

// "5,10" gives 5 and 10. Without a comma both become 0, and atoi also gives 0 for a part that does
// not start with a number, so the callers' lower limit of 1 refuses such input.
void corner(const std::string& text, int& row, int& col) {
    size_t comma = text.find(',');
    row = comma == std::string::npos ? 0 : std::atoi(text.substr(0, comma).c_str());
    col = comma == std::string::npos ? 0 : std::atoi(text.substr(comma + 1).c_str());
}

}  // namespace

int ask_window(scr_window* w, int row, int col, int& from_row, int& from_col, int& to_row, int& to_col) {
    win_print(w, 0x20010, row, 0, msg(16194));
    win_print(w, 0x20010, row + 1, 0, msg(16195));
    for (;;) {
        int n = input_required(w, row, col, 10, "1,1");
        if (n < 0) return n;
        corner(dlg.answer, from_row, from_col);
        if (from_row < 1 || from_row > 21 || from_col < 1 || from_col > 75) {
            dlg.retry = true;
            show_box(msg(16196));
            continue;
        }
        for (;;) {
            n = input_required(w, row + 1, col, 10, "22,80");
            if (n == KEY_UP) break;
            if (n < 0) return n;
            corner(dlg.answer, to_row, to_col);
            int refusal = 0;
            if (to_row < 1 || to_row > 23 || to_col < 1 || to_col > 80) refusal = 16196;
            else if (to_row < from_row + 5) refusal = 16197;
            else if (to_col < from_col + 4) refusal = 16198;
            if (refusal) {
                // If "20,1" was ended with End, the default 22,80 is refused because 22 is less
                // than 25; retry then makes the field wait for another corner.
                dlg.retry = true;
                show_box(msg(refusal));
                continue;
            }
            return 1;
        }
    }
}

}  // namespace builder
