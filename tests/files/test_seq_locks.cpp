// A record range that another process holds makes the S driver answer 107.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "files/io.h"
#include "foundation/iserrno.h"
#include "tests/files/drivers_support.h"
#include "tests/support/holding_child.h"
#include "tests/support/support.h"

namespace {

// A write lock request on len bytes from start.
struct flock write_range(off_t start, off_t len) {
    return {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = start, .l_len = len, .l_pid = 0};
}

// A child process that locks a byte range of the file and holds it until the object goes.
class range_holder : public holding_child {
public:
    range_holder(const std::string& path, off_t start, off_t len)
        : holding_child([&] {
              int fd = open(path.c_str(), O_RDWR);
              struct flock fl = write_range(start, len);
              return fd >= 0 && fcntl(fd, F_OFD_SETLK, &fl) == 0;
          }) {}
    bool locked() const { return taken(); }
};

TEST(SeqLocks, RecordHeldByAnotherProcessAnswers107) {
    temp_dir dir;
    std::string path = dir.write("locked.S", "AAAABBBBCCCC");
    int fd = call_path(io_seq, IO_OPEN, 0, path, 4);
    ASSERT_GE(fd, 0);
    char buf[4];
    {
        range_holder child(path, 4, 4);  // the second record
        ASSERT_TRUE(child.locked());
        ASSERT_EQ(call(io_seq, IO_READ, IOF_FIRST, fd, buf, 4), 0);
        // The locked record is skipped: 107, and the next read gives the third record.
        EXPECT_EQ(call(io_seq, IO_READ, IOF_NEXT, fd, buf, 4), -1);
        EXPECT_EQ(iserrno, ISE_LOCKED);
        ASSERT_EQ(call(io_seq, IO_READ, IOF_NEXT, fd, buf, 4), 0);
        EXPECT_EQ(std::string(buf, 4), "CCCC");
        // Rewriting the locked record is refused too, and nothing is written.
        ASSERT_EQ(call(io_seq, IO_READ, IOF_FIRST, fd, buf, 4), 0);
        lseek(fd, 8, SEEK_SET);
        EXPECT_EQ(call(io_seq, IO_REWRITE, 0, fd, const_cast<char*>("XXXX"), 4), -1);
        EXPECT_EQ(iserrno, ISE_LOCKED);
        EXPECT_EQ(read_file(path), "AAAABBBBCCCC");
        // Records outside the range are untouched by the lock.
        lseek(fd, 4, SEEK_SET);
        EXPECT_EQ(call(io_seq, IO_REWRITE, 0, fd, const_cast<char*>("aaaa"), 4), 0);
    }
    // Once the other process is gone the record reads again.
    lseek(fd, 4, SEEK_SET);
    ASSERT_EQ(call(io_seq, IO_READ, IOF_NEXT, fd, buf, 4), 0);
    EXPECT_EQ(std::string(buf, 4), "BBBB");
    EXPECT_EQ(read_file(path), "aaaaBBBBCCCC");
    EXPECT_EQ(call(io_seq, IO_CLOSE, 0, fd, nullptr, 4), 0);
}

TEST(SeqLocks, RewriteAndReleaseDropTheProcessOwnLocks) {
    temp_dir dir;
    std::string path = dir.write("own.S", "AAAABBBB");
    int fd = call_path(io_seq, IO_OPEN, 0, path, 4);
    ASSERT_GE(fd, 0);
    auto lock = [&](off_t start) {
        struct flock fl = write_range(start, 4);
        return fcntl(fd, F_OFD_SETLK, &fl);
    };
    // What a second open file description sees of the range.
    int other = open(path.c_str(), O_RDWR);
    auto held = [&](off_t start) {
        struct flock fl = write_range(start, 4);
        fcntl(other, F_OFD_GETLK, &fl);
        return fl.l_type != F_UNLCK;
    };
    char buf[4];
    ASSERT_EQ(lock(0), 0);
    ASSERT_EQ(call(io_seq, IO_READ, IOF_FIRST, fd, buf, 4), 0);  // own lock does not refuse
    // A rewrite with the keep-lock bit keeps it; without, on a locking object, drops it.
    ASSERT_EQ(call(io_seq, IO_REWRITE, IOF_LOCKS | IOF_LOCK, fd, const_cast<char*>("1111"), 4), 0);
    EXPECT_TRUE(held(0));
    ASSERT_EQ(call(io_seq, IO_REWRITE, IOF_LOCKS, fd, const_cast<char*>("2222"), 4), 0);
    EXPECT_FALSE(held(0));
    // Release unlocks the record before the offset.
    ASSERT_EQ(call(io_seq, IO_READ, IOF_NEXT, fd, buf, 4), 0);
    ASSERT_EQ(lock(4), 0);
    EXPECT_TRUE(held(4));
    EXPECT_EQ(call(io_seq, IO_RELEASE, 0, fd, nullptr, 4), 0);
    EXPECT_FALSE(held(4));
    close(other);
    EXPECT_EQ(read_file(path), "2222BBBB");
    call(io_seq, IO_CLOSE, 0, fd, nullptr, 4);
}

}  // namespace
