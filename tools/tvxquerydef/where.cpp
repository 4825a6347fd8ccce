// The WHERE condition editor: nine lines of the clause, a FIELDS pane of the query's fields to
// insert into them, line editing in field entry, and the check that the clause parses before it
// is stored. Also the field choices that the wizards offer.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "screen/form.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxquerydef/querydef.h"

// Edits the query's WHERE clause as nine screen lines and keeps the result in qd.q.where_lines.
// where_edit copies the stored lines into a where_state, fills field_choices and loops on
// pane_select, while its helpers reach the state through ws. Accept, the save question and the
// wizard's return all end in where_lines_store, which has where_lines_check parse the clause and
// close its gaps first. field_choices has to stay filled while the wizard runs, because the grid
// takes its rows from it; where_edit empties it on leaving.
std::vector<field_choice> field_choices;

namespace {

constexpr int LINES = 9, LINE_CHARS = 78, FIRST_LINE_ROW = 13;
constexpr int PANE_ROW = 2, PANE_COL = 10, PANE_ROWS = 9, PANE_WIDTH = 55;
constexpr size_t MAX_CHOICES = 399;

bool string_letter(char t) { return t == 'A' || t == 'a' || t == 'S' || t == 's'; }

sel_field* current_list() { return (qd.q.query_flags & QF_INSERT) ? qd.q.insert_values : qd.q.fields; }

}  // namespace

// Looks the name up, case-sensitively, among the selected fields that have no digit name. The
// letters A and S in either case give 'A', other letters 'N', and 0 means that no such field was
// found.
char calc_field_type(const std::string& name) {
    for (const sel_field* f = current_list(); f; f = f->next)
        if ((f->flags & SF_SELECTED) && !qd_digit_name(f->name) && f->name == name) return string_letter(f->type) ? 'A' : 'N';
    return 0;
}

bool field_choice_known(const std::string& name, size_t n) {
    for (size_t i = 0; i < n && i < field_choices.size(); ++i)
        if (field_choices[i].text == name) return true;
    return false;
}

// Rebuilds field_choices in two passes over the picker's objects, selected fields first and the
// others after them. A text already listed is skipped, so a field met in both passes keeps its
// first entry and the in_select mark.
void build_field_choices() {
    field_choices.clear();
    query_def& q = qd.q;
    bool per_element = (q.query_flags & (QF_UPDATE | QF_INSERT)) != 0;
    // One selected field with an object or alias is enough to qualify the names of all objects but
    // the calculations: alias.name, or object.name where the alias is empty.
    bool qualify = false;
    for (const sel_field* f = current_list(); f; f = f->next)
        if ((f->flags & SF_SELECTED) && !qd_digit_name(f->name) && (!f->object.empty() || !f->alias.empty())) qualify = true;
    build_object_fields();
    bool full = false;
    for (int pass = 1; pass <= 2; ++pass) {
        for (const picker_object& o : picker_objects()) {
            for (const picker_field& f : o.fields) {
                if (qd_digit_name(f.name)) break;
                if (f.selected != (pass == 1)) continue;
                std::string text = f.name;
                // For a field with count 12 and subscript 3, an UPDATE or INSERT offers name[3]
                // and other queries name[12]. In the second form elements of one array share a
                // text, and the duplicate test below keeps one of them.
                if (f.count > 1) text += "[" + std::to_string(per_element ? f.subscript : f.count) + "]";
                if (qualify && !o.calculation) text = (o.alias.empty() ? o.name : o.alias) + "." + text;
                if (field_choice_known(text, field_choices.size())) continue;
                if (field_choices.size() >= MAX_CHOICES) {
                    // The break below leaves the current object's fields alone and later objects
                    // are still visited, so full keeps the message from repeating.
                    if (!full) msg_printf("%s", qd_msg(15325));
                    full = true;
                    break;
                }
                char type = o.calculation ? calc_field_type(f.name) : f.type;
                field_choices.push_back({text, type, pass == 1});
            }
        }
    }
}

