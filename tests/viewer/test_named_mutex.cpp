// Named locks between processes: obtained, timed out and error kept apart; a dead holder
// releases its lock.
#include "viewer/common/named_mutex.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Forks a child that takes the lock, tells the parent through a pipe, and holds it until
// killed or until it reads from `release`.
pid_t hold_in_child(const char* name, int release_fd = -1) {
    int p[2];
    if (pipe(p) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        named_mutex m(name);
        char ok = m.lock(0) == nm_wait::obtained ? 'y' : 'n';
        (void)!write(p[1], &ok, 1);
        char c;
        if (release_fd >= 0) (void)!read(release_fd, &c, 1);
        else pause();
        _exit(0);
    }
    char c = 0;
    (void)!read(p[0], &c, 1);
    close(p[0]);
    close(p[1]);
    return c == 'y' ? pid : -1;
}
}  // namespace

TEST(named_mutex, wait_results_are_obtained_timed_out_or_error) {
    temp_dir dir;
    scoped_env run("XDG_RUNTIME_DIR", dir.str().c_str());
    pid_t holder = hold_in_child("wxmlprintqueue");
    ASSERT_GT(holder, 0);
    named_mutex m("wxmlprintqueue");
    EXPECT_EQ(m.lock(50), nm_wait::timed_out);
    EXPECT_FALSE(m.held());
    // The holder dies holding the lock: it is free again.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(m.lock(50), nm_wait::obtained);
    EXPECT_TRUE(m.held());
    m.unlock();

    // A lock file that cannot be made is an error, not a lock obtained.
    std::string file = dir.write("not-a-folder", "x");
    scoped_env bad("XDG_RUNTIME_DIR", file.c_str());
    named_mutex e("wxmlprintqueue");
    std::string why;
    EXPECT_EQ(e.lock(50, &why), nm_wait::error);
    EXPECT_FALSE(e.held());
    EXPECT_NE(why.find("wxmlprintqueue"), std::string::npos);
}

TEST(named_mutex, empty_name_needs_no_lock_and_release_lets_the_other_in) {
    temp_dir dir;
    scoped_env run("XDG_RUNTIME_DIR", dir.str().c_str());
    named_mutex none("");
    EXPECT_EQ(none.lock(0), nm_wait::obtained);
    int rel[2];
    ASSERT_EQ(pipe(rel), 0);
    pid_t holder = hold_in_child("talvexxmlqueueserver", rel[0]);
    ASSERT_GT(holder, 0);
    named_mutex m("talvexxmlqueueserver");
    EXPECT_EQ(m.lock(0), nm_wait::timed_out);
    (void)!write(rel[1], "x", 1);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(m.lock(2000), nm_wait::obtained);
    close(rel[0]);
    close(rel[1]);
}
