// The browser's screen: the file list in five columns with the page arrows, the settings panel
// and the command bar; the commands the browser carries out itself (directories, Jump, Select,
// group marks, Help) and the dispatch of the others to the per-type commands.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "tools/tvxdevmenu/screens.h"
#include "tools/tvxdevmenu/messages.h"

// While this is null the browser draws in the default window, through win().
scr_window* dm_browser_window = nullptr;

namespace {

// One entry of the command bar. The bar reports the position of the chosen entry, and the table
// turns it into the code that dispatch() acts on.
struct bar_entry {
    int label_msg;  // the label's message number
    int code;
};
const bar_entry bar_spl[] = {
    {17001, 1},     {17002, 2}, {17003, 3},  {17004, 4},   {17005, 5},     {17006, 6},    {17007, 7},
    {17008, 8},    {17009, 9},   {17010, 10},    {17021, 11}, {17011, 12}, {17012, 14},     {17013, 15},
    {17014, 16},  {17015, 17}, {17016, 18},  {17017, 19}, {17018, 20},  {17019, 22},     {17020, 23},
    {17022, 24}, {17023, 25}, {17024, 26}, {17025, 27},  {17027, 28},
};
// Positions differ from bar_spl: position 6 is code 8 here but code 7 there. The table passed to
// the bar and the one used for decoding must therefore be the same.
const bar_entry bar_enq[] = {
    {17001, 1},    {17002, 2}, {17003, 3}, {17004, 4},  {17005, 5},       {17006, 6},
    {17008, 8},   {17009, 9},   {17010, 10},   {17011, 12}, {17026, 13},    {17013, 15},
    {17014, 16}, {17015, 17}, {17016, 18}, {17017, 19}, {17018, 20},   {17019, 22},
    {17020, 23},  {17022, 24}, {17023, 25}, {17025, 27}, {17027, 28},
};
constexpr int BAR_SPL = sizeof bar_spl / sizeof bar_spl[0];
constexpr int BAR_ENQ = sizeof bar_enq / sizeof bar_enq[0];
menu_item items_spl[BAR_SPL], items_enq[BAR_ENQ];

scr_window* win() { return dm_browser_window ? dm_browser_window : scr_default; }

void fill_bar(menu_item* items, const bar_entry* from, int count) {
    for (int k = 0; k < count; ++k) {
        items[k] = menu_item{};
        // Only the first item carries a screen position; the others get -1 for both row and
        // column.
        items[k].row = k == 0 ? 20 : -1;
        items[k].col = k == 0 ? 1 : -1;
        items[k].label_msg = uint32_t(from[k].label_msg);
    }
}

// `last` is the bar position chosen last, offered again on the next turn. `fresh` is set when the
// screen was cleared and is handed to pane_select once.
struct bar_state {
    int last = 0;
    bool fresh = true;
} bar;

// A mark belongs to a name in a directory, so a group can span several directories and survives
// moving between them.
struct group_mark {
    std::string name, dir;
    bool marked = false;
};
std::vector<group_mark> marks;
// Slots from here on are left over from an earlier group and are reused. A slot in use may have
// `marked` false after its mark was taken off.
size_t marks_in_use = 0;

bool on_directory_entry() { return !dm.current_name.empty() && dm.current_name[0] == '['; }
int col_index() { return dm.list_col / 18; }

std::string shown_dir() {
    const std::string& d = dm.source_dir;
    // The trailing separator is left off for display, except for the root, which would otherwise
    // show as nothing.
    return d.size() > 1 && (d.back() == '/' || d.back() == '\\') ? d.substr(0, d.size() - 1) : d;
}

void show_settings() {
    const std::string* values[] = {&dm.global_dict, &dm.local_dict, &dm.data_dir, &dm.path_list};
    for (int k = 0; k < 4; ++k) win_put(win(), 0, 15 + k, 23, values[k]->c_str(), 53);
    dm.panel_dirty = false;
}

void show_page_arrows() {
    // Clearing first removes an arrow that no longer applies after paging or after loading a
    // shorter list.
    win_clear_area_i(win(), 1, 68, 1, 12, 0);
    int pages = dm_page_count();
    if (pages <= 1) return;
    int page = dm.list_first / 55;
    if (page > 0) win_put(win(), 0, 1, 69, " <-- ", 5);
    if (page < pages - 1) win_put(win(), 0, 1, 75, " --> ", 5);
}

void show_page() {
    int n = static_cast<int>(dm.file_list.size());
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 11; ++r) {
            int i = dm.list_first + c * 11 + r;
            // The list fills the columns in order, so the first missing entry ends the page.
            if (i >= n) return;
            std::string name = dm.file_list[i].substr(0, 13);
            // The mark sits two columns left of the name: for list_col 31 the star is at 16 and
            // the name at 18. dm_toggle_group_mark and show_current compute the same places from
            // list_col.
            if (dm_is_group_marked(dm.file_list[i])) win_put(win(), 0, 3 + r, 16 * c, "*", 1);
            win_put(win(), 0, 3 + r, 2 + 16 * c, name.c_str(), 13);
        }
}

