/*
 * Builds the grid from a header, its column widgets and either a navigator strip or a scroll bar,
 * and turns scroll, wheel and mouse actions into pushed keys. show_grid has to run before columns
 * are added, since it makes the header and reads the saved layout. From then on the header's
 * visual order and section sizes decide the layout: resize_columns places the columns from them
 * and layout_text writes them out. items_ follows the header's logical indexes, so it and the
 * header's model must change together. laying_out_ marks changes made by the code itself, so that
 * the header's signals neither re-enter the layout nor save it.
 */
#include "screen/gui/grid_view.h"

#include "platform/registry/keystore.h"
#include "foundation/process.h"
#include "screen/gui.h"
#include "screen/gui/button_look.h"
#include "screen/gui/grid_navigator.h"
#include "screen/gui/lookup_button.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/saved_views.h"
#include "screen/user_settings.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

// With red in the low byte, the starting pair is red text on white.
uint32_t grid_mark_fg_shared = 0x0000FF, grid_mark_bg_shared = 0xFFFFFF;
uint8_t grid_mark_mode_shared = 0;

// The object's kind alone is not enough: the result is also null before show_grid has set the
// control, or when the control is some other widget.
grid_view* grid_of(scr_object* object) {
    if (!object || object->kind != SK_GRID || !object->control) return nullptr;
    return dynamic_cast<grid_view*>(static_cast<QWidget*>(object->control));
}

// The key state's mark that ends the field being entered (as the entry controls' wheel does).
constexpr uint32_t KS_FIELD_ENDED = 0x2;

// Equal read and write places mean an empty key ring.
static bool keys_waiting() { return key_ring_read != key_ring_write; }

// The widget has no parent and no header yet; show_grid gives it both. The highlight colours are
// copied here, so a later change of the shared pair does not reach this grid by itself.
grid_view::grid_view(qt_gui& gui, scr_object* object)
    : mark_fg(grid_mark_fg_shared), mark_bg(grid_mark_bg_shared), gui_(gui), object_(object) {
    setProperty("tvx_object", QVariant::fromValue<void*>(object));
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    viewport()->setPalette(pal);
    // Without tracking, mouse moves arrive only while a button is held, and viewportEvent could
    // not cancel the hover on a plain move.
    viewport()->setMouseTracking(true);
}

grid_view::~grid_view() {
    // When the strip is dying it is already deleting its children, this grid among them, so it
    // must not be deleted again from here.
    if (navigator_ && !navigator_->dying()) {
        // The grid is the navigator's child: take it out first so that deleting the strip does
        // not delete the grid a second time.
        setParent(nullptr);
        delete navigator_;
        navigator_ = nullptr;
    }
    // The columns outlive the grid: they leave its viewport, hidden, until their objects go.
    for (grid_column* c : columns_) {
        // Clears the column's pointer to the grid, so a column that lives on does not hold the
        // address of a deleted one. Taking away the parent then keeps Qt from deleting the column
        // together with the viewport.
        c->detach_grid();
        c->hide();
        c->setParent(nullptr);
    }
}

int grid_view::line_h() const { return gui_.metrics().line_h; }
int grid_view::cell_h() const { return gui_.metrics().cell_h(); }

