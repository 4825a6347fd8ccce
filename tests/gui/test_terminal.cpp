// The terminal window back end on the offscreen platform: geometry with fixed metrics, keys
// through the application's event filter into field entry, the close of the main frame, and a
// screenshot of a sample screen for a person to look at.
#include "screen/app.h"
#include "screen/gui/progress.h"
#include "screen/gui/qt_gui.h"
#include "screen/scrctl.h"
#include "screen/input.h"
#include "screen/print.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/screen_hooks.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

class terminal_test : public qt_window_test {
protected:
    void SetUp() override {
        start_backend();
    }
    // Runs the action once the wait now starting pumps the loop.
    static void soon(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }
    // Typed text, one key press per character as a keyboard sends it.
    static void type(QWidget* target, const QString& text) {
        for (QChar ch : text) {
            int key = ch.unicode() < 128 ? QChar(ch).toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target, &press);
        }
    }
    QLineEdit* entry() const {
        auto edits = gui->frame().findChildren<QLineEdit*>();
        return edits.isEmpty() ? nullptr : edits.last();
    }
};

TEST_F(terminal_test, window_is_placed_by_its_code_in_the_client_area) {
    scr_window* w = win_create_at(nullptr, 0, 5, 10.5, 0, 0);
    gui->set_placement(w, 9);
    gui_win_show(w, "Placed", 1);
    auto* t = gui->term_of(w);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->frame, nullptr);
    QSize client = gui->frame().mdi()->viewport()->size();
    // 10.5 columns of 7 pixels are 74 (73.5 rounds up); 5 rows of 20; frames 4 x 2, caption 20.
    EXPECT_EQ(t->geometry.width, 74 + 8);
    EXPECT_EQ(t->geometry.height, 100 + 8 + 20);
    EXPECT_EQ(t->frame->geometry(), QRect(client.width() - 1 - 82, client.height() - 1 - 128, 82, 128));
    EXPECT_EQ(t->frame->windowTitle(), QString("Placed"));
    EXPECT_EQ(gui_metric(1), 7);
    EXPECT_EQ(gui_metric(2), 20);
    EXPECT_EQ(gui_metric(7), 0);
}

// Setting the hidden flag hides the terminal window; clearing it shows the window again.
TEST_F(terminal_test, the_hidden_flag_hides_and_shows_the_window) {
    scr_window* w = win_create_at(nullptr, 0, 5, 20, 1, 1);
    gui_win_show(w, "Flagged", 1);
    QWidget* frame = gui->term_of(w)->frame;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    win_set_flags(w, 0, SW_HIDDEN);
    EXPECT_TRUE(w->flags & SW_HIDDEN);
    EXPECT_FALSE(frame->isVisible());
    win_set_flags(w, 2, SW_HIDDEN);
    EXPECT_FALSE(w->flags & SW_HIDDEN);
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(terminal_test, typing_into_an_entry_field_through_the_event_path) {
    scr_window* w = win_create(nullptr, 0, 10, 40, 1, 1);
    win_set_title(w, "Entry");
    gui_set_input_window(w, 0);
    struct { const char* typed; Qt::Key end; int want; const char* text; } cases[] = {
        {"ab", Qt::Key_Return, 2, "ab"},
        {"x\xC3\xA9", Qt::Key_Tab, 2, "x\xE9"},  // typed as UTF-8, kept in Windows-1252
        {"abc", Qt::Key_Escape, -1, ""},
    };
    for (auto& c : cases) {
        soon([&] {
            QLineEdit* e = entry();
            ASSERT_NE(e, nullptr);
            type(e, QString::fromUtf8(c.typed));
            QTest::keyClick(e, c.end);
        });
        char buffer[32] = "";
        EXPECT_EQ(win_input(w, 0, 2, 3, buffer, 10), c.want) << c.typed;
        if (c.want > 0) {
            EXPECT_STREQ(buffer, c.text);
        }
    }
}

TEST_F(terminal_test, function_keys_reach_the_queue_as_their_virtual_keys) {
    struct { int qt; int vk; } cases[] = {
        {Qt::Key_F1, 112}, {Qt::Key_F4, 115}, {Qt::Key_F12, 123}, {Qt::Key_F24, 135},
        {Qt::Key_Left, VK_LEFT}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_A, 'A'}, {Qt::Key_Space, 0},
    };
    for (auto& c : cases) EXPECT_EQ(vk_of_qt_key(c.qt), c.vk) << c.qt;
    // F4 on the terminal window is the end key of a wait.
    scr_window* w = win_create(nullptr, 0, 5, 20, 0, 0);
    gui_win_show(w, "Keys", 1);
    gui_set_input_window(w, 0);
    soon([&] { QTest::keyClick(gui->term_of(w), Qt::Key_F4); });
    EXPECT_EQ(gui_activate(w), KEY_END);
}

TEST_F(terminal_test, first_close_of_the_main_frame_asks_the_waiting_program_to_leave) {
    scr_window* w = win_create(nullptr, 0, 10, 40, 1, 1);
    win_set_title(w, "Closing");
    gui_set_input_window(w, 0);
    int aborted = 0;
    gui->frame().on_abort = [&] { ++aborted; };
    soon([&] { gui->frame().close(); });
    char buffer[16] = "";
    int r = win_input(w, 0, 1, 1, buffer, 8);
    EXPECT_EQ(r, -1);  // the leave command queued escape for the waiting field
    EXPECT_TRUE(gui->frame().isVisible());  // the first close only asked
    EXPECT_EQ(aborted, 0);
    gui->frame().close();  // the second one ends the program
    EXPECT_EQ(aborted, 1);
    EXPECT_FALSE(gui->frame().isVisible());
}

