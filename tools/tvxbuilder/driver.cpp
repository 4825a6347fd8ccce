// The generator's driver and its dialogs over the screen library.
#include "tools/tvxbuilder/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/dict.h"
#include "files/srv.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/user.h"
#include "frontend/names.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/lists.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/enq/dictionary.h"
#include "tools/tvxbuilder/browser.h"
#include "tools/tvxbuilder/convert.h"
#include "tools/tvxbuilder/dialogs.h"
#include "tools/tvxbuilder/fieldadd.h"
#include "tools/tvxbuilder/tools.h"
#include "tools/tvxbuilder/generate.h"
#include "tools/tvxbuilder/menu.h"
#include "tools/tvxbuilder/messages.h"
#include "tools/tvxbuilder/options.h"
#include "tools/tvxbuilder/qbf.h"

namespace builder {

namespace {

// Runs the generator: builder_main reads the options, settles the target file and hands over to
// one dialog or browser, and end_builder shuts everything down. The options, the target file and
// the main window live in ds, which the dialogs read and change instead of passing them along. A
// dialog collects its answers first, builds the whole text in memory and only then appends it
// through append_out, so leaving halfway adds nothing to the target. ask_target_file stores a new
// descriptor in ds, so an open one has to be closed with close_out before it is called.
struct driver_state {
    builder_options opt;
    std::string target_file;
    // Set when the operand names a directory: no file is open yet and the dialog has to ask for
    // one.
    bool dir_given = false;
    // -1 while no target is open; close_out relies on this.
    int out_fd = -1;
    scr_window* window = nullptr;
};
driver_state ds;


// Can be called again at any time, because the descriptor is set back to -1; end_builder calls it
// even after a dialog has closed the file.
void close_out() {
    if (ds.out_fd >= 0) close(ds.out_fd);
    ds.out_fd = -1;
}

// Appends the text to the target file; false (with a message) when it cannot be written whole.
bool append_out(const std::string& text) {
    // write may take only part of the text, so the loop goes on from the bytes already written. A
    // result of 0 counts as a failure too, or the loop could run forever; what was written before
    // the failure stays in the file.
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(ds.out_fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            show_box(std::string(msg(16027)) + " " + ds.target_file);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Opens an existing file only, since O_CREAT is not given, and moves to its end so that new text
// follows the old. The caller sets ds.target_file itself.
bool open_target(const std::string& name) {
    int fd = open(name.c_str(), O_RDWR);
    if (fd < 0) return false;
    lseek(fd, 0, SEEK_END);
    ds.out_fd = fd;
    return true;
}

[[noreturn]] void usage() {
    win_clear(ds.window);
    win_print(ds.window, 0x20, 0, 33, msg(16002));
    // Thirteen rows, 2 to 14, each made of two messages: 16003 + i at column 0 and 16214 + i at
    // column 22.
    for (int i = 0; i < 13; i++) {
        win_print(ds.window, 0x40000, 2 + i, 0, msg(16003 + i));
        win_print(ds.window, 0, 2 + i, 22, msg(16214 + i));
    }
    status_pending = -1;
    status_flush();
    end_builder(-1);
}

bool has_path_sep(const std::string& t) { return t.find_first_of("/\\") != std::string::npos; }

// The target file dialog: 1 when a file is open for appending, 0 when the user left.
int ask_target_file() {
    scr_window* w = dialog_window(ds.window, 6, 80, 17, 0);
    if (!w) return 0;
    int title, prompt, col, title_col;
    if (ds.opt.s || ds.opt.r || ds.opt.both_screens) title = 16018, prompt = 16019, col = 34, title_col = 31;
    else if (ds.opt.p || ds.opt.c) title = 16020, prompt = 16021, col = 37, title_col = 30;
    else title = 16022, prompt = 16023, col = 32, title_col = 32;
    win_print(w, 0x20, 1, title_col, msg(title));
    win_print(w, 0x20010, 3, 2, msg(prompt));
    // A target that ends in a separator is a directory: it is not offered as an answer but put in
    // front of the name typed.
    bool dir = !ds.target_file.empty() && (ds.target_file.back() == '/' || ds.target_file.back() == '\\');
    for (;;) {
        // Cleared on each pass so that an earlier End does not answer this field, or a refused
        // name is not offered and refused over and over.
        dlg.accept_rest = false;
        int n = dir ? input_required(w, 3, col, 40, "") : input_optional(w, 3, col, 40, ds.target_file);
        if (n == KEY_UP) continue;
        if (is_leave(n)) {
            win_delete(w);
            return 0;
        }
        std::string name = dlg.answer;
        // With the directory "work/" the answer "orders" becomes "work/orders.spl", while an
        // answer with its own separator is taken as a path of its own.
        if (dir && !has_path_sep(name)) name = ds.target_file + name;
        if (name.find('.') == std::string::npos) name += ".spl";
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".spl") != 0) {
            show_box(std::string(msg(16024)) + "  .spl");
            continue;
        }
        struct stat st {};
        // Only a name that does not exist yet goes through the length limit and the question
        // below; an existing file is opened and added to.
        if (stat(name.c_str(), &st) != 0) {
            size_t slash = name.find_last_of("/\\");
            std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
            // The limit covers the last part of the path with its extension, which leaves 10
            // characters in front of ".spl".
            if (last.size() > 14) {
                dlg.retry = true;
                show_box(msg(16025));
                continue;
            }
            win_print(w, 0, 4, 2, msg(16026));
            // Yes is the default, so a name ended with End or Page Down creates the file without
            // waiting here. No, Up or a leaving key all go back to the name.
            int yes = ask_yes_no(w, 4, 38, 1);
            win_clear_area_i(w, 4, 0, 1, 80, 0);
            if (yes != 1) continue;
            int fd = open(name.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0666);
            if (fd < 0) {
                show_box(std::string(msg(16027)) + " " + name);
                continue;
            }
            ds.out_fd = fd;
        } else if (!open_target(name)) {
            show_box(std::string(msg(16028)) + " " + name);
            continue;
        }
        // Stored only once the file is open, so after a failed try the field still offers the
        // earlier target.
        ds.target_file = name;
        win_delete(w);
        return 1;
    }
}

// ---- Field selection through the data browser ----

// The fields of the screen addition, chosen in the data browser's field mode.
bool choose_fields(generation& g) {
    browse_settings bs;
    bs.keep_dicts = true;
    // The browser calls this for a field being added; the GF_DISPLAY flag decides which clauses
    // are asked.
    bs.field_addition = [](gen_field& f) { return f.flags & GF_DISPLAY ? ask_display_clauses(f) : ask_field_clauses(f); };
    int r = browse_dictionary(bs, nullptr, g);
    // Leaving the browser and choosing no field at all both count as false, so the callers never
    // generate from an empty list.
    return r != -1 && r != -2 && !g.fields.empty();
}

// ---- Screen and procedure addition ----

// With the view-first flag (-sv, -pv, -rv) the fields are chosen before the dialog and the
// target file is asked again; otherwise after it.
void add_screen_dialog() {
    generation g;
    bool view_first = ds.opt.v;
    if (view_first && !choose_fields(g)) {
        close_out();
        return;
    }
    // A target named on the command line may already be open here, so it is closed before the
    // dialog puts another descriptor in its place.
    if (ds.dir_given || view_first) {
        close_out();
        if (ask_target_file() != 1) return;
    }
    screen_settings& s = g.s;
    // The procedure form applies only when no kind of screen was asked for as well.
    bool proc = ds.opt.p && !ds.opt.s && !ds.opt.r && !ds.opt.both_screens;
    bool review = ds.opt.r;
    s.procedure = proc;
    s.review = review;
    scr_window* w = ds.window;
    win_clear(w);
    if (!proc) {
        win_print(w, 0x20, 0, 31, msg(16178));
        win_print(w, 0x20010, 3, 0, msg(16179));
        win_print(w, 0x20010, 4, 0, msg(16180));
        win_print(w, 0x20010, 5, 0, msg(16181));
        win_print(w, 0x20010, 6, 0, msg(16182));
        if (!review) {
            win_print(w, 0x20010, 7, 0, msg(16184));
            win_print(w, 0x20010, 8, 0, msg(16185));
            win_print(w, 0x20010, 9, 0, msg(16183));
        } else {
            win_print(w, 0x20010, 7, 0, msg(16183));
        }
    } else {
        win_print(w, 0x20, 0, 30, msg(16186));
        win_print(w, 0x20010, 3, 0, msg(16187));
        win_print(w, 0x20010, 4, 0, msg(16180));
        win_print(w, 0x20010, 5, 0, msg(16182));
        win_print(w, 0x20010, 6, 0, msg(16184));
        win_print(w, 0x20010, 7, 0, msg(16185));
        win_print(w, 0x20010, 8, 0, msg(16188));
    }
    dlg.accept_rest = false;
    // The input rows must match the prompts printed above. A procedure has no modes row, so its
    // later fields sit one row higher; a review has neither the description nor the box question,
    // so its window question moves up from row 9 to row 7.
    int row_heading = 4, row_modes = 5, row_start = proc ? 5 : 6;
    int row_full = proc ? 6 : 7, row_box = proc ? 7 : 8, row_win = proc ? 8 : (review ? 7 : 9);
    int step = 0;
    // Each step asks one field and leaves n at 1 when the field does not apply, which moves on to
    // the next. A leaving key ends the dialog before anything is written, and Up steps back.
    for (;;) {
        int n = 1;
        switch (step) {
            case 0: n = ask_name(w, 3, 33, false, s.name); break;
            case 1: n = input_optional(w, row_heading, 33, 44, ""); if (n >= 0) s.heading = dlg.answer; break;
            case 2:
                if (proc) break;
                n = ask_modes(w, row_modes, 33, false, s.modes);
                break;
            case 3:
                for (;;) {
                    n = input_required(w, row_start, 33, 2, "3");
                    if (n < 0) break;
                    char* end = nullptr;
                    long r = std::strtol(dlg.answer.c_str(), &end, 10);
                    // *end refuses text after the number, such as "3x"; blanks alone give 0 and
                    // fail the lower limit.
                    if (*end || r < 1 || r > 21) {
                        dlg.retry = true;
                        show_box(msg(16189));
                        continue;
                    }
                    s.start_row = static_cast<int>(r);
                    break;
                }
                break;
            case 4:
                if (review) break;
                n = ask_yes_no(w, row_full, 33, 0);
                if (n >= 0) s.full_desc = n == 1;
                break;
            case 5:
                if (review) break;
                n = ask_yes_no(w, row_box, 33, 0);
                if (n >= 0) s.box_fields = n == 1;
                break;
            case 6:
                n = ask_yes_no(w, row_win, 33, proc ? 0 : 1);
                // The question is put the other way round for screens: for a procedure yes means a
                // window, for a screen no does. The defaults, 0 for a procedure and 1 for a
                // screen, therefore both mean no window.
                if (n >= 0) s.in_window = proc ? n == 1 : n == 0;
                break;
            case 7:
                if (!s.in_window) break;
                // The two corner fields take the rows just below the window question: 10 and 11
                // for a screen, 9 and 10 for a procedure.
                n = ask_window(w, row_win + 1, 33, s.win_from_row, s.win_from_col, s.win_to_row, s.win_to_col);
                break;
        }
        if (is_leave(n)) {
            close_out();
            return;
        }
        if (n == KEY_UP) {
            // Back to the field before, past the ones this kind of screen does not ask.
            do step = step > 0 ? step - 1 : 0;
            while ((step == 2 && proc) || ((step == 4 || step == 5) && review));
            continue;
        }
        if (++step > 7) break;
    }
    adjust_start_row(s);
    // With the view-first flag the fields were chosen before this answer was known, so their
    // prompts are replaced here. In the other order g already carries the answer when the browser
    // opens.
    if (view_first && s.full_desc && !review)
        for (gen_field& f : g.fields) f.prompt = f.description + subscript_text(f.subscript) + " :";
    if (!view_first && !choose_fields(g)) {
        close_out();
        return;
    }
    bool ok = generate_screens(g, ds.opt.both_screens);
    // Warnings are shown whether or not the generation worked; the text is appended only when it
    // did.
    for (const std::string& warning : g.warnings) show_box(warning);
    if (ok && append_out(g.out))
        show_box(std::string(msg(proc ? 16209 : 16207)) + " '" + ds.target_file + "'");
    close_out();
}

// ---- Menu addition ----


int ask_run_statement(scr_window* sw, menu_text& m, char type) {
    // The statement window starts at row 12 of the main window, so subtracting top turns a screen
    // row into a row of this window.
    const int top = 12;
    win_clear_area_i(sw, 21 - top, 0, 1, 80, 0);
    win_print(sw, 0x20010, 16 - top, 2, msg(type == 'C' ? 16096 : 16097));
    win_print(sw, 0x20010, 17 - top, 2, msg(16098));
    win_print(sw, 0x20010, 18 - top, 2, msg(16099));
    win_print(sw, 0x20010, 19 - top, 2, msg(16100));
    std::string name, home, params;
    int background = 0;
    int step = 0;
    while (step < 4) {
        int n = 0;
        if (step == 0) n = input_required(sw, 16 - top, 24, 50, "");
        else if (step == 1) n = input_optional(sw, 17 - top, 24, 50, "");
        else if (step == 2) n = ask_yes_no(sw, 18 - top, 24, 0);
        else n = input_optional(sw, 19 - top, 24, 50, "");
        if (is_leave(n)) return n;
        // Up on the first field hands KEY_UP to add_statement, which asks for the kind of
        // statement again; further on it returns to the field before, which starts empty.
        if (n == KEY_UP) {
            if (step == 0) return KEY_UP;
            step--;
            continue;
        }
        if (step == 0) name = dlg.answer;
        else if (step == 1) home = dlg.answer;
        else if (step == 2) background = n;
        else params = dlg.answer;
        step++;
    }
    if (!menu_add_run(m, type, name, home, background == 1, params)) {
        show_box(m.error);
        return 1;
    }
    return 1;
}

int ask_do_statement(scr_window* sw, menu_text& m) {
    const int top = 12;
    win_clear_area_i(sw, 21 - top, 0, 1, 80, 0);
    win_print(sw, 0x20010, 16 - top, 2, msg(16101));
    win_print(sw, 0x20010, 17 - top, 2, msg(16102));
    std::string name;
    for (;;) {
        int n = ask_name(sw, 16 - top, 34, true, name);
        if (n < 0) return n;
        uint32_t modes = 0;
        n = ask_modes(sw, 17 - top, 34, true, modes, top);
        // Up at the modes asks the name again, while Up at the name has already returned to the
        // choice of statement.
        if (n == KEY_UP) continue;
        if (n < 0) return n;
        if (!menu_add_do(m, name, modes)) show_box(m.error);
        return 1;
    }
}

int ask_other_statement(scr_window* sw, menu_text& m) {
    const int top = 12;
    win_clear_area_i(sw, 21 - top, 0, 1, 80, 0);
    win_print(sw, 0, 16 - top, 2, msg(16103));
    // Six lines fill rows 4 to 9 of the window. The first empty line ends the entry, and Up goes
    // back one line to type it again.
    std::vector<std::string> lines(6);
    int i = 0;
    while (i < 6) {
        int n = input_optional(sw, 16 - top + i, 14, 63, "");
        if (is_leave(n)) return n;
        if (n == KEY_UP) {
            if (i == 0) return KEY_UP;
            i--;
            continue;
        }
        lines[i] = dlg.answer;
        if (lines[i].empty()) break;
        i++;
    }
    // Nothing typed adds nothing, and the result 1 carries on with the next statement.
    if (lines[0].empty()) return 1;
    if (!menu_add_other(m, lines)) show_box(m.error);
    return 1;
}

// One statement: 1 stored, or the leaving key.
int add_statement(scr_window* sw, menu_text& m, int& statement_no) {
    const int top = 12;
    // Counted once for each call, so choosing another kind after Up keeps the same number.
    statement_no++;
    win_clear_area_i(sw, 16 - top, 0, 7, 80, 0);
    win_print(sw, 0x20, 13 - top, 74, std::to_string(statement_no).c_str());
    for (;;) {
        win_print(sw, 0, 21 - top, 2, "(D)o, (C)ommand, (S)pl, (E)nquiry, (O)ther");
        // An End pressed in the statement before must not pick the kind of this one.
        dlg.accept_rest = false;
        int n = input_required(sw, 15 - top, 19, 1, "D");
        if (is_leave(n)) return n;
        // A blank is trimmed to an empty answer of length 0, so this test also guards the read of
        // dlg.answer[0] below.
        if (n <= 0) continue;
        char t = static_cast<char>(std::toupper(static_cast<unsigned char>(dlg.answer[0])));
        int r;
        if (t == 'S' || t == 'E' || t == 'C') r = ask_run_statement(sw, m, t);
        else if (t == 'D') r = ask_do_statement(sw, m);
        else if (t == 'O') r = ask_other_statement(sw, m);
        else {
            dlg.retry = true;
            show_box(msg(16095));
            continue;
        }
        if (r == KEY_UP) continue;
        if (is_leave(r)) return r;
        return 1;
    }
}

// One option and its statements: 1 added, 0 added and the menu full, or the leaving key.
int gen_menu_option(menu_text& m, int& option_no) {
    scr_window* w = ds.window;
    option_no++;
    for (;;) {
        // Remembers where this option starts, so that menu_drop_to can take it out again if it
        // gets no statement.
        size_t mark = m.lines.size();
        win_clear_area_i(w, 8, 12, 4, 65, 0);
        win_print(w, 0x20, 7, 74, std::to_string(option_no).c_str());
        dlg.accept_rest = false;
        std::string text, help;
        int security = 0;
        int step = 0;
        while (step < 3) {
            int n;
            if (step == 0) {
                n = input_required(w, 9, 13, 38, "");
                if (n == KEY_UP) continue;
                // The fields are asked before menu_add_option stores anything, so leaving from
                // them needs no clean-up.
                if (n < 0) return n;
                text = dlg.answer;
            } else if (step == 1) {
                n = input_optional(w, 10, 13, 1, "");
                if (n == KEY_UP) {
                    step = 0;
                    continue;
                }
                if (n < 0) return n;
                // Reset before the test, so that going back and emptying the field also removes a
                // level typed earlier; no entry means 0.
                security = 0;
                if (!dlg.answer.empty()) {
                    char c = dlg.answer[0];
                    if (c < '1' || c > '9') {
                        dlg.retry = true;
                        show_box(msg(16089));
                        continue;
                    }
                    security = c - '0';
                }
            } else {
                n = input_optional(w, 11, 13, 64, "");
                if (n == KEY_UP) {
                    step = 1;
                    continue;
                }
                if (n < 0) return n;
                help = dlg.answer;
            }
            step++;
        }
        if (!menu_add_option(m, text, security, help)) {
            show_box(m.error);
            continue;
        }
        // Taken after the option's own lines are stored, so any growth from here on comes from
        // statements.
        size_t option_lines = m.lines.size();
        scr_window* sw = win_create(w, 0, 11, 80, 12, 0);
        int last = 0;
        if (!sw) {
            status_show(msg(16029));
        } else {
            win_set_title(sw, "");
            win_box_i(sw, 0, 0, 0, 11, 80);
            win_print(sw, 0x20, 1, 30, msg(16090));
            win_print(sw, 0x20010, 1, 57, msg(16091));
            win_print(sw, 0x20010, 3, 2, msg(16092));
            // The loop goes on while statements return 1 and ends at a leaving key; when the
            // window could not be made, last stays 0 and no line is added.
            int statement_no = 0;
            while ((last = add_statement(sw, m, statement_no)) == 1) show_box(msg(16093));
            win_delete(sw);
        }
        // The lines decide, not the last key, because the user ends the list with a leaving key
        // even after storing statements.
        if (m.lines.size() > option_lines) {
            menu_keep_option(m);
            // Checked after the option is kept: 1 asks for another option, while 0 ends the menu
            // because it is full.
            if (m.n_options < MENU_MAX_OPTIONS) return 1;
            show_box(msg(16094));
            return 0;
        }
        // An option without statements is taken out and asked again under the same number. Only
        // KEY_HOME, and only while no option has been kept, passes on to gen_menu.
        menu_drop_to(m, mark);
        if (m.n_options == 0 && last == KEY_HOME) return KEY_HOME;
    }
}

void gen_menu() {
    if (ds.dir_given && ask_target_file() != 1) return;
    scr_window* w = ds.window;
    for (;;) {
        // Each pass starts with a new menu, so one given up without options leaves nothing behind.
        menu_text m;
        int option_no = 0;
        win_clear(w);
        win_print(w, 0x20, 0, 33, msg(16079));
        win_print(w, 0x20010, 3, 2, msg(16080));
        win_print(w, 0x20010, 4, 2, msg(16081));
        dlg.accept_rest = false;
        int step = 0;
        while (step < 2) {
            int n;
            if (step == 0) {
                n = ask_name(w, 3, 14, true, m.name);
                if (n == KEY_UP) continue;
            } else {
                n = input_optional(w, 4, 14, 63, "");
                if (n == KEY_UP) {
                    step = 0;
                    continue;
                }
                std::string q;
                // The heading is tested for quoting here, where the user can still correct it, and
                // m keeps the unquoted text.
                if (n >= 0 && !quote_literal(dlg.answer, q)) {
                    dlg.retry = true;
                    show_box(std::string(msg(MSG_BOTH_QUOTES)) + " " + dlg.answer);
                    continue;
                }
                m.heading = dlg.answer;
            }
            if (is_leave(n)) {
                close_out();
                return;
            }
            step++;
        }
        win_box_i(w, 0, 6, 0, 8, 79);
        win_print(w, 0x20, 7, 31, msg(16082));
        win_print(w, 0x20010, 7, 60, msg(16083));
        win_print(w, 0x20010, 9, 2, msg(16084));
        win_print(w, 0x20010, 10, 2, msg(16085));
        win_print(w, 0x20010, 11, 2, msg(16086));
        int r;
        while ((r = gen_menu_option(m, option_no)) == 1) show_box(msg(16087));
        // Any options kept are written, whichever key ended the list. Without options KEY_HOME
        // leaves, and another leaving key starts the menu again from its name.
        if (m.n_options > 0) {
            if (append_out(write_menu(m))) show_box(std::string(msg(16088)) + " '" + ds.target_file + "'");
            close_out();
            return;
        }
        if (r == KEY_HOME) {
            close_out();
            return;
        }
        win_clear_area_i(w, 6, 0, 14, 80, 0);
    }
}

}  // namespace

// These let the other tools use the same target file and descriptor as the dialogs here.
int ask_target() { return ask_target_file(); }
bool append_target(const std::string& text) { return append_out(text); }
void close_target() { close_out(); }
const std::string& target_name_in_use() { return ds.target_file; }

// The order matters: the target is closed first, the status line is flushed while the screen is
// still open, and the dictionaries are closed before the file layer shuts down.
void end_builder(int code) {
    end_program_once(code, [](int) {
        close_out();
        status_flush();
        scr_close();
        close_dictionaries();
        io_shutdown();
    });
}

int builder_main(int argc, char** argv) {
    // Skips the program name; with an argc of 0 the range is empty instead of starting past its
    // end.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    user_identify();
    set_cur_dir_to_cwd();
    scr_open();
    ds.window = scr_default_window("TALVEX Program Generator");
    if (!dict_named_in_env()) {
        show_box(std::string(msg(16016)) + "\n");
        end_builder(-1);
    }
    // Kept in ds because the dialogs read the options from there.
    ds.opt = parse_options(args);
    const builder_options& o = ds.opt;
    if (o.bad_letter) usage();
    std::signal(SIGINT, SIG_DFL);
    if (o.browse_mode != 0 && security_level < 8) {
        show_box(msg(16000));
        end_builder(-1);
    }
    if (o.p || o.s || o.m || o.r || o.both_screens) {
        if (o.operands.size() == 1) {
            ds.target_file = target_name(o.operands[0], &ds.dir_given);
            // A directory is not asked about here, because add_screen_dialog and gen_menu ask for
            // the file themselves. A file that cannot be opened leads to the dialog, and leaving
            // that ends the program with 0.
            if (!ds.dir_given && !open_target(ds.target_file) && ask_target_file() != 1) end_builder(0);
        } else if (ask_target_file() != 1) {
            end_builder(0);
        }
        if (o.s || o.p || o.r || o.both_screens) add_screen_dialog();
        else gen_menu();
        end_builder(0);
    }
    if (o.c) {
        // Only the name is set here and no file is opened; a trailing separator again marks a
        // directory.
        if (o.operands.size() == 1) {
            ds.target_file = o.operands[0];
            ds.dir_given = !ds.target_file.empty() && (ds.target_file.back() == '/' || ds.target_file.back() == '\\');
        }
        file_copy_menu();
        end_builder(0);
    }
    if (o.browse_mode == 0) {
        // Without a browse mode no operand has a meaning, so one shows the usage. Below, the first
        // of i, o and v that is set wins.
        if (!o.operands.empty()) usage();
        if (o.i) integrity_check_menu();
        else if (o.o) object_files_menu();
        else if (o.v) {
            browse_settings bs;
            bs.view_only = true;
            generation g;
            browse_dictionary(bs, nullptr, g);
        } else {
            usage();
        }
        end_builder(0);
    }
    if (o.browse_mode == 3) {
        if (o.operands.size() != 1) usage();
        query_by_form(3, "", o.operands[0]);
    } else if (o.browse_mode == 2) {
        if (o.operands.size() != 1) usage();
        std::string name = o.operands[0];
        struct stat st {};
        if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            show_box(msg(16001));
            end_builder(-1);
        }
        size_t dot = name.find_last_of('.');
        size_t slash = name.find_last_of("/\\");
        // Cuts the extension only when the dot is in the last part of the path: "work/orders.x"
        // becomes "work/orders", while "work.d/orders" stays whole.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
        query_by_form(2, name, "");
    } else {
        file_browse();
    }
    end_builder(0);
}

}  // namespace builder
