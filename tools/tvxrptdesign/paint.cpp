// The paint editor. Every command that changes an item goes through the statement updates,
// which rewrite the text and lay the section out again; the window is then drawn from the
// canvas.
#include "tools/tvxrptdesign/paint.h"
#include "tools/tvxrptdesign/command_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "files/dict.h"
#include "format/bigendian.h"
#include "foundation/catalogue.h"
#include "foundation/install.h"
#include "foundation/picture.h"
#include "foundation/user.h"
#include "foundation/process.h"
#include "frontend/names.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "tools/tvxrptdesign/driver.h"
#include "tools/tvxrptdesign/model.h"
#include "tools/tvxrptdesign/pool.h"
#include "tools/tvxrptdesign/reader.h"
#include "tools/tvxrptdesign/statements.h"

namespace rptpaint {

paint_state ps;
char backdrop[176][181];
bool browsing = false;

namespace {

constexpr int VIEW_ROWS = 22;
constexpr int STATUS_ROW = 22;
constexpr uint32_t HIGHLIGHT = 0x20;

void message(const char* text) { rpt_out.message(text); }
void message_n(int number) { message(msg_text(number)); }

// ---- drawing ------------------------------------------------------------------------------------

char cell_char(int row, int col) {
    uint16_t code = cell_code(row, col);
    uint16_t kind = code & ITEM_KIND_MASK;
    if (kind == ITEM_EXPR) return '_';
    if (kind == ITEM_TEXT) {
        text_item* t = rm.text_items[code & ITEM_INDEX_MASK];
        size_t off = size_t(col - run_first_col(row, col));
        return off < std::strlen(t->text) ? t->text[off] : ' ';
    }
    if (col == rm.rpt_margin) return '>';
    if (ps.mode == PAINT_OVER_BACKDROP && backdrop[row][col]) return backdrop[row][col];
    return ' ';
}

// Whether the run of an item that a cell belongs to is drawn highlighted: items overlap at the
// run's first cell in view.
bool overlapped_run(int row, int col, int first_view_col) {
    uint16_t code = cell_code(row, col);
    uint16_t kind = code & ITEM_KIND_MASK;
    if (kind != ITEM_EXPR && kind != ITEM_TEXT) return false;
    int first = std::max(run_first_col(row, col), first_view_col);
    return cell_queues[row + 1][first + 1].count > 1;
}

void draw_canvas() {
    for (int r = 0; r < VIEW_ROWS; ++r) {
        int row = ps.top_row + r;
        std::string line;
        std::vector<bool> high;
        for (int c = 0; c < ps.view_width && ps.left_col + c < CANVAS_COLS; ++c) {
            line += cell_char(row, ps.left_col + c);
            high.push_back(overlapped_run(row, ps.left_col + c, ps.left_col));
        }
        while (!line.empty() && line.back() == ' ' && !high[line.size() - 1]) line.pop_back();
        win_clear_area_i(ps.win, r, 0, 1, ps.view_width, 0);
        if (line.empty()) continue;
        if (std::find(high.begin(), high.begin() + long(line.size()), true) == high.begin() + long(line.size())) {
            win_print(ps.win, 0, r, 0, line.c_str());
            continue;
        }
        // The plain stretches and the overlapping runs as texts of their own.
        for (size_t c = 0; c < line.size();) {
            size_t e = c;
            while (e < line.size() && high[e] == high[c]) ++e;
            std::string part = line.substr(c, e - c);
            if (high[c] || part.find_first_not_of(' ') != std::string::npos)
                win_print(ps.win, high[c] ? HIGHLIGHT : 0, r, int(c), part.c_str());
            c = e;
        }
    }
}

void show_status_line() {
    win_clear_area_i(ps.win, STATUS_ROW, 0, 1, ps.view_width, 0);
    uint16_t code = cell_code(ps.cur_row, ps.cur_col);
    uint16_t kind = code & ITEM_KIND_MASK;
    if (kind == ITEM_EXPR) {
        win_print(ps.win, HIGHLIGHT, STATUS_ROW, 1, msg_text(20062));
        char text[46];
        std::snprintf(text, sizeof text, "%-45.45s", rm.expr_items[code & ITEM_INDEX_MASK]->text);
        win_print(ps.win, 0, STATUS_ROW, 12, text);
    } else if (kind == ITEM_TEXT) {
        win_print(ps.win, HIGHLIGHT, STATUS_ROW, 1, msg_text(20067));
        int a = rm.text_items[code & ITEM_INDEX_MASK]->attrs;
        std::string letters = std::string(a & TEXT_BOLD ? "B" : "") + (a & TEXT_UNDERLINE ? "U" : "");
        if (!letters.empty()) win_print(ps.win, 0, STATUS_ROW, 12, letters.c_str());
    } else {
        win_print(ps.win, HIGHLIGHT, STATUS_ROW, 1, msg_text(kind == ITEM_SKIP ? 20063 : 20066));
    }
    // The cell's help goes to the message line once each time the kind under the cursor changes.
    static int last_kind = -1;
    if (ps.help_line_on && int(kind) != last_kind && !ps.swap && !ps.transfer) {
        int a = kind == ITEM_EXPR ? 20060 : kind == ITEM_TEXT ? 20068 : 20064;
        std::string help = std::string(msg_text(a)) + msg_text(a + 1);
        status_show(help.c_str());
    }
    last_kind = int(kind);
    char pos[32];
    std::snprintf(pos, sizeof pos, "%d-%d", ps.cur_row + 1, ps.cur_col + 1);
    pos[8] = 0;
    win_print(ps.win, 0, STATUS_ROW, 57, pos);
    win_print(ps.win, 0, STATUS_ROW, 66, ps.swap ? msg_text(20070) : ps.transfer ? msg_text(20071) : msg_text(5016));
}

void redraw() {
    draw_canvas();
    show_status_line();
}

// ---- cursor moves -------------------------------------------------------------------------------

void fit_view() {
    if (ps.cur_row < ps.top_row) ps.top_row = ps.cur_row;
    if (ps.cur_row >= ps.top_row + VIEW_ROWS) ps.top_row = ps.cur_row - VIEW_ROWS + 1;
    int step = ps.view_width == 80 ? 52 : 48;
    while (ps.cur_col < ps.left_col && ps.left_col > 0) ps.left_col = std::max(0, ps.left_col - step);
    while (ps.cur_col >= ps.left_col + ps.view_width && ps.left_col + ps.view_width < CANVAS_COLS)
        ps.left_col = std::min(ps.left_col + step, CANVAS_COLS - ps.view_width);
}

void move_left() {
    if (ps.cur_col <= rm.rpt_margin) ps.cur_col = std::min(CANVAS_COLS - 1, ps.left_col + ps.view_width - 1);
    else --ps.cur_col;
}
void move_right() {
    if (ps.cur_col >= CANVAS_COLS - 1) ps.cur_col = std::max<int>(ps.left_col, rm.rpt_margin);
    else ++ps.cur_col;
}
void move_up() {
    if (ps.cur_row == 0) ps.cur_row = VIEW_ROWS - 1;
    else --ps.cur_row;
}
void move_down() {
    if (ps.cur_row >= CANVAS_ROWS - 1) ps.cur_row = ps.top_row;
    else ++ps.cur_row;
}

// ---- line entries and dialogs -------------------------------------------------------------------

// Reads a field: its length, or a negative key (the text stays as it was). `moved_by`, when
// given, gets the end-key indicator of a key that kept the typing (MOVE_BY_END for F4/End or
// Page Down, MOVE_BY_DOWN for Down), 0 for Enter.
int line_entry(scr_window* w, int row, int col, int width, std::string& text, int* moved_by = nullptr) {
    char buf[256] = {};
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    int r = win_input(w, 0, row, col, buf, width);
    if (moved_by) *moved_by = r == KEY_END || r == KEY_PAGEDOWN ? MOVE_BY_END : r > 0 ? gui_end_key(nullptr) : 0;
    if (r < 0 && r != KEY_END && r != KEY_PAGEDOWN) return r;
    text = buf;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return int(text.size());
}

int choose_line_dialog() {
    scr_window* w = win_create(nullptr, 0, 12, 80, 11, 0);
    if (!w) {
        status_show(msg_text(20100));
        return -1;
    }
    std::vector<std::string> L = section_text();
    int result = -1;
    for (size_t first = 0;; first += 9) {
        win_clear(w);
        for (size_t i = 0; i < 9 && first + i < L.size(); ++i) {
            std::string t = L[first + i];
            for (char& c : t)
                if (c == '\t') c = ' ';
            win_printf(w, 0, int(i) + 1, 2, "%zu", first + i + 1);
            win_printf(w, 0, int(i) + 1, 6, "%.70s", t.c_str());
        }
        win_print(w, 0, 10, 1, msg_text(20047));
        std::string answer;
        int r = line_entry(w, 10, 67, 4, answer);
        if (r < 0 && r != KEY_END && r != KEY_PAGEDOWN) break;
        if (!answer.empty() && std::isdigit((unsigned char)answer[0])) {
            result = std::min(std::atoi(answer.c_str()), int(L.size()));
            break;
        }
        if (first + 9 >= L.size()) first = size_t(-9);
    }
    win_delete(w);
    return result;
}

std::string attr_letters(int bits) {
    return std::string(bits & TEXT_BOLD ? "B" : "") + (bits & TEXT_UNDERLINE ? "U" : "");
}

// The attribute letter entry: the bits, or the negative key that ended it; `moved_by` as for
// line_entry.
int attr_entry(scr_window* w, int row, int col, int current, int* moved_by = nullptr) {
    message_n(20044);
    for (;;) {
        std::string t = attr_letters(current).substr(0, 1);
        int r = line_entry(w, row, col, 1, t, moved_by);
        if (r < 0 && r != KEY_END && r != KEY_PAGEDOWN) return r;
        if (t.empty()) return 0;
        char c = char(std::toupper((unsigned char)t[0]));
        if (c == 'B') return TEXT_BOLD;
        if (c == 'U') return TEXT_UNDERLINE;
        message_n(20045);
    }
}

struct expr_entry {
    std::string text, pic;
    int attrs = 0;
    char type = 'N';
    uint16_t size = 0;
};

// The expression window (addition or change): 1 accepted, 0 cancelled.
int expression_window(expr_entry& e, bool modify) {
    scr_window* w = win_create(nullptr, 0, 7, 80, 16, 0);
    if (!w) {
        status_show(msg_text(20100));
        return 0;
    }
    int title = modify ? 20042 : 20036;
    win_set_title(w, msg_text(title));
    win_print(w, HIGHLIGHT, 1, modify ? 31 : 30, msg_text(title));
    win_print(w, 0, 3, 2, msg_text(20037));
    win_print(w, 0, 4, 2, msg_text(20038));
    win_print(w, 0, 5, 2, msg_text(20039));
    if (modify) {
        win_print(w, 0, 3, 15, e.text.c_str());
        win_print(w, 0, 4, 15, e.pic.c_str());
        win_print(w, 0, 5, 15, attr_letters(e.attrs).c_str());
    }
    int result = 0;
    int step = 0;
    // Changing an expression, the up and down keys move to the previous and the next field,
    // wrapping around; true when the key was such a move.
    auto moved = [&](int r) {
        if (!modify) return false;
        if (r == KEY_UP || r == KEY_LEFT) step = (step + 2) % 3;
        else if (r == KEY_DOWN || r == KEY_RIGHT) step = (step + 1) % 3;
        else return false;
        return true;
    };
    // Changing an expression, a click on a field's place moves to that field; any other click
    // reads the same field again. True when the key was a click.
    auto clicked = [&](int r) {
        if (!modify || r != KEY_MOUSE_POS) return false;
        int row = mouse_row - w->row_c, col = mouse_col - w->col_c;
        if (row == 3 && col >= 15 && col <= 76) step = 0;
        else if (row == 4 && col >= 15 && col <= 64) step = 1;
        else if (row == 5 && col == 15) step = 2;
        return true;
    };
    // F4 (End) or Page Down accepts the dialog once the field entered is sound: the fields after it
    // keep what they hold. Changing an expression, Page Up accepts it too (the field being
    // entered keeps its old value). Every other key that leaves a field cancels.
    int moved_by = 0;  // how the last entry that kept its typing ended
    // Keys that mean nothing in a field (a double click, the wheel, a click while adding) read
    // the same field again; Escape, and every key that ends the program, never do.
    auto ignored = [&](int r) {
        switch (r) {
        case KEY_HOME: case KEY_PAGEUP: case KEY_UP: case KEY_DOWN: case KEY_LEFT: case KEY_RIGHT:
        case KEY_EXITALL: case KEY_INTERRUPTED: case KEY_TIMEOUT:
            return false;
        case KEY_MOUSE_POS:
            return !modify;
        default:
            return r < 0;
        }
    };
    auto accept_all = [&] {
        result = 1;
        step = 3;
    };
    while (step < 3) {
        if (step == 0) {
            int r = line_entry(w, 3, 15, 62, e.text, &moved_by);
            if (clicked(r) || ignored(r)) continue;
            if (modify && r == KEY_PAGEUP) {
                accept_all();
                break;
            }
            bool move = modify && (r == KEY_UP || r == KEY_DOWN || r == KEY_RIGHT || r == KEY_LEFT);
            if (!modify && r == KEY_UP) continue;
            if (!move && r < 0) break;
            int t = e.text.empty() ? 0 : test_expression(e.text, &e.type, &e.size);
            if (t == 0) {
                message_n(20041);
                continue;
            }
            if (t == 2) message_n(20040);
            if (moved_by & MOVE_BY_END) accept_all();
            else if (!move || !moved(r)) step = 1;
        } else if (step == 1) {
            char actual[200];
            std::snprintf(actual, sizeof actual, " %s %s", msg_text(20043), e.pic.c_str());
            message(actual);
            int r = line_entry(w, 4, 15, 50, e.pic, &moved_by);
            if (clicked(r) || ignored(r)) continue;
            if (modify && r == KEY_PAGEUP) {
                accept_all();
                break;
            }
            bool move = modify && (r == KEY_UP || r == KEY_DOWN || r == KEY_RIGHT || r == KEY_LEFT);
            if (!move && r == KEY_UP) {
                step = 0;
                continue;
            }
            if (!move && r < 0) break;
            if (!e.pic.empty() && picture_compile(e.pic.c_str()) < 0) {
                message_n(20046);
                continue;
            }
            if (moved_by & MOVE_BY_END) accept_all();
            else if (!move || !moved(r)) step = 2;
        } else {
            int a = attr_entry(w, 5, 15, e.attrs, &moved_by);
            if (moved(a) || clicked(a) || ignored(a)) continue;
            if (modify && a == KEY_PAGEUP) {
                accept_all();
                break;
            }
            if (a < 0) break;
            e.attrs = a;
            // Changing, Down after a typed letter keeps it and wraps round to the expression.
            if (modify && (moved_by & MOVE_BY_DOWN)) step = 0;
            else accept_all();
        }
    }
    win_delete(w);
    return result;
}

std::string attr_words(int bits) {
    std::string w = std::string(bits & TEXT_BOLD ? "bold " : "") + (bits & TEXT_UNDERLINE ? "underlined" : "");
    if (!w.empty() && w.back() == ' ') w.pop_back();
    return w;
}

void add_expression(const std::string& prefill) {
    if (rm.line_count > 496) {
        message_n(20090);
        return;
    }
    if (rm.expr_slots >= EXPR_LIMIT) {
        message_n(20035);
        return;
    }
    expr_entry e;
    e.text = prefill;
    if (!expression_window(e, false)) return;
    std::string item = e.text;
    // " in col " and the column follow the expression; the picture and attributes after them.
    std::string tail;
    if (!e.pic.empty()) tail += " pic " + e.pic;
    if (e.attrs) tail += " " + attr_words(e.attrs);
    std::vector<std::string> before = section_text();
    if (!add_print_item(ps.cur_row, ps.cur_col, item)) return;
    if (!tail.empty()) {
        // The new line is the one that did not stand in the old text: the item's tail goes there.
        std::vector<std::string> now = section_text();
        for (size_t i = 0; i < now.size(); ++i)
            if (i >= before.size() || now[i] != before[i]) {
                now[i] += tail;
                set_section_text(now);
                relayout();
                break;
            }
    }
    ps.changed = 1;
}

void modify_expression() {
    uint16_t code = cell_code(ps.cur_row, ps.cur_col);
    expr_item* x = rm.expr_items[code & ITEM_INDEX_MASK];
    expr_entry e;
    e.text = x->text;
    e.pic = item_pic(code);
    e.attrs = item_attrs(code);
    expr_entry old = e;
    if (!expression_window(e, true)) return;
    // The clauses after the expression first, so that its position holds.
    int first = run_first_col(ps.cur_row, ps.cur_col);
    auto again = [&] { return cell_code(ps.cur_row, first); };
    if (e.attrs != old.attrs) {
        set_item_attrs(code, e.attrs);
        code = again();
    }
    if (e.pic != old.pic) {
        set_item_pic(code, e.pic);
        code = again();
    }
    if (e.text != old.text) replace_item_expr(code, e.text);
    ps.changed = 1;
}

// ---- the field browser -------------------------------------------------------------------------

struct browse_entry {
    std::string name;
    int occurrence;  // 1 to n for an array field, -1 for a field of one occurrence
};

std::string dict_name(const unsigned char* rec) {
    std::string n(reinterpret_cast<const char*>(rec + DF_NAME), 30);
    size_t e = n.find_last_not_of(std::string(" \0", 2));
    return e == std::string::npos ? "" : n.substr(0, e + 1);
}

// The occurrences of a field known to the file or to the dictionary; 0 when it is unknown.
int known_occurs(const std::string& name) {
    for (field_node* f = rm.field_list; f; f = f->next)
        if (name == f->name) return f->occurs > 0 ? f->occurs : 1;
    if (dict_count() <= 0) return 0;
    unsigned char rec[DICT_FIELD_BUF] = {};
    std::memcpy(rec + DF_NAME, name.data(), std::min<size_t>(name.size(), 30));
    if (dict_field_read(-1, rec, 1) < 0) return 0;
    int occurs = get_be16(rec + DF_OCCURS);
    return occurs > 0 ? occurs : 1;
}

// The dictionary fields from the key of the typed name's first four characters, while their
// names begin so: at most 36 entries, occurrences expanded.
std::vector<browse_entry> similar_fields(const std::string& typed) {
    std::vector<browse_entry> out;
    if (dict_count() <= 0) return out;
    std::string key = typed.substr(0, 4);
    unsigned char rec[DICT_FIELD_BUF] = {};
    std::memcpy(rec + DF_NAME, key.data(), key.size());
    dict_field_start(0, rec, 1);
    while (out.size() < 36 && dict_field_next(0, rec, 1) >= 0) {
        std::string name = dict_name(rec);
        if (name.compare(0, key.size(), key) != 0) break;
        int occurs = get_be16(rec + DF_OCCURS);
        if (occurs <= 1) out.push_back({name, -1});
        for (int i = 1; occurs > 1 && i <= occurs && out.size() < 36; ++i) out.push_back({name, i});
    }
    return out;
}

// What a list screen answers besides an entry's index.
enum { LS_LEAVE = -1, LS_BACK = -2, LS_OTHER = -3, LS_OBJECTS = -4, LS_NEXT_DICT = -5, LS_CODE = -6 };

// A list screen of two columns of 12 rows with its command bar (in a query definition only
// Select): the chosen entry's index, or one of the LS_ codes.
int list_screen(const std::string& heading, const std::vector<browse_entry>& entries, bool objects) {
    scr_window* w = win_create(nullptr, 0, 23, 80, 0, 0);
    if (!w) {
        status_show(msg_text(20100));
        return LS_LEAVE;
    }
    win_print(w, 0, 0, 1, heading.c_str());
    win_print(w, 0, 20, 1, msg_text(20105));
    win_print(w, 0, 21, 1, msg_text(objects ? 20106 : 20107));
    enum { SELECT, OTHER, CODE, NEXT_DICT, FIND };
    command_bar bar;
    bar.add(17, objects ? 20009 : 20005, SELECT);
    if (!rm.enq_mode) {
        bar.add(11, 20006, FIND);
        if (objects) bar.add(20010, 20011, NEXT_DICT);
        bar.add(20007, 0, OTHER);
        bar.add(20008, 0, CODE);
    }
    int top = 0, current = 0, result = LS_LEAVE;
    bool first = true;
    for (;;) {
        for (int i = 0; i < 24; ++i) {
            int row = 2 + i % 12, col = i < 12 ? 2 : 40;
            win_clear_area_i(w, row, col, 1, 36, 0);
            size_t e = size_t(top + i);
            if (e >= entries.size()) continue;
            std::string t = entries[e].name;
            if (entries[e].occurrence > 0) t += "[" + std::to_string(entries[e].occurrence) + "]";
            win_print(w, int(e) == current ? HIGHLIGHT : 0, row, col, t.c_str());
        }
        win_print(w, 0, 0, 69, top > 0 ? " <-- " : "     ");
        win_print(w, 0, 0, 75, top + 24 < int(entries.size()) ? " --> " : "     ");
        int r = btn_bar_select(w, bar.items.data(), int(bar.items.size()), 0, first ? 1 : 0, 0);
        first = false;
        int last = int(entries.size()) - 1;
        if (r == KEY_HOME || r == KEY_EXITALL || r == KEY_INTERRUPTED) break;
        if (r == KEY_PAGEUP) {
            result = LS_BACK;
            break;
        }
        if (r == KEY_MOUSE_POS || r == KEY_TEXT_DBLCLICK) {
            // The page marks scroll by a column of 12; a click on an entry makes it current and
            // a double click also selects it.
            int row = mouse_row - w->row_c, col = mouse_col - w->col_c;
            if (r == KEY_MOUSE_POS && row == 0 && col >= 68 && col <= 72 && top > 0) {
                top -= 12;
                current = std::max(0, current - 12);
                continue;
            }
            if (r == KEY_MOUSE_POS && row == 0 && col >= 75 && col <= 79 && top + 24 < int(entries.size())) {
                top += 12;
                current = std::min(last, current + 12);
                continue;
            }
            int half = col >= 2 && col < 38 ? 0 : col >= 40 && col < 76 ? 1 : -1;
            int e = top + (row - 2) + 12 * half;
            if (row < 2 || row > 13 || half < 0 || e > last) continue;
            current = e;
            if (r == KEY_MOUSE_POS) continue;
        }
        int code = bar.code_of(r, SELECT, -1);
        if (code == SELECT) {
            if (current <= last) result = current;
            if (current <= last) break;
            continue;
        }
        if (code == FIND && !objects) {
            result = LS_OBJECTS;
            break;
        }
        if (code == FIND) {
            // The first object whose name is not lower than the typed text (over its length),
            // shown in the first column of its block of 12.
            std::string typed;
            scr_window* f = win_create(nullptr, 0, 5, 80, 18, 0);
            if (!f) {
                status_show(msg_text(20100));
                continue;
            }
            win_print(f, 0, 1, 1, msg_text(20095));
            int fr = line_entry(f, 1, 11, 30, typed);
            win_delete(f);
            if ((fr < 0 && fr != KEY_END && fr != KEY_PAGEDOWN) || typed.empty()) continue;
            for (size_t e = 0; e < entries.size(); ++e) {
                if (entries[e].name.compare(0, typed.size(), typed) >= 0) {
                    current = int(e);
                    top = current / 12 * 12;
                    break;
                }
            }
            continue;
        }
        if (code == OTHER || code == CODE || code == NEXT_DICT) {
            result = code == OTHER ? LS_OTHER : code == CODE ? LS_CODE : LS_NEXT_DICT;
            break;
        }
        if (r == KEY_UP && current > 0) --current;
        if (r == KEY_DOWN && current < last) ++current;
        // Right in the second column, or Left in the first, moves the view by a column.
        if (r == KEY_RIGHT && current + 12 <= last) current += 12;
        if (r == KEY_LEFT && current >= 12) current -= 12;
        while (current >= top + 24) top += 12;
        while (current < top) top -= 12;
    }
    win_delete(w);
    return result;
}

int browse_dict = 0;             // the dictionary listed
std::string chosen_object;       // kept between calls

std::vector<browse_entry> dict_objects() {
    std::vector<browse_entry> out;
    if (dict_count() <= 0) return out;
    unsigned char rec[DICT_OBJECT_LEN + 2] = {};
    dict_object_start(browse_dict, rec, 1);
    while (dict_object_next(browse_dict, rec, 1) >= 0) {
        std::string n(reinterpret_cast<const char*>(rec + DO_NAME), 30);
        size_t e = n.find_last_not_of(std::string(" \0", 2));
        if (e == std::string::npos) continue;
        n = n.substr(0, e + 1);
        if (n[0] == '~') break;
        // Objects above the user's security level are not offered.
        if (int16_t(get_be16(rec + DO_SEC)) > security_level) continue;
        out.push_back({n, -1});
    }
    return out;
}

std::vector<browse_entry> object_fields(const std::string& object) {
    std::vector<browse_entry> out;
    unsigned char obj[DICT_OBJECT_LEN + 2] = {};
    std::memcpy(obj + DO_NAME, object.data(), std::min<size_t>(object.size(), 30));
    if (dict_object_read(browse_dict, obj, 1) < 0) {
        message_n(20111);
        return out;
    }
    int id = get_be16(obj + DO_ID);
    unsigned char member[DICT_RECORD_LEN] = {};
    put_be16(member + DR_OBJ_ID, id);
    if (dict_record_start(browse_dict, member, 1) < 0) return out;
    while (dict_record_next(browse_dict, member, 1) >= 0 && get_be16(member + DR_OBJ_ID) == id) {
        unsigned char fld[DICT_FIELD_BUF] = {};
        put_be16(fld + DF_ID, get_be16(member + DR_FLD_ID));
        if (dict_field_read(browse_dict, fld, 2) < 0) {
            message_n(20112);
            continue;
        }
        std::string name = dict_name(fld);
        int occurs = get_be16(fld + DF_OCCURS);
        if (occurs <= 1) out.push_back({name, -1});
        for (int i = 1; occurs > 1 && i <= occurs; ++i) out.push_back({name, i});
    }
    return out;
}

std::vector<browse_entry> code_fields() {
    std::vector<browse_entry> out;
    for (field_node* f = rm.field_list; f; f = f->next) {
        if (f->occurs <= 1) out.push_back({f->name, -1});
        for (int i = 1; f->occurs > 1 && i <= f->occurs; ++i) out.push_back({f->name, i});
    }
    return out;
}

std::string entry_text(const browse_entry& e) {
    return e.occurrence > 0 ? e.name + "[" + std::to_string(e.occurrence) + "]" : e.name;
}

// Other field: a name, its subscript, or a list of similar dictionary names; the chosen field
// ("" when none). The browser defines no fields.
std::string other_field() {
    scr_window* w = win_create(nullptr, 0, 6, 80, 17, 0);
    if (!w) {
        status_show(msg_text(20100));
        return "";
    }
    std::string chosen;
    for (;;) {
        win_clear(w);
        win_print(w, 0, 1, 2, msg_text(20096));
        win_print(w, 0, 3, 2, msg_text(20097));
        std::string name;
        int r = line_entry(w, 3, 21, 30, name);
        if (r < 0 && r != KEY_END && r != KEY_PAGEDOWN) break;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", name.c_str());
        if (check_name(buf) != 0) {
            message_n(20098);
            continue;
        }
        name = buf;
        int occurs = known_occurs(name);
        if (occurs == 0) {
            win_print(w, 0, 4, 2, msg_text(20099));
            std::string yes;
            line_entry(w, 4, 2 + int(std::strlen(msg_text(20099))) + 1, 1, yes);
            if (yes.empty() || std::toupper((unsigned char)yes[0]) != 'Y') continue;
            std::vector<browse_entry> similar = similar_fields(name);
            if (similar.empty()) {
                message_n(20144);
                continue;
            }
            std::string heading = std::string(msg_text(20121)) + " - " + name;
            int i = list_screen(heading, similar, false);
            if (i < 0) continue;
            chosen = similar[size_t(i)].name;
            if (similar[size_t(i)].occurrence > 0) chosen += "[" + std::to_string(similar[size_t(i)].occurrence) + "]";
            break;
        }
        if (occurs == 1) {
            chosen = name;
            break;
        }
        win_print(w, 0, 4, 2, msg_text(20101));
        std::string sub;
        for (;;) {
            int s = line_entry(w, 4, 21, 3, sub);
            if (s < 0 && s != KEY_END && s != KEY_PAGEDOWN) break;
            if (sub.empty() || sub == "0") {
                chosen = name + (sub.empty() ? "" : "[]");
                break;
            }
            int n = std::atoi(sub.c_str());
            if (n > 0 && sub.find_first_not_of("0123456789") == std::string::npos) {
                chosen = name + "[" + std::to_string(n) + "]";
                break;
            }
            message_n(20102);
            sub.clear();
        }
        if (!chosen.empty()) break;
    }
    win_delete(w);
    return chosen;
}

// "f": the objects of the dictionary, an object's fields, the fields defined in the file or
// Other field; the chosen field opens the expression dialog.
void field_browser() {
    // The help key is not the painter's while a field is being chosen.
    struct browsing_now {
        browsing_now() { browsing = true; }
        ~browsing_now() { browsing = false; }
    } now;
    if (dict_count() <= 0) {
        message_n(20143);
        return;
    }
    if (browse_dict >= dict_count()) browse_dict = 0;
    int code = chosen_object.empty() ? LS_OBJECTS : 5;
    std::string chosen;
    std::vector<int> back;
    while (chosen.empty()) {
        int r;
        if (code == LS_OBJECTS) {
            std::vector<browse_entry> objects = dict_objects();
            if (objects.empty()) {
                message_n(20143);
                break;
            }
            r = list_screen(msg_text(20119), objects, true);
            if (r >= 0) {
                chosen_object = objects[size_t(r)].name;
                r = 5;
            }
        } else if (code == 5) {
            std::vector<browse_entry> fields = object_fields(chosen_object);
            r = list_screen(std::string(msg_text(20167)) + " - " + chosen_object, fields, false);
            if (r >= 0) {
                chosen = entry_text(fields[size_t(r)]);
                break;
            }
            if (r == LS_BACK) r = LS_OBJECTS;
        } else if (code == LS_CODE) {
            std::vector<browse_entry> fields = code_fields();
            r = list_screen(msg_text(20120), fields, false);
            if (r >= 0) {
                chosen_object.clear();
                chosen = entry_text(fields[size_t(r)]);
                break;
            }
            if (r == LS_BACK) r = LS_OBJECTS;
        } else {
            chosen = other_field();
            break;
        }
        if (r == LS_LEAVE) break;
        if (r == LS_NEXT_DICT) {
            browse_dict = dict_count() > 1 ? 1 - browse_dict : 0;
            r = LS_OBJECTS;
        }
        code = r;
    }
    redraw();
    if (!chosen.empty()) add_expression(chosen);
}

void insert_text(int count) {
    uint16_t code = cell_code(ps.cur_row, ps.cur_col);
    if ((code & ITEM_KIND_MASK) == ITEM_EXPR) {
        message_n(20172);
        return;
    }
    scr_window* w = win_create(nullptr, 0, 3, 80, 10, 0);
    if (!w) {
        status_show(msg_text(20100));
        return;
    }
    win_set_title(w, msg_text(20178));
    win_print(w, 0, 1, 1, msg_text(20179));
    std::string entry;
    bool on_text = (code & ITEM_KIND_MASK) == ITEM_TEXT;
    if (on_text) entry = rm.text_items[code & ITEM_INDEX_MASK]->text;
    int r = line_entry(w, 1, 10, 70, entry);
    win_delete(w);
    if (r < 0 && r != KEY_END && r != KEY_PAGEDOWN) return;
    int row = ps.cur_row, col = ps.cur_col;
    size_t from = 0;
    if (on_text) {
        col = run_first_col(row, col);
        ps.cur_col = col;
        bool alone = cell_queues[row + 1][col + 1].count <= 1;
        if (alone || entry.empty()) {
            delete_item_at(row, col);
            ps.changed = 1;
        } else {
            // The text shares its first cell with another item: it is typed over character by
            // character, so that the item under it stays as it is.
            if (!type_char(row, col, entry[0], 1)) return;
            ps.changed = 1;
            from = 1;
            ++col;
            for (int guard = 0; guard < CANVAS_COLS && col < CANVAS_COLS; ++guard) {
                if ((cell_code(row, col) & ITEM_KIND_MASK) != ITEM_TEXT) break;
                if (!delete_text_char(row, col)) break;
            }
        }
    }
    for (char c : entry.substr(from)) {
        if (!type_char(row, col, c, count)) break;
        ps.changed = 1;
        col += count > 1 ? std::min(count, 180) : 1;
        if (col >= CANVAS_COLS) break;
    }
    ps.insert_buffer = entry.substr(0, 80);
}

// "E": the statement (or, on an empty cell, the whole text) in the text editor.
void edit_statement() {
    std::vector<std::string> L = section_text();
    size_t from = 0, to = L.size();
    uint16_t code = cell_code(ps.cur_row, ps.cur_col);
    uint16_t kind = code & ITEM_KIND_MASK;
    if (kind == ITEM_TEXT || kind == ITEM_EXPR || kind == ITEM_SKIP) {
        item_pos* p = item_position(code);
        if (p) {
            from = size_t(p->stmt_line);
            // To the line where the next print or skip statement starts, at least one line.
            int next = int(L.size());
            auto consider = [&](const item_pos& q) {
                if (q.stmt_line > int(from) && q.stmt_line < next) next = q.stmt_line;
            };
            for (int i = 0; i < rm.text_slots; ++i) consider(rm.text_items[i]->pos);
            for (int i = 0; i < rm.expr_slots; ++i) consider(rm.expr_items[i]->pos);
            for (int i = 0; i < rm.skip_slots; ++i) consider(rm.skip_items[i]->pos);
            to = std::max(from + 1, size_t(next));
        }
    }
    int room = 500 - rm.line_count;
    if (room <= 20) {
        char text[200];
        std::snprintf(text, sizeof text, "%s '%d' %s", msg_text(20163), room, msg_text(20164));
        message(text);
    }
    std::string three = rs.work2.empty() ? std::string("/tmp/R2") : rs.work2;
    if (rs.work2.empty()) {
        const char* t = std::getenv("TEMP");
        std::string dir = t && *t ? t : "/tmp";
        if (dir.back() != '/') dir += '/';
        three = dir + "R2XXXXXX";
        std::vector<char> buf(three.begin(), three.end());
        buf.push_back(0);
        int fd = mkstemp(buf.data());
        if (fd < 0) {
            message_n(20160);
            return;
        }
        close(fd);
        unlink(buf.data());
        three = buf.data();
    }
    three += "3";
    {
        std::ofstream out(three, std::ios::binary | std::ios::trunc);
        for (size_t i = from; i < to && i < L.size(); ++i) out << L[i] << "\n";
        if (!out) {
            message_n(20160);
            return;
        }
    }
    // The editor runs to its end before its text is read back.
    const char* args[] = {rs.editor.c_str(), three.c_str(), nullptr};
    if (run_command_wait(args) < 0) status_flush();
    scr_resume(1);
    std::ifstream in(three, std::ios::binary);
    if (!in) {
        message_n(20160);
        return;
    }
    std::vector<std::string> edited;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        edited.push_back(l);
    }
    in.close();
    int limit = int(to - from) + room;
    if (int(edited.size()) > limit) {
        // The edit does not fit: the old text stays, and the edited file is left for the user.
        char text[600];
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(20165), three.c_str());
        message(text);
        return;
    }
    std::vector<std::string> now(L.begin(), L.begin() + long(from));
    now.insert(now.end(), edited.begin(), edited.end());
    now.insert(now.end(), L.begin() + long(std::min(to, L.size())), L.end());
    unlink(three.c_str());
    if (!set_section_text(now)) {
        message_n(20166);
        return;
    }
    relayout();
    ps.changed = 1;
}

