// Programs written as a user writes them: FOR with expressions as limits and steps, compound
// SET with expressions on the right, lists of texts and numbers after IN. Each is compiled by
// the real tvxcompile and run by the real tvxrun -b; the values it returns are compared.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"

namespace {

struct program_case {
    const char* name;  // of the test
    const char* source;  // under programs/
    std::vector<std::string> args;
    const char* params;  // the RETURNING values, one a line
};

// Shown by the test runner instead of the case's raw bytes.
void PrintTo(const program_case& c, std::ostream* os) { *os << c.source << " " << c.name; }

class user_programs : public ::testing::TestWithParam<program_case> {};

TEST_P(user_programs, CompileRunAndCompare) {
    const program_case& c = GetParam();
    engine_root root;
    std::string name = root.copy_test_program(std::string("programs/") + c.source);
    ASSERT_EQ(root.compile(name), 0);
    run_result r = root.run(name.substr(0, name.size() - 4), c.args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, c.params) << r.output;
}

// Results of for_loops: the sum up to n + 1; the sum of every sixth number up to 2n; the sum and
// count of the values from 2n down to n - 1 by two, the loop field after it; passes of an empty
// loop.
// compound_set with a and b: 1 += 2 * 3; 10 -= 2 + 3; a *= b + 1; 100 /= a - b; a * b %= b + 2;
// a -= b * 2 - (a - b), then += 0 - a.
// in_lists with a country, n and m: one of FR GB DE; one of the northern four; one of {IT ES PT};
// n a small Fibonacci number; n one of m, 2m, m + 10; FR or GB and n neither 1 nor 2.
// absolute with x: its magnitude, from the built-in abs.
// loop_sums with n: the sum of 1 to n but 1, 4, 7, ..., their count; the sum of the even ones.
INSTANTIATE_TEST_SUITE_P(
    programs, user_programs,
    ::testing::Values(program_case{"ForUpToTen", "for_loops.spl", {"10"}, "66\n36\n90\n6\n8\n0\n"},
                      program_case{"ForFromZero", "for_loops.spl", {"0"}, "1\n0\n0\n1\n-2\n0\n"},
                      program_case{"ForUpToThree", "for_loops.spl", {"3"}, "10\n6\n12\n3\n0\n0\n"},
                      program_case{"CompoundSevenThree", "compound_set.spl", {"7", "3"}, "7\n5\n28\n25\n1\n-2\n"},
                      program_case{"CompoundNineOne", "compound_set.spl", {"9", "1"}, "7\n5\n18\n12.5\n0\n6\n"},
                      program_case{"InFrance", "in_lists.spl", {"FR", "2", "1"}, "1\n0\n0\n1\n1\n0\n"},
                      program_case{"InSweden", "in_lists.spl", {"SE", "4", "2"}, "0\n1\n0\n0\n1\n0\n"},
                      program_case{"InItaly", "in_lists.spl", {"IT", "8", "3"}, "0\n0\n1\n1\n0\n0\n"},
                      program_case{"InBritain", "in_lists.spl", {"GB", "7", "9"}, "1\n0\n0\n0\n0\n1\n"},
                      program_case{"InNone", "in_lists.spl", {"XX", "13", "3"}, "0\n0\n0\n0\n1\n0\n"},
                      program_case{"AbsoluteOfNegative", "absolute.spl", {"-5"}, "5\n"},
                      program_case{"LoopSumsToTen", "loop_sums.spl", {"10"}, "33\n4\n30\n"},
                      program_case{"LoopSumsToZero", "loop_sums.spl", {"0"}, "0\n0\n0\n"},
                      program_case{"LoopSumsToThousand", "loop_sums.spl", {"1000"}, "333333\n334\n250500\n"}),
    [](const ::testing::TestParamInfo<program_case>& info) { return std::string(info.param.name); });

}  // namespace
