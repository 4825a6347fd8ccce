// Column filters, highlight rules and the user sort order of a data grid over a SQLite table:
// the comparison codes, the values of a filter, the rows each filter keeps or marks, the
// customised filters of the screen, and the order of the rows after a sort on two columns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "foundation/clock.h"
#include "foundation/picture.h"
#include "screen/scrctl.h"
#include "tests/screen_rt/grid_filter_support.h"

namespace {

std::string boxes(const order_grid& g) {
    std::string all;
    for (const std::string& b : g.gui.boxes) all += b + "\n";
    return all;
}

}  // namespace

// Each comparison code on the column it suits: the rows it keeps (drop mode).
TEST(grid_filter, comparison_codes_keep_the_rows_that_satisfy_them) {
    order_grid g;
    std::string d1 = g.date_text(20001), d8 = g.date_text(20008);
    struct {
        const char* what;
        const char* field;
        int code;
        std::string values;
        rows_t kept;
    } cases[] = {
        {"equal (trailing blanks of the column do not count)", "ord_code", 0x01, "AB12", {1, 4, 9}},
        {"equal on an upper-case column upper-cases the value", "ord_code", 0x01, "ab12", {1, 4, 9}},
        {"not equal", "ord_code", 0x11, "AB12", {2, 3, 5, 6, 7, 8, 10, 11, 12}},
        {"case-blind equal", "ord_code", 0x21, "AB13", {2}},
        {"less than", "ord_qty", 0x02, "5", {3, 5, 8, 9, 12}},
        {"greater than", "ord_qty", 0x03, "10", {2, 7, 10}},
        {"greater or equal", "ord_qty", 0x12, "10", {2, 6, 7, 10}},
        {"less or equal", "ord_qty", 0x13, "0", {3, 8}},
        {"in, with a quoted value holding a comma", "ord_code", 0x04, "A, \"B,C\" , D", {6, 8}},
        {"in on a number column", "ord_qty", 0x04, "1,2, 20", {5, 9, 10}},
        {"between", "ord_qty", 0x05, "2, 5", {1, 9, 12}},
        {"not between", "ord_qty", 0x15, "2,5", {2, 3, 4, 5, 6, 7, 8, 10, 11}},
        {"like", "ord_code", 0x06, "AB%", {1, 4, 9}},
        {"case-blind like", "ord_code", 0x26, "ab%", {1, 2, 4, 9}},
        {"contains", "ord_code", 0x07, "D", {3, 7, 8, 12}},
        {"not contains", "ord_code", 0x17, "D", {1, 2, 4, 5, 6, 9, 10, 11}},
        {"a decimal column", "ord_price", 0x01, "12.50", {1}},
        {"a date column shown by a DISPLAY, between two dates", "ord_date", 0x05, d1 + "," + d8, {4, 6, 7, 8, 12}},
        {"a text column of 120 characters", "ord_note", 0x03, "third", {12}},
        {"code 0 sets no filter", "ord_qty", 0x00, "5", all_rows},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        free_user_filters();
        set_column_filter(g.column(c.field), nullptr, c.code, c.values.c_str(), 0, 0, 0);
        EXPECT_EQ(g.rows(), c.kept);
        EXPECT_EQ(boxes(g), "");
    }
}

// The values of a filter: quoted values keep their commas, blanks around values go, the text
// is kept to 79 characters, and one filter per column replaces the one before.
TEST(grid_filter, the_values_text_is_split_into_values) {
    order_grid g;
    uint32_t code = g.column("ord_code");
    set_column_filter(code, nullptr, 0x04, "A, \"B,C\" , 'D' ,E ", 0, 0, 0);
    filter_node* n = user_filters();
    ASSERT_NE(n, nullptr);
    std::vector<std::string> values;
    for (int i = 0; i == 0 || n->starts[i]; ++i) values.push_back(n->text + n->starts[i]);
    EXPECT_EQ(values, (std::vector<std::string>{"A", "B,C", "D", "E"}));
    EXPECT_EQ(n->field, get_be24(op_table_base + code + ACD_FIELD));
    EXPECT_EQ(n->column, code);
    EXPECT_EQ(n->state, 0);

    std::string long_text(100, 'x');
    set_column_filter(code, nullptr, 0x01, long_text.c_str(), 0, 0, 0);
    ASSERT_EQ(user_filters(), n) << "the column's filter is replaced, not added";
    EXPECT_EQ(n->next, nullptr);
    EXPECT_EQ(std::strlen(n->text), 79u);
    EXPECT_EQ(std::string(n->text), std::string(79, 'X')) << "the column upper-cases its values";

    set_column_filter(code, nullptr, -1, "", 0, 0, 0);
    EXPECT_EQ(user_filters(), nullptr) << "code -1 removes the filter";
}

