// The query-level output dialogs of the Report menu.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/form.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/menu.h"
#include "screen/print.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "tools/tvxquerydef/querydef.h"

// Runs the dialogs that change the output settings and optional joins of the one shared query,
// qd.q. The dialogs copy a setting into a small buffer or menu position, let the user edit it
// there, and write back what is accepted, marking the query as modified for whoever saves it. When
// no window can be had, a dialog ends with nothing changed. The numeric fields share one check,
// and the joins form keeps its state at file scope because its field checks receive only the text.
// Label lines and title lines live in one list, and a flag in list_flags tells which kind it
// holds.
void output_format_window() {
    query_def& q = qd.q;
    scr_window* w = qd_window(8, 29, 9, 26);
    if (!w) return;
    win_print(w, 0x10, 1, 5, qd_msg(15176));
    menu_item items[] = {{3, 2, 15356, 0, 0, 0, 0, nullptr, nullptr},
                         {4, 2, 15355, 0, 0, 0, 0, nullptr, nullptr},
                         {5, 2, 15354, 0, 0, 0, 0, nullptr, nullptr},
                         {6, 2, 15353, 0, 0, 0, 0, nullptr, nullptr}};
    // These numbers are positions in items, and the tests on r below use the same ones, so a
    // reordered menu needs both changed. The list flags are tested before excel_format: a query
    // with LF_LOTUS and excel_format both set opens on entry 3.
    int current = (q.list_flags & LF_EXTERNAL) ? 2 : (q.list_flags & LF_LOTUS) ? 3 : q.excel_format ? 1 : 0;
    int r = menu_select(w, items, 4, current, 1, 0);
    win_delete(w);
    // The formats exclude one another, so the old one is wiped before a new one is set. The wipe
    // is held back in a lambda because entry 1 may still be abandoned at its file name prompt.
    auto clear = [&q] {
        q.list_flags &= ~uint32_t(LF_EXTERNAL | LF_LOTUS);
        q.excel_format = false;
    };
    if (r == 0 || r == 2 || r == 3) {
        clear();
        if (r == 2) q.list_flags |= LF_EXTERNAL;
        if (r == 3) q.list_flags |= LF_LOTUS;
        q.modified = true;
    } else if (r == 1) {
        scr_window* e = qd_window(5, SCR_NOMINAL_COLS, 18, 0);
        if (!e) return;
        win_print(e, 0, 1, 30, qd_msg(15351));
        // An empty name is passed as one space because read_text_field does not accept Enter on an
        // empty current value. With the space, Enter is taken as an answer, and the blank test
        // below turns it back into an empty name.
        int k = read_text_field(e, 3, 1, 78, q.excel_file.empty() ? " " : q.excel_file.c_str());
        win_delete(e);
        // Going back from the prompt returns before clear() has run, so the earlier format stays
        // in force.
        if (k == KEY_HOME || k == KEY_PAGEUP || k == KEY_UP) return;
        std::string name = qd_answer.substr(0, 198);
        if (name.find_first_not_of(' ') == std::string::npos) name.clear();
        clear();
        q.excel_format = true;
        q.excel_file = name;
        q.modified = true;
    }
}

namespace {

// A setting's window, 44 columns wide at row 8: its title at title_col on row 1 and its prompt
// on row 3; null when no window can be had.
scr_window* setting_window(int rows, int title_col, int title, int prompt) {
    scr_window* w = qd_window(rows, 44, 8, 18);
    if (!w) return nullptr;
    win_print(w, 0x10, 1, title_col, qd_msg(title));
    win_print(w, 0, 3, 2, qd_msg(prompt));
    return w;
}

}  // namespace

void distinct_window() {
    query_def& q = qd.q;
    scr_window* w = setting_window(6, 8, 15178, 15179);
    if (!w) return;
    int r = read_yes_no_field(w, 3, 37, (q.query_flags & QF_DISTINCT) ? 1 : 0);
    // End or Page Down in the field sets skip_flag, which would make later prompts answer
    // themselves. It is reset here so that the effect ends with this window.
    qd.skip_flag = false;
    win_delete(w);
    if (r != 0 && r != 1) return;  // left without accepting: the setting stays
    q.query_flags = uint16_t(r ? q.query_flags | QF_DISTINCT : q.query_flags & ~QF_DISTINCT);
    q.modified = true;
}

