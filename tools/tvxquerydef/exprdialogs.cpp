// The argument dialogs of the expression builder: ABS, SUBSTRING, the CONCAT and IN lists and
// the INPUT VALUE attributes. Each returns
// the construct's argument text for the builder to append after its keyword.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "screen/input.h"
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

enum { MAX_ITEMS = 399, MAX_ARGS = 289 };

struct head_mark {
    int col;
    const char* text;
};

// A function's dialog: the name (the first mark) as the title at `title_col`, and the function
// with the marks of its argument list along row 3.
void function_head(scr_window* w, int title_col, std::initializer_list<head_mark> marks) {
    win_print(w, 0x20, 1, title_col, marks.begin()->text);
    for (const head_mark& m : marks) win_print(w, 0, 3, m.col, m.text);
}

int abs_dialog(expr_ctx& c, std::string& out) {
    scr_window* w = qd_window(5, SCR_NOMINAL_COLS, 18, 0);
    if (!w) return 0;
    function_head(w, 37, {{16, "ABS"}, {20, "("}, {29, "or"}, {47, "or"}, {63, ")"}});
    menu_item bar[] = {{3, 22, 15301, 0, 0, 1, 0, nullptr, nullptr},
                       {3, 32, 0, 0, 0, 2, 0, "Literal &Value", nullptr},
                       {3, 50, 15165, 0, 0, 3, 0, nullptr, nullptr}};
    int result = -1;
    while (result < 0) {
        int r = btn_bar_select(w, bar, 3, 0, 1, 0);
        std::string arg;
        if (r == 0) {
            if (expr_pick_field(c.type, true, 20, 38, 3, 35, 4, 10, arg) == 1) {
                out = "( " + arg + " )";
                result = 1;
            }
        } else if (r == 1) {
            std::string typed;
            for (;;) {
                if (!literal_entry(typed, arg)) break;
                int msg = 0;
                std::string checked;
                if (expr_string_type(c.type) || expr_literal_check(c.type, arg, checked, msg)) {
                    text_trim(arg);
                    out = "( " + arg + " )";
                    result = 1;
                    break;
                }
                msg_printf("%s", qd_msg(msg));
                typed = arg;
            }
        } else if (r == 2) {
            if (numeric_expr_builder("ABS  (  Expression  )", c.type, arg) && !arg.empty()) {
                if (arg.size() + 4 > 297) result = 0;
                else {
                    out = "( " + arg + " )";
                    result = 1;
                }
            }
        } else if (r < 0 && r != KEY_MOUSE_POS) {
            result = 0;
        }
    }
    win_delete(w);
    return result;
}

// CONCAT (kind "C") and IN ("I").
int list_dialog(expr_ctx& c, char kind, const std::string& removed, std::string& out) {
    bool concat = kind == 'C';
    std::vector<std::string> items = list_text_split(removed, kind);
    scr_window* w = qd_window(10, SCR_NOMINAL_COLS, 13, 0);
    if (!w) return 0;
    if (concat) {
        function_head(w, 34, {{20, "CONCAT"}, {28, "("}, {38, ","}, {40, " ... "}, {45, ")"}});
    } else {
        function_head(w, 38, {{26, "IN"}, {30, "{"}, {40, ","}, {43, "..."}, {48, "}"}});
    }
    menu_item bar[] = {{3, int16_t(concat ? 30 : 33), 0, 0, 0, 1, 0, concat ? "STRING" : "Value", nullptr},
                       {3, 63, 0, 0, 0, 2, 0, "Delete", nullptr},
                       {3, 70, 21, 0, 0, 3, 0, nullptr, nullptr}};
    list_pane p;
    p.row = 5;
    p.col = 1;
    p.rows = 4;
    int result = -1;
    while (result < 0) {
        int count = int(items.size());
        p.last_top = -1;
        list_paint_texts(w, p, items, true, 77);
        int r = pane_select(w, bar, 3, 0, 1, 0);
        switch (r) {
            case 0:
            case KEY_END: {
                std::string text;
                bool ok = concat ? concat_string_builder(c.type, text) : in_value_builder(c.type, text);
                if (!ok || text.empty()) break;
                if (count >= MAX_ITEMS) {
                    msg_printf("%s", qd_msg(15474));
                    break;
                }
                items.push_back(text);
                p.current = int(items.size()) - 1;
                break;
            }
            case 1:
                if (count == 0) break;
                items.erase(items.begin() + std::clamp(p.current, 0, count - 1));
                p.current = std::clamp(p.current, 0, std::max(0, int(items.size()) - 1));
                break;
            case 2: {
                if (count == 0) {
                    msg_printf("%s", qd_msg(concat ? 15475 : 15458));
                    break;
                }
                std::string text = concat ? "( " : "{ ";
                bool too_long = false;
                for (size_t i = 0; i < items.size(); ++i) {
                    if (text.size() + items[i].size() > MAX_ARGS) {
                        too_long = true;
                        break;
                    }
                    text += (i ? ", " : "") + items[i];
                }
                if (too_long) {
                    msg_printf("%s", qd_msg(15476));
                    result = 0;
                    break;
                }
                out = text + (concat ? " )" : " }");
                result = 1;
                break;
            }
            case KEY_UP: case KEY_DOWN: case KEY_PAGEUP: case KEY_PAGEDOWN: list_key_move(p, r, count); break;
            case KEY_MOUSE_POS: list_hit_test(p, count, 77); break;
            case KEY_HOME: result = 0; break;
            default: break;
        }
    }
    win_delete(w);
    return result;
}

