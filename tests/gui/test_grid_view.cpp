// The data grid on the offscreen platform: a 3-column grid filled from a real SQLite table, its
// geometry, rows, header drags and saved layout, the navigator's buttons and the vertical scroll
// bar as navigation devices, and the column menu's sort, filter, highlight and aggregates commands.
#include "platform/registry/keystore.h"
#include "screen/grid_lists.h"
#include "screen/gui/grid_navigator.h"
#include "screen/gui/grid_view.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/lists.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "screen/user_settings.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/key_ring.h"
#include "tests/support/support.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Closes the message box that the next wait opens, keeping its text.
void answer_box(std::string* text) {
    // A message box runs its own event loop and blocks the command that opens it. The timer must
    // therefore be set before that command, and it fires once the box is waiting. If no box is
    // visible the text stays unchanged, and the caller's comparison fails.
    QTimer::singleShot(0, qApp, [text] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                *text = box->text().toStdString();
                box->accept();
                return;
            }
        }
    });
}

// Gives each test a private directory with the customer table and the user settings, and puts back
// the global state that the grid code works on. Tests call open_grid, or build a grid themselves,
// then act on the widgets and read the keys that were queued.
class grid_view_test : public qt_window_test {
protected:
    fs::path dir;
    scr_object* grid = nullptr;
    std::vector<scr_object*> cols;
    bool kept_navigator = true;
    static constexpr int kRows = 11;  // the header and 10 data rows

    void SetUp() override {
        // grid_navigator is a global that tests overwrite before they create a grid, so its value
        // is kept here and restored in TearDown.
        kept_navigator = grid_navigator;
        grid_requests_reset();
        // The process id keeps test programs running at the same time apart. Tests in one process
        // share the name, which is why the directory is emptied first.
        dir = fs::temp_directory_path() / ("tvx_grid_view_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "user");
        // Settings of the current user are sent into the test directory, so that saving a grid
        // layout does not touch the real ones and no layout remains from an earlier test.
        ks_set_root_dir(ks_root::current_user, (dir / "user").string());
        // With this variable set the grid ignores saved layouts, which would break the layout
        // tests.
        unsetenv("TVXDEFDATAGRID");
        make_table();
    }
    void TearDown() override {
        grid_navigator = kept_navigator;
        grid_set_dialogs({});
        unsetenv("TVXDEFDATAGRID");
        // The base teardown runs while the directory still exists. The requests are cleared after
        // it, so nothing published during closing reaches the next test.
        qt_window_test::TearDown();
        grid_requests_reset();
        fs::remove_all(dir);
    }

    // A SQLite table of 40 customers: number, name and town.
    void make_table() {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "rows.db").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "create table customer(no integer, name text, town text)", nullptr, nullptr, nullptr);
        for (int i = 1; i <= 40; ++i) {
            // The town is the number modulo 7, so customer 3 has Town 3 and customer 7 has Town 0.
            // Names are unique, which lets a test recognise a row after scrolling.
            std::string sql = "insert into customer values(" + std::to_string(i) + ", 'Name " + std::to_string(i) +
                              "', 'Town " + std::to_string(i % 7) + "')";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    }
    // The rows of the table from `first` (1-based), as many as the grid shows.
    std::vector<std::vector<std::string>> fetch(int first) {
        std::vector<std::vector<std::string>> rows;
        sqlite3* db = nullptr;
        sqlite3_open((dir / "rows.db").c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select no, name, town from customer order by no limit ? offset ?", -1, &st, nullptr);
        // The limit is the 10 data rows, without the header, and the offset turns the 1-based
        // start into a 0-based one: fetch(1) reads customers 1 to 10, while fetch(35) would give
        // just the 6 that remain.
        sqlite3_bind_int(st, 1, kRows - 1);
        sqlite3_bind_int(st, 2, first - 1);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> r;
            // SQLite turns the integer column into text on request. The pointer is good until the
            // next step, so the text is copied into a string at once.
            for (int c = 0; c < 3; ++c) r.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            rows.push_back(r);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }

    // The window (with a settings name) and its grid of three columns at columns 1, 12 and 30.
    void open_grid(bool navigator, const char* title = "Customers") {
        // Decides between the navigator strip and the scroll bar, so it has to be set before the
        // grid is created.
        grid_navigator = navigator;
        open_window(16, 60, title);
        // The two names form the settings key under which the layout is saved. The key must exist
        // before the grid does, because the saved layout is applied while the columns are being
        // set up.
        win_title_from_path(w, "custprog", "cust");
        ASSERT_NE(w->settings_key, nullptr);
        grid = sobj_create_c(SK_GRID, w, 7, 0, kRows, 58, 2, 0, 0, 0, 0);
        sobj_set_text(grid, "", 0);
        ASSERT_NE(grid_of(grid), nullptr);
        const int at[] = {1, 12, 30};
        const int width[] = {8, 15, 20};
        const char* titles[] = {"No", "Name", "Town"};
        for (int i = 0; i < 3; ++i) {
            // The columns get the ids 100, 101 and 102, which later turn up in sort and filter
            // requests and in mouse_obj_id. The last argument is the position, and this is the
            // number that names the column in a saved layout.
            scr_object* c = sobj_create_i(SK_GRID_COLUMN, w, 100 + uint32_t(i), SO_SORTABLE, 1, width[i], 0, at[i]);
            // 7 is the id of the grid above and ties the column to it. It is set before the title,
            // so the column has its grid by the time its text arrives.
            c->owner_id = 7;
            sobj_set_text(c, titles[i], 0);
            sobj_set_help(c, titles[i], 1);
            cols.push_back(c);
        }
        // Lets posted layout and resize events run, so that geometry read by the tests is final.
        QCoreApplication::processEvents();
    }
    void fill(int first) {
        auto rows = fetch(first);
        // Data rows count from 1, hence the + 1. Fewer than ten fetched rows leave the remaining
        // rows as they were.
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c) sobj_modify_i(cols[size_t(c)], 0, 0, int(r) + 1, -1, rows[r][size_t(c)].c_str());
    }
    grid_view* view() const { return grid_of(grid); }
    // The index is the order of creation and stays the same when headers are moved.
    // grid_view::column_at counts in the order shown, so comparing the two tells where a column
    // has gone.
    grid_column* column(int i) const { return dynamic_cast<grid_column*>(static_cast<QWidget*>(cols[size_t(i)]->control)); }
    std::string key() const { return "Software\\TALVEX\\ScreenSettings\\custprog\\cust"; }
    std::string saved_layout() const {
        std::string v;
        // The text "(none)" separates a value that was not written from one written empty.
        return ks_get(ks_root::current_user, key(), "DataGrid", v) ? v : std::string("(none)");
    }
    // Waiting for input with the pointer, in the grid's window.
    void waiting() {
        // Keys and clicks are judged by these globals: which kinds of input are awaited and which
        // window is current. The queue is emptied last, so a test sees just the keys it causes.
        // Tests that change input_mode set it back to 0 at their end.
        input_mode = IM_MOUSE_POS | IM_BUTTONS;
        scr_input_window = w;
        drain_key_ring();
    }
};

