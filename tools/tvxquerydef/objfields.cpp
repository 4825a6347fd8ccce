// The OBJECTS and FIELDS screen: the query's objects on the left, the fields of the current one
// on the right with a mark on every selected field; Enter selects or deselects a field, and new
// objects and aliases come from the dictionary object list. Also the "Ask for Calculation"
// dialog for a field picked from an object with an alias.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/names.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "tools/enq/reader.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

constexpr int PANE_ROWS = 15, FIRST_ROW = 5, OBJ_COL = 6, OBJ_WIDTH = 25, FLD_COL = 41, FLD_WIDTH = 31;

// Name shown for the pseudo-object that gathers calculations and inputs; toggle_calculation also
// compares an entry's object with it before unlinking the entry.
const char* const CALCULATION = "calculation";

// Whether a select-list entry is the dictionary field of a FROM node: same name, selected, taken
// under the node's alias or with no alias, neither calculation nor input.
bool entry_of_node(const sel_field* s, const std::string& name, const from_obj* o, int element) {
    // A calculation has an expression and an input has a prompt, so either one rules the entry out
    // here; build_object_fields collects those separately.
    if (s->name != name || !(s->flags & SF_SELECTED) || s->expr || !s->prompt.empty()) return false;
    if (s->occurrence != element || (s->flags & SF_TARGET)) return false;
    // A non-empty alias decides alone. Without one, an entry that also has no object matches every
    // FROM node whose dictionary has the field, so one unqualified entry can put a mark under
    // several objects.
    if (!s->alias.empty()) return s->alias == o->name;
    return s->object.empty() || s->object == o->name || s->object == o->object;
}

}  // namespace

// The table behind both panes and, through picker_objects, the main screen's panel.
// build_object_fields replaces its contents, so a reference to an object, field or name in it must
// not be used after a rebuild or an erase.
std::vector<picker_object> picker;

const std::vector<picker_object>& picker_objects() { return picker; }

// Rebuilds the picker from the query: one object per FROM node with all its dictionary fields,
// marked where the select list has them, then the pseudo-object if it has any field. An object the
// dictionary does not resolve is reported and left out.
void build_object_fields() {
    picker.clear();
    query_def& q = qd.q;
    bool any_selected = false;
    for (sel_field* f = q.fields; f; f = f->next)
        if (f->flags & SF_SELECTED) any_selected = true;
    // A query without objects can still select calculations, so the picker stays empty only when
    // nothing is selected either.
    if (!q.objects && !any_selected) return;
    if (qd.open_dicts) qd.open_dicts();
    bool select = (q.query_flags & QF_SELECT) != 0;
    for (const from_obj* o = q.objects; o; o = o->next) {
        if ((q.query_flags & QF_INSERT) && o == q.objects) continue;  // the INSERT's target
        // A node with an empty object is named by the object itself; otherwise its name is the
        // alias and the object field holds the real name.
        std::string object = o->object.empty() ? o->name : o->object;
        const enq_dictionary* d = qd.dict;
        int di = d ? d->object_dict(object.c_str()) : -1;
        std::vector<std::string> names;
        // A non-negative di implies that d is not null, so the order of the two tests guards the
        // call.
        if (di < 0 || d->object_fields(di, object.c_str(), &names) != 0) {
            msg_printf("%s '%s'", qd_msg(15249), o->name.c_str());
            continue;
        }
        picker_object p;
        p.name = object;
        p.alias = o->object.empty() ? "" : o->name;
        for (const std::string& n : names) {
            enq_field_info info;
            bool known = d->field(di, n.c_str(), &info);
            // A field unknown to the dictionary, or one with a count below 2, is treated as a
            // single value.
            int occurs = known && info.occurs > 1 ? info.occurs : 1;
            // A SELECT lists an array once, other queries once per element: a field with 3
            // occurrences gives one row with count 3 in a SELECT, and rows with subscripts 1, 2
            // and 3 in an UPDATE.
            for (int e = 1; e <= (select ? 1 : occurs); ++e) {
                picker_field f{n, e, occurs, false, known ? info.type : char(0)};
                for (const sel_field* s = q.fields; s; s = s->next)
                    if (entry_of_node(s, n, o, e)) f.selected = true;
                p.fields.push_back(f);
            }
        }
        picker.push_back(std::move(p));
    }
    if (qd.close_dicts) qd.close_dicts();
    picker_object calc;
    calc.name = CALCULATION;
    calc.calculation = true;
    // Only the first occurrence is listed, so a calculation or input with several entries takes
    // one row. These fields are in the picker because they are selected, hence the fixed true.
    for (const sel_field* s = q.fields; s; s = s->next)
        if ((s->flags & SF_SELECTED) && (s->expr || !s->prompt.empty()) && s->occurrence == 1)
            calc.fields.push_back({s->name, 1, s->occurs, true, s->type});
    if (!calc.fields.empty()) picker.push_back(std::move(calc));
}

