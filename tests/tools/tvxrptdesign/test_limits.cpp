// The item tables are checked before every item, so one long print statement stops the load
// with the table's message instead of writing past it.
#include "tests/tools/tvxrptdesign/rpt_fixture.h"

namespace {

struct limit_case {
    const char* what;
    std::string item;   // one item of the statement
    bool skip;          // skip statements instead of one print
    int message;
};

class RptLimit : public ::testing::TestWithParam<limit_case> {};

TEST_P(RptLimit, StopsAtTheLimitWithItsMessage) {
    const limit_case& c = GetParam();
    std::string code = "select n from t\nformat is rpt\ndefine n pic \"999\"\ndetail\n";
    if (c.skip) {
        for (int i = 0; i < 250; ++i) code += "skip\n";
    } else {
        code += "print";
        for (int i = 0; i < 240; ++i) code += (i % 10 ? " " : "\n  ") + c.item;
        code += "\n";
    }
    rpt_fixture f;
    f.open_text("t.enq", code);
    EXPECT_EQ(f.lay_out(0), 0);
    EXPECT_TRUE(f.said(c.message));
    EXPECT_LE(rm.text_slots, TEXT_LIMIT);
    EXPECT_LE(rm.expr_slots, EXPR_LIMIT);
    EXPECT_LE(rm.skip_slots, SKIP_LIMIT);
}

INSTANTIATE_TEST_SUITE_P(Tables, RptLimit,
                         ::testing::Values(limit_case{"texts", "\"x\"", false, 20170},
                                           limit_case{"expressions", "n", false, 20171},
                                           limit_case{"skips", "", true, 20169}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(RptLimit, HundredTextsStillPaint) {
    std::string code = "format is rpt\ndetail\nprint";
    for (int i = 0; i < 100; ++i) code += i % 10 ? " \"x\"" : "\n  \"x\"";
    code += "\n";
    rpt_fixture f;
    f.open_text("t.enq", code);
    EXPECT_EQ(f.lay_out(0), 1);
    EXPECT_EQ(rm.text_slots, 100);
}

}  // namespace
