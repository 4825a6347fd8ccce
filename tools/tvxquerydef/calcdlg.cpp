// The CALCULATION OR INPUT FIELD dialog: makes or changes a calculation field (a name and its
// expression) or an input field (type, prompt, case and right-justification), and for UPDATE
// and INSERT queries the value a field is set to. Also the temporary reference names of INSERT
// values.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/enq/reader.h"
#include "tools/tvxquerydef/exprscreen.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

constexpr int EXPR_LIMIT = 100;  // an expression is stored on one line of fewer characters

int temp_counter = 0;  // the last number of a temporary name, for the life of the tool

// The select-list entry of a name; "alias.name" must match the alias as well.
sel_field* find_entry(const std::string& text) {
    sel_field* list = (qd.q.query_flags & QF_INSERT) ? qd.q.insert_values : qd.q.fields;
    size_t dot = text.find('.');
    std::string alias = dot == std::string::npos ? "" : text.substr(0, dot);
    std::string name = dot == std::string::npos ? text : text.substr(dot + 1);
    for (sel_field* f = list; f; f = f->next) {
        if (f->name.compare(0, 30, name, 0, 30) != 0 || f->occurrence != 1) continue;
        if (!alias.empty() && f->alias != alias) continue;
        return f;
    }
    return nullptr;
}

bool string_type(char t) { return t == 'A' || t == 'S'; }

// One letter read in the dialog: the key that ended the entry, the letter in *out.
int read_letter(scr_window* w, int row, int col, char* out) {
    char buf[2] = {*out, 0};
    int r = win_input(w, 0, row, col, buf, 1);
    *out = buf[0];
    return r;
}


// The dialog's state while it runs: the values being edited and the step it is at. Each step
// has a handler that reads its field and names the next step.
struct calc_dialog {
    enum step_id { NAME, QUESTION, CALC_NAME, EXPR, INPUT_NAME, TYPE, PROMPT, CASE, JUSTIFY, STORE, LEAVE };
    query_def& q = qd.q;
    bool insert = (q.query_flags & QF_INSERT) != 0;
    scr_window* w = nullptr;
    sel_field* entry;
    const char* given_name;
    char answer = 'C';
    char type;
    std::string prompt, expression, name;
    char case_letter = ' ';
    int justify = 0;
    int result = 0;
    step_id step = NAME;
    bool given_used = false;

    calc_dialog(sel_field* e, const char* given, const char* default_name)
        : entry(e), given_name(given), type(e ? e->type : 0), name(default_name ? default_name : "") {}
    void load(sel_field* f);
    bool step_left(int r, bool text, step_id back);
    void ask_name();
    void ask_kind();
    void ask_value_name();
    void ask_expression();
    void ask_type();
    void ask_prompt();
    void ask_case();
    void ask_justify();
    void store();
};

// The values of an existing entry.
void calc_dialog::load(sel_field* f) {
    type = f->type;
    if (f->is_input()) {
        prompt = f->prompt;
        case_letter = (f->case_flags & CASE_UPPER) ? 'U' : (f->case_flags & CASE_LOWER) ? 'L' : ' ';
        justify = f->justify;
        answer = 'I';
    } else if (f->expr) {
        expression = f->expr->text;
        answer = 'C';
    }
}

// A key that leaves the step: Home and End (and Page Up in a text field) end the dialog, Up
// goes back to the step before.
bool calc_dialog::step_left(int r, bool text, step_id back) {
    if (r == KEY_HOME || r == KEY_END || (text && r == KEY_PAGEUP)) {
        step = LEAVE;
        return true;
    }
    if (r != KEY_UP) return false;
    step = back;
    return true;
}

