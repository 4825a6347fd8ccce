// The dictionary object list (OBJECTS IN DICTIONARY), its alias window, and the FIELDS IN
// OBJECT screen: the objects and fields of a query are chosen from the dictionary here.
#include <algorithm>
#include <cstring>

#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/enq/reader.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

constexpr int W = SCR_NOMINAL_COLS;
constexpr int PAGE = 24;
constexpr int FIRST_ROW = 2, LAST_ROW = 13;
constexpr int END1 = 38, END2 = 78;  // a cell covers the 36 columns before its end

std::vector<std::string> object_names;

// The cursor of a two-column page of 24 cells.
struct grid {
    int first = 0, row = FIRST_ROW, end = END1;
    int count = 0;
    int index() const { return first + (end == END2 ? 12 : 0) + row - FIRST_ROW; }
    int pages() const { return count ? (count - 1) / PAGE + 1 : 1; }
    bool has(int i) const { return i >= 0 && i < count; }
    // Sets the cursor on an item; true when the page changed.
    bool go(int i) {
        int page = i / PAGE * PAGE;
        bool turned = page != first;
        first = page;
        end = i % PAGE < 12 ? END1 : END2;
        row = i % 12 + FIRST_ROW;
        return turned;
    }
};

// The arrow keys of the object and field pages; true when the page turned.
bool grid_move(grid& g, int key) {
    int i = g.index();
    int col_start = g.first + (g.end == END2 ? 12 : 0);
    switch (key) {
        case KEY_UP:
            if (g.row > FIRST_ROW) --g.row;
            else g.row = FIRST_ROW + std::max(0, std::min(11, g.count - 1 - col_start));
            return false;
        case KEY_DOWN:
            if (g.row < LAST_ROW && g.has(i + 1)) ++g.row;
            else g.row = FIRST_ROW;
            return false;
        case KEY_RIGHT:
            if (g.end == END1) {
                if (g.has(i + 12)) g.end = END2;
                else if (g.row < LAST_ROW && g.has(i + 1)) ++g.row;
                return false;
            }
            if (g.first + PAGE < g.count) {
                g.first += PAGE;
                g.row = FIRST_ROW;
                g.end = END1;
                return true;
            }
            g.end = END1;
            if (g.row < LAST_ROW && g.has(i - 12 + 1)) ++g.row;
            return false;
        case KEY_LEFT:
            if (g.end == END2) {
                g.end = END1;
                return false;
            }
            if (g.first > 0) {
                g.first -= PAGE;
                g.row = FIRST_ROW;
                return true;
            }
            if (g.row > FIRST_ROW && g.has(i - 1 + 12)) {
                --g.row;
                g.end = END2;
            }
            return false;
    }
    return false;
}

// A mouse position on a cell moves the cursor there: 1; on the page arrows of row 0: -1 back,
// 2 forward; elsewhere 0.
int grid_mouse(grid& g) {
    if (mouse_row == 0 && mouse_col >= 69 && mouse_col <= 72 && g.first > 0) return -1;
    if (mouse_row == 0 && mouse_col >= 75 && mouse_col <= 79 && g.first + PAGE < g.count) return 2;
    if (mouse_row < FIRST_ROW || mouse_row > LAST_ROW || mouse_col > 79) return 0;
    int i = g.first + (mouse_col >= 40 ? 12 : 0) + mouse_row - FIRST_ROW;
    if (!g.has(i)) return 0;
    g.row = mouse_row;
    g.end = mouse_col >= 40 ? END2 : END1;
    return 1;
}

void paint_cell(scr_window* w, const grid& g, int i, const std::string& text, bool marked, bool current,
                bool highlight) {
    int k = i - g.first;
    int row = k % 12 + FIRST_ROW;
    int col = (k < 12 ? END1 : END2) - 36;
    win_put(w, 0, row, col - 2, marked ? "*" : " ", 1);
    win_put(w, current ? 0x20 : highlight ? 0x10 : 0, row, col, (" " + text).c_str(), 36);
}

void paint_arrows(scr_window* w, const grid& g) {
    win_put(w, 0, 0, 69, g.first > 0 ? " <-- " : "", 5);
    win_put(w, 0, 0, 75, g.first + PAGE < g.count ? " --> " : "", 5);
}

