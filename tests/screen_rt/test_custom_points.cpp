// Customisation triggers at the points the screen run time reaches, run by tvxrun on the
// recording back end: each trigger is a command that notes its point and arguments in a log and
// ends with the status the case gives; a failing trigger changes what the screen does next.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/screen_rt/custom_support.h"
#include "tests/screen_rt/screen_run.h"

namespace {

// A trigger entry whose command appends "<note> <arguments>" to the log and exits with status.
// keys: its lookup and point lines; refs: field references passed as further arguments.
std::string noting_trigger(const std::string& keys, const std::string& note, const std::string& log, int status,
                           const std::string& refs = "") {
    return "   trigger\n   {\n" + keys + "      type = command_with_status\n" +
           "      run = /bin/sh '-c' 'echo \"$0\" \"$@\" >> " + log + "; exit " + std::to_string(status) + "' '" + note +
           "'" + refs + "\n   }\n";
}

std::string list_block(const std::string& kind_and_name, const std::string& entries) {
    return kind_and_name + "\n{\n" + entries + "}\n";
}

}  // namespace

// The points of the parts screen and its menu: what each trigger is given, and what a failing
// one holds back.
TEST(custom_points, every_trigger_point_runs_its_command_at_its_moment) {
    engine_root root;
    qsf_sites sites;
    std::string log = sites.str() + "/points.log";
    // Entry of one part confirmed, then Esc leaves the next entry; the menu's Pick, then Quit.
    const std::string entry_keys = "\"7\" Enter \"Bolt\" Enter \"y\" Esc ";
    struct {
        const char* what;
        std::string screen;   // entries of the screen's list
        std::string menu;     // entries of the menu's list
        std::string keys;
        std::string log;      // the notes, one a line
        std::string params;   // count, last name, said, picked
    } cases[] = {
        {"before the confirmation, with a field's value",
         noting_trigger("      name = entry\n      trigger_point = before_confirm\n", "before", log, 0, " part-name"),
         "", entry_keys + "\"q\"", "before Bolt\n", "1\nBolt\nno\n0\n"},
        {"confirmed, then not confirmed when the next entry is left",
         noting_trigger("      name = entry\n      trigger_point = confirmed\n", "confirmed", log, 0, " part-no") +
             noting_trigger("      name = entry\n      trigger_point = not_confirmed\n", "not-confirmed", log, 0),
         "", entry_keys + "\"q\"", "confirmed   7\nnot-confirmed\n", "1\nBolt\nno\n0\n"},
        {"the screen's load and exit",
         noting_trigger("      trigger_point = screen_load\n", "load", log, 0) +
             noting_trigger("      trigger_point = screen_exit\n", "exit", log, 0),
         "", entry_keys + "\"q\"", "load\nexit\n", "1\nBolt\nno\n0\n"},
        {"before a field is entered, with its start value (blank: an empty last argument)",
         noting_trigger("      name = part-name\n      trigger_point = before_accept\n", "before-name", log, 0, " part-no"),
         "", entry_keys + "\"q\"", "before-name   7 \n", "1\nBolt\nno\n0\n"},
        {"the help key of a field, with its value; the field is entered again",
         noting_trigger("      name = part-no\n      trigger_point = on_help\n", "help", log, 0),
         "", "\"7\" code -5 \"8\" Enter \"Bolt\" Enter \"y\" Esc \"q\"", "help   0\n", "1\nBolt\nno\n0\n"},
        {"a failing trigger after a field sends entry back into it",
         noting_trigger("      name = part-no\n      trigger_point = after_accept\n", "after", log, 1), "",
         "\"7\" Enter Esc \"q\"", "after\n", "0\n\nno\n0\n"},
        {"a failing trigger before the confirmation sends entry back to the fields",
         noting_trigger("      name = entry\n      trigger_point = before_confirm\n", "refused", log, 1), "",
         "\"7\" Enter \"Bolt\" Enter Esc \"q\"", "refused\n", "0\n\nno\n0\n"},
        {"before and after an option",
         "", noting_trigger("      orig_text = &Pick\n      trigger_point = before_option\n", "before-pick", log, 0) +
                 noting_trigger("      orig_text = &Pick\n      trigger_point = option\n", "picked", log, 0, " picked"),
         "Esc \"p\" \"q\"", "before-pick\npicked   1\n", "0\n\nno\n1\n"},
        {"a failing trigger before an option keeps it from running",
         "", noting_trigger("      orig_text = &Pick\n      trigger_point = before_option\n", "held", log, 1),
         "Esc \"p\" \"p\" \"q\"", "held\nheld\n", "0\n\nno\n0\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(log);
        std::string text = "# Triggers of the parts screen and menu.\n";
        if (!c.screen.empty()) text += list_block("screen part-entry", c.screen);
        if (!c.menu.empty()) text += list_block("menu part-menu", c.menu);
        sites.write("points.qsf", text);
        scripted_run r = run_scripted(root, "custom/points.spl", c.keys);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(read_file(log), c.log) << r.transcript;
        EXPECT_EQ(r.params, c.params) << r.transcript;
    }
}

// A 4GL trigger program hands a value back for its field: before the field is entered it becomes
// the field's start value and default; from the help key it is entered in the field.
TEST(custom_points, a_trigger_programs_value_is_entered_in_its_field) {
    engine_root root;
    qsf_sites sites;
    ASSERT_TRUE(root.compiled_test_program("custom/answer.spl"));
    std::string program = root.dir() + "/answer";
    struct {
        const char* point;
        const char* keys;
        const char* shown;  // the field as shown with the value
    } cases[] = {
        {"before_accept", "\"7\" Enter Enter \"y\" Esc \"q\"", "sobj_show kind=1 row=2 col=19 'NEW       '"},
        {"on_help", "\"7\" Enter code -5 Enter \"y\" Esc \"q\"", "'NEW       '"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.point);
        sites.write("points.qsf", std::string("screen part-entry\n{\n   trigger\n   {\n      name = part-name\n") +
                                      "      trigger_point = " + c.point + "\n      type = talvex\n      run = " +
                                      program + "\n   }\n}\n");
        scripted_run r = run_scripted(root, "custom/points.spl", c.keys);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, "1\nNEW\nno\n0\n") << r.transcript;
        EXPECT_NE(r.transcript.find(c.shown), std::string::npos) << r.transcript;
    }
}

