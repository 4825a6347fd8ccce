// The allocation register and the reset of a query definition.
#include "tools/enq/model.h"

namespace {
// Frees definitions as a whole by cutting an ordered register back to a mark. mark() registers a
// sentinel and returns its index, and release() drops that block and every later one.
// query_def::reset() ties them together: it frees the old records, takes a new mark and clears the
// pointers that led to them.
struct sentinel : enq_block {
    char byte = 0;
};
}  // namespace

void enq_register::add(std::unique_ptr<enq_block> b) {
    // Room grows by a fixed step, from 2000 entries to 4000, then 6000.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.capacity() + STEP);
    blocks_.push_back(std::move(b));
}

int enq_register::mark() {
    add(std::make_unique<sentinel>());
    return static_cast<int>(blocks_.size() - 1);
}

void enq_register::release(int& mark) {
    if (mark < 0) return;
    size_t m = static_cast<size_t>(mark);
    // Later blocks first, so a record never outlives one registered before it.
    while (blocks_.size() > m) blocks_.pop_back();
    mark = -1;
}

void enq_register::free_all() {
    while (!blocks_.empty()) blocks_.pop_back();
    blocks_.shrink_to_fit();
    blocks_.reserve(STEP);
}

void query_def::reset() {
    // Needs the old mark, so it comes before the new one is taken; the first time it is -1 and
    // nothing is freed.
    reg.release(mark);
    mark = reg.mark();
    query_flags = 0;
    list_flags = 0;
    no_headings = rpt_format = excel_format = false;
    excel_file.clear();
    fields = insert_values = nullptr;
    objects = nullptr;
    where_lines = having_lines = comments = title_lines = nullptr;
    group_by = order_by = unique_record = field_order = page_breaks = nullptr;
    label_width.clear();
    label_repeat.clear();
    report_width.clear();
    rpt_body = nullptr;
    unions = union_text{};
    calc_name_count = 0;
    error_flag = false;
    modified = false;
}
