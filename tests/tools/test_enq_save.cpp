// Saving a definition: the file is replaced only by a complete new file; a save that cannot be
// made (a folder the user may not write, a full file system) leaves the old file as it was,
// reports "Can't overwrite" and keeps the definition marked modified.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/in_child.h"
#include "tests/support/support.h"
#include "tests/tools/enq_support.h"

namespace fs = std::filesystem;

namespace {

const char* old_text = "select custname from cust\n";

class enq_save_test : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("enq_save_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "q.enq";
        std::ofstream(file) << old_text;
        load_file(l, file.string());
        ASSERT_EQ(l.result, 1);
        l.q.modified = true;
    }
    void TearDown() override {
        chmod(dir.c_str(), 0755);
        fs::remove_all(dir);
    }
    // The definition saved in a child that first applies `limit`: the save's result and whether
    // it reported 15180 and stayed modified.
    bool failing_save(const std::function<void()>& limit) {
        return in_child([&] {
                   limit();
                   int r = enq_save(l.q, l.diag);
                   return r == -1 && l.q.modified && l.diag.messages.size() == 1 &&
                          l.diag.messages[0].number == EM_CANT_OVERWRITE;
               }) == 0;
    }
    int files_in_dir() const { return static_cast<int>(std::distance(fs::directory_iterator(dir), {})); }

    fs::path dir, file;
    loaded l;
};

}  // namespace

TEST_F(enq_save_test, ASaveReplacesTheFileAndKeepsItsMode) {
    chmod(file.c_str(), 0640);
    ASSERT_EQ(enq_save(l.q, l.diag), 0);
    EXPECT_FALSE(l.q.modified);
    EXPECT_EQ(read_file(file.string()), "select\n\tcustname\nfrom\n\tcust\nformat is lst\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(files_in_dir(), 1);  // no temporary file left behind
}

TEST_F(enq_save_test, ASaveThroughALinkReplacesTheFileItNames) {
    fs::path link = dir / "link.enq";
    fs::create_symlink(file, link);
    l.q.file_name = link.string();
    ASSERT_EQ(enq_save(l.q, l.diag), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(file.string()).substr(0, 7), "select\n");
}

TEST_F(enq_save_test, AReadOnlyFolderLeavesTheOldFileAndReportsTheError) {
    chmod(file.c_str(), 0666);  // the file itself could be overwritten in place
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_TRUE(failing_save([] {
        // Root may write anywhere: the child acts as another user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    }));
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(read_file(file.string()), old_text);
    EXPECT_EQ(files_in_dir(), 1);
}

TEST_F(enq_save_test, AFullFileSystemLeavesTheOldFileAndReportsTheError) {
    EXPECT_TRUE(failing_save([] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {16, 16};  // room for less than the new text
        setrlimit(RLIMIT_FSIZE, &lim);
    }));
    EXPECT_EQ(read_file(file.string()), old_text);
    EXPECT_EQ(files_in_dir(), 1);
}

TEST_F(enq_save_test, CommentModeWritesEveryLineAsAComment) {
    std::string text = enq_write_text(l.q, true);
    std::istringstream in(text);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) EXPECT_EQ(line.substr(0, 2), "//") << line;
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(text.substr(0, 8), "//select");
}
