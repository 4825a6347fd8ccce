// The Filing menu and its dialogs, the Other menu with the settings dialogs, and the work-list
// window.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "format/op_layout.h"
#include "reports/rpt_ctx.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxdevmenu/screens.h"
#include "tools/tvxdevmenu/messages.h"

namespace {


scr_window* dialog(int rows, int row, const char* title, int title_col) {
    scr_window* w = dm_window(rows, 80, row, 0);
    if (!w) return nullptr;
    win_put(w, 0x20, 1, title_col, title, static_cast<int>(std::strlen(title)));
    return w;
}

void label(scr_window* w, int row, int col, const char* text) {
    win_put(w, 0x20010, row, col, text, static_cast<int>(std::strlen(text)));
}

// Refuses the answer: the message is shown and the same field is asked for again.
void refuse(const std::string& text) {
    dm_fields.retry = true;
    msg_show(text.c_str());
}

// Asks for a text until the answer is not the key up; false when the dialog is left.
bool ask_text(scr_window* w, int row, int col, int width, const std::string& current) {
    int r;
    do r = dm_ask_text(w, row, col, width, current);
    while (r == KEY_UP);
    return r >= 0;
}

// The one file a typed name names with slot 0 only; empty (with the message shown) when refused.
std::string single_file(const std::string& typed) {
    std::string error;
    std::vector<std::string> files = dm_named_files(typed, true, &error);
    if (files.empty()) {
        refuse(error);
        return "";
    }
    return files[0];
}

// True when the typed name names files and the first of them exists; otherwise the answer is
// refused with the reason, or with the file's name and the message `missing`.
bool names_existing(const std::string& typed, int missing) {
    std::string error;
    std::vector<std::string> files = dm_named_files(typed, false, &error);
    if (!files.empty() && dm_exists(files[0])) return true;
    refuse(files.empty() ? error : dm_named(17109, files[0], missing));
    return false;
}

void create_dialog() {
    scr_window* w = dialog(5, 18, dm_text(17107), 34);
    if (!w) return;
    label(w, 3, 3, dm_text(17108));
    while (ask_text(w, 3, 20, 0, "")) {
        std::string path = single_file(dm_fields.answer);
        if (path.empty()) continue;
        if (dm_exists(path)) {
            refuse(dm_named(17109, path, 17111));
            continue;
        }
        if (!dm_check_name_length(path)) continue;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            msg_show_flush((dm_named(17112, path) + " (errno=" + std::to_string(errno) + ")").c_str());
        } else {
            close(fd);
            msg_show((dm_named(17109, path, 17113)).c_str());
        }
        std::string name = path.substr(path.find_last_of("/\\") + 1);
        dm.current_name = name.substr(0, name.find('.'));
        dm.reload = true;
    }
    win_delete(w);
}

void delete_dialog() {
    scr_window* w = dialog(6, 17, dm_text(17114), 34);
    if (!w) return;
    label(w, 3, 3, dm_text(17115));
    for (;;) {
        int r = dm_ask_file(w, 3, 20, 0);
        if (r < 0) break;
        std::string typed = dm_fields.answer;
        if (!names_existing(typed, 17117)) continue;
        dm_fields.accept_rest = false;
        label(w, 4, 5, dm_text(17118));
        int yes = dm_ask_yes_no(w, 4, 20, 0);
        win_clear_area_i(w, 4, 3, 1, 24, 0);
        if (yes == KEY_UP) continue;
        if (yes != 1) break;
        dm.reload = true;
        dm_delete_files(typed);
    }
    win_delete(w);
}

