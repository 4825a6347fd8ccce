// The file-backed key store: persistence across processes, case-blind names, atomic writes.
#include "platform/registry/keystore.h"
#include "tests/support/in_child.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Exercises the key store through its public calls, each test on a tree of its own below a fresh
// temporary directory that SetUp makes the current_user root. Tests that need a second process
// fork after that, so parent and child work on the same registry file and can only pass values to
// each other through it. The other roots are not touched by SetUp, so a test that sets one has to
// put it back itself.
class keystore : public ::testing::Test {
protected:
    temp_dir dir;
    void SetUp() override { ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg/talvex"); }
    std::string get(const std::string& key, const std::string& name) {
        std::string v;
        // A failed read turns into a text that no test stores, so a missing value differs from an
        // empty one.
        return ks_get(ks_root::current_user, key, name, v) ? v : "<none>";
    }
};
}  // namespace

TEST_F(keystore, values_written_by_one_process_are_read_by_another) {
    EXPECT_EQ(in_child([] {
                  return ks_set(ks_root::current_user, "Software\\TALVEX\\Settings", "Font", "Courier 10") &&
                         ks_set(ks_root::current_user, "Software/TALVEX/Settings", "Lines\tand\nbreaks", "a\\b\nc");
              }),
              0);
    // Written with backslashes and read with slashes: both separators name the same key.
    EXPECT_EQ(get("Software/TALVEX/Settings", "Font"), "Courier 10");
    EXPECT_EQ(get("Software/TALVEX/Settings", "Lines\tand\nbreaks"), "a\\b\nc");
    // And the other way round.
    ASSERT_TRUE(ks_set(ks_root::current_user, "Software/TALVEX/Settings", "Font", "Mono 12"));
    EXPECT_EQ(in_child([] {
                  std::string v;
                  return ks_get(ks_root::current_user, "software\\talvex\\settings", "FONT", v) && v == "Mono 12";
              }),
              0);
}

TEST_F(keystore, names_are_case_blind_and_keep_their_case) {
    ASSERT_TRUE(ks_set(ks_root::current_user, "Software/TALVEX/ScreenSettings", "MainWindow", "1"));
    // Differs from the line before only in case, so it has to replace the value: "2" is read back,
    // and the list still holds one name, in its first spelling.
    ASSERT_TRUE(ks_set(ks_root::current_user, "SOFTWARE/talvex/screensettings", "MAINWINDOW", "2"));
    EXPECT_EQ(get("software/Talvex/ScreenSettings", "mainwindow"), "2");
    EXPECT_EQ(ks_value_names(ks_root::current_user, "Software/TALVEX/ScreenSettings"),
              std::vector<std::string>{"MainWindow"});
    EXPECT_TRUE(ks_key_exists(ks_root::current_user, "software"));  // parents are made
    // Doubled and trailing separators do not count as parts of the path.
    EXPECT_TRUE(ks_key_exists(ks_root::current_user, "Software//TALVEX\\"));
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, "Software/Other"));
}

TEST_F(keystore, deleting_values_and_keys) {
    ks_set(ks_root::current_user, "A/B", "v", "1");
    ks_set(ks_root::current_user, "A/B/C", "", "default");
    EXPECT_EQ(get("A/B/C", ""), "default");
    EXPECT_FALSE(ks_delete_key(ks_root::current_user, "A/B"));  // has a subkey
    EXPECT_TRUE(ks_delete_key(ks_root::current_user, "a/b/c"));
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, "A/B/C"));
    EXPECT_TRUE(ks_delete_value(ks_root::current_user, "A/B", "V"));
    // The result tells whether a value was removed, so a second delete of the same name gives
    // false.
    EXPECT_FALSE(ks_delete_value(ks_root::current_user, "A/B", "v"));
    EXPECT_EQ(get("A/B", "v"), "<none>");
}

TEST_F(keystore, subkeys_are_listed_one_level_down_in_creation_order) {
    ks_create_key(ks_root::current_user, "Software/TALVEX/Color/Zeta");
    // Creates alpha on the way to Deeper; the listing of Color must show alpha but not Deeper,
    // which is two levels down.
    ks_set(ks_root::current_user, "Software/TALVEX/Color/alpha/Deeper", "v", "1");
    ks_set(ks_root::current_user, "Software/TALVEX/Colorful", "v", "1");  // a sibling, not a child
    // A case-blind sort would put alpha first, and a plain text prefix match would let Colorful
    // in.
    EXPECT_EQ(ks_subkey_names(ks_root::current_user, "software\\talvex\\color"),
              (std::vector<std::string>{"Zeta", "alpha"}));
    EXPECT_EQ(ks_subkey_names(ks_root::current_user, ""), std::vector<std::string>{"Software"});
    EXPECT_TRUE(ks_subkey_names(ks_root::current_user, "Software/Missing").empty());
}

TEST_F(keystore, roots_without_a_tree_hold_nothing) {
    EXPECT_EQ(ks_root_dir(ks_root::users), "");
    EXPECT_FALSE(ks_set(ks_root::users, "A", "b", "c"));
    std::string v;
    EXPECT_FALSE(ks_get(ks_root::users, "A", "b", v));
}

TEST_F(keystore, default_user_tree_follows_xdg_config_home) {
    temp_dir home;
    // Has to be in place before the root goes back to the default, or the write below could land
    // in the real tree of whoever runs the test.
    scoped_env xdg{"XDG_CONFIG_HOME", home.str().c_str()};
    ks_set_root_dir(ks_root::current_user, "");  // back to the default
    EXPECT_EQ(ks_root_dir(ks_root::current_user), home.str() + "/talvex/");
    ASSERT_TRUE(ks_set(ks_root::current_user, "Software/TALVEX/Settings", "x", "1"));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "talvex" / "registry"));
}

