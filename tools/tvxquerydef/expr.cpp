// The expression builder's step machine and its text routines (no screen here: the steps ask
// the developer through the context's expr_ui).
#include "tools/tvxquerydef/expr.h"

#include <cctype>

#include "foundation/date.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

// Several codes may share one text, as 7 and 8 both read NOT, and one code may have two texts: 22
// is written "!=", because the lookup stops at its first pair.
struct keyword_pair {
    const char* text;
    int code;
};
// The first pair with a code gives its text. 5, 6 and 13 serve the wizard's reader.
const keyword_pair keywords[] = {
    {"INPUT", 23}, {"(", 5},    {"(", 202},  {")", 6},    {")", 201},   {"AND", 10},       {"OR", 25},
    {"BETWEEN", 11}, {"NOT", 7}, {"NOT", 8},  {"LIKE", 9},  {"IN", 24},   {"<", 17},         {"<=", 18},
    {">", 19},     {">=", 20},  {"=", 21},   {"!=", 22},  {"<>", 22},   {"-", 204},        {"ABS", 26},
    {"SUBSTRING", 27}, {"CONCAT", 28}, {"ABS", 214}, {"SUBSTRING", 215}, {"CONCAT", 216}, {"+", 210},
    {"-", 211},    {"*", 209},  {"/", 208},  {"%", 212},
};

bool is_any(int code, std::initializer_list<int> set) {
    for (int c : set)
        if (c == code) return true;
    return false;
}

// Operands that Go Back empties and takes again.
bool reentered_operand(int code) { return is_any(code, {1, 4, 29, 205, 207, 217, 218, 219}); }
// Wider than the set above: 30, 31, 33 and 34 keep their text when Go Back lands on them from a
// later step.
bool any_operand(int code) { return is_any(code, {1, 4, 29, 30, 31, 33, 34, 205, 207, 217, 218, 219}); }
bool menu_step(int code) { return is_any(code, {2, 14, 15, 203, 206, 16, 32, 35, 36}); }

// The menu that follows a step; 0 none.
int menu_after(int code) {
    // These codes open a menu as soon as they are on top of the stack. Codes that push a fixed
    // follower, or whose menu depends on the open parentheses, are handled in expr_step before
    // this is asked.
    switch (code) {
        case 2: return 14;
        case 7: return 3;
        case 9: return 4;
        case 10:
        case 11: return 2;
        case 14: return 18;
        case 15: return 5;
        case 16: return 1;
        case 32: return 20;
        case 35: return 21;
        case 36: return 22;
        case 202: return 5;
        case 203: return 15;
        case 204: return 8;
        case 206: return 16;
        default:
            if (code >= 17 && code <= 22) return 2;
            if (code >= 208 && code <= 212) return 9;
            return 0;
    }
}

// A Between whose And has not come: scanning down, an 11 before a 10.
bool between_open(const expr_ctx& c) {
    // With steps 16, 11, 4 the scan meets 11 first, so the And is still due. Once 10 is pushed it
    // is met first and the answer turns false, which keeps a second And from being added.
    for (size_t i = c.steps.size(); i-- > 0;) {
        if (c.steps[i].code == 10) return false;
        if (c.steps[i].code == 11) return true;
    }
    return false;
}

bool push(expr_ctx& c, int code) {
    if (c.steps.size() >= EXPR_MAX_STEPS) return false;
    c.steps.push_back({code, -1, 0});
    return true;
}

// Cuts the top step's text from the result; the text cut, without its trailing blank.
std::string cut_top(expr_ctx& c) {
    // Only the top step may be cut: everything from its start to the end of the result goes, later
    // lines included. The slot itself stays, for the caller to pop or refill.
    expr_step_slot& s = c.steps.back();
    std::string cut;
    if (s.line >= 0) {
        cut = c.lines[size_t(s.line)].substr(size_t(s.col));
        c.lines[size_t(s.line)].resize(size_t(s.col));
        for (int i = s.line + 1; i < EXPR_LINES; ++i) {
            cut += c.lines[size_t(i)];
            c.lines[size_t(i)].clear();
        }
        c.current = s.line;
        // Marks the slot as having no text, so a second cut does nothing and the depth is not
        // corrected twice.
        s.line = -1;
        // Undoes the depth change expr_run made when it appended the parenthesis, hence the
        // opposite signs.
        if (s.code == 202) --c.depth;
        if (s.code == 201) ++c.depth;
    }
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut;
}

int start_step(int start) {
    switch (start) {
        case EXPR_START_CONCAT: return 32;
        case EXPR_START_ARITH: return 15;
        case EXPR_START_IN: return 35;
        case EXPR_START_CALC: return 36;
        default: return 16;
    }
}

