// The order grid of grid_filter/orders.spl loaded in process over a SQLite table of twelve orders
// (or none), with a frame of its own current and its SELECT planned as compiled: the column
// sort, filter and aggregates tests act on it and read the rows that pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/grid_filter.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "foundation/install.h"
#include "foundation/op_image.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "platform/eventloop/eventloop.h"
#include "records/select.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/grid_lists.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/loaded_program.h"
#include "tests/screen_rt/screen_frame.h"
#include "tests/files/rdbms_support.h"

// Order numbers of rows, and those of all twelve orders.
using rows_t = std::vector<int>;
inline const rows_t all_rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

class order_grid : public loaded_screen {
public:
    explicit order_grid(const char* screen_name = "order_grid", bool filled = true)
        : loaded_screen("grid_filter/orders.spl", screen_name, filled ? "fill_orders" : "no_orders", "@grids") {
        grid_sort_columns = {};
        grid_filter_list.used = 0;
        grid_filter_list.highlight_mode = 0;
        saved = enter_own_frame(frame, screen, &state, true);
        uint32_t query = get_be24(op_table_base + screen + PROC_QUERY);
        if (query) frame.query = plan_select(query, nullptr, 0);
        gui.boxes.clear();
    }
    ~order_grid() {
        free_select(static_cast<select_ctx*>(frame.query));
        frame.query = nullptr;
        state.grid.reset();
        grid_filter_count = 0;
        leave_own_frame(frame, saved, true);
        delete[] grid_filter_list.entries;
        delete[] grid_filter_list.text;
        grid_filter_list = grid_rules_list{};
    }

    select_ctx* query() const { return static_cast<select_ctx*>(frame.query); }
    // The column id of the column showing the field.
    uint32_t column(const char* field) const {
        grid_column c;
        EXPECT_TRUE(find_grid_column(screen, 0, field, &c)) << field;
        return c.id;
    }
    // The default text of a day number of the date column, as a user types it.
    std::string date_text(int day) const {
        grid_column c;
        find_grid_column(screen, 0, "ord_date", &c);
        char out[64];
        double d = day;
        int n = fmt_by_type(out, &d, uint16_t(get_be16(op_table_base + c.field + FD_SIZEWORD) & 0x7FFF), 'D', 0);
        return std::string(out, size_t(n > 0 ? n : 0));
    }
    // The ACCEPT operation of the column showing the field.
    uint32_t accept_op(const char* field) const {
        grid_column c;
        EXPECT_TRUE(find_grid_column(screen, 0, field, &c)) << field;
        return c.op;
    }
    double value(const char* field) const {
        grid_column c;
        find_grid_column(screen, 0, field, &c);
        double d = 0;
        fld_to_double(field_addr(nullptr, c.field, 0, c.obj),
                      uint16_t(get_be16(op_table_base + c.field + FD_SIZEWORD) & 0x7FFF), &d);
        return d;
    }
    // The order numbers of the rows that pass the filters, in the SELECT's order, each with the
    // row-highlight mark when asked for.
    std::vector<int> rows(std::vector<int>* marked = nullptr) {
        std::vector<int> out;
        select_ctx* q = query();
        restart_select(q, 0, 0, 0);
        while (select_next(q, 1) == 0) {
            sel_load_row(q);
            if (grid_filter_row() != 0) continue;
            int no = int(value("ord_no"));
            out.push_back(no);
            if (marked && (frame.flags & 0x10000)) marked->push_back(no);
        }
        return out;
    }
    // Publishes the rules as the grid's column commands do (texts joined with '|').
    struct rule {
        uint32_t column;
        int kind, code;
        std::string values;
        uint32_t fg = 0, bg = 0;
    };
    void publish(const std::vector<rule>& rules, int mode) {
        grid_rules_list& l = grid_filter_list;
        delete[] l.entries;
        delete[] l.text;
        l.allocated = uint16_t(rules.size() + 10);
        l.entries = new grid_rule[l.allocated];
        std::string text;
        l.used = 0;
        for (const rule& r : rules) {
            if (!text.empty()) text += "|";
            grid_rule& e = l.entries[l.used++];
            e = grid_rule{int32_t(r.column), int16_t(r.kind), int16_t(r.code), uint16_t(text.size()),
                          uint16_t(r.values.size()), r.fg, r.bg};
            text += r.values;
        }
        l.text_size = uint32_t(text.size() + 100);
        l.text_used = uint32_t(text.size());
        l.text = new char[l.text_size];
        std::snprintf(l.text, l.text_size, "%s", text.c_str());
        l.highlight_mode = uint8_t(mode);
    }

    proc_frame frame, *saved = nullptr;
    scr_state state;
};
