// The expression builder's screens: its window and result lines, the SELECT menus, the field
// chooser, the literal entry and the type question, and the front ends that run the builder
// (the calculation wizard, the condition builder and the builders of the function dialogs).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "tools/tvxquerydef/expr.h"
#include "tools/tvxquerydef/exprscreen.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

struct catalogue_item {
    int code, label, help;
};
const catalogue_item catalogue[] = {
    {17, 15374, 0},     {18, 15375, 0},     {19, 15376, 0},     {20, 15377, 0},     {22, 15378, 0},
    {21, 15379, 0},     {10, 15372, 0},     {25, 15373, 0},     {8, 15363, 0},      {7, 15363, 0},
    {1, 15360, 0},      {205, 15360, 0},    {15, 15362, 15444}, {23, 15371, 15437}, {2, 15366, 15445},
    {3, 15367, 0},      {9, 15368, 0},      {24, 15369, 0},     {11, 15370, 0},     {113, 15381, 15441},
    {114, 15380, 15442}, {115, 15382, 0},   {14, 15386, 15443}, {206, 15386, 15443}, {26, 15392, 15438},
    {214, 15392, 15438}, {27, 15393, 15439}, {215, 15393, 15439}, {28, 15394, 15440}, {216, 15394, 15440},
    {4, 15361, 0},      {207, 15361, 0},    {202, 15364, 0},    {201, 15365, 0},    {203, 15384, 0},
    {204, 15396, 0},    {208, 15387, 0},    {209, 15388, 0},    {210, 15389, 0},    {211, 15385, 0},
    {212, 15390, 0},    {213, 15391, 15446},
};

const catalogue_item* find_item(int code) {
    for (const catalogue_item& c : catalogue)
        if (c.code == code) return &c;
    return nullptr;
}

enum { RESULT_ROW = 6, RESULT_COL = 38, PANE_WIDTH = 30 };

struct builder_screen {
    scr_window* w = nullptr;
    expr_ctx ctx;
    expr_ui ui;
};
builder_screen* bs = nullptr;

void show_lines(expr_ctx& c) {
    if (!bs || !bs->w) return;
    for (int i = 0; i < EXPR_LINES; ++i)
        win_put(bs->w, 0, RESULT_ROW + i, RESULT_COL, (" " + c.lines[size_t(i)]).c_str(), EXPR_LINE_TEXT + 1);
}

void clear_menu_area() {
    if (bs && bs->w) win_clear_area_i(bs->w, 5, 0, 16, 35, 1);
}

int run_menu(expr_ctx&, int, const std::vector<int>& codes) {
    clear_menu_area();
    std::vector<int> all = codes;
    all.push_back(EXPR_GO_BACK);
    all.push_back(EXPR_CANCEL);
    std::vector<menu_item> items;
    for (size_t i = 0; i < all.size(); ++i) {
        const catalogue_item* c = find_item(all[i]);
        items.push_back({int16_t(3 + i), 2, uint32_t(c ? c->label : 0), uint32_t(c ? c->help : 0), 0, int16_t(i + 1), 0,
                         nullptr, nullptr});
    }
    scr_window* w = qd_window(int(all.size()) + 4, 30, 5, 0);
    if (!w) return -1;
    win_print(w, 0x20, 1, 2, qd_msg(15427));
    int result;
    for (;;) {
        int r = menu_select(w, items.data(), int(items.size()), 0, 1, 0);
        if (r < 0 || r >= int(all.size()) || all[size_t(r)] == EXPR_GO_BACK) {
            result = -1;
            break;
        }
        if (all[size_t(r)] == EXPR_CANCEL) {
            if (qd_yes_no(qd_msg(15442), false) == 1) {
                result = EXPR_CANCEL;
                break;
            }
            continue;
        }
        result = all[size_t(r)];
        break;
    }
    win_delete(w);
    return result;
}

std::vector<const field_choice*> offered;

void paint_offered(scr_window* w, int row, int col, int index, int current, int width) {
    if (index < 0) {
        win_put(w, 0, row, col, "", width);
        return;
    }
    const field_choice& c = *offered[size_t(index)];
    std::string text = std::string(c.in_select ? "*" : " ") + c.text;
    win_put(w, index == current ? 0x20 : 0, row, col, text.c_str(), width);
}

}  // namespace

int expr_pick_field(char type, bool only_alpha, int rows, int cols, int row, int col, int pane_col, int button_col,
                    std::string& out) {
    offered.clear();
    for (const field_choice& f : field_choices) {
        bool str = only_alpha ? (f.type == 'A' || f.type == 'a') : expr_string_type(f.type);
        if (type == 0 || (expr_string_type(type) ? (str || f.type == 0) : !expr_string_type(f.type)))
            offered.push_back(&f);
    }
    if (field_choices.empty()) {
        msg_printf("%s", qd_msg(15483));
        return 3;
    }
    scr_window* w = qd_window(rows, cols, row, col);
    if (!w) return 0;
    win_print(w, 0x20, 1, pane_col, qd_msg(QD_FIELDS));
    list_pane p;
    p.row = 2;
    p.col = pane_col;
    p.rows = 15;
    menu_item bar[] = {{int16_t(rows - 1), int16_t(button_col), 17, 0, 0, 1, 0, nullptr, nullptr},
                       {-1, -1, 15358, 0, 0, 2, 0, nullptr, nullptr},
                       {-1, -1, 15359, 0, 0, 3, 0, nullptr, nullptr}};
    int result = -1;
    int count = int(offered.size());
    while (result < 0) {
        list_paint(w, p, count, true, paint_offered, PANE_WIDTH);
        int r = pane_select(w, bar, 3, 0, 1, 0);
        switch (r) {
            case 0:
            case KEY_END:
            case KEY_TEXT_DBLCLICK:
                if (count == 0) break;
                out = offered[size_t(std::clamp(p.current, 0, count - 1))]->text;
                result = 1;
                break;
            case 1:
            case KEY_HOME: result = 0; break;
            case 2: result = 3; break;
            case KEY_UP: case KEY_DOWN: case KEY_PAGEUP: case KEY_PAGEDOWN: list_key_move(p, r, count); break;
            case KEY_MOUSE_POS: list_hit_test(p, count, PANE_WIDTH); break;
            default: break;
        }
    }
    win_delete(w);
    offered.clear();
    return result;
}

