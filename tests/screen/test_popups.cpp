// Pop-up boxes and pop-ups over lists, pane sets and vertical menus, answered with scripted
// keys; each wait's window is taken down as the user saw it.
#include "foundation/catalogue.h"
#include "screen/form.h"
#include "screen/key_script.h"
#include "screen/keys.h"
#include "screen/lists.h"
#include "screen/pane.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen_fixture.h"
#include "tests/support/support.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The user in front of the pop-ups: each key wait records the window it waits in.
class box_user : public gui_recorder {
public:
    using gui_recorder::gui_recorder;
    // A copy of one window as it stood when a key was awaited: place, size, flags and the text of
    // each row. Copies are needed because the pop-up has deleted its window by the time a test
    // looks.
    struct view {
        std::string title;
        int height, width, row, col;
        uint32_t flags;
        std::vector<std::string> rows;
    };
    // Grows by one view for each key wait until a test clears it, so its size counts the waits,
    // seen[0] is the first showing and back() the last.
    std::vector<view> seen;
    // The view is taken before the scripted key is fetched, so seen[n] shows the effect of the
    // first n keys and not of the key about to be returned.
    int get_key(scr_window* w, int id) override {
        seen.push_back({windows[w].title, w->height_c, w->width_c, w->row_c, w->col_c, w->flags,
                        screen_test::screen_of(*this, w)});
        return gui_recorder::get_key(w, id);
    }
    // Typed characters and key codes go into the script by different calls; a hot letter such as
    // 'y' must arrive as a character, KEY_ENTER as a code.
    void keys(const std::vector<key>& ks) {
        for (const key& k : ks) {
            if (k.typed)
                script_char(k.code);
            else
                script_code(k.code);
        }
    }
};

class popups : public screen_test {
protected:
    box_user user{loop};
    // The base fixture sets up first and the backend is replaced afterwards, so that the waits
    // reach box_user. The fixed size of 24 by 80 is what the expected rows and columns below are
    // computed from.
    void SetUp() override {
        screen_test::SetUp();
        gui_set_backend(&user);
        scr_open();
        scr_set_size_i(24, 80);
    }
    // The environment belongs to the whole process, so the log name set by the batch test is
    // removed here, where it cannot reach the tests that follow.
    void TearDown() override {
        screen_test::TearDown();
        unsetenv("TVXJOBSLOG");
    }
};

// Each word takes five characters with its blank, so words(40) is 200 characters long and ends in
// a blank.
std::string words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "word ";
    return s;
}

