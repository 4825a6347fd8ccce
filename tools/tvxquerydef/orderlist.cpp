// Scrolling lists and the ordered field-list screen: the two panes of GROUP BY, ORDER BY,
// field order, unique record, page breaks and subtotal break fields.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxquerydef/querydef.h"

// Keeps a cursor and a scroll position over lists, paints them through a callback, and runs a
// two-pane screen that picks query fields into an ordered list. Key moves and hit tests only
// change the numbers in a list_pane; list_paint then compares them with what it last painted to
// choose the rows to redraw. The ordering screen works on copies in one order_screen, which its
// painters reach through the pointer os. The query's own field_ref list is replaced once, after
// the key loop ends.
field_ref* qd_break_list = nullptr;
std::string qd_break_name;

int list_line_up(list_pane& p) {
    if (p.current <= 0) {
        status_printf("%s", qd_msg(1));
        return 0;
    }
    --p.current;
    if (p.current < p.top) p.top = p.current;
    return 1;
}

// The pane does not hold its item count, so the caller passes it. Scrolling by one line is enough
// because the cursor moves by one: with 13 rows and top 0, going from item 12 to 13 makes top 1.
int list_line_down(list_pane& p, int count) {
    if (count <= 0 || p.current >= count - 1) {
        status_printf("%s", qd_msg(2));
        return 0;
    }
    ++p.current;
    if (p.current >= p.top + p.rows) ++p.top;
    return 1;
}

int list_page_up(list_pane& p) {
    if (p.current <= 0) {
        status_printf("%s", qd_msg(1));
        return 0;
    }
    // The cursor goes to the first row of the new page. With 13 rows and top 5, top would be -8,
    // so it is held at 0.
    p.top -= p.rows;
    if (p.top < 0) p.top = 0;
    p.current = p.top;
    return 1;
}

int list_page_down(list_pane& p, int count) {
    if (count <= 0 || p.current >= count - 1) {
        status_printf("%s", qd_msg(2));
        return 0;
    }
    // A further page starts at its first item; on the last page the cursor only drops to the last
    // item. With 30 items and 13 rows, top goes 0, 13, 26, and the next Page Down sets current to
    // 29.
    if (p.top + p.rows < count) {
        p.top += p.rows;
        p.current = p.top;
    } else {
        p.current = count - 1;
    }
    return 1;
}

int list_key_move(list_pane& p, int key, int count) {
    switch (key) {
    case KEY_UP: return list_line_up(p);
    case KEY_DOWN: return list_line_down(p, count);
    case KEY_PAGEUP: return list_page_up(p);
    case KEY_PAGEDOWN: return list_page_down(p, count);
    default: return -1;
    }
}

// Only a hit changes the pane, and then only current. Screen rows below the last item count as a
// miss.
int list_hit_test(list_pane& p, int count, int width) {
    int r = mouse_row - p.row, c = mouse_col;
    if (r < 0 || r >= p.rows || c < p.col || c > p.col + width) return 0;
    int index = p.top + r;
    if (index >= count) return 0;
    p.current = index;
    return 1;
}

// The painter gets index -1 for a row without an item and must blank it. Only top and the cursor
// are compared with the last painting, so a caller that changes the items themselves has to pass
// full.
void list_paint(scr_window* w, list_pane& p, int count, bool full, list_painter painter, int width) {
    if (count <= 0) {
        for (int i = 0; i < p.rows; ++i) painter(w, p.row + i, p.col, -1, p.current, width);
    } else if (full || p.top != p.last_top) {
        for (int i = 0; i < p.rows; ++i) {
            int index = p.top + i;
            painter(w, p.row + i, p.col, index < count ? index : -1, p.current, width);
        }
    } else {
        // Without scrolling, only the rows the cursor left and entered look different. The old
        // index may lie outside the window or past the end of a shortened list, hence the checks.
        for (int index : {p.previous, p.current})
            if (index >= p.top && index < p.top + p.rows && index < count)
                painter(w, p.row + index - p.top, p.col, index, p.current, width);
    }
    p.last_top = p.top;
    p.previous = p.current;
}

