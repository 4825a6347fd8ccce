// The screen run time's own declarations, shared by its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The level's parameters as " %d) %s" items, cut with " ..." to the width.
void call_chain_text(char* out, int width);

struct proc_frame;

// A data grid's sort order and filter lists (grid_filter.cpp), freed with the screen's state.
struct grid_lists;
struct grid_lists_free {
    void operator()(grid_lists* lists) const;
};

// The screen run time's part of a running screen, beside the engine's proc_frame: the loop that
// runs the screen keeps one on its stack and hangs it on the frame (proc_frame::work) for its
// length. A frame without one reads as all zero (review row 0).
struct scr_state {
    int16_t review_row = 0;   // current review row, from 0
    int16_t exit_value = -1;  // value of the last EXIT, -1 when it gave none
    int16_t option_width = 0;
    uint32_t last_field = 0;  // offset of the last field operation entered
    std::unique_ptr<grid_lists, grid_lists_free> grid;  // null until the grid sorts or filters
};
// The state of the frame (null: the current one), or a shared zero state when it has none.
scr_state* frame_state(proc_frame* frame = nullptr);
