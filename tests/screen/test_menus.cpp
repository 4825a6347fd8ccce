// Menus, button bars and pane buttons driven by scripted keys on the recording back end.
#include "foundation/catalogue.h"
#include "foundation/user.h"
#include "screen/key_script.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/scrctl.h"
#include "screen/menu.h"
#include "screen/print.h"
#include "screen/runtime.h"
#include "screen_fixture.h"
#include "tests/support/cases.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

// Scripted keys and mouse events are queued on the recording back end, a menu, button bar or pane
// call consumes them until it returns, and the tests then compare its result, the flags of the
// drawn buttons, the beeps and the number of unread keys. The fixture gives the tests an 80-column
// window of 23 rows and raises the global security level to 9, so that items are hidden only where
// a test lowers it; the old level is put back afterwards. Buttons are looked up by item id, and
// ids start again at 1 for each fresh item array. That is why the table tests clear the window or
// delete the button between cases.
class menus : public screen_test {
protected:
    int saved_level = 0;
    scr_window* w = nullptr;

    void SetUp() override {
        screen_test::SetUp();
        saved_level = security_level;
        security_level = 9;
        w = win_create(nullptr, 0, 23, 80, 0, 0);
        win_set_title(w, "Menu");
    }
    void TearDown() override {
        security_level = saved_level;
        screen_test::TearDown();
    }

    // Looks the button up by id alone, -1 for row and column meaning any place. Use it for items
    // that have been drawn: before that the id is 0, which sobj_find takes as a match for any id.
    scr_object* button(const menu_item& it) { return sobj_find(w, SK_BUTTON, uint16_t(it.id), -1, -1); }
};


// Zeroes the whole item first, so id and hot start at 0. An id of 0 is what lets menu_draw hand
// out index + 1.
menu_item item(int row, int col, const char* label, int level = 0, const char* help = nullptr) {
    menu_item it{};
    it.row = int16_t(row);
    it.col = int16_t(col);
    it.label = label;
    it.level = int16_t(level);
    it.help = help;
    return it;
}

TEST_F(menus, labels_hot_letters_and_captions) {
    // A label's width, the hot letter of its item once drawn and the caption of its button (as
    // wide as the label).
    using drawn = std::tuple<int, char, std::string>;
    auto draw = [&](const char* label) {
        menu_item items[1] = {item(2, 3, label)};
        menu_draw(w, items, 1, -1, 0, 0);
        EXPECT_EQ(items[0].id, 1) << "id 0 becomes index + 1";
        scr_object* b = button(items[0]);
        // A missing button becomes an ordinary result, so the table reports it as a mismatch
        // instead of the lambda reading through a null pointer.
        if (!b) return drawn(label_width(label), items[0].hot, "(no button)");
        EXPECT_EQ(b->width_c, label_width(label));
        drawn got(label_width(label), items[0].hot, gui.objects[b].text);
        // The next label's item gets id 1 again, and a button whose id already exists in the
        // window is reused. The caption was copied into the result before this point.
        sobj_delete(b);
        return got;
    };
    // In the first row "&&" counts as one character and the marker before x as none: 4 + 1 + 1 + 1
    // + 4 = 11. Without a marker hot stays 0, although the caption still gains a leading '&'.
    expect_results<const char*, drawn>(draw, {
        {"Save && E&xit", {11, 'X', "Save && E&xit"}},  // shows as Save & Exit, x hot
        {"Print", {5, 0, "&Print"}},                    // no marker: the first character
        {"delete", {6, 0, "&Delete"}},                  // ... upper-cased
        {"Fish & Chips", {12, 0, "&Fish & Chips"}},     // '&' before a blank is a character
        {"&&Co", {3, 0, "&&&Co"}},
    });
    EXPECT_EQ(screen_of(w).size(), 23u);
}