TEST_F(popups, message_box_lines_and_size) {
    // The width is the longest line plus 2, at least 10 and here at most 80: "Record saved" has 12
    // characters and gives 14. In the last case each full line is 18 * 5 + 4 = 94 characters and
    // the blank it breaks at is dropped, so 200 characters split into 95 + 95 + 10.
    struct {
        const char* label;
        std::string text;
        std::vector<std::string> lines;
        int width;
    } cases[] = {
        {"one line", "Record saved", {"Record saved"}, 14},
        {"a short text keeps the button's width", "Hi", {"Hi"}, 10},
        {"newlines", "First\nSecond line", {"First", "Second line"}, 13},
        {"only four lines", "a\nb\nc\nd\ne\nf", {"a", "b", "c", "d"}, 10},
        {"200 characters break at a blank after column 90", words(40),
         {words(18) + "word", words(18) + "word", "word word "}, 80},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        user.seen.clear();
        // The recorder's beep count runs on over the cases, so only the difference is checked.
        int beeps = user.beeps;
        user.keys({{KEY_ENTER}});
        EXPECT_EQ(msg_box("Notice", c.text.c_str()), 0);
        EXPECT_EQ(user.beeps, beeps + 1);
        ASSERT_EQ(user.seen.size(), 1u);
        const box_user::view& v = user.seen[0];
        int n = int(c.lines.size());
        EXPECT_EQ(v.title, "Notice");
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, n + 3);
        // Centred with integer division: two lines give a height of 5 and row (24 - 5) / 2 = 9.
        EXPECT_EQ(v.row, (24 - (n + 3)) / 2);
        EXPECT_EQ(v.col, (80 - c.width) / 2);
        EXPECT_TRUE(v.flags & SW_POPUP);
        for (int k = 0; k < n; ++k) {
            // The text starts in column 1. The recorded rows carry no trailing blanks, so the
            // expected line loses them too, which matters for "word word ". The row is compared at
            // its full length even where the box is narrower than the text.
            std::string want = " " + c.lines[k];
            want.erase(want.find_last_not_of(' ') + 1);
            EXPECT_EQ(v.rows[k + 1], want) << k;
        }
        // A box 14 wide has OK after (14 - 8) / 2 = 3 blanks, the narrowest one of 10 after a
        // single blank.
        std::string ok(size_t((c.width - 8) / 2), ' ');
        EXPECT_EQ(v.rows[n + 2], ok + "OK");
        // The recorder keeps the box's text as the lines shown, joined by newlines: a wrapped text
        // gains newlines, and lines beyond the fourth are missing. Trailing blanks stay here,
        // unlike in the rows.
        std::string joined;
        for (auto& l : c.lines) joined += (joined.empty() ? "" : "\n") + l;
        EXPECT_EQ(user.boxes.back(), joined);
    }
    // Escape, and the hot letter of OK.
    user.keys({{KEY_HOME}});
    // KEY_HOME is the code that acts as escape in these scripts; -1 tells it apart from 0, the
    // index of the OK button.
    EXPECT_EQ(msg_box("Notice", "x"), -1);
    user.keys({ch('o')});
    EXPECT_EQ(msg_box("Notice", "x"), 0);
    // At most 511 characters are taken.
    user.keys({{KEY_ENTER}});
    msg_box("Notice", std::string(600, 'q').c_str());
    EXPECT_EQ(user.boxes.back(), std::string(511, 'q'));
}

TEST_F(popups, question_boxes) {
    // Results are button indexes, so Yes and Retry are 0, No and Cancel 1, and escape is -1. Both
    // kinds are at least 19 wide. ask_box also widens for its title and stops at 80 for the long
    // question; ask_box2 ignores the title and takes up to 80 characters of the question plus 2,
    // giving 82.
    struct {
        const char* label;
        bool second_kind;  // ask_box2
        std::string title, question;
        int start;
        std::vector<key> keys;
        int result, width;
    } cases[] = {
        {"yes", false, "Ask", "Sure?", 0, {ch('y')}, 0, 19},
        {"no", false, "Ask", "Sure?", 0, {ch('n')}, 1, 19},
        {"escape", false, "Ask", "Sure?", 0, {{KEY_HOME}}, -1, 19},
        {"the default button", false, "Ask", "Sure?", 1, {{KEY_ENTER}}, 1, 19},
        {"the bar's other keys show it again", false, "Ask", "Sure?", 0, {{KEY_UP}, {KEY_END}, ch('y')}, 0, 19},
        {"a long title widens it", false, std::string(40, 't'), "Sure?", 0, {ch('y')}, 0, 40},
        {"a long question widens it up to 80", false, "Ask", std::string(100, 'q'), 0, {ch('y')}, 0, 80},
        {"retry", true, "Locked", "Try again?", 0, {ch('r')}, 0, 19},
        {"cancel", true, "Locked", "Try again?", 0, {ch('c')}, 1, 19},
        {"the title does not count", true, std::string(40, 't'), "Try again?", 0, {ch('c')}, 1, 19},
        {"the question counts at most 80", true, "Locked", std::string(100, 'q'), 0, {{KEY_HOME}}, -1, 82},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        user.seen.clear();
        user.keys(c.keys);
        int r = c.second_kind ? ask_box2(c.title.c_str(), c.start, c.question.c_str())
                              : ask_box(c.title.c_str(), c.start, c.question.c_str());
        EXPECT_EQ(r, c.result);
        ASSERT_FALSE(user.seen.empty());
        // The last view is used because a key that chooses nothing makes the box wait again,
        // leaving several views for one question.
        const box_user::view& v = user.seen.back();
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, 4);
        EXPECT_EQ(v.rows[1], c.question);
        EXPECT_NE(v.rows[3].find(c.second_kind ? "Retry" : "Yes"), std::string::npos);
        // An empty script proves that the box did not end before the last key, for instance on
        // KEY_UP or KEY_END.
        EXPECT_EQ(user.script_left(), 0u);
    }
}

