#include "shell/hotkeys.h"

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/process.h"
#include "foundation/user.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/shell.h"
#include "screen/state.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

command_entry* cmd_head = nullptr;
command_entry* cmd_tail = nullptr;
int16_t cmd_count = 0;
int hotkey_prompt_option = 1;

namespace {

constexpr int MENU_ROWS = 20;
constexpr int MAX_WORDS = 19;
constexpr int PROMPT_CHARS = 19;
constexpr size_t LINE_BUFFER = 512;

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

int screen_rows() { return scr_root && scr_root->height_c > 1 ? scr_root->height_c : SCR_NOMINAL_ROWS; }
int screen_cols() { return scr_root && scr_root->width_c > 1 ? scr_root->width_c : SCR_NOMINAL_COLS; }

// Backslashes of a path read from the site's settings become slashes.
std::string platform_path(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

FILE* open_text(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f && errno == EMFILE) {
        free_one_file();
        f = std::fopen(path.c_str(), "r");
    }
    return f;
}

bool may_see(const command_entry& e) { return e.level - '0' <= security_level; }

// A null-terminated argument vector over owned words.
struct arg_vector {
    std::vector<std::string> words;
    std::vector<const char*> ptrs;
    const char* const* get() {
        ptrs.clear();
        for (const std::string& w : words) ptrs.push_back(w.c_str());
        ptrs.push_back(nullptr);
        return ptrs.data();
    }
};

// Starts the engine on one of the menu programs, with the status panes when they hold a
// selection.
int run_menu_program(const char* program) {
    arg_vector av;
    av.words = {std::string(tvx_bin_dir()) + "tvxrun", program};
    if (scr_pane1_text[0] && scr_pane1_text[0] != ' ') {
        av.words.push_back(scr_pane1_text);
        av.words.push_back(scr_pane2_text);
    }
    run_program_checked(av.get());
    return 0;
}

}  // namespace

hotkey_menu hotkey_layout() {
    hotkey_menu menu;
    int longest = 0;
    for (command_entry* e = cmd_head; e; e = e->next) longest = std::max(longest, label_width(e->name.c_str()));
    menu.column_width = std::max(1 + longest, 15);
    int w_col = menu.column_width;
    int index = 0;
    for (command_entry* e = cmd_head; e; e = e->next, ++index) {
        int col = index / MENU_ROWS * w_col;
        if (col > SCR_NOMINAL_COLS - w_col) break;  // a column that would start beyond 80 - W
        std::string label = e->name;
        label.append(std::max(0, w_col - 1 - label_width(e->name.c_str())), ' ');
        menu.labels.push_back(label);
        menu_item it{};
        it.row = int16_t(index % MENU_ROWS);
        it.col = int16_t(col);
        it.level = int16_t(e->level - '0');
        it.help = e->text.c_str();
        menu.items.push_back(it);
    }
    for (size_t i = 0; i < menu.items.size(); ++i) menu.items[i].label = menu.labels[i].c_str();
    return menu;
}

std::string hotkey_name_text(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '&' && i + 1 < name.size() && name[i + 1] != ' ') ++i;  // "&&" keeps one '&'
        out += name[i];
    }
    return out;
}

std::string command_interpreter() {
    const char* shell = std::getenv("SHELL");
    return shell && *shell ? shell : "/bin/sh";
}

void free_command_entries() {
    while (cmd_head) {
        command_entry* next = cmd_head->next;
        delete cmd_head;
        cmd_head = next;
    }
    cmd_tail = nullptr;
    cmd_count = 0;
}

void add_command_entry(const std::string& name, const std::string& rest, char separator) {
    std::string fields[5];
    size_t at = 0;
    for (int i = 0; i < 5 && at <= rest.size(); ++i) {
        size_t end = i < 4 ? rest.find(separator, at) : std::string::npos;
        if (end == std::string::npos) end = rest.size();
        fields[i] = trim(rest.substr(at, end - at));
        at = end + 1;
    }
    auto* e = new command_entry;
    e->name = name;
    e->command = fields[0];
    e->level = !fields[1].empty() && fields[1][0] >= '0' && fields[1][0] <= '9' ? fields[1][0] : '0';
    e->directory = fields[2];
    e->mode = fields[3].empty() ? 0 : fields[3][0];
    e->text = fields[4];
    if (!may_see(*e)) {
        delete e;
        return;
    }
    if (cmd_tail)
        cmd_tail->next = e;
    else
        cmd_head = e;
    cmd_tail = e;
    ++cmd_count;
}

