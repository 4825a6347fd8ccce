// The main frame and the terminal windows: titles, panes and size of the frame, and the
// painting and mouse of a terminal window.
#include "screen/gui/qt_gui.h"
#include "screen/gui/button_look.h"

#include "screen/gui/calc_rect.h"
#include "screen/gui/edit_control.h"
#include "screen/gui/ctl_colours.h"
#include "screen/gui/frame_size.h"
#include "screen/gui/grid_view.h"
#include "screen/gui/grid_views.h"
#include "screen/gui/cp1252.h"
#include "screen/gui/progress.h"
#include "screen/gui/review_area.h"
#include "screen/gui/texts.h"
#include "platform/registry/keystore.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/saved_views.h"
#include "screen/screen.h"
#include "screen/shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// ---- main frame and terminal windows

int (*close_query_hook)() = nullptr;

main_frame::main_frame(qt_gui& gui) : gui_(gui), mdi_(new QMdiArea(this)), status_timer_(new QTimer(this)) {
    setWindowTitle("TALVEX-Ko");
    setCentralWidget(mdi_);
    // A screen larger than the client area (after a larger font, or in a small frame) is
    // reached by scrolling.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Permanent widgets are not covered by the status bar's temporary messages. The minimum width,
    // three capital Ws in the pane's own font, keeps the place of an empty pane.
    for (QLabel*& pane : panes_) {
        pane = new QLabel(this);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance("WWW"));
        statusBar()->addPermanentWidget(pane);
    }
    // Each start begins a new hold of two seconds, during which status_held is true and event
    // drops status tips.
    status_timer_->setSingleShot(true);
    status_timer_->setInterval(2000);
    // Small screens start without bars.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->availableGeometry().height() < 480) statusBar()->hide();
    resize(1024, 768);
}

// Runs after any change to the parts of the title. The fixed program name stands in when
// frame_title gives an empty text.
void main_frame::update_title() {
    std::string t = frame_title(prog_title_, item_title_, beta_);
    setWindowTitle(q_text(t.empty() ? std::string("TALVEX-Ko") : t));
}

void main_frame::set_app_title(const std::string& title, bool beta) {
    // Compared before the old title is overwritten. The window title is rebuilt in any case, since
    // beta may have changed alone, but the callback runs only for a new program title and finds
    // the new state already in place.
    bool changed = title != prog_title_;
    prog_title_ = title;
    beta_ = beta;
    update_title();
    if (changed && on_title_changed) on_title_changed(title);
}

void main_frame::set_item_title(const std::string& item) {
    item_title_ = item;
    update_title();
}

void main_frame::set_pane(int pane, const std::string& text) {
    // Panes count from 1 while the array counts from 0. Other numbers are ignored here and read as
    // an empty text in pane_text.
    if (pane == 1 || pane == 2) panes_[pane - 1]->setText(q_text(text));
}

std::string main_frame::pane_text(int pane) const {
    return pane == 1 || pane == 2 ? tvx_text(panes_[pane - 1]->text()) : std::string();
}

void main_frame::start_status_timer() { status_timer_->start(); }
bool main_frame::status_held() const { return status_timer_->isActive(); }

bool main_frame::event(QEvent* event) {
    // Returning true marks the event as handled, so the main window does not replace the text in
    // the status bar while the hold lasts.
    if (event->type() == QEvent::StatusTip && status_held()) return true;
    return QMainWindow::event(event);
}

void main_frame::show_main() {
    if (!hidden_) return;
    hidden_ = false;
    // Must come before the choice below, because reading the saved size can set start_maximised_.
    restore_size(true);
    if (start_maximised_) {
        showMaximized();
        gui_.frame_shown_maximised();
    } else {
        show();
    }
}

void main_frame::hide_main() {
    if (hidden_) return;
    hidden_ = true;
    hide();
}

