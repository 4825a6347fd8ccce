// Helpers shared by the display files: the running screen's entry, window and state bits.
#pragma once

#include <cstdint>

#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"

struct select_ctx;

// State bits of a running screen (proc_frame::flags) that the display routines read or set.
enum : uint32_t {
    SCF_REVIEW_ROW = 0x0002,    // a statement chain of the screen runs: rows map onto the review row
    SCF_NO_ROW_MARK = 0x0008,   // paging: the current review row is not marked
    SCF_EXPORT = FRAME_EXPORT,  // export mode: nothing is drawn
    SCF_LIST_MARK = 0x4000,     // review rows are list-marked
    SCF_LIST_MARK_B = 0x8000,
    SCF_FILTER_ROW = 0x10000,   // the current row is highlighted by a filter (kind of mark)
};

// Display flags of a DISPLAY item (DPI_ATTR; an ACCEPT's display attributes share the bits).
enum : uint32_t {
    DSPF_LONG = DPA_EXTENDED,
    DSPF_ANCHOR = DPA_RIGHT_COORD & ~DPA_RIGHT,  // the column is the alignment anchor
    DSPF_RIGHT = DPA_RIGHT,
    DSPF_CENTRE = DPA_CENTRE,
    DSPF_LEFT = DPA_LEFT,                        // both bits
    DSPF_ITALIC = DPA_ITALIC,
    DSPF_BOLD = DPA_BOLD,
    DSPF_FLASH = DPA_BLINK,
    DSPF_UNDERLINE = DPA_UNDERLINE,
    DSPF_INVERSE = DPA_INVERSE,
    DSPF_DIM = DPA_DIM,
    DSPF_FIXED = DPA_FIXED_WIDTH,
    DSPF_PROMPTS = DPA_PROMPT,
    DSPF_DATA = DPA_DATA,
    DSPF_PLACED = DPA_IN_SECTION,  // placed in the detail or after section (review row on a review screen)
    DSPF_BELL = DPA_BELL,
};

// Attribute flags of the text objects and grid cells the display routines make.
enum : uint32_t {
    OA_DATA_LOOK = 0x1,
    OA_DATA_LOOK2 = 0x2,      // the second data-look variant
    OA_DATA_LOOKS = 0x3,
    OA_DIM = 0x10,
    OA_INVERSE = 0x20,
    OA_UNDERLINE = 0x40,
    OA_BOLD = 0x80,
    OA_FLASH = 0x100,
    OA_ITALIC = 0x200,
    OA_REVIEW_ROW = 0x2000,   // an object of the current review row
    OA_CENTRE = 0x4000,
    OA_RIGHT = 0x20000,
    OA_LEFT = 0x40000,
    OA_SORTABLE = 0x80000,    // a grid column whose field the screen's SELECT selects
    OA_DATE_LOOK = 0x200000,
    OA_GRID_NEW = 0x400000,   // a data grid not yet shown (its headings come first)
    OA_ANCHOR = 0x800000,
    OA_DISABLED = 0x1000000,
    OA_FIXED = 0x2000000,
};

// An unsigned 16-bit word of the operations table.

// The proc_entry of the running screen (0 none), and of a given one or the running one.
inline uint32_t cur_proc() { return cur_frame ? cur_frame->procedure : 0; }
inline uint32_t proc_or_cur(uint32_t proc) { return proc ? proc : cur_proc(); }
inline uint16_t proc_flags_b(uint32_t proc) { return proc ? get_u16(table_at(proc) + PROC_FLAGS_B) : 0; }
inline bool has_review(uint32_t proc) { return (proc_flags_b(proc) & PROCB_REVIEW) != 0; }
inline bool is_grid(uint32_t proc) { return (proc_flags_b(proc) & PROCB_DATA_GRID) != 0; }
inline uint32_t frame_flags() { return cur_frame ? cur_frame->flags : 0; }
inline bool export_mode() { return (frame_flags() & SCF_EXPORT) != 0; }
inline int row_origin() { return cur_frame ? cur_frame->row_origin : 0; }
inline int col_origin() { return cur_frame ? cur_frame->col_origin : 0; }
inline scr_window* cur_window() { return cur_frame ? cur_frame->window : nullptr; }
inline int opcode_at(uint32_t op) { return table_at(op)[OPR_OPCODE]; }
// Slot A of an operation: the record it names.
inline uint32_t record_of(uint32_t op) { return get_be24(table_at(op) + OPR_A); }
inline uint32_t detail_of(uint32_t proc) { return get_be24(table_at(proc) + PROC_DETAIL); }
// The SELECT context of the running data-grid screen, or null.
inline select_ctx* screen_sel() { return cur_frame ? static_cast<select_ctx*>(cur_frame->query) : nullptr; }
// The operation after op in its chain; 0 after the last, and for no operation.
inline uint32_t next_of(uint32_t op) { return op ? get_be24(table_at(op) + OPR_NEXT) : 0; }
// The operation after a field: past the last operation of its block when it names one.
inline uint32_t after_field_op(uint32_t op) {
    uint32_t last = get_be24(table_at(op) + OPR_B);
    return last ? next_of(last) : next_of(op);
}

// The review-area geometry of a screen: first row, lines per row (at least 1), rows.
struct review_geometry {
    int first = 0, lines = 1, rows = 0;
};
inline review_geometry review_of(uint32_t proc) {
    review_geometry g;
    if (!proc) return g;
    const unsigned char* p = table_at(proc);
    g.first = get_u16(p + PROC_REVIEW_ROW);
    g.lines = get_u16(p + PROC_REVIEW_LINES);
    if (g.lines < 1) g.lines = 1;
    g.rows = get_u16(p + PROC_REVIEW_COUNT);
    return g;
}

// The grid id of a data grid and the review area's object id: the screen number plus 1.
inline int32_t grid_id(uint32_t proc) { return proc ? get_u16(table_at(proc) + PROC_NUMBER) + 1 : 0; }

// Whether the field is a grid cell: of the review rows of a data-grid screen, and entered and
// shown in its column's cell of the current review row.
struct acc_desc;
bool grid_cell_field(const acc_desc* d);

// Window-relative row and column of absolute ones.
int win_rel_row(const scr_window* w, double row);
int win_rel_col(const scr_window* w, double col);
// Refreshes the window (win_refresh; scr_update when the screen has modes).
void refresh_window();
// The review-area colours of the screen.
void review_colours(uint32_t proc, int* fg, int* bg);
