// The optimiser's search: every order is scored up to eight objects, a greedy search above; the
// plans of a chain of joined objects.
#include <gtest/gtest.h>

#include "tests/tools/tvxquery/chain_query.h"
#include "tools/tvxquery/optimise.h"

namespace {

TEST(query_optimiser, ScoresEveryOrderUpToEightObjectsAndSearchesGreedilyAbove) {
    // 8! orders at eight objects; at nine, one greedy order per first object.
    EXPECT_EQ(choose_plan(chain_query(8), -1).scored, 40320);
    EXPECT_EQ(choose_plan(chain_query(9), -1).scored, 9);
    EXPECT_EQ(choose_plan(chain_query(3), -1).scored, 6);
}

TEST(query_optimiser, GreedySearchFindsTheExactPlanOfSmallChains) {
    for (int n = 1; n <= 8; ++n) {
        plan_choice exact = choose_plan(chain_query(n), 1);
        plan_choice greedy = choose_plan(chain_query(n), 0);
        EXPECT_EQ(exact.order, greedy.order) << n;
        EXPECT_EQ(exact.keys, greedy.keys) << n;
        EXPECT_EQ(exact.score, greedy.score) << n;
        EXPECT_EQ(exact.joined, n - 1) << n;
    }
}

TEST(query_optimiser, TwelveObjectsArePlannedWithEveryLaterObjectJoined) {
    plan_choice c = choose_plan(chain_query(12), -1);
    std::vector<int> expected;
    for (int i = 1; i <= 12; ++i) expected.push_back(i);
    EXPECT_EQ(c.order, expected);
    EXPECT_EQ(c.joined, 11);
    EXPECT_EQ(c.keys, std::vector<int>(12, 1));
}

}  // namespace
