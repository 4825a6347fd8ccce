// A REVIEW screen of review/items.spl loaded in process over a SQLite table of `count` items,
// its SELECT planned and a window and frame of its own current, drawn on the recording back
// end: the review-row routines can be called on it and the rows they leave read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "foundation/install.h"
#include "foundation/op_image.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "platform/eventloop/eventloop.h"
#include "records/select.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/msg.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/loaded_fields.h"
#include "tests/screen_rt/loaded_program.h"
#include "tests/screen_rt/screen_frame.h"
#include "tests/files/rdbms_support.h"

class review_list : public loaded_screen {
public:
    // count: 3 or 12 items; screen: the REVIEW screen's name.
    explicit review_list(int count, const char* screen_name = "item_review")
        : loaded_screen("review/items.spl", screen_name, count == 3 ? "fill_3" : "fill_12", "@reviews") {
        saved_services = screen_rt_calls;
        saved_frame = enter_own_frame(frame, screen, &state, false);
        sel = plan_select(get_be24(op_table_base + screen + PROC_QUERY), nullptr, 0);
        EXPECT_NE(sel, nullptr);
        frame.query = sel;
        state.review_row = -1;
        gui.calls.clear();
    }
    ~review_list() {
        screen_rt_install(saved_services);
        grid_filter_count = 0;
        if (sel) free_select(sel);
        leave_own_frame(frame, saved_frame, false);
    }
    // The texts shown in the review rows' name column, row by row ("" for a blank row).
    std::vector<std::string> names() const {
        std::map<int, std::string> at;
        for (scr_object* o = frame.window->oldest; o; o = o->newer) {
            if (o->col_c != 9 || o->row_c < 3 || o->row_c > 7) continue;
            auto it = gui.objects.find(o);
            std::string t = it == gui.objects.end() ? "" : it->second.text;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            at[o->row_c] = t;
        }
        std::vector<std::string> rows;
        for (int r = 3; r <= 7; ++r) rows.push_back(at.count(r) ? at[r] : "");
        return rows;
    }
    // The name of the item the program holds (the SELECT's current row).
    std::string current_name() const {
        uint32_t fld = field_named("item_name");
        const char* p = reinterpret_cast<const char*>(field_addr(nullptr, fld, 0, nullptr));
        std::string t(p, 10);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
    uint32_t field_named(const std::string& name) const { return loaded_field(name); }
    std::string calls() const { return calls_of(gui); }

    proc_frame frame, *saved_frame = nullptr;
    scr_state state;
    select_ctx* sel = nullptr;
    screen_rt_services saved_services{};
};
