/*
 * Draws the strip of navigation buttons beside a grid and turns clicks on them into keys or scroll
 * requests. A table holds the command, tooltip, key and scroll code for the button kinds, and the
 * static look-ups read from it. The strip creates as many buttons as its height allows, moves them
 * when the width changes and switches them on or off by the position in the data. Nothing is
 * scrolled here: a press ends in the key queue, and whoever reads the queue acts on it.
 */
#include "screen/gui/grid_navigator.h"

#include "screen/gui.h"
#include "screen/gui/grid_view.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>

namespace {
struct button_desc {
    int id;
    const char* tip;
    int key;
    // With 0 the button pushes its key whatever the window's flags are.
    int scroll;  // scroll command with window flag 0x100, 0 none
};
// In the order of nav_button::which.
const button_desc descs[] = {
    {32861, "Find a record", -16, 0},       {32825, "Go To Start", KEY_CLEAR, 0},
    {32863, "Previous Page", KEY_PAGEUP, 3}, {32777, "Previous Item", KEY_UP, 1},
    {32776, "Next Item", KEY_DOWN, 2},      {32865, "Next Page", KEY_PAGEDOWN, 4},
    {32826, "Go To End", KEY_VK18, 0},
};
}  // namespace

// The kind is used as an index without a range check, so a new kind needs its row in the table at
// the same place.
int nav_button::command_id(which kind) { return descs[kind].id; }
int nav_button::key_of(which kind) { return descs[kind].key; }
int nav_button::scroll_command(which kind) { return descs[kind].scroll; }
const char* nav_button::tip(which kind) { return descs[kind].tip; }

nav_button::nav_button(QWidget* parent, qt_gui& gui, scr_object* object, which kind)
    : QAbstractButton(parent), gui_(gui), object_(object), kind_(kind) {
    setFocusPolicy(Qt::NoFocus);
    setProperty("tvx_command", command_id(kind));
    connect(this, &QAbstractButton::clicked, this, [this] { press(); });
}

// This is the button's own flag, not Qt's: a button switched off still receives clicks and shows
// its tooltip, and press() does the refusing.
void nav_button::set_enabled(bool flag) {
    if (flag == enabled_) return;
    enabled_ = flag;
    update();
}

void nav_button::press() {
    // Clicks are dropped during editing, and also while unread keys wait in the ring, so quick
    // clicking does not pile up moves.
    if ((input_mode & IM_EDIT) || !(input_mode & IM_MOUSE_POS) || key_ring_read != key_ring_write) return;
    scr_window* w = object_ ? object_->window : nullptr;
    if (!w || w != scr_input_window) {
        gui_beep();
        return;
    }
    if (!enabled_) return;
    // In a window with this flag, Next Page pushes KEY_WHEEL with wheel_dir 4; without it,
    // KEY_PAGEDOWN.
    if ((w->flags & GRID_WIN_SCROLL_REQUESTS) && scroll_command(kind_)) {
        wheel_dir = scroll_command(kind_);
        mouse_obj_id = int32_t(object_->id);
        key_push(KEY_WHEEL, 0);
        return;
    }
    key_push(key_of(kind_), 0);
}

bool nav_button::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromLatin1(tip(kind_)).left(79), this);
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        press();  // a double click acts as a click
        return true;
    }
    return QAbstractButton::event(event);
}

void nav_button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    // Qt reports a switched-off button as down too, so the flag is tested to keep it looking
    // raised.
    bool pushed = enabled_ && isDown();
    opt.state |= pushed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    QColor pen = enabled_ ? palette().color(QPalette::ButtonText) : QColor(0x80, 0x80, 0x80);
    p.setPen(pen);
    const int arrow_h = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The number of pixel rows in an arrow, at least 1. For a width of 16 and a scroll bar extent
    // of 17 it is 4, giving rows of 1, 3, 5 and 7 pixels; tip_x is then 7.
    const int s = std::max(1, std::min((width() + 1) / 4, (arrow_h + 1) / 4));
    const int tip_x = 2 * s - 1 + (width() - (4 * s - 1)) / 2;
    const int down = pushed ? 1 : 0;
    if (kind_ == find) {
        // A magnifier: a ring and its handle.
        int r = std::max(2, std::min(width(), height()) / 4);
        QPoint c(width() / 2 - 1, height() / 2 - 1 + down);
        p.drawEllipse(c, r, r);
        p.drawLine(c + QPoint(r, r), c + QPoint(2 * r, 2 * r));
        return;
    }
    const bool up = kind_ == go_start || kind_ == prev_page || kind_ == prev_item;
    const bool two = kind_ == prev_page || kind_ == next_page;
    const bool bar = kind_ == go_start || kind_ == go_end;
    // The height of the whole symbol, used to centre it: two arrows for the page buttons, and two
    // more pixels where a bar and its gap are added.
    int total = s * (two ? 2 : 1) + (bar ? 2 : 0);
    int y0 = (height() - total) / 2 + down;
    if (kind_ == prev_item) y0 -= 2;
    if (kind_ == next_item) y0 += 2;
    auto triangle = [&](int top) {
        // Drawn from the tip outwards, one pixel wider on both sides per row; a downward arrow has
        // its tip in the lowest row.
        for (int i = 0; i < s; ++i) {
            int y = up ? top + i : top + s - 1 - i;
            p.drawLine(tip_x - i, y, tip_x + i, y);
        }
    };
    int y = y0;
    if (bar && up) {
        p.drawLine(tip_x - (s - 1), y, tip_x + (s - 1), y);
        y += 2;
    }
    triangle(y);
    y += s;
    if (two) {
        triangle(y);
        y += s;
    }
    if (bar && !up) p.drawLine(tip_x - (s - 1), y + 1, tip_x + (s - 1), y + 1);
}

