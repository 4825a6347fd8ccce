// The column windows of a data grid: their rows, painting, mouse, tooltips and column menu.
#include "screen/gui/images.h"
#include "screen/gui/grid_view.h"

#include "screen/grid_lists.h"
#include "foundation/process.h"
#include "screen/gui.h"
#include "screen/gui/ctl_colours.h"
#include "screen/gui/grid_navigator.h"
#include "screen/gui/owner_menu.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/keys.h"
#include "foundation/hooks.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <cstring>

static grid_dialogs dialogs_;
// The dialogs have to be installed before the column menu is used: command() reports a fatal error
// when the filter or highlight dialog is absent, while an absent view_changed is skipped.
void grid_set_dialogs(const grid_dialogs& dialogs) { dialogs_ = dialogs; }
const grid_dialogs& grid_get_dialogs() { return dialogs_; }

// row_text returns a reference, so a row out of range needs an empty string that outlives the
// call.
static const std::string no_text;

// Cut to 1023 characters, trailing characters up to blank removed.
static std::string cell_text(const char* text) {
    // The text need not end within 1023 bytes, as strnlen stops there. The bytes are compared
    // unsigned below, or accented characters would count as negative and be stripped from the end.
    std::string t(text, strnlen(text, 1023));
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) t.pop_back();
    return t;
}

grid_column::grid_column(qt_gui& gui, scr_object* object, grid_view* grid)
    : QWidget(grid->viewport()), gui_(gui), object_(object), grid_(grid) {
    setProperty("tvx_object", QVariant::fromValue<void*>(object));
    // Qt no longer clears the background for this widget, so paintEvent has to fill the whole area
    // it is asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click on a cell must not take the keyboard focus from a field being edited.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // The number of rows is fixed here from the grid's height less one: height_c 11 gives 10 rows.
    // The three vectors keep this same length and are indexed by row - 1.
    int rows = std::max(0, int(grid->object()->height_c) - 1);
    texts_.assign(size_t(rows), std::string());
    fgs_.assign(size_t(rows), 0);
    bgs_.assign(size_t(rows), 0);
    setFont(gui.fonts().font(0));
}

grid_column::~grid_column() {
    if (grid_) grid_->remove_column(this);
}

const std::string& grid_column::row_text(int row) const {
    return row >= 1 && row <= row_count() ? texts_[size_t(row - 1)] : no_text;
}

// Rows are 1-based and a row out of range is ignored. A null text keeps the old one, but the
// colours are replaced on each call; a colour without bit 0x8000 is stored as 0, meaning the row
// has none of its own.
void grid_column::set_row(int row, const char* text, int fg, int bg) {
    if (row < 1 || row > row_count()) return;
    size_t i = size_t(row - 1);
    if (text) texts_[i] = cell_text(text);
    fgs_[i] = (fg & 0x8000) ? uint16_t(fg) : 0;
    bgs_[i] = (bg & 0x8000) ? uint16_t(bg) : 0;
    int pitch = grid_ ? grid_->row_pitch() : 17;
    // The repaint reaches one pixel beyond the row on both sides, because the frame of the current
    // row lies there. With pitch 17, row 3 repaints from y 33 for 19 pixels.
    QWidget::update(0, std::max(0, (row - 1) * pitch - 1), width(), pitch + 2);
}

// Writes one cell and remembers its row in size_pct, so a later call with row -1 writes to that
// row again. Column -1 matches this column; another column's number or a row past the end returns
// 0. Row 0 is remembered too, and then nothing is written.
int grid_column::modify(int, uint32_t, double row, double col, int fg, int bg, const char* text) {
    if (col != -1 && col >= 0 && real_cmp(col, object_->col) != 0) return 0;
    if (row != -1 && row >= 0) {
        if (int(row) > row_count()) return 0;
        object_->size_pct = int16_t(row);
    }
    int current = object_->size_pct;
    if (current >= 1) set_row(current, text, fg, bg);
    return 1;
}

