// The screen run time's own declarations, shared by its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>

#include "engine/prog_ctx.h"
#include <memory>

// The level's parameters as " %d) %s" items, cut with " ..." to the width.
void call_chain_text(const prog_ctx* level, char* out, int width);

struct proc_frame;

// The text of a text operand's chain, at most max characters, trailing blanks cut; "" for none.
std::string chain_string(uint32_t chain, size_t max = std::string::npos);

// Drops the entries of a map keyed by frame whose frames are no longer in the chain of the
// current one (frames live on the stack). Only once the map has outgrown its limit, which then
// becomes twice what is left, so that deep chains of live frames are not swept at every call.
template <class Map>
void drop_dead_frames(Map& by_frame, size_t& limit, const proc_frame* current) {
    if (by_frame.size() <= limit) return;
    std::unordered_set<const proc_frame*> live;
    for (const proc_frame* f = current; f; f = f->previous) live.insert(f);
    for (auto it = by_frame.begin(); it != by_frame.end();) it = live.count(it->first) ? std::next(it) : by_frame.erase(it);
    limit = std::max<size_t>(64, 2 * by_frame.size());
}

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
