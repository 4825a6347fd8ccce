// A private install root for tests of the programs that work over a dictionary: the root (bin/
// left to the test), the default SQLite database "@work", no remote server and no user or
// distribution dictionary, the dictionary below dict/ (prefix dict_prefix), the work folder and
// the temporary folder; and a user file that gives the running user and root level 9.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/support.h"

class dict_root {
protected:
    temp_dir root;
    scoped_env talvex{"TALVEX", root.str().c_str()};
    scoped_env net{"NETTALVEX", nullptr};
    scoped_env engine{"TVXDBENGINE", nullptr};
    scoped_env database{"TVXDATABASE", "@work"};
    scoped_env usr{"TVXUSRDICT", nullptr};
    scoped_env dist{"TVXDISTDICT", nullptr};
    scoped_env server{"TVXSERVER", nullptr};
    std::filesystem::path work = root.path() / "work", tmp = root.path() / "tmp";
    std::string dict_prefix = (root.path() / "dict").string() + "/d_";
    scoped_env temp{"TEMP", tmp.c_str()};
    scoped_env dict{"TVXDICT", dict_prefix.c_str()};

    // The folders lib/, dict/, work and tmp.
    void make_folders() const {
        namespace fs = std::filesystem;
        fs::create_directories(root.path() / "lib");
        fs::create_directories(root.path() / "dict");
        fs::create_directories(work);
        fs::create_directories(tmp);
    }
    void write_users() const {
        std::string users;
        for (const char* n : {std::getenv("USER") ? std::getenv("USER") : "root", "root"})
            users += std::string(n) + ":9:N::Test User::A:::0:\n";
        root.write("lib/tvxuser", users);
    }
};