// Works out the frame's size in three steps: the saved size if asked for and usable, else the
// natural size of the character screen, then a limit that keeps a visible frame from shrinking.
// place_frame turns the result into a position and size.
void main_frame::restore_size(bool from_settings) {
    frame_metrics m;
    const cell_metrics& c = gui_.metrics();
    m.caption_h = c.caption_h;
    m.frame_w = c.frame_w, m.frame_h = c.frame_h;
    m.status_h = statusBar()->isVisible() || hidden_ ? statusBar()->sizeHint().height() : 0;
    if (QScreen* s = QGuiApplication::primaryScreen()) m.screen_w = s->size().width(), m.screen_h = s->size().height();
    int w = 0, h = 0;
    // The saved size belongs to the layout with the menu tree beside the screens; only that
    // layout reads it.
    const bool tree_shown = gui_.tree_pane_shown();
    if (from_settings && tree_shown) {
        std::string text;
        if (ks_get(ks_root::current_user, "Software\\TALVEX\\ScreenSettings", "MainWindowSize", text)) {
            saved_frame_size saved = read_frame_size(text);
            // A saved maximised state leaves w and h at 0, so the natural size is still worked out
            // below, but setGeometry is then skipped and show_main maximises the frame.
            if (saved.what == saved_frame_size::size) w = saved.width, h = saved.height;
            else if (saved.what == saved_frame_size::maximised) start_maximised_ = true;
        }
    }
    if (w == 0 || h == 0) {
        // The character screen: the root window, at least the nominal screen.
        int cols = std::max<int>(scr_root ? scr_root->width_c : 0, SCR_NOMINAL_COLS);
        int rows = std::max<int>(scr_root ? scr_root->height_c : 0, SCR_NOMINAL_ROWS);
        // A root screen with the scroll-bar flag is wider by a vertical scroll bar.
        int bar = scr_root && (scr_root->flags & SW_SCROLL_ROOM) ? c.vscroll_w : 0;
        frame_rect n = natural_frame(m, cols * c.cell_w() + bar, rows * c.cell_h(), tree_shown);
        w = n.width, h = n.height;
    }
    QRect cur = geometry();
    // After the first sizing, a visible frame only grows, each side by itself: a frame of 1000 by
    // 700 asked for 900 by 800 becomes 1000 by 800. This keeps a size the user has made larger.
    if (!hidden_ && !first_size_ && !isMaximized()) w = std::max(w, cur.width()), h = std::max(h, cur.height());
    frame_rect r = place_frame(m, frame_rect{cur.x(), cur.y(), cur.width(), cur.height()}, w, h, hidden_);
    if (!start_maximised_) setGeometry(r.x, r.y, r.width, r.height);
    first_size_ = false;
}

void main_frame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMinimized()) return;
    gui_.frame_resized();
    // Stored only for a shown frame with the tree pane, the same layout for which restore_size
    // reads the value. A minimised frame has already left above, so its size is not saved.
    if (hidden_ || !gui_.tree_pane_shown()) return;
    // "0/0" is a maximised frame.
    std::string size = isMaximized() ? "0/0" : std::to_string(width()) + "/" + std::to_string(height());
    ks_set(ks_root::current_user, "Software\\TALVEX\\ScreenSettings", "MainWindowSize", size);
}

void main_frame::closeEvent(QCloseEvent* event) {
    // A hook result of 0 refuses the close. It is asked at every request and before first_close_
    // is touched, so a refused request does not use up the first one.
    if (close_query_hook && close_query_hook() == 0) {
        event->ignore();
        return;
    }
    if (first_close_) {
        // Cleared even when no program is waiting. If one is, the frame stays open after the key
        // is pushed, and the next close request that the hook allows goes through to on_abort.
        first_close_ = false;
        // The first request asks a waiting program to leave.
        if (input_mode & IM_MOUSE_POS) {
            key_push(KEY_EXITALL, 0);
            event->ignore();
            return;
        }
    }
    hidden_ = true;
    hide();
    if (on_abort) on_abort();
    event->accept();
}

term_window::term_window(qt_gui& gui, scr_window* window) : gui_(gui), window_(window) {
    // Closing must not delete the widget, so it stays valid for whoever still holds it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // Needed for moves without a button held, which mouseMoveEvent uses to cancel a hover.
    setMouseTracking(true);
}

// While a wait runs, the window passes the focus on to its current object's control.
void term_window::focusInEvent(QFocusEvent* event) {
    hover_cancel();
    QWidget::focusInEvent(event);
    scr_object* current = window_->focus;
    // An input_mode of 0 means that no wait is running, and the focus then stays here. A control
    // equal to this window is an object the window paints itself, so there is no other widget to
    // pass the focus to.
    if (input_mode && current && current->control && current->control != this)
        static_cast<QWidget*>(current->control)->setFocus();
}

// The mouse over the window itself ends any button's hover highlight.
void term_window::mouseMoveEvent(QMouseEvent* event) {
    hover_cancel();
    QWidget::mouseMoveEvent(event);
}


// Red is in the lowest byte and blue in the third: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor q_colour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

