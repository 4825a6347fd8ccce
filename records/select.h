// The SELECT engine: run-time contexts of compiled SELECT queries, their planning, the nested
// loop that fetches their rows, sort files, aggregates and SELECT blocks, writes that keep a
// screen's SELECT consistent, and restarting, scrolling and reseeking for data grids.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/desc.h"
#include "files/pos_block.h"

struct scroll_list;
struct rec_level;
struct sel_object;
struct scr_window;

// Context flags: the low 16 bits are the select_desc's flag word.
constexpr uint32_t SEL_DISTINCT = 0x00000001;
constexpr uint32_t SEL_STAR = 0x00000002;
constexpr uint32_t SEL_CORRELATED = 0x00000004;
constexpr uint32_t SEL_HINT = 0x00000008;
constexpr uint32_t SEL_GROUPING = 0x00000010;
constexpr uint32_t SEL_GROUP_ENDED = 0x00000020;
constexpr uint32_t SEL_SCREEN = 0x00000040;
constexpr uint32_t SEL_FOR_UPDATE = 0x00000080;
constexpr uint32_t SEL_UNION = 0x00000100;
constexpr uint32_t SEL_NO_ROW_YET = 0x00008000;
constexpr uint32_t SEL_NO_CURRENT = 0x00020000;
constexpr uint32_t SEL_OFF_START = 0x00040000;
constexpr uint32_t SEL_OFF_END = 0x00080000;
constexpr uint32_t SEL_OFF_EDGES = 0x000C0000;
constexpr uint32_t SEL_SORT_REQUIRED = 0x00100000;
constexpr uint32_t SEL_SORT_BUILT = 0x00200000;
constexpr uint32_t SEL_REWOUND = 0x00400000;
constexpr uint32_t SEL_REFILLING = 0x00800000;
constexpr uint32_t SEL_RESTART_CLEAR = 0x01000000;  // the screen repositions at the start when the list ends
constexpr uint32_t SEL_SHARED_HOLD = 0x02000000;
constexpr uint32_t SEL_REVERSE = 0x04000000;
constexpr uint32_t SEL_STAY = 0x08000000;
constexpr uint32_t SEL_DISTINCT_BY_KEY = 0x10000000;
// A screen SELECT positioned by a Find; set and read by the screen run time, cleared by a restart.
constexpr uint32_t SEL_FOUND = 0x20000000;

// Item flags: the selfld_desc's flag word plus run-time marks.
constexpr uint32_t SI_SELECTED = 0x0001;
constexpr uint32_t SI_EXPRESSION = 0x0002;
constexpr uint32_t SI_AGGREGATE = 0x0004;
constexpr uint32_t SI_DESC = 0x0020;
constexpr uint32_t SI_ENCLOSING = 0x0010;  // a field of the enclosing SELECT (correlated)
constexpr uint32_t SI_DERIVED = 0x0080;
constexpr uint32_t SI_SINGLE = 0x0200;
constexpr uint32_t SI_HOST = 0x0400;
constexpr uint32_t SI_DEPENDS = 0x0800;
constexpr uint32_t SI_ORDERED = 0x1000;
constexpr uint32_t SI_DESC_PART = 0x2000;
constexpr uint32_t SI_JOINED = 0x10000;
constexpr uint32_t SI_JOIN_FILTER = 0x20000;

// Object flags: the from_desc's flag word plus the plan's marks.
constexpr uint16_t SO_WHOLE = 0x0001;
constexpr uint16_t SO_ENCLOSING = 0x0002;
constexpr uint16_t SO_LISTED = 0x0010;
constexpr uint16_t SO_BACKWARDS = 0x2000;
constexpr uint16_t SO_SINGLE_ROW = 0x4000;
constexpr uint16_t SO_JOIN_FILTERS = 0x8000;

// obj_info state bits that belong to the SELECT engine.
constexpr uint32_t OST_SEL_HELD = 0x00010000;    // held by a SELECT block's AFTER sections
constexpr uint32_t OST_RESYNC = 0x02000000;      // the grid must re-synchronise its scroll list
constexpr uint32_t OST_GRID_UPDATE = 0x04000000; // held by a FOR UPDATE screen SELECT