int take_menu(expr_ctx& c, int menu) {
    // With no menu callback the answer counts as Go Back, so a context without a ui backs out
    // instead of looping.
    int choice = c.ui && c.ui->menu ? c.ui->menu(c, menu, expr_menu_codes(menu, c.type)) : -1;
    if (choice == -1 || choice == EXPR_GO_BACK) return -1;
    if (choice == EXPR_CANCEL || choice == EXPR_FINISH) return choice;
    if (!push(c, choice)) {
        // A full step stack ends the builder through the finish path, and expr_run then collects
        // the text built so far.
        c.out_of_space = true;
        return EXPR_FINISH;
    }
    return choice;
}

int push_next(expr_ctx& c, int code) {
    if (!push(c, code)) {
        c.out_of_space = true;
        return EXPR_FINISH;
    }
    return code;
}

void message(expr_ctx& c, int number) {
    if (c.ui && c.ui->message) c.ui->message(qd_msg(number));
}

}  // namespace

bool expr_string_type(char type) { return type == 'A' || type == 'a' || type == 'S' || type == 's'; }

const char* expr_keyword(int code) {
    for (const keyword_pair& k : keywords)
        if (k.code == code) return k.text;
    return "";
}

// For string types, menus 2, 21 and 22 leave out 15, the way into arithmetic, and menu 18 offers
// SUBSTRING and CONCAT in place of ABS. An unknown menu number gives an empty list.
std::vector<int> expr_menu_codes(int menu, char type) {
    bool str = expr_string_type(type);
    switch (menu) {
        case 1: return {2, 11, 24, 9, 7};
        case 2: return str ? std::vector<int>{4, 1, 23, 14} : std::vector<int>{4, 1, 23, 14, 15};
        case 3: return {9, 24, 11};
        case 4: return {1, 4, 23};
        case 5: return {202, 205, 207, 206, 204};
        case 6: return {203, 213};
        case 7: return {201, 203};
        case 8: return {205, 207, 206};
        case 9: return {205, 207, 206, 202};
        case 14: return {17, 18, 19, 20, 22, 21};
        case 15: return {208, 209, 210, 211, 212};
        case 16: return {214};
        case 18: return str ? std::vector<int>{27, 28} : std::vector<int>{26};
        case 20: return {1, 4, 14};
        case 21: return str ? std::vector<int>{4, 1, 14} : std::vector<int>{4, 15, 1, 14};
        case 22: return str ? std::vector<int>{4, 1, 14, 23} : std::vector<int>{4, 15, 1, 14, 23};
        default: return {};
    }
}