// Slashes in the names become key separators: a settings name "ORD/LIST" with view "V1" gives a
// key ending in ORD\LIST\V1. The view part is left off when the window has no view name, and
// without a settings name the result is empty, which callers must rule out before they use it as a
// key.
std::string grid_view::settings_key() const {
    scr_window* w = object_->window;
    if (!w || !w->settings_key || !*w->settings_key) return {};
    std::string key = std::string("Software\\TALVEX\\ScreenSettings\\") + w->settings_key;
    const char* view = gui_win_view_name(w);
    if (view && *view) key += std::string("\\") + view;
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

// The current row is kept in the object's size_pct, not in the grid; 0 means none.
int grid_view::current_row() const { return object_->size_pct; }

// Marks are stored from index 0 for row 1. A row out of range counts as unmarked, and so does
// every row while marks_ is empty (mode 0).
bool grid_view::row_marked(int row) const {
    return row >= 1 && row <= int(marks_.size()) && marks_[size_t(row - 1)] != 0;
}

// ---- creation and placing --------------------------------------------------------------------

int grid_view::show_grid(bool force) {
    scr_object* o = object_;
    scr_window* w = o->window;
    if (!w) return 0;
    // The grid needs a terminal window as its parent and for its metrics, so a window that has
    // none is shown first; if there is still none, creation fails with 0.
    if (!w->term) gui_win_show(w, "", 1);
    term_window* t = gui_.term_of(w);
    if (!t) return 0;
    if (!(w->flags & SW_HIDDEN) && !t->isVisible()) gui_win_show(w, nullptr, 0);
    // A grid shows its hidden window again.
    if (w->flags & SW_HIDDEN) gui_.show_hidden(w, false);
    // This test comes after the window has been made visible, so a call without force on an
    // existing grid still brings its window back.
    if (created_ && !force) return 1;
    const int L = line_h(), C = cell_h();
    int rows = std::max(1, int(o->height_c));
    // The pixel rectangle is cached in the object and kept until force asks for a new one; a width
    // of 0 means it was never computed.
    if (o->ctl_width == 0 || force) {
        QRect r = gui_.object_rect(o);
        o->ctl_x = uint16_t(r.x()), o->ctl_y = uint16_t(r.y()), o->ctl_width = uint16_t(r.width());
        // One of the object's rows is the header, a full cell high; the others are data rows of a
        // line plus a 1-pixel rule. With L = 16, C = 20 and 11 rows this is 17 * 10 + 20 = 190
        // pixels.
        o->ctl_height = uint16_t((L + 1) * (rows - 1) + C);
    }
    if (created_) {
        // With a navigator the strip is the outer widget and the grid sits at 0,0 inside it, so it
        // is the strip that has to move.
        QWidget* outer = navigator_ ? static_cast<QWidget*>(navigator_) : this;
        outer->move(o->ctl_x, o->ctl_y);
        resize_columns();
        if (!(o->flags & SO_DISABLED)) outer->show();
        update();
        return 1;
    }
    // First creation.
    const int edge = 2, sb = gui_.metrics().vscroll_w;
    // Asks the window for scroll room once, unless either flag already settles the matter. The
    // terminal window is looked up again after the new show, because the earlier pointer need not
    // still be the right one.
    if (!(w->flags & (SW_SCROLL_ROOM | SW_NO_SCROLL_ROOM))) {
        w->flags |= SW_SCROLL_ROOM;
        gui_win_show(w, nullptr, 1);
        t = gui_.term_of(w);
        if (!t) return 0;
    }
    int E = std::max(0, t->extra_w);
    // The two forms differ in who draws the frame and who scrolls. Inside the strip the grid is
    // frameless and has no vertical bar; alone it adds its own 2-pixel frame and the bar's width
    // to the outside of the object's rectangle, leaving the column area as wide as in the other
    // form.
    if (grid_navigator) {
        navigator_ = new grid_nav_strip(gui_, t);
        navigator_->create(o, o->ctl_x, o->ctl_y, o->ctl_width + E, o->ctl_height);
        setParent(navigator_);
        setFrameShape(QFrame::NoFrame);
        setGeometry(0, 0, o->ctl_width + E, o->ctl_height - 1);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setParent(t);
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setLineWidth(edge);
        setGeometry(o->ctl_x, o->ctl_y, o->ctl_width + E + 2 * edge + sb, o->ctl_height + 2 * edge - 1);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QScrollBar* v = verticalScrollBar();
        // The range matches the 1 to 100 of scroll_to. It stands for a place in the whole result
        // and not for pixels, so it does not change with the number of rows.
        v->setRange(1, 100);
        v->setPageStep(10);
        v->setValue(1);
        connect(v, &QScrollBar::actionTriggered, this, [this](int a) { vscroll_action(a); });
        connect(v, &QScrollBar::sliderReleased, this, [this] { navigate(nav_thumb, verticalScrollBar()->sliderPosition()); });
    }
    o->control = this;
    // The layout is read before any column joins, because add_column takes each column's order and
    // width from it. A layout that is already set is kept.
    if (!has_layout && w->settings_key && *w->settings_key && !default_data_grid()) {
        std::string text;
        if (ks_get(ks_root::current_user, settings_key(), "DataGrid", text)) {
            layout = text.substr(0, 1023);
            has_layout = true;
        }
    }
    // The model has no rows; it only carries the header's texts and alignments, one model column
    // for each entry of items_.
    auto* model = new QStandardItemModel(0, 0, this);
    header_ = new QHeaderView(Qt::Horizontal, viewport());
    header_->setModel(model);
    header_->setSectionsMovable(true);
    header_->setSectionsClickable(true);
    header_->setHighlightSections(false);
    header_->setStretchLastSection(false);
    header_->setMinimumSectionSize(1);
    header_->setFont(gui_.fonts().font(0));
    header_->setGeometry(0, 0, 0, C);
    // Tooltips of the header go to its viewport, so eventFilter has to watch that widget and not
    // the header.
    header_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionMoved, this, &grid_view::header_moved);
    connect(header_, &QHeaderView::sectionResized, this, &grid_view::header_resized);
    connect(header_, &QHeaderView::sectionClicked, this, &grid_view::header_clicked);
    horizontalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setSingleStep(gui_.metrics().cell_w());
    header_->show();
    if (!(o->flags & SO_DISABLED)) show();
    if (navigator_ && !(o->flags & SO_DISABLED)) navigator_->show();
    t->setProperty("tvx_has_grid", true);
    created_ = true;
    return 1;
}