struct sel_item {
    sel_object* object = nullptr;  // none for expressions and host fields
    sel_item* ring = nullptr;      // next member of its join ring (itself when alone)
    uint32_t entry = 0;            // selfld_desc (0 for items the planner added)
    uint32_t field = 0;            // fld_desc
    uint32_t expression = 0;       // assigned expression chain
    uint32_t ranges = 0;           // range_desc chain
    uint32_t current_range = 0;    // alternative in use (0 = the first)
    int16_t record_offset = 0;     // offset of the field in its object's record
    int16_t row_offset = -1;       // offset of the value in the row; -1 = not placed
    uint32_t flags = 0;
    // A field of the enclosing SELECT: that SELECT's item of it, or when it carries none the
    // object whose record buffer holds the value (at record_offset).
    sel_item* outer = nullptr;
    const unsigned char* outer_obj = nullptr;
};

// The records a single-row object gave for its joined keys while no statement of the program ran
// between the reads (within one fetch, or while a sort file is filled): a key met again is
// answered from here instead of by another read.
struct join_memo {
    struct entry {
        std::vector<unsigned char> record;  // the work buffer as the read left it
        unsigned char position[PB_SIZE];         // the record position the read left
        int result = 0;                     // the read's result and iserrno
        int error = 0;
    };
    std::unordered_map<std::string, entry> rows;  // by the key parts' bytes and the direction
    size_t bytes = 0;
    std::string last_read;   // key of the record the object was last positioned on
    std::string last_used;   // key of the record the fetch used last
    uint32_t stamp = 0;      // the object's access stamp after that read
    bool pending = false;    // the record used last was remembered, the object stands elsewhere
};

// A run of adjacent fields copied from an object's record into the row in one move.
struct sel_copy_run {
    int16_t record_offset = 0, row_offset = 0;
    uint16_t bytes = 0;
};

struct sel_object {
    sel_object* group_leader = nullptr;  // first object of its outer-join group
    uint32_t from = 0;                   // from_desc
    unsigned char* obj = nullptr;        // obj_desc
    std::vector<sel_item*> items;
    std::vector<sel_item*> key_parts;    // the chosen key's parts in key order
    std::vector<sel_item*> filters;      // ranged items that are not key parts
    int resume = 0;                      // 0 read on, -1 exhausted, k: reposition from key part k
    std::vector<unsigned char> key_buffer;  // saved values of the bound key prefix
    int16_t key = 0;                     // chosen key number (while planning: + hint, - choice)
    int16_t position = 0;                // position in the FROM list
    int16_t bound_length = 0;            // length of the key parts bound by joins or ranges
    uint16_t flags = 0;
    int16_t state = 0, parts_used = 0, first_pass = 0, restart = 0;
    int16_t row_offset = 0;              // where its whole record sits in the row
    uint16_t join_group = 0, parent_group = 0;
    uint32_t estimate = 0;               // record estimate; a row count while fetching
    uint32_t field_list = 0;             // from_desc's field list for partial reads
    join_memo memo;                      // joined records read in this fetch (single-row objects)
    std::vector<sel_copy_run> copies;    // its placed fields into the row (set with the row's layout)
};

struct aggr_slot {
    uint32_t desc = 0;             // aggr_desc
    std::vector<unsigned char> value;  // a double for numeric results, else text
    uint32_t count = 0;            // rows counted in the current group
    uint16_t size = 0;             // result size word
};

