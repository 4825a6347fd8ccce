// The review refresh of a REVIEW screen: after a mode the rows follow the change marks that the
// record layer left on the primary object, and the current row is marked.
#include <gtest/gtest.h>

#include <string>

#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/modes.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "foundation/hooks.h"
#include "records/obj_info.h"
#include "tests/screen_rt/display_screen.h"
#include "tests/screen_rt/loaded_fields.h"

namespace {

// The stock review (4 rows from screen row 6) with its review area, its current review row at
// `row` and the primary object's state word set to `marks`.
class review_screen {
public:
    explicit review_screen(int row, uint32_t marks)
        : s("grid.spl", "stock-review", [](table_image& t) { t.put16(t.proc("stock-review") + PROC_REVIEW_ROW, 6); }) {
        state.review_row = int16_t(row);
        s.frame.work = &state;
        review_area_object();
        info = obj_state(op_table_base + get_be24(op_table_base + s.frame.procedure + PROC_PRIMARY));
        saved = info->state;
        info->state = marks;
        s.gui.calls.clear();
    }
    ~review_screen() {
        info->state = saved;
        s.frame.work = nullptr;
    }
    // The window row the review area marks, 0 when none.
    int marked_row() {
        scr_object* area = s.object(SK_REVIEW, uint32_t(grid_id(s.frame.procedure)));
        return area ? area->size_pct : -1;
    }
    std::string calls() const { return calls_of(s.gui); }
    display_screen_test s;
    scr_state state;
    obj_info* info = nullptr;
    uint32_t saved = 0;
};

// The change marks of the primary object's state, and the modes' flags.
constexpr uint32_t REWRITTEN = OST_DIR_REWRITE, ADDED = OST_DIR_INSERT, REMOVED = OST_DIR_DELETE,
                   NO_CURRENT = OST_BEFORE_NEXT;
constexpr int ENTRY = MF_PROCESS | MF_ENTRY, CORRECT = MF_PROCESS | MF_CORRECT | MF_CURRENCY,
              SHOW = MF_SHOW | MF_CURRENCY;

}  // namespace

// By the marks and the mode: which row ends current, whether the rows were drawn again (the
// item of the current row shown) and which window row carries the mark.
TEST(review_refresh, the_rows_follow_the_change_marks) {
    struct {
        const char* what;
        uint32_t marks;
        int mode, row;
        int current;   // review row afterwards
        bool redrawn;  // the current row's item was drawn again
        int marked;    // window row of the mark, 0 none
    } cases[] = {
        {"a rewritten row outside the modes that enter fields: the rows scroll down, the last one is current",
         REWRITTEN, SHOW, 1, 3, true, 8},
        {"a rewritten row in entry stays as it is", REWRITTEN, ENTRY | MF_CORRECT, 1, 1, false, 6},
        {"a row rewritten by a correction stays as it is: it shows its new values", REWRITTEN, CORRECT, 1, 1, false, 6},
        {"a removed row outside correct is redrawn", REMOVED, SHOW, 2, 2, true, 7},
        {"a removed row in correct is not", REMOVED, CORRECT, 2, 2, false, 7},
        {"no current record: the mark goes", NO_CURRENT, SHOW, 2, 2, false, 0},
        {"both redisplay bits in sequential entry redraw the chain", OST_DIR_BOTH, ENTRY, 0, 0, true, 5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        review_screen r(c.row, c.marks);
        review_refresh(r.s.frame.procedure, c.mode);
        EXPECT_EQ(r.state.review_row, c.current);
        EXPECT_EQ(r.calls().find("'   0'") != std::string::npos, c.redrawn) << r.calls();
        EXPECT_EQ(r.marked_row(), c.marked) << r.calls();
    }
}

// Nothing happened in file-mode entry: the rows from the first to the current one are blanked.
TEST(review_refresh, file_mode_entry_blanks_the_rows_up_to_the_current_one) {
    review_screen r(2, 0);
    scr_window* w = r.s.window();
    for (int row = 5; row <= 8; ++row) sobj_set_text(sobj_create_c(SK_TEXT, w, 0, 0, 1, 6, row, 1, 0, 0, 0), "x", 0);
    review_refresh(r.s.frame.procedure, ENTRY);
    std::string rows;
    for (scr_object* o = w->oldest; o; o = o->newer)
        if (o->kind == SK_TEXT) rows += std::to_string(o->row_c) + " ";
    EXPECT_EQ(rows, "8 ") << r.calls();
    EXPECT_EQ(r.marked_row(), 7);
}

// An added row steps to the next row of the SELECT; a screen without one has no row to step
// to: the rows stay as they are and the current row keeps its mark.
TEST(review_refresh, an_added_row_without_a_select_steps_nowhere) {
    review_screen r(1, ADDED);
    review_refresh(r.s.frame.procedure, SHOW);
    EXPECT_EQ(r.state.review_row, 1);
    EXPECT_EQ(r.calls().find("'   0'"), std::string::npos) << r.calls();
    EXPECT_EQ(r.marked_row(), 6) << r.calls();
}
