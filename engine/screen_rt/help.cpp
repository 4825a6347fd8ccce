// The help keys and the session-information window. The key dispatcher of the screen library
// calls the program's help hooks; the engine's hooks come here.
#include "engine/screen_rt/help.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/debug.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "files/dict.h"
#include "files/sql_build.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/catalogue.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "foundation/paths.h"
#include "foundation/user.h"
#include "records/obj_info.h"
#include "records/obj_open.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"

namespace {

// The help state of the process.
const char* pending_line = nullptr;  // shown at the next help request
// Like pending_line, this holds the caller's pointer and no copy, so the text has to stay alive
// until another line replaces it. help_rearm hands it back to pending_line.
const char* last_line = nullptr;     // the help line shown last
bool reshow = false;                 // the last help line can be shown again
uint32_t help_field = 0;             // field record of the field being entered
// The field whose documentation was looked up last. Showing the documentation sets help_field to
// 0, and help_rearm uses this copy to make the field current again.
uint32_t remembered_field = 0;
// Raised by field entry and by a shown message; the next show_help lowers it and starts from fresh
// state.
bool message_mark = false;
const proc_frame* help_context_frame = nullptr;
bool window_shown = false;

scr_window* screen_window() { return cur_frame && cur_frame->window ? cur_frame->window : scr_default; }

// The path of the dictionary that documents the field, or null.
const char* field_dictionary(uint32_t field) {
    // FD_DICT selects the dictionary: 0 the first, 1 the second, any other value the third. The
    // header slot holds an offset into the table, and 0 there means that no path is given, hence
    // the null.
    uint16_t choice = uint16_t(get_be16(table_at(field) + FD_DICT));
    int header = choice == 0 ? OPH_DICT1 : choice == 1 ? OPH_DICT2 : OPH_DICT3;
    uint32_t path = get_be24(op_table_base + header);
    return path ? table_text(path) : nullptr;
}

// Opens the documentation table of a dictionary, closing other files while there are too
// many open.
int open_documentation(const char* name) {
    for (;;) {
        // The mask is global to the dictionary code, so it is narrowed to the documentation table
        // for this one open and widened again before the result is looked at; no way out of the
        // loop leaves it narrow.
        dict_table_mask = DICT_MASK_DOC;
        int r = open_dictionaries(name, 1);
        dict_table_mask = 0x1F;
        if (r == 0) return 0;
        // Another try is made only after free_file_slot reports that it released something, so the
        // loop ends once nothing more can be closed. Every other error fails at once.
        if ((iserrno == 24 || iserrno == 104) && free_file_slot(1, 0) > 0) continue;
        return -1;
    }
}

// Reads documentation line `line` of type `type` of the field: 1 with its text (cut to width).
bool doc_line(uint16_t id, int type, int line, char* text, int width) {
    unsigned char rec[DICT_DOC_LEN];
    if (dict_doc_line_read(-1, type, id, line, rec) < 0) return false;
    // The copy stops at a zero byte, at width or at 80 characters, whichever comes first, so the
    // record's text needs no terminator. The caller's buffer must hold one byte more than that
    // limit: 81 for a width of 80.
    int n = 0;
    while (n < 80 && n < width && rec[DD_LINE + n]) ++n;
    std::memcpy(text, rec + DD_LINE, size_t(n));
    text[n] = 0;
    return true;
}

// A help reference "  12, name": the context number and the file name (empty when none).
void parse_reference(const char* ref, int* context, std::string* file) {
    // Number and comma are both optional: "  12, name" gives context 12 and file "name", plain
    // "name" gives context 0 and the same file, and "12" alone gives an empty file, which sends
    // field_help_window on to the documentation text.
    const char* p = ref;
    while (*p == ' ') ++p;
    *context = 0;
    while (*p >= '0' && *p <= '9') *context = *context * 10 + (*p++ - '0');
    if (*p == ',') ++p;
    while (*p == ' ') ++p;
    std::string f = p;
    while (!f.empty() && f.back() == ' ') f.pop_back();
    *file = f;
}

// Waits for the help window's OK: the answer; the HELP key opens the manual first.
int wait_page(scr_window* w) {
    // The manual is opened on the way, but the first answer is still what comes back.
    // field_help_window takes a negative answer as the user breaking off.
    int r = win_wait_ok(w);
    if (r == KEY_HELP_SHIFT) manual_help();
    return r;
}

// Both must go together: a remembered field left behind would be brought back by help_rearm and
// looked up again.
void forget_fields() { help_field = remembered_field = 0; }

// The first version record's text as the session window shows it.
std::string version_text() {
    std::string v;
    uint32_t rec = get_be24(op_table_base + OPH_VERSIONS);
    if (!rec) {
        v = "Unknown";
    } else {
        std::string t = table_text(get_be24(table_at(rec) + VERR_TEXT));
        // A header text such as "$Header: menu.c,v 1.7 more" is cut to the word after ",v", here
        // "1.7". Without a comma the version stays empty; a text that is no header is taken as it
        // is, up to 199 characters.
        if (t.compare(0, 8, "$Header:") == 0) {
            size_t comma = t.find(',');
            std::string word;
            if (comma != std::string::npos) {
                size_t i = comma + 1;
                if (i < t.size() && t[i] == 'v') ++i;
                while (i < t.size() && t[i] == ' ') ++i;
                size_t end = t.find(' ', i);
                word = t.substr(i, end == std::string::npos ? std::string::npos : end - i);
            }
            v = word;
        } else {
            v = t.substr(0, 199);
        }
    }
    const char* d1 = table_text(get_be24(op_table_base + OPH_DICT1_VERSION));
    const char* d2 = table_text(get_be24(op_table_base + OPH_DICT2_VERSION));
    const char* d3 = table_text(get_be24(op_table_base + OPH_DICT3_VERSION));
    // Dictionary versions "3", "4" and an empty third one add " (3/4)"; when all three are empty,
    // no brackets appear.
    if (*d1 || *d2 || *d3) {
        v += " (";
        v += d1;
        if (*d2) v += std::string("/") + d2;
        if (*d3) v += std::string("/") + d3;
        v += ")";
    }
    // Bit 0x40 is tested first, so without it the source is unknown whatever 0x80 says. 0x40 alone
    // means a customer version, and both bits (0xC0) an official release.
    unsigned char release = op_table_base[OPH_FLAGS];
    v += " - ";
    v += !(release & 0x40) ? "Unknown Source of Release"
         : !(release & 0x80) ? "Customer Local Version"
                             : "Official Release";
    return v;
}

constexpr uint32_t LABEL_ATTRS = 0x20010;
constexpr uint32_t NOTE_ATTRS = 0x80;
// Labels start in column 2 and are nine characters long, so they end in column 10 and one blank
// remains before the value.
constexpr int VALUE_COL = 12;

}  // namespace