TEST_F(grid_view_test, columns_stand_side_by_side_under_a_header_one_cell_high) {
    open_grid(true);
    grid_view* g = view();
    const int L = 16, C = 20;
    // A data row is 16 pixels of text plus a 1-pixel line, and the header is one cell of 20. With
    // kRows at 11 this is 17 * 10 + 20 = 190.
    EXPECT_EQ(grid->ctl_height, (L + 1) * (kRows - 1) + C);
    ASSERT_EQ(g->header()->count(), 3);
    EXPECT_EQ(g->header()->height(), C);
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        grid_column* c = g->column_at(i);
        ASSERT_EQ(c, column(i));
        EXPECT_EQ(c->header_text, std::string(i == 0 ? "No" : i == 1 ? "Name" : "Town"));
        // Each column must begin where the previous one ended, so x adds up the real widths and no
        // gap or overlap can pass.
        EXPECT_EQ(c->geometry().left(), x);
        EXPECT_EQ(c->geometry().top(), C);
        EXPECT_EQ(c->width(), cols[size_t(i)]->ctl_width);
        x += c->width();
    }
    ASSERT_NE(g->navigator(), nullptr);
    // The navigator takes the place of the vertical scroll bar, so the two are not shown together.
    EXPECT_EQ(g->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// A middle click with no other button held is Enter in field entry and mouse positioning, on the
// grid and on its columns, pressed or double-clicked; otherwise it queues nothing.
TEST_F(grid_view_test, a_middle_click_alone_is_enter_in_field_entry_and_mouse_positioning) {
    open_grid(true);
    const QEvent::Type kinds[] = {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick};
    struct {
        uint32_t mode;
        Qt::MouseButtons held;
        bool enter;
    } cases[] = {
        {IM_EDIT, Qt::MiddleButton, true},
        {IM_MOUSE_POS, Qt::MiddleButton, true},
        {IM_BUTTONS, Qt::MiddleButton, false},
        {IM_EDIT, Qt::MiddleButton | Qt::LeftButton, false},
    };
    for (QWidget* target : {view()->viewport(), static_cast<QWidget*>(column(1))})
        for (QEvent::Type kind : kinds)
            for (auto& c : cases) {
                input_mode = c.mode;
                drain_key_ring();
                QPointF at(5, 5);
                // The event carries both the button that caused it and the set of buttons held.
                // The set includes the middle button itself, so adding the left one is what makes
                // the last case a combined click. sendEvent delivers at once, so the queue can be
                // read on the next line.
                QMouseEvent e(kind, at, target->mapToGlobal(at), Qt::MiddleButton, c.held, Qt::NoModifier);
                QApplication::sendEvent(target, &e);
                EXPECT_EQ(drain_key_ring(), c.enter ? std::vector<int>{KEY_ENTER} : std::vector<int>{})
                    << target->metaObject()->className() << " " << int(kind) << " " << c.mode << " " << c.held;
            }
    input_mode = 0;
}

TEST_F(grid_view_test, a_grid_made_hidden_shows_when_its_hidden_flag_is_cleared) {
    grid_navigator = false;
    open_window(16, 60, "Hidden");
    grid = sobj_create_c(SK_GRID, w, 7, SO_DISABLED, kRows, 58, 2, 0, 0, 0, 0);
    sobj_set_text(grid, "", 0);
    ASSERT_NE(view(), nullptr);
    EXPECT_FALSE(view()->isVisible());
    // Operation 2 clears the given flag bits, and the two -1 arguments leave row and column alone.
    // SO_DISABLED is the bit that kept the grid hidden from its creation.
    sobj_modify_i(grid, 2, SO_DISABLED, -1, -1, nullptr);
    EXPECT_TRUE(view()->isVisible());
}

TEST_F(grid_view_test, a_grid_shown_again_is_laid_out_with_the_cell_it_has_now) {
    open_grid(true);
    cell_metrics m = gui->metrics();
    m.line_h = 20;
    // The widget is already laid out for 16-pixel lines. Setting its text again must recompute
    // everything from the new metrics: rows of 21 pixels and a header of 20 + 4 = 24, so 234 in
    // total.
    gui->set_metrics(m);
    sobj_set_text(grid, "", 0);
    EXPECT_EQ(grid->ctl_height, (20 + 1) * (kRows - 1) + 24);
    EXPECT_EQ(view()->header()->height(), 24);
    EXPECT_EQ(column(0)->geometry().top(), 24);
}

TEST_F(grid_view_test, rows_of_the_table_fill_the_columns_and_scroll_as_the_program_shifts_them) {
    open_grid(true);
    fill(1);
    EXPECT_EQ(column(0)->row_text(1), "1");
    EXPECT_EQ(column(1)->row_text(10), "Name 10");
    EXPECT_EQ(column(2)->row_text(3), "Town 3");
    EXPECT_EQ(cols[0]->size_pct, 10);  // the column's current row is the last row given
    // The program scrolls one row: the top row leaves, the bottom row is blank for the next.
    win_region_scroll(w, grid, 0, 99, 1);
    // The range given ends at 99, far past the ten rows, and is limited to the rows the grid has.
    EXPECT_EQ(column(1)->row_text(1), "Name 2");
    EXPECT_EQ(column(1)->row_text(9), "Name 10");
    EXPECT_EQ(column(1)->row_text(10), "");
    // And back down: a blank row is inserted at the top, the last row drops.
    win_region_scroll(w, grid, 1, 10, 0);
    EXPECT_EQ(column(1)->row_text(1), "");
    EXPECT_EQ(column(1)->row_text(10), "Name 10");
    // Both ends of the range are cleared. The two scrolls above put Name 2 to Name 10 back on
    // their own rows, so row 5 just below the range must still read 5.
    win_region_clear(w, grid, 2, 4);
    EXPECT_EQ(column(0)->row_text(2), "");
    EXPECT_EQ(column(0)->row_text(4), "");
    EXPECT_EQ(column(0)->row_text(5), "5");
    // A screenshot for a person to look at: the grid with a current row and a marked row.
    view()->set_current_row(3);
    // The mark mode comes before the mark, since marks are dropped while no mode is set. The
    // marked row below is number 5 counted from 0, so the sixth data row of the picture.
    view()->set_row_marks(1);
    win_list_mark_row(w, grid, 5, 1);
    QDir().mkpath(TVX_ARTIFACTS);
    // Grabs the window with its frame where it has one, and otherwise the terminal area alone.
    QWidget* shown = gui->term_of(w)->frame ? static_cast<QWidget*>(gui->term_of(w)->frame) : gui->term_of(w);
    EXPECT_TRUE(shown->grab().save(QString(TVX_ARTIFACTS) + "/grid_view.png"));
    // A text is cut at trailing blanks.
    sobj_modify_i(cols[1], 0, 0, 5, -1, "Padded   ");
    EXPECT_EQ(column(1)->row_text(5), "Padded");
    // A row beyond the column's rows is refused.
    EXPECT_EQ(column(1)->modify(0, 0, 11, -1, 0, 0, "x"), 0);
}

TEST_F(grid_view_test, current_row_and_row_marks) {
    open_grid(true);
    grid_view* g = view();
    g->set_current_row(4);
    EXPECT_EQ(g->current_row(), 4);
    // Row 0 means no current row. A number outside the grid, such as -3 or kRows + 1, gives 0 and
    // is not moved to the nearest row.
    g->set_current_row(-3);
    EXPECT_EQ(g->current_row(), 0);
    g->set_current_row(kRows + 1);
    EXPECT_EQ(g->current_row(), 0);
    // This call counts data rows from 1, unlike win_list_mark_row, which counts from 0.
    win_list_set_current(w, grid, 3);
    EXPECT_EQ(g->current_row(), 3);
    // Marks exist only with a filter-highlight mode.
    win_list_mark_row(w, grid, 2, 1);
    EXPECT_FALSE(g->has_marks());
    g->set_row_marks(1);
    // The mode is also kept in a global shared beyond this view, so both have to agree.
    EXPECT_EQ(grid_mark_mode_shared, 1);
    win_list_mark_row(w, grid, 2, 1);  // data rows count from 0 here
    EXPECT_TRUE(g->row_marked(3));
    EXPECT_FALSE(g->row_marked(2));
    g->shift_rows(0, 99, true);  // row 1 removed: the mark moves up
    EXPECT_TRUE(g->row_marked(2));
    EXPECT_FALSE(g->row_marked(3));
    // Row index 1 here is data row 2, the row to which the mark moved with the shift.
    win_list_mark_row(w, grid, 1, 0);
    EXPECT_FALSE(g->row_marked(2));
    win_list_mark_row(w, grid, 10, 1);  // outside the marks: ignored
    // Mode 0 discards the marks along with the mode.
    g->set_row_marks(0);
    EXPECT_FALSE(g->has_marks());
}

TEST_F(grid_view_test, dragging_a_header_writes_the_saved_layout) {
    open_grid(true);
    grid_view* g = view();
    EXPECT_EQ(saved_layout(), "(none)");  // creating the grid writes nothing
    // The widths are kept before the drag, because the expected layout text and the positions are
    // built from them.
    const int w0 = cols[0]->ctl_width, w1 = cols[1]->ctl_width, w2 = cols[2]->ctl_width;
    // Drag the first header item by the mouse onto the third.
    QWidget* hv = g->header()->viewport();
    QPoint from(w0 / 2, 10), to(w0 + w1 + w2 - 4, 10);
    QTest::mousePress(hv, Qt::LeftButton, Qt::NoModifier, from);
    // The pointer moves in steps of 10 pixels, as a header starts a drag just after some distance
    // and follows the moves in between. A single jump from press to release could count as a
    // click. The extra move after the loop reaches the exact end point.
    for (int x = from.x(); x <= to.x(); x += 10) QTest::mouseMove(hv, QPoint(x, 10));
    QTest::mouseMove(hv, to);
    QTest::mouseRelease(hv, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_EQ(g->column_at(2), column(0));
    // The layout is one position/width pair for each column in the order shown, each followed by a
    // blank. The column at position 1 now stands last.
    EXPECT_EQ(saved_layout(), "12/" + std::to_string(w1) + " 30/" + std::to_string(w2) + " 1/" + std::to_string(w0) + " ");
    // The columns follow the header's order.
    EXPECT_EQ(column(1)->geometry().left(), 0);
    EXPECT_EQ(column(0)->geometry().left(), w1 + w2);
    // A width change is saved too.
    g->header()->resizeSection(g->header()->logicalIndex(0), 77);
    EXPECT_EQ(saved_layout(), "12/77 30/" + std::to_string(w2) + " 1/" + std::to_string(w0) + " ");
    EXPECT_EQ(column(2)->geometry().left(), 77);
    // A column dropped at its own place leaves the order and still saves.
    ks_delete_value(ks_root::current_user, key(), "DataGrid");
    g->header()->moveSection(1, 1);
    // Qt does nothing and sends no signal when a section is moved to its own place, so the signal
    // is sent by hand to reach the saving code.
    emit g->header()->sectionMoved(g->header()->logicalIndex(1), 1, 1);
    EXPECT_EQ(saved_layout(), "12/77 30/" + std::to_string(w2) + " 1/" + std::to_string(w0) + " ");
}

TEST_F(grid_view_test, columns_wider_than_the_grid_scroll_sideways_and_the_bar_covers_no_row) {
    open_grid(true);
    grid_view* g = view();
    const int plain = g->height();
    EXPECT_EQ(plain, grid->ctl_height - 1);
    // One column of 600 pixels is more than the grid can show, which brings up the horizontal bar.
    g->header()->resizeSection(g->header()->logicalIndex(1), 600);
    QScrollBar* h = g->horizontalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    // The grid grows by the height of the bar instead of giving up part of its last row.
    EXPECT_EQ(g->height(), plain + h->sizeHint().height());
    h->setValue(50);
    // Header and columns are separate widgets and must move by the same 50 pixels, or the titles
    // would stand over the wrong columns.
    EXPECT_EQ(column(0)->geometry().left(), -50);
    EXPECT_EQ(g->header()->geometry().left(), -50);
    g->reset_hscroll();
    EXPECT_EQ(column(0)->geometry().left(), 0);
    // Once the columns fit again the bar goes, and the added height has to go with it.
    g->header()->resizeSection(g->header()->logicalIndex(1), 40);
    EXPECT_EQ(h->maximum(), 0);
    EXPECT_EQ(g->height(), plain);
}

TEST_F(grid_view_test, a_saved_layout_orders_and_sizes_the_columns_as_they_are_shown) {
    // The value has to be stored before the grid is opened, because it is read while the columns
    // are created. Its order differs from the order of creation, and its widths replace those
    // derived from the character widths in open_grid.
    ks_set(ks_root::current_user, key(), "DataGrid", "30/80 1/60 12/120 ");
    open_grid(false);
    grid_view* g = view();
    EXPECT_EQ(g->column_at(0), column(2));
    EXPECT_EQ(g->column_at(1), column(0));
    EXPECT_EQ(g->column_at(2), column(1));
    EXPECT_EQ(column(2)->width(), 80);
    EXPECT_EQ(column(1)->width(), 120);
    EXPECT_EQ(g->layout_text(), "30/80 1/60 12/120 ");
}

TEST_F(grid_view_test, a_layout_pair_gives_the_column_its_order_and_width) {
    // Two pairs, column 3 width 80 and column 10 width 120, each followed by a blank: the column at
    // position 10 gets the order 1 and width 120.
    ks_set(ks_root::current_user, key(), "DataGrid", "3/80 12/120 ");
    open_grid(false);
    // No column stands at position 3, so the first pair finds no owner, yet it still takes up
    // order 0. The pair for position 12 is second and gives that column order 1.
    EXPECT_EQ(column(1)->width(), 120);
    EXPECT_EQ(view()->column_at(0), column(0));  // order 0 and 1: before the column at 30
}

TEST_F(grid_view_test, with_default_layouts_asked_nothing_is_read_or_written) {
    ks_set(ks_root::current_user, key(), "DataGrid", "30/80 1/60 12/120 ");
    // The variable must be set before the grid opens. The stored layout would put column(2) first,
    // so finding column(0) there shows that it was not read.
    setenv("TVXDEFDATAGRID", "1", 1);
    open_grid(true);
    grid_view* g = view();
    EXPECT_EQ(g->column_at(0), column(0));
    g->header()->moveSection(0, 2);
    g->header()->resizeSection(0, 50);
    // After a move and a resize the stored text is unchanged, so writing is switched off as well
    // as reading.
    EXPECT_EQ(saved_layout(), "30/80 1/60 12/120 ");
}

TEST_F(grid_view_test, navigator_buttons_push_their_keys) {
    open_grid(true);
    grid_nav_strip* nav = view()->navigator();
    ASSERT_NE(nav, nullptr);
    // At 50 percent neither end is reached, so all the paging and end buttons are enabled. At 1
    // the first two in the list would push nothing.
    view()->scroll_to(50);
    waiting();
    const nav_button::which order[] = {nav_button::go_start, nav_button::prev_page, nav_button::prev_item,
                                       nav_button::next_item, nav_button::next_page, nav_button::go_end};
    // Each click pushes its key (a click waits until the queue is empty, so take them one by one).
    std::vector<int> got;
    for (auto kind : order) {
        ASSERT_NE(nav->button(kind), nullptr) << kind;
        QTest::mouseClick(nav->button(kind), Qt::LeftButton);
        for (int k : drain_key_ring()) got.push_back(k);
    }
    EXPECT_EQ(got, (std::vector<int>{-36, -2, -7, -8, -4, -37}));
    // Find starts disabled: nothing.
    ASSERT_NE(nav->button(nav_button::find), nullptr);
    QTest::mouseClick(nav->button(nav_button::find), Qt::LeftButton);
    EXPECT_TRUE(drain_key_ring().empty());
    // Find is enabled by the caller and does not depend on the scroll position.
    nav->button(nav_button::find)->set_enabled(true);
    QTest::mouseClick(nav->button(nav_button::find), Qt::LeftButton);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-16});
    input_mode = 0;
}

