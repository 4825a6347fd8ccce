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

QString q_text(const char* text) { return text ? QString::fromStdString(cp1252_to_utf8(text)) : QString(); }
QString q_text(const std::string& text) { return QString::fromStdString(cp1252_to_utf8(text)); }
std::string tvx_text(const QString& text) { return cp1252_from_utf8(text.toStdString()); }

int vk_of_qt_key(int k) {
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_PRINT;
    case Qt::Key_Execute: return VK_EXECUTE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Cancel: return VK_CANCEL;
    default: return 0;
    }
}

// ---- the loop

qt_loop::qt_loop() : tick_(new QTimer) {
    // A blocked wait looks at timer 0 and the noted signals at least this often.
    tick_->setInterval(20);
    QObject::connect(tick_, &QTimer::timeout, [] {
        // Inside a modal loop of the toolkit (a dialog's or a menu's) no pump of ours runs: the
        // noted signals (an ending SIGTERM among them) are handled from here.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
            QThread::currentThread()->loopLevel() > 1)
            poll_run_signals();
    });
    tick_->start();
}

qt_loop::~qt_loop() { delete tick_; }

void qt_loop::post(std::function<void()> event) {
    inner_.post(std::move(event));
    // Wakes a processEvents that waits; the event itself runs in dispatch.
    QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
}

bool qt_loop::dispatch(bool take_timer0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return inner_.dispatch(take_timer0);
}

void qt_loop::wait(int64_t) {
    if (inner_.pending()) return;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int qt_loop::pump() {
    if (inner_.quitting()) return 0;
    inner_.run_idle();
    if (!inner_.pending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    dispatch(false);
    return inner_.quitting() ? 0 : 1;
}

// ---- the event filter

namespace {
class key_filter : public QObject {
public:
    explicit key_filter(qt_gui& gui) : gui_(gui) {}
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride) return false;
        // An event left to the control comes back for each parent it propagates to.
        auto* widget = qobject_cast<QWidget*>(target);
        if (key == last_ && widget && last_target_ && widget != last_target_ && widget->isAncestorOf(last_target_))
            return false;
        last_ = key;
        last_target_ = widget;
        return gui_.key_event(target, key);
    }

private:
    qt_gui& gui_;
    QKeyEvent* last_ = nullptr;
    QPointer<QWidget> last_target_;
};
}  // namespace

bool qt_gui::key_event(QObject* target, QKeyEvent* event) {
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget || widget->window() != frame_ || keeps_own_keys(widget)) return false;
    Qt::KeyboardModifiers mods = event->modifiers();
    modifiers_ = int(mods);
    int vk = vk_of_qt_key(event->key());
    int repeat = event->isAutoRepeat() ? 1 : 0;
    if (mods & Qt::AltModifier) {
        // Only the function keys are the program's with Alt; the rest is the frame's.
        if (vk >= VK_F1 && vk <= VK_F24) {
            key_fkey(vk, 0, repeat);
            return true;
        }
        return false;
    }
    int kind = 0;
    QWidget* edit = is_edit(widget) ? widget : nullptr;
    auto* edited = edit ? static_cast<scr_object*>(edit->property("tvx_object").value<void*>()) : nullptr;
    bool several_rows = edited && edited->height_c > 1;
    if (edit) kind = edited ? sobj_key_kind(edited) : 1;
    if (several_rows && vk == VK_END && (input_mode & IM_EDIT)) {
        edit_to_end(edit);  // End in a field of several rows goes to the end of its text
        return true;
    }
    if (vk && key_fkey(vk, kind, repeat)) return true;
    // A function key is the program's even when its command ran at once (no key queued): it
    // must not go on to the control's parents, whose filtering would run the command again.
    if (vk >= VK_F1 && vk <= VK_F24) return true;
    int c = 0;
    switch (event->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: c = 13; break;
    case Qt::Key_Escape: c = 27; break;
    case Qt::Key_Tab: case Qt::Key_Backtab: c = 9; break;
    case Qt::Key_Backspace: c = 8; break;
    default:
        if ((mods & Qt::ControlModifier) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
            c = event->key() - Qt::Key_A + 1;
        } else if (!event->text().isEmpty()) {
            char32_t u = event->text().toUcs4().value(0);
            if (u >= 32 && u != 127) c = cp1252_from_ucs(u);
        }
    }
    if (edit && (input_mode & IM_EDIT)) {
        // Typed characters, the backspace and the clipboard keys stay with the entry control
        // being edited; Tab, Enter and Escape end its entry.
        // What the control keeps is offered to a keyboard-macro recording here (the rest goes
        // through the key queue, which offers it); Tab and Enter ending a one-row field as 0.
        auto record = [](int code) {
            if (macro_capturing) shell_calls.macro_capture_key(code);
        };
        bool current = edited && edited == active_edit_;
        if (current && entry_key(edited, c, mods)) {
            if (c == 13 || (c == 9 && !(mods & Qt::ShiftModifier))) record(0);
            return true;
        }
        if (current && (c == 8 || c >= 32 || (several_rows && (c == 13 || c == 9)))) record(c);
        if (c == 8 || c >= 32 || c == 1 || c == 3 || c == 22 || c == 24 || c == 26) return false;
        if (several_rows && (c == 13 || c == 9)) return false;  // Enter and Tab are its text
    }
    if (c) {
        key_push(c, repeat);
        return true;
    }
    return false;  // the control's own editing keys
}

// ---- main frame and terminal windows

int (*close_query_hook)() = nullptr;