// A page's first row: its title, a dash and the name after it, and the arrows of its pages.
void paint_heading(scr_window* w, const grid& g, int title, int dash_col, int name_col, const std::string& name) {
    win_clear(w);
    win_print(w, 0x10, 0, 1, qd_msg(title));
    win_print(w, 0, 0, dash_col, "-");
    win_print(w, 0, 0, name_col, name.c_str());
    paint_arrows(w, g);
}

bool in_from_list(const std::string& name) {
    for (const from_obj* o = qd.q.objects; o; o = o->next)
        if (o->name == name || o->object == name) return true;
    return false;
}

void remove_from_obj(from_obj* victim) {
    for (from_obj** p = &qd.q.objects; *p; p = &(*p)->next)
        if (*p == victim) {
            *p = victim->next;
            return;
        }
}

// The fields of an object in dictionary order: for a SELECT query one entry per field, for the
// other kinds one per element. false when the object cannot be read.
struct object_field {
    std::string name;
    int element = 1, occurs = 1;
};
bool load_object_fields(const std::string& object, std::vector<object_field>& out, int* dict_index) {
    out.clear();
    const enq_dictionary* d = qd.dict;
    int di = d ? d->object_dict(object.c_str()) : -1;
    std::vector<std::string> names;
    if (di < 0 || d->object_fields(di, object.c_str(), &names) != 0) return false;
    if (dict_index) *dict_index = di;
    bool select = (qd.q.query_flags & QF_SELECT) != 0;
    for (const std::string& n : names) {
        enq_field_info info;
        int occurs = d->field(di, n.c_str(), &info) && info.occurs > 1 ? info.occurs : 1;
        for (int e = 1; e <= (select ? 1 : occurs); ++e) out.push_back({n, e, occurs});
    }
    return true;
}

sel_field* find_sel_field(const std::string& name, int element) {
    for (sel_field* f = qd.q.fields; f; f = f->next)
        if (f->name == name && f->occurrence == element && !(f->flags & SF_TARGET)) return f;
    return nullptr;
}

void add_object_all_fields(const std::string& object) {
    enq_add_from_obj(qd.q, object, "");
    std::vector<std::string> names;
    int di = qd.dict ? qd.dict->object_dict(object.c_str()) : -1;
    if (di < 0 || qd.dict->object_fields(di, object.c_str(), &names) != 0) return;
    for (const std::string& n : names) enq_add_sel_field(qd.q, qd.dict, n, object, SF_SELECTED, di);
}

// Whether any field of the object is selected in the select list.
bool object_has_selected(const std::string& object) {
    std::vector<object_field> fields;
    if (!load_object_fields(object, fields, nullptr)) return false;
    for (const object_field& f : fields)
        for (sel_field* s = qd.q.fields; s; s = s->next)
            if (s->name == f.name && (s->flags & SF_SELECTED) && !(s->flags & SF_TARGET) &&
                (s->object == object || (s->object.empty() && s->alias.empty())))
                return true;
    return false;
}

// The target fields of an INSERT not set yet: the next one after the current, or null.
sel_field* next_target(sel_field* from) {
    for (sel_field* f = from ? from->next : qd.q.fields; f; f = f->next)
        if ((f->flags & SF_TARGET) && !(f->flags & SF_SELECTED)) return f;
    for (sel_field* f = qd.q.fields; f && f != from; f = f->next)
        if ((f->flags & SF_TARGET) && !(f->flags & SF_SELECTED)) return f;
    return nullptr;
}

// --- FIELDS IN OBJECT --------------------------------------------------------------------------

struct fields_screen {
    scr_window* w = nullptr;
    std::string object;
    std::vector<object_field> fields;
    std::vector<std::string> key_fields;  // highlighted
    grid g;
    bool info = false;  // the panel shows the current field's record
};

// The keys both lists answer alike: the cursor keys and the mouse move over the grid (a page
// arrow turns the page), F2 turns the information panel, Space steps to the next target while
// targets are picked; any other key is refused on the status line. True when the screen wants
// a full repaint.
bool list_key(grid& g, int r, bool& info) {
    switch (r) {
        case KEY_UP:
        case KEY_DOWN:
        case KEY_LEFT:
        case KEY_RIGHT: return grid_move(g, r);
        case KEY_MOUSE_POS: {
            int m = grid_mouse(g);
            if (m == -1 || m == 2) {
                g.first += m == 2 ? PAGE : -PAGE;
                g.row = FIRST_ROW;
                g.end = END1;
                return true;
            }
            if (m == 0) status_printf("%s", qd_msg(15202));
            return false;
        }
        case KEY_HELP_SHIFT:  // the information key (F2)
            info = !info;
            return false;
        case ' ':
            if (qd.picking_mode == 2) {
                qd.target_field = next_target(qd.target_field);
                return false;
            }
            break;
    }
    status_printf("%s", qd_msg(15202));
    return false;
}

