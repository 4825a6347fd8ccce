// Pop-up boxes: the message box, the question boxes, the confirmation box and the composite
// pop-ups over button bars, lists, pane sets and vertical menus.
#include "screen/popup.h"

#include "foundation/catalogue.h"
#include "screen/app.h"
#include "screen/form.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/pane.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

#include "platform/eventloop/eventloop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t BOX_LABEL_FLAGS = SO_CENTRE | SO_DIM;
constexpr int BOX_BUTTON_WIDTH = 8;

// Nobody can answer a box in batch mode, nor without any GUI to show it.
bool nobody_answers() { return batch_mode || !gui_get_backend(); }

// What a box that cannot be shown leaves behind: its text on the batch output and on standard
// error.
void note_unanswered(const char* title, const char* text) {
    if (batch_mode) {
        status_show(text);
        status_pending = 0;
    }
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
}

scr_window* popup_open(uint32_t flags, int height, int width, int row, int col, const char* title,
                       form_label* labels, int nlabels) {
    scr_window* w = win_create(scr_active_window, flags, height, width, row, col);
    if (!w) {
        status_printf("Can't allocate a window");
        return nullptr;
    }
    win_set_title(w, title ? title : "");
    form_draw_labels(w, labels, nlabels);
    return w;
}

// Runs a pop-up window's dialogue: the window opened as popup_open opens it, run(window), the
// window deleted; run's answer, or -1 when the window could not be opened.
template <class Run>
int in_popup(uint32_t flags, int height, int width, int row, int col, const char* title, form_label* labels,
             int nlabels, Run run) {
    scr_window* w = popup_open(flags, height, width, row, col, title, labels, nlabels);
    if (!w) return -1;
    int result = run(w);
    win_delete(w);
    return result;
}

int pass_choice(scr_window*, int choice) { return choice; }

int confirm_choice(scr_window*, int choice) {
    switch (choice) {
    case 0: return 1;
    case 1: return 0;
    case KEY_MOUSE_POS: return KEY_MOUSE_POS;  // a click beside the buttons: the box waits on
    default: return -1;
    }
}

menu_item box_button(uint32_t msg, int row) {
    menu_item it{};
    it.row = static_cast<int16_t>(row);
    it.label_msg = msg;
    return it;
}

form_label box_label(int row, int col, int length, const char* text) {
    form_label l{};
    l.row = row;
    l.col = col;
    l.length = length;
    l.flags = BOX_LABEL_FLAGS;
    l.text = text;
    return l;
}

int text_length(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

}  // namespace

void form_draw_labels(scr_window* window, form_label* labels, int count) {
    for (int i = 0; i < count; ++i) {
        form_label& l = labels[i];
        if (!l.text) l.text = msg_text(static_cast<int>(l.msg));
        if (!l.text) l.text = "";
        if (l.length <= 0) l.length = text_length(l.text);
        win_print_ex(window, l.flags, l.row, l.col, l.text, l.length, 0, 0, 0);
    }
}

int popup_menu(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
               menu_item* buttons, int nbuttons, int button_width, menu_callback callback, int start) {
    return in_popup(SW_POPUP, height, width, row, col, title, labels, nlabels, [&](scr_window* w) {
        btn_bar_layout(w, buttons, nbuttons, button_width);
        int result;
        do {
            result = btn_bar_select(w, buttons, nbuttons, start, 1, button_width);
            if (callback) result = callback(w, result);
            if (result >= 0) start = result;
        } while (result < -1);
        return result;
    });
}

int msg_box(const char* title, const char* text) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s", text ? text : "");
    if (nobody_answers()) {
        note_unanswered(title, buf);
        return -1;
    }
    // Lines: at each newline, and at a blank once the line holds more than 90 characters.
    std::vector<std::string> lines(1);
    for (const char* p = buf; *p; ++p) {
        bool brk = *p == '\n' || (*p == ' ' && lines.back().size() > 90);
        if (brk) {
            if (lines.size() == 4) break;
            lines.emplace_back();
        } else {
            lines.back() += *p;
        }
    }
    int inner = BOX_BUTTON_WIDTH;
    for (const std::string& l : lines) inner = std::max(inner, static_cast<int>(l.size()));
    inner = std::min(inner, 78);
    inner = std::max(inner, BOX_BUTTON_WIDTH);
    int n = static_cast<int>(lines.size());
    int width = inner + 2;
    std::vector<form_label> labels;
    for (int k = 0; k < n; ++k) labels.push_back(box_label(k + 1, 1, width - 1, lines[k].c_str()));
    menu_item ok = box_button(3, n + 2);
    scr_beep();
    return popup_menu(n + 3, width, -1, -1, title, labels.data(), n, &ok, 1, BOX_BUTTON_WIDTH, pass_choice, 0);
}

// The two-button question boxes.
static int question_box(const char* title, int start, const char* question, uint32_t first, uint32_t second,
                        bool title_counts) {
    if (!question) question = "";
    if (nobody_answers()) {
        note_unanswered(title, question);
        return -1;
    }
    int qlen = text_length(question);
    int width;
    if (title_counts) {
        width = std::max(qlen, 2 * BOX_BUTTON_WIDTH + 1);
        width = std::max(width, text_length(title) - 2);
        width = std::min(width + 2, SCR_NOMINAL_COLS);
    } else {
        width = std::max(std::min(qlen, SCR_NOMINAL_COLS), 2 * BOX_BUTTON_WIDTH + 1) + 2;
    }
    char padded[256];
    std::snprintf(padded, sizeof padded, "%-*s", width, question);
    form_label label = box_label(1, 0, 0, padded);
    menu_item buttons[2] = {box_button(first, 3), box_button(second, 3)};
    return popup_menu(4, width, -1, -1, title, &label, 1, buttons, 2, BOX_BUTTON_WIDTH, pass_choice, start);
}

