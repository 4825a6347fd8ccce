// The debugger's full-screen windows (help, the ";l" lists, the back trace) and its trace file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/debug.h"
#include "engine/listing.h"
#include "engine/prog_ctx.h"
#include "files/sql_build.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/memory.h"
#include "foundation/op_image.h"
#include "records/obj_info.h"
#include "screen/input.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"

namespace {

// Shows the debugger's lists, help and back trace in windows that cover the screen until the user
// answers, and opens and closes the level's trace file. debug_info_window picks a list by its
// letter, opens the window, lets the list function fill it and deletes it afterwards. Most lists
// walk records linked by table offset and print through a pager, which stops for the user when a
// page is full; a list that is broken off returns at once, without the final wait. The trace file
// hangs on the debug state of the level, and a non-null pointer there means that tracing is on.
constexpr uint32_t HEADING = 0x40;

// A list's heading line: each title at its column.
struct heading_title {
    int col;
    const char* text;
};
// The titles go to row 0, which is why the pager starts its rows at 1.
void print_heading(scr_window* w, std::initializer_list<heading_title> titles) {
    for (const heading_title& t : titles) win_print(w, HEADING, 0, t.col, t.text);
}
constexpr size_t TRACE_PATH_MAX = 260;  // room kept for the trace file's path

// Offset 0 means no text and gives "", so callers can compare and print the result without a null
// test. The base is a parameter because back_trace reads names from the tables of other programs
// too.
const char* text_link(const unsigned char* base, uint32_t rec, int link) {
    uint32_t n = get_be24(base + rec + link);
    return n ? reinterpret_cast<const char*>(base + n) : "";
}

// A full-screen window of the debugger, or null after the message.
scr_window* open_window(const char* title, const char* cannot_create, const char* cannot_activate) {
    // The caller owns the window returned and must delete it.
    scr_window* w = win_create(scr_root, 0x18, 23, 80, 0, 0);
    if (!w) {
        msg_printf("%s", cannot_create);
        return nullptr;
    }
    if (win_set_title(w, title) < 0) {
        msg_printf("%s", cannot_activate);
        // The window exists already at this point, so it is deleted here; the caller gets null and
        // has nothing to release.
        win_delete(w);
        return nullptr;
    }
    return w;
}

// The rows of a list under a heading; a full page is shown and waited for.
struct pager {
    scr_window* w;
    void (*heading)(scr_window*);
    // The next free row. next() only makes room for it; the list advances it after printing, so
    // several columns can share one row.
    int row = 1;
    // Prints the bottom line of a page, or null when the list has none. It is set after
    // construction, as list_watches does.
    void (*last_row)(scr_window*) = nullptr;

