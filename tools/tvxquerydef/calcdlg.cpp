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
    query_def& q = qd.q;
    bool insert = (q.query_flags & QF_INSERT) != 0;
    scr_window* w = qd_window(10, SCR_NOMINAL_COLS, 12, 0);
    if (!w) return 0;
    win_print(w, 0x20, 1, 26, qd_msg(15254));
    win_print(w, 0x10, 3, 2, qd_msg(15255));
    char answer = 'C';
    char type = entry ? entry->type : 0;
    std::string prompt, expression, name = default_name ? default_name : "";
    char case_letter = ' ';
    int justify = 0;
    auto load = [&](sel_field* f) {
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
    };
    int result = 0;
    enum { NAME, QUESTION, CALC_NAME, EXPR, INPUT_NAME, TYPE, PROMPT, CASE, JUSTIFY, STORE, LEAVE } step = NAME;
    // A key that leaves the step: Home and End (and Page Up in a text field) end the dialog, Up
    // goes back to the step before.
    auto step_left = [&step](int r, bool text, decltype(step) back) {
        if (r == KEY_HOME || r == KEY_END || (text && r == KEY_PAGEUP)) {
            step = LEAVE;
            return true;
        }
        if (r != KEY_UP) return false;
        step = back;
        return true;
    };
    bool given_used = false;
    while (step != LEAVE) {
        switch (step) {
        case NAME: {
            if (entry) {
                std::string shown = entry->name + (entry->occurs > 1 ? "[" + std::to_string(entry->occurrence) + "]" : "");
                win_put(w, 0, 3, 13, shown.c_str(), 40);
                load(entry);
                step = QUESTION;
                break;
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
                    break;
                }
                typed = qd_answer;
            }
            if (typed.empty()) break;
            name = typed;
            if (sel_field* f = find_entry(name)) {
                if (!f->is_input() && !f->expr) {
                    msg_printf("%s '%s' %s", qd_msg(15301), name.c_str(), qd_msg(15257));
                    step = LEAVE;
                    break;
                }
                entry = f;
                load(f);
            } else if (insert) {
                msg_printf("%s", qd_msg(15326));
                step = LEAVE;
                break;
            }
            step = QUESTION;
            break;
        }
        case QUESTION: {
            win_print(w, 0, 4, 2, qd_msg(15256));
            char c = answer;
            int r = read_letter(w, 4, 65, &c);
            if (r == KEY_HOME || r == KEY_END) {
                step = LEAVE;
                break;
            }
            if (r == KEY_UP) {
                if (!entry || given_name) break;
                step = NAME;
                break;
            }
            c = char(std::toupper(static_cast<unsigned char>(c)));
            if (c != 'C' && c != 'I') {
                msg_printf("%s", qd_msg(15258));
                answer = 'C';
                break;
            }
            answer = c;
            win_clear_area_i(w, 5, 0, 4, w->width_c, 1);
            if (answer == 'C') step = insert && entry && entry->value_name.empty() ? CALC_NAME : EXPR;
            else step = insert && entry && entry->value_name.empty() ? INPUT_NAME : TYPE;
            break;
        }
        case CALC_NAME:
        case INPUT_NAME: {
            bool calc = step == CALC_NAME;
            win_print(w, 0, 5, 2, qd_msg(calc ? 15259 : 15261));
            int col = calc ? 49 : 43;
            int r = read_text_field_nav(w, 5, col, 30, new_temp_field_name().c_str(), 0);
            qd.skip_flag = false;
            if (step_left(r, true, QUESTION)) break;
            if (r != KEY_DOWN && !qd_answer.empty()) entry->value_name = qd_answer;
            win_clear_area_i(w, 5, 0, 1, w->width_c, 1);
            step = calc ? EXPR : TYPE;
            break;
        }
        case EXPR: {
            win_print(w, 0, 5, 2, qd_msg(15260));
            if (expression.empty()) {
                int a = qd_yes_no(qd_msg(15462), true);
                if (a < 0) {
                    step = LEAVE;
                    break;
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
                break;
            }
            if (r == KEY_HOME || r == KEY_PAGEUP || r == KEY_END) {
                step = LEAVE;
                break;
            }
            expression = qd_answer;
            if (expression.empty()) break;
            // An expression the one line cannot hold is refused and the dialog stays open, so
            // that nothing is reported as stored that was not.
            if (int(expression.size()) >= EXPR_LIMIT) {
                msg_printf("%s", qd_msg(15480));
                break;
            }
            step = STORE;
            break;
        }
        case TYPE: {
            win_print(w, 0, 5, 2, qd_msg(15262));
            status_printf("%s", qd_msg(15159));
            char c = type == '1' ? 'M' : type ? type : ' ';
            int r = read_letter(w, 5, 12, &c);
            if (step_left(r, false, QUESTION)) break;
            c = char(std::toupper(static_cast<unsigned char>(c)));
            if (!c || !std::strchr("ADNSTM", c)) {
                msg_printf("%s", qd_msg(15160));
                break;
            }
            type = c == 'M' ? '1' : c;
            if (!string_type(type)) {
                case_letter = ' ';
                justify = 0;
                win_clear_area_i(w, 7, 0, 2, w->width_c, 1);
            }
            step = PROMPT;
            break;
        }
        case PROMPT: {
            win_print(w, 0, 6, 2, qd_msg(15263));
            int r = read_text_field_nav(w, 6, 12, 68, prompt.c_str(), 0);
            qd.skip_flag = false;
            if (step_left(r, true, TYPE)) break;
            prompt = qd_answer;
            step = string_type(type) ? CASE : STORE;
            break;
        }
        case CASE: {
            win_print(w, 0, 7, 2, qd_msg(15264));
            status_printf("%s", qd_msg(15161));
            char c = case_letter;
            int r = read_letter(w, 7, 12, &c);
            if (step_left(r, false, PROMPT)) break;
            c = char(std::toupper(static_cast<unsigned char>(c)));
            if (c && c != ' ' && c != 'U' && c != 'L') {
                msg_printf("%s", qd_msg(15162));
                case_letter = ' ';
                break;
            }
            case_letter = c ? c : ' ';
            step = JUSTIFY;
            break;
        }
        case JUSTIFY: {
            win_print(w, 0, 8, 2, qd_msg(15265));
            status_printf("%s", qd_msg(15266));
            std::string cur = justify ? std::to_string(justify) : "";
            int r = read_text_field_nav(w, 8, 12, 2, cur.c_str(), 0);
            qd.skip_flag = false;
            if (step_left(r, true, CASE)) break;
            int n = qd_answer.empty() ? 0 : std::atoi(qd_answer.c_str());
            if (n < 0) {
                msg_printf("%s", qd_msg(15164));
                break;
            }
            justify = n;
            step = STORE;
            break;
        }
        case STORE: {
            if (!entry) {
                std::string n = qd_digits_only(name) ? std::to_string(++q.calc_name_count) : name;
                entry = enq_add_sel_field(q, qd.dict, n, "", SF_SELECTED, -1);
            }
            if (!entry) {
                step = LEAVE;
                break;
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
            break;
        }
        case LEAVE: break;
        }
    }
    qd.skip_flag = false;
    status_clear();
    win_delete(w);
    return result;
}
