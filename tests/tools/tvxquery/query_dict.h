// The runner tests' dictionary: customers, orders and order lines in a SQLite database under a
// private install root, and tvxquery run from the install tree against it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/files/dict_support.h"
#include "tests/tools/child.h"

// cust (custno, cname, region; key 1 custno unique, key 2 region), orders (ordno, custno,
// amount; key 1 ordno unique, key 2 custno), item (ordno, seq, partno; key 1 ordno and seq
// unique), note (code: key 1 unique) and text file "memo" (memo_text, no key).
inline dict_content query_test_dict() {
    dict_content c;
    c.objects = {{"cust", 1, 24, "/data/cust", 'I'},
                 {"orders", 2, 12, "/data/orders", 'I'},
                 {"item", 3, 16, "/data/item", 'I'},
                 {"note", 4, 4, "/data/note", 'I'},
                 {"memo", 5, 40, "/data/memo", 'S'}};
    const int n4 = 0x2000 | 4 << 5 | 0x0400;  // 4-digit signed binary number
    c.fields = {{"custno", 1, n4, -1, 'N', 1, ""},  {"cname", 2, 20, -1, 'A', 1, ""},
                {"region", 3, 2, -1, 'A', 1, ""},   {"ordno", 4, n4, -1, 'N', 1, ""},
                {"amount", 5, 0x2000 | 6 << 5 | 2, -1, 'N', 1, ""},
                {"seq", 6, n4, -1, 'N', 1, ""},    {"partno", 7, 8, -1, 'A', 1, ""},
                {"code", 8, n4, -1, 'N', 1, ""},    {"memo_text", 9, 40, -1, 'A', 1, ""}};
    c.members = {{1, 1, 0}, {1, 2, 2},  {1, 3, 22}, {2, 4, 0}, {2, 1, 2}, {2, 5, 4},
                 {3, 4, 0}, {3, 6, 2},  {3, 7, 4},  {4, 8, 0}, {5, 9, 0}};
    c.keys = {{1, 1, 0, {{1, false}}}, {1, 2, 1, {{3, false}}}, {2, 1, 0, {{4, false}}},
              {2, 2, 1, {{1, false}}}, {3, 1, 0, {{4, false}, {6, false}}}, {4, 1, 0, {{8, false}}}};
    c.docs = {{5, 2, 0, "Customer name"}, {5, 5, 0, "Order amount"}};
    return c;
}

// A private install root with the tree's bin/, a registered user at level 9, the dictionary and
// a work folder (the query files go there).
class query_runner : public dict_engines {
protected:
    std::filesystem::path work, tmp;
    std::string dict_prefix;
    std::vector<scoped_env*> envs;

    void SetUp() override {
        dict_engines::SetUp();
        namespace fs = std::filesystem;
        work = root.path() / "work";
        tmp = root.path() / "tmp";
        fs::create_directories(work);
        fs::create_directories(tmp);
        fs::create_symlink(TVX_BIN_DIR, root.path() / "bin");
        std::string users;
        for (const char* n : {getenv("USER") ? getenv("USER") : "root", "root"})
            users += std::string(n) + ":9:N::Test User::A:::0:\n";
        root.write("lib/tvxuser", users);
        dict_prefix = prefix("dict");
        ASSERT_EQ(query_test_dict().make(dict_prefix), 0);
        close_dictionaries();
        envs.push_back(new scoped_env("TEMP", tmp.c_str()));
        envs.push_back(new scoped_env("TVXPATH", work.c_str()));
        envs.push_back(new scoped_env("TVXDICT", dict_prefix.c_str()));
        envs.push_back(new scoped_env("TVXSERVER", nullptr));
    }
    void TearDown() override {
        for (auto it = envs.rbegin(); it != envs.rend(); ++it) delete *it;
        envs.clear();
        dict_engines::TearDown();
    }
    child_result run(const std::vector<std::string>& args) {
        return run_child(std::string(TVX_BIN_DIR) + "/tvxquery", "tvxquery", work.string(), args);
    }
    void write_query(const std::string& name, const std::string& text) { root.write("work/" + name, text); }
};
