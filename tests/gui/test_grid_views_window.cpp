// Saved views on a shown data grid of three columns: the view loads back as it was saved, with
// the sort and filters published for the program; named views of the View menu: saving,
// the limit of eight, overwriting, the initial view, deleting and restoring the layout.
#include "platform/registry/keystore.h"
#include "screen/grid_lists.h"
#include "screen/gui/filter_dialog.h"
#include "screen/gui/grid_views.h"
#include "screen/keyq.h"
#include "screen/saved_views.h"
#include "tests/gui/view_boxes.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives a shown grid window and checks what its saved views leave in the key store, in the
// columns and in the published request lists. Tests change the grid or the window, call a save, a
// load or a View menu command, and compare the stored texts, the sort and filter lists and the
// queued keys. Questions, message boxes and the name prompt go through hooks that record the text
// or answer from answer_yes and next_name. The hooks, lists and key queue are globals, so SetUp
// installs the hooks and empties the lists and the queue before each test.
std::vector<std::string>& boxes = view_boxes();
std::vector<std::string> questions;
bool answer_yes = true;
std::string next_name;
// The answer is given at once, so answer_yes has to be set before the call that asks.
bool record_question(const char*, const char* text) {
    questions.push_back(text);
    return answer_yes;
}
// Returning true tells the caller that a name was entered; next_name must hold it before the save
// starts.
bool give_name(QWidget*, std::string& name) {
    name = next_name;
    return true;
}

// Column i has object id 901 + i and stands at character column places[i]. Stored texts name
// columns by place (2, 20, 40), while the published sort and filter lists name them by object id
// (901 to 903), so the same column appears under two numbers in one test.
class grid_window_test : public qt_window_test {
protected:
    temp_dir dir;
    scr_object* grid = nullptr;
    scr_object* cols[3] = {};
    const int places[3] = {2, 20, 40};

    void SetUp() override {
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        boxes.clear(), questions.clear();
        answer_yes = true;
        view_box = record_view_box;
        view_question = record_question;
        view_name_asker = give_name;
        open_window(12, 70, "Orders");
        // This name decides where the views are stored: "prog/orders" gives the last two levels of
        // key below.
        w->settings_key = strdup("prog/orders");
        grid = sobj_create_i(SK_GRID, w, 900, 0, 8, 60, 1, 2);
        ASSERT_EQ(gui_sobj_show(grid, nullptr, 0, 0), 0);
        const char* titles[3] = {"Order", "Customer", "Amount"};
        for (int i = 0; i < 3; ++i) {
            cols[i] = sobj_create_i(SK_GRID_COLUMN, w, 901 + i, 0, 8, 16, 1, places[i]);
            // Ties the column to grid 900. It is set before the column is shown, and the check
            // after the loop expects the grid to have taken in all three.
            cols[i]->owner_id = 900;
            ASSERT_EQ(gui_sobj_show(cols[i], titles[i], 0, 0), 0);
        }
        ASSERT_NE(g(), nullptr);
        ASSERT_EQ(g()->columns().size(), 3u);
        // Equal positions mean an empty ring. Keys queued while the objects were being shown are
        // dropped, so a test can compare the whole queue with what its own steps pushed.
        key_ring_read = key_ring_write = 0;
        grid_requests_reset();
    }
    void TearDown() override {
        grid_requests_reset();
        key_ring_read = key_ring_write = 0;
        // The store root is changed back after the base class has finished with the window, so a
        // setting stored during that step still goes into dir.
        qt_window_test::TearDown();
        ks_set_root_dir(ks_root::current_user, "");
    }
    grid_view* g() const { return grid_of(grid); }
    grid_column* col(int i) const { return dynamic_cast<grid_column*>(gui->control_of(cols[i])); }
    term_window* term() const { return gui->term_of(w); }
    // Walks from the read to the write position without moving either, wrapping at KEY_RING_SLOTS,
    // so looking at the queue does not consume it.
    std::vector<int> queued() const {
        std::vector<int> keys;
        for (int i = key_ring_read; i != key_ring_write; i = (i + 1) % KEY_RING_SLOTS) keys.push_back(key_ring[i]);
        return keys;
    }
    // The column ids in display order.
    std::vector<int> order() const {
        std::vector<int> ids;
        for (int v = 0; v < g()->header()->count(); ++v) ids.push_back(g()->column_at(v)->object()->col_c);
        return ids;
    }
    std::string stored(const std::string& key, const char* name) const {
        std::string value;
        return ks_get(ks_root::current_user, key, name, value) ? value : "<none>";
    }
    const std::string key = "Software\\TALVEX\\ScreenSettings\\prog\\orders";
};

}  // namespace