static void paint_box(QPainter& p, const QRect& r, const scr_object* o) {
    // R and B are the last pixels inside the box, not one past them: x 10 with a width of 5 gives
    // R = 14.
    int L = r.x(), T = r.y(), R = r.x() + r.width() - 1, B = r.y() + r.height() - 1, w = r.width(), h = r.height();
    bool own_pen = o->fg & 0x8000, own_back = o->bg & 0x8000;
    QColor pen = own_pen ? q_colour_555(o->fg) : QColor(Qt::black);
    auto line = [&](QColor c, int x1, int y1, int x2, int y2) {
        p.setPen(c);
        p.drawLine(x1, y1, x2, y2);
    };
    auto edges = [&] {
        // Outer edge light grey and white, inner edge dark grey and the default background.
        line(q_colour(0xC0C0C0), L, B - 1, L, T), line(q_colour(0xC0C0C0), L, T, R - 1, T);
        line(Qt::white, R, T, R, B), line(Qt::white, L, B, R, B);
        line(q_colour(0x808080), L + 1, B - 2, L + 1, T + 1), line(q_colour(0x808080), L + 1, T + 1, R - 2, T + 1);
        line(q_colour(default_background()), R - 1, T + 1, R - 1, B - 1);
        line(q_colour(default_background()), L + 1, B - 1, R - 1, B - 1);
    };
    // Both the filled and the sunken form need more than 2 pixels each way. Smaller boxes fall
    // through to the last branch, where they become single rules.
    if (own_back && w > 2 && h > 2) {
        if (o->flags & SO_SUNKEN) {
            // The fill leaves out two pixels on each side, the room that the double edge takes.
            p.fillRect(QRect(L + 2, T + 2, w - 4, h - 4), q_colour_555(o->bg));
            edges();
        } else {
            p.setPen(pen);
            p.setBrush(q_colour_555(o->bg));
            // Qt's one-pixel outline reaches one pixel beyond the rectangle's width and height, so
            // one is taken off each to stay inside the box.
            p.drawRect(QRect(L, T, w - 1, h - 1));
            p.setBrush(Qt::NoBrush);
        }
    } else if ((o->flags & SO_SUNKEN) && w > 2 && h > 2) {
        edges();
    } else {
        // An etched frame: the shape in the pen, then again in white one pixel right and down.
        auto shape = [&](QColor c, int dx, int dy) {
            // Sides that do not fit are left out. A box at x 10, 20 wide and 2 high, gets just a
            // horizontal rule from 11 to 28, and its white copy runs from 12 to 29. The shape
            // stops one pixel short of R and B so that the shifted copy still fits.
            if (h >= 3) line(c, L + dx, B - 1 + dy, L + dx, T + dy);
            if (w > 2) line(c, (h >= 3 ? L : L + 1) + dx, T + dy, R - 1 + dx, T + dy);
            if (w > 2 && h > 2) {
                line(c, R - 1 + dx, T + dy, R - 1 + dx, B - 1 + dy);
                line(c, L + dx, B - 1 + dy, R - 1 + dx, B - 1 + dy);
            }
        };
        shape(own_pen ? pen : q_colour(0x808080), 0, 0);
        // The white copy goes on second, over the grey where they cross. A box with a pen colour
        // of its own gets one plain line.
        if (!own_pen) shape(Qt::white, 1, 1);
    }
}

// The frame of a framed text: sunken, raised or plain.
static void paint_text_frame(QPainter& p, const QRect& r, uint32_t flags) {
    int L = r.x(), T = r.y(), R = r.right(), B = r.bottom();
    auto line = [&](QColor c, int x1, int y1, int x2, int y2) {
        p.setPen(c);
        p.drawLine(x1, y1, x2, y2);
    };
    if (flags & (SO_SUNKEN | SO_RAISED)) {
        QColor dark = q_colour(0x808080), light = Qt::white;
        // Swapping the two colours turns the sunken look into the raised one, so raised wins if
        // both flags are set. The second pair of lines is drawn last and decides the top right and
        // bottom left corners.
        if (flags & SO_RAISED) std::swap(dark, light);
        line(dark, L, T, R, T), line(dark, L, T, L, B);
        line(light, R, T, R, B), line(light, L, B, R, B);
    } else {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void term_window::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    QColor back = q_colour(window_background(window_));
    // A picture drawn by the window that covers the whole paint area needs no background.
    bool covered = false;
    // One picture has to contain the whole paint rectangle; two that cover it together do not
    // count, and the background is then filled.
    for (scr_object* o = window_->oldest; o; o = o->newer)
        if (o->kind == SK_PICTURE && (o->flags & SO_PICTURE_PAINTED) && o->extra && gui_.object_rect(o).contains(event->rect()))
            covered = true;
    if (!covered) p.fillRect(event->rect(), back);
    const cell_metrics& m = gui_.metrics();
    // Painting from oldest to newest lets a newer object lie over an older one.
    for (scr_object* o = window_->oldest; o; o = o->newer) {
        QRect r = gui_.object_rect(o);
        if (o->kind == SK_BOX && r.width() > 0) {
            paint_box(p, r, o);
            std::string title = gui_.painted_text(o);
            if (!title.empty()) {
                colour_pair c = static_colours(o, gui_.flashed() == o);
                // The font must be set before the title is measured, since the width comes from
                // the painter's current font.
                p.setFont(gui_.fonts().font(font_slot(o)));
                QString t = q_text(title);
                // The title sits across the top edge: a box at y 40 with a line height of 16 puts
                // it at 32 to 47, and a box at the window's top is held at 0. Filling the
                // rectangle first breaks the frame line behind the letters.
                QRect tr(r.x() + m.char_w, std::max(0, r.y() - m.line_h / 2), p.fontMetrics().horizontalAdvance(t),
                         m.line_h);
                p.fillRect(tr, q_colour(c.back));
                p.setPen(q_colour(c.text));
                p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, t);
            }
        } else if (o->kind == SK_PICTURE && (o->flags & SO_PICTURE_PAINTED) && o->extra) {
            bool stretch = o->flags & SO_PICTURE_STRETCH;
            gui_.graphics().picture_draw(p, rect(), o->extra, &r, !stretch, stretch);
        } else if (o->kind == SK_TEXT && o->control == this) {
            paint_text_object(p, gui_, o, r);
        }
    }
}