int ask_box(const char* title, int start, const char* question) {
    return question_box(title, start, question, 4, 5, true);
}

int ask_box2(const char* title, int start, const char* question) {
    return question_box(title, start, question, 6, 7, false);
}

int confirm_box(const char* title, int start, const char* question, int with_cancel, int at_corner) {
    if (!question) question = "";
    if (nobody_answers()) {
        // An escape is the only answer a refused wait can give; without Cancel the box takes
        // no escape, and showing it again would only count refused inputs: it answers No.
        note_unanswered(title, question);
        return with_cancel ? -1 : 0;
    }
    const char* note = with_cancel ? msg_text(6016) : "";
    int height = with_cancel ? 6 : 4;
    int bar = with_cancel ? 3 * BOX_BUTTON_WIDTH + 2 : 2 * BOX_BUTTON_WIDTH + 1;
    int width = std::max(std::min(text_length(question), SCR_NOMINAL_COLS), bar) + 4;
    width = std::max(width, std::min(text_length(title), 70));
    if (with_cancel) width = std::max(width, text_length(note) + 2);
    char padded[256];
    std::snprintf(padded, sizeof padded, "%-*s", width, question);
    form_label labels[2] = {box_label(1, 0, 0, padded), box_label(3, 0, width, note)};
    int row = -1, col = -1;
    if (at_corner && !scr_closed() && scr_root) {
        col = std::max(0, scr_root->width_c - width);
        row = std::max(0, scr_root->height_c - height);
    }
    for (;;) {
        menu_item buttons[3] = {box_button(4, height - 1), box_button(5, height - 1), box_button(7, height - 1)};
        if (!with_cancel) scr_clear_alarm();
        int result = popup_menu(height, width, row, col, title, labels, with_cancel ? 2 : 1, buttons,
                                with_cancel ? 3 : 2, BOX_BUTTON_WIDTH, confirm_choice, start);
        if (with_cancel || result != -1) return result;
        // Without Cancel only Yes or No end it, unless the application is going away.
        if (app_loop().quitting()) return 0;
    }
}

int form_run(scr_window* window, form_field* fields, int nfields, menu_item* buttons, int nbuttons, int button_width,
             form_callback callback, int mode) {
    btn_bar_layout(window, buttons, nbuttons, button_width);
    if (mode == 1) {
        int r = field_entry(window, fields, nfields, 1);
        if (r == -3 || r == -4) return r;
    } else if (mode == -1) {
        return field_entry(window, fields, nfields, 0);
    } else {
        form_show_fields(window, fields, nfields);
    }
    for (;;) {
        int choice = btn_bar_select(window, buttons, nbuttons, 0, 1, button_width);
        int result = callback ? callback(window, fields, nfields, choice) : choice;
        if (result == 0 || result == -1 || result == -3 || result == -4) return result;
    }
}

int popup_form(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
               form_field* fields, int nfields, menu_item* buttons, int nbuttons, int button_width,
               form_callback callback, int mode) {
    return in_popup(0, height, width, row, col, title, labels, nlabels, [&](scr_window* w) {
        return form_run(w, fields, nfields, buttons, nbuttons, button_width, callback, mode);
    });
}

int form_button_cb(scr_window* window, form_field* fields, int nfields, int choice) {
    if (choice == 1) return field_entry(window, fields, nfields, 0);
    return choice;
}

int popup_list(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
               menu_item* buttons, int nbuttons, int button_width, int first_row, int last_row, int count,
               int current, int show_mode, slist_draw_fn draw, menu_callback callback, int stop_early) {
    return in_popup(0, height, width, row, col, title, labels, nlabels, [&](scr_window* w) {
        slist_state* saved = slist_push();
        slist_init(w, first_row, last_row, count, draw);
        slist_show(current, show_mode);
        int result = btn_bar_loop(w, buttons, nbuttons, button_width, callback, stop_early);
        slist_pop(saved);
        return result;
    });
}

int popup_clist(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
                menu_item* buttons, int nbuttons, int button_width, int first_row, int first_col, int col_width,
                int rows, int cols, int count, int page, int show_mode, clist_draw_fn draw, menu_callback callback,
                int stop_early) {
    return in_popup(0, height, width, row, col, title, labels, nlabels, [&](scr_window* w) {
        clist_state* saved = clist_push();
        clist_init(w, first_row, first_col, col_width, rows, cols, count, draw);
        clist_show_page(page, show_mode);
        int result = pane_loop(w, buttons, nbuttons, button_width, callback, stop_early);
        clist_pop(saved);
        return result;
    });
}

int popup_panes(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
                menu_item* buttons, int nbuttons, int button_width, pane_set* set, int current,
                menu_callback callback, int stop_early) {
    return in_popup(SW_PANE_POPUP, height, width, row, col, title, labels, nlabels, [&](scr_window* w) {
        pane_set* remembered = pane_set_get();
        if (set) set->window = w;
        pane_set_start(set, current);
        int result = pane_loop(w, buttons, nbuttons, button_width, callback, stop_early);
        pane_set_current(remembered);
        return result;
    });
}

int popup_vmenu(int height, int width, int row, int col, const char* title, form_label* labels, int nlabels,
                menu_item* items, int count, int item_width, menu_callback callback, int start) {
    scr_window* w = popup_open(title && *title ? 8 : 0, height, width, row, col, title, labels, nlabels);
    if (!w) return -1;
    int result;
    do {
        result = menu_select(w, items, count, start, 1, item_width);
    } while (result < -1);
    win_delete(w);
    if (result < 0) return result;
    return callback ? callback(scr_active_window, result) : result;
}