int grid_view::modify(int mode, uint32_t bits, double row, double col) {
    if (!created_) return 0;
    // The arguments choose the action. Row and column both 0 or more move the grid; a row with a
    // negative column and the SO_REVERSE bit sets that row's mark, or clears it when mode has bit
    // 0x2.
    scr_object* o = object_;
    int rows = std::max(1, int(o->height_c));
    if (row >= 0 && col >= 0 && (o->row != row || o->col != col)) {
        sobj_place(o, row, col);
        // The move must force, or show_grid would keep the rectangle cached for the old place.
        show_grid(true);
    } else if (row >= 0 && col < 0 && (bits & SO_REVERSE) && !marks_.empty()) {
        int n = int(row);
        // Here the row counts from 0, unlike row_marked: a row of 3 sets marks_[3], which
        // row_marked reports for row 4.
        if (n >= 0 && n < rows - 1 && n < int(marks_.size())) {
            marks_[size_t(n)] = (mode & 0x2) ? 0 : 1;
            for (grid_column* c : columns_) c->update();
        }
    }
    // Taking SO_DISABLED away shows the grid. The strip has to be shown as well, since a child
    // stays invisible inside a hidden parent.
    if ((mode & 0x2) && (bits & SO_DISABLED)) {
        (navigator_ ? static_cast<QWidget*>(navigator_) : static_cast<QWidget*>(this))->show();
        show();
        QAbstractScrollArea::update();
    }
    return 1;
}

// ---- rows -----------------------------------------------------------------------------------

void grid_view::set_current_row(int row) {
    int rows = std::max(1, int(object_->height_c));
    if (row < 0 || row > rows) row = 0;
    int old = object_->size_pct;
    object_->size_pct = int16_t(row);
    const int L = line_h();
    // Repaints one row in every column, with the 1-pixel lines on both sides of it. With L = 16,
    // row 3 starts at 17 * 2 = 34, so the band runs from 33 for 18 pixels. Only the old and the
    // new current row are painted again, not the page.
    auto band = [&](int r) {
        if (r <= 0) return;
        int y = (L + 1) * (r - 1);
        if (y > 0) --y;
        for (grid_column* c : columns_) c->update(QRect(0, y, c->width(), L + 2));
    };
    band(old);
    band(row);
}

void grid_view::shift_rows(int first, int last, bool remove) {
    // The header takes one of the object's rows, so the last data row is height_c - 1. The range
    // is cut to the data rows, and an empty range does nothing.
    int data_rows = std::max(0, int(object_->height_c) - 1);
    if (first < 1) first = 1;
    if (last > data_rows) last = data_rows;
    if (last < first) return;
    if (!marks_.empty()) {
        auto at = [&](int r) -> int& { return marks_[size_t(r - 1)]; };
        // The copy runs away from the row being filled, so no mark is overwritten before it has
        // been moved. Removing row 1 of marks 1 0 1 1 gives 0 1 1 0; inserting there gives 0 1 0
        // 1. The freed row starts unmarked.
        if (remove) {
            for (int r = first; r < last; ++r) at(r) = at(r + 1);
            at(last) = 0;
        } else {
            for (int r = last; r > first; --r) at(r) = at(r - 1);
            at(first) = 0;
        }
    }
    for (grid_column* c : columns_) c->shift_rows(first, last, remove);
}