// Moves the 1-based rows first to last by one and empties the row left over. For rows 2 to 4,
// upward puts 3 into 2 and 4 into 3 and clears 4; downward puts 3 into 4 and 2 into 3 and clears
// 2. Ranges are clamped to the existing rows.
void grid_column::shift_rows(int first, int last, bool upward) {
    int a = std::max(first - 1, 0), b = std::min(last - 1, row_count() - 1);
    if (b < a) return;
    if (upward) {
        // Runs from the top so that a row is read before it is overwritten; the downward loop runs
        // from the bottom for the same reason.
        for (int r = a; r < b; ++r) {
            texts_[size_t(r)] = std::move(texts_[size_t(r + 1)]);
            fgs_[size_t(r)] = fgs_[size_t(r + 1)], bgs_[size_t(r)] = bgs_[size_t(r + 1)];
        }
        // A moved-from string has no guaranteed content, so it is cleared explicitly.
        texts_[size_t(b)].clear(), fgs_[size_t(b)] = bgs_[size_t(b)] = 0;
    } else {
        for (int r = b; r > a; --r) {
            texts_[size_t(r)] = std::move(texts_[size_t(r - 1)]);
            fgs_[size_t(r)] = fgs_[size_t(r - 1)], bgs_[size_t(r)] = bgs_[size_t(r - 1)];
        }
        texts_[size_t(a)].clear(), fgs_[size_t(a)] = bgs_[size_t(a)] = 0;
    }
    QWidget::update();
}

void grid_column::clear_rows(int first, int last) {
    int a = std::max(first - 1, 0), b = std::min(last - 1, row_count() - 1);
    for (int r = a; r <= b; ++r) texts_[size_t(r)].clear(), fgs_[size_t(r)] = bgs_[size_t(r)] = 0;
    QWidget::update();
}

// Gives the 1-based row at a pixel height, or 0 below the last row: with pitch 17, y 33 is row 2.
int grid_column::row_at(int y) const {
    int pitch = grid_ ? grid_->row_pitch() : 17;
    int r = y / pitch + 1;
    return r >= 1 && r <= row_count() ? r : 0;
}

// Edits a cell through a temporary entry object whose widget is laid over the cell, then deletes
// that object. Returns the result of gui_edit_field, or -1 when the field could not be set up. The
// stored text changes only on a positive result.
int grid_column::edit_cell(int row, char* buffer, int length, int options) {
    if (!grid_ || row < 1 || row > row_count() || !buffer) return -1;
    scr_window* w = object_->window;
    if (!w) return -1;
    // The column comes into view first.
    QScrollBar* h = grid_->horizontalScrollBar();
    const int view_w = grid_->viewport()->width();
    int before = h->value();
    // A column cut off on the left scrolls by its negative x; one cut off on the right scrolls by
    // what overhangs. In a view 300 wide, a column at 250 with width 100 moves by 50.
    if (x() < 0) h->setValue(std::max(0, h->value() + x()));
    else if (x() + width() > view_w) h->setValue(std::max(0, h->value() + x() + width() - view_w));
    if (h->value() != before) w->flags |= SW_LISTS_STALE;
    scr_object* g = grid_->object();
    const int L = grid_->line_h(), pitch = L + 1, cell_w = gui_.metrics().cell_w();
    int chars = std::max(1, int(object_->width_c));
    // The field works on a copy of the column's flags: the display-only bit is dropped, so a field
    // can be opened even on such a column.
    uint32_t flags = ((object_->flags & ~uint32_t(SO_DISPLAY_ONLY | 0x8)) | SO_BORDER);
    int edit_w = width() - 1;
    if (object_->flags & (SO_HAS_LOOKUP | SO_DATE_FIELD)) {  // a look-up or date button beside the field
        // The button gets its 16 pixels only if min(chars, 3) cells remain for text. With cells 8
        // wide and 10 characters, a width of 40 leaves 24 and keeps the button; 39 leaves 23, so
        // the flags go and the field has the full width.
        if (edit_w - 16 >= std::min(chars, 3) * cell_w) edit_w -= 16;
        else flags &= ~uint32_t(SO_HAS_LOOKUP | SO_DATE_FIELD);
    }
    scr_object* e = sobj_create_i(SK_ENTRY, w, 0, flags, 1, chars, g->row_c + row, object_->col_c);
    if (!e) return -1;
    if (object_->help) sobj_set_help(e, object_->help, 1);
    const std::string& text = texts_[size_t(row - 1)];
    gui_sobj_show(e, text.c_str(), 0, 0);
    QWidget* c = static_cast<QWidget*>(e->control);
    // Stays -1 when showing the entry produced no widget; the object is still deleted below.
    int r = -1;
    if (c) {
        // Changing the parent hides a widget in Qt, hence the show() after it is placed.
        c->setParent(this);
        // Slightly taller than the row, so that it covers the frame lines: with pitch 17, row 3
        // starts at y 32. Row 1 is held at 0.
        c->setGeometry(0, std::max(0, (row - 1) * pitch - 2), edit_w, L + 4);
        c->show();
        editor_ = c;
        r = gui_edit_field(e, buffer, length, options);
    }
    // Cleared before the object goes, so editor_ does not outlive the field it points to.
    editor_ = nullptr;
    sobj_delete(e);
    if (r > 0) {
        // The result is used as the text length. A result that fills the buffer leaves no room for
        // a terminator, so the copy below is bounded by r and does not rely on one.
        if (r < length) buffer[r] = 0;
        texts_[size_t(row - 1)] = std::string(buffer, strnlen(buffer, size_t(r)));
        QWidget::update();
    }
    return r;
}

