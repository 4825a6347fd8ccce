// Quick Links: whether the Quick Links table "sysinfo/QLINKS0" holds links for the table of a
// screen's SELECT or for its current row (the window's flags tell the shell's menu commands),
// and the start of the "quicklinks" program for the current row.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/operands.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/grid_export.h"
#include "files/desc.h"
#include "files/io.h"
#include "foundation/install.h"
#include "foundation/picture.h"
#include "foundation/process.h"
#include "foundation/value.h"
#include "records/obj_info.h"
#include "records/select.h"
#include "screen/collate.h"
#include "screen/msg.h"
#include "screen/screen.h"

namespace {

// Twelve characters long, the length the collating comparison in load_quick_links counts on. When
// the first link of a table carries this text as its key, ql_state becomes -1 and the links count
// for every row, so rows are flagged without a read.
const char IMPLIED[] = "/////IMPLIED";

dict_layout_obj ql_obj = {"quick_links", 'I', ' ', 0};
// The order and sizes here fix the record's bytes: load_quick_links walks this table to zero the
// non-alpha fields, so the sizes must add up to no more than QL_RECORD, and the QL_ offsets must
// agree with them.
dict_layout_field ql_fields[] = {
    {"ql_data_area", 30, 'A', 1, 0, 0},     {"ql_table", 30, 'A', 1, 0, 0},
    {"ql_key", 50, 'A', 1, 0, 0},           {"ql_sequence", 0x2080, 'N', 1, 0, 0},
    {"ql_path", 256, 'A', 1, 0, 0},         {"ql_description", 50, 'A', 1, 0, 0},
    {"ql_code", 4, 'A', 1, 0, 0},           {"created_by_user", 30, 'A', 1, 0, 0},
    {"ql_date_time", 0x2100, 'J', 1, 0, 0}, {"user_only_date1", 0x2100, 'J', 1, 0, 0},
    {"user_alpha4_1", 4, 'A', 1, 0, 0},     {"user_alpha4_2", 4, 'A', 1, 0, 0},
    {"user_only_num1", 0x2562, 'N', 1, 0, 0}, {"user_only_num2", 0x2562, 'N', 1, 0, 0},
};
// Area, table and key lead so that a lookup can use a prefix: two parts find the links of a table,
// three those of one key, and the sequence orders the links within a key.
const dict_layout_key ql_keys[] = {
    {{{"ql_data_area", 0}, {"ql_table", 0}, {"ql_key", 0}, {"ql_sequence", 0}}, 0},
};

// The open table (handle -1 when closed) and the switch that turns Quick Links off.
struct ql_table {
    // Closing resets only the handle; image and keys stay and serve the next open.
    int handle = -1;
    unsigned char* image = nullptr;
    keydesc* keys = nullptr;
};
ql_table table;
// Set when the table can't be described or opened, so later rows don't try again; cleared by
// quick_links_reset and by the administration command.
bool ql_off = false;

// The first object of the SELECT (in FROM order).
const unsigned char* first_object(select_ctx* sel) {
    if (!sel || sel->objects.empty()) return nullptr;
    for (auto& o : sel->objects)
        if (o->position == 0) return o->obj;
    // No object has position 0: the first one stored stands in for it.
    return sel->objects[0]->obj;
}

void set_row_flag(bool on) {
    if (scr_window* w = cur_window()) win_set_flags(w, on ? 0 : 2, SW_QL_ROW);
}

// Blank-filled copy of text into a field.
void put_alpha(unsigned char* to, const std::string& text, int size) {
    // Longer text is cut at size, and no terminator is written.
    std::memset(to, ' ', size_t(size));
    std::memcpy(to, text.data(), text.size() < size_t(size) ? text.size() : size_t(size));
}

std::string trimmed(const unsigned char* from, int size) {
    std::string s(reinterpret_cast<const char*>(from), size_t(size));
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
    return s;
}

// The key text of the object's current record: the values of its first key joined with '/'.
std::string key_text(const unsigned char* obj) {
    // An object without keys gives an empty text.
    uint32_t key = get_be24(obj + OBJ_KEYS);
    std::string text;
    if (!key) return text;
    bool first = true;
    for (uint32_t part = get_be24(table_at(key) + KEY_PARTS); part; part = get_be24(table_at(part) + KPART_NEXT)) {
        uint32_t fld = get_be24(table_at(part) + KPART_FIELD);
        const unsigned char* f = table_at(fld);
        uint16_t size = get_u16(f + FD_SIZEWORD) & 0x7FFF;
        unsigned char* value = field_addr(nullptr, fld, 0, obj);
        char out[2100];
        int n = 0;
        if (fld_is_number(size)) {
            double v = 0;
            fld_to_double(value, size, &v);
            int decimals = fld_decimals(size);
            // Numbers of all storage types go through a double into one zoned format with the
            // field's own decimals, so the text doesn't depend on how the key is stored. The
            // leading blanks are then dropped: "   42" becomes "42".
            uint16_t shown = fld_number_size(FLD_ZONED, 18 - decimals, decimals, true);
            n = fmt_by_type(out, &v, shown, 'N', 0);
            int lead = 0;
            while (lead < n && out[lead] == ' ') ++lead;
            std::memmove(out, out + lead, size_t(n - lead));
            n -= lead;
        } else {
            // At most 99 characters of an alpha part are used, well within the buffer.
            int length = size > 99 ? 99 : size;
            n = fmt_by_type(out, value, uint16_t(length), 'A', length);
        }
        if (n < 0) n = 0;
        while (n > 0 && static_cast<unsigned char>(out[n - 1]) <= ' ') --n;
        // The separator is written even round a blank part, which keeps the parts in place: "A",
        // blank and "7" give "A//7".
        if (!first) text += '/';
        text.append(out, size_t(n));
        first = false;
    }
    return text;
}

// Opens the table on first use; false when Quick Links are (now) off.
bool open_table() {
    if (table.handle >= 0) return true;
    if (!table.image) {
        table.image = quick_links_desc(nullptr);
        table.keys = table.image ? make_keydesc(table.image) : nullptr;
        if (!table.keys) {
            // Dropping the image too makes a later attempt build both again; an image is kept only
            // together with its keys.
            std::free(table.image);
            table.image = nullptr;
            msg_printf("%s", "Unable to allocate Quick Links table definition - ignoring");
            ql_off = true;
            return false;
        }
    }
    install_root_once();
    std::string path = std::string(tvx_net_root()) + "sysinfo/QLINKS0";
    table.handle = io_dispatch(IO_OPEN, 0, 0, const_cast<char*>(path.c_str()), 0, table.keys, 1, table.image);
    if (table.handle < 0) {
        // All error codes become -1, the one value that stands for closed.
        table.handle = -1;
        ql_off = true;
        return false;
    }
    return true;
}

// Reads the first link at or after the search record with the first `parts` key parts; the
// record read, or false when there is none (read errors count as none).
bool read_link(const std::vector<unsigned char>& search, int parts, unsigned char* found) {
    // found is both search argument and result, so the search record is copied and stays intact
    // for the next lookup. The record read may belong to another key: the caller has to compare
    // it.
    std::memcpy(found, search.data(), QL_RECORD);
    // The number of key parts travels in the top byte of the mode, for the positioning and the
    // read alike.
    int part_bits = parts << 24;
    if (io_dispatch(IO_POSITION, part_bits, table.handle, found, QL_RECORD, table.keys, 1, table.image) < 0)
        return false;
    return io_dispatch(IO_READ, IOF_NEXT | part_bits, table.handle, found, QL_RECORD, table.keys, 1,
                       table.image) >= 0;
}

// The first directory name above the file, at most 30 characters ("" when it has none).
std::string data_area_of(const unsigned char* obj) {
    std::string name = obj_file_name(obj);
    size_t last = name.find_last_of("/\\");
    // "/data/sales/orders" has its last separator at 11 and the one before at 5, which gives
    // "sales"; "sales/orders" gives "sales" as well, "/orders" nothing.
    if (last == std::string::npos || last == 0) return {};
    size_t before = name.find_last_of("/\\", last - 1);
    std::string area = name.substr(before == std::string::npos ? 0 : before + 1,
                                   last - (before == std::string::npos ? 0 : before + 1));
    return area.substr(0, 30);
}

}  // namespace

