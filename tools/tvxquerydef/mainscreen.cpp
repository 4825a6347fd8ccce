// The main query screen: the header, the panel of selected fields (a column per object), the
// command bar and its commands, the Report and Extra menus and the Lst->Rpt conversion.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "foundation/install.h"
#include "foundation/process.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "tools/enq/writer.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

constexpr int W = SCR_NOMINAL_COLS;
constexpr int FIRST_LIST_ROW = 4;  // the list of an INSERT query's columns
constexpr int LIST_ROWS = 16;

// One column of the selected-fields panel: an object with its selected fields (for an INSERT
// query the target values qualified by it), or the "calculation" pseudo-object.
struct panel_column {
    std::string object;  // the reference name of the object (its alias when it has one)
    std::string name, alias;
    std::vector<std::string> items;  // as shown
    std::vector<std::string> names;  // the fields' names
    int width = 0;
    int col = 0;
    bool calculation = false;
    list_pane pane;
};
std::vector<panel_column> columns;
bool panel_aliases = false;  // some object of the panel has an alias: its header is a row higher
bool picker_fresh = false;   // the field picker has just rebuilt the picker tables

const char* kind_text(const query_def& q) {
    if (q.query_flags & QF_INSERT) return "INSERT";
    if (q.query_flags & QF_UPDATE) return "UPDATE";
    if (q.query_flags & QF_DELETE) return "DELETE";
    return "SELECT";
}

const char* format_text(const query_def& q) {
    if (q.rpt_format) return "RPT";
    if (q.list_flags & LF_LOTUS) return qd_msg(QD_SPREAD_SHEET);
    if (q.list_flags & LF_EXTERNAL) return qd_msg(QD_EXTERNAL);
    if (q.excel_format) return qd_msg(QD_EXCEL);
    return "LST";
}

void draw_format() {
    win_print(qd.main_window, 0x10, 1, 14, qd_msg(QD_FORMAT));
    win_put(qd.main_window, 0, 1, 22, format_text(qd.q), 12);
}

bool all_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A field of the panel: "<expr n>" for a calculation named by digits only, else the name with
// the element number (UPDATE) or count of an array.
std::string panel_field_text(const picker_field& f) {
    if (all_digits(f.name)) return "<expr " + f.name + ">";
    std::string t = f.name;
    if (f.count > 1) t += "[" + std::to_string((qd.q.query_flags & QF_UPDATE) ? f.subscript : f.count) + "]";
    return t;
}

// An INSERT query: one column per object with the target values qualified by it.
void build_insert_columns() {
    const query_def& q = qd.q;
    int objects = list_count(q.objects);
    for (const from_obj* o = q.objects; o; o = o->next) {
        panel_column c;
        c.object = c.name = o->name;
        for (const sel_field* f = q.insert_values; f; f = f->next) {
            if (!(f->flags & SF_SELECTED)) continue;
            bool mine = f->alias == o->name || f->object == o->name ||
                        (f->alias.empty() && f->object.empty() && objects == 1);
            if (!mine) continue;
            std::string t = f->name;
            if (f->occurs > 1) t += "[" + std::to_string(f->occurrence) + "]";
            c.items.push_back(t);
            c.names.push_back(f->name);
        }
        if (c.items.empty()) continue;
        c.width = int(c.object.size());
        for (auto& t : c.items) c.width = std::max(c.width, int(t.size()));
        c.width = std::min(c.width + 1, W - 4);
        columns.push_back(std::move(c));
    }
}