TEST_F(popups, confirmation_box) {
    // The results differ from those of ask_box: Yes is 1, No is 0 and Cancel is -1. start is still
    // a button index, so start 1 with ENTER answers No. Escape counts as an answer only when there
    // is a Cancel button; otherwise the box waits again.
    struct {
        const char* label;
        int start, with_cancel;
        std::vector<key> keys;
        int result, showings;
    } cases[] = {
        {"yes", 0, 0, {ch('y')}, 1, 1},
        {"no", 0, 0, {ch('n')}, 0, 1},
        {"the default button", 1, 0, {{KEY_ENTER}}, 0, 1},
        {"escape shows it again without Cancel", 0, 0, {{KEY_HOME}, {KEY_HOME}, ch('y')}, 1, 3},
        {"escape with Cancel", 0, 1, {{KEY_HOME}}, -1, 1},
        {"cancel", 0, 1, {ch('c')}, -1, 1},
        {"no with Cancel", 0, 1, {ch('n')}, 0, 1},
        {"a click beside the buttons waits on", 0, 1, {{KEY_MOUSE_POS}, ch('n')}, 0, 2},
        {"a click beside the buttons, without Cancel", 1, 0, {{KEY_MOUSE_POS}, {KEY_ENTER}}, 0, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        user.seen.clear();
        user.keys(c.keys);
        EXPECT_EQ(confirm_box("Confirmation", c.start, "Really?", c.with_cancel, 0), c.result);
        // One view is recorded per wait, so two escapes and a 'y' without Cancel make three
        // showings.
        EXPECT_EQ(int(user.seen.size()), c.showings);
        const box_user::view& v = user.seen.back();
        // With Cancel the box has two more rows: message 6016 stands in row 3 and the buttons move
        // from row 3 to row 5. That message is longer than the question here, so it sets the
        // width.
        EXPECT_EQ(v.height, c.with_cancel ? 6 : 4);
        EXPECT_EQ(v.rows[1], "Really?");
        if (c.with_cancel) {
            EXPECT_EQ(v.rows[3], msg_text(6016));
            EXPECT_EQ(v.width, int(strlen(msg_text(6016))) + 2);
            EXPECT_NE(v.rows[5].find("Cancel"), std::string::npos);
        } else {
            EXPECT_EQ(v.width, 21) << "17 for the bar + 4";
            EXPECT_NE(v.rows[3].find("Yes"), std::string::npos);
        }
    }
}

TEST_F(popups, confirmation_box_size_and_place) {
    // The width is the question plus 4, so 26 characters give 30, but no more than 80 characters
    // count, hence 84. A title can widen the box up to 70. In the corner the box ends at the
    // screen's edges: row 24 - 4 = 20, column 80 - 30 = 50. Centred it is at row 10, column 25;
    // the 84-wide box would start at -2 and is put at column 0.
    struct {
        std::string title, question;
        int at_corner, width, row, col;
    } cases[] = {
        {"Confirm", std::string(26, 'q'), 1, 30, 20, 50},
        {"Confirm", std::string(26, 'q'), 0, 30, 10, 25},
        {std::string(60, 't'), "Go?", 0, 60, 10, 10},
        {std::string(100, 't'), "Go?", 0, 70, 10, 5},
        {"Confirm", std::string(120, 'q'), 0, 84, 10, 0},
    };
    for (auto& c : cases) {
        user.seen.clear();
        user.keys({ch('y')});
        EXPECT_EQ(confirm_box(c.title.c_str(), 0, c.question.c_str(), 0, c.at_corner), 1);
        ASSERT_EQ(user.seen.size(), 1u);
        EXPECT_EQ(user.seen[0].width, c.width) << c.question.size();
        EXPECT_EQ(user.seen[0].height, 4);
        EXPECT_EQ(user.seen[0].row, c.row);
        EXPECT_EQ(user.seen[0].col, c.col);
    }
}

TEST_F(popups, confirmation_box_ends_an_interrupt_and_never_hangs) {
    // An exit-all in progress is ended before the box is shown, so the user can answer.
    interrupt_state = -1;
    user.keys({ch('y')});
    EXPECT_EQ(confirm_box("Confirmation", 0, "Really?", 0, 0), 1);
    EXPECT_EQ(interrupt_state, 0);
    // When the keys run out the application is going away: the box answers No.
    user.seen.clear();
    // The 'y' was used up by the call before, so the script is empty. A box without Cancel
    // normally waits again after an escape; the single view shows that it gives up after one wait
    // here.
    EXPECT_EQ(confirm_box("Confirmation", 0, "Really?", 0, 0), 0);
    EXPECT_EQ(user.seen.size(), 1u);
}

// Two limits apply separately: 255 characters of the text are kept and drawn, while the width of
// the box counts only the first 80 of them.
TEST_F(popups, texts_too_long_for_the_box_buffers_are_cut) {
    std::string huge(5000, 'x');
    user.seen.clear();
    user.keys({ch('y')});
    EXPECT_EQ(ask_box("Ask", 0, huge.c_str()), 0);
    ASSERT_EQ(user.seen.size(), 1u);
    EXPECT_EQ(user.seen[0].rows[1], std::string(255, 'x'));
    user.keys({ch('r')});
    EXPECT_EQ(ask_box2("Ask", 0, huge.c_str()), 0);
    EXPECT_EQ(user.seen.back().rows[1], std::string(255, 'x'));
    user.keys({ch('y')});
    EXPECT_EQ(confirm_box("Ask", 0, huge.c_str(), 1, 1), 1);
    EXPECT_EQ(user.seen.back().rows[1], std::string(255, 'x'));
    EXPECT_EQ(user.seen.back().width, 84) << "the box is as wide as 80 characters of it";
}

TEST_F(popups, batch_mode_boxes_wait_for_nobody) {
    temp_dir dir;
    std::string log = (dir.path() / "batch.log").string();
    // The variable names the log file and is set before the first box, so that the texts of all
    // the cases are expected in it.
    setenv("TVXJOBSLOG", log.c_str(), 1);
    batch_mode = 1;
    // Lambdas without captures convert to plain function pointers, which lets boxes with different
    // parameters share one table and one set of checks.
    struct {
        const char* label;
        int (*ask)();
        int result;
        const char* text;
    } cases[] = {
        {"confirmation without Cancel answers No", [] { return confirm_box("Compile", 0, "Compile program?", 0, 0); },
         0, "Compile program?"},
        {"with Cancel it cancels", [] { return confirm_box("Compile", 0, "Overwrite file?", 1, 0); }, -1,
         "Overwrite file?"},
        {"a question is escaped", [] { return ask_box("Ask", 0, "Skip includes?"); }, -1, "Skip includes?"},
        {"retry or cancel", [] { return ask_box2("Ask", 0, "Retry the copy?"); }, -1, "Retry the copy?"},
        {"a message", [] { return msg_box("Note", "Printer offline"); }, -1, "Printer offline"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The recorder logs the calls made to it, so an unchanged count means that the box neither
        // created a window nor waited for a key. No keys are scripted either.
        size_t calls = user.calls.size();
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.ask(), c.result);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
        EXPECT_EQ(user.calls.size(), calls) << "no window, no wait";
        EXPECT_EQ(status_pending, 0);
    }
    // The screen is closed before the log is read back. Each text must then be found in the file
    // as well as on stderr, where the loop looked for it.
    scr_close();
    std::ifstream in(log);
    std::stringstream all;
    all << in.rdbuf();
    for (auto& c : cases) EXPECT_NE(all.str().find(c.text), std::string::npos) << c.text;
    // Batch mode is switched off first, so that the No below comes from the absent backend and not
    // from batch mode. The global must not stay set for later tests either.
    batch_mode = 0;
    // Without any GUI to show it nobody answers either.
    gui_set_backend(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(confirm_box("Compile", 0, "Compile program?", 0, 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Compile: Compile program?"), std::string::npos);
}

// The list pop-ups: the callback maps the keys to list moves and ends on a button.
int chosen = -2;
// r is a key code or the index of the chosen button. Returning -1 ends the pop-up with that
// result, while -999 keeps it running. The current item is saved on button 0 because the pop-up's
// list is replaced by the caller's once it has ended.
int list_keys(scr_window*, int r) {
    if (r == KEY_DOWN) slist_next();
    if (r == KEY_UP) slist_prev();
    if (r == 0) chosen = slist_current();
    return r == 0 || r == -1 ? -1 : -999;
}
// A negative item stands for a row without an item; the empty format then makes an empty text,
// which still goes through win_put for that row.
void list_draw(int item, int row, scr_window* w) {
    char t[16];
    std::snprintf(t, sizeof t, item < 0 ? "" : "line %d", item);
    win_put(w, 0, row, 1, t, 10);
}

TEST_F(popups, list_with_a_button_bar) {
    slist_init(nullptr, 1, 3, 7, list_draw);  // a list of the caller that must survive
    slist_show(3, 1);
    menu_item buttons[2] = {};
    buttons[0] = {8, 2, 0, 0, 0, 0, 0, "Select", nullptr};
    buttons[1] = {8, 12, 0, 0, 0, 0, 0, "Quit", nullptr};
    chosen = -2;
    user.seen.clear();
    // The moves go 0, 1, 2, 1, 2, and 's' is the hot letter of Select, so item 2 is the one
    // chosen.
    user.keys({{KEY_DOWN}, {KEY_DOWN}, {KEY_UP}, {KEY_DOWN}, ch('s')});
    form_label title_label = {0, 1, 0, 0, 0, 0, "Pick a line"};
    EXPECT_EQ(popup_list(10, 30, -1, -1, "Lines", &title_label, 1, buttons, 2, 0, 2, 6, 20, 0, 1, list_draw,
                         list_keys, 0),
              -1);
    EXPECT_EQ(chosen, 2);
    ASSERT_EQ(user.seen.size(), 5u);
    EXPECT_EQ(user.seen[0].rows[0], " Pick a line");
    EXPECT_EQ(user.seen[0].rows[2], " line 0");
    EXPECT_EQ(user.seen[0].rows[6], " line 4");
    EXPECT_EQ(user.seen[0].flags & SW_POPUP, 0u) << "lists are plain pop-ups";
    EXPECT_EQ(slist_count(), 7) << "the caller's list is back";
    EXPECT_EQ(slist_current(), 3);
}

// The key is handed back unchanged after the move. ENTER on the Done button reaches this callback
// as KEY_END, which is where the current item is saved.
int clist_keys(scr_window*, int r) {
    if (r == KEY_RIGHT) clist_right();
    if (r == KEY_DOWN) clist_next();
    if (r == KEY_END) chosen = clist_current();
    return r;
}
void cell_draw(int highlight, int item, int row, int col, scr_window* w) {
    char t[16];
    std::snprintf(t, sizeof t, item < 0 ? "" : "%c%d", highlight ? '>' : ' ', item);
    win_put(w, 0, row, col, t, 4);
}

TEST_F(popups, multi_column_list_with_pane_buttons) {
    menu_item buttons[1] = {{9, 2, 0, 0, 0, 0, 0, "Done", nullptr}};
    chosen = -2;
    user.seen.clear();
    user.keys({{KEY_RIGHT}, {KEY_DOWN}, {KEY_ENTER}});
    // Items run down the columns, three to a column, so item 3 is to the right of item 0 and item
    // 4 is below it. The third view is taken before ENTER acts and already shows both moves.
    EXPECT_EQ(popup_clist(11, 30, -1, -1, "Cells", nullptr, 0, buttons, 1, 0, 1, 1, 5, 3, 4, 30, 0, 0, cell_draw,
                          clist_keys, 1),
              -3);
    EXPECT_EQ(chosen, 4) << "right to item 3, down to item 4";
    ASSERT_EQ(user.seen.size(), 3u);
    EXPECT_EQ(user.seen[0].rows[1], " >0    3    6    9");
    EXPECT_EQ(user.seen[2].rows[2], "  1   >4    7    10");
}

pane pm, pd;
pane_set ps;
void pane_paint(int highlight, int item, int row, int col, scr_window* w) {
    char t[16];
    std::snprintf(t, sizeof t, item < 0 ? "" : "%c%d", highlight ? '>' : ' ', item);
    win_put(w, 0, row, col, t, 5);
}
// The argument 2 addresses the pane that has the focus: the first DOWN moves the master, and after
// RIGHT the same call moves the detail. Both panes are redrawn afterwards so that the next view
// shows the highlight where it now belongs.
int pane_keys(scr_window*, int r) {
    if (r == KEY_DOWN) pane_next(2);
    if (r == KEY_RIGHT) pane_focus_detail();
    if (r == KEY_END) chosen = pane_current(2);
    if (r == KEY_DOWN || r == KEY_RIGHT) pane_redraw_both();
    return r;
}

TEST_F(popups, pane_set_with_pane_buttons) {
    // Neither pane has focus or change callbacks, so the detail keeps its two items whichever
    // master item is current, unlike a set whose change callback refills it.
    pm = {1, 1, 4, 8, 1, 6, 0, pane_paint, nullptr, nullptr};
    pd = {1, 12, 4, 8, 1, 2, 0, pane_paint, nullptr, nullptr};
    ps = {nullptr, &pm, &pd, nullptr};
    // A different set is made current beforehand, so that the check at the end can tell whether
    // the pop-up put it back.
    pane_set other = {nullptr, &pm, nullptr, &pm};
    pane_set_current(&other);
    menu_item buttons[1] = {{9, 2, 0, 0, 0, 0, 0, "Done", nullptr}};
    chosen = -2;
    user.seen.clear();
    // DOWN takes the master from item 2 to 3, RIGHT gives the focus to the detail at its item 0,
    // DOWN moves that to 1, and ENTER on Done ends the pop-up with -3.
    user.keys({{KEY_DOWN}, {KEY_RIGHT}, {KEY_DOWN}, {KEY_ENTER}});
    EXPECT_EQ(popup_panes(11, 30, -1, -1, "Groups", nullptr, 0, buttons, 1, 0, &ps, 2, pane_keys, 1), -3);
    EXPECT_EQ(chosen, 1) << "the detail's second item";
    EXPECT_EQ(pm.current, 3);
    ASSERT_EQ(user.seen.size(), 4u);
    EXPECT_TRUE(user.seen[0].flags & SW_PANE_POPUP);
    EXPECT_EQ(user.seen[2].rows[1], "  0         >0") << "the detail focused after RIGHT";
    EXPECT_EQ(user.seen[2].rows[4], " >3");
    EXPECT_EQ(pane_set_get(), &other) << "the remembered set is current again";
}

scr_window* popup_seen = nullptr;
// Adding 100 makes the callback's result differ from the bare index, so 101 proves both that item
// 1 was picked and that the callback's value is what popup_vmenu returns.
int vmenu_pick(scr_window* w, int index) {
    popup_seen = w;
    return 100 + index;
}

TEST_F(popups, vertical_menu) {
    menu_item items[3] = {{1, 2, 0, 0, 0, 0, 0, "Add", nullptr},
                          {2, 2, 0, 0, 0, 0, 0, "Browse", nullptr},
                          {3, 2, 0, 0, 0, 0, 0, "Quit", nullptr}};
    scr_window* screen = win_create(nullptr, 0, 23, 80, 0, 0);
    win_set_title(screen, "Main");
    // This window takes the input before the menu opens, and it is the one the callback must be
    // given after the menu has gone.
    gui_set_input_window(screen, 0);
    user.seen.clear();
    user.keys({{KEY_PAGEUP}, {KEY_DOWN}, {KEY_ENTER}});
    EXPECT_EQ(popup_vmenu(5, 12, 2, 40, "Others", nullptr, 0, items, 3, -8, vmenu_pick, 0), 101);
    EXPECT_EQ(popup_seen, screen) << "the callback runs in the active window after the pop-up";
    ASSERT_EQ(user.seen.size(), 3u) << "PAGEUP runs the menu again";
    // Flag 8 is set for the menu with a title and clear for the one below, whose title is empty.
    EXPECT_EQ(user.seen[0].flags & 8u, 8u);
    EXPECT_EQ(user.seen[0].rows[2], "  Browse");
    user.keys({{KEY_HOME}});
    // Escape returns -1 directly; a value passed through vmenu_pick for an item would be 100 or
    // more.
    EXPECT_EQ(popup_vmenu(5, 12, 2, 40, "", nullptr, 0, items, 3, -8, vmenu_pick, 0), -1);
    EXPECT_EQ(user.seen.back().flags & 8u, 0u);
}

// Turns the second button into -2, which makes the menu run again; index 0 is passed on and ends
// it. So 't' and KEY_UP each lead to another wait, and 'o' finishes with 0 after three.
int menu_cb(scr_window*, int r) { return r == 1 ? -2 : r; }

TEST_F(popups, menu_runs_until_an_index_or_escape) {
    menu_item buttons[2] = {{3, 0, 0, 0, 0, 0, 0, "One", nullptr}, {3, 0, 0, 0, 0, 0, 0, "Two", nullptr}};
    user.seen.clear();
    user.keys({ch('t'), {KEY_UP}, ch('o')});
    EXPECT_EQ(popup_menu(4, 30, -1, -1, "Menu", nullptr, 0, buttons, 2, 8, menu_cb, 0), 0);
    EXPECT_EQ(user.seen.size(), 3u);
    // Both buttons were declared at column 0; popup_menu writes the centred columns into the
    // caller's own array.
    EXPECT_EQ(buttons[0].col, 6) << "the bar is centred";
    EXPECT_EQ(buttons[1].col, 15);
}

}  // namespace

namespace {

// Forms: two fields and the Accept and Correct buttons.
int bar_showings = 0;
std::vector<int> form_answers;  // what the counting callback returns, in turn
// Counts every call, then takes the next prepared answer; once none are left, the decision goes to
// form_button_cb. This lets a case force the bar to be shown again without changing the normal
// behaviour of the others.
int counting_cb(scr_window* w, form_field* f, int n, int choice) {
    ++bar_showings;
    if (form_answers.empty()) return form_button_cb(w, f, n, choice);
    int r = form_answers.front();
    form_answers.erase(form_answers.begin());
    return r;
}

class forms : public popups {
protected:
    // The fields point into these buffers, so a test sets and reads the form's values here without
    // building the fields again.
    char data[2][16] = {"", ""};
    form_field fields[2] = {};
    menu_item buttons[2] = {};
    form_label labels[2] = {{1, 1, 0, 0, 0, 0, "Name:"}, {2, 1, 0, 0, 0, 0, "Town:"}};
    void SetUp() override {
        popups::SetUp();
        for (int i = 0; i < 2; ++i) {
            fields[i] = {1 + i, 8, data[i], 10, 1, 11, nullptr, 0, nullptr, nullptr, nullptr};
            buttons[i] = {4, 0, i == 0 ? 21u : 9u, 0, 0, 0, 0, nullptr, nullptr};
        }
        bar_showings = 0;
        form_answers.clear();
    }
    // The script text is parsed into the user's key queue before the form opens, because the form
    // runs to its end inside this one call.
    int run(int mode, const char* keys) {
        std::string error;
        EXPECT_TRUE(key_script_parse(keys, user, &error)) << error;
        return popup_form(6, 40, -1, -1, "Address", labels, 2, fields, 2, buttons, 2, 8, counting_cb, mode);
    }
};

TEST_F(forms, entry_then_the_button_bar) {
    // Mode 1 starts in the fields and goes on to the bar, mode 0 starts on the bar, and mode -1
    // runs the fields alone, so the bar is never shown. With answers {2, 0}, 'a' gets 2 and the
    // bar returns, then 'c' gets 0 and the form ends: two showings, result 0.
    struct {
        const char* label;
        int mode;
        const char* keys;
        std::vector<int> answers;
        int result, showings;
        const char *name, *town;
    } cases[] = {
        {"fields, then Accept", 1, "\"Ann\" Enter \"Rome\" Enter \"a\"", {}, 0, 1, "Ann", "Rome"},
        {"END in the fields ends the form at once", 1, "\"Ann\" Enter F4", {}, -4, 0, "Ann", ""},
        {"a callback's 2 shows the bar again, 0 ends", 1, "\"A\" Enter \"B\" Enter \"a\" \"c\"", {2, 0}, 0, 2, "A", "B"},
        {"Correct enters the fields again, and their end ends the form", 0, "\"c\" \"Bob\" Enter \"Oslo\" Enter", {}, 0,
         1, "Bob", "Oslo"},
        {"Correct, then escape in the fields ends it", 0, "\"c\" Esc", {}, -1, 1, "", ""},
        {"escape on the bar", 0, "Esc", {}, -1, 1, "", ""},
        {"one pass of field entry", -1, "\"Cy\" Esc", {}, -1, 0, "", ""},
        {"one pass walked to the end", -1, "\"Cy\" Enter \"Ur\" Enter", {}, 0, 0, "Cy", "Ur"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The buffers, counter and answers outlive a run, so each case resets them; otherwise the
        // text of one case would be the starting value of the next.
        data[0][0] = data[1][0] = 0;
        bar_showings = 0;
        form_answers = c.answers;
        user.seen.clear();
        EXPECT_EQ(run(c.mode, c.keys), c.result);
        EXPECT_EQ(bar_showings, c.showings);
        EXPECT_STREQ(data[0], c.name);
        EXPECT_STREQ(data[1], c.town);
        EXPECT_EQ(user.script_left(), 0u);
        if (c.showings) {
            ASSERT_FALSE(user.seen.empty());
            EXPECT_EQ(user.seen[0].title, "Address");
            EXPECT_EQ(user.seen[0].rows[1].substr(0, 6), " Name:");
        }
    }
    // The recorder's calls are not cleared between cases, so the eight runs above must leave
    // exactly eight deletions, including those that ended by escape or F4.
    int gone = 0;
    for (const std::string& call : user.calls) gone += call == "win_destroy 'Address'";
    EXPECT_EQ(gone, 8) << "each form's window is deleted";
    // The bar is centred on the form's window.
    EXPECT_EQ(buttons[0].col, (40 - 17) / 2);
}

}  // namespace
