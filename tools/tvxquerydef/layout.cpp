// The query-level output dialogs of the Report menu.
#include <algorithm>

#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxquerydef/querydef.h"

void output_format_window() {
    query_def& q = qd.q;
    scr_window* w = win_create(scr_root, 0, 8, 29, 9, 26);
    if (!w) {
        qd_cant_define();
        return;
    }
    win_set_title(w, "");
    win_print(w, 0x10, 1, 5, qd_msg(15176));
    menu_item items[] = {{3, 2, 15356, 0, 0, 0, 0, nullptr, nullptr},
                         {4, 2, 15355, 0, 0, 0, 0, nullptr, nullptr},
                         {5, 2, 15354, 0, 0, 0, 0, nullptr, nullptr},
                         {6, 2, 15353, 0, 0, 0, 0, nullptr, nullptr}};
    int current = (q.list_flags & LF_EXTERNAL) ? 2 : (q.list_flags & LF_LOTUS) ? 3 : q.excel_format ? 1 : 0;
    int r = menu_select(w, items, 4, current, 1, 0);
    win_delete(w);
    auto clear = [&q] {
        q.list_flags &= ~uint32_t(LF_EXTERNAL | LF_LOTUS);
        q.excel_format = false;
    };
    if (r == 0 || r == 2 || r == 3) {
        clear();
        if (r == 2) q.list_flags |= LF_EXTERNAL;
        if (r == 3) q.list_flags |= LF_LOTUS;
        q.modified = true;
    } else if (r == 1) {
        scr_window* e = win_create(scr_root, 0, 5, SCR_NOMINAL_COLS, 18, 0);
        if (!e) {
            qd_cant_define();
            return;
        }
        win_set_title(e, "");
        win_print(e, 0, 1, 30, qd_msg(15351));
        int k = read_text_field(e, 3, 1, 78, q.excel_file.empty() ? " " : q.excel_file.c_str());
        win_delete(e);
        if (k == KEY_HOME || k == KEY_PAGEUP || k == KEY_UP) return;
        std::string name = qd_answer.substr(0, 198);
        if (name.find_first_not_of(' ') == std::string::npos) name.clear();
        clear();
        q.excel_format = true;
        q.excel_file = name;
        q.modified = true;
    }
}

void distinct_window() {
    query_def& q = qd.q;
    scr_window* w = win_create(scr_root, 0, 6, 44, 8, 18);
    if (!w) {
        qd_cant_define();
        return;
    }
    win_set_title(w, "");
    win_print(w, 0x10, 1, 8, qd_msg(15178));
    win_print(w, 0, 3, 2, qd_msg(15179));
    int r = read_yes_no_field(w, 3, 37, (q.query_flags & QF_DISTINCT) ? 1 : 0);
    qd.skip_flag = false;
    win_delete(w);
    if (r != 0 && r != 1) return;  // left without accepting: the setting stays
    q.query_flags = uint16_t(r ? q.query_flags | QF_DISTINCT : q.query_flags & ~QF_DISTINCT);
    q.modified = true;
}