// ---- painting -------------------------------------------------------------------------------

void grid_column::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area = event->rect();
    const int L = grid_ ? grid_->line_h() : 16, pitch = L + 1;
    const scr_object* g = grid_ ? grid_->object() : nullptr;
    const int current = g ? g->size_pct : 0;  // 1-based, 0 none
    const attr_colours& cc = current_colours;
    // Separator lines are drawn only where alternate rows have the same background as the others;
    // otherwise the colours already tell the rows apart.
    const bool lines = g && !(g->flags & SO_NO_LINES) && cc.dataaltrow.back == cc.datanorm.back;
    static const QColor light(0xC0, 0xC0, 0xC0), grey(0x80, 0x80, 0x80), teal(0x00, 0x80, 0x80);
    p.fillRect(area, q_colour(cc.datanorm.back));
    const int align = (object_->flags & SO_CENTRE) ? Qt::AlignHCenter : (object_->flags & SO_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Zero-based rows touched by the dirty area: with pitch 17, y 20 to 60 gives rows 1 to 3.
    int first = std::max(0, area.top() / pitch), last = std::min(row_count() - 1, area.bottom() / pitch);
    for (int r = first; r <= last; ++r) {
        const int y = r * pitch;
        const bool is_current = r + 1 == current;
        // A row is one pixel shorter than the pitch. That pixel is filled here when no separator
        // is wanted; for the current row it is left to the frame.
        QRect rect(0, y, width(), L + ((!lines && !is_current) ? 1 : 0));
        colour_pair c = (r % 2) ? cc.dataaltrow : cc.datanorm;
        const uint16_t own_fg = fgs_[size_t(r)], own_bg = bgs_[size_t(r)];
        const bool marked = grid_ && grid_->row_marked(r + 1);
        // The first match wins: the flash of a copied cell, the row's own text colour, the current
        // row, a marked row, and last the alternating colours.
        if (r == flashed_row) {
            c = colour_pair{cc.datanorm.back, cc.datanorm.text};
        } else if (own_fg) {
            c.text = rgb_from_555(own_fg);
            // An own background counts only together with an own text colour. One equal to the
            // normal background is passed over, so an alternate row keeps its shade.
            if (own_bg && rgb_from_555(own_bg) != cc.datanorm.back) c.back = rgb_from_555(own_bg);
        } else if (is_current) {
            c = cc.datareview;
            // The mark colour is not used where it equals the background, as the text would
            // vanish.
            if (marked && grid_->mark_fg != cc.datareview.back) c.text = grid_->mark_fg;
        } else if (marked) {
            c = colour_pair{grid_->mark_fg, grid_->mark_bg};
        }
        p.fillRect(rect, q_colour(c.back));
        const std::string& t = texts_[size_t(r)];
        if (!t.empty()) {
            p.setPen(q_colour(c.text));
            p.drawText(QRect(2, y, width() - 4, L), align | Qt::AlignVCenter | Qt::TextSingleLine, q_text(t));
        }
        // The separator of the row above the current one would fall on the same pixels as the top
        // of the frame, so it is left out too.
        if (lines && !is_current && r + 2 != current) {
            p.setPen(light);
            p.drawLine(0, y + pitch - 1, width() - 1, y + pitch - 1);
        }
    }
    // The frame is drawn after the rows, or their fills would cover it. For row 3 with pitch 17
    // the lines are at y 33 and 50; for row 1 the upper one would be at -1 and is skipped.
    if (current >= 1 && current <= row_count()) {
        QPen dotted(Qt::black, 1, Qt::DotLine);
        for (int y : {(current - 1) * pitch - 1, current * pitch - 1}) {
            if (y < 0) continue;
            // Teal goes first, so that it shows through the gaps of the dotted black line.
            p.setPen(teal);
            p.drawLine(0, y, width() - 1, y);
            p.setPen(dotted);
            p.drawLine(0, y, width() - 1, y);
        }
    }
    p.setPen(grey);
    p.drawLine(width() - 1, area.top(), width() - 1, area.bottom());
}

