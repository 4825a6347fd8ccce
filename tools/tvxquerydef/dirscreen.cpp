// The query directory screen: the list of definition files with their comments, its button bar,
// and the windows it shares with the start-up (enquiry addition, query kind, yes/no, find).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/dirsearch.h"
#include "foundation/process.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "tools/tvxquerydef/querydef.h"

std::string qd_join(const std::string& dir, const std::string& name) {
    std::string p = dir;
    if (!p.empty() && p.back() != '/' && p.back() != '\\') p += '/';
    return p + name;
}

namespace {

// The comment of a file: its first line after a leading "//" (at most `limit` characters read).
bool first_line_comment(const std::string& path, size_t limit, std::string& comment) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    std::string line;
    int c;
    while (line.size() < limit && (c = std::fgetc(f)) != EOF && c != '\n') line += char(c);
    std::fclose(f);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    comment = line.compare(0, 2, "//") == 0 ? line.substr(2, 86) : "";
    return true;
}

bool by_name(const qd_file_entry& a, const qd_file_entry& b) {
    std::string x = qd_lower(a.name), y = qd_lower(b.name);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
    });
}

}  // namespace

std::vector<qd_file_entry> qd_file_list(const std::string& dir) {
    std::vector<qd_file_entry> list;
    if (dir_search_begin(dir.c_str(), nullptr) == 0) {
        while (const char* n = dir_search_read()) {
            // The whole name is kept: a shortened one would name another file.
            if (std::strstr(n, ".enq")) list.push_back({n, ""});
        }
    }
    for (qd_file_entry& e : list) {
        std::string path = qd_join(dir, e.name);
        if (!first_line_comment(path, 79, e.comment)) msg_printf("%s %s", qd_msg(QD_ERROR_OPENING), path.c_str());
    }
    std::sort(list.begin(), list.end(), by_name);
    return list;
}

int qd_yes_no(const char* question, bool yes_current) {
    int width = std::max<int>(int(std::strlen(question)) + 4, 24);
    scr_window* w = qd_window(5, width, 9, (SCR_NOMINAL_COLS - width) / 2);
    if (!w) return -1;
    win_print(w, 0, 1, 2, question);
    menu_item items[] = {
        {3, 2, 4, 15065, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 5, 15066, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 7, 15067, 0, 0, 0, nullptr, nullptr},
    };
    int cur = yes_current ? 0 : 1, r;
    for (;;) {
        r = btn_bar_select(w, items, 3, cur, 1, 0);
        if (r == 0 || r == 1 || r == 2 || r == KEY_HOME) break;
    }
    win_delete(w);
    return r == 0 ? 1 : r == 1 ? 0 : -1;
}

int add_enquiry() {
    scr_window* w = qd_window(6, SCR_NOMINAL_COLS, 17, 0);
    if (!w) return 0;
    win_box_i(w, 0, 0, 0, 6, SCR_NOMINAL_COLS);
    win_print(w, 0x20, 1, 31, qd_msg(QD_ADDITION));
    win_print(w, 0, 3, 2, qd_msg(QD_KIND_QUESTION));
    int result = 0;
    for (;;) {
        char answer[2] = "S";
        int r = win_input(w, 0, 3, 69, answer, 1);
        if (r == KEY_HOME || r == KEY_PAGEUP) break;
        if (r == KEY_UP || r == KEY_LEFT) continue;
        uint16_t kind = 0;
        switch (std::toupper(static_cast<unsigned char>(answer[0]))) {
            case 'S': kind = QF_SELECT; break;
            case 'U': kind = QF_UPDATE; break;
            case 'I': kind = QF_INSERT; break;
            case 'D': kind = QF_DELETE; break;
        }
        if (!kind) {
            msg_printf("%s", qd_msg(QD_KIND_ONLY));
            continue;
        }
        qd.q.query_flags = uint16_t((qd.q.query_flags & ~(QF_SELECT | QF_UPDATE | QF_INSERT | QF_DELETE)) | kind);
        result = 1;
        break;
    }
    win_delete(w);
    return result;
}

