// The table utility: its command line, and the real tvxtable creating, resetting and deleting
// the table of an object on SQLite and on the private PostgreSQL server, played by key scripts.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/command_line.h"
#include "tests/utilities/tvxtransfer/transfer_support.h"
#include "utilities/tvxtable/table.h"
#include "tests/support/user_lines.h"

namespace {

TEST(table_options, CommandLine) {
    struct {
        std::vector<std::string> args;
        int result;
        std::string object, dict;
    } cases[] = {
        {{}, 0, "", ""},
        {{"-o", "Cust"}, 0, "cust", ""},
        {{"-od", "cust", "/d/x_"}, 0, "cust", "/d/x_"},
        {{"-o", "cust", "-d", "/d/x_"}, 0, "cust", "/d/x_"},
        {{"-o"}, -1, "", ""},
        {{"-x"}, -1, "", ""},
        {{"-o", "cust", "more"}, -1, "", ""},
        {{"cust"}, -1, "", ""},
        {{"-"}, -1, "", ""},
    };
    for (auto& c : cases) {
        command_line line("tvxtable", c.args);
        table_settings s;
        EXPECT_EQ(table_parse(line.argc(), line.data(), s), c.result) << line.argc();
        if (c.result == 0) {
            EXPECT_EQ(s.object, c.object);
            EXPECT_EQ(s.dict, c.dict);
        }
    }
}

class table_engines : public transfer_engines {
protected:
    std::string keylog = (tmp / "keys.log").string();

    // tvxtable with the keys of the script; what the recording back end logged.
    child_result table(const std::vector<std::string>& args, const std::string& keys, std::string* log) {
        std::string script = root.write("keys.txt", keys);
        std::filesystem::remove(keylog);
        scoped_env k("TVXKEYSCRIPT", script.c_str());
        scoped_env l("TVXKEYLOG", keylog.c_str());
        scoped_env q("QT_QPA_PLATFORM", nullptr);
        reset_session();
        child_result r = run_child(std::string(TVX_BIN_DIR) + "/tvxtable", "tvxtable", work.string(), args);
        *log = read_file(keylog);
        return r;
    }
    // Whether the object's table opens.
    bool table_exists(const std::string& object) {
        reset_session();
        EXPECT_EQ(open_dictionaries(nullptr, 0), 0);
        unsigned char* image = build_rec_desc(object.c_str());
        EXPECT_NE(image, nullptr);
        keydesc* keys = make_keydesc(image);
        std::string file = path_of(object);
        int h = io_dispatch(IO_OPEN, IOF_READ_ONLY, 0, file.data(), 32, keys, 1, image);
        if (h >= 0) io_dispatch(IO_CLOSE, 0, h, nullptr, 32, keys, 0, image);
        std::free(keys);
        std::free(image);
        reset_session();
        return h >= 0;
    }
};

// tvxtable -o cust: one pass for the object, then the program ends. C creates the table, C
// again resets it, D deletes it, and D on a missing table only says so.
TEST_P(table_engines, CreatesResetsAndDeletesInOnePass) {
    make_dict();
    ASSERT_FALSE(table_exists("cust"));
    std::string log;
    child_result r = table({"-o", "cust"}, "Enter Enter Enter\n", &log);
    EXPECT_EQ(r.code, 0) << r.err << log;
    EXPECT_NE(log.find("(C)reate/reset?"), std::string::npos) << log;
    EXPECT_NE(log.find("Are you sure that you want to create the file?"), std::string::npos) << log;
    EXPECT_NE(log.find("File '" + path_of("cust") + "' created"), std::string::npos) << log;
    EXPECT_NE(log.find("(work.cust)"), std::string::npos) << log;
    ASSERT_TRUE(table_exists("cust"));

    r = table({"-o", "cust"}, "Enter Enter Enter\n", &log);
    EXPECT_EQ(r.code, 0) << r.err << log;
    EXPECT_NE(log.find("(C)reate/reset or (D)elete file?"), std::string::npos) << log;
    EXPECT_NE(log.find("File '" + path_of("cust") + "' reset"), std::string::npos) << log;
    EXPECT_TRUE(table_exists("cust"));

    r = table({"-o", "cust"}, "Backspace \"D\" Enter Enter Enter\n", &log);
    EXPECT_EQ(r.code, 0) << r.err << log;
    EXPECT_NE(log.find("File '" + path_of("cust") + "' deleted"), std::string::npos) << log;
    EXPECT_FALSE(table_exists("cust"));

    r = table({"-o", "cust"}, "Backspace \"D\" Enter Enter\n", &log);
    EXPECT_EQ(r.code, 0) << r.err << log;
    EXPECT_EQ(log.find("deleted"), std::string::npos) << log;
    EXPECT_FALSE(table_exists("cust"));
}

// A user below level 8 sees the object but is refused before the question; nothing is made.
TEST_P(table_engines, LevelSevenCannotCreate) {
    make_dict();
    std::string users = test_user_lines(7);
    root.write("lib/tvxuser", users);
    std::string log;
    child_result r = table({"-o", "cust"}, "Enter Enter Enter\n", &log);
    EXPECT_EQ(r.code, 0) << r.err << log;
    EXPECT_NE(log.find("File name  :"), std::string::npos) << log;
    EXPECT_NE(log.find("You require level 8 security to create/delete objects."), std::string::npos) << log;
    EXPECT_EQ(log.find("(C)reate/reset"), std::string::npos) << log;
    EXPECT_FALSE(table_exists("cust"));
}

INSTANTIATE_TEST_SUITE_P(engines, table_engines, TRANSFER_ENGINES);

// An unknown object and a usage error.
TEST_F(transfer_test, TableUtilityRefusals) {
    make_dict();
    std::string script = root.write("keys.txt", "Enter Enter\n");
    std::string keylog = (tmp / "keys.log").string();
    scoped_env k("TVXKEYSCRIPT", script.c_str());
    scoped_env l("TVXKEYLOG", keylog.c_str());
    child_result r = run_child(std::string(TVX_BIN_DIR) + "/tvxtable", "tvxtable", work.string(), {"-o", "nosuch"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(read_file(keylog).find("Object not found in dictionary"), std::string::npos) << read_file(keylog);
    r = run_child(std::string(TVX_BIN_DIR) + "/tvxtable", "tvxtable", work.string(), {"-x"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(read_file(keylog).find("Usage: tvxtable [-o object] [-d dictionary]"), std::string::npos)
        << read_file(keylog);
}

}  // namespace