TEST_F(grid_window_test, a_view_saves_and_loads_back_the_same) {
    QHeaderView* h = g()->header();
    h->moveSection(2, 0);  // Amount dragged to the front
    // Moving position 2 to 0 puts column 2 at position 1. resizeSection wants the section number
    // and not the position, hence logicalIndex; column 2 is the one that becomes 120 wide.
    h->resizeSection(h->logicalIndex(1), 120);
    EXPECT_EQ(order(), (std::vector<int>{40, 2, 20}));
    col(1)->filter_op = 0x24;
    col(1)->filter_value = "A,\"B,C\"";
    col(2)->hilites[0] = {3, "100", 0x0000FF, 0xFFFFFF};
    g()->sort = {{col(2), 1}, {col(0), 0}};
    g()->set_row_marks(1);
    g()->save_settings();
    EXPECT_EQ(stored(key, "DataGrid"), "40/" + std::to_string(col(2)->width_px) + " 2/120 20/" +
                                           std::to_string(col(1)->width_px) + " ");
    EXPECT_EQ(stored(key, "SortCols"), "40/1 2/0 ");
    EXPECT_EQ(stored(key, "FilterHighlight"), "passed");

    // Everything changed (the order without saving it), then the view loaded again.
    {
        QSignalBlocker quiet(h);
        // The grid saves its layout as soon as a section is moved. Without the blocker this move
        // would overwrite the stored order, and the load below would have nothing to bring back.
        // Taking the first section to position 2 gives 2, 20, 40 again.
        h->moveSection(h->visualIndex(h->logicalIndex(0)), 2);
    }
    col(1)->filter_op = 0;
    col(1)->filter_value.clear();
    // The saved view has no filter for this column, so loading has to take this one away and also
    // tell the program so.
    col(0)->filter_op = 1;
    col(0)->filter_value = "7";
    col(2)->hilites[0] = {};
    g()->sort.clear();
    g()->set_row_marks(0);
    // With 0 this is a load on request: besides setting up the grid it publishes the sort and
    // filters and queues keys. The initial load, with 1, queues none.
    EXPECT_EQ(g()->load_settings(0), 1);
    EXPECT_EQ(order(), (std::vector<int>{40, 2, 20}));
    EXPECT_EQ(col(0)->width_px, 120);
    EXPECT_EQ(col(1)->filter_op, 0x24);
    EXPECT_EQ(col(1)->filter_value, "A,\"B,C\"");
    EXPECT_EQ(col(0)->filter_op, 0);  // its filter was published as a removal
    EXPECT_EQ(col(2)->hilites[0].op, 3);
    EXPECT_EQ(col(2)->hilites[0].value, "100");
    ASSERT_EQ(g()->sort.size(), 2u);
    EXPECT_EQ(g()->sort[0].column, col(2));
    EXPECT_EQ(g()->sort[0].descending, 1);
    EXPECT_EQ(g()->row_mark_mode(), 1);
    // The list uses object ids: 903 is column 40, descending, and 901 is column 2. The entry after
    // the last sort column is 0.
    EXPECT_EQ(grid_sort_columns.ids[0], 903);
    EXPECT_EQ(grid_sort_columns.descending[0], 1);
    EXPECT_EQ(grid_sort_columns.ids[1], 901);
    EXPECT_EQ(grid_sort_columns.ids[2], 0);
    bool removal = false, filter = false;
    // The text is taken with its length n and not up to a terminator. Each flag keeps the result
    // of the last matching entry, so an earlier rule for the same column does not count. A removal
    // is a rule with op 0 and an empty value.
    for (int i = 0; i < grid_filter_list.used; ++i) {
        const grid_rule& r = grid_filter_list.entries[i];
        uint16_t n = 0;
        const char* text = grid_rule_value(r, &n);
        std::string value(text, n);
        if (r.column_id == 901 && r.kind == 0) removal = r.op == 0 && value.empty();
        if (r.column_id == 902 && r.kind == 0) filter = r.op == 0x24 && value == "A,\"B,C\"";
    }
    EXPECT_TRUE(removal);
    EXPECT_TRUE(filter);
    EXPECT_EQ(queued(), (std::vector<int>{-35, -34}));

    // Saved again, the key holds the same.
    std::vector<std::string> before;
    for (const std::string& n : ks_value_names(ks_root::current_user, key)) before.push_back(n + "=" + stored(key, n.c_str()));
    g()->save_settings();
    std::vector<std::string> after;
    for (const std::string& n : ks_value_names(ks_root::current_user, key)) after.push_back(n + "=" + stored(key, n.c_str()));
    EXPECT_EQ(after, before);
}

