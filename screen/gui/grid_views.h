// Saved views of a data grid: the order and widths of its columns, its sort keys, its column
// filters and highlights and how filter results are shown, kept as values of the screen's key
// (or of a named view's key) in the current user's key store. Values, all texts:
//   "DataGrid"                "N/W " per header item in display order (N the column id, W pixels)
//   "SortCols"                "N/D " per sort key (D 0 ascending), at most five
//   "FilterOp_N"              the column's filter comparison; "FilterValues_N" its values
//   "HiliteCol_N_I"           highlight slot I (0 to 3): comparison; "HiliteVal_N_I" its values;
//   "HiliteColColor_N_I"      "T/B" its text and background colours
//   "FilterHighlight"         "false", "passed" or "failed" ("true" reads as "passed")
//   "FilterHighlightColor"    "T/B" the grid's filter-highlight colours
// A column id is the character column at which the grid column stands in its window.
// This file holds the view as plain data, so that it can be kept and read without a grid.
#pragma once

#include "screen/gui/grid_view.h"
#include "screen/saved_views.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;

// What a view holds of one grid column.
struct view_column {
    int id = 0;                 // column id
    int filter_op = 0;          // 0 none, -1 cleared by a load
    std::string filter_value;
    std::array<grid_hilite, 4> hilites{};
    int index = 0;              // display index
    int width = 0;              // pixels
    int natural_width = 0;      // its screen object's pixel width
};

// What a view holds of the grid.
struct grid_view_data {
    std::vector<view_column> columns;  // in the grid's column-list order
    // The header items in display order: the column (an index into columns, -1 for an item
    // without a column) and the item's width.
    struct header_item {
        int column;
        int width;
    };
    std::vector<header_item> header;
    // Sort keys: index into columns, descending flag.
    std::vector<std::pair<int, int>> sort;
    int mark_mode = 0;
    uint32_t mark_fg = 0x0000FF, mark_bg = 0xFFFFFF;
    std::string layout;  // the saved "DataGrid" text
    bool has_layout = false;
    int find_column(int id) const;  // index into columns, -1 when none has the id
};

enum : int { VIEW_TEXT_MAX = 1024, VIEW_NAME_MAX = 299, MAX_SORT_KEYS = 5 };

// Pairs "a/b" each ended by a character other than a digit or '/'; a last pair that no such
// character ends is not taken.
std::vector<std::pair<int, int>> view_pairs(const std::string& text);
// The "DataGrid" text of the header items.
std::string view_layout_text(const grid_view_data& view);
// Writes the layout, sort, filters, highlights and filter-highlight values into the key (with
// layout false, everything but "DataGrid"); false when the key cannot be created.
bool view_write(const std::string& key, const grid_view_data& view, bool layout);
bool view_write_layout(const std::string& key, const grid_view_data& view);
// Clears what a load replaces: filters and highlight slots in use become -1 with empty values,
// no sort keys, no saved layout, marks off.
void view_clear(grid_view_data& view);
// Applies the values of the key to the view (after view_clear); false when the key cannot be
// opened. `colours_read` tells whether the filter-highlight colours were given.
bool view_read(const std::string& key, grid_view_data& view, bool* colours_read = nullptr);
// Display indices and widths from the saved layout, or the defaults without one (index = id,
// width = the object's width).
void view_apply_layout(grid_view_data& view);
// The columns (indices into columns) in the order of their display indices; equal indices keep
// the column-list order.
std::vector<int> view_display_order(const grid_view_data& view);

// "Save Screen View": asks a view's name (at most 40 characters, no '/' or '\').
class view_name_dialog : public QDialog {
public:
    view_name_dialog(std::string* name, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }

    // OK: checks and stores the choices, or keeps the dialog open.
    void accept() override;

private:
    std::string* name_;
    QLineEdit* edit_;
};
extern const char* const INVALID_VIEW_NAME_TEXT;  // "Invalid view name"
// The message boxes of the views (caption, text, warning icon), the Yes/No questions (true for
// Yes) and the asking of a view's name (true on OK); tests put their own.
extern void (*view_box)(const char* caption, const char* text, bool warning);
extern bool (*view_question)(const char* caption, const char* text);
extern bool (*view_name_asker)(QWidget* parent, std::string& name);

// ---- the views of a terminal window ---------------------------------------------------------

class term_window;
// The window's first data grid (null when it has none).
grid_view* term_grid(scr_window* window);
// The sort, filters or highlights of the window's grid changed: asked about before another view
// is shown.
void term_view_changed(scr_window* window);
// Offers to save changed sort and filter settings.
void term_view_ask_save(term_window* t);
// Shows a view: 0 the standard view, 1 to 8 the view listed at that place of the View menu, -1
// the initial view; 1 when the grid's saved settings were applied.
int term_view_load(term_window* t, int number);
// "Save As", "Delete Current View", "Make Current View The Default", "Restore Standard View" and
// "Restore Column Size/Position".
void term_view_save(term_window* t);
void term_view_delete(term_window* t);
void term_view_set_initial(term_window* t);
void term_view_default(term_window* t);
void term_view_reset(term_window* t);
// The View menu's items for the window (id 0: a separator): the view commands, then, with
// views (the window has a data grid), the standard view and the saved views, which become the
// listed views.
struct view_menu_item {
    int id;
    std::string text;
};
std::vector<view_menu_item> term_view_menu_items(term_window* t, bool with_views);
