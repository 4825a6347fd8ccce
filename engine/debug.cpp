// The debugger's entry, its stop decision, the command loop with its command table, stepping,
// navigation among statements, breakpoints and the debug window.
#include "engine/debug.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/builtins.h"
#include "engine/interp.h"
#include "engine/listing.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/memory.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "records/obj_info.h"
#include "records/select.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"

// Decides at each statement marker whether the program stops, and then carries out commands until
// one resumes it. debug_statement tests breakpoints, then offers the marker to enter when stepping
// or monitoring is on; enter traces, checks watches, counts steps and loops over read_command and
// perform. Listing, navigation and breakpoint commands share the displayed statement
// (display_cursor, displayed_proc, displayed_number), which may move away from stop_marker, where
// execution stands. Breakpoints, watches and the trace belong to a program level's debug_env, made
// at its first entry; debug_save and debug_restore keep the global mode and cursor there.
uint16_t debug_mode = 0;
// The number typed before a command. Each offered marker that is being stepped takes one off, and
// the program stops at zero or below: "3;s" counts 2, 1, 0 and stops at the third marker, while
// ";s" starts from 0 and stops at the next one.
int16_t step_count = 0;
// 1 while the command loop waits at a stop; the go, step and quit commands set it back to 0.
int16_t help_suppress_flag = 0;
int16_t debugger_active = 0;
// Optional hook, run before each command is read from the window; null when there is nothing to
// drop.
void (*debug_drop_help_text)() = nullptr;