// The panel's items from the picker tables: each object with at least one selected field, with
// only those fields, then the "calculation" pseudo-object with all its fields.
void build_selected_items() {
    columns.clear();
    panel_aliases = false;
    if (qd.q.query_flags & QF_INSERT) {
        build_insert_columns();
        return;
    }
    for (const picker_object& p : picker_objects()) {
        panel_column c;
        c.name = p.name;
        c.alias = p.alias;
        c.object = p.alias.empty() ? p.name : p.alias;
        c.calculation = p.calculation;
        c.width = p.calculation ? 11 : std::max(int(p.name.size()), p.alias.empty() ? 0 : int(p.alias.size()) + 2);
        for (const picker_field& f : p.fields) {
            if (!p.calculation && !f.selected) continue;
            c.items.push_back(panel_field_text(f));
            c.names.push_back(f.name);
            c.width = std::max(c.width, int(c.items.back().size()));
        }
        if (c.items.empty()) continue;
        c.width = std::min(c.width, W - 5);
        if (!c.alias.empty()) panel_aliases = true;
        columns.push_back(std::move(c));
    }
}

panel_column* painting = nullptr;
bool painting_current = false;

void paint_item(scr_window* w, int row, int col, int index, int current, int width) {
    if (index < 0) {
        win_put(w, 0, row, col, "", width);
        return;
    }
    bool hl = painting_current && index == current;
    win_put(w, hl ? 0x20 : 0, row, col, painting->items[size_t(index)].c_str(), width);
}

void paint_column(size_t i, bool full) {
    panel_column& c = columns[i];
    painting = &c;
    painting_current = int(i) == qd.cur_column;
    list_paint(qd.main_window, c.pane, int(c.items.size()), full, paint_item, c.width);
}

// The frame of a column (rows 3 to 21, its width plus four) with its header box: the object's
// name and, under it, its alias.
void draw_panel_object(const panel_column& c) {
    scr_window* w = qd.main_window;
    int left = c.col - 2;
    win_box_i(w, 0, 3, left, 19, c.width + 4);
    win_box_i(w, 0, 3, left, panel_aliases ? 4 : 3, c.width + 4);
    win_put(w, 0x10, 4, c.col, c.name.c_str(), c.width);
    if (!c.alias.empty()) win_put(w, 0x10, 5, c.col, ("(" + c.alias + ")").c_str(), c.width);
}

void draw_panel() {
    scr_window* w = qd.main_window;
    bool insert = (qd.q.query_flags & QF_INSERT) != 0;
    int col = insert ? 0 : 3;
    qd.visible_columns = 0;
    for (size_t i = size_t(qd.first_column); i < columns.size(); ++i) {
        panel_column& c = columns[i];
        if (insert ? col + c.width > W : col + c.width + 1 > W) break;
        c.col = col;
        c.pane.col = col;
        if (insert) {
            c.pane.row = FIRST_LIST_ROW;
            c.pane.rows = LIST_ROWS;
            win_put(w, 0x10, FIRST_LIST_ROW - 1, col, c.object.c_str(), c.width);
        } else {
            c.pane.row = panel_aliases ? 7 : 6;
            c.pane.rows = (panel_aliases ? 14 : 15) - (c.calculation ? 1 : 0);
            draw_panel_object(c);
        }
        c.pane.last_top = -1;
        paint_column(i, true);
        ++qd.visible_columns;
        col += c.width + 3;
    }
    if (qd.first_column > 0) win_print(w, 0, 2, 69, " <-- ");
    if (qd.first_column + qd.visible_columns < int(columns.size())) win_print(w, 0, 2, 75, " --> ");
}

// The cursor stays on its screen row when the column changes.
void carry_row(int from, int to) {
    list_pane& a = columns[size_t(from)].pane;
    list_pane& b = columns[size_t(to)].pane;
    int last = int(columns[size_t(to)].items.size()) - 1;
    b.current = std::min(b.top + a.current - a.top, last);
    if (b.current < b.top) b.current = b.top;
}

void move_left() {
    if (qd.cur_column == 0) {
        status_printf("%s", qd_msg(QD_AT_FIRST));
        return;
    }
    int old = qd.cur_column--;
    carry_row(old, qd.cur_column);
    if (old != qd.first_column) {
        paint_column(size_t(old), true);
        paint_column(size_t(qd.cur_column), true);
        return;
    }
    int width = 0, first = qd.cur_column;
    for (int i = qd.cur_column; i >= 0; --i) {
        if (width + columns[size_t(i)].width + 3 > W + 3) break;
        width += columns[size_t(i)].width + 3;
        first = i;
    }
    qd.first_column = first;
    qd.redraw = std::max(qd.redraw, 1);
}

