// The aggregates window of a data-grid column: one pass over the rows of the screen's SELECT
// that pass the column filters, counting them and keeping the least, the greatest and, for
// summable columns, the total and the average of the column's value.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/operands.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/grid_filter.h"
#include "engine/screen_rt/review_rows.h"
#include "foundation/catalogue.h"
#include "foundation/clock.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "records/select.h"
#include "screen/collate.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/grid_lists.h"
#include "screen/scrctl.h"
#include "screen/screen.h"

namespace {

constexpr int TEXT_ROOM = 100;      // compared and kept: at most 99 characters
constexpr int TEXT_SHOWN = 34;      // shown of a text
constexpr uint32_t LABEL_ATTRS = 0x820010;
constexpr uint32_t NUMBER_ATTRS = 0x20002;
constexpr uint32_t DATE_ATTRS = 0x4002;
constexpr uint64_t BUSY_AFTER_MS = 2000;

// The place of the field's value in the SELECT's row: the field node of the SELECT that reads
// it, or one added for an object that reads all its fields.
const sel_item* value_item(select_ctx* q, uint32_t field) {
    for (auto& it : q->items)
        if (it->field == field && !(it->flags & (SI_HOST | SI_EXPRESSION)) && it->row_offset >= 0) return it.get();
    for (auto& o : q->objects) {
        if (!(o->flags & SO_WHOLE)) continue;
        for (uint32_t m = get_be24(o->obj + OBJ_MEMBERS); m; m = get_be24(table_at(m) + RECF_NEXT_OBJ))
            if (get_be24(table_at(m) + RECF_FIELD) == field) return sel_add_field(q, field, o.get());
    }
    return nullptr;
}

const unsigned char* value_in_row(const select_ctx* q, const sel_item* it) {
    if (it->object && (it->object->flags & SO_WHOLE) && !(it->flags & SI_EXPRESSION))
        return q->row + it->object->row_offset + it->record_offset;
    return q->row + it->row_offset;
}

// The column's title: its customised text, else the title of its ACCEPT or DISPLAY.
std::string column_title(const grid_column& c) {
    custom_list* list = screen_custom_list();
    custom_entry* e = list ? (c.accept ? custom_for_accept(list, c.op) : custom_for_display(list, c.id)) : nullptr;
    if (e && e->text && *e->text) return e->text;
    uint32_t chain = 0;
    if (c.accept) {
        uint16_t length = get_u16(table_at(c.op) + OPR_W);
        if (length > ACD_TITLE + 2) chain = get_be24(table_at(c.id) + ACD_TITLE);
    } else if (get_u16(table_at(c.id) + DPI_ATTR) & DPA_EXTENDED) {
        chain = get_be24(table_at(c.id) + DPI_TITLE);
    }
    if (!chain) return "";
    char buffer[256];
    chain_to_text(chain, buffer, sizeof buffer);
    return buffer;
}

bool has_filters() { return user_filters() || custom_filters(); }

// A text with its trailing blanks (and zero bytes) cut, at most TEXT_SHOWN characters.
std::string shown_text(const char* text, int length) {
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == 0)) --length;
    if (length > TEXT_SHOWN) length = TEXT_SHOWN;
    return std::string(text, size_t(length));
}

}  // namespace

void grid_aggregates() {
    select_ctx* q = screen_sel();
    if (!q) return;
    grid_column c;
    const sel_item* item = nullptr;
    if (find_grid_column(0, uint32_t(grid_aggregates_column), nullptr, &c)) item = value_item(q, c.field);
    if (!item) {
        msg_printf("%s", msg_text(10047));
        status_flush();
        return;
    }
    std::string title = msg_text(10092);
    std::string column = column_title(c);
    if (!column.empty()) title += " " + column;

    uint16_t size = get_u16(table_at(c.field) + FD_SIZEWORD) & 0x7FFF;
    int type = table_at(c.field)[FD_TYPE];
    bool number = fld_is_number(size);
    bool summable = number && type != 'D' && type != 'T' && type != 'J' && type != 'L';
    int compared = number ? 0 : (size >= TEXT_ROOM ? TEXT_ROOM - 1 : size);

    restart_select(q, 0, 0, 0);
    grid_busy_allowed = 1;
    grid_cancelled = 0;
    uint64_t start = tick_ms();
    bool busy = false;
    bool filtered = has_filters();

    uint32_t count = 0;
    double least = 0, most = 0, total = 0;
    char low[TEXT_ROOM] = {}, high[TEXT_ROOM] = {};
    while (select_next(q, 1) == 0) {
        if (grid_cancelled || (busy && busy_cancelled)) {
            if (busy) scr_busy(0);
            return;
        }
        if (!busy && tick_ms() - start > BUSY_AFTER_MS) {
            scr_busy(2);
            busy = true;
        }
        if (filtered) {
            sel_load_row(q);
            if (grid_filter_row() != 0) continue;
        }
        const unsigned char* v = value_in_row(q, item);
        if (number) {
            double d = 0;
            fld_to_double(v, size, &d);
            if (count == 0) least = most = d;
            else if (d < least) least = d;
            else if (d > most) most = d;
            if (summable) total += d;
        } else if (count == 0) {
            std::memcpy(low, v, size_t(compared));
            std::memcpy(high, v, size_t(compared));
        } else {
            if (key_cmp(v, low, compared, size) < 0) std::memcpy(low, v, size_t(compared));
            if (key_cmp(v, high, compared, size) > 0) std::memcpy(high, v, size_t(compared));
        }
        ++count;
    }
    if (busy) scr_busy(0);

    scr_window* w = win_create(cur_window(), 0x808, 7, 50, 5, 1);
    if (!w) {
        msg_printf("Can't allocate window");
        return;
    }
    win_set_title(w, title.c_str());
    for (int i = 0; i < 5; ++i) win_print(w, LABEL_ATTRS, i + 1, 13, msg_text(10093 + i));
    char text[160];
    std::snprintf(text, sizeof text, "%u", count);
    win_print_ex(w, NUMBER_ATTRS, 1, 15, text, 8, 0, 0, 0);
    // With no row there is no least, greatest or average value to show.
    if (number) {
        int d = fld_decimals(size);
        uint16_t shown_size = summable ? uint16_t(0x4400 | (18 - d) << 5 | d) : size;
        uint16_t shown_type = summable ? 'N' : uint16_t(type);
        uint32_t attrs = summable ? NUMBER_ATTRS : DATE_ATTRS;
        auto show = [&](int row, double value) {
            int n = fmt_by_type(text, &value, shown_size, shown_type, 0);
            if (n <= 0 || n >= int(sizeof text)) return;
            text[n] = 0;
            win_print_ex(w, attrs, row, 15, text, n, 0, 0, 0);
        };
        if (count) {
            show(2, least);
            show(3, most);
        }
        if (summable) {
            show(4, total);
            if (count) show(5, total / count);
        }
    } else if (count) {
        std::string s = shown_text(low, compared);
        if (!s.empty()) win_print_ex(w, 0, 2, 15, s.c_str(), int(s.size()), 0, 0, 0);
        s = shown_text(high, compared);
        if (!s.empty()) win_print_ex(w, 0, 3, 15, s.c_str(), int(s.size()), 0, 0, 0);
    }
    win_wait_ok(w);
    win_delete(w);
}
