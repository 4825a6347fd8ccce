// Storage clause files: sections per object and kind, defaults, shared parts, redirections.
#include "files/storage_clause.h"
#include "foundation/install.h"
#include "tests/support/private_root.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string fixture(const char* name) {
    return std::string(TVX_TEST_DATA) + "/storage/" + name;
}

// Every clause of a set of objects and kinds, one line each.
std::string clauses(const std::string& file, std::initializer_list<const char*> objects, int indexes) {
    std::string out;
    for (const char* obj : objects)
        for (int i = 0; i <= indexes; ++i) {
            const char* c = storage_clause_read(file.c_str(), obj, i);
            out += std::string(obj) + (i ? " index " + std::to_string(i) : " data") + ": " +
                   (c ? c : "(none)") + "\n";
        }
    return out;
}

TEST(storage_clause, sections_defaults_shared_parts_and_redirections) {
    std::string got = clauses(fixture("storage_sales.ini"),
                              {"cust", "orders", "lines", "items", "parts", "odd"}, 4);
    got += clauses(fixture("storage_plain.ini"), {"cust", "items"}, 2);
    got += clauses(fixture("no_such_file.ini"), {"cust"}, 1);
    EXPECT_EQ(got, read_file(fixture("clauses.golden")));
    EXPECT_EQ(storage_clause_read(fixture("storage_sales.ini").c_str(), "cust", -1), nullptr);
}

TEST(storage_clause, the_file_of_a_table_path) {
    private_root site;
    temp_dir& root = site.root;
    std::filesystem::create_directories(root.path() / "lib");
    install_root();
    std::string lib = tvx_lib_dir();
    struct {
        const char* path;
        std::string file;
    } cases[] = {
        {"/data/sales/cust", lib + "storage_sales.ini"},
        {"/sales/cust", lib + "storage_sales.ini"},
        {"sales/cust", ""},
        {"/cust", ""},
        {"cust", ""},
        {"c:\\data\\sales\\cust", lib + "storage_sales.ini"},
    };
    for (auto& k : cases) EXPECT_EQ(storage_file_of(k.path), k.file) << k.path;
}

}  // namespace
