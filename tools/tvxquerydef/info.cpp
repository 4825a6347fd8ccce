// The dictionary information windows of the object and field lists: the documentation and
// validation texts of an object or field, and the keys of an indexed object. They only read.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/dict.h"
#include "format/bigendian.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

// Both match the window layouts: 7 text rows inside a box 9 high, and 6 key field rows, the height
// keys_window clears for each index.
constexpr int DOC_ROWS = 7, KEY_FIELDS_SHOWN = 6;

// Names are fixed 30-byte fields padded with zeros. A longer name is cut, and one of exactly 30
// has no terminator, so read it back with text_of.
void put_name(unsigned char* at, const std::string& name) {
    std::memset(at, 0, 30);
    std::memcpy(at, name.data(), std::min<size_t>(name.size(), 30));
}

// Ends at the first zero byte or after n bytes, then drops trailing blanks, so zero-padded and
// blank-padded fields both read correctly.
std::string text_of(const unsigned char* at, size_t n) {
    size_t len = 0;
    while (len < n && at[len]) ++len;
    while (len > 0 && at[len - 1] == ' ') --len;
    return std::string(reinterpret_cast<const char*>(at), len);
}

// The line of a documentation text, or false when there is none.
bool doc_line(int type, int id, int line, std::string* text) {
    unsigned char rec[DICT_DOC_LEN];
    if (dict_doc_line_read(-1, type, id, line, rec) < 0) return false;
    *text = text_of(rec + DD_LINE, size_t(int(DICT_DOC_LEN) - int(DD_LINE)));
    return true;
}

// The dictionary record of the named object, or of the named field: false (with the message
// shown) when the dictionary has none. rec holds an object's record or a field's.
bool read_named(bool object, const std::string& name, unsigned char* rec) {
    // The name is written into rec as the search key, and the found record is then read into the
    // same buffer. rec must be large enough for the kind of record asked for.
    put_name(rec + (object ? DO_NAME : DF_NAME), name);
    if ((object ? dict_object_read : dict_field_read)(-1, rec, 1) >= 0) return true;
    msg_printf("%s '%s'", qd_msg(object ? 15249 : 15293), name.c_str());
    return false;
}

// Returns null after reporting the failure, so callers just leave. Otherwise the caller owns the
// window and must delete it.
scr_window* lower_window(int height, int row) {
    scr_window* w = win_create(scr_root, 0, height, SCR_NOMINAL_COLS, row, 0);
    if (!w) qd_cant_define();
    else win_set_title(w, "");
    return w;
}

}  // namespace

void documentation_window(int documentation, bool object, const std::string& name) {
    // Large enough for either record, since the same buffer serves objects and fields.
    unsigned char rec[std::max<int>(DICT_OBJECT_LEN, DICT_FIELD_BUF)] = {};
    if (!read_named(object, name, rec)) return;
    int id = int16_t(get_be16(rec + (object ? DO_ID : DF_ID)));
    // The documentation argument matters only for fields, where it chooses type 2 over type 3; an
    // object always reads type 1.
    int type = object ? 1 : documentation ? 2 : 3;
    std::string line;
    if (!doc_line(type, id, 1, &line)) {
        msg_printf("%s", qd_msg(object ? 15294 : documentation ? 15295 : 15296));
        return;
    }
    scr_window* w = lower_window(10, 14);
    if (!w) return;
    win_box_i(w, 0, 0, 0, 9, SCR_NOMINAL_COLS);
    int shown = 0;
    for (int n = 1;; ++n) {
        if (n > 1 && !doc_line(type, id, n, &line)) break;
        // The page is turned only when a further line has been read, so a text of exactly 7 lines
        // waits once and shows no empty page.
        if (shown == DOC_ROWS) {
            win_wait_ok(w);
            win_clear_area_i(w, 1, 1, DOC_ROWS, SCR_NOMINAL_COLS - 2, 1);
            shown = 0;
        }
        win_put(w, 0, 1 + shown, 2, line.c_str(), 76);
        ++shown;
    }
    win_wait_ok(w);
    win_delete(w);
}

