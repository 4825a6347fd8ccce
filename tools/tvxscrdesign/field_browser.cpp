// The screen painter's field browser ("f"): the fields of an object, of a reference or of the
// dictionary and those defined in the code, their information and key panels, and the dialog
// that defines a new field.
#include "tools/tvxscrdesign/browser_parts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/user.h"
#include "screen/keys.h"
#include "screen/collate.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/commands.h"
#include "tools/tvxscrdesign/driver.h"
#include "tools/tvxscrdesign/editing.h"
#include "tools/tvxscrdesign/pager.h"
#include "tools/tvxscrdesign/model.h"
#include "files/dict.h"
#include "format/bigendian.h"
#include "tools/tvxscrdesign/dialogs.h"
#include "tools/tvxscrdesign/placement.h"
#include "tools/tvxscrdesign/session.h"
#include "tools/tvxscrdesign/textedit.h"
#include "tools/tvxscrdesign/writers.h"

namespace painter {

using namespace browser_parts;

// ---- The field browser ----

namespace {

// Lets the user pick a field from lists and puts it on the canvas. add_field_browse is a loop over
// four kinds of list: a read_ function fills a browse_list, field_list runs it, and the result
// code selects the next list or ends the loop. The choice travels in browse_object, chosen_name
// and chosen_sub. While browsing, one dictionary replaces those of the painter, which must be open
// again before the canvas is changed. define_field_dialog can add a definition to the object's
// text on the way. list_objects is a loop of its own over the objects of the file.
enum : int { LIST_FIELDS, LIST_REFS, LIST_DICT, LIST_CODE };

std::string browse_object;  // the object whose fields the "f" list shows
std::string chosen_name;
// -1 stands for the field without a subscript, the same value add_occurrences gives a field that
// occurs once.
int chosen_sub = -1;
// Set once a definition line has gone into the object's text; leaving the browser without placing
// a field then still rereads.
bool field_defined = false;

// Dictionary names fill 30 bytes without a terminator, so trailing blanks and zero bytes are both
// taken off.
std::string padded_name(const unsigned char* p) {
    std::string s(reinterpret_cast<const char*>(p), 30);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The counterpart of padded_name: a longer name is cut at 30 bytes, a shorter one is filled with
// blanks.
void put_name30(unsigned char* p, const std::string& name) {
    std::memset(p, ' ', 30);
    std::memcpy(p, name.data(), std::min<size_t>(name.size(), 30));
}

// A field that occurs 3 times becomes three entries tagged 1, 2 and 3, so that one occurrence can
// be chosen directly.
void add_occurrences(browse_list& l, const std::string& name, const std::string& qualifier, int occurs) {
    if (occurs <= 1) l.entries.push_back({name, qualifier, -1});
    else
        for (int i = 1; i <= occurs; ++i) l.entries.push_back({name, qualifier, i});
}

// The tag is shown as a subscript only in the field lists; in object lists it is no occurrence
// number.
std::string field_label(const browse_entry& e, char mode) {
    std::string s = mode == 'c' && !e.qualifier.empty() ? e.qualifier + "." + e.name : e.name;
    if ((mode == 'f' || mode == 'c') && e.tag > 0) s += "[" + std::to_string(e.tag) + "]";
    return s;
}

// An unset variable gives an empty string, so callers can test the first character without a null
// check.
const char* dict_env(bool local) {
    const char* p = std::getenv(local ? "TVXUSRDICT" : "TVXDICT");
    return p ? p : "";
}

// Opens only the browser's dictionary (the local one only when its path is not empty).
void open_browser_dict() {
    close_dictionaries();
    // pm.cur_dict: 1 the local one (TVXUSRDICT), 0 the global one (TVXDICT).
    if (pm.cur_dict && !*dict_env(true)) pm.cur_dict = 0;
    dict_quiet = 1;
    // With an empty path no dictionary is open, which is why the readers below ask dict_count()
    // before they read.
    if (*dict_env(pm.cur_dict != 0)) open_dict(dict_env(pm.cur_dict != 0), 1);
}

// The painter's dictionaries again, as it opened them.
void reopen_painter_dicts() {
    close_dictionaries();
    dict_quiet = 1;
    open_dictionaries(nullptr, 1);
}

// The key fields of the "f" list's object (an indexed object's key parts), underlined there.
std::vector<std::string> key_fields;
bool info_panel = false;

// Follows the keys of an indexed object, numbered from 1 until a read fails, and turns their field
// ids into names. At most 8 fields of a key and 32 names in all are kept.
void load_key_fields(int d, const unsigned char* obj) {
    key_fields.clear();
    if (obj[DO_TYPE] != 'I') return;
    int id = int16_t(get_be16(obj + DO_ID));
    for (int index = 1; key_fields.size() < 32; ++index) {
        unsigned char key[DICT_KEY_LEN] = {};
        put_be16(key + DK_OBJ_ID, uint16_t(id));
        put_be16(key + DK_INDEX_NO, uint16_t(index));
        if (dict_key_read(d, key, 1) < 0) break;
        int fields = int16_t(get_be16(key + DK_NUM_FIELDS));
        for (int i = 0; i < fields && i < 8 && key_fields.size() < 32; ++i) {
            unsigned char fld[DICT_FIELD_BUF] = {};
            // The ids are two-byte values in a row, so the third one (i = 2) stands at DK_FLD_ID +
            // 4.
            put_be16(fld + DF_ID, get_be16(key + DK_FLD_ID + 2 * i));
            if (dict_field_read(d, fld, 2) >= 0) key_fields.push_back(padded_name(fld + DF_NAME));
        }
    }
}

// True when an accept field of the painted object already takes the field with the subscript.
bool already_accepted(const browse_entry& e) {
    for (const field_item& f : pm.fields)
        if (f.name == e.name && f.subscript == e.tag) return true;
    return false;
}

void draw_field_entry(scr_window* w, const browse_list& l, int i, char mode, bool current) {
    int at = i - l.page_start;
    // Entries run down the left column first, then down the right one: the first entry of a page
    // is at row 2, column 2, and the one COL_ROWS later at row 2, column 42.
    int row = 2 + at % COL_ROWS, col = 2 + 40 * (at / COL_ROWS);
    const browse_entry& e = l.entries[size_t(i)];
    // The mark for fields already accepted has its own place two columns before the name; the
    // blank wipes an old mark.
    if (mode == 'f' || mode == 'c') win_print(w, 0, row, col - 2, already_accepted(e) ? "*" : " ");
    bool key = mode == 'f' && std::find(key_fields.begin(), key_fields.end(), e.name) != key_fields.end();
    uint32_t flags = (current ? screen_attrs(ATTR_INVERSE) : 0) | (key ? 0x40040 : 0);
    put(w, flags, row, col, field_label(e, mode), 36);
}

// The bottom panel: the dictionaries and the keys, or the current entry's information.
void draw_key_help(scr_window* w, char mode) {
    win_clear_area_i(w, 14, 0, 9, 80, 0);
    win_box_i(w, 0, 14, 0, 9, 80);
    if (info_panel) {
        win_print(w, 0, 15, 2, msg_text(19170));
        // Objects have no picture and type, so their documentation starts one row higher and these
        // labels are left out.
        if (mode != 'o') {
            win_print(w, 0, 16, 2, msg_text(19013));
            win_print(w, 0, 16, 57, msg_text(19171));
        }
        return;
    }
    win_print(w, 0, 15, 3, msg_text(19164));
    win_put(w, 0, 15, 23, dict_env(false), 53);
    win_print(w, 0, 16, 3, msg_text(19165));
    win_put(w, 0, 16, 23, dict_env(true), 53);
    // The asterisk marks the dictionary the lists are read from.
    win_print(w, 0, pm.cur_dict ? 16 : 15, 2, "*");
    char help[300];
    std::snprintf(help, sizeof help, "DEL - %s, PageUp - %s, F2 - %s, F3 - %s, F4 - %s", msg_text(19160), msg_text(19166),
                  msg_text(19161), msg_text(19162), msg_text(19167));
    win_print(w, 0, 20, 2, help);
    win_print(w, 0, 21, 19, msg_text(mode == 'o' ? 19168 : 19169));
}

void draw_field_list(scr_window* w, const browse_list& l, char mode) {
    win_clear_area_i(w, 0, 0, 24, 80, 0);
    uint32_t reverse = screen_attrs(ATTR_INVERSE);
    if (mode == 'o') {
        win_print(w, reverse, 0, 1, msg_text(19151));
        win_print(w, reverse, 0, 23, "-");
        win_print(w, reverse, 0, 25, dict_count() > 0 ? dict_path(0) : "");
    } else if (mode == 'f') {
        win_print(w, reverse, 0, 1, msg_text(19152));
        win_print(w, reverse, 0, 18, "-");
        win_print(w, reverse, 0, 20, browse_object.c_str());
    } else {
        win_print(w, reverse, 0, 1, msg_text(19153));
    }
    // Pages are rounded up: PAGE entries make (PAGE - 1) / PAGE + 1 = 1 page, and one entry more
    // makes 2.
    int pages = (count(l) - 1) / PAGE + 1, page = l.page_start / PAGE;
    if (pages > 1) {
        char more[64];
        if (page == 0) std::snprintf(more, sizeof more, "%s ->", msg_text(19156));
        else if (page + 1 < pages) std::snprintf(more, sizeof more, "<- %s ->", msg_text(19156));
        else std::snprintf(more, sizeof more, "<- %s", msg_text(19156));
        // The first page has no "<- " in front, three characters, so it starts at 71 instead of 68
        // and the word stays in the same column.
        win_print(w, reverse, 0, page == 0 ? 71 : 68, more);
    }
    for (int i = l.page_start; i < count(l) && i < l.page_start + PAGE; ++i) draw_field_entry(w, l, i, mode, false);
    draw_key_help(w, mode);
}

// The text ends at the first zero byte, if there is one, and only then loses its trailing blanks;
// bytes after the zero are ignored.
std::string text_of(const unsigned char* p, size_t n) {
    std::string s(reinterpret_cast<const char*>(p), n);
    size_t e = s.find('\0');
    if (e != std::string::npos) s.resize(e);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The information panel of the current entry: its description, a field's picture and type,
// and the documentation lines.
void show_field_info(scr_window* w, const browse_entry& e, char mode) {
    int d = -1;
    std::string doc;
    int doc_type = 0, id = 0;
    // The entry is not in the dictionary (any more): the message names it.
    auto not_found = [&e](int message) {
        char text[200];
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(message), e.name.c_str());
        paint_msg(text);
    };
    // The old description is wiped before the read, so it does not stay beside the message when
    // the entry is not found.
    win_put(w, 0, 15, 15, "", 44);
    if (mode == 'o') {
        unsigned char obj[DICT_OBJECT_LEN] = {};
        put_name30(obj + DO_NAME, e.name);
        if (dict_count() <= 0 || (d = dict_object_read(-1, obj, 1)) < 0) return not_found(19172);
        doc = text_of(obj + DO_DOC, 40);
        // Documentation lines are stored by kind and id: kind 1 with the object's id, kind 2 below
        // with the field's.
        doc_type = 1, id = int16_t(get_be16(obj + DO_ID));
        win_clear_area_i(w, 16, 1, 6, 78, 0);
    } else {
        unsigned char fld[DICT_FIELD_BUF] = {};
        put_name30(fld + DF_NAME, e.name);
        if (dict_count() <= 0 || (d = dict_field_read(-1, fld, 1)) < 0) return not_found(19173);
        doc = text_of(fld + DF_DOC, 40);
        doc_type = 2, id = int16_t(get_be16(fld + DF_ID));
        win_put(w, 0, 16, 11, "", 44);
        win_put(w, 0, 16, 63, "", 14);
        win_clear_area_i(w, 17, 1, 5, 78, 0);
        std::string pic = default_picture(get_be16(fld + DF_DESC), fld[DF_TYPE], false);
        win_put(w, 0, 16, 12, pic.substr(0, 45).c_str(), 45);
        int type_msg = 0;
        switch (fld[DF_TYPE]) {
            case 'N': type_msg = 19174; break;
            case 'Z': type_msg = 19175; break;
            case 'F': type_msg = 19176; break;
            case 'A': type_msg = 19177; break;
            case 'S': type_msg = 19178; break;
            case 'D': type_msg = 19179; break;
            case 'T': type_msg = 19180; break;
        }
        win_put(w, 0, 16, 64, type_msg ? msg_text(type_msg) : "", 13);
    }
    win_put(w, 0, 15, 15, doc.c_str(), 40);
    int first_row = mode == 'o' ? 16 : 17;
    // Lines are numbered from 1 and end at the first one missing or at row 21, which leaves room
    // for 6 lines of an object (rows 16 to 21) or 5 of a field.
    for (int line = 1; first_row + line - 1 <= 21; ++line) {
        unsigned char rec[DICT_DOC_LEN];
        if (dict_doc_line_read(d, uint16_t(doc_type), uint16_t(id), uint16_t(line), rec) < 0) break;
        std::string text = text_of(rec + DD_LINE, 79);
        win_put(w, 0, first_row + line - 1, 2, text.c_str(), 75);
    }
}

// The commands of the field lists' panes ("o" and "c" lists; the "f" list has no Next-dict).
menu_item dict_pane[] = {
    {23, 2, 19042, 19076, 0, 0, 0, nullptr, nullptr}, {-1, -1, 19079, 19080, 0, 0, 0, nullptr, nullptr},
    {-1, -1, 19077, 0, 0, 0, 0, nullptr, nullptr},    {-1, -1, 19078, 0, 0, 0, 0, nullptr, nullptr},
};
menu_item field_pane[] = {
    {23, 2, 19042, 19076, 0, 0, 0, nullptr, nullptr},
    {-1, -1, 19077, 0, 0, 0, 0, nullptr, nullptr},
    {-1, -1, 19078, 0, 0, 0, 0, nullptr, nullptr},
};
// The values are positions in dict_pane, so the order of both must be changed together. field_pane
// has no Next-dict, and field_list makes up for that by adding one.
enum : int { FCMD_SELECT = 0, FCMD_FIND = 1, FCMD_NEXT_DICT, FCMD_OTHER, FCMD_CODE };

// "Find" in the objects of a dictionary: the first entry at or after the typed text becomes
// current; one named exactly so is chosen (true).
bool find_object(browse_list& l) {
    entry_form f;
    f.label(1, 1, 16, 19041);
    f.field(1, 18, 38, "");
    if (!f.run(19042, 4, 57)) return false;
    std::string typed = f.text(0);
    if (l.entries.empty()) return false;
    size_t i = 0;
    // The loop stops at the last entry at the latest, so i stays valid when all names come before
    // the typed text. It relies on the list being in collating order.
    for (; i + 1 < l.entries.size(); ++i) {
        const std::string& n = l.entries[i].name;
        if (str_collate_cmp(n.c_str(), typed.c_str(), int(std::min(n.size(), typed.size())), int(typed.size())) >= 0)
            break;
    }
    go_to_entry(l, int(i));
    // Lengths are compared first because the search also stops at a longer name: typing "cust"
    // moves to "customer" but does not choose it.
    return l.entries[i].name.size() == typed.size() &&
           str_collate_cmp(l.entries[i].name.c_str(), typed.c_str(), int(typed.size()), int(typed.size())) == 0;
}

// A list of the field browser: 1 a field was chosen (or defined), 2 the other dictionary, 4 the
// objects of the dictionary, 5 an object was chosen, 6 the fields of the code; -1 left, -2
// back (PageUp); or the Other-field dialog's result.
int field_list(scr_window* w, browse_list& l, char mode) {
    info_panel = false;
    draw_field_list(w, l, mode);
    menu_item* pane = mode == 'f' ? field_pane : dict_pane;
    int pane_count = mode == 'f' ? 3 : 4;
    for (;;) {
        if (count(l) > 0) {
            if (info_panel) show_field_info(w, l.entries[size_t(l.current())], mode);
            draw_field_entry(w, l, l.current(), mode, true);
        }
        int page = l.page_start;
        bool moved = false;
        int code = pane_command(w, pane, pane_count, l, &moved);
        // Position 2 of field_pane is the other-field command and becomes 3, FCMD_OTHER.
        if (mode == 'f' && code >= FCMD_NEXT_DICT) ++code;  // no Next-dict in this pane
        if (count(l) > 0 && page == l.page_start) draw_field_entry(w, l, std::min(l.current(), count(l) - 1), mode, false);
        // A plain move only goes round the loop again, while a move that came with a selection
        // goes on to the switch.
        if (moved && code != FCMD_SELECT) {
            // Another page means other entries in each place, so the whole list is drawn; within a
            // page the single entries are enough.
            if (page != l.page_start) draw_field_list(w, l, mode);
            continue;
        }
        switch (code) {
            case FCMD_SELECT: {
                if (count(l) == 0) continue;
                const browse_entry& e = l.entries[size_t(l.current())];
                if (mode == 'o') {
                    browse_object = e.name;
                    return 5;
                }
                chosen_name = e.name;
                chosen_sub = e.tag;
                return 1;
            }
            case FCMD_FIND:
                // In a field list there is no object to search for here, so the command leads to
                // the objects of the dictionary instead.
                if (mode != 'o') return 4;
                if (find_object(l)) {
                    browse_object = l.entries[size_t(l.current())].name;
                    return 5;
                }
                draw_field_list(w, l, mode);
                continue;
            case FCMD_NEXT_DICT: return 2;
            // The dialog's result becomes that of the list: 1 is handled like a field chosen from
            // it, and -1 leaves the whole browser, not just the dialog.
            case FCMD_OTHER: return define_field_dialog();
            case FCMD_CODE: return 6;
            case KEY_HOME: return -1;
            case KEY_PAGEUP: return -2;
            case KEY_HELP_SHIFT:
                // The panel's content is not drawn here; the next round of the loop fills it for
                // the current entry.
                info_panel = !info_panel;
                draw_key_help(w, mode);
                continue;
            default:
                if (code < 0) continue;
                show_message(msg_text(19158));
                continue;
        }
    }
}

int read_dict_objects(scr_window* w) {
    browse_list l;
    unsigned char rec[DICT_OBJECT_LEN] = {};
    // The walk starts at names from "a" on and ends at an empty name or one that begins with "~".
    put_name30(rec + DO_NAME, "a");
    int d = dict_count() > 0 ? dict_object_start(-1, rec, 1) : -1;
    while (d >= 0 && dict_object_next(d, rec, 1) >= 0) {
        std::string name = padded_name(rec + DO_NAME);
        if (name.empty() || name[0] == '~') break;
        // Objects that need a higher level than the user's are left out of the list without a
        // message.
        if (int16_t(get_be16(rec + DO_SEC)) > security_level) continue;
        l.entries.push_back({name, "", 0});
    }
    if (l.entries.empty()) {
        msg_printf("%s", msg_text(19182));
        // 0 is none of the list codes, so add_field_browse leaves the browser after the message.
        return 0;
    }
    return field_list(w, l, 'o');
}

// The references of the painted object are listed as objects, so choosing one gives 5 and leads on
// to its fields. The list may be empty.
int read_ref_objects(scr_window* w) {
    browse_list l;
    if (obj_node* o = current_object())
        for (const obj_ref& r : o->obj_refs) l.entries.push_back({r.name, "", 0});
    return field_list(w, l, 'o');
}

// The dictionary is asked first; only an object it does not have is looked for among the "object"
// statements of the file. Those have no key fields, so the names left from an earlier object are
// cleared before.
int read_object_fields(scr_window* w) {
    browse_list l;
    unsigned char obj[DICT_OBJECT_LEN] = {};
    put_name30(obj + DO_NAME, browse_object);
    int d = dict_count() > 0 ? dict_object_read(-1, obj, 1) : -1;
    key_fields.clear();
    if (d < 0) {
        // An "object" statement of the file.
        for (const objdef_node& def : pm.objdefs)
            if (def.name == browse_object)
                for (size_t f : def.fields)
                    if (f < pm.field_list.size())
                        add_occurrences(l, pm.field_list[f].name, "", pm.field_list[f].occurs);
    } else {
        load_key_fields(d, obj);
        int id = int16_t(get_be16(obj + DO_ID));
        unsigned char member[DICT_RECORD_LEN] = {};
        put_be16(member + DR_OBJ_ID, uint16_t(id));
        // The walk begins at offset 0 of the object and ends at the first member that belongs to
        // another object id.
        put_be16(member + DR_OFFSET, 0);
        if (dict_record_start(d, member, 1) >= 0) {
            while (dict_record_next(d, member, 1) >= 0) {
                if (int16_t(get_be16(member + DR_OBJ_ID)) != id) break;
                unsigned char fld[DICT_FIELD_BUF] = {};
                put_be16(fld + DF_ID, get_be16(member + DR_FLD_ID));
                // A member whose field record cannot be read is skipped, and the rest of the
                // object is still listed.
                if (dict_field_read(d, fld, 2) < 0) continue;
                add_occurrences(l, padded_name(fld + DF_NAME), "", int16_t(get_be16(fld + DF_OCCURS)));
            }
        }
    }
    return field_list(w, l, 'f');
}

int read_code_fields(scr_window* w) {
    browse_list l;
    obj_node* o = current_object();
    if (o)
        for (const field_node& f : o->local_fields) add_occurrences(l, f.name, o->name, f.occurs);
    // Fields of the file follow the local ones, without those a local field of the same name
    // hides, so that a name stands for one definition.
    for (const field_node& f : pm.field_list) {
        bool local = false;
        if (o)
            for (const field_node& lf : o->local_fields) local = local || lf.name == f.name;
        if (!local) add_occurrences(l, f.name, "", f.occurs);
    }
    int r = field_list(w, l, 'c');
    // A field of the code belongs to no browsed object. With the name empty, LIST_FIELDS shows the
    // dictionary's objects instead of the fields of an old choice.
    if (r == 1) browse_object.clear();
    return r;
}

bool valid_name(const std::string& s) {
    // The casts matter because isalpha and isalnum are undefined for negative char values. "_qty2"
    // passes, while "2nd" and a name of 31 characters do not.
    if (s.empty() || s.size() > 30 || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

int check_field_name(char* text) {
    if (valid_name(text)) return 0;
    show_message(msg_text(19186));
    return -1;
}

int check_subscript(char* text) {
    // An empty answer is accepted and means no subscript; "0" and "abc" both convert to 0 and are
    // refused.
    if (!*text || std::atoi(text) != 0) return 0;
    show_message(msg_text(19188));
    return -1;
}

bool starts_with_word(const std::string& line, const char* word) {
    size_t s = line.find_first_not_of(" \t");
    if (s == std::string::npos) return false;
    size_t n = std::strlen(word);
    if (line.compare(s, n, word) != 0) return false;
    // The word must not run on: "fields" does not count as "field", but the bare word at the end
    // of the line does.
    return s + n >= line.size() || !std::isalnum(static_cast<unsigned char>(line[s + n]));
}

// The definition line put into the object's text, read again: false (the line taken out)
// when the field it defines is still unknown.
bool insert_definition(bool local, const std::string& name, const std::string& definition) {
    std::string line = std::string(local ? "local field " : "field ") + name + " " + definition + "\n";
    int at = 0;
    // A local definition goes right below the first menu, screen or procedure line, so a header at
    // index 4 gives 5. A global one goes below the "field" lines that open the text. Without such
    // lines it becomes the first line.
    if (local) {
        for (size_t i = 0; i < pm.src_lines.size(); ++i)
            if (starts_with_word(pm.src_lines[i], "menu") || starts_with_word(pm.src_lines[i], "screen") ||
                starts_with_word(pm.src_lines[i], "procedure")) {
                at = int(i) + 1;
                break;
            }
    } else {
        while (size_t(at) < pm.src_lines.size() && starts_with_word(pm.src_lines[size_t(at)], "field")) ++at;
    }
    // The whole text is kept so that a refused definition can be taken back exactly.
    std::vector<std::string> kept = pm.src_lines;
    insert_line(at, line);
    reload_object();
    // Besides the answer, the lookup leaves the new field in cur_field, where define_field_dialog
    // reads its number of occurrences.
    if (lookup_field(name) == 1) return true;
    pm.src_lines = kept;
    // Assigning the old lines brings back the text alone; the line numbers are moved back by a
    // call of its own before the object is read again.
    shift_obj_lines(1, -1);
    reload_object();
    return false;
}

}  // namespace

// Without a path in TVXUSRDICT the switch has no effect, since open_browser_dict goes back to the
// global dictionary.
void switch_dict() {
    pm.cur_dict = !pm.cur_dict;
    open_browser_dict();
}

// Gives 1 with chosen_name and chosen_sub set, or -1 when the user left. A field already known
// skips the definition and goes straight to the subscript.
int define_field_dialog() {
    entry_form f;
    f.label(1, 1, 16, 19044);
    f.field(1, 18, 38, "", check_field_name);
    if (!f.run(19043, 4, 57)) return -1;
    std::string name = f.text(0);
    if (!valid_name(name)) return -1;
    chosen_name = name;
    bool several = false;
    if (lookup_field(name) == 1) {
        several = cur_field.occurs > 1;
    } else {
        int create = ask_box(msg_text(19032), 0, msg_text(19045));
        if (create < 0) return -1;
        if (create == 1) {
            // The name is used without a definition here. How often the field occurs is not known
            // then, so the subscript is asked for.
            several = true;
        } else {
            int local = ask_box(msg_text(19032), 1, msg_text(19046));
            if (local < 0) return -1;
            for (;;) {
                entry_form def;
                def.label(1, 1, 16, 19047);
                def.field(1, 18, 38, "");
                if (!def.run(19043, 4, 57)) return -1;
                // A definition that does not make the field known has already been taken out
                // again, so the user can retry or leave with the text as it was.
                if (insert_definition(local == 0, name, def.text(0))) break;
                show_message(msg_text(19187));
            }
            field_defined = true;
            text_changed = 1;
            several = cur_field.occurs > 1;
        }
    }
    chosen_sub = -1;
    if (several) {
        entry_form s;
        s.label(1, 1, 20, 19048);
        s.field(1, 22, 34, "", check_subscript);
        // Leaving this box keeps the choice: the field is used without a subscript.
        if (!s.run(19043, 4, 57)) return 1;
        if (!s.text(0).empty()) chosen_sub = std::atoi(s.text(0).c_str());
    }
    return 1;
}

void add_field_browse() {
    scr_window* w = ed.window;
    obj_node* o = current_object();
    size_t refs = o ? o->obj_refs.size() : 0;
    browse_object = refs ? o->obj_refs[0].name : "";
    chosen_name.clear();
    chosen_sub = -1;
    field_defined = false;
    // The first list depends on the references: several are listed, a single one opens its fields
    // at once, and none leads to the fields of the code. back starts as the same list, so an early
    // PageUp stays there.
    int state = refs > 1 ? LIST_REFS : refs == 1 ? LIST_FIELDS : LIST_CODE, back = state;
    open_browser_dict();
    browsing = true;
    // Leaving the browser: the help key pages the help file again, the painter's dictionaries
    // are open again.
    struct leave_browser {
        // Runs on each way out. After a choice the painter's dictionaries are already open; they
        // are then closed and opened once more.
        ~leave_browser() {
            browsing = false;
            reopen_painter_dicts();
        }
    } leave;
    for (;;) {
        int r = state == LIST_FIELDS ? (browse_object.empty() ? read_dict_objects(w) : read_object_fields(w))
                : state == LIST_REFS ? read_ref_objects(w)
                : state == LIST_DICT ? read_dict_objects(w)
                                     : read_code_fields(w);
        if (r == 1 && !chosen_name.empty()) {
            lookup_field(chosen_name);
            // These two types only bring up a message; the choice still goes on to the question
            // below.
            if (cur_field.type == 'X' || cur_field.type == 'J') {
                char text[200];
                std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(19183), chosen_name.c_str(), msg_text(19184));
                paint_msg(text);
            }
        }
        if (r == 2) {
            switch_dict();
            back = state;
            state = LIST_DICT;
        } else if (r == -2) {
            // Only one step is remembered, so a second PageUp shows the same list again.
            state = back;
        } else if (r == 1) {
            int display = ask_box(msg_text(19034), 1, msg_text(19049));
            // These two answers go back to the list that was open, with the chosen field not
            // placed.
            if (display == -2 || display == -7) continue;
            browsing = false;
            // The canvas commands below need the painter's own dictionaries, and the destructor
            // would bring them back only after those commands.
            reopen_painter_dicts();
            ed.redraw = true;
            if (display == 0) add_display_expr(chosen_name + subscript_text(chosen_sub));
            else if (display == 1) add_accept_field(chosen_name, chosen_sub);
            else if (field_defined) reread();
            return;
        } else if (r == 4 || r == 5 || r == 6 || r == 7) {
            back = state;
            state = r == 4 ? LIST_DICT : r == 5 ? LIST_FIELDS : r == 6 ? LIST_CODE : LIST_REFS;
        } else {
            ed.redraw = true;
            if (field_defined) reread();
            return;
        }
    }
}

// Shows the objects until object_browser gives a negative result, which is returned. The statics
// keep page, cursor and sort order for the next call.
int list_objects() {
    if (pm.objects.empty()) {
        msg_printf("%s", msg_text(19181));
        return 0;
    }
    static browse_list kept;
    static bool sorted = false;
    scr_window* w = session.main_window;
    for (;;) {
        // The list is built anew in each round, because a command may have changed the objects.
        browse_list l;
        for (const obj_node& o : pm.objects) l.entries.push_back({o.name, "", o.kind});
        if (sorted)
            std::stable_sort(l.entries.begin(), l.entries.end(),
                             [](const browse_entry& a, const browse_entry& b) { return upper(a.name) < upper(b.name); });
        // The kept page may lie beyond a list that has become shorter, so it is limited to the
        // start of the last page. If PAGE were 10, 23 entries would give 22 / 10 * 10 = 20.
        l.page_start = std::min(kept.page_start, std::max(0, count(l) - 1) / PAGE * PAGE);
        l.row = kept.row;
        l.col = kept.col;
        // A kept cursor position that holds no entry falls back to the first place of the page.
        if (!holds(l, l.row, l.col)) l.row = l.col = 2;
        int r = object_browser(w, l);
        kept.page_start = l.page_start, kept.row = l.row, kept.col = l.col;
        if (r < 0) return r;
        // The entry's object by name: the model is read again after each paint or edit.
        const std::string name = l.entries[size_t(l.current())].name;
        int index = -1;
        for (size_t i = 0; i < pm.objects.size(); ++i)
            if (pm.objects[i].name == name) index = int(i);
        // An object whose name is no longer in the model is passed over, and the list is shown
        // again.
        if (index < 0) continue;
        if (r == 0 || r == 'p') {
            ed.display_only = 0;
            paint_object(index);
            // The background of objects shown for display only is forgotten.
            std::memset(pm.repeat_canvas, 0, sizeof pm.repeat_canvas);
            displayed.clear();
        } else if (r == 'd') {
            // Read for display only: the background of the objects painted next.
            ed.display_only = 1;
            // The name is noted only after a successful paint and only once, however often the
            // object is shown.
            if (paint_object(index) == 1 && !was_displayed(name)) displayed.push_back(name);
            // The flag is global, so it has to be cleared here; otherwise later painting would
            // still count as display only.
            ed.display_only = 0;
        } else if (r == 'e') {
            if (edit_external(session.work, index)) session.changed = true;
        } else if (r == 's') {
            spool_source(index);
        } else if (r == 'o') {
            // The order changes when the next round builds the list; the objects in the model keep
            // theirs.
            sorted = true;
        } else if (r == 'u') {
            sorted = false;
        } else if (r == 'v') {
            toggle_verbose();
        }
    }
}

}  // namespace painter
