/*
 * Checks the choice of the temporary directory, the making of temporary names and files, and the
 * copying of files. Tests that touch the disk work in a fresh directory, so they can count what is
 * left there after success and after failure. Two tests lower a limit of the process to force an
 * error. They keep the result and put the limit back before checking it, because the limit would
 * hold for the test framework as well.
 */
#include "foundation/tempfile.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(TempFiles, DirectoryFromEnvironment) {
    scoped_env a("TEMP", nullptr), b("TMP", nullptr);
    EXPECT_STREQ(temp_dir(), "/tmp");
    scoped_env c("TMP", "/var/t");
    EXPECT_STREQ(temp_dir(), "/var/t");
    // TMP is still set to /var/t here, so the answer shows that TEMP comes first.
    scoped_env e("TEMP", "/var/u");
    EXPECT_STREQ(temp_dir(), "/var/u");
}

// Names of files are made by creating the file exclusively; names of database tables (kind
// 'I') and memory files (kind 'M') leave nothing on disk.
TEST(TempFiles, FilesAreCreatedExclusivelyTableNamesMakeNoFile) {
    // The word class is needed because tempfile.h declares a function temp_dir, which hides the
    // class of the same name.
    class temp_dir d;
    scoped_env a("TEMP", nullptr);
    scoped_env b("TMP", d.str().c_str());
    struct {
        int kind;
        bool file;
    } cases[] = {{0, true}, {'T', true}, {'S', true}, {'I', false}, {'I', false}};
    // The names have to differ even for the two 'I' entries, where no file on disk marks the first
    // name as used.
    std::set<std::string> names;
    int files = 0;
    for (auto& c : cases) {
        char n[300];
        ASSERT_EQ(temp_name(n, sizeof n, c.kind), 0) << c.kind;
        std::string s = n;
        EXPECT_TRUE(names.insert(s).second) << s;
        ASSERT_EQ(s.rfind(d.str() + "/", 0), 0u) << s;
        EXPECT_EQ(s.size(), d.str().size() + 1 + 8) << s;  // eight characters
        struct stat st;
        // st is filled only if the file exists, so its fields are looked at just in the branch for
        // files.
        EXPECT_EQ(stat(n, &st) == 0, c.file) << c.kind << " " << s;
        if (c.file) {
            ++files;
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_EQ(st.st_size, 0);
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), files);

    char m[32];
    ASSERT_EQ(temp_name(m, sizeof m, 'M'), 0);
    // "/mem/tmp" has eight characters, so the number starts at m + 8, and atoi stops at the
    // underscore. Its value depends on names made earlier, so the test checks the step to k + 1
    // and not a fixed number.
    int k = std::atoi(m + 8);
    EXPECT_EQ(std::string(m), "/mem/tmp" + std::to_string(k) + "_");
    ASSERT_EQ(temp_name(m, sizeof m, 'M'), 0);
    EXPECT_EQ(std::string(m), "/mem/tmp" + std::to_string(k + 1) + "_");

    char small[8] = "keep";
    EXPECT_EQ(temp_name(small, sizeof small, 0), -1);  // does not fit: failure, nothing left behind
    EXPECT_EQ(temp_name(small, sizeof small, 'I'), -1);
    EXPECT_STREQ(small, "keep");
    // The count is unchanged, so a name that does not fit leaves no file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), files);
}

TEST(TempFiles, CreateWithSuffixAndFailures) {
    class temp_dir d;
    char n[300];
    ASSERT_EQ(temp_file_create(n, sizeof n, d.str().c_str(), ".tmp", 1), 0);
    std::string s = n;
    EXPECT_EQ(s.substr(s.size() - 4), ".tmp");
    // The suffix comes on top of the eight characters: a slash, 8 and 4 for ".tmp".
    EXPECT_EQ(s.size(), d.str().size() + 1 + 8 + 4);
    struct stat st;
    ASSERT_EQ(stat(n, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A known text in the buffer shows that a failure does not write to it.
    std::strcpy(n, "unchanged");
    EXPECT_EQ(temp_file_create(n, sizeof n, (d.str() + "/missing").c_str(), nullptr, 1), -1);
    EXPECT_STREQ(n, "unchanged");
}

// Without the create flag only a free name is given: no file is made.
TEST(TempFiles, WithoutTheCreateFlagOnlyANameIsGiven) {
    class temp_dir d;
    char n[300];
    ASSERT_EQ(temp_file_create(n, sizeof n, d.str().c_str(), ".rpt", 0), 0);
    std::string s = n;
    EXPECT_EQ(s.rfind(d.str() + "/tv", 0), 0u) << s;
    EXPECT_EQ(s.substr(s.size() - 4), ".rpt");
    EXPECT_EQ(s.size(), d.str().size() + 1 + 8 + 4);
    EXPECT_FALSE(std::filesystem::exists(s));
    EXPECT_TRUE(std::filesystem::is_empty(d.path()));
    char small[8] = "keep";
    EXPECT_EQ(temp_file_create(small, sizeof small, d.str().c_str(), nullptr, 0), -1);  // does not fit
    EXPECT_STREQ(small, "keep");
}

TEST(TempFiles, OutOfHandlesAsksToFreeOne) {
    class temp_dir d;
    // Clears the recorded calls, so the count at the end belongs to this test.
    reset_hooks();
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    // The limit is one more than the highest descriptor that can be handed out, so 3 refuses new
    // ones while open ones keep working. The hard limit is left alone, which allows the old value
    // to be set again.
    low.rlim_cur = 3;  // stdin, stdout, stderr
    // Descriptors 3 and up may be open already; close none of them, just make opening fail.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    char n[300];
    // The hook answers that it could not free a file, and the creation then gives up after asking
    // once.
    hooks_seen.free_one_file_result = -1;
    int r = temp_file_create(n, sizeof n, d.str().c_str(), nullptr, 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(hooks_seen.free_one_file_calls, 1);
}

TEST(FileCopy, CopiesAndRefusesExistingDestination) {
    class temp_dir d;
    std::string big(5000, 'q');
    // 7 is odd, so i * 7 runs through all 256 byte values, beginning with a zero byte. A copy that
    // treated the data as text would stop there.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    std::string src = d.write("src", big);
    std::string dst = (d.path() / "dst").string();
    ASSERT_EQ(file_copy(src.c_str(), dst.c_str()), 0);
    EXPECT_EQ(read_file(dst), big);
    std::string other = d.write("other", "keep me");
    errno = 0;
    EXPECT_EQ(file_copy(src.c_str(), other.c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(other), "keep me");
    EXPECT_EQ(file_copy((d.str() + "/none").c_str(), (d.str() + "/new").c_str()), -1);
    // A source that cannot be opened must not leave an empty destination.
    EXPECT_FALSE(std::filesystem::exists(d.path() / "new"));
}

TEST(FileCopy, ShortWriteRemovesDestination) {
    class temp_dir d;
    std::string src = d.write("src", std::string(2048, 'x'));
    // /dev/full cannot be created exclusively; use a file size limit instead.
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit low = old;
    low.rlim_cur = 1024;
    // By default SIGXFSZ ends the process. When it is ignored, the write beyond 1024 bytes fails
    // with EFBIG instead.
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    std::string dst = (d.path() / "dst").string();
    int r = file_copy(src.c_str(), dst.c_str());
    // Saved at once, since the calls that restore the limit and the signal may change errno.
    int e = errno;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(e, EFBIG);
    EXPECT_FALSE(std::filesystem::exists(dst));
}