std::string type_label() {
    const std::string& s = dm.ext_slots[0];
    // The ".op6" slot stands for all extensions starting with ".op" in dm_load_directory, so it
    // gets a label of its own. Other extensions lose the dot and show their first three characters
    // in upper case.
    if (s == ".op6") return "OPT";
    std::string t = s.size() > 1 ? s.substr(1) : s;
    for (size_t k = 0; k < t.size() && k < 3; ++k) t[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[k])));
    return t;
}

// Paints according to dm.redraw: 1 builds the whole window, other values repaint only the
// directory line and the list. dm.reload has the directory read again first, whichever value
// redraw has.
void screen_pass(bool first) {
    if (dm.redraw == 1) {
        win_set_title(win(), dm_text(17476));
        win_clear(win());
        win_put(win(), 0, 1, 1, type_label().c_str(), 4);
        win_put(win(), 0x20010, 1, 5, dm_text(17477), 8);
    } else {
        win_clear_area_i(win(), 1, 14, 1, 66, 0);
        win_clear_area_i(win(), 3, 0, 11, 80, 0);
    }
    win_put(win(), 0, 1, 15, shown_dir().c_str(), 50);
    if (dm.reload) {
        // The browser cannot go on without a list, so the jump dialog comes back until a directory
        // can be read; cancelling it only tries the same directory again.
        while (!dm_load_directory()) {
            dm_jump_dialog();
            win_clear_area_i(win(), 1, 14, 1, 66, 0);
            win_put(win(), 0, 1, 15, shown_dir().c_str(), 50);
        }
        // Loading put the cursor on the first entry. This moves it to current_name, which a jump
        // or a change of directory has set beforehand.
        dm_position_on_name(true);
    }
    show_page_arrows();
    show_page();
    if (dm.redraw == 1) {
        win_box_i(win(), 0, 14, 0, 9, 80);
        const char* labels[] = {dm_text(17482), dm_text(17483), dm_text(17484),
                                dm_text(17485)};
        for (int k = 0; k < 4; ++k) win_put(win(), 0x20010, 15 + k, 3, labels[k], 19);
        show_settings();
        // win_clear took the command bar away as well, so it has to be drawn again.
        bar.fresh = true;
    }
    if (dm.panel_dirty) show_settings();
    if (first) status_show(dm_text(17000));
}

void show_current(bool highlight) {
    // list_col marks the end of a column; the name starts 13 before it, at 2 for list_col 15.
    win_put(win(), highlight ? uint32_t(SO_REVERSE | SO_LEFT) : 0, dm.list_row, dm.list_col - 13, dm.current_name.substr(0, 13).c_str(), 13);
}

// Paging: the cursor goes to the first row of the first column.
void page_to(int first) {
    dm.list_first = first;
    dm.list_row = 3;
    dm.list_col = 15;
    dm.redraw = 2;
}