// ---- mouse and tooltips ---------------------------------------------------------------------

void grid_column::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        middle_click_enter(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        // An ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    int pitch = grid_ ? grid_->row_pitch() : 17;
    int row = pos.y() / pitch;
    // While a copy is armed, the click ends it and goes no further: no mouse position is set and
    // no key is pushed. The cell shows inverted until the button is released.
    if (gui_.click_copy_armed()) {
        gui_.clip_copy_end();
        if (row + 1 <= row_count()) {
            flashed_row = row;
            QWidget::update();
            const std::string& t = texts_[size_t(row)];
            if (!t.empty()) QApplication::clipboard()->setText(q_text(t));
        }
        return;
    }
    if (!(input_mode & IM_MOUSE_POS) || !grid_) return;
    scr_object* g = grid_->object();
    scr_window* w = object_->window;
    // The position is in text cells, counted from the window's origin plus the grid's: row index 2
    // in a grid at 5 in a window at 3 gives 10.
    mouse_row = row + g->row_c + (w ? w->row_c : 0);
    mouse_col = g->col_c + (w ? w->col_c : 0) + pos.x() / gui_.metrics().cell_w();
    mouse_obj_id = int32_t(object_->id);
    // A click on the current row of an editable column, while another field is being edited, makes
    // this column the window's focus. Setting KS_CLICK_MOVED then keeps the area click below from
    // being pushed.
    if (row + 1 == g->size_pct && !(object_->flags & SO_DISPLAY_ONLY)) {
        scr_object* edit = gui_.active_edit();
        if (edit && edit != object_) {
            if (w) w->focus = object_;
            key_state |= KS_CLICK_MOVED;
        } else if (w && (w->flags & SW_ASKS_BUTTON_KEY)) {
            key_push(KEY_CORRECT_CLICK, 0);
        }
    }
    if (!key_state) key_push(KEY_AREA_CLICK, 0);
}

