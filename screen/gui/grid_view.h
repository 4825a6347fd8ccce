// The data grid of a screen window (screen object kind 10) on Qt Widgets: a scroll area that
// paints nothing itself, holding a movable header with one item per column and one painted
// column widget per grid column (kind 11) laid side by side under it. The program owns the
// rows: the grid shows one page, and its vertical scroll bar or navigator turns every action
// into a navigation key for the program, which answers by refilling the rows.
#pragma once

#include "screen/screen.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class qt_gui;
class grid_view;
class grid_nav_strip;

// The filter-highlight colours shared by every grid (0x00BBGGRR): a new grid copies them, the
// filter dialog edits them and a loaded view overwrites them.
extern uint32_t grid_mark_fg_shared, grid_mark_bg_shared;
// The filter-highlight mode last given to a grid (0 drop failing rows, 1 mark rows that pass,
// 2 mark rows that fail).
extern uint8_t grid_mark_mode_shared;

// Window flag: the window's program takes scroll requests (the key -29 with a scroll command in
// wheel_dir and the list's id in mouse_obj_id) instead of navigation keys.
constexpr uint32_t GRID_WIN_SCROLL_REQUESTS = 0x100;

// Menu commands of a grid column.
enum : int {
    GCMD_SORT = 32794, GCMD_NEW_SORT = 32809, GCMD_SORT_ASC = 32802, GCMD_SORT_DESC = 32803,
    GCMD_ADD_SORT = 32804, GCMD_ADD_ASC = 32814, GCMD_ADD_DESC = 32815, GCMD_SORT_DEFAULT = 32810,
    GCMD_FILTER = 32793, GCMD_HIGHLIGHT = 32800, GCMD_AGGREGATES = 32807,
};

// One highlight rule of a column: comparison (0 unused, -1 cleared by a view load; bit 0x20 of
// the first rule: the dialog's check option unchecked), values, colours (0x00BBGGRR).
struct grid_hilite {
    int op = 0;
    std::string value;
    uint32_t fg = 0, bg = 0xFFFFFF;
};

// The column window of one grid column (screen object kind 11): one text and two colours per
// data row, painted in rows of the proportional line height plus a 1-pixel rule.
class grid_column : public QWidget {
public:
    grid_column(qt_gui& gui, scr_object* object, grid_view* grid);
    ~grid_column() override;
    scr_object* object() const { return object_; }
    grid_view* grid() const { return grid_; }
    void detach_grid() { grid_ = nullptr; }  // the grid went before its columns

    // Texts and colours of rows 1 to row_count(); colours 15-bit with bit 15, 0 none.
    int row_count() const { return int(texts_.size()); }
    const std::string& row_text(int row) const;
    void set_row(int row, const char* text, int fg, int bg);
    // Shifts rows first..last (1-based) one up (dropping first) or one down (dropping last).
    void shift_rows(int first, int last, bool upward);
    void clear_rows(int first, int last);
    // Takes a text for the current row and the object's new current row (as the column update).
    int modify(int mode, uint32_t bits, double row, double col, int fg, int bg, const char* text);

    // What the header and saved views show and keep of the column.
    std::string header_text;
    int filter_op = 0;  // 0 none, -1 cleared by a view load
    std::string filter_value;
    std::array<grid_hilite, 4> hilites{};
    int default_sort = 0;  // +1, -1 or 0: shown when the grid has no sort list
    int sort_mark = 0;     // shown now: +1 ascending, -1 descending, 0 none
    int position = 0;      // display order (starts as the object's column)
    int width_px = 0;
    int flashed_row = -1;

    // The column's menu (at a global point) and its commands.
    void menu(QPoint global);
    void command(int id);
    // Shows the column's sort mark and filter state in its header item.
    void update_header();
    // Adds the column's filter (when it has one, or force) and highlight rules to the filter
    // list; whether anything was added.
    bool send_rules(bool force);
    // After the user changed the column's filter or highlights: the filter list holds the
    // column's rules alone and the program is asked to filter again.
    void rules_changed();
    // The row (1-based, 0 none) at a y of the column.
    int row_at(int y) const;
    // Entry in one cell (1-based row) through a temporary entry field inside the column: the
    // entered length (the cell takes the text) or the key code that ended the entry; -1 when
    // the row does not exist.
    int edit_cell(int row, char* buffer, int length, int options);
    // The control of the cell being edited (null when none).
    QWidget* editor() const { return editor_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;  // tooltips

private:
    qt_gui& gui_;
    scr_object* object_;
    grid_view* grid_;
    QPointer<QWidget> editor_;
    std::vector<std::string> texts_;
    std::vector<uint16_t> fgs_, bgs_;
};

// The filter and highlight dialogs of a column, installed by the shell. Each answers true on OK,
// having written what the user chose into the arguments.
struct grid_filter_choice {
    int op = 0;
    std::string value;
    int mark_mode = 0;  // the grid's filter-highlight mode
    uint32_t mark_fg = 0, mark_bg = 0;
};
struct grid_dialogs {
    std::function<bool(QWidget* parent, const std::string& title, grid_filter_choice& choice)> filter;
    std::function<bool(QWidget* parent, const std::string& title, std::array<grid_hilite, 4>& rules,
                       bool& checked)> highlight;
    // Marks the window's view as changed (sort, and confirmed filter and highlight commands).
    std::function<void(scr_window* window)> view_changed;
};
void grid_set_dialogs(const grid_dialogs& dialogs);
const grid_dialogs& grid_get_dialogs();

// The data grid.
class grid_view : public QAbstractScrollArea {
public:
    grid_view(qt_gui& gui, scr_object* object);
    ~grid_view() override;
    scr_object* object() const { return object_; }
    qt_gui& gui() const { return gui_; }

