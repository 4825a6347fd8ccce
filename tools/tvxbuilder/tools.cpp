// The generator's utilities: the tool starter, the help key, the integrity-check, object files
// and file copy menus, and the conversion procedure dialog.
#include "tools/tvxbuilder/tools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/install.h"
#include "foundation/process.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "tools/tvxbuilder/browser.h"
#include "tools/tvxbuilder/convert.h"
#include "tools/tvxbuilder/dialogs.h"
#include "tools/tvxbuilder/driver.h"
#include "tools/tvxbuilder/generate.h"
#include "tools/tvxbuilder/messages.h"

namespace builder {

namespace {


// One character read at row, col of the window, starting empty: the character (0 for an empty
// answer) or the leaving key.
int read_letter(scr_window* w, int row, int col) {
    // Room for one character and the closing zero.
    char buffer[2] = {};
    int n = win_input(w, 0, row, col, buffer, 1);
    if (n < 0) return n;
    // The cast keeps characters above 127 positive; as a negative char they would look like a
    // leaving key.
    return n == 0 ? 0 : static_cast<unsigned char>(buffer[0]);
}

// The outside file checker: the command the site names in TVXBCHECK, empty when none.
std::string file_checker() {
    const char* v = std::getenv("TVXBCHECK");
    // A std::string must not be built from a null pointer, so an unset variable becomes an empty
    // string.
    return v ? v : "";
}

}  // namespace

scr_window* main_window() { return scr_default_window(""); }

// Joins the two parts without a separator, so tvx_bin_dir has to end with one.
std::string bin(const char* program) { return std::string(tvx_bin_dir()) + program; }

// Runs a tool under a window that covers the nominal screen and is removed afterwards. Mode 1 uses
// run_args_wait_checked, mode 2 run_command_wait and every other mode run_program_checked. The
// result is -1 when the window cannot be made or the call reports a negative value, else 0.
int run_tool(int mode, const std::vector<std::string>& argv) {
    scr_window* host = dialog_window(main_window(), SCR_NOMINAL_ROWS, SCR_NOMINAL_COLS, 0, 0);
    if (!host) return -1;
    std::vector<const char*> args;
    // The pointers refer to the strings in argv, which outlive the call, and the null pointer
    // marks the end of the list.
    for (const std::string& a : argv) args.push_back(a.c_str());
    args.push_back(nullptr);
    int r;
    if (mode == 1) {
        run_args rec{args.data()};
        r = run_args_wait_checked(&rec);
    } else if (mode == 2) {
        r = run_command_wait(args.data());
    } else {
        r = run_program_checked(args.data());
    }
    win_delete(host);
    // Only the low 16 bits count, read as a signed number: 65535 becomes -1 and fails, while a
    // plain 1 gives 0. A caller therefore cannot tell a small positive result from success.
    return static_cast<int16_t>(r) < 0 ? -1 : 0;
}

int help_key_cmd() {
    // Declines the key while the browser, or a dialog that sets the same flag, is active.
    if (browser_active) return -1;
    std::string name = bin("tvxdevmenu.hlp");
    std::FILE* f = std::fopen(name.c_str(), "r");
    if (!f) {
        show_box(std::string(msg(16072)) + " '" + name + "' " + msg(16048));
        return 0;
    }
    scr_window* w = win_create(main_window(), 0, SCR_NOMINAL_ROWS, SCR_NOMINAL_COLS, 0, 0);
    if (!w) {
        status_show(msg(16029));
        std::fclose(f);
        return 0;
    }
    win_set_title(w, "");
    win_clear(w);
    char line[80];
    int row = 1;
    bool stopped = false;
    while (std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        if (n > 0) line[n - 1] = 0;  // the line end (or the last character of a cut piece)
        // Rows 1 to 22 hold text. The pause comes only when a 23rd line has been read, so a text
        // of exactly 22 lines ends with the single wait after the loop and no empty page.
        if (row == 23) {
            scr_refresh();
            if (win_wait_ok(w) < 0) {
                stopped = true;
                break;
            }
            win_clear(w);
            row = 1;
        }
        win_print(w, 0, row++, 0, line);
    }
    // Skipped when the user already left at a page break, so no second key is needed.
    if (!stopped) win_wait_ok(w);
    win_delete(w);
    std::fclose(f);
    return 0;
}

void integrity_check_menu() {
    generation g;
    browse_settings bs;
    bs.object_mode = true;
    bs.integrity = true;
    int r = browse_dictionary(bs, nullptr, g);
    if (r == -1 || r == -2 || g.objects.empty()) return;
    scr_window* w = main_window();
    win_clear(w);
    win_print(w, 0x20, 0, 30, msg(16030));
    win_print(w, 0x20010, 3, 0, msg(16031));
    // The four menu lines have consecutive message numbers, 16032 to 16035, so these must stay
    // together in the message table.
    for (int i = 0; i < 4; i++) win_print(w, 0, 5 + i, 0, msg(16032 + i));
    win_print(w, 0x20010, 10, 0, msg(16036));
    for (const gen_object& o : g.objects) {
        win_clear_area_i(w, 3, 9, 1, 71, 0);
        win_print(w, 0, 3, 9, o.name.c_str());
        // Stays on the same object after a check or a statistics run, so several can follow each
        // other. Only N goes on to the next object, and a leaving key ends the whole menu.
        for (bool next = false; !next;) {
            int c = read_letter(w, 10, 22);
            if (is_leave(c)) return;
            // An empty answer, or a negative key that is_leave does not accept, just asks again.
            if (c <= 0) continue;
            switch (c) {
                case 'C':
                case 'c':
                case 'R':
                case 'r': {
                    std::string checker = file_checker();
                    if (checker.empty()) {
                        show_box(msg(MSG_NO_CHECKER));
                        // Leaves only the switch, so the letter is asked again for the same
                        // object.
                        break;
                    }
                    // C and R run the same checker and differ only in the option: "-n" for C, "-y"
                    // for R.
                    run_tool(1, {checker, c == 'C' || c == 'c' ? "-n" : "-y", o.file});
                    break;
                }
                case 'S':
                case 's': run_tool(1, {bin("tvxstat"), o.file}); break;
                case 'N':
                case 'n': next = true; break;
                default: show_box(msg(16037)); break;
            }
        }
    }
}

void object_files_menu() {
    browse_settings bs;
    bs.object_mode = true;
    bs.max_objects = 1;
    // Kept across the rounds and passed to each browse, while the generation is new for every
    // object.
    browse_cursor at;
    for (;;) {
        generation g;
        int r = browse_dictionary(bs, &at, g);
        if (r == -1 || g.objects.size() != 1) return;
        run_tool(2, {bin("tvxtable"), "-o", g.objects[0].name, "-d", browser_dict_path()});
    }
}

void file_copy_menu() {
    scr_window* w = main_window();
    // Static, so the last flat file name is offered again even when the menu is opened anew. The
    // removal question on the redrawn screen uses it too.
    static std::string copy_flat;
    bool offer_remove = false;
    for (;;) {
        win_clear(w);
        win_print(w, 0x20, 0, 29, msg(16038));
        for (int i = 0; i < 3; i++) win_print(w, 0, 3 + i, 0, msg(16039 + i));
        win_print(w, 0x20010, 9, 0, msg(16042));
        // Set by a copy from a flat file into an object, and asked on the next pass once the menu
        // is drawn again. The flag is cleared after one question, whatever the answer.
        if (offer_remove) {
            win_print(w, 0, 11, 0, msg(16043));
            dlg.accept_rest = false;
            if (ask_yes_no(w, 11, 24, 0) == 1 && std::remove(copy_flat.c_str()) != 0)
                show_box(std::string(msg(16044)) + " " + copy_flat);
            win_clear_area_i(w, 11, 0, 1, 80, 0);
            offer_remove = false;
        }
        // The inner loop reads letters without redrawing. Setting `again` to false goes back to
        // the outer loop, which draws the whole menu anew because the browser or a tool has used
        // the screen.
        bool again = true;
        while (again) {
            int c = read_letter(w, 9, 22);
            if (is_leave(c)) return;
            if (c <= 0) continue;
            if (c == 'O' || c == 'o' || c == 'F' || c == 'f') {
                bool to_flat = c == 'O' || c == 'o';
                win_print(w, 0, 11, 0, msg(16045));
                std::string flat;
                int n;
                for (;;) {
                    dlg.accept_rest = false;
                    n = input_required(w, 11, 20, 59, copy_flat);
                    if (n < 1) break;
                    flat = dlg.answer;
                    struct stat st {};
                    bool exists = stat(flat.c_str(), &st) == 0;
                    // The two directions need opposite things: a copy to a flat file refuses a
                    // name that exists, a copy from one refuses a name that does not.
                    if (to_flat && exists) {
                        show_box(std::string(msg(16046)) + " " + flat + " " + msg(16047));
                        continue;
                    }
                    if (!to_flat && !exists) {
                        show_box(std::string(msg(16046)) + " " + flat + " " + msg(16048));
                        continue;
                    }
                    break;
                }
                // The file name was abandoned: its row is cleared and the menu waits for another
                // letter, with copy_flat unchanged.
                if (n < 1) {
                    win_clear_area_i(w, 11, 0, 1, 80, 0);
                    continue;
                }
                copy_flat = flat;
                browse_settings bs;
                bs.object_mode = true;
                bs.max_objects = 1;
                generation g;
                int r = browse_dictionary(bs, nullptr, g);
                again = false;
                // Ends only the inner loop, so the menu is drawn again without a copy.
                if (r == -1 || g.objects.empty()) break;
                std::vector<std::string> argv{bin("tvxtransfer")};
                if (browser_local_in_use()) argv.insert(argv.end(), {"-d", browser_dict_path()});
                // The "-" stands before the flat file name, and the source comes first. O gives
                // object, "-", file; F gives "-", file, object.
                if (to_flat) argv.insert(argv.end(), {g.objects[0].name, "-", flat});
                else argv.insert(argv.end(), {"-", flat, g.objects[0].name});
                win_clear(w);
                run_tool(2, argv);
                if (!to_flat) offer_remove = true;
            } else if (c == 'G' || c == 'g') {
                // The target must be chosen before the fields, because gen_convert_procedure
                // appends to it. close_target follows in every case once the target was accepted,
                // also when no field was chosen.
                if (ask_target() != 1) continue;
                again = false;
                show_box(msg(16049));
                browse_settings bs;
                bs.keep_dicts = true;
                generation g;
                int r = browse_dictionary(bs, nullptr, g);
                if (r != -1 && !g.fields.empty()) gen_convert_procedure(g);
                close_target();
            } else {
                show_box(msg(16037));
            }
        }
    }
}

void gen_convert_procedure(generation& g) {
    scr_window* w = dialog_window(main_window(), 9, SCR_NOMINAL_COLS, 14, 0);
    if (!w) return;
    win_box_i(w, 0, 0, 0, 9, SCR_NOMINAL_COLS);
    for (int i = 0; i < 4; i++) win_print(w, 0x20010, 2 + i, 2, msg(16199 + i));
    // At most three objects get a row and a question; the flags of further ones stay as they are.
    size_t shown = std::min<size_t>(3, g.objects.size());
    for (size_t i = 0; i < shown; i++) win_print(w, 0, 5 + int(i), 38, g.objects[i].name.c_str());
    convert_settings c;
    dlg.accept_rest = false;
    int step = 0;
    bool done = false;
    // `step` selects the question: 0 the flat file name, 1 its kind, 2 the error mode, and from 3
    // on one question for each object shown. With two objects the steps run from 0 to 4, and
    // reaching 5 ends the loop.
    while (!done) {
        int n = 0;
        if (step == 0) {
            status_show(msg(16203));
            n = input_optional(w, 2, 38, 39, c.flat_name);
            // Every negative key leaves at the first question, KEY_UP included, so `step` cannot
            // fall below 0 further down.
            if (n < 0) break;
            c.flat_name = dlg.answer;
        } else if (step == 1) {
            status_show(msg(16204));
            n = input_required(w, 3, 38, 1, std::string(1, c.flat_kind));
            // The answer is used only when n is not negative. A wrong letter repeats the question,
            // because `continue` skips the step change at the end of the loop.
            if (n >= 0) {
                char k = static_cast<char>(std::toupper(static_cast<unsigned char>(dlg.answer[0])));
                if (k != 'E' && k != 'T' && k != 'S' && k != 'P') {
                    dlg.retry = true;
                    continue;
                }
                c.flat_kind = k;
            }
        } else if (step == 2) {
            n = input_required(w, 4, 38, 1, "D");
            if (n >= 0) {
                char k = static_cast<char>(std::tolower(static_cast<unsigned char>(dlg.answer[0])));
                if (k != 'd' && k != 's') {
                    dlg.retry = true;
                    continue;
                }
                c.error_mode = k;
            }
        } else {
            size_t i = size_t(step - 3);
            n = input_required(w, 5 + int(i), 70, 1, "I");
            if (n >= 0) {
                char k = static_cast<char>(std::tolower(static_cast<unsigned char>(dlg.answer[0])));
                if (k != 'i' && k != 'u') {
                    dlg.retry = true;
                    continue;
                }
                if (k == 'i') g.objects[i].flags |= GO_INSERT;
                else g.objects[i].flags &= ~uint32_t(GO_INSERT);
            }
        }
        if (is_leave(n)) break;
        // Goes back one question. Any other negative key that is not a leaving key keeps the
        // present setting and moves on.
        if (n == KEY_UP) {
            step--;
            continue;
        }
        if (++step >= 3 + int(shown)) done = true;
    }
    win_delete(w);
    // Leaving at any question writes nothing to the target, though flags already set on the
    // objects remain in `g`.
    if (!done) return;
    if (!convert_procedure_text(g, c)) {
        for (const std::string& warning : g.warnings) show_box(warning);
        return;
    }
    // The success message depends on append_target, and it names the procedure after the first
    // object.
    if (append_target(g.out))
        show_box(std::string(msg(16205)) + " convert-" + g.objects[0].name + " " + msg(16206) + " '" +
                 target_name_in_use() + "'");
}

}  // namespace builder
