// Review areas: their own window with striped rows, row and column lines, the controls of their
// rows inside it, and the clicks, wheel and scroll bar (or navigator) that become keys.
#include "screen/gui/review_area.h"

#include "screen/app.h"
#include "screen/gui.h"
#include "screen/gui/grid_navigator.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/lists.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "screen/user_settings.h"
#include "tests/gui/area_clicks.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/key_ring.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// The extra block of a review area with these column lines.
void* lines_block(std::initializer_list<int> columns, int width = 80) {
    auto* b = static_cast<unsigned char*>(std::calloc(1, REVIEW_EXTRA_LINES + width + 1));
    b[sizeof(void*)] = 1;
    int i = 0;
    for (int c : columns) b[REVIEW_EXTRA_LINES + i++] = static_cast<unsigned char>(c);
    return b;
}

attr_colours striped() {
    attr_colours c;
    c.datanorm = {0x000000, 0xFFFFFF};
    c.dataaltrow = {0x000000, 0x00FFFF};
    c.datareview = {0xFFFFFF, 0x800000};
    return c;
}

QRgb rgb(uint32_t c) { return q_colour(c).rgb(); }

// A review area at a row of a window 80 columns wide, of that height and width.
struct review_in_window {
    review_in_window(int row, int height, int width) {
        w.width_c = 80;
        area.kind = SK_REVIEW;
        area.window = &w;
        area.row_c = row, area.height_c = height, area.width_c = width;
    }
    review_in_window(const review_in_window&) = delete;
    review_in_window& operator=(const review_in_window&) = delete;
    scr_window w{};
    scr_object area{};
};

