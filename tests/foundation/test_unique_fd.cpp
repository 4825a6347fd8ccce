// The owning file descriptor: closed by its last owner on every way out, never twice.
#include "platform/fd/unique_fd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }
int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }
}  // namespace

TEST(unique_fd, closes_on_every_way_out) {
    int seen = -1;
    auto early = [&](bool leave) {
        unique_fd f(open_null());
        seen = f.get();
        if (leave) return 1;
        return 0;
    };
    EXPECT_EQ(early(true), 1);
    EXPECT_FALSE(is_open(seen));
    EXPECT_EQ(early(false), 0);
    EXPECT_FALSE(is_open(seen));
    try {
        unique_fd f(open_null());
        seen = f.get();
        throw std::runtime_error("fatal path");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(is_open(seen));
}

TEST(unique_fd, moves_ownership_and_releases_without_closing) {
    unique_fd a(open_null());
    int fd = a.get();
    ASSERT_TRUE(a);
    unique_fd b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), fd);
    unique_fd c;
    c = std::move(b);
    EXPECT_TRUE(is_open(fd));
    int kept = c.release();
    EXPECT_FALSE(c);
    EXPECT_TRUE(is_open(kept));
    c.reset(kept);  // owned again, and closed by reset to another
    c.reset();
    EXPECT_FALSE(is_open(kept));
}

TEST(unique_fd, closing_keeps_the_reported_errno_and_close_reports_its_own) {
    {
        unique_fd f(open_null());
        errno = ENOSPC;  // a failure reported before the descriptor goes
    }
    EXPECT_EQ(errno, ENOSPC);
    unique_fd g(open_null());
    EXPECT_EQ(g.close(), 0);
    EXPECT_FALSE(g);
    EXPECT_EQ(g.close(), 0);  // nothing held: nothing closed twice
}

// A reader gets all it asked for, written in pieces, and false when the writer goes before the
// last byte.
TEST(unique_fd, read_all_takes_every_byte_or_reports_the_end) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    unique_fd in(p[0]), out(p[1]);
    ASSERT_TRUE(write_all(out.get(), "abc", 3));
    ASSERT_TRUE(write_all(out.get(), "defg", 4));
    char got[8] = {};
    ASSERT_TRUE(read_all(in.get(), got, 7));
    EXPECT_STREQ(got, "abcdefg");
    ASSERT_TRUE(write_all(out.get(), "xy", 2));
    out.reset();
    EXPECT_FALSE(read_all(in.get(), got, 3));
    EXPECT_FALSE(read_all(in.get(), got, 1));
}
