/*
 * Decides how a push button looks and paints it. A paint event collects the object's flags, focus,
 * colours and caption into a button_paint, then draws either the picture for that look or a plain
 * or themed face with icon and caption. One pointer shared by all look_buttons names the hovered
 * button: mouse moves set it, and leaving or destroying that button clears it. Moving the mouse
 * can also change the model, by taking the chosen flag from the window's focus button.
 */
#include "screen/gui/button_look.h"

#include "screen/gui/qt_gui.h"
#include "screen/screen.h"

#include <QMouseEvent>
#include <QBitmap>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

// The tests run in order of rank: display-only beats everything, then pressed, then default, then
// hot or normal. SO_CHOSEN counts just for a button that is current or has SO_BUTTON_STATE; on
// another button it is ignored.
int button_look(uint32_t f, bool current, bool no_default_look, bool hovered) {
    if (f & SO_DISPLAY_ONLY) return LOOK_DISABLED;
    if (current || (f & SO_BUTTON_STATE)) {
        if (f & SO_CHOSEN) return LOOK_PRESSED;
        // A button with SO_BUTTON_ALWAYS needs SO_FOCUS_LOOK or SO_CURRENT as well to get the
        // default look; otherwise it falls through to hot or normal.
        bool ordinary = !(f & SO_BUTTON_ALWAYS) || (f & (SO_FOCUS_LOOK | SO_CURRENT));
        if (ordinary && !no_default_look) return hovered ? LOOK_HOT : LOOK_DEFAULT;
    }
    return hovered ? LOOK_HOT : LOOK_NORMAL;
}

// A code of 10 or more means several lines, and the rest is the place: 15 gives multi-line with
// place 5, centred both ways. A rest outside 1..9 falls back to top left, as with 10 or 25. Codes
// of 0 or below return the defaults of caption_place.
caption_place caption_place_of(int code) {
    caption_place c;
    if (code <= 0) return c;
    if (code >= 10) c.multi = true, code -= 10;
    // Places run left to right, then top to bottom. Entry 0 just fills the index, since the range
    // test below does not let 0 through.
    static const int align[10] = {
        0,
        Qt::AlignLeft | Qt::AlignTop,     Qt::AlignHCenter | Qt::AlignTop,     Qt::AlignRight | Qt::AlignTop,
        Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
        Qt::AlignLeft | Qt::AlignBottom,  Qt::AlignHCenter | Qt::AlignBottom,  Qt::AlignRight | Qt::AlignBottom,
    };
    c.align = code >= 1 && code <= 9 ? align[code] : int(Qt::AlignLeft | Qt::AlignTop);
    return c;
}

// The first matching case wins: flat, theme, pressed or default look, the object's own colours,
// the ordinary button. So an own foreground has no effect on a themed or pressed button that is
// not flat, and outside flat buttons an own background counts just together with an own
// foreground.
colour_pair button_colours(const button_colour_in& in, const attr_colours& c) {
    colour_pair r;
    if (in.flat) {
        r = {in.own_fg ? in.fg : c.normal.text, in.own_bg ? in.bg : in.window_bg};
    } else if (in.theme) {
        // The back is silver unless the text is silver too; then it is the complement, 0x3F3F3F.
        r = {c.button.text, c.button.text == 0xC0C0C0 ? (~0xC0C0C0u & 0xFFFFFF) : 0xC0C0C0u};
    } else if (in.look == LOOK_PRESSED || in.look == LOOK_DEFAULT || (in.look == LOOK_HOT && in.hot_default)) {
        r = c.defbutton;
    } else if (in.own_fg) {
        r = {in.fg, in.own_bg ? in.bg : c.button.back};
    } else {
        r = c.button;
    }
    // Equal colours would hide the caption, so the text turns into the complement of the back:
    // 0xFFFFFF on itself becomes 0x000000.
    if (r.text == r.back) r.text = ~r.back & 0xFFFFFF;
    return r;
}

