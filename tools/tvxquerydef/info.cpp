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

constexpr int DOC_ROWS = 7, KEY_FIELDS_SHOWN = 6;

void put_name(unsigned char* at, const std::string& name) {
    std::memset(at, 0, 30);
    std::memcpy(at, name.data(), std::min<size_t>(name.size(), 30));
}

std::string text_of(const unsigned char* at, size_t n) {
    size_t len = 0;
    while (len < n && at[len]) ++len;
    while (len > 0 && at[len - 1] == ' ') --len;
    return std::string(reinterpret_cast<const char*>(at), len);
}

// The line of a documentation text, or false when there is none.
bool doc_line(int type, int id, int line, std::string* text) {
    unsigned char rec[DICT_DOC_LEN] = {};
    put_be16(rec + DD_TYPE, type);
    put_be16(rec + DD_ID, id);
    put_be16(rec + DD_LINE_NO, line);
    if (dict_documentation_read(-1, rec, 1) < 0) return false;
    *text = text_of(rec + DD_LINE, size_t(int(DICT_DOC_LEN) - int(DD_LINE)));
    return true;
}

scr_window* lower_window(int height, int row) {
    scr_window* w = win_create(scr_root, 0, height, SCR_NOMINAL_COLS, row, 0);
    if (!w) qd_cant_define();
    else win_set_title(w, "");
    return w;
}

}  // namespace

void documentation_window(int documentation, bool object, const std::string& name) {
    int id = 0;
    if (object) {
        unsigned char rec[DICT_OBJECT_LEN] = {};
        put_name(rec + DO_NAME, name);
        if (dict_object_read(-1, rec, 1) < 0) {
            msg_printf("%s '%s'", qd_msg(15249), name.c_str());
            return;
        }
        id = int16_t(get_be16(rec + DO_ID));
    } else {
        unsigned char rec[DICT_FIELD_BUF] = {};
        put_name(rec + DF_NAME, name);
        if (dict_field_read(-1, rec, 1) < 0) {
            msg_printf("%s '%s'", qd_msg(15293), name.c_str());
            return;
        }
        id = int16_t(get_be16(rec + DF_ID));
    }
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
    put_name(obj + DO_NAME, name);
    if (dict_object_read(-1, obj, 1) < 0) {
        msg_printf("%s '%s'", qd_msg(15249), name.c_str());
        return;
    }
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
    for (int index = 1;; ++index) {
        unsigned char key[DICT_KEY_LEN] = {};
        put_be16(key + DK_OBJ_ID, id);
        put_be16(key + DK_INDEX_NO, index);
        if (dict_key_read(-1, key, 1) < 0) break;
        win_clear_area_i(w, 3, 0, 6, SCR_NOMINAL_COLS, 1);
        win_printf(w, 0, 3, 9, "%d", index);
        win_print(w, 0, 3, 16, (get_be16(key + DK_FLAGS) & 1) ? "N" : "Y");
        int fields = int16_t(get_be16(key + DK_NUM_FIELDS));
        win_printf(w, 0, 3, 29, "%d", fields);
        for (int i = 0; i < fields && i < KEY_FIELDS_SHOWN; ++i) {
            unsigned char fld[DICT_FIELD_BUF] = {};
            put_be16(fld + DF_ID, get_be16(key + DK_FLD_ID + 2 * i));
            std::string fname = dict_field_read(-1, fld, 2) >= 0 ? text_of(fld + DF_NAME, 30) : "";
            win_put(w, 0, 3 + i, 33, fname.c_str(), 30);
        }
        win_wait_ok(w);
    }
    win_delete(w);
}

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
        int fields = std::min<int>(int16_t(get_be16(key + DK_NUM_FIELDS)), (int(DK_DESC_FLAG) - int(DK_FLD_ID)) / 2);
        for (int i = 0; i < fields && names.size() < 32; ++i) {
            unsigned char fld[DICT_FIELD_BUF] = {};
            put_be16(fld + DF_ID, get_be16(key + DK_FLD_ID + 2 * i));
            if (dict_field_read(-1, fld, 2) >= 0) names.push_back(text_of(fld + DF_NAME, 30));
        }
    }
    return names;
}