// Forward, the code is that of the top step and decides what is pushed above it. Going back, the
// code is ignored and the stack alone decides. The code returned is normally the new top, which
// expr_run then fills with text.
int expr_step(expr_ctx& c, int code) {
    c.resume = false;
    if (!c.forward) {
        if (c.steps.empty()) return start_step(c.start);
        expr_step_slot& top = c.steps.back();
        // The first Go Back on a filled operand only empties it and asks for it again, offering
        // the old text. A slot whose chooser was left by Back holds code 0, misses this test and
        // is popped below.
        if (top.code != 0 && reentered_operand(top.code)) {
            c.removed = cut_top(c);
            return top.code;
        }
        cut_top(c);
        c.steps.pop_back();
        // These steps push their operand without asking, so stopping on one would bring the same
        // operand straight back. With 16, 24, 34 both 34 and 24 go, and the menu of 16 is offered
        // again.
        while (!c.steps.empty() && is_any(c.steps.back().code, {23, 24, 26, 27, 28, 214, 215, 216})) {
            cut_top(c);
            c.steps.pop_back();
        }
        if (c.steps.empty()) {
            push(c, start_step(c.start));
            return c.steps.back().code;
        }
        int t = c.steps.back().code;
        if (menu_step(t)) {
            // Tells expr_run to append nothing and to step forward from this code, which reopens
            // its menu.
            c.resume = true;
            return t;
        }
        // The lower bound of a Between must be asked again here. If it were merely resumed, the
        // forward step would push the And at once and Go Back could never get past it.
        if ((t == 1 || t == 4) && between_open(c)) {
            c.removed = cut_top(c);
            return t;
        }
        if (any_operand(t)) {
            c.resume = true;
            return t;
        }
        // Operators, keywords and parentheses lose their text here because expr_run appends it
        // again for the code returned. Without the cut the word would stand twice.
        cut_top(c);
        return t;
    }
    if (c.steps.empty()) {
        if (!push(c, start_step(code))) return EXPR_FINISH;
        return c.steps.back().code;
    }
    switch (code) {
        case 1:
        case 4:
        case 29:
        case 30:
        case 31:
        case 33:
            if (between_open(c)) return push_next(c, 10);
            return EXPR_FINISH;
        case 34: return EXPR_FINISH;
        case 23: return push_next(c, 29);
        case 24: return push_next(c, 34);
        case 26: return push_next(c, 33);
        case 27: return push_next(c, 30);
        case 28: return push_next(c, 31);
        case 214: return push_next(c, 219);
        case 215: return push_next(c, 217);
        case 216: return push_next(c, 218);
        case 205:
        case 207:
        case 217:
        case 218:
        case 219:
        case 201: {
            // Inside open parentheses the menu offers the closing one (201) but not the end of the
            // expression (213), so an expression can't be finished from here with a parenthesis
            // open.
            int choice = c.ui && c.ui->menu ? c.ui->menu(c, c.depth > 0 ? 7 : 6, expr_menu_codes(c.depth > 0 ? 7 : 6, c.type))
                                            : -1;
            if (choice == -1 || choice == EXPR_GO_BACK) return -1;
            if (choice == EXPR_CANCEL) return choice;
            if (choice == 213) {
                // The step the expression belongs to, below the expression's own steps.
                for (size_t i = c.steps.size(); i-- > 0;) {
                    int s = c.steps[i].code;
                    // Skips the expression's own steps. In 16, 11, 15, 205 the scan reaches 11, so
                    // the lower bound is done and And follows. In 16, 11, 4, 10, 15, 205 it stops
                    // at 10 and the builder finishes.
                    if (s > 200 || s == 15) continue;
                    if (s == 11) return push_next(c, 10);
                    break;
                }
                return EXPR_FINISH;
            }
            return push_next(c, choice);
        }
        default: {
            int menu = menu_after(code);
            if (!menu) return EXPR_FINISH;
            return take_menu(c, menu);
        }
    }
}

int expr_append_text(expr_ctx& c, const std::string& text) {
    std::string* line = &c.lines[size_t(c.current)];
    // The blank added after the text is not counted: 37 columns plus a text of 5 still fit. An
    // empty line takes a text of any length, so a text is never split over two lines.
    if (!line->empty() && line->size() + text.size() > EXPR_LINE_TEXT) {
        if (c.current == EXPR_LINES - 1) {
            message(c, 15426);
            c.out_of_space = true;
            return 0;
        }
        line = &c.lines[size_t(++c.current)];
    }
    if (!c.steps.empty()) {
        // The position is noted before the text is added, since cut_top cuts from exactly there.
        c.steps.back().line = c.current;
        c.steps.back().col = int(line->size());
    }
    *line += text + " ";
    return 1;
}

bool expr_collect(const expr_ctx& c, std::string& out) {
    out.clear();
    for (const std::string& l : c.lines) out += l;
    // The trailing blanks count towards the limit. An empty result also returns false, but without
    // a message.
    if (out.size() > EXPR_MAX_TEXT) {
        if (c.ui && c.ui->message) c.ui->message(qd_msg(15432));
        out.clear();
        return false;
    }
    return !out.empty();
}

// Strips blanks only; tabs stay. A text of nothing but blanks becomes empty.
void text_trim(std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) {
        s.clear();
        return;
    }
    s = s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string text_quote(std::string s) {
    text_trim(s);
    if (s.empty()) return "\"\"";
    if (s[0] != '"' && s[0] != '\'') s.insert(s.begin(), '"');
    // The size test is for a lone quote, which would otherwise pass as its own closing one: a
    // single " becomes "". Text already quoted at both ends is left alone, and abc becomes "abc".
    if (s.size() == 1 || (s.back() != '"' && s.back() != '\'')) s += '"';
    return s;
}