void grid_column::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        middle_click_enter(event);
        return;
    }
    if (event->button() != Qt::LeftButton || !grid_) return;
    if (waited_child()) {  // while a started program is waited for, only bring it to the front
        gui_to_front(0);
        return;
    }
    QPoint pos = event->position().toPoint();
    scr_object* g = grid_->object();
    scr_window* w = object_->window;
    mouse_row = pos.y() / grid_->row_pitch() + g->row_c + (w ? w->row_c : 0);
    mouse_col = g->col_c + (w ? w->col_c : 0) + pos.x() / gui_.metrics().cell_w();
    // Unlike a single click, a double click reports no object. Qt has already delivered the first
    // press to mousePressEvent by now.
    mouse_obj_id = 0;
    key_push(KEY_AREA_DBLCLICK, 0);
    // The key is pushed in either case; the flag records a double click that came while mouse
    // positions were not being taken.
    if (!(input_mode & IM_MOUSE_POS)) dblclick_pending = 1;
}

void grid_column::mouseReleaseEvent(QMouseEvent* event) {
    if (flashed_row >= 0) {
        flashed_row = -1;
        QWidget::update();
    }
    QWidget::mouseReleaseEvent(event);
}

void grid_column::contextMenuEvent(QContextMenuEvent* event) { event->ignore(); }

bool grid_column::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        std::string tip = object_->help ? std::string(object_->help).substr(0, 79) : std::string();
        if (tip.empty()) {
            QToolTip::hideText();
        } else {
            int C = grid_ ? grid_->cell_h() : 20;
            QToolTip::showText(help->globalPos() + QPoint(0, C), q_text(tip), this);
        }
        return true;
    }
    return QWidget::event(event);
}

// ---- the column menu ------------------------------------------------------------------------

void grid_column::menu(QPoint global) {
    if (!grid_) return;
    scr_window* w = object_->window;
    // The menu opens even when these conditions fail, but with its commands disabled. They need
    // the current input window with grid selection, a sortable column and an input mode that
    // accepts buttons.
    bool enabled = w && w == scr_input_window && (w->flags & SW_GRID_SELECT) && (object_->flags & SO_SORTABLE) &&
                   (input_mode & IM_BUTTONS);
    QMenu m(this);
    int chosen = 0;
    auto item = [&](QMenu* into, const char* text, int id) {
        QAction* a = into->addAction(q_text(text));
        a->setData(id);
        a->setEnabled(enabled);
        // The choice is only noted here, and command() runs after exec() returns, when the menu
        // has closed. The captured references hold because exec() blocks until then.
        QObject::connect(a, &QAction::triggered, &m, [&chosen, &m, id] {
            chosen = id;
            m.close();
        });
        return a;
    };
    QMenu* sort = m.addMenu(q_text("&Sort"));
    sort->setEnabled(enabled);
    if (!grid_->sort.empty()) {
        QMenu* fresh = sort->addMenu(q_text("&New Sort Order"));
        item(fresh, "&Ascending", GCMD_SORT_ASC);
        item(fresh, "&Descending", GCMD_SORT_DESC);
        QMenu* add = sort->addMenu(q_text("&Add To Current Sort"));
        item(add, "&Ascending", GCMD_ADD_ASC);
        item(add, "&Descending", GCMD_ADD_DESC);
        item(sort, "&Restore Default Sort Order", GCMD_SORT_DEFAULT);
    } else {
        item(sort, "&Ascending", GCMD_SORT_ASC);
        item(sort, "&Descending", GCMD_SORT_DESC);
    }
    item(&m, "&Filter", GCMD_FILTER);
    item(&m, "&Highlight", GCMD_HIGHLIGHT);
    item(&m, "&Aggregates", GCMD_AGGREGATES);
    m.exec(global - QPoint(m.sizeHint().width(), 0));  // right-aligned at the point
    if (chosen) command(chosen);
}

// Copies the grid's sort list into the sort request (ids ended by 0).
static void publish_sort(const std::vector<grid_view::sort_key>& sort) {
    // Resetting first leaves 0 behind the last id: a sort by columns 12 and 7 gives 12, 7, 0.
    grid_sort_columns = {};
    size_t n = std::min<size_t>(sort.size(), 5);
    for (size_t i = 0; i < n; ++i) {
        grid_sort_columns.ids[i] = int32_t(sort[i].column->object()->id);
        grid_sort_columns.descending[i] = sort[i].descending ? 1 : 0;
    }
}

