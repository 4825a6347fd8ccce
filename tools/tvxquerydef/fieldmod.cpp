// The FIELD MODIFY screen: the presentation and input attributes of one selected field (suppress,
// unique, titles, picture, display type, total and subtotal, input type, prompt, case and
// justify), and the FIELD CALCULATION window over a calculation's expression lines. Which
// attributes are offered depends on the kind of field and on the report-writer format.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/form.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

bool string_type(char t) { return t == 'A' || t == 'S' || t == 'a' || t == 's'; }
std::string element_suffix(const sel_field* f) {
    return f->occurs > 1 ? "[" + std::to_string(f->occurrence) + "]" : "";
}

// The form: one buffer per entry field.
struct modify_form {
    char suppress[2], unique[2], title[100], picture[30], disp_type[2], total[2], subtotal[2];
    char input_type[2], prompt[80], case_letter[2], justify[3], expression[2];
};
modify_form form;

// The field the screen works on (the current element of an array) and its kind.
sel_field* editing = nullptr;
scr_window* modify_win = nullptr;
int subtotal_row = 0;

void set_text(char* buf, size_t size, const std::string& s) {
    size_t n = std::min(s.size(), size - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
}
#define SET(member, text) set_text(form.member, sizeof form.member, text)

void clear_modify_form() { std::memset(&form, 0, sizeof form); }

void load_modify_form(int kind, const sel_field* f) {
    clear_modify_form();
    if (kind >= 3) {
        SET(suppress, (f->flags & SF_SUPPRESS) ? "Y" : "N");
        SET(unique, (f->flags & SF_UNIQUE) ? "Y" : "N");
        std::string title;
        for (const text_line* t = f->titles; t; t = t->next) {
            bool q = !t->text.empty() && (t->text[0] == '"' || t->text[0] == '\'');
            title += (title.empty() ? "" : " ") + (q ? t->text : "\"" + t->text + "\"");
        }
        SET(title, title);
        SET(picture, f->disp_pic);
        SET(disp_type, f->disp_type == '1' ? "M" : f->disp_type ? std::string(1, f->disp_type) : "");
    }
    if (kind >= 3 && kind <= 5) {
        SET(total, (f->flags & SF_TOTAL) ? "Y" : "N");
        SET(subtotal, (f->flags & SF_SUBTOTAL) ? "Y" : "N");
    }
    if (kind == 1 || kind == 3) {
        SET(input_type, f->type == '1' ? "M" : f->type ? std::string(1, f->type) : "");
        SET(prompt, f->prompt);
        if (string_type(f->type)) {
            SET(case_letter, (f->case_flags & CASE_UPPER) ? "U" : (f->case_flags & CASE_LOWER) ? "L" : " ");
            SET(justify, std::to_string(f->justify));
        }
    }
    if (kind == 2 || kind == 4) SET(expression, "Y");
}

bool yes(const char* s) { return s[0] == 'Y' || s[0] == 'y'; }

// The title texts typed: each text between quotes, or up to the next quote.
std::vector<std::string> title_texts(const std::string& in) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < in.size()) {
        while (i < in.size() && in[i] == ' ') ++i;
        if (i >= in.size()) break;
        if (in[i] == '"' || in[i] == '\'') ++i;
        size_t end = in.find_first_of("\"'", i);
        out.push_back(in.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? in.size() : end + 1;
    }
    return out;
}

void store_modify_form(int kind, sel_field* f) {
    auto flag = [f](uint16_t bit, bool on) { f->flags = uint16_t(on ? f->flags | bit : f->flags & ~bit); };
    if (kind >= 3) {
        flag(SF_SUPPRESS, yes(form.suppress));
        flag(SF_UNIQUE, yes(form.unique));
        if (form.title[0]) {
            std::vector<std::string> texts = title_texts(form.title);
            text_line** at = &f->titles;
            for (const std::string& t : texts) {
                if (!*at) *at = qd.q.reg.make<text_line>();
                (*at)->text = t;
                at = &(*at)->next;
            }
            *at = nullptr;
            flag(SF_TITLES, f->titles != nullptr);
        }
        f->disp_pic = form.picture;
        char d = char(std::toupper(static_cast<unsigned char>(form.disp_type[0])));
        f->disp_type = d == 'M' ? '1' : d;
    }
    if (kind >= 3 && kind <= 5) flag(SF_TOTAL, yes(form.total));
    if (kind == 1 || kind == 3) {
        char t = char(std::toupper(static_cast<unsigned char>(form.input_type[0])));
        f->type = t == 'M' ? '1' : t;
        f->prompt = form.prompt;
        if (string_type(f->type)) {
            char c = char(std::toupper(static_cast<unsigned char>(form.case_letter[0])));
            f->case_flags = c == 'U' ? CASE_UPPER : c == 'L' ? CASE_LOWER : 0;
            f->justify = std::atoi(form.justify);
        }
    }
    qd.q.modified = true;
}