// "w": the heading of the section the item lies in.
void within_section() {
    uint16_t code = cell_code(ps.cur_row, ps.cur_col);
    item_pos* p = item_position(code);
    if (!p) {
        message_n(20172);
        return;
    }
    std::vector<std::string> L = section_text();
    std::string heading = rm.cur_group ? rm.cur_group->name : "";
    for (section_node* s = rm.sections; s; s = s->next) {
        int index = s->line - (rm.cur_group ? rm.cur_group->line : 1);
        if (index >= 0 && index <= p->stmt_line) heading = s->name;
    }
    char text[700];
    std::snprintf(text, sizeof text, "%s '%.59s'", msg_text(20078), heading.c_str());
    message(text);
}

// ---- the command loop ---------------------------------------------------------------------------

int read_key() {
    win_caret_move(ps.win, ps.cur_row - ps.top_row, ps.cur_col - ps.left_col);
    return win_get_key(ps.win, 0);
}


// N / P: the next or previous visible cell holding a text or an expression other than the item
// under the cursor, cell by cell, wrapping from the last visible row to the first.
void next_item(int step) {
    uint16_t here = cell_code(ps.cur_row, ps.cur_col);
    int width = std::min(ps.view_width, CANVAS_COLS - ps.left_col);
    int cells = VIEW_ROWS * width;
    int at = (ps.cur_row - ps.top_row) * width + (ps.cur_col - ps.left_col);
    for (int i = 1; i < cells; ++i) {
        int k = ((at + step * i) % cells + cells) % cells;
        int r = ps.top_row + k / width, c = ps.left_col + k % width;
        if (ps.transfer && r != ps.cur_row) return;
        uint16_t code = cell_code(r, c), kind = code & ITEM_KIND_MASK;
        if ((kind == ITEM_TEXT || kind == ITEM_EXPR) && code != here && c >= rm.rpt_margin) {
            ps.cur_row = r;
            ps.cur_col = c;
            return;
        }
    }
}

