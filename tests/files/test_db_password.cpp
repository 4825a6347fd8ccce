// Derived database passwords and the installation's secret file.
#include "files/db_admin.h"
#include "files/db_password.h"
#include "foundation/install.h"
#include "tests/support/support.h"
#include "tests/support/private_root.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Byte i is first + step * i, cut to eight bits: secret_of(0, 1) holds 0 to 31, and
// secret_of(0xFF, 0) holds 32 bytes of 0xFF.
db_secret secret_of(unsigned char first, unsigned char step) {
    db_secret s;
    for (int i = 0; i < 32; ++i) s.bytes[i] = static_cast<unsigned char>(first + step * i);
    return s;
}

// The same 32 bytes as secret_of(0, 1) written as 64 hex digits, so the file tests below can
// expect the passwords listed for that key in the next test.
const std::string counting_hex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

TEST(db_password, hmac_sha256_of_the_name_in_the_alphabet) {
    // HMAC-SHA256 keyed by the bytes 0..31, read as one number, as ten base-62 digits
    db_secret key = secret_of(0, 1);
    auto password = [&](const char* name) { return db_user_password(key, name); };
    expect_results<const char*, const char*>(password, {
        {"talvex_smith", "3xRQJpHGoW"},
        {"sales", "hhROatiRxB"},
        {"a_very_long_schema_name", "hKr2R73Zi1"},
        {"a_very_long_sc", "hKr2R73Zi1"},  // only the first 14 characters count
    });
    // The same password comes back in the check test below, where a file of 64 'f' digits holds
    // this secret.
    EXPECT_STREQ(db_user_password(secret_of(0xFF, 0), "sales"), "uc4nQOfYOu");
}

TEST(db_password, one_password_tells_nothing_of_another) {
    // Passwords of other secrets and other names share nothing a search could use: with the
    // old 15-bit seed one password gave the seed and with it every other account's password.
    db_secret a = secret_of(1, 7), b = secret_of(1, 7);
    // Byte 31 is 1 + 7 * 31 = 218 in both secrets and becomes 219 in b, the smallest possible
    // difference between two keys.
    b.bytes[31] ^= 1;  // one bit of the secret
    std::string pa = db_user_password(a, "talvex_smith"), pb = db_user_password(b, "talvex_smith");
    EXPECT_EQ(pa.size(), 10u);
    for (char c : pa) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << pa;
    EXPECT_NE(pa, pb);
    int same = 0;
    // Two unrelated passwords may still agree at a few positions by chance, hence the allowance of
    // 4 in 10. The inputs are fixed, so the count does not vary from run to run.
    for (int i = 0; i < 10; ++i) same += pa[i] == pb[i];
    EXPECT_LE(same, 4) << pa << " " << pb;
    std::set<std::string> seen;
    // insert().second is false for a password already in the set, so this fails on the first name
    // that collides. The names differ by order, by length or by a single letter.
    for (const char* n : {"a", "b", "ab", "ba", "sales", "salet", "talvex_smith", "talvex_smyth"})
        EXPECT_TRUE(seen.insert(db_user_password(a, n)).second) << n;
    EXPECT_EQ(std::string(db_user_password(a, "talvex_smith")), pa) << "the same every time";
}

TEST(db_password, time_mix_stamp_is_15_bits_and_moves) {
    int a = time_mix_stamp(), b = time_mix_stamp();
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 0x8000);
    EXPECT_NE(a, b);
}

// Gives each test an installation root of its own with an empty lib directory. The secret is reset
// on both sides of a test, so that one loaded under one root is not carried into the next.
class secret_file : public ::testing::Test, protected private_root {
protected:
    std::string path;
    void SetUp() override {
        std::filesystem::create_directories(root.path() / "lib");
        install_root();
        db_password_secret_reset();
        path = root.str() + "/lib/dbsecret";
    }
    void TearDown() override { db_password_secret_reset(); }
    // Replaces the secret file. chmod sets the exact mode whatever the umask is, and the reset at
    // the end makes the next derivation go by the new file. A failed ASSERT here returns from
    // put() alone, not from the calling test.
    void put(const std::string& text, mode_t mode) {
        root.write("lib/dbsecret", text);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        db_password_secret_reset();
    }
};

