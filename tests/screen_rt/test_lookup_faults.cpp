// Look-up lists and the screens around them, run by the real tvxcompile and tvxrun on the
// recording back end under key scripts: a list that copies into a procedure's local field, the
// mode bar on the form's window, and a trigger program started from a scripted run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/screen_rt/custom_support.h"
#include "tests/screen_rt/screen_run.h"

// The list copies the chosen town's number into the procedure's own field; the list opens on
// its last row, so Up Up chooses the first town.
TEST(lookup_faults, a_list_copies_into_a_local_field_of_the_procedure) {
    expect_params_for_keys("lookups/local_field.spl", {
        {"code -5 Up Up Enter Enter", "1\n"},
        {"code -5 Up Enter Enter", "2\n"},
        {"code -5 Esc \"7\" Enter", "7\n"},  // Escape copies nothing
    });
}

// A 4GL trigger program started from a run that plays a key script is a run of its own: it
// neither plays the script again nor writes over the transcript of the run that started it.
TEST(lookup_faults, a_trigger_program_leaves_the_key_script_and_its_transcript_alone) {
    engine_root root;
    qsf_sites sites;
    ASSERT_TRUE(root.compiled_test_program("custom/answer.spl"));
    sites.write("points.qsf", "screen part-entry\n{\n   trigger\n   {\n      name = part-name\n"
                              "      trigger_point = on_help\n      type = talvex\n      run = " +
                                  root.dir() + "/answer\n   }\n}\n");
    scripted_run r = run_to_end(root, "custom/points.spl", "\"7\" Enter code -5 Enter \"y\" Esc \"q\"",
                                "1\nNEW\nno\n0\n");
    // The parent's transcript, whole: from its first window to its last, nothing of the child's.
    EXPECT_EQ(r.transcript.find('\0'), std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.rfind("win_show ''\nmenu_title 'points'\n", 0), 0u) << r.transcript;
    EXPECT_EQ(r.transcript.find("menu_title 'answer'"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("'NEW       '"), std::string::npos) << r.transcript;
}

// The form's window holds rows 3 to 14: its mode buttons stand on its last line, where the
// confirmation buttons of Entry stand too, and nothing is placed below the window.
TEST(lookup_faults, the_mode_bar_stands_on_the_windows_last_line) {
    engine_root root;
    std::filesystem::create_directories(root.root() + "/data");
    scripted_run r = run_to_end(root, "lookups/own_table.spl", "\"e\" Esc \"f\" \"1\" Enter Esc", "1\nAnn\n");
    expect_in_transcript(r.transcript, {"sobj_show kind=3 row=11 col=2 '&Find'", "sobj_show kind=3 row=11 col=7 '&Entry'",
                                        "sobj_show kind=3 row=11 col=18 'OK'", "sobj_show kind=3 row=11 col=28 'Cancel'"});
    EXPECT_EQ(r.transcript.find("kind=3 row=12 "), std::string::npos) << r.transcript;
}

// A form over its own table with the list of that table on its number: in Find, Select hands
// back the record chosen (the list opens on its last row, Cid), Escape the one held before, and
// a number typed finds its record whatever record the form held (it opens on Cid; after an
// entry it holds none).
TEST(lookup_faults, a_list_over_the_forms_own_table_hands_back_the_record_chosen) {
    expect_params_for_keys(
        "lookups/own_table.spl",
        {
            {"\"f\" \"1\" Enter \"f\" code -5 Up Enter Esc", "2\nBob\n"},
            {"\"f\" \"1\" Enter \"f\" code -5 Enter Esc", "3\nCid\n"},
            {"\"f\" \"1\" Enter \"f\" code -5 Up Esc Esc", "1\nAnn\n"},
            {"\"f\" \"2\" Enter Esc", "2\nBob\n"},
            {"\"f\" \"1\" Enter \"f\" \"2\" Enter Esc", "2\nBob\n"},
            {"\"e\" \"9\" Enter \"Dan\" Enter Esc \"f\" \"2\" Enter Esc", "2\nBob\n"},
        },
        nullptr, [](engine_root& root) { std::filesystem::create_directories(root.root() + "/data"); });
}

// A look-up that fails on a field whose help is its own ON HELP-KEY block places the codes at
// the entered key before the block runs: its GET NEXT reads the first code after the one typed.
TEST(lookup_faults, a_failed_look_up_places_the_object_at_the_key_before_its_help) {
    // The first returned line is the field (empty when the keys ran out in it), the second what
    // the help block read.
    expect_params_for_keys("lookups/help_key.spl", {
        // The message box of the failed look-up is answered with Enter.
        {"\"ddd\" Enter Enter", "\nEEE\n"},
        {"\"bbb\" Enter Enter", "\nCCC\n"},
        {"\"b\" Enter Enter", "\nCCC\n"},
        {"\"zzz\" Enter Enter", "\nend\n"},
        {"\"eee\" Enter", "EEE\n-\n"},  // found: no help
    });
}

// A number that is there is taken, typed at once, typed after the generated list that a failed
// look-up brings up was left with Escape, or chosen in that list.
TEST(lookup_faults, after_the_help_list_an_existing_key_is_taken) {
    expect_params_for_keys("lookups/help_list.spl", {
        // The message box of the failed look-up is answered with Enter; the list opens on its
        // last row (Ely, 40), and the number it hands back is checked again as it is entered.
        {"\"25\" Enter Enter Esc \"20\" Enter", "20\n"},
        {"\"25\" Enter Enter Enter Enter", "40\n"},
        {"\"25\" Enter Enter Up Up Enter Enter", "20\n"},
        {"\"30\" Enter", "30\n"},
    });
}