void keys_window(const std::string& name) {
    unsigned char obj[DICT_OBJECT_LEN] = {};
    if (!read_named(true, name, obj)) return;
    if (obj[DO_TYPE] != 'I') {
        msg_printf("%s", qd_msg(15297));
        return;
    }
    int id = int16_t(get_be16(obj + DO_ID));
    scr_window* w = lower_window(10, 13);
    if (!w) return;
    win_print(w, 0x10, 1, 2, qd_msg(15298));
    win_print(w, 0x10, 1, 12, qd_msg(15299));
    win_print(w, 0x10, 1, 19, qd_msg(15300));
    win_print(w, 0x10, 1, 33, qd_msg(15301));
    // Indexes are numbered from 1 without gaps, and the first failed read ends the list. Each
    // index is shown on its own until the user confirms.
    for (int index = 1;; ++index) {
        unsigned char key[DICT_KEY_LEN] = {};
        put_be16(key + DK_OBJ_ID, id);
        put_be16(key + DK_INDEX_NO, index);
        if (dict_key_read(-1, key, 1) < 0) break;
        win_clear_area_i(w, 3, 0, 6, SCR_NOMINAL_COLS, 1);
        win_printf(w, 0, 3, 9, "%d", index);
        // A set low bit shows as N, a clear one as Y.
        win_print(w, 0, 3, 16, (get_be16(key + DK_FLAGS) & 1) ? "N" : "Y");
        int fields = int16_t(get_be16(key + DK_NUM_FIELDS));
        win_printf(w, 0, 3, 29, "%d", fields);
        // The full field count is displayed above, but names are listed for the first 6 only.
        for (int i = 0; i < fields && i < KEY_FIELDS_SHOWN; ++i) {
            unsigned char fld[DICT_FIELD_BUF] = {};
            put_be16(fld + DF_ID, get_be16(key + DK_FLD_ID + 2 * i));
            // Here the field is looked up by its id with mode 2, where a name goes with mode 1. An
            // unreadable field leaves its row blank.
            std::string fname = dict_field_read(-1, fld, 2) >= 0 ? text_of(fld + DF_NAME, 30) : "";
            win_put(w, 0, 3 + i, 33, fname.c_str(), 30);
        }
        win_wait_ok(w);
    }
    win_delete(w);
}

// Unlike keys_window this shows no message: an unknown or non-indexed object gives an empty list.
// Fields come in index order, at most 32 in all, and one used by several indexes appears once for
// each.
std::vector<std::string> load_key_fields(const std::string& object) {
    std::vector<std::string> names;
    unsigned char obj[DICT_OBJECT_LEN] = {};
    put_name(obj + DO_NAME, object);
    if (dict_object_read(-1, obj, 1) < 0 || obj[DO_TYPE] != 'I') return names;
    int id = int16_t(get_be16(obj + DO_ID));
    for (int index = 1; names.size() < 32; ++index) {
        unsigned char key[DICT_KEY_LEN] = {};
        put_be16(key + DK_OBJ_ID, id);
        put_be16(key + DK_INDEX_NO, index);
        if (dict_key_read(-1, key, 1) < 0) break;
        // The stored count is limited to the 2-byte ids that fit between DK_FLD_ID and
        // DK_DESC_FLAG, so a bad count cannot read past them; a negative one gives no fields.
        int fields = std::min<int>(int16_t(get_be16(key + DK_NUM_FIELDS)), (int(DK_DESC_FLAG) - int(DK_FLD_ID)) / 2);
        for (int i = 0; i < fields && names.size() < 32; ++i) {
            unsigned char fld[DICT_FIELD_BUF] = {};
            put_be16(fld + DF_ID, get_be16(key + DK_FLD_ID + 2 * i));
            // Unreadable fields are skipped, so positions in the result need not match positions
            // in the key.
            if (dict_field_read(-1, fld, 2) >= 0) names.push_back(text_of(fld + DF_NAME, 30));
        }
    }
    return names;
}