void help_command() {
    const char* dir = dm_getenv("TVXHELPDIR");
    if (dir && *dir) {
        dm.tool_argv = {dm.install_dir + "bin/tvxrun", std::string(dir) + "/tvxhelp"};
        dm_run_tool();
    } else {
        help_open_manual("4GL_Reference.chm", 0);
    }
}

void dispatch_other(int code) {
    // On a directory entry only code 1 gets through to the per-type commands; code 0 was already
    // taken by dispatch() to enter the directory.
    if (on_directory_entry() && code != 1) {
        status_show(dm_text(17504));
        return;
    }
    // The per-type functions return false for a code they do not carry out, and the message then
    // depends on the file type.
    switch (dm.file_mode) {
        case 'E':
            if (!dm_enq_command(code)) status_show(dm_text(17506));
            break;
        case 'O':
            if (!dm_opt_command(code)) status_show(dm_text(17507));
            break;
        case 'H':
            if (!dm_hlp_command(code)) status_show(dm_text(17508));
            break;
        default:
            if (code == 7) {
                dm_toggle_group_mark();
                // A marked entry stands for its whole group. On an unmarked entry the command
                // applies to that entry alone, even while others are marked.
                dm_remember_work_entry();
            } else if (dm_is_group_marked(dm.current_name)) dm_apply_to_group(code);
            else if (!dm_spl_command(code)) status_show(dm_text(17505));
            break;
    }
}

// A click on the list: the cursor goes to the entry clicked; outside the list, a beep.
bool click_moves_cursor() {
    // Inside the list area but away from any entry the result is 0: no beep, and false to the
    // caller.
    int moved = dm_click_to_cursor(mouse_row, mouse_col);
    if (moved < 0) scr_beep();
    return moved > 0;
}

// A click outside the bar: the page arrows of the directory line, or an entry of the list.
void mouse_click() {
    int pages = dm_page_count(), page = dm.list_first / 55;
    // An arrow reacts only while its page exists. Otherwise the click falls through to the list
    // test, where row 1 is outside and beeps.
    if (mouse_row == 1 && mouse_col >= 69 && mouse_col <= 72 && page > 0) page_to(dm.list_first - 55);
    else if (mouse_row == 1 && mouse_col >= 75 && mouse_col <= 79 && page < pages - 1) page_to(dm.list_first + 55);
    else click_moves_cursor();
}

// Returns false when the browser ends.
bool dispatch(int code) {
    switch (code) {
        case KEY_UP: dm_cursor_up(); return true;
        case KEY_DOWN: dm_cursor_down(); return true;
        case KEY_LEFT:
            // At the left edge the cursor goes to the previous page, and on the first page it
            // wraps within the page. The right edge works the same way towards the last page.
            if (col_index() == 0 && dm.list_first > 0) page_to(dm.list_first - 55);
            else dm_cursor_left();
            return true;
        case KEY_RIGHT:
            if (col_index() == 4 && dm.list_first / 55 < dm_page_count() - 1) page_to(dm.list_first + 55);
            else dm_cursor_right();
            return true;
        case KEY_PAGEUP:
            if (dm.list_first > 0) page_to(dm.list_first - 55);
            else scr_beep();
            return true;
        case KEY_PAGEDOWN:
            if (dm.list_first / 55 < dm_page_count() - 1) page_to(dm.list_first + 55);
            else scr_beep();
            return true;
        case KEY_HOME: return false;
        case KEY_MOUSE_POS: mouse_click(); return true;
        case 0:
            if (on_directory_entry()) dm_enter_directory();
            else dispatch_other(0);
            return true;
        // "[..]" need not be the first entry, since digits and capital letters sort before '['.
        // With 60 such names it is entry 60, on the second page at row 8, so the page may change
        // and need repainting.
        case 27: {
            int page = dm.list_first;
            dm.current_name = "[..]";
            dm_position_on_name(true);
            if (dm.list_first != page) dm.redraw = 2;
            return true;
        }
        case 2: {
            if (dm.security < 8) {
                status_show(dm_text(17061));
                return true;
            }
            scr_window* w = dm_window(6, 80, 17, 0);
            if (!w) return true;
            win_put(w, 0x20, 1, 33, dm_text(17062), 11);
            win_put(w, 0x20010, 3, 3, dm_text(17063), 18);
            dm_fields.accept_rest = false;
            int yes = dm_ask_yes_no(w, 3, 22, 0);
            win_delete(w);
            // A negative answer means the question was left, and nothing is started; 1 runs the
            // builder with "-B" and 0 with "-b".
            if (yes >= 0) {
                dm_run_builder(yes ? "-B" : "-b");
                dm.redraw = 1;
            }
            return true;
        }
        case 4: if (dm_dict_command()) dm.redraw = 1; return true;
        case 17: case 22:
            if (dm_run_builder(code == 17 ? "-q" : "-v")) dm.redraw = 1;
            return true;
        case 6: dm_filing_menu(); return true;
        case 15: dm_other_menu(); return true;
        case 23: dm_work_file_list(); return true;
        case 8: help_command(); return true;
        // The dialog sets reload or redraw itself, as it alone knows whether the directory or just
        // the page changed.
        case 10: dm_jump_dialog(); return true;
        case 19: dm_select_extension(); return true;
        default: dispatch_other(code); return true;
    }
}
}  // namespace

