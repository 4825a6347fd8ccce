// Screens run through their modes by tvxrun on the recording back end, under key scripts: a
// REVIEW screen over a SQLite table paged, stepped and searched from its mode bar, and a plain
// screen whose records are entered and stepped through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/screen_rt/custom_support.h"
#include "tests/screen_rt/screen_run.h"

using transcript_text::after;
using transcript_text::count_of;
using transcript_text::in_order;

namespace {

// Entry on the parts screen makes parts 1 (Bolt) and 2 (Nut), and Esc leaves the third entry;
// then the keys; the run must end normally returning 1, Bolt and 2.
scripted_run run_after_two_parts(engine_root& root, const std::string& keys) {
    return run_to_end(root, "datagrid/parts.spl",
                      "Right Enter \"1\" Enter \"Bolt\" Enter \"2\" Enter \"Nut\" Enter Esc " + keys, "1\nBolt\n2\n");
}

}  // namespace

// Twelve items, five rows a page: Next-scr shows items 6 to 10; Down steps to item 11 (the page
// scrolls up a row); Next-scr again reaches item 12 and says "At end"; Find on 7 shows the page
// from item 7; Find on 99 finds nothing; Esc leaves the screen with item 11 current.
TEST(datagrid, a_review_screen_pages_steps_and_finds_under_a_key_script) {
    engine_root root;
    sqlite_site site(root, "grid");
    scripted_run r = run_scripted(root, "datagrid/items.spl",
                                  "PgDn Down PgDn Enter \"7\" Enter code -16 \"99\" Enter Enter Esc");
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    const std::string& t = r.transcript;
    // The mode bar holds Find alone: the paging and stepping modes are keyboard-driven.
    EXPECT_EQ(count_of(t, "sobj_show kind=3 row=22"), 1) << t;
    std::vector<size_t> steps = in_order(t, {
                                                "sobj_show kind=2 row=7 col=9 'item 5    '",       // the first page
                                                "sobj_show kind=2 row=7 col=9 'item 10   '",       // Next-scr
                                                "sobj_modify kind=2 mode=0 bits=0x0 row=6 col=9 'item 10   '",  // Down
                                                "status 'At end'",
                                                "edit kind=1 row=3 col=1 key=0 '7'",               // Find on 7
                                                "sobj_show kind=2 row=7 col=9 'item 11   '",
                                                "edit kind=1 row=3 col=1 key=0 '99'",              // Find on 99
                                                "'Record not found with key specified'",
                                            });
    for (size_t at : steps) EXPECT_NE(at, std::string::npos) << t;
    EXPECT_EQ(count_of(t, "status 'At end'"), 1) << t;
    // Find was performed twice, its button pressed each time; Next-scr and Next by their keys.
    EXPECT_EQ(count_of(t, "sobj_modify kind=3 mode=0 bits=0x800 row=22 col=2 '&Find'"), 2) << t;
    // The row current at the end is item 11, the last of the page Find showed.
    EXPECT_NE(r.params.find("\nitem 11\n"), std::string::npos) << r.params;
}

// Entry makes two parts and Esc leaves the third entry; Up then steps back to the last part,
// Down finds no part after it ("At end"), and Up steps back to the first.
TEST(datagrid, a_plain_screen_enters_and_steps_through_its_records) {
    engine_root root;
    scripted_run r = run_after_two_parts(root, "Up Down Up Esc");
    const std::string& t = r.transcript;
    // Right moved past nothing greyed to Entry (Correct and Remove need a record), Enter performed it.
    size_t entry = t.find("sobj_modify kind=3 mode=0 bits=0x800 row=22 col=7 '&Entry'");
    size_t greyed = t.find("sobj_modify kind=3 mode=0 bits=0x1000000 row=22 col=13 '&Correct'");
    EXPECT_LT(greyed, entry) << t;
    size_t last = after(t, "sobj_show kind=1 row=2 col=9 'Nut       '", after(t, "edit kind=1 row=1 col=9 key=-1", entry));
    size_t end = after(t, "status 'At end'", last);
    size_t back = after(t, "sobj_show kind=1 row=2 col=9 'Bolt      '", end);
    EXPECT_NE(back, std::string::npos) << t;
    // With a record, Correct and Remove are offered again and clicks on fields correct.
    EXPECT_NE(t.find("sobj_modify kind=3 mode=2 bits=0x1000000 row=22 col=13 '&Correct'"), std::string::npos) << t;
    EXPECT_NE(t.find("win_set_flags 0 0x4000"), std::string::npos) << t;
}

