// The directory picker of the directory screen and the Others menu: the data directory, the
// dictionary names and the editor.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstring>

#include "foundation/dirsearch.h"
#include "screen/form.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

bool is_dir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool accessible(const std::string& p) { return ::access(p.c_str(), R_OK | X_OK) == 0; }

// The sub-directories of a directory, ".." first.
std::vector<std::string> sub_dirs(const std::string& dir) {
    std::vector<std::string> v;
    if (dir_search_begin(dir.c_str(), nullptr) == 0)
        while (const char* n = dir_search_read())
            if (std::strcmp(n, ".") != 0 && is_dir(qd_join(dir, n))) v.push_back(n);
    std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
        std::string x = a, y = b;
        for (char& c : x) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : y) c = char(std::tolower(static_cast<unsigned char>(c)));
        return x < y;
    });
    v.insert(v.begin(), "..");
    return v;
}

std::string parent_of(const std::string& dir) {
    size_t s = dir.find_last_of("/\\");
    if (s == std::string::npos) return dir;
    if (s == 0 || (s > 0 && dir[s - 1] == ':')) return dir.substr(0, s + 1);
    return dir.substr(0, s);
}


// Jump: a path typed whole. 1 accepted (dir set), 0 back to the picker.
int jump_window(std::string& dir) {
    scr_window* w = qd_window(7, SCR_NOMINAL_COLS, 16, 0);
    if (!w) return 0;
    win_print(w, 0, 1, 1, qd_msg(15222));
    char path[79];
    std::snprintf(path, sizeof path, "%s", dir.c_str());
    int result = 0;
    for (;;) {
        int r = win_input(w, 0, 3, 1, path, 78);
        if (r == KEY_HOME || r == KEY_PAGEUP) break;
        std::string p = path;
        while (!p.empty() && p.back() == ' ') p.pop_back();
        if (!is_dir(p)) {
            msg_printf("%s", qd_msg(15223));
            continue;
        }
        if (!accessible(p)) {
            msg_printf("%s", qd_msg(15224));
            continue;
        }
        dir = p;
        result = 1;
        break;
    }
    win_delete(w);
    return result;
}

int picker_once(std::string& dir) {
    scr_window* w = qd_window(21, 50, 2, 15);
    if (!w) return 0;
    win_box_i(w, 0, 0, 0, 3, 50);
    win_box_i(w, 0, 18, 0, 3, 50);
    win_print(w, 0x10, 1, 2, qd_msg(15220));
    std::string start = dir;
    std::vector<std::string> list = sub_dirs(dir);
    list_pane p;
    p.row = 3;
    p.col = 1;
    p.rows = 15;
    auto show = [&](bool full) {
        win_put(w, 0, 1, 13, dir.c_str(), 36);
        list_paint_texts(w, p, list, full, 45);
    };
    show(true);
    menu_item items[] = {
        {19, 2, 17, 15060, 0, 0, 0, nullptr, nullptr},   {-1, -1, 15061, 15062, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 15063, 15064, 0, 0, 0, nullptr, nullptr}, {-1, -1, 14, 15050, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 15, 15051, 0, 0, 0, nullptr, nullptr},
    };
    int result = -1, cur = 0;
    bool first = true;
    while (result < 0) {
        int r = btn_bar_select(w, items, 5, cur, first ? 1 : 0, 0);
        first = false;
        if (r >= 0) cur = r;
        int count = int(list.size());
        if (r == KEY_TEXT_DBLCLICK) {
            if (!list_hit_test(p, count, 45)) continue;
            r = 1;
        }
        switch (r) {
            case KEY_HOME:
                dir = start;
                result = 0;
                break;
            case KEY_UP:
                if (list_line_up(p)) show(false);
                break;
            case KEY_DOWN:
                if (list_line_down(p, count)) show(false);
                break;
            case KEY_PAGEUP:
            case 4:
                if (list_page_up(p)) show(false);
                break;
            case KEY_PAGEDOWN:
            case 3:
                if (list_page_down(p, count)) show(false);
                break;
            case KEY_MOUSE_POS:
                if (list_hit_test(p, count, 45)) show(false);
                break;
            case 0:
            case 1: {
                const std::string& e = list[size_t(p.current)];
                std::string to = e == ".." ? parent_of(dir) : qd_join(dir, e);
                if (!accessible(to)) {
                    msg_printf("%s", qd_msg(15221));
                    break;
                }
                dir = to;
                list = sub_dirs(dir);
                p = list_pane{};
                p.row = 3;
                p.col = 1;
                p.rows = 15;
                show(true);
                if (r == 0) result = 1;
                break;
            }
            case 2:
                if (jump_window(dir)) result = 1;
                break;
            default:
                break;
        }
    }
    win_delete(w);
    return result;
}

}  // namespace

int qd_dir_picker(std::string& dir, bool change_cwd) {
    for (;;) {
        int chosen = picker_once(dir);
        if (!change_cwd) return chosen;
        if (::chdir(dir.c_str()) != 0) {
            msg_printf("%s", qd_msg(15221));
            continue;
        }
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) dir = cwd;
        return chosen;
    }
}

namespace {

// A form of two values with Accept and Correct; Escape restores both.
void two_value_window(const char* title, int title_col, const char* l1, const char* l2, int field_col, int length,
                      std::string& v1, std::string& v2) {
    char b1[70], b2[70];
    std::snprintf(b1, sizeof b1, "%s", v1.c_str());
    std::snprintf(b2, sizeof b2, "%s", v2.c_str());
    form_label labels[] = {{1, title_col, 0, 0, 0x20, 0, title}, {3, 2, 0, 0, 0, 0, l1}, {4, 2, 0, 0, 0, 0, l2}};
    form_field fields[] = {{3, field_col, b1, length, 1, length + 1, nullptr, 0, nullptr, nullptr, nullptr},
                           {4, field_col, b2, length, 1, length + 1, nullptr, 0, nullptr, nullptr, nullptr}};
    menu_item buttons[] = {{7, 2, 21, 0, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 0, 0, 0, 0, nullptr, nullptr}};
    int r = popup_form(8, SCR_NOMINAL_COLS, 15, 0, "", labels, 3, fields, 2, buttons, 2, 0, form_button_cb, -1);
    if (r == -1) return;
    v1 = b1;
    v2 = b2;
}

}  // namespace

void qd_others_menu() {
    scr_window* w = qd_window(5, 21, 17, 59, qd_msg(15317));
    if (!w) return;
    int start = 0;
    for (;;) {
        menu_item items[] = {{1, 2, 15054, 15055, 5, 0, 0, nullptr, nullptr},
                             {2, 2, 15056, 15057, 0, 0, 0, nullptr, nullptr},
                             {3, 2, 15058, 15059, 0, 0, 0, nullptr, nullptr}};
        int r = menu_select(w, items, 3, start, 1, 0);
        if (r < 0) break;
        start = r;
        if (r == 0) qd_dir_picker(qd.data_dir, true);
        else if (r == 1)
            two_value_window(qd_msg(15212), 30, qd_msg(15213), qd_msg(15214), 10, 68, qd.global_dict, qd.local_dict);
        else
            two_value_window(qd_msg(15207), 32, qd_msg(15208), qd_msg(15209), 14, 65, qd.editor, qd.editor_params);
    }
    win_delete(w);
}