TEST_F(grid_window_test, the_initial_load_pushes_no_keys_and_without_a_key_gives_the_default_layout) {
    {
        QSignalBlocker quiet(g()->header());  // moved without saving the layout
        g()->header()->moveSection(0, 2);
    }
    EXPECT_EQ(order(), (std::vector<int>{20, 40, 2}));
    // The load returns 1 although nothing is stored: the columns go back to the order of their
    // places and to the widths of their screen objects.
    EXPECT_EQ(g()->load_settings(1), 1);
    EXPECT_EQ(order(), (std::vector<int>{2, 20, 40}));
    EXPECT_EQ(col(0)->width_px, cols[0]->ctl_width);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(grid_sort_columns.ids[0], 0);
}

TEST_F(grid_window_test, named_views_save_load_and_delete_through_the_view_commands) {
    next_name = "Big";
    g()->sort = {{col(1), 0}};
    term_view_save(term());
    EXPECT_EQ(term()->view_name, "Big");
    EXPECT_EQ(term()->windowTitle(), "[Big] - Orders");
    std::string big = key + "\\Big";
    EXPECT_EQ(stored(big, "SortCols"), "20/0 ");
    // A named view gets a window size even though the window was not resized here.
    EXPECT_NE(stored(big, "WindowSize"), "<none>");
    EXPECT_NE(stored(big, "DataGrid"), "<none>");

    // Seven more, then a ninth is refused and keeps the name.
    for (int i = 2; i <= 8; ++i) {
        next_name = "v" + std::to_string(i);
        term_view_save(term());
    }
    // "Big" and v2 to v8 make eight; the standard view is not counted.
    EXPECT_EQ(saved_view_names(key).size(), 8u);
    next_name = "v9";
    term_view_save(term());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Cannot save new view.\nToo many views defined."}));
    EXPECT_EQ(term()->view_name, "v8");
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, key + "\\v9"));
    // Saving over one of them asks first; No keeps everything.
    next_name = "Big";
    answer_yes = false;
    term_view_save(term());
    EXPECT_EQ(questions, (std::vector<std::string>{"View name already exists.\nOverwrite?"}));
    EXPECT_EQ(term()->view_name, "v8");

    // The menu lists them, the initial one marked; choosing one shows it.
    answer_yes = true;
    // Number 0 is the standard view; from 1 on, the number picks an entry of listed_views, so 1 is
    // listed_views[0].
    term_view_load(term(), 0);
    EXPECT_EQ(term()->view_name, "");
    EXPECT_EQ(term()->windowTitle(), "Orders");
    EXPECT_TRUE(g()->sort.empty());  // the standard view has no sort
    set_initial_view(key, "v3");
    std::vector<view_menu_item> items = term_view_menu_items(term(), true);
    // Six entries come before the views, so "Big" is item 6, v2 is item 7 and v3 is item 8.
    ASSERT_EQ(items.size(), 4u + 2u + 8u);
    EXPECT_EQ(items[6].id, 32817);
    EXPECT_EQ(items[6].text, "Big");
    EXPECT_EQ(items[8].text, "v3 (Default)");
    EXPECT_EQ(term_view_load(term(), 1), 1);
    EXPECT_EQ(term()->view_name, "Big");
    ASSERT_EQ(g()->sort.size(), 1u);
    EXPECT_EQ(g()->sort[0].column, col(1));
    EXPECT_EQ(term_view_load(term(), 1), 0);  // already shown

    // The initial view is shown first; deleting it falls back to the standard view.
    term()->view_name.clear();
    EXPECT_EQ(gui_win_initial_view(w), 1);
    EXPECT_EQ(term()->view_name, "v3");
    questions.clear();
    term_view_delete(term());
    EXPECT_EQ(questions, (std::vector<std::string>{"Confirm?"}));
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, key + "\\v3"));
    // Deleting the view also takes back its mark as the initial one; otherwise the mark would name
    // a key that is gone.
    EXPECT_EQ(initial_view(key), "");
    EXPECT_EQ(term()->view_name, "");
}