// The cells of the grid's page: an empty place is cleared, a filled one painted by `cell`.
template <class Cell>
void paint_page(scr_window* w, const grid& g, Cell cell) {
    for (int k = 0; k < PAGE; ++k) {
        int i = g.first + k;
        if (g.has(i)) {
            cell(i);
            continue;
        }
        int row = k % 12 + FIRST_ROW, col = (k < 12 ? END1 : END2) - 38;
        win_put(w, 0, row, col, "", 38);
    }
}

std::string field_text(const object_field& f) {
    if (f.occurs <= 1) return f.name;
    bool select = (qd.q.query_flags & QF_SELECT) != 0;
    return f.name + "[" + std::to_string(select ? f.occurs : f.element) + "]";
}

bool field_marked(const object_field& f) {
    sel_field* s = find_sel_field(f.name, f.element);
    return s && (s->flags & SF_SELECTED);
}

void paint_fields(fields_screen& s, bool full) {
    if (full) paint_heading(s.w, s.g, 15302, 18, 21, s.object);
    paint_page(s.w, s.g, [&](int i) {
        const object_field& f = s.fields[size_t(i)];
        bool key = std::find(s.key_fields.begin(), s.key_fields.end(), f.name) != s.key_fields.end();
        paint_cell(s.w, s.g, i, field_text(f), field_marked(f), i == s.g.index(), key);
    });
    info_panel(s.w, 1, s.info, s.g.has(s.g.index()) ? s.fields[size_t(s.g.index())].name : std::string());
}

void deselect_all(sel_field* f) {
    for (int i = 0; f && i < f->occurs; ++i, f = f->next) {
        f->flags = uint16_t(f->flags & ~SF_SELECTED);
        f->prompt.clear();
        f->expr = nullptr;
    }
}

// Selects or deselects the current field for SELECT and DELETE queries: true when changed.
bool toggle_field(fields_screen& s, int dict_index) {
    query_def& q = qd.q;
    const object_field& f = s.fields[size_t(s.g.index())];
    if ((q.query_flags & QF_UPDATE) && q.objects && q.objects->name != s.object && q.objects->object != s.object) {
        msg_printf("%s '%s'", qd_msg(15303), q.objects->name.c_str());
        return false;
    }
    sel_field* e = find_sel_field(f.name, f.element);
    if (e && (e->flags & SF_SELECTED)) {
        if (q.query_flags & QF_SELECT) {
            // Every occurrence of the name goes.
            for (sel_field* x = q.fields; x; x = x->next)
                if (x->name == f.name && x->occurrence == 1 && (x->flags & SF_SELECTED)) deselect_all(x);
        } else {
            deselect_all(e);
        }
        q.query_flags = uint16_t(q.query_flags & ~QF_ALL_FIELDS);
        return true;
    }
    if (q.query_flags & QF_SELECT) {
        enq_add_sel_field(q, qd.dict, f.name, s.object, SF_SELECTED, dict_index);
    } else {
        if (!e) {
            e = enq_add_sel_field(q, qd.dict, f.name, s.object, 0, dict_index);
            for (int k = 1; e && k < f.element; ++k) e = e->next;
        }
        // UPDATE: the field is assigned the value the dialog gives it.
        if (e && (q.query_flags & QF_UPDATE) && calc_input_dialog(e, nullptr, nullptr) != 1) return false;
        if (e) e->flags |= SF_SELECTED;
    }
    enq_add_from_obj(q, s.object, "");
    return true;
}