void calc_dialog::ask_name() {
    if (entry) {
        std::string shown = entry->name + (entry->occurs > 1 ? "[" + std::to_string(entry->occurrence) + "]" : "");
        win_put(w, 0, 3, 13, shown.c_str(), 40);
        load(entry);
        step = QUESTION;
        return;
    }
    std::string typed;
    if (given_name && !given_used) {
        typed = given_name;
        given_used = true;
        win_put(w, 0, 3, 13, typed.c_str(), 30);
    } else {
        int r = read_text_field_nav(w, 3, 13, 30, name.c_str(), 0);
        qd.skip_flag = false;
        if (r == KEY_HOME || r == KEY_PAGEUP || r == KEY_END || r == KEY_UP) {
            step = LEAVE;
            return;
        }
        typed = qd_answer;
    }
    if (typed.empty()) return;
    name = typed;
    if (sel_field* f = find_entry(name)) {
        if (!f->is_input() && !f->expr) {
            msg_printf("%s '%s' %s", qd_msg(15301), name.c_str(), qd_msg(15257));
            step = LEAVE;
            return;
        }
        entry = f;
        load(f);
    } else if (insert) {
        msg_printf("%s", qd_msg(15326));
        step = LEAVE;
        return;
    }
    step = QUESTION;
}

void calc_dialog::ask_kind() {
    win_print(w, 0, 4, 2, qd_msg(15256));
    char c = answer;
    int r = read_letter(w, 4, 65, &c);
    if (r == KEY_HOME || r == KEY_END) {
        step = LEAVE;
        return;
    }
    if (r == KEY_UP) {
        if (!entry || given_name) return;
        step = NAME;
        return;
    }
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (c != 'C' && c != 'I') {
        msg_printf("%s", qd_msg(15258));
        answer = 'C';
        return;
    }
    answer = c;
    win_clear_area_i(w, 5, 0, 4, w->width_c, 1);
    if (answer == 'C') step = insert && entry && entry->value_name.empty() ? CALC_NAME : EXPR;
    else step = insert && entry && entry->value_name.empty() ? INPUT_NAME : TYPE;
}

void calc_dialog::ask_value_name() {
    bool calc = step == CALC_NAME;
    win_print(w, 0, 5, 2, qd_msg(calc ? 15259 : 15261));
    int col = calc ? 49 : 43;
    int r = read_text_field_nav(w, 5, col, 30, new_temp_field_name().c_str(), 0);
    qd.skip_flag = false;
    if (step_left(r, true, QUESTION)) return;
    if (r != KEY_DOWN && !qd_answer.empty()) entry->value_name = qd_answer;
    win_clear_area_i(w, 5, 0, 1, w->width_c, 1);
    step = calc ? EXPR : TYPE;
}

void calc_dialog::ask_expression() {
    win_print(w, 0, 5, 2, qd_msg(15260));
    if (expression.empty()) {
        int a = qd_yes_no(qd_msg(15462), true);
        if (a < 0) {
            step = LEAVE;
            return;
        }
        if (a == 1) {
            char type = 0;
            std::string built;
            if (calc_wizard(built, type)) {
                while (!built.empty() && built.back() == ' ') built.pop_back();
                expression = built;
            }
        }
    }
    int r = read_text_field_nav(w, 5, 10, SCR_NOMINAL_COLS - 11, expression.c_str(), 0, 2 * EXPR_LIMIT - 1);
    qd.skip_flag = false;
    if (r == KEY_UP) {
        step = QUESTION;
        return;
    }
    if (r == KEY_HOME || r == KEY_PAGEUP || r == KEY_END) {
        step = LEAVE;
        return;
    }
    expression = qd_answer;
    if (expression.empty()) return;
    // An expression the one line cannot hold is refused and the dialog stays open, so
    // that nothing is reported as stored that was not.
    if (int(expression.size()) >= EXPR_LIMIT) {
        msg_printf("%s", qd_msg(15480));
        return;
    }
    step = STORE;
}

void calc_dialog::ask_type() {
    win_print(w, 0, 5, 2, qd_msg(15262));
    status_printf("%s", qd_msg(15159));
    char c = type == '1' ? 'M' : type ? type : ' ';
    int r = read_letter(w, 5, 12, &c);
    if (step_left(r, false, QUESTION)) return;
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!c || !std::strchr("ADNSTM", c)) {
        msg_printf("%s", qd_msg(15160));
        return;
    }
    type = c == 'M' ? '1' : c;
    if (!string_type(type)) {
        case_letter = ' ';
        justify = 0;
        win_clear_area_i(w, 7, 0, 2, w->width_c, 1);
    }
    step = PROMPT;
}