int qd_addition_window() {
    std::string dir = qd.query_dir, name;
    std::string& f = qd.current_file;
    if (!f.empty()) {
        if (f.back() == '/' || f.back() == '\\') {
            dir = f.substr(0, f.size() - 1);
        } else {
            size_t s = f.find_last_of("/\\");
            if (s != std::string::npos) {
                dir = f.substr(0, s);
                name = f.substr(s + 1);
            } else {
                name = f;
            }
        }
        qd.query_dir = dir;
    }
    scr_window* w = qd_window(7, SCR_NOMINAL_COLS, 16, 0);
    if (!w) return 0;
    win_put(w, 0x20, 1, 31, qd_msg(QD_ADDITION), 18);
    win_print(w, 0x20010, 3, 5, qd_msg(QD_ADD_NAME));
    int result = 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s", name.c_str());
    for (;;) {
        int r = win_input(w, 0, 3, 38, buf, 39);
        if (r == KEY_HOME || r == KEY_PAGEUP) break;
        if (r == KEY_UP || r == KEY_LEFT) continue;
        std::string typed = buf;
        while (!typed.empty() && typed.back() == ' ') typed.pop_back();
        if (typed.empty()) continue;
        std::string path = typed.find_first_of("/\\") != std::string::npos ? typed : qd_join(qd.query_dir, typed);
        size_t base_at = path.find_last_of("/\\");
        std::string base = base_at == std::string::npos ? path : path.substr(base_at + 1);
        if (base.find('.') == std::string::npos) {
            path += ".enq";
            base += ".enq";
        }
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".enq") != 0) {
            msg_printf("%s '%s'", qd_msg(QD_EXTENSION), ".enq");
            continue;
        }
        struct stat st;
        bool exists = ::stat(path.c_str(), &st) == 0;
        char yn[2];
        if (!exists) {
            if (base.size() > 14) {
                msg_printf("%s", qd_msg(QD_NAME_TOO_LONG));
                continue;
            }
            win_clear_area_i(w, 5, 2, 1, 50, 1);
            win_print(w, 0, 5, 2, qd_msg(QD_CREATE_QUESTION));
            std::strcpy(yn, "Y");
            win_input(w, 0, 5, 2 + int(std::strlen(qd_msg(QD_CREATE_QUESTION))) + 1, yn, 1);
        } else {
            win_print(w, 0, 5, 7, qd_msg(QD_OVERWRITE_QUESTION));
            std::strcpy(yn, "N");
            win_input(w, 0, 5, 7 + int(std::strlen(qd_msg(QD_OVERWRITE_QUESTION))) + 1, yn, 1);
        }
        win_clear_area_i(w, 5, 0, 1, SCR_NOMINAL_COLS, 1);
        if (std::toupper(static_cast<unsigned char>(yn[0])) != 'Y') continue;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            msg_printf("%s '%s'", qd_msg(QD_CANT_CREATE), path.c_str());
            continue;
        }
        win_print(w, 0, 5, 2, qd_msg(QD_COMMENT_PROMPT));
        char comment[66] = "";
        int c = win_input(w, 0, 5, 12, comment, 65);
        if (c == KEY_UP || c == KEY_LEFT) {
            ::close(fd);
            win_clear_area_i(w, 5, 0, 1, SCR_NOMINAL_COLS, 1);
            continue;
        }
        if (c == KEY_HOME) comment[0] = '\0';
        std::string text = comment;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!text.empty()) {
            std::string line = (text.compare(0, 2, "//") == 0 ? "" : "//") + text + "\n";
            if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
                msg_printf("%s '%s'", qd_msg(QD_CANT_CREATE), path.c_str());
        }
        ::close(fd);
        f = path;
        result = 1;
        break;
    }
    win_delete(w);
    return result;
}