    // Makes room for the next row: false when the list is to end.
    bool next() {
        // The last line is kept free for last_row: with height_c 23, rows 1 to 21 take entries and
        // row 22 is the bottom line.
        if (row < w->height_c - 1) return true;
        if (last_row) last_row(w);
        win_refresh(w);
        int r = win_wait_ok(w);
        // A negative answer ends the list. The caller must then return without finish(), or the
        // user would be asked a second time.
        if (r < 0) return false;
        win_clear(w);
        heading(w);
        row = 1;
        return true;
    }
    // Shows the last page, which may be partly filled or hold only the heading, and waits so that
    // it can be read before the window is deleted.
    void finish() {
        if (last_row) last_row(w);
        win_refresh(w);
        win_wait_ok(w);
    }
};

// The prefix after the list letter: blanks skipped, lower case.
std::string list_prefix(const char* text) {
    // The first character is the list letter: "f  Cust" gives "cust". An empty text has no letter
    // to skip and gives an empty prefix.
    const char* p = *text ? text + 1 : text;
    while (*p == ' ') ++p;
    std::string s = p;
    // str_lower changes a terminated buffer in place, so it gets a copy with its own terminating
    // zero.
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back(0);
    str_lower(buf.data());
    return buf.data();
}

// An empty prefix compares zero characters and so matches every name.
bool matches(const char* name, const std::string& prefix) { return std::strncmp(name, prefix.c_str(), prefix.size()) == 0; }

// Tells names that are not to be shown: empty ones and those starting with '~'. list_screens
// leaves such procedures out; the field and watch lists only omit them as owner.
bool hidden_name(const char* name) { return !*name || *name == '~'; }

// --- the lists ---

void screens_heading(scr_window* w) {
    print_heading(w, {{0, "Screens"}, {29, "References"}, {40, "Gets"}, {47, "Positions"}, {56, "Inserts"},
                      {64, "Updates"}, {72, "Deletes"}});
}

void list_screens(scr_window* w, const std::string& prefix) {
    pager pg{w, screens_heading};
    screens_heading(w);
    for (uint32_t p = get_be24(op_table_base + OPH_PROCS); p; p = get_be24(table_at(p) + PROC_NEXT)) {
        const char* name = text_link(op_table_base, p, PROC_NAME);
        if (hidden_name(name) || !matches(name, prefix)) continue;
        if (!pg.next()) return;
        const uint32_t* c = screen_counters(current_level, get_u16(table_at(p) + PROC_NUMBER));
        static const uint32_t zero[7] = {};
        // A procedure without counters is still listed, with zeros in its columns.
        if (!c) c = zero;
        win_printf(w, 0, pg.row, 0, "%-30.30s", name);
        const int cols[] = {32, 40, 48, 56, 64, 72};
        // Maps the columns to the counters, in the order of the heading: Gets is column 40 and
        // reads c[6], Inserts is column 56 and reads c[2]. Counter 1 has no column. Both arrays
        // must keep the same order.
        const int which[] = {0, 6, 5, 2, 3, 4};
        for (int i = 0; i < 6; ++i) win_printf(w, 0, pg.row, cols[i], "%d", int(c[which[i]]));
        ++pg.row;
    }
    pg.finish();
}

void fields_heading(scr_window* w) { print_heading(w, {{0, "Fields:"}, {35, "Value:"}}); }

// One field's rows; false when the list is to end.
bool field_rows(pager& pg, uint32_t f, const char* owner, const unsigned char* locals, bool has_value) {
    const unsigned char* base = op_table_base;
    const char* name = text_link(base, f, FD_NAME);
    int count = get_be16(base + f + FD_OCCURS);
    // Without storage there is nothing to read, so such a field gets its name rows but no value.
    bool value = has_value && get_be24(base + f + FD_STORAGE) != 0;
    // One row per element, so the user can break off in the middle of a long repeating field;
    // false then ends the whole list and not just this field.
    for (int i = 0; i < count; ++i) {
        if (!pg.next()) return false;
        char label[80];
        int n = std::snprintf(label, sizeof label, "%s%s%s", owner, *owner ? "." : "", name);
        if (count > 1) std::snprintf(label + n, sizeof label - size_t(n), "[%d]", i + 1);
        win_print(pg.w, 0, pg.row, 0, label);
        if (value) {
            char text[64];
            // The value starts at column 35 and is cut to 45 characters, which ends it at column
            // 79 of an 80-column window.
            debug_format_element(text, sizeof text, f, debug_element(f, locals, i), 45);
            win_print(pg.w, 0, pg.row, 35, text);
        }
        ++pg.row;
    }
    return true;
}

void list_fields(scr_window* w, const std::string& prefix) {
    pager pg{w, fields_heading};
    fields_heading(w);
    if (displayed_proc) {
        const char* pname = text_link(op_table_base, displayed_proc, PROC_NAME);
        const char* owner = hidden_name(pname) ? "" : pname;
        // The innermost invocation supplies the values of the local fields. When the procedure is
        // not active, locals is null and only the names are listed.
        const proc_frame* frame = debug_frame_of(displayed_proc);
        const unsigned char* locals = frame ? frame->locals : nullptr;
        for (uint32_t f = get_be24(table_at(displayed_proc) + PROC_LOCALS); f; f = get_be24(table_at(f) + FD_NEXT)) {
            if (!matches(text_link(op_table_base, f, FD_NAME), prefix)) continue;
            if (!field_rows(pg, f, owner, locals, locals != nullptr)) return;
        }
    }
    // The program's fields follow whether or not a procedure is displayed; they have no owner and
    // are read from the level's data.
    for (uint32_t f = get_be24(op_table_base + OPH_FIELDS); f; f = get_be24(table_at(f) + FD_NEXT)) {
        if (!matches(text_link(op_table_base, f, FD_NAME), prefix)) continue;
        if (!field_rows(pg, f, "", nullptr, true)) return;
    }
    pg.finish();
}

void breaks_heading(scr_window* w) { win_print(w, HEADING, 0, 0, "Break Points:"); }

void list_breakpoints(scr_window* w) {
    pager pg{w, breaks_heading};
    breaks_heading(w);
    debug_env* env = current_level->debug;
    for (breakpoint* b = env ? env->breakpoints : nullptr; b; b = b->next) {
        if (!pg.next()) return;
        // list_statement leaves its text in listing_line and works on the shared listing state, so
        // the procedure is set and the number cleared before the call. Afterwards that state
        // stands at the last breakpoint listed.
        displayed_proc = b->proc;
        displayed_number = 0;
        list_statement(b->marker, 0);
        win_print(w, 0, pg.row++, 0, listing_line);
    }
    pg.finish();
}

void watches_heading(scr_window* w) { print_heading(w, {{0, "Watch Points:"}, {35, "Watch"}, {55, "Field"}}); }

void watch_cause(scr_window* w) {
    debug_env* env = current_level->debug;
    // Goes on the line that the pager keeps free, cut to 60 characters; nothing is printed until a
    // watch has fired.
    if (env && env->cause_text[0]) win_printf(w, 0, w->height_c - 1, 0, "%.60s", env->cause_text);
}

void list_watches(scr_window* w) {
    pager pg{w, watches_heading};
    pg.last_row = watch_cause;
    watches_heading(w);
    debug_env* env = current_level->debug;
    for (watch_point* wp = env ? env->watches : nullptr; wp; wp = wp->next) {
        if (!pg.next()) return;
        std::string label;
        // A watch on a local field is labelled with its procedure, for example proc.amount[3]
        // followed by the operator. A watch for a change shows no operator.
        if (wp->scope) {
            const char* pname = text_link(op_table_base, wp->scope, PROC_NAME);
            if (!hidden_name(pname)) label = std::string(pname) + ".";
        }
        label += text_link(op_table_base, wp->field, FD_NAME);
        if (wp->subscript) label += "[" + std::to_string(wp->subscript) + "]";
        if (wp->op) label += std::string(" ") + watch_op_text(wp->op);
        win_print(w, 0, pg.row, 0, label.c_str());
        char text[64];
        // The reference value is held in the field's stored form: it formats as an element.
        debug_format_element(text, sizeof text, wp->field, wp->reference, 20);
        // Cut to 20 characters, the reference ends at column 54 and leaves column 55 free for the
        // present value.
        win_print(w, 0, pg.row, 35, text);
        int index = wp->subscript ? wp->subscript - 1 : 0;
        // The storage of an invocation that has ended is not read.
        if (watch_scope_active(wp)) {
            debug_format_element(text, sizeof text, wp->field, debug_element(wp->field, wp->locals, index), 20);
            win_print(w, 0, pg.row, 55, text);
        }
        ++pg.row;
    }
    pg.finish();
}

void objects_heading(scr_window* w) { win_print(w, HEADING, 0, 0, "Objects:"); }

void list_objects(scr_window* w, const std::string& prefix) {
    pager pg{w, objects_heading};
    objects_heading(w);
    for (uint32_t o = get_be24(op_table_base + OPH_OBJECTS); o; o = get_be24(table_at(o) + OBJ_NEXT)) {
        const char* name = text_link(op_table_base, o, OBJ_NAME);
        if (!matches(name, prefix)) continue;
        if (!pg.next()) return;
        win_print(w, 0, pg.row, 0, name);
        // The object's number is the index into the level's array. Before that array exists, info
        // is null and the objects are shown as closed.
        const obj_info* info = current_level->objects ? &current_level->objects[get_be16(table_at(o) + OBJ_NUMBER)] : nullptr;
        if (!info || info->handle < 0) {
            win_print(w, 0, pg.row++, 35, "Closed");
            continue;
        }
        win_print(w, 0, pg.row, 35, "Open");
        if (table_at(o)[OBJ_FILE_TYPE] == 'I') win_printf(w, 0, pg.row, 40, "Idx-%d", int(info->cur_key));
        if (!(info->state & 0x1C000)) win_print(w, 0, pg.row, 47, "Curr-Rec");
        // The bits are tested from the strongest lock down and one name is shown: a lock word of 5
        // (4 + 1) prints "File-Lck".
        const char* lock = (info->lock_word & 4) ? "File-Lck" : (info->lock_word & 2) ? "App-Lck"
                           : (info->lock_word & 1) ? "Rec-Lck" : nullptr;
        if (lock) win_print(w, 0, pg.row, 56, lock);
        ++pg.row;
    }
    pg.finish();
}

void access_heading(scr_window* w) {
    print_heading(w, {{0, "Objects:"}, {34, "Gets"}, {43, "Positions"}, {53, "Inserts"}, {62, "Updates"},
                      {71, "Deletes"}});
}

struct object_use {
    uint32_t obj;
    const obj_info* info;
};

uint64_t access_total(const obj_info* i) {
    // The first count is widened, so the whole sum is made in 64 bits and large counts cannot wrap
    // and upset the order.
    return uint64_t(i->gets) + i->starts + i->writes + i->updates + i->deletes;
}

bool access_total_cmp(const object_use& a, const object_use& b) { return access_total(a.info) < access_total(b.info); }

void list_access(scr_window* w, const std::string& prefix) {
    // The loop below takes addresses inside this array, so it must exist before anything is
    // collected.
    if (!current_level->objects) {
        debug_say("Program not active");
        return;
    }
    std::vector<object_use> uses;
    for (uint32_t o = get_be24(op_table_base + OPH_OBJECTS); o; o = get_be24(table_at(o) + OBJ_NEXT))
        if (matches(text_link(op_table_base, o, OBJ_NAME), prefix))
            uses.push_back({o, &current_level->objects[get_be16(table_at(o) + OBJ_NUMBER)]});
    // Sorted upward and then walked backward, so the most used object comes first. Totals A 5, B
    // 9, C 5 sort to A, C, B and are shown as B, C, A: objects with equal totals appear in reverse
    // table order.
    std::stable_sort(uses.begin(), uses.end(), access_total_cmp);
    pager pg{w, access_heading};
    access_heading(w);
    for (auto u = uses.rbegin(); u != uses.rend(); ++u) {
        if (!pg.next()) return;
        const obj_info* i = u->info;
        win_printf(w, 0, pg.row, 0, "%-30.30s", text_link(op_table_base, u->obj, OBJ_NAME));
        win_printf(w, 0, pg.row, 34, "%d", int(i->gets));
        win_printf(w, 0, pg.row, 43, "%d", int(i->starts));
        win_printf(w, 0, pg.row, 53, "%d", int(i->writes));
        win_printf(w, 0, pg.row, 62, "%d", int(i->updates));
        win_printf(w, 0, pg.row, 71, "%d", int(i->deletes));
        ++pg.row;
    }
    pg.finish();
}

void list_libraries(scr_window* w) {
    win_print(w, 0, 0, 0, "Loaded component libraries (and controlling program):");
    std::vector<prog_ctx*> tables;
    if (cur_prog) {
        tables.push_back(cur_prog);
        // The running program goes first and is skipped in the chain, so that it is not listed
        // twice.
        for (prog_ctx* t = cur_prog->tables; t; t = t->next_table)
            if (t != cur_prog) tables.push_back(t);
    }
    int row = 2;
    for (prog_ctx* t : tables) {
        if (row >= w->height_c - 1) {
            win_refresh(w);
            win_wait_ok(w);
            // Clearing starts at row 2, so the title in row 0 is not printed again. The user's
            // answer is not looked at: this list goes on to its end.
            win_clear_area_i(w, 2, 0, w->height_c - 2, w->width_c, 0);
            row = 2;
        }
        win_print(w, 0, row++, 4, t->table_path);
    }
    win_refresh(w);
    win_wait_ok(w);
}

void list_sql(scr_window* w) {
    win_print(w, 0, 0, 0, "Last SQL command/query generated:");
    win_print(w, 0, 1, 0, "(NOTE: this may not be the last operation performed)");
    std::string text = sql_text();
    // Limits very long text: anything over 2048 characters is cut to 2047.
    if (text.size() > 2048) text.resize(2047);
    // The width is the step of the loop below, so a width of 0 must not reach it or the loop would
    // not advance. With width 80, a text of 200 characters fills three rows with 80, 80 and 40.
    int width = w->width_c > 0 ? w->width_c : 80;
    int row = 3;
    // Text that does not fit above the last line is not shown: with height 23 and width 80, rows 3
    // to 21 hold 1520 characters.
    for (size_t i = 0; i < text.size() && row < w->height_c - 1; i += size_t(width))
        win_print(w, 0, row++, 0, text.substr(i, size_t(width)).c_str());
    win_refresh(w);
    win_wait_ok(w);
}

// The local time in the 24-character form (weekday, month, day, time, year).
std::string now_text() {
    std::time_t t = std::time(nullptr);
    char buf[32];
    std::tm tm{};
    // Fills the local tm, so the static buffer of localtime is not touched.
    localtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tm);
    return buf;
}