TEST_F(secret_file, is_made_once_readable_by_the_group_and_then_kept) {
    db_secret s;
    ASSERT_EQ(db_password_secret(&s), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    struct stat dir;
    ASSERT_EQ(stat((root.str() + "/lib").c_str(), &dir), 0);
    EXPECT_EQ(st.st_gid, dir.st_gid) << "the group of the installation's lib directory";
    std::string text = read_file(path);
    // 32 bytes as 64 hex digits plus the newline. The next check finds the first other character
    // at index 64, which proves that everything before it is a lowercase hex digit.
    ASSERT_EQ(text.size(), 65u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), 64u);
    EXPECT_EQ(text.back(), '\n');
    // no temporary file is left beside it
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(root.path() / "lib")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // Forgets the loaded secret, so the second call has to take it from the file; equal bytes then
    // show that the file was read and not replaced.
    db_password_secret_reset();
    db_secret again;
    ASSERT_EQ(db_password_secret(&again), 0);
    EXPECT_EQ(std::memcmp(s.bytes, again.bytes, 32), 0);
    EXPECT_EQ(read_file(path), text) << "never made again";
    // An account's password is 'K' followed by the ten derived characters, 11 in all.
    EXPECT_EQ(db_account_password("talvex_smith"), std::string("K") + db_user_password(s, "talvex_smith"));
}

// The account password another OS user derives, in a child process running as that user
// with the group given ("" when it has none).
std::string password_as(uid_t uid, gid_t gid, const char* account) {
    // The pipe carries the derived password from the child back to the parent.
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Clearing the supplementary groups keeps those inherited from root from opening
        // the directory to the child.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
        // fork copied the parent's memory, including a secret already loaded there; without the
        // reset the child could answer without opening the file as the new user.
        db_password_secret_reset();
        std::string pw = db_account_password(account);
        // An empty password writes 0 bytes and still exits with 0, so the parent returns "" for a
        // refused derivation and "child failed" for a broken child. _exit leaves out the exit
        // handlers and stream flushing inherited from the test program.
        _exit(write(fds[1], pw.data(), pw.size()) == static_cast<ssize_t>(pw.size()) ? 0 : 3);
    }
    // The parent must close its own write end, or the read loop below would never see the end of
    // the data and would hang.
    close(fds[1]);
    std::string got;
    char buf[64];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : "child failed";
}

TEST_F(secret_file, every_user_of_the_installations_group_derives_the_same_passwords) {
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // the installation's users: the group of its lib directory, which others cannot enter
    gid_t users = 4711, others = 4712;
    // With mode 0750 and root as owner, entering either directory as another user depends on the
    // group alone.
    for (const std::string& d : {root.str(), root.str() + "/lib"}) {
        ASSERT_EQ(chown(d.c_str(), 0, users), 0);
        ASSERT_EQ(chmod(d.c_str(), 0750), 0);
    }
    // This must run after the chown above: the new file is expected to take the group lib has at
    // that moment, and the child can read it only through that group.
    std::string mine = db_account_password("talvex_smith");  // makes the secret
    ASSERT_EQ(mine.size(), 11u);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, users);
    EXPECT_EQ(password_as(nobody->pw_uid, users, "talvex_smith"), mine);
    // The empty string, not "child failed", shows that the child did run under the other group and
    // got no password.
    EXPECT_EQ(password_as(nobody->pw_uid, others, "talvex_smith"), "") << "not one of its users";
}

TEST_F(secret_file, an_existing_secret_is_used_as_it_is) {
    // The newline after the digits is optional, as the next file shows, and modes narrower than
    // 0640 are accepted too.
    put(counting_hex + "\n", 0640);
    EXPECT_EQ(db_account_password("sales"), "KhhROatiRxB");
    put(counting_hex, 0600);
    EXPECT_EQ(db_account_password("sales"), "KhhROatiRxB");
    put(counting_hex, 0440);
    EXPECT_EQ(db_account_password("sales"), "KhhROatiRxB");
}

