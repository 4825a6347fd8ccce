// The environment set-up on temporary roots: the user file's lines for each installing user,
// the lib files and their modes under the umask, and a second run that changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "foundation/user.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "utilities/tvxsetup/setup.h"

namespace fs = std::filesystem;

namespace {

struct lines_case {
    const char* login;
    bool builtin;
    const char* lines;
};

void PrintTo(const lines_case& c, std::ostream* os) { *os << c.login << (c.builtin ? " -a" : ""); }

class setup_lines : public ::testing::TestWithParam<lines_case> {};

// By default only the installing user gets a line; the built-in level-9 accounts come only with
// the explicit option, and then never for the installing user's own name.
TEST_P(setup_lines, UserFileLines) {
    const lines_case& c = GetParam();
    EXPECT_EQ(setup_user_lines(c.login, c.builtin), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    cases, setup_lines,
    ::testing::Values(lines_case{"Smith", false, "smith:9:N:lmrmenu:smith:::::7::\n"},
                      lines_case{"", false, "unknown:9:N:lmrmenu:unknown:::::7::\n"},
                      lines_case{"smith", true,
                                 "talvex:9:N:lmrmenu:talvex:::::7::\ntvs:9:N:lmrmenu:tvs:::::7::\n"
                                 "administrator:9:N:lmrmenu:administrator:::::7::\nsmith:8:N:lmrmenu:smith:::::7::\n"},
                      lines_case{"Administrator", true,
                                 "talvex:9:N:lmrmenu:talvex:::::7::\ntvs:9:N:lmrmenu:tvs:::::7::\n"
                                 "administrator:8:N:lmrmenu:administrator:::::7::\n"},
                      lines_case{"talvex", true,
                                 "tvs:9:N:lmrmenu:tvs:::::7::\nadministrator:9:N:lmrmenu:administrator:::::7::\n"
                                 "talvex:8:N:lmrmenu:talvex:::::7::\n"}));

unsigned mode_of(const fs::path& p) {
    struct stat st{};
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

class umask_guard {
public:
    explicit umask_guard(mode_t m) : old_(umask(m)) {}
    ~umask_guard() { umask(old_); }

private:
    mode_t old_;
};

struct setup_root {
    temp_dir dir;
    fs::path root = dir.path() / "inst", lib = root / "lib";
    setup_root() {
        fs::create_directories(root / "skeleton");
        dir.write("inst/skeleton/printers", "lp1\n");
        dir.write("inst/skeleton/environs", "TVXPATH=.\n");
    }
};

// The expected lib files, each 0644 under umask 022 (never writable by others); files that the
// skeleton lacks are left out without a word.
TEST(setup_files, LibFilesAndModes) {
    umask_guard g(022);
    setup_root r;
    ASSERT_TRUE(setup_environment(r.root.string(), "smith", false));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(r.lib)) {
        names.insert(e.path().filename().string());
        EXPECT_EQ(mode_of(e.path()), 0644u) << e.path();
    }
    EXPECT_EQ(names, (std::set<std::string>{"tvxuser", "printers", "environs", "error.log", "formtype", "tvxutab",
                                            "databases"}));
    EXPECT_EQ(read_file((r.lib / "tvxuser").string()), "smith:9:N:lmrmenu:smith:::::7::\n");
    EXPECT_EQ(read_file((r.lib / "printers").string()), "lp1\n");
    EXPECT_EQ(read_file((r.lib / "environs").string()), "TVXPATH=.\n");
    EXPECT_EQ(fs::file_size(r.lib / "databases"), 0u);
}

TEST(setup_files, UmaskIsRespected) {
    umask_guard g(077);
    setup_root r;
    ASSERT_TRUE(setup_environment(r.root.string(), "smith", false));
    for (const char* n : {"tvxuser", "printers", "error.log", "tvxutab"}) EXPECT_EQ(mode_of(r.lib / n), 0600u) << n;
}

// A second run keeps the user file, the configuration files and the contents of the empty files.
TEST(setup_files, SecondRunChangesNothing) {
    umask_guard g(022);
    setup_root r;
    ASSERT_TRUE(setup_environment(r.root.string(), "smith", false));
    r.dir.write("inst/skeleton/printers", "lp2\n");
    r.dir.write("inst/lib/error.log", "an error\n");
    ASSERT_TRUE(setup_environment(r.root.string(), "jones", true));
    EXPECT_EQ(read_file((r.lib / "tvxuser").string()), "smith:9:N:lmrmenu:smith:::::7::\n");
    EXPECT_EQ(read_file((r.lib / "printers").string()), "lp1\n");
    EXPECT_EQ(read_file((r.lib / "error.log").string()), "an error\n");
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(r.lib)) files += e.is_regular_file();
    EXPECT_EQ(files, 7u) << "a temporary file was left behind";
}

TEST(setup_files, UserFileThatCannotBeMadeIsReported) {
    setup_root r;
    fs::create_directories(r.lib);
    fs::permissions(r.lib, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(r.lib.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights over every folder";
    EXPECT_FALSE(setup_environment(r.root.string(), "smith", false));
    fs::permissions(r.lib, fs::perms::owner_all);
}

// The program on a temporary root: the installing user's line only, unless -a asks for the
// built-in accounts.
TEST(setup_program, WritesTheInstallingUsersLine) {
    umask_guard g(022);
    setup_root r;
    const char* login = os_login_name();
    ASSERT_NE(login, nullptr);
    std::string me = setup_user_lines(login, false);
    child_result c = run_child(std::string(TVX_BIN_DIR) + "/tvxsetup", "tvxsetup", r.dir.str(), {r.root.string()});
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_EQ(read_file((r.lib / "tvxuser").string()), me);
    EXPECT_EQ(mode_of(r.lib / "tvxuser"), 0644u);
    setup_root b;
    c = run_child(std::string(TVX_BIN_DIR) + "/tvxsetup", "tvxsetup", b.dir.str(), {"-a", b.root.string()});
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_EQ(read_file((b.lib / "tvxuser").string()), setup_user_lines(login, true));
    EXPECT_EQ(run_child(std::string(TVX_BIN_DIR) + "/tvxsetup", "tvxsetup", b.dir.str(), {"-x"}).code, 1);
}

}  // namespace