TEST_F(grid_view_test, navigator_buttons_become_scroll_requests_where_the_window_takes_them) {
    open_grid(true);
    // With this flag the page button gives the general scroll request -29, with the direction in
    // wheel_dir and the grid's id in mouse_obj_id. The button for the end keeps its own key, -37.
    w->flags |= GRID_WIN_SCROLL_REQUESTS;
    grid_nav_strip* nav = view()->navigator();
    view()->scroll_to(50);
    waiting();
    QTest::mouseClick(nav->button(nav_button::next_page), Qt::LeftButton);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-29});
    EXPECT_EQ(wheel_dir, 4);
    EXPECT_EQ(mouse_obj_id, 7);
    QTest::mouseClick(nav->button(nav_button::go_end), Qt::LeftButton);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-37});
    input_mode = 0;
}

TEST_F(grid_view_test, navigator_position_enables_the_page_and_end_buttons) {
    open_grid(true);
    grid_nav_strip* nav = view()->navigator();
    struct row {
        int percent;
        bool start, end;
    } table[] = {{1, false, true}, {100, true, false}, {50, true, true}};
    for (const row& r : table) {
        view()->scroll_to(r.percent);
        EXPECT_EQ(nav->button(nav_button::go_start)->enabled_flag(), r.start) << r.percent;
        EXPECT_EQ(nav->button(nav_button::prev_page)->enabled_flag(), r.start) << r.percent;
        EXPECT_EQ(nav->button(nav_button::go_end)->enabled_flag(), r.end) << r.percent;
        EXPECT_EQ(nav->button(nav_button::next_page)->enabled_flag(), r.end) << r.percent;
        EXPECT_TRUE(nav->button(nav_button::prev_item)->enabled_flag());
    }
    // A disabled button of the current window, or any click while a key waits: nothing, no beep.
    view()->scroll_to(1);
    waiting();
    int beeps = gui->beeps();
    QTest::mouseClick(nav->button(nav_button::go_start), Qt::LeftButton);
    EXPECT_TRUE(drain_key_ring().empty());
    // The next-item button is enabled, so the waiting key is the one reason why the click adds
    // nothing. The key itself must stay in the queue.
    key_append_raw('x');
    QTest::mouseClick(nav->button(nav_button::next_item), Qt::LeftButton);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{'x'});
    EXPECT_EQ(gui->beeps(), beeps);
    // Another window is current: a beep.
    scr_input_window = nullptr;
    QTest::mouseClick(nav->button(nav_button::next_item), Qt::LeftButton);
    EXPECT_TRUE(drain_key_ring().empty());
    EXPECT_EQ(gui->beeps(), beeps + 1);
    input_mode = 0;
}