// The trace file's path: TMPDIR, the table's file name with the suffix "log". False when it
// does not fit.
bool trace_path(const char* tmpdir, const char* table, char* out, size_t size) {
    const char* slash = std::strrchr(table, '/');
    const char* back = std::strrchr(table, '\\');
    // The later of the two separators wins, and the name keeps it in front: "/app/sales.tab" gives
    // "/sales.tab", and with TMPDIR "/tmp" the path becomes "/tmp/sales.log". A table without a
    // directory gives "sales.tab" and gets its slash below.
    const char* from = slash && (!back || slash > back) ? slash : back ? back : table;
    std::string name = from;
    size_t dot = name.rfind('.');
    size_t sep = name.find_first_not_of("/\\");
    if (dot != std::string::npos && dot >= sep)
        name = name.substr(0, dot + 1) + "log";
    else
        name += ".log";
    std::string path = tmpdir;
    if (!path.empty() && path.back() != '/' && path.back() != '\\' && name[0] != '/' && name[0] != '\\') path += '/';
    path += name;
    // The terminator needs a place too: with 260 bytes, a path of 259 characters is the longest
    // that fits.
    if (path.size() >= size) return false;
    std::snprintf(out, size, "%s", path.c_str());
    return true;
}

// Opens the trace file without following a link planted under its name, and only when it is a
// regular file of this user. Null on failure.
FILE* open_trace(const char* path, bool append) {
    // O_NONBLOCK keeps the open from hanging on a pipe that nobody reads. O_TRUNC is left out on
    // purpose of order: the file is emptied only after it has passed the checks below. A new file
    // is readable and writable by its owner alone.
    int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0), 0600);
    if (fd < 0) return nullptr;
    struct stat st;
    // Asks about the open descriptor and not the path, so the file checked is the one that will be
    // written, even if the name is changed meanwhile. The truncation stands last in the condition
    // and runs only when the earlier tests have passed.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (!append && ftruncate(fd, 0) != 0)) {
        close(fd);
        return nullptr;
    }
    // Non-blocking mode was needed for the open only; the other flags, such as O_APPEND, are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, append ? "a" : "w");
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; on failure it is
    // still open and has to be closed here.
    if (!f) close(fd);
    return f;
}

