// Saved grid views as kept in the key store: a view written and read back is the same; the
// layout, sort, filter, highlight and filter-highlight values read as the grid expects them; and
// the "Save Screen View" dialog's name check.
#include "platform/registry/keystore.h"
#include "screen/gui/grid_views.h"
#include "screen/saved_views.h"
#include "tests/gui/view_boxes.h"
#include "tests/support/support.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that grid view data survives the trip through the key store. Tests fill a grid_view_data
// by hand, hand it to view_write, compare the stored texts and read them back with view_read,
// which keeps the layout as text until view_apply_layout turns it into places and widths. The
// columns are plain records here, with no grid on screen. Texts the name dialog would show in a
// message box land in the shared list boxes, which the fixture empties before each test.
std::vector<std::string>& boxes = view_boxes();

// The current-user root points into dir while a test runs, so the real settings are neither read
// nor changed. TearDown runs before the members are destroyed, so the root has moved off dir by
// the time dir goes.
class grid_views_test : public ::testing::Test {
protected:
    temp_dir dir;
    const std::string key = view_key_path("prog/orders", "");
    void SetUp() override {
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        boxes.clear();
        // With the recorder in the hook's place a refused name adds a text to boxes, and nobody
        // has to close a box.
        view_box = record_view_box;
    }
    void TearDown() override { ks_set_root_dir(ks_root::current_user, ""); }

    // Three columns at character columns 2, 20 and 40, 100, 80 and 60 pixels wide, shown in that
    // order.
    static grid_view_data three_columns() {
        // index starts equal to the character column. header holds pairs of position in columns
        // and width, in display order, so {2, 60} there means the third column, the one with id
        // 40.
        grid_view_data v;
        int ids[] = {2, 20, 40}, widths[] = {100, 80, 60};
        for (int i = 0; i < 3; ++i) {
            view_column c;
            c.id = ids[i];
            c.width = c.natural_width = widths[i];
            c.index = ids[i];
            v.columns.push_back(c);
            v.header.push_back({i, widths[i]});
        }
        return v;
    }
    std::string stored(const char* name) const {
        std::string value;
        return ks_get(ks_root::current_user, key, name, value) ? value : "<none>";
    }
};

}  // namespace

