// Push buttons, check boxes and radio buttons: the button choice, clicks refused outside it,
// controls that never toggle themselves, and the wheel over a review area.
#include "screen/app.h"
#include "screen/gui/button_look.h"
#include "screen/gui.h"
#include "screen/gui/ctl_colours.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/gui/area_clicks.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/key_ring.h"
#include "tests/support/screen_hooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Drives push buttons, check boxes, radio buttons and review areas with synthetic Qt events and
// checks the key codes, mouse globals, object flags and painted pixels that result. The tests
// build objects in a 12 by 40 window and look up the Qt widget behind an object through control().
// Calls that wait for input, such as gui_get_key and gui_check_input, block, so the user's action
// is queued with soon() beforehand and runs from the event loop inside the wait. Tests without
// such a wait set input_mode themselves, send the event directly and then drain the key ring or
// read the globals.
class controls_test : public qt_window_test {
protected:
    void SetUp() override {
        open_window(12, 40, "Controls");
    }
    // The input mode is a global, so a mode set by one test would otherwise decide how clicks are
    // treated in the next.
    void TearDown() override {
        input_mode = 0;
        qt_window_test::TearDown();
    }
    // A zero-delay timer fires only once an event loop runs, so this must be called before the
    // blocking call it is meant for. The actions capture locals by reference, which holds because
    // the wait happens in the same scope.
    static void soon(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }
    // Makes an object one row high and shows it at once, so that control() has a widget to return.
    scr_object* make(int kind, uint32_t id, uint32_t flags, const char* caption, int row, int col, int width = 8) {
        scr_object* o = sobj_create(kind, w, id, flags, 1, width, row, col, 0, 0, 0);
        gui_sobj_show(o, caption, 0, 0);
        return o;
    }
    QWidget* control(scr_object* o) { return gui->control_of(o); }
};

TEST_F(controls_test, the_choice_over_two_buttons_returns_the_clicked_one) {
    scr_object* first = make(SK_BUTTON, 31, 0, "Yes", 8, 1);
    scr_object* second = make(SK_BUTTON, 32, 0, "No", 8, 12);
    // The first button is taken as the chosen one and shows the default look.
    soon([&] {
        // These checks run during the wait: the button was created with flags 0, so the 0x1000 bit
        // seen here was set by the choice itself.
        EXPECT_EQ(w->focus, first);
        EXPECT_TRUE(first->flags & 0x1000);
        QTest::mouseClick(control(second), Qt::LeftButton);
    });
    // A click on a control returns -26 whichever control it was; the clicked one is told by its id
    // in mouse_obj_id.
    EXPECT_EQ(gui_get_key(w, 0), -26);
    EXPECT_EQ(mouse_obj_id, 32);
    EXPECT_EQ(mouse_row, int32_t(w->row + 8));
    // The place reported is the button's own first cell relative to the window's origin. The click
    // lands in the middle of the widget, yet the column is 12, where the button starts.
    EXPECT_EQ(mouse_col, int32_t(w->col + 12));
    // The mask joins 0x400, 0x800 and 0x1000: the default look given for the choice must be taken
    // back when the choice ends.
    EXPECT_FALSE(first->flags & 0x1C00);
}

