// The field browser of the paint editor: the objects of the dictionary, an object's fields,
// the fields defined in the file and Other field, from which "f" opens the expression dialog
// on the chosen field.
#include "tools/tvxrptdesign/paint_parts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/dict.h"
#include "format/bigendian.h"
#include "foundation/catalogue.h"
#include "foundation/user.h"
#include "frontend/names.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxrptdesign/command_bar.h"
#include "tools/tvxrptdesign/statements.h"

namespace rptpaint {

namespace {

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

}  // namespace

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

}  // namespace rptpaint