// An empty line is stored as null, because show_help tests only the pointer; the first help key
// then goes straight to the field's documentation.
void help_field_entered(const char* line, uint32_t field) {
    pending_line = line && *line ? line : nullptr;
    help_field = field;
    message_mark = true;
}

void help_message_shown() { message_mark = true; }

// Each press moves one stage on. With a line pending, the first press shows it and moves it to
// last_line; the second finds nothing pending and opens the field's documentation, which clears
// help_field; the third finds no field either and opens the manual. When no stage can show
// anything, help_rearm brings the last line back and it is shown again.
int show_help(int key) {
    // While the debugger reads commands the help keys are its own.
    if (help_suppress_flag && key != KEY_HELP) return -1;
    if (message_mark) {
        message_mark = false;
        reshow = false;
        // A newly entered line replaces the old one. Without one, last_line is kept so that
        // help_rearm still has something to bring back.
        if (pending_line) last_line = nullptr;
        remembered_field = 0;
        help_context_frame = cur_frame;
    }
    while (!pending_line) {
        scr_window* w = screen_window();
        // The documentation window is 80 columns wide, so on a narrower screen window both it and
        // the manual are passed over and only the help line is repeated.
        if (w && w->width_c >= 80) {
            if (field_help_window()) return 0;
            // The second help key never opens the manual.
            if (key != KEY_HELP_CTRL && manual_help()) return 0;
        }
        // Afterwards either a line is pending, which ends the loop, or there was never one to
        // repeat and the apology is shown; the loop body therefore runs at most once.
        help_rearm();
        if (!pending_line) {
            status_show("Sorry, no help found on this topic");
            return 0;
        }
        reshow = false;
    }
    status_show(pending_line);
    last_line = pending_line;
    pending_line = nullptr;
    reshow = true;
    return 0;
}

// Steps back to the start of the stages: the next help key shows the last line, and the one after
// it finds help_field set again and reopens the documentation.
void help_rearm() {
    if (last_line) {
        pending_line = last_line;
        reshow = true;
    }
    if (remembered_field) help_field = remembered_field;
    help_context_frame = cur_frame;
}

