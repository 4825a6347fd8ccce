/*
 * Lays the section's items out on a grid of 16-bit cell codes, each an item kind combined with an
 * index into that kind's table. place_item queues an expression or text at its first cell and
 * draws whichever item the queue then has on top, while a skip fills whole rows without a queue.
 * All of this works on the shared rm and cell_queues, which use the same 1-based cells.
 * canvas_dump reads both back as text.
 */
#include "tools/tvxrptdesign/model.h"

#include <cstdio>
#include <cstring>

namespace rptpaint {

rpt_model rm;
cell_queue cell_queues[CANVAS_ROWS + 1][CANVAS_COLS + 1];

void queue_push(cell_queue& q, uint16_t value) { queue_link(q, cell_node{value, nullptr}, false); }

// Laying the same item twice at a cell leaves one entry, so a count above 1 means that different
// items overlap there.
void queue_push_unique(cell_queue& q, uint16_t value) {
    if (!queue_holds(q, value)) queue_push(q, value);
}

namespace {

int item_length(uint16_t kind, int index) {
    if (kind == ITEM_TEXT && index < TEXT_CAPACITY && rm.text_items[index])
        return int(std::strlen(rm.text_items[index]->text));
    if (kind == ITEM_EXPR && index < EXPR_CAPACITY && rm.expr_items[index]) return rm.expr_items[index]->width;
    // An empty slot or an index past its table counts as length 0, so place_item writes no cells
    // for it.
    return 0;
}

}  // namespace

void place_item(int row, int col, uint16_t kind, int index) {
    if (row < 1 || row > CANVAS_ROWS || col < 1 || col > CANVAS_COLS) return;
    uint16_t code = uint16_t(kind | (index & ITEM_INDEX_MASK));
    if (kind == ITEM_SKIP) {
        // Lines past the bottom are cut off: a 5-line skip at row 174 fills rows 174 to 176.
        int lines = index < SKIP_CAPACITY && rm.skip_items[index] ? rm.skip_items[index]->lines : 0;
        for (int r = row; r < row + lines && r <= CANVAS_ROWS; ++r)
            for (int c = 1; c <= CANVAS_COLS; ++c) rm.canvas[r][c] = code;
        return;
    }
    cell_queue& q = cell_queues[row][col];
    queue_push_unique(q, code);
    // The item drawn is the queue's top, which need not be the one just added.
    code = queue_top(q);
    kind = code & ITEM_KIND_MASK;
    index = code & ITEM_INDEX_MASK;
    // The old run is wiped from this column rightwards first, or a shorter item would leave the
    // longer one's tail behind.
    uint16_t old = rm.canvas[row][col];
    if (old)
        for (int c = col; c <= CANVAS_COLS && rm.canvas[row][c] == old; ++c) rm.canvas[row][c] = 0;
    int len = item_length(kind, index);
    // Drawing stops at the first occupied cell: a 10-wide item at column 5 fills only 5 to 8 if
    // another starts at 9.
    for (int c = col; c < col + len && c <= CANVAS_COLS && !rm.canvas[row][c]; ++c) rm.canvas[row][c] = code;
}

void clear_canvas() {
    std::memset(rm.canvas, 0, sizeof rm.canvas);
    for (auto& row : cell_queues)
        for (cell_queue& q : row) queue_init(q);
}

// Only the pointers are dropped here; drop_section calls this before it releases the pool blocks,
// so the tables keep no pointers to released memory.
void forget_section_text() {
    std::memset(rm.src_lines, 0, sizeof rm.src_lines);
    rm.line_count = rm.lines_alloc = 0;
    std::memset(rm.expr_items, 0, sizeof rm.expr_items);
    std::memset(rm.text_items, 0, sizeof rm.text_items);
    std::memset(rm.skip_items, 0, sizeof rm.skip_items);
    rm.expr_slots = rm.text_slots = rm.skip_slots = 0;
}

std::string canvas_dump() {
    std::string out;
    // Rows after the last occupied one are not printed; an empty canvas gives just the item tables
    // and the closing line.
    int last = 0;
    for (int r = 1; r <= CANVAS_ROWS; ++r)
        for (int c = 1; c <= CANVAS_COLS; ++c)
            if (rm.canvas[r][c]) last = r;
    char buf[64];
    for (int r = 1; r <= last; ++r) {
        std::snprintf(buf, sizeof buf, "%3d|", r);
        out += buf;
        // A skip fills its rows from column 1, so that one cell is enough to recognise it.
        if ((rm.canvas[r][1] & ITEM_KIND_MASK) == ITEM_SKIP) {
            std::snprintf(buf, sizeof buf, "~~ skip %d\n", rm.canvas[r][1] & ITEM_INDEX_MASK);
            out += buf;
            continue;
        }
        std::string line;
        bool overlap = false;
        for (int c = 0; c <= CANVAS_COLS; ++c) {
            // Column 0 is read as empty, so a margin of 0 shows its mark in the gutter.
            uint16_t v = c ? rm.canvas[r][c] : 0;
            char ch = ' ';
            if (c == rm.rpt_margin && !v) ch = '>';
            if ((v & ITEM_KIND_MASK) == ITEM_EXPR) ch = '_';
            if ((v & ITEM_KIND_MASK) == ITEM_TEXT) {
                // The run's start gives the offset into the text: for "Total" at column 10, column
                // 12 shows the "t" at offset 2.
                int start = c;
                while (start > 1 && rm.canvas[r][start - 1] == v) --start;
                const text_item* t = rm.text_items[v & ITEM_INDEX_MASK];
                ch = t && size_t(c - start) < std::strlen(t->text) ? t->text[c - start] : '?';
            }
            if (v && cell_queues[r][c].count > 1) overlap = true;
            line += ch;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        if (overlap) out += "   (overlap)";
        out += "\n";
    }
    for (int i = 0; i < rm.text_slots; ++i)
        if (const text_item* t = rm.text_items[i]) {
            std::snprintf(buf, sizeof buf, "T%d stmt=%d attrs=0x%x flags=0x%x ", i, t->stmt, t->attrs, t->flags);
            // The text is appended outside buf, whose 64 bytes could not hold a long one.
            out += buf + std::string("'") + t->text + "'\n";
        }
    for (int i = 0; i < rm.expr_slots; ++i)
        if (const expr_item* e = rm.expr_items[i]) {
            std::snprintf(buf, sizeof buf, "E%d stmt=%d width=%d ", i, e->stmt, e->width);
            out += buf + std::string("'") + e->text + "'\n";
        }
    for (int i = 0; i < rm.skip_slots; ++i)
        if (const skip_item* s = rm.skip_items[i]) {
            std::snprintf(buf, sizeof buf, "S%d stmt=%d lines=%d flags=%d\n", i, s->stmt, s->lines, s->flags);
            out += buf;
        }
    std::snprintf(buf, sizeof buf, "margin=%d next_row=%d\n", rm.rpt_margin, rm.print_row);
    out += buf;
    return out;
}

}  // namespace rptpaint