TEST_F(grid_view_test, navigator_buttons_by_strip_height) {
    start_backend();
    scr_window* win = win_create_at(nullptr, 0, 10, 40, 0, 0);
    gui_win_show(win, "Strip", 1);
    scr_object* o = sobj_create_c(SK_REVIEW, win, 3, 0, 3, 30, 1, 0, 0, 0, 0);
    // Buttons are as high as the style's scroll bar is wide. Giving the strip heights as multiples
    // of this number keeps the expected results valid for any style.
    const int g = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    auto count = [](grid_nav_strip& s) {
        int n = 0;
        // A button that does not fit is not created, and button() returns null for it, so counting
        // the others over all seven kinds gives the number made.
        for (int k = 0; k < 7; ++k) n += s.button(nav_button::which(k)) != nullptr;
        return n;
    };
    {
        grid_nav_strip s(*gui, gui->term_of(win));
        s.create(o, 0, 0, 100, 3 * g);
        EXPECT_EQ(count(s), 2);
        // The strip has room for just the item buttons, one at the top and one at the bottom. They
        // start at x 101, one pixel right of the 100 given as the width.
        EXPECT_EQ(s.button(nav_button::prev_item)->geometry(), QRect(101, 0, 15, g));
        EXPECT_EQ(s.button(nav_button::next_item)->geometry(), QRect(101, 3 * g - g, 15, g));
    }
    {
        grid_nav_strip s(*gui, gui->term_of(win));
        s.create(o, 0, 0, 100, g);
        EXPECT_EQ(count(s), 2);
        // With a single button height for two buttons each gets half. The lower one starts at g -
        // g / 2, so an odd height leaves its spare pixel between them.
        EXPECT_EQ(s.button(nav_button::prev_item)->height(), g / 2);
        EXPECT_EQ(s.button(nav_button::next_item)->geometry().top(), g - g / 2);
    }
    {
        grid_nav_strip s(*gui, gui->term_of(win));
        s.create(o, 0, 0, 0, 10 * g);  // beside a review area
        // Width 0 marks a strip standing alone, without a grid in it. It keeps the item and page
        // buttons and leaves out three kinds, even though ten button heights would hold all seven.
        EXPECT_EQ(count(s), 4);
        EXPECT_EQ(s.button(nav_button::find), nullptr);
        EXPECT_EQ(s.button(nav_button::go_start), nullptr);
        EXPECT_EQ(s.button(nav_button::go_end), nullptr);
        EXPECT_EQ(s.width(), 16);  // no sunken edge
    }
    {
        grid_nav_strip s(*gui, gui->term_of(win));
        s.create(o, 0, 0, 100, 7 * g);
        EXPECT_EQ(count(s), 7);
        EXPECT_FALSE(s.button(nav_button::find)->enabled_flag());
        EXPECT_EQ(s.button(nav_button::go_start)->geometry().top(), g + 1);
        // QRect::bottom is the last row inside the rectangle, hence the - 1.
        EXPECT_EQ(s.button(nav_button::go_end)->geometry().bottom(), 7 * g - 1);
    }
}