void back_trace() {
    scr_window* w = open_window("TALVEX-4GL Debugger Trace Window", "Can't create debug trace window",
                                "Can't activate debug trace window");
    if (!w) return;
    auto heading = [](scr_window* win) { win_print(win, HEADING, 0, 0, "BACK TRACE:"); };
    heading(w);
    int row = 1;
    // The table whose frames are being listed. It starts as the running program, so a path line
    // appears only where the trace crosses into another table.
    prog_ctx* named = cur_prog;
    // Called before a line is printed: a full page is shown, waited for and restarted under the
    // heading. The answer is not looked at, so the trace runs on to the outermost frame.
    auto room = [&]() {
        if (row < w->height_c - 2) return;
        win_refresh(w);
        win_wait_ok(w);
        win_clear(w);
        heading(w);
        row = 1;
    };
    for (const proc_frame* f = cur_frame; f; f = f->previous) {
        prog_ctx* t = f->table ? f->table : cur_prog;
        if (t != named) {
            room();
            win_printf(w, 0, row++, 2, "%s:", t->table_path);
            named = t;
        }
        room();
        // Names are offsets into the frame's own table, so they are read from t->ops and not from
        // the current table. A frame without a procedure leaves a blank line.
        win_print(w, 0, row++, 4, t->ops && f->procedure ? text_link(t->ops, f->procedure, PROC_NAME) : "");
    }
    win_refresh(w);
    win_wait_ok(w);
    win_delete(w);
}

}  // namespace