namespace {

const char* type_name(char t) {
    switch (t) {
        case 'A': return "Alpha";
        case 'D': return "Date";
        case 'F': return "Float";
        case 'N': return "Numeric";
        case 'S': return "String";
        case 'T': return "Time";
        case 'Z': return "Zoned";
    }
    // An unknown type shows as blank.
    return "";
}

void put_number(scr_window* w, int row, int col, int value, int width) {
    win_put(w, 0, row, col, std::to_string(value).c_str(), width);
}

void show_field_info(scr_window* w, const std::string& name) {
    static const struct {
        int msg, row, col;
    } labels[] = {{15272, 15, 2}, {15273, 17, 2}, {15274, 19, 2}, {15275, 15, 60}, {15276, 16, 56}, {15277, 17, 60},
                  {19, 19, 34},   {15278, 18, 45}, {15279, 19, 46}, {15280, 19, 53}, {15281, 19, 59}, {15282, 18, 67},
                  {15283, 19, 69}};
    // Labels are drawn before the read, so a field that is not found leaves them standing without
    // values.
    for (auto& l : labels) win_print(w, 0x10, l.row, l.col, qd_msg(l.msg));
    unsigned char rec[DICT_FIELD_BUF] = {};
    put_name(rec + DF_NAME, name.substr(0, 30));
    if (dict_field_read(-1, rec, 1) < 0) {
        msg_printf("%s '%s'", qd_msg(15293), name.c_str());
        return;
    }
    uint16_t size = uint16_t(get_be16(rec + DF_DESC));
    char type = char(rec[DF_TYPE]);
    win_put(w, 0, 15, 21, text_of(rec + DF_NAME, 30).c_str(), 30);
    win_put(w, 0, 17, 21, text_of(rec + DF_DOC, 36).c_str(), 36);
    put_number(w, 19, 21, int16_t(get_be16(rec + DF_SEC)), 5);
    put_number(w, 15, 69, int16_t(get_be16(rec + DF_ID)), 6);
    put_number(w, 16, 69, int16_t(get_be16(rec + DF_SIZE)), 6);
    put_number(w, 17, 69, int16_t(get_be16(rec + DF_OLD_ID)), 6);
    put_number(w, 20, 69, int16_t(get_be16(rec + DF_OCCURS)), 6);
    win_put(w, 0, 20, 34, type_name(type), 7);
    // These defaults remain for an unknown type: length 1, no decimals and a blank sign.
    int total = 1, decimals = 0;
    const char* sign = " ";
    // For text types the descriptor is the length itself; dates and times show fixed lengths.
    if (type == 'A' || type == 'S') {
        total = size;
    } else if (type == 'D') {
        total = 4;
    } else if (type == 'T') {
        total = 8;
    } else if (type == 'F' || type == 'N' || type == 'Z') {
        // Numeric types pack three values: decimals in the low 5 bits, the other digits in the
        // next 5, and the sign in bit 0x400. 0x4E2 gives 2 decimals, 7 + 2 = 9 digits in total,
        // and sign Y.
        decimals = size & 0x1F;
        total = decimals + ((size >> 5) & 0x1F);
        sign = (size & 0x400) ? "Y" : "N";
    }
    put_number(w, 20, 45, total, 3);
    put_number(w, 20, 54, decimals, 5);
    win_put(w, 0, 20, 62, sign, 1);
}

void show_object_fields_info(scr_window* w, const std::string& name) {
    static const struct {
        int msg, row, col;
    } labels[] = {{15284, 15, 2}, {15273, 16, 2}, {15285, 17, 2}, {15286, 18, 2}, {15287, 19, 2},
                  {15288, 18, 30}, {15289, 19, 30}, {15290, 17, 65}, {15291, 18, 62}, {15292, 19, 60}};
    for (auto& l : labels) win_print(w, 0x10, l.row, l.col, qd_msg(l.msg));
    unsigned char rec[DICT_OBJECT_LEN] = {};
    if (!read_named(true, name, rec)) return;
    win_put(w, 0, 15, 23, text_of(rec + DO_NAME, 30).c_str(), 30);
    win_put(w, 0, 16, 23, text_of(rec + DO_DOC, 40).c_str(), 40);
    win_put(w, 0, 17, 23, text_of(rec + DO_FILE, 40).c_str(), 40);
    // One-byte codes are wrapped in a string to get a terminator; a zero byte shows as empty.
    win_put(w, 0, 18, 23, std::string(1, char(rec[DO_TYPE])).c_str(), 1);
    win_put(w, 0, 19, 23, std::string(1, char(rec[DO_VERSION])).c_str(), 1);
    put_number(w, 18, 51, int16_t(get_be16(rec + DO_SEC)), 5);
    win_put(w, 0, 19, 51, std::string(1, char(rec[DO_SEP])).c_str(), 1);
    put_number(w, 17, 72, int16_t(get_be16(rec + DO_OLD_ID)), 6);
    put_number(w, 18, 72, int16_t(get_be16(rec + DO_ID)), 6);
    put_number(w, 19, 72, int16_t(get_be16(rec + DO_RECSIZE)), 6);
}

}  // namespace

void info_panel(scr_window* w, int kind, bool information, const std::string& name) {
    // Clears rows 14 to 24 first, because both views and both kinds of entry put their text in
    // different places and old values would show through.
    win_clear_area_i(w, 14, 0, 11, SCR_NOMINAL_COLS, 1);
    win_box_i(w, 0, 14, 0, 9, SCR_NOMINAL_COLS);
    if (!information) {
        win_print(w, 0x10, 15, 3, qd_msg(15267));
        win_print(w, 0x10, 16, 3, qd_msg(15268));
        win_put(w, 0, 15, 23, qd.global_dict.c_str(), 53);
        win_put(w, 0, 16, 23, qd.local_dict.c_str(), 53);
        // The star marks the dictionary in use: the local one when it is open, otherwise the
        // global one.
        win_put(w, 0, qd.local_open ? 16 : 15, 2, "*", 1);
        win_print(w, 0, 21, 2, qd_msg(kind == 0 ? 15270 : 15271));
        return;
    }
    // With no entry to describe, the empty box stays on screen.
    if (name.empty()) return;
    if (kind == 0) show_object_fields_info(w, name);
    else show_field_info(w, name);
}