struct select_ctx {
    select_ctx* previous = nullptr;
    select_ctx* next = nullptr;
    rec_level* level = nullptr;
    uint32_t desc = 0;             // select_desc
    std::vector<std::unique_ptr<sel_object>> objects;  // plan order after planning
    std::vector<std::unique_ptr<sel_item>> items;      // creation order
    std::vector<sel_item*> expr_items;
    std::vector<sel_item*> group_list, order_list;
    std::vector<aggr_slot> aggrs;  // indexed by aggregate number
    std::vector<unsigned char> row_a, row_b;
    unsigned char* row = nullptr;  // the row buffer in use
    uint32_t row_count = 0;
    uint32_t flags = 0;
    int16_t object_count = 0;
    int16_t row_length = 0;        // bytes of the stored row
    int row_full = 0;              // bytes of the row buffers
    int16_t sort_handle = -1;
    int16_t sort_mode = 8;
    std::vector<unsigned char> sort_image;
    std::string sort_name;
    keydesc sort_key{};
    uint32_t sort_stamp = 0;
    unsigned char sort_pos[PB_SIZE] = {};  // position of the last row read from the sort file
    unsigned char sort_closed_pos[PB_SIZE] = {};  // its position when it was closed to free a slot
    bool sort_closed_pos_valid = false;
    bool user_sort = false;        // planned with a data grid's chosen sort columns
    scroll_list* scroll = nullptr;
    select_ctx* enclosing = nullptr;  // the enclosing SELECT of a correlated one
    select_ctx* member = nullptr;  // current member of a UNION
    uint32_t member_desc = 0;      // its select_desc
    bool group_row_out = false;    // a group row was delivered; the fetch row is in the other buffer
    bool memo_kept = false;        // joined records are remembered across fetches (a sort file is filled)
    // What completes each row, worked out with the row's layout: the derived items with the
    // placed member of their ring they must equal, the enclosing SELECT's fields placed in the
    // row, the expressions evaluated into it and the WHERE chain.
    std::vector<std::pair<const sel_item*, const sel_item*>> derived_checks;
    std::vector<const sel_item*> enclosing_items;
    std::vector<const sel_item*> row_exprs;
    uint32_t where = 0;
};

// Limits of a SELECT.
constexpr int SEL_MAX_OBJECTS = 20;
constexpr int SEL_MAX_ROW = 32767;

// Sort column of a data grid's chosen order ({0, ...} ends the array).
struct sel_sort_column {
    uint32_t field;
    int ascending;
};

// --- context (building, layout, opening, freeing) ---
select_ctx* plan_select(uint32_t select_desc, const sel_sort_column* sort_columns, int no_abort);
sel_item* sel_add_field(select_ctx* ctx, uint32_t field, sel_object* object);
void free_select(select_ctx* ctx);
void free_level_selects();
void close_level_sort_files();
bool select_active();
// Head of the current level's list of active SELECTs (newest first).
select_ctx* level_selects();
int open_select_objects(select_ctx* ctx);