void debug_help_window() {
    scr_clear_alarm();
    scr_window* w = open_window("TALVEX-4GL Interactive Debugger Help", "Can't create debug help window",
                                "Can't activate debug help window");
    if (!w) return;
    static const char* const page1[][2] = {
        {";g", "Go - start/continue execution"},
        {";q", "Quit the debugger (and terminate program)"},
        {";b", "Set a breakpoint at statement"},
        {";bt", "Set temporary breakpoint"},
        {";c", "Clear breakpoint at statement"},
        {";ca", "Clear all breakpoints set"},
        {";cs", "Clear all object/screen counts"},
        {";w field <op> <var>", "Set a watch on a field"},
        {";wt field <op> <var>", "Set temporary watch on a field"},
        {";z field", "Clear watch on a field"},
        {";za", "Clear all watches set"},
        {"<n>;s", "Step/execute <n> statements"},
        {"<n>;sp", "Step over procedure/statement"},
        {";t", "Give a procedure trace back"},
        {";tf", "Turn on/off the program trace file (create/truncate)"},
        {";tfa", "Turn on/off the program trace file (create/append)"},
        {";la <prefix>", "List object access statistics"},
        {";lo <prefix>", "List objects defined & status"},
        {";lf <prefix>", "List fields defined"},
        {";ls <prefix>", "List screens/menus/procedures defined"},
        {";ll", "List all loaded component libraries"},
    };
    static const char* const page2[][2] = {
        {";lb", "List all breakpoints set"},
        {";lw", "List all watches set"},
        {";lq", "List the last SQL command/query generated"},
        {";is", "Toggle SELECT information window"},
        {";m", "Show the current screen mode"},
        {";e", "Show the escape flag value"},
        {";", "Perform last command again"},
        {"<screen-name>", "Display first statement for screen"},
        {"<screen-name>+<n>", "Display statement <n> for screen"},
        {"<down-arrow>", "Display next statement"},
        {"<up-arrow>", "Display previous statement"},
        {"+<n>", "Move forward <n> statements"},
        {"-<n>", "Move backwards <n> statements"},
        {"<n>", "Go to statement <n>"},
        {".", "Redisplay current statement"},
        {"<field-name>", "Display current value of field"},
        {"<field-name>=<value>", "Set field to value given"},
    };
    int row = 0;
    // There is no paging inside a table, so each must fit the window alone: the 21 entries here
    // take rows 0 to 20.
    for (auto& e : page1) {
        win_print(w, 0, row, 2, e[0]);
        win_print(w, 0, row++, 25, e[1]);
    }
    win_refresh(w);
    // A negative answer skips the second page.
    if (win_wait_ok(w) >= 0) {
        win_clear(w);
        row = 0;
        for (auto& e : page2) {
            win_print(w, 0, row, 2, e[0]);
            win_print(w, 0, row++, 25, e[1]);
        }
        win_refresh(w);
        win_wait_ok(w);
    }
    win_delete(w);
}