namespace {

// A number above 0.
bool positive_number(const char* text) {
    // Signs, blanks and decimal points fail the digit test, and zero fails the last one: "0012"
    // passes as 12, while "-5", "1.5" and "000" are refused.
    if (!*text) return false;
    for (const char* p = text; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    return std::atoi(text) > 0;
}

// The report width, the label width and the repeat count: a number above 0; an empty field is
// let through (no report width, or a label form still being accepted).
int check_positive_number(char* text) {
    // Runs as the check of a form field on the field's own buffer: 0 lets the text pass, and -1
    // refuses it after the message. Refused text is wiped from the buffer, so the caller never
    // picks it up.
    if (!*text || positive_number(text)) return 0;
    msg_printf("%s", qd_msg(15173));
    text[0] = 0;
    return -1;
}

// The Accept / Correct bar under a form: 1 accepted, 0 correct, -1 left.
int accept_or_correct(scr_window* w, int row) {
    menu_item buttons[] = {{int16_t(row), 2, 21, 0, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, 9, 0, 0, 0, 0, nullptr, nullptr}};
    // A click beside the buttons reopens the bar on the button last current, so the loop ends only
    // on a real choice or another key.
    int b = btn_bar_select(w, buttons, 2, 0, 1, 0);
    while (b == KEY_MOUSE_POS) b = btn_bar_select(w, buttons, 2, current_button_index, 1, 0);
    win_clear_area_i(w, row, 0, 1, w->width_c, 1);
    if (b == 0 || b == KEY_PAGEDOWN) return 1;
    if (b == 1) return 0;
    return -1;
}

}  // namespace

void report_width_window() {
    query_def& q = qd.q;
    scr_window* w = setting_window(7, 15, 15171, 15172);
    if (!w) return;
    // Room for four digits and the terminator, matching the length of 4 in the form field.
    // snprintf cuts a longer stored width to fit.
    char buf[5] = {};
    std::snprintf(buf, sizeof buf, "%s", q.report_width.c_str());
    form_field f[] = {{3, 17, buf, 4, 1, 5, check_positive_number, 0, nullptr, nullptr, nullptr}};
    for (;;) {
        // Here -1 abandons the form and -4 accepts it without showing the bar; other results go to
        // Accept / Correct. After Correct the loop enters the form again with buf still holding
        // what was typed.
        int r = field_entry(w, f, 1, 0);
        if (r == -1) break;
        int a = r == -4 ? 1 : accept_or_correct(w, 5);
        if (a < 0) break;
        if (a == 0) continue;
        // Compared before the assignment, so accepting an unchanged width does not mark the query.
        // An emptied field clears the report width.
        if (q.report_width != buf) q.modified = true;
        q.report_width = buf;
        break;
    }
    win_delete(w);
}

void label_format_window() {
    query_def& q = qd.q;
    // Label lines are kept in the title-line list; title lines are that list without the flag.
    if (q.title_lines && !(q.list_flags & LF_LABEL_LINES)) {
        msg_printf("%s", qd_msg(QD_LABEL_AND_TITLE));
        return;
    }
    scr_window* w = qd_window(20, SCR_NOMINAL_COLS, 3, 0);
    if (!w) return;
    win_print(w, 0x20, 1, 33, qd_msg(15174));
    status_printf("%s", qd_msg(QD_QUOTES_HINT));
    // The captions fall on rows 3 to 12, the same ten rows that edit_text_lines is given below;
    // the two must move together.
    for (int i = 1; i <= 10; ++i) win_printf(w, 0x10, 2 + i, 2, "Line %d", i);
    win_box_i(w, 0, 14, 0, 1, SCR_NOMINAL_COLS);
    win_print(w, 0x10, 16, 1, qd_msg(15175));
    win_print(w, 0x10, 18, 3, qd_msg(15253));
    char width[5] = {}, repeat[5] = {};
    std::snprintf(width, sizeof width, "%s", q.label_width.c_str());
    std::snprintf(repeat, sizeof repeat, "%s", q.label_repeat.c_str());
    form_field extra[] = {{16, 16, width, 4, 1, 5, check_positive_number, 0, nullptr, nullptr, nullptr},
                          {18, 16, repeat, 4, 1, 5, check_positive_number, 0, nullptr, nullptr, nullptr}};
    bool accepted = false;
    // The editor works on width and repeat directly through extra, so they can change even when
    // the edit is abandoned. That is why they are copied to the query only under accepted.
    q.title_lines = edit_text_lines(w, q.title_lines, 3, 12, 9, 77, 0, 5, extra, 2, &accepted);
    if (accepted) {
        q.label_width = width;
        q.label_repeat = repeat;
        q.modified = true;
    }
    int n = 0;
    // The editor rewrites only the text of the nodes, so the lines are numbered again from 1, and
    // n ends as their count.
    for (text_line* t = q.title_lines; t; t = t->next) t->line = ++n;
    // With no line left there is no label: width, repeat count and flag go together, which leaves
    // the shared list free for title lines.
    if (n) {
        q.list_flags |= LF_LABEL_LINES;
    } else {
        q.label_width.clear();
        q.label_repeat.clear();
        q.list_flags &= ~uint32_t(LF_LABEL_LINES);
    }
    win_delete(w);
}

namespace {

// The OPTIONAL JOINS form: the current FROM object and its answer.
from_obj* join_current = nullptr;
// join_name holds 41 characters and the terminator, in step with the field length of 41 in
// optional_joins_window and with the sizeof in check_join_object.
char join_name[42], join_answer[2];

void load_join_form() {
    std::snprintf(join_name, sizeof join_name, "%s", join_current->name.c_str());
    join_answer[0] = (join_current->flags & FO_OPTIONAL) ? 'Y' : 'N';
    join_answer[1] = 0;
}

void store_join_form() {
    // Anything but Y or y counts as no, including the empty answer that check_optional_answer lets
    // through.
    bool yes = join_answer[0] == 'Y' || join_answer[0] == 'y';
    uint16_t flags = uint16_t(yes ? join_current->flags | FO_OPTIONAL : join_current->flags & ~FO_OPTIONAL);
    if (flags != join_current->flags) qd.q.modified = true;
    join_current->flags = flags;
}

// A name the FROM list holds makes that object current; any other returns to the current one.
int check_join_object(char* text) {
    // Where a name occurs twice in the list, the first object with it becomes current.
    for (from_obj* o = qd.q.objects; o; o = o->next)
        if (o->name == text) {
            join_current = o;
            load_join_form();
            return 3;  // every field shown again, with the object's answer
        }
    msg_printf("%s '%s' %s", qd_msg(15170), text, qd_msg(15135));
    std::snprintf(text, sizeof join_name, "%s", join_current->name.c_str());
    return -1;
}

int check_optional_answer(char* text) {
    if (!*text || std::strchr("YNyn", text[0])) return 0;
    msg_printf("%s", qd_msg(15252));
    text[0] = (join_current->flags & FO_OPTIONAL) ? 'Y' : 'N';
    text[1] = 0;
    return -1;
}

}  // namespace

void optional_joins_window() {
    query_def& q = qd.q;
    // The form always needs a current object, as its load, store and check functions dereference
    // join_current without a test.
    if (!q.objects) return;
    scr_window* w = qd_window(8, SCR_NOMINAL_COLS, 8, 0);
    if (!w) return;
    win_print(w, 0x10, 1, 32, qd_msg(15166));
    win_print(w, 0, 3, 4, qd_msg(15167));
    win_print(w, 0, 4, 2, qd_msg(15168));
    join_current = q.objects;
    load_join_form();
    form_field f[] = {{3, 13, join_name, 41, 1, 42, check_join_object, 0, nullptr, nullptr, nullptr},
                      {4, 13, join_answer, 1, 1, 2, check_optional_answer, 0, nullptr, nullptr, nullptr}};
    form_show_fields(w, f, 2);
    menu_item bar[] = {{6, 2, 9, 15346, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 15330, 15331, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 15332, 15333, 0, 0, 0, nullptr, nullptr}};
    for (int current = 0;;) {
        int b = btn_bar_select(w, bar, 3, current, 1, 0);
        if (b < 0 && b != KEY_PAGEUP && b != KEY_DOWN && b != KEY_UP && b != KEY_MOUSE_POS) break;  // Escape, Page Down
        if (b == KEY_MOUSE_POS) current = current_button_index;  // a click beside the buttons
        if (b < 0) continue;
        current = b;
        if (b == 0) {
            int r = field_entry(w, f, 2, 0);
            // An abandoned entry reloads the form from the object and drops what was typed; a
            // finished one is stored at once, so leaving the bar afterwards does not undo it.
            if (r == -1) load_join_form();
            else store_join_form();
        } else {
            store_join_form();
            from_obj* last = q.objects;
            while (last->next) last = last->next;
            if (b == 1) {
                join_current = join_current->next ? join_current->next : q.objects;
            } else {
                from_obj* prev = last;
                // prev starts at the last object, so the list wraps backwards. With A, B, C and A
                // current, the loop does not run and C is chosen; with C current it stops at B.
                for (from_obj* o = q.objects; o != join_current; o = o->next) prev = o;
                join_current = prev;
            }
            load_join_form();
        }
        form_show_fields(w, f, 2);
    }
    win_delete(w);
}
