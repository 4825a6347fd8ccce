// The interactive debugger of programs compiled for debugging: the per-level state, the
// engine-wide stepping state, breakpoints, the command loop and its windows, the trace file,
// watches, and field display and assignment.
#pragma once

#include <cstdint>
#include <cstdio>

struct scr_window;
struct proc_frame;
struct prog_ctx;

// A breakpoint: one per statement marker of a procedure, in the order they were set.
struct breakpoint {
    breakpoint* next = nullptr;
    uint32_t proc = 0;      // proc_entry of the procedure holding the statement
    uint32_t marker = 0;    // the statement's marker
    int16_t temporary = 0;  // removed the first time the program stops there
};

// A watch: a condition on one field element tested at every statement.
struct watch_point {
    watch_point* next = nullptr;
    uint32_t scope = 0;              // proc_entry of a watched local field, 0 for a program field
    unsigned char* locals = nullptr; // the local storage read for a local field
    uint32_t field = 0;              // fld_desc
    int16_t temporary = 0;
    int16_t subscript = 0;           // 0 for a single-element field, else the element from 1
    unsigned char* reference = nullptr;  // the element's length, in the stored form (owned)
    int32_t op = 0;                  // relation code of watch_ops, 0 for "changed"
    const proc_frame* frame = nullptr;   // the invocation whose local storage is read
};

// The breakpoint and watch lists keep the order the items were set in: a new item goes last,
// one taken out is unlinked where it stands.
template <class T> void debug_list_append(T*& head, T* item) {
    T** tail = &head;
    while (*tail) tail = &(*tail)->next;
    *tail = item;
}
template <class T> void debug_list_unlink(T*& head, T* item) {
    for (T** p = &head; *p; p = &(*p)->next)
        if (*p == item) {
            *p = item->next;
            return;
        }
}

// The debugger state of one program level (operations-table context).
struct debug_env {
    breakpoint* breakpoints = nullptr;
    watch_point* watches = nullptr;
    char resume_text[512] = {};  // listing of the statement at which execution last resumed
    char cause_text[512] = {};   // the resume text when a watch last fired
    FILE* trace = nullptr;       // the trace file, or none
    uint16_t saved_mode = 0;     // saved around a CALL (debug_save / debug_restore)
    uint32_t saved_cursor = 0;
    uint32_t saved_proc = 0;
    int16_t saved_number = 0;
};

// debug_mode bits.
enum : uint16_t {
    DBG_STEP = 1,     // stop when the step count runs out
    DBG_MONITOR = 2,  // every marker is offered: a trace file is open or watches are set
};

// Engine-wide stepping state.
extern uint16_t debug_mode;
extern int16_t step_count;
// The displayed procedure, its statement number and the listing line are the listing's.
// Set while the debugger runs (its entries and its command loop).
extern int16_t debugger_active;
// Set while commands are read: the help keys reach the debugger's input (0 otherwise).
extern int16_t help_suppress_flag;
// What the screen run time supplies to the debugger: dropping the help text pending for the
// next help request. Null when there is no screen run time (nothing can be pending then).
extern void (*debug_drop_help_text)();

// The entry: stops (or not, for a marker offered while stepping or monitoring) and reads
// commands until one lets the program go on. marker: the statement, or 0; initial: a first
// command to perform instead of reading one, or null. The quit command does not return.
void debug_command(uint32_t marker, const char* initial);
// The interpreter's offer of a statement marker of a program compiled for debugging.
void debug_statement(uint32_t marker);
// The debugger entries of a program compiled for debugging around its entry procedure.
void debug_program_start();
void debug_program_end();

// True when the current level has a breakpoint at the marker of the procedure; with consume a
// temporary one is removed and the step count is cleared.
bool bp_check(uint32_t proc, uint32_t marker, int consume);
// At the displayed statement: 1 set (0 when there is none or no memory), 1 cleared, 0 none.
int bp_set(int temporary);
int bp_clear();
void bp_clear_all();

// Around a CALL of another program in-process.
void debug_save();
void debug_restore();
// The level's trace file, watches and breakpoints go (its tables are released).
void debug_cleanup();

// Lines in the debug window (created when needed); debug_say_line shows nothing for "".
void debug_say(const char* text);
void debug_say_line(const char* text);
void debug_say_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
scr_window* debug_window();

// The full-screen windows and the trace file.
void debug_help_window();
void debug_info_window(const char* text);
void debug_trace(const char* text);
void trace_off();

// Watches, field display and assignment.
int set_watch(const char* text, int temporary);
// watch_find: 1 when that field element already has a watch, 0 when not, -1 after a message
// (no such field, no storage, a bad subscript).
int watch_find(const char* text);
int watch_clear(const char* text);
void watch_clear_all();
int watch_check(watch_point* w);
int watch_rearm(watch_point* w);
int watch_walk(int (*test)(watch_point*));
// Whether the invocation whose local storage a watch reads is still active (always for a
// watch on a program field).
bool watch_scope_active(const watch_point* w);
// The text of a watch's operator ("" for none).
const char* watch_op_text(int32_t op);
// Formats the element of the field at base + offset for the lists: the value, cut to width.
void debug_format_element(char* out, int size, uint32_t field, const unsigned char* element, int width);
// The address of the element (index from 0) of the field read in the given local storage.
unsigned char* debug_element(uint32_t field, const unsigned char* locals, int index);
// The word typed at a stop that names a field: display, or assignment with "=". 1 when the
// word was a field (the command has ended), 0 when no field of that name exists.
int debug_field_word(const char* word, int word_length, const char* rest);

// The innermost active invocation of the procedure, or null (searched from the active one
// outward through the callers).
const proc_frame* debug_frame_of(uint32_t proc);