namespace {

// A typed line has at most INPUT_LENGTH characters and so fits whole; a longer initial command is
// cut to 79.
constexpr int COMMAND_MAX = 79;
constexpr int INPUT_LENGTH = 50;

// The text after the last ';', so that a lone ';' repeats that command. Any other line empties it,
// except a bare statement number, which returns before that step.
char last_command[COMMAND_MAX + 1] = "";
scr_window* debug_win = nullptr;
// The marker at which the program stopped (the statement being executed), 0 for none.
uint32_t stop_marker = 0;

const char* name_at(uint32_t rec, int link) {
    uint32_t n = get_be24(table_at(rec) + link);
    return table_text(n);
}

proc_frame* active_frame() { return cur_frame; }

// The first operation of a procedure's statements: its BEFORE, else DETAIL, else AFTER chain.
uint32_t first_chain(uint32_t proc) {
    for (int link : {PROC_BEFORE, PROC_DETAIL, PROC_AFTER}) {
        uint32_t c = get_be24(table_at(proc) + link);
        if (c) return c;
    }
    return 0;
}

// Shows what the last listing has to say, then the listing line.
void show_listing() {
    if (listing_note) debug_say(listing_note);
    debug_say_line(listing_line);
}

// The note is cleared first, or show_listing could show one left by an earlier listing.
void list_and_show(uint32_t op, int n) {
    listing_note = nullptr;
    list_statement(op, n);
    show_listing();
}

// Statement n of the displayed procedure.
void goto_statement(int n) {
    if (!displayed_proc || !display_cursor) {
        debug_say("No current screen");
        return;
    }
    if (n < 1) n = 1;
    list_and_show(display_cursor, n);
}

// The statement n places further (or back) in the displayed procedure, never before the first.
void move_statement(int delta) {
    if (!display_cursor) {
        debug_say("No current statement");
        return;
    }
    // Worked in int so that it can go below zero before the clamp: from statement 3, "-5" gives -2
    // and lists statement 1.
    int n = int(displayed_number) + delta;
    if (n < 1) n = 1;
    list_and_show(display_cursor, n);
}

// A procedure (screen, menu or procedure) of that name, or 0.
uint32_t find_procedure(const char* word, int length) {
    if (length <= 0 || length > 30) return 0;
    for (uint32_t p = get_be24(op_table_base + OPH_PROCS); p; p = get_be24(table_at(p) + PROC_NEXT)) {
        const char* name = name_at(p, PROC_NAME);
        // The word is not ended at its length, so both tests are needed: the length keeps "ab"
        // from matching "abc", and strncmp stops before the text that follows. Case matters.
        if (std::strlen(name) == size_t(length) && std::strncmp(name, word, size_t(length)) == 0) return p;
    }
    return 0;
}

bool all_digits(const char* s, int n) {
    if (n <= 0) return false;
    for (int i = 0; i < n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Tries the word as a procedure, then as a field, then as a statement number, so a procedure hides
// a field of the same name. The word ends at a blank, '=', '+' or '['. "main+5" gives n = 4 and k
// = 5, and lists the fifth statement of main; "main" and "main+1" list its first.
void debug_word(const char* text) {
    int n = int(std::strcspn(text, " =+["));
    const char* rest = text + n;
    while (*rest == ' ') ++rest;
    if (uint32_t proc = find_procedure(text, n)) {
        uint32_t chain = first_chain(proc);
        if (!chain) {
            debug_say("Procedure has no statements");
            return;
        }
        displayed_proc = proc;
        displayed_number = 0;
        int k = *rest == '+' ? std::atoi(rest + 1) : 0;
        if (k <= 1) {
            list_and_show(chain, 0);
        } else {
            // Numbered from the procedure's first statement.
            listing_note = nullptr;
            if (list_statement(chain, 0) == LIST_DONE) list_and_show(display_cursor, k);
            else show_listing();
        }
        return;
    }
    if (debug_field_word(text, n, rest)) return;
    if (all_digits(text, n)) {
        goto_statement(std::atoi(text));
        return;
    }
    debug_say("Name not found");
}

// Screen entries are reset whole, but of an object just the six counters, since the rest of
// obj_info is still in use. The number of objects is read from the operations header, hence the
// test of t->ops.
void clear_counts() {
    prog_ctx* t = current_level;
    if (t->screens)
        for (int i = 0; i < t->screen_count; ++i) t->screens[i] = scr_info{};
    if (t->objects && t->ops) {
        int count = get_be16(t->ops + OPH_OBJECT_COUNT);
        for (int i = 0; i < count; ++i) {
            obj_info& o = t->objects[i];
            o.reads = o.writes = o.updates = o.deletes = o.starts = o.gets = 0;
        }
    }
}

void show_mode() {
    if (!active_frame()) {
        debug_say("No active screen");
        return;
    }
    if (!screen_state.mode) {
        debug_say("show");
        return;
    }
    debug_say(name_at(screen_state.mode, MODE_NAME));
}

// Quit: 1 when the user went back to the loop instead.
int quit_command() {
    // The question is asked only while a statement is being executed. At program start and end the
    // marker is 0, and quitting goes straight on.
    if (stop_marker && confirm_box("TALVEX-4GL Debugger", 0, "This will terminate the application. Continue?", 0, 0) != 1)
        return 1;
    // The window goes first because control does not come back from tidy_up; in a level created by
    // CALL it throws level_unwind.
    if (debug_win) {
        win_delete(debug_win);
        debug_win = nullptr;
    }
    help_suppress_flag = 0;
    // Quitting is no success: callers and the exit-status file must not see 0.
    tidy_up(-1);
}

// The field a watch command names after a blank, or null once the lack of one is said.
const char* watch_field(const char* p, const char* no_blank) {
    if (*p != ' ') {
        debug_say(no_blank);
        return nullptr;
    }
    while (*p == ' ') ++p;
    if (!*p) debug_say("No watch field supplied");
    return *p ? p : nullptr;
}

void watch_command(const char* cmd) {
    // "wt name" sets a temporary watch. The t moves the place where a blank is expected by one, so
    // "wtotal" is refused with the message instead of being read as a field.
    int temporary = cmd[1] == 't' || cmd[1] == 'T';
    const char* p = watch_field(cmd + 1 + temporary, "No watch field specified");
    if (!p) return;
    int found = watch_find(p);
    // 0 means no watch yet and a positive result an existing one; a negative result ends the
    // command with no further message from here.
    if (found < 0) return;
    if (found) {
        debug_say("Already a watch point");
        return;
    }
    if (set_watch(p, temporary) == 1) debug_say("Watch set");
}

void clear_watch_command(const char* cmd) {
    if (cmd[1] == 'a' || cmd[1] == 'A') {
        watch_clear_all();
        debug_say("All watches cleared");
        return;
    }
    const char* p = watch_field(cmd + 1, "No watch field supplied");
    if (!p) return;
    if (!display_cursor) {
        debug_say("No current statement");
        return;
    }
    if (watch_clear(p)) debug_say("Watch cleared");
}

// One command of the table (the text after ';'): 1 when execution is to continue.
int dispatch(const char* cmd) {
    // Commands ignore case except for 'i': a capital 'I' becomes 0 and ends as an unknown command.
    int letter = cmd[0] == 'i' ? 'i' : cmd[0] == 'I' ? 0 : std::tolower(static_cast<unsigned char>(cmd[0]));
    switch (letter) {
        case 'b': {
            if (!display_cursor) {
                debug_say("No current statement");
                return 0;
            }
            // Asked with consume 0, so the test neither removes a temporary breakpoint nor resets
            // step_count.
            if (bp_check(displayed_proc, display_cursor, 0)) {
                debug_say("Already a breakpoint");
                return 0;
            }
            if (bp_set(cmd[1] == 't' || cmd[1] == 'T')) debug_say("Breakpoint set");
            return 0;
        }
        case 'c':
            if (cmd[1] == 'a' || cmd[1] == 'A') {
                bp_clear_all();
                debug_say("All breakpoints cleared");
            } else if (cmd[1] == 's' || cmd[1] == 'S') {
                clear_counts();
            } else if (!display_cursor) {
                debug_say("No current statement");
            } else {
                debug_say(bp_clear() ? "Breakpoint cleared" : "?? Not a breakpoint");
            }
            return 0;
        case 'e': debug_say(escape_indicator ? "escape = true" : "escape = false"); return 0;
        case 'f':
        // The result is turned round: quit_command gives 1 when the user declined, and dispatch
        // must then give 0 to stay in the loop.
        case 'q': return quit_command() ? 0 : 1;
        case 'g':
        case 'p': help_suppress_flag = 0; return 1;
        case 'i':
            if (cmd[1] != 's') {
                debug_say("Unknown Information option");
                return 0;
            }
            // "is" switches between off and on, and turns -1 off as well. "iso" sets -1 whatever
            // the value was, which also counts as on.
            select_info_mode = cmd[2] == 'o' ? -1 : select_info_mode == 0 ? 1 : 0;
            debug_say(select_info_mode ? "SELECT information turned on" : "SELECT information turned off");
            return 0;
        case 'l': debug_info_window(cmd + 1); return 0;
        case 'm': show_mode(); return 0;
        case 's':
            help_suppress_flag = 0;
            // "sp" marks the frame instead of setting DBG_STEP. The mark is tested on the current
            // frame, so statements of procedures called from here run without being counted. With
            // no active frame it is a plain step.
            if ((cmd[1] == 'p' || cmd[1] == 'P') && active_frame())
                active_frame()->step_over = 1;
            else
                debug_mode = DBG_STEP;
            return 1;
        case 't': debug_trace(cmd + 1); return 0;
        case 'w': watch_command(cmd); return 0;
        case 'z': clear_watch_command(cmd); return 0;
        default: debug_say("Unknown command"); return 0;
    }
}

// Reads one command line into line; the initial command is taken once instead.
void read_command(char* line, const char** initial) {
    if (*initial) {
        std::snprintf(line, COMMAND_MAX + 1, "%s", *initial);
        *initial = nullptr;
        return;
    }
    if (debug_drop_help_text) debug_drop_help_text();
    scr_window* w = debug_window();
    char buffer[INPUT_LENGTH + 1] = "";
    // Input uses the window's last row, which debug_say leaves out when it scrolls. A negative
    // result is the key that ended the input; it is turned into a command line below, and an
    // unlisted key becomes ";p", which resumes the program.
    int r = win_input(w, 0, w->height_c - 1, 0, buffer, INPUT_LENGTH);
    if (r >= 0) {
        std::snprintf(line, COMMAND_MAX + 1, "%s", buffer);
        return;
    }
    switch (r) {
        case KEY_UP: case KEY_LEFT: case KEY_BACKTAB: std::strcpy(line, "^"); return;
        case KEY_DOWN: case KEY_RIGHT: line[0] = 0; return;
        case KEY_HELP_SHIFT: debug_help_window(); std::strcpy(line, "."); return;
        default: std::strcpy(line, ";p"); return;
    }
}

// Performs one command line: 1 when execution is to continue.
int perform(char* line) {
    size_t n = std::strlen(line);
    while (n > 0 && line[n - 1] == ' ') line[--n] = 0;
    const char* p = line;
    while (*p == ' ') ++p;
    int count = 0;
    bool has_count = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        count = count * 10 + (*p++ - '0');
        // Cut inside the loop, so a long row of digits cannot overflow int and the result fits
        // step_count: 99999 becomes 32767.
        if (count > 32767) count = 32767;
        has_count = true;
    }
    // Set for each line, so a command without a number does not inherit the count of an earlier
    // one.
    step_count = int16_t(count);
    while (*p == ' ') ++p;
    if (has_count && !*p) {
        goto_statement(count);
        return 0;
    }
    if (*p == ';') {
        ++p;
        if (*p) {
            std::snprintf(last_command, sizeof last_command, "%s", p);
        } else if (!last_command[0]) {
            debug_say("Unknown command");
            return 0;
        }
        char cmd[COMMAND_MAX + 1];
        std::snprintf(cmd, sizeof cmd, "%s", last_command);
        return dispatch(cmd);
    }
    last_command[0] = 0;
    // Blanks after the digits were already skipped, so just digits touching p are taken back:
    // "12abc" is looked up whole, "12 abc" as "abc".
    if (has_count) {
        // Digits followed by more than a command: the word begins at the digits.
        while (p > line && std::isdigit(static_cast<unsigned char>(p[-1]))) --p;
    }
    if (std::strcmp(p, ".") == 0) {
        if (!stop_marker) {
            debug_say("No current statement");
            return 0;
        }
        // The user may have browsed into another procedure, so the displayed procedure is put back
        // along with the statement.
        displayed_proc = active_frame() ? active_frame()->procedure : 0;
        displayed_number = 0;
        list_and_show(stop_marker, 0);
        return 0;
    }
    if (*p == '+' || *p == '-') {
        int sign = *p == '-' ? -1 : 1;
        const char* q = p + 1;
        while (*q == ' ') ++q;
        int k = std::atoi(q);
        if (k <= 0) k = 1;
        move_statement(sign * k);
        return 0;
    }
    if (std::strcmp(p, "^") == 0 || !*p) {
        // "^" lists the statement before the one shown, an empty command the one after it.
        if (!display_cursor) {
            debug_say("No current statement");
            return 0;
        }
        bool back = *p == '^';
        uint32_t to = get_be24(table_at(display_cursor) + (back ? OPR_B : OPR_A));
        if (!to) debug_say(back ? "(start)" : "(end)");
        // At either end of the chain the current statement is listed again, after "(start)" or
        // "(end)".
        list_and_show(to ? to : display_cursor, 0);
        return 0;
    }
    debug_word(p);
    return 0;
}

// Resuming: what the next statements need of the debugger.
void resume() {
    expr_stack.top = -1;
    debug_env* env = current_level ? current_level->debug : nullptr;
    // A stop sets debug_mode to 0, so monitoring has to be turned on again here; without it
    // debug_statement would not offer the markers that the trace and the watches depend on.
    if (env && env->trace) debug_mode |= DBG_MONITOR;
    if (env && env->watches) {
        debug_mode |= DBG_MONITOR;
        watch_walk(watch_rearm);
        std::snprintf(env->resume_text, sizeof env->resume_text, "%s", listing_line);
    }
    // While stepping the window stays, ready for the next stop; otherwise it is removed so that
    // the program has its screen back.
    if (debug_win && !(debug_mode & DBG_STEP)) {
        win_delete(debug_win);
        debug_win = nullptr;
    }
}

// The command loop of one entry. offered: the marker was offered by the interpreter for
// stepping or monitoring (a stop only when stepping runs out or a watch fires); explicit
// entries and breakpoints always stop.
void enter(uint32_t marker, const char* initial, bool offered) {
    // A count and not a flag, since entries can nest. The destructor lowers it even when tidy_up
    // leaves the loop by throwing level_unwind.
    struct active_mark {
        active_mark() { ++debugger_active; }
        ~active_mark() { --debugger_active; }
    } active;
    display_cursor = marker;
    proc_frame* frame = active_frame();
    displayed_proc = frame ? frame->procedure : 0;
    if (!marker || !frame) step_count = 0;
    listing_line[0] = 0;
    listing_note = nullptr;
    if (!current_level->debug) {
        current_level->debug = new (std::nothrow) debug_env;
        if (!current_level->debug) {
            msg_printf("TALVEX-4GL Debugger environment cannot be allocated");
            tidy_up(1);
        }
        // A level's first entry starts in step mode, so even an offered marker can stop there, as
        // long as step_count is 1 or less.
        debug_mode = DBG_STEP;
    }
    debug_env* env = current_level->debug;
    bool stop = !offered;
    // Runs before the step test, so each monitored statement is traced and its watches checked
    // whether or not the program stops. A fired watch stops it without using up a step.
    if (debug_mode & DBG_MONITOR) {
        if (marker) {
            displayed_number = 0;
            list_statement(marker, 0);
            if (env->trace) {
                std::fprintf(env->trace, "%s\n", listing_line);
                // Flushed line by line, so the trace is complete up to the last statement if the
                // program ends abruptly.
                std::fflush(env->trace);
            }
        }
        if (env->watches) {
            int fired = watch_walk(watch_check);
            if (fired >= 1) {
                debug_say_printf("%d watch field(s) changed", fired);
                stop = true;
            }
        }
    }
    if (!stop) {
        if ((debug_mode & DBG_STEP) || (frame && frame->step_over)) {
            step_count = int16_t(step_count - 1);
            stop = step_count <= 0;
        }
    }
    if (stop) {
        // An entry made while an outer loop is waiting puts the outer marker back once its own
        // loop ends, so "." there still finds the right statement.
        uint32_t outer_stop = stop_marker;
        stop_marker = marker;
        debug_window();
        if (marker) {
            displayed_number = 0;
            list_and_show(marker, 0);
        }
        // Each stop ends the stepping under way; a new step command has to ask for it again, and
        // ";g" therefore runs freely.
        debug_mode = 0;
        help_suppress_flag = 1;
        if (frame) frame->step_over = 0;
        const char* first = initial;
        char line[COMMAND_MAX + 1];
        for (;;) {
            read_command(line, &first);
            if (perform(line)) break;
        }
        stop_marker = outer_stop;
    }
    resume();
}

}  // namespace

// ---- entries -----------------------------------------------------------------------------

// The explicit entries always stop.
void debug_command(uint32_t marker, const char* initial) { enter(marker, initial, false); }

void debug_statement(uint32_t marker) {
    proc_frame* frame = cur_frame;
    // Breakpoints are tested first and with consume 1: a hit stops whatever the step count is, and
    // a temporary breakpoint is used up.
    bool hit = current_level->debug && bp_check(frame ? frame->procedure : 0, marker, 1);
    if (hit)
        enter(marker, nullptr, false);
    else if (debug_mode || (frame && frame->step_over))
        enter(marker, nullptr, true);
    // Kept up to date even when the debugger was not entered, and it undoes any browsing done
    // during a stop.
    display_cursor = marker;
}

void debug_program_start() {
    debug_help_window();
    debug_command(0, nullptr);
}

// Marker 0 means no statement: nothing is listed, and "." answers that there is no current
// statement.
void debug_program_end() { debug_command(0, nullptr); }

// ---- breakpoints ---------------------------------------------------------------------------

bool bp_check(uint32_t proc, uint32_t marker, int consume) {
    debug_env* env = current_level ? current_level->debug : nullptr;
    if (!env) return false;
    for (breakpoint* b = env->breakpoints; b; b = b->next) {
        if (b->proc != proc || b->marker != marker) continue;
        // With consume 0 this is a plain question. Otherwise a temporary breakpoint is unlinked
        // and deleted, after its place has been copied to the display, and leftover steps are
        // dropped.
        if (consume) {
            if (b->temporary) {
                displayed_proc = b->proc;
                display_cursor = b->marker;
                debug_list_unlink(env->breakpoints, b);
                delete b;
            }
            step_count = 0;
        }
        return true;
    }
    return false;
}

// Does not look for a duplicate; the 'b' command does that with bp_check. The new breakpoint
// belongs to the level's list until a clear or its one-time use deletes it.
int bp_set(int temporary) {
    debug_env* env = current_level->debug;
    if (!env || !display_cursor) return 0;
    breakpoint* b = new (std::nothrow) breakpoint;
    if (!b) {
        debug_say("Unable to allocate memory for breakpoint");
        return 0;
    }
    b->proc = displayed_proc;
    b->marker = display_cursor;
    b->temporary = int16_t(temporary ? 1 : 0);
    debug_list_append(env->breakpoints, b);
    return 1;
}

int bp_clear() {
    debug_env* env = current_level->debug;
    if (!env) return 0;
    for (breakpoint* b = env->breakpoints; b; b = b->next) {
        if (b->proc != displayed_proc || b->marker != display_cursor) continue;
        debug_list_unlink(env->breakpoints, b);
        delete b;
        return 1;
    }
    return 0;
}

void bp_clear_all() {
    debug_env* env = current_level ? current_level->debug : nullptr;
    if (!env) return;
    for (breakpoint* b = env->breakpoints; b;) {
        // Read before the delete, as b->next is gone afterwards.
        breakpoint* next = b->next;
        delete b;
        b = next;
    }
    env->breakpoints = nullptr;
}

// ---- levels --------------------------------------------------------------------------------

void debug_save() {
    // Works on current_level, so it must run while the level being left is still current, and
    // debug_restore once it is current again. A level with no debug_env saves nothing.
    debug_env* env = current_level ? current_level->debug : nullptr;
    if (!env) return;
    env->saved_mode = debug_mode;
    env->saved_cursor = display_cursor;
    env->saved_proc = displayed_proc;
    env->saved_number = int16_t(displayed_number);
}

void debug_restore() {
    debug_env* env = current_level ? current_level->debug : nullptr;
    if (!env) return;
    debug_mode = env->saved_mode;
    display_cursor = env->saved_cursor;
    displayed_proc = env->saved_proc;
    // The number passes through a signed field and comes back unchanged: 40000 is kept as -25536
    // and read as 40000.
    displayed_number = uint16_t(env->saved_number);
}

void debug_cleanup() {
    prog_ctx* t = current_level;
    if (!t || !t->debug) return;
    // These three find their data through the level's debug_env, so they must run before it is
    // deleted. The pointer is then cleared, which makes a second call harmless and lets a later
    // entry build a new one.
    trace_off();
    watch_clear_all();
    bp_clear_all();
    delete t->debug;
    t->debug = nullptr;
}

// ---- the debug window ------------------------------------------------------------------------

scr_window* debug_window() {
    if (debug_win) return debug_win;
    if (!scr_root) scr_open();
    int rows = scr_default ? scr_default->height_c + 1 : 24;
    scr_window* w = win_create(scr_root, 0x18, 5, 60, rows - 5, 10);
    if (!w) {
        msg_printf("Can't create debug window");
        tidy_up(-1);
    }
    if (win_set_title(w, "TALVEX-4GL Interactive Debugging Facility") < 0) {
        win_delete(w);
        msg_printf("Can't activate debug window");
        tidy_up(-1);
    }
    // Stored once the title is set, so a window that failed halfway is not kept. Callers need no
    // null test, because both failures end in tidy_up.
    debug_win = w;
    return w;
}

void debug_say(const char* text) {
    scr_window* w = debug_window();
    int rows = w->height_c, cols = w->width_c;
    win_scroll_rows(w, 0, rows - 2, 1);
    char line[256];
    // The text is cut to one column less than the width, so 60 columns show 59 characters. Null
    // prints as an empty line.
    std::snprintf(line, sizeof line, "%.*s", cols - 1 > 0 ? cols - 1 : 0, text ? text : "");
    win_print(w, 0, rows - 2, 0, line);
}

void debug_say_line(const char* text) {
    if (text && *text) debug_say(text);
}

void debug_say_printf(const char* fmt, ...) {
    char text[512];
    TVX_FORMAT_ARGS(text, fmt);
    debug_say(text);
}

const proc_frame* debug_frame_of(uint32_t proc) {
    // Goes from the newest frame back, so a recursive procedure gives its latest call. Frames of
    // other program levels are passed over, since an offset means something else in their tables;
    // null means the procedure is not running in this level.
    for (const proc_frame* f = cur_frame; f; f = f->previous)
        if (f->procedure == proc && (!f->table || f->table == current_level)) return f;
    return nullptr;
}