// Sources are tried in order: the program's own help topic, a help file reference in the
// dictionary, then the documentation text. Whichever is shown clears help_field, so that the next
// help key goes on to the manual. A return of 0 tells show_help to try the manual itself.
int field_help_window() {
    if (!help_field) {
        remembered_field = 0;
        return 0;
    }
    if (cur_prog && cur_prog->help_file[0] && cur_prog->help_number) {
        scr_help(cur_prog->help_file, cur_prog->help_number);
        help_field = 0;
        reshow = true;
        return 1;
    }
    const char* dict = field_dictionary(help_field);
    if (!dict || !*dict) {
        forget_fields();
        return 0;
    }
    remembered_field = help_field;
    if (open_documentation(dict) != 0) {
        const char* other = dict_env_name(dict);
        // The second name is tried only when it differs from the first, since the same name has
        // just failed.
        if (!other || !*other || std::strcmp(other, dict) == 0 || open_documentation(other) != 0) {
            forget_fields();
            msg_printf("%s", msg_text(10044));
            return 0;
        }
    }
    uint16_t id = uint16_t(get_be16(table_at(help_field) + FD_DICT_ID));
    char line[81];
    if (doc_line(id, 7, 0, line, 80)) {
        int context;
        std::string file;
        parse_reference(line, &context, &file);
        if (!file.empty()) {
            close_dictionaries();
            scr_help(file.c_str(), context);
            help_field = 0;
            reshow = true;
            return 1;
        }
    }
    // The first text line is read before the window is made, so a field without documentation
    // never flashes an empty box.
    if (!doc_line(id, 2, 1, line, 80)) {
        close_dictionaries();
        return 0;
    }
    scr_window* w = win_create(screen_window(), 0x8, 14, 80, 8, 0);
    if (!w) {
        close_dictionaries();
        msg_printf("Can't allocate window for help info");
        return 0;
    }
    w->bg = uint16_t(-1);
    std::string title = std::string(msg_text(10046)) + table_text(get_be24(table_at(help_field) + FD_NAME));
    win_set_title(w, title.c_str());
    win_box_i(w, 2, 0, 0, 14, 80);
    window_shown = true;
    bool cut_short = false;
    int row = 1;
    // Text starts in column 2 and may be 77 characters long, so it ends in column 78 and leaves
    // column 79 to the box.
    for (int n = 1; doc_line(id, 2, n, line, 80 - 3); ++n) {
        // Rows 1 to 11 carry text. The wait comes only once a twelfth line has been read, so 11
        // lines make one page with a single wait, and 25 lines make pages of 11, 11 and 3.
        if (row == 12) {
            if (wait_page(w) < 0) {
                cut_short = true;
                break;
            }
            win_clear(w);
            win_box_i(w, 2, 0, 0, 14, 80);
            row = 1;
        }
        win_print(w, 0x2000000, row++, 2, line);
    }
    if (!cut_short && wait_page(w) < 0) cut_short = true;
    close_dictionaries();
    win_delete(w);
    scr_update();
    help_field = 0;
    reshow = true;
    window_shown = false;
    // This has to follow the clearing of help_field above, because help_rearm sets it again. A
    // user who broke off gets the help line and the same documentation again on the next presses.
    if (cut_short) help_rearm();
    return 1;
}

// Compares only the last part of the path, ignoring case: for "/a/dict" and a variable set to
// "/b/DICT" the answer is "/b/DICT". Otherwise the bare last part is returned, cut to 19
// characters, in a static buffer that the next such call overwrites.
const char* dict_env_name(const char* path) {
    static char name[20];
    const char* b = path_last_part(path);
    for (const char* var : {"TVXDICT", "TVXUSRDICT"}) {
        const char* v = std::getenv(var);
        if (v && *v && strcasecmp(path_last_part(v), b) == 0) return v;
    }
    std::snprintf(name, sizeof name, "%s", b);
    return name;
}

int manual_help() {
    if (!cur_prog) return 0;
    if (cur_prog->help_file[0]) {
        scr_help(cur_prog->help_file, cur_prog->help_number);
        return 1;
    }
    // The manual is named after the directory that holds the operations table.
    std::string path = cur_prog->table_path[0] ? cur_prog->table_path
                       : current_level            ? current_level->table_path
                                                  : "";
    for (char& c : path)
        if (c == '\\') c = '/';
    // A table found on a relative path lies in a folder of its own all the same.
    if (char* full = path.empty() ? nullptr : realpath(path.c_str(), nullptr)) {
        path = full;
        std::free(full);
    }
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
    size_t up = dir.find_last_of('/');
    std::string name = up == std::string::npos ? dir : dir.substr(up + 1);
    // A table at "/app/orders/prog" gives the manual "orders". A table directly under the root, a
    // path without a directory and the directory "lmr" all fall back to the general manual.
    if (name.empty() || strcasecmp(name.c_str(), "lmr") == 0) name = "talvex";
    scr_help(name.c_str(), 0);
    return 1;
}

