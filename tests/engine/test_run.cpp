// End-to-end runs: the real tvxcompile on real sources, then the real tvxrun in batch mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/engine/engine_run.h"

namespace {

struct run_case {
    const char* source;  // under examples/ when it starts with "examples/", else under programs/
    std::vector<std::string> args;
    int status;
    const char* params;  // what the -p file holds
};

void PrintTo(const run_case& c, std::ostream* os) {
    *os << c.source;
    for (auto& a : c.args) *os << " \"" << a << '"';
}

// "examples/sum_steps.spl" as case 2 -> "sum_steps_2"
std::string run_case_name(const ::testing::TestParamInfo<run_case>& i) {
    std::string n = i.param.source;
    n = n.substr(n.find_last_of('/') + 1);
    return n.substr(0, n.find('.')) + "_" + std::to_string(i.index);
}

class engine_runs : public ::testing::TestWithParam<run_case> {};

TEST_P(engine_runs, CompileAndRun) {
    const run_case& c = GetParam();
    engine_root root;
    std::string src = c.source;
    std::string name = src.rfind("examples/", 0) == 0
                           ? root.copy_program(std::string(TVX_EXAMPLES) + "/" + src.substr(9))
                           : root.copy_test_program("programs/" + src);
    ASSERT_EQ(root.compile(name), 0);
    run_result r = root.run(name.substr(0, name.size() - 4), c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(r.params, c.params) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    programs, engine_runs,
    ::testing::Values(
        // Two numbers in, loops and branches, the RETURNING values out.
        run_case{"examples/sum_steps.spl", {"100", "7"}, 0, "1078\n7\n"},
        run_case{"examples/sum_steps.spl", {"10", "20"}, 0, "0\n0\n"},
        // Surplus arguments are ignored; a number that is no number counts as 0.
        run_case{"examples/sum_steps.spl", {"30", "3", "extra"}, 0, "240\n5\n"},
        run_case{"examples/sum_steps.spl", {"abc", "3"}, 0, "0\n0\n"},
        run_case{"examples/compute.spl", {}, 0, ""},
        run_case{"branches.spl", {"7"}, 0, "16\none\n4\n"},
        run_case{"branches.spl", {"9"}, 0, "25\nthree\n4\n"},
        run_case{"conditions.spl", {"2", "1", "2"}, 0, "1\n1\n1\n3\n7\n1\n-1\n"},
        run_case{"conditions.spl", {"5", "0", "2"}, 0, "0\n0\n1\n3\n7\n2.5\n-2.5\n"},
        run_case{"conditions.spl", {"3", "1", "0"}, 0, "1\n0\n1\n3\n7\n1.5\n-1.5\n"},
        // Plain fields (computed without the stack) and array elements (through it) agree.
        run_case{"plain_and_subscripted.spl", {"7", "3"}, 0, "320046.875\n320046.875\n"},
        run_case{"plain_and_subscripted.spl", {"-7", "3"}, 0, "300999.125\n300999.125\n"},
        run_case{"plain_and_subscripted.spl", {"7", "-3"}, 0, "319962.875\n319962.875\n"},
        run_case{"plain_and_subscripted.spl", {"7.5", "2"}, 0, "320039.9375\n320039.9375\n"},
        run_case{"plain_and_subscripted.spl", {"5", "0"}, 0, "320048.625\n320048.625\n"},
        run_case{"plain_and_subscripted.spl", {"-0.5", "0.25"}, 0, "301004.0625\n301004.0625\n"},
        run_case{"plain_and_subscripted.spl", {"3", "3"}, 0, "20032.375\n20032.375\n"},
        // EXIT sets the exit status; a negative one ends as 0.
        run_case{"exit_value.spl", {}, 3, ""},
        run_case{"negative_exit.spl", {}, 0, ""},
        // A developer's division by zero is reported.
        run_case{"divide.spl", {"9", "3"}, 0, "3\n"},
        run_case{"divide.spl", {"9", "0"}, 255, ""},
        // Too few arguments for the entry procedure's parameters.
        run_case{"divide.spl", {"9"}, 255, ""},
        // Arrays handed to procedures and brought back: in the same storage form, with another
        // size word, texts of other lengths, one result into one element, an array passed on.
        run_case{"array_params.spl", {"120", "340", "560", "78"}, 0,
                 "1098\n18025\n51050\n84075\n11800\nspr\nsum\naut\nwin\n560\n340\n"},
        run_case{"array_params.spl", {"5", "0", "99999", "5"}, 0,
                 "100009\n775\n50\n14999925\n850\nspr\nsum\naut\nwin\n99999\n5\n"},
        // Program fields as arguments and results: an array given back into the field it came
        // from, and converted into an array of another form.
        run_case{"stock_levels.spl", {"10", "200", "75", "30", "120"}, 0,
                 "50\n200\n75\n50\n120\n17.5\n-20\n11.3\n17.5\n0\n50\n"},
        // Arrays that the program declares and never uses do not make the table unusable.
        run_case{"unused_fields.spl", {}, 0, "4\n"},
        run_case{"ledger.spl", {"21"}, 0, "42\nlast\n"},
        // Nothing has failed yet: no file server configured is no error.
        run_case{"start_status.spl", {}, 0, "0\n"},
        // Amounts as their fields hold them, without binary noise.
        run_case{"money.spl", {}, 0, "148148147.99\n99999999.99\n-0.125\n987654321012\n0.33333333\n0.3\n"}),
    run_case_name);

TEST(engine_errors, ZeroDivideOfADeveloperIsLoggedAndEndsWithMinusOne) {
    engine_root root(9);
    std::string name = root.copy_test_program("programs/divide.spl");
    ASSERT_EQ(root.compile(name), 0);
    run_result r = root.run("divide", {"9", "0"});
    EXPECT_EQ(r.status, 255);
    std::string log = root.error_log();
    EXPECT_NE(log.find("================================================\nUSER: "), std::string::npos) << log;
    EXPECT_NE(log.find("***  ZERO DIVIDE  ***\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PROGRAM TRACE BACK OF divide.op6:\n\t\thalve\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PARAMETERS:  1) 9  2) 0\n"), std::string::npos) << log;
}

TEST(engine_errors, ZeroDivideOfAnOrdinaryUserLeavesTheDividend) {
    engine_root root(5);
    std::string name = root.copy_test_program("programs/divide.spl");
    ASSERT_EQ(root.compile(name), 0);
    run_result r = root.run("divide", {"9", "0"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "9\n");
    EXPECT_EQ(root.error_log(), "");
}

TEST(engine_errors, FailuresAndTheirMessages) {
    engine_root root;
    for (const char* source : {"no_body.spl"}) {
        std::string name = root.copy_test_program(std::string("programs/") + source);
        ASSERT_EQ(root.compile(name), 0) << source;
    }
    // Not among the programs of the test tree, which the source fuzz run takes as its seeds.
    std::ofstream(root.dir() + "/endless.spl") << "// A procedure that calls itself without end.\n"
                                                  "procedure main\n  do again\nend-procedure\n\n"
                                                  "procedure again\nlocal field calls pic 9(9)\n"
                                                  "  set calls += 1\n  do again\nend-procedure\n";
    ASSERT_EQ(root.compile("endless.spl"), 0);
    std::string sum = root.copy_program(std::string(TVX_EXAMPLES) + "/sum_steps.spl");
    ASSERT_EQ(root.compile(sum), 0);
    {
        std::ifstream in(root.dir() + "/sum_steps.op6", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(root.dir() + "/cut.op6", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    struct {
        const char* program;
        std::vector<std::string> args;
        const char* head;
        const char* text;
    } cases[] = {
        {"no_body", {}, "***  MISCELLANEOUS ERROR  ***", "Function unknown - code = 11"},
        // Calls without end exhaust the machine stack: the fault is still reported.
        {"endless", {}, "***  PROGRAM ABNORMALLY TERMINATED  ***", "TERMINATION SIGNAL: 11 (segmentation violation)"},
        {"nothere", {}, "***  PROGRAM EXECUTION ERROR  ***", "Can't find 'nothere.op6'"},
        {"cut", {}, "***  PROGRAM EXECUTION ERROR  ***", "Error reading op.table - 'cut.op6'"},
        {"sum_steps", {"5"}, "***  MISCELLANEOUS ERROR  ***", "Insufficient number of parameters passed to program"},
    };
    for (const auto& c : cases) {
        run_result r = root.run(c.program, c.args);
        EXPECT_EQ(r.status, 255) << c.program << r.output;
        std::string log = root.error_log();
        EXPECT_NE(log.find(std::string(c.head) + "\n" + c.text + "\n"), std::string::npos) << c.program << "\n" << log;
    }
    run_result r = root.run("cut", {});
    EXPECT_NE(r.output.find("Not the correct operation table format - 'cut.op6'"), std::string::npos) << r.output;
}

// Without -b and without a display, what would be shown in a window or a box reaches standard
// error as well as "error.log".
TEST(engine_errors, WithoutADisplayReportsReachStandardError) {
    engine_root root(9);
    std::string name = root.copy_test_program("programs/divide.spl");
    ASSERT_EQ(root.compile(name), 0);
    struct {
        const char* arguments;
        std::vector<const char*> shown;
    } cases[] = {
        {"", {"***  MISCELLANEOUS ERROR  ***\n", "No default task known for user\n"}},
        {"divide 9 0", {"***  ZERO DIVIDE  ***\n", "PROGRAM TRACE BACK OF divide.op6:\n", "PARAMETERS:  1) 9  2) 0\n"}},
        {"-q", {"Usage: ", "       -b [tty]    - Run as a batch job\n"}},
        {"nothere", {"Can't find 'nothere.op6'\n"}},
    };
    for (const auto& c : cases) {
        run_result r = root.run_raw(c.arguments);
        EXPECT_EQ(r.status, 255) << c.arguments;
        for (const char* text : c.shown) EXPECT_NE(r.output.find(text), std::string::npos) << c.arguments << "\n" << r.output;
    }
}

TEST(engine_language, ImagesThatDoNotFitTheTableAreRefusedAndTheProgramRuns) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_EXAMPLES) + "/sum_steps.spl");
    ASSERT_EQ(root.compile(name), 0);
    std::ifstream in(root.dir() + "/sum_steps.op6", std::ios::binary);
    std::string table((std::istreambuf_iterator<char>(in)), {});
    // magic, the table's compile time, three bytes, the item count, the translations (none).
    auto image = [&](const std::string& magic, const std::string& time, const std::string& count) {
        std::string s = magic + time + std::string("\0\0\x0c", 3) + count;
        s += std::string(3 * 40, '\0');
        return s;
    };
    std::string time = table.substr(0, 4), count = table.substr(45, 2);
    struct {
        std::string image;
        const char* message;  // null: accepted silently
    } cases[] = {
        {image("\x87\x21", time, count), nullptr},
        {image("XY", time, count), "Not the correct NLS file format - 'sum_steps_FR.nls'"},
        {image("\x87\x21", "\0\0\0\x01", count), "NLS file for program out of date with operations table - can't use!"},
        {image("\x87\x21", time, "\x7f\x7f"), "NLS file for program inconsistent with operations table - can't use!"},
        {std::string("\x87\x21", 2) + time + std::string("\0\xff\xff\xff", 4) + count,
         "NLS file for program inconsistent with operations table - can't use!"},
    };
    scoped_env language("TVXLANGUAGE", "FR");
    for (const auto& c : cases) {
        std::ofstream(root.dir() + "/sum_steps_FR.nls", std::ios::binary) << c.image;
        run_result r = root.run("sum_steps", {"100", "7"});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.params, "1078\n7\n");
        if (c.message) {
            EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        } else {
            EXPECT_EQ(r.output.find("NLS"), std::string::npos) << r.output;
        }
    }
}

TEST(engine_exit, ExitStatusFileOnlyWhenItExistsEmpty) {
    engine_root root;
    std::string name = root.copy_test_program("programs/exit_value.spl");
    ASSERT_EQ(root.compile(name), 0);
    std::string dir = root.dir();
    std::ofstream(dir + "/empty.txt").close();
    std::ofstream(dir + "/full.txt") << "keep";
    EXPECT_EQ(root.run("exit_value", {}, "empty.txt").status, 3);
    EXPECT_EQ(read_file(dir + "/empty.txt"), "3");
    EXPECT_EQ(root.run("exit_value", {}, "full.txt").status, 3);
    EXPECT_EQ(read_file(dir + "/full.txt"), "keep");
    EXPECT_EQ(root.run("exit_value", {}, "missing.txt").status, 3);
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing.txt"));
    std::ofstream(dir + "/fail.txt").close();
    EXPECT_EQ(root.run("nothere", {}, "fail.txt").status, 255);
    EXPECT_EQ(read_file(dir + "/fail.txt"), "-1");
}

TEST(engine_options, OptionLettersValuesAndUsage) {
    engine_root root(9);
    std::string name = root.copy_test_program("programs/divide.spl");
    ASSERT_EQ(root.compile(name), 0);
    struct {
        const char* options;  // before the program and its arguments
        const char* args;     // the program and its arguments; empty: none
        int status;
        const char* params;   // the -p file, or null for the usage text
    } cases[] = {
        {"-bc", "divide 9 3", 0, "3\n"},
        {"-b 12", "divide 8 2", 0, "4\n"},
        {"-T 5 -B", "divide 8 4", 0, "2\n"},
        {"-b - -c", "divide 8 8", 0, "1\n"},
        {"-b -s 3", "divide 9 0", 0, "9\n"},   // lowered below 9: the dividend, no report
        {"-b -s 12", "divide 9 0", 255, ""},   // cannot raise the level
        {"-b -t", "", 255, nullptr},
        {"-b -q", "divide 1 1", 255, nullptr},
    };
    for (const auto& c : cases) {
        run_result r = root.run_raw(std::string(c.options) + (c.params ? " -p params.txt " : " ") + c.args);
        EXPECT_EQ(r.status, c.status) << c.options << "\n" << r.output;
        if (c.params) {
            EXPECT_EQ(r.params, c.params) << c.options;
        } else {
            EXPECT_NE(r.output.find("Usage: "), std::string::npos) << c.options << r.output;
            EXPECT_NE(r.output.find("       -b [tty]    - Run as a batch job\n"), std::string::npos);
        }
    }
}

}  // namespace
