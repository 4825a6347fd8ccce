// The information windows of the data browser: an object's, a field's, the documentation of
// an object and its keys, and the question asked in a window.
#include "tools/tvxbuilder/browser_parts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/dict.h"
#include "format/bigendian.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "tools/tvxbuilder/messages.h"

namespace builder::browser_parts {

// ---- Information windows ----

// Documentation of kind 1 (object), 2 (field) or 3 (field validations) for the id.
void show_documentation(int kind, int id) {
    std::vector<std::string> lines;
    unsigned char rec[DICT_DOC_LEN];
    // Documentation lines are numbered from 1 and read until one is missing. With no dictionary
    // open the loop does not run, and the status line reports that there is nothing.
    for (int line = 1; dict_count() > 0; line++) {
        if (dict_doc_line_read(-1, uint16_t(kind), uint16_t(id), uint16_t(line), rec) < 0) break;
        // 76 characters from column 2 end at column 77, inside the box.
        lines.push_back(text30(rec + DD_LINE, int(DICT_DOC_LEN) - int(DD_LINE)).substr(0, 76));
    }
    if (lines.empty()) {
        status_show(msg(kind == 1 ? 16145 : kind == 2 ? 16146 : 16147));
        return;
    }
    scr_window* w = dialog_window(scr_default_window(nullptr), 10, 80, 14, 0);
    if (!w) return;
    win_box_i(w, 0, 1, 0, 8, 80);
    int row = 2;
    for (size_t i = 0; i < lines.size(); i++) {
        win_print(w, 0, row++, 2, lines[i].c_str());
        // Rows 2 to 7 hold six lines. The wait comes here only when more lines follow, so 14 lines
        // are shown as 6, 6 and 2, and the last page waits after the loop.
        if (row == 8 && i + 1 < lines.size()) {
            if (win_wait_ok(w) < 0) {
                win_delete(w);
                return;
            }
            win_clear_area_i(w, 2, 1, 6, 78, 0);
            row = 2;
        }
    }
    win_wait_ok(w);
    win_delete(w);
}

void show_key_info(const std::string& object) {
    unsigned char obj[DICT_OBJECT_LEN];
    if (!object_record(object, obj)) return;
    // Key records are looked for only with type I, the same test that load_obj_fields makes.
    if (obj[DO_TYPE] != 'I') {
        status_show(msg(16148));
        return;
    }
    scr_window* w = dialog_window(scr_default_window(nullptr), 12, 80, 11, 0);
    if (!w) return;
    int id = int16_t(get_be16(obj + DO_ID));
    for (int index = 1;; index++) {
        unsigned char key[DICT_KEY_LEN] = {};
        put_be16(key + DK_OBJ_ID, uint16_t(id));
        put_be16(key + DK_INDEX_NO, uint16_t(index));
        // The first index number that cannot be read ends the pages, so the loop needs no upper
        // limit.
        if (dict_key_read(-1, key, 1) < 0) break;
        win_clear(w);
        win_print(w, 0x20, 1, 2, msg(16149));
        win_print(w, 0x20, 1, 12, msg(16150));
        win_print(w, 0x20, 1, 19, msg(16151));
        win_print(w, 0x20, 1, 33, msg(16152));
        win_print(w, 0x20, 1, 65, msg(16153));
        int n = int16_t(get_be16(key + DK_NUM_FIELDS));
        win_print(w, 0, 2, 9, std::to_string(index).c_str());
        win_print(w, 0, 2, 16, get_be16(key + DK_FLAGS) & 0x01 ? "N" : "Y");
        win_print(w, 0, 2, 29, std::to_string(n).c_str());
        // The count printed above is the stored one, but no more than 8 fields are listed,
        // matching the limit in load_obj_fields.
        for (int k = 0; k < n && k < 8; k++) {
            unsigned char fld[DICT_FIELD_BUF] = {};
            put_be16(fld + DF_ID, get_be16(key + DK_FLD_ID + 2 * k));
            if (dict_field_read(-1, fld, 2) >= 0) put_value(w, 2 + k, 33, text30(fld + DF_NAME), 30);
            // The mark may be stored as the letter Y or as the byte 1; both are shown as Y.
            if (key[DK_DESC_FLAG + k] == 'Y' || key[DK_DESC_FLAG + k] == 1) win_print(w, 0, 2 + k, 69, "Y");
        }
        // A negative answer stops the paging at this index; any other goes on to the next.
        if (win_wait_ok(w) < 0) break;
    }
    win_delete(w);
}

// A question window of 5 rows at row 18: 1 yes, 0 no, or the leaving key.
int ask_in_window(int message, int col) {
    scr_window* w = win_create(scr_default_window(nullptr), 0, 5, 80, 18, 0);
    if (!w) {
        show_box(msg(16029));
        // With no window to ask in, the caller gets a leaving key and not a yes or no.
        return KEY_HOME;
    }
    win_set_title(w, "");
    win_box_i(w, 0, 0, 0, 5, 80);
    win_print(w, 0, 2, 2, msg(message));
    dlg.accept_rest = false;
    int n;
    // Up has no earlier input to go to in this window, so the question is asked again.
    do n = ask_yes_no(w, 2, col, 0);
    while (n == KEY_UP);
    win_delete(w);
    return n;
}

}  // namespace builder::browser_parts