// The area painted on an image of the client's size, first filled with magenta.
QImage painted(scr_object* area, const review_paint& g, const attr_colours& c) {
    QImage image(g.client_w, g.client_h, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    paint_review(p, area, g, c);
    return image;
}

TEST(review_paint, rows_are_striped_by_window_row_and_the_current_line) {
    review_in_window review(4, 5, 40);
    scr_object& area = review.area;
    area.size_pct = 6;  // the current line
    attr_colours c = striped();
    review_paint g;
    g.cell_w = 7, g.cell_h = 20, g.vscroll_w = 16;
    g.client_w = 300, g.client_h = 100, g.pixel_w = 304;
    QImage image = painted(&area, g, c);
    // Window rows 4 and 8 normal, 5 and 7 alternate, 6 the current line.
    const uint32_t want[] = {c.datanorm.back, c.dataaltrow.back, c.datareview.back, c.dataaltrow.back, c.datanorm.back};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(image.pixel(50, i * 20 + 10), rgb(want[i])) << i;
    // Each row reaches one pixel into the row above it.
    EXPECT_EQ(image.pixel(50, 19), rgb(c.dataaltrow.back));
    // The scroll bar's strip is left alone.
    EXPECT_EQ(image.pixel(g.pixel_w - g.vscroll_w + 1, 10), QColor(Qt::magenta).rgb());
    // An own background takes the place of both stripe colours, not of the current line.
    area.bg = 0x8000 | 0x7C00;  // blue in 15 bits
    image = painted(&area, g, c);
    EXPECT_EQ(image.pixel(50, 10), rgb(rgb_from_555(area.bg)));
    EXPECT_EQ(image.pixel(50, 30), rgb(rgb_from_555(area.bg)));
    EXPECT_EQ(image.pixel(50, 50), rgb(c.datareview.back));
}

TEST(review_paint, column_lines_and_row_lines) {
    review_in_window review(2, 4, 60);
    scr_object& area = review.area;
    area.extra = lines_block({10, 25, 70});
    review_paint g;
    g.cell_w = 7, g.cell_h = 20, g.vscroll_w = 16, g.area_x = 8;
    g.client_w = 400, g.client_h = 80, g.pixel_w = 420;
    const QRgb grey = qRgb(192, 192, 192);
    auto paint = [&](const attr_colours& c) { return painted(&area, g, c); };
    EXPECT_EQ(review_column_lines(&area), (std::vector<int>{10, 25, 70}));
    // Striped rows: column lines at 10 x 7 - 8 - 5 = 57 and 162 (70 lies beyond), no row lines.
    QImage image = paint(striped());
    for (int x = 0; x < g.client_w; ++x) {
        bool line = x == 57 || x == 162;
        EXPECT_EQ(image.pixel(x, 5) == grey, line) << x;
    }
    EXPECT_EQ(image.pixel(57, 0), grey);
    EXPECT_EQ(image.pixel(57, g.client_h - 1), grey);
    EXPECT_NE(image.pixel(30, 19), grey);
    // Stripes of one colour: the rows are told apart by lines at the bottom of each row.
    attr_colours plain = striped();
    plain.dataaltrow.back = plain.datanorm.back;
    image = paint(plain);
    for (int y : {19, 39, 59, 79}) EXPECT_EQ(image.pixel(30, y), grey) << y;
    EXPECT_NE(image.pixel(30, 20), grey);
    // ... unless the area asks for none.
    area.flags |= 0x8;
    image = paint(plain);
    EXPECT_NE(image.pixel(30, 19), grey);
    std::free(area.extra);
}

class review_test : public qt_window_test {
protected:
    void SetUp() override {
        open_window(16, 60, "Review");
        saved_nav_ = grid_navigator;
        grid_navigator = false;
        current_colours = striped();
    }
    void TearDown() override {
        input_mode = 0;
        grid_navigator = saved_nav_;
        current_colours = attr_colours();
        qt_window_test::TearDown();
    }
    // A review area of `rows` rows at window row 3, column 2, 40 wide, with column lines.
    scr_object* make_area(int rows = 5) {
        scr_object* a = sobj_create_c(SK_REVIEW, w, 9, 0, rows, 40, 3, 2, 0, 0, 0);
        a->extra = lines_block({12, 30});
        gui_sobj_show(a, nullptr, 0, 0);
        return a;
    }
    review_area* area_of(scr_object* a) { return dynamic_cast<review_area*>(gui->control_of(a)); }
    bool saved_nav_ = true;
};

TEST_F(review_test, the_area_is_a_window_that_holds_the_controls_of_its_rows) {
    uint32_t flags_before = w->flags;
    scr_object* a = make_area();
    review_area* r = area_of(a);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->parentWidget(), gui->term_of(w));
    EXPECT_EQ(r->geometry(), gui->object_rect(a));
    // The window got room for the scroll bar.
    EXPECT_FALSE(flags_before & 0x40);
    EXPECT_TRUE(w->flags & 0x40);
    // An entry field of a row is placed in the area's client area; one outside stays in the window.
    scr_object* in = sobj_create_c(SK_ENTRY, w, 21, SO_DATA, 1, 8, 4, 14, 0, 0, 0);
    gui_sobj_show(in, "abc", 0, 0);
    scr_object* out = sobj_create_c(SK_ENTRY, w, 22, 0, 1, 8, 12, 14, 0, 0, 0);
    gui_sobj_show(out, "xyz", 0, 0);
    EXPECT_EQ(gui->control_of(in)->parentWidget(), r->client());
    EXPECT_EQ(gui->control_of(out)->parentWidget(), gui->term_of(w));
    const cell_metrics& m = gui->metrics();
    QRect ar = gui->object_rect(a);
    // Relative to the client: x less the area's x and 4, y less its y and 3 (then the row's own 2).
    EXPECT_EQ(gui->control_of(in)->x(), 14 * m.cell_w() - ar.x() - 4);
    EXPECT_EQ(gui->control_of(in)->y(), 4 * m.cell_h() - ar.y() - 3 + 2);
    // A text of a row is a window of the area; the terminal window paints only its own texts.
    scr_object* label = sobj_create_c(SK_TEXT, w, 0, 0x2000, 1, 6, 5, 3, 0, 0, 0);
    gui_sobj_show(label, "Item", 0, 0);
    ASSERT_NE(label->control, nullptr);
    EXPECT_NE(label->control, static_cast<void*>(gui->term_of(w)));
    EXPECT_EQ(gui->control_of(label)->parentWidget(), r->client());
    char text[32];
    EXPECT_EQ(gui_sobj_get_text(label, text, sizeof text), 4);
    EXPECT_STREQ(text, "Item");
    // Deleting the area takes the controls of its rows with it; their objects stay.
    sobj_delete(a);
    EXPECT_EQ(in->control, nullptr);
    EXPECT_EQ(label->control, nullptr);
    EXPECT_NE(out->control, nullptr);
}