bool is_integer_text(std::string s) {
    text_trim(s);
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    // Refuses empty text and a sign with no digits after it.
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// String types are never refused, only quoted. Numbers must be whole; times and dates may be a
// whole number or text the parser accepts. Other types pass unchecked. The output is the trimmed
// text as typed, not a converted value, and is set even on refusal.
int expr_literal_check(char type, const std::string& typed, std::string& out, int& msg) {
    std::string t = typed;
    text_trim(t);
    msg = 0;
    if (expr_string_type(type)) {
        out = text_quote(t);
        return 1;
    }
    switch (type) {
        case 'N':
        case 'n':
            if (!is_integer_text(t)) msg = 15471;
            break;
        case 'T':
        case 't':
            if (!is_integer_text(t) && (t.empty() || time_parse(t.c_str()) < 0)) msg = 15481;
            break;
        case 'D':
        case 'd':
            if (!is_integer_text(t) && (t.empty() || date_parse(t.c_str(), nullptr) <= 0)) msg = 15482;
            break;
        default: break;
    }
    out = t;
    return msg ? 0 : 1;
}

// Each pass takes one step and appends its text, if it has any. A condition BETWEEN 1 AND 5 grows
// as steps 16, 11, 4, 10, 4, where 10 is pushed without a menu. The caller sets the type and ui
// beforehand; the rest of the state is reset here.
bool expr_run(expr_ctx& c, int start, std::string& out) {
    out.clear();
    c.steps.clear();
    c.lines = {};
    c.current = 0;
    c.depth = 0;
    c.forward = true;
    c.start = start;
    c.removed.clear();
    c.out_of_space = false;
    auto collect = [&]() { return expr_collect(c, out); };
    for (;;) {
        int code;
        if (c.forward) {
            code = expr_step(c, c.steps.empty() ? start : c.steps.back().code);
            if (code == -1 || code == EXPR_CANCEL) {
                // With only the start step left there is nothing to go back to, so Back from the
                // first menu abandons the builder.
                if (code == EXPR_CANCEL || c.steps.size() <= 1) return false;
                c.forward = false;
                continue;
            }
        } else {
            code = expr_step(c, 0);
            // A cut may have emptied the line it began on, so the current line is set again to the
            // last one that holds text, or to the first.
            c.current = 0;
            for (int i = 0; i < EXPR_LINES; ++i)
                if (!c.lines[size_t(i)].empty()) c.current = i;
            c.forward = true;
            if (c.ui && c.ui->show) c.ui->show(c);
        }
        if (c.out_of_space) return collect();
        // The step landed on still has its text or never had one, so appending is skipped and the
        // next pass moves on from it.
        if (c.resume) continue;
        if (code == EXPR_FINISH) return collect();
        if (c.steps.size() == 1 && c.steps[0].code == code && is_any(code, {16, 32, 35, 36, 15})) {
            c.lines = {};
            c.depth = 0;
            c.current = 0;
            continue;
        }
        expr_step_slot& top = c.steps.back();
        // Taken over and cleared at once, so the old text is offered to this one chooser and not
        // to a later operand.
        std::string removed = c.removed;
        c.removed.clear();
        if (code == 1 || code == 205) {
            top.code = 0;  // emptied while the chooser runs: Back leaves an empty slot
            std::string name;
            int r = c.ui && c.ui->field ? c.ui->field(c, name) : 0;
            if (r == 3) return false;
            if (r != 1) {
                c.forward = false;
                continue;
            }
            // The code goes back only after an answer was given. It is written to the top slot, so
            // the chooser must leave the step stack as it found it.
            c.steps.back().code = code;
            if (!expr_append_text(c, name)) return collect();
        } else if (code == 4 || code == 207) {
            top.code = 0;
            std::string typed = removed, value;
            int r;
            // A refused literal is reported and asked for again with the refused text on offer,
            // until it passes or the developer goes back or cancels.
            for (;;) {
                r = c.ui && c.ui->literal ? c.ui->literal(c, typed, value) : 0;
                if (r != 1) break;
                int msg = 0;
                std::string checked;
                if (expr_literal_check(c.type, value, checked, msg)) {
                    value = checked;
                    break;
                }
                message(c, msg);
                typed = value;
            }
            if (r == 3) return false;
            if (r != 1) {
                c.forward = false;
                continue;
            }
            c.steps.back().code = code;
            if (!expr_append_text(c, value)) return collect();
        } else if (is_any(code, {29, 30, 31, 33, 34, 217, 218, 219})) {
            top.code = 0;
            std::string text;
            int r = c.ui && c.ui->dialog ? c.ui->dialog(c, code, removed, text) : 0;
            if (r == 3) return false;
            // An empty text from a dialog is treated as Back, so no operand is stored without
            // text.
            if (r != 1 || text.empty()) {
                c.forward = false;
                continue;
            }
            c.steps.back().code = code;
            if (!expr_append_text(c, text)) return collect();
        } else if (code == 201 || code == 202) {
            if (!expr_append_text(c, expr_keyword(code))) return collect();
            // Counted only after the append succeeded, to match cut_top, which corrects the depth
            // only for a step that has text.
            c.depth += code == 202 ? 1 : -1;
        } else if (*expr_keyword(code)) {
            if (!expr_append_text(c, expr_keyword(code))) return collect();
        }
        if (c.ui && c.ui->show) c.ui->show(c);
    }
}