// Checks, called by the field entry with the typed text: 0 accepts, -1 refuses.
int check_yes_no(char* t) {
    if (!t[0]) {
        std::strcpy(t, "N");
        return 0;
    }
    if (std::strchr("YNyn", t[0]) && !t[1]) return 0;
    msg_printf("%s", qd_msg(15252));
    std::strcpy(t, "N");
    return -1;
}

int check_title(char* t) {
    std::string out;
    for (const std::string& s : title_texts(t)) out += "\"" + s + "\"";
    std::snprintf(t, sizeof form.title, "%s", out.c_str());
    return 3;
}

bool in_type_set(char* t) {
    t[0] = char(std::toupper(static_cast<unsigned char>(t[0])));
    return !t[0] || (std::strchr("ADMNST", t[0]) && !t[1]);
}

int check_display_type(char* t) {
    if (in_type_set(t)) return 0;
    msg_printf("%s", qd_msg(15160));
    t[0] = 0;
    return -1;
}

int check_input_type(char* t) {
    if (!in_type_set(t)) {
        msg_printf("%s", qd_msg(15160));
        t[0] = 0;
        return -1;
    }
    if (t[0] != 'A' && t[0] != 'S') {
        form.case_letter[0] = 0;
        form.justify[0] = 0;
        return 3;
    }
    return 0;
}

bool input_is_string() { return form.input_type[0] == 'A' || form.input_type[0] == 'S'; }

int check_case(char* t) {
    bool typed = t[0] && t[0] != ' ';
    if (typed && !input_is_string()) {
        msg_printf("%s", qd_msg(15338));
        t[0] = 0;
        return -1;
    }
    t[0] = char(std::toupper(static_cast<unsigned char>(t[0])));
    if (!t[0] || t[0] == ' ' || t[0] == 'L' || t[0] == 'U') return 0;
    msg_printf("%s", qd_msg(15162));
    std::strcpy(t, " ");
    return -1;
}

int check_justify(char* t) {
    if (t[0] && !input_is_string()) {
        msg_printf("%s", qd_msg(15338));
        t[0] = 0;
        return -1;
    }
    t[2] = 0;
    if (std::atoi(t) < 0) {
        msg_printf("%s", qd_msg(15164));
        t[0] = 0;
        return -1;
    }
    return 0;
}

// The "With break on" line of the subtotal row.
void show_breaks() {
    if (!modify_win) return;
    win_clear_area_i(modify_win, subtotal_row, 19, 1, modify_win->width_c - 19, 1);
    if (!editing->breaks) return;
    std::string s = std::string(qd_msg(15128)) + " ";
    for (field_ref* r = editing->breaks; r; r = r->next) s += r->field->name + element_suffix(r->field) + " ";
    int room = SCR_NOMINAL_COLS - 4 - 19;
    if (int(s.size()) > room) s.resize(size_t(room));
    win_print(modify_win, 0, subtotal_row, 19, s.c_str());
}

// The subtotal takes effect at once: Y asks for its break fields.
int check_subtotal(char* t) {
    sel_field* f = editing;
    if (!t[0] || t[0] == 'N' || t[0] == 'n') {
        std::strcpy(t, "N");
        f->breaks = nullptr;
        f->flags &= ~SF_SUBTOTAL;
        qd.q.modified = true;
        show_breaks();
        return 0;
    }
    if (t[0] == 'Y' || t[0] == 'y') {
        qd_break_list = f->breaks;
        qd_break_name = f->name + element_suffix(f);
        display_order_screen(0x20);
        f->breaks = qd_break_list;
        qd_break_list = nullptr;
        f->flags = uint16_t(f->breaks ? f->flags | SF_SUBTOTAL : f->flags & ~SF_SUBTOTAL);
        std::strcpy(t, f->breaks ? "Y" : "N");
        qd.q.modified = true;
        show_breaks();
        return 3;
    }
    msg_printf("%s", qd_msg(15252));
    std::strcpy(t, f->breaks ? "Y" : "N");
    return -1;
}

