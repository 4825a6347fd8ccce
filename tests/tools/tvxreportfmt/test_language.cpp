// The report definition language through the real formatter: one table of definitions
// over a small fixture, each with the exit status and the spool text or the message it must
// give.
#include <gtest/gtest.h>

#include "tests/tools/tvxreportfmt/fmt_fixture.h"

namespace {

struct language_case {
    const char* name;
    const char* spec;     // what follows "format is rpt"; null: a file without a format clause
    int code;             // exit status
    const char* text;     // the spool text, or with code != 0 a text the output must hold
    bool empty_data = false;
};

// g1 g2 v: (A x 1) (A y 2) (B y 3)
const language_case cases[] = {
    {"NoFormatClauseIsAnEmptyDefinition", nullptr, 0, ""},
    {"WidthThreeHundredWithMarginOne", "margin 1\nwidth 300\ndetail\nprint g1\n", 3,
     "PAGE WIDTH invalid or not in allowed range"},
    {"MarginOneSixtyEightWithDefaultWidth", "margin 168\ndetail\nprint g1 col 1\n", 0, nullptr},
    {"LengthBelowDefaultDepth", "length 50\ndetail\nprint g1\n", 2, "DEPTH cannot be greater than report LENGTH"},
    {"DepthThenLongerLength", "depth 40\nlength 50\ndetail\nprint g1 col 1\n", 0, "A\nA\nB\n"},
    {"DepthZeroNeverBreaksThePage", "depth 0\nheader\nprint \"head\" col 1\ndetail\nprint g1 col 1\nskip 70\nneed 90\n",
     0, nullptr},
    {"BareSkipThenAStatement", "detail\nprint g1 col 1\nskip\nprint g2 col 1\n", 0, "A\n\nx\nA\n\ny\nB\n\ny\n"},
    {"FieldWithoutClausesIsEmptyAlpha", "field note\ndetail\nprint g1 col 1 note \"|\"\n", 0, "A  |\nA  |\nB  |\n"},
    {"ItemsWithoutColumnsFollowEachOther", "detail\nprint g1 g2 v\n", 0, "A x   1\nA y   2\nB y   3\n"},
    {"ItemBehindAComputedColumn", "detail\nprint g1 col (1 + 2) g2 v\n", 0, "  A x   1\n  A y   2\n  B y   3\n"},
    {"LineTooLarge", "detail\nprint g1 col 298 \"xxxxx\"\n", 3, "Report line too large"},
    {"LineExceedsWidthIsAWarning", "detail\nprint \"abcdef\" col 128\n", 0, nullptr},
    {"SumInBeforeIsRefused", "before g1\nprint sum(v)\n", 3, "Aggregate functions invalid here"},
    {"SumInAfterRestartsPerGroup", "after g1\nprint g1 col 1 sum(v) col 3\n", 0, "A   3\nB   3\n"},
    {"NoRecords",
     "report header\nprint \"start\" col 1\nafter g1\nprint \"group\" col 1\n"
     "report footer\nprint \"n\" col 1 count col 3 \"|\" col 12 sum(v) col 14 \"|\" col 16\n",
     0, "start\nn        0 |   |\n", true},
    {"TwoAfterGroups",
     "after g1\nprint \"end1\" col 1 g1 col 6\nafter g1 g2\nprint \"end2\" col 1 g1 col 6 g2 col 8\n"
     "detail\nprint g1 col 1 g2 col 3\n",
     0, "A x\nend2 A x\nA y\nend1 A\nend2 A y\nB y\nend1 B\nend2 B y\n"},
    {"CountDistinct", "report footer\nprint count(distinct g1) col 1 count(distinct g2) col 10 count col 20\n", 0,
     "       2        2         3\n"},
    {"BuiltInFunctions", "detail\nprint upper_case(g2) col 1 abs(v - 2) col 3\n", 0, "X        1.000000\nY        0.000000\nY        1.000000\n"},
    // Runaway nesting is refused instead of exhausting the stack.
    {"DeepParentheses", "detail\nprint " "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((v\n",
     3, "Syntax error"},
    {"TypedLiteralsAndConstants", "report footer\nprint {d '2004-01-31'} col 1 {t '10:30:15'} col 13 box_right col 22\n",
     0, "31-JAN-2004 10:30:15    4\n"},
    {"TypedDateInvalid", "report footer\nprint {d '2004-00-10'}\n", 3, "line 3: ERROR  Invalid date - '2004-00-10'"},
    {"SwitchCollateAndAscii",
     "detail\nswitch on collate g2\ncase \"x\"\nprint g1 col 1 \"ex\" col 3\ncase \"q\" \"y\"\nprint g1 col 1 \"why\" col 3\n"
     "end_switch\nswitch ascii v\ncase 3\nprint \"three\" col 1\nelse\nprint \"other\" col 1\nend\n",
     0, "A ex\nother\nA why\nother\nB why\nthree\n"},
    {"SubscriptZero", "field i type numeric\nfield arr occurs 5 type numeric\ndetail\nset i = 0\nprint arr[i]\n", 255,
     "Subscript value : 0"},
    {"SortDescendingTextThenNumber", "sort on desc g2 v\ndetail\nprint g1 col 1 g2 col 3 v col 5\n", 0,
     "A y   2\nB y   3\nA x   1\n"},
    // The same average read twice gives the same value: the sum is not divided again.
    {"AverageReadTwice",
     "field k type numeric\nreport footer\nset k = 0\nwhile k < 2\nprint average(v) col 1 pic 9.99\nset k += 1\nend\n",
     0, "2.00\n2.00\n"},
    // After a reset an aggregate has no value until it takes a new one: the page footer that runs
    // at the second page break of a record has taken nothing since the first.
    {"AggregateAfterResetIsBlank",
     "footer\nprint \"sum\" col 1 sum(v) col 5 \"count\" col 10 count col 16\n"
     "detail\nprint v col 1\npage\nprint \"x\" col 1\npage\n",
     0,
     "  1\nsum      count        0\n\fx\nsum      count        0\n\f"
     "  2\nsum   1  count        1\n\fx\nsum      count        0\n\f"
     "  3\nsum   2  count        1\n\fx\nsum      count        0\n\f"},
};

class language : public formatter, public ::testing::WithParamInterface<language_case> {};

TEST_P(language, Case) {
    const language_case& c = GetParam();
    std::vector<std::vector<std::string>> rows = {{"A", "x", "1"}, {"A", "y", "2"}, {"B", "y", "3"}};
    if (c.empty_data) rows.clear();
    write_extract(in_work("x.xtr"), {{"g1", 'A', 1}, {"g2", 'A', 1}, {"v", 'N', fx_number(3, 0, false)}}, rows);
    std::string spec = c.spec ? std::string("format is rpt\n") + c.spec : "select g1 from t\n";
    write("spec.enq", spec);
    child_result r = run({"-b", "spec.enq", "x.xtr", "out.spool"});
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    std::string text = spool_text(spool_body(read("out.spool")));
    if (c.code != 0) {
        EXPECT_NE((r.out + read("spec.err")).find(c.text), std::string::npos) << r.out;
        return;
    }
    if (c.text) {
        EXPECT_EQ(text, c.text);
        return;
    }
    // Cases without a fixed text.
    if (std::string(c.name) == "DepthZeroNeverBreaksThePage") {
        EXPECT_EQ(text.find('\f'), std::string::npos);
        EXPECT_EQ(text.find("head"), std::string::npos);
        EXPECT_NE(text.find("B\n"), std::string::npos);
    } else if (std::string(c.name) == "MarginOneSixtyEightWithDefaultWidth") {
        std::string m(168, ' ');
        EXPECT_EQ(text, m + "A\n" + m + "A\n" + m + "B\n");
    } else {
        // Warned, and cut at the width.
        EXPECT_NE(r.out.find("spec.enq, line 3: WARNING  Report line exceeds WIDTH"), std::string::npos) << r.out;
        EXPECT_NE(text.find(std::string(127, ' ') + "abcde\n"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(edge_cases, language, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<language_case>& i) { return std::string(i.param.name); });

}  // namespace
