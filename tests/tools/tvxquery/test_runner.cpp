// tvxquery run from the install tree: its command line, the preprocessing of a real ".enq"
// through the real tvxmacro, its work files and the query file given with -f.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tests/support/user_lines.h"

namespace fs = std::filesystem;

namespace {

const std::string query_bin = std::string(TVX_BIN_DIR) + "/tvxquery";

const char* const usage =
    "Usage: tvxquery [-elsrdcb] file.enq [args]\n"
    "Usage: tvxquery [-elsrdcb] [-[H|h] output-file-name] file.enq [args]\n"
    "Usage: tvxquery [-elsrdcb] [-[H|h] output-file-name] [-f html_format_file] file.enq [args]\n";

const char* const list_query =
    "// customers by region\n"
    "#define REGION \"X\"\n"
    "select\n"
    "\tcust.custname\n"
    "\tcust.region\n"
    "from\n"
    "\tcust\n"
    "where\n"
    "\tcust.region != REGION \n"
    "format is lst\n";

// An install root whose bin/ is the tree's, a registered user, a work folder and a temporary
// folder of its own; no dictionary named.
class runner : public ::testing::Test {
protected:
    temp_dir top;
    fs::path root = top.path() / "root", work = top.path() / "work", tmp = top.path() / "tmp";
    scoped_env talvex{"TALVEX", root.c_str()};
    scoped_env temp{"TEMP", tmp.c_str()};
    scoped_env path{"TVXPATH", work.c_str()};
    scoped_env dict{"TVXDICT", ""};
    scoped_env usr{"TVXUSRDICT", nullptr};
    scoped_env dist{"TVXDISTDICT", nullptr};
    scoped_env server{"TVXSERVER", nullptr};

