// The engine's run-time records of a running program: the program level and table context
// (prog_ctx), the procedure frame (proc_frame), per-screen counters (scr_info), screen-mapping
// slots and the mapping record of a mapped file (map_entry).
#pragma once

#include <cstdint>

#include "records/rec_level.h"

struct scr_window;
struct debug_env;
struct dec_table;

// One mapped file (operations table or language image), shared by every table that uses it.
struct map_entry {
    map_entry* next = nullptr;
    char path[260] = {};
    void* view = nullptr;     // the mapped view, also the address asked for on a re-map
    int16_t mapped = 0;       // 1 while the view is mapped
    int16_t users = 0;        // tables or images that use this record
    int fd = -1;              // the open file while mapped
    uint32_t length = 0;      // bytes mapped
};

struct scr_info {
    uint32_t counter[7] = {};  // entered, (unshown), inserts, updates, deletes, positions, gets
};

struct map_slot {
    uint32_t proc = 0;
    struct prog_ctx* ctx = nullptr;
    uint32_t next_proc = 0;
    struct prog_ctx* next_ctx = nullptr;
};

// A bit of proc_frame::flags that a procedure drawing in its caller's window takes from the
// caller.
enum : uint32_t {
    FRAME_EXPORT = 0x2000,  // export mode: nothing is drawn
};

struct proc_frame {
    proc_frame* previous = nullptr;  // the caller's frame
    uint32_t procedure = 0;          // its proc_entry
    struct prog_ctx* table = nullptr;  // table context current when pushed
    void* mode_list = nullptr;       // mode state set up by the screen run time
    void* cur_mode = nullptr;
    void* work = nullptr;            // owned by the screen run time
    scr_window* window = nullptr;    // the window the procedure draws in
    void* query = nullptr;           // SELECT context of a data-grid screen
    void* custom = nullptr;          // customisation list
    unsigned char* locals = nullptr; // local field storage, or null
    uint32_t locals_size = 0;        // its bytes
    int32_t row_origin = 0, col_origin = 0;
    uint32_t flags = 0;              // FRAME_* here, the screen run time's own bits beside them
    int16_t exit_status = 0;         // becomes the program exit status when the frame ends
    int16_t step_over = 0;
    struct prog_ctx* counted = nullptr;  // the level whose procedure counters this frame set
    uint32_t* caller_stats = nullptr;    // that level's counters before the frame began
};

// The record layer's part (rec_level) comes first: the chain of all levels, the table base, the
// data and obj_info areas, the memory files, the procedure statistics and the lock-wait mode.
struct prog_ctx : rec_level {
    // --- table part ---
    prog_ctx* next_table = nullptr;  // next table context in the owner level's list
    prog_ctx* level = nullptr;       // owning level record (a level record points to itself)
    char table_path[260] = {};
    char requested[260] = {};
    map_entry* table_map = nullptr;
    map_entry* image_map = nullptr;
    void* lib_refs = nullptr;
    uint32_t ops_length = 0;         // bytes of the operation area
    uint32_t data_length = 0;
    const unsigned char* nls = nullptr;  // language image, or null
    uint32_t nls_length = 0;
    scr_info* screens = nullptr;
    int screen_count = 0;
    map_slot* map_slots = nullptr;
    void** reports = nullptr;        // one slot per report
    uint32_t cur_report = 0, default_report = 0;
    int16_t path_index = 0;
    debug_env* debug = nullptr;
    dec_table* dec = nullptr;        // the decoded form of the table, or null
    char help_file[260] = {};
    int32_t help_number = 0;
    void* custom_lists = nullptr;    // the table's screen customisation lists
    char* custom_path = nullptr;     // the customisation file they were read from
    // --- level part ---
    prog_ctx* caller = nullptr;      // table current in the calling program (CALL), else null
    prog_ctx* tables = nullptr;      // the level's loaded tables, the level's own last
    prog_ctx* running = nullptr;     // table whose procedure is executing
    proc_frame* stack = nullptr;     // active procedure frame
    char cwd[260] = {};
    int16_t argc = 0;                // parameters after the program name
    char** argv = nullptr;           // program name then the parameters
    char** returned = nullptr;
    char** env_start = nullptr;
    char data_area[60] = {};
    char module_code[10] = {}, function_code[10] = {};
};

// The head of the chain of all levels and the current table context.
extern prog_ctx* first_level;
extern prog_ctx* current_level;
// The level record that owns the current context and the active procedure frame.
extern prog_ctx* cur_prog;
extern proc_frame* cur_frame;

// Makes a table context current: the owning level (cur_prog), the table base, the data and
// object areas and the active frame follow it.
void set_level(prog_ctx* ctx);

// The statement in progress ("GET", "SELECT", ...) or null; the object layer names it in
// "OPEN (%s)".
extern const char* stmt_name;
// Option -c: opens skip the index check.
extern int opt_no_index_check;

// The statistics counters of procedure `number` in its screen's record; null when it has none.
inline uint32_t* screen_counters(const prog_ctx* level, unsigned number) {
    return level->screens && number < unsigned(level->screen_count) ? level->screens[number].counter : nullptr;
}

// The counters a running procedure takes: its screen's record, else the unread sink.
inline uint32_t* proc_counters(prog_ctx* level, unsigned number) {
    uint32_t* c = screen_counters(level, number);
    return c ? c : stat_sink;
}

// A procedure entered: its counters take the record layer's counts while it runs, and it is
// counted as entered.
inline void frame_count_entry(proc_frame& frame, prog_ctx* level, uint32_t* counters) {
    frame.counted = level;
    frame.caller_stats = level->proc_stats;
    level->proc_stats = counters;
    counters[STAT_ENTERED] += 1;
}

// The procedure left: its caller's counters count again.
inline void frame_count_leave(const proc_frame& frame) {
    if (frame.counted) frame.counted->proc_stats = frame.caller_stats;
}