// One field of the INPUT VALUE form, empty allowed: the key that ended it (text in `value`).
int read_form_field(scr_window* w, int row, int width, std::string& value) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s", value.c_str());
    int r = win_input_ex(w, 0, row, 10, buf, std::min(width, int(sizeof buf) - 1), 0, 1, width);
    if (r >= 0 || r == KEY_END || r == KEY_DOWN) value = buf;
    return r;
}

int input_value_dialog(expr_ctx& c, const std::string& removed, std::string& out) {
    std::string prompt, help, letter, justify;
    if (!removed.empty()) input_attrs_parse(removed, prompt, help, letter, justify);
    bool str = expr_string_type(c.type);
    scr_window* w = qd_window(str ? 9 : 7, SCR_NOMINAL_COLS, str ? 14 : 16, 0);
    if (!w) return 0;
    win_print(w, 0x20, 1, 30, qd_msg(15447));
    win_print(w, 0, 3, 0, qd_msg(15263));
    win_print(w, 0, 4, 0, qd_msg(15448));
    if (str) {
        win_print(w, 0, 5, 0, qd_msg(15264));
        win_print(w, 0, 6, 0, qd_msg(15265));
    }
    std::string* fields[] = {&prompt, &help, &letter, &justify};
    const int widths[] = {68, 68, 2, 3};
    const int helps[] = {0, 15457, 15161, 15163};
    int count = str ? 4 : 2;
    for (int i = 0; i < count; ++i) win_put(w, 0, 3 + i, 10, fields[i]->c_str(), widths[i]);
    int result = -1;
    for (int i = 0; result < 0;) {
        if (helps[i]) status_printf("%s", qd_msg(helps[i]));
        std::string& v = *fields[i];
        int r = read_form_field(w, 3 + i, widths[i], v);
        if (r == KEY_HOME || r == KEY_PAGEUP) {
            result = 0;
            break;
        }
        if (r == KEY_UP) {
            i = std::max(0, i - 1);
            continue;
        }
        text_trim(v);
        bool ok = true;
        if (i == 0) {
            if (v.empty()) {
                msg_printf("%s", qd_msg(15449));
                ok = false;
            } else {
                v = text_quote(v);
            }
        } else if (i == 1) {
            if (!v.empty()) v = text_quote(v);
        } else if (i == 2) {
            for (char& ch : v) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            if (!v.empty() && v != "L" && v != "U") {
                msg_printf("%s", qd_msg(15162));
                v.clear();
                ok = false;
            }
        } else if (!v.empty() && std::atoi(v.c_str()) < 1) {
            msg_printf("%s", qd_msg(15164));
            v.clear();
            ok = false;
        }
        win_put(w, 0, 3 + i, 10, v.c_str(), widths[i]);
        if (!ok) continue;
        if (++i < count) continue;
        if (prompt.empty()) {
            msg_printf("%s", qd_msg(15449));
            i = 0;
            continue;
        }
        result = 1;
    }
    status_printf("%s", "");
    win_delete(w);
    if (result != 1) return 0;
    switch (std::toupper(static_cast<unsigned char>(c.type))) {
        case 'N': out += "NUMERIC "; break;
        case 'S': out += "STRING "; break;
        case 'A': out += "ALPHA "; break;
        case 'D': out += "DATE "; break;
        case 'T': out += "TIME "; break;
        default: break;
    }
    if (str) {
        if (letter == "U") out += "uppercase ";
        else if (!letter.empty()) out += "lowercase ";
        if (!justify.empty()) out += "right-justify " + justify + " ";
    }
    if (!help.empty()) out += "help is " + help + " ";
    out += "prompt is " + prompt + " ";
    return 1;
}