main_frame::main_frame(qt_gui& gui) : gui_(gui), mdi_(new QMdiArea(this)), status_timer_(new QTimer(this)) {
    setWindowTitle("TALVEX-Ko");
    setCentralWidget(mdi_);
    // A screen larger than the client area (after a larger font, or in a small frame) is
    // reached by scrolling.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (QLabel*& pane : panes_) {
        pane = new QLabel(this);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance("WWW"));
        statusBar()->addPermanentWidget(pane);
    }
    status_timer_->setSingleShot(true);
    status_timer_->setInterval(2000);
    // Small screens start without bars.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->availableGeometry().height() < 480) statusBar()->hide();
    resize(1024, 768);
}

void main_frame::update_title() {
    std::string t = frame_title(prog_title_, item_title_, beta_);
    setWindowTitle(q_text(t.empty() ? std::string("TALVEX-Ko") : t));
}

void main_frame::set_app_title(const std::string& title, bool beta) {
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
    if (pane == 1 || pane == 2) panes_[pane - 1]->setText(q_text(text));
}

std::string main_frame::pane_text(int pane) const {
    return pane == 1 || pane == 2 ? tvx_text(panes_[pane - 1]->text()) : std::string();
}

void main_frame::start_status_timer() { status_timer_->start(); }
bool main_frame::status_held() const { return status_timer_->isActive(); }

bool main_frame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip && status_held()) return true;
    return QMainWindow::event(event);
}

void main_frame::show_main() {
    if (!hidden_) return;
    hidden_ = false;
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
            if (saved.what == saved_frame_size::size) w = saved.width, h = saved.height;
            else if (saved.what == saved_frame_size::maximised) start_maximised_ = true;
        }
    }
    if (w == 0 || h == 0) {
        // The character screen: the root window, at least the nominal screen.
        int cols = std::max<int>(scr_root ? scr_root->width_c : 0, SCR_NOMINAL_COLS);
        int rows = std::max<int>(scr_root ? scr_root->height_c : 0, SCR_NOMINAL_ROWS);
        // A root screen with the scroll-bar flag is wider by a vertical scroll bar.
        int bar = scr_root && (scr_root->flags & 0x40) ? c.vscroll_w : 0;
        frame_rect n = natural_frame(m, cols * c.cell_w() + bar, rows * c.cell_h(), tree_shown);
        w = n.width, h = n.height;
    }
    QRect cur = geometry();
    if (!hidden_ && !first_size_ && !isMaximized()) w = std::max(w, cur.width()), h = std::max(h, cur.height());
    frame_rect r = place_frame(m, frame_rect{cur.x(), cur.y(), cur.width(), cur.height()}, w, h, hidden_);
    if (!start_maximised_) setGeometry(r.x, r.y, r.width, r.height);
    first_size_ = false;
}

void main_frame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMinimized()) return;
    gui_.frame_resized();
    if (hidden_ || !gui_.tree_pane_shown()) return;
    // "0/0" is a maximised frame.
    std::string size = isMaximized() ? "0/0" : std::to_string(width()) + "/" + std::to_string(height());
    ks_set(ks_root::current_user, "Software\\TALVEX\\ScreenSettings", "MainWindowSize", size);
}