int literal_entry(const std::string& offered_text, std::string& out) {
    scr_window* w = qd_window(5, SCR_NOMINAL_COLS, 18, 0);
    if (!w) return 0;
    win_print(w, 0x20, 1, 35, qd_msg(15447));
    int r = read_text_field(w, 3, 1, 76, offered_text.c_str());
    qd.skip_flag = false;
    win_delete(w);
    if (r == KEY_HOME || r == KEY_PAGEUP || r == KEY_UP) return 0;
    out = qd_answer;
    if (out == " ") out.clear();
    return 1;
}

char expr_type_dialog() {
    const char* text = qd_msg(15463);
    int width = int(std::strlen(text)) + 4;
    scr_window* w = qd_window(5, width, 9, (SCR_NOMINAL_COLS - width) / 2);
    if (!w) return 0;
    win_print(w, 0, 1, 2, text);
    menu_item bar[] = {{3, 2, 15466, 0, 0, 1, 0, nullptr, nullptr},
                       {3, 9, 15469, 0, 0, 2, 0, nullptr, nullptr},
                       {3, 18, 15468, 0, 0, 3, 0, nullptr, nullptr},
                       {3, 24, 15465, 0, 0, 4, 0, nullptr, nullptr}};
    int r = btn_bar_select(w, bar, 4, 0, 1, 0);
    while (r == KEY_MOUSE_POS) r = btn_bar_select(w, bar, 4, current_button_index, 1, 0);
    win_delete(w);
    static const char letters[] = "ANTD";
    return r >= 0 && r < 4 ? letters[r] : 0;
}

namespace {

int run_dialog(expr_ctx& c, int code, const std::string& removed, std::string& out) {
    return expr_dialog(c, code, removed, out);
}

// One builder run on its own window: the collected text, or empty when abandoned.
bool run_builder(int start, const char* title, const char* example, char type, std::string& out) {
    out.clear();
    builder_screen s;
    builder_screen* outer = bs;
    s.w = qd_window(SCR_NOMINAL_ROWS - 1, SCR_NOMINAL_COLS, 0, 0);
    if (!s.w) return false;
    bs = &s;
    win_print(s.w, 0x20, 1, 27, title);
    win_print(s.w, 0, 3, 1, qd_msg(15424));
    win_print(s.w, 0, 3, 10, example);
    win_print(s.w, 0, 5, 57, qd_msg(15425));
    for (int r = 5; r < 22; ++r) win_print(s.w, 0, r, 36, "|");
    s.ui.menu = run_menu;
    s.ui.field = [](expr_ctx& c, std::string& name) {
        return expr_pick_field(c.type, false, 19, 33, 4, 0, 1, 6, name);
    };
    s.ui.literal = [](expr_ctx&, const std::string& removed, std::string& value) { return literal_entry(removed, value); };
    s.ui.dialog = run_dialog;
    s.ui.message = [](const char* m) { msg_printf("%s", m); };
    s.ui.show = show_lines;
    s.ctx.ui = &s.ui;
    s.ctx.type = type;
    bool ok = expr_run(s.ctx, start, out);
    win_delete(s.w);
    bs = outer;
    return ok;
}

}  // namespace

bool calc_wizard(std::string& out, char& type) {
    out.clear();
    if (type == 0) type = expr_type_dialog();
    if (type == 0) return false;
    std::vector<field_choice> saved = field_choices;
    build_field_choices();
    bool ok = run_builder(EXPR_START_CALC, qd_msg(15470), "Field  =  Expression ", type, out);
    field_choices = saved;
    return ok;
}

bool criterion_builder(const std::string& field, char type, std::string& out) {
    std::string example = "( " + field + "  relation  Expression ) ";
    return run_builder(EXPR_START_CONDITION, qd_msg(15423), example.c_str(), type, out);
}

bool numeric_expr_builder(const char* example, char type, std::string& out) {
    return run_builder(EXPR_START_ARITH, qd_msg(15423), example, type, out);
}

bool concat_string_builder(char type, std::string& out) {
    return run_builder(EXPR_START_CONCAT, qd_msg(15423), "CONCAT  (  STRING,  ...  )", type, out);
}

bool in_value_builder(char type, std::string& out) {
    return run_builder(EXPR_START_IN, qd_msg(15423), "IN  (  VALUE,  ...  )", type, out);
}