void add_command_line(const std::string& line) {
    size_t sep = line.find_first_of("|~");
    if (sep == std::string::npos) return;
    std::string name = trim(line.substr(0, sep));
    if (name.empty()) return;
    add_command_entry(name, line.substr(sep + 1), line[sep]);
}

void load_command_file() {
    std::vector<std::string> paths;
    const char* named = std::getenv("TVXCMND");
    if (named && *named) {
        paths.push_back(named);
    } else {
        paths.push_back(std::string(tvx_lib_dir()) + "tvxcmnd");
        paths.push_back(std::string(tvx_net_lib_dir()) + "tvxcmnd");
    }
    FILE* f = nullptr;
    std::string tried;
    int error = 0;
    for (const std::string& p : paths) {
        tried = platform_path(p);
        f = open_text(tried);
        if (f) break;
        error = errno;
    }
    if (!f) {
        msg_printf("Error %d opening '%s'", error, tried.c_str());
        return;
    }
    // Lines are read through a 512-byte buffer: a longer line is cut there.
    char buffer[LINE_BUFFER];
    std::string line;
    bool cut = false;
    while (std::fgets(buffer, sizeof buffer, f)) {
        size_t n = std::strlen(buffer);
        bool ends = n > 0 && buffer[n - 1] == '\n';
        if (!cut) line.append(buffer, ends ? n - 1 : n);
        if (!ends && !std::feof(f)) {
            cut = true;
            continue;
        }
        add_command_line(line);
        line.clear();
        cut = false;
    }
    std::fclose(f);
}

int run_shell_command(const std::string& command, const std::string& directory, char mode) {
    char previous[PATH_MAX] = "";
    bool moved = false;
    if (!directory.empty()) {
        if (!getcwd(previous, sizeof previous)) previous[0] = 0;
        if (chdir(platform_path(directory).c_str()) != 0) {
            msg_printf("Can't change directory to '%s'", directory.c_str());
            status_flush();
            return 0;
        }
        moved = true;
    }
    arg_vector av;
    if (command.empty()) {
        av.words.push_back(command_interpreter());
    } else {
        size_t at = 0;
        while (at < command.size() && int(av.words.size()) < MAX_WORDS) {
            at = command.find_first_not_of(" \t", at);
            if (at == std::string::npos) break;
            size_t end = command.find_first_of(" \t", at);
            if (end == std::string::npos) end = command.size();
            av.words.push_back(command.substr(at, end - at));
            at = end;
        }
    }
    switch (mode) {
    case 'C': case 'c': case 'W': case 'w': {
        run_args rec{av.get()};
        run_args_wait_checked(&rec);
        break;
    }
    case 'X': case 'x': case 'Y': case 'y':
        run_program_term(av.get());
        break;
    default:
        run_program_checked(av.get());
        break;
    }
    if (moved && chdir(previous) != 0) {
        msg_printf("Can't change directory back to '%s'", previous);
        status_flush();
    }
    return 0;
}

int run_command_entry(int index) {
    command_entry* e = cmd_head;
    for (int i = 0; e && i < index; ++i) e = e->next;
    if (!e) return 0;
    scr_suspend();
    return run_shell_command(e->command, e->directory, e->mode);
}

int hot_key_prompt() {
    scr_window* w = win_create(nullptr, SW_POPUP, 3, 40, screen_rows() - 6, 9);
    if (!w) {
        msg_printf("Can't allocate window for command");
        return cmd_count;
    }
    const char* prompt = msg_text(5014);
    win_set_title(w, prompt);
    win_print(w, 0, 1, 0, prompt);
    status_pending = 0;
    std::string typed;
    int result = cmd_count;
    for (;;) {
        win_put(w, 0, 1, 9, typed.c_str(), PROMPT_CHARS);
        single_key_flag = 1;
        int key = win_activate(w);
        single_key_flag = 0;
        if (key < 0 || (key == 0 && typed.empty())) {
            status_clear();
            result = key == -5 ? -1 : cmd_count;
            break;
        }
        if (key == 8) {
            if (!typed.empty()) typed.pop_back();
            continue;
        }
        if (key < 32 || int(typed.size()) >= PROMPT_CHARS) {
            gui_beep();
            continue;
        }
        typed += key >= 'A' && key <= 'Z' ? char(key - 'A' + 'a') : char(key);
        int matches = 0, found = -1, index = 0;
        for (command_entry* e = cmd_head; e; e = e->next, ++index) {
            if (!may_see(*e)) continue;
            // The name as shown: a hot-letter marker is not typed.
            std::string head = lower(hotkey_name_text(e->name).substr(0, PROMPT_CHARS));
            if (head.compare(0, typed.size(), typed) == 0 && head.size() >= typed.size()) {
                if (++matches == 1) found = index;
            }
        }
        if (matches == 1) {
            result = found;
            break;
        }
        if (matches == 0) gui_beep();
    }
    win_delete(w);
    return result;
}

