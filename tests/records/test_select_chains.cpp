// The interpreter of the SELECT tests' placeholder chains: each chain runs the function the
// test gave it.
#include <gtest/gtest.h>

#include "records/engine_services.h"
#include "tests/support/select_builder.h"

int run_ops(uint32_t chain) {
    if (!chain) return 0;
    std::function<int()>* body = test_chain(chain);
    return body ? (*body)() : -1;
}

TEST(select_chains, AChainRunsItsFunction) {
    desc_builder b;
    select_builder sb(b);
    int runs = 0;
    uint32_t c = sb.chain([&] { return ++runs; });
    EXPECT_EQ(run_ops(c), 1);
    EXPECT_EQ(run_ops(0), 0);
    clear_test_chains();
}