// The customised looks of a screen and its menu: the window's size (the confirmation buttons sit
// at its foot, centred) and title, a field's title at its own place, a box renamed, one hidden and
// one added, an option withheld from use and one renamed (its new hot letter chooses it).
TEST(custom_points, a_customised_window_title_boxes_and_options) {
    engine_root root;
    temp_dir sites;
    sites.write("looks.qsf", test_file("custom/looks.qsf"));
    scoped_env zrd("TVXZRDDIR", nullptr);
    const char* keys = "\"AB\" Enter Esc \"a\" \"s\" \"q\"";
    {
        scoped_env qsf("TVXQSFPATH", sites.str().c_str());
        scripted_run r = run_scripted(root, "custom/looks.spl", keys);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, "AB\nbeta\n") << r.transcript;
        expect_in_transcript(r.transcript, {"win_show 'Site parts'", "'New frame'", "'Added frame'", "row=1 col=0 'Part number'",
                                            "'&Second'", "row=14 col=20 'OK'"});
        expect_not_in_transcript(r.transcript, {"'Hidden frame'", "'Old frame'", "'Part'", "'&Beta"});
        expect_golden(r.transcript, "custom/looks.golden");
    }
    // Without the customisation: the program's own.
    scoped_env qsf("TVXQSFPATH", nullptr);
    scripted_run r = run_scripted(root, "custom/looks.spl", "\"AB\" Enter Esc \"a\" \"q\"");
    EXPECT_EQ(r.params, "AB\nalpha\n") << r.transcript;
    expect_in_transcript(r.transcript, {"'Hidden frame'", "'Old frame'", "'Part'", "'&Beta", "row=20 col=29 'OK'"});
}

// A custom mode of a data grid: its validate-mode trigger is asked first (failing, the mode is
// not performed), then its confirmed trigger of the data-grid export type runs the item's own
// program on the exported rows, the standard arguments after the item's (a screen without a
// title has three: the file, the table and the screen).
TEST(custom_points, a_custom_mode_validates_and_exports_the_grid) {
    scoped_env database("TVXDATABASE", "@grid");
    scoped_env engine("TVXDBENGINE", nullptr);
    qsf_sites sites;
    std::string log = sites.str() + "/points.log", got = sites.str() + "/process.txt";
    for (int status : {1, 0}) {
        SCOPED_TRACE(status);
        // A root of its own: the program makes its table afresh.
        engine_root root;
        std::filesystem::create_directories(root.root() + "/data");
        ASSERT_TRUE(root.compiled_test_program("custom/process.spl"));
        std::filesystem::remove(log);
        std::filesystem::remove(got);
        sites.write("parts_grid.qsf",
                    list_block("screen part_grid",
                               "   mode\n   {\n      add = true\n      name = report\n      text = Report\n   }\n" +
                                   noting_trigger("      name = report\n      trigger_point = validate_mode\n",
                                                  "validate", log, status) +
                                   "   trigger\n   {\n      name = report\n      trigger_point = confirmed\n" +
                                   "      type = export_data_grid\n      run = -b '-p' '" + got + "' '" +
                                   root.dir() + "/process'\n   }\n"));
        scripted_run r = run_scripted(root, "export/parts_grid.spl", "Right Enter Esc");
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(read_file(log), "validate\n") << r.transcript;
        std::string args = read_file(got);
        if (status) {
            EXPECT_EQ(args, "") << r.transcript;
            continue;
        }
        // The file, the table, the screen; the screen has no title.
        EXPECT_EQ(args.rfind("/", 0), 0u) << args << root.error_log();
        EXPECT_NE(args.find("/XPRT"), std::string::npos) << args;
        EXPECT_NE(args.find("\nparts_grid.op6\npart_grid\n"), std::string::npos) << args;
    }
}