TEST_F(controls_test, the_button_under_the_mouse_looks_hot_until_the_mouse_moves_on) {
    scr_object* one = make(SK_BUTTON, 41, 0, "One", 8, 1);
    scr_object* two = make(SK_BUTTON, 42, 0, "Two", 8, 12);
    scr_object* off = make(SK_BUTTON, 43, 0x1000000, "Off", 8, 24);
    auto* b1 = static_cast<look_button*>(control(one));
    auto* b2 = static_cast<look_button*>(control(two));
    // Sends the move straight to the widget with no mouse button held, so the test does not depend
    // on where a real pointer is.
    auto move_over = [](QWidget* c) {
        QMouseEvent e(QEvent::MouseMove, QPointF(c->rect().center()), c->mapToGlobal(QPointF(c->rect().center())),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(c, &e);
    };
    // last_look() tells what the latest paint used, so grab() first forces a paint in the present
    // state.
    auto look = [](look_button* b) {
        b->grab();
        return b->last_look();
    };
    move_over(b1);
    EXPECT_EQ(hovered_button(), b1);
    EXPECT_EQ(look(b1), LOOK_HOT);
    move_over(b2);
    EXPECT_EQ(hovered_button(), b2);
    EXPECT_EQ(look(b1), LOOK_NORMAL);
    EXPECT_EQ(look(b2), LOOK_HOT);
    // The mouse over the window itself ends the highlight; a disabled button never gets it.
    move_over(gui->term_of(w));
    EXPECT_EQ(hovered_button(), nullptr);
    EXPECT_EQ(look(b2), LOOK_NORMAL);
    move_over(control(off));
    EXPECT_EQ(hovered_button(), nullptr);
    // Makes b2 hot again first, so that the leave event has a highlight to end.
    move_over(b2);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b2, &leave);
    EXPECT_EQ(hovered_button(), nullptr);
    // The current, focused and pressed button stops looking pressed under the mouse on another.
    w->focus = two;
    // 0x800 is the pressed state of a push button; on check boxes and radio buttons the same bit
    // means chosen.
    two->flags |= 0x800;
    b2->setFocus();
    QApplication::processEvents();
    // Focus depends on the platform. Without it the remaining steps mean nothing, so they are
    // skipped; the checks above have already counted.
    if (!b2->hasFocus()) GTEST_SKIP() << "the platform gives no focus";
    EXPECT_EQ(look(b2), LOOK_PRESSED);
    move_over(b1);
    // The move clears the bit in the object's flags, so the pressed state itself ends and not just
    // its painting.
    EXPECT_FALSE(two->flags & 0x800);
    EXPECT_EQ(hovered_button(), b1);
    hover_cancel();
    EXPECT_EQ(hovered_button(), nullptr);
}

TEST_F(controls_test, the_requested_button_is_chosen_before_the_default_one) {
    make(SK_BUTTON, 31, 0x1000, "Yes", 8, 1);
    scr_object* asked = make(SK_BUTTON, 32, 0, "No", 8, 12);
    soon([&] { QTest::keyClick(gui->term_of(w), Qt::Key_Return); });
    // The second argument is the id of the button to start on. It wins over the 0x1000 flag on
    // button 31, and Return then gives 0, unlike the -26 of a click.
    EXPECT_EQ(gui_get_key(w, 32), 0);
    EXPECT_EQ(w->focus, asked);
}

TEST_F(controls_test, a_button_clicked_outside_a_choice_beeps_or_gives_its_place) {
    scr_object* b = make(SK_BUTTON, 33, 0, "Later", 8, 1);
    input_mode = IM_EDIT | IM_MOUSE_POS | IM_CONTROL;  // field entry: no buttons offered
    // The beeps are a running count, so the check compares with the count before the click.
    int beeps = gui->beeps();
    QTest::mouseClick(control(b), Qt::LeftButton);
    EXPECT_EQ(gui->beeps(), beeps + 1);
    EXPECT_TRUE(drain_key_ring().empty());
    EXPECT_FALSE(b->flags & 0x800);
    input_mode = IM_CHARS | IM_MOUSE_POS;  // a text-mode wait
    QTest::mouseClick(control(b), Qt::LeftButton);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{KEY_MOUSE_POS});
    EXPECT_EQ(mouse_row, int32_t(w->row + 8));
    // The click counts as a place in the window, so no object id is reported although a button was
    // hit.
    EXPECT_EQ(mouse_obj_id, 0);
}