void grid_view::clear_rows(int first, int last) {
    for (grid_column* c : columns_) c->clear_rows(first, last);
    int data_rows = int(marks_.size());
    // The range is cut to the marks that exist, so nothing happens here when the grid has none.
    for (int r = std::max(first, 1); r <= std::min(last, data_rows); ++r) marks_[size_t(r - 1)] = 0;
}

void grid_view::set_row_marks(int mode) {
    mark_mode_ = mode;
    grid_mark_mode_shared = uint8_t(mode);
    // Changing between two modes other than 0 keeps the marks already set; going through 0 drops
    // them, and the next mode starts with all rows unmarked.
    if (mode == 0) {
        marks_.clear();
    } else if (marks_.empty()) {
        marks_.assign(size_t(std::max(0, int(object_->height_c) - 1)), 0);
    }
    for (grid_column* c : columns_) c->update();
}

// ---- scrolling ------------------------------------------------------------------------------

void grid_view::scroll_to(int percent) {
    if (navigator_) {
        navigator_->set_position(percent);
        return;
    }
    QScrollBar* v = verticalScrollBar();
    int lo = v->minimum(), hi = v->maximum(), page = v->pageStep();
    int pos;
    if (percent <= 1) pos = lo;
    else if (percent >= 100) pos = hi;
    else pos = lo + std::max(0, (percent - 1) * (hi - lo) / 100 - page / 2);
    vpos_ = pos;
    // With signals on, the scroll area would answer the new value with scrollContentsBy and lay
    // the columns out again, although nothing moved sideways.
    v->blockSignals(true);
    v->setValue(pos);
    v->blockSignals(false);
}

// Puts the bar back where the program has it: only the program moves it.
void grid_view::restore_vpos() {
    QScrollBar* v = verticalScrollBar();
    v->blockSignals(true);
    v->setSliderPosition(vpos_);
    v->setValue(vpos_);
    v->blockSignals(false);
}

void grid_view::vscroll_action(int action) {
    // Qt emits actionTriggered after it has moved the slider position but before the value follows
    // it. Setting the position back to vpos_ at the end therefore cancels the bar's own move and
    // leaves just the key that navigate pushed.
    QScrollBar* v = verticalScrollBar();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: navigate(nav_line_up); break;
    case QAbstractSlider::SliderSingleStepAdd: navigate(nav_line_down); break;
    case QAbstractSlider::SliderPageStepSub: navigate(nav_page_up); break;
    case QAbstractSlider::SliderPageStepAdd: navigate(nav_page_down); break;
    case QAbstractSlider::SliderToMinimum: navigate(nav_top); break;
    case QAbstractSlider::SliderToMaximum: navigate(nav_bottom); break;
    default: return;  // thumb moves are judged when the thumb is released
    }
    // The bar stands for the program's place: only the program moves it (scroll_to).
    v->setSliderPosition(vpos_);
}

void grid_view::navigate(nav_action action, int thumb) {
    // The thumb goes back first, so that it also returns when one of the tests below refuses the
    // action.
    if (action == nav_thumb) restore_vpos();
    // While keys are still waiting the action is dropped, so a held scroll button does not pile up
    // keys faster than the program takes them.
    if ((input_mode & IM_EDIT) || !(input_mode & IM_MOUSE_POS) || keys_waiting()) return;
    scr_window* w = object_->window;
    if (w != scr_input_window) {
        gui_beep();
        return;
    }
    if (action == nav_thumb) {
        QScrollBar* v = verticalScrollBar();
        int M = v->maximum(), N = v->pageStep(), Q = vpos_;
        // Judges where the thumb was released against the program's place Q. With M = 100 and N =
        // 10, 5 or less goes to the top and 85 or more to the bottom, each only if Q is not
        // already in that zone. In between, a release more than a page from Q gives one page key,
        // however far it went: with Q = 44, releasing at 60 pages down and at 50 does nothing.
        int M2 = M - N, H = N / 2, P = thumb;
        if (P <= H) {
            if (Q > H) key_push(KEY_CLEAR, 0);
            return;
        }
        if (P >= M2 - H) {
            if (Q < M2 - H) key_push(KEY_VK18, 0);
            return;
        }
        if (P > Q + N) action = nav_page_down;
        else if (P < Q - N) action = nav_page_up;
        else return;
    }
    // Top and bottom are sent as keys even to a window that takes scroll requests, which know just
    // the four line and page moves.
    if (action == nav_top) {
        key_push(KEY_CLEAR, 0);
        return;
    }
    if (action == nav_bottom) {
        key_push(KEY_VK18, 0);
        return;
    }
    if (w->flags & GRID_WIN_SCROLL_REQUESTS) {
        // Both this table and the key table below are indexed by nav_action, so its first four
        // values must keep their order; the other three never get this far.
        static const int command[] = {1, 2, 3, 4};
        wheel_dir = command[action];
        mouse_obj_id = int32_t(object_->id);
        key_push(KEY_WHEEL, 0);
        return;
    }
    static const int keys[] = {KEY_UP, KEY_DOWN, KEY_PAGEUP, KEY_PAGEDOWN};
    key_push(keys[action], 0);
}