unsigned char* quick_links_desc(const char* path) {
    return make_obj_desc(path, &ql_obj, ql_fields, int(sizeof ql_fields / sizeof ql_fields[0]), ql_keys, 1);
}

// Scope 1 looks for links of the whole table, 0 for those of the current row, -1 for the implied
// key. The outcome is kept in ql_state (0 none, 1 found, -1 implied) and, for rows, in the
// window's row flag. The result is 1 only when a link was read: a row under implied links returns
// 0 with its flag on. key_only just fills the search record and returns 0.
int load_quick_links(select_ctx* sel, int scope, int key_only) {
    const unsigned char* obj = first_object(sel);
    scr_window* w = cur_window();
    if (ql_off || !obj || !w) return 0;
    win_set_flags(w, 0, SW_QL_ADMIN);
    obj_info* info = obj_state(obj);
    if (!info) return 0;
    // The first call for a row looks at the table as a whole first; without links there it ends,
    // unless the caller wants the key.
    if (scope == 0 && info->ql_search.empty()) {
        load_quick_links(sel, 1, 0);
        if (info->ql_state == 0 && !key_only) return 0;
    }
    if (scope == 1) {
        info->ql_state = 0;
        if (obj_letter(obj) != 'I' || (info->state & OST_TEMPORARY)) {
            set_row_flag(false);
            return 0;
        }
    }
    if (scope == 0 && info->ql_state == -1 && !key_only) {
        set_row_flag(true);
        return 0;
    }
    if (!get_be24(obj + OBJ_KEYS)) return 0;
    if (scope == 0 && !key_only && !obj_has_current(info)) {
        set_row_flag(false);
        return 0;
    }
    // Filling in the key needs no open table, so key_only works even where the open would fail.
    if (!key_only && !open_table()) return 0;
    if (info->ql_search.empty()) {
        // Alpha fields blank, numbers (the sequence first) zero: the search starts before the
        // first link of the key.
        info->ql_search.assign(QL_RECORD, ' ');
        size_t at = 0;
        for (const dict_layout_field& f : ql_fields) {
            size_t bytes = size_t(fld_size_bytes(f.size));
            if (f.type != 'A') std::memset(&info->ql_search[at], 0, bytes);
            at += bytes;
        }
        // Area and table stay the same for the object and are filled once; the key below is
        // written anew on each pass.
        put_alpha(&info->ql_search[QL_AREA], data_area_of(obj), QL_AREA_LEN);
        std::string name = obj_name(obj);
        put_alpha(&info->ql_search[QL_TABLE], name.substr(0, 30), QL_TABLE_LEN);
    }
    std::string key = scope == -1 ? IMPLIED : scope == 1 ? "" : key_text(obj);
    put_alpha(&info->ql_search[QL_KEY], key.substr(0, QL_KEY_LEN), QL_KEY_LEN);
    if (key_only) return 0;
    unsigned char found[QL_RECORD];
    int parts = scope == 1 ? 2 : 3;
    // Positioning can land on the next table's links, so area and table are compared in full; a
    // row must match on its key as well.
    bool link = read_link(info->ql_search, parts, found) &&
                std::memcmp(found, info->ql_search.data(), QL_AREA_LEN + QL_TABLE_LEN) == 0 &&
                (scope != 0 || std::memcmp(found + QL_KEY, &info->ql_search[QL_KEY], QL_KEY_LEN) == 0);
    if (link) {
        info->ql_state = 1;
        if (scope == 1) {
            const char* k = reinterpret_cast<const char*>(found + QL_KEY);
            if (std::memcmp(k, IMPLIED, sizeof IMPLIED - 1) == 0) info->ql_state = -1;
            else if (str_collate_cmp(k, IMPLIED, 12, 12) < 0) load_quick_links(sel, -1, 0);
        }
        // Only a row lookup turns the flag on; a table lookup that finds links leaves it as it is.
        if (scope != 0) return 1;
        set_row_flag(true);
        return 1;
    }
    set_row_flag(false);
    return 0;
}