void params_line(scr_window* window) {
    char text[300];
    call_chain_text(first_level, text, 299);
    if (window) win_print(window, 0, window->cursor_row, window->cursor_col, text);
}

void session_window() {
    scr_window* w = win_create(screen_window(), 0x808, 17, 78, 5, 1);
    if (!w) {
        msg_printf("Can't allocate window");
        return;
    }
    w->bg = uint16_t(-1);
    win_set_title(w, msg_text(10054));
    win_print(w, 0x90, 0, 1, "TALVEX-Ko run-time engine - program and session");
    int row = 2;
    auto line = [&](const char* label, const std::string& value) {
        win_print(w, LABEL_ATTRS, row, 2, label);
        win_print(w, 0, row, VALUE_COL, value.c_str());
        ++row;
    };
    line("USER    :", srv_user_name());
    prog_ctx* level = first_level;
    if (level) {
        std::string cwd = level->cwd;
        if (srv_remote_mode) cwd = std::string(srv_dir_text()) + ":" + cwd;
        line("CWD     :", cwd);
        line("PROGRAM :", level->table_path);
        win_print(w, LABEL_ATTRS, row, 2, "PARAMS  :");
        win_move(w, row, VALUE_COL);
        {
            // params_line works for the first level here, so cur_prog points to that level during
            // the call and is put back before anything else is printed.
            prog_ctx* saved = cur_prog;
            cur_prog = level;
            params_line(w);
            cur_prog = saved;
        }
        ++row;
        uint32_t proc = cur_frame ? cur_frame->procedure : 0;
        if (proc) {
            std::string name = table_text(get_be24(table_at(proc) + PROC_NAME));
            line("SCREEN  :", name);
            if (cur_frame->custom) {
                // The note goes on the SCREEN line just printed, hence row - 1. It stands in
                // column 40 or, after a longer name, two blanks behind it: a name of 30 characters
                // ends in column 41 and the note starts in column 44.
                int col = std::max<int>(40, int(name.size()) + 14);
                win_print(w, NOTE_ATTRS, row - 1, col, msg_text(10077));
            }
            uint32_t primary = get_be24(table_at(proc) + PROC_PRIMARY);
            line("PRIMARY :", primary ? table_text(get_be24(table_at(primary) + OBJ_NAME)) : "");
            std::string file;
            if (primary) {
                const char* f = obj_file_name(table_at(primary));
                file = f ? f : "";
                obj_info* info = obj_state(table_at(primary));
                if (info && (info->state & 0x400000) && f) file += std::string(" (") + sql_table_name(f) + ")";
            }
            line("FILE    :", file);
            // help_field is 0 once its documentation has been shown; the remembered field then
            // still names the right one.
            uint32_t field = help_field ? help_field : remembered_field;
            line("FIELD   :", field ? table_text(get_be24(table_at(field) + FD_NAME)) : "");
            line("VERSION :", version_text());
        }
    }
    line("4GL     :", "TALVEX-4GL Release 6.5 v1.5  (ORACLE Version)");
    line("QSF FILE:", "");
    char now[40];
    std::time_t t = std::time(nullptr);
    std::strftime(now, sizeof now, "%a %b %d %H:%M:%S %Y", std::localtime(&t));
    line("TIME    :", now);
    char answer[200] = "N";
    bool debugger = false;
    // Below level 9 the window only waits for its OK; from level 9 on it asks whether to enter the
    // debugger.
    if (security_level < 9) {
        win_wait_ok(w);
    } else {
        pending_line = nullptr;
        win_print(w, 0, 16, 29, msg_text(10053));
        int n = win_input_ex(w, 0, 16, 73, answer, 199, 4, 1, 3);
        debugger = n > 0 && (answer[0] == 'Y' || answer[0] == 'y' || answer[0] == ';');
    }
    win_delete(w);
    // The debugger starts only after the window is gone. "Y" or a lone ";" starts it without a
    // first command, while ";x" is passed on whole, semicolon included.
    scr_update();
    // An answer ";command" is the debugger's first command.
    if (debugger) debug_command(0, answer[0] == ';' && answer[1] ? answer : nullptr);
}

// last_line and the fields are left alone, so help_rearm can still bring the line back.
void drop_pending_help() { pending_line = nullptr; }
