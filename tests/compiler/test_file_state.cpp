// Compile state that belongs to one source file: a file that ends early inside a block leaves
// nothing behind for the next file of the same run.
#include <gtest/gtest.h>

#include <string>

#include "tests/compiler/compile_run.h"

TEST(file_state, FileEndedInsideACheckBoxBlockLeavesTheNextFileClean) {
    temp_dir dir;
    // More than 40 errors inside the VALIDATIONS block end the first file there.
    std::string broken = "field f pic x\nscreen s\nform-entry\ndetail\ncheck-box f @ 1, 1 validations\n";
    for (int i = 0; i < 45; ++i) broken += "set nothing = 1\n";
    broken += "end-validations\nend-screen\n";
    dir.write("a.spl", broken);
    dir.write("b.spl", "field f pic x\nscreen s\nform-entry\ndetail\ncheck-box f @ 1, 1\naccept f @ 2, 2\nend-screen\n");
    run_result r = run_compiler(dir.str(), "-l -n a.spl b.spl");
    EXPECT_NE(r.output.find("Error limit exceeded"), std::string::npos) << r.output;
    size_t second = r.output.find("b.spl:");
    ASSERT_NE(second, std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(second), "b.spl:\nNo errors found\n") << r.output;
}