int shell_menu() {
    int16_t saved_pending = status_pending;
    std::string saved_text = status_pending_text;
    free_command_entries();
    load_command_file();
    // The two built-in entries are known by their place, so that a line of the file that is
    // named like one of them still runs its own command.
    command_entry* file_tail = cmd_tail;
    add_command_entry("shell", std::string(" |0||X|") + msg_text(5018), '|');
    command_entry* builtin_shell = file_tail ? file_tail->next : cmd_head;
    add_command_entry(msg_text(5016), std::string(" |0||Y|") + msg_text(5017), '|');
    command_entry* builtin_command = builtin_shell ? builtin_shell->next : nullptr;

    hotkey_menu menu = hotkey_layout();
    std::vector<menu_item>& items = menu.items;
    int shown = int(items.size());

    int choice = -1;
    bool run_menu = true;
    int result = 0;
    if (hotkey_prompt_option) {
        int r = hot_key_prompt();
        if (r >= 0 && r < shown) {
            choice = r;
            run_menu = false;
        } else if (r != -1) {
            run_menu = false;  // nothing to run
        }
    }
    bool ok = true;
    if (run_menu && shown > 0) {
        int rows = shown > MENU_ROWS ? MENU_ROWS : shown;
        int width = std::max(items.back().col + menu.column_width, 15);
        scr_window* window = win_create(nullptr, 0, rows + 1, width, 1, 0);
        if (!window) {
            msg_printf("Can't allocate window for command");
            ok = false;
        } else {
            win_set_title(window, msg_text(5015));
            choice = menu_select(window, items.data(), shown, 0, 1, menu.column_width - 1);
            win_delete(window);
        }
    }
    scr_window* command_window = nullptr;
    if (ok) command_window = win_create(nullptr, 0, screen_rows() - 1, screen_cols(), 0, 0);
    if (ok && choice >= 0 && choice < shown) {
        result = 1;
        command_entry* e = cmd_head;
        for (int i = 0; i < choice; ++i) e = e->next;
        std::string name = e->name;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (e == builtin_shell) {
            run_shell_command("", "", 'x');
        } else if (e == builtin_command) {
            scr_window* ask = win_create(nullptr, 0, 3, 60, screen_rows() - 6, 9);
            if (ask) {
                win_set_title(ask, name.c_str());
                win_print(ask, 0, 1, 0, msg_text(5013));
                char answer[50] = "";
                int n = win_input(ask, 0, 1, 9, answer, 49);
                win_delete(ask);
                std::string line = n > 0 ? trim(std::string(answer, std::strlen(answer))) : "";
                if (line.empty())
                    result = 0;
                else
                    run_shell_command(line, "", 'y');
            } else {
                msg_printf("Can't allocate window for command");
                result = 0;
            }
        } else {
            run_command_entry(choice);
        }
    }
    free_command_entries();
    status_pending = saved_pending;
    std::snprintf(status_pending_text, sizeof status_pending_text, "%s", saved_text.c_str());
    if (command_window) win_delete(command_window);
    return result;
}

int run_shortcut_menu() { return run_menu_program("shortcut"); }
int run_favourites() { return run_menu_program("favourites"); }

int run_qtool() {
    arg_vector av;
    av.words = {std::string(tvx_root()) + "Util/qtool", std::to_string(gui_main_window())};
    if (run_program(av.words[0].c_str(), av.get(), nullptr) < 0) msg_printf("Could not invoke %s", av.words[0].c_str());
    return 0;
}

int mail_desk_cmd() {
    msg_printf("Sorry, TALVEX mail/desk is not available for Windows");
    status_flush();
    return 0;
}

void hotkeys_install() {
    shell_calls.shell_menu = shell_menu;
    shell_calls.run_qtool = run_qtool;
    shell_calls.mail_desk_cmd = mail_desk_cmd;
    shell_calls.run_shortcut_menu = run_shortcut_menu;
    shell_calls.run_favourites = run_favourites;
}