// S: the loaded text, 22 lines a page.
void list_text() {
    std::vector<std::string> L = section_text();
    for (size_t first = 0; first < L.size(); first += VIEW_ROWS) {
        win_clear(ps.win);
        for (size_t i = 0; i < size_t(VIEW_ROWS) && first + i < L.size(); ++i) {
            std::string t = L[first + i];
            for (char& c : t)
                if (c == '\t') c = ' ';
            win_printf(ps.win, 0, int(i), 0, "%.*s", ps.view_width, t.c_str());
        }
        win_print(ps.win, 0, STATUS_ROW, 0, msg_text(20079));
        std::string answer;
        int r = line_entry(ps.win, STATUS_ROW, int(std::strlen(msg_text(20079))) + 1, 1, answer);
        if ((r < 0 && r != KEY_END && r != KEY_PAGEDOWN) || (!answer.empty() && std::toupper((unsigned char)answer[0]) == 'Q'))
            break;
    }
    win_clear(ps.win);
}

}  // namespace

int help_key_cmd() {
    if (browsing) return -1;
    install_root_once();
    std::string path = std::string(tvx_root()) + "bin/tvxrptdesign.hlp";
    std::ifstream in(path);
    if (!in) {
        char text[600];
        std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(20076), path.c_str(), msg_text(20077));
        message(text);
        return 0;
    }
    // 22 lines a page at rows 1 to 22, an acknowledgement after each full page and at the end.
    scr_window* w = win_create(nullptr, 0, 24, 80, 0, 0);
    if (!w) {
        status_show(msg_text(20100));
        return 0;
    }
    win_clear(w);
    int shown = 0;
    bool stopped = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 79) line.resize(79);
        if (shown == VIEW_ROWS) {
            if (msg_box(msg_text(20185), msg_text(26)) < 0) {
                stopped = true;
                break;
            }
            win_clear_area_i(w, 1, 0, VIEW_ROWS, 80, 0);
            shown = 0;
        }
        win_put(w, 0, 1 + shown++, 0, line.c_str(), int(line.size()));
    }
    if (!stopped) msg_box(msg_text(20185), msg_text(26));
    win_delete(w);
    return 0;
}