void move_right() {
    if (qd.cur_column + 1 >= int(columns.size())) {
        status_printf("%s", qd_msg(QD_AT_LAST));
        return;
    }
    int old = qd.cur_column++;
    carry_row(old, qd.cur_column);
    if (old != qd.first_column + qd.visible_columns - 1) {
        paint_column(size_t(old), true);
        paint_column(size_t(qd.cur_column), true);
        return;
    }
    qd.first_column = qd.cur_column;
    qd.redraw = std::max(qd.redraw, 1);
}

time_t mtime_of(const std::string& path, bool* ok) {
    struct stat st;
    *ok = ::stat(path.c_str(), &st) == 0;
    return *ok ? st.st_mtime : 0;
}

// Edit: the definition as text in the editor; a changed file is read again. 0 stay, 1 leave.
int edit_command() {
    if (qd.q.modified) qd_write();
    bool ok;
    time_t before = mtime_of(qd.current_file, &ok);
    if (!ok) {
        msg_printf_flush("%s", qd_msg(QD_STAT_ERROR));
        qd_exit(-6);
    }
    qd_run_editor(qd.current_file);
    scr_clear();
    time_t after = mtime_of(qd.current_file, &ok);
    if (!ok) {
        msg_printf_flush("%s", qd_msg(QD_STAT_ERROR));
        qd_exit(-6);
    }
    if (after == before) {
        qd.redraw = std::max(qd.redraw, 1);
        return 0;
    }
    int r = qd_reload(false);
    if (r == 0) return 1;
    if (qd.q.error_flag) {
        msg_printf_flush("%s", qd_msg(QD_ERRORS_FOUND));
        return 1;
    }
    qd.redraw = 4;
    return 0;
}

void reload_or_exit() {
    qd_reload(false);
    if (qd.q.error_flag) {
        msg_printf_flush("%s", qd_msg(QD_ERRORS_FOUND));
        qd_exit(-6);
    }
}

void report_painter() {
    qd_write();
    std::string painter = std::string(tvx_root()) + "bin/tvxrptdesign";
    const char* args[] = {painter.c_str(), qd.current_file.c_str(), nullptr};
    run_command_wait(args);
    scr_clear();
    reload_or_exit();
    qd.redraw = 4;
}

// The selected-field entry under the cursor, or null.
sel_field* current_field() {
    if (columns.empty()) return nullptr;
    panel_column& c = columns[size_t(qd.cur_column)];
    if (c.pane.current < 0 || c.pane.current >= int(c.items.size())) return nullptr;
    const std::string& name = c.names[size_t(c.pane.current)];
    for (sel_field* f = qd.q.fields; f; f = f->next) {
        if (!(f->flags & SF_SELECTED) || f->name.compare(0, 30, name, 0, 30) != 0) continue;
        if (c.calculation && !f->is_calc() && !f->is_input()) continue;
        if (!f->object.empty() && f->object != c.object) continue;
        if (!f->alias.empty() && f->alias != c.object) continue;
        return f;
    }
    return nullptr;
}

void modify_field() {
    if (qd.q.excel_format) {
        status_printf("%s", qd_msg(QD_NOT_IN_EXCEL));
        return;
    }
    sel_field* f = current_field();
    if (!f) {
        status_printf("%s", qd_msg(QD_PUT_CURSOR));
        return;
    }
    field_modify_screen(f);
    qd.redraw = std::max(qd.redraw, 2);
}

enum command { C_FIELDS, C_MODIFY, C_WHERE, C_GROUP, C_HAVING, C_ORDER, C_COMMENT, C_EDIT, C_REPORT, C_EXTRA };

}  // namespace