// Copy and rename: the source, then the target; the operation itself tests every target.
void copy_rename_dialog(bool rename) {
    scr_window* w = dialog(6, 17, rename ? dm_text(17135) : dm_text(17122), 34);
    if (!w) return;
    int col = rename ? 19 : 21;
    label(w, 3, rename ? 3 : 6, rename ? dm_text(17136) : dm_text(17123));
    label(w, 4, 3, rename ? dm_text(17137) : dm_text(17124));
    for (;;) {
        win_clear_area_i(w, 4, col, 1, 77 - col, 0);
        int r = dm_ask_file(w, 3, col, 0);
        if (r < 0) break;
        std::string from = dm_fields.answer;
        if (!names_existing(from, 17126)) continue;
        int t;
        for (;;) {
            t = dm_ask_text(w, 4, col, 0, "");
            if (t < 0) break;
            dm.reload = true;
            if (rename ? dm_rename_files(from, dm_fields.answer) : dm_copy_files(from, dm_fields.answer)) break;
            dm_fields.retry = true;
        }
        if (t == KEY_UP) continue;
        if (t < 0) break;
    }
    win_delete(w);
}

void show_file(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        msg_show(dm_named(17056, path).c_str());
        return;
    }
    scr_window* w = dm_window(24, 80, 0, 0);
    if (!w) {
        std::fclose(f);
        return;
    }
    char chunk[80];
    int row = 0;
    bool stopped = false;
    while (std::fgets(chunk, sizeof chunk, f)) {
        size_t n = std::strlen(chunk);
        if (n && chunk[n - 1] == '\n') chunk[--n] = 0;
        win_put(w, 0x2000000, row++, 0, chunk, 79);
        if (row == 23) {
            if (win_wait_ok(w) < 0) {
                stopped = true;
                break;
            }
            win_clear(w);
            row = 0;
        }
    }
    if (!stopped) win_wait_ok(w);
    win_delete(w);
    std::fclose(f);
}

// Prints the file into a new spool file: a heading of the time, the path and the page number at
// the top of each page, then every line with its number; tabs go to the next column 1 + 8k.
void print_file(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        msg_show_flush((dm_named(17163, path) + " - " + dm_text(17156) + " " + std::to_string(errno)).c_str());
        return;
    }
    xml_report r;
    r.flags |= REPF_NO_XML;
    if (open_spool(&r, "TVXDEVMENU FILE PRINT") != 0) {
        msg_show_flush(dm_named(17165, r.path).c_str());
        free_line_buffers(&r);
        std::fclose(f);
        return;
    }
    time_t now = std::time(nullptr);
    char when[32] = {};
    std::string stamp = ctime_r(&now, when) ? when : "";
    if (!stamp.empty() && stamp.back() == '\n') stamp.pop_back();
    auto put = [&r](const std::string& text) {
        char* chars = r.line_chars();
        int col = 0;
        for (char c : text) {
            if (col >= r.width) break;
            if (c == '\t') {
                col = std::min<int>(r.width, (col / 8 + 1) * 8);
                continue;
            }
            chars[col++] = c;
        }
        return spool_line(&r) == 0 && spool_newline(&r, 1) == 0;
    };
    bool ok = true;
    int page = 1, number = 1;
    char piece[200];
    while (ok && std::fgets(piece, sizeof piece, f)) {
        size_t n = std::strlen(piece);
        if (n && piece[n - 1] == '\n') piece[--n] = 0;  // a longer line goes on in the next piece
        if (r.depth > 0 && r.line > r.depth) {
            ok = spool_newpage(&r, 0) == 0;
            ++page;
        }
        if (ok && r.line <= 2) ok = put(stamp + " " + path + " page " + std::to_string(page)) && put("");
        char text[220];
        std::snprintf(text, sizeof text, "%-7d %s", number++, piece);
        ok = ok && put(text);
    }
    std::fclose(f);
    close_xml_spool(&r);
    if (!ok) {
        msg_show_flush(dm_named(17165, last_spool_name).c_str());
        return;
    }
    msg_show_flush(dm_named(17169, last_spool_name, 17113).c_str());
}

// Type a file (show it) or Print a file.
void type_print_dialog(bool print) {
    scr_window* w = dialog(9, 14, dm_text(print ? 17157 : 17158), 33);
    if (!w) return;
    label(w, 3, 2, dm_text(17159));
    for (;;) {
        int r = dm_ask_file(w, 3, 18, 0);
        if (r < 0) break;
        std::string path = single_file(dm_fields.answer);
        if (path.empty()) continue;
        if (!dm_exists(path)) {
            refuse(dm_named(17109, path, 17161));
            continue;
        }
        if (print) print_file(path);
        else show_file(path);
    }
    win_delete(w);
}