// The keys run out in the middle of an entry whose first field was changed: the application is
// going away, so the "Really cancel entry?" question can only be answered by cancelling, and the
// program ends instead of asking again without end.
TEST(datagrid, an_entry_left_when_the_keys_run_out_is_cancelled) {
    engine_root root;
    scripted_run r = run_scripted(root, "datagrid/parts.spl", "Right Enter \"1\" Enter \"Bo\"");
    // Nothing was written: the count of parts is 0 (the number typed is still in the record).
    EXPECT_EQ(r.params, "1\n\n0\n") << r.output << r.transcript;
}

// A FORM-ENTRY screen: Entry starts from the form's defaults, End writes the member, Esc leaves
// the next entry and the mode bar.
TEST(datagrid, a_form_entry_screen_runs_through_its_modes) {
    engine_root root;
    scripted_run r = run_to_end(root, "datagrid/members.spl", "Right Enter \"42\" Enter \"ada\" Enter End Esc Esc",
                                "1\nADA\nY\n");
    const std::string& t = r.transcript;
    size_t entry = t.find("sobj_modify kind=3 mode=0 bits=0x800 row=22 col=7 '&Entry'");
    // The form's fields start from their defaults.
    size_t number = after(t, "sobj_show kind=1 row=1 col=19 '   0'", entry);
    size_t typed = after(t, "edit kind=1 row=1 col=19 key=0 '42'", number);
    EXPECT_NE(after(t, "sobj_modify kind=1 mode=4 bits=0x0 row=2 col=19 'ADA       '", typed), std::string::npos) << t;
}

// Esc on the mode bar runs the AFTER section, whose BACK-TO-DETAIL brings the bar back; the
// second time it lets the screen end.
TEST(datagrid, back_to_detail_in_the_after_section_returns_to_the_modes) {
    engine_root root;
    scripted_run r = run_to_end(root, "datagrid/again.spl", "Esc Enter \"ab\" Enter Esc Esc", "2\nab\n");
    // The bar is drawn again after BACK-TO-DETAIL.
    EXPECT_EQ(count_of(r.transcript, "sobj_show kind=3 row=22 col=2 '&Entry'"), 2) << r.transcript;
}

TEST(datagrid, a_screen_with_one_mode_performs_it_without_a_mode_bar) {
    engine_root root;
    scripted_run r = run_to_end(root, "datagrid/single.spl", "\"ab\" Enter \"cd\" Enter Esc", "cd\n");
    EXPECT_EQ(r.transcript.find("sobj_show kind=3"), std::string::npos) << r.transcript;
}

// DOWN and UP perform Next and Prev and leave the mode that was current, Correct, current.
TEST(datagrid, the_arrow_keys_step_and_keep_the_current_mode) {
    engine_root root;
    scripted_run r = run_after_two_parts(root, "Up Right Up Esc");
    const std::string& t = r.transcript;
    size_t correct = t.rfind("sobj_modify kind=3 mode=0 bits=0x1000 row=22 col=13 '&Correct'");
    size_t bolt = t.rfind("sobj_show kind=1 row=2 col=9 'Bolt      '");
    ASSERT_NE(correct, std::string::npos) << t;
    ASSERT_NE(bolt, std::string::npos) << t;
    EXPECT_LT(correct, bolt);
    // Correct stays marked current: it is not unmarked after the step.
    EXPECT_EQ(t.find("sobj_modify kind=3 mode=2 bits=0x1000 row=22 col=13 '&Correct'", correct), std::string::npos) << t;
}

TEST(datagrid, a_screen_with_modes_cannot_run_in_batch_mode) {
    engine_root root;
    expect_refused_in_batch(root, "datagrid/parts.spl", "Screen mode entry in batch queue");
}

namespace {

// The site's customisation of the parts screen: a custom mode Stamp whose confirmed trigger
// writes a file, and a validate-mode trigger that refuses Entry.
const char* parts_qsf =
    "screen part-screen\n"
    "{\n"
    "   mode\n   {\n      add = true\n      name = stamp\n      text = &Stamp\n   }\n"
    "   trigger\n   {\n      name = stamp\n      trigger_point = confirmed\n      type = command\n"
    "      run = /bin/sh '-c' 'echo stamped > stamped.txt'\n   }\n"
    "   trigger\n   {\n      name = entry\n      trigger_point = validate_mode\n      type = command_with_status\n"
    "      run = /bin/sh '-c' 'echo asked > asked.txt; exit 1'\n   }\n"
    "}\n";

}  // namespace