void calc_dialog::ask_prompt() {
    win_print(w, 0, 6, 2, qd_msg(15263));
    int r = read_text_field_nav(w, 6, 12, 68, prompt.c_str(), 0);
    qd.skip_flag = false;
    if (step_left(r, true, TYPE)) return;
    prompt = qd_answer;
    step = string_type(type) ? CASE : STORE;
}

void calc_dialog::ask_case() {
    win_print(w, 0, 7, 2, qd_msg(15264));
    status_printf("%s", qd_msg(15161));
    char c = case_letter;
    int r = read_letter(w, 7, 12, &c);
    if (step_left(r, false, PROMPT)) return;
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (c && c != ' ' && c != 'U' && c != 'L') {
        msg_printf("%s", qd_msg(15162));
        case_letter = ' ';
        return;
    }
    case_letter = c ? c : ' ';
    step = JUSTIFY;
}

void calc_dialog::ask_justify() {
    win_print(w, 0, 8, 2, qd_msg(15265));
    status_printf("%s", qd_msg(15266));
    std::string cur = justify ? std::to_string(justify) : "";
    int r = read_text_field_nav(w, 8, 12, 2, cur.c_str(), 0);
    qd.skip_flag = false;
    if (step_left(r, true, CASE)) return;
    int n = qd_answer.empty() ? 0 : std::atoi(qd_answer.c_str());
    if (n < 0) {
        msg_printf("%s", qd_msg(15164));
        return;
    }
    justify = n;
    step = STORE;
}

void calc_dialog::store() {
    if (!entry) {
        std::string n = qd_digits_only(name) ? std::to_string(++q.calc_name_count) : name;
        entry = enq_add_sel_field(q, qd.dict, n, "", SF_SELECTED, -1);
    }
    if (!entry) {
        step = LEAVE;
        return;
    }
    if (insert) entry->flags |= SF_SELECTED;
    if (answer == 'C') {
        if (!entry->expr) entry->expr = q.reg.make<text_line>();
        entry->expr->text = expression;
        entry->expr->next = nullptr;
        entry->prompt.clear();
        if (!entry->type) entry->type = 'N';
    } else {
        entry->type = type;
        entry->prompt = prompt;
        entry->expr = nullptr;
        entry->case_flags = case_letter == 'U' ? CASE_UPPER : case_letter == 'L' ? CASE_LOWER : 0;
        entry->justify = justify;
    }
    q.modified = true;
    result = 1;
    step = LEAVE;
}

}  // namespace

std::string new_temp_field_name() {
    sel_field* list = (qd.q.query_flags & QF_INSERT) ? qd.q.insert_values : qd.q.fields;
    for (;;) {
        std::string name = "temp-field-" + std::to_string(++temp_counter);
        bool used = false;
        for (sel_field* f = list; f; f = f->next)
            if (f->name == name || f->value_name == name) used = true;
        if (!used) return name;
    }
}

int calc_input_dialog(sel_field* entry, const char* given_name, const char* default_name) {
    scr_window* w = qd_window(10, SCR_NOMINAL_COLS, 12, 0);
    if (!w) return 0;
    win_print(w, 0x20, 1, 26, qd_msg(15254));
    win_print(w, 0x10, 3, 2, qd_msg(15255));
    calc_dialog d(entry, given_name, default_name);
    d.w = w;
    while (d.step != calc_dialog::LEAVE) {
        switch (d.step) {
        case calc_dialog::NAME: d.ask_name(); break;
        case calc_dialog::QUESTION: d.ask_kind(); break;
        case calc_dialog::CALC_NAME:
        case calc_dialog::INPUT_NAME: d.ask_value_name(); break;
        case calc_dialog::EXPR: d.ask_expression(); break;
        case calc_dialog::TYPE: d.ask_type(); break;
        case calc_dialog::PROMPT: d.ask_prompt(); break;
        case calc_dialog::CASE: d.ask_case(); break;
        case calc_dialog::JUSTIFY: d.ask_justify(); break;
        case calc_dialog::STORE: d.store(); break;
        case calc_dialog::LEAVE: break;
        }
    }
    qd.skip_flag = false;
    status_clear();
    win_delete(w);
    return d.result;
}