// Columns and comparisons that cannot be filtered are refused with the field's name; the
// other entries still apply.
TEST(grid_filter, columns_that_cannot_be_filtered_are_refused) {
    {
        order_grid g;
        set_column_filter(g.column("ord_qty"), nullptr, 0x07, "1", 0, 0, 0);
        set_column_filter(g.column("ord_price"), nullptr, 0x06, "1%", 0, 0, 0);
        set_column_filter(12345, nullptr, 0x01, "1", 0, 0, 0);
        EXPECT_EQ(boxes(g),
                  "CONTAINS only valid for alpha columns: ord_qty\n"
                  "LIKE only valid for alpha columns: ord_price\n"
                  "Cannot sort, filter or aggregate this field\n");
        EXPECT_EQ(user_filters(), nullptr);
    }
    {
        order_grid g("order_review");
        set_column_filter(g.column("ord_price"), nullptr, 0x01, "1", 0, 0, 0);
        EXPECT_EQ(boxes(g), "Cannot sort, filter or aggregate this field: ord_price\n");
        EXPECT_EQ(user_filters(), nullptr);
    }
}

// A value that does not suit the column is reported once, and the filter then passes every row.
TEST(grid_filter, an_invalid_value_is_reported_once_and_then_passes) {
    order_grid g;
    struct {
        const char* field;
        const char* value;
        const char* message;
    } cases[] = {
        {"ord_date", "notadate", "Invalid DATE value for filter 'notadate'\n"},
        {"ord_qty", "1x", "Invalid NUMERIC value for filter '1x'\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.field);
        free_user_filters();
        g.gui.boxes.clear();
        set_column_filter(g.column(c.field), nullptr, 0x01, c.value, 0, 0, 0);
        EXPECT_EQ(g.rows(), all_rows);
        EXPECT_EQ(g.rows(), all_rows);
        EXPECT_EQ(boxes(g), c.message);
        EXPECT_EQ(user_filters()->code, 0);
    }
}

// The filter request of the grid in each filter-highlight mode: which rows are shown and
// which are marked; the request is consumed.
TEST(grid_filter, the_highlight_mode_decides_between_dropping_and_marking) {
    struct {
        int mode;
        rows_t shown, marked;
    } cases[] = {
        {0, {1, 4, 9}, {}},
        {1, all_rows, {1, 4, 9}},
        {2, all_rows, {2, 3, 5, 6, 7, 8, 10, 11, 12}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mode);
        order_grid g;
        g.publish({{g.column("ord_code"), 0, 0x01, "AB12"}}, c.mode);
        apply_filter_request();
        EXPECT_EQ(grid_filter_list.used, 0);
        rows_t marked;
        EXPECT_EQ(g.rows(&marked), c.shown);
        EXPECT_EQ(marked, c.marked);
    }
}

// Highlight rules colour the cells of their column on the rows they match, the first rule of
// the request winning; a filter set on the column takes their place.
TEST(grid_filter, highlight_rules_colour_the_cells_they_match) {
    order_grid g;
    uint32_t qty = g.column("ord_qty");
    g.publish({{qty, 1, 0x03, "10", 0x0000FF, 0xFFFFFF}, {qty, 1, 0x03, "5", 0x00FF00, 0x000000}}, 0);
    apply_filter_request();
    ASSERT_NE(user_filters(), nullptr);
    EXPECT_EQ(user_filters()->fg, 0x8000 | 0x1F << 5);
    EXPECT_EQ(user_filters()->next->fg, 0x8000 | 0x1F << 10);
    EXPECT_EQ(user_filters()->next->bg, 0xFFFF);
    select_ctx* q = g.query();
    restart_select(q, 0, 0, 0);
    std::vector<std::string> seen;
    while (select_next(q, 1) == 0) {
        sel_load_row(q);
        ASSERT_EQ(grid_filter_row(), 0) << "highlight rules drop no row";
        int fg = 7, bg = 9;
        highlight_colours(qty, &fg, &bg);
        int other_fg = 7, other_bg = 9;
        highlight_colours(g.column("ord_code"), &other_fg, &other_bg);
        EXPECT_EQ(other_fg + other_bg, 16);
        char line[40];
        std::snprintf(line, sizeof line, "%d %x %x", int(g.value("ord_no")), fg, bg);
        seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1 7 9", "2 fc00 ffff", "3 7 9", "4 83e0 8000", "5 7 9", "6 83e0 8000",
                                              "7 fc00 ffff", "8 7 9", "9 7 9", "10 fc00 ffff", "11 83e0 8000",
                                              "12 7 9"}));
    set_column_filter(qty, nullptr, 0x03, "0", 0, 0, 0);
    ASSERT_NE(user_filters(), nullptr);
    EXPECT_EQ(user_filters()->highlight, 0);
    EXPECT_EQ(user_filters()->next, nullptr) << "the column's highlight rules went with the new filter";
}

