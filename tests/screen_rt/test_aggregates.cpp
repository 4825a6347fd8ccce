// The aggregates window of a data-grid column over a SQLite table: what it shows for a date, a
// number and a long text column, over the rows the filters keep, and over no row at all.
#include <gtest/gtest.h>

#include <string>

#include "foundation/picture.h"
#include "tests/screen_rt/grid_filter_support.h"

namespace {

// What the window showed (its lines joined), and its title.
struct shown {
    std::string text, title;
};

// The texts the aggregates window showed, blanks around them cut, one a line; its title. The
// window is read from the calls the recording back end kept while it was up.
shown aggregates_of(order_grid& g, const char* field) {
    grid_aggregates_column = int32_t(g.column(field));
    g.gui.boxes.clear();
    g.gui.calls.clear();
    g.gui.script_code(0);
    grid_aggregates();
    shown s;
    bool inside = false;
    const std::string show = "win_show '", text = "sobj_show kind=2 ";
    for (const std::string& c : g.gui.calls) {
        if (c.rfind(show + "Aggregates for:", 0) == 0) {
            inside = true;
            s.title = c.substr(show.size(), c.size() - show.size() - 1);
        } else if (c.rfind("win_destroy", 0) == 0) {
            inside = false;
        } else if (inside && c.rfind(text, 0) == 0) {
            std::string t = c.substr(c.find('\'') + 1);
            t.pop_back();
            t.erase(0, t.find_first_not_of(' '));
            s.text += (s.text.empty() ? "" : "\n") + t;
        }
    }
    if (s.title.empty())
        for (const std::string& b : g.gui.boxes) s.text += b;
    return s;
}

const std::string labels = "Rows:\nMinimum:\nMaximum:\nTotal:\nAverage:\n";

}  // namespace

// A date column: the earliest and latest dates, no total and no average.
TEST(aggregates, a_date_column_shows_its_earliest_and_latest_dates) {
    order_grid g;
    shown s = aggregates_of(g, "ord_date");
    EXPECT_EQ(s.title, "Aggregates for: Shipped");
    EXPECT_EQ(s.text, labels + "12\n" + g.date_text(19990) + "\n" + g.date_text(20020));
}

// A number column: the least and greatest values, the total and the average.
TEST(aggregates, a_number_column_shows_count_extremes_total_and_average) {
    order_grid g;
    shown s = aggregates_of(g, "ord_price");
    EXPECT_EQ(s.title, "Aggregates for: Price");
    EXPECT_EQ(s.text, labels + "12\n0.99\n100.00\n274.84\n22.90");
}

// The rows the filters drop are not counted; rows a filter only marks are.
TEST(aggregates, only_the_rows_that_pass_the_filters_count) {
    order_grid g;
    set_column_filter(g.column("ord_code"), nullptr, 0x01, "AB12", 0, 0, 0);
    EXPECT_EQ(aggregates_of(g, "ord_price").text, labels + "3\n0.99\n12.50\n15.49\n5.16");
    g.frame.flags |= 0x4000 | 0x8000;
    EXPECT_EQ(aggregates_of(g, "ord_price").text, labels + "12\n0.99\n100.00\n274.84\n22.90");
}

// A text column of 120 characters is compared on its first 99 and shown without trailing blanks.
TEST(aggregates, a_long_text_column_shows_its_first_and_last_texts) {
    order_grid g;
    EXPECT_EQ(aggregates_of(g, "ord_note").text, labels + "12\neighth\ntwelfth");
}

// With no row at all the count is 0 and there is no least, greatest or average value.
TEST(aggregates, no_row_shows_a_count_of_zero_and_nothing_to_divide) {
    {
        order_grid g("order_grid", false);
        EXPECT_EQ(aggregates_of(g, "ord_price").text, labels + "0\n0.00");
        EXPECT_EQ(aggregates_of(g, "ord_date").text, labels + "0");
    }
    {
        order_grid g;
        set_column_filter(g.column("ord_qty"), nullptr, 0x03, "100", 0, 0, 0);
        EXPECT_EQ(aggregates_of(g, "ord_price").text, labels + "0\n0.00");
    }
}

// A column that is not one of the SELECT's, or no column, is refused.
TEST(aggregates, a_column_outside_the_select_is_refused) {
    order_grid g("order_review");
    EXPECT_EQ(aggregates_of(g, "ord_price").text, "Cannot sort, filter or aggregate this field");
    grid_aggregates_column = 999999;
    g.gui.boxes.clear();
    grid_aggregates();
    ASSERT_EQ(g.gui.boxes.size(), 1u);
    EXPECT_EQ(g.gui.boxes[0], "Cannot sort, filter or aggregate this field");
}