// The outer loop paints; the inner loop takes commands and goes back to painting only when one set
// dm.redraw or dm.reload. Most cursor moves therefore just move the highlight.
void dm_file_browser() {
    fill_bar(items_spl, bar_spl, BAR_SPL);
    fill_bar(items_enq, bar_enq, BAR_ENQ);
    dm_clear_group_marks();
    dm.redraw = 1;
    dm.reload = true;
    bar = bar_state{};
    bool first = true;
    for (;;) {
        screen_pass(first);
        first = false;
        for (;;) {
            int idx = dm_current_index();
            // The name is taken from the cursor position on every turn. A command that wants
            // another entry must move the cursor with dm_position_on_name or set dm.reload;
            // changing current_name alone is lost here.
            dm.current_name = idx < static_cast<int>(dm.file_list.size()) ? dm.file_list[idx] : std::string("[..]");
            show_current(true);
            bool enq = dm.file_mode == 'E';
            menu_item* items = enq ? items_enq : items_spl;
            int count = enq ? BAR_ENQ : BAR_SPL;
            const bar_entry* codes = enq ? bar_enq : bar_spl;
            // The two bars differ in length: position 25 exists among the 26 entries of bar_spl
            // but not among the 23 of bar_enq.
            if (bar.last >= count) bar.last = 0;
            int r = pane_select(win(), items, count, bar.last, bar.fresh ? 1 : 0, 0);
            bar.fresh = false;
            // The highlight must go before dispatch, which may move the cursor and would leave the
            // old entry highlighted.
            show_current(false);
            // Zero and up is a position in the bar; negative values are keys and pass through as
            // they are. The End key counts as code 0, opening the current entry.
            int code = r;
            if (r >= 0) {
                bar.last = r;
                code = codes[r].code;
            } else if (r == KEY_END) {
                code = 0;
            } else if (r == KEY_TEXT_DBLCLICK) {
                // A double click opens the entry it lands on; elsewhere it does nothing.
                if (!click_moves_cursor()) continue;
                // The click has moved the cursor since current_name was set, so it is read again
                // for the command to hit the entry clicked.
                dm.current_name = dm.file_list[dm_current_index()];
                code = 0;
            }
            // The requests of the last pass are cleared just before the command, so whatever is
            // set afterwards comes from this command.
            dm.redraw = 0;
            dm.reload = false;
            if (!dispatch(code)) return;
            if (code == 19) bar.fresh = true;
            if (dm.redraw || dm.reload) break;
            if (dm.panel_dirty) show_settings();
        }
    }
}

