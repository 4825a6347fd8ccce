// An install root for the tools' tests, below a test directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/support.h"

// Makes dir/root: lib/ with a user file that gives the user running the tests (and root)
// security level 9 and mode letter E, bin/ the build's programs. The root's path.
inline std::string make_user_root(const temp_dir& dir) {
    std::filesystem::create_directories(dir.path() / "root" / "lib");
    std::filesystem::create_symlink(TVX_BIN_DIR, dir.path() / "root" / "bin");
    const char* user = std::getenv("USER");
    std::string users;
    for (const char* n : {user ? user : "root", "root"}) users += std::string(n) + ":9:E::Test User::A:::0:\n";
    dir.write("root/lib/tvxuser", users);
    return (dir.path() / "root").string();
}
