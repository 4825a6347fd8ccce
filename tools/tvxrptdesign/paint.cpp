// The paint editor. Every command that changes an item goes through the statement updates,
// which rewrite the text and lay the section out again; the window is then drawn from the
// canvas.
#include "tools/tvxrptdesign/paint.h"
#include "tools/tvxrptdesign/paint_parts.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/picture.h"
#include "foundation/process.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "tools/paintcommon/painter_program.h"
#include "tools/tvxrptdesign/driver.h"
#include "tools/tvxrptdesign/pool.h"
#include "tools/tvxrptdesign/reader.h"
#include "tools/tvxrptdesign/statements.h"

namespace rptpaint {

paint_state ps;
char backdrop[176][181];
bool browsing = false;

void message(const char* text) { rpt_out.message(text); }
void message_n(int number) { message(msg_text(number)); }

namespace {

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

}  // namespace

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

int line_entry(scr_window* w, int row, int col, int width, std::string& text, int* moved_by) {
    char buf[256] = {};
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    int r = win_input(w, 0, row, col, buf, width);
    if (moved_by) *moved_by = r == KEY_END || r == KEY_PAGEDOWN ? MOVE_BY_END : r > 0 ? gui_end_key(nullptr) : 0;
    if (r < 0 && r != KEY_END && r != KEY_PAGEDOWN) return r;
    text = buf;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return int(text.size());
}

namespace {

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

}  // namespace

int attr_entry(scr_window* w, int row, int col, int current, int* moved_by) {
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

namespace {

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
    // Changing an expression, Page Up accepts the dialog (true then).
    auto page_up_accepts = [&](int r) {
        if (!modify || r != KEY_PAGEUP) return false;
        accept_all();
        return true;
    };
    // Changing an expression, an arrow key moves between the fields.
    auto arrow = [&](int r) { return modify && (r == KEY_UP || r == KEY_DOWN || r == KEY_RIGHT || r == KEY_LEFT); };
    while (step < 3) {
        if (step == 0) {
            int r = line_entry(w, 3, 15, 62, e.text, &moved_by);
            if (clicked(r) || ignored(r)) continue;
            if (page_up_accepts(r)) break;
            bool move = arrow(r);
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
            if (page_up_accepts(r)) break;
            bool move = arrow(r);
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
            if (page_up_accepts(a)) break;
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

}  // namespace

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

int help_key_cmd() {
    if (browsing) return -1;
    // 22 lines a page at rows 1 to 22, an acknowledgement after each full page and at the end.
    std::string path;
    switch (page_help_file("tvxrptdesign.hlp", 1, VIEW_ROWS, msg_text(20185), &path)) {
        case HELP_SHOWN: break;
        case HELP_NO_FILE: {
            char text[600];
            std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(20076), path.c_str(), msg_text(20077));
            message(text);
            break;
        }
        case HELP_NO_WINDOW: status_show(msg_text(20100)); break;
    }
    return 0;
}

namespace {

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
