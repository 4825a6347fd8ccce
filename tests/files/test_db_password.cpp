// Derived database passwords and the installation's seed file.
#include "files/db_password.h"
#include "foundation/install.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

TEST(db_password, same_name_and_seed_give_the_same_ten_characters) {
    std::string a = db_user_password(1234, "talvex_smith");
    EXPECT_EQ(a.size(), 10u);
    for (char c : a) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << a;
    auto pw = [](int seed, const char* name) { return std::string(db_user_password(seed, name)); };
    EXPECT_EQ(a, pw(1234, "talvex_smith"));
    EXPECT_NE(a, pw(1235, "talvex_smith"));
    EXPECT_NE(a, pw(1234, "talvex_smyth"));
    // only the first 14 characters count
    std::string long1 = pw(99, "abcdefghijklmnXYZ");
    EXPECT_EQ(long1, pw(99, "abcdefghijklmnQ"));
    std::string shorter = pw(99, "ab");
    EXPECT_NE(shorter, pw(99, "abc"));
}

TEST(db_password, check_reads_the_seed_back_from_the_password) {
    for (int seed : {0, 1, 31, 32, 1023, 12345, 0x7FFF}) {
        for (const char* name : {"sales", "talvex_smith", "a", "a_very_long_schema_name"}) {
            std::string pw = db_user_password(seed, name);
            EXPECT_EQ(db_password_check(pw.c_str(), name), 0) << seed << " " << name;
            EXPECT_EQ(db_password_check(pw.c_str(), "other"), -1) << seed << " " << name;
        }
    }
    std::string pw = db_user_password(500, "sales");
    pw[1] = '!';  // not in the alphabet
    EXPECT_EQ(db_password_check(pw.c_str(), "sales"), -1);
    EXPECT_EQ(db_password_check("short", "sales"), -1);
}

TEST(db_password, shift_and_unshift_are_inverse) {
    for (int shift : {0, 5, 61, 62, 63, 200})
        for (int code = 0; code < 62; ++code)
            EXPECT_EQ(alphabet_unshift(alphabet_shift(code, shift), shift), code);
    EXPECT_EQ(alphabet_unshift('-', 0), -1);
}

TEST(db_password, time_mix_stamp_is_15_bits_and_moves) {
    int a = time_mix_stamp(), b = time_mix_stamp();
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 0x8000);
    EXPECT_NE(a, b);
}

class seed_file : public ::testing::Test {
protected:
    temp_dir root;
    scoped_env talvex{"TALVEX", root.str().c_str()};
    scoped_env net{"NETTALVEX", nullptr};
    std::string path;
    void SetUp() override {
        std::filesystem::create_directories(root.path() / "lib");
        install_root();
        db_password_seed_reset();
        path = root.str() + "/lib/dbseed";
    }
    void TearDown() override { db_password_seed_reset(); }
};

TEST_F(seed_file, is_made_once_with_owner_only_access_and_then_kept) {
    int seed = db_password_seed();
    ASSERT_GE(seed, 0);
    ASSERT_LE(seed, 0x7FFF);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    db_password_seed_reset();
    EXPECT_EQ(db_password_seed(), seed);
    std::string pw = db_account_password("talvex_smith");
    EXPECT_EQ(pw, std::string("K") + db_user_password(seed, "talvex_smith"));
}

TEST_F(seed_file, a_seed_others_can_read_is_refused) {
    root.write("lib/dbseed", "4242\n");
    chmod(path.c_str(), 0600);
    EXPECT_EQ(db_password_seed(), 4242);
    db_password_seed_reset();
    chmod(path.c_str(), 0644);
    EXPECT_EQ(db_password_seed(), -1);
    EXPECT_EQ(db_account_password("sales"), "");
    db_password_seed_reset();
    chmod(path.c_str(), 0600);
    root.write("lib/dbseed", "not a number");
    EXPECT_EQ(db_password_seed(), -1);
}

}  // namespace
