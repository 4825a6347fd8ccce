// The review area: the scrolling region of a screen's repeated review rows as a window of its own
// inside the terminal window. It paints striped rows, row lines and column lines, holds the
// controls of the objects in its rows, and turns clicks, the wheel and its vertical scroll bar
// (or the grid navigator in its place) into keys for the program.
#pragma once

#include "screen/gui/cell.h"
#include "screen/gui/ctl_colours.h"
#include "screen/screen.h"

#include "screen/gui/grid_navigator.h"

#include <QFrame>
#include <QPointer>
#include <QScrollBar>

#include <vector>

class qt_gui;

// The column-line list of a review area: the window columns of its vertical lines, ascending
// (empty when it has none).
std::vector<int> review_column_lines(const scr_object* area);

// The background of the area's stripe on a window row: the current line's review colour, else
// the area's own background, else the alternate-row colour on odd rows and the normal data
// colour on even ones.
uint32_t review_row_background(const scr_object* area, int window_row, const attr_colours& colours);

// What the area paints in its client area: the stripes, row lines and column lines.
struct review_paint {
    int client_w = 0, client_h = 0;  // the client area
    int pixel_w = 0;                 // the area's pixel width
    int area_x = 0;                  // the area's pixel x in its window
    int cell_w = 7, cell_h = 20;     // normal cell width and cell height
    int vscroll_w = 16;              // a vertical scroll bar's width
};
void paint_review(QPainter& painter, const scr_object* area, const review_paint& geometry,
                  const attr_colours& colours);

// The review area whose rows hold the object (an object flagged as inside a review area whose
// column and row lie inside one, newest first); null when none.
scr_object* review_area_of(const scr_object* object);

class review_area : public QFrame {
public:
    review_area(qt_gui& gui, scr_object* area, QWidget* parent);
    ~review_area() override;
    scr_object* object() const { return object_; }
    // The client area: the parent of the controls in the rows, of the scroll bar and navigator.
    QWidget* client() const { return client_; }
    // Makes or places the scroll bar, or the navigator when grid navigation is on.
    void place_scroll_bar();
    // The place of the visible rows, 1 (top) to 100 (bottom).
    void scroll_to(int position);
    // Repaints the band of a window row.
    void show_row(int window_row);
    QScrollBar* scroll_bar() const { return bar_; }
    grid_nav_strip* navigator() const { return nav_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class review_client;
    void scroll_action(int action);
    void thumb_released(int position);
    qt_gui& gui_;
    scr_object* object_;
    QWidget* client_;
    QPointer<QScrollBar> bar_;
    QPointer<grid_nav_strip> nav_;
    int position_ = 50;  // the program's place, which only the program changes
};

// A text inside a review area: a window of its own that paints the text (it lets the mouse
// through to the area).
class text_window : public QWidget {
public:
    text_window(qt_gui& gui, scr_object* text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qt_gui& gui_;
    scr_object* object_;
};
