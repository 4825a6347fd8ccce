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
// unique), note (code: key 1 unique), text file "memo" (memo_text, no key) and stock (sku,
// qty[3]; key 1 sku unique).
inline dict_content query_test_dict() {
    dict_content c;
    c.objects = {{"cust", 1, 24, "/data/cust", 'I'},
                 {"orders", 2, 12, "/data/orders", 'I'},
                 {"item", 3, 16, "/data/item", 'I'},
                 {"note", 4, 4, "/data/note", 'I'},
                 {"memo", 5, 40, "/data/memo", 'S'},
                 {"stock", 6, 14, "/data/stock", 'I'}};
    const int n4 = 0x2000 | 4 << 5 | 0x0400;  // 4-digit signed binary number
    c.fields = {{"custno", 1, n4, -1, 'N', 1, ""},  {"cname", 2, 20, -1, 'A', 1, ""},
                {"region", 3, 2, -1, 'A', 1, ""},   {"ordno", 4, n4, -1, 'N', 1, ""},
                {"amount", 5, 0x2000 | 6 << 5 | 2, -1, 'N', 1, ""},
                {"seq", 6, n4, -1, 'N', 1, ""},    {"partno", 7, 8, -1, 'A', 1, ""},
                {"code", 8, n4, -1, 'N', 1, ""},    {"memo_text", 9, 40, -1, 'A', 1, ""},
                {"sku", 10, 8, -1, 'A', 1, ""},     {"qty", 11, n4, -1, 'N', 3, ""}};
    c.members = {{1, 1, 0}, {1, 2, 2},  {1, 3, 22}, {2, 4, 0}, {2, 1, 2}, {2, 5, 4},
                 {3, 4, 0}, {3, 6, 2},  {3, 7, 4},  {4, 8, 0}, {5, 9, 0}, {6, 10, 0}, {6, 11, 8}};
    c.keys = {{1, 1, 0, {{1, false}}}, {1, 2, 1, {{3, false}}}, {2, 1, 0, {{4, false}}},
              {2, 2, 1, {{1, false}}}, {3, 1, 0, {{4, false}, {6, false}}}, {4, 1, 0, {{8, false}}},
              {6, 1, 0, {{10, false}}}};
    c.docs = {{5, 2, 0, "Customer name"}, {5, 5, 0, "Order amount"}};
    return c;
}

// A private install root (SQLite database) with the tree's bin/, a registered user at level 9,
// the dictionary and a work folder (the query files go there). Base is the GoogleTest fixture.
template <class Base>
class query_runner_base : public Base {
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
    scoped_env path{"TVXPATH", work.c_str()};
    scoped_env dict{"TVXDICT", dict_prefix.c_str()};

    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directories(root.path() / "lib");
        fs::create_directories(root.path() / "dict");
        fs::create_directories(work);
        fs::create_directories(tmp);
        install_root();
        rdbms_reset();
        close_dictionaries();
        dict_quiet = 0;
        fs::create_symlink(TVX_BIN_DIR, root.path() / "bin");
        std::string users;
        for (const char* n : {getenv("USER") ? getenv("USER") : "root", "root"})
            users += std::string(n) + ":9:N::Test User::A:::0:\n";
        root.write("lib/tvxuser", users);
        ASSERT_EQ(query_test_dict().make(dict_prefix), 0);
        close_dictionaries();
    }
    void TearDown() override {
        close_dictionaries();
        rdbms_reset();
    }
    child_result run(const std::vector<std::string>& args) {
        return run_child(std::string(TVX_BIN_DIR) + "/tvxquery", "tvxquery", work.string(), args);
    }
    void write_query(const std::string& name, const std::string& text) { root.write("work/" + name, text); }
};
using query_runner = query_runner_base<::testing::Test>;
template <class P>
using query_runner_p = query_runner_base<::testing::TestWithParam<P>>;