namespace {

int command(int key);

// A click on a canvas row puts the cursor there (not left of the margin, not below the last
// view row; during a transfer only on the cursor's own row); a double click then acts as "e"
// on an expression and "a" on a text.
int mouse_command(int key) {
    bool twice = key == KEY_TEXT_DBLCLICK || key == KEY_AREA_DBLCLICK;
    if (mouse_row < 0 || mouse_row >= VIEW_ROWS || mouse_col < 0 || mouse_col >= ps.view_width) return 0;
    int row = ps.top_row + mouse_row;
    int col = std::max<int>(ps.left_col + mouse_col, rm.rpt_margin);
    if (row >= CANVAS_ROWS || col >= CANVAS_COLS) return 0;
    if (ps.transfer && row != ps.cur_row) {
        scr_beep();
        return 0;
    }
    ps.cur_row = row;
    ps.cur_col = col;
    if (!twice) return 0;
    uint16_t kind = cell_code(row, col) & ITEM_KIND_MASK;
    if (kind == ITEM_EXPR) return command('e');
    if (kind == ITEM_TEXT) return command('a');
    return 0;
}

// A count typed before a command key: the count, with the key after it in key; 0 (and a
// message) when that key takes no count.
int read_count(int& key) {
    int count = 1;
    if (key >= '1' && key <= '9') {
        count = key - '0';
        for (;;) {
            key = read_key();
            if (key >= '0' && key <= '9') count = count * 10 + key - '0';
            else break;
        }
        if (!(key == 'x' || key == 'X' || key == ' ' || key == 'o' || key == 'O' || key == 'r')) {
            message_n(20173);
            return 0;
        }
    }
    return count;
}

// A key that moves the cursor or the view: false when the key is not one of them.
bool move_command(int key) {
    switch (key) {
        case 'h': move_left(); break;
        case 'l': move_right(); break;
        case 'k': case 'K': if (ps.transfer) scr_beep(); else move_up(); break;
        case 'j': case 'J': if (ps.transfer) scr_beep(); else move_down(); break;
        case 'B':
            if (ps.cur_col == std::max<int>(ps.left_col, rm.rpt_margin)) move_left();
            else ps.cur_col = std::max<int>(ps.left_col, rm.rpt_margin);
            break;
        case 'F': {
            int last = std::min(CANVAS_COLS - 1, ps.left_col + ps.view_width - 1);
            if (ps.cur_col == last) move_right();
            else ps.cur_col = last;
            break;
        }
        case 'H': ps.cur_row = ps.top_row; break;
        case 'L': ps.cur_row = std::min(CANVAS_ROWS - 1, ps.top_row + VIEW_ROWS - 1); break;
        case 'D':
            if (ps.top_row > 153) ps.cur_row = CANVAS_ROWS - 1;
            else ps.cur_row = ps.top_row = std::min(154, ps.top_row + VIEW_ROWS);
            break;
        case 'U':
            if (ps.top_row == 0) ps.cur_row = 0;
            else {
                ps.top_row = std::max(0, ps.top_row - VIEW_ROWS);
                ps.cur_row = ps.top_row + VIEW_ROWS - 1;
            }
            break;
        default: return false;
    }
    return true;
}

// A key that changes the painting at the cursor, repeated count times where it takes a count:
// false when the key is not one of them.
bool edit_command(int key, int count, uint16_t here) {
    uint16_t kind = here & ITEM_KIND_MASK;
    bool item = kind == ITEM_TEXT || kind == ITEM_EXPR;
    switch (key) {
        case ' ':
            if (count > 1 || item) {
                if (shift_row(ps.cur_row, ps.cur_col, count)) ps.changed = 1;
            } else {
                move_right();
            }
            break;
        case 'x': case 'X':
            if (kind == ITEM_TEXT) {
                if (delete_text_char(ps.cur_row, ps.cur_col)) ps.changed = 1;
            } else if (shift_row(ps.cur_row, ps.cur_col + count, -count)) {
                ps.changed = 1;
            }
            break;
        case 'C': case 'c': case 'I': case 'i': case 'r': insert_text(count); break;
        case '.':
            for (char c : ps.insert_buffer) {
                if (!type_char(ps.cur_row, ps.cur_col, c, 1)) break;
                ps.changed = 1;
                move_right();
            }
            break;
        case 'A': case 'a':
            if (kind != ITEM_TEXT) {
                message_n(20172);
                break;
            } else {
                int bits = attr_entry(ps.win, STATUS_ROW, 12, rm.text_items[here & ITEM_INDEX_MASK]->attrs);
                if (bits >= 0 && bits != rm.text_items[here & ITEM_INDEX_MASK]->attrs) {
                    if (set_item_attrs(here, bits)) ps.changed = 1;
                }
            }
            break;
        case 'e':
            if (kind == ITEM_EXPR) modify_expression();
            else if (kind == 0 || kind == ITEM_SKIP) add_expression("");
            else message_n(20172);
            break;
        case 'f':
            if (kind == 0 || kind == ITEM_SKIP) field_browser();
            else message_n(20172);
            break;
        case 'd': {
            int k2 = read_key();
            if (k2 != 'd') message_n(20173);
            else if (!item) message_n(20172);
            else {
                ps.cur_col = run_first_col(ps.cur_row, ps.cur_col);
                if (delete_item_at(ps.cur_row, ps.cur_col)) ps.changed = 1;
            }
            break;
        }
        case 'T': case 't':
            if (ps.transfer) {
                uint16_t code = cell_code(ps.pend_row, ps.pend_col);
                ps.transfer = 0;
                if (move_item(code, ps.cur_col)) ps.changed = 1;
            } else if (item) {
                ps.transfer = 1;
                ps.pend_row = ps.cur_row;
                ps.pend_col = ps.cur_col = run_first_col(ps.cur_row, ps.cur_col);
                message_n(20057);
            } else {
                message_n(20172);
            }
            break;
        case 's':
            if (ps.swap) {
                ps.swap = 0;
                if (!item) message_n(20172);
                else if (swap_items(ps.pend_row, ps.pend_col, ps.cur_row, ps.cur_col)) ps.changed = 1;
            } else if (item) {
                ps.swap = 1;
                ps.pend_row = ps.cur_row;
                ps.pend_col = run_first_col(ps.cur_row, ps.cur_col);
                message_n(20058);
            } else {
                message_n(20172);
            }
            break;
        case 'O': case 'o':
            if (ps.cur_row >= CANVAS_ROWS - 1) scr_beep();
            else if (open_rows(ps.cur_row, count, key == 'O')) ps.changed = 1;
            break;
        case 'R':
            if (item) {
                win_print(ps.win, 0, STATUS_ROW, 67, msg_text(20054));
                std::string answer;
                line_entry(ps.win, STATUS_ROW, 76, 1, answer);
                if (answer.empty() || std::toupper((unsigned char)answer[0]) != 'Y') break;
            }
            if (remove_row(ps.cur_row)) ps.changed = 1;
            break;
        default: return false;
    }
    return true;
}

// One command key: 0 to go on, else the loop's result.
int command(int key) {
    if (key == KEY_MOUSE_POS || key == KEY_AREA_CLICK || key == KEY_TEXT_DBLCLICK || key == KEY_AREA_DBLCLICK)
        return mouse_command(key);
    int count = read_count(key);
    if (count == 0) return 0;
    if (ps.transfer && !std::strchr("FBhjnpklTt", key)) {
        message_n(20075);
        return 0;
    }
    if (ps.swap && key != 's') {
        message_n(20074);
        return 0;
    }
    uint16_t here = cell_code(ps.cur_row, ps.cur_col);
    if (move_command(key) || edit_command(key, count, here)) return 0;
    switch (key) {
        case 'Q': case 'q': win_clear(ps.win); break;
        case 'N': case 'n': next_item(1); break;
        case 'P': case 'p': next_item(-1); break;
        case 'S': list_text(); break;
        case 'W':
            // The other terminal width: the window is made again, the painting goes on.
            ps.view_width = ps.view_width == 80 ? 132 : 80;
            return 70;
        case 'V': case 'v': ps.help_line_on = !ps.help_line_on; break;
        case 'g': {
            cell_queue& q = cell_queues[ps.cur_row + 1][ps.cur_col + 1];
            if (q.count >= 2) {
                queue_rotate(q, 1);
                uint16_t top = queue_top(q);
                place_item(ps.cur_row + 1, ps.cur_col + 1, top & ITEM_KIND_MASK, top & ITEM_INDEX_MASK);
            }
            break;
        }
        case 'E': edit_statement(); break;
        case 'w': within_section(); break;
        case 'M': case 'm':
            rm.flat_branches = key == 'M';
            if (!ps.changed) message_n(20181);
            return 66;
        case 'Z':
            if (read_key() == 'Z') return 1;
            message_n(20173);
            break;
        default: message_n(20173); break;
    }
    return 0;
}

int paint_command() {
    for (;;) {
        fit_view();
        redraw();
        if (ps.mode == PAINT_DISPLAY) message_n(20180);
        int key = read_key();
        if (ps.mode == PAINT_DISPLAY) {
            if (key == KEY_ENTER || key == KEY_HOME || key == KEY_MOUSE_POS || key == KEY_UP || key == KEY_DOWN ||
                key == KEY_LEFT || key == KEY_RIGHT || key == KEY_EXITALL || key == KEY_INTERRUPTED)
                return -10;
            continue;
        }
        switch (key) {
            case KEY_UP: if (!ps.transfer) move_up(); else scr_beep(); continue;
            case KEY_DOWN: if (!ps.transfer) move_down(); else scr_beep(); continue;
            case KEY_LEFT: move_left(); continue;
            case KEY_RIGHT: move_right(); continue;
            case KEY_ENTER:
                if (ps.cur_row < CANVAS_ROWS - 1) ++ps.cur_row;
                ps.cur_col = std::max<int>(ps.left_col, rm.rpt_margin);
                continue;
        }
        if ((key == KEY_HOME || key == KEY_PAGEUP) && ps.swap) {
            ps.swap = ps.transfer = 0;
            continue;
        }
        bool mouse = key == KEY_MOUSE_POS || key == KEY_AREA_CLICK || key == KEY_TEXT_DBLCLICK || key == KEY_AREA_DBLCLICK;
        if (key < 0 && !mouse) return key;
        int r = command(key);
        if (r) return r;
    }
}

int paint_session() {
    ps.transfer = ps.swap = 0;
    ps.cur_row = 0;
    ps.cur_col = rm.rpt_margin;
    ps.top_row = 0;
    ps.help_line_on = 1;
    ps.left_col = view_left_for_margin(rm.rpt_margin, ps.view_width);
    for (;;) {
        int r = paint_command();
        if (r == 70) {
            win_delete(ps.win);
            ps.win = win_create(nullptr, 0, 23, ps.view_width, 0, 0);
            if (!ps.win) return 0;
            win_set_title(ps.win, msg_text(20185));
            ps.left_col = view_left_for_margin(rm.rpt_margin, ps.view_width);
            continue;
        }
        // The end of every screen (or of the session) drops the painting.
        if (r == -10 || r == KEY_EXITALL || r == KEY_INTERRUPTED) return 0;
        if (r == 66 || r == 65) {
            if (!ps.changed) return 65;
            int a = ask_confirm(msg_text(20059), 1);
            if (a == 1) return 66;
            if (a == 0) return 65;
            continue;
        }
        if (!ps.changed) return 0;
        if (r == 1) return 1;
        int a = ask_confirm(msg_text(20059), 1);
        if (a == 1) return 1;
        if (a == 0) return 0;
    }
}

void to_backdrop() {
    for (int r = 0; r < CANVAS_ROWS; ++r)
        for (int c = 0; c < CANVAS_COLS; ++c) {
            uint16_t kind = cell_code(r, c) & ITEM_KIND_MASK;
            char ch = (kind == ITEM_EXPR || kind == ITEM_TEXT) ? cell_char(r, c) : c == rm.rpt_margin ? '>' : 0;
            if (ch && ch != ' ') backdrop[r][c] = ch;
        }
}

}  // namespace