TEST_F(review_test, rows_shown_before_their_area_move_into_it) {
    scr_object* in = sobj_create_c(SK_ENTRY, w, 21, SO_DATA, 1, 8, 4, 14, 0, 0, 0);
    gui_sobj_show(in, "early", 0, 0);
    EXPECT_EQ(gui->control_of(in)->parentWidget(), gui->term_of(w));
    scr_object* a = make_area();
    ASSERT_NE(in->control, nullptr);
    EXPECT_EQ(gui->control_of(in)->parentWidget(), area_of(a)->client());
    char text[32];
    gui_sobj_get_text(in, text, sizeof text);
    EXPECT_STREQ(text, "early");
}

TEST_F(review_test, the_area_paints_its_stripes_and_the_current_line) {
    scr_object* a = make_area();
    review_area* r = area_of(a);
    QWidget* client = r->client();
    const int H = gui->metrics().cell_h();
    auto at_row = [&](int i) { return client->grab().toImage().pixel(20, i * H + H / 2); };
    EXPECT_EQ(at_row(0), rgb(current_colours.dataaltrow.back));  // window row 3
    EXPECT_EQ(at_row(1), rgb(current_colours.datanorm.back));    // window row 4
    win_list_set_current(w, a, 4);
    EXPECT_EQ(a->size_pct, 4);
    EXPECT_EQ(at_row(1), rgb(current_colours.datareview.back));
    QImage shot = r->grab().toImage();
    QDir().mkpath(TVX_ARTIFACTS);
    EXPECT_TRUE(shot.save(QString(TVX_ARTIFACTS) + "/review_area.png"));
}

TEST_F(review_test, the_scroll_bar_shows_the_programs_place_and_asks_for_scrolls) {
    scr_object* a = make_area();
    review_area* r = area_of(a);
    QScrollBar* bar = r->scroll_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(r->navigator(), nullptr);
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 50);
    const cell_metrics& m = gui->metrics();
    EXPECT_EQ(bar->geometry(), QRect(r->width() - m.vscroll_w - m.frame_w, 0, m.vscroll_w, r->height() - m.frame_h));
    gui_sobj_set_pos(a, 80);
    EXPECT_EQ(bar->value(), 80);
    input_mode = IM_BUTTONS | IM_CHARS | IM_MOUSE_POS;  // scroll mode
    struct {
        QAbstractSlider::SliderAction action;
        int key, direction;
    } cases[] = {
        {QAbstractSlider::SliderSingleStepSub, KEY_UP, 1},
        {QAbstractSlider::SliderSingleStepAdd, KEY_DOWN, 2},
        {QAbstractSlider::SliderPageStepSub, KEY_PAGEUP, 3},
        {QAbstractSlider::SliderPageStepAdd, KEY_PAGEDOWN, 4},
    };
    for (auto& c : cases) {
        bar->triggerAction(c.action);
        EXPECT_EQ(drain_key_ring(), std::vector<int>{c.key}) << c.action;
        EXPECT_EQ(bar->value(), 80) << "only the program moves the bar";
    }
    // A window that scrolls as a whole asks with a direction and the area's id.
    w->flags |= 0x100;
    for (auto& c : cases) {
        mouse_obj_id = 0;
        bar->triggerAction(c.action);
        EXPECT_EQ(drain_key_ring(), std::vector<int>{KEY_WHEEL}) << c.action;
        EXPECT_EQ(wheel_dir, c.direction);
        EXPECT_EQ(mouse_obj_id, 9);
    }
    w->flags &= ~0x100u;
    // Outside scroll mode, with keys waiting, or in another window: a beep and no key.
    int beeps = gui->beeps();
    input_mode = IM_EDIT;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    input_mode = IM_MOUSE_POS;
    key_append_raw('x');
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{'x'});
    scr_input_window = nullptr;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(gui->beeps(), beeps + 3);
    EXPECT_TRUE(drain_key_ring().empty());
}