void grid_view::wheel(int delta) {
    // During entry the wheel moves between fields and not rows: up pushes a back tab, down marks
    // the field as ended in the key state. One event does this once, whatever its size.
    if (input_mode & IM_EDIT) {
        if (delta > 0) key_push(KEY_BACKTAB, 0);
        else if (delta < 0) key_state |= KS_FIELD_ENDED;
        return;
    }
    if (delta == 0) return;
    int code;
    if (object_->window && (object_->window->flags & GRID_WIN_SCROLL_REQUESTS)) {
        code = KEY_WHEEL;
        wheel_dir = delta > 0 ? 1 : 2;
        mouse_obj_id = int32_t(object_->id);
    } else {
        code = delta > 0 ? KEY_UP : KEY_DOWN;
    }
    // All keys of one event share the wheel_dir and mouse_obj_id set above, so these must be set
    // before the first push.
    for (int i = wheel_steps(delta); i > 0; --i) key_push(code, 0);
}

void grid_view::wheelEvent(QWheelEvent* event) {
    event->accept();
    wheel(event->angleDelta().y());
}

// Replaces Qt's scrolling of the viewport's contents: the columns and the header are placed anew
// from the bar's value.
void grid_view::scrollContentsBy(int, int) { resize_columns(); }

void grid_view::reset_hscroll() {
    if (header_ && horizontalScrollBar()->value() > 1) horizontalScrollBar()->setValue(0);
}

// ---- columns and layout ---------------------------------------------------------------------

grid_column* grid_view::column_at(int display_index) const {
    // Goes from the visual place to the header's logical index, which is also the index into
    // items_.
    if (!header_ || display_index < 0 || display_index >= header_->count()) return nullptr;
    int logical = header_->logicalIndex(display_index);
    return logical >= 0 && logical < int(items_.size()) ? items_[size_t(logical)] : nullptr;
}

int grid_view::display_index(const grid_column* column) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == column) return header_->visualIndex(int(i));
    return -1;
}

// The order and width a saved layout gives a column (pairs "column/width", each ended by a
// character other than a digit or '/'); false when the layout does not name it.
static bool layout_entry(const std::string& layout, int column, int& order, int& width) {
    // In "3/80 1/120 " column 1 has order 1 and width 120. The index counts terminators, so a
    // malformed entry still takes up a place. A pair is accepted only at its terminator, so a last
    // pair cut short by the 1023-character limit is ignored instead of giving a wrong width.
    int index = 0, number = 0, first = -1;
    bool digits = false;
    for (char ch : layout) {
        if (ch >= '0' && ch <= '9') {
            number = number * 10 + (ch - '0');
            digits = true;
        } else if (ch == '/') {
            first = digits ? number : -1;
            number = 0, digits = false;
        } else {
            if (first >= 0 && digits) {
                if (first == column) {
                    order = index, width = number;
                    return true;
                }
            }
            ++index;
            first = -1, number = 0, digits = false;
        }
    }
    return false;
}

