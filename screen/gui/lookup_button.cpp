/*
 * Keeps one small button beside the field in entry: the constructor records it in the_button and
 * the destructor clears that pointer, which is how the free functions and current() reach it. A
 * click goes to press(), which queues a key or works the date picker held in picker_. Create it
 * through field_button_create, which deletes the previous button and checks that the field has a
 * control, since the constructor uses that control unchecked.
 */
#include "screen/gui/lookup_button.h"

#include "screen/gui/date_picker.h"
#include "screen/gui/graphics.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/screen.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
field_lookup_button* the_button = nullptr;

// Bitmap resources of the button: up and down, for a date field and for a look-up.
constexpr int BMP_DATE_UP = 219, BMP_DATE_DOWN = 220, BMP_LOOKUP_UP = 130, BMP_LOOKUP_DOWN = 131;
}  // namespace

field_lookup_button::field_lookup_button(qt_gui& gui, scr_object* field)
    : QAbstractButton(gui.control_of(field)->parentWidget()), gui_(gui), field_(field) {
    QWidget* c = gui.control_of(field);
    // In the parent's coordinates, like the control's own: a control at 100, 40 and 80 wide puts
    // the button at 181, 41.
    setGeometry(c->x() + c->width() + 1, c->y() + 1, 16, 16);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { press(); });
    the_button = this;
    show();
}

field_lookup_button::~field_lookup_button() {
    delete picker_.data();
    if (the_button == this) the_button = nullptr;
}

field_lookup_button* field_lookup_button::current() { return the_button; }

bool field_lookup_button::calendar_open() const { return picker_ && picker_->isVisible(); }

void field_lookup_button::press() {
    if (calendar_open()) {
        delete picker_.data();
        gui_.control_of(field_)->setFocus();
        return;
    }
    // The date flag decides first, so a field with both a date and a look-up gets the calendar.
    if (!(field_->flags & SO_DATE_FIELD)) {
        key_push(KEY_HELP_SHIFT, 0);  // the look-up key (F2)
        return;
    }
    auto* picker = new date_picker(gui_, field_);
    if (picker->open()) picker_ = picker;
    else delete picker;
}

void field_lookup_button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bool date = field_->flags & SO_DATE_FIELD;
    int id = isDown() ? (date ? BMP_DATE_DOWN : BMP_LOOKUP_DOWN) : (date ? BMP_DATE_UP : BMP_LOOKUP_UP);
    QPixmap bitmap = gui_.graphics().dib_from_resource(id, nullptr);
    if (!bitmap.isNull()) {
        p.drawPixmap(rect(), bitmap);
        return;
    }
    // Without the bitmaps: a bevelled face with an arrow.
    QStyleOptionButton b;
    b.initFrom(this);
    b.rect = rect();
    b.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &b, &p, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = rect().adjusted(4, 4, -4, -4);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}

void field_button_create(qt_gui& gui, scr_object* field) {
    field_button_delete();
    if (!(field->flags & (SO_HAS_LOOKUP | SO_DATE_FIELD)) || !field->control) return;
    // No pointer is kept here: the constructor registers the button, and the parent widget deletes
    // it if it goes first.
    new field_lookup_button(gui, field);
}

void field_button_delete() { delete the_button; }

void field_button_hide() {
    if (!the_button) return;
    // With the calendar open, press() takes its closing branch and returns the focus to the field.
    if (the_button->calendar_open()) the_button->press();
    the_button->hide();
}
