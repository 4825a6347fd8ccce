// Fields entered end to end: the real tvxcompile and tvxrun on the recording back end under key
// scripts. Check boxes and radio buttons of a FORM-ENTRY screen over a memory object, the value
// checks of ACCEPT (ALLOW, VALIDATIONS, BEFORE-ACCEPT, LOOK-UP and its reverse) in a procedure,
// and a help screen that fills its field.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/screen_rt/screen_run.h"
#include "tests/support/cases.h"

using transcript_text::after;

// Entry mode of the form (Right Enter on its mode bar), member 7, then the check box and the
// three buttons of the radio group: the member written holds what was chosen. Esc leaves the
// next entry and the mode bar.
TEST(entry_run, check_boxes_and_radio_buttons_are_entered_from_the_keyboard) {
    struct {
        const char* keys;    // from the check box on
        const char* params;  // members written, the check box's field, the radio group's field
    } cases[] = {
        {"Enter Enter Enter Enter", "1\nN\n2\n"},                   // the defaults
        {"\" \" Enter \"b\" Enter", "1\nY\n3\n"},                   // a blank ticks; Bronze's hot letter
        {"\" \" \" \" Enter \" \" Enter Enter Enter", "1\nN\n1\n"},  // ticked and unticked; Gold by a blank
        {"\"y\" Enter \"g\" Enter Enter Enter", "1\nY\n1\n"},        // Y ticks
        {"\"n\" Enter \"S\" Enter Enter", "1\nN\n2\n"},              // an upper-case hot letter
        {"Enter Down Down \" \" Enter", "1\nN\n3\n"},                // Down to the button below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        engine_root root;
        scripted_run r =
            run_scripted(root, "entry_run/choices.spl", std::string("Right Enter \"7\" Enter ") + c.keys + " Esc Esc");
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, c.params) << r.transcript;
    }
}

// A button chosen by its hot letter is drawn chosen, and the group's default no longer is.
TEST(entry_run, the_chosen_radio_button_is_drawn_chosen) {
    engine_root root;
    scripted_run r = run_scripted(root, "entry_run/choices.spl", "Right Enter \"7\" Enter \" \" Enter \"b\" Enter Esc Esc");
    const std::string& t = r.transcript;
    size_t typed = t.find("edit kind=1 row=1 col=19 key=0 '7'");
    size_t ticked = after(t, "sobj_modify kind=12 mode=0 bits=0x800 row=3 col=19 'Valued'", typed);
    EXPECT_NE(after(t, "sobj_modify kind=13 mode=0 bits=0x800 row=7 col=19 'Bronze'", ticked), std::string::npos) << t;
}

// Each value check refuses a value with its message, acknowledged with Enter, and takes the next
// one; the other fields are entered with values they take at once.
TEST(entry_run, value_checks_refuse_values_with_their_messages) {
    const std::vector<std::string> fields = {"size", "qty", "note", "known", "fresh"};
    const std::map<std::string, std::string> plain = {
        {"size", "\"m\" Enter"}, {"qty", "\"5\" Enter"}, {"note", "Enter"}, {"known", "\"aaa\" Enter"},
        {"fresh", "\"new\" Enter"}};
    struct {
        const char* what;
        const char* field;
        const char* keys;
        const char* message;  // shown before the field is taken
        const char* params;
    } cases[] = {
        {"ALLOW", "size", "\"x\" Enter Enter \"l\" Enter", "'Allowed: 'S', 'M', 'L''", "L\n5\nnone\n1\nAAA\nNEW\n"},
        {"VALIDATIONS with RE-ENTER", "qty", "\"12\" Enter Enter \"9\" Enter", "'At most 10'",
         "M\n9\nnone\n1\nAAA\nNEW\n"},
        {"BEFORE-ACCEPT", "note", "\"hello\" Enter", "'Type a note'", "M\n5\nhello\n1\nAAA\nNEW\n"},
        {"LOOK-UP", "known", "\"zzz\" Enter Enter \"bbb\" Enter", "'Value not present in object - codes'",
         "M\n5\nnone\n1\nBBB\nNEW\n"},
        {"LOOK-UP NOT", "fresh", "\"aaa\" Enter Enter \"ccc\" Enter", "'Value already present in object - codes'",
         "M\n5\nnone\n1\nAAA\nCCC\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string keys;
        for (const std::string& f : fields) keys += (f == c.field ? std::string(c.keys) : plain.at(f)) + "\n";
        engine_root root;
        scripted_run r = run_scripted(root, "entry_run/checks.spl", keys);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, c.params) << r.transcript;
        EXPECT_NE(r.transcript.find(c.message), std::string::npos) << r.transcript;
    }
}