void grid_view::add_column(grid_column* column) {
    scr_object* co = column->object();
    // The object's own column and width stand unless the saved layout names this column.
    column->position = co->col_c;
    column->width_px = co->ctl_width;
    int order, width;
    if (has_layout && layout_entry(layout, co->col_c, order, width)) column->position = order, column->width_px = width;
    // Inserting, sizing and moving the section all make the header signal; without the flag a
    // half-built layout would overwrite the saved one.
    laying_out_ = true;
    auto* model = static_cast<QStandardItemModel*>(header_->model());
    int logical = model->columnCount();
    model->insertColumns(logical, 1);
    // The new section gets the highest logical index, so appending here keeps items_ in step with
    // the model. column_at below relies on it.
    items_.push_back(column);
    Qt::Alignment align = (co->flags & SO_CENTRE) ? Qt::AlignHCenter : (co->flags & SO_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    model->setHeaderData(logical, Qt::Horizontal, q_text(column->header_text));
    model->setHeaderData(logical, Qt::Horizontal, QVariant::fromValue(int(align | Qt::AlignVCenter)), Qt::TextAlignmentRole);
    header_->resizeSection(logical, column->width_px);
    // Its place: before the first item whose column has a larger position.
    int at = header_->count() - 1;
    // The new section starts last. Among positions 1, 4 and 9, a column with 6 moves to visual
    // index 2, before the 9. Equal positions keep the order in which the columns joined.
    for (int v = 0; v < header_->count(); ++v) {
        grid_column* c = column_at(v);
        if (c && c != column && c->position > column->position) {
            at = v;
            break;
        }
    }
    header_->moveSection(header_->visualIndex(logical), at);
    laying_out_ = false;
    columns_.insert(columns_.begin(), column);
    // Has to come after laying_out_ is cleared, since resize_columns returns at once while it is
    // set.
    resize_columns();
}

void grid_view::remove_column(grid_column* column) {
    columns_.erase(std::remove(columns_.begin(), columns_.end(), column), columns_.end());
    // Sort keys hold plain pointers to columns, so a key left behind would outlive its column.
    for (auto it = sort.begin(); it != sort.end();) it = it->column == column ? sort.erase(it) : it + 1;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] != column) continue;
        // Between the two removals items_ and the header disagree about the indexes; the flag
        // keeps header signals from laying out in that state.
        laying_out_ = true;
        items_.erase(items_.begin() + long(i));
        header_->model()->removeColumns(int(i), 1);
        laying_out_ = false;
        break;
    }
    resize_columns();
}

void grid_view::resize_columns() {
    // The work below can lead back here: a new bar range may change the value and call
    // scrollContentsBy, and resize calls resizeEvent. The flag ends such calls at once.
    if (!header_ || laying_out_) return;
    laying_out_ = true;
    field_button_hide();
    const int C = cell_h();
    int T = 0;
    for (int v = 0; v < header_->count(); ++v) T += header_->sectionSize(header_->logicalIndex(v));
    int A = viewport()->width();
    QScrollBar* h = horizontalScrollBar();
    // The bar covers just the part that does not fit. With columns 700 wide in a viewport of 500
    // the range is 0 to 200, and a value of 120 puts the first column at x = -120.
    h->setRange(0, std::max(0, T - A));
    h->setPageStep(std::max(1, A));
    int offset = -h->value();
    int x = offset;
    for (int v = 0; v < header_->count(); ++v) {
        int logical = header_->logicalIndex(v);
        int width = header_->sectionSize(logical);
        if (grid_column* c = items_[size_t(logical)]) {
            c->width_px = width;
            c->setGeometry(x, C, width, std::max(0, int(object_->ctl_height) - C));
            // A cell being edited follows its column, one pixel narrower than it.
            if (QWidget* e = c->editor()) e->resize(width - 1, e->height());
            c->update();
        }
        x += width;
    }
    // The header is as wide as all its sections and is moved by the same offset as the columns, so
    // it stays aligned without scrolling itself.
    header_->setGeometry(offset, 0, T, C);
    header_->update();
    // The grid grows by the horizontal scroll bar while the columns are wider than it, so that
    // the bar never covers a row.
    const int edge = navigator_ ? 0 : 2;
    // The base height is the one show_grid gave the grid, 189 in the strip or 193 with its own
    // frame for a ctl_height of 190; the horizontal bar is added to it.
    int want = int(object_->ctl_height) - 1 + 2 * edge + (T > A ? horizontalScrollBar()->sizeHint().height() : 0);
    if (height() != want) {
        // The strip grows when the grid needs more height but is not made lower here.
        if (navigator_) navigator_->resize(navigator_->width(), std::max(navigator_->height(), want + 1));
        resize(width(), want);
    }
    laying_out_ = false;
}

void grid_view::set_width(int width) {
    scr_object* o = object_;
    if (navigator_) {
        navigator_->resize_strip(width - 4, o->ctl_height);
        resize(width - 4, o->ctl_height - 1);
    } else {
        // The 3 is the two frame edges less one pixel, as in show_grid.
        resize(width + gui_.metrics().vscroll_w, o->ctl_height + 3);
    }
    resize_columns();
}

void grid_view::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (header_) {
        // A new size starts again from the left edge, before the columns are placed for the new
        // width.
        reset_hscroll();
        resize_columns();
    }
}