// A small SELECT menu of the labels at the position: the index chosen, -1 Escape or the last
// item (Go Back).
int small_menu(int row, int col, const std::vector<const char*>& labels) {
    scr_window* w = qd_window(int(labels.size()) + 4, 30, row, col);
    if (!w) return -1;
    win_print(w, 0x20, 1, 2, qd_msg(15427));
    std::vector<menu_item> items;
    for (size_t i = 0; i < labels.size(); ++i)
        items.push_back({int16_t(3 + i), 2, 0, 0, 0, int16_t(i + 1), 0, labels[i], nullptr});
    int r = menu_select(w, items.data(), int(items.size()), 0, 1, 0);
    win_delete(w);
    return r < 0 || r >= int(labels.size()) - 1 ? -1 : r;
}

bool blank(const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; }

int substring_dialog(expr_ctx& c, const std::string& removed, std::string& out) {
    std::array<std::string, 3> args;
    if (!removed.empty()) substring_args_split(removed, args[0], args[1], args[2]);
    scr_window* w = qd_window(9, SCR_NOMINAL_COLS, 14, 0);
    if (!w) return 0;
    function_head(w, 34, {{16, "SUBSTRING"}, {26, "("}, {37, ","}, {46, ","}, {57, ")"}});
    const char* labels[] = {" STRING:", "   FROM:", "     TO:"};
    for (int i = 0; i < 3; ++i) {
        win_print(w, 0, 5 + i, 1, labels[i]);
        win_put(w, 0, 5 + i, 10, args[size_t(i)].c_str(), 67);
    }
    menu_item bar[] = {{3, 30, 0, 0, 0, 1, 0, "STRING", nullptr},
                       {3, 41, 0, 0, 0, 2, 0, "FROM", nullptr},
                       {3, 51, 0, 0, 0, 3, 0, "TO", nullptr},
                       {3, 70, 21, 0, 0, 4, 0, nullptr, nullptr}};
    int focus = 0, result = -1;
    while (result < 0) {
        int r = btn_bar_select(w, bar, 4, focus, 1, 0);
        if (r == KEY_MOUSE_POS) {
            focus = current_button_index;
            continue;
        }
        if (r < 0 && r != KEY_END) {
            result = 0;
            break;
        }
        if (r == 0) {
            int m = small_menu(14, 37, {"Literal &Value", "Field", "Go Back"});
            std::string v = args[0];
            if (m == 0) {
                if (read_form_field(w, 5, 67, v) >= 0) args[0] = text_quote(v);
            } else if (m == 1) {
                std::string name;
                if (expr_pick_field(c.type, true, 20, 38, 3, 35, 4, 10, name) == 1) args[0] = name;
            }
            focus = 1;
        } else if (r == 1 || r == 2) {
            char saved = c.type;
            c.type = 'N';
            int m = small_menu(14, r == 1 ? 46 : 54, {"Literal &Value", "Expression", "Go Back"});
            std::string& arg = args[size_t(r)];
            if (m == 0) {
                status_printf("%s", qd_msg(15450));
                std::string v = arg;
                while (read_form_field(w, 5 + r, 10, v) >= 0) {
                    std::string checked;
                    int msg = 0;
                    if (expr_literal_check('N', v, checked, msg)) {
                        arg = checked;
                        break;
                    }
                    msg_printf("%s", qd_msg(msg));
                }
            } else if (m == 1) {
                std::string e;
                if (numeric_expr_builder("SUBSTRING (  String,  Expression,  Expression  ) ", 'N', e) && !e.empty())
                    arg = e;
            }
            c.type = saved;
            focus = r == 1 ? 2 : 0;
        } else if (r == 3 || r == KEY_END) {
            if (blank(args[0]) || blank(args[1]) || blank(args[2])) {
                msg_printf("%s", qd_msg(15473));
            } else if (args[0].size() + args[1].size() + args[2].size() > 289) {
                msg_printf("%s", qd_msg(15472));
                result = 0;
            } else {
                out = "( " + args[0] + ", " + args[1] + ", " + args[2] + ")";
                result = 1;
            }
        }
        for (int i = 0; i < 3; ++i) win_put(w, 0, 5 + i, 10, args[size_t(i)].c_str(), 67);
    }
    win_delete(w);
    return result;
}

}  // namespace