TEST_F(grid_view_test, the_vertical_scroll_bar_is_a_navigation_device) {
    open_grid(false);
    grid_view* g = view();
    // The bar's range is a percentage from 1 to 100. Moving it by hand turns into keys for the
    // program, which answers by calling scroll_to.
    QScrollBar* v = g->verticalScrollBar();
    EXPECT_EQ(v->minimum(), 1);
    EXPECT_EQ(v->maximum(), 100);
    waiting();
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-4});  // the second waits for the queue to empty
    v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-7});
    EXPECT_EQ(v->value(), 1);  // only the program moves the bar
    g->scroll_to(50);
    int Q = v->value();
    // For 50 percent this is 49 * 99 / 100 = 48 in whole numbers, minus 5, plus 1, so Q is 44. The
    // expression is spelled out so that a changed rounding shows.
    EXPECT_EQ(Q, 1 + std::max(0, 49 * 99 / 100 - 5));
    g->navigate(grid_view::nav_thumb, Q + 3);  // within the page around it: nothing
    EXPECT_TRUE(drain_key_ring().empty());
    g->navigate(grid_view::nav_thumb, 1);  // the very top
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-36});
    g->navigate(grid_view::nav_thumb, 100);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-37});
    // A thumb released well below the page around Q, at 64 here, asks for one page down and not
    // for an exact position.
    g->navigate(grid_view::nav_thumb, Q + 20);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-4});
    // The thumb dragged to the top and let go: the key, and the bar back at the program's place.
    v->setSliderDown(true);
    v->setSliderPosition(2);
    v->setSliderDown(false);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-36});
    EXPECT_EQ(v->value(), Q);
    g->scroll_to(1);
    EXPECT_EQ(v->value(), 1);
    // The sum used for Q would give 94 at 100 percent, so the end is a case of its own that puts
    // the bar at its maximum.
    g->scroll_to(100);
    EXPECT_EQ(v->value(), 100);
    input_mode = 0;
}