namespace {

// State of one run of pick_object_fields. Each object keeps the cursor of its field list in its
// own pane inside the picker; only the object list's pane is here.
struct screen_state {
    scr_window* w = nullptr;
    list_pane objects;
    // Tells which pane has the cursor: false for the objects, true for the fields.
    bool fields_current = false;
    // Becomes the result of pick_object_fields, which tells the main screen whether to rebuild its
    // panel.
    bool changed = false;
};
// Points to the local state of pick_object_fields while that runs and is reset to null on each way
// out. The row painters take no context argument, so they reach the state through it.
screen_state* ss = nullptr;

// Returns a pointer into the picker, or null when it is empty. The index is clamped because the
// table may have shrunk since the cursor was set; fetch the pointer again after a rebuild.
picker_object* current_object() {
    if (picker.empty()) return nullptr;
    int i = std::clamp(ss->objects.current, 0, int(picker.size()) - 1);
    return &picker[size_t(i)];
}

std::string object_item(const picker_object& p) { return p.alias.empty() ? p.name : p.name + " (" + p.alias + ")"; }

// Builds the row text, for example " *price[3]" for a selected array of 3 in a SELECT, and "
// *price[2]" for its second element in an UPDATE. A name made of digits only is shown as "<expr
// 1>".
std::string field_item(const picker_field& f) {
    std::string s = std::string(" ") + (f.selected ? "*" : " ");
    if (qd_digits_only(f.name)) return s + "<expr " + f.name + ">";
    s += f.name;
    if (f.count > 1) s += "[" + std::to_string((qd.q.query_flags & QF_UPDATE) ? f.subscript : f.count) + "]";
    return s;
}

void paint_object_row(scr_window* w, int row, int col, int index, int current, int width) {
    if (index < 0) {
        win_put(w, 0, row, col, "", width);
        return;
    }
    bool hl = index == current;
    // The current object keeps a style of its own while the cursor is in the fields pane, so it
    // stays visible whose fields are listed.
    win_put(w, hl && !ss->fields_current ? 0x20 : hl ? 0x10 : 0, row, col, object_item(picker[size_t(index)]).c_str(),
            width);
}

void paint_field_row(scr_window* w, int row, int col, int index, int current, int width) {
    picker_object* p = current_object();
    if (index < 0 || !p) {
        win_put(w, 0, row, col, "", width);
        return;
    }
    const picker_field& f = p->fields[size_t(index)];
    bool hl = index == current && ss->fields_current;
    // The cursor's style takes precedence over that of a selected field; the asterisk in the text
    // still shows the selection there.
    win_put(w, hl ? 0x20 : f.selected ? 0x10 : 0, row, col, field_item(f).c_str(), width);
}

void paint_panes() {
    scr_window* w = ss->w;
    win_print(w, ss->fields_current ? 0 : 0x20, 3, 18, qd_msg(15242));
    win_print(w, ss->fields_current ? 0x20 : 0, 3, 55, qd_msg(15243));
    ss->objects.last_top = -1;
    list_paint(w, ss->objects, int(picker.size()), true, paint_object_row, OBJ_WIDTH);
    picker_object* p = current_object();
    if (!p) return;
    // The position is set at each painting because a field pane starts out as a default list_pane
    // and the main loop resets it to one when another object becomes current.
    p->pane.row = FIRST_ROW;
    p->pane.col = FLD_COL;
    p->pane.rows = PANE_ROWS;
    p->pane.last_top = -1;
    list_paint(w, p->pane, int(p->fields.size()), true, paint_field_row, FLD_WIDTH);
}

// Unmarks the name in every real object but `keep`.
void unmark_elsewhere(const std::string& name, const picker_object* keep) {
    // Changes only the marks in the picker, not the query. With a null keep the name loses its
    // mark in all real objects; other elements of the same name inside keep are left alone.
    for (picker_object& p : picker)
        if (!p.calculation && &p != keep)
            for (picker_field& f : p.fields)
                if (f.name == name) f.selected = false;
}

void deselect_entry(sel_field* f) {
    for (int i = 0; f && i < f->occurs; ++i, f = f->next) {
        // The entry stays linked in the query's list and loses only its selection, prompt and
        // expression, unlike a removed calculation, which toggle_calculation unlinks.
        f->flags = uint16_t(f->flags & ~SF_SELECTED);
        f->prompt.clear();
        f->expr = nullptr;
    }
}

// Brings the screen in line after a dialog has changed the query. Pointers into the picker held by
// the callers are dead afterwards, so they return without touching them.
void rebuild() {
    status_printf("%s", qd_msg(QD_LOADING));
    build_object_fields();
    status_clear();
    // The inner max keeps the index at 0 when the picker has become empty.
    ss->objects.current = std::min(ss->objects.current, std::max(0, int(picker.size()) - 1));
    ss->fields_current = false;
    ss->changed = true;
}

// Flips one dictionary field in the query and in the picker together. Deselecting needs no
// dictionary; selecting opens the dictionaries first, and for an object with an alias asks through
// calc_field_dialog how the field is to be taken.
void toggle_real(picker_object& p, picker_field& f) {
    query_def& q = qd.q;
    if (f.selected) {
        // With a field taken out, the query no longer selects all fields.
        q.query_flags = uint16_t(q.query_flags & ~QF_ALL_FIELDS);
        f.selected = false;
        unmark_elsewhere(f.name, &p);
        // Names are compared on at most their first 30 characters. Calculations and inputs of the
        // same name are passed over, as toggle_calculation deals with those.
        for (sel_field* s = q.fields; s; s = s->next)
            if (s->name.compare(0, 30, f.name, 0, 30) == 0 && (s->flags & SF_SELECTED) && s->occurrence == f.subscript &&
                !s->expr && s->prompt.empty()) {
                deselect_entry(s);
                break;
            }
        q.modified = ss->changed = true;
        return;
    }
    if (qd.open_dicts) qd.open_dicts();
    if (!p.alias.empty()) {
        int r = calc_field_dialog(f.name, p.alias);
        if (r == 1) {
            // The dictionaries are closed before the rebuild because build_object_fields opens and
            // closes them itself. The return must follow at once: p and f refer to the table just
            // replaced.
            if (qd.close_dicts) qd.close_dicts();
            q.modified = true;
            rebuild();
            return;
        }
        // Results 2 and 3 added the plain field, so a mark is enough and no rebuild is needed; 0
        // means the dialog was left and nothing changed.
        if (r == 2 || r == 3) {
            f.selected = true;
            unmark_elsewhere(f.name, &p);
            q.modified = ss->changed = true;
        }
    } else {
        int di = qd.dict ? qd.dict->object_dict(p.name.c_str()) : -1;
        // The entry is added without the selected flag, so that the code below decides which
        // elements get it. The walk takes subscript minus 1 steps: none for subscript 1, two for
        // subscript 3.
        sel_field* e = enq_add_sel_field(q, qd.dict, f.name, p.name, 0, di);
        for (int k = 1; e && k < f.subscript; ++k) e = e->next;
        if (e) {
            if (q.query_flags & QF_SELECT) {
                // A SELECT takes an array as a whole, so the run of adjacent entries with the same
                // name is marked.
                for (sel_field* x = e; x && x->name == e->name; x = x->next) x->flags |= SF_SELECTED;
            } else {
                e->flags |= SF_SELECTED;
            }
        }
        enq_add_from_obj(q, p.name, "");
        f.selected = true;
        unmark_elsewhere(f.name, &p);
        q.modified = ss->changed = true;
    }
    if (qd.close_dicts) qd.close_dicts();
}

// A calculation or input field: removed, or changed in its dialog.
void toggle_calculation(picker_object& p, size_t index) {
    // The answer is 21 to change the field, 22 to remove it, and anything else leaves it as it is.
    int r = remove_modify_cancel(qd_msg(15319), false);
    std::string name = p.fields[index].name;
    if (r == 21) {
        sel_field* e = nullptr;
        for (sel_field* s = qd.q.fields; s && !e; s = s->next)
            if (s->name == name && (s->expr || !s->prompt.empty())) e = s;
        // rebuild replaces the table that p belongs to, so nothing may use p after this line.
        if (calc_input_dialog(e, nullptr, nullptr) == 1) rebuild();
        return;
    }
    if (r != 22) return;
    unmark_elsewhere(name, nullptr);
    // Walking by the address of the link lets the first entry be unlinked in the same way as a
    // later one.
    for (sel_field** s = &qd.q.fields; *s; s = &(*s)->next) {
        // An entry with an alias is compared in qualified form: alias "c" and name "total" give
        // "c.total", which does not match a calculation called "total".
        std::string text = (*s)->alias.empty() ? (*s)->name : (*s)->alias + "." + (*s)->name;
        if (text.compare(0, 30, name, 0, 30) == 0 && ((*s)->object.empty() || (*s)->object == CALCULATION)) {
            *s = (*s)->next;
            // The loop must end here: *s is already the successor, possibly null, and the loop's
            // step would read its next.
            break;
        }
    }
    p.fields.erase(p.fields.begin() + long(index));
    qd.q.modified = ss->changed = true;
    // The pseudo-object is shown only while it has fields. Its index comes from its address in the
    // vector, and p must not be used after the erase.
    if (p.fields.empty()) {
        picker.erase(picker.begin() + (&p - picker.data()));
        ss->objects.current = 0;
        ss->fields_current = false;
    }
}

void toggle_current() {
    picker_object* p = current_object();
    if (!p || p->fields.empty()) return;
    size_t i = size_t(std::clamp(p->pane.current, 0, int(p->fields.size()) - 1));
    uint16_t kind = qd.q.query_flags;
    // Calculations and inputs can be changed in a query of any kind, so they are handled before
    // the test that stops the other kinds.
    if (p->calculation) {
        toggle_calculation(*p, i);
        return;
    }
    if (kind & (QF_UPDATE | QF_INSERT | QF_DELETE)) return;  // their fields are set elsewhere
    toggle_real(*p, p->fields[i]);
}

// Runs the dictionary object list (New-Object, Alias): rebuilds when it changed the query.
void object_list(bool alias_mode) {
    bool was = qd.q.modified;
    pick_objects_loop(0, 0, 0, alias_mode);
    bool changed = qd.q.modified;
    // Keeps an earlier unsaved change on record even if the list leaves the flag clear.
    qd.q.modified = was || changed;
    if (changed) rebuild();
}

}  // namespace