TEST_F(grid_window_test, changed_settings_are_offered_for_saving_before_another_view) {
    next_name = "Mine";
    term_view_save(term());
    g()->sort = {{col(0), 1}};
    // Assigning sort directly tells the window nothing. This call marks the view as changed, and
    // the next load asks because of that mark.
    term_view_changed(w);
    term_view_load(term(), 0);
    // One question and no more: saving back under the name of the view being shown does not ask
    // about overwriting.
    EXPECT_EQ(questions, (std::vector<std::string>{"Sort/Filter settings have changed.\nSave settings for view?"}));
    EXPECT_EQ(stored(key + "\\Mine", "SortCols"), "2/1 ");
    // Unchanged: nothing is asked.
    questions.clear();
    // No menu is built in this test, so the entry that number 1 refers to is filled in by hand.
    listed_views[0] = "Mine";
    term_view_load(term(), 1);
    term_view_load(term(), 0);
    EXPECT_TRUE(questions.empty());
}

TEST_F(grid_window_test, restoring_column_size_and_position_forgets_the_layout) {
    QHeaderView* h = g()->header();
    h->moveSection(0, 2);  // saved at once by the grid
    EXPECT_NE(stored(key, "DataGrid"), "<none>");
    // The stored layout is deleted as well as undone on screen, so a later load does not bring the
    // dragged order back.
    term_view_reset(term());
    EXPECT_EQ(stored(key, "DataGrid"), "<none>");
    EXPECT_EQ(order(), (std::vector<int>{2, 20, 40}));
}