int qd_run_query(const std::string& path, bool on_line) {
    std::vector<const char*> args;
    if (on_line) {
        args = {qd.query_runner.c_str(), "-dn", path.c_str(), nullptr};
    } else {
        // The background run: the job launcher starts the query runner on the file.
        args = {qd.jobs_program.c_str(), qd.query_runner.c_str(), path.c_str(), nullptr};
    }
    int r = run_program_checked(args.data());
    scr_resume(1);
    return r;
}

int qd_run_editor(const std::string& path) {
    std::vector<std::string> words{qd.editor};
    std::string w;
    for (char c : qd.editor_params + " ") {
        if (c == ' ' || c == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    words.push_back(path);
    std::vector<const char*> args;
    for (std::string& s : words) args.push_back(s.c_str());
    args.push_back(nullptr);
    return run_command_wait(args.data());
}

namespace {

const int LIST_ROWS = 15;
std::vector<qd_file_entry>* painted_list = nullptr;

void paint_file(scr_window* w, int row, int col, int index, int current, int width) {
    if (index < 0) {
        win_put(w, 0, row, col, "", width);
        return;
    }
    const qd_file_entry& e = (*painted_list)[size_t(index)];
    char text[80];
    // The name is shown in its column; the entry keeps it whole.
    std::snprintf(text, sizeof text, " %-35.35s %-35.35s", e.name.c_str(), e.comment.c_str());
    win_put(w, index == current ? 0x20 : 0, row, col, text, width);
}

void show_list(scr_window* w, std::vector<qd_file_entry>& files, list_pane& p, bool full) {
    painted_list = &files;
    list_paint(w, p, int(files.size()), full, paint_file, 77);
    int count = int(files.size());
    win_scrollbar_set(w, count ? (p.current == 0 ? 1 : (p.current + 1) * 100 / count) : 1);
}

void show_dir_row(scr_window* w) {
    win_print(w, 0x10, 1, 2, qd_msg(QD_QUERIES_IN));
    win_put(w, 0, 1, 14, qd.query_dir.c_str(), SCR_NOMINAL_COLS - 16);
}

void find_window(std::vector<qd_file_entry>& files, list_pane& p) {
    if (files.empty()) {
        msg_printf("%s", qd_msg(QD_NO_FILES));
        return;
    }
    scr_window* w = qd_window(5, SCR_NOMINAL_COLS, 18, 0);
    if (!w) return;
    win_box_i(w, 0, 0, 0, 5, SCR_NOMINAL_COLS);
    win_print(w, 0, 2, 2, qd_msg(QD_FIND_NAME));
    char text[67] = "";
    int n = win_input(w, 0, 2, 11, text, 66);
    win_delete(w);
    if (n <= 0) return;
    for (size_t i = 0; i < files.size(); ++i) {
        if (std::strncmp(files[i].name.c_str(), text, size_t(n)) >= 0) {
            p.top = p.current = int(i);
            return;
        }
    }
}

}  // namespace

int query_dir_screen() {
    scr_window* w = qd_window(21, SCR_NOMINAL_COLS, 2, 0, qd_msg(QD_MAINTENANCE));
    if (!w) return 0;
    win_box_i(w, 0, 0, 0, 3, SCR_NOMINAL_COLS);
    win_box_i(w, 0, 18, 0, 3, SCR_NOMINAL_COLS);
    show_dir_row(w);
    std::vector<qd_file_entry> files = qd_file_list(qd.query_dir);
    list_pane p;
    p.row = 3;
    p.col = 1;
    p.rows = LIST_ROWS;
    if (!qd.locate_name.empty()) {
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].name == qd.locate_name) p.top = p.current = int(i);
        qd.locate_name.clear();
    }
    show_list(w, files, p, true);
    menu_item items[] = {
        {19, 2, 17, 15040, 5, 0, 0, nullptr, nullptr},
        {-1, -1, 15046, 15047, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 15041, 15042, 5, 0, 0, nullptr, nullptr},
        {-1, -1, 10, 15044, 5, 0, 0, nullptr, nullptr},
        {-1, -1, 15014, 15045, 5, 0, 0, nullptr, nullptr},
        {-1, -1, 18, 15043, 0, 0, 0, "Directory", nullptr},
        {-1, -1, 15048, 15049, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 14, 15050, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 15, 15051, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 11, 15347, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 15052, 15053, 0, 0, 0, nullptr, nullptr},
    };
    enum { SELECT, EXECUTE, ADD, REMOVE, EDIT, DIRECTORY, BATCH, NEXT, PREV, FIND, OTHERS };
    int cur = 0, result = -1;
    bool first = true;
    auto current_path = [&] { return qd_join(qd.query_dir, files[size_t(p.current)].name); };
    while (result < 0) {
        int r = btn_bar_select(w, items, 11, cur, first ? 1 : 0, 0);
        first = false;
        int count = int(files.size());
        if (r >= 0) cur = r;
        if (r == KEY_UP) {
            if (list_line_up(p)) show_list(w, files, p, false);
            continue;
        }
        if (r == KEY_DOWN) {
            if (list_line_down(p, count)) show_list(w, files, p, false);
            continue;
        }
        if (r == KEY_PAGEDOWN) r = NEXT;
        if (r == KEY_PAGEUP) r = PREV;
        if (r == KEY_MOUSE_POS || r == KEY_TEXT_DBLCLICK) {
            if (list_hit_test(p, count, 77)) {
                show_list(w, files, p, false);
                if (r == KEY_TEXT_DBLCLICK) r = SELECT;
            }
            if (r < 0) continue;
        }
        if (r == KEY_HOME) {
            result = 0;
            break;
        }
        bool need_file = r == SELECT || r == REMOVE || r == EDIT || r == EXECUTE || r == BATCH;
        if (need_file && files.empty()) {
            msg_printf("%s", qd_msg(QD_NO_FILES));
            continue;
        }
        switch (r) {
            case SELECT:
                qd.current_file = current_path();
                result = 1;
                break;
            case ADD: {
                std::string keep = qd.current_file;
                qd.current_file.clear();
                if (qd_addition_window()) {
                    size_t s = qd.current_file.find_last_of("/\\");
                    qd.locate_name = s == std::string::npos ? qd.current_file : qd.current_file.substr(s + 1);
                    result = 1;
                } else {
                    qd.current_file = keep;
                }
                break;
            }
            case REMOVE: {
                char question[400];
                std::snprintf(question, sizeof question, "%s %s ?", qd_msg(QD_REMOVE_FILE),
                              files[size_t(p.current)].name.c_str());
                if (qd_yes_no(question, false) == 1) {
                    ::unlink(current_path().c_str());
                    files = qd_file_list(qd.query_dir);
                    int last = files.empty() ? 0 : int(files.size()) - 1;
                    if (p.current > last) p.current = last;
                    if (p.top > last) p.top = last;
                    show_list(w, files, p, true);
                }
                break;
            }
            case EDIT: {
                qd.current_file = current_path();
                qd_run_editor(qd.current_file);
                scr_resume(1);
                std::string comment;
                if (first_line_comment(qd.current_file, 99, comment))
                    files[size_t(p.current)].comment = comment;
                else
                    msg_printf("%s %s", qd_msg(QD_CANT_RELOAD), qd.current_file.c_str());
                show_list(w, files, p, true);
                break;
            }
            case EXECUTE:
            case BATCH:
                qd.current_file = current_path();
                qd_run_query(qd.current_file, r == EXECUTE);
                break;
            case NEXT:
                if (list_page_down(p, count)) show_list(w, files, p, false);
                break;
            case PREV:
                if (list_page_up(p)) show_list(w, files, p, false);
                break;
            case DIRECTORY:
                if (qd_dir_picker(qd.query_dir, false)) {
                    show_dir_row(w);
                    files = qd_file_list(qd.query_dir);
                    p.top = p.current = 0;
                    show_list(w, files, p, true);
                }
                break;
            case OTHERS:
                qd_others_menu();
                break;
            case FIND:
                find_window(files, p);
                show_list(w, files, p, true);
                break;
            default:
                break;
        }
    }
    win_delete(w);
    return result;
}