TEST_F(controls_test, check_boxes_and_radio_buttons_never_toggle_themselves) {
    for (int kind : {SK_CHECK, SK_RADIO}) {
        // The id and the row are derived from the kind, so the second control gets its own place
        // while the first is still in the window.
        scr_object* o = make(kind, uint32_t(40 + kind), 0, "Choice", 2 + kind - SK_CHECK, 1, 12);
        auto* b = qobject_cast<QAbstractButton*>(control(o));
        ASSERT_NE(b, nullptr);
        soon([&] { QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4)); });
        EXPECT_EQ(gui_check_input(o), -26) << kind;
        EXPECT_EQ(mouse_obj_id, int32_t(40 + kind));
        // The click is only reported to the program; the mark must stay as it was until the
        // program changes it.
        EXPECT_FALSE(b->isChecked()) << kind;
        soon([&] { QTest::keyClick(b, Qt::Key_Space); });
        EXPECT_EQ(gui_check_input(o), ' ') << kind;
        EXPECT_FALSE(b->isChecked()) << kind;
        // The program sets the state, and clears it again.
        o->flags |= 0x800;
        // The state is kept in the object's flags. The bit is changed first, and this call then
        // brings the Qt control in line with it.
        gui_sobj_modify(o, SOM_SET, SO_CHOSEN, -1, -1, 0, 0, nullptr);
        EXPECT_TRUE(b->isChecked()) << kind;
        // The same click on a chosen control checks the other direction: it must not clear the
        // mark either.
        soon([&] { QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4)); });
        EXPECT_EQ(gui_check_input(o), -26) << kind;
        EXPECT_TRUE(b->isChecked()) << kind;
        o->flags &= ~0x800u;
        gui_sobj_modify(o, SOM_SET, SO_CHOSEN, -1, -1, 0, 0, nullptr);
        EXPECT_FALSE(b->isChecked()) << kind;
    }
}

// Radio buttons show the state the program gives each: two groups in one window keep a chosen
// button each, and a chosen button can be shown unchosen again.
TEST_F(controls_test, radio_buttons_show_the_state_the_program_gives_them) {
    scr_object* gold = make(SK_RADIO, 51, 0, "Gold", 2, 1, 12);
    scr_object* cash = make(SK_RADIO, 52, 0, "Cash", 4, 1, 12);
    auto* g = qobject_cast<QAbstractButton*>(control(gold));
    auto* c = qobject_cast<QAbstractButton*>(control(cash));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(c, nullptr);
    gold->flags |= 0x800;
    gui_sobj_modify(gold, SOM_SET, SO_CHOSEN, -1, -1, 0, 0, nullptr);
    // Gold stays chosen here. Qt radio buttons with one parent are exclusive by default, and under
    // that rule choosing Cash would unchoose Gold.
    cash->flags |= 0x800;
    gui_sobj_modify(cash, SOM_SET, SO_CHOSEN, -1, -1, 0, 0, nullptr);
    EXPECT_TRUE(g->isChecked());
    EXPECT_TRUE(c->isChecked());
    // Qt's exclusive groups also refuse to uncheck their checked button, so this step fails if the
    // controls are left exclusive.
    cash->flags &= ~0x800u;
    gui_sobj_modify(cash, SOM_SET, SO_CHOSEN, -1, -1, 0, 0, nullptr);
    EXPECT_TRUE(g->isChecked());
    EXPECT_FALSE(c->isChecked());
}

