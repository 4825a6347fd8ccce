// A private install root whose programs open the SQLite database "@work": TALVEX names it; the
// network root, database engine, user and distribution dictionaries and file server are cleared;
// its work and temporary folders, and the dictionary files (d_ under dict/) are its own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/private_root.h"
#include "tests/support/support.h"
#include "tests/support/user_lines.h"

struct work_root : private_root {
    scoped_env engine{"TVXDBENGINE", nullptr};
    scoped_env database{"TVXDATABASE", "@work"};
    scoped_env usr{"TVXUSRDICT", nullptr};
    scoped_env dist{"TVXDISTDICT", nullptr};
    scoped_env server{"TVXSERVER", nullptr};
    std::filesystem::path work = root.path() / "work", tmp = root.path() / "tmp";
    std::string dict_prefix = (root.path() / "dict").string() + "/d_";
    scoped_env temp{"TEMP", tmp.c_str()};
    scoped_env dict{"TVXDICT", dict_prefix.c_str()};

    // Its lib, dict, work and temporary folders.
    void create_folders() const {
        namespace fs = std::filesystem;
        for (const fs::path& p : {root.path() / "lib", root.path() / "dict", work, tmp}) fs::create_directories(p);
    }
    // A user file that gives the running user and root level 9.
    void write_users() const {
        std::string users = test_user_lines(9);
        root.write("lib/tvxuser", users);
    }
};