// The window's view changed (the saved views keep it until saved or dropped).
static void view_changed(scr_window* w) {
    if (dialogs_.view_changed) dialogs_.view_changed(w);
}

// The sort commands update the grid's list, publish it as the request and then push the key, so
// the request is complete before the key can be read. The lists are refreshed last.
void grid_column::command(int id) {
    if (!grid_) return;
    scr_window* w = object_->window;
    uint32_t grid_id = grid_->object()->id;
    switch (id) {
    case GCMD_SORT_ASC:
    case GCMD_SORT_DESC:
        view_changed(w);
        grid_->sort.assign(1, grid_view::sort_key{this, id == GCMD_SORT_DESC ? 1 : 0});
        publish_sort(grid_->sort);
        key_push(KEY_GRID_SORT, 0);
        win_lists_refresh(w, grid_id);
        break;
    case GCMD_ADD_ASC:
    case GCMD_ADD_DESC:
        view_changed(w);
        // A column may stand in the sort list once, whatever its direction; asking again is
        // refused rather than turning the direction round.
        for (const auto& k : grid_->sort) {
            if (k.column == this) {
                gui_message_box(app_title, "Column already in sort order");
                return;
            }
        }
        // Five is also the most that publish_sort copies, so a longer list would be cut silently.
        if (grid_->sort.size() >= 5) {
            publish_sort(grid_->sort);
            gui_message_box(app_title, "Too many columns in sort");
            return;
        }
        grid_->sort.push_back(grid_view::sort_key{this, id == GCMD_ADD_DESC ? 1 : 0});
        publish_sort(grid_->sort);
        key_push(KEY_GRID_SORT, 0);
        win_lists_refresh(w, grid_id);
        break;
    case GCMD_SORT_DEFAULT:
        view_changed(w);
        grid_->sort.clear();
        grid_sort_columns = {};
        key_push(KEY_GRID_SORT, 0);
        win_lists_refresh(w, grid_id);
        break;
    case GCMD_FILTER: {
        if (!dialogs_.filter) {
            fatal_msg("Internal error - no filter dialog");
            return;
        }
        // The dialog works on a copy, so cancelling leaves the filter and marks as they were. A
        // negative filter_op is presented as 0.
        grid_filter_choice choice;
        choice.op = filter_op < 0 ? 0 : filter_op;
        choice.value = filter_value;
        choice.mark_mode = grid_->row_mark_mode();
        choice.mark_fg = grid_->mark_fg, choice.mark_bg = grid_->mark_bg;
        if (dialogs_.filter(this, header_text, choice)) {
            view_changed(w);
            // The comparisons come before the assignments below, which would make them equal. A
            // new mark colour on its own counts as a change only while marking is on; with mode 0
            // it is stored but no rules are sent.
            bool colours = choice.mark_fg != grid_->mark_fg || choice.mark_bg != grid_->mark_bg;
            bool changed = choice.op != filter_op || choice.value != filter_value ||
                           choice.mark_mode != grid_->row_mark_mode() || (colours && choice.mark_mode != 0);
            grid_->mark_fg = choice.mark_fg, grid_->mark_bg = choice.mark_bg;
            grid_mark_fg_shared = choice.mark_fg, grid_mark_bg_shared = choice.mark_bg;
            if (choice.mark_mode != grid_->row_mark_mode()) grid_->set_row_marks(choice.mark_mode);
            if (changed) {
                filter_op = choice.op;
                filter_value = choice.value;
                rules_changed();
            }
        }
        update_header();
        break;
    }
    case GCMD_HIGHLIGHT: {
        if (!dialogs_.highlight) {
            fatal_msg("Internal error - no highlight dialog");
            return;
        }
        std::array<grid_hilite, 4> rules = hilites;
        // Bit 0x20 in the operators carries the state of one check box shared by the rules. It is
        // read from the first rule and taken off for the dialog, then put back on the rules that
        // are kept when the box is unchecked.
        bool checked = !(hilites[0].op & 0x20);
        for (auto& r : rules) r.op &= ~0x20;
        if (dialogs_.highlight(this, header_text, rules, checked)) {
            view_changed(w);
            // Rules without an operator or value are dropped and the rest move to the front: if
            // the second and fourth are filled in, they become the first and second. update_header
            // relies on this, as it looks at the first rule alone.
            std::array<grid_hilite, 4> packed{};
            size_t n = 0;
            for (const auto& r : rules) {
                if (r.op == 0 || r.value.empty()) continue;
                packed[n] = r;
                if (!checked) packed[n].op |= 0x20;
                ++n;
            }
            hilites = packed;
            rules_changed();
        }
        update_header();
        break;
    }
    case GCMD_AGGREGATES:
        grid_aggregates_column = int32_t(object_->id);
        key_push(KEY_GRID_AGGREGATES, 0);
        break;
    default:
        break;
    }
}

