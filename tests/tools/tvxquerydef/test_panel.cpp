// The selected-fields panel of the main query screen: a framed column per object with only its
// selected fields in dictionary order, the alias under the object's name, the "calculation"
// column, and the page marks when the columns do not all fit.
#include "qd_fixture.h"
#include "tests/support/text_search.h"

namespace {

class panel : public qd_test {
protected:
    // Plays the keys on sales.enq in the main screen; the screen's log.
    std::string session(const std::string& text, const std::string& keys) {
        play_session(text, keys, 'n');
        std::string seen = log();
        reset_after_session();
        return seen;
    }
};

TEST_F(panel, ColumnsOfSelectedFieldsWithAliasAndCalculation) {
    std::string log = session(
        "// q\nselect\n\tcust.credit\n\tcust.custname\n\tcust.arr\n\to.ordno\n\ttwice = credit * 2\n"
        "from\n\tcust\n\to = orders\n",
        "");
    // cust at column 3 (8 wide: custname), orders at 3 + 8 + 3, calculation at 14 + 6 + 3; the
    // lists start on row 7 because an object has an alias.
    EXPECT_TRUE(contains(log, "row=4 col=3 'cust")) << log;
    EXPECT_TRUE(contains(log, "row=7 col=3 'custname")) << log;
    EXPECT_TRUE(contains(log, "row=8 col=3 'credit")) << log;  // dictionary order, not the select list's
    EXPECT_TRUE(contains(log, "row=9 col=3 'arr[3]")) << log;
    EXPECT_FALSE(contains(log, "'used")) << log;                // not selected
    EXPECT_TRUE(contains(log, "row=4 col=14 'orders")) << log;
    EXPECT_TRUE(contains(log, "row=5 col=14 '(o)")) << log;
    EXPECT_TRUE(contains(log, "row=7 col=14 'ordno")) << log;
    EXPECT_TRUE(contains(log, "row=4 col=23 'calculation")) << log;
    EXPECT_TRUE(contains(log, "row=7 col=23 'twice")) << log;
    EXPECT_FALSE(contains(log, "' --> '")) << log;
}

// Three objects with long aliases: two columns fit; Right past the last shown one turns the
// panel so that the third is first, with the mark of the columns before it.
TEST_F(panel, ColumnsThatDoNotFitAreReachedByMovingRight) {
    std::string text = "// q\nselect\n\tfirst_alias_of_thirty_chars_a.a\n\tsecond_alias_of_thirty_chars_.x\n"
                       "\tthird_alias_of_thirty_chars_b.custname\nfrom\n\tfirst_alias_of_thirty_chars_a = t\n"
                       "\tsecond_alias_of_thirty_chars_ = s\n\tthird_alias_of_thirty_chars_b = cust\n";
    std::string log = session(text, "Right Right");
    size_t more = log.find("row=2 col=75 ' --> '");
    ASSERT_NE(more, std::string::npos) << log;
    EXPECT_TRUE(contains(log, "row=5 col=3 '(first_alias_of_thirty_chars_a)")) << log;
    // After the turn the third object's column starts at column 3 and " <-- " shows.
    size_t back = log.find("row=2 col=69 ' <-- '", more);
    ASSERT_NE(back, std::string::npos) << log;
    EXPECT_NE(log.find("row=4 col=3 'cust", more), std::string::npos) << log;
}

}  // namespace