// The custom mode is on the bar after the program's modes; choosing it runs its confirmed
// trigger. Entry's validate-mode trigger answers no: Entry is not performed.
TEST(datagrid, customised_modes_run_their_triggers) {
    engine_root root;
    qsf_sites sites;
    sites.write("parts.qsf", parts_qsf);
    scripted_run r = run_to_end(root, "datagrid/parts.spl", "\"s\" \"e\" Esc", "0\n\n0\n");
    const std::string& t = r.transcript;
    EXPECT_NE(t.find("sobj_show kind=3 row=22 col=28 '&Stamp'"), std::string::npos) << t;
    EXPECT_NE(t.find("sobj_modify kind=3 mode=0 bits=0x1800 row=22 col=28 '&Stamp'"), std::string::npos) << t;
    EXPECT_EQ(read_file(root.dir() + "/stamped.txt"), "stamped\n");
    EXPECT_EQ(read_file(root.dir() + "/asked.txt"), "asked\n");
    // Entry was chosen (made current and pressed) but no field was entered.
    EXPECT_NE(t.find("sobj_modify kind=3 mode=0 bits=0x1800 row=22 col=7 '&Entry'"), std::string::npos) << t;
    EXPECT_EQ(t.find("edit kind=1"), std::string::npos) << t;
}

// INITIAL-MODE Entry: the part is entered at once, and Esc leaves the next entry for the modes:
// the part entered, current since its insert, is read again and shown.
TEST(datagrid, the_callers_initial_mode_is_performed_first) {
    engine_root root;
    scripted_run r = run_to_end(root, "datagrid/initial.spl", "\"1\" Enter \"Bolt\" Enter Esc Esc", "1\nBolt\n1\n");
    EXPECT_NE(r.transcript.find("sobj_show kind=1 row=2 col=9 'Bolt      '", r.transcript.find("key=-1")),
              std::string::npos)
        << r.transcript;
    const std::string& t = r.transcript;
    // The first field is entered before the mode bar is drawn.
    EXPECT_LT(t.find("edit kind=1 row=1 col=9 key=0 '1'"), t.find("sobj_show kind=3 row=22 col=2 '&Find'")) << t;
}

// A DATA-GRID screen that offers Find marks its sort column (the SELECT's order) ascending.
TEST(datagrid, a_data_grid_marks_its_sort_column) {
    engine_root root;
    sqlite_site site(root, "grid");
    scripted_run r = run_scripted(root, "datagrid/grid.spl", "Esc");
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    EXPECT_EQ(count_of(r.transcript, "sort_mark 1"), 1) << r.transcript;
    EXPECT_EQ(count_of(r.transcript, "sort_mark"), 1) << r.transcript;
}

// Down from the last row of a data grid's page shifts the grid's rows up one and shows the next
// item in the last row, which stays current.
TEST(datagrid, stepping_past_the_last_row_of_a_data_grid_shifts_its_rows) {
    engine_root root;
    sqlite_site site(root, "grid");
    scripted_run r = run_scripted(root, "datagrid/grid.spl", "Down Down Esc");
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    EXPECT_EQ(r.params, "7\nitem 7\n") << r.output << r.transcript;
    EXPECT_EQ(count_of(r.transcript, "list_set_rows"), 2) << r.transcript;
    // Each shift is followed by the row it brought in, drawn into the last row and marked.
    size_t at = r.transcript.find("list_set_rows 1 5 1");
    for (const char* seen : {"row=5 col=1 '   6'", "row=5 col=9 'item 6    '", "sobj_show_row 5", "list_set_rows 1 5 1",
                             "row=5 col=1 '   7'", "row=5 col=9 'item 7    '", "sobj_show_row 5"}) {
        at = after(r.transcript, seen, at);
        EXPECT_NE(at, std::string::npos) << seen << "\n" << r.transcript;
    }
}

// Correct on a data grid: the name of the current row (the last) is entered in its grid cell,
// which shows the name being corrected, and the corrected name reaches the table.
TEST(datagrid, a_field_of_the_grid_rows_is_entered_in_its_cell) {
    engine_root root;
    sqlite_site site(root, "cells");
    scripted_run r = run_scripted(root, "datagrid/cells.spl", "Right Right Enter End Backspace \"X\" Enter Esc Esc");
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    EXPECT_NE(r.transcript.find("edit kind=11 row=0 col=9 key=0 'item X'"), std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.find("edit kind=1 "), std::string::npos) << r.transcript;
    EXPECT_EQ(r.params, "3\nitem X\n") << r.transcript;
}
