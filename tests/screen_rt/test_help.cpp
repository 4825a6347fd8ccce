// The help keys and the session window, run by tvxrun on the recording back end with key
// scripts: a field's help line, its documentation from the data dictionary in a window, and
// the application's manual, opened by the desktop's opener.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/prog_ctx.h"
#include "engine/screen_rt/help.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "files/dict.h"
#include "foundation/install.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "tests/files/dict_support.h"
#include "tests/screen_rt/screen_run.h"

using transcript_text::count_of;

namespace fs = std::filesystem;

namespace {

// A root whose dictionary holds the table "people" with its name field documented, a manual
// for the programs of the work folder, and a fake desktop opener that records what it opens.
class help_site {
public:
    explicit help_site(int level = 9) : root(level) {
        top = fs::path(root.dir()).parent_path().string() + "/root";
        talvex.emplace("TALVEX", top.c_str());
        database.emplace("TVXDATABASE", "@helps");
        engine.emplace("TVXDBENGINE", nullptr);
        dict = make_dictionary_in(top, content());
        usr.emplace("TVXUSRDICT", nullptr);
        dist.emplace("TVXDISTDICT", nullptr);
        main_dict.emplace("TVXDICT", dict.c_str());
        // The manual is named after the folder of the operations table.
        fs::create_directories(top + "/lmr/help");
        std::ofstream(top + "/lmr/help/work.chm") << "manual";
        std::ofstream(top + "/lmr/help/guide.chm") << "guide";
        opened = root.dir() + "/opened.txt";
        fs::create_directories(root.dir() + "/fakebin");
        std::string opener = root.dir() + "/fakebin/xdg-open";
        std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
        chmod(opener.c_str(), 0755);
        std::string path = root.dir() + "/fakebin:" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
        path_env.emplace("PATH", path.c_str());
    }
    ~help_site() {
        rdbms_reset();
        close_dictionaries();
        path_env.reset();
        main_dict.reset();
        dist.reset();
        usr.reset();
        engine.reset();
        database.reset();
        talvex.reset();
        install_root_reset();
    }
    static dict_content content() {
        dict_content c;
        c.fields = {{"person_name", 1, 20, -1, 'A', 1, ""},
                    {"person_town", 2, 20, -1, 'A', 1, ""},
                    {"person_code", 3, 6, -1, 'A', 1, ""}};
        c.members = {{1, 1, 0}, {1, 2, 20}, {1, 3, 40}};
        c.objects = {{"people", 1, 46, "help_people", 'I'}};
        c.keys = {{1, 1, 0, {{1, false}}}};
        c.docs = {{2, 1, 1, "The person's name as it is written."}, {2, 1, 2, "Family name first."}};
        // Twenty lines for the town; a help file at context 12 for the code.
        for (int n = 1; n <= 20; ++n) c.docs.push_back({2, 2, n, "Town line " + std::to_string(n)});
        c.docs.push_back({7, 3, 0, "  12, guide"});
        c.docs.push_back({2, 3, 1, "Never shown: the help file is."});
        return c;
    }
    std::string opened_files() const {
        std::ifstream in(opened);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    engine_root root;
    std::string top, dict, opened;
    std::optional<scoped_env> talvex, database, engine, usr, dist, main_dict, path_env;
};

// Compiles tests/screen_rt/<program> over the site's dictionary and runs it with tvxrun on the
// recording back end, playing the keys.
scripted_run run_with_dictionary(help_site& site, const std::string& program, const std::string& keys) {
    scripted_run r;
    engine_root& root = site.root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/" + program);
    std::string stem = fs::path(name).stem().string(), out;
    if (run_command("cd '" + root.dir() + "' && '" + site.top + "/bin/tvxcompile' -l '" + name + "'", &out) != 0) {
        std::ifstream err(root.dir() + "/" + stem + ".err");
        ADD_FAILURE() << "compiling " << program << "\n" << out << std::string(std::istreambuf_iterator<char>(err), {});
        return r;
    }
    static_cast<run_result&>(r) = root.run_on_keys(keys, "-p params.txt " + stem, &r.transcript);
    return r;
}

// Runs the program as run_with_dictionary does and expects it to end normally with the
// parameter file holding `params`.
scripted_run run_to_end(help_site& site, const std::string& program, const std::string& keys,
                        const std::string& params) {
    scripted_run r = run_with_dictionary(site, program, keys);
    EXPECT_EQ(r.status, 0) << r.output << site.root.error_log();
    EXPECT_EQ(r.params, params);
    return r;
}

// Where each mark first stands in the transcript, into `at`; a missing one ends the test.
void find_all(const std::string& t, const std::vector<std::string>& marks, std::vector<size_t>& at) {
    at.clear();
    for (const std::string& m : marks) {
        at.push_back(t.find(m));
        ASSERT_NE(at.back(), std::string::npos) << m << "\n" << t;
    }
}

}  // namespace

// HELP three times: the help line, then the documentation window (closed with OK), then the
// manual; then the name is typed.
TEST(help_keys, the_help_key_cycles_through_line_documentation_and_manual) {
    help_site site;
    scripted_run r = run_to_end(site, "help/people.spl", "F2 F2 Enter F2 \"Bob\" Enter", "Bob\n");
    const std::string& t = r.transcript;
    std::string first = t.find("'The person''s name as it is written.'") != std::string::npos
                            ? "'The person''s name as it is written.'"
                            : "The person's name as it is written.";
    std::vector<size_t> at;
    ASSERT_NO_FATAL_FAILURE(find_all(
        t, {"status 'Type the name of the person'", "win_show 'Help for field: person_name'", first, "Family name first."},
        at));
    for (size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i - 1], at[i]) << i;
    EXPECT_EQ(site.opened_files(), site.top + "/lmr/help/work.chm\n") << t;
}