TEST_F(grid_view_test, wheel_turns_push_one_key_per_started_notch_and_at_most_four) {
    open_grid(true);
    waiting();
    // A notch is 120 units and a negative turn goes down. So -360 gives three keys, -600 would
    // give five but is limited to four, and 130 has begun its second notch and gives two.
    view()->wheel(-360);
    EXPECT_EQ(drain_key_ring(), (std::vector<int>{-8, -8, -8}));
    view()->wheel(-600);
    EXPECT_EQ(drain_key_ring(), (std::vector<int>{-8, -8, -8, -8}));
    view()->wheel(130);
    EXPECT_EQ(drain_key_ring(), (std::vector<int>{-7, -7}));
    w->flags |= GRID_WIN_SCROLL_REQUESTS;
    view()->wheel(-120);
    // Where the window takes scroll requests, a turn gives the request key, and wheel_dir tells
    // the direction, 2 for down.
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-29});
    EXPECT_EQ(wheel_dir, 2);
    // During field entry: up goes to the previous field, down ends the field.
    input_mode = IM_EDIT | IM_MOUSE_POS;
    key_state = 0;
    view()->wheel(120);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-25});
    key_state = 0;
    // Turning down pushes no key. It ends the field through key_state, which is why that global is
    // cleared before each turn.
    view()->wheel(-240);
    EXPECT_TRUE(drain_key_ring().empty());
    EXPECT_EQ(key_state, 0x2u);
    key_state = 0;
    input_mode = 0;
}

TEST_F(grid_view_test, a_click_on_a_row_gives_its_cell_and_the_click_key) {
    open_grid(true);
    fill(1);
    waiting();
    // Replaces the mode set by waiting(), so the window waits for mouse positioning without
    // buttons.
    input_mode = IM_MOUSE_POS;
    // The point is in the column's own coordinates, which begin below the header. With 17 pixels
    // to a row, y 56 falls in row index 3, the fourth data row.
    QTest::mouseClick(column(1), Qt::LeftButton, Qt::NoModifier, QPoint(15, 17 * 3 + 5));
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-39});
    EXPECT_EQ(mouse_row, 3 + grid->row_c);
    // The click reports the id of the column and not that of the grid.
    EXPECT_EQ(mouse_obj_id, 101);
    // On the current row of a window that asks for it: the cell-click key.
    view()->set_current_row(4);
    w->flags |= 0x4000;
    key_state = 0;
    QTest::mouseClick(column(1), Qt::LeftButton, Qt::NoModifier, QPoint(15, 17 * 3 + 5));
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-32});
    key_state = 0;
    QTest::mouseDClick(column(0), Qt::LeftButton, Qt::NoModifier, QPoint(3, 5));
    std::vector<int> k = drain_key_ring();
    ASSERT_FALSE(k.empty());
    // A double click begins with an ordinary click, which may queue a key of its own, so just the
    // last key is compared.
    EXPECT_EQ(k.back(), -40);
    EXPECT_EQ(mouse_obj_id, 0);
    input_mode = 0;
}

TEST_F(grid_view_test, a_cell_is_edited_in_place_inside_its_column) {
    open_grid(true);
    fill(1);
    QLineEdit* seen = nullptr;
    QRect place;
    // gui_edit_cell does not return until editing ends, so the typing is scheduled beforehand and
    // runs inside its event loop.
    QTimer::singleShot(0, qApp, [&] {
        seen = column(1)->findChild<QLineEdit*>();
        ASSERT_NE(seen, nullptr);
        place = seen->geometry();
        // The editor starts with the text of the cell, although the buffer passed in is empty.
        EXPECT_EQ(seen->text().toStdString(), "Name 3");
        // Typing replaces the old text as a whole: the result is Bea and not Name 3Bea.
        QTest::keyClicks(seen, "Bea");
        QTest::keyClick(seen, Qt::Key_Return);
    });
    char buffer[32] = "";
    // On success the return value is the row edited, and the new text stands both in the buffer
    // and in the cell.
    EXPECT_EQ(gui_edit_cell(cols[1], 3, buffer, 20, 0), 3);
    EXPECT_STREQ(buffer, "Bea");
    EXPECT_EQ(column(1)->row_text(3), "Bea");
    // Row 3 begins at 17 * 2 = 34. The editor starts 2 pixels above that and is 16 + 4 high, so it
    // overlaps the neighbouring rows slightly.
    EXPECT_EQ(place, QRect(0, 17 * 2 - 2, column(1)->width() - 1, 16 + 4));
    // The editor is looked up again because the pointer kept in seen no longer refers to a living
    // widget.
    EXPECT_EQ(column(1)->findChild<QLineEdit*>(), nullptr);  // the editor is gone
    // Data rows run from 1 to 10. Rows 11 and 0 are refused with -1, and no editor opens that
    // would wait for input.
    EXPECT_EQ(gui_edit_cell(cols[1], 11, buffer, 20, 0), -1);
    EXPECT_EQ(gui_edit_cell(cols[1], 0, buffer, 20, 0), -1);
}

TEST_F(grid_view_test, tooltips_show_the_column_help_below_the_pointer_and_header_texts) {
    open_grid(true);
    QPoint at(10, 10);
    // The tooltip event is sent directly, which avoids waiting for the hover delay. The expected
    // text is the column's help, which open_grid sets to the same words as its title.
    QHelpEvent tip(QEvent::ToolTip, at, column(2)->mapToGlobal(at));
    QApplication::sendEvent(column(2), &tip);
    EXPECT_EQ(QToolTip::text().toStdString(), "Town");
    QWidget* hv = view()->header()->viewport();
    // Five pixels past the first column's width lies inside the second header item.
    QPoint h(cols[0]->ctl_width + 5, 5);
    QHelpEvent tip2(QEvent::ToolTip, h, hv->mapToGlobal(h));
    QApplication::sendEvent(hv, &tip2);
    EXPECT_EQ(QToolTip::text().toStdString(), "Name");
    // Tooltips are shared by the whole application, so this one is hidden before the next test.
    QToolTip::hideText();
}

