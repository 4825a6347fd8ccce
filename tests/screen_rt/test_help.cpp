// The help keys and the session window, run by tvxrun on the recording back end with key
// scripts: a field's help line, its documentation from the data dictionary in a window, and
// the application's manual, opened by the desktop's opener.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "files/dict.h"
#include "foundation/install.h"
#include "tests/files/dict_support.h"
#include "tests/screen_rt/screen_run.h"

namespace fs = std::filesystem;

namespace {

// A root whose dictionary holds the table "people" with its name field documented, a manual
// for the programs of the work folder, and a fake desktop opener that records what it opens.
class help_site {
public:
    help_site() {
        top = fs::path(root.dir()).parent_path().string() + "/root";
        talvex.emplace("TALVEX", top.c_str());
        database.emplace("TVXDATABASE", "@helps");
        engine.emplace("TVXDBENGINE", nullptr);
        install_root();
        rdbms_reset();
        fs::create_directories(top + "/dict");
        dict = top + "/dict/d_";
        EXPECT_EQ(content().make(dict), 0);
        rdbms_reset();
        close_dictionaries();
        usr.emplace("TVXUSRDICT", nullptr);
        dist.emplace("TVXDISTDICT", nullptr);
        main_dict.emplace("TVXDICT", dict.c_str());
        // The manual is named after the folder of the operations table.
        fs::create_directories(top + "/lmr/help");
        std::ofstream(top + "/lmr/help/work.chm") << "manual";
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
        c.fields = {{"person_name", 1, 20, -1, 'A', 1, ""}, {"person_town", 2, 20, -1, 'A', 1, ""}};
        c.members = {{1, 1, 0}, {1, 2, 20}};
        c.objects = {{"people", 1, 40, "help_people", 'I'}};
        c.keys = {{1, 1, 0, {{1, false}}}};
        c.docs = {{2, 1, 1, "The person's name as it is written."}, {2, 1, 2, "Family name first."}};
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
    std::string script = root.dir() + "/keys.txt", log = root.dir() + "/log.txt";
    std::ofstream(script) << keys << "\n";
    fs::remove(log);
    scoped_env keys_env("TVXKEYSCRIPT", script.c_str());
    scoped_env log_env("TVXKEYLOG", log.c_str());
    run_result run = root.run_raw("-p params.txt " + stem);
    r.status = run.status;
    r.params = run.params;
    r.output = run.output;
    std::ifstream in(log);
    r.transcript = std::string(std::istreambuf_iterator<char>(in), {});
    return r;
}

// How often a text occurs in the transcript.
int count_of(const std::string& all, const std::string& text) {
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
}

}  // namespace

// HELP three times: the help line, then the documentation window (closed with OK), then the
// manual; then the name is typed.
TEST(help_keys, the_help_key_cycles_through_line_documentation_and_manual) {
    help_site site;
    scripted_run r = run_with_dictionary(site, "help/people.spl", "F2 F2 Enter F2 \"Bob\" Enter");
    EXPECT_EQ(r.status, 0) << r.output << site.root.error_log();
    EXPECT_EQ(r.params, "Bob\n");
    const std::string& t = r.transcript;
    size_t line = t.find("status 'Type the name of the person'");
    size_t window = t.find("win_show 'Help for field: person_name'");
    size_t first = t.find("'The person''s name as it is written.'");
    if (first == std::string::npos) first = t.find("The person's name as it is written.");
    size_t second = t.find("Family name first.");
    ASSERT_NE(line, std::string::npos) << t;
    ASSERT_NE(window, std::string::npos) << t;
    ASSERT_NE(first, std::string::npos) << t;
    ASSERT_NE(second, std::string::npos) << t;
    EXPECT_LT(line, window);
    EXPECT_LT(window, first);
    EXPECT_LT(first, second);
    EXPECT_EQ(site.opened_files(), site.top + "/lmr/help/work.chm\n") << t;
}

// The second help key never opens the manual: after the window the help line comes again.
TEST(help_keys, the_second_help_key_never_opens_the_manual) {
    help_site site;
    scripted_run r = run_with_dictionary(site, "help/people.spl", "Ctrl+F1 Ctrl+F1 Enter Ctrl+F1 \"Ann\" Enter");
    EXPECT_EQ(r.status, 0) << r.output << site.root.error_log();
    EXPECT_EQ(r.params, "Ann\n");
    EXPECT_EQ(count_of(r.transcript, "status 'Type the name of the person'"), 2) << r.transcript;
    EXPECT_EQ(count_of(r.transcript, "win_show 'Help for field: person_name'"), 1) << r.transcript;
    EXPECT_EQ(site.opened_files(), "");
}