    void SetUp() override {
        fs::create_directories(root / "lib");
        fs::create_directories(work);
        fs::create_directories(tmp);
        fs::create_symlink(TVX_BIN_DIR, root / "bin");
        std::string users = test_user_lines(9);
        top.write("root/lib/tvxuser", users);
    }
    child_result run(const std::vector<std::string>& args) { return run_child(query_bin, "tvxquery", work.string(), args); }
    std::vector<std::string> files_in(const fs::path& dir) {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct usage_case {
    const char* name;
    std::vector<std::string> args;
};
class runner_usage : public runner, public ::testing::WithParamInterface<usage_case> {};

TEST_P(runner_usage, PrintsTheUsageAndEndsWithMinusOne) {
    top.write("work/q.enq", list_query);
    child_result r = run(GetParam().args);
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, usage);
    EXPECT_EQ(files_in(work), std::vector<std::string>{"q.enq"});
}

INSTANTIATE_TEST_SUITE_P(cases, runner_usage,
                         ::testing::Values(usage_case{"NoArguments", {}}, usage_case{"OnlyOptions", {"-b"}},
                                           usage_case{"UnknownLetter", {"-bz", "q"}},
                                           usage_case{"UpperCaseE", {"-E", "q"}},
                                           usage_case{"UpperCaseL", {"-L", "q"}},
                                           usage_case{"DashAlone", {"-", "q"}},
                                           usage_case{"QueryNameMissing", {"-f"}},
                                           usage_case{"HtmlFileMissing", {"-h"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The definition goes through the real preprocessor; compiling it is the step after, which
// fails here (no dictionary is named, so the object is unknown) with -1: never a silent
// success. -x keeps the copy.
TEST_F(runner, PreprocessesTheDefinitionThenStopsAtTheCompileStep) {
    top.write("work/q.enq", list_query);
    child_result r = run({"-bx", "q"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("Object not defined in dictionary - 'cust'"), std::string::npos) << r.out;
    std::string copy = read_file((work / "Spreproc").string());
    EXPECT_NE(copy.find("# 1 \"" + (work / "q.enq").string() + "\""), std::string::npos) << copy;
    EXPECT_NE(copy.find("\tcust.region != \"X\" \n"), std::string::npos) << copy;
    EXPECT_EQ(copy.find("#define"), std::string::npos) << copy;
    // Nothing compiled, so no extraction file.
    EXPECT_EQ(files_in(work), (std::vector<std::string>{"Spreproc", "q.enq", "q.err"}));
    EXPECT_TRUE(files_in(tmp).empty());
}

TEST_F(runner, WorkCopyIsMadeInTheTemporaryFolderAndRemoved) {
    top.write("work/q.enq", list_query);
    child_result r = run({"-b", "q.enq"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("Object not defined in dictionary - 'cust'"), std::string::npos) << r.out;
    EXPECT_TRUE(files_in(tmp).empty());
    EXPECT_EQ(files_in(work), (std::vector<std::string>{"q.enq", "q.err"}));
}

// With -e the rows would go to the standard output: messages go to standard error.
TEST_F(runner, RowsToStandardOutputKeepMessagesOnStandardError) {
    top.write("work/q.enq", list_query);
    child_result r = run({"-e", "q"});
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Object not defined in dictionary - 'cust'"), std::string::npos) << r.err;
}

TEST_F(runner, FailedPreprocessingLeavesItsListing) {
    top.write("work/bad.enq", "select\n#bogus\n");
    child_result r = run({"-e", "bad"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.err.find("Errors during preprocessing (1)"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Object not defined"), std::string::npos) << r.err;
    std::string listing = read_file((work / "bad.err").string());
    EXPECT_NE(listing.find("invalid preprocessor command"), std::string::npos) << listing;
    EXPECT_TRUE(files_in(tmp).empty());
    EXPECT_EQ(files_in(work), (std::vector<std::string>{"bad.enq", "bad.err"}));
}

// No form of the runner waits for a user who is not there: each ends at the compile step.
class runner_forms : public runner, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(runner_forms, EndsAtTheCompileStepWithoutWaiting) {
    scoped_env display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), qpa("QT_QPA_PLATFORM", nullptr);
    top.write("work/q.enq", list_query);
    std::vector<std::string> args = GetParam();
    args.push_back("q");
    child_result r = run(args);
    EXPECT_EQ(r.code, 255);
    EXPECT_NE((r.out + r.err).find("Object not defined in dictionary - 'cust'"), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(files_in(tmp).empty());
}

INSTANTIATE_TEST_SUITE_P(cases, runner_forms,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-s"},
                                           std::vector<std::string>{"-l"}, std::vector<std::string>{"-c"},
                                           std::vector<std::string>{"-h", "out.html", "-f", "fmt.ini"}));

TEST_F(runner, MissingQueryFileIsAnError) {
    child_result r = run({"-e", "nothere"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.err.find("Can't find query definition file"), std::string::npos) << r.err;
}

// -f names the query: the listing takes that name, and the query file is removed at the end
// when it is a work file in the temporary folder. A real file elsewhere is kept, with a warning.
TEST_F(runner, QueryNamedWithDashFRemovesOnlyAWorkFile) {
    std::string work_file = top.write("tmp/w1.enq", list_query);
    child_result r = run({"-b", "-f", "monthly", work_file});
    EXPECT_EQ(r.code, 255);
    EXPECT_FALSE(fs::exists(work_file));
    EXPECT_TRUE(fs::exists(work / "monthly.err"));
    EXPECT_EQ(r.out.find("kept"), std::string::npos) << r.out;

    std::string real = top.write("work/real.enq", list_query);
    r = run({"-b", "-f", "monthly", "real"});
    EXPECT_EQ(r.code, 255);
    EXPECT_TRUE(fs::exists(real));
    EXPECT_EQ(read_file(real), list_query);
    EXPECT_NE(r.out.find("Query file '" + real + "' kept: it is not a work file"), std::string::npos) << r.out;

    // -x keeps every file.
    work_file = top.write("tmp/w2.enq", list_query);
    r = run({"-bx", "-f", "monthly", work_file});
    EXPECT_TRUE(fs::exists(work_file));
}

}  // namespace
