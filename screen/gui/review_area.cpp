/*
 * Draws the striped row area of a terminal window and turns mouse and scroll bar input over it
 * into keys for the program. An outer frame owns the scroll bar or navigator and holds an inner
 * client widget, which paints through paint_review and handles the mouse. Nothing here moves the
 * rows: a request goes out through key_push, with its place or direction left in shared globals
 * such as mouse_row, mouse_obj_id and wheel_dir, and the bar follows when scroll_to is called.
 * Those globals must therefore be set before the key is pushed.
 */
#include "screen/gui/review_area.h"

#include "screen/gui.h"
#include "screen/gui/button_look.h"
#include "screen/gui/grid_navigator.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/user_settings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
constexpr uint32_t AREA_NO_ROW_LINES = 0x8, AREA_INSIDE = 0x2000;
const QColor light_grey(192, 192, 192);
}  // namespace

std::vector<int> review_column_lines(const scr_object* area) {
    std::vector<int> lines;
    // The list is a run of bytes ended by a zero, so column 0 cannot appear in it. The window's
    // width in cells bounds the walk if no zero comes earlier; without a window the result is
    // empty.
    if (!area || area->kind != SK_REVIEW || !area->extra) return lines;
    const auto* list = static_cast<const unsigned char*>(area->extra) + REVIEW_EXTRA_LINES;
    size_t room = area->window ? area->window->width_c : 0;
    for (size_t i = 0; i < room && list[i]; ++i) lines.push_back(list[i]);
    return lines;
}

uint32_t review_row_background(const scr_object* area, int window_row, const attr_colours& c) {
    // A size_pct of 0 means no current line, so row 0 is never coloured as one. The order of the
    // tests is the priority: the current line shows even in an area whose bg carries a colour of
    // its own, marked by bit 0x8000.
    if (area->size_pct != 0 && area->size_pct == window_row) return c.datareview.back;
    if (area->bg & 0x8000) return rgb_from_555(area->bg);
    return (window_row & 1) ? c.dataaltrow.back : c.datanorm.back;
}

void paint_review(QPainter& p, const scr_object* area, const review_paint& g, const attr_colours& c) {
    const int H = g.cell_h;
    // A height of zero would keep the row loops below from ever ending.
    if (H <= 0) return;
    // Rows of one cell height, each reaching one pixel into the row above; the scroll bar's
    // strip is left alone.
    int right = std::min(g.client_w, g.pixel_w - g.vscroll_w);
    // With cells 20 pixels high, stripe 0 covers pixels 0 to 19 and stripe 1 covers 19 to 39,
    // painting over the last pixel of stripe 0. The row lines fall on the same pixels, 19, 39 and
    // so on, so they have to be drawn after the stripes.
    for (int i = 0; i * H - 1 < g.client_h; ++i) {
        int top = std::max(0, i * H - 1), bottom = std::min(g.client_h, i * H + H);
        if (bottom <= top || right <= 0) continue;
        p.fillRect(QRect(0, top, right, bottom - top), q_colour(review_row_background(area, area->row_c + i, c)));
    }
    std::vector<int> columns = review_column_lines(area);
    p.setPen(light_grey);
    // Row lines where the stripes do not tell the rows apart.
    if (!columns.empty() && !(area->flags & AREA_NO_ROW_LINES) && c.dataaltrow.back == c.datanorm.back)
        for (int y = H - 1; y < g.client_h; y += H) p.drawLine(0, y, g.client_w - 1, y);
    for (int col : columns) {
        // List entries are window columns, so the area's own x is taken off: column 10 with
        // 7-pixel cells and an area at x 14 gives 70 - 14 - 5 = 51. Lines left of the client area
        // are skipped; the first one past its right edge ends the loop, which relies on the
        // ascending order.
        int x = col * g.cell_w - g.area_x - 5;
        if (x >= g.client_w) break;
        if (x >= 0) p.drawLine(x, 0, x, g.client_h - 1);
    }
}

scr_object* review_area_of(const scr_object* o) {
    if (!o || !(o->flags & AREA_INSIDE) || !o->window || o->kind == SK_REVIEW) return nullptr;
    for (scr_object* a = o->window->newest; a; a = a->older) {
        if (a->kind != SK_REVIEW) continue;
        // The far edges are exclusive: an area at row 5 with a height of 3 holds rows 5 to 7.
        if (o->col_c >= a->col_c && o->col_c < a->col_c + a->width_c && o->row_c >= a->row_c &&
            o->row_c < a->row_c + a->height_c)
            return a;
    }
    return nullptr;
}