void grid_view::header_moved(int, int, int) {
    // While the flag is set the move comes from add_column or remove_column; only a change from
    // outside the layout code is saved.
    if (laying_out_) return;
    resize_columns();
    save_layout();
}

void grid_view::header_resized(int, int, int) {
    if (laying_out_) return;
    resize_columns();
    save_layout();
}

void grid_view::header_clicked(int logical) {
    grid_column* c = logical >= 0 && logical < int(items_.size()) ? items_[size_t(logical)] : nullptr;
    // The menu opens only while button input is accepted and this window is the one being read.
    if (!c || !(input_mode & IM_BUTTONS) || object_->window != scr_input_window) return;
    c->menu(QCursor::pos());
}

std::string grid_view::layout_text() const {
    std::string text;
    if (!header_) return text;
    for (int v = 0; v < header_->count(); ++v) {
        int logical = header_->logicalIndex(v);
        grid_column* c = items_[size_t(logical)];
        // The pairs run in display order but name each column by its object's col_c, which does
        // not change when sections move; this is the number layout_entry looks for.
        int id = c ? c->object()->col_c : logical;
        text += std::to_string(id) + "/" + std::to_string(header_->sectionSize(logical)) + " ";
    }
    return text.substr(0, 1023);
}

void grid_view::save_layout() {
    scr_window* w = object_->window;
    // With default_data_grid() on, layouts are neither written here nor read in show_grid.
    if (!w || !w->settings_key || !*w->settings_key || !w->term || default_data_grid()) return;
    ks_set(ks_root::current_user, settings_key(), "DataGrid", layout_text());
}

// ---- mouse and tooltips ---------------------------------------------------------------------

// The screen cell under the point, as the mouse position of the next click key.
void grid_view::note_mouse_cell(QPoint p) {
    const cell_metrics& m = gui_.metrics();
    scr_window* w = object_->window;
    // Takes off the header cell and divides by the row pitch. With C = 20 and L = 16, y = 60 gives
    // 40 / 17 = 2, the third data row, which is added to the rows of the object and its window.
    mouse_row = object_->row_c + (w ? w->row_c : 0) + (p.y() - cell_h()) / (line_h() + 1);
    mouse_col = object_->col_c + (w ? w->col_c : 0) + p.x() / m.cell_w();
    mouse_obj_id = 0;
}

void grid_view::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        middle_click_enter(event);
        return;
    }
    // Without mouse positions being asked for, a left press pushes no key and goes to Qt's default
    // handling.
    if (event->button() != Qt::LeftButton || !(input_mode & IM_MOUSE_POS)) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    note_mouse_cell(event->position().toPoint());
    key_push(KEY_AREA_CLICK, 0);
}

void grid_view::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        middle_click_enter(event);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (waited_child()) {  // while a started program is waited for, only bring it to the front
        gui_to_front(0);
        return;
    }
    note_mouse_cell(event->position().toPoint());
    key_push(KEY_AREA_DBLCLICK, 0);
    // The key is pushed in either case; the pending mark is set only when no mouse position was
    // being asked for.
    if (!(input_mode & IM_MOUSE_POS)) dblclick_pending = 1;
}

// Ignoring the event passes it on to the parent and keeps the scroll area from using arrow and
// page keys to move its own bars.
void grid_view::keyPressEvent(QKeyEvent* event) { event->ignore(); }

bool grid_view::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::MouseMove) hover_cancel();
    return QAbstractScrollArea::viewportEvent(event);
}

bool grid_view::eventFilter(QObject* watched, QEvent* event) {
    if (header_ && watched == header_->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int logical = header_->logicalIndexAt(help->pos());
        // The pointer is past the last section, so a tip still showing is taken down.
        if (logical < 0) {
            QToolTip::hideText();
            return true;
        }
        // The tip repeats the section's text, which a narrow column may cut off, up to 79
        // characters. It is placed at the section's left edge, so it does not shift with the
        // pointer inside one header item.
        QString tip = header_->model()->headerData(logical, Qt::Horizontal).toString().left(79);
        QPoint at(header_->sectionViewportPosition(logical), help->pos().y());
        QToolTip::showText(header_->viewport()->mapToGlobal(at), tip, header_->viewport());
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void grid_view::refresh() {
    if (navigator_) navigator_->update();
    for (grid_column* c : columns_) c->update_header();
}