namespace {

const std::vector<std::string>* painted_texts = nullptr;  // the list list_paint_texts paints

void paint_text(scr_window* w, int row, int col, int index, int current, int width) {
    if (index < 0) {
        win_put(w, 0, row, col, "", width);
        return;
    }
    win_put(w, index == current ? 0x20 : 0, row, col, (*painted_texts)[size_t(index)].c_str(), width);
}

}  // namespace

void list_paint_texts(scr_window* w, list_pane& p, const std::vector<std::string>& texts, bool full, int width) {
    // A list_painter is a plain function pointer and carries no data, so the texts reach
    // paint_text through painted_texts. The former value is put back afterwards.
    const std::vector<std::string>* outer = std::exchange(painted_texts, &texts);
    list_paint(w, p, int(texts.size()), full, paint_text, width);
    painted_texts = outer;
}

namespace {

// Lives on the stack of display_order_screen. The vector chosen runs parallel to left. The right
// pane shows one row more than right has fields, and rp.current stays between 0 and right.size().
struct order_screen {
    int mode = 0;
    std::vector<sel_field*> left;
    std::vector<bool> chosen;
    std::vector<sel_field*> right;  // without the slot; the slot stands at right_pane.current
    list_pane lp, rp;
    bool right_current = true;
    scr_window* w = nullptr;
};
// Set only while display_order_screen runs; the helpers below use it without a null check.
order_screen* os = nullptr;

// The alias is shown only for GROUP BY and ORDER BY (modes 0x01 and 0x02): a field "total" with
// alias "c" reads "c.total" there and "total" elsewhere. An array element gets its number, such as
// "[2]".
std::string item_text(const sel_field* f) {
    std::string t;
    if (qd_digits_only(f->name)) t = "<expr " + f->name + ">";
    else if ((os->mode & 0x03) && !f->alias.empty()) t = f->alias + "." + f->name;
    else t = f->name;
    if (f->occurs > 1) t += "[" + std::to_string(f->occurrence) + "]";
    return t;
}

void paint_left(scr_window* w, int row, int col, int index, int current, int width) {
    if (index < 0) {
        // Starts one column further left so that the "*" mark is cleared as well.
        win_put(w, 0, row, col - 1, "", width + 1);
        return;
    }
    bool hl = index == current && !os->right_current;
    win_put(w, 0, row, col - 1, os->chosen[size_t(index)] ? "*" : " ", 1);
    win_put(w, hl ? 0x20 : 0, row, col, item_text(os->left[size_t(index)]).c_str(), width);
}

void paint_right(scr_window* w, int row, int col, int index, int current, int width) {
    if (index < 0) {
        win_put(w, 0, row, col, "", width + 2);
        return;
    }
    int slot = os->rp.current;
    if (index == slot) {
        win_put(w, os->right_current ? 0x20 : 0, row, col, qd_msg(QD_NEW_FIELD), width);
        win_put(w, 0, row, col + width, "", 2);
        return;
    }
    // Rows after the slot are one ahead of the vector. With fields A, B, C and the slot at 1, the
    // rows are A, slot, B, C, so row 2 takes right[1].
    sel_field* f = os->right[size_t(index < slot ? index : index - 1)];
    win_put(w, 0, row, col, item_text(f).c_str(), width);
    if (os->mode == 0x02) win_put(w, 0, row, col + width, (f->flags & SF_DESCENDING) ? "D" : "A", 2);
    (void)current;
}

// The right pane is painted in full each time because an insertion or a slot move shifts fields
// between rows without changing top. On the left a mark changes only on the cursor row, which a
// partial painting covers.
void paint_both(bool full) {
    list_paint(os->w, os->lp, int(os->left.size()), full, paint_left, 32);
    list_paint(os->w, os->rp, int(os->right.size()) + 1, true, paint_right, 32);
}

// Returns a reference to the list's head pointer, so assigning to it replaces the list in place. A
// mode outside the five cases gets the subtotal break list.
field_ref*& edited_list(int mode) {
    query_def& q = qd.q;
    switch (mode) {
        case 0x01: return q.group_by;
        case 0x02: return q.order_by;
        case 0x04: return q.field_order;
        case 0x08: return q.unique_record;
        case 0x10: return q.page_breaks;
    }
    return qd_break_list;
}

// Moves the slot of the right pane by `delta` places, carrying it past the chosen fields.
void move_slot(int to) {
    // The argument is the target place itself, not a distance. It is clamped here, so callers may
    // pass places beyond either end; count is valid and means after the last field.
    int count = int(os->right.size());
    if (to < 0) to = 0;
    if (to > count) to = count;
    os->rp.current = to;
    if (to < os->rp.top) os->rp.top = to;
    if (to >= os->rp.top + os->rp.rows) os->rp.top = to - os->rp.rows + 1;
}

// Ascending or descending for ORDER BY: 0 ascending, 1 descending, -1 escape.
int ask_direction(int row, int col) {
    scr_window* m = qd_window(4, 11, 2 + row, 4 + col);
    if (!m) return -1;
    menu_item items[] = {{1, 1, 15068, 15069, 0, 0, 0, nullptr, nullptr},
                         {2, 1, 15070, 15071, 0, 0, 0, nullptr, nullptr}};
    int r = menu_select(m, items, 2, 0, 1, 0);
    win_delete(m);
    // A window that cannot be made and a menu left without a choice both give -1, which cancels
    // the choice of the field.
    return r == 0 || r == 1 ? r : -1;
}

// Toggles the field under the left cursor: a chosen one leaves the right list, another is inserted
// at the slot.
void choose_left() {
    int i = os->lp.current;
    if (i < 0 || i >= int(os->left.size())) return;
    sel_field* f = os->left[size_t(i)];
    if (os->chosen[size_t(i)]) {
        os->chosen[size_t(i)] = false;
        for (size_t k = 0; k < os->right.size(); ++k) {
            if (os->right[k] != f) continue;
            os->right.erase(os->right.begin() + long(k));
            // Removing a field before the slot shifts the rest down, so the slot follows to keep
            // its neighbours. With A, B, C and the slot at 2, removing A puts the slot at 1, still
            // between B and C.
            if (int(k) < os->rp.current) move_slot(os->rp.current - 1);
            break;
        }
        return;
    }
    if (os->mode == 0x02) {
        // Asked before anything is marked, so an escape leaves the field unchosen and its flags
        // untouched.
        int d = ask_direction(os->lp.row + i - os->lp.top, os->lp.col + 20);
        if (d < 0) return;
        // The direction is kept in the query's own sel_field and changes at once. Ascending has to
        // clear the bit, which an earlier choice may have set.
        f->flags = uint16_t(d ? f->flags | SF_DESCENDING : f->flags & ~SF_DESCENDING);
    }
    os->chosen[size_t(i)] = true;
    os->right.insert(os->right.begin() + os->rp.current, f);
    // The slot steps past the new field, so fields chosen in turn keep that order: A, then B, then
    // C gives A, B, C.
    move_slot(os->rp.current + 1);
}

}  // namespace