TEST_F(keystore, an_interrupted_write_never_leaves_a_half_written_tree) {
    ASSERT_TRUE(ks_set(ks_root::current_user, "Keep", "old", "value"));
    // 8 MiB, so that writing takes long enough for the kill to fall in the middle of it.
    std::string big(8 << 20, 'x');
    for (int attempt = 0; attempt < 4; ++attempt) {
        pid_t pid = fork();
        if (pid == 0) {
            ks_set(ks_root::current_user, "Big", "data", big);
            // Leaves without returning into the test body, where the child's copy of the fixture
            // would be torn down as well.
            _exit(0);
        }
        // Kill the writer as soon as its temporary file exists (or right away on later rounds).
        auto tmp_exists = [&] {
            // The lock file shares the ".registry." prefix and has to be excluded, or its presence
            // alone would end the wait before any temporary file exists.
            for (auto& e : std::filesystem::directory_iterator(dir.str() + "/cfg/talvex"))
                if (e.path().filename().string().rfind(".registry.", 0) == 0 &&
                    e.path().filename() != ".registry.lock")
                    return true;
            return false;
        };
        // Rounds 0 and 1 wait for the temporary file, but for 20000 yields at most, in case the
        // child finishes unseen; rounds 2 and 3 skip the wait.
        for (int i = 0; i < 20000 && attempt < 2 && !tmp_exists(); ++i) std::this_thread::yield();
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        EXPECT_EQ(get("Keep", "old"), "value");
        std::string v = get("Big", "data");
        // Either outcome is right, as the kill may come before or after the new tree takes effect;
        // only a part of the value is wrong. The message gives the size, not 8 MiB of text.
        EXPECT_TRUE(v == "<none>" || v == big) << "size " << v.size();
    }
    // A later write still works (the lock died with the writer).
    EXPECT_TRUE(ks_set(ks_root::current_user, "Keep", "new", "1"));
    EXPECT_EQ(get("Keep", "new"), "1");
}

TEST_F(keystore, concurrent_writers_lose_nothing) {
    std::vector<pid_t> kids;
    for (int k = 0; k < 3; ++k) {
        pid_t pid = fork();
        if (pid == 0) {
            bool ok = true;
            // ks_set stands before "&& ok" so that it still runs after an earlier failure; the
            // other way round, one failure would skip the remaining writes.
            for (int i = 0; i < 30; ++i)
                ok = ks_set(ks_root::current_user, "Load", "w" + std::to_string(k) + "_" + std::to_string(i), "v") && ok;
            _exit(ok ? 0 : 1);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // 3 writers with 30 distinct names each make 90. A writer that saved a tree read before
    // another's write would drop that value and lower the count.
    EXPECT_EQ(ks_value_names(ks_root::current_user, "Load").size(), 90u);
}

namespace {
// Keeps the permission bits and drops the file type; a path that cannot be examined gives 0, which
// matches none of the modes expected below.
mode_t mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
}  // namespace

// The user's tree stays private; the machine's tree is readable by every user of the
// installation and its lock can be taken by them, while only its owner writes it.
TEST_F(keystore, the_machine_tree_is_shared_and_the_user_tree_private) {
    chmod(dir.str().c_str(), 0755);
    // Neither root nor lib exists yet, so the store has to make both levels, and the mode of each
    // is checked.
    std::string machine = dir.str() + "/root/lib";
    ks_set_root_dir(ks_root::local_machine, machine);
    // Under this mask a plain create with 0644 would end as 0600 and a directory with 0755 as
    // 0700, so the shared modes below show that the store does not leave them to the umask. The
    // results are asserted only after the mask is restored, because a failing ASSERT returns at
    // once.
    mode_t old_mask = umask(077);
    bool written = ks_set(ks_root::local_machine, "Software/TALVEX", "Site", "main") &&
                   ks_set(ks_root::current_user, "Software/TALVEX", "Font", "Mono");
    umask(old_mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(mode_of(machine + "/registry"), 0644u);
    EXPECT_EQ(mode_of(machine + "/.registry.lock"), 0644u);
    EXPECT_EQ(mode_of(machine), 0755u);
    EXPECT_EQ(mode_of(dir.str() + "/root"), 0755u);
    std::string user = dir.str() + "/cfg/talvex";
    EXPECT_EQ(mode_of(user + "/registry"), 0600u);
    EXPECT_EQ(mode_of(user + "/.registry.lock"), 0600u);
    EXPECT_EQ(mode_of(user), 0700u);

    // Only root can switch to another user, so this part is skipped otherwise.
    if (geteuid() == 0) {
        // Another user of the installation.
        EXPECT_EQ(in_child([&] {
                      // The group goes first: once setuid has given up root, setgid would be
                      // refused.
                      if (setgid(65534) != 0 || setuid(65534) != 0) return false;
                      std::string v;
                      bool read = ks_get(ks_root::local_machine, "software/talvex", "site", v) && v == "main";
                      // flock grants an exclusive lock on a read-only descriptor too, so mode 0644
                      // is enough for other users to lock.
                      int fd = open((machine + "/.registry.lock").c_str(), O_RDONLY);
                      bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
                      if (fd >= 0) close(fd);
                      bool refused = !ks_set(ks_root::local_machine, "Software/TALVEX", "Site", "other");
                      bool private_tree = !ks_get(ks_root::current_user, "Software/TALVEX", "Font", v);
                      return read && locked && refused && private_tree;
                  }),
                  0);
        std::string v;
        EXPECT_TRUE(ks_get(ks_root::local_machine, "Software/TALVEX", "Site", v));
        EXPECT_EQ(v, "main");
    }
    ks_set_root_dir(ks_root::local_machine, "");
}
