// Painting of push buttons: the look chosen from the button's state (1 normal, 2 hot, 3 pressed,
// 4 disabled, 5 default), its colours, the caption placed by a position code (one line, or
// several separated by "<br>"), and the background drawn by the toolkit's style (the themed
// look) or by an own bevel.
#pragma once

#include "screen/gui/ctl_colours.h"

#include <QPushButton>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;
class QPixmap;
class qt_gui;
class QWidget;
struct scr_object;

enum button_look_id : int { LOOK_NORMAL = 1, LOOK_HOT = 2, LOOK_PRESSED = 3, LOOK_DISABLED = 4, LOOK_DEFAULT = 5 };

// The look of a button: its flags, whether it is its window's current object, whether the
// window forbids the default look (a pane selection's window, SW_PANE_SELECT), whether it is
// under the mouse.
int button_look(uint32_t flags, bool current, bool no_default_look, bool hovered);

// The caption's placement by position code: alignment flags of the toolkit and whether the
// caption has several lines. Code 0 gives none (the caller decides).
struct caption_place {
    int align = 0;
    bool multi = false;
};
caption_place caption_place_of(int code);

// The inputs of a button's colours.
struct button_colour_in {
    int look = LOOK_NORMAL;
    bool flat = false, theme = false;
    bool hot_default = false;           // hovered and also the default button
    bool own_fg = false, own_bg = false;  // the button's own colours given
    uint32_t fg = 0, bg = 0;            // those colours
    uint32_t window_bg = 0;             // the window's background
};
colour_pair button_colours(const button_colour_in& in, const attr_colours& colours);

// Splits a multi-line caption at "<br>" (either case); a trailing "<br>" adds no line.
QStringList caption_lines(const QString& caption);

// Paints a whole button into `r` of the painter. With `theme`, the background comes from the
// widget's style (QStyle::drawControl with the state flags of the look); else the own bevel.
struct button_paint {
    int look = LOOK_NORMAL;
    bool flat = false, theme = false;
    int position = 0;     // caption position code
    bool centred = true;  // 0x4000
    bool one_row = true;  // one-row buttons (and enlarged ones) have one caption line
    colour_pair colours{};
    QString caption;
    const QPixmap* icon = nullptr;  // the built-in icon of a button without pictures
};
void paint_button(QPainter& p, const QRect& r, const button_paint& b, const QWidget* widget);
// The caption of a picture button placed by its position code (nothing for code 0) inside the
// button rectangle r, trailing blanks cut, each line on the background colour of `colours`.
void paint_picture_caption(QPainter& p, const QRect& r, const QString& caption, int position,
                           const colour_pair& colours);
// What a push button of this object shows now (hovered: under the mouse).
button_paint button_paint_of(const scr_object* object, const QString& caption, bool hovered);

// The push button under the mouse (one for the whole program), null when none.
class look_button;
look_button* hovered_button();
// Ends the hover highlight: forgets the hovered button and repaints it.
void hover_cancel();

// The picture slot of a button's picture set shown in a look (0 normal, 1 pressed, 2 default,
// 3 disabled, 4 hot); an empty slot falls back to 0; -1 when slot 0 is empty too.
int picture_slot(int look, void* const pics[5]);

// The push button of a screen object, painted in the object's look: its picture for the look
// (with the bevel unless it has a pressed picture), or the styled or bevelled background.
class look_button : public QPushButton {
public:
    look_button(QWidget* parent, const scr_object* object, qt_gui& gui);
    ~look_button() override;
    // The look painted last (0 before the first paint).
    int last_look() const { return last_look_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const scr_object* object_;
    qt_gui& gui_;
    int last_look_ = 0;
};