int check_expression(char* t) {
    if (!editing->expr) {
        msg_printf("%s", qd_msg(15339));
        std::strcpy(t, "N");
        return 0;
    }
    if (t[0] == 'Y' || t[0] == 'y') {
        field_calculation_window(editing);
        return 3;
    }
    if (t[0] == 'N' || t[0] == 'n') return 0;
    msg_printf("%s", qd_msg(15252));
    std::strcpy(t, "Y");
    return -1;
}

struct field_layout {
    int label;
    char* data;
    int length;
    int (*check)(char*);
    int help;
};

// The main entry fields of a kind, from row 5; the labels are printed beside them.
std::vector<form_field> build_modify_form(scr_window* w, int kind) {
    std::vector<field_layout> layouts;
    int edge = std::min(w->width_c - 17, 100);
    if (kind >= 3) {
        layouts.push_back({15140, form.suppress, 1, check_yes_no, 15153});
        layouts.push_back({15141, form.unique, 1, check_yes_no, 15154});
        layouts.push_back({15142, form.title, std::min(edge - 1, 99), check_title, 15328});
        layouts.push_back({15143, form.picture, 29, nullptr, 15158});
        layouts.push_back({15144, form.disp_type, 1, check_display_type, 15159});
    }
    if (kind >= 3 && kind <= 5) layouts.push_back({15145, form.total, 1, check_yes_no, 0});
    if (kind == 1 || kind == 3) {
        layouts.push_back({15147, form.input_type, 1, check_input_type, 15159});
        layouts.push_back({15148, form.prompt, std::min(edge - 1, 79), nullptr, 0});
        layouts.push_back({15149, form.case_letter, 1, check_case, 15161});
        layouts.push_back({15150, form.justify, 2, check_justify, 15163});
    }
    std::vector<form_field> fields;
    int row = 5;
    for (const field_layout& s : layouts) {
        win_print(w, 0x10, row, 2, qd_msg(s.label));
        fields.push_back({row, 17, s.data, s.length, 1, std::min(s.length + 1, edge), s.check, uint32_t(s.help),
                          nullptr, nullptr, nullptr});
        ++row;
    }
    return fields;
}

// The extra fields under the bar and the rule: the subtotal and the expression.
std::vector<form_field> build_modify_extras(scr_window* w, int kind, int first_row) {
    std::vector<form_field> fields;
    int row = first_row;
    if (kind >= 3 && kind <= 5) {
        win_print(w, 0x10, row, 2, qd_msg(15146));
        subtotal_row = row;
        fields.push_back({row, 17, form.subtotal, 1, 1, 2, check_subtotal, 15337, nullptr, nullptr, nullptr});
        show_breaks();
        ++row;
    }
    if (kind == 2 || kind == 4) {
        win_print(w, 0x10, row, 2, qd_msg(15335));
        fields.push_back({row, 19, form.expression, 1, 1, 2, check_expression, 15336, nullptr, nullptr, nullptr});
    }
    return fields;
}

std::string display_text(const sel_field* f) {
    if (qd_digits_only(f->name)) return "<expression " + f->name + ">";
    std::string s = f->alias.empty() ? f->name : f->alias + "." + f->name;
    return s + element_suffix(f);
}

int rows_of(int kind) {
    switch (kind) {
        case 1: return 12;
        case 3: return 21;
        case 4: return 18;
        case 5: return 17;
    }
    return 13;
}

// Runs the main fields with the Accept / Correct bar: true when the form is to be stored.
bool enter_main(scr_window* w, std::vector<form_field>& fields, int bar_row) {
    for (;;) {
        int r = field_entry(w, fields.data(), int(fields.size()), 0);
        if (r == -1) return false;
        if (r == -4) return true;
        menu_item bar[] = {{int16_t(bar_row), 2, 21, 0, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, 9, 0, 0, 0, 0, nullptr, nullptr}};
        int b = btn_bar_select(w, bar, 2, 0, 1, 0);
        while (b == KEY_MOUSE_POS) b = btn_bar_select(w, bar, 2, current_button_index, 1, 0);
        win_clear_area_i(w, bar_row, 0, 1, w->width_c, 1);
        if (b == 0 || b == KEY_PAGEDOWN) return true;
        if (b != 1) return false;
    }
}

}  // namespace

int field_modify_kind(const sel_field* f) {
    if (qd_digits_only(f->name)) return 2;
    if (qd.q.rpt_format) {
        if (!f->expr && f->prompt.empty()) return 0;
        if (!f->prompt.empty()) return 1;
        if (!f->alias.empty()) return 0;
        return 2;
    }
    if (!f->prompt.empty()) return 3;
    if (f->expr) return 4;
    bool not_numeric = f->type == 'D' || f->type == 'T' || f->type == 'J' || f->type == 'B';
    if (!not_numeric && (f->size & 0x7800)) return 5;
    return 6;
}