TEST_F(review_test, with_grid_navigation_the_navigator_takes_the_scroll_bars_place) {
    grid_navigator = true;
    scr_object* a = make_area(12);
    review_area* r = area_of(a);
    ASSERT_NE(r->navigator(), nullptr);
    EXPECT_EQ(r->scroll_bar(), nullptr);
    grid_nav_strip* nav = r->navigator();
    EXPECT_EQ(nav->button(nav_button::find), nullptr);  // never beside a review area
    EXPECT_EQ(nav->button(nav_button::go_start), nullptr);
    ASSERT_NE(nav->button(nav_button::next_page), nullptr);
    gui_sobj_set_pos(a, 100);
    EXPECT_FALSE(nav->button(nav_button::next_page)->enabled_flag());
    EXPECT_TRUE(nav->button(nav_button::prev_page)->enabled_flag());
}

TEST_F(review_test, clicks_double_clicks_and_the_wheel_on_the_area) {
    scr_object* a = make_area();
    QWidget* client = area_of(a)->client();
    const cell_metrics& m = gui->metrics();
    QPoint at(3 * m.cell_w() + 1, 2 * m.cell_h() + 1);
    ASSERT_NO_FATAL_FAILURE(expect_area_clicks(client, at, int32_t(w->row_c + 3 + 2), int32_t(w->col_c + 2 + 3)));
    input_mode = IM_EDIT;  // a middle click is Enter in field entry
    QMouseEvent middle(QEvent::MouseButtonPress, QPointF(at), client->mapToGlobal(QPointF(at)), Qt::MiddleButton,
                       Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(client, &middle);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{KEY_ENTER});
    auto turn = [&](int delta) {
        QWheelEvent e(at, client->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(client, &e);
    };
    turn(-360);
    EXPECT_TRUE(drain_key_ring().empty());  // ignored in field entry
    input_mode = IM_BUTTONS | IM_CHARS | IM_MOUSE_POS;
    turn(-360);
    EXPECT_EQ(drain_key_ring(), (std::vector<int>{KEY_DOWN, KEY_DOWN, KEY_DOWN}));
    turn(720);
    EXPECT_EQ(drain_key_ring(), (std::vector<int>{KEY_UP, KEY_UP, KEY_UP, KEY_UP}));
}

// An object of a review area moved within its own column keeps the x and width it had (its
// control stays in the area's window); moved to another column it is placed anew.
TEST_F(review_test, an_object_moved_in_its_column_keeps_its_x_and_width) {
    make_area();
    scr_object* in = sobj_create_c(SK_ENTRY, w, 21, SO_DATA, 1, 8, 4, 14, 0, 0, 0);
    gui_sobj_show(in, "abc", 0, 0);
    QWidget* c = gui->control_of(in);
    const QRect before = c->geometry();
    const cell_metrics& m = gui->metrics();
    // To a row below the area, in the same column: the area's offset no longer applies to the
    // rectangle computed, but x and width stay.
    gui_sobj_modify(in, 0, 0, 9, 14, 0, 0, nullptr);
    ASSERT_NE(gui->object_rect(in).x(), before.x());
    EXPECT_EQ(c->x(), before.x());
    EXPECT_EQ(c->width(), before.width());
    EXPECT_NE(c->y(), before.y());
    EXPECT_EQ(in->ctl_x, before.x());
    // Outside the area, to another column: the new place.
    gui_sobj_modify(in, 0, 0, 9, 20, 0, 0, nullptr);
    EXPECT_EQ(c->x(), gui->object_rect(in).x());
    EXPECT_GE(c->x(), 20 * m.cell_w());
}

TEST_F(review_test, click_to_copy_takes_the_text_of_the_row_clicked) {
    scr_object* a = make_area();
    scr_object* label = sobj_create_c(SK_TEXT, w, 0, 0x2000, 1, 6, 5, 3, 0, 0, 0);
    gui_sobj_show(label, "Widget", 0, 0);
    QApplication::clipboard()->setText("before");
    gui->arm_click_copy();
    QWidget* client = area_of(a)->client();
    QPoint on = gui->object_rect(label).center();
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(QApplication::clipboard()->text(), "Widget");
    EXPECT_EQ(gui->flashed(), label);
    EXPECT_FALSE(gui->click_copy_armed());
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(gui->flashed(), nullptr);
    // Armed, a click on an empty part of the rows only disarms.
    gui->arm_click_copy();
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(client->width() - 30, 2));
    EXPECT_FALSE(gui->click_copy_armed());
    EXPECT_EQ(QApplication::clipboard()->text(), "Widget");
}

}  // namespace
