// The data browser over the dictionary in use: the object list, the FIELDS IN OBJECT list, their
// grid of two columns of 13 rows, the selection rules and the information windows.
#include "tools/tvxbuilder/browser.h"
#include "tools/tvxbuilder/browser_parts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/dict.h"
#include "format/bigendian.h"
#include "foundation/paths.h"
#include "foundation/user.h"
#include "frontend/names.h"
#include "screen/collate.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/print.h"
#include "tools/tvxbuilder/convert.h"
#include "tools/tvxbuilder/messages.h"

namespace builder {

namespace browser_parts {

// Shows the objects of one of two dictionaries, and the fields of a single object, as two-column
// pages and collects what is chosen in a generation. Control runs from browse_dictionary through
// object_list::run to its select, which toggles the object, takes all its fields or opens a
// field_list. Both lists share the grid cursor, list_key and the lower panel, and wait for input
// in pane_select. Choices undone while browsing are only flagged, so their slots can be reused,
// and are erased when the browser ends. The dictionary in use, the loaded object names and the two
// display switches are namespace variables and outlast a call.
constexpr int FIRST_ROW = 2, LAST_ROW = 14, ROWS = 13, PAGE = 26;
constexpr int LEFT = 38, RIGHT = 78, TEXT_WIDTH = 36;  // a cell's text starts 36 columns left of its end

// The cursor over a list of `count` entries.
struct grid {
    // A count of 0 is valid: has() is then false for every index, which is what the drawing and
    // selecting code tests before it touches an entry.
    int count = 0;
    int first = 0, row = FIRST_ROW, col = LEFT;
    // Entries run down the left column, then down the right one. With first 26, row 5 and the
    // right column this gives 26 + 3 + 13 = 42. The result can lie past the end, so callers check
    // it with has().
    int index() const { return first + (row - FIRST_ROW) + (col == RIGHT ? ROWS : 0); }
    bool has(int i) const { return i >= 0 && i < count; }
    void home() { row = FIRST_ROW, col = LEFT; }
};

// One cursor move; true when the page turned.
bool grid_move(grid& g, int key) {
    int i = g.index();
    switch (key) {
        case KEY_DOWN:
            // Down stays in its column: from row 14, or from the last filled row, it wraps to the
            // top and never turns the page.
            if (g.row < LAST_ROW && g.has(i + 1)) g.row++;
            else g.row = FIRST_ROW;
            return false;
        case KEY_UP:
            if (g.row > FIRST_ROW) {
                g.row--;
            } else {
                int base = g.first + (g.col == RIGHT ? ROWS : 0);
                // Up from the top row goes to the last filled row of the same column. With 20
                // entries on the first page the right column starts at 13, so 20 - 13 - 1 = 6
                // gives row 8, entry 19. The max keeps an empty list on the top row.
                g.row = std::min(LAST_ROW, FIRST_ROW + std::max(0, g.count - base - 1));
            }
            return false;
        case KEY_RIGHT:
            if (g.col == LEFT) {
                // When the right column has no entry beside this one, the cursor steps down
                // instead, so that Right still advances through a short page.
                if (g.has(i + ROWS)) g.col = RIGHT;
                else if (g.row < LAST_ROW && g.has(i + 1)) g.row++;
                return false;
            }
            if (g.first + PAGE < g.count) {
                g.first += PAGE;
                g.home();
                return true;
            }
            // On the last page Right goes on to the next row of the left column. That cell is
            // filled, because an entry in the right column means the left column is full.
            g.col = LEFT;
            if (g.row < LAST_ROW) g.row++;
            return false;
        case KEY_LEFT:
            if (g.col == RIGHT) {
                g.col = LEFT;
                return false;
            }
            if (g.first > 0) {
                // The lower bound keeps first from going negative when a page starts at fewer than
                // 26 entries.
                g.first = std::max(0, g.first - PAGE);
                g.home();
                return true;
            }
            // On the first page Left runs backwards by rows: from the left column to the right
            // one, a row higher. From row 5 on the left it reaches row 4 on the right, provided
            // the right column has an entry at row 5.
            if (g.has(i + ROWS)) g.col = RIGHT;
            if (g.row > FIRST_ROW) g.row--;
            return false;
        default: return false;
    }
}

// The mouse position on the grid: the entry's cursor set and 1, -1 / 2 the page marks (from
// column prev_from), 0 elsewhere.
int grid_mouse(grid& g, int prev_from) {
    // Row 0 holds the page marks. A mark counts only under the condition by which page_marks draws
    // it, so a click where no mark is shown gives 0.
    if (mouse_row == 0) {
        if (mouse_col >= prev_from && mouse_col <= 72 && g.first > 0) return -1;
        if (mouse_col >= 75 && mouse_col <= 79 && g.first + PAGE < g.count) return 2;
        return 0;
    }
    if (mouse_row < FIRST_ROW || mouse_row > LAST_ROW) return 0;
    int col = mouse_col < 40 ? LEFT : RIGHT;
    int i = g.first + (mouse_row - FIRST_ROW) + (col == RIGHT ? ROWS : 0);
    // A click on an empty cell leaves the cursor where it was, so the cursor is not put on a
    // missing entry by the mouse.
    if (!g.has(i)) return 0;
    g.row = mouse_row, g.col = col;
    return 1;
}

// The keys both lists answer alike: the cursor keys and a mouse position over the grid (a page
// mark, from column prev_from, turns the page), and F2, which turns the information panel:
// true, with `full` set when the screen wants a full repaint; false for any other key.
bool list_key(grid& g, int key, int prev_from, bool& info, bool& full) {
    if (key == KEY_HELP_SHIFT) {
        info = !info;
        // The lower panel changes its contents and height with this switch, so the whole screen
        // has to be drawn again.
        full = true;
        return true;
    }
    if (key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT) {
        full = grid_move(g, key);
        return true;
    }
    if (key != KEY_MOUSE_POS) return false;
    int m = grid_mouse(g, prev_from);
    if (m == -1 || m == 2) {
        // No bounds check is needed here: grid_mouse gives -1 only when first is above 0 and 2
        // only when another page follows.
        g.first += m == 2 ? PAGE : -PAGE;
        g.home();
        full = true;
    }
    // A mouse position outside the cells is also taken as handled, otherwise the callers would
    // answer it with the message for a wrong key.
    return true;
}

// The area is cleared first so that a mark from the previous page disappears. The columns printed
// here must agree with those tested in grid_mouse.
void page_marks(scr_window* w, const grid& g) {
    win_clear_area_i(w, 0, 67, 1, 13, 0);
    if (g.first > 0) win_print(w, 0x20, 0, 69, " <-- ");
    if (g.first + PAGE < g.count) win_print(w, 0x20, 0, 75, " --> ");
}

// Reads a fixed-width record field that need not end in a zero byte: it takes n bytes, cuts at the
// first zero and then drops trailing blanks. A field padded with zeros and one padded with blanks
// give the same text.
std::string text30(const unsigned char* p, int n) {
    std::string s(reinterpret_cast<const char*>(p), size_t(n));
    size_t end = s.find('\0');
    if (end != std::string::npos) s.resize(end);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The field is zeroed before the copy, so a shorter text leaves no old bytes in a search key. A
// text of n bytes or more fills the field and has no terminator; text30 copes with that.
void put_text(unsigned char* p, const std::string& s, int n) {
    std::memset(p, 0, size_t(n));
    std::memcpy(p, s.data(), std::min(s.size(), size_t(n)));
}

// Padding to the full width makes the highlight cover the whole cell and lets a redraw overwrite
// what stood there.
std::string cell(const std::string& text) {
    std::string t = " " + text;
    t.resize(TEXT_WIDTH, ' ');
    return t;
}

// ---- The dictionary in use ----

int local_in_use = 1;  // 1 local, 0 global
// The starting value matches neither dictionary, so the first load_objects reads even without
// force.
int loaded_for = -1;   // the dictionary the object list was loaded for
bool show_old = false;
bool info_mode = false;
// Filled by load_objects and read by object_list through grid indexes. After a reload the grid's
// count must be set again, since has() checks against count and not against this vector.
std::vector<std::string> objects;

// An unset variable gives an empty string, which switch_dict treats the same as a variable set to
// nothing.
std::string dict_env(bool local) {
    const char* v = std::getenv(local ? "TVXUSRDICT" : "TVXDICT");
    return v ? v : "";
}

// Closes the dictionaries and opens the other of the two (the local one only when it is set).
void switch_dict() {
    close_dictionaries();
    local_in_use = !local_in_use;
    // The two checks run in this order: a missing local dictionary falls back to the global one,
    // and a missing global one to the local one. If neither is set, the result is 1.
    if (local_in_use && dict_env(true).empty()) local_in_use = 0;
    if (!local_in_use && dict_env(false).empty()) local_in_use = 1;
    dict_quiet = 1;
    open_dict(dict_env(local_in_use).c_str(), 1);
}

// Looks the object up by name. The record is cleared first so that the key holds nothing but the
// name, and with no dictionary open the answer is false without a read. On success rec holds the
// whole record.
bool object_record(const std::string& name, unsigned char* rec) {
    std::memset(rec, 0, DICT_OBJECT_LEN);
    put_text(rec + DO_NAME, name, 30);
    return dict_count() > 0 && dict_object_read(-1, rec, 1) >= 0;
}

void load_objects(bool force) {
    // The list is kept while the same dictionary stays in use. A change of show_old alters its
    // contents without changing the dictionary, so that caller has to force the load.
    if (!force && loaded_for == local_in_use) return;
    objects.clear();
    loaded_for = local_in_use;
    if (dict_count() == 0) return;
    unsigned char rec[DICT_OBJECT_LEN] = {};
    put_text(rec + DO_NAME, show_old ? "" : "a", 30);
    bool skipped = false;
    if (dict_object_start(-1, rec, 1) < 0) return;
    while (dict_object_next(-1, rec, 1) >= 0) {
        std::string name = text30(rec + DO_NAME);
        if (!show_old && !name.empty() && name[0] == '~') {
            // Names beginning with ~ are passed over in one jump: at the first of them the reading
            // restarts at a key of 30 such characters, which picks up the names sorted behind
            // them. Meeting another one after the jump ends the list, and that also prevents an
            // endless restart.
            if (skipped) break;
            skipped = true;
            std::memset(rec, 0, DICT_OBJECT_LEN);
            std::memset(rec + DO_NAME, '~', 30);
            if (dict_object_start(-1, rec, 1) < 0) break;
            continue;
        }
        // Objects with a security number above the user's level are left out of the list, so they
        // can be neither picked nor found by Find.
        if (int16_t(get_be16(rec + DO_SEC)) > security_level) continue;
        objects.push_back(name);
    }
}

// ---- The lower panel ----

void dict_panel(scr_window* w, bool fields, const browse_settings& s) {
    win_clear_area_i(w, 15, 0, 8, 80, 0);
    win_box_i(w, 0, 15, 0, 8, 80);
    win_print(w, 0, 16, 3, msg(16110));
    // 53 characters from column 23 end at column 75, inside the box; a longer path is cut.
    win_print(w, 0, 16, 23, dict_env(false).substr(0, 53).c_str());
    win_print(w, 0, 17, 3, msg(16111));
    win_print(w, 0, 17, 23, dict_env(true).substr(0, 53).c_str());
    // The star stands before the path of the dictionary in use: row 17 is the local one, row 16
    // the global one.
    win_print(w, 0, local_in_use ? 17 : 16, 2, "*");
    if (fields) {
        win_print(w, 0, 21, 2, msg(16116));
    } else {
        win_print(w, 0x20000, 21, 2, msg(16112));
        // The integrity setting takes precedence over object mode when the hint is chosen.
        win_print(w, 0, 21, 54, msg(s.integrity ? 16113 : s.object_mode ? 16114 : 16115));
    }
}

// Cuts the text to width but does not pad it, so the area must have been cleared before, as the
// panels do.
void put_value(scr_window* w, int row, int col, const std::string& text, int width) {
    std::string t = text.substr(0, size_t(width));
    win_print(w, 0, row, col, t.c_str());
}

void show_obj_info(scr_window* w, const std::string& name) {
    win_clear_area_i(w, 15, 0, 9, 80, 0);
    win_box_i(w, 0, 15, 0, 9, 80);
    struct { int m, r, c; } labels[] = {{16129, 16, 2}, {16118, 17, 2}, {16130, 18, 2}, {16131, 19, 2},
                                        {16132, 20, 2}, {16133, 19, 30}, {16134, 20, 30}, {16071, 18, 65},
                                        {16135, 19, 62}, {16136, 20, 60}};
    // The labels are printed before the record is read, so an unreadable object shows its labels
    // with empty values.
    for (const auto& l : labels) win_print(w, 0x20010, l.r, l.c, msg(l.m));
    unsigned char rec[DICT_OBJECT_LEN];
    if (!object_record(name, rec)) return;
    put_value(w, 16, 23, text30(rec + DO_NAME), 30);
    put_value(w, 17, 23, text30(rec + DO_DOC, 40), 40);
    put_value(w, 18, 23, text30(rec + DO_FILE, 40), 40);
    // A zero byte here becomes an empty C string in put_value, so an unset code prints as nothing.
    put_value(w, 19, 23, std::string(1, char(rec[DO_TYPE])), 1);
    put_value(w, 20, 23, std::string(1, char(rec[DO_VERSION])), 1);
    put_value(w, 19, 51, std::to_string(int16_t(get_be16(rec + DO_SEC))), 6);
    put_value(w, 20, 51, std::string(1, char(rec[DO_SEP])), 1);
    put_value(w, 18, 72, std::to_string(int16_t(get_be16(rec + DO_OLD_ID))), 6);
    put_value(w, 19, 72, std::to_string(int16_t(get_be16(rec + DO_ID))), 6);
    // Taken as unsigned, unlike the numbers above: a size over 32767 would otherwise show as
    // negative.
    put_value(w, 20, 72, std::to_string(get_be16(rec + DO_RECSIZE)), 6);
}

void show_field_info(scr_window* w, const std::string& name) {
    win_clear_area_i(w, 15, 0, 9, 80, 0);
    win_box_i(w, 0, 15, 0, 9, 80);
    struct { int m, r, c; uint32_t a; } labels[] = {
        {16117, 16, 2, 0x20010}, {16118, 18, 2, 0x20010}, {16119, 20, 2, 0x20010}, {16120, 16, 60, 0x20010},
        {16121, 17, 56, 0x20010}, {16122, 18, 60, 0x20010}, {19, 20, 34, 0x10}, {16123, 19, 45, 0x10},
        {16124, 20, 46, 0x10}, {16125, 20, 53, 0x10}, {16126, 20, 59, 0x10}, {16127, 19, 67, 0x10},
        {16128, 20, 69, 0x10}};
    for (const auto& l : labels) win_print(w, l.a, l.r, l.c, msg(l.m));
    unsigned char rec[DICT_FIELD_BUF] = {};
    put_text(rec + DF_NAME, name, 30);
    // The 1 reads by the name just stored; load_obj_fields uses 2 to read a field by its id.
    if (dict_count() == 0 || dict_field_read(-1, rec, 1) < 0) return;
    char type = char(rec[DF_TYPE]);
    uint16_t size = get_be16(rec + DF_DESC);
    put_value(w, 16, 21, text30(rec + DF_NAME), 30);
    put_value(w, 18, 21, text30(rec + DF_DOC, 40), 38);
    put_value(w, 20, 21, std::to_string(int16_t(get_be16(rec + DF_SEC))), 6);
    put_value(w, 16, 69, std::to_string(int16_t(get_be16(rec + DF_ID))), 6);
    put_value(w, 17, 69, std::to_string(get_be16(rec + DF_SIZE)), 6);
    put_value(w, 18, 69, std::to_string(int16_t(get_be16(rec + DF_OLD_ID))), 6);
    static const char types[] = "NZFASDT";
    const char* tp = std::strchr(types, type);
    // The position of the letter in types selects the message: A is at 3 and gives 16141. The test
    // of type is needed because strchr finds the terminating zero when asked for a zero byte.
    if (type && tp) put_value(w, 21, 34, msg(16138 + int(tp - types)), 7);
    int total = 0, decs = 0;
    std::string sign = " ";
    if (type == 'N' || type == 'Z' || type == 'F') {
        // For numeric types the size word is packed: the low five bits are the decimals, the next
        // five the digits before the point, and 0x400 the sign. 0x4E2 gives 2 decimals, 7 + 2 = 9
        // digits in total and sign Y.
        decs = size & 0x1F;
        total = ((size >> 5) & 0x1F) + decs;
        sign = size & 0x400 ? "Y" : "N";
    } else if (type == 'A' || type == 'S') {
        total = size;
    } else if (type == 'D') {
        total = 4;
    } else if (type == 'T') {
        total = 8;
    }
    put_value(w, 21, 45, std::to_string(total), 3);
    put_value(w, 21, 54, std::to_string(decs), 5);
    put_value(w, 21, 62, sign, 1);
    put_value(w, 21, 69, std::to_string(int16_t(get_be16(rec + DF_OCCURS))), 6);
}

// ---- Fields of one object ----

struct field_entry {
    std::string name;
    // Stays -1 for a field that does not repeat; occurrences of a repeating field count from 1.
    int32_t subscript = -1;
    uint32_t flags = 0;
    // One bit per index, with bit 0 for index 1. A field in indexes 1 and 3 has the value 5.
    uint32_t in_index = 0;
    int id = 0;
};

// The parts of an object record the browser works with, decoded once so that the lists need not
// keep the raw record.
struct object_info {
    std::string name;
    int id = 0;
    char file_type = ' ';
    std::string file;
};

object_info read_object(const unsigned char* rec) {
    object_info o;
    o.name = text30(rec + DO_NAME);
    o.id = int16_t(get_be16(rec + DO_ID));
    o.file_type = char(rec[DO_TYPE]);
    char expanded[260] = {};
    expand_path_vars(text30(rec + DO_FILE, 40).c_str(), expanded, sizeof expanded);
    o.file = expanded;
    // The version character is appended to the expanded file name unless it is blank or zero. The
    // length test keeps the result within 259 characters, the most that a 260-byte buffer holds
    // with its terminator.
    if (rec[DO_VERSION] != ' ' && rec[DO_VERSION] != 0 && o.file.size() < 259) o.file += char(rec[DO_VERSION]);
    return o;
}

// One entry per field occurrence in record order, key fields marked.
std::vector<field_entry> load_obj_fields(const object_info& o) {
    std::vector<field_entry> v;
    unsigned char member[DICT_RECORD_LEN] = {};
    // The rest of the key stays zero, so the reading starts ahead of the object's members.
    put_be16(member + DR_OBJ_ID, uint16_t(o.id));
    if (dict_record_start(-1, member, 1) >= 0) {
        while (dict_record_next(-1, member, 1) >= 0) {
            // Reading on by key runs into the members of the next object, so a change of id marks
            // the end.
            if (int16_t(get_be16(member + DR_OBJ_ID)) != o.id) break;
            unsigned char fld[DICT_FIELD_BUF] = {};
            put_be16(fld + DF_ID, get_be16(member + DR_FLD_ID));
            // A member whose field record cannot be read is left out without a message, and the
            // rest still load.
            if (dict_field_read(-1, fld, 2) < 0) continue;
            int occurs = int16_t(get_be16(fld + DF_OCCURS));
            std::string name = text30(fld + DF_NAME);
            int id = int16_t(get_be16(fld + DF_ID));
            // A field with 3 occurrences gives three entries with subscripts 1 to 3 that share one
            // id; with 0 or 1 occurrence it gives a single entry with subscript -1.
            if (occurs <= 1) v.push_back({name, -1, 0, 0, id});
            else
                for (int i = 1; i <= occurs; i++) v.push_back({name, i, 0, 0, id});
        }
    }
    if (o.file_type == 'I') {
        for (int index = 1; index <= 16; index++) {
            unsigned char key[DICT_KEY_LEN] = {};
            put_be16(key + DK_OBJ_ID, uint16_t(o.id));
            put_be16(key + DK_INDEX_NO, uint16_t(index));
            // Indexes are taken as numbered without gaps from 1, so the first number that cannot
            // be read ends the search.
            if (dict_key_read(-1, key, 1) < 0) break;
            // At most 8 field ids are read from a key record, whatever count it holds; a negative
            // count skips the loop.
            int n = std::min(8, int(int16_t(get_be16(key + DK_NUM_FIELDS))));
            for (int k = 0; k < n; k++) {
                int id = int16_t(get_be16(key + DK_FLD_ID + 2 * k));
                // The search does not stop at the first match, because each occurrence of a
                // repeating field is an entry with the same id and needs the mark.
                for (field_entry& e : v)
                    if (e.id == id) e.flags |= GF_KEY, e.in_index |= 1u << (index - 1);
            }
        }
    }
    return v;
}

// Fills a chosen field from its dictionary record; false (with the message) when unreadable.
bool fill_field(gen_field& f) {
    // Works from f.name, which the caller must have set. Subscript, flags and in_index are not
    // touched, so the caller sets them as well.
    unsigned char fld[DICT_FIELD_BUF] = {};
    put_text(fld + DF_NAME, f.name, 30);
    if (dict_count() == 0 || dict_field_read(-1, fld, 1) < 0) {
        show_box(std::string(msg(16137)) + " " + f.name);
        return false;
    }
    f.description = text30(fld + DF_DOC, 40);
    // The description is never left empty unless the name is empty too.
    if (f.description.empty()) f.description = f.name;
    f.occurs = int16_t(get_be16(fld + DF_OCCURS));
    f.type = char(fld[DF_TYPE]);
    f.size_word = get_be16(fld + DF_DESC);
    f.width = field_width(f.type, f.size_word, 0);
    return true;
}

// Fields chosen one by one from the same object lead here repeatedly; the name test keeps a single
// entry for it.
void add_object(generation& g, const object_info& o) {
    for (const gen_object& x : g.objects)
        if (x.name == o.name) return;
    g.objects.push_back(gen_object{o.name, o.file, o.file_type, 0});
}

// Counts without the slots flagged as deselected, which stay in the vector until the browser ends;
// the vector's size would be too high.
int live_objects(const generation& g) {
    int n = 0;
    for (const gen_object& o : g.objects) n += !(o.flags & GO_DESELECTED);
    return n;
}

// The subscript is part of the match, so occurrences of one field are chosen separately. The
// pointer goes into g.fields and must not be kept across an insertion there.
gen_field* chosen_field(generation& g, const std::string& name, int32_t subscript) {
    for (gen_field& f : g.fields)
        if (!(f.flags & GF_REMOVED) && f.name == name && f.subscript == subscript) return &f;
    return nullptr;
}

// All fields of the object at once.
void load_all_fields(generation& g, const object_info& o) {
    // Replaces whatever was chosen before, objects as well as fields.
    g.objects.assign(1, gen_object{o.name, o.file, o.file_type, 0});
    g.fields.clear();
    for (const field_entry& e : load_obj_fields(o)) {
        gen_field f;
        f.name = e.name;
        f.subscript = e.subscript;
        // fill_field has already shown its message; the remaining fields are still taken.
        if (!fill_field(f)) continue;
        f.flags = e.flags & GF_KEY;
        f.in_index = e.in_index;
        default_clauses(f, g.s.full_desc);
        g.fields.push_back(f);
    }
}

// The list of one object's fields. It is built by listing the members in order, so their order
// must match those initialisers. The creator gives the object record and window; run() fills
// entries and the grid.
struct field_list {
    const browse_settings& s;
    generation& g;
    object_info o;
    std::vector<field_entry> entries;
    grid gr;
    scr_window* w;

    std::string label(const field_entry& e) const { return e.name + (e.subscript > 0 ? subscript_text(e.subscript) : ""); }

    void draw_entry(int i, bool current) {
        if (i < gr.first || i >= gr.first + PAGE || !gr.has(i)) return;
        int k = i - gr.first;
        // Turns the position on the page into a cell: the 16th entry has k = 15, which gives row 4
        // in the right column, with text from column 42 and the star at column 40.
        int row = FIRST_ROW + k % ROWS, col = (k < ROWS ? LEFT : RIGHT) - TEXT_WIDTH;
        const field_entry& e = entries[size_t(i)];
        // The cursor's highlight wins over the key highlight, which comes back when the cursor
        // leaves the cell.
        uint32_t attr = current ? 0x40020 : (e.flags & GF_KEY) ? 0x40010 : 0;
        win_print(w, 0, row, col - 2, chosen_field(g, e.name, e.subscript) ? "*" : " ");
        win_print(w, attr, row, col, cell(label(e)).c_str());
    }

    void draw() {
        win_clear_area_i(w, 0, 0, 15, 80, 0);
        win_print(w, 0x20, 0, 1, msg(16154));
        win_print(w, 0, 0, 18, "-");
        win_print(w, 0, 0, 21, o.name.c_str());
        page_marks(w, gr);
        for (int i = gr.first; i < gr.first + PAGE; i++) draw_entry(i, false);
        // In information mode the lower area belongs to show_field_info, which run() calls before
        // it waits for each key.
        if (!info_mode) dict_panel(w, true, s);
    }

    // Enter in the list: 1 moves down, 0 stays.
    int select() {
        if (!gr.has(gr.index())) return 0;
        // With viewing only, nothing is chosen, but 1 still lets Enter move the cursor down.
        if (s.view_only) return 1;
        const field_entry& e = entries[size_t(gr.index())];
        if (gen_field* f = chosen_field(g, e.name, e.subscript)) {
            // Enter on a chosen field takes it back. The slot is flagged and not erased, and the
            // next choice can use it.
            f->flags |= GF_REMOVED;
            return 1;
        }
        int display_only = 0;
        if (s.field_addition) {
            display_only = ask_in_window(16155, 36);
            if (display_only < 0) return 0;
        }
        gen_field* f = nullptr;
        // The first removed slot is reused before the vector grows, so a new field can stand in
        // the place of an earlier one and not at the end of g.fields.
        for (gen_field& x : g.fields)
            if (x.flags & GF_REMOVED) {
                f = &x;
                break;
            }
        if (!f) f = &g.fields.emplace_back();
        *f = gen_field{};
        f->flags = GF_REMOVED;  // until it is complete
        f->name = e.name;
        f->subscript = e.subscript;
        // On failure the slot keeps its removed flag, so the half-filled field does not count as
        // chosen and is dropped at the end.
        if (!fill_field(*f)) return 0;
        if (s.field_addition) {
            f->flags = display_only == 1 ? uint32_t(GF_DISPLAY) : 0u;
            default_clauses(*f, g.s.full_desc);
            // An answer other than 1 takes the field back by flagging its slot again.
            if (s.field_addition(*f) != 1) {
                f->flags |= GF_REMOVED;
                return 0;
            }
        } else {
            f->flags = 0;
            default_clauses(*f, g.s.full_desc);
        }
        // The key marks are added after the branches above because both assign flags outright and
        // would wipe them.
        if (e.flags & GF_KEY) f->flags |= GF_KEY, f->in_index = e.in_index;
        // The object is recorded only when a field of it has really been taken.
        add_object(g, o);
        return 1;
    }

    void run() {
        entries = load_obj_fields(o);
        gr = grid{};
        gr.count = int(entries.size());
        draw();
        // Keys and Objects carry the k and o commands: the bar answers only its own letters.
        menu_item bar[] = {{19, 2, 17, 0, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, 16069, 0, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, 16067, 0, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, 16066, 0, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, MSG_OBJECTS, 0, 0, 0, 0, nullptr, nullptr}};
        for (;;) {
            if (info_mode && gr.has(gr.index())) show_field_info(w, entries[size_t(gr.index())].name);
            draw_entry(gr.index(), true);
            int r = pane_select(w, bar, 5, 0, 1, 0);
            // The highlight is removed before the key is acted on; after a cursor move there would
            // otherwise be two highlighted cells.
            draw_entry(gr.index(), false);
            bool full = false;
            switch (r) {
                case 0:
                case KEY_END:
                    if (select() == 1) grid_move(gr, KEY_DOWN);
                    full = true;
                    break;
                case 1:
                case 2:
                    // Bar entry 1 shows the documentation of kind 3, entry 2 that of kind 2.
                    if (gr.has(gr.index())) show_documentation(r == 1 ? 3 : 2, entries[size_t(gr.index())].id);
                    break;
                case 3: show_key_info(o.name); break;
                case 4: return;
                case KEY_TEXT_DBLCLICK:
                    // A double click on a cell acts like Enter there; anywhere else it sends the
                    // cursor to the first cell of the page.
                    if (grid_mouse(gr, 68) == 1) {
                        if (select() == 1) grid_move(gr, KEY_DOWN);
                    } else {
                        gr.home();
                    }
                    full = true;
                    break;
                case KEY_HOME:
                case KEY_PAGEUP: return;
                case KEY_PAGEDOWN:
                    // Page Down leaves the list only with at least one field chosen; otherwise it
                    // is answered like a wrong key.
                    if (live_fields(g) > 0) return;
                    show_box(msg(16037));
                    break;
                default:
                    if (!list_key(gr, r, 68, info_mode, full)) show_box(msg(16037));
                    break;
            }
            if (full) draw();
        }
    }
};

// ---- The object list ----

struct object_list {
    const browse_settings& s;
    // The choices are kept in the caller's generation and not here, so they survive a change of
    // dictionary, for which browse_dictionary builds a new list.
    generation& g;
    grid gr;
    scr_window* w;

    bool chosen(const std::string& name) const {
        // A name can also be present in a deselected slot, so a match by name alone does not
        // settle it.
        for (const gen_object& o : g.objects)
            if (o.name == name && !(o.flags & GO_DESELECTED)) return true;
        return false;
    }

    void draw_entry(int i, bool current) {
        if (i < gr.first || i >= gr.first + PAGE || !gr.has(i)) return;
        int k = i - gr.first;
        int row = FIRST_ROW + k % ROWS, col = (k < ROWS ? LEFT : RIGHT) - TEXT_WIDTH;
        const std::string& name = objects[size_t(i)];
        win_print(w, 0, row, col - 2, chosen(name) ? "*" : " ");
        win_print(w, current ? 0x40020 : 0, row, col, cell(name).c_str());
    }

    void draw() {
        win_clear_area_i(w, 0, 0, 15, 80, 0);
        win_print(w, 0x20, 0, 1, msg(16104));
        win_print(w, 0, 0, 23, "-");
        // 42 characters from column 25 end at column 66, just before the area that page_marks
        // clears.
        win_print(w, 0, 0, 25, dict_env(local_in_use).substr(0, 42).c_str());
        page_marks(w, gr);
        for (int i = gr.first; i < gr.first + PAGE; i++) draw_entry(i, false);
        if (!info_mode) dict_panel(w, false, s);
    }

    void toggle(const object_info& o) {
        for (gen_object& x : g.objects)
            if (x.name == o.name && !(x.flags & GO_DESELECTED)) {
                x.flags |= GO_DESELECTED;
                return;
            }
        // A deselected slot is overwritten before the vector grows. Deselecting A and then
        // choosing C puts C in A's place.
        for (gen_object& x : g.objects)
            if (x.flags & GO_DESELECTED) {
                x = gen_object{o.name, o.file, o.file_type, 0};
                return;
            }
        g.objects.push_back(gen_object{o.name, o.file, o.file_type, 0});
    }

    // The current object chosen: -3 when choosing ends, 0 otherwise.
    int select() {
        if (!gr.has(gr.index())) return 0;
        const std::string name = objects[size_t(gr.index())];
        unsigned char rec[DICT_OBJECT_LEN];
        if (!object_record(name, rec)) {
            show_box(std::string(msg(16108)) + " " + name);
            return 0;
        }
        object_info o = read_object(rec);
        if (s.object_mode) {
            toggle(o);
            // Checked right after the toggle, so with a limit of 1 the first Enter on an object
            // ends the browser.
            if (s.max_objects > 0 && live_objects(g) == s.max_objects) return -3;
            grid_move(gr, KEY_DOWN);
            return 0;
        }
        // The question about taking all fields is asked only while no field is chosen, since
        // load_all_fields would discard earlier choices.
        if (live_fields(g) == 0 && !s.view_only) {
            int all = ask_in_window(16109, 27);
            // A negative answer returns to the object list; 0 goes on to the field list.
            if (all < 0) return 0;
            if (all == 1) {
                load_all_fields(g, o);
                return -3;
            }
        }
        grid keep = gr;
        field_list fl{s, g, o, {}, {}, w};
        fl.run();
        gr = keep;
        return 0;
    }

    // Find: 0 exact (select at once), 1 moved, -1 left.
    int find() {
        scr_window* fw = dialog_window(w, 5, 80, 18, 0);
        if (!fw) return -1;
        win_box_i(fw, 0, 0, 0, 5, 80);
        win_print(fw, 0x20010, 2, 2, msg(16031));
        dlg.accept_rest = false;
        int n = input_required(fw, 2, 11, 30, "");
        win_delete(fw);
        if (n <= 0 || objects.empty()) return -1;
        const std::string& want = dlg.answer;
        size_t i = 0;
        // Stopping one short of the end means that a text sorting behind every name leaves the
        // cursor on the last entry.
        while (i + 1 < objects.size() &&
               str_collate_cmp(objects[i].c_str(), want.c_str(), int(want.size()), int(want.size())) < 0)
            i++;
        // Reverses grid::index(): entry 42 gives k = 16, so the page starts at 26 and the cursor
        // is in the right column at row 5.
        int k = int(i) % PAGE;
        gr.first = int(i) / PAGE * PAGE;
        gr.col = k < ROWS ? LEFT : RIGHT;
        gr.row = k % ROWS + FIRST_ROW;
        // The search above compares no more than the typed length, so part of a name moves the
        // cursor; 0 needs the first 30 characters to be equal.
        return objects[i].substr(0, 30) == want.substr(0, 30) ? 0 : 1;
    }

    // 1 done, -1 nothing chosen, -2 Page Up, -3 enough chosen, 2 the other dictionary.
    int run(browse_cursor* cursor) {
        load_objects(false);
        gr.count = int(objects.size());
        if (cursor && cursor->row) gr.row = cursor->row, gr.col = cursor->col, gr.first = cursor->first;
        // A remembered cursor can point past the end of a list that is now shorter; it then starts
        // on the first entry.
        if (!gr.has(gr.index())) gr = grid{gr.count};
        draw();
        menu_item bar[] = {{19, 2, 17, 0, 0, 0, 0, nullptr, nullptr},    {-1, -1, 11, 0, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, 16065, 0, 0, 0, 0, nullptr, nullptr}, {-1, -1, 16066, 0, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, 16067, 0, 0, 0, 0, nullptr, nullptr}, {-1, -1, 16068, 0, 0, 0, 0, nullptr, nullptr}};
        int result = 0;
        while (result == 0) {
            if (info_mode && gr.has(gr.index())) show_obj_info(w, objects[size_t(gr.index())]);
            draw_entry(gr.index(), true);
            int r = pane_select(w, bar, 6, 0, 1, 0);
            draw_entry(gr.index(), false);
            bool full = false;
            int page = gr.first;
            switch (r) {
                case 0:
                case KEY_END:
                    result = select();
                    full = true;
                    break;
                case 1: {
                    int f = find();
                    if (f == 0) result = select();
                    full = true;
                    break;
                }
                case 2: result = 2; break;
                case 3:
                    if (gr.has(gr.index())) show_key_info(objects[size_t(gr.index())]);
                    break;
                case 4:
                    if (gr.has(gr.index())) {
                        unsigned char rec[DICT_OBJECT_LEN];
                        if (object_record(objects[size_t(gr.index())], rec))
                            show_documentation(1, int16_t(get_be16(rec + DO_ID)));
                    }
                    break;
                case 5:
                    show_old = !show_old;
                    // Hiding the old objects shortens the list, so the cursor goes back to the
                    // start. When they are shown, the position is kept if it still has an entry.
                    if (!show_old) gr = grid{};
                    load_objects(true);
                    gr.count = int(objects.size());
                    if (!gr.has(gr.index())) gr = grid{gr.count};
                    full = true;
                    break;
                case KEY_TEXT_DBLCLICK:
                    if (grid_mouse(gr, 69) == 1) result = select();
                    full = true;
                    break;
                // Home is reported as done when something has been chosen, and as nothing chosen
                // otherwise.
                case KEY_HOME: result = live_objects(g) > 0 || live_fields(g) > 0 ? 1 : -1; break;
                case KEY_PAGEUP: result = -2; break;
                case KEY_PAGEDOWN: result = 1; break;
                default:
                    if (!list_key(gr, r, 69, info_mode, full)) show_box(msg(16037));
                    break;
            }
            // The page number is compared as well, so that a turned page is redrawn even where
            // full was not set.
            if (result == 0 && (full || page != gr.first)) draw();
        }
        // Stored on every way out, so a caller that passes the same cursor again comes back to
        // this entry.
        if (cursor) cursor->row = gr.row, cursor->col = gr.col, cursor->first = gr.first;
        return result;
    }
};

}  // namespace browser_parts

using namespace browser_parts;

void show_index_list(const std::string& object) { show_key_info(object); }

int browse_dictionary(const browse_settings& s, browse_cursor* cursor, generation& g) {
    g.objects.clear();
    g.fields.clear();
    browser_active = true;
    // Undoes in advance the change made by the first switch_dict in the loop, so the browser opens
    // the dictionary used last. Later turns of the loop do change over.
    local_in_use = !local_in_use;
    scr_window* w = scr_default_window("");
    win_set_title(w, s.browse_job ? "TALVEX Data Browser" : "tvxbuilder");
    browse_cursor at = cursor ? *cursor : browse_cursor{};
    int result;
    for (;;) {
        switch_dict();
        object_list ol{s, g, {}, w};
        result = ol.run(&at);
        if (result != 2) break;
        // The old position means nothing in another list of objects.
        at = browse_cursor{};  // the other dictionary starts on its first entry
    }
    if (cursor) *cursor = at;
    if (!s.keep_dicts) close_dictionaries();
    browser_active = false;
    // Slots flagged during browsing are erased only here, so callers get a generation that holds
    // just the live choices.
    g.fields.erase(std::remove_if(g.fields.begin(), g.fields.end(),
                                  [](const gen_field& f) { return (f.flags & GF_REMOVED) != 0; }),
                   g.fields.end());
    g.objects.erase(std::remove_if(g.objects.begin(), g.objects.end(),
                                   [](const gen_object& o) { return (o.flags & GO_DESELECTED) != 0; }),
                    g.objects.end());
    win_clear(w);
    return result;
}

}  // namespace builder

namespace builder {

bool browser_local_in_use() { return local_in_use == 1; }
std::string browser_dict_path() { return dict_env(local_in_use == 1); }

}  // namespace builder

namespace builder {

void load_object_fields(generation& g, const std::string& object) {
    unsigned char rec[DICT_OBJECT_LEN];
    // An unreadable object leaves g unchanged and shows no message.
    if (!object_record(object, rec)) return;
    load_all_fields(g, read_object(rec));
}

int browse_object_fields(const browse_settings& s, const std::string& object, generation& g) {
    g.objects.clear();
    g.fields.clear();
    // Without the advance change that browse_dictionary makes, this really goes over to the other
    // dictionary, if its path is set.
    switch_dict();
    unsigned char rec[DICT_OBJECT_LEN];
    if (!object_record(object, rec)) {
        show_box(std::string(msg(16108)) + " " + object);
        return -9;
    }
    browser_active = true;
    field_list fl{s, g, read_object(rec), {}, {}, scr_default_window("")};
    fl.run();
    browser_active = false;
    if (!s.keep_dicts) close_dictionaries();
    // Only fields need this pass: the field list does not set the deselected flag on objects.
    g.fields.erase(std::remove_if(g.fields.begin(), g.fields.end(),
                                  [](const gen_field& f) { return (f.flags & GF_REMOVED) != 0; }),
                   g.fields.end());
    return 1;
}

}  // namespace builder