void qd_draw_header() {
    scr_window* w = qd.main_window;
    win_clear_area_i(w, 1, 0, 23, W, 1);
    win_print(w, 0x10, 1, 0, qd_msg(QD_TYPE));
    win_put(w, 0, 1, 6, kind_text(qd.q), 7);
    int n = int(qd.display_name.size());
    int at = std::max(W - n, 40);
    win_print(w, 0x10, 1, at - 9, qd_msg(QD_ENQUIRY));
    win_print(w, 0, 1, at, qd.display_name.c_str());
}

int qd_convert_to_rpt() {
    // One new file with the comment copy of the list query and the generated report query,
    // renamed over the old one: a generator that fails leaves the definition as it was.
    std::string text = enq_write_text(qd.q, true);
    std::string generated;
    if (!qd.gen_report || !qd.gen_report(qd.q, generated)) {
        msg_printf("%s", qd_msg(QD_CANT_CONVERT));
        return -1;
    }
    std::string why;
    if (enq_write_file(qd.current_file, text + generated, &why) != 0) {
        msg_printf_flush("%s '%s'", qd_msg(QD_CANT_OVERWRITE), qd.current_file.c_str());
        return -1;
    }
    return 0;
}

namespace {

// Lst->Rpt from the Report menu: 2 converted, 0 not.
int convert_command() {
    query_def& q = qd.q;
    if ((q.list_flags & (LF_LABEL_LINES | LF_EXTERNAL | LF_LOTUS)) || q.excel_format) {
        msg_printf("%s", qd_msg(QD_CANT_CONVERT));
        return 0;
    }
    if (qd_yes_no(qd_msg(QD_CONVERT_QUESTION), false) != 1) return 0;
    status_printf("%s", qd_msg(QD_CONVERTING));
    qd_reload(true);
    if (q.error_flag) {
        msg_printf_flush("%s", qd_msg(QD_ERRORS_FOUND));
        qd_exit(-6);
    }
    int r = qd_convert_to_rpt();
    status_pending = 1;
    status_flush();
    qd.redraw = std::max(qd.redraw, 1);
    reload_or_exit();
    if (r != 0) return 0;
    win_put(qd.main_window, 0, 1, 22, "RPT", 12);
    return 2;
}

}  // namespace

int report_menu(scr_window* parent) {
    (void)parent;
    scr_window* w = qd_window(10, 19, 12, 61, qd_msg(QD_REPORT_MENU));
    if (!w) return 0;
    int result = 0;
    for (;;) {
        win_clear(w);
        query_def& q = qd.q;
        menu_item items[] = {
            {1, 2, 15024, 15025, 0, 0, 0, nullptr, nullptr}, {2, 2, 15026, 15027, 0, 0, 0, nullptr, nullptr},
            {3, 2, 15028, 15029, 0, 0, 0, nullptr, nullptr}, {4, 2, 15030, 15031, 0, 0, 0, nullptr, nullptr},
            {5, 2, 15032, 15033, 0, 0, 0, nullptr, nullptr}, {6, 2, 15034, 15035, 0, 0, 0, nullptr, nullptr},
            {7, 2, 15038, 15039, 0, 0, 0, nullptr, nullptr}, {8, 2, 15036, 15037, 0, 0, 0, nullptr, nullptr},
        };
        int count = (q.list_flags & (LF_EXTERNAL | LF_LOTUS)) ? 7 : 8;
        int r = menu_select(w, items, count, std::min(qd.report_item, count - 1), 1, 0);
        if (r < 0) break;
        qd.report_item = r;
        switch (r) {
            case 0: display_order_screen(0x08); break;
            case 1: title_lines_window(); break;
            case 2: display_order_screen(0x04); break;
            case 3: display_order_screen(0x10); break;
            case 7:
                if (convert_command() == 2) {
                    result = 2;
                    win_delete(w);
                    return result;
                }
                break;
            case 4: report_width_window(); break;
            case 5: label_format_window(); break;
            case 6: output_format_window(); break;
            default: break;
        }
        if (r != 7 && r < 4) q.modified = true;
    }
    win_delete(w);
    return result;
}