void substring_args_split(std::string text, std::string& string, std::string& from, std::string& to) {
    size_t a = text.find('('), b = text.rfind(')');
    if (a != std::string::npos) text[a] = ' ';
    if (b != std::string::npos && b != a) text[b] = ' ';
    std::string* parts[] = {&string, &from, &to};
    size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return;
    for (int i = 0; i < 3; ++i) {
        size_t comma = i < 2 ? text.find(',', at) : std::string::npos;
        *parts[i] = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        text_trim(*parts[i]);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
}

void input_attrs_parse(std::string text, std::string& prompt, std::string& help, std::string& letter,
                       std::string& justify) {
    for (char& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (text.find("UPPERCASE") != std::string::npos) letter = "U";
    else if (text.find("LOWERCASE") != std::string::npos) letter = "L";
    size_t at = text.find("RIGHT-JUSTIFY");
    if (at != std::string::npos) {
        size_t a = text.find_first_not_of(' ', at + 13);
        if (a != std::string::npos) {
            std::string n = text.substr(a, text.find(' ', a) - a);
            if (std::atoi(n.c_str()) != 0) justify = n;
        }
    }
    auto quoted = [&](const char* word, std::string& into) {
        size_t w = text.find(word);
        if (w == std::string::npos) return;
        size_t q = text.find_first_of("\"'", w);
        if (q == std::string::npos) return;
        size_t e = text.find_first_of("\"'", q + 1);
        if (e == std::string::npos) return;
        into = text.substr(q, e - q + 1);
    };
    quoted("HELP IS", help);
    quoted("PROMPT IS", prompt);
}

std::vector<std::string> list_text_split(const std::string& text, char kind) {
    std::vector<std::string> items;
    std::string t = text;
    char open = kind == 'C' ? '(' : '{', close = kind == 'C' ? ')' : '}';
    size_t a = t.find(open), b = t.rfind(close);
    if (a == std::string::npos || b == std::string::npos || b <= a) return items;
    t[a] = ' ';
    t[b] = ' ';
    int depth = 0;
    std::string piece;
    auto add = [&]() {
        text_trim(piece);
        if (!piece.empty()) items.push_back(piece);
        piece.clear();
    };
    for (char ch : t) {
        if (ch == '(') ++depth;
        if (ch == ')') --depth;
        if (ch == ',' && depth == 0) {
            add();
            continue;
        }
        piece += ch;
    }
    add();
    return items;
}

int expr_dialog(expr_ctx& c, int code, const std::string& removed, std::string& out) {
    out.clear();
    switch (code) {
        case 33:
        case 219: return abs_dialog(c, out);
        case 31:
        case 218: return list_dialog(c, 'C', removed, out);
        case 34: return list_dialog(c, 'I', removed, out);
        case 29: return input_value_dialog(c, removed, out);
        case 30:
        case 217: return substring_dialog(c, removed, out);
        default: return 0;
    }
}