void mkdir_dialog() {
    scr_window* w = dialog(5, 18, dm_text(17086), 30);
    if (!w) return;
    label(w, 3, 3, dm_text(17171));
    while (ask_text(w, 3, 20, 0, "")) {
        std::string path = dm_has_sep(dm_fields.answer) ? dm_fields.answer : dm.source_dir + dm_fields.answer;
        if (dm_exists(path)) {
            refuse(dm_named(17173, path, 17111));
            continue;
        }
        if (mkdir(path.c_str(), 0777) != 0)
            msg_show_flush((std::string(dm_text(17556)) + ", errno = " + std::to_string(errno)).c_str());
        else
            msg_show_flush((dm_named(17173, path, 17113)).c_str());
        dm.reload = true;
        break;
    }
    win_delete(w);
}

menu_item make_item(int row, int col, const char* label, const char* help) {
    menu_item m{};
    m.row = static_cast<int16_t>(row);
    m.col = static_cast<int16_t>(col);
    m.label = label;
    m.help = help;
    return m;
}

// A menu in two columns of rows from row 1: the first `left` entries at column 3, the rest at
// column 43; each entry is its label's and its help's message number.
std::vector<menu_item> two_columns(int left, std::initializer_list<std::pair<int, int>> texts) {
    std::vector<menu_item> items;
    for (const auto& [label, help] : texts) {
        int k = int(items.size());
        bool first = k < left;
        items.push_back(make_item(first ? k + 1 : k - left + 1, first ? 3 : 43, dm_text(label), dm_text(help)));
    }
    return items;
}

// The next token of a source for the information dialog: quoted texts whole, brackets and
// '@' on their own, comments to the line end dropped; false at the end of the file.
struct token_reader {
    FILE* f = nullptr;
    std::string line;
    size_t pos = 0;
    bool next(std::string* token) {
        for (;;) {
            while (pos >= line.size()) {
                char buf[1024];
                if (!std::fgets(buf, sizeof buf, f)) return false;
                line = buf;
                pos = 0;
            }
            while (pos < line.size() && std::strchr(" \t,;\r\n", line[pos])) ++pos;
            if (pos >= line.size()) continue;
            size_t start = pos;
            char c = line[pos];
            if (c == '\'' || c == '"') {
                size_t end = line.find_first_of(std::string(1, c) + "\n", pos + 1);
                if (end == std::string::npos) end = line.size();
                *token = line.substr(pos + 1, end - pos - 1);
                pos = end < line.size() && line[end] == c ? end + 1 : end;
                if (token->empty()) continue;
                return true;
            }
            if (std::strchr("()[]@", c)) {
                ++pos;
            } else {
                while (pos < line.size() && !std::strchr(" \t,;\r\n()[]@", line[pos])) ++pos;
            }
            *token = line.substr(start, pos - start);
            if (token->rfind("//", 0) == 0 || token->rfind("/*", 0) == 0) {
                pos = line.size();
                continue;
            }
            return true;
        }
    }
};