// The customised filters of the screen's customisation list: a negated between keeps the rows
// outside the range; an unknown operation is reported and skipped.
TEST(grid_filter, customised_filters_apply_with_the_user_filters) {
    order_grid g;
    custom_entry bad, between, in;
    char name_qty[] = "ord_qty", name_code[] = "ord_code", bad_filter[] = "around,1", between_filter[] = " ! between,1,10",
         in_filter[] = "in,CD20,EF5,XY1";
    bad.kind = CK_ACCEPT;
    bad.name = name_qty;
    bad.filter = bad_filter;
    between.kind = CK_ACCEPT;
    between.name = name_qty;
    between.filter = between_filter;
    in.kind = CK_ACCEPT;
    in.name = name_code;
    in.filter = in_filter;
    bad.next = &between;
    between.next = &in;
    custom_list list;
    list.first = &bad;
    g.frame.custom = &list;
    apply_custom_filters();
    g.frame.custom = nullptr;
    EXPECT_EQ(boxes(g), "Invalid QSF filter operation: around,1\n");
    EXPECT_EQ(user_filters(), nullptr);
    ASSERT_NE(custom_filters(), nullptr);
    EXPECT_EQ(g.rows(), (rows_t{3, 7, 10}));
    // A user filter on top; the customised ones stay in force in every mode.
    set_column_filter(g.column("ord_code"), nullptr, 0x01, "CD20", 0, 0, 0);
    EXPECT_EQ(g.rows(), (rows_t{3, 7}));
    g.frame.flags |= 0x4000;
    rows_t marked;
    EXPECT_EQ(g.rows(&marked), (rows_t{3, 7, 10}));
    EXPECT_EQ(marked, rows_t{10});
}

// A sort on two columns: the code descending, then the quantity ascending; the sort marks of the
// columns follow, and the request is emptied.
TEST(grid_sort, a_user_sort_over_two_columns_orders_the_rows) {
    order_grid g;
    EXPECT_EQ(column_sort_state(g.screen, g.accept_op("ord_no")), 1) << "the key of the table orders the rows";
    grid_sort_columns.ids[0] = int32_t(g.column("ord_code"));
    grid_sort_columns.descending[0] = 1;
    grid_sort_columns.ids[1] = int32_t(g.column("ord_qty"));
    grid_sort_columns.ids[2] = 0;
    apply_user_sort();
    EXPECT_EQ(grid_sort_columns.ids[0], 0);
    ASSERT_NE(g.query(), nullptr);
    EXPECT_TRUE(g.query()->user_sort);
    EXPECT_EQ(g.rows(), (rows_t{2, 5, 11, 10, 8, 3, 12, 7, 6, 9, 1, 4}));
    EXPECT_EQ(column_sort_state(g.screen, g.accept_op("ord_code")), -1);
    EXPECT_EQ(column_sort_state(g.screen, g.accept_op("ord_qty")), 1);
    EXPECT_EQ(column_sort_state(g.screen, g.accept_op("ord_no")), 0);
    // Filters apply to the sorted rows.
    set_column_filter(g.column("ord_code"), nullptr, 0x01, "CD20", 0, 0, 0);
    EXPECT_EQ(g.rows(), (rows_t{3, 12, 7}));
    // An empty request goes back to the SELECT's own order.
    apply_user_sort();
    EXPECT_EQ(user_sort_order(), nullptr);
    EXPECT_FALSE(g.query()->user_sort);
    EXPECT_EQ(g.rows(), (rows_t{3, 7, 12}));
}

// Six columns keep the first five; a column that cannot be sorted ends the order with the
// message, the columns before it still counting; a screen without a SELECT cannot be sorted.
TEST(grid_sort, the_sort_order_stops_at_five_columns_or_at_a_column_it_cannot_use) {
    {
        order_grid g;
        const char* fields[] = {"ord_qty", "ord_code", "ord_no", "ord_price", "ord_note", "ord_date"};
        for (int i = 0; i < 6; ++i) grid_sort_columns.ids[i] = int32_t(g.column(fields[i]));
        apply_user_sort();
        int n = 0;
        for (const sel_sort_column* c = user_sort_order(); c && c->field; ++c) ++n;
        EXPECT_EQ(n, 5);
        EXPECT_EQ(boxes(g), "");
    }
    {
        order_grid g;
        grid_sort_columns.ids[0] = int32_t(g.column("ord_qty"));
        grid_sort_columns.descending[0] = 1;
        grid_sort_columns.ids[1] = 4242;
        grid_sort_columns.ids[2] = int32_t(g.column("ord_no"));
        apply_user_sort();
        EXPECT_EQ(boxes(g), "Cannot sort, filter or aggregate this field\n");
        int n = 0;
        for (const sel_sort_column* c = user_sort_order(); c && c->field; ++c) ++n;
        EXPECT_EQ(n, 1);
        EXPECT_EQ(g.rows(), (rows_t{10, 2, 7, 6, 4, 11, 1, 12, 9, 5, 8, 3}));
    }
    {
        order_grid g("order_card");
        grid_sort_columns.ids[0] = int32_t(g.column("ord_no"));
        apply_user_sort();
        EXPECT_EQ(boxes(g), "Cannot change sort order for this screen\n");
        EXPECT_EQ(column_sort_state(g.screen, g.accept_op("ord_no")), 0);
    }
}