int quick_links_command(int administration) {
    auto* sel = screen_sel();
    const unsigned char* obj = first_object(sel);
    if (!obj) return 0;
    obj_info* info = obj_state(obj);
    if (!info) return 0;
    install_root_once();
    std::string program = std::string(tvx_bin_dir()) + "tvxrun";
    std::vector<std::string> words = {program, "quicklinks"};
    if (administration) {
        // A table without links must still reach the maintenance program: state 1 passes the check
        // further down, and clearing ql_off keeps load_quick_links from returning before the key
        // is filled.
        if (info->ql_state == 0) info->ql_state = 1;
        ql_off = false;
        load_quick_links(sel, 0, 1);
        words.push_back("-maint");
    } else if (info->ql_state == -1) {
        // Under implied links the row lookups return before they write the key, so the current
        // row's key is filled in here.
        load_quick_links(sel, 0, 1);
    }
    if (info->ql_search.empty() || info->ql_state == 0) return 0;
    words.push_back(trimmed(&info->ql_search[QL_AREA], QL_AREA_LEN));
    words.push_back(trimmed(&info->ql_search[QL_TABLE], QL_TABLE_LEN));
    words.push_back(trimmed(&info->ql_search[QL_KEY], QL_KEY_LEN));
    // The pointers borrow from words, which must not change from here on.
    std::vector<const char*> argv;
    for (auto& s : words) argv.push_back(s.c_str());
    argv.push_back(nullptr);
    if (administration) {
        run_command_wait(argv.data());
        // Maintenance may have added or removed links, so the row is looked up again to bring its
        // flag up to date.
        load_quick_links(sel, 0, 0);
    } else {
        run_program_checked(argv.data());
    }
    return 0;
}

void close_quick_links() {
    if (table.handle < 0) return;
    io_dispatch(IO_CLOSE, 0, table.handle, nullptr, 0, nullptr, 0, table.image);
    table.handle = -1;
}

void quick_links_reset() {
    close_quick_links();
    // Allows a new attempt after a failed open; the ql_state and ql_search of the objects are left
    // alone.
    ql_off = false;
}

const char* quick_links_key_text(select_ctx* sel) {
    // The pointer returned is good until the next call; it is never null, and the text is empty
    // before the first lookup.
    static std::string text;
    text.clear();
    const unsigned char* obj = first_object(sel);
    obj_info* info = obj ? obj_state(obj) : nullptr;
    if (info && !info->ql_search.empty()) text = trimmed(&info->ql_search[QL_KEY], QL_KEY_LEN);
    return text.c_str();
}