TEST_F(controls_test, wheel_turns_over_a_review_area_queue_one_key_per_started_notch) {
    scr_object* area = sobj_create(SK_REVIEW, w, 7, 0, 5, 30, 4, 1, 0, 0, 0);
    gui_sobj_show(area, nullptr, 0, 0);
    QPoint over = gui->object_rect(area).center();
    auto turn = [&](int delta) {
        QWheelEvent e(over, over, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(gui->term_of(w), &e);
    };
    input_mode = IM_BUTTONS | IM_CHARS | IM_MOUSE_POS;
    // One notch is 120 units and a begun notch counts as whole: -121 gives two keys and -360 gives
    // three. The number is capped at four, so -720, six notches, gives four. Negative turns queue
    // -8 and positive ones -7.
    struct {
        int delta;
        std::vector<int> keys;
    } cases[] = {
        {-360, {-8, -8, -8}}, {360, {-7, -7, -7}}, {-720, {-8, -8, -8, -8}}, {-121, {-8, -8}}, {0, {}},
    };
    for (auto& c : cases) {
        turn(c.delta);
        EXPECT_EQ(drain_key_ring(), c.keys) << c.delta;
    }
    w->flags |= 0x100;  // the area scrolls as a whole
    turn(-360);
    EXPECT_EQ(drain_key_ring(), (std::vector<int>{KEY_WHEEL, KEY_WHEEL, KEY_WHEEL}));
    EXPECT_EQ(mouse_obj_id, 7);
    // With KEY_WHEEL the direction and the area travel in globals beside the key: a negative turn
    // sets wheel_dir to 2, and mouse_obj_id names area 7.
    EXPECT_EQ(wheel_dir, 2);
    input_mode = IM_EDIT;  // ignored during field entry
    turn(-360);
    EXPECT_TRUE(drain_key_ring().empty());
}

TEST_F(controls_test, clicks_on_a_review_area_give_the_clicked_cell) {
    scr_object* area = sobj_create(SK_REVIEW, w, 7, 0, 5, 30, 4, 2, 0, 0, 0);
    gui_sobj_show(area, nullptr, 0, 0);
    QRect r = gui->object_rect(area);
    const cell_metrics& m = gui->metrics();
    // Aims at the cell three columns right and two rows down; the extra pixel keeps the point
    // inside that cell and off its border.
    QPoint at = r.topLeft() + QPoint(3 * m.cell_w() + 1, 2 * m.cell_h() + 1);
    term_window* t = gui->term_of(w);
    // The expected cell adds the area's place (4, 2) to the offset (2, 3), counted from row_c and
    // col_c, whereas button clicks count from the window's row and col.
    expect_area_clicks(t, at, int32_t(w->row_c + 4 + 2), int32_t(w->col_c + 2 + 3));
}

TEST_F(controls_test, push_buttons_paint_the_look_of_their_state) {
    scr_object* def = make(SK_BUTTON, 51, 0x1000, "OK", 8, 1);
    scr_object* plain = make(SK_BUTTON, 52, 0, "Later", 8, 12);
    scr_object* off = make(SK_BUTTON, 53, 0x1000000, "Never", 8, 23);
    auto look = [&](scr_object* o) {
        auto* b = dynamic_cast<look_button*>(control(o));
        // ASSERT_NE returns without a value, which a lambda returning a number cannot do, hence
        // the check and the early return.
        EXPECT_NE(b, nullptr);
        if (!b) return 0;
        b->grab();
        return b->last_look();
    };
    EXPECT_EQ(look(def), LOOK_DEFAULT);
    EXPECT_EQ(look(plain), LOOK_NORMAL);
    EXPECT_EQ(look(off), LOOK_DISABLED);
    plain->flags |= 0x800;
    EXPECT_EQ(look(plain), LOOK_PRESSED);
    w->flags |= SW_PANE_SELECT;  // a pane selection's window shows no default look
    EXPECT_EQ(look(def), LOOK_NORMAL);
}

// A picture button with a caption position shows its caption over the picture.
TEST_F(controls_test, a_picture_buttons_caption_goes_where_its_position_says) {
    QTemporaryDir dir;
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QString path = dir.filePath("red.png");
    ASSERT_TRUE(red.save(path, "PNG"));
    auto make_pictured = [&](uint32_t id, int position) {
        // The column follows from the id: 61 starts at column 15 and 62 at 29, so the two
        // 12-column buttons do not overlap.
        scr_object* o = sobj_create(SK_BUTTON, w, id, 0, 2, 12, 2, 1 + 14 * int(id - 60), 0, 0, 0);
        // Zeroed memory leaves the picture slots that are not filled here null.
        auto* pics = static_cast<sobj_button_pics*>(std::calloc(1, sizeof(sobj_button_pics)));
        pics->pics[0] = gui_load_picture(path.toStdString().c_str());
        pics->text_pos = int16_t(position);
        // Attached before the object is shown, so that showing it already finds the picture and
        // the caption position.
        o->extra = pics;
        gui_sobj_show(o, "Go", 0, 0);
        return o;
    };
    scr_object* placed = make_pictured(61, 9);
    scr_object* plain = make_pictured(62, 0);
    QColor back = q_colour(current_colours.button.back);
    // Where the button background shows inside the picture (away from the bevel).
    auto back_pixels = [&](scr_object* o) {
        QImage image = control(o)->grab().toImage();
        QRect box;
        // Joining with a null rectangle gives the other one, so the box grows from the first
        // matching pixel and stays null when there is none.
        for (int y = 3; y < image.height() - 3; ++y)
            for (int x = 3; x < image.width() - 3; ++x)
                if (image.pixelColor(x, y) == back) box |= QRect(x, y, 1, 1);
        return std::make_pair(box, image.size());
    };
    auto [box, size] = back_pixels(placed);
    ASSERT_FALSE(box.isNull());
    EXPECT_GT(box.left(), size.width() / 2);   // bottom right
    EXPECT_GT(box.top(), size.height() / 3);
    // With position 0 no button background shows within the picture at all.
    EXPECT_TRUE(back_pixels(plain).first.isNull());
    sobj_delete(placed);
    sobj_delete(plain);
}

// A picture that lets the background through is painted over the window's own background
// whenever the button's look changes; a repaint in the same look does not fill it again.
TEST_F(controls_test, a_transparent_picture_in_a_new_look_goes_over_the_window_background) {
    QTemporaryDir dir;
    QImage half(40, 20, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    // Only columns 20 to 39 become red; the left half stays transparent.
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x) half.setPixelColor(x, y, Qt::red);
    QString path = dir.filePath("half.png");
    ASSERT_TRUE(half.save(path, "PNG"));
    // Green sits in bits 5 to 9, so this is 4 of 31 with red and blue at zero.
    w->bg = uint16_t(0x8000 | (4 << 5));  // the window's own background: a dark green
    const QColor window_bg = q_colour(rgb_from_555(w->bg));
    scr_object* o = sobj_create(SK_BUTTON, w, 71, 0, 2, 12, 2, 1, 0, 0, 0);
    auto* pics = static_cast<sobj_button_pics*>(std::calloc(1, sizeof(sobj_button_pics)));
    pics->pics[0] = gui_load_picture(path.toStdString().c_str());
    o->extra = pics;
    gui_sobj_show(o, "", 0, 0);
    auto* b = dynamic_cast<look_button*>(control(o));
    ASSERT_NE(b, nullptr);
    // Samples a point a quarter of the way across, within the transparent half. Each call paints
    // the button once, so the order and number of calls matter: an extra one before a check would
    // use up the first paint in a new look.
    auto clear_part = [&] {
        QImage image = b->grab().toImage();
        return image.pixelColor(image.width() / 4, image.height() / 2);
    };
    EXPECT_EQ(clear_part(), window_bg);  // the first look painted
    EXPECT_EQ(b->last_look(), LOOK_NORMAL);
    // The look has not changed since the previous paint, so the background is not filled in and
    // the sampled pixel differs.
    EXPECT_NE(clear_part(), window_bg);  // the same look again
    o->flags |= 0x800;                   // pressed
    EXPECT_EQ(clear_part(), window_bg);
    EXPECT_EQ(b->last_look(), LOOK_PRESSED);
    sobj_delete(o);
}

}  // namespace