void extra_menu() {
    scr_window* w = qd_window(4, 15, 18, 65, qd_msg(QD_EXTRA_MENU));
    if (!w) return;
    for (;;) {
        menu_item items[] = {{1, 2, 15020, 15021, 0, 0, 0, nullptr, nullptr},
                             {2, 2, 15022, 15023, 0, 0, 0, nullptr, nullptr}};
        int r = menu_select(w, items, 2, qd.extra_item, 1, 0);
        if (r < 0) break;
        qd.extra_item = r;
        if (r == 1) distinct_window();
        else optional_joins_window();
    }
    win_delete(w);
}

namespace {

// Draws what the last command left to redraw (qd.redraw: 1 the panel, 2 its tables too, 4 all
// of it); false when the query has no column left, after writing it.
bool redraw_screen(scr_window* w) {
    if (qd.redraw >= 1) {
        win_clear_area_i(w, 2, 0, 19, W, 1);
        if (qd.redraw >= 2) {
            status_printf("%s", qd_msg(QD_LOADING));
            // The picker tables follow the select list, which the commands may have changed;
            // the field picker leaves them up to date itself.
            if (qd.redraw == 4 || !picker_fresh) build_object_fields();
            picker_fresh = false;
            build_selected_items();
            status_clear();
            if (columns.empty()) {
                qd_write();
                return false;
            }
        }
        if (qd.redraw == 4) {
            draw_format();
            qd.cur_column = qd.first_column = 0;
            for (auto& c : columns) c.pane = list_pane{};
        }
        if (qd.cur_column >= int(columns.size())) qd.cur_column = 0;
        draw_panel();
    }
    return true;
}

// The commands of the bar for the kind of query (its flags).
std::vector<std::pair<int, command>> command_bar(uint16_t kind) {
    std::vector<std::pair<int, command>> bar;
    if (kind & QF_UPDATE) {
        bar = {{17, C_FIELDS}, {15004, C_WHERE}, {15000, C_MODIFY}, {15012, C_COMMENT}, {15014, C_EDIT}};
    } else if (kind & QF_DELETE) {
        bar = {{17, C_FIELDS}, {15004, C_WHERE}, {15012, C_COMMENT}, {15014, C_EDIT}};
    } else {
        bar = {{17, C_FIELDS},    {15002, C_MODIFY},  {15004, C_WHERE}, {15006, C_GROUP},  {15008, C_HAVING},
               {15010, C_ORDER},  {15012, C_COMMENT}, {15014, C_EDIT},  {15016, C_REPORT}, {15018, C_EXTRA}};
    }
    return bar;
}

// One command of the bar: true when it ends the screen.
bool run_command(scr_window* w, command cmd) {
    switch (cmd) {
        case C_FIELDS:
            if (pick_object_fields(nullptr, nullptr)) qd.redraw = std::max(qd.redraw, 2);
            picker_fresh = true;
            break;
        case C_MODIFY: modify_field(); break;
        case C_WHERE: conditions_window(true); break;
        case C_HAVING: conditions_window(false); break;
        case C_GROUP:
            display_order_screen(0x01);
            qd.q.modified = true;
            break;
        case C_ORDER:
            display_order_screen(0x02);
            qd.q.modified = true;
            break;
        case C_COMMENT: comments_window(); break;
        case C_EDIT:
            if (edit_command()) return true;
            break;
        case C_REPORT:
            if (qd.q.rpt_format) report_painter();
            else qd.redraw = report_menu(w);
            break;
        case C_EXTRA: extra_menu(); break;
    }
    return false;
}

// A click or double click on the panel: the arrows of its header page the columns; a double
// click on a column's header opens the field picker on its object; in a column the item under
// the pointer becomes the current one, and a double click changes it.
void panel_click(int r) {
    if (r == KEY_MOUSE_POS && mouse_row == 2) {
        if (mouse_col >= 75 && mouse_col <= 79 && qd.first_column + qd.visible_columns < int(columns.size())) {
            int old = qd.cur_column;
            qd.first_column += qd.visible_columns;
            qd.cur_column = qd.first_column;
            carry_row(old, qd.cur_column);
            qd.redraw = std::max(qd.redraw, 1);
        } else if (mouse_col >= 69 && mouse_col <= 72 && qd.first_column > 0) {
            qd.cur_column = qd.first_column;
            move_left();
        }
        return;
    }
    if (r == KEY_TEXT_DBLCLICK && !(qd.q.query_flags & QF_INSERT)) {
        // A double click on a column's header opens the field picker on its object.
        bool opened = false;
        for (int i = qd.first_column; i < qd.first_column + qd.visible_columns; ++i) {
            panel_column& c = columns[size_t(i)];
            if (c.calculation || mouse_row < 3 || mouse_row >= c.pane.row || mouse_col < c.col - 2 ||
                mouse_col > c.col + c.width + 1)
                continue;
            opened = true;
            qd.q.modified = true;
            int changed = pick_object_fields(c.name.c_str(), c.alias.c_str());
            picker_fresh = true;
            if (changed) {
                qd.cur_column = qd.first_column = 0;
                qd.redraw = std::max(qd.redraw, 2);
            } else {
                qd.redraw = std::max(qd.redraw, 1);
            }
            break;
        }
        if (opened) return;
    }
    for (int i = qd.first_column; i < qd.first_column + qd.visible_columns; ++i) {
        panel_column& c = columns[size_t(i)];
        if (list_hit_test(c.pane, int(c.items.size()), c.width)) {
            int old = qd.cur_column;
            qd.cur_column = i;
            paint_column(size_t(old), true);
            paint_column(size_t(i), true);
            if (r == KEY_TEXT_DBLCLICK) modify_field();
            break;
        }
    }
}

}  // namespace

