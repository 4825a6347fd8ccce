// Text comparison and LIKE.
#include "foundation/text_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reduces a compare result to -1, 0 or 1, so the table checks the order and not the size of the
// difference.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Trailing blanks, tabs and newlines do not count, and a NUL ends the text, so "ABC\0XY" equals
// "ABC". Only the row "abc" against "ABC" tells the two functions apart.
TEST(TextCompare, PaddedAndCaseBlind) {
    struct {
        std::string left, right;
        int padded, nocase;
    } cases[] = {
        {"ABC", "ABC   ", 0, 0},
        {"ABC   ", "ABC", 0, 0},
        {"ABC", std::string("ABC\0XY", 6), 0, 0},
        {"ABC", "ABD", -1, -1},
        {"ABD", "ABC", 1, 1},
        {"abc", "ABC", 1, 0},
        {"ABC\t\n", "ABC", 0, 0},
        {"ABC X", "ABC", 1, 1},
        {"AB", "ABC", -1, -1},
        {"", "", 0, 0},
        {"\xE9", "e", 1, 1},  // bytes compare unsigned
    };
    for (auto& c : cases) {
        // The lengths are passed explicitly because the row with an embedded NUL is 6 bytes long,
        // which strlen would give as 3.
        int ll = int(c.left.size()), rl = int(c.right.size());
        EXPECT_EQ(sign(str_cmp_padded(c.left.data(), c.right.data(), ll, rl)), c.padded) << c.left << "|" << c.right;
        EXPECT_EQ(sign(str_cmp_nocase(c.left.data(), c.right.data(), ll, rl)), c.nocase) << c.left << "|" << c.right;
    }
    EXPECT_EQ(str_cmp_padded("ABC", "ABD", 3, 3), 'C' - 'D');
    // A length of -1 means the text runs to its NUL; the next check mixes that with an explicit
    // length.
    EXPECT_EQ(str_cmp_padded("ABC", "ABC  ", -1, -1), 0);
    EXPECT_EQ(sign(str_cmp_padded("ABD", "ABC  ", -1, 5)), 1);
}

TEST(TextCompare, Like) {
    struct {
        std::string text, pattern;
        bool fold;
        bool matches;
    } cases[] = {
        {"SMITH", "SM%", false, true},
        {"SMITH", "%ITH", false, true},
        {"SMITH", "S_ITH", false, true},
        {"SMITH", "%", false, true},
        {"SMITH", "SM", false, false},
        {"SMITH   ", "%TH", false, true},
        {"AXBXC", "%X%C", false, true},
        {"ABA", "%A", false, true},        // the pattern ends before the text: a later start
        {"AXBXCX", "%X_X", false, true},   // retried past the first candidate
        {"AXBXC", "%X%D", false, false},
        {"smith", "SM%", false, false},
        {"smith", "SM%", true, true},
        {"SMITH", "SMITH%%", false, true},
        {"SMIT", "SMITH", false, false},
        {std::string("AB\0", 3), "AB_", false, true},   // a NUL in the text is a blank
        {"ABC", std::string("AB\0Z", 4), false, false},  // a NUL ends the pattern
        {"AB", std::string("AB\0Z", 4), false, true},
        {"", "%", false, true},
        {"", "", false, true},
        {"A", "", false, false},
        {"AAAB", "%AAB", false, true},
    };
    for (auto& c : cases) {
        // A match returns 0 and a mismatch -1, as a comparison would, so the result must not be
        // used as a truth value. "AAAB" against "%AAB" fails from the first A and matches from the
        // second.
        int r = like_match(c.text.data(), c.pattern.data(), int(c.text.size()), int(c.pattern.size()), c.fold);
        EXPECT_EQ(r, c.matches ? 0 : -1) << c.text << " LIKE " << c.pattern;
    }
}

}  // namespace