// The second help key never opens the manual: after the window the help line comes again.
TEST(help_keys, the_second_help_key_never_opens_the_manual) {
    help_site site;
    scripted_run r = run_to_end(site, "help/people.spl", "Ctrl+F1 Ctrl+F1 Enter Ctrl+F1 \"Ann\" Enter", "Ann\n");
    EXPECT_EQ(count_of(r.transcript, "status 'Type the name of the person'"), 2) << r.transcript;
    EXPECT_EQ(count_of(r.transcript, "win_show 'Help for field: person_name'"), 1) << r.transcript;
    EXPECT_EQ(site.opened_files(), "");
}

// The help line, then twenty lines of documentation: a page of eleven (rows 1 to 11), OK, then a page of nine.
TEST(help_keys, long_documentation_is_shown_a_page_at_a_time) {
    help_site site;
    scripted_run r = run_to_end(site, "help/towns.spl", "F2 F2 Enter Enter \"York\" Enter", "York\n");
    const std::string& t = r.transcript;
    std::vector<size_t> at;
    ASSERT_NO_FATAL_FAILURE(find_all(t,
                                     {"sobj_show kind=2 row=11 col=2 'Town line 11'",
                                      "sobj_show kind=2 row=1 col=2 'Town line 12'",
                                      "sobj_show kind=2 row=9 col=2 'Town line 20'"},
                                     at));
    size_t eleven = at[0], twelve = at[1];
    size_t ok = t.find("'OK'", eleven);
    EXPECT_LT(ok, twelve);
    EXPECT_GT(t.find("'Town line 12'"), ok) << "line 12 starts the second page";
    EXPECT_EQ(count_of(t, "win_destroy 'Help for field: person_town'"), 1);
    EXPECT_EQ(site.opened_files(), "");
}

// After the help line, a help reference in the documentation opens that help file instead of the window.
TEST(help_keys, a_help_reference_opens_its_help_file) {
    help_site site;
    scripted_run r = run_to_end(site, "help/codes.spl", "F2 F2 \"c1\" Enter", "c1\n");
    EXPECT_EQ(r.transcript.find("Help for field"), std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.find("Never shown"), std::string::npos) << r.transcript;
    EXPECT_EQ(site.opened_files(), site.top + "/lmr/help/guide.chm\n");
}

// F9 shows the session window: below the highest security level with an OK button only.
TEST(session_window, a_user_below_level_nine_gets_an_ok_button) {
    help_site site(8);
    scripted_run r = run_to_end(site, "help/people.spl", "F9 Enter \"Cy\" Enter", "Cy\n");
    const std::string& t = r.transcript;
    ASSERT_NE(t.find("win_show 'Program/Session Information'"), std::string::npos) << t;
    for (const char* label : {"'USER    :'", "'CWD     :'", "'PROGRAM :'", "'PARAMS  :'", "'SCREEN  :'", "'PRIMARY :'",
                              "'FILE    :'", "'FIELD   :'", "'VERSION :'", "'4GL     :'", "'QSF FILE:'", "'TIME    :'"})
        EXPECT_NE(t.find(label), std::string::npos) << label << "\n" << t;
    EXPECT_NE(t.find("'TALVEX-4GL Release 6.5 v1.5  (ORACLE Version)'"), std::string::npos) << t;
    EXPECT_NE(t.find("'people'"), std::string::npos) << "the running procedure" << t;
    EXPECT_NE(t.find("'person_name'"), std::string::npos) << "the field being entered" << t;
    EXPECT_NE(t.find("'OK'"), std::string::npos) << t;
    EXPECT_EQ(t.find("Enter debugger"), std::string::npos) << t;
}

