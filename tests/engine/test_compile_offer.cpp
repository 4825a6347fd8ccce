// The offer to compile a program whose table is missing, out of date or unusable: the window
// that gives the reason, the question, and the compiler run on a yes. Real tvxcompile, real
// tvxrun playing a key script on the recording back end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "format/op_layout.h"
#include "foundation/install.h"
#include "tests/engine/engine_run.h"
#include "tests/files/dict_support.h"

namespace fs = std::filesystem;

namespace {

// An empty dictionary in the install root, for the compiler the engine starts.
std::string make_empty_dictionary(engine_root& root) {
    return make_dictionary_in(root.root(), dict_content{});
}

// Gives the table an operations-table version that is never run.
void spoil_version(const std::string& table) {
    std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(OPH_VERSION);
    const char version[2] = {0, 2};
    f.write(version, 2);
}

// Makes the source a minute newer than its table.
void age_table(const std::string& table) {
    struct stat st;
    ASSERT_EQ(stat(table.c_str(), &st), 0);
    struct utimbuf older = {st.st_mtime - 60, st.st_mtime - 60};
    ASSERT_EQ(utime(table.c_str(), &older), 0);
}

}  // namespace

TEST(compile_offer, names_its_reason_and_compiles_on_yes) {
    engine_root root;
    std::string dict = make_empty_dictionary(root);
    scoped_env dictionary("TVXDICT", dict.c_str());
    scoped_env no_user_dict("TVXUSRDICT", nullptr);
    scoped_env no_dist_dict("TVXDISTDICT", nullptr);
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/greet.spl");
    std::string table = root.dir() + "/greet.op6";
    const std::string greeting = "Good morning\nHello\n----\n";
    struct {
        const char* what;
        void (*prepare)(const std::string& table);  // null: no table at all
        const char* answer;
        const char* reason;
        const char* program;  // the source the window and the question name
        bool compiled;        // the compiler ran and made the table the program runs from
        int status;
    } cases[] = {
        {"missing, yes", nullptr, "Enter", "*** OPERATIONS TABLE NOT PRESENT FOR PROGRAM ***", "./greet.spl", true, 0},
        {"missing, no", nullptr, "\"n\"", "*** OPERATIONS TABLE NOT PRESENT FOR PROGRAM ***", "./greet.spl", false, 255},
        {"unusable, yes", spoil_version, "Enter", "*** OPERATIONS TABLE INCORRECT FOR CURRENT INSTALLATION ***",
         "greet.spl", true, 0},
        // An old table runs whatever the answer.
        {"out of date, no", age_table, "\"n\"", "*** OPERATIONS TABLE OUT OF DATE ***", "greet.spl", false, 0},
        {"out of date, yes", age_table, "Enter", "*** OPERATIONS TABLE OUT OF DATE ***", "greet.spl", true, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(table);
        if (c.prepare) {
            ASSERT_EQ(root.compile(name), 0);
            c.prepare(table);
        }
        std::error_code none;
        auto before = fs::last_write_time(table, none);
        std::string recorded;
        run_result r = root.run_on_keys(c.answer, "-p params.txt greet", &recorded);
        EXPECT_EQ(r.status, c.status) << r.output;
        std::string window = std::string("sobj_show kind=2 row=0 col=0 '") + c.reason + "'\n" +
                             "sobj_show kind=2 row=4 col=0 'PROGRAM : " + c.program + "'\n" + "win_show '" +
                             c.program + "'\n" + "sobj_show kind=2 row=1 col=0 'Compile program?";
        EXPECT_NE(recorded.find(window), std::string::npos) << recorded;
        EXPECT_EQ(fs::exists(table) && fs::last_write_time(table) != before, c.compiled);
        if (c.status == 0) EXPECT_EQ(r.params, greeting) << r.output;
        else EXPECT_NE(root.error_log().find("Can't find 'greet.op6'"), std::string::npos) << root.error_log();
    }
}