// Unlike the hot field, which stays 0 for a label without a marker, this function falls back to
// the first non-blank character, upper-cased. It gives -1 when there is none, as for a blank,
// empty or null label.
TEST(menu_labels, the_letter_a_hot_letter_search_compares) {
    struct {
        const char* label;
        int letter;
    } cases[] = {
        {"Save && E&xit", 'X'}, {"  delete", 'D'}, {"Fish & Chips", 'F'}, {"&&Co", '&'}, {"&beta", 'B'}, {"   ", -1},
        {"", -1},
    };
    for (auto& c : cases) EXPECT_EQ(label_hot_letter(c.label), c.letter) << c.label;
    EXPECT_EQ(label_hot_letter(nullptr), -1);
}

// A positive width is exact, even when the label is longer: "Continue" gets 6. A negative one is a
// minimum, so -10 widens "OK" to 10 while -2 leaves "Cancel" at 6. Zero takes the label's own
// width.
TEST_F(menus, button_widths) {
    struct {
        int width;
        const char* label;
        int want;
    } cases[] = {{-10, "OK", 10}, {-2, "Cancel", 6}, {6, "OK", 6}, {6, "Continue", 6}, {0, "Continue", 8}};
    for (auto& c : cases) {
        menu_item items[1] = {item(2, 3, c.label)};
        menu_draw(w, items, 1, -1, 1, c.width);
        scr_object* b = button(items[0]);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width_c, c.want) << c.label << " " << c.width;
        EXPECT_TRUE(b->flags & SO_CENTRE) << "horizontal buttons are centred";
        sobj_delete(b);
    }
}

// Row -1 asks for automatic placing. Columns start at 1 and advance by the label width plus one
// blank: 1, then 1 + 3 + 1 = 5, then 5 + 6 + 1 = 12.
TEST_F(menus, automatic_layout_from_row_21) {
    menu_item items[] = {item(-1, 0, "Add"), item(-1, 0, "Change"), item(-1, 0, "Delete")};
    // The 0 after the count is the index of the current item, which alone gets SO_CURRENT; other
    // tests pass -1 to have none.
    menu_draw(w, items, 3, 0, 1, 0);
    EXPECT_EQ(items[0].row, 21);
    EXPECT_EQ(items[0].col, 1);
    EXPECT_EQ(items[1].col, 5);
    EXPECT_EQ(items[2].col, 12);
    EXPECT_EQ(items[2].row, 21);
    EXPECT_EQ(screen_of(w)[21], " Add Change Delete");
    EXPECT_TRUE(button(items[0])->flags & SO_CURRENT);
    EXPECT_FALSE(button(items[1])->flags & SO_CURRENT);

    // A label that would reach the window's right edge goes to column 1 of the next row; an
    // item with a place of its own keeps it and the layout goes on after it.
    scr_window* narrow = win_create(nullptr, 0, 23, 20, 0, 0);
    // The first label fills columns 1 to 14, so "Next" would start at 16 and 16 + 4 reaches the
    // width of 20: it wraps to row 22. "Then" follows "Fixed" on row 5 at 2 + 5 + 1 = 8.
    menu_item more[] = {item(-1, 0, "Fourteen chars"), item(-1, 0, "Next"), item(5, 2, "Fixed"), item(-1, 0, "Then")};
    menu_draw(narrow, more, 4, -1, 1, 0);
    EXPECT_EQ(more[0].row, 21);
    EXPECT_EQ(more[0].col, 1);
    EXPECT_EQ(more[1].row, 22);
    EXPECT_EQ(more[1].col, 1);
    EXPECT_EQ(more[2].row, 5);
    EXPECT_EQ(more[3].row, 5);
    EXPECT_EQ(more[3].col, 8);
}