namespace {

struct where_state {
    scr_window* w = nullptr;
    std::array<std::string, LINES> lines;
    int current = 0;
    bool on_pane = false;
    bool modified = false;
    list_pane pane;
};
// Points at where_edit's local state and is null outside it. paint_choice has its parameters fixed
// by list_paint and can see on_pane in no other way.
where_state* ws = nullptr;

void show_lines() {
    for (int i = 0; i < LINES; ++i) {
        win_put(ws->w, 0, FIRST_LINE_ROW + i, 1, i == ws->current ? "*" : " ", 1);
        win_put(ws->w, 0, FIRST_LINE_ROW + i, 2, ws->lines[size_t(i)].c_str(), 77);
    }
}

void paint_choice(scr_window* w, int row, int col, int index, int current, int width) {
    if (index < 0) {
        win_put(w, 0, row, col, "", width);
        return;
    }
    const field_choice& c = field_choices[size_t(index)];
    std::string text = std::string(c.in_select ? "*" : " ") + c.text;
    win_put(w, index == current && ws->on_pane ? 0x20 : 0, row, col, text.c_str(), width);
}

void paint_pane(bool full) {
    win_print(ws->w, ws->on_pane ? 0x20 : 0, 1, PANE_COL, qd_msg(15243));
    win_print(ws->w, ws->on_pane ? 0 : 0x20, 12, 31, "WHERE CONDITION");
    if (full) ws->pane.last_top = -1;
    list_paint(ws->w, ws->pane, int(field_choices.size()), true, paint_choice, PANE_WIDTH);
}

// The non-empty lines moved to the front, in order.
std::vector<std::string> compacted(const std::array<std::string, LINES>& lines) {
    std::vector<std::string> v;
    for (const std::string& l : lines)
        if (l.find_first_not_of(' ') != std::string::npos) v.push_back(l);
    return v;
}

}  // namespace

// Returns 1 with the non-blank lines moved to the front, or -1 with lines untouched when the
// clause does not parse. An all-blank clause passes and comes back as nine empty strings.
int where_lines_check(std::array<std::string, 9>& lines) {
    std::vector<std::string> v = compacted(lines);
    if (v.empty()) {
        lines.fill("");
        return 1;
    }
    if (!qd_check_condition(v, &qd.q.where_lines)) return -1;
    lines.fill("");
    for (size_t i = 0; i < v.size(); ++i) lines[i] = v[i];
    return 1;
}

// Writes the checked lines into the query's own list: existing nodes are reused, further ones come
// from q.reg, and the cut after the last line drops leftovers, so three lines stored over five
// leave three. An empty clause leaves a null list.
int where_lines_store(std::array<std::string, 9>& lines) {
    query_def& q = qd.q;
    if (where_lines_check(lines) < 0) {
        msg_printf("%s", qd_msg(QD_EXPR_ERRORS));
        return -1;
    }
    q.modified = true;
    text_line** at = &q.where_lines;
    for (const std::string& l : lines) {
        // where_lines_check has closed the gaps, so the first empty line is the end of the clause.
        if (l.empty()) break;
        if (!*at) *at = q.reg.make<text_line>();
        (*at)->text = l;
        at = &(*at)->next;
    }
    *at = nullptr;
    return 0;
}

namespace {

void correct_lines() {
    std::array<std::array<char, LINE_CHARS + 1>, LINES> buf{};
    std::vector<form_field> fields;
    for (int i = 0; i < LINES; ++i) {
        std::snprintf(buf[size_t(i)].data(), LINE_CHARS + 1, "%s", ws->lines[size_t(i)].c_str());
        fields.push_back({FIRST_LINE_ROW + i, 2, buf[size_t(i)].data(), LINE_CHARS, 1, LINE_CHARS + 1, nullptr, 0,
                          nullptr, nullptr, nullptr});
    }
    win_clear_area_i(ws->w, FIRST_LINE_ROW, 1, LINES, 79, 1);
    int r = field_entry(ws->w, fields.data(), LINES, 0);
    if (r != -1) {
        for (int i = 0; i < LINES; ++i) {
            std::string t = buf[size_t(i)].data();
            while (!t.empty() && t.back() == ' ') t.pop_back();
            // One blank goes back after the stripped text, so that a name appended by select_field
            // stays apart from it. A blank line becomes empty.
            ws->lines[size_t(i)] = t.empty() ? t : t + " ";
        }
    }
    ws->modified = true;
}

void select_field() {
    if (field_choices.empty()) return;
    int i = std::clamp(ws->pane.current, 0, int(field_choices.size()) - 1);
    const std::string& name = field_choices[size_t(i)].text;
    std::string& line = ws->lines[size_t(ws->current)];
    // The strict comparison keeps room for the blank: 70 characters and a name of 7 make 78, while
    // a name of 8 is turned away. The name is not inserted then; the marker moves on for another
    // try, except on the last line.
    if (line.size() + name.size() < size_t(LINE_CHARS)) {
        line += name + " ";
        ws->modified = true;
        return;
    }
    if (ws->current == LINES - 1) {
        msg_printf("%s", qd_msg(15422));
    } else {
        msg_printf("%s", qd_msg(15421));
        ++ws->current;
    }
}

}  // namespace