void clear_backdrop() { std::memset(backdrop, 0, sizeof backdrop); }

int view_left_for_margin(int margin, int width) {
    if (width == 80) {
        int left = margin / 80 * 80;
        if (margin >= 100) return 100;
        if (left > 51) left = 52;
        return left;
    }
    return std::min(48, margin / 132 * 132);
}

int ask_confirm(const char* question, int yes_default) {
    int width = std::max<int>(int(std::strlen(question)) + 4, 24);
    scr_window* w = win_create(nullptr, 0, 5, width, 9, (SCR_NOMINAL_COLS - width) / 2);
    if (!w) return -1;
    win_set_title(w, "Confirm");
    win_print(w, 0, 1, 2, question);
    menu_item items[] = {
        {3, 2, 4, 20032, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 5, 20033, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 7, 20034, 0, 0, 0, nullptr, nullptr},
    };
    int r;
    for (;;) {
        r = btn_bar_select(w, items, 3, yes_default ? 0 : 1, 1, 0);
        if (r != KEY_MOUSE_POS && r != KEY_FOCUS_MOVED && r != KEY_UP && r != KEY_DOWN) break;
    }
    win_delete(w);
    return r == 0 ? 1 : r == 1 ? 0 : -1;
}

namespace {
// Frees what the section's painting allocated since its mark.
void drop_section(int mark) {
    forget_section_text();
    clear_canvas();
    str_pool_release(mark);
}
}  // namespace