// Jump: a directory, a file, or a directory and a file, with $VARIABLES and "..".
void dm_jump_dialog() {
    scr_window* w = win_create(nullptr, 0, 5, 80, 18, 0);
    if (!w) return;
    win_put(w, 0x20, 1, 26, dm_text(17516), 25);
    status_show(dm_text(17517));
    int r;
    do r = dm_ask_text_opt(w, 3, 3, 74, ""); while (r == KEY_UP);
    win_delete(w);
    // Leaving the dialog or giving an empty answer changes nothing.
    if (r <= 0) return;
    std::string in = dm_fields.answer, out;
    for (size_t k = 0; k < in.size();) {
        // A variable name is a run of capital letters only: "$SRC_A" looks up SRC and keeps "_A".
        // A '$' before anything else is copied as typed. An unknown variable ends the jump before
        // any state is touched.
        if (in[k] == '$' && k + 1 < in.size() && std::isupper(static_cast<unsigned char>(in[k + 1]))) {
            size_t e = k + 1;
            while (e < in.size() && std::isupper(static_cast<unsigned char>(in[e]))) ++e;
            std::string name = in.substr(k + 1, e - k - 1);
            const char* v = dm_getenv(name);
            if (!v) {
                msg_show((dm_named(17519, name, 17264)).c_str());
                return;
            }
            out += v;
            k = e;
        } else {
            out += in[k++];
        }
    }
    // A path that does not start with a separator is taken from the current directory.
    if (out.empty() || (out[0] != '/' && out[0] != '\\')) out = dm.source_dir + out;
    // Each ".." takes the component before it with it.
    for (size_t p; (p = out.find("/../")) != std::string::npos || (p = out.find("\\..\\")) != std::string::npos;) {
        // In "/a/b/../c" p is 4 and `before` is 2, so "b/../" is erased, leaving "/a/c". With
        // nothing in front, as in "/../x", just "/.." goes, leaving "/x".
        size_t before = p == 0 ? std::string::npos : out.find_last_of("/\\", p - 1);
        if (before == std::string::npos) out.erase(p, 3);
        else out.erase(before + 1, p + 4 - before - 1);
    }
    struct stat st;
    if (stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // source_dir must end in a separator, because names are appended to it directly.
        if (out.back() != '/' && out.back() != '\\') out += '/';
        dm.source_dir = out;
        dm.reload = true;
        return;
    }
    // The path is not a directory, so the part after the last separator is taken as an entry name.
    // Only the directory before it has to exist; the name may be just the beginning of an entry.
    size_t sep = out.find_last_of("/\\");
    if (sep == std::string::npos) return;
    std::string dir = out.substr(0, sep + 1);
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        msg_show(dm_named(17173, dir, 17264).c_str());
        return;
    }
    dm.current_name = out.substr(sep + 1);
    // In the same directory moving the cursor is enough, with a repaint if the page changed. For
    // another one screen_pass loads the list and then positions on current_name.
    if (dir == dm.source_dir) {
        int page = dm.list_first;
        dm_position_on_name(false);
        if (page != dm.list_first) dm.redraw = 2;
    } else {
        dm.source_dir = dir;
        dm.reload = true;
    }
}

void dm_select_extension() {
    // A browser started for queries keeps its file type unless the user holds at least one of the
    // two permissions.
    if (dm.started_for_queries && !(dm.perms & (PERM_SHELL | PERM_4GL))) {
        status_show(dm_text(17520));
        return;
    }
    scr_window* w = win_create(nullptr, 0, 5, 80, 18, 0);
    if (!w) return;
    win_put(w, 0x20, 1, 31, dm_text(17521), 16);
    win_put(w, 0x20010, 3, 2, dm_text(17522), 31);
    // Asks until one of S, E, O or H is given, in either case. The Up key asks again, and any
    // other negative result leaves the type as it was.
    for (;;) {
        dm_fields.accept_rest = false;
        int r = dm_ask_text(w, 3, 34, 1, "");
        if (r == KEY_UP) continue;
        if (r < 0) {
            win_delete(w);
            return;
        }
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(dm_fields.answer[0])));
        if (c == 'S' || c == 'E' || c == 'O' || c == 'H') {
            dm_set_mode(c);
            break;
        }
        dm_fields.retry = true;
        status_show(dm_text(17523));
    }
    // The type label and the list both depend on the extension, so the whole window is rebuilt and
    // the directory read again.
    dm.redraw = 1;
    dm.reload = true;
    win_delete(w);
}