// ---- the client area

class review_client : public QWidget {
public:
    review_client(qt_gui& gui, review_area& area) : QWidget(&area), gui_(gui), area_(area) {
        // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent could
        // not cancel a hover as the pointer passes.
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        review_paint g;
        const cell_metrics& m = gui_.metrics();
        g.client_w = width(), g.client_h = height();
        g.pixel_w = area_.width();
        g.area_x = area_.x();
        g.cell_w = m.cell_w(), g.cell_h = m.cell_h(), g.vscroll_w = m.vscroll_w;
        paint_review(p, area_.object(), g, current_colours);
    }

    // The cell under a point of the client area, as the clicked place.
    void store_cell(QPoint at) {
        const scr_object* o = area_.object();
        const cell_metrics& m = gui_.metrics();
        // Integer division turns pixels into whole cells: y 45 with 20-pixel cells adds 2 rows to
        // the positions of the area and its window.
        mouse_row = int32_t(o->row_c) + o->window->row_c + at.y() / m.cell_h();
        mouse_col = int32_t(o->col_c) + o->window->col_c + at.x() / m.cell_w();
        mouse_obj_id = 0;
    }

    void mousePressEvent(QMouseEvent* event) override {
        QPoint at = event->position().toPoint();
        scr_object* o = area_.object();
        if (event->button() == Qt::LeftButton) {
            // An armed copy takes the click whether or not it hits a text, so no key reaches the
            // program. The walk starts at the oldest object and stops at the first hit.
            if (gui_.click_copy_armed()) {
                // Copies the text of the rows under the point.
                scr_object* text = nullptr;
                for (scr_object* q = o->window->oldest; q && !text; q = q->newer)
                    if (q->kind == SK_TEXT && review_area_of(q) == o && gui_.object_rect(q).adjusted(0, 0, 1, 1).contains(at))
                        text = q;
                if (text) gui_.clip_copy_text(text, true);
                else gui_.disarm_click_copy();
                return;
            }
            if (input_mode & IM_MOUSE_POS) {
                store_cell(at);
                key_push(KEY_AREA_CLICK, 0);
            }
            return;
        }
        if (event->modifiers() == Qt::NoModifier && middle_click_enter(event)) return;
        event->ignore();  // the terminal window's
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // Qt sends the second press of a double click here instead of to mousePressEvent, so a
        // middle press is handed back to count as an ordinary one.
        if (event->button() == Qt::MiddleButton) return mousePressEvent(event);
        if (event->button() != Qt::LeftButton) return event->ignore();
        store_cell(event->position().toPoint());
        key_push(KEY_AREA_DBLCLICK, 0);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && gui_.flashed()) gui_.clip_copy_end();
    }

    void mouseMoveEvent(QMouseEvent*) override { hover_cancel(); }

    void wheelEvent(QWheelEvent* event) override {
        // Accepted before any test, so that a turn which is then dropped does not pass on to the
        // parent widget.
        event->accept();
        if (input_mode & IM_EDIT) return;
        int delta = event->angleDelta().y();
        if (delta == 0) return;
        scr_object* o = area_.object();
        int code = delta > 0 ? KEY_UP : KEY_DOWN;
        if (o->window->flags & SW_SCROLLS_WHOLE) {
            code = KEY_WHEEL;
            mouse_obj_id = int32_t(o->id);
            wheel_dir = delta > 0 ? 1 : 2;
        }
        for (int i = wheel_steps(delta); i > 0; --i) key_push(code, 0);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        // The terminal window's context menu.
        term_window* t = gui_.term_of(area_.object()->window);
        if (!t) return;
        // The position has to be in the terminal window's coordinates. sendEvent returns after the
        // handling is done, so the event can live on the stack.
        QContextMenuEvent e(event->reason(), mapTo(t, event->pos()), event->globalPos(), event->modifiers());
        QApplication::sendEvent(t, &e);
    }

private:
    qt_gui& gui_;
    review_area& area_;
};

// ---- the area

review_area::review_area(qt_gui& gui, scr_object* area, QWidget* parent)
    : QFrame(parent), gui_(gui), object_(area), client_(new review_client(gui, *this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setProperty("tvx_object", QVariant::fromValue<void*>(area));
}

review_area::~review_area() {
    // Deleting a child takes it out of its parent's child list, so Qt does not delete it again
    // with the client area. A QPointer whose widget has already gone reads null, and deleting null
    // does nothing.
    delete nav_;
    delete bar_;
}

void review_area::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    client_->setGeometry(contentsRect());
    place_scroll_bar();
}