// Serves both terminal windows and text_window, so the rectangle is in the coordinates of
// whichever widget the painter belongs to.
void paint_text_object(QPainter& p, qt_gui& gui, const scr_object* o, const QRect& r) {
    std::string text = gui.painted_text(o);
    bool flashed = gui.flashed() == o;
    colour_pair c = static_colours(o, flashed);
    // A text with none of these marks gets no fill, and what lies beneath it shows between the
    // letters.
    if ((o->flags & (SO_REVERSE | SO_BLINK)) || (o->bg & 0x8000) || flashed) p.fillRect(r, q_colour(c.back));
    p.setPen(q_colour(c.text));
    p.setFont(gui.fonts().font(font_slot(o)));
    // An inverse text without frame is centred unless aligned right or explicitly left.
    bool centred = (o->flags & SO_CENTRE) ||
                   ((o->flags & SO_REVERSE) && !(o->flags & SO_FRAMES) && !(o->flags & (SO_RIGHT | SO_LEFT)));
    // Right wins over centred. An inverse text with no alignment flag is centred without a frame
    // but starts at the left with one.
    int align = (o->flags & SO_RIGHT) ? Qt::AlignRight : centred ? Qt::AlignHCenter : Qt::AlignLeft;
    p.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine, q_text(text));
    if (o->flags & SO_FRAMES) paint_text_frame(p, r, o->flags);
}

void term_window::mousePressEvent(QMouseEvent* event) {
    // The order of the tests matters: an armed copy takes the click in any input mode, then a
    // review area under the point is tried, and the plain position comes last.
    if (event->button() == Qt::LeftButton && gui_.click_copy_armed()) {
        gui_.clip_copy_at(window_, event->position().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton && (input_mode & IM_MOUSE_POS) && gui_.review_click(window_, event->position().toPoint(), false))
        return;
    // The mask asks for IM_MOUSE_POS without IM_EDIT, so during editing a click beside the review
    // areas does not become a position key.
    if (event->button() == Qt::LeftButton && (input_mode & (IM_EDIT | IM_MOUSE_POS)) == IM_MOUSE_POS) {
        const cell_metrics& m = gui_.metrics();
        // The place is stored before the key is pushed, so it is ready when the key is read. With
        // 20-pixel cells, y 45 lies 2 rows below the window's first.
        mouse_row = window_->row_c + int(event->position().y()) / m.cell_h();
        mouse_col = window_->col_c + int(event->position().x()) / m.cell_w();
        mouse_obj_id = 0;
        key_push(KEY_MOUSE_POS, 0);
        return;
    }
    if (event->modifiers() == Qt::NoModifier && middle_click_enter(event)) return;
    QWidget::mousePressEvent(event);
}

void term_window::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && gui_.flashed()) gui_.clip_copy_end();
    QWidget::mouseReleaseEvent(event);
}

// Returns true when an area took the click, so the caller stops there; on false it goes on with
// its other tests. Walking from the newest object gives the click to the newer of two overlapping
// areas.
bool qt_gui::review_click(scr_window* w, QPoint p, bool double_click) {
    for (scr_object* o = w->newest; o; o = o->older) {
        if (o->kind != SK_REVIEW) continue;
        QRect r = object_rect(o);
        if (!r.contains(p)) continue;
        const cell_metrics& m = metrics_;
        // The point is in window pixels, so the area's corner is taken off before the division
        // into cells: y 65 in an area starting at 40 is 25 pixels down, row 1 with 20-pixel cells.
        mouse_row = int32_t(o->row) + w->row_c + (p.y() - r.y()) / m.cell_h();
        mouse_col = int32_t(o->col) + w->col_c + (p.x() - r.x()) / m.cell_w();
        mouse_obj_id = 0;
        key_push(double_click ? KEY_AREA_DBLCLICK : KEY_AREA_CLICK, 0);
        return true;
    }
    return false;
}