void dm_toggle_group_mark() {
    for (size_t k = 0; k < marks_in_use; ++k)
        if (marks[k].name == dm.current_name && marks[k].dir == dm.source_dir) {
            // The slot is kept when a mark is taken off, so marking the entry again keeps its
            // place in the order of the group. The star is written directly, without a repaint.
            marks[k].marked = !marks[k].marked;
            win_put(win(), 0, dm.list_row, dm.list_col - 15, marks[k].marked ? "*" : " ", 1);
            return;
        }
    // The vector grows only when no slot of an earlier group is free.
    if (marks_in_use == marks.size()) marks.emplace_back();
    marks[marks_in_use++] = {dm.current_name, dm.source_dir, true};
    win_put(win(), 0, dm.list_row, dm.list_col - 15, "*", 1);
}

bool dm_is_group_marked(const std::string& name) {
    for (size_t k = 0; k < marks_in_use; ++k)
        if (marks[k].marked && marks[k].name == name && marks[k].dir == dm.source_dir) return true;
    return false;
}

void dm_clear_group_marks() {
    for (auto& m : marks) m = group_mark{};
    marks_in_use = 0;
}

void dm_apply_to_group(int code) {
    // Only these codes run over the group; another code goes to the current entry alone and leaves
    // the marks in place.
    if (code != 3 && code != 5 && code != 12 && code != 20 && code != 26) {
        if (!dm_spl_command(code)) status_show(dm_text(17527));
        return;
    }
    // The commands work on dm.source_dir and dm.current_name, so both are pointed at each marked
    // file in turn and restored afterwards.
    std::string dir = dm.source_dir, name = dm.current_name;
    for (size_t k = 0; k < marks_in_use; ++k) {
        if (!marks[k].marked) continue;
        dm.source_dir = marks[k].dir;
        dm.current_name = marks[k].name;
        dm_spl_command(code);
        status_pending = 0;
    }
    dm.source_dir = dir;
    dm.current_name = name;
    // A group serves for one command. The reload below repaints the list without the stars; if a
    // command already asked for a redraw, that pass does it.
    dm_clear_group_marks();
    if (!dm.redraw) dm.reload = true;
}

// The execute command's question when the operations table is older than its source.
int dm_screen_out_of_date(const std::string& question, int default_yes) {
    // This wipes the list, labels and settings, which only a pass with dm.redraw at 1 draws
    // completely again.
    win_clear(win());
    win_put(win(), 0, 0, 0, dm_text(17412), 36);
    win_put(win(), 0, 9, 9, question.c_str(), static_cast<int>(question.size()));
    dm_fields.accept_rest = false;
    int r = dm_ask_yes_no(win(), 9, 32, default_yes);
    return r < 0 ? -1 : r;
}

// Returns 0 when the window could not be made or the question was left, and 1 once the builder was
// started, whatever its outcome.
int dm_add_object_menu() {
    scr_window* w = dm_window(4, 80, 18, 0);
    if (!w) return 0;
    win_set_title(w, dm_text(17394));
    const char* question = dm_text(17395);
    win_put(w, 0x20010, 2, 2, question, static_cast<int>(std::strlen(question)));
    const char* option = nullptr;
    while (!option) {
        // The field is preset to "S" on each round, so a wrong letter is not offered again. A
        // result of 0 also counts as 's'.
        char buf[4] = "S";
        int r = win_input(w, 0, 2, 69, buf, 1);
        if (r < 0) {
            win_delete(w);
            return 0;
        }
        switch (r == 0 ? 's' : std::tolower(static_cast<unsigned char>(buf[0]))) {
            case 's': option = "-s"; break;
            case 'd': case 'r': option = "-r"; break;
            case 'b': option = "-sr"; break;
            case 'm': option = "-m"; break;
            case 'p': option = "-p"; break;
            default: status_show(dm_text(17397)); break;
        }
    }
    // The window goes before the builder starts.
    win_delete(w);
    dm_run_builder_on(option);
    return 1;
}