void field_calculation_window(sel_field* f) {
    if (!f->expr) {
        msg_printf("%s", qd_msg(15339));
        return;
    }
    scr_window* w = qd_window(11, SCR_NOMINAL_COLS, 12, 0);
    if (!w) return;
    std::string what = qd_digits_only(f->name) ? "<expr " + f->name + ">" : f->name + element_suffix(f);
    std::string title = std::string(qd_msg(15334)) + " - " + what;
    win_print(w, 0x20, 1, std::max(0, (SCR_NOMINAL_COLS - int(title.size())) / 2), title.c_str());
    win_print(w, 0x10, 3, 2, qd_msg(15165));
    bool was = qd.check_mode;
    qd.check_mode = false;
    bool accepted = false;
    text_line* lines = edit_text_lines(w, f->expr, 3, 8, 13, 77, 0, 0, nullptr, 0, &accepted);
    qd.check_mode = was;
    // The expression stays a calculation: an edit that empties it keeps the old text.
    if (accepted && lines) {
        f->expr = lines;
        qd.q.modified = true;
    }
    win_delete(w);
}

int field_modify_screen(sel_field* f) {
    clear_modify_form();
    if (!f || !(f->flags & SF_SELECTED)) return 0;
    int kind = field_modify_kind(f);
    if (kind == 0) {
        msg_printf("%s", qd_msg(f->alias.empty() ? 15137 : 15136));
        return 0;
    }
    if (kind == 2) {
        field_calculation_window(f);
        return 0;
    }
    int height = rows_of(kind);
    scr_window* w = qd_window(height, SCR_NOMINAL_COLS, 23 - height, 0);
    if (!w) return 0;
    modify_win = w;
    editing = f;
    win_print(w, 0x20, 1, 33, qd_msg(15138));
    win_print(w, 0x10, 3, 2, qd_msg(15139));
    auto show_name = [w](const sel_field* e) { win_put(w, 0, 3, 10, display_text(e).c_str(), 60); };
    show_name(f);
    load_modify_form(kind, f);
    std::vector<form_field> main = build_modify_form(w, kind);
    int bar_row = 5 + int(main.size());
    win_box_i(w, 0, bar_row + 1, 0, 1, SCR_NOMINAL_COLS);
    std::vector<form_field> extras = build_modify_extras(w, kind, bar_row + 2);
    form_show_fields(w, main.data(), int(main.size()));
    if (!extras.empty()) form_show_fields(w, extras.data(), int(extras.size()));
    auto enter_extras = [&](sel_field* e) {
        if (extras.empty()) return;
        load_modify_form(kind, e);
        form_show_fields(w, main.data(), int(main.size()));
        show_breaks();
        field_entry(w, extras.data(), int(extras.size()), 0);
    };
    if (f->occurs <= 1) {
        if (enter_main(w, main, bar_row)) store_modify_form(kind, f);
        enter_extras(f);
    } else {
        // An array: one element at a time, the elements being the consecutive records from f.
        std::vector<sel_field*> elements;
        for (sel_field* e = f; e && int(elements.size()) < f->occurs; e = e->next) elements.push_back(e);
        size_t at = 0;
        menu_item bar[] = {{int16_t(bar_row), 2, 9, 15003, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, 15340, 15341, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, 15342, 15343, 0, 0, 0, nullptr, nullptr}};
        for (int current = 0;;) {
            int b = btn_bar_select(w, bar, 3, current, 1, 0);
            if (b == KEY_HOME || b == KEY_PAGEDOWN || b == KEY_END) break;
            if (b < 0) continue;
            current = b;
            sel_field* e = elements[at];
            if (b == 0) {
                int r = field_entry(w, main.data(), int(main.size()), 0);
                if (r == 0 || r == -4) store_modify_form(kind, e);
                else load_modify_form(kind, e);
                enter_extras(e);
                continue;
            }
            store_modify_form(kind, e);
            at = b == 1 ? (at + elements.size() - 1) % elements.size() : (at + 1) % elements.size();
            editing = elements[at];
            load_modify_form(kind, editing);
            show_name(editing);
            form_show_fields(w, main.data(), int(main.size()));
            if (!extras.empty()) form_show_fields(w, extras.data(), int(extras.size()));
            show_breaks();
        }
    }
    win_delete(w);
    modify_win = nullptr;
    editing = nullptr;
    return 0;
}