// --- planner ---
// 0 off, 1 show the plan, -1 also every combination tried.
extern int select_info_mode;
void choose_plan(select_ctx* ctx);
void select_info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Lines of the SELECT information when no window shows them (the trace file of the data server,
// and tests): called with each line.
extern void (*select_info_sink)(const char* line);
// Closes the SELECT information window, after waiting for its OK button when asked.
void select_info_close(bool wait);

// --- key ranges and filters ---
int range_start(select_ctx* ctx, sel_item* part, unsigned char* work, bool forward, bool first_pass);
int range_walk_parts(select_ctx* ctx, sel_object* o, unsigned char* work, bool forward);
// The key parts' ranges checked against the record in work: 0 within them, else where the read
// goes on (in line when the first key part is neither ranged nor joined: nothing to check).
inline int range_walk(select_ctx* ctx, sel_object* o, unsigned char* work, bool forward) {
    if (o->key_parts.empty() || (!o->key_parts[0]->ranges && !(o->key_parts[0]->flags & SI_JOINED))) return 0;
    return range_walk_parts(ctx, o, work, forward);
}
int range_check(select_ctx* ctx, sel_item* item, const unsigned char* work, bool forward, bool* pinned);
int push_bound(select_ctx* ctx, uint32_t bound, int mode);
void set_extreme_value(unsigned char* storage, uint32_t field, bool high);
void set_unbound_parts(select_ctx* ctx, sel_object* o, bool high, unsigned char* work, size_t from_part);
int count_bound_parts(const sel_object* o);
int filters_hold(select_ctx* ctx, sel_object* o, const unsigned char* work);
// 1 when the record in work passes the object's filters and join filters (in line when it has none).
inline int check_filters(select_ctx* ctx, sel_object* o, const unsigned char* work) {
    return o->filters.empty() && !(o->flags & SO_JOIN_FILTERS) ? 1 : filters_hold(ctx, o, work);
}
// True when the range chain pins its field to one value.
bool single_value_bound(uint32_t ranges);

// --- row fetch ---
int select_next(select_ctx* ctx, int direction);
int sel_accept_rec(select_ctx* ctx, int counting);
void sel_load_row(select_ctx* ctx);
int complete_row(select_ctx* ctx, int counting);
// Ends the remembering of joined records: with read_again, an object whose last record used was
// remembered is read again at it, so that it stands where the reads would have left it; the
// records are dropped.
void sel_memo_settle(select_ctx* ctx, bool read_again);
// The SELECT most recently fetched, loaded or tested.
extern select_ctx* current_select;

// --- sort files ---
// Set by a busy window's Cancel or the interrupt handler; tested after every row written.
extern int sort_cancel;
// 1 while a user-chosen sort of the screen's SELECT is built, -1 while another is, else 0.
extern int sort_interruptible;
// The busy window a sort of the current screen's SELECT shows once it has run for more than
// two seconds, installed by the screen run time (none: no window, as in programs without
// screens). open(kind) shows it (kind 1, "Sorting...") with a Cancel button and clears
// sort_cancel; poll() is called after every row while it is shown, to let it take its Cancel
// button, which sets sort_cancel; close() removes it.
struct sort_busy_window {
    void (*open)(int kind);
    void (*poll)();
    void (*close)();
};
void set_sort_busy_window(const sort_busy_window* window);
int sort_call(select_ctx* ctx, int op, int mode, void* buffer, int length);
int gen_sort_ob(select_ctx* ctx);
int create_sort_file(select_ctx* ctx, int no_abort);
int regroup_sort_file(select_ctx* ctx, int no_abort);
int sort_put(select_ctx* ctx, int op, const unsigned char* position, int no_abort);
void sort_reopen(select_ctx* ctx);
// Closes an open sort file without erasing it, keeping its position for the reopen.
void sort_close(select_ctx* ctx);
int sort_read(select_ctx* ctx, int direction);
int sort_erase(select_ctx* ctx);

// --- SELECT block and aggregates ---
int do_select(uint32_t select_desc, uint32_t detail, uint32_t before, uint32_t after);
void push_sel_field(uint32_t entry, uint32_t subscript);
void push_aggr(uint32_t aggr);
void proc_aggr(select_ctx* ctx, aggr_slot& slot);
int group_break(select_ctx* ctx, int end_mark);
void reset_outer_aggrs(select_ctx* ctx);

// --- writes ---
// The current screen's SELECT (none when the screen has none) and its refresh-pending flag.
extern select_ctx* screen_select;
extern int screen_refresh_pending;
int sel_insert(unsigned char* obj);
int sel_update(unsigned char* obj, uint32_t field_list, int update_flags);
int sel_delete(unsigned char* obj);

// --- restart, scrolling, reseek ---
int restart_select(select_ctx* ctx, int statement_mode, int reverse, int no_abort);
void sel_rewind(select_ctx* ctx);
int reseek_select(select_ctx* ctx, int reverse, int find_current, int filtered);
int sel_reread(unsigned char* obj, select_ctx* ctx, int lock, int load);
// Puts the object's record back as it was last read (its before image, for the fields the
// SELECT reads), only when the SELECT still takes that row; without a SELECT, when same_parts
// is negative or the image's first same_parts key parts (0: all) equal the program's fields.
// 0, or -1 when nothing was put back.
int restore_before_image(unsigned char* obj, select_ctx* ctx, int same_parts);
int scroll_next(select_ctx* ctx, int direction);
void sel_scroll_sync(unsigned char* obj, select_ctx* ctx);
void scroll_restart(unsigned char* obj, select_ctx* ctx);
int sel_row_state(select_ctx* ctx);
int sel_has_field(select_ctx* ctx, uint32_t field);
// Clears the refresh-pending flag and runs the grid's SELECT again from its first row: 1.
int refresh_grid(scr_window* grid);
int order_values_differ(select_ctx* ctx);