void review_area::place_scroll_bar() {
    const cell_metrics& m = gui_.metrics();
    // Measured on the outer frame: a width of 400, a 16-pixel bar and a frame width of 4 put the
    // bar at x 380. The clamp keeps a very low area from giving a negative height.
    QRect r(width() - m.vscroll_w - m.frame_w, 0, m.vscroll_w, std::max(0, height() - m.frame_h));
    if (grid_navigator) {
        // Made on the first call and only moved afterwards, keeping its own width. position_
        // carries in a scroll_to that came before the control existed.
        if (!nav_) {
            nav_ = new grid_nav_strip(gui_, client_);
            nav_->create(object_, r.x(), r.y(), 0, r.height());
            nav_->set_position(position_);
        } else {
            nav_->setGeometry(r.x(), r.y(), nav_->width(), nav_->height());
        }
        return;
    }
    if (!bar_) {
        bar_ = new QScrollBar(Qt::Vertical, client_);
        bar_->setRange(1, 100);
        bar_->setPageStep(0);
        bar_->setValue(position_);
        bar_->setFocusPolicy(Qt::NoFocus);
        connect(bar_, &QScrollBar::actionTriggered, this, [this](int a) { scroll_action(a); });
        connect(bar_, &QScrollBar::sliderReleased, this, [this] { thumb_released(bar_->sliderPosition()); });
    }
    bar_->setGeometry(r);
    // A child made after its parent became visible stays hidden until it is shown.
    bar_->show();
}

void review_area::scroll_to(int position) {
    position_ = position;
    if (nav_) nav_->set_position(position);
    else if (bar_ && bar_->value() != position) bar_->setValue(position);
}

void review_area::show_row(int window_row) {
    int r = window_row - object_->row_c;
    if (r < 0) return;
    int H = gui_.metrics().cell_h();
    // The same band as the row's stripe in paint_review: with the area at row 1 and 20-pixel
    // cells, window row 3 gives r = 2, a start at y 39 and a height of 21.
    client_->repaint(0, r * H - 1, width(), H + 1);
}

// A request of the scroll bar: only in scroll mode, with no keys waiting, in the input window.
static bool scroll_allowed(const scr_object* o) {
    if (!(input_mode & IM_MOUSE_POS) || key_ring_read != key_ring_write || o->window != scr_input_window) {
        gui_beep();
        return false;
    }
    return true;
}

// The direction of a scroll of the whole window (1 line up, 2 line down, 3 page up, 4 page
// down), or the key of a scroll of the rows.
static void push_scroll(const scr_object* o, int direction) {
    if (o->window->flags & SW_SCROLLS_WHOLE) {
        wheel_dir = direction;
        mouse_obj_id = int32_t(o->id);
        key_push(KEY_WHEEL, 0);
        return;
    }
    static const int keys[] = {KEY_UP, KEY_DOWN, KEY_PAGEUP, KEY_PAGEDOWN};
    key_push(keys[direction - 1], 0);
}

// Qt emits actionTriggered after moving the slider position but before taking it over as the
// value. Putting the position back at that moment cancels the move, even when the request is then
// refused.
void review_area::scroll_action(int action) {
    int direction = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: direction = 1; break;
    case QAbstractSlider::SliderSingleStepAdd: direction = 2; break;
    case QAbstractSlider::SliderPageStepSub: direction = 3; break;
    case QAbstractSlider::SliderPageStepAdd: direction = 4; break;
    default: return;  // thumb moves are judged when the thumb is released
    }
    // The bar shows the program's place: only the program moves it.
    bar_->setSliderPosition(position_);
    if (scroll_allowed(object_)) push_scroll(object_, direction);
}

// The caller reads the thumb's position before this puts it back. The distance dragged does not
// count: with the place at 50 and a page step of 0, a release at 70 or at 95 asks for one page
// down, and a release at 50 asks for nothing.
void review_area::thumb_released(int thumb) {
    bar_->setSliderPosition(position_);
    if (!scroll_allowed(object_)) return;
    int page = bar_->pageStep();
    if (thumb > position_ + page) push_scroll(object_, 4);
    else if (thumb < position_ - page) push_scroll(object_, 3);
}

// ---- texts in the rows

text_window::text_window(qt_gui& gui, scr_object* text, QWidget* parent) : QWidget(parent), gui_(gui), object_(text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void text_window::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The text has a widget of its own, so it is painted from that widget's origin and not at its
    // place in the terminal window.
    paint_text_object(p, gui_, object_, rect());
}
