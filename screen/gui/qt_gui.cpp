// The Qt back end: its event loop and key filter, the cell metrics and the layout of windows,
// windows shown, activated and destroyed, the status line, message boxes and metrics (the main
// frame and terminal windows: term_window.cpp; the controls: controls.cpp; entry: entry.cpp).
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
QColor q_colour_555(uint16_t colour) { return q_colour(rgb_from_555(colour)); }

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
    win_geometry g = natural_size(metrics_, w->width, w->height, w->flags & SW_FIXED_WIDTH, w->flags & SW_SCROLL_ROOM);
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
        if (window->flags & SW_NO_FRAME) {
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
        win_geometry natural = natural_size(metrics_, window->width, window->height, window->flags & SW_FIXED_WIDTH,
                                            window->flags & SW_SCROLL_ROOM);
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
    if (!(w->flags & SW_TREE_MENU) && !menu_tree_requested()) return;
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