void debug_info_window(const char* text) {
    char letter = char(std::tolower(static_cast<unsigned char>(text[0])));
    // An empty text has letter 0 and is let through to list the screens; other unknown letters do
    // nothing.
    if (!std::strchr("spfbwoalq", letter) && letter != 0) return;
    std::string prefix = list_prefix(text);
    // Tested before the window is opened, so the user gets the message without an empty window
    // first.
    if (letter == 'a' && !current_level->objects) {
        debug_say("Program not active");
        return;
    }
    scr_window* w = open_window("TALVEX-4GL Debugger Information Window", "Can't create debug information window",
                                "Can't activate debug information window");
    if (!w) return;
    switch (letter) {
        case 0: case 's': case 'p': list_screens(w, prefix); break;
        case 'f': list_fields(w, prefix); break;
        case 'b': list_breakpoints(w); break;
        case 'w': list_watches(w); break;
        case 'o': list_objects(w, prefix); break;
        case 'a': list_access(w, prefix); break;
        case 'l': list_libraries(w); break;
        case 'q': list_sql(w); break;
    }
    win_delete(w);
}

void debug_trace(const char* text) {
    // An empty text asks for the back trace, one starting with f switches the trace file, and
    // anything else is ignored.
    if (!*text) {
        back_trace();
        return;
    }
    if (text[0] != 'f' && text[0] != 'F') return;
    debug_env* env = current_level->debug;
    if (!env) return;
    // The command is a switch: with a trace open it closes it, and a following "a" is not looked
    // at.
    if (env->trace) {
        trace_off();
        debug_say("Trace Off");
        return;
    }
    const char* tmpdir = std::getenv("TMPDIR");
    if (!tmpdir) {
        debug_say("TMPDIR environment variable not set");
        return;
    }
    bool append = text[1] == 'a' || text[1] == 'A';
    char path[TRACE_PATH_MAX];
    // A path that does not fit is never opened under a cut name; the message may be cut.
    bool fits = trace_path(tmpdir, current_level->table_path, path, sizeof path);
    // When the path does not fit, path is not valid, so the test on fits must come first and keep
    // open_trace from being called. A failed open leaves env->trace null, which means that tracing
    // stays off.
    if (!fits || !(env->trace = open_trace(path, append))) {
        debug_say_printf("Cannot open the trace file '%s'", fits ? path : tmpdir);
        return;
    }
    std::fprintf(env->trace, "*** TRACE ON %s ***\n", now_text().c_str());
    // Flushed at once, so the line is in the file even if the program ends abruptly.
    std::fflush(env->trace);
    debug_say("Trace On");
}

void trace_off() {
    debug_env* env = current_level ? current_level->debug : nullptr;
    // May be called when there is no level, no debug state or no open trace; it then does nothing.
    if (!env || !env->trace) return;
    std::fprintf(env->trace, "*** TRACE OFF %s ***\n", now_text().c_str());
    std::fflush(env->trace);
    std::fclose(env->trace);
    // Cleared so that the stream is not closed twice and the next debug_trace opens a new one.
    env->trace = nullptr;
}