// Runs the screen and returns 1 when the query's selection changed, else 0, also when the screen
// could not be opened. With an object given, it starts in that object's fields; a null alias
// counts as no alias, and both names must match a picker entry.
int pick_object_fields(const char* object, const char* alias) {
    build_object_fields();
    screen_state s;
    ss = &s;
    s.objects.row = FIRST_ROW;
    s.objects.col = OBJ_COL;
    s.objects.rows = PANE_ROWS;
    if (object) {
        std::string a = alias ? alias : "";
        auto it = std::find_if(picker.begin(), picker.end(),
                               [&](const picker_object& p) { return p.name == object && p.alias == a; });
        if (it == picker.end()) {
            msg_printf("%s", qd_msg(15241));
            ss = nullptr;
            return 0;
        }
        s.objects.current = int(it - picker.begin());
        s.fields_current = true;
    }
    if (picker.empty()) {
        msg_printf("%s", qd_msg(15244));
        ss = nullptr;
        return 0;
    }
    s.w = qd_window(20, 71, 2, 4);
    if (!s.w) {
        ss = nullptr;
        return 0;
    }
    win_box_i(s.w, 0, 18, 0, 1, 71);
    // pane_select returns the position in this array, which the switch below tests as 0 to 6. An
    // item inserted or moved here changes the meaning of those cases.
    menu_item bar[] = {{19, 2, 15077, 15078, 0, 0, 0, nullptr, nullptr}, {-1, -1, 15072, 15079, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 15080, 15081, 0, 0, 0, nullptr, nullptr}, {-1, -1, 15082, 15083, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 15075, 15084, 0, 0, 0, nullptr, nullptr}, {-1, -1, 14, 15050, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 15, 15051, 0, 0, 0, nullptr, nullptr}};
    for (;;) {
        // Removing the last calculation can empty the picker while the screen is open, so this is
        // tested on every turn, before current_object is used without a null test. The message
        // depends on whether this run changed anything.
        if (picker.empty()) {
            msg_printf("%s", qd_msg(s.changed ? 15484 : 15244));
            break;
        }
        paint_panes();
        int r = pane_select(s.w, bar, 7, 0, 1, 0);
        if (r == KEY_HOME) break;
        picker_object* p = current_object();
        // Refers into the picker when the fields are current, so it is valid only until an action
        // rebuilds the table; it is taken anew on each turn.
        list_pane& pane = s.fields_current ? p->pane : s.objects;
        int count = s.fields_current ? int(p->fields.size()) : int(picker.size());
        int was_object = s.objects.current;
        switch (r) {
            case KEY_LEFT: s.fields_current = false; break;
            case KEY_RIGHT: s.fields_current = true; break;
            case KEY_UP: list_line_up(pane); break;
            case KEY_DOWN: list_line_down(pane, count); break;
            case KEY_PAGEUP:
            case 6: list_page_up(pane); break;
            case KEY_PAGEDOWN:
            case 5: list_page_down(pane, count); break;
            case KEY_END:  // Enter
            case KEY_TEXT_DBLCLICK:
                if (s.fields_current) toggle_current();
                break;
            case 0: object_list(false); break;
            case 2: object_list(true); break;
            case 1: {
                const char* given = nullptr;
                if (p->calculation && !p->fields.empty())
                    given = p->fields[size_t(std::clamp(p->pane.current, 0, int(p->fields.size()) - 1))].name.c_str();
                // Copies the name out of the picker, so the dialog's argument does not depend on a
                // string that a rebuild would destroy.
                std::string name = given ? given : "";
                if (calc_input_dialog(nullptr, given ? name.c_str() : nullptr, nullptr) == 1) rebuild();
                break;
            }
            case 3:
            case 4:
                // The validations or the documentation of the current field.
                if (s.fields_current && !p->calculation && !p->fields.empty())
                    documentation_window(r == 4, false,
                                         p->fields[size_t(std::clamp(p->pane.current, 0, int(p->fields.size()) - 1))].name);
                break;
            default: break;
        }
        // Another object starts with its field cursor at the top. The object is looked up again
        // because the action may have rebuilt or shortened the picker.
        if (!s.fields_current && s.objects.current != was_object && current_object()) current_object()->pane = list_pane{};
    }
    win_delete(s.w);
    ss = nullptr;
    return s.changed ? 1 : 0;
}