TEST_F(terminal_test, screenshot_of_a_sample_screen) {
    scr_window* w = win_create(nullptr, 0, 8, 40, 1, 1);
    win_set_title(w, "Sample");
    gui_set_input_window(w, 0);
    win_print(w, 0, 1, 2, "Name:");
    win_print(w, 0, 3, 2, "Caf\xE9 \x80 5");
    // A titled box, a reverse text and a button, for the person looking at the picture.
    scr_object* box = sobj_create(SK_BOX, w, 0, 0, 3, 20, 5, 1, 0, 0, 0);
    gui_sobj_show(box, "Totals", 0, 0);
    scr_object* rev = sobj_create(SK_TEXT, w, 0, SO_REVERSE, 1, 12, 6, 3, 0, 0, 0);
    gui_sobj_show(rev, "TOTAL", 0, 0);
    scr_object* ok = sobj_create(SK_BUTTON, w, 1, SO_CURRENT, 1, 8, 6, 26, 0, 0, 0);
    gui_sobj_show(ok, "OK", 0, 0);
    soon([&] {
        type(entry(), "Smith");
        QDir().mkpath(TVX_ARTIFACTS);
        QPixmap shot = gui->frame().grab();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString(TVX_ARTIFACTS) + "/terminal_sample.png"));
        QTest::keyClick(entry(), Qt::Key_Return);
    });
    char buffer[16] = "";
    EXPECT_EQ(win_input(w, 0, 1, 9, buffer, 10), 5);
    EXPECT_STREQ(buffer, "Smith");
    std::vector<std::string> texts;
    for (scr_object* o = w->oldest; o; o = o->newer)
        if (o->kind == SK_TEXT) texts.push_back(gui->painted_text(o));
    EXPECT_EQ(texts, (std::vector<std::string>{"Name:", "Caf\xE9 \x80 5", "TOTAL"}));
    EXPECT_TRUE(QFile::exists(QString(TVX_ARTIFACTS) + "/terminal_sample.png"));
}

}  // namespace

namespace {

TEST_F(terminal_test, progress_window_titles_bar_and_cancel) {
    struct { int kind; const char* title; } cases[] = {{1, "Sorting..."}, {2, "Processing..."}, {3, "Filtering..."}, {9, "Processing..."}};
    for (auto& c : cases) {
        gui_busy(c.kind);
        ASSERT_NE(gui->progress(), nullptr);
        EXPECT_EQ(gui->progress()->windowTitle(), QString(c.title));
        gui_busy(0);
        EXPECT_EQ(gui->progress(), nullptr);
    }
    gui_busy(0);  // nothing open: nothing happens
    gui_busy(1);
    gui_busy(3);  // already open: keeps the first title
    progress_window* p = gui->progress();
    EXPECT_EQ(p->windowTitle(), QString("Sorting..."));
    std::vector<int> seen;
    for (int i = 0; i < 21; ++i) {
        seen.push_back(p->bar()->value());
        p->tick();
    }
    EXPECT_EQ(seen.front(), 2);  // opened at 1 and stepped once
    EXPECT_EQ(seen[18], 20);
    EXPECT_EQ(seen[19], 2);      // back to 1, then one step
    int dropped = 0;
    p->on_cancel = [&] { ++dropped; };
    busy_cancelled = 0;
    QTest::mouseClick(p->cancel_button(), Qt::LeftButton);
    EXPECT_EQ(busy_cancelled, 1);
    EXPECT_EQ(dropped, 1);
    EXPECT_FALSE(p->isVisible());
    gui_busy(0);
}

}  // namespace

namespace {

TEST_F(terminal_test, modifiers_and_mouse_reach_the_queue) {
    scr_window* w = win_create(nullptr, 0, 5, 20, 2, 3);
    gui_win_show(w, "Mouse", 1);
    gui_set_input_window(w, 0);
    // Alt with a function key is the program's; Alt with a letter is the frame's.
    QWidget* t = gui->term_of(w);
    struct { Qt::Key key; Qt::KeyboardModifiers mods; bool taken; } keys[] = {
        {Qt::Key_F4, Qt::AltModifier, true}, {Qt::Key_X, Qt::AltModifier, false}, {Qt::Key_F4, Qt::NoModifier, true},
    };
    for (auto& k : keys) {
        int before = (key_ring_write - key_ring_read + KEY_RING_SLOTS) % KEY_RING_SLOTS;
        QTest::keyClick(t, k.key, k.mods);
        int after = (key_ring_write - key_ring_read + KEY_RING_SLOTS) % KEY_RING_SLOTS;
        EXPECT_EQ(after - before, k.taken ? 1 : 0) << k.key;
    }
    while (key_ring_read != key_ring_write) key_get();
    // A click while the window positions by mouse gives the cell under the pointer.
    input_mode = IM_MOUSE_POS;
    QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, QPoint(7 * 4 + 3, 20 * 2 + 5));
    input_mode = 0;
    EXPECT_EQ(key_get(), KEY_MOUSE_POS);
    EXPECT_EQ(mouse_row, 2 + 2);
    EXPECT_EQ(mouse_col, 3 + 4);
}

}  // namespace
