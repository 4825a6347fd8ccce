// An install root for the tools' tests, below a test directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/support.h"
#include "tests/support/user_lines.h"

// Makes dir/root: lib/ with a user file that gives the user running the tests (and root)
// security level 9 and mode letter E, bin/ the build's programs. The root's path.
inline std::string make_user_root(const temp_dir& dir) {
    std::filesystem::create_directories(dir.path() / "root" / "lib");
    std::filesystem::create_symlink(TVX_BIN_DIR, dir.path() / "root" / "bin");
    dir.write("root/lib/tvxuser", test_user_lines(9, 'E'));
    return (dir.path() / "root").string();
}