TEST_F(grid_window_test, the_size_the_user_gives_the_window_is_kept_for_its_view) {
    term_window* t = term();
    ASSERT_NE(t->frame, nullptr);
    ASSERT_TRUE(t->isVisible());
    // WindowSize holds the whole frame size, while extra_w and extra_h hold what exceeds the
    // natural size, here 100 and 40. Back at the natural size the value is deleted under the
    // standard view's key.
    t->frame->resize(t->natural_w + 100, t->natural_h + 40);
    EXPECT_EQ(stored(key, "WindowSize"),
              std::to_string(t->natural_w + 100) + "/" + std::to_string(t->natural_h + 40));
    EXPECT_EQ(t->extra_w, 100);
    EXPECT_EQ(t->extra_h, 40);
    t->frame->resize(t->natural_w, t->natural_h);
    EXPECT_EQ(stored(key, "WindowSize"), "<none>");
    EXPECT_EQ(t->extra_w, 0);

    // A named view keeps its own size, which showing it again restores.
    next_name = "Wide";
    // The standard view is still shown, so this size is stored under its key first; the save then
    // gives "Wide" the same one. Resizing to natural after the switch back drops the standard
    // view's copy, so the 60 extra pixels checked below come from "Wide".
    t->frame->resize(t->natural_w + 60, t->natural_h);
    term_view_save(t);
    EXPECT_EQ(stored(key + "\\Wide", "WindowSize"), std::to_string(t->natural_w + 60) + "/" + std::to_string(t->natural_h));
    term_view_load(t, 0);
    t->frame->resize(t->natural_w, t->natural_h);
    listed_views[0] = "Wide";
    term_view_load(t, 1);
    EXPECT_EQ(t->frame->width(), t->natural_w + 60);
    // A kept size below the natural one shows the natural size.
    term_view_load(t, 0);
    // Makes the frame larger than natural first, so the last check fails if loading "10/10" simply
    // leaves the size alone.
    t->frame->resize(t->natural_w + 30, t->natural_h + 30);
    ks_set(ks_root::current_user, key + "\\Wide", "WindowSize", "10/10");
    term_view_load(t, 1);
    EXPECT_EQ(t->frame->size(), QSize(t->natural_w, t->natural_h));
}

TEST_F(grid_window_test, the_filter_dialog_leaves_the_filter_request_and_the_view_is_changed) {
    grid_set_dialogs({run_filter_dialog, run_highlight_dialog, term_view_changed});
    // command() does not return while the filter dialog is open. The timer is set beforehand and
    // fires inside the dialog's own event loop, where the dialog is the active modal widget and
    // can be filled in and accepted.
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<filter_dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Column Filter - Customer");
        d->comparison()->setCurrentIndex(7);  // IN
        d->values_edit()->setText("A, 'B,C'");
        // The comparison and the case box together make up the stored op: IN without matching case
        // is 0x24.
        d->match_case()->setChecked(false);
        d->accept();
    });
    col(1)->command(GCMD_FILTER);
    EXPECT_TRUE(term()->view_changed);
    // The filter has already set the mark; it is cleared so that the next check shows what the
    // sort does by itself.
    term()->view_changed = false;
    col(0)->command(GCMD_SORT_DESC);  // a sort changes the view too
    EXPECT_TRUE(term()->view_changed);
    // The dialogs are installed for the grid code as a whole, not for this window, so they are
    // taken out again before the test ends.
    grid_set_dialogs({});
    EXPECT_EQ(col(1)->filter_op, 0x24);
    EXPECT_EQ(col(1)->filter_value, "A, 'B,C'");
    // The sort command adds nothing here, since sort columns have a list of their own.
    ASSERT_EQ(grid_filter_list.used, 1);
    EXPECT_EQ(grid_filter_list.entries[0].column_id, 902);
    EXPECT_EQ(grid_filter_list.entries[0].op, 0x24);
    uint16_t n = 0;
    const char* text = grid_rule_value(grid_filter_list.entries[0], &n);
    EXPECT_EQ(std::string(text, n), "A, 'B,C'");
    EXPECT_EQ(queued(), (std::vector<int>{-35, -34}));
}