// The customisation's CONFIRM entry of the running mode: its title is the question and its
// default the preset answer; suppressed, the entry is confirmed without asking.
TEST(custom_points, the_confirmation_of_a_mode_is_customised) {
    engine_root root;
    qsf_sites sites;
    struct {
        const char* entry;  // key lines of the confirm entry
        const char* keys;
        const char* params;
        const char* shown;  // in the transcript, or null
    } cases[] = {
        {"      name = entry\n      title = Keep this part?\n      default = N\n",
         "\"7\" Enter \"Bolt\" Enter Enter Esc \"q\"", "0\n\nno\n0\n", "'Keep this part?"},
        {"      name = entry\n      title = Keep this part?\n", "\"7\" Enter \"Bolt\" Enter \"y\" Esc \"q\"",
         "1\nBolt\nno\n0\n", "'Keep this part?"},
        {"      name = entry\n      suppress = true\n", "\"7\" Enter \"Bolt\" Enter Esc \"q\"", "1\nBolt\nno\n0\n",
         nullptr},
        {"      name = correct\n      suppress = true\n", "\"7\" Enter \"Bolt\" Enter \"y\" Esc \"q\"",
         "1\nBolt\nno\n0\n", "'Confirm Entry?"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.entry);
        sites.write("points.qsf", std::string("screen part-entry\n{\n   confirm\n   {\n") + c.entry + "   }\n}\n");
        scripted_run r = run_scripted(root, "custom/points.spl", c.keys);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, c.params) << r.transcript;
        if (c.shown) EXPECT_NE(r.transcript.find(c.shown), std::string::npos) << r.transcript;
        else EXPECT_EQ(r.transcript.find("Confirm"), std::string::npos) << r.transcript;
    }
}

// The customisation's message entries of an ACKNOWLEDGE window: a line's literal text replaced,
// another cut by a picture of its own, and the default prompt replaced.
TEST(custom_points, acknowledge_lines_and_prompt_are_customised) {
    engine_root root;
    qsf_sites sites;
    sites.write("ack.qsf",
                "procedure main\n{\n   message\n   {\n      orig_text = First line\n      text = Line one\n   }\n"
                "   message\n   {\n      orig_text = Third line\n      picture = x(5)\n   }\n"
                "   message\n   {\n      orig_text = Enter Y to acknowledge:\n      text = Type Y:\n   }\n}\n");
    scripted_run r = run_scripted(root, "message/ack.spl", "\"y\" Enter");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "after\n") << r.transcript;
    expect_in_transcript(r.transcript, {"row=2 col=2 'Line one", "row=3 col=2 'Amount:   12.50", "row=4 col=2 'Third ", "'Type Y:'"});
    expect_not_in_transcript(r.transcript, {"First line", "Third line", "Enter Y to acknowledge:"});
}

// A FORM-ENTRY screen takes its fields' defaults before entry starts: the default trigger runs
// then, and again when the field's start value is shown for entry; a program's value becomes the
// field's default and is written.
TEST(custom_points, the_form_defaults_run_the_default_trigger) {
    engine_root root;
    qsf_sites sites;
    std::string log = sites.str() + "/points.log";
    ASSERT_TRUE(root.compiled_test_program("custom/answer.spl"));
    struct {
        std::string trigger;
        const char* keys;
        const char* log;
        const char* params;
    } cases[] = {
        {noting_trigger("      name = mem-name\n      trigger_point = before_accept\n", "default", log, 0),
         "Right Enter \"42\" Enter \"ada\" Enter End Esc Esc", "default \ndefault \n", "1\nADA\nY\n"},
        {"   trigger\n   {\n      name = mem-name\n      trigger_point = before_accept\n      type = talvex\n"
         "      run = " + root.dir() + "/answer\n   }\n",
         "Right Enter \"42\" Enter Enter End Esc Esc", "", "1\nNEW\nY\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::filesystem::remove(log);
        sites.write("members.qsf", list_block("screen member-form", c.trigger));
        scripted_run r = run_scripted(root, "datagrid/members.spl", c.keys);
        EXPECT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(read_file(log), c.log) << r.transcript;
        EXPECT_EQ(r.params, c.params) << r.transcript;
    }
}
