// The back end's operations on data grids and grid columns.
#include "screen/gui/grid_view.h"
#include "screen/gui/qt_gui.h"
#include "screen/gui/review_area.h"

#include <cstring>

// Returns 0 when the widget exists afterwards and -1 when it could not be made. A column needs its
// grid's view to exist already, so the grid has to be shown before its columns.
int qt_gui::grid_show(scr_object* o, const char* text, int activate) {
    if (o->kind == SK_GRID) {
        grid_view* g = grid_of(o);
        // Shown again (a new font, a moved window): placed and laid out anew.
        if (g) return g->show_grid(true) ? 0 : -1;
        g = new grid_view(*this, o);
        if (!g->show_grid(false)) {
            // The object must not keep a pointer to the deleted view, since later calls look the
            // view up through it.
            delete g;
            o->control = nullptr;
            return -1;
        }
        return 0;
    }
    // A grid column.
    if (!o->window) return -1;
    // Showing the window is tried once; if it still has no term, the column is given up.
    if (!o->window->term) win_show(o->window, "", 1);
    if (!o->window->term) return -1;
    std::string t = text ? text : "";
    // Leading blanks would push right-aligned text off its edge: "  12" becomes "12", and text of
    // blanks alone becomes empty.
    if (o->flags & SO_RIGHT) t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
    if (o->height_c <= 1) {
        if (t.size() > 1023) t.resize(1023);
        while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) t.pop_back();
    }
    // A column that exists is updated in place. Row and column -1 direct the text to the row the
    // object last pointed at, and a null text changes nothing.
    if (auto* c = dynamic_cast<grid_column*>(control_of(o))) {
        if (text) c->modify(0, 0, -1, -1, 0, 0, t.c_str());
        if (activate && scr_input_window != o->window) gui_set_input_window(o->window, 0);
        return 0;
    }
    QRect r = object_rect(o);
    o->ctl_x = uint16_t(r.x()), o->ctl_y = uint16_t(r.y());
    o->ctl_width = uint16_t(r.width()), o->ctl_height = uint16_t(r.height());
    grid_view* grid = nullptr;
    // With owner_id 0 the oldest grid that has a view is taken; otherwise the id must match as
    // well.
    for (scr_object* q = o->window->oldest; q && !grid; q = q->newer)
        if (q->kind == SK_GRID && (o->owner_id == 0 || q->id == uint32_t(o->owner_id))) grid = grid_of(q);
    if (!grid) return -1;
    auto* c = new grid_column(*this, o, grid);
    o->control = static_cast<QWidget*>(c);
    c->header_text = t;
    grid->add_column(c);
    c->show();
    return 0;
}

// A column takes itself out of its grid in its destructor. Deleting null does nothing, so an
// object without a widget passes through.
void qt_gui::grid_destroy(scr_object* o) {
    if (o->kind == SK_GRID) delete grid_of(o);
    else delete dynamic_cast<grid_column*>(control_of(o));
    o->control = nullptr;
}

void qt_gui::sobj_set_pos(scr_object* o, int percent) {
    if (grid_view* g = grid_of(o)) g->scroll_to(percent);
    else if (auto* a = o->kind == SK_REVIEW ? dynamic_cast<review_area*>(control_of(o)) : nullptr) a->scroll_to(percent);
}

void qt_gui::sobj_show_row(scr_object* o, int row) {
    if (grid_view* g = grid_of(o)) g->set_current_row(row);
    else if (auto* a = o->kind == SK_REVIEW ? dynamic_cast<review_area*>(control_of(o)) : nullptr) a->show_row(row);
}

void qt_gui::list_set_rows(scr_object* o, int first, int last, int remove) {
    if (grid_view* g = grid_of(o)) g->shift_rows(first, last, remove != 0);
}

void qt_gui::list_clear_rows(scr_object* o, int first, int last) {
    if (grid_view* g = grid_of(o)) g->clear_rows(first, last);
}

void qt_gui::grid_refresh(scr_object* o) {
    if (grid_view* g = grid_of(o)) g->refresh();
}

int qt_gui::edit_cell(scr_object* o, int row, char* buffer, int length, int options) {
    auto* c = dynamic_cast<grid_column*>(control_of(o));
    return c ? c->edit_cell(row, buffer, length, options) : -1;
}

void qt_gui::sobj_set_sort_mark(scr_object* o, int value) {
    if (o->kind != SK_GRID_COLUMN) return;
    if (auto* c = dynamic_cast<grid_column*>(control_of(o))) {
        // Just the sign counts: 7 is stored as 1 and -3 as -1.
        c->default_sort = value > 0 ? 1 : value < 0 ? -1 : 0;
        c->update_header();
    }
}