    // Creates or re-places the grid's window (force: recompute its rectangle); 1, or 0 on failure.
    int show_grid(bool force);
    // Moves the grid, or marks (bit 0x20) a data row; 1, or 0 when it has no window.
    int modify(int mode, uint32_t bits, double row, double col);
    // Makes a row current (a row below 0 or above the object's height: none) and repaints.
    void set_current_row(int row);
    int current_row() const;
    // Removes (remove) or inserts one row within first..last, with the marks and every column.
    void shift_rows(int first, int last, bool remove);
    void clear_rows(int first, int last);
    // The vertical position indicator, 1 (top) to 100 (bottom).
    void scroll_to(int percent);
    // Lays the columns and the header out again from the header's order and widths.
    void resize_columns();
    // The terminal window was resized: the grid's new width.
    void set_width(int width);
    void reset_hscroll();
    // Filter-highlight mode: 0 frees the row marks, else makes them (one per data row).
    void set_row_marks(int mode);
    int row_mark_mode() const { return mark_mode_; }
    bool has_marks() const { return !marks_.empty(); }
    bool row_marked(int row) const;  // 1-based
    uint32_t mark_fg, mark_bg;

    // Columns: the header's items carry them; the list is in the order they joined.
    QHeaderView* header() const { return header_; }
    const std::vector<grid_column*>& columns() const { return columns_; }
    grid_column* column_at(int display_index) const;  // null when out of range
    int display_index(const grid_column* column) const;  // -1 when not in the header
    void add_column(grid_column* column);
    void remove_column(grid_column* column);
    // The current sort, first key first (at most 5): column and direction (0 ascending).
    struct sort_key {
        grid_column* column;
        int descending;
    };
    std::vector<sort_key> sort;
    grid_nav_strip* navigator() const { return navigator_; }

    // The saved column order and widths ("DataGrid" value): pairs "column/width" each followed
    // by a blank; `has_layout` false when none was read.
    std::string layout;
    bool has_layout = false;
    // Writes the "DataGrid" value from the header's order and widths (not with TVXDEFDATAGRID).
    void save_layout();
    std::string layout_text() const;  // what save_layout writes
    // Repaints the navigator and the columns' header items (sort marks, filters).
    void refresh();
    // The view of the screen's key: applies the saved settings (initial: as the screen opens) and
    // answers 1 when applied; writes the whole view. Both are defined with the saved views
    // (screen/gui/grid_views.cpp), which also read and set the members above and the columns'.
    int load_settings(int initial);
    void save_settings();

    // Pixel metrics: the proportional line height L and the cell height C.
    int line_h() const;
    int cell_h() const;
    int row_pitch() const { return line_h() + 1; }
    // The registry key of the grid's screen (empty without a settings name).
    std::string settings_key() const;

    // Navigation by the scroll bar, the wheel and the navigator: the key the action gives.
    enum nav_action { nav_line_up, nav_line_down, nav_page_up, nav_page_down, nav_top, nav_bottom, nav_thumb };
    void navigate(nav_action action, int thumb = 0);
    void wheel(int delta);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void note_mouse_cell(QPoint p);
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void header_moved(int logical, int old_visual, int new_visual);
    void header_resized(int logical, int old_size, int new_size);
    void header_clicked(int logical);
    void vscroll_action(int action);
    void restore_vpos();

    qt_gui& gui_;
    scr_object* object_;
    QHeaderView* header_ = nullptr;
    QWidget* canvas_ = nullptr;  // holds the column windows, moved by the horizontal scroll
    grid_nav_strip* navigator_ = nullptr;
    std::vector<grid_column*> columns_;  // newest first
    std::vector<grid_column*> items_;    // by the header's logical index
    std::vector<int> marks_;
    int mark_mode_ = 0;
    int vpos_ = 1;  // the vertical position the program set (the bar's value between actions)
    bool created_ = false;
    bool laying_out_ = false;
};

// The grid of a data-grid object (null when it has none).
grid_view* grid_of(scr_object* object);
