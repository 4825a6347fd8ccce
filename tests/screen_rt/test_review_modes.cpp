// Screens with modes run by tvxrun on the recording back end under key scripts, as a user runs
// them: the rows that the arrow keys reach on REVIEW and DATA-GRID screens, what Remove leaves
// in the rows and in the table, the function keys of a screen's options on the mode bar, and
// how leaving a mode puts the record and the rows back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "tests/screen_rt/screen_run.h"

using transcript_text::count_of;

namespace {

// The transcript from the first appearance of `text` on (empty when it does not appear).
std::string from(const std::string& all, const std::string& text) {
    size_t at = all.find(text);
    return at == std::string::npos ? std::string() : all.substr(at);
}

// The first of the texts that does not follow the ones before it in the transcript, or "" when
// all appear in this order.
std::string out_of_order(const std::string& all, std::initializer_list<const char*> texts) {
    size_t at = 0;
    for (const char* t : texts) {
        at = all.find(t, at);
        if (at == std::string::npos) return t;
        at += std::strlen(t);
    }
    return "";
}

// The lines that draw a record (a review row's entry field or a grid cell) with the text.
int drawn(const std::string& all, const std::string& text) {
    int n = 0;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(at, end - at);
        bool draws = line.rfind("sobj_show kind=1 ", 0) == 0 || line.rfind("sobj_modify kind=11 ", 0) == 0;
        if (draws && line.find(text) != std::string::npos) ++n;
        at = end + 1;
    }
    return n;
}

// What the keys did: the transcript after the mode bar was first drawn.
std::string after_bar(const std::string& all) { return from(all, "'&Remove'"); }

// A run of the stock screens (tests/screen_rt/review_modes/stock.spl) over a fresh SQLite
// database: the REVIEW screen, or the DATA-GRID one with `grid`.
scripted_run run_stock(engine_root& root, const std::string& keys, bool grid = false) {
    sqlite_site site(root, "stock");
    return run_scripted(root, "review_modes/stock.spl", keys, "", grid ? "1" : "0");
}

}  // namespace

// Down and Up on the mode bar step the current row: the row reached is drawn (a row scrolled
// into view shows its record) and marked, on a REVIEW screen and on a DATA-GRID screen alike.
TEST(review_modes, the_arrow_keys_draw_and_mark_the_row_they_reach) {
    struct {
        const char* keys;
        bool grid;
        std::initializer_list<const char*> seen;  // in this order, after the mode bar
        const char* params;
    } cases[] = {
        // Rows 1001-1003 shown, 1003 current: Down scrolls the rows up and shows 1004 last.
        {"Down Esc", false,
         {"sobj_modify kind=1 mode=0 bits=0x0 row=4 col=1 '1003'", "sobj_show kind=1 row=5 col=1 '1004'",
          "sobj_show kind=1 row=5 col=9 'stock 1004'", "sobj_show_row 5"},
         "6\n1004\nstock 1004\n"},
        // Up three times: 1003 and 1002 are marked where they stand, 1001 is scrolled in at the top.
        {"Down Up Up Up Esc", false,
         {"sobj_show_row 5", "sobj_show kind=1 row=4 col=1 '1003'", "sobj_show_row 4",
          "sobj_show kind=1 row=3 col=1 '1002'", "sobj_show_row 3", "sobj_modify kind=1 mode=0 bits=0x0 row=4 col=1 '1002'",
          "sobj_show kind=1 row=3 col=1 '1001'", "sobj_show kind=1 row=3 col=9 'stock 1001'", "sobj_show_row 3"},
         "6\n1001\nstock 1001\n"},
        {"Down Esc", true,
         {"list_set_rows 1 3 1", "sobj_modify kind=11 mode=0 bits=0x0 row=3 col=1 '1004'",
          "sobj_modify kind=11 mode=0 bits=0x0 row=3 col=9 'stock 1004'", "sobj_show_row 3"},
         "6\n1004\nstock 1004\n"},
        {"Down Up Up Up Esc", true,
         {"sobj_show_row 3", "row=2 col=1 '1003'", "sobj_show_row 2", "row=1 col=1 '1002'", "sobj_show_row 1",
          "list_set_rows 1 3 0", "sobj_modify kind=11 mode=0 bits=0x0 row=1 col=1 '1001'", "sobj_show_row 1"},
         "6\n1001\nstock 1001\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.grid ? " (data grid)" : " (review)"));
        engine_root root;
        scripted_run r = run_stock(root, c.keys, c.grid);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        std::string t = after_bar(r.transcript);
        EXPECT_EQ(out_of_order(t, c.seen), "") << t;
        EXPECT_EQ(r.params, c.params) << r.output;
    }
}

// A function key of one of the screen's options runs the option from the mode bar, as it does
// while a field is entered (F5 inside Correct).
TEST(review_modes, an_options_function_key_works_on_the_mode_bar) {
    // The parameters: the times the option ran.
    expect_params_for_keys("review_modes/keyed.spl", {
        {"F5 F5 Esc", "2\nBolt\n"},
        {"F5 Right Right Enter F5 Esc Esc", "2\nBolt\n"},
    });
}

// The Remove CONFIRM box offers Cancel (no default answer), which shows it again. Once input is
// refused (the key script is used up, as when the application quits) the box ends as not
// confirmed instead of coming back for ever, and the part stays. The runs are bounded.
TEST(review_modes, a_confirm_box_that_gets_no_more_input_is_not_confirmed) {
    struct {
        const char* keys;
        const char* params;  // the parts left
        int boxes;           // times the box was shown
    } cases[] = {
        {"\"r\"", "1\n", 1},
        {"\"r\" Esc Esc", "1\n", 3},  // Cancel twice shows it again each time
        {"\"r\" \"y\"", "0\n", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.keys);
        engine_root root;
        scripted_run r = run_scripted(root, "review_modes/sure.spl", c.keys, "", "", 60);
        ASSERT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, c.params) << r.output;
        EXPECT_EQ(count_of(r.transcript, "win_show 'Confirmation'"), c.boxes) << r.transcript.substr(0, 4000);
    }
}