TEST_F(grid_view_test, sort_commands_leave_the_request_and_push_the_sort_key) {
    open_grid(true);
    waiting();
    // A plain sort command starts a new list with this one column. An id of 0 ends the list, so
    // ids[1] must be 0.
    column(1)->command(GCMD_SORT_DESC);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-34});
    EXPECT_EQ(grid_sort_columns.ids[0], 101);
    EXPECT_EQ(grid_sort_columns.descending[0], 1);
    EXPECT_EQ(grid_sort_columns.ids[1], 0);
    EXPECT_EQ(column(1)->sort_mark, -1);
    // An add command keeps the columns already chosen and puts this one after them. Marks are 1
    // for ascending and -1 for descending.
    column(2)->command(GCMD_ADD_ASC);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-34});
    EXPECT_EQ(grid_sort_columns.ids[1], 102);
    EXPECT_EQ(grid_sort_columns.descending[1], 0);
    EXPECT_EQ(column(2)->sort_mark, 1);
    // The header draws its mark from a bitmap number stored under Qt::UserRole. The logical index
    // is needed, as the model does not follow the order shown.
    EXPECT_EQ(view()->header()->model()->headerData(view()->header()->logicalIndex(2), Qt::Horizontal, Qt::UserRole).toInt(), 186);
    std::string box;
    answer_box(&box);
    // Adding a column twice is refused even with another direction, and no key is pushed.
    column(2)->command(GCMD_ADD_DESC);
    EXPECT_EQ(box, "Column already in sort order");
    EXPECT_TRUE(drain_key_ring().empty());
    // Going back to the default order empties the whole list, not just the entry of the column
    // whose menu was used, and still pushes the key so that the program reads the rows again.
    column(0)->command(GCMD_SORT_DEFAULT);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-34});
    EXPECT_EQ(grid_sort_columns.ids[0], 0);
    EXPECT_TRUE(view()->sort.empty());
    EXPECT_EQ(column(2)->sort_mark, 0);
    column(0)->command(GCMD_AGGREGATES);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-43});
    EXPECT_EQ(grid_aggregates_column, 100);
    input_mode = 0;
}

TEST_F(grid_view_test, a_sixth_sort_column_is_refused) {
    grid_navigator = true;
    open_window(16, 78, "Six");
    grid = sobj_create_c(SK_GRID, w, 7, 0, kRows, 76, 2, 0, 0, 0, 0);
    sobj_set_text(grid, "", 0);
    for (int i = 0; i < 6; ++i) {
        // Six columns of 10 characters at positions 1, 12, 23 and so on. The last begins at 56,
        // which fits the grid's width of 76.
        scr_object* c = sobj_create_i(SK_GRID_COLUMN, w, 100 + uint32_t(i), SO_SORTABLE, 1, 10, 0, 1 + 11 * i);
        c->owner_id = 7;
        sobj_set_text(c, "C", 0);
        cols.push_back(c);
    }
    waiting();
    column(0)->command(GCMD_SORT_ASC);
    for (int i = 1; i < 5; ++i) column(i)->command(GCMD_ADD_ASC);
    // Each of the five commands pushes its key although earlier ones still wait, unlike the
    // navigator, which ignores clicks until the queue is empty.
    EXPECT_EQ(drain_key_ring().size(), 5u);
    std::string box;
    answer_box(&box);
    column(5)->command(GCMD_ADD_DESC);
    EXPECT_EQ(box, "Too many columns in sort");
    EXPECT_TRUE(drain_key_ring().empty());
    EXPECT_EQ(view()->sort.size(), 5u);
    EXPECT_EQ(grid_sort_columns.ids[4], 104);
    // The refused column leaves the list as it was, and the 0 that ends the list stays in the
    // sixth place.
    EXPECT_EQ(grid_sort_columns.ids[5], 0);
    input_mode = 0;
}

TEST_F(grid_view_test, the_filter_command_publishes_the_column_filter_and_pushes_the_filter_key) {
    open_grid(true);
    waiting();
    std::string title_seen;
    int changes = 0;
    // The dialogs are reached through these replaceable functions, so a test can answer at once
    // without opening a window.
    grid_dialogs d;
    d.view_changed = [&](scr_window* win) {
        EXPECT_EQ(win, w);
        ++changes;
    };
    // Stands in for the filter dialog: it fills in the choice, and returning true counts as
    // confirming it.
    d.filter = [&](QWidget*, const std::string& title, grid_filter_choice& c) {
        title_seen = title;
        c.op = 7;
        c.value = "Town 3";
        c.mark_mode = 2;
        return true;
    };
    grid_set_dialogs(d);
    column(2)->command(GCMD_FILTER);
    EXPECT_EQ(title_seen, "Town");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-35});
    // The access to entry 0 below needs exactly one published rule. Its kind 0 marks a filter,
    // while highlight rules have kind 1.
    ASSERT_EQ(grid_filter_list.used, 1);
    EXPECT_EQ(grid_filter_list.entries[0].column_id, 102);
    EXPECT_EQ(grid_filter_list.entries[0].kind, 0);
    EXPECT_EQ(grid_filter_list.entries[0].op, 7);
    uint16_t len = 0;
    const char* value = grid_rule_value(grid_filter_list.entries[0], &len);
    // All values share one text, so the length says where this one ends.
    EXPECT_EQ(std::string(value, len), "Town 3");
    EXPECT_EQ(grid_filter_list.highlight_mode, 2);
    // The mode chosen in the dialog goes to the published list and to the view as well, which then
    // starts to keep row marks.
    EXPECT_EQ(view()->row_mark_mode(), 2);
    EXPECT_TRUE(view()->has_marks());
    EXPECT_EQ(view()->header()->model()->headerData(view()->header()->logicalIndex(2), Qt::Horizontal, Qt::UserRole).toInt(), 188);
    // The same choice again changes nothing: no key.
    column(2)->command(GCMD_FILTER);
    EXPECT_TRUE(drain_key_ring().empty());
    // Cancelled: nothing either.
    d.filter = [](QWidget*, const std::string&, grid_filter_choice&) { return false; };
    grid_set_dialogs(d);
    column(2)->command(GCMD_FILTER);
    EXPECT_TRUE(drain_key_ring().empty());
    EXPECT_EQ(changes, 2);  // confirmed twice, cancelled once
    input_mode = 0;
}

