// The end of a run: a program that never touched the database leaves none behind (its end
// neither logs on to the database nor makes its file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/engine/engine_run.h"

TEST(run_end, a_program_without_database_work_leaves_no_database) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("programs/exit_value.spl"), 0);
    run_result r = root.run("exit_value", {});
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_FALSE(std::filesystem::exists(root.root() + "/data/talvex.db"));
}
