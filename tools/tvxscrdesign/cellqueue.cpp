// The cell queues of the canvas.
#include "tools/tvxscrdesign/cellqueue.h"

#include "tools/tvxscrdesign/canvas.h"

namespace painter {

cell_queue cell_queues[CANVAS_ROWS][CANVAS_COLS];

void queue_push_front(cell_queue& q, uint16_t value, int row, int col, int length) {
    queue_link(q, cell_node{value, length, row, col, nullptr}, true);
}

void queue_push_unique(cell_queue& q, uint16_t value, int row, int col, int length) {
    if (!queue_holds(q, value)) queue_push_front(q, value, row, col, length);
}

namespace {
// Points at the item's overlap field, so the three functions below share one lookup. An index that
// item_at does not find, or a kind not listed such as ITEM_BOX, gives nullptr: setting and
// clearing then do nothing, and overlap_mark answers 0.
int* mark_of(int index, uint16_t kind) {
    auto at = [&](auto& v) -> int* {
        auto* item = item_at(v, index);
        return item ? &item->overlap : nullptr;
    };
    switch (kind) {
        case ITEM_FIELD: return at(pm.fields);
        case ITEM_EXPR: return at(pm.exprs);
        case ITEM_TEXT: return at(pm.texts);
        case ITEM_OPTION: return at(pm.options);
        case ITEM_CONFIRM: return &pm.confirm.overlap;
        default: return nullptr;
    }
}
}  // namespace

void set_overlap_mark(int index, uint16_t kind) {
    if (int* m = mark_of(index, kind)) *m = 1;
}
void clear_overlap_mark(int index, uint16_t kind) {
    if (int* m = mark_of(index, kind)) *m = 0;
}
int overlap_mark(int index, uint16_t kind) {
    int* m = mark_of(index, kind);
    return m ? *m : 0;
}

void mark_overlaps(const cell_queue& q) {
    for (cell_node* n = q.head; n; n = n->next)
        set_overlap_mark(n->value & ITEM_INDEX_MASK, uint16_t(n->value & KIND_MASK));
}

int span_on_top(const cell_queue& q) {
    const cell_node* h = q.head;
    if (!h) queue_top(q);
    // The bound at CANVAS_COLS keeps an item that runs past the right edge from being looked up
    // outside its row.
    for (int c = h->col; c < h->col + h->length && c < CANVAS_COLS; ++c) {
        const cell_queue& o = cell_queues[h->row][c];
        if (!o.head || o.head->value != h->value) return 0;
    }
    return 1;
}

void unplace_item(int row, int col) {
    if (row < 0 || row >= CANVAS_ROWS || col < 0 || col >= CANVAS_COLS) return;
    cell_queue& q = cell_queues[row][col];
    if (!q.head) return;
    // A copy, because the loop below also pops the node it was read from.
    cell_node top = *q.head;
    int end = top.col + top.length;
    if (end > CANVAS_COLS) end = CANVAS_COLS;
    for (int c = top.col; c < end; ++c) {
        queue_pop(cell_queues[top.row][c]);
        if (pm.canvas[top.row][c] == top.value) pm.canvas[top.row][c] = 0;
    }
    // Looks for items uncovered by the removal. With columns 10 to 14 freed and an item on 8 to 11
    // now on top, that item is drawn again from its own first column, 8, and the scan goes on at
    // 12. An item still partly covered is passed cell by cell.
    for (int c = top.col; c < end;) {
        cell_queue& o = cell_queues[top.row][c];
        if (o.head && span_on_top(o)) {
            cell_node n = *o.head;
            draw_item(n.row + 1, n.col + 1, uint16_t(n.value & KIND_MASK), n.value & ITEM_INDEX_MASK);
            c = n.col + n.length;
        } else {
            ++c;
        }
    }
}

void queues_init_all() {
    for (auto& row : cell_queues)
        for (cell_queue& q : row) queue_init(q);
}

}  // namespace painter
