// SELECT blocks over memory objects compiled by the real tvxcompile and run by tvxrun -b: what the
// program displays (the batch output) for AFTER-section aggregates over fields the query does not
// select, a sum shown without a picture, outer joins and LIKE patterns.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"

TEST(select_blocks, SectionsOuterJoinsAndLikePatternsOverMemoryObjects) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/select_rows.spl");
    ASSERT_EQ(root.compile(name), 0) << read_file(root.dir() + "/select_rows.err");
    run_result r = root.run("select_rows", {});
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> expected = {
        "after sections",
        "  N     1",
        "  N     2",
        // The aggregates of an AFTER section read s_amount and s_rep, which are not selected.
        "N      sum       3.75 avg       1.88 min       1.50 max       2.25 count 2",
        // Without a picture a sum shows the decimals of the field it adds up.
        "         3.75",
        "Bob",
        "  S     3",
        "  S     4",
        "S      sum      14.05 avg       7.03 min       4.00 max      10.05 count 2",
        "        14.05",
        "Bert",
        "  W     5",
        "W      sum       7.00 avg       7.00 min       7.00 max       7.00 count 1",
        "         7.00",
        "B",
        // An account without ledger rows gets one row with the ledger's fields blank, however the
        // join is written and whichever key reads the ledger.
        "outer joins",
        "where 1 Ada      10",
        "where 1 Ada      12",
        "where 2 Bob      0",
        "where 3 Cy       11",
        "key 1 Ada      10     5.00",
        "key 1 Ada      12     9.00",
        "key 2 Bob      0     0.00",
        "key 3 Cy       11     7.00",
        "on 1 Ada      10",
        "on 1 Ada      12",
        "on 2 Bob      0",
        "on 3 Cy       11",
        // Each pattern twice: by the key on s_rep (in name order), then by s_no with the
        // pattern as a filter (in number order).
        "like",
        "B% key B",
        "B% key Bert",
        "B% key Bob",
        "B% filter Bob",
        "B% filter Bert",
        "B% filter B",
        "%a key Abba",
        "%a key Anna",
        "%a filter Anna",
        "%a filter Abba",
        "%b% key Abba",
        "%b% key Bob",
        "%b% filter Bob",
        "%b% filter Abba",
        "_o_ key Bob",
        "_o_ filter Bob",
        "B%t key Bert",
        "B%t filter Bert",
    };
    EXPECT_EQ(trimmed_lines(r.output), expected) << r.output;
}

// A selected array field read by a subscript that only the run knows: the element it names, as
// with a constant subscript.
TEST(select_blocks, ASelectedArrayFieldTakesARunTimeSubscript) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("programs/select_subscript.spl"), 0) << read_file(root.dir() + "/select_subscript.err");
    run_result r = root.run("select_subscript", {});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("1 12 13"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("2 22 23"), std::string::npos) << r.output;
    // In the query's own condition too: only the second row's element 2 is over 20.
    EXPECT_EQ(r.output.find("where 1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("where 2"), std::string::npos) << r.output;
}
