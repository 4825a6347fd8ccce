// The controls of the screen objects: made and shown, joined to their neighbours, adopted by a
// review area, destroyed, and given their colours and fonts; the images with a window of their own.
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
        QColor back = (object_->bg & 0x8000) ? q_colour_555(object_->bg) : q_colour(default_background());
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

// ---- the controls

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
            if (!(o->window->flags & (SW_SCROLL_ROOM | SW_NO_SCROLL_ROOM))) {
                // The first area of the window makes room for its scroll bar.
                o->window->flags |= SW_SCROLL_ROOM;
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
    sobj_place(o, row, col);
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
