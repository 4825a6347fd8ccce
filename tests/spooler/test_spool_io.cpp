// The spooler's binary and directory drivers, locally and through the file server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "files/io.h"
#include "files/srv.h"
#include "foundation/iserrno.h"
#include "spooler/spool_io.h"
#include "tests/spooler/spool_support.h"
#include "tests/support/support.h"

namespace {

// Runs the spooler's binary and directory drivers through one fixed sequence of calls, first on
// local files and then through a file server, and expects equal text from both. walk exercises the
// binary driver and names the directory search; bin shortens the binary call by passing null and
// zero for the arguments not used here. remote_reports selects the route, and the fixture sets it
// to 0 and resets the connection before and after a test.
int bin(int op, int flags, int handle, void* buffer, int length) {
    return io_binary(op, flags, handle, buffer, length, nullptr, 0, nullptr, 0);
}

// Reads the file block by block, saves the position after the first block and reads the
// second block again after restoring it; the blocks and the status, as text.
std::string walk(const std::string& path) {
    std::string out;
    int h = bin(IO_OPEN, IOF_READ_ONLY, 0, const_cast<char*>(path.c_str()), 1024);
    if (h < 0) return "open failed";
    char buf[1024];
    int n, blocks = 0;
    std::string first_again;
    while ((n = bin(IO_READ, IOF_NEXT, h, buf, sizeof buf)) > 0) {
        out += std::to_string(n) + " ";
        if (++blocks == 1) {
            // Keeps the place behind the first block while the loop reads on to the end, so that
            // the restore below has somewhere different to return to.
            bin(IO_SAVE_POS, 0, h, nullptr, 0);
            out += "@" + std::to_string(spool_pos_word()) + " ";
        }
    }
    bin(IO_RESTORE_POS, 0, h, nullptr, 0);
    n = bin(IO_READ, IOF_NEXT, h, buf, sizeof buf);
    // In the 2500-byte file byte 1024 is 'k', since 1024 % 26 = 10, so the block read again starts
    // with klm.
    out += "again " + std::to_string(n) + " " + std::string(buf, 3) + " ";
    unsigned char st[SFS_SIZE];
    bin(IO_INFO, 0, h, st, SFS_SIZE);
    int32_t size;
    std::memcpy(&size, st + SFS_BYTES, 4);
    int32_t mtime;
    std::memcpy(&mtime, st + SFS_MTIME, 4);
    out += "size " + std::to_string(size) + " time " + std::to_string(mtime);
    bin(IO_POSITION, IOF_FIRST, h, nullptr, 0);
    n = bin(IO_READ, IOF_NEXT, h, buf, 5);
    out += " first " + std::string(buf, size_t(n > 0 ? n : 0));
    bin(IO_CLOSE, 0, h, nullptr, 0);
    out += bin(IO_EXISTS, 0, 0, const_cast<char*>(path.c_str()), 0) == 0 ? " exists" : " missing";
    return out;
}

std::string names(const std::string& spec) {
    // The driver is handed a writable copy of the spec, and the length passed includes the closing
    // zero byte.
    std::vector<char> buf(spec.begin(), spec.end());
    buf.push_back('\0');
    if (io_dir(IO_OPEN, 0, 0, buf.data(), int(buf.size())) < 0) return "no search";
    std::vector<std::string> found;
    char name[260];
    while (io_dir(IO_READ, 0, 0, name, sizeof name) == 0) found.push_back(name);
    io_dir(IO_CLOSE, 0, 0, nullptr, 0);
    // A directory yields its names in no fixed order; sorting makes the local and remote text
    // comparable.
    std::sort(found.begin(), found.end());
    std::string out;
    for (auto& n : found) out += n + " ";
    return out;
}

class SpoolIo : public ::testing::Test {
protected:
    void SetUp() override {
        srv_reset();
        remote_reports = 0;
    }
    void TearDown() override {
        remote_reports = 0;
        srv_reset();
    }
};

TEST_F(SpoolIo, LocalAndRemoteGiveTheSameBytes) {
    temp_dir dir;
    std::string content;
    for (int i = 0; i < 2500; i++) content.push_back(char('a' + i % 26));
    put_file(dir.str() + "/#P1", content, 4242);
    put_file(dir.str() + "/#P2", "x", 4242);
    put_file(dir.str() + "/other", "x", 4242);
    std::string local = walk(dir.str() + "/#P1");
    // 2500 bytes arrive as 1024, 1024 and 452. The literal pins the local result, which then
    // serves as the measure for the remote one.
    EXPECT_EQ(local, "1024 @1024 1024 452 again 1024 klm size 2500 time 4242 first abcde exists");
    std::string listed = names(dir.str() + "/#P");
    EXPECT_EQ(listed, "#P1 #P2 ");

    spool_file_server server;
    scoped_env env("TVXSERVER", server.host().c_str());
    remote_reports = 1;
    EXPECT_EQ(walk(dir.str() + "/#P1"), local);
    EXPECT_EQ(names(dir.str() + "/#P"), listed);
    // Every call went to the server; nothing touched the local search or files.
    size_t calls = server.wire().requests().size();
    // walk makes 13 driver calls on this file and names makes 5, so a few requests from setting up
    // the connection would not be enough.
    EXPECT_GT(calls, 10u);
    // Writes and deletes too.
    std::string path = dir.str() + "/#P2";
    // Opened without IOF_READ_ONLY because this handle is written to.
    int h = bin(IO_OPEN, 0, 0, path.data(), 1024);
    ASSERT_GE(h, 0);
    EXPECT_EQ(bin(IO_WRITE, 0, h, const_cast<char*>("P"), 1), 0);
    bin(IO_CLOSE, 0, h, nullptr, 0);
    EXPECT_EQ(read_file(path), "P");
    EXPECT_EQ(bin(IO_ERASE, 0, 0, path.data(), 0), 0);
    // The server works on the same disk, so a direct access call can confirm the erase.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(bin(IO_EXISTS, 0, 0, path.data(), 0), -1);
    // The local bit keeps a call here.
    EXPECT_EQ(bin(IO_EXISTS, IOF_LOCAL, 0, const_cast<char*>((dir.str() + "/other").c_str()), 0), 0);
}

TEST_F(SpoolIo, SearchWithoutADirectoryAndUnknownOperations) {
    temp_dir dir;
    put_file(dir.str() + "/#P7", "x", 1);
    std::string cwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.str().c_str()), 0);
    // A spec without a directory is searched in the current one. EXPECT lets a failure still reach
    // the chdir back, which matters because the working directory belongs to the whole process.
    EXPECT_EQ(names("#P"), "#P7 ");
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    // Neither driver knows the operation number it is given here, 9 and then 5: both answer -1
    // with ISE_BAD_ARG. The failed open further down reports the system's ENOENT instead.
    EXPECT_EQ(io_dir(9, 0, 0, nullptr, 0), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    EXPECT_EQ(bin(5, 0, 0, nullptr, 0), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    EXPECT_EQ(bin(IO_OPEN, IOF_READ_ONLY, 0, const_cast<char*>("/nonexistent/#P1"), 0), -1);
    EXPECT_EQ(iserrno, ENOENT);
}

}  // namespace