// INSERT: the value of a field of the SELECT is the field itself.
bool toggle_insert_field(fields_screen& s, int dict_index) {
    query_def& q = qd.q;
    const object_field& f = s.fields[size_t(s.g.index())];
    if (qd.picking_mode == 0 && q.objects && q.objects->name != s.object && q.objects->object != s.object) {
        msg_printf("%s '%s'", qd_msg(15303), q.objects->name.c_str());
        return false;
    }
    sel_field* e = find_sel_field(f.name, f.element);
    if (!e) {
        e = enq_add_sel_field(q, qd.dict, f.name, s.object, 0, dict_index);
        for (int k = 1; e && k < f.element; ++k) e = e->next;
        if (!e) return false;
    }
    if (e->flags & SF_SELECTED) {
        e->flags = uint16_t(e->flags & ~SF_SELECTED);
        e->prompt.clear();
        e->expr = nullptr;
    } else {
        text_line* t = q.reg.make<text_line>();
        t->text = field_text(f);
        e->expr = t;
        if (qd.picking_mode != 0) enq_add_from_obj(q, s.object, "");
        e->flags |= SF_SELECTED;
    }
    qd.target_field = e;
    return true;
}

// The key loop of the object and field screens: Enter (or the bar's first entry) and a double
// click on an entry choose the current entry through `choose`, every other key read from the
// screen or its action bar goes to `key`. Each gives the screen's result and true to close it,
// or false (`key` also says whether the whole screen is painted again). A picking run whose
// targets all have a value closes it with -3.
template <class Screen, class Choose, class Key, class Paint>
int run_list_screen(Screen& s, menu_item* bar, int bar_items, Choose choose, Key key, Paint paint) {
    int result;
    for (;;) {
        if (qd.picking_mode == 2 && !next_target(nullptr)) {
            result = -3;
            break;
        }
        int r = pane_select(s.w, bar, bar_items, 0, 1, 0);
        bool full = false;
        if (r == 0 || r == KEY_END || r == KEY_TEXT_DBLCLICK) {
            // A double click beside the entries chooses nothing.
            if ((r != KEY_TEXT_DBLCLICK || grid_mouse(s.g) == 1) && choose(result)) break;
        } else if (key(r, result, full)) {
            break;
        }
        paint(s, full);
    }
    win_delete(s.w);
    return result;
}

}  // namespace

int object_fields_screen(const std::string& object) {
    fields_screen s;
    s.object = object;
    int dict_index = -1;
    if (!load_object_fields(object, s.fields, &dict_index)) {
        msg_printf("%s '%s'", qd_msg(15249), object.c_str());
        return KEY_HOME;
    }
    s.g.count = int(s.fields.size());
    s.key_fields = load_key_fields(object);
    s.w = qd_window(23, W, 0, 0);
    if (!s.w) return KEY_HOME;
    paint_fields(s, true);
    menu_item bar[] = {{18, 2, 17, 0, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 15072, 0, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 15076, 0, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 15075, 0, 0, 0, 0, nullptr, nullptr}};
    auto choose = [&](int&) {
        if (!s.g.has(s.g.index())) return false;
        if ((qd.q.query_flags & QF_INSERT) ? toggle_insert_field(s, dict_index) : toggle_field(s, dict_index)) {
            grid_move(s.g, KEY_DOWN);
            qd.q.modified = true;
        }
        return false;
    };
    auto key = [&](int r, int& result, bool& full) {
        if (r == KEY_HOME || r == KEY_PAGEUP || r == KEY_PAGEDOWN) {
            result = r;
            return true;
        }
        if (r == 'o' || r == 'O') {
            result = -2;
            return true;
        }
        switch (r) {
            case 1:
            case 'c':
            case 'C': {
                // A target or UPDATE field gets its value; elsewhere a new field is made.
                sel_field* e = nullptr;
                if (qd.picking_mode == 2 || (qd.q.query_flags & QF_INSERT)) {
                    const object_field& f = s.fields[size_t(s.g.index())];
                    e = find_sel_field(f.name, f.element);
                }
                if (calc_input_dialog(e, nullptr, nullptr) == 1) {
                    if (e) e->flags |= SF_SELECTED;
                    qd.q.modified = true;
                }
                full = true;
                break;
            }
            case 2:
            case 'v':
            case 'V':
                if (s.g.has(s.g.index())) documentation_window(0, false, s.fields[size_t(s.g.index())].name);
                break;
            case 3:
            case 'd':
            case 'D':
                if (s.g.has(s.g.index())) documentation_window(1, false, s.fields[size_t(s.g.index())].name);
                break;
            case 'k':
            case 'K': keys_window(s.object); break;
            default: full = list_key(s.g, r, s.info); break;
        }
        return false;
    };
    return run_list_screen(s, bar, 4, choose, key, paint_fields);
}

// --- OBJECTS IN DICTIONARY ---------------------------------------------------------------------

