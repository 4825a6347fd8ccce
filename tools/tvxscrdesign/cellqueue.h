// The cell queues: for every canvas position, the items covering it, the one shown first. Each
// node carries its item's row, first column and length, so any position leads to the whole item.
#pragma once

#include <cstdint>

#include "tools/paintcommon/cell_queue.h"
#include "tools/tvxscrdesign/model.h"

namespace painter {

struct cell_node {
    uint16_t value = 0;  // the item's canvas code
    int32_t length = 0, row = 0, col = 0;
    cell_node* next = nullptr;
};

using cell_queue = cell_queue_of<cell_node>;

extern cell_queue cell_queues[CANVAS_ROWS][CANVAS_COLS];

// Cell queue operations besides the shared ones: an item is added at the head.
void queue_push_front(cell_queue& q, uint16_t value, int row, int col, int length);
void queue_push_unique(cell_queue& q, uint16_t value, int row, int col, int length);
void mark_overlaps(const cell_queue& q);
void set_overlap_mark(int index, uint16_t kind);
void clear_overlap_mark(int index, uint16_t kind);
int overlap_mark(int index, uint16_t kind);
// 1 when the head item of q is the head of every position of its span.
int span_on_top(const cell_queue& q);
// Removes the item on top at (row, col) (0-based) from its span and places again what shows.
void unplace_item(int row, int col);
// Empties every queue of the canvas.
void queues_init_all();

}  // namespace painter