void main_frame::closeEvent(QCloseEvent* event) {
    if (close_query_hook && close_query_hook() == 0) {
        event->ignore();
        return;
    }
    if (first_close_) {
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
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    setMouseTracking(true);
}

// While a wait runs, the window passes the focus on to its current object's control.
void term_window::focusInEvent(QFocusEvent* event) {
    hover_cancel();
    QWidget::focusInEvent(event);
    scr_object* current = window_->focus;
    if (input_mode && current && current->control && current->control != this)
        static_cast<QWidget*>(current->control)->setFocus();
}

// The mouse over the window itself ends any button's hover highlight.
void term_window::mouseMoveEvent(QMouseEvent* event) {
    hover_cancel();
    QWidget::mouseMoveEvent(event);
}

static QColor colour_555(uint16_t c) { return q_colour(rgb_from_555(c)); }

QColor q_colour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

static void paint_box(QPainter& p, const QRect& r, const scr_object* o) {
    int L = r.x(), T = r.y(), R = r.x() + r.width() - 1, B = r.y() + r.height() - 1, w = r.width(), h = r.height();
    bool own_pen = o->fg & 0x8000, own_back = o->bg & 0x8000;
    QColor pen = own_pen ? colour_555(o->fg) : QColor(Qt::black);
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
    if (own_back && w > 2 && h > 2) {
        if (o->flags & SO_SUNKEN) {
            p.fillRect(QRect(L + 2, T + 2, w - 4, h - 4), colour_555(o->bg));
            edges();
        } else {
            p.setPen(pen);
            p.setBrush(colour_555(o->bg));
            p.drawRect(QRect(L, T, w - 1, h - 1));
            p.setBrush(Qt::NoBrush);
        }
    } else if ((o->flags & SO_SUNKEN) && w > 2 && h > 2) {
        edges();
    } else {
        // An etched frame: the shape in the pen, then again in white one pixel right and down.
        auto shape = [&](QColor c, int dx, int dy) {
            if (h >= 3) line(c, L + dx, B - 1 + dy, L + dx, T + dy);
            if (w > 2) line(c, (h >= 3 ? L : L + 1) + dx, T + dy, R - 1 + dx, T + dy);
            if (w > 2 && h > 2) {
                line(c, R - 1 + dx, T + dy, R - 1 + dx, B - 1 + dy);
                line(c, L + dx, B - 1 + dy, R - 1 + dx, B - 1 + dy);
            }
        };
        shape(own_pen ? pen : q_colour(0x808080), 0, 0);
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
    for (scr_object* o = window_->oldest; o; o = o->newer)
        if (o->kind == SK_PICTURE && (o->flags & SO_PICTURE_PAINTED) && o->extra && gui_.object_rect(o).contains(event->rect()))
            covered = true;
    if (!covered) p.fillRect(event->rect(), back);
    const cell_metrics& m = gui_.metrics();
    for (scr_object* o = window_->oldest; o; o = o->newer) {
        QRect r = gui_.object_rect(o);
        if (o->kind == SK_BOX && r.width() > 0) {
            paint_box(p, r, o);
            std::string title = gui_.painted_text(o);
            if (!title.empty()) {
                colour_pair c = static_colours(o, gui_.flashed() == o);
                p.setFont(gui_.fonts().font(font_slot(o)));
                QString t = q_text(title);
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

void paint_text_object(QPainter& p, qt_gui& gui, const scr_object* o, const QRect& r) {
    std::string text = gui.painted_text(o);
    bool flashed = gui.flashed() == o;
    colour_pair c = static_colours(o, flashed);
    if ((o->flags & (SO_REVERSE | SO_BLINK)) || (o->bg & 0x8000) || flashed) p.fillRect(r, q_colour(c.back));
    p.setPen(q_colour(c.text));
    p.setFont(gui.fonts().font(font_slot(o)));
    // An inverse text without frame is centred unless aligned right or explicitly left.
    bool centred = (o->flags & SO_CENTRE) ||
                   ((o->flags & SO_REVERSE) && !(o->flags & SO_FRAMES) && !(o->flags & (SO_RIGHT | SO_LEFT)));
    int align = (o->flags & SO_RIGHT) ? Qt::AlignRight : centred ? Qt::AlignHCenter : Qt::AlignLeft;
    p.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine, q_text(text));
    if (o->flags & SO_FRAMES) paint_text_frame(p, r, o->flags);
}

void term_window::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && gui_.click_copy_armed()) {
        gui_.clip_copy_at(window_, event->position().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton && (input_mode & IM_MOUSE_POS) && gui_.review_click(window_, event->position().toPoint(), false))
        return;
    if (event->button() == Qt::LeftButton && (input_mode & (IM_EDIT | IM_MOUSE_POS)) == IM_MOUSE_POS) {
        const cell_metrics& m = gui_.metrics();
        mouse_row = window_->row_c + int(event->position().y()) / m.cell_h();
        mouse_col = window_->col_c + int(event->position().x()) / m.cell_w();
        mouse_obj_id = 0;
        key_push(KEY_MOUSE_POS, 0);
        return;
    }
    // A middle click alone stands for Enter in field entry and mouse positioning.
    if (event->button() == Qt::MiddleButton && event->buttons() == Qt::MiddleButton &&
        event->modifiers() == Qt::NoModifier && (input_mode & (IM_EDIT | IM_MOUSE_POS))) {
        key_push(13, 0);
        return;
    }
    QWidget::mousePressEvent(event);
}

void term_window::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && gui_.flashed()) gui_.clip_copy_end();
    QWidget::mouseReleaseEvent(event);
}

bool qt_gui::review_click(scr_window* w, QPoint p, bool double_click) {
    for (scr_object* o = w->newest; o; o = o->older) {
        if (o->kind != SK_REVIEW) continue;
        QRect r = object_rect(o);
        if (!r.contains(p)) continue;
        const cell_metrics& m = metrics_;
        mouse_row = int32_t(o->row) + w->row_c + (p.y() - r.y()) / m.cell_h();
        mouse_col = int32_t(o->col) + w->col_c + (p.x() - r.x()) / m.cell_w();
        mouse_obj_id = 0;
        key_push(double_click ? KEY_AREA_DBLCLICK : KEY_AREA_CLICK, 0);
        return true;
    }
    return false;
}

// ---- images

namespace {
// An image with a window of its own: its background, then its picture fitted (or stretched).
class image_widget : public QFrame {
public:
    image_widget(qt_gui& gui, scr_object* object, QWidget* parent) : QFrame(parent), gui_(gui), object_(object) {
        uint32_t f = object->flags;
        if (f & SO_SUNKEN) setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        else if (f & SO_RAISED) setFrameStyle(QFrame::Panel | QFrame::Raised);
        else if (f & SO_BORDER) setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter p(this);
        QRect client = contentsRect();
        QColor back = (object_->bg & 0x8000) ? colour_555(object_->bg) : q_colour(default_background());
        p.fillRect(client, back);
        if (object_->extra) {
            bool stretch = object_->flags & SO_PICTURE_STRETCH;
            gui_.graphics().picture_draw(p, client, object_->extra, &client, !stretch, stretch);
        }
    }

private:
    qt_gui& gui_;
    scr_object* object_;
};
}  // namespace

// ---- the back end

qt_gui::qt_gui() : frame_(new main_frame(*this)), filter_(new key_filter(*this)) {
    entry_filter_ = make_entry_filter(*this);
    // While a wait runs, activating another terminal window gives the activation back to the
    // input window.
    QObject::connect(frame_->mdi(), &QMdiArea::subWindowActivated, frame_, [this](QMdiSubWindow* s) {
        if (!s || !input_mode || !scr_input_window) return;
        term_window* input = term_of(scr_input_window);
        if (!input || !input->frame || input->frame == s) return;
        QPointer<QMdiSubWindow> back = input->frame;
        QMetaObject::invokeMethod(frame_, [this, back] {
            if (back && input_mode) frame_->mdi()->setActiveSubWindow(back);
        }, Qt::QueuedConnection);
    });
    qApp->installEventFilter(filter_);
    measure_cell();
}

qt_gui::~qt_gui() {
    delete progress_;
    qApp->removeEventFilter(filter_);
    delete filter_;
    delete frame_;
    delete entry_filter_;
}

void qt_gui::measure_cell() {
    bool small = QGuiApplication::primaryScreen() && QGuiApplication::primaryScreen()->size().width() <= 640;
    // The default faces, overridden by the user's settings.
    font_desc norm_desc = font_default(false, small), fixed_desc = font_default(true, small);
    std::string text;
    if (ks_get(ks_root::current_user, "Software\\TALVEX\\Settings", "font_norm", text)) parse_font_desc(text, norm_desc);
    if (ks_get(ks_root::current_user, "Software\\TALVEX\\Settings", "font_fixed", text)) parse_font_desc(text, fixed_desc);
    QFont norm = font_of(norm_desc), fixed = font_of(fixed_desc);
    QFontMetrics fm(fixed), nm(norm);
    auto char_width = [](const QFont& f, const QFontMetrics& m) {
        return QFontInfo(f).fixedPitch() ? m.averageCharWidth() : m.horizontalAdvance(QChar('M')) - 1;
    };
    fonts_.set_templates(norm, fixed);
    metrics_.fixed_w = char_width(fixed, fm);
    metrics_.char_w = char_width(norm, nm);
    metrics_.line_h = nm.height() + nm.leading();
    QStyle* s = qApp->style();
    metrics_.frame_w = metrics_.frame_h = s->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    metrics_.caption_h = s->pixelMetric(QStyle::PM_TitleBarHeight);
    metrics_.vscroll_w = s->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// The size the user gave a window, kept under the key of the view it shows; false when none is
// kept (with TVXDEFDATAGRID the standard view's is not read).
static bool saved_window_size(const scr_window* w, const std::string& view, int& width, int& height) {
    if (view.empty() && default_data_grid()) return false;
    return read_window_size(term_reg_key_path(w, view), width, height);
}

win_geometry qt_gui::layout(scr_window* w) const {
    win_geometry g = natural_size(metrics_, w->width, w->height, w->flags & 0x200, w->flags & 0x40);
    QSize client = frame_->mdi()->viewport()->size();
    if (w->flags & SW_FULL) {
        QScreen* s = QGuiApplication::primaryScreen();
        QSize screen = s ? s->size() : QSize(1024, 768);
        g.x = g.y = 0;
        g.width = screen.width() + 4 * metrics_.frame_w;
        g.height = screen.height() + 4 * metrics_.frame_h;
        return g;
    }
    int sw, sh;
    const term_window* t = term_of(w);
    if (saved_window_size(w, t ? t->view_name : std::string(), sw, sh)) {
        if (sw > g.width) g.width = sw;
        if (sh > g.height) g.height = sh;
    }
    auto it = placement_.find(w);
    int code = it == placement_.end() ? 0 : it->second;
    place_area area{0, 0, client.width() - 1, client.height() - 1};
    if (code == 0) {
        // Code 0 places right of the menu-tree pane, its left edge moved left (not below 0)
        // so that the root screen and two frame widths fit.
        if (int edge = tree_pane_edge(); edge > 0) {
            int cols = std::max<int>(scr_root ? scr_root->width_c : 0, SCR_NOMINAL_COLS);
            int root_w = cols * metrics_.cell_w() + 2 * metrics_.frame_w;
            area.left = std::max(0, std::min(edge, area.right - root_w));
        }
    }
    place_window(code, area, cell_round(w->col, metrics_.cell_w()), cell_round(w->row, metrics_.cell_h()), g);
    return g;
}

QRect qt_gui::object_rect(const scr_object* so) const {
    rect_metrics m;
    m.Wn = metrics_.cell_w(), m.H = metrics_.cell_h(), m.Tn = metrics_.line_h;
    m.Wf = metrics_.fixed_w, m.Tf = metrics_.line_h, m.M = 2 * metrics_.char_w, m.vscroll = metrics_.vscroll_w;
    rect_object o;
    o.w = so->width, o.h = so->height, o.c = so->col, o.r = so->row;
    o.wB = so->width_c, o.hB = so->height_c, o.cB = so->col_c;
    o.F = so->flags, o.P = so->size_pct, o.K = so->kind, o.L = so->ctl_flags;
    o.win_cols = so->window ? so->window->width_c : 80;
    const void* pic = nullptr;
    if (so->kind == SK_PICTURE) pic = so->extra;
    if (so->kind == SK_BUTTON && so->extra) {
        auto* pics = static_cast<const sobj_button_pics*>(so->extra);
        pic = pics->pics[0];
        o.pressed_pic = pics->pics[1] != nullptr;
    }
    if (pic) const_cast<graphics_cache&>(graphics_).picture_size(pic, o.pic_w, o.pic_h);
    if (const scr_object* area = review_area_of(so)) {
        // Placed in the area's client area; an object may end on one of its column lines, or
        // reach beyond its right edge.
        QRect a = object_rect(area);
        o.in_review = true;
        o.review_x = a.x(), o.review_y = a.y();
        int e = so->col_c + so->width_c;
        for (int c : review_column_lines(area))
            if (c >= e) {
                o.on_column_line = c == e;
                break;
            }
        o.review_overhang = e - (area->col_c + area->width_c);
    }
    if (so->kind == SK_PICTURE && so->window) {
        if (const term_window* t = term_of(so->window)) o.win_w = t->width(), o.win_h = t->height();
    }
    rect_px r = calc_rect(m, o);
    return QRect(r.x, r.y, r.width, r.height);
}

std::string qt_gui::painted_text(const scr_object* o) const {
    auto it = texts_.find(o);
    return it == texts_.end() ? std::string() : it->second;
}

void qt_gui::ensure_main_shown() {
    if (frame_->main_hidden()) frame_->show_main();
    else if (!frame_->isVisible()) frame_->show();
}

int qt_gui::win_show(scr_window* window, const char* title, int mode) {
    term_window* t = term_of(window);
    bool created = !t;
    if (!t) {
        ensure_main_shown();
        t = new term_window(*this, window);
        window->term = t;
        if (window->flags & 0x2) {
            t->setParent(frame_->mdi()->viewport());
        } else {
            t->frame = frame_->mdi()->addSubWindow(t);
            t->frame->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        // The window takes its parent's menu-tree view; one without a parent, the main tree's
        // while no terminal window is shown.
        if (window->parent && window->parent->term) {
            t->tree_view = term_of(window->parent)->tree_view;
        } else {
            bool any_shown = false;
            for (QMdiSubWindow* sub : frame_->mdi()->subWindowList())
                if (auto* other = dynamic_cast<term_window*>(sub->widget()))
                    if (other != t && !(other->window()->flags & SW_HIDDEN) && sub->isVisible()) any_shown = true;
            t->tree_view = !any_shown;
        }
        if ((window->flags & SW_MENU) && !(window->flags & SW_POPUP)) attach_tree_view(window);
        mode = 1;
    }
    if (title) {
        t->title = title;
        QString shown = q_text(view_title(t->view_name, t->title));
        t->setWindowTitle(shown);
        if (t->frame) t->frame->setWindowTitle(shown);
    }
    if (mode) {
        t->geometry = layout(window);
        win_geometry natural = natural_size(metrics_, window->width, window->height, window->flags & 0x200,
                                            window->flags & 0x40);
        t->natural_w = natural.width, t->natural_h = natural.height;
        t->extra_w = (window->flags & SW_FULL) ? 0 : t->geometry.width - natural.width;
        t->extra_h = (window->flags & SW_FULL) ? 0 : t->geometry.height - natural.height;
        QWidget* outer = t->frame ? static_cast<QWidget*>(t->frame) : t;
        // A terminal window can be enlarged up to the screen, never made smaller than its natural size.
        if (!(window->flags & SW_FULL)) outer->setMinimumSize(natural.width, natural.height);
        if (QScreen* s = QGuiApplication::primaryScreen()) outer->setMaximumSize(s->size().expandedTo(outer->minimumSize()));
        outer->setGeometry(t->geometry.x, t->geometry.y, t->geometry.width, t->geometry.height);
        int inner_w = natural.width - 4 * metrics_.frame_w, inner_h = natural.height - 4 * metrics_.frame_h - metrics_.caption_h;
        t->setMinimumSize(std::max(0, inner_w), std::max(0, inner_h));
        if (created && (window->flags & SW_FULL)) {
            ++maximised_;
            frame_->showMaximized();
            if (t->frame) t->frame->showMaximized();
        }
    }
    if (!(window->flags & SW_HIDDEN)) {
        frame_->start_status_timer();
        if (t->frame) t->frame->show();
        t->show();
    }
    t->update();
    return 0;
}

void qt_gui::win_destroy(scr_window* window) {
    term_window* t = term_of(window);
    if (!t) return;
    for (scr_object* o = window->oldest; o; o = o->newer) {
        if (o->control) sobj_destroy(o);
        texts_.erase(o);
    }
    window->term = nullptr;
    if ((window->flags & SW_FULL) && maximised_ > 0 && --maximised_ == 0) frame_->showNormal();
    if (t->frame) {
        frame_->mdi()->removeSubWindow(t->frame);
        delete t->frame;  // deletes the terminal window too
    } else {
        delete t;
    }
}

void qt_gui::attach_tree_view(scr_window* w) {
    term_window* t = term_of(w);
    if (!t || t->tree_view) return;
    if (!(w->flags & 0x8000) && !menu_tree_requested()) return;
    clear_menu_tree_request();
    t->tree_view = true;
}

bool qt_gui::in_tree(const scr_window* w) const {
    const term_window* t = w ? term_of(const_cast<scr_window*>(w)) : nullptr;
    return tree_mode() && t && t->tree_view;
}

void qt_gui::win_set_flags(scr_window* window, int mode, uint32_t bits) {
    term_window* t = term_of(window);
    if (t && !(mode & 0x2) && (bits & SW_MENU) && !(window->flags & SW_POPUP)) attach_tree_view(window);
    if (!t || !(bits & SW_HIDDEN)) return;
    QWidget* outer = t->frame ? static_cast<QWidget*>(t->frame) : t;
    // A shown window whose grid has unsaved sort or filter changes offers to save them first.
    if (!(mode & 0x2) && outer->isVisible() && t->view_changed) term_view_ask_save(t);
    if (!(mode & 0x2)) outer->hide();  // set: hidden; cleared (mode 2): shown
    else {
        outer->show();
        t->show();
    }
}

void qt_gui::win_activate(scr_window* window, int repaint) {
    scr_active_window = window;
    scr_input_window = window;
    if (!window) return;
    term_window* t = term_of(window);
    if (!t) return;
    if (t->frame) frame_->mdi()->setActiveSubWindow(t->frame);
    if (repaint) t->update();
    if (window->focus && window->focus->control) control_of(window->focus)->setFocus();
    else t->setFocus();
}

void qt_gui::set_text(scr_object* o, const char* text) {
    if (!text) return;
    QWidget* c = control_of(o);
    if (is_edit(c)) {
        edit_set_text(c, q_text(gui_entry_text(o, text)));
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        b->setText(q_text(o->kind == SK_BUTTON ? std::string(text) : trim_trailing(text)));
    } else if (o->kind == SK_BOX) {
        // A box keeps its last non-empty title.
        std::string title = trim_trailing(std::string(text).substr(0, 1023));
        if (!title.empty()) texts_[o] = title;
    } else {
        texts_[o] = o->kind == SK_TEXT ? prepare_text(o, text) : std::string(text);
    }
}

// The band of a box's title: one text height centred on its top line.
static QRect title_band(const QRect& box, int line_h) {
    return QRect(box.x(), std::max(0, box.y() - line_h / 2), box.width(), line_h);
}

// Carries the object's state flags to its control: hidden, checked, disabled, password echo.
static void flags_to_control(scr_object* o, QWidget* c) {
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        if (o->kind == SK_CHECK || o->kind == SK_RADIO) {
            // The program sets every button's state itself: radio buttons sharing a parent
            // must not clear each other.
            b->setAutoExclusive(false);
            b->setCheckable(true);
            b->setChecked(o->flags & SO_CHOSEN);
        }
        b->setEnabled(!(o->flags & SO_DISPLAY_ONLY));
    }
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->setEchoMode((o->flags & SO_PASSWORD_ECHO) ? QLineEdit::Password : QLineEdit::Normal);
        e->setAlignment((o->flags & SO_RIGHT) ? Qt::AlignRight : (o->flags & SO_CENTRE) ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    c->setVisible(!(o->flags & SO_DISABLED));
}

void qt_gui::join_neighbours(scr_object* o) {
    // A re-layout asked for by a neighbour keeps the joins it found.
    if (o->ctl_flags & LF_RELAYOUT) {
        o->ctl_flags &= uint8_t(~LF_RELAYOUT);
        return;
    }
    std::vector<join_item> items;
    std::vector<scr_object*> objects;
    size_t me = 0;
    for (scr_object* q = o->window->oldest; q; q = q->newer) {
        if (q == o) me = items.size();
        items.push_back(join_item{q->col, q->row, q->width, q->height, q->kind, q->flags, q->ctl_flags});
        objects.push_back(q);
    }
    bool marked = update_joins(items, me);
    for (size_t i = 0; i < items.size(); ++i) objects[i]->ctl_flags = uint8_t(items[i].L);
    if (!marked) return;
    for (size_t i = 0; i < objects.size(); ++i) {
        scr_object* q = objects[i];
        if (i == me || !(q->ctl_flags & LF_RELAYOUT)) continue;
        if (q->control) gui_sobj_modify(q, 0, 0, q->row, q->col, 0, 0, nullptr);
        q->ctl_flags &= uint8_t(~LF_RELAYOUT);
    }
}

int qt_gui::sobj_show(scr_object* o, const char* text, int activate) {
    if (o->kind == SK_GRID || o->kind == SK_GRID_COLUMN) return grid_show(o, text, activate);
    if (!o->window->term) win_show(o->window, nullptr, 0);
    term_window* t = term_of(o->window);
    // What a hidden window shows again: check boxes, radio buttons and picture buttons always;
    // other buttons, entry fields and review areas unless it is a menu window; texts and images
    // only outside tree mode or in a window that is shown even there.
    bool pictured = o->kind == SK_BUTTON && o->extra && static_cast<sobj_button_pics*>(o->extra)->pics[0];
    switch (o->kind) {
    case SK_CHECK: case SK_RADIO: show_hidden(o->window, true); break;
    case SK_BUTTON: show_hidden(o->window, pictured); break;
    case SK_ENTRY: case SK_REVIEW: show_hidden(o->window, false); break;
    case SK_TEXT: case SK_PICTURE:
        if (!tree_mode() || (o->window->flags & SW_POPUP)) show_hidden(o->window, false);
        break;
    default: break;
    }
    if (!o->control) {
        QWidget* c = nullptr;
        QWidget* parent = parent_of(o);
        switch (o->kind) {
        case SK_ENTRY:
            if (o->height_c <= 1 && o->width_c > 1) {
                auto* e = new QLineEdit(parent);
                e->setFrame(false);
                c = e;
            } else {
                auto* m = new multi_edit(parent, o->height_c > 1);
                m->viewport()->setProperty("tvx_object", QVariant::fromValue<void*>(o));
                m->viewport()->installEventFilter(entry_filter_);
                c = m;
            }
            c->setContextMenuPolicy(Qt::DefaultContextMenu);
            c->installEventFilter(entry_filter_);
            break;
        case SK_BUTTON:
            c = new look_button(parent, o, *this);
            c->installEventFilter(entry_filter_);
            break;
        case SK_CHECK: c = new QCheckBox(parent); break;
        case SK_RADIO: c = new QRadioButton(parent); break;
        case SK_PICTURE:
            if (!(o->flags & SO_PICTURE_PAINTED)) c = new image_widget(*this, o, parent);
            break;
        case SK_TEXT:
            // A text in the rows of a review area is a window of the area; others the terminal
            // window paints.
            if (parent != t) c = new text_window(*this, o, parent);
            break;
        case SK_REVIEW:
            if (!(o->window->flags & 0xC0)) {
                // The first area of the window makes room for its scroll bar.
                o->window->flags |= 0x40;
                win_show(o->window, nullptr, 1);
            }
            c = new review_area(*this, o, t);
            break;
        default: break;  // painted by the terminal window
        }
        if (c) {
            if (o->kind == SK_CHECK || o->kind == SK_RADIO) c->installEventFilter(entry_filter_);
            c->setProperty("tvx_object", QVariant::fromValue<void*>(o));
            c->setFocusPolicy(o->kind == SK_ENTRY ? Qt::ClickFocus : Qt::NoFocus);
            o->control = c;
        } else {
            o->control = t;  // the terminal window draws it
        }
    }
    bool has_font = o->kind == SK_ENTRY || o->kind == SK_TEXT || o->kind == SK_BUTTON || o->kind == SK_CHECK ||
                    o->kind == SK_RADIO;
    if (has_font) object_font(fonts_, o);
    join_neighbours(o);
    QRect r = object_rect(o);
    o->ctl_x = uint16_t(r.x());
    o->ctl_y = uint16_t(r.y());
    o->ctl_width = uint16_t(r.width());
    o->ctl_height = uint16_t(r.height());
    if (text && (o->kind == SK_ENTRY || o->kind == SK_TEXT)) fit_caption(fonts_, o, text);
    if (has_font && o->control != t) {
        control_of(o)->setFont(fonts_.font(font_slot(o)));
        if (auto* e = qobject_cast<QLineEdit*>(control_of(o))) e->setTextMargins(0, 0, 0, 0);
    }
    set_text(o, text);
    apply_colours(o);
    if (o->control != t && (o->kind == SK_ENTRY || o->kind == SK_BUTTON || o->kind == SK_GRID_COLUMN)) {
        // The help text is the control's tooltip.
        // A password-echo field shows none: its tip must never give its contents away.
        std::string help = o->help && !(o->kind == SK_ENTRY && (o->flags & SO_PASSWORD_ECHO))
                               ? std::string(o->help).substr(0, 79) : std::string();
        control_of(o)->setToolTip(q_text(help));
    }
    if (o->kind == SK_BUTTON && o->extra) {
        // A button with pictures shows its normal picture, fitted into it.
        auto* b = static_cast<QPushButton*>(control_of(o));
        if (const QImage* image = graphics_.picture_image(static_cast<sobj_button_pics*>(o->extra)->pics[0])) {
            b->setIcon(QIcon(QPixmap::fromImage(*image)));
            b->setIconSize(r.size() - QSize(4, 4));
        }
    }
    if (o->control != t) {
        control_of(o)->setGeometry(r);
        flags_to_control(o, control_of(o));
        if (activate) control_of(o)->setFocus();
    }
    if (o->kind == SK_REVIEW) adopt_rows(o);
    t->update(r.adjusted(0, -metrics_.line_h, 0, 0));
    return 0;
}

void qt_gui::show_hidden(scr_window* w, bool force) {
    term_window* t = term_of(w);
    if (!t || w == scr_root || !(w->flags & SW_HIDDEN)) return;
    // A menu window stays hidden unless forced: its buttons are chosen from a menu.
    if (!force && (w->flags & SW_MENU) && !(w->flags & SW_POPUP)) return;
    w->flags &= ~SW_HIDDEN;
    t->tree_view = false;  // a shown window chooses its buttons itself
    clear_menu_tree_request();
    frame_->start_status_timer();
    if (t->frame) t->frame->show();
    t->show();
}

QWidget* qt_gui::parent_of(const scr_object* o) const {
    const scr_object* area = review_area_of(o);
    if (auto* a = area ? dynamic_cast<review_area*>(control_of(const_cast<scr_object*>(area))) : nullptr)
        return a->client();
    return term_of(o->window);
}

void qt_gui::adopt_rows(scr_object* area) {
    // Objects of the rows shown before their area move into it.
    term_window* t = term_of(area->window);
    for (scr_object* q = area->window->oldest; q; q = q->newer) {
        if (!q->control || review_area_of(q) != area) continue;
        QWidget* c = q->control == t ? nullptr : control_of(q);
        if (c && c->parentWidget() == parent_of(q)) continue;
        char kept[1024];
        int n = sobj_get_text(q, kept, sizeof kept);
        sobj_destroy(q);
        gui_sobj_show(q, n > 0 ? kept : nullptr, 0, 0);
    }
}

int qt_gui::sobj_modify(scr_object* o, int mode, uint32_t bits, double row, double col, int fg, int bg,
                        const char* text) {
    if (!o->control) return 0;
    if (o->kind == SK_GRID) {
        grid_view* g = grid_of(o);
        return g ? g->modify(mode, bits, row, col) : 0;
    }
    if (o->kind == SK_GRID_COLUMN) {
        auto* c = dynamic_cast<grid_column*>(control_of(o));
        return c ? c->modify(mode, bits, row, col, fg, bg, text) : 0;
    }
    term_window* t = term_of(o->window);
    QRect old = object_rect(o);
    const QRect kept(o->ctl_x, o->ctl_y, o->ctl_width, o->ctl_height);
    const double old_col = o->col;
    const bool in_area = review_area_of(o) != nullptr;
    if (row >= 0) {
        o->row = row;
        o->row_c = uint8_t(row);
    }
    if (col >= 0) {
        o->col = col;
        o->col_c = uint8_t(col);
    }
    set_text(o, text);
    apply_colours(o);
    join_neighbours(o);
    QRect r = object_rect(o);
    // An object of a review area that keeps its column keeps its place across the area's rows:
    // its x and width stay as they were.
    if (in_area && o->col == old_col && kept.width() > 0 && r.x() != kept.x()) {
        r.setX(kept.x());
        r.setWidth(kept.width());
    }
    o->ctl_x = uint16_t(r.x()), o->ctl_y = uint16_t(r.y());
    o->ctl_width = uint16_t(r.width()), o->ctl_height = uint16_t(r.height());
    if (text && (o->kind == SK_ENTRY || o->kind == SK_TEXT)) {
        fit_caption(fonts_, o, text);
        if (o->control != t) control_of(o)->setFont(fonts_.font(font_slot(o)));
    }
    if (o->control != t) {
        control_of(o)->setGeometry(r);
        flags_to_control(o, control_of(o));
    }
    if (!t) return 0;
    if (o->kind == SK_BOX && text && fg == 0 && bg == 0) {
        // Only the title changed: only its band is repainted.
        t->update(title_band(r, metrics_.line_h));
    } else {
        t->update(old.adjusted(0, -metrics_.line_h, 0, 0));
        t->update(r.adjusted(0, -metrics_.line_h, 0, 0));
    }
    return 0;
}

void qt_gui::sobj_destroy(scr_object* o) {
    if (flashed_ == o) flashed_ = nullptr;
    if (o->kind == SK_GRID || o->kind == SK_GRID_COLUMN) {
        grid_destroy(o);
        return;
    }
    term_window* t = o->window ? term_of(o->window) : nullptr;
    if (o->kind == SK_REVIEW && o->control && o->control != t && o->window) {
        // The controls of the rows go with the area's window; their objects stay, to be shown
        // again.
        QWidget* client = static_cast<review_area*>(control_of(o))->client();
        for (scr_object* q = o->window->oldest; q; q = q->newer)
            if (q != o && q->control && q->control != t && control_of(q)->parentWidget() == client) sobj_destroy(q);
    }
    if (o->control && o->control != t) delete control_of(o);
    else if (t) t->update(object_rect(o).adjusted(0, -metrics_.line_h, 0, 0));
    if (o->kind == SK_PICTURE && o->extra) {
        // An image holds a picture of the cache as its extra data.
        graphics_.picture_release(o->extra);
        o->extra = nullptr;
    }
    texts_.erase(o);
    o->ctl_word1 = 0;  // the font slot
    o->control = nullptr;
}

void qt_gui::apply_colours(scr_object* o) {
    QWidget* c = control_of(o);
    if (!c || c == o->window->term) return;
    // Texts and review areas paint their own colours.
    if (o->kind == SK_TEXT || o->kind == SK_REVIEW) {
        c->update();
        return;
    }
    colour_pair pair;
    QPalette::ColorRole text = QPalette::WindowText, back = QPalette::Window;
    if (o->kind == SK_ENTRY) {
        pair = edit_colours(o, flashed_ == o);
        text = QPalette::Text, back = QPalette::Base;
    } else if (o->kind == SK_BUTTON) {
        pair = (o->flags & SO_CURRENT) ? current_colours.defbutton : current_colours.button;
        text = QPalette::ButtonText, back = QPalette::Button;
    } else {
        pair = static_colours(o, flashed_ == o);
    }
    QPalette pal = c->palette();
    pal.setColor(text, q_colour(pair.text));
    pal.setColor(back, q_colour(pair.back));
    c->setPalette(pal);
    c->setAutoFillBackground(o->kind != SK_ENTRY);
}

static void colours_of_tree(qt_gui& gui, scr_window* w) {
    for (; w; w = w->next) {
        for (scr_object* o = w->oldest; o; o = o->newer)
            if (o->control) gui.apply_colours(o);
        if (auto* t = gui.term_of(w)) t->update();
        colours_of_tree(gui, w->first_child);
    }
}

void qt_gui::colours_reset(int repaint) {
    if (repaint) colours_of_tree(*this, scr_root);
}

void qt_gui::fonts_reset(scr_window* w) {
    if (!w) return;
    scr_window* input = scr_input_window;
    bool root = w == scr_root;
    if (root) fonts_.reset();
    if (term_window* t = term_of(w)) {
        bool hidden = root || !(t->frame ? t->frame->isVisible() : t->isVisible());
        win_show(w, nullptr, 1);
        for (scr_object* o = w->oldest; o; o = o->newer) {
            o->ctl_word1 = 0;
            if (!o->control) continue;
            std::string kept = painted_text(o);
            gui_sobj_show(o, kept.empty() ? nullptr : kept.c_str(), 0, 0);
        }
        win_show(w, nullptr, 1);
        if (hidden) (t->frame ? static_cast<QWidget*>(t->frame) : t)->hide();
    }
    for (scr_window* c = w->first_child; c; c = c->next) fonts_reset(c);
    if (root) gui_set_input_window(input, 1);
}

void qt_gui::status_text(const char* text, int message_style, int status_only) {
    if (status_only && status_message_) return;
    status_message_ = message_style != 0;
    frame_->statusBar()->showMessage(q_text(text ? text : ""));
}

void qt_gui::beep() {
    ++beeps_;
    QApplication::beep();
}

void qt_gui::resize_screen() {
    measure_cell();
    frame_->update();
}

int qt_gui::message_box(const char* caption, const char* text) {
    QMessageBox::information(frame_, q_text(caption), q_text(text));
    return 1;
}

void qt_gui::to_front(int) {
    frame_->raise();
    frame_->activateWindow();
}

void* qt_gui::picture_load(const char* name) { return graphics_.picture_load(name); }
void qt_gui::picture_release(void* picture) { graphics_.picture_release(picture); }

bool qt_gui::key_held(int vk) {
    if (vk == VK_SHIFT) return modifiers_ & Qt::ShiftModifier;
    if (vk == VK_CONTROL) return modifiers_ & Qt::ControlModifier;
    return true;  // a repeated key is still down while its events come
}

long qt_gui::main_window() { return long(frame_->winId()); }

int qt_gui::sobj_get_text(scr_object* o, char* buffer, int length) {
    if (length <= 0) return 0;
    std::string text;
    QWidget* c = control_of(o);
    if (is_edit(c)) text = tvx_text(edit_text(c));
    else if (auto* b = qobject_cast<QAbstractButton*>(c)) text = tvx_text(b->text());
    else if (o->kind == SK_TEXT || o->kind == SK_BOX) text = painted_text(o);
    size_t n = std::min(text.size(), size_t(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return int(n);
}

void qt_gui::set_prog_title(const char* text, int marker) { frame_->set_app_title(text ? text : "", marker != 0); }

void qt_gui::set_frame_text(frame_text_kind kind, const char* text) {
    std::string t = text ? text : "";
    switch (kind) {
    case ft_app_title: frame_->setWindowTitle(q_text(t)); break;
    case ft_menu_title: frame_->set_item_title(t); break;
    case ft_frame_text: frame_->set_indicator_text(t); break;
    case ft_pane1: frame_->set_pane(1, t); break;
    case ft_pane2: frame_->set_pane(2, t); break;
    }
}

int qt_gui::metric(int what) {
    QScreen* s = QGuiApplication::primaryScreen();
    QSize client = frame_->mdi()->viewport()->size();
    switch (what) {
    case 1: return metrics_.cell_w();
    case 2: return metrics_.cell_h();
    case 3: return s ? s->size().width() : 0;
    case 4: return s ? s->size().height() : 0;
    case 5: return client.width();
    case 6: return client.height();
    default: return 0;
    }
}

void qt_gui::busy(int kind) {
    if (kind == 0) {
        delete progress_;
        progress_ = nullptr;
    } else if (!progress_) {
        progress_ = new progress_window(frame_, kind, metrics_.cell_w(), metrics_.cell_h());
    }
}
