/*
 * Writes small user files under a private root and checks how a line becomes the settings of the
 * running program. A lookup splits the line of one login name into a user_rec, and
 * user_apply_record then turns that record into global settings such as security_level and
 * permission_bits. user_identify does the whole path for the user of the process and ends the
 * program when it finds no line. Because the settings are globals shared by the tests, the fixture
 * resets them before and after each one.
 */
#include "foundation/install.h"
#include "foundation/user.h"
#include "screen/msg.h"
#include "tests/support/support.h"
#include "tests/support/private_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct user_fixture : ::testing::Test, private_root {
    void SetUp() override {
        install_root();
        reset_user();
    }
    void TearDown() override { reset_user(); }
    static void reset_user() {
        login_name[0] = '\0';
        security_level = 0;
        expert_mode = false;
        default_task[0] = '\0';
        // No group is a blank, not a NUL; the ApplyRecord table expects ' ' for records without a
        // group letter.
        group_letter = ' ';
        permission_bits = 0;
        batch_mode = 0;
    }
    // Called repeatedly within a test, and each call has to replace the earlier content:
    // ApplyRecord rewrites the line of the same user "u" for every row.
    void users(const std::string& content) { root.write("lib/tvxuser", content); }
};

}  // namespace

// Names compare exactly and in full: "alice" passes over the earlier line "Alice" and gets level
// 5, not 9, and the prefix "alic" finds nothing.
TEST_F(user_fixture, LookupMatchesLowerCaseNamesOnly) {
    users("Alice:9:E:::::::\n"
          "alice:5:E:menu:Alice Smith:x:finance:p:q:16:z\n"
          "bob\n");
    user_rec rec;
    ASSERT_EQ(user_file_lookup("alice", rec), 0);
    EXPECT_EQ(rec.field[0], "alice");
    EXPECT_EQ(rec.field[1], "5");
    EXPECT_EQ(rec.field[3], "menu");
    EXPECT_EQ(rec.field[4], "Alice Smith");
    EXPECT_EQ(rec.field[6], "finance");
    EXPECT_EQ(rec.field[9], "16");
    EXPECT_EQ(rec.field[10], "z");
    ASSERT_EQ(user_file_lookup("bob", rec), 0);
    // The same rec held "5" here after the lookup of alice, so a lookup must also clear the fields
    // its line lacks.
    EXPECT_EQ(rec.field[1], "");
    EXPECT_EQ(user_file_lookup("Alice", rec), 0);  // the exact line "Alice" exists
    EXPECT_EQ(user_file_lookup("carol", rec), -1);
    EXPECT_EQ(user_file_lookup("alic", rec), -1);
}

TEST_F(user_fixture, OverlongAndMalformedLines) {
    // The tail of an overlong line must not be taken for a user line: here the tail would start
    // exactly where a 512-byte read buffer ends.
    std::string head = "mallory:1:";
    // The name and level take 10 characters and 501 x's follow, 511 in all; with the closing NUL
    // they fill 512 bytes, and "eve:9" would begin the next read.
    head += std::string(511 - head.size(), 'x');
    users(head + "eve:9:::::::::\n" + "dave:abc\n" + ":::\n\n" + "trent:4:E");
    user_rec rec;
    EXPECT_EQ(user_file_lookup("eve", rec), -1);
    // The overlong line is dropped as a whole, so its own user is not found either.
    EXPECT_EQ(user_file_lookup("mallory", rec), -1);
    ASSERT_EQ(user_file_lookup("dave", rec), 0);
    user_apply_record(rec);
    EXPECT_EQ(security_level, 0);  // malformed number reads as 0
    ASSERT_EQ(user_file_lookup("trent", rec), 0);  // last line without a newline
    EXPECT_EQ(rec.field[2], "E");
}

TEST_F(user_fixture, ApplyRecord) {
    struct {
        const char* line;
        int level;
        char group;
        bool expert;
        int bits;
        const char* full;
    } cases[] = {
        {"u:5", 5, ' ', false, 0, ""},
        {"u:12", 0, ' ', false, 0, ""},
        {"u:-1", 0, ' ', false, 0, ""},
        {"u:9", 9, ' ', false, 7, ""},
        {"u:8", 8, ' ', false, 3, ""},
        {"u:9::::::::8", 6, ' ', false, 8, ""},
        {"u:9::::::::58", 6, ' ', false, 10, ""},
        {"u:3:E::Full Name::finance", 3, 'F', true, 0, "Full Name"},
        {"u:3:e::::9", 3, ' ', false, 0, ""},
        {"u:3:::::x:::48", 3, 'X', false, 48, ""},
    };
    for (auto& c : cases) {
        users(std::string(c.line) + "\n");
        user_rec rec;
        ASSERT_EQ(user_file_lookup("u", rec), 0) << c.line;
        EXPECT_EQ(std::string(user_apply_record(rec)), c.full) << c.line;
        // The globals are not reset between rows, so a record must also set what its fields leave
        // empty: expert mode is true after the "E" row and has to be false again after "e". Level
        // 9 without field 9 gives bits 7; with 58 there, the level becomes 6 and the bits 10, that
        // is 58 less 48, while level 3 keeps 48.
        EXPECT_EQ(security_level, c.level) << c.line;
        EXPECT_EQ(group_letter, c.group) << c.line;
        EXPECT_EQ(expert_mode, c.expert) << c.line;
        EXPECT_EQ(permission_bits, c.bits) << c.line;
    }
    // In batch mode an "E" in the record does not switch expert mode on.
    batch_mode = 1;
    users("u:3:E\n");
    user_rec rec;
    ASSERT_EQ(user_file_lookup("u", rec), 0);
    user_apply_record(rec);
    EXPECT_FALSE(expert_mode);

    users("u:1::" + std::string(50, 't') + "\nv:1\n");
    ASSERT_EQ(user_file_lookup("u", rec), 0);
    user_apply_record(rec);
    // Of the 50 characters 40 are kept; the rest are cut off.
    EXPECT_EQ(std::string(default_task), std::string(40, 't'));
    ASSERT_EQ(user_file_lookup("v", rec), 0);
    user_apply_record(rec);
    EXPECT_EQ(std::string(default_task), std::string(40, 't'));  // empty field keeps it
}

TEST_F(user_fixture, IdentifyTheProcessUser) {
    const char* os = os_login_name();
    ASSERT_NE(os, nullptr);
    // The line of another user comes first, so taking simply the first line would fail.
    users(std::string("other:1\n") + os + ":7:::The Operator\n");
    EXPECT_STREQ(user_identify(), "The Operator");
    EXPECT_STREQ(login_name, os);
    EXPECT_EQ(security_level, 7);
    EXPECT_STREQ(srv_user_name(), os);
}

TEST_F(user_fixture, UnknownUserOrNoFileEndsTheProgram) {
    users("someone-else:1\n");
    // The first pass has a file without this user, the second has no file at all.
    for (int pass = 0; pass < 2; ++pass) {
        try {
            user_identify();
            ADD_FAILURE() << "user_identify returned";
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
        }
        // In the second pass the file is already gone; remove then returns false and does not
        // throw.
        std::filesystem::remove(root.path() / "lib/tvxuser");
    }
    user_rec rec;
    // With no file the plain lookup just reports -1; only user_identify ends the program.
    EXPECT_EQ(user_file_lookup("someone-else", rec), -1);
}

TEST_F(user_fixture, NoMailForAUserWithoutMailbox) {
    strcpy(login_name, "no-such-user-xyz");
    EXPECT_EQ(mail_waiting(), 0);
}