int qd_main_screen() {
    scr_window* w = qd.main_window;
    qd.redraw = 4;
    qd_draw_header();
    for (;;) {
        if (!redraw_screen(w)) return 0;
        uint16_t kind = qd.q.query_flags;
        std::vector<std::pair<int, command>> bar = command_bar(kind);
        static const int help_of[] = {15001, 15003, 15005, 15007, 15009, 15011, 15013, 15015, 15017, 15019};
        std::vector<menu_item> items;
        for (auto& [label, cmd] : bar)
            items.push_back({int16_t(items.empty() ? 22 : -1), int16_t(items.empty() ? 0 : -1), uint32_t(label),
                             uint32_t(help_of[cmd]), 0, 0, 0, nullptr, nullptr});
        int r = pane_select(w, items.data(), int(items.size()), 0, 1, 0);
        qd.redraw = 0;
        panel_column* col = columns.empty() ? nullptr : &columns[size_t(qd.cur_column)];
        int count = col ? int(col->items.size()) : 0;
        if (r >= 0) {
            command cmd = bar[size_t(r)].second;
            if ((kind & QF_INSERT) && (cmd == C_ORDER || cmd == C_REPORT)) {
                status_printf("%s", qd_msg(QD_INVALID_FOR_INSERT));
                continue;
            }
            if (run_command(w, cmd)) return 0;
            if (qd.redraw == 4) qd_draw_header();
            continue;
        }
        switch (r) {
            case KEY_UP: case KEY_DOWN: case KEY_PAGEUP: case KEY_PAGEDOWN:
                if (col && list_key_move(col->pane, r, count) > 0) paint_column(size_t(qd.cur_column), false);
                break;
            case KEY_LEFT: move_left(); break;
            case KEY_RIGHT: move_right(); break;
            case KEY_END: modify_field(); break;
            case KEY_MOUSE_POS:
            case KEY_TEXT_DBLCLICK:
                panel_click(r);
                break;
            case KEY_HOME:
                if (qd.q.modified) {
                    int a = qd_yes_no(qd_msg(QD_SAVE_CHANGES), true);
                    // Cancel stays on the screen, unless the application is closing.
                    if (a < 0 && !app_loop().quitting()) break;
                    if (a == 1) qd_write();
                    qd.q.modified = false;
                }
                return 0;
            default: break;
        }
    }
}