void where_edit() {
    query_def& q = qd.q;
    // The editor holds nine lines: a longer clause is left to the text editor, so that no line
    // of it is lost on Accept.
    if (list_count(q.where_lines) > LINES) {
        msg_printf("%s", qd_msg(QD_LINES_EXCEED));
        return;
    }
    where_state s;
    ws = &s;
    s.w = qd_window(SCR_NOMINAL_ROWS - 1, SCR_NOMINAL_COLS, 0, 0);
    if (!s.w) {
        ws = nullptr;
        return;
    }
    int n = 0;
    for (const text_line* t = q.where_lines; t && n < LINES; t = t->next) s.lines[size_t(n++)] = t->text;
    build_field_choices();
    if (field_choices.empty()) {
        msg_printf("%s", qd_msg(15483));
        win_delete(s.w);
        ws = nullptr;
        return;
    }
    s.pane.row = PANE_ROW;
    s.pane.col = PANE_COL;
    s.pane.rows = PANE_ROWS;
    menu_item bar[] = {{22, 5, 0, 0, 0, 6, 0, "&Accept", nullptr},      {-1, -1, 0, 0, 0, 7, 0, "&Correct", nullptr},
                       {-1, -1, 0, 0, 0, 1, 0, "&Select-Field", nullptr}, {-1, -1, 0, 0, 0, 4, 0, "&Prev-Scr", nullptr},
                       {-1, -1, 0, 0, 0, 5, 0, "&Next-Scr", nullptr},   {-1, -1, 0, 0, 0, 8, 0, "&Del-line", nullptr},
                       {-1, -1, 0, 0, 0, 13, 0, "&Fld~Where", nullptr}, {-1, -1, 0, 0, 0, 9, 0, "&Wizard", nullptr}};
    bool done = false;
    while (!done) {
        show_lines();
        paint_pane(true);
        // pane_select returns the index of a bar item, 0 for Accept to 7 for Wizard, or a key
        // code.
        int r = pane_select(s.w, bar, 8, 0, 1, 0);
        int count = int(field_choices.size());
        switch (r) {
        case 0:
            if (where_lines_store(s.lines) == 0) done = true;
            break;
        case 1: correct_lines(); break;
        case 2:
        case KEY_TEXT_DBLCLICK: select_field(); break;
        case 3: s.current = 0; break;
        case 4: s.current = LINES - 1; break;
        case 5:
            s.lines[size_t(s.current)].clear();
            s.modified = true;
            break;
        case 6: s.on_pane = !s.on_pane; break;
        case 7:
            // The check also compacts s.lines, so the lines may move up on the screen even if the
            // wizard is then abandoned.
            if (where_lines_check(s.lines) < 0) {
                msg_printf("%s", qd_msg(QD_EXPR_ERRORS));
                break;
            }
            // Stored when the wizard ends with its Accept and the lines then store.
            if (where_wizard(s.lines) == 1) {
                s.modified = true;
                if (where_lines_store(s.lines) == 0) done = true;
            }
            break;
        case KEY_UP:
            if (s.on_pane) list_line_up(s.pane);
            else s.current = (s.current + LINES - 1) % LINES;
            break;
        case KEY_DOWN:
            if (s.on_pane) list_line_down(s.pane, count);
            else s.current = (s.current + 1) % LINES;
            break;
        case KEY_PAGEUP:
            if (s.on_pane) list_page_up(s.pane);
            else s.current = 0;
            break;
        case KEY_PAGEDOWN:
            if (s.on_pane) list_page_down(s.pane, count);
            else s.current = LINES - 1;
            break;
        case KEY_MOUSE_POS:
            if (mouse_row >= FIRST_LINE_ROW && mouse_row < FIRST_LINE_ROW + LINES) {
                s.current = mouse_row - FIRST_LINE_ROW;
                s.on_pane = false;
            } else if (list_hit_test(s.pane, count, PANE_WIDTH)) {
                s.on_pane = true;
            }
            break;
        // A store that fails, or an answer other than 1 or 0, keeps the editor open with its
        // lines.
        case KEY_HOME: {
            if (!s.modified) {
                done = true;
                break;
            }
            int a = qd_yes_no(qd_msg(QD_SAVE_CHANGES), true);
            if (a == 1) {
                if (where_lines_store(s.lines) == 0) done = true;
            } else if (a == 0) {
                done = true;
            }
            break;
        }
        default: break;
        }
    }
    field_choices.clear();
    win_delete(s.w);
    ws = nullptr;
}