// On a FORM-ENTRY screen each new entry shows every field with its default before the first
// field is entered: the name of the member entered before does not stay on the form.
TEST(review_modes, a_form_entry_shows_the_defaults_of_the_fields_not_reached) {
    engine_root root;
    scripted_run r = run_scripted(root, "datagrid/members.spl", "Right Enter \"42\" Enter \"ada\" Enter End Esc Esc");
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    EXPECT_EQ(r.params, "1\nADA\nY\n") << r.output;
    // The second entry waits first on the number; by then the name shows its default (blank).
    std::string second = from(r.transcript, "edit kind=1 row=2 col=19 key=0 'ada'");
    EXPECT_EQ(out_of_order(second, {"sobj_show kind=1 row=2 col=19 'ADA       '", "sobj_show kind=1 row=2 col=19 '          '",
                                    "sobj_show kind=1 row=1 col=19 '   0'", "edit kind=1 row=1 col=19 key=-1"}),
              "")
        << second;
}

// Leaving a mode: a correction left by escape after a change says that the record was not
// updated (and it was not); an Entry on a REVIEW screen left by escape reads the current row
// again and draws the rows, so that no blank row is left where the entry was.
TEST(review_modes, leaving_a_mode_reports_and_redraws) {
    {
        SCOPED_TRACE("correct");
        engine_root root;
        scripted_run r = run_scripted(root, "review_modes/keyed.spl", "Right Right Enter Enter \"Nut\" Enter Esc Esc");
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, "0\nBolt\n") << r.output;
        EXPECT_EQ(out_of_order(r.transcript, {"edit kind=1 row=2 col=9 key=0 'Nut'", "edit kind=1 row=3 col=9 key=-1",
                                              "'Record not updated'"}),
                  "")
            << r.transcript;
    }
    {
        SCOPED_TRACE("entry");
        engine_root root;
        scripted_run r = run_stock(root, "\"e\" Esc Esc");
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params.substr(0, 2), "6\n") << r.output;
        // The entry blanked the current row (1003, the last); after the escape it shows again.
        std::string left = from(r.transcript, "edit kind=1 row=5 col=1 key=-1");
        EXPECT_EQ(out_of_order(left, {"sobj_show kind=1 row=5 col=1 '1003'", "sobj_show kind=1 row=5 col=9 'stock 1003'"}),
                  "")
            << left;
    }
}