TEST_F(secret_file, an_unsafe_or_damaged_file_gives_no_password) {
    struct {
        const char* what;
        std::string text;
        mode_t mode;
    } cases[] = {
        {"group may write", counting_hex, 0660},
        {"anybody may read", counting_hex, 0644},
        {"anybody may write", counting_hex, 0602},
        {"too short", counting_hex.substr(2), 0640},
        {"not hexadecimal", counting_hex.substr(1) + "g", 0640},
        {"something after it", counting_hex + "\n00", 0640},
    };
    // Each case spoils one thing. "not hexadecimal", for example, drops one digit and adds 'g', so
    // the length stays 64 and only the character is wrong.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.text, c.mode);
        db_secret s;
        EXPECT_EQ(db_password_secret(&s), -1);
        EXPECT_EQ(db_account_password("sales"), "");
        // This is the right password for "sales" under counting_hex, so for the cases that differ
        // only in mode the refusal comes from the file's state, not from a mismatch.
        EXPECT_EQ(db_password_check("hhROatiRxB", "sales"), -1);
        EXPECT_EQ(read_file(path), c.text) << "left as it is";
    }
    // a link to a secret is not the installation's file
    put(counting_hex, 0640);
    // The file moved keeps its valid text and its mode 0640, so being reached through a link is
    // the one thing left to refuse.
    std::filesystem::rename(path, root.path() / "elsewhere");
    std::filesystem::create_symlink(root.path() / "elsewhere", path);
    db_secret s;
    EXPECT_EQ(db_password_secret(&s), -1);
}

TEST_F(secret_file, check_accepts_only_what_this_installation_derives) {
    put(counting_hex, 0640);
    // The check takes the ten derived characters without the leading 'K'. The calls after it vary
    // one thing each: the name, the last character, the length, and a missing password.
    EXPECT_EQ(db_password_check("hhROatiRxB", "sales"), 0);
    EXPECT_EQ(db_password_check("hhROatiRxB", "salesman"), -1);
    EXPECT_EQ(db_password_check("hhROatiRxC", "sales"), -1);
    EXPECT_EQ(db_password_check("hhROatiRx", "sales"), -1);
    EXPECT_EQ(db_password_check(nullptr, "sales"), -1);
    // derived by another installation
    std::string other = db_user_password(secret_of(0xFF, 0), "sales");
    EXPECT_EQ(db_password_check(other.c_str(), "sales"), -1);
    // 64 'f' digits are the secret of 32 bytes 0xFF that other was derived from, so the two
    // passwords now swap roles: other is accepted and the former one refused.
    put(std::string(64, 'f'), 0640);
    EXPECT_EQ(db_password_check(other.c_str(), "sales"), 0);
    EXPECT_EQ(db_password_check("hhROatiRxB", "sales"), -1);
}

}  // namespace

TEST(password_hash, salted_hashes_verify_and_malformed_ones_do_not) {
    std::string a = password_hash("correct horse"), b = password_hash("correct horse");
    // rfind with position 0 can match only at the start, which makes this a test of the prefix:
    // scheme and iteration count.
    ASSERT_EQ(a.rfind("pbkdf2-sha256$600000$", 0), 0u) << a;
    EXPECT_NE(a, b);  // a salt of its own each time
    EXPECT_EQ(password_verify("correct horse", a.c_str()), 0);
    EXPECT_EQ(password_verify("correct horse", b.c_str()), 0);
    EXPECT_EQ(password_verify("correct hors", a.c_str()), -1);
    EXPECT_EQ(password_verify("", a.c_str()), -1);
    std::string empty = password_hash("");
    EXPECT_EQ(password_verify("", empty.c_str()), 0);
    // PBKDF2-HMAC-SHA256 of "passwd" with the salt bytes 0..15 over 2 iterations (as Python's
    // hashlib.pbkdf2_hmac computes it).
    const std::string known = "pbkdf2-sha256$2$000102030405060708090a0b0c0d0e0f$"
                              "8dae71f9102fde73e91bfc3dc51f39ca797d7c153a816abf19d019edee0109bc";
    // The count is read from the stored text, 2 here against the 600000 of new hashes, so hashes
    // made with another count still verify.
    EXPECT_EQ(password_verify("passwd", known.c_str()), 0);
    EXPECT_EQ(password_verify("passwe", known.c_str()), -1);
    for (const char* bad : {"", "pbkdf2-sha256", "pbkdf2-sha256$$$", "md5$1$00$00", "pbkdf2-sha256$0$$",
                            "pbkdf2-sha256$x$00000000000000000000000000000000$00"})
        EXPECT_EQ(password_verify("x", bad), -1) << bad;
    // Removes the last two hex digits, one byte of the hash; the right password must then fail, so
    // a shortened hash is not compared over the part that is left.
    std::string cut = a.substr(0, a.size() - 2);
    EXPECT_EQ(password_verify("correct horse", cut.c_str()), -1);
}