// Adds this column's filter and highlight rules to the request and tells whether any was added. A
// negative filter_op passes the test as well: it becomes 0 and is sent once, and the next unforced
// call skips it.
bool grid_column::send_rules(bool force) {
    bool added = false;
    if (filter_op != 0 || force) {
        if (filter_op < 0) filter_op = 0;
        added |= grid_rules_add(int32_t(object_->id), filter_op, filter_value.c_str(), 0, 0, 0);
    }
    for (const auto& r : hilites)
        if (r.op != 0) added |= grid_rules_add(int32_t(object_->id), r.op, r.value.c_str(), 1, r.fg, r.bg);
    return added;
}

// The rules are sent with force, so that a filter just removed still goes out, as operator 0. The
// key comes last, once the request is filled.
void grid_column::rules_changed() {
    grid_rules_reset();
    grid_filter_list.highlight_mode = uint8_t(grid_->row_mark_mode());
    send_rules(true);
    key_push(KEY_GRID_FILTER, 0);
}

void grid_column::update_header() {
    if (!grid_) return;
    int mark = default_sort;
    // A sort chosen by the user replaces the default mark: a column with default_sort 1 that is
    // not in the list shows none.
    if (!grid_->sort.empty()) {
        mark = 0;
        for (const auto& k : grid_->sort)
            if (k.column == this) mark = k.descending ? -1 : 1;
    }
    sort_mark = mark;
    if (mark && grid_->navigator()) grid_->navigator()->update();
    bool filtered = filter_op > 0 || hilites[0].op > 0;
    int icon = filtered ? (mark > 0 ? BMP_FILTER_UP : mark < 0 ? BMP_FILTER_DOWN : BMP_FILTER)
                        : (mark > 0 ? BMP_SORT_UP : mark < 0 ? BMP_SORT_DOWN : 0);
    QHeaderView* h = grid_->header();
    int v = grid_->display_index(this);
    if (!h || v < 0) return;
    // The header may show its sections in another order than the model holds them, and
    // setHeaderData expects the model's index.
    int logical = h->logicalIndex(v);
    QIcon pic;
    if (icon) {
        // On the heading's own background.
        QColor back = h->palette().color(QPalette::Button);
        // Qt's colour is repacked with blue highest: red F0, green E0, blue D0 gives 0xD0E0F0.
        uint32_t bgr = uint32_t(back.red()) | uint32_t(back.green()) << 8 | uint32_t(back.blue()) << 16;
        if (const QPixmap* bitmap = gui_.graphics().icon_bitmap(icon, icon, bgr)) pic = QIcon(*bitmap);
    }
    // With no icon the empty QIcon is stored, which removes an earlier one.
    h->model()->setHeaderData(logical, Qt::Horizontal, pic, Qt::DecorationRole);
    h->model()->setHeaderData(logical, Qt::Horizontal, icon, Qt::UserRole);
    h->viewport()->update();
}