// Empty parts at the end are dropped, since they would count as lines and shift a centred or
// bottom caption; empty parts in between stay as blank lines. "a<br><BR>b<br>" gives "a", "" and
// "b". One part remains even for an empty caption.
QStringList caption_lines(const QString& caption) {
    QStringList lines = caption.split(QRegularExpression("<br>", QRegularExpression::CaseInsensitiveOption));
    while (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Draws a one-pixel frame plus a grey inner edge, at the bottom and right normally and at the top
// and left when pressed. The right and bottom lines come after the left and top ones, so they own
// the shared corners.
static void bevel(QPainter& p, const QRect& r, int look) {
    int w = r.width(), h = r.height(), right = w - 1, bottom = h - 1;
    bool pressed = look == LOOK_PRESSED;
    QColor grey(128, 128, 128);
    p.save();
    p.translate(r.topLeft());
    p.setPen(pressed ? Qt::black : look == LOOK_HOT ? grey : Qt::white);
    p.drawLine(0, bottom, 0, 0);
    p.drawLine(0, 0, right, 0);
    p.setPen(pressed ? Qt::white : Qt::black);
    p.drawLine(right, 0, right, bottom);
    p.drawLine(0, bottom, right, bottom);
    p.setPen(grey);
    if (pressed) {
        p.drawLine(w - 2, 1, 1, 1);
        p.drawLine(1, 1, 1, bottom);
    } else {
        p.drawLine(1, bottom - 1, w - 2, bottom - 1);
        p.drawLine(w - 2, bottom - 1, w - 2, 0);
    }
    p.restore();
}

// Draws the caption into r: one line, or in multi-line mode one line per "<br>" part. With
// `opaque`, each line's text is drawn on that colour, else transparently.
static void draw_caption(QPainter& p, const QRect& r, const QString& text, int align, bool multi,
                         const QColor* opaque = nullptr) {
    auto line = [&](const QRect& at, int flags, const QString& t) {
        if (opaque) p.fillRect(p.boundingRect(at, flags, t), *opaque);
        p.drawText(at, flags, t);
    };
    if (!multi) {
        line(r, align | Qt::TextShowMnemonic | Qt::TextSingleLine, text);
        return;
    }
    QStringList lines = caption_lines(text);
    int lh = p.fontMetrics().height(), n = int(lines.size());
    int top = r.top();
    // Two lines of 15 in a height of 40 start (40 - 30) / 2 = 5 below the top. QRect::bottom() is
    // the last row inside, hence the + 1 for bottom alignment.
    if (align & Qt::AlignVCenter) top = r.top() + (r.height() - n * lh) / 2;
    else if (align & Qt::AlignBottom) top = r.bottom() + 1 - n * lh;
    // Too many lines would start above the painter's origin and lose the first one; with top 1,
    // height 20 and two lines of 15, the start of -4 becomes 0.
    top = std::max(0, top);
    int h = align & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignLeft);
    for (const QString& one : lines) {
        line(QRect(r.left(), top, r.width(), lh), h | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, one);
        top += lh;
    }
}

// Draws nothing without a position code. The background is filled just behind each line's text, so
// the rest of the picture stays visible.
void paint_picture_caption(QPainter& p, const QRect& r, const QString& caption, int position, const colour_pair& c) {
    caption_place place = caption_place_of(position);
    if (position <= 0 || caption.isEmpty()) return;
    QString text = caption;
    while (!text.isEmpty() && text.back().unicode() <= ' ') text.chop(1);
    QColor back = q_colour(c.back);
    p.setPen(q_colour(c.text));
    draw_caption(p, r.adjusted(1, 1, -2, -2), text, place.align, place.multi, &back);
}

void paint_button(QPainter& p, const QRect& r, const button_paint& b, const QWidget* widget) {
    caption_place place = caption_place_of(b.position);
    // Without a position code the caption is centred vertically, and "<br>" splits it unless the
    // button is one row high.
    if (b.position <= 0) {
        place.multi = !b.one_row;
        place.align = (b.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    QRect text_r = b.flat ? r : r.adjusted(1, 1, -2, -2);
    // A flat button has no pressed look: it is painted as normal, so its caption does not shift
    // either.
    int look = b.flat && b.look == LOOK_PRESSED ? LOOK_NORMAL : b.look;
    if (b.theme && !b.flat && widget) {
        QStyleOptionButton opt;
        opt.initFrom(widget);
        opt.rect = r;
        // The state is rebuilt from the look alone, so what initFrom read from the widget's own
        // focus or mouse state cannot contradict it.
        opt.state = QStyle::State_None;
        if (look != LOOK_DISABLED) opt.state |= QStyle::State_Enabled;
        if (look == LOOK_HOT) opt.state |= QStyle::State_MouseOver;
        if (look == LOOK_PRESSED) opt.state |= QStyle::State_Sunken;
        else opt.state |= QStyle::State_Raised;
        if (look == LOOK_DEFAULT) opt.features |= QStyleOptionButton::DefaultButton, opt.state |= QStyle::State_HasFocus;
        widget->style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, widget);
    } else {
        // Must come before the icon is placed, because the icon's position is taken from text_r:
        // both then move with the pressed face.
        if (look == LOOK_PRESSED) text_r.translate(1, 1);
        p.fillRect(r, q_colour(b.colours.back));
        if (!b.flat) bevel(p, r, look);
    }
    if (b.icon && !b.icon->isNull()) {
        // The icon at the caption's left + 2 (one pixel lower, silver transparent, over a theme),
        // at most 16 by 16; the caption starts after it.
        QRect src(0, 0, std::min(b.icon->width(), 16), std::min(b.icon->height(), 16));
        QPoint at(text_r.left() + 2, text_r.top() + (text_r.height() - src.height()) / 2 + (b.theme ? 1 : 0));
        if (b.theme) {
            QPixmap see_through = *b.icon;
            see_through.setMask(b.icon->createMaskFromColor(QColor(192, 192, 192)));
            p.drawPixmap(at, see_through, src);
        } else {
            p.drawPixmap(at, *b.icon, src);
        }
        // With an icon 16 wide the caption area starts 2 + 16 + 2 = 20 pixels to the right, or 17
        // when the caption is centred horizontally.
        text_r.setLeft(text_r.left() + 2 + src.width() + ((place.align & Qt::AlignHCenter) ? -1 : 2));
    }
    // The white copy, one pixel right and down, has to be drawn first so that the grey text lies
    // over it and looks engraved.
    if (look == LOOK_DISABLED) {
        p.setPen(Qt::white);
        draw_caption(p, text_r.translated(1, 1), b.caption, place.align, place.multi);
        p.setPen(QColor(128, 128, 128));
    } else {
        p.setPen(q_colour(b.colours.text));
    }
    draw_caption(p, text_r, b.caption, place.align, place.multi);
    if (look == LOOK_DEFAULT && !b.theme) {
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so the far sides are pulled in by one more. In a width of 20 the outline runs
        // from 3 to 16, leaving 3 pixels on each side.
        QRect focus = b.flat ? r.adjusted(1, 1, -2, -2) : r.adjusted(3, 3, -4, -4);
        QPen pen(q_colour(b.colours.text), 1, Qt::DotLine);
        p.setPen(pen);
        // A brush set earlier on the painter would fill the rectangle over the caption.
        p.setBrush(Qt::NoBrush);
        p.drawRect(focus);
    }
}

// Reads the object without changing it. A button's `extra` must be null or point to a
// sobj_button_pics, since it is cast unchecked; the caption is cut to 200 characters.
button_paint button_paint_of(const scr_object* o, const QString& caption, bool hovered) {
    const scr_window* w = o->window;
    button_paint b;
    b.look = button_look(o->flags, w && w->focus == o, w && (w->flags & SW_PANE_SELECT), hovered);
    b.flat = o->flags & SO_FLAT;
    b.theme = current_colours.button_theme;
    b.centred = true;
    b.one_row = o->height <= 1 || o->size_pct > 100;
    b.caption = caption.left(200);
    if (o->extra) b.position = static_cast<const sobj_button_pics*>(o->extra)->text_pos;
    button_colour_in in;
    in.look = b.look;
    in.flat = b.flat;
    in.theme = b.theme;
    in.hot_default = hovered && (o->flags & SO_CURRENT);
    // Bit 15 marks a colour the object sets itself: 0x001F lacks it, so the standard colour is
    // used. The conversions below run either way, and button_colours ignores the result when the
    // mark is missing.
    in.own_fg = o->fg & 0x8000;
    in.own_bg = o->bg & 0x8000;
    in.fg = rgb_from_555(o->fg);
    in.bg = rgb_from_555(o->bg);
    in.window_bg = window_background(w);
    b.colours = button_colours(in, current_colours);
    return b;
}

// A look without its own picture falls back to slot 0: LOOK_HOT uses slot 4 if filled, else 0. The
// result is -1 when slot 0 is empty too, and the caller then paints a plain button.
int picture_slot(int look, void* const pics[5]) {
    int slot = look == LOOK_DISABLED ? 3 : look == LOOK_PRESSED ? 1 : look == LOOK_DEFAULT ? 2 : look == LOOK_HOT ? 4 : 0;
    if (!pics[slot]) slot = 0;
    return pics[slot] ? slot : -1;
}

namespace {
// Shared by all look_buttons, so at most one is hovered. It does not own the button.
look_button* hovered = nullptr;
}

look_button* hovered_button() { return hovered; }

// The pointer is cleared before the update, so the repaint finds the button no longer hovered.
void hover_cancel() {
    look_button* was = hovered;
    hovered = nullptr;
    if (was) was->update();
}

look_button::look_button(QWidget* parent, const scr_object* object, qt_gui& gui)
    : QPushButton(parent), object_(object), gui_(gui) {
    // Without tracking, Qt sends move events just while a mouse button is held, and hovering would
    // go unnoticed.
    setMouseTracking(true);
}

look_button::~look_button() {
    // Otherwise the next hover_cancel would call update on a deleted button.
    if (hovered == this) hovered = nullptr;
}

// Moving onto a button makes it the hovered one (when enabled); a pressed button that is the
// window's current object stops looking pressed while the mouse is over another.
void look_button::mouseMoveEvent(QMouseEvent* event) {
    // Further moves within the hovered button skip this block. A disabled or display-only button
    // is not stored in `hovered`, so for it the block runs on each move.
    if (hovered != this) {
        hover_cancel();
        bool repaint = false;
        if (isEnabled() && !(object_->flags & SO_DISPLAY_ONLY)) hovered = this, repaint = true;
        scr_object* current = object_->window ? object_->window->focus : nullptr;
        // The flag is taken just from a button whose control has the keyboard focus in Qt; being
        // the window's focus object is not enough.
        if (current && current != object_ && current->kind == SK_BUTTON && (current->flags & SO_CHOSEN) &&
            current->control && static_cast<QWidget*>(current->control)->hasFocus()) {
            current->flags &= ~uint32_t(SO_CHOSEN);
            static_cast<QWidget*>(current->control)->update();
            repaint = true;
        }
        if (repaint) update();
    }
    QPushButton::mouseMoveEvent(event);
    event->accept();  // the window below would take the move as leaving the button
}

void look_button::leaveEvent(QEvent* event) {
    // The check matters because a move onto another button may already have replaced the pointer,
    // and that button must stay hovered.
    if (hovered == this) hover_cancel();
    QPushButton::leaveEvent(event);
}

void look_button::paintEvent(QPaintEvent*) {
    button_paint b = button_paint_of(object_, text(), hovered == this);
    QPainter p(this);
    p.setFont(font());
    // The look is stored on every paint, with or without a picture, so the comparison below is
    // with what the button last showed.
    const int painted_before = last_look_;
    last_look_ = b.look;
    if (object_->extra) {
        auto* set = static_cast<const sobj_button_pics*>(object_->extra);
        int slot = picture_slot(b.look, set->pics);
        const QImage* image = slot >= 0 ? gui_.graphics().picture_image(set->pics[slot]) : nullptr;
        if (image) {
            // A picture that lets the background through, shown in a new look, goes over the
            // window's background (else the normal one), not over what the old look left.
            if (b.look != painted_before && image->hasAlphaChannel())
                p.fillRect(rect(), q_colour(window_background(object_->window)));
            // With a pressed picture in slot 1 the images fill the whole button and no frame is
            // drawn. Otherwise the picture sits inside a bevel and moves when pressed: on a 100 by
            // 30 button its 98 by 28 area goes from (1, 1) to (2, 2).
            if (set->pics[1]) {
                p.drawImage(rect(), *image);
            } else {
                bool pressed = b.look == LOOK_PRESSED;
                p.drawImage(pressed ? QRect(2, 2, width() - 2, height() - 2) : QRect(1, 1, width() - 2, height() - 2), *image);
                bevel(p, rect(), b.look);
            }
            // A caption placed by a position code goes over the picture, in the button's own
            // foreground (else the button foreground) on the button background.
            colour_pair on = current_colours.button;
            if (object_->fg & 0x8000) on.text = rgb_from_555(object_->fg);
            paint_picture_caption(p, rect(), b.caption, b.position, on);
            return;
        }
    }
    // Reached when there is no picture set, or no usable image for this look. The icon needs both
    // the name and the SO_BUTTON_ICON flag.
    if (object_->icon && (object_->flags & SO_BUTTON_ICON))
        b.icon = gui_.graphics().icon_bitmap(object_->icon, 0, b.colours.back);
    paint_button(p, rect(), b, this);
}
