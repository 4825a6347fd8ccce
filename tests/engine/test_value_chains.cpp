// Value chains of plain fields and of array elements give the same results, and each gives its
// recorded results (tests/engine/expected): arithmetic, remainders, comparisons, division by zero, results stored back
// into the form and truncated there, for every storage form, over edge values and random ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/engine/value_forms.h"
#include "tests/support/lines_of.h"

namespace {

// FORM stands for the declaration of the operands' storage form.
const char* const template_source =
    "procedure main\n"
    "parameters a pic s9(9).9999 b pic s9(9).9999\n"
    "returning plain pic s9(12).9999 element pic s9(12).9999 tplain pic s9(12).9999 telement pic s9(12).9999\n"
    "          dplain pic s9(12).9999 delement pic s9(12).9999 k pic 9(3)\n"
    "local field x FORM\n"
    "local field y FORM\n"
    "local field z FORM\n"
    "local field xe FORM occurs 2 times\n"
    "local field ye FORM occurs 2 times\n"
    "local field ze FORM occurs 2 times\n"
    "  set x = a\n"
    "  set y = b\n"
    "  set xe[2] = a\n"
    "  set ye[2] = b\n"
    // Twice: the second pass runs the steps decoded on the first.
    "  for k = 1 to 2\n"
    "    set plain = (x + y) * 3 - x % y + x / 4 - (0 - y) * x\n"
    "    set element = (xe[2] + ye[2]) * 3 - xe[2] % ye[2] + xe[2] / 4 - (0 - ye[2]) * xe[2]\n"
    "    if x < y then\n"
    "      set plain += 1000\n"
    "    end-if\n"
    "    if xe[2] < ye[2] then\n"
    "      set element += 1000\n"
    "    end-if\n"
    "    if x = y then\n"
    "      set plain += 20000\n"
    "    end-if\n"
    "    if xe[2] = ye[2] then\n"
    "      set element += 20000\n"
    "    end-if\n"
    "    set z = x * y + x / 3\n"
    "    set ze[2] = xe[2] * ye[2] + xe[2] / 3\n"
    "    set tplain = z\n"
    "    set telement = ze[2]\n"
    "    set dplain = x / y\n"
    "    set delement = xe[2] / ye[2]\n"
    "  end-for\n"
    "end-procedure\n";

std::string program_for(const std::string& form) { return with_form(template_source, form); }

class value_chains : public ::testing::TestWithParam<const char*> {};

TEST_P(value_chains, PlainFieldsAndArrayElementsAgree) {
    // An ordinary user: a division by zero leaves the dividend and the program goes on.
    engine_root root(5);
    ASSERT_EQ(root.compile_text("forms", program_for(GetParam())), 0) << GetParam();
    std::vector<std::pair<std::string, std::string>> cases = edge_decimal_pairs();
    std::mt19937 gen(20261226);
    for (int i = 0; i < 10; ++i) cases.emplace_back(random_decimal(gen), random_decimal(gen));
    for (auto& [a, b] : cases) {
        run_result r = root.run("forms", {a, b});
        ASSERT_EQ(r.status, 0) << GetParam() << " " << a << " " << b << "\n" << r.output;
        std::vector<std::string> v = lines_of(r.params);
        ASSERT_EQ(v.size(), 7u) << r.params;
        EXPECT_EQ(v[0], v[1]) << GetParam() << " " << a << " " << b;
        EXPECT_EQ(v[2], v[3]) << GetParam() << " " << a << " " << b;
        EXPECT_EQ(v[4], v[5]) << GetParam() << " " << a << " " << b;
        EXPECT_EQ(v[6], "3");
        expect_recorded(root, "forms", {a, b}, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(storage_forms, value_chains,
                         ::testing::Values("pic s9(4)", "pic 9(4)", "pic s9(9)", "pic 9(9)", "pic s9(13)",
                                           "pic 9(13)", "pic s9(18)", "pic 9(18)", "pic s9(5).99 type zoned",
                                           "pic 9(5) type zoned", "type decimal pic s9(7).99",
                                           "type packed pic s9(7).99", "type float", "pic s9(5).9 rounded",
                                           "pic s9(6).999"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return "form_" + std::to_string(i.index); });

// A known result, worked out by hand.
TEST(value_chains, KnownResults) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("forms", program_for("type packed pic s9(7).99")), 0);
    run_result r = root.run("forms", {"123.45", "-7.5"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "-550.6125\n-550.6125\n-884.725\n-884.725\n-16.46\n-16.46\n3\n");
    r = root.run("forms", {"9", "0"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "20.25\n20.25\n3\n3\n9\n9\n3\n");
}

}  // namespace