TEST_F(grid_views_test, a_view_saves_and_loads_back_the_same) {
    grid_view_data v = three_columns();
    v.header = {{2, 65}, {0, 110}, {1, 80}};  // dragged: column 40 first
    // index still has its starting value, so the order stored in DataGrid can come only from
    // header.
    v.columns[2].width = 65, v.columns[0].width = 110;
    // Pairs of position in columns and descending flag: {1, 1} is column 20, descending, and is
    // stored as "20/1 ".
    v.sort = {{1, 1}, {0, 0}};
    v.columns[0].filter_op = 0x24;
    v.columns[0].filter_value = "A, \"B,C\"";
    v.columns[1].hilites[0] = {3, "100", 0x0000FF, 0xFFFFFF};
    v.columns[1].hilites[1] = {0x11, "0", 0x008000, 0xC0C0C0};
    v.mark_mode = 2;
    v.mark_fg = 0x112233, v.mark_bg = 0x445566;
    ASSERT_TRUE(view_write(key, v, true));
    EXPECT_EQ(stored("DataGrid"), "40/65 2/110 20/80 ");
    EXPECT_EQ(stored("SortCols"), "20/1 2/0 ");
    // Numbers are stored in decimal: 0x24 becomes 36, and the colour pair below, foreground first,
    // becomes 32768/12632256.
    EXPECT_EQ(stored("FilterOp_2"), "36");
    EXPECT_EQ(stored("HiliteColColor_20_1"), std::to_string(0x008000) + "/" + std::to_string(0xC0C0C0));
    EXPECT_EQ(stored("FilterHighlight"), "failed");

    grid_view_data back = three_columns();
    back.columns[2].filter_op = 6;  // had a filter that the view does not have
    back.columns[2].filter_value = "x%";
    // The key holds no FilterOp_40, so reading alone would leave the old filter on column 40.
    // Clearing first turns it into -1 with an empty value, and the read leaves that as it is.
    view_clear(back);
    bool colours = false;
    ASSERT_TRUE(view_read(key, back, &colours));
    view_apply_layout(back);
    EXPECT_TRUE(colours);
    EXPECT_EQ(back.columns[2].filter_op, -1);  // published as a removal
    EXPECT_EQ(back.columns[2].filter_value, "");
    EXPECT_EQ(back.columns[0].filter_op, 0x24);
    EXPECT_EQ(back.columns[0].filter_value, "A, \"B,C\"");
    EXPECT_EQ(back.columns[1].hilites[0].op, 3);
    EXPECT_EQ(back.columns[1].hilites[1].value, "0");
    EXPECT_EQ(back.columns[1].hilites[1].bg, 0xC0C0C0u);
    EXPECT_EQ(back.columns[1].hilites[2].op, 0);
    EXPECT_EQ(back.sort, v.sort);
    EXPECT_EQ(back.mark_mode, 2);
    EXPECT_EQ(back.mark_fg, 0x112233u);
    EXPECT_EQ(back.mark_bg, 0x445566u);
    EXPECT_EQ(view_display_order(back), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(back.columns[0].width, 110);

    // Written again from what was read, the key holds the same texts.
    back.header.clear();
    for (int i : view_display_order(back)) back.header.push_back({i, back.columns[size_t(i)].width});
    std::vector<std::string> before;
    for (const std::string& n : ks_value_names(ks_root::current_user, key)) before.push_back(n + "=" + stored(n.c_str()));
    // -1 stands for a removal still to be published. Column 40 had 0 at the first write, so 0 is
    // put back before the texts are compared.
    back.columns[2].filter_op = 0;
    ASSERT_TRUE(view_write(key, back, true));
    std::vector<std::string> after;
    for (const std::string& n : ks_value_names(ks_root::current_user, key)) after.push_back(n + "=" + stored(n.c_str()));
    EXPECT_EQ(after, before);
}

TEST_F(grid_views_test, saving_removes_what_the_grid_no_longer_has) {
    grid_view_data v = three_columns();
    v.columns[0].filter_op = 1;
    v.columns[0].filter_value = "x";
    for (int s = 0; s < 3; ++s) v.columns[0].hilites[size_t(s)] = {1, "v", 0, 0xFFFFFF};
    // The last argument says whether the layout is written; with false no DataGrid value appears.
    ASSERT_TRUE(view_write(key, v, false));
    EXPECT_EQ(stored("DataGrid"), "<none>");
    EXPECT_EQ(stored("HiliteVal_2_2"), "v");
    // The second write goes to the same key, so the first one's values disappear only if
    // view_write deletes them.
    v.columns[0].filter_op = 0;
    v.columns[0].hilites[1].op = 0;  // slots after the first empty one go too
    ASSERT_TRUE(view_write(key, v, false));
    EXPECT_EQ(stored("FilterOp_2"), "<none>");
    EXPECT_EQ(stored("HiliteCol_2_0"), "1");
    EXPECT_EQ(stored("HiliteCol_2_1"), "<none>");
    EXPECT_EQ(stored("HiliteVal_2_2"), "<none>");
    EXPECT_EQ(stored("HiliteColColor_2_2"), "<none>");
    // An empty sort is stored as empty text, not left out, while mark mode 0 is stored as "false"
    // and leaves no colour value.
    EXPECT_EQ(stored("SortCols"), "");
    EXPECT_EQ(stored("FilterHighlight"), "false");
    EXPECT_EQ(stored("FilterHighlightColor"), "<none>");
}

TEST_F(grid_views_test, a_layout_naming_a_missing_column_still_counts_its_place) {
    grid_view_data v = three_columns();
    // Each entry uses up a place: 40 gets 0, 99 uses 1 and 2 gets 2. Column 20 keeps index 20 and
    // so sorts last.
    v.layout = "40/70 99/50 2/90 ";
    v.has_layout = true;
    view_apply_layout(v);
    EXPECT_EQ(v.columns[2].index, 0);
    EXPECT_EQ(v.columns[0].index, 2);  // 99 took place 1
    EXPECT_EQ(v.columns[1].index, 20);  // not named: keeps its place and width
    EXPECT_EQ(v.columns[1].width, 80);
    EXPECT_EQ(view_display_order(v), (std::vector<int>{2, 0, 1}));

    grid_view_data d = three_columns();
    d.columns[0].width = 5;
    view_apply_layout(d);  // no layout: ids and the objects' widths
    EXPECT_EQ(d.columns[0].width, 100);
    EXPECT_EQ(view_display_order(d), (std::vector<int>{0, 1, 2}));
    // An entry counts once a character follows its second number. "3/80" and "10/120" are ended by
    // a space; "11/4" runs into the end of the text and is dropped.
    EXPECT_EQ(view_pairs("3/80 10/120 11/4"), (std::vector<std::pair<int, int>>{{3, 80}, {10, 120}}));
}

TEST_F(grid_views_test, sort_keys_stop_at_five_existing_columns) {
    grid_view_data v = three_columns();
    // Adds ids 51 to 54 at positions 3 to 6, so there are more than five real columns to sort by
    // and the limit itself is what stops the reading.
    for (int id = 1; id <= 4; ++id) {
        view_column c;
        c.id = 50 + id;
        v.columns.push_back(c);
    }
    ks_set(ks_root::current_user, key, "SortCols", "2/0 77/1 20/1 40/0 51/1 52/0 53/1 54/0");
    view_read(key, v);
    ASSERT_EQ(v.sort.size(), 5u);  // 77 is no column; 54 has no ending character
    EXPECT_EQ(v.sort[0], std::make_pair(0, 0));
    EXPECT_EQ(v.sort[1], std::make_pair(1, 1));
    EXPECT_EQ(v.sort[4], std::make_pair(4, 0));  // 52: 53 is the sixth
}

TEST_F(grid_views_test, highlights_filter_highlight_and_values_that_do_not_fit) {
    grid_view_data v = three_columns();
    ks_set(ks_root::current_user, key, "HiliteVal_2_0", "lonely");  // values without a comparison
    ks_set(ks_root::current_user, key, "HiliteCol_2_4", "1");        // no slot 4
    ks_set(ks_root::current_user, key, "HiliteColColor_20_1", "255");
    // The name is found whatever its case, and "true" reads as mode 1, which is written back as
    // "passed".
    ks_set(ks_root::current_user, key, "filterhighlight", "true");
    ks_set(ks_root::current_user, key, "FilterOp_99", "1");
    view_read(key, v);
    EXPECT_EQ(v.columns[0].hilites[0].op, 0);
    // The text is kept although op stays 0; on saving, a slot with op 0 counts as empty.
    EXPECT_EQ(v.columns[0].hilites[0].value, "lonely");
    EXPECT_EQ(v.columns[1].hilites[1].fg, 255u);
    EXPECT_EQ(v.columns[1].hilites[1].bg, 0xFFFFFFu);  // no '/': the background stays
    EXPECT_EQ(v.mark_mode, 1);
    ASSERT_TRUE(view_write(key, v, false));
    EXPECT_EQ(stored("FilterHighlight"), "passed");

    // A value too long for the reader ends the reading there.
    ks_set(ks_root::current_user, key, "DataGrid", std::string(1100, '1'));
    // This value would fit, but it is reached after DataGrid, so column 40 keeps filter_op 0.
    ks_set(ks_root::current_user, key, "FilterOp_40", "1");
    grid_view_data w = three_columns();
    view_read(key, w);
    EXPECT_FALSE(w.has_layout);
    EXPECT_EQ(w.columns[2].filter_op, 0);
    EXPECT_FALSE(view_read(view_key_path("prog/none", ""), w));
}

TEST_F(grid_views_test, the_view_name_dialog_refuses_slashes_and_empty_names) {
    std::string name = "Old";
    view_name_dialog d(&name);
    EXPECT_EQ(d.edit()->text(), "Old");
    EXPECT_EQ(d.edit()->maxLength(), 40);
    // An empty name is turned down without a message, whereas each name with a slash adds one box.
    d.edit()->clear();
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.empty());
    // A view's name becomes a level of its key path, and both slashes separate levels there:
    // "prog/orders" is stored as prog\orders.
    for (const char* bad : {"a/b", "a\\b"}) {
        d.edit()->setText(bad);
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"Invalid view name", "Invalid view name"}));
    // The caller's string changes only when the dialog is accepted, so the refused names have left
    // it alone.
    EXPECT_EQ(name, "Old");
    d.edit()->setText("Wide view");
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(name, "Wide view");
}