TEST_F(grid_window_test, default_layouts_skip_the_screen_key_but_not_a_named_view) {
    ks_set(ks_root::current_user, key, "DataGrid", "40/50 2/60 20/70 ");
    // A filter is stored next to the layout to show that the whole screen key is passed over, not
    // just DataGrid: after the load filter_op is 0.
    ks_set(ks_root::current_user, key, "FilterOp_2", "1");
    ks_set(ks_root::current_user, key, "FilterValues_2", "x");
    scoped_env default_layouts("TVXDEFDATAGRID", "1");
    EXPECT_EQ(g()->load_settings(1), 1);
    EXPECT_EQ(order(), (std::vector<int>{2, 20, 40}));
    EXPECT_EQ(col(0)->filter_op, 0);
    // A named view is still read and written, all but its layout.
    term()->view_name = "Mine";
    g()->sort = {{col(2), 0}};
    col(0)->filter_op = 1;
    col(0)->filter_value = "y";
    g()->save_settings();
    EXPECT_EQ(stored(key + "\\Mine", "SortCols"), "40/0 ");
    EXPECT_EQ(stored(key + "\\Mine", "FilterValues_2"), "y");
    EXPECT_EQ(stored(key + "\\Mine", "DataGrid"), "<none>");
    // Filter and sort are emptied in memory, so the values found after the load can come only from
    // the key of "Mine".
    col(0)->filter_op = 0;
    g()->sort.clear();
    EXPECT_EQ(g()->load_settings(0), 1);
    EXPECT_EQ(col(0)->filter_op, 1);
    EXPECT_EQ(g()->sort.size(), 1u);
}

TEST_F(grid_window_test, hiding_a_window_with_unsaved_view_changes_offers_to_save_them) {
    g()->sort = {{col(0), 1}};
    term_view_changed(w);
    answer_yes = false;
    ASSERT_TRUE(term()->frame->isVisible());
    // In these calls 0 hides the window and 2 shows it. The question is asked on the change from
    // shown to hidden.
    win_set_flags(w, 0, SW_HIDDEN);
    EXPECT_FALSE(term()->frame->isVisible());
    EXPECT_EQ(questions, (std::vector<std::string>{"Sort/Filter settings have changed.\nSave settings for view?"}));
    // Answering No drops the mark as well, so the same change is not asked about the next time the
    // window is hidden.
    EXPECT_FALSE(term()->view_changed);
    EXPECT_EQ(stored(key, "SortCols"), "<none>");
    // Shown again and hidden with nothing changed since: nothing is asked.
    questions.clear();
    win_set_flags(w, 2, SW_HIDDEN);
    EXPECT_TRUE(term()->frame->isVisible());
    win_set_flags(w, 0, SW_HIDDEN);
    EXPECT_TRUE(questions.empty());
    // Hiding a hidden window asks nothing either.
    term_view_changed(w);
    win_set_flags(w, 0, SW_HIDDEN);
    EXPECT_TRUE(questions.empty());
    // Yes saves the view under the name given; the window keeps showing the standard view.
    win_set_flags(w, 2, SW_HIDDEN);
    term_view_changed(w);
    answer_yes = true;
    next_name = "Kept";
    win_set_flags(w, 0, SW_HIDDEN);
    // "Kept" is a new name, so the offer to save is the only question; an existing one could bring
    // the overwrite question too.
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(stored(key + "\\Kept", "SortCols"), "2/1 ");
    EXPECT_EQ(term()->view_name, "");
}

// Laid out again (as after a change of fonts), a window keeps the size kept for the view it
// shows, with or without the default layouts asked for.
TEST_F(grid_window_test, a_window_laid_out_again_keeps_the_size_of_the_view_it_shows) {
    term_window* t = term();
    next_name = "Wide";
    t->frame->resize(t->natural_w + 60, t->natural_h);
    term_view_save(t);
    ASSERT_EQ(t->view_name, "Wide");
    // The resize above was stored for the standard view before "Wide" was saved. With that value
    // gone, the width after the new layout can come only from the named view.
    ks_delete_value(ks_root::current_user, key, "WindowSize");  // the standard view keeps none
    gui_win_show(w, nullptr, 1);
    EXPECT_EQ(t->frame->width(), t->natural_w + 60);
    // Asking for default layouts passes over the screen's own key, but the window size of a named
    // view is still read.
    setenv("TVXDEFDATAGRID", "1", 1);
    gui_win_show(w, nullptr, 1);
    unsetenv("TVXDEFDATAGRID");
    EXPECT_EQ(t->frame->width(), t->natural_w + 60);
}
