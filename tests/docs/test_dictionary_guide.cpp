// The dictionary guide followed as a new user would: its files written as the guide gives them,
// its commands run in order in an application folder of their own, on SQLite and on the private
// PostgreSQL server; what the guide says the programs hand back is what they hand back.
#include "tests/engine/engine_run.h"
#include "tests/support/pg_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct guide_parts {
    std::map<std::string, std::string> files;  // "```spl file=NAME" blocks, joined per name
    std::vector<std::string> commands;          // "```sh" blocks, in order
};

guide_parts read_guide() {
    std::string text = read_file(TVX_DICT_GUIDE);
    guide_parts g;
    size_t at = 0;
    while ((at = text.find("```", at)) != std::string::npos) {
        size_t eol = text.find('\n', at);
        size_t end = text.find("\n```", eol);
        if (eol == std::string::npos || end == std::string::npos) break;
        std::string tag = text.substr(at + 3, eol - at - 3), body = text.substr(eol + 1, end - eol);
        if (tag.rfind("spl file=", 0) == 0) g.files[tag.substr(9)] += body;
        else if (tag == "sh") g.commands.push_back(body);
        at = end + 4;
    }
    return g;
}

class dictionary_guide : public ::testing::TestWithParam<db_engine> {};

TEST_P(dictionary_guide, a_new_application_from_the_guide_runs_end_to_end) {
    std::string settings = "env -u TVXDICT -u TVXUSRDICT -u TVXDISTDICT -u TVXDBENGINE -u TVXDATABASE";
    if (GetParam() == db_engine::postgres) {
        pg_server* server = shared_pg_server();
        if (!server) GTEST_SKIP() << "no PostgreSQL server";
        ASSERT_TRUE(server->sql("drop database if exists tvx_library with (force)"));
        ASSERT_TRUE(server->sql("create database tvx_library"));
        settings += " TVXDBENGINE=postgres PGHOST=127.0.0.1 PGPORT=" + std::to_string(server->port()) +
                    " TVXDATABASE=postgres@tvx_library";
    } else {
        settings += " TVXDATABASE=@library";
    }
    guide_parts g = read_guide();
    ASSERT_EQ(g.commands.size(), 2u);
    for (const char* name : {"dict_tables.spl", "dict_steps.spl", "library_dict.spl", "library_setup.spl",
                             "add_books.spl", "book_report.spl", "add_loans.spl", "loans_setup.spl", "lend.spl"})
        ASSERT_TRUE(g.files.count(name)) << name;
    engine_root root;
    std::string app = root.dir() + "/library";
    fs::create_directories(app);
    for (const auto& [name, body] : g.files) std::ofstream(app + "/" + name) << body;
    // the commands as one terminal session types them, in order
    std::string commands;
    for (const std::string& c : g.commands) commands += c;
    std::ofstream(app + "/steps.sh") << commands;
    std::string out;
    int status = run_command("cd '" + app + "' && " + settings + " TALVEX='" + root.root() +
                                 "' TVXPATH= sh -e steps.sh",
                             &out);
    ASSERT_EQ(status, 0) << commands << "\n" << out << root.error_log();
    EXPECT_EQ(read_file(app + "/report.txt"), "3\n25.75\nDune\n");
    EXPECT_EQ(read_file(app + "/lent.txt"), "Emma\n14\n");
    if (GetParam() == db_engine::sqlite) {
        std::string shown;
        EXPECT_EQ(run_command("sqlite3 -header '" + root.root() + "/data/library.db' "
                              "'select book_no, book_title from \"library.library_books4\" order by book_no'",
                              &shown),
                  0)
            << shown;
        EXPECT_EQ(shown, "book_no|book_title\n1|Dune\n2|Emma\n3|Ulysses\n");
    }
}

INSTANTIATE_TEST_SUITE_P(engines, dictionary_guide, ::testing::Values(db_engine::sqlite, db_engine::postgres));

}  // namespace