// --- Ask for Calculation --------------------------------------------------------------------

int calc_field_dialog(const std::string& field, const std::string& alias) {
    // Asks in steps: 0 whether to make a calculation, 1 whether to prefix the alias, 2 the
    // calculation's name, 3 the buttons. Returns 1 for a new calculation, 2 for the field under
    // its alias, 3 for the field without one, and 0 when left. toggle_real opens the dictionaries
    // before calling it.
    scr_window* w = qd_window(8, SCR_NOMINAL_COLS, 15, 0);
    if (!w) return 0;
    const char* title = qd_msg(15320);
    win_print(w, 0x20, 1, (SCR_NOMINAL_COLS - int(std::strlen(title))) / 2, title);
    const char* q1 = qd_msg(15245);
    // The answer goes one column after the question, whose length depends on the message: a text
    // of 30 characters starting in column 2 puts it in column 33.
    int a1col = 2 + int(std::strlen(q1)) + 1;
    win_print(w, 0, 3, 2, q1);
    win_print(w, 0, 4, 13, qd_msg(15246));
    win_print(w, 0, 5, 2, qd_msg(15247));
    int calc = 1, prefix = 1;
    std::string name;
    int result = 0;
    for (int step = 0;;) {
        if (step == 0) {
            int r = read_yes_no_field(w, 3, a1col, calc);
            if (r == KEY_HOME || r == KEY_PAGEUP) break;
            if (r == KEY_UP) continue;
            // Down keeps the answer given so far and 1 means yes; any other result that gets here
            // counts as no.
            calc = r == 1 || (r == KEY_DOWN && calc);
            step = 1;
            continue;
        }
        if (step == 1) {
            int r = read_yes_no_field(w, 4, 47, prefix);
            if (r == KEY_HOME || r == KEY_PAGEUP) break;
            if (r == KEY_UP) {
                step = 0;
                continue;
            }
            prefix = r == 1 || (r == KEY_DOWN && prefix);
            // Only a calculation needs a name, so a plain field goes straight to the buttons.
            step = calc ? 2 : 3;
            continue;
        }
        if (step == 2) {
            int r = read_text_field_nav(w, 5, 26, 30, name.c_str(), 0);
            if (r == KEY_HOME || r == KEY_PAGEUP) break;
            if (r == KEY_UP) {
                step = 1;
                continue;
            }
            std::string typed = qd_answer;
            // The name is read back from this buffer after check_name has had it. At most 63
            // characters fit; snprintf cuts the rest.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s", typed.c_str());
            // Down moves on without the check, so an empty name can reach the buttons; it is
            // caught there and sends the user back to step 2.
            if (r != KEY_DOWN && check_name(buf) != 0) {
                msg_printf("%s", qd_msg(15248));
                continue;
            }
            name = buf;
            step = 3;
            continue;
        }
        qd.skip_flag = false;
        menu_item bar[] = {{7, 2, 21, 0, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 0, 0, 0, 0, nullptr, nullptr}};
        int b = btn_bar_select(w, bar, 2, 0, 1, 0);
        while (b == KEY_MOUSE_POS) b = btn_bar_select(w, bar, 2, current_button_index, 1, 0);
        win_clear_area_i(w, 7, 0, 1, w->width_c, 1);
        if (b == 1) {
            // Starts again at the first question with the answers and the name kept as defaults.
            step = 0;
            continue;
        }
        // The first button and Page Down accept; any other result leaves the dialog with 0 and the
        // query untouched.
        if (b != 0 && b != KEY_PAGEDOWN) break;
        query_def& q = qd.q;
        if (calc) {
            if (name.empty()) {
                msg_printf("%s", qd_msg(15248));
                step = 2;
                continue;
            }
            sel_field* f = q.reg.make<sel_field>();
            f->name = name;
            f->flags = SF_SELECTED;
            text_line* t = q.reg.make<text_line>();
            // For alias "c" and field "price" the expression is "c.price" with the prefix and
            // "price" without it.
            t->text = prefix ? alias + "." + field : field;
            f->expr = t;
            list_append(q.fields, f);
            result = 1;
        } else if (prefix) {
            enq_add_sel_field_alias(q, qd.dict, field, alias, SF_SELECTED, -1);
            result = 2;
        } else {
            sel_field* f = enq_add_sel_field(q, qd.dict, field, "", SF_SELECTED, -1);
            // Clears the alias on the whole run of adjacent entries with this name, so that each
            // element of an array ends up unqualified.
            for (sel_field* x = f; x && x->name == field; x = x->next) x->alias.clear();
            result = 3;
        }
        q.modified = true;
        break;
    }
    qd.skip_flag = false;
    win_delete(w);
    return result;
}

// Returns 22 for remove, 21 for change and 3 for cancel; a window that cannot be opened and any
// other key count as cancel. remove_first only chooses the button that is current at the start.
int remove_modify_cancel(const char* question, bool remove_first) {
    // The box leaves two columns on each side of the question and is at least 36 wide: 40
    // characters give 44, while 20 characters give 36.
    int width = std::max<int>(int(std::strlen(question)) + 4, 36);
    scr_window* w = qd_window(5, width, 9, (SCR_NOMINAL_COLS - width) / 2);
    if (!w) return 3;
    win_print(w, 0, 1, 2, question);
    menu_item bar[] = {{3, 2, 15461, 0, 0, 0, 0, nullptr, nullptr}, {-1, -1, 15460, 0, 0, 0, 0, nullptr, nullptr},
                       {-1, -1, 7, 15067, 0, 0, 0, nullptr, nullptr}};
    int b = btn_bar_select(w, bar, 3, remove_first ? 0 : 1, 1, 0);
    while (b == KEY_MOUSE_POS) b = btn_bar_select(w, bar, 3, current_button_index, 1, 0);
    win_delete(w);
    return b == 0 ? 22 : b == 1 ? 21 : 3;
}