// The BEFORE-ACCEPT block runs before its field is asked for: its display comes first.
TEST(entry_run, the_before_accept_block_runs_before_the_field_is_asked) {
    engine_root root;
    scripted_run r = run_scripted(root, "entry_run/checks.spl", "\"m\" Enter \"5\" Enter \"n\" Enter \"aaa\" Enter \"new\" Enter");
    size_t shown = r.transcript.find("sobj_show kind=2 row=9 col=0 'Type a note'");
    EXPECT_NE(shown, std::string::npos) << r.transcript;
    EXPECT_NE(after(r.transcript, "edit kind=1 row=3 col=9 key=0 'n'", shown), std::string::npos) << r.transcript;
}

// The help key on a field with a help screen shows the codes; the one chosen (Down, then the
// Select mode with Enter) comes back into the field, which an empty Enter then keeps. Esc in
// the help screen chooses nothing: the field is still mandatory.
TEST(entry_run, a_help_screen_fills_its_field) {
    {
        engine_root root;
        scripted_run r = run_to_end(root, "entry_run/help.spl", "Enter F2 Down Enter Enter Esc Esc", "BBB\n");
        size_t list = r.transcript.find("sobj_modify kind=11 mode=0 bits=0x0 row=2 col=2 'BBB'");
        EXPECT_NE(after(r.transcript, "sobj_show kind=1 row=1 col=9 'BBB'", list), std::string::npos) << r.transcript;
    }
    {
        engine_root root;
        scripted_run r = run_to_end(root, "entry_run/help.spl", "Enter F2 Esc Enter Enter \"ccc\" Enter Esc Esc",
                                    "CCC\n");
        EXPECT_NE(r.transcript.find("'Field is mandatory'"), std::string::npos) << r.transcript;
    }
}

// In batch mode neither program waits for a key: the form's mode bar and the procedure's first
// ACCEPT end the run with their messages.
TEST(entry_run, the_programs_in_batch_mode_end_at_their_first_wait) {
    // A program and the message its batch run is refused with; the run returns no parameters.
    using refusal = std::pair<const char*, const char*>;
    auto params = [](const refusal& c) {
        engine_root root;
        return expect_refused_in_batch(root, c.first, c.second).params;
    };
    expect_results<refusal, std::string>(params, {
        {{"entry_run/choices.spl", "Screen mode entry in batch queue"}, ""},
        {{"entry_run/checks.spl", "ACCEPT in batched program"}, ""},
    });
}

// A FORM-ENTRY screen over a SQLite table, three runs of the program on the same database: Entry
// writes member 42 with its check box ticked and the radio group's default; Find 42 and Correct
// change the name, untick the box and choose Gold; Find 42 and Remove take the row away. After
// each run the program reads the table back.
TEST(entry_run, a_form_over_a_sqlite_table_enters_corrects_and_removes_a_record) {
    engine_root root;
    sqlite_site site(root, "members");
    // Each run returns the rows, then the last row's number, name, check box and grade.
    const std::vector<keys_case> runs = {
        // Entry.
        {"Right Enter \"42\" Enter \"ada\" Enter \" \" Enter Enter Enter Esc Esc", "1\n42\nADA\nY\n2\n"},
        // Correct.
        {"Enter \"42\" Enter Right Right Enter Enter \"bob\" Enter \" \" Enter \"g\" Enter Enter Esc", "1\n42\nBOB\nN\n1\n"},
        // Remove.
        {"Enter \"42\" Enter Right Right Right Enter Esc", "0\n0\n\n\n0\n"},
    };
    expect_params_for_keys("entry_run/members.spl", runs, &root);
}

// A field that holds a value is edited from it; what is typed before Down, Page Down or End is
// taken, and the key then moves on or finishes with the default of the field after it.
TEST(entry_run, entry_starts_from_the_shown_value_and_keeps_what_a_key_ended) {
    expect_params_for_keys("entry_run/started.spl", {
        {"End Backspace Enter Enter", "Smit\ndflt\n"},  // the value shown is edited
        {"Enter Enter", "Smith\ndflt\n"},
        {"\"Jones\" Down Enter", "Jones\ndflt\n"},
        {"\"Jones\" PgDn", "Jones\ndflt\n"},
        {"\"Jones\" F4", "Jones\ndflt\n"},
    });
}

// A correction on a screen whose SELECT reads two of the table's three columns: Find 42, Correct,
// a new name. The row keeps its third column.
TEST(entry_run, a_correction_writes_the_fields_of_the_select_only) {
    engine_root root;
    sqlite_site site(root, "listed");
    scripted_run r = run_to_end(root, "entry_run/listed.spl", "Enter \"42\" Enter Right Right Enter Enter \"bob\" Enter Enter Esc",
                                "bob\nkept\n");
}

// End on the field before a check box and a radio group finishes with their defaults; a DEFAULT
// that is none of their values gives way to the check box's off value and the group's first
// button.
TEST(entry_run, a_default_that_is_not_a_choice_gives_way_to_the_first_choice) {
    engine_root root;
    scripted_run r = run_scripted(root, "entry_run/choice_defaults.spl", "Enter \"ab\" PgDn Esc Esc");
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    // The next entry started clears the code; the choices keep what the first one gave them.
    EXPECT_EQ(r.params, "\nN\n1\n") << r.transcript;
}