int paint_section(int mode) {
    int index = rm.group_index, total = rm.group_total;
    bool keep_changed = false;
    for (;;) {
        int mark = pool_mark();
        ps.section_mark = mark;
        if (!load_section_text()) {
            drop_section(mark);
            return -1;
        }
        choose_insert_line = choose_line_dialog;
        if (!load_section_code(mode != PAINT_BACKDROP)) {
            drop_section(mark);
            remove_work_files();
            return 0;
        }
        ps.mode = mode;
        if (!keep_changed) ps.changed = 0;
        if (mode == PAINT_BACKDROP) {
            to_backdrop();
            drop_section(mark);
            remove_work_files();
            return 1;
        }
        if (ps.view_width != 132) ps.view_width = 80;
        ps.win = win_create(nullptr, 0, 23, ps.view_width, 0, 0);
        if (!ps.win) {
            status_show(msg_text(20100));
            drop_section(mark);
            remove_work_files();
            return 0;
        }
        win_set_title(ps.win, msg_text(20185));
        int r = paint_session();
        win_delete(ps.win);
        ps.win = nullptr;
        if (r <= 0 || r == 65) {
            drop_section(mark);
            remove_work_files();
        } else {
            // Saving reads the file again, which gives back the model's blocks and the section's.
            save_section();
        }
        if (r != 65 && r != 66) return 1;
        rm.group_index = index;
        rm.group_total = total;
        rm.cur_group = rm.sections;
        for (int i = 0; i < index && rm.cur_group; ++i) rm.cur_group = rm.cur_group->next;
        if (!rm.cur_group) return 1;
        keep_changed = false;
    }
}

}  // namespace rptpaint