grid_nav_strip::grid_nav_strip(qt_gui& gui, QWidget* parent) : QWidget(parent), gui_(gui) {
    setAutoFillBackground(false);
}

grid_nav_strip::~grid_nav_strip() { dying_ = true; }

int grid_nav_strip::create(scr_object* object, int x, int y, int width, int height) {
    const int sb = gui_.metrics().vscroll_w, edge = 2;
    const int g = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    height_ = height;
    width_ = width;
    int w = width + sb + (width > 0 ? 2 * edge : 0), h = height + (width > 0 ? 2 * edge : 0);
    setGeometry(x, y, w, h);
    auto make = [&](nav_button::which kind, int top, int bh) {
        auto* b = new nav_button(this, gui_, object, kind);
        // The top is kept in the button because resize_strip reads it back when it moves the
        // button sideways.
        b->set_top(top);
        b->setGeometry(width + 1, top, sb - 1, bh);
        b->show();
        buttons_[kind] = b;
    };
    const int H = height;
    int top = 0;
    // Below two button heights the two item buttons share the space: height 20 with g 17 gives 10
    // each.
    int item_h = H < 2 * g ? H / 2 : g;
    // The less important buttons need more room: Find from 7 heights, the two ends from 6, the
    // pages from 4. With g 17, a height of 80 gets the page and item buttons alone. Find starts
    // switched off, and set_position does not change that.
    if (H >= 7 * g && width > 0) {
        make(nav_button::find, top, g);
        buttons_[nav_button::find]->set_enabled(false);
        top += g + 1;
    }
    if (H >= 6 * g && width > 0) make(nav_button::go_start, top, g), top += g + 1;
    if (H >= 4 * g) make(nav_button::prev_page, top, g), top += g + 1;
    make(nav_button::prev_item, top, item_h);
    // The lower buttons are stacked upwards from here: at height 200 with g 17, Go To End starts
    // at 183, Next Page at 165 and Next Item at 147.
    int bottom = H;  // one past the last pixel row
    if (H >= 6 * g && width > 0) make(nav_button::go_end, bottom - g, g), bottom -= g + 1;
    if (H >= 4 * g) make(nav_button::next_page, bottom - g, g), bottom -= g + 1;
    make(nav_button::next_item, bottom - item_h, item_h);
    show();
    return 1;
}

void grid_nav_strip::resize_strip(int width, int height) {
    const int sb = gui_.metrics().vscroll_w, edge = 2;
    width_ = width;
    resize(width + 2 * edge + sb, height + 2 * edge);
    show();
    for (nav_button* b : buttons_) {
        // Kinds that create() had no room for are null.
        if (!b) continue;
        b->move(width + 1, b->top());
        b->show();
    }
}

// At 1 or less the backward buttons go off, at 100 or more the forward ones; at 50 they are all
// on. The item buttons are not touched.
void grid_nav_strip::set_position(int percent) {
    auto set = [&](nav_button::which kind, bool on) {
        if (buttons_[kind]) buttons_[kind]->set_enabled(on);
    };
    set(nav_button::go_start, percent > 1);
    set(nav_button::prev_page, percent > 1);
    set(nav_button::go_end, percent < 100);
    set(nav_button::next_page, percent < 100);
}

void grid_nav_strip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    QColor c = palette().color(QPalette::Button);
    // Halfway between the button colour and white: a component of 240 becomes 248, and 0 becomes
    // 128.
    QColor tint(128 + c.red() / 2, 128 + c.green() / 2, 128 + c.blue() / 2);
    p.fillRect(event->rect(), tint);
}