// Reading order goes across the rows: Save, Open, Send, Print, Quit, or indexes 0, 3, 1, 4, 2. In
// the backspace case two DOWNs reach Quit, KEY_BS goes back to Print and KEY_BACKTAB to Send, so
// ENTER gives 1. A hot letter shared by two items only moves between them, while a letter with one
// match chooses at once.
TEST_F(menus, vertical_menu_keys) {
    // Two columns: Save, Send, Quit at column 2; Open, Print at column 20.
    struct {
        const char* label;
        std::vector<key> keys;
        // An index from 0 up when an item was chosen, otherwise the negative code of the key that
        // ended the menu.
        int result;
        int current;  // the item drawn highlighted or chosen at the end
    } cases[] = {
        {"enter chooses the start item", {{KEY_ENTER}}, 0, 0},
        {"a second S moves to the other S", {ch('s'), ch('s'), {KEY_ENTER}}, 0, 0},
        {"S from Save moves to Send without choosing", {ch('s'), {KEY_ENTER}}, 1, 1},
        {"a single hot letter chooses", {ch('q')}, 2, 2},
        {"a single hot letter in either case", {ch('P')}, 4, 4},
        {"down from the lowest goes to the highest of the column", {{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_END}}, 0, 0},
        {"up from the highest goes to the lowest", {{KEY_UP}, {KEY_PAGEDOWN}}, 2, 2},
        {"up and down stay in their column", {{KEY_RIGHT}, {KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}}, 3, 3},
        {"right and blank follow reading order", {{KEY_RIGHT}, ch(' '), {KEY_ENTER}}, 1, 1},
        {"left before the first goes to the last", {{KEY_LEFT}, {KEY_ENTER}}, 2, 2},
        {"backspace and backtab go back in reading order", {{KEY_DOWN}, {KEY_DOWN}, {KEY_BS}, {KEY_BACKTAB}, {KEY_ENTER}}, 1, 1},
        {"escape is returned", {{KEY_DOWN}, {KEY_HOME}}, -1, 1},
        {"page up is returned", {{KEY_PAGEUP}}, -2, 0},
        {"a letter without a match beeps", {ch('z'), {KEY_ENTER}}, 0, 0},
        {"a double click is ignored", {{KEY_TEXT_DBLCLICK}, {KEY_ENTER}}, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        menu_item items[] = {item(1, 2, "Save"), item(2, 2, "Send"), item(3, 2, "Quit"), item(1, 20, "Open"),
                             item(2, 20, "Print")};
        script(c.keys);
        // The back end's counter runs on through the cases, so only the difference belongs to this
        // one.
        int beeps = gui.beeps;
        EXPECT_EQ(menu_select(w, items, 5, 0, 1, 0), c.result);
        EXPECT_EQ(gui.script_left(), 0u);
        // The expected beep is read from the case's label: a label containing "beeps" demands
        // exactly one, any other none. Rewording a label can therefore change what is tested.
        EXPECT_EQ(gui.beeps - beeps, std::string(c.label).find("beeps") != std::string::npos ? 1 : 0);
        for (int i = 0; i < 5; ++i) {
            // A returned code leaves the last item merely current; a choice adds SO_CHOSEN to it.
            // The other four buttons must carry neither flag, which catches a highlight left
            // behind by a move.
            uint32_t f = button(items[i])->flags & (SO_CURRENT | SO_CHOSEN);
            if (i == c.current)
                EXPECT_EQ(f, c.result >= 0 ? uint32_t(SO_CURRENT | SO_CHOSEN) : uint32_t(SO_CURRENT)) << i;
            else
                EXPECT_EQ(f, 0u) << i;
        }
        win_clear(w);
    }
}

TEST_F(menus, clicks_and_focus_moves_by_button_id) {
    menu_item items[] = {item(1, 2, "Save"), item(2, 2, "Send"), item(3, 2, "Quit")};
    // An id set beforehand is kept, while the other two items get 1 and 2. Mouse events name
    // buttons by these ids, but the result is still the index, so a click on 77 gives 2.
    items[2].id = 77;
    gui.script_mouse(KEY_FOCUS_MOVED, 2);  // focus on Send
    gui.script_mouse(KEY_BUTTON, 999);     // a button that is none of the menu's: ignored
    gui.script_code(KEY_ENTER);
    EXPECT_EQ(menu_select(w, items, 3, 0, 1, 0), 1);
    gui.script_mouse(KEY_BUTTON, 77);
    EXPECT_EQ(menu_select(w, items, 3, 0, 1, 0), 2);
}

// An item whose level is above security_level is neither drawn nor reachable by arrow, hot letter
// or start index. With the level at 3, "Secret" at 5 is hidden and the level 0 items remain.
TEST_F(menus, security_level_hides_items) {
    security_level = 3;
    menu_item items[] = {item(1, 2, "Add"), item(2, 2, "Secret", 5), item(3, 2, "Quit"), item(4, 2, "Sum")};
    gui.script_code(KEY_DOWN);
    gui.script_code(KEY_ENTER);
    EXPECT_EQ(menu_select(w, items, 4, 0, 1, 0), 2) << "DOWN passes the hidden item";
    EXPECT_EQ(items[1].id, 0) << "never drawn";
    // The id that "Secret" would have had is written out, because its own id is still 0 and would
    // match any button.
    EXPECT_EQ(sobj_find(w, SK_BUTTON, 2, -1, -1), nullptr);
    EXPECT_EQ(screen_of(w)[2], "");
    int beeps = gui.beeps;
    // If the hidden "Secret" counted as a second match, S would only move the highlight and the
    // menu would go on waiting.
    gui.script_char('s');  // only Sum answers to S
    EXPECT_EQ(menu_select(w, items, 4, 0, 1, 0), 3);
    EXPECT_EQ(gui.beeps, beeps);
    // Starting on the hidden item skips forward to the next one the user may use.
    gui.script_code(KEY_ENTER);
    EXPECT_EQ(menu_select(w, items, 4, 1, 1, 0), 2);
    // Nothing the user may use: -1 at once, without a wait.
    menu_item high[] = {item(1, 2, "One", 4), item(2, 2, "Two", 7)};
    // This key is bait: it must still be unread after both calls, which shows that neither of them
    // waited.
    gui.script_code(KEY_ENTER);
    EXPECT_EQ(menu_select(w, high, 2, 0, 1, 0), -1);
    EXPECT_EQ(btn_bar_select(w, high, 2, 0, 1, 0), -1);
    EXPECT_EQ(gui.script_left(), 1u);
}

// Records, at each key wait, the help text the wait is to show.
class help_watch : public gui_recorder {
public:
    using gui_recorder::gui_recorder;
    std::vector<std::string> seen;
    std::vector<int> active;
    // Notes the state before the base class takes the next scripted key, so entry i shows what the
    // keys before it left behind. A pending help text wins over the shown one, and "-" stands for
    // neither.
    int get_key(scr_window* window, int id) override {
        const char* h = help_pending ? help_pending : help_shown;
        seen.push_back(h ? h : "-");
        active.push_back(input_active);
        return gui_recorder::get_key(window, id);
    }
};

TEST_F(menus, help_texts_at_each_wait) {
    help_watch watch{loop};
    gui_set_backend(&watch);
    struct {
        bool bar;
        std::vector<key> keys;
        // One entry for each wait, the first made before any key is read. A letter without a match
        // leaves the help in place in a menu but removes it in a bar. A focus move to Quit shows
        // no help, although the item has one.
        std::vector<std::string> seen;
    } cases[] = {
        {false, {{KEY_DOWN}, ch('x'), {KEY_ENTER}}, {"Save it", "Leave", "Leave"}},
        {true, {{KEY_RIGHT}, ch('x'), {KEY_ENTER}}, {"Save it", "Leave", "-"}},
        {false, {{KEY_FOCUS_MOVED}, {KEY_ENTER}}, {"Save it", "-"}},
    };
    for (auto& c : cases) {
        menu_item items[] = {item(1, 2, "Save", 0, "Save it"), item(2, 2, "Quit", 0, "Leave"),
                             item(3, 2, "Empty", 0, "")};
        // The focus event is queued below as a bare code, so the button it refers to comes from
        // here: id 2 is Quit, index 1.
        mouse_obj_id = 2;
        for (const key& k : c.keys) {
            // Typed characters and key codes go in through separate calls, since a code and a
            // character may share a number.
            if (k.typed)
                watch.script_char(k.code);
            else
                watch.script_code(k.code);
        }
        watch.seen.clear();
        watch.active.clear();
        int r = c.bar ? btn_bar_select(w, items, 3, 0, 1, 0) : menu_select(w, items, 3, 0, 1, 0);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(watch.seen, c.seen);
        EXPECT_EQ(watch.active, std::vector<int>(c.seen.size(), 1)) << "input active during each wait";
        EXPECT_EQ(input_active, 0) << "and restored after";
    }
    // The watcher is local to this test, so the fixture's back end has to be in place again before
    // it is destroyed.
    gui_set_backend(&gui);
}

// END and PAGEDOWN accept the whole bar with -4, where a vertical menu would choose the current
// item. Keys that leave the bar still publish the button the cursor was on: RIGHT then PAGEDOWN
// returns -4 with index 1.
TEST_F(menus, button_bar_keys) {
    struct {
        const char* label;
        std::vector<key> keys;
        int result;
        int published;  // the current button index left for the screen run time
    } cases[] = {
        {"right from the last goes to the first", {{KEY_RIGHT}, {KEY_RIGHT}, {KEY_RIGHT}, {KEY_ENTER}}, 0, 0},
        {"left from the first goes to the last", {{KEY_LEFT}, {KEY_ENTER}}, 2, 2},
        {"blank moves on", {ch(' '), {KEY_ENTER}}, 1, 1},
        {"END gives -4", {{KEY_END}}, -4, 0},
        {"PAGEDOWN gives -4", {{KEY_RIGHT}, {KEY_PAGEDOWN}}, -4, 1},
        {"UP, DOWN, PAGEUP and double clicks are returned", {{KEY_UP}}, -7, 0},
        {"DOWN", {{KEY_DOWN}}, -8, 0},
        {"PAGEUP", {{KEY_PAGEUP}}, -2, 0},
        {"double click", {{KEY_TEXT_DBLCLICK}}, -23, 0},
        {"escape", {{KEY_HOME}}, -1, 0},
        {"hot letter", {ch('c')}, 1, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        menu_item items[] = {item(22, 2, "Accept"), item(22, 12, "Correct"), item(22, 22, "Delete")};
        script(c.keys);
        EXPECT_EQ(btn_bar_select(w, items, 3, 0, 1, 0), c.result);
        EXPECT_EQ(current_button_index, c.published);
        EXPECT_EQ(gui.script_left(), 0u);
        win_clear(w);
    }
    // A click on a button that is none of the bar's is a mouse click (-20); so is a plain click,
    // returned with its place in the mouse registers; one on a bar button chooses it.
    menu_item items[] = {item(22, 2, "Accept"), item(22, 12, "Correct")};
    // The two buttons have ids 1 and 2, so 55 belongs to neither.
    gui.script_mouse(KEY_BUTTON, 55);
    EXPECT_EQ(btn_bar_select(w, items, 2, 0, 1, 0), KEY_MOUSE_POS);
    gui.script_mouse(KEY_MOUSE_POS, 0, 7, 31);
    // Queued behind the click to show that the click ends the call by itself. The later call,
    // started from the published index, takes this ENTER and chooses button 1.
    gui.script_code(KEY_ENTER);
    EXPECT_EQ(btn_bar_select(w, items, 2, 1, 1, 0), KEY_MOUSE_POS);
    EXPECT_EQ(mouse_row, 7);
    EXPECT_EQ(mouse_col, 31);
    EXPECT_EQ(current_button_index, 1) << "the cursor stays on its button";
    EXPECT_EQ(gui.script_left(), 1u) << "returned at once, without waiting again";
    EXPECT_EQ(btn_bar_select(w, items, 2, current_button_index, 1, 0), 1);
    gui.script_mouse(KEY_BUTTON, 2);
    EXPECT_EQ(btn_bar_select(w, items, 2, 0, 1, 0), 1);
    EXPECT_EQ(button(items[1])->flags & (SO_CURRENT | SO_CHOSEN), uint32_t(SO_CURRENT | SO_CHOSEN));
    // END in a window that takes a cancel is still the accept of the bar.
    win_set_flags(w, 0, SW_CANCEL);
    gui.script_code(KEY_END);
    EXPECT_EQ(btn_bar_select(w, items, 2, 0, 1, 0), -4);
}

// One blank separates neighbours: three buttons of 8 need 3 * 8 + 2 = 26. Width 0 adds up the
// label lengths, and -4 raises "Yes" and "No" to 4 each but leaves "Cancel" at 6.
TEST_F(menus, button_bar_geometry) {
    menu_item items[] = {item(22, 0, "Yes"), item(22, 0, "No"), item(22, 0, "Cancel")};
    EXPECT_EQ(btn_bar_width(items, 3, 8), 26);
    EXPECT_EQ(btn_bar_width(items, 2, 8), 17);
    EXPECT_EQ(btn_bar_width(items, 3, 0), 3 + 2 + 6 + 2);
    EXPECT_EQ(btn_bar_width(items, 3, -4), 4 + 4 + 6 + 2);
    // The bar is centred in the 80 columns: (80 - 26) / 2 = 27, and each further button starts 8 +
    // 1 columns on.
    btn_bar_layout(w, items, 3, 8);
    EXPECT_EQ(items[0].col, 27);
    EXPECT_EQ(items[1].col, 36);
    EXPECT_EQ(items[2].col, 45);
    // The third value is the message number. With a null label, measuring the bar also stores the
    // message text in the item, so the call changes its argument.
    menu_item labelled[] = {{22, 0, 4, 0, 0, 0, 0, nullptr, nullptr}};
    EXPECT_EQ(btn_bar_width(labelled, 1, 0), 3) << "the label comes from its message number";
    EXPECT_STREQ(labelled[0].label, msg_text(4));
}

// ENTER gives -3 here and not the index of the current button, and keys such as DOWN or RIGHT come
// back to the caller instead of moving along the buttons. The start button is Quit, yet S picks
// Select, the first match, without stepping between the two.
TEST_F(menus, pane_buttons) {
    struct {
        const char* label;
        std::vector<key> keys;
        int result;
    } cases[] = {
        {"enter gives -3", {{KEY_ENTER}}, -3},
        {"the panes' keys are returned", {{KEY_DOWN}}, KEY_DOWN},
        {"right", {{KEY_RIGHT}}, KEY_RIGHT},
        {"page down", {{KEY_PAGEDOWN}}, KEY_PAGEDOWN},
        {"help", {{KEY_HELP_SHIFT}}, KEY_HELP_SHIFT},
        {"wheel", {{KEY_WHEEL}}, KEY_WHEEL},
        {"double click", {{KEY_TEXT_DBLCLICK}}, KEY_TEXT_DBLCLICK},
        {"a hot letter chooses at once, even with two matches", {ch('s')}, 0},
        {"no match beeps and waits again", {ch('x'), {KEY_HOME}}, -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        menu_item items[] = {item(22, 2, "Select"), item(22, 12, "Show"), item(22, 22, "Quit")};
        script(c.keys);
        EXPECT_EQ(pane_select(w, items, 3, 2, 1, 0), c.result);
        // The flag is still set on the window after the call has returned.
        EXPECT_TRUE(w->flags & SW_PANE_SELECT);
        EXPECT_EQ(gui.script_left(), 0u);
        win_clear(w);
    }
    menu_item items[] = {item(22, 2, "Select"), item(22, 12, "Show")};
    gui.script_mouse(KEY_FOCUS_MOVED, 1234);  // focus left the buttons
    EXPECT_EQ(pane_select(w, items, 2, 1, 1, 0), KEY_FOCUS_MOVED);
    EXPECT_FALSE(button(items[1])->flags & SO_CURRENT) << "the current button is drawn plain";
    // Id 1 is Select, so this focus move is taken in without returning: the cursor goes from index
    // 1 to 0, and the UP after it ends the call.
    gui.script_mouse(KEY_FOCUS_MOVED, 1);
    gui.script_code(KEY_UP);
    EXPECT_EQ(pane_select(w, items, 2, 1, 1, 0), KEY_UP);
    EXPECT_EQ(current_button_index, 0);
    gui.script_mouse(KEY_BUTTON, 1234);
    EXPECT_EQ(pane_select(w, items, 2, 1, 1, 0), KEY_MOUSE_POS);
}

// The loops run the selection again until the callback says -1 (or 0 or -3 with stop early).
std::vector<int> handed;
// Result 1 is answered with 0 and -1 with -1, the two answers whose effect on the loop is under
// test. Anything else gets -999, which lets the loop go on. Results collect in a variable outside
// the function, which each run has to clear first.
int record_result(scr_window*, int result) {
    handed.push_back(result);
    if (result == 1) return 0;
    return result == -1 ? -1 : -999;
}

TEST_F(menus, selection_loops) {
    menu_item items[] = {item(22, 2, "One"), item(22, 12, "Two")};
    handed.clear();
    // UP is answered with -999 and the bar runs again; T chooses index 1, whose answer 0 does not
    // count while the last argument is 0; HOME gives -1 and ends the loop.
    script({{KEY_UP}, ch('t'), {KEY_HOME}});
    EXPECT_EQ(btn_bar_loop(w, items, 2, 0, record_result, 0), -1);
    EXPECT_EQ(handed, (std::vector<int>{KEY_UP, 1, -1})) << "0 does not end it without stop early";
    handed.clear();
    script({{KEY_UP}, ch('t')});
    EXPECT_EQ(btn_bar_loop(w, items, 2, 0, record_result, 1), 0);
    EXPECT_EQ(handed, (std::vector<int>{KEY_UP, 1}));
    handed.clear();
    script({{KEY_DOWN}, {KEY_HOME}});
    EXPECT_EQ(pane_loop(w, items, 2, 0, record_result, 0), -1);
    EXPECT_EQ(handed, (std::vector<int>{KEY_DOWN, -1}));
}

}  // namespace

namespace {

// Function keys as the terminal window sends them, in the key-script form.
TEST_F(menus, chosen_by_function_keys) {
    struct {
        const char* label;
        bool bar;
        const char* keys;
        // A bit mask with F1 at bit 0, so 1u << 5 passes F6.
        uint32_t fkeys;  // function keys the window passes to the program
        int result;
    } cases[] = {
        {"F4 chooses in a vertical menu", false, "Down F4", 0, 1},
        {"PgDn chooses too", false, "Down Down PgDn", 0, 2},
        {"PgUp leaves it", false, "PgUp", 0, -2},
        {"Esc leaves it", false, "Down Esc", 0, -1},
        {"F4 accepts a button bar", true, "Right F4", 0, -4},
        {"Shift+Tab goes back along the bar", true, "BackTab Enter", 0, 2},
        {"Tab does nothing on the bar", true, "Tab Enter", 0, 0},
        {"a function key the window passes is no hot letter", true, "F6 Enter", 1u << 5, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        menu_item items[] = {item(22, 2, "Add"), item(22, 12, "Browse"), item(22, 22, "Quit")};
        // The items are laid out as a bar on row 22. For a vertical menu they are restacked in
        // column 2 on rows 1 to 3, so that Down has a neighbour to go to.
        if (!c.bar)
            for (int i = 0; i < 3; ++i) items[i].row = int16_t(1 + i), items[i].col = 2;
        win_set_fkeys(w, c.fkeys);
        gui_set_input_window(w, 0);
        std::string error;
        // A script that doesn't parse stops the test here with the parser's message, before a
        // selection could wait for keys that were not queued.
        ASSERT_TRUE(key_script_parse(c.keys, gui, &error)) << error;
        int r = c.bar ? btn_bar_select(w, items, 3, 0, 1, 0) : menu_select(w, items, 3, 0, 1, 0);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(gui.script_left(), 0u);
        win_clear(w);
    }
    win_set_fkeys(w, 0);
}

}  // namespace