// At level 9 the window asks whether to enter the debugger: N closes it, and entry goes on; Y
// opens the debugger, whose ";g" lets entry go on; an answer beginning with ";" is the
// debugger's first command.
TEST(session_window, a_user_of_level_nine_is_offered_the_debugger) {
    {
        help_site site(9);
        scripted_run r = run_to_end(site, "help/people.spl", "F9 Enter \"Di\" Enter", "Di\n");
        EXPECT_NE(r.transcript.find("'Enter debugger (or debugger command) [Y/N]?'"), std::string::npos)
            << r.transcript;
        EXPECT_EQ(r.transcript.find("'OK'"), std::string::npos) << r.transcript;
    }
    {
        help_site site(9);
        scripted_run r = run_to_end(site, "help/people.spl", "F9 Backspace \"y\" Enter \";g\" Enter \"Di\" Enter", "Di\n");
        EXPECT_NE(r.transcript.find("win_show 'TALVEX-4GL Interactive Debugging Facility'"), std::string::npos)
            << r.transcript;
        EXPECT_NE(r.transcript.find("key=0 ';g'"), std::string::npos) << r.transcript;
    }
    {
        help_site site(9);
        scripted_run r = run_to_end(site, "help/people.spl", "F9 Backspace \";e\" Enter \";g\" Enter \"Di\" Enter", "Di\n");
        // ";e" was performed without being typed into the debug window, then ";g" was read.
        EXPECT_NE(r.transcript.find("'escape = false'"), std::string::npos) << r.transcript;
        EXPECT_EQ(r.transcript.find("key=0 ';e'", r.transcript.find("Interactive Debugging Facility")),
                  std::string::npos)
            << r.transcript;
    }
}

// The parameter line of the session window: numbered parameters while they fit the width,
// " ..." when the rest do not.
TEST(session_window, the_parameter_line_is_cut_to_its_width) {
    ASSERT_NE(first_level, nullptr);
    char name[] = "prog", a[] = "alpha", b[] = "beta", c[] = "gamma", d[] = "delta";
    char* argv[] = {name, a, b, c, d, nullptr};
    int16_t saved_argc = first_level->argc;
    char** saved_argv = first_level->argv;
    first_level->argc = 4;
    first_level->argv = argv;
    struct {
        int width;
        const char* text;
    } cases[] = {
        {80, " 1) alpha  2) beta  3) gamma  4) delta"},
        {30, " 1) alpha  2) beta  ..."},  // room for two
        {15, " ..."},                     // not even the first
    };
    for (auto& t : cases) {
        char out[300];
        call_chain_text(first_level, out, t.width);
        EXPECT_EQ(std::string(out), t.text) << t.width;
    }
    first_level->argc = saved_argc;
    first_level->argv = saved_argv;
}

// On a screen narrower than 80 columns only the help line is shown, however often HELP is
// pressed: no documentation window and no manual. Enter starts the screen's Entry mode, Esc
// leaves the next entry and the mode bar.
TEST(help_keys, a_narrow_screen_only_shows_the_help_line) {
    help_site site;
    scripted_run r = run_with_dictionary(site, "help/narrow.spl", "Enter F2 F2 F2 \"Eli\" Enter Esc Esc");
    EXPECT_EQ(r.status, 0) << r.output << site.root.error_log();
    EXPECT_NE(r.transcript.find("key=0 'Eli'"), std::string::npos) << r.transcript;
    EXPECT_EQ(count_of(r.transcript, "status 'Type the name of the person'"), 3) << r.transcript;
    EXPECT_EQ(r.transcript.find("Help for field"), std::string::npos) << r.transcript;
    EXPECT_EQ(site.opened_files(), "");
}

// After a MESSAGE the help cycle starts again: the help line shown last comes back when nothing
// new is pending, and a new help line is shown first.
TEST(help_keys, a_message_starts_the_help_cycle_again) {
    poll_loop loop;
    gui_recorder gui{loop};
    scr_reset_state();
    set_app_loop(&loop);
    gui_set_backend(&gui);
    scr_open();
    prog_ctx* saved_prog = cur_prog;
    proc_frame* saved_frame = cur_frame;
    cur_prog = nullptr;  // no program level: no manual to open
    cur_frame = nullptr;
    auto last_status = [&] {
        std::string s;
        for (auto& c : gui.calls)
            if (c.rfind("status '", 0) == 0 && c != "status ''") s = c;
        return s;
    };
    help_field_entered("First line", 0);
    EXPECT_EQ(show_help(KEY_HELP_SHIFT), 0);
    EXPECT_EQ(last_status(), "status 'First line'");
    help_message_shown();
    gui.calls.clear();
    EXPECT_EQ(show_help(KEY_HELP_SHIFT), 0);
    EXPECT_EQ(last_status(), "status 'First line'");
    help_field_entered("Second line", 0);
    help_message_shown();
    gui.calls.clear();
    EXPECT_EQ(show_help(KEY_HELP), 0);
    EXPECT_EQ(last_status(), "status 'Second line'");
    cur_prog = saved_prog;
    cur_frame = saved_frame;
    gui_set_backend(nullptr);
    set_app_loop(nullptr);
    scr_reset_state();
}