void clear_object_names() { object_names.clear(); }

namespace {

void switch_dictionary() {
    if (qd.close_dicts) qd.close_dicts();
    bool local = !qd.local_open && !qd.local_dict.empty();
    if (qd.open_dict_named) qd.open_dict_named(local ? qd.local_dict.c_str() : qd.global_dict.c_str());
    else if (qd.open_dicts) qd.open_dicts();
    qd.local_open = local;
    qd.open_dict_name = local ? qd.local_dict : qd.global_dict;
}

void load_object_names() {
    object_names.clear();
    if (qd.object_names) qd.object_names(&object_names);
}

struct objects_screen {
    scr_window* w = nullptr;
    grid g;
    bool alias_mode = false;
    bool info = false;  // the panel shows the current object's record
};

void paint_objects(objects_screen& s, bool full) {
    if (full) {
        paint_heading(s.w, s.g, 15250, 23, 25, qd.open_dict_name);
        if (s.alias_mode) status_printf("%s", qd_msg(15251));
        else status_printf("%s", qd_msg(15269));
    }
    paint_page(s.w, s.g, [&](int i) {
        const std::string& n = object_names[size_t(i)];
        paint_cell(s.w, s.g, i, n, in_from_list(n), i == s.g.index(), false);
    });
    info_panel(s.w, 0, s.info, s.g.has(s.g.index()) ? object_names[size_t(s.g.index())] : std::string());
}

// Find: the cursor to the first object not less than the text typed. -1 nothing typed, 0 the
// name found whole, 1 a later name.
int find_object_window(objects_screen& s, bool* turned) {
    scr_window* w = qd_window(5, W, 18, 0);
    if (!w) return -1;
    win_print(w, 0, 2, 2, qd_msg(15167));
    int r = read_text_field(w, 2, 11, 30, "");
    win_delete(w);
    if (r <= 0 || qd_answer.empty()) return -1;
    std::string t = qd_answer;
    int i = 0, n = int(object_names.size());
    if (n == 0) return -1;
    while (i < n - 1 && object_names[size_t(i)].compare(0, t.size(), t) < 0) ++i;
    *turned = s.g.go(i);
    return object_names[size_t(i)].size() == t.size() ? 0 : 1;
}

void alias_window(const std::string& object) {
    scr_window* w = qd_window(22, 44, 1, 36);
    if (!w) return;
    std::string title = "Alias for " + object;
    win_print(w, 0x10, 1, std::max(0, (44 - int(title.size())) / 2), title.c_str());
    win_print(w, 0, 3, 2, "alias:");
    query_def& q = qd.q;
    text_line* list = nullptr;
    for (from_obj* o = q.objects; o; o = o->next)
        if (o->object == object) {
            text_line* t = q.reg.make<text_line>();
            t->text = o->name;
            list_append(list, t);
        }
    text_line* edited = edit_text_lines(w, list, 3, 19, 9, 40, 1, 0);
    std::vector<std::string> kept;
    for (text_line* t = edited; t; t = t->next) kept.push_back(t->text);
    for (from_obj* o = q.objects; o;) {
        from_obj* next = o->next;
        if (o->object == object && std::find(kept.begin(), kept.end(), o->name) == kept.end()) remove_from_obj(o);
        o = next;
    }
    for (const std::string& a : kept) enq_add_from_obj(q, object, a);
    q.modified = true;
    win_delete(w);
}

// Enter or Select on an object: -3 when the screen closes, else 0.
int select_object(objects_screen& s) {
    query_def& q = qd.q;
    int i = s.g.index();
    if (!s.g.has(i)) return 0;
    std::string name = object_names[size_t(i)];
    if (!qd.dict || qd.dict->object_dict(name.c_str()) < 0) {
        msg_printf("%s '%s'", qd_msg(15249), name.c_str());
        return 0;
    }
    if (s.alias_mode) {
        alias_window(name);
        paint_objects(s, true);
        return 0;
    }
    if (q.query_flags & QF_DELETE) {
        for (sel_field* f = q.fields; f; f = f->next) f->flags = uint16_t(f->flags & ~SF_SELECTED);
        add_object_all_fields(name);
        q.modified = true;
        return -3;
    }
    int answer = 0;  // 1 all fields, 0 view the fields, -1 nothing
    if (qd.picking_mode == 1 && (q.query_flags & QF_INSERT)) answer = 1;
    else if (qd.picking_mode != 0 && (q.query_flags & QF_SELECT)) answer = qd_yes_no(qd_msg(15324), false);
    if (answer < 0) return 0;
    if (answer == 1) {
        add_object_all_fields(name);
        q.modified = true;
        if (!(q.query_flags & QF_INSERT)) return -3;
        for (sel_field* f = q.fields; f; f = f->next) f->flags = uint16_t((f->flags & ~SF_SELECTED) | SF_TARGET);
        qd.picking_mode = 2;
        qd.target_field = q.fields;
    }
    int r = object_fields_screen(name);
    if (r == -3) return -3;
    if (!object_has_selected(name)) {
        for (from_obj* o = q.objects; o; o = o->next) {
            if (o->object.empty() && o->name == name) {
                remove_from_obj(o);
                if (q.query_flags & QF_INSERT) qd.picking_mode = 1;
                break;
            }
            if (o->object == name) o->flags = uint16_t(o->flags & ~FO_REFERENCED);
        }
    }
    paint_objects(s, true);
    return 0;
}

// The screen: -3 objects added, 2 Nextdict, 1 Page Down, else the key that closed it.
int pick_objects(int row, int col_end, int page_first, bool alias_mode) {
    objects_screen s;
    s.alias_mode = alias_mode;
    s.w = qd_window(23, W, 0, 0);
    if (!s.w) return KEY_HOME;
    load_object_names();
    s.g.count = int(object_names.size());
    if (row) s.g.row = row;
    if (col_end) s.g.end = col_end;
    s.g.first = page_first;
    paint_objects(s, true);
    menu_item bar[] = {{18, 2, 17, 0, 0, 0, 0, nullptr, nullptr},    {-1, -1, 11, 0, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 15072, 0, 0, 0, 0, nullptr, nullptr}, {-1, -1, 15073, 0, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 15074, 0, 0, 0, 0, nullptr, nullptr}, {-1, -1, 15075, 0, 0, 0, 0, nullptr, nullptr}};
    auto choose = [&](int& result) {
        if (select_object(s) != -3) return false;
        result = -3;
        return true;
    };
    auto key = [&](int r, int& result, bool& full) {
        if (r == KEY_HOME || r == KEY_PAGEUP) {
            result = r;
            return true;
        }
        if (r == KEY_PAGEDOWN) {
            result = 1;
            return true;
        }
        if (r == 3 || r == 'n' || r == 'N') {
            result = 2;
            return true;
        }
        switch (r) {
            case 1:
            case 'o':
            case 'O':
            case 'f':
            case 'F': find_object_window(s, &full); break;
            case 2:
            case 'c':
            case 'C':
                if (qd.picking_mode != 2) {
                    if (calc_input_dialog(nullptr, nullptr, nullptr) == 1) qd.q.modified = true;
                    full = true;
                } else {
                    status_printf("%s", qd_msg(15202));
                }
                break;
            case 4:
            case 'k':
            case 'K':
                if (s.g.has(s.g.index())) keys_window(object_names[size_t(s.g.index())]);
                break;
            case 5:
            case 'd':
            case 'D':
                if (s.g.has(s.g.index())) documentation_window(1, true, object_names[size_t(s.g.index())]);
                break;
            default: full = list_key(s.g, r, s.info); break;
        }
        return false;
    };
    return run_list_screen(s, bar, 6, choose, key, paint_objects);
}

}  // namespace

int pick_objects_loop(int row, int col_end, int page_first, bool alias_mode) {
    qd.q.modified = false;
    qd.local_open = !qd.local_open;  // the first switch opens the same dictionary again
    bool was_in = qd.in_pick_objects;
    qd.in_pick_objects = true;
    status_printf("%s", qd_msg(QD_LOADING));
    switch_dictionary();
    int r = pick_objects(row, col_end, page_first, alias_mode);
    while (r == 2) {
        switch_dictionary();
        r = pick_objects(0, 0, 0, alias_mode);
    }
    if (qd.close_dicts) qd.close_dicts();
    qd.in_pick_objects = was_in;
    for (sel_field* f = qd.q.fields; f; f = f->next)
        if (f->flags & SF_SELECTED) return 1;
    return 0;
}

int qd_pick_new_objects(query_def& q) {
    (void)q;
    qd.picking_mode = 1;
    int r = pick_objects_loop(0, 0, 0, false);
    qd.picking_mode = 0;
    return r;
}