std::string date_text(time_t t) {
    char buf[32];
    std::string s = ctime_r(&t, buf) ? buf : "";
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

void file_info() {
    scr_window* w = dialog(12, 11, dm_text(17076), 28);
    if (!w) return;
    for (;;) {
        label(w, 3, 3, dm_text(17261));
        int r = dm_ask_file(w, 3, 10, 0);
        if (r < 0) break;
        std::string name = dm_fields.answer;
        win_clear_area_i(w, 3, 10, 1, 67, 0);
        win_put(w, 0, 3, 10, name.c_str(), 31);
        if (name.find("..") != std::string::npos) {
            refuse(dm_text(17116));
            continue;
        }
        name = name.substr(0, name.find('.', name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\")));
        std::string base = dm_has_sep(name) ? name : dm.source_dir + name;
        if (dm.ext_slots[0] != ".spl") {
            status_show(dm_text(17263));
            continue;
        }
        std::string src = base + dm.ext_slots[0], op = base + dm.ext_slots[1];
        struct stat s, o;
        if (stat(src.c_str(), &s) != 0) {
            refuse(dm_named(17109, src, 17126));
            continue;
        }
        win_put(w, 0x40, 4, 3, dm_text(17265), 18);
        win_put(w, 0x40, 4, 29, dm_text(17266), 11);
        win_put(w, 0x40, 4, 41, dm_text(17267), 18);
        win_put(w, 0x40, 4, 67, dm_text(17268), 11);
        win_put(w, 0, 5, 3, date_text(s.st_mtime).c_str(), 24);
        win_put(w, 0, 5, 29, std::to_string(static_cast<long>(s.st_size)).c_str(), 10);
        if (stat(op.c_str(), &o) == 0) {
            if (o.st_mtime < s.st_mtime) win_put(w, 0, 5, 40, "*", 1);
            win_put(w, 0, 5, 41, date_text(o.st_mtime).c_str(), 24);
            win_put(w, 0, 5, 67, std::to_string(static_cast<long>(o.st_size)).c_str(), 13);
        }
        win_put(w, 0x40, 7, 23, dm_text(17273), 32);
        FILE* f = std::fopen(src.c_str(), "r");
        if (!f) {
            msg_show_flush(dm_named(17274, src).c_str());
            break;
        }
        token_reader tr;
        tr.f = f;
        std::string token;
        int shown = 0;
        while (shown < 6 && tr.next(&token)) {
            const char* kind = token == "screen" ? "S" : token == "menu" ? "M" : token == "procedure" ? "P" : nullptr;
            if (!kind) continue;
            std::string object;
            if (!tr.next(&object)) break;
            int row = 8 + shown % 3, col = shown < 3 ? 3 : 43;
            win_put(w, 0, row, col, kind, 1);
            win_put(w, 0, row, col + 2, object.c_str(), 30);
            ++shown;
        }
        std::fclose(f);
        win_wait_ok(w);
        win_clear_area_i(w, 2, 0, 10, 80, 0);
    }
    win_delete(w);
}

void setting_dialog(dm_setting which, const char* title, int title_col, const std::string& current) {
    scr_window* w = dialog(5, 18, title, title_col);
    if (!w) return;
    while (ask_text(w, 3, 3, 74, current)) {
        if (dm_apply_setting(which, dm_fields.answer)) break;
        dm_fields.retry = true;
    }
    win_delete(w);
}
}  // namespace

scr_window* dm_window(int rows, int cols, int row, int col) {
    scr_window* w = win_create(nullptr, 0, rows, cols, row, col);
    if (!w) status_show(dm_text(17541));
    return w;
}

void dm_filing_menu() {
    bool dir = !dm.current_name.empty() && dm.current_name[0] == '[';
    dm_fields.file_default = dir ? std::string() : dm.current_name;
    dm_fields.file_position = dm_current_index();
    std::vector<menu_item> items = two_columns(7, {{17068, 17067},
                                                   {17070, 17069},
                                                   {17071, 17071},
                                                   {17074, 17073},
                                                   {17076, 17075},
                                                   {17078, 17077},
                                                   {17080, 17079},
                                                   {17081, 17081},
                                                   {17084, 17083},
                                                   {17086, 17085},
                                                   {17088, 17087},
                                                   {17090, 17089},
                                                   {17092, 17091},
                                                   {17094, 17093}});
    scr_window* w = dm_window(9, 80, 14, 0);
    if (!w) return;
    int current = 0;
    bool fresh = true;
    for (;;) {
        int r = menu_select(w, items.data(), int(items.size()), current, fresh ? 1 : 0, 0);
        fresh = false;
        dm_fields.accept_rest = false;
        if (r < 0) break;
        current = r;
        switch (r) {
            case 0: create_dialog(); break;
            case 1: copy_rename_dialog(false); break;
            case 2: delete_dialog(); break;
            case 3: copy_rename_dialog(true); break;
            case 6: type_print_dialog(false); break;
            case 7: type_print_dialog(true); break;
            case 9: mkdir_dialog(); break;
            case 4: file_info(); break;
            case 5: case 8: status_show(dm_text(17557)); break;
            default: status_show(dm_text(17105)); break;
        }
    }
    status_clear();
    win_delete(w);
}

void dm_other_menu() {
    std::vector<menu_item> items = two_columns(5, {{17050, 17028},
                                                   {17058, 17030},
                                                   {17059, 17032},
                                                   {17053, 17034},
                                                   {17037, 17036},
                                                   {17039, 17038},
                                                   {17041, 17040},
                                                   {17043, 17042},
                                                   {17045, 17044}});
    scr_window* w = dm_window(7, 80, 16, 0);
    if (!w) return;
    int r = menu_select(w, items.data(), int(items.size()), 0, 1, 0);
    dm_fields.accept_rest = false;
    switch (r) {
        case 0: setting_dialog(SET_DATA_DIR, dm_text(17050), 32, dm.data_dir); break;
        case 1: setting_dialog(SET_GLOBAL_DICT, dm_text(17058), 31, dm.global_dict); break;
        case 2: setting_dialog(SET_LOCAL_DICT, dm_text(17059), 31, dm.local_dict); break;
        case 3: setting_dialog(SET_PATH_LIST, dm_text(17053), 31, dm.path_list); break;
        case 4: setting_dialog(SET_EDITOR, dm_text(17037), 36, dm.editor); break;
        case 6: if (dm_run_builder("-i")) dm.redraw = 1; break;
        case 7: if (dm_run_builder_on("-c")) { dm.redraw = 1; dm.reload = true; } break;
        case 8: if (dm_run_builder("-o")) dm.redraw = 1; break;
        default: break;
    }
    if (!dm.redraw) status_clear();
    win_delete(w);
}

void dm_work_file_list() {
    int count = dm_work_count();
    if (count == 0) {
        status_show(dm_text(17528));
        return;
    }
    scr_window* w = dm_window(19, 20, 1, 59);
    if (!w) return;
    for (int i = 0; i < count; ++i) {
        if (work_list[i][WE_MARK] == 'd') work_list[i][WE_MARK] = ' ';
        win_put(w, 0, 1 + i, 2, dm_work_field(i, WE_NAME).c_str(), 15);
    }
    menu_item bar[] = {make_item(17, 2, dm_text(17529), dm_text(17530)), make_item(17, 9, dm_text(17531), dm_text(17532))};
    int current = 0, chosen = -1;
    for (;;) {
        win_put(w, 0x40020, 1 + current, 2, dm_work_field(current, WE_NAME).c_str(), 15);
        int r = pane_select(w, bar, 2, 0, 1, 0);
        if (r == KEY_UP || r == KEY_DOWN) {
            win_put(w, 0, 1 + current, 2, dm_work_field(current, WE_NAME).c_str(), 15);
            current = r == KEY_UP ? (current + count - 1) % count : (current + 1) % count;
            continue;
        }
        if (r == KEY_MOUSE_POS || r == KEY_TEXT_DBLCLICK) {
            // A click on an entry's line makes it current; a double click also selects it.
            int i = mouse_row - w->row_c - 1, c = mouse_col - w->col_c;
            if (i < 0 || i >= count || c < 2 || c > 16) continue;
            if (i != current) win_put(w, 0, 1 + current, 2, dm_work_field(current, WE_NAME).c_str(), 15);
            current = i;
            if (r == KEY_MOUSE_POS) continue;
        }
        if (r == KEY_HOME || r == KEY_PAGEDOWN) break;
        if (r == 0 || r == KEY_END || r == KEY_TEXT_DBLCLICK) {
            if (work_list[current][WE_MARK] == 'd') {
                status_show(dm_text(17535));
                continue;
            }
            chosen = current;
            break;
        }
        if (r == 1) {
            bool marked = work_list[current][WE_MARK] == 'd';
            work_list[current][WE_MARK] = marked ? ' ' : 'd';
            win_put(w, 0, 1 + current, 17, marked ? " " : "*", 1);
        }
    }
    status_clear();
    win_delete(w);
    dm_choose_work_entry(chosen);
}
