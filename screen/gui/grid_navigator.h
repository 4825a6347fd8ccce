// The navigator of a data grid or review area: a strip of small owner-drawn buttons beside the
// rows, in place of a vertical scroll bar, that move through the whole result. A button pushes
// a navigation key; the program refills the rows and reports its place with set_position.
#pragma once

#include "screen/screen.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>

class qt_gui;

// One button of the strip.
class nav_button : public QAbstractButton {
public:
    enum which { find, go_start, prev_page, prev_item, next_item, next_page, go_end };
    nav_button(QWidget* parent, qt_gui& gui, scr_object* object, which kind);
    which kind() const { return kind_; }
    int top() const { return top_; }
    void set_top(int y) { top_ = y; }
    bool enabled_flag() const { return enabled_; }
    // Enables or disables the button (repainted when the state changes).
    void set_enabled(bool flag);
    // What a press does: the key pushed, or the scroll request.
    void press();
    // The command id, the key pushed and the scroll command (0: none) of each button.
    static int command_id(which kind);
    static int key_of(which kind);
    static int scroll_command(which kind);
    static const char* tip(which kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;  // tooltips

private:
    qt_gui& gui_;
    scr_object* object_;
    which kind_;
    int top_ = 0;
    bool enabled_ = true;
};

class grid_nav_strip : public QWidget {
public:
    grid_nav_strip(qt_gui& gui, QWidget* parent);
    ~grid_nav_strip() override;
    // Set while the strip is being deleted (its grid, a child, goes with it).
    bool dying() const { return dying_; }
    // Makes the buttons for rows `width` wide (0 beside a review area) and a strip `height` high.
    int create(scr_object* object, int x, int y, int width, int height);
    void resize_strip(int width, int height);
    // The place of the visible page, 1 (top) to 100 (bottom).
    void set_position(int percent);
    // The button of a kind (null when the strip is too low to have it).
    nav_button* button(nav_button::which kind) const { return buttons_[kind]; }
    int strip_height() const { return height_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qt_gui& gui_;
    std::array<nav_button*, 7> buttons_{};
    int height_ = 0;
    int width_ = 0;
    bool dying_ = false;
};