TEST_F(grid_view_test, highlight_rules_are_packed_to_the_front) {
    open_grid(true);
    waiting();
    grid_dialogs d;
    d.highlight = [](QWidget*, const std::string&, std::array<grid_hilite, 4>& rules, bool& checked) {
        // Rules 0 and 2 are filled and 1 is left empty. Afterwards the second rule must stand in
        // place 1 with its value and colours, and the places after it must be cleared to operator
        // 0 and a white background.
        rules[0] = grid_hilite{1, "5", 0x0000FF, 0xFFFFFF};
        rules[2] = grid_hilite{3, "30", 0x00FF00, 0x000000};
        checked = false;
        return true;
    };
    grid_set_dialogs(d);
    column(0)->command(GCMD_HIGHLIGHT);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-35});
    const auto& h = column(0)->hilites;
    // Leaving checked false adds the bit 0x20 to the operator of each rule in use. An empty rule
    // keeps the operator 0.
    EXPECT_EQ(h[0].op, 1 | 0x20);
    EXPECT_EQ(h[1].op, 3 | 0x20);
    EXPECT_EQ(h[1].value, "30");
    EXPECT_EQ(h[1].fg, 0x00FF00u);
    EXPECT_EQ(h[2].op, 0);
    EXPECT_EQ(h[2].bg, 0xFFFFFFu);
    EXPECT_EQ(h[3].value, "");
    // The column has no filter: with force its empty filter goes first, then the two rules.
    ASSERT_EQ(grid_filter_list.used, 3);
    EXPECT_EQ(grid_filter_list.entries[0].kind, 0);
    EXPECT_EQ(grid_filter_list.entries[1].kind, 1);
    EXPECT_EQ(grid_filter_list.entries[2].fg, 0x00FF00u);
    EXPECT_STREQ(grid_filter_list.text, "5|30");  // the empty value adds no separator
    input_mode = 0;
}

TEST_F(grid_view_test, the_column_menu_offers_sorting_only_where_the_window_allows_it) {
    open_grid(true);
    waiting();
    w->flags |= 0x10000;
    bool checked = false;
    // The menu blocks inside menu() until it is closed, so its contents are examined from a timer
    // that fires in the menu's own event loop. The variable checked proves that this code really
    // ran.
    QTimer::singleShot(0, qApp, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(m, nullptr);
        QStringList texts;
        for (QAction* a : m->actions()) texts << a->text();
        EXPECT_EQ(texts, (QStringList{"&Sort", "&Filter", "&Highlight", "&Aggregates"}));
        QMenu* sort = m->actions()[0]->menu();
        ASSERT_NE(sort, nullptr);
        // No column is sorted yet, and the submenu has just two entries. Triggering the first one
        // sorts by the column whose menu is open, id 101.
        ASSERT_EQ(sort->actions().size(), 2);
        EXPECT_TRUE(sort->actions()[0]->isEnabled());
        checked = true;
        sort->actions()[0]->trigger();
    });
    column(1)->menu(QPoint(300, 200));
    EXPECT_TRUE(checked);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{-34});
    EXPECT_EQ(grid_sort_columns.ids[0], 101);
    input_mode = 0;
}

TEST(grid_rules, the_list_and_its_text_grow_as_rules_are_added) {
    grid_requests_reset();
    grid_rules_reset();
    EXPECT_EQ(grid_filter_list.allocated, 10);
    EXPECT_EQ(grid_filter_list.text_size, 100u);
    std::string long_value(150, 'v');
    // Ten short values fill the first block of entries, and the eleventh forces it to grow. Its
    // long value makes the text grow too: ten times "ab" with nine separators is 29 characters,
    // and one more separator and 150 characters make 180, which fits in 200 but not in 100.
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(grid_rules_add(i, 1, i == 10 ? long_value.c_str() : "ab", 0, 0, 0));
    EXPECT_EQ(grid_filter_list.used, 11);
    EXPECT_EQ(grid_filter_list.allocated, 20);
    EXPECT_EQ(grid_filter_list.text_size, 200u);
    // The first value takes two characters and the separator one, so the second begins at 3.
    EXPECT_EQ(grid_filter_list.entries[1].offset, 3);
    EXPECT_EQ(grid_filter_list.entries[10].length, 150);
    EXPECT_EQ(grid_filter_list.text[2], '|');
    // A reset empties the list and its text, so the next rule is again the first one.
    grid_rules_reset();
    EXPECT_EQ(grid_filter_list.used, 0);
    EXPECT_STREQ(grid_filter_list.text, "");
    grid_requests_reset();
}

}  // namespace

// Widening the window widens the grid by as much, and narrowing it again gives the old width.
static void expect_grid_follows_the_window(qt_gui* gui, scr_window* w, grid_view* g) {
    term_window* t = gui->term_of(w);
    ASSERT_NE(t->frame, nullptr);
    // With a navigator, the strip is the widget that encloses the grid and has to grow with it.
    // Without one, the grid itself is the outer widget.
    QWidget* outer = g->navigator() ? static_cast<QWidget*>(g->navigator()) : static_cast<QWidget*>(g);
    const int grid_w = g->width(), outer_w = outer->width();
    t->frame->resize(t->frame->width() + 120, t->frame->height());
    // The new frame size reaches the terminal window and the grid through events, so these are
    // processed before the widths are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(g->width(), grid_w + 120);
    EXPECT_EQ(outer->width(), outer_w + 120);
    // Shrinking by the same amount must give the exact old widths, which shows that no rounding or
    // margin adds up over repeated resizing.
    t->frame->resize(t->frame->width() - 120, t->frame->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(g->width(), grid_w);
    EXPECT_EQ(outer->width(), outer_w);
}

TEST_F(grid_view_test, widening_the_window_widens_the_grid_beside_its_navigator) {
    open_grid(true);
    expect_grid_follows_the_window(gui, w, view());
}

TEST_F(grid_view_test, widening_the_window_widens_the_grid_with_its_scroll_bar) {
    open_grid(false);
    expect_grid_follows_the_window(gui, w, view());
}
