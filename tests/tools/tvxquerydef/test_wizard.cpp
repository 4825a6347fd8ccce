// The WHERE-conditions wizard's clause logic without a screen: a clause normalised, read into
// the grid of criteria columns and written back; clauses the grid cannot hold whole refused.
#include "qd_fixture.h"

namespace {

class where_grid : public qd_test {
protected:
    void SetUp() override {
        qd_test::SetUp();
        enq_diag diag;
        ASSERT_EQ(enq_load_text(qd.q, "select\n\ta\n\tb\nfrom\n\tt\n", "t.enq", qd.dict, diag), 1);
        ASSERT_EQ(qd_make_work_files(), 0);
        build_field_choices();
        grid_start();
    }
    void TearDown() override {
        qd_remove_work_files();
        qd_test::TearDown();
    }
    static std::array<std::string, 9> lines(std::vector<std::string> v) {
        std::array<std::string, 9> a;
        for (size_t i = 0; i < v.size(); ++i) a[i] = v[i];
        return a;
    }
    std::string cell(int column, const std::string& row) const {
        for (size_t i = 0; i < qd_grid.rows.size(); ++i)
            if (qd_grid.rows[i] == row) return qd_grid.cells[size_t(column - 1)][i];
        return "<no row " + row + ">";
    }
};

// The worked example: a = 1 and b > 2 or a = 5.
TEST_F(where_grid, ClauseGridClauseRoundTrip) {
    auto in = lines({"a = 1 and b > 2 or a = 5"});
    ASSERT_EQ(where_to_grid(in), 1) << log();
    EXPECT_EQ(cell(1, "a"), "= 1");
    EXPECT_EQ(cell(1, "b"), "> 2");
    EXPECT_EQ(cell(2, "a"), "= 5");
    std::array<std::string, 9> out;
    ASSERT_EQ(where_from_grid(out), 0);
    EXPECT_EQ(out, lines({"( ( a = 1 ) AND", "( b > 2 ) ) OR", "( a = 5 )"}));
    // Read again, the written clause gives the same grid.
    criteria_grid first = qd_grid;
    grid_start();
    ASSERT_EQ(where_to_grid(out), 1) << log();
    EXPECT_EQ(qd_grid.cells, first.cells);
}

struct cell_case {
    const char* clause;
    const char* row;
    int column;
    const char* cell;
};

TEST_F(where_grid, ConditionsIntoCells) {
    const cell_case cases[] = {
        {"b between 1 and 10", "b", 1, "BETWEEN 1 AND 10"},
        {"not a like 'x'", "a", 1, "NOT LIKE 'x'"},
        {"( a = 1 ) and ( b = 2 )", "b", 1, "= 2"},
        {"a = \"xy\" and a != \"z\"", "a", 1, "= \"xy\"[AND]!= 'z'"},
        {"c in {1 2}", "c", 1, "IN { 1 2 }"},
        // A field the choices do not have gets a row of its own, marked, in lower case.
        {"a = 1 or C = 3", "c", 2, "= 3"},
    };
    for (const cell_case& c : cases) {
        SCOPED_TRACE(c.clause);
        grid_start();
        auto in = lines({c.clause});
        ASSERT_EQ(where_to_grid(in), 1) << log();
        EXPECT_EQ(cell(c.column, c.row), c.cell);
    }
}

// A bracketed OR, or a condition too long for its cell, makes the clause too complex: the
// wizard refuses it instead of dropping the condition (which would widen the rows chosen).
TEST_F(where_grid, ClausesTheGridCannotHoldAreRefused) {
    std::string many;
    for (int i = 0; i < 10; ++i) many += std::string(i ? " or " : "") + "a = " + std::to_string(i);
    std::string longer = "a = \"" + std::string(150, 'x') + "\" and a = \"" + std::string(150, 'y') + "\"";
    for (const std::string& clause : {std::string("a = 1 and ( b = 2 or c = 3 )"), longer, many}) {
        SCOPED_TRACE(clause);
        grid_start();
        gui.calls.clear();
        auto in = lines({clause});
        EXPECT_EQ(where_to_grid(in), 0);
        EXPECT_TRUE(logged("too complex")) << log();
    }
}

// Nine lines cannot hold ten conditions: the grid is refused as it is, the lines stay.
TEST_F(where_grid, TooManyLinesLeaveTheCallersLines) {
    for (int i = 0; i < 10; ++i) qd_grid.cells[0][0] += std::string(i ? "[AND]" : "") + "= " + std::to_string(i);
    auto out = lines({"a = 1 "});
    EXPECT_EQ(where_from_grid(out), -1);
    EXPECT_EQ(out, lines({"a = 1 "}));
    EXPECT_TRUE(logged("Too many criterias.")) << log();
}

TEST_F(where_grid, LongTextsBreakAtTheirWords) {
    std::array<std::string, 9> out;
    std::string text = "( a = " + std::string(40, '1') + " AND b = " + std::string(30, '2');
    EXPECT_EQ(lines_append_broken(out, text, 0), 1);
    EXPECT_EQ(out[0] + out[1], text);
    EXPECT_EQ(out[1].compare(0, 3, "AND"), 0) << out[0] << "|" << out[1];
}

// The grid screen: Left from column 1 goes to column 9 and Right from 9 back to 1; Delete on a
// cell of two conditions lists them and takes the one chosen; Accept writes the clause.
TEST_F(where_grid, GridScreenDeletesOneOfTwoConditions) {
    auto in = lines({"a = 1 and a = 2 or b = 3"});
    play("Left \"d\" Right \"d\" Down \"d\" \"a\"");
    EXPECT_EQ(where_wizard(in), 1) << log();
    EXPECT_EQ(in, lines({"( a = 1 ) OR", "( b = 3 )"})) << log();
    EXPECT_TRUE(logged("Criteria9")) << log();
    EXPECT_TRUE(logged("Select Expresstion")) << log();
    // Escape without a change leaves the lines as they were.
    auto again = lines({"a = 1 "});
    play("Esc");
    EXPECT_EQ(where_wizard(again), 0);
    EXPECT_EQ(again, lines({"a = 1 "}));
    EXPECT_EQ(gui.script_left(), 0u) << log();
}

// NewCriteria on a cell that holds a condition runs the condition builder and joins its result
// with [AND]: In, an IN list of two values (Accept without values says so and stays); the
// field is of a string type, so the literals are quoted.
TEST_F(where_grid, NewCriteriaBuildsAnInList) {
    auto in = lines({"a = 1"});
    play("\"n\" \"i\" \"a\" Enter \"v\" \"v\" \"5\" Enter \"v\" \"v\" \"7\" Enter \"a\" \"a\"");
    EXPECT_EQ(where_wizard(in), 1) << log();
    EXPECT_EQ(cell(1, "a"), "= 1[AND]IN { \"5\" , \"7\"  }") << log();
    EXPECT_TRUE(logged("please select VALUE.")) << log();
    EXPECT_TRUE(logged("WHERE CONDITIONS WIZARD")) << log();
    std::string all;
    for (const std::string& l : in) all += l + "\n";
    EXPECT_NE(all.find("IN { \"5\" , \"7\"  }"), std::string::npos) << all;
    EXPECT_EQ(gui.script_left(), 0u) << log();
}

}  // namespace