void display_order_screen(int mode) {
    query_def& q = qd.q;
    sel_field* fields = (q.query_flags & QF_INSERT) ? q.insert_values : q.fields;
    // At least one field name must start with something other than a digit; with calculated fields
    // alone the screen is refused.
    bool named = false;
    for (sel_field* f = fields; f; f = f->next)
        if (!f->name.empty() && !std::isdigit(static_cast<unsigned char>(f->name[0]))) named = true;
    if (!named) {
        msg_printf("%s", qd_msg(QD_SELECT_EXPRESSIONS_ONLY));
        return;
    }
    order_screen s;
    s.mode = mode;
    os = &s;
    s.w = win_create(scr_root, 0, 21, 73, 2, 4);
    if (!s.w) {
        qd_cant_define();
        os = nullptr;
        return;
    }
    // A title number of 0 means that the title is built from qd_break_name.
    static const struct {
        int mode, title, label;
    } names[] = {{0x01, 15120, 15121}, {0x02, 15118, 15122}, {0x04, 15123, 15124},
                 {0x08, 15116, 15125}, {0x10, 15126, 15127}, {0x20, 0, 15128}};
    std::string title;
    int label = 15128;
    for (auto& n : names)
        if (n.mode == mode) {
            title = n.title ? qd_msg(n.title) : "Subtotal on " + qd_break_name;
            label = n.label;
        }
    win_set_title(s.w, title.c_str());
    win_box_i(s.w, 0, 0, 0, 3, 73);
    win_box_i(s.w, 0, 18, 0, 3, 73);
    win_print(s.w, 0x20, 1, (73 - int(title.size())) / 2, title.c_str());
    win_print(s.w, 0x10, 4, 2, qd_msg(QD_SELECTED_FIELDS_LABEL));
    win_print(s.w, 0x10, 4, 37, qd_msg(label));
    // Held by reference, so the assignment at the end reaches the query or qd_break_list.
    field_ref*& list = edited_list(mode);
    for (sel_field* f = q.fields; f; f = f->next) {
        if (!(f->flags & SF_SELECTED) || qd_digits_only(f->name) || f->occurs > 1) continue;
        bool dup = false;
        // These are the modes that show no alias, where equal names could not be told apart; only
        // the first is offered.
        if (mode & 0x3C)
            for (sel_field* g : s.left)
                if (g->name == f->name) dup = true;
        if (dup) continue;
        bool in_list = false;
        for (field_ref* r = list; r; r = r->next)
            if (r->field == f) in_list = true;
        s.left.push_back(f);
        s.chosen.push_back(in_list);
    }
    if (s.left.empty()) {
        msg_printf("%s", qd_msg(QD_ARRAYS_NOT_ALLOWED));
        win_delete(s.w);
        os = nullptr;
        return;
    }
    // Takes over the whole existing list, including entries the left pane leaves out, such as
    // array elements. Those stay in the list, since removal works only through the left pane.
    for (field_ref* r = list; r; r = r->next) s.right.push_back(r->field);
    s.lp.row = s.rp.row = 5;
    s.lp.col = 2;
    s.rp.col = 37;
    s.lp.rows = s.rp.rows = 13;
    // Starts the slot after the last field, so new choices are appended. The row count must be set
    // first, as move_slot scrolls by it.
    move_slot(int(s.right.size()));
    paint_both(true);
    menu_item bar[] = {{19, 2, 14, 15050, 0, 0, 0, nullptr, nullptr}};
    for (;;) {
        int r = pane_select(s.w, bar, 1, 0, 1, 0);
        list_pane& p = s.right_current ? s.rp : s.lp;
        int count = s.right_current ? int(s.right.size()) + 1 : int(s.left.size());
        // The one way out of the loop; what follows stores the right pane as the new list.
        if (r == KEY_HOME) break;
        switch (r) {
            case KEY_LEFT: s.right_current = false; break;
            case KEY_RIGHT: s.right_current = true; break;
            case KEY_UP:
                if (s.right_current) move_slot(p.current - 1);
                else list_line_up(p);
                break;
            case KEY_DOWN:
                if (s.right_current) move_slot(p.current + 1);
                else list_line_down(p, count);
                break;
            case KEY_PAGEUP:
                if (s.right_current) move_slot(p.current - p.rows);
                else list_page_up(p);
                break;
            case 0:
            case KEY_PAGEDOWN:
                if (s.right_current) move_slot(p.current + p.rows);
                else list_page_down(p, count);
                break;
            case KEY_END:
                if (!s.right_current) choose_left();
                break;
            case KEY_MOUSE_POS:
            case KEY_TEXT_DBLCLICK: {
                // The hit test writes current, so it runs on a copy; the real slot is then moved
                // by move_slot, which also keeps top in step.
                list_pane probe = s.lp;
                if (list_hit_test(probe, int(s.left.size()), 32)) {
                    s.right_current = false;
                    s.lp.current = probe.current;
                    if (r == KEY_TEXT_DBLCLICK) choose_left();
                } else {
                    probe = s.rp;
                    if (list_hit_test(probe, int(s.right.size()) + 1, 32)) {
                        s.right_current = true;
                        move_slot(probe.current);
                    }
                }
                break;
            }
            default:
                break;
        }
        paint_both(true);
    }
    // The new list replaces the old one (the old nodes stay with the definition's register).
    field_ref* head = nullptr;
    for (sel_field* f : s.right) {
        field_ref* n = q.reg.make<field_ref>();
        n->field = f;
        list_append(head, n);
    }
    // With no field left on the right, head is null and the list becomes empty.
    list = head;
    win_delete(s.w);
    os = nullptr;
}
