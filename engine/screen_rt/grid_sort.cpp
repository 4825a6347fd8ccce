// The user sort order of a data grid: the sort request the grid leaves becomes the sort columns
// with which the screen's SELECT is planned again, and the sort state of each column.
#include <vector>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/grid_filter.h"
#include "foundation/catalogue.h"
#include "records/select.h"
#include "screen/app.h"
#include "screen/msg.h"
#include "screen/grid_lists.h"
#include "screen/scrctl.h"

std::vector<sel_sort_column>* user_sort_storage();

namespace {

// The busy window of a long sort of the screen's SELECT: its Cancel cancels the sort.
const sort_busy_window sort_window = {
    [](int kind) { scr_busy(kind); },
    [] {
        app_pump();
        if (busy_cancelled) sort_cancel = 1;
    },
    [] { scr_busy(0); },
};

}  // namespace

void install_sort_busy_window() { set_sort_busy_window(&sort_window); }

void apply_user_sort() {
    uint32_t proc = cur_proc();
    uint32_t query = proc ? get_be24(table_at(proc) + PROC_QUERY) : 0;
    if (!query) {
        msg_printf("%s", msg_text(10048));
        return;
    }
    bool reversed = (proc_flags_b(proc) & PROCB_BOTTOM_TO_TOP) != 0;
    std::vector<sel_sort_column> order;
    for (int i = 0; i < 5 && grid_sort_columns.ids[i]; ++i) {
        grid_column c;
        if (!find_grid_column(proc, uint32_t(grid_sort_columns.ids[i]), nullptr, &c)) {
            msg_printf("%s", msg_text(10047));
            status_flush();
            break;
        }
        bool descending = grid_sort_columns.descending[i] != 0;
        if (reversed) descending = !descending;
        order.push_back({c.field, descending ? 0 : 1});
    }
    grid_sort_columns.ids[0] = 0;
    std::vector<sel_sort_column>* kept = user_sort_storage();
    if (!kept) return;
    kept->clear();
    if (!order.empty()) {
        *kept = order;
        kept->push_back({0, 0});
    }
    auto* old = static_cast<select_ctx*>(cur_frame->query);
    bool current = old && screen_select == old;
    free_select(old);
    cur_frame->query = nullptr;
    select_ctx* q = nullptr;
    if (!kept->empty()) {
        q = plan_select(query, kept->data(), 1);
        // The user cancelled the sort: the SELECT goes back to its own order.
        if (!q) kept->clear();
    }
    if (!q) q = plan_select(query, nullptr, 0);
    sort_cancel = 0;
    cur_frame->query = q;
    if (current) screen_select = q;
}

int column_sort_state(uint32_t proc, uint32_t accept_op) {
    proc = proc_or_cur(proc);
    select_ctx* q = screen_sel();
    if (!proc || !get_be24(table_at(proc) + PROC_QUERY) || !q || !accept_op) return 0;
    uint32_t rec = get_be24(table_at(accept_op) + OPR_A);
    uint32_t field = get_be24(table_at(rec) + ACD_FIELD);
    const sel_item* found = nullptr;
    if (q->user_sort || !q->order_list.empty()) {
        for (const sel_item* it : q->order_list)
            if (it->field == field) {
                found = it;
                break;
            }
    } else {
        for (auto& o : q->objects) {
            for (const sel_item* it : o->key_parts)
                if (it->field == field) {
                    found = it;
                    break;
                }
            if (found) break;
        }
    }
    if (!found || (found->flags & SI_SINGLE)) return 0;
    uint16_t length = get_u16(table_at(accept_op) + OPR_W);
    uint32_t when = length > ACD_WHEN + 2 ? get_be24(table_at(rec) + ACD_WHEN) : 0;
    if (when && !cond_operand(when)) return 0;
    return (found->flags & SI_DESC) ? -1 : 1;
}