// POSITION-ON-OK: Correct waits on the OK button before any field. Enter there confirms at once
// (no field is entered); Down goes to the first field, where entry starts; Esc leaves Correct.
TEST(review_modes, a_position_on_ok_screen_starts_correct_on_its_ok_button) {
    struct {
        const char* keys;
        const char* params;  // corrections confirmed, the part's stored name
        bool fields;         // a field was entered
    } cases[] = {
        {"Right Right Enter Enter Esc", "1\nBolt\n", false},
        {"Right Right Enter Down Enter \"Nut\" Enter Enter Esc", "1\nNut\n", true},
        {"Right Right Enter Esc Esc", "0\nBolt\n", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.keys);
        engine_root root;
        scripted_run r = run_scripted(root, "review_modes/on_ok.spl", c.keys);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, c.params) << r.output;
        std::string correct = from(r.transcript, "sobj_show kind=3 row=12 col=19 'OK'");
        EXPECT_NE(correct, "") << r.transcript;
        EXPECT_EQ(correct.find("edit kind=1") != std::string::npos, c.fields) << correct;
    }
}

// Remove on a REVIEW or DATA-GRID screen deletes the current row from the table and from the
// rows: the rows after it move up, the next row of the list fills the last one, and the row in
// the removed one's place is current (the one before it when the removed row ended the list).
// The removed record is not shown again. A correction leaves the rows where they are.
TEST(review_modes, a_removed_row_leaves_the_rows) {
    struct {
        const char* keys;
        bool grid;
        const char* gone;                          // the record removed ("" for none)
        std::initializer_list<const char*> seen;  // in this order, after the record left
        const char* params;
    } cases[] = {
        // Rows 1001-1003, 1003 current.
        {"\"r\" Esc", false, "'1003'", {"sobj_show kind=1 row=5 col=1 '1004'", "sobj_show_row 5"}, "5\n1004\nstock 1004\n"},
        {"Up \"r\" Esc", false, "'1002'",
         {"sobj_modify kind=1 mode=0 bits=0x0 row=4 col=1 '1003'", "sobj_show kind=1 row=5 col=1 '1004'", "sobj_show_row 4"},
         "5\n1003\nstock 1003\n"},
        {"Up Up \"r\" Esc", false, "'1001'",
         {"sobj_modify kind=1 mode=0 bits=0x0 row=3 col=1 '1002'", "sobj_modify kind=1 mode=0 bits=0x0 row=4 col=1 '1003'",
          "sobj_show kind=1 row=5 col=1 '1004'", "sobj_show_row 3"},
         "5\n1002\nstock 1002\n"},
        // Rows 1004-1006, 1006 (the last of the list) current: 1005 becomes current.
        {"Down Down Down \"r\" Esc", false, "'1006'", {"sobj_show_row 4"}, "5\n1005\nstock 1005\n"},
        {"Up \"r\" Esc", true, "'1002'",
         {"list_set_rows 2 3 1", "sobj_modify kind=11 mode=0 bits=0x0 row=3 col=1 '1004'", "sobj_show_row 2"},
         "5\n1003\nstock 1003\n"},
        {"Down Down Down \"r\" Esc", true, "'1006'", {"list_set_rows 3 3 1", "sobj_show_row 2"}, "5\n1005\nstock 1005\n"},
        // A correction of the last row: the rows stay, the corrected row keeps its mark.
        {"\"c\" Enter \"Widget\" Enter Esc", false, "",
         {"edit kind=1 row=5 col=9 key=0 'Widget'", "sobj_show_row 5"}, "6\n1003\nWidget\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.grid ? " (data grid)" : " (review)"));
        engine_root root;
        scripted_run r = run_stock(root, c.keys, c.grid);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, c.params) << r.output;
        // The remove mode shows the record it reads again; what follows is checked.
        std::string t = from(after_bar(r.transcript), "win_set_flags 2 0x4000");
        std::string left = t;
        if (*c.gone) {
            size_t shown = t.find(std::string("col=1 ") + c.gone);
            ASSERT_NE(shown, std::string::npos) << t;
            left = t.substr(t.find('\n', shown));
            EXPECT_EQ(drawn(left, c.gone), 0) << left;
        }
        EXPECT_EQ(out_of_order(left, c.seen), "") << left;
        // Nothing moves after a correction.
        if (!*c.gone) {
            EXPECT_EQ(count_of(from(t, "'Widget'"), "sobj_set_pos"), 0) << t;
        }
    }
}