namespace {

// A clock on which every reading is a second later, so that a sort shows its busy window after
// a few rows.
uint64_t fast_clock() {
    static uint64_t now = 0;
    return now += 1000;
}

// The recording back end with a user who clicks the busy window's Cancel as soon as it shows.
struct cancelling_gui : gui_recorder {
    using gui_recorder::gui_recorder;
    void busy(int kind) override {
        gui_recorder::busy(kind);
        if (kind) busy_cancelled = 1;
    }
};

}  // namespace

// A sort the user cancels in its busy window goes back to the SELECT's own order.
TEST(grid_sort, a_cancelled_sort_reverts_to_the_default_order) {
    order_grid g;
    grid_sort_columns.ids[0] = int32_t(g.column("ord_qty"));
    cancelling_gui gui(g.loop);
    gui_set_backend(&gui);
    set_clock(fast_clock);
    apply_user_sort();
    set_clock(nullptr);
    gui_set_backend(&g.gui);
    busy_cancelled = 0;
    std::string shown;
    for (const std::string& b : gui.boxes) shown += b + "\n";
    EXPECT_EQ(shown, "Reverting to default sort order!\n");
    EXPECT_EQ(user_sort_order(), nullptr);
    ASSERT_NE(g.query(), nullptr);
    EXPECT_FALSE(g.query()->user_sort);
    EXPECT_EQ(sort_cancel, 0);
    EXPECT_EQ(g.rows(), all_rows);
    std::string busy;
    for (const std::string& c : gui.calls)
        if (c.rfind("busy", 0) == 0) busy += c + ";";
    EXPECT_EQ(busy, "busy 1;busy 0;");
}

namespace {

// The recording back end that also keeps the colours each grid cell of a row was given.
struct colour_gui : gui_recorder {
    using gui_recorder::gui_recorder;
    int sobj_modify(scr_object* object, int mode, uint32_t bits, double row, double col, int fg, int bg,
                    const char* text) override {
        if (object->kind == SK_GRID_COLUMN && text) {
            char line[96];
            std::snprintf(line, sizeof line, "%s %x %x", text, fg, bg);
            cells.push_back(line);
        }
        return gui_recorder::sobj_modify(object, mode, bits, row, col, fg, bg, text);
    }
    std::vector<std::string> cells;
};

}  // namespace

// The display pass colours the cells of a row with the highlight rules of their columns: an
// ACCEPT's cell and a DISPLAY's cell alike.
TEST(grid_filter, the_display_pass_colours_the_cells_a_rule_matches) {
    order_grid g;
    colour_gui gui(g.loop);
    gui_set_backend(&gui);
    g.publish({{g.column("ord_qty"), 1, 0x03, "10", 0x0000FF, 0xFFFFFF},
               {g.column("ord_date"), 1, 0x03, g.date_text(20005), 0x00FF00, 0x000000}},
              0);
    apply_filter_request();
    refresh_screen(g.screen);
    select_ctx* q = g.query();
    restart_select(q, 0, 0, 0);
    ASSERT_EQ(select_next(q, 1), 0);
    ASSERT_EQ(select_next(q, 1), 0);
    sel_load_row(q);
    g.frame.flags |= 0x0002;
    gui.cells.clear();
    display_from(g.screen, get_be24(op_table_base + g.screen + PROC_DETAIL));
    g.frame.flags &= ~0x0002u;
    gui_set_backend(&g.gui);
    // The cells of row 2: number, code, quantity 12 (red on white), shipped on day 20010 (green
    // on black), price; the note and the expression follow.
    ASSERT_GE(gui.cells.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(gui.cells.begin(), gui.cells.begin() + 5),
              (std::vector<std::string>{"   2 0 0", "ab13   0 0", "   12 fc00 ffff", g.date_text(20010) + " 83e0 8000",
                                        "    7.25 0 0"}));
}
