// The viewer family's small utilities: searches, the numeric test, the registry tree helpers,
// the byte reader, the time-out and the mail's working files.
#include "viewer/common/util.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(viewer_util, searches_and_numeric_text) {
    // An empty pattern is never found, unlike with std::string::find, which would give 0. The
    // search minds upper and lower case.
    struct { const char* text; const char* pat; int at; } finds[] = {
        {"abcdef", "def", 3}, {"abcdef", "", -1}, {"", "a", -1}, {"abc", "abcd", -1}, {"aXb", "x", -1},
    };
    for (auto& f : finds) EXPECT_EQ(find_str(f.text, f.pat), f.at) << f.text << " / " << f.pat;
    EXPECT_EQ(find_str_nocase("aXb", "x"), 1);
    // Digits, a decimal point and a leading blank are accepted. A sign, a thousands comma, an
    // exponent or an empty text is not.
    struct { const char* text; int numeric; } nums[] = {
        {"12.50", 1}, {" 7", 1}, {"-1", 0}, {"1,000", 0}, {"", 0}, {"1e5", 0},
    };
    for (auto& n : nums) EXPECT_EQ(is_numeric_text(n.text), n.numeric) << n.text;
}

TEST(viewer_util, registry_tree_helpers) {
    temp_dir dir;
    ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
    const ks_root u = ks_root::current_user;
    // Writing works only on a key that exists, while create_reg_string also makes the keys on the
    // way, here A and B above C.
    EXPECT_EQ(write_reg_string(u, "Software\\A", "v", "x"), -1);  // the key must exist
    ASSERT_EQ(create_reg_string(u, "Software\\A\\B\\C", "v", "1"), 0);
    ASSERT_EQ(create_reg_string(u, "Software\\A\\D", "v", "2"), 0);
    EXPECT_EQ(write_reg_string(u, "Software\\A\\D", "v", "3"), 0);
    std::string v;
    // Key and value names are found in any case.
    EXPECT_EQ(read_reg_string(u, "software\\a\\d", "V", v), 0);
    EXPECT_EQ(v, "3");
    // Only direct subkeys count: B and D, but not C below B.
    EXPECT_EQ(count_reg_subkeys(u, "Software\\A"), 2);
    // The index starts at 0 and the result is the full path, not just the last name. An index past
    // the end also empties the output.
    EXPECT_EQ(enum_reg_subkey(u, 1, "Software\\A", v), 0);
    EXPECT_EQ(v, "Software\\A\\D");
    EXPECT_EQ(enum_reg_subkey(u, 2, "Software\\A", v), -1);
    EXPECT_EQ(v, "");
    // The key goes with everything below it while its parent stays. An empty path is refused.
    EXPECT_EQ(delete_reg_tree(u, "Software\\A"), 0);
    EXPECT_EQ(open_reg_key_check(u, "Software\\A"), -1);
    EXPECT_EQ(open_reg_key_check(u, "Software"), 0);
    EXPECT_EQ(delete_reg_tree(u, ""), -1);
    ks_set_root_dir(ks_root::current_user, "");
}

TEST(viewer_util, byte_reader_reads_crlf_as_lf_and_rewinds) {
    temp_dir dir;
    std::string big(3000, 'x');
    std::string f = dir.write("t.txt", "a\r\nb\rc" + big);
    byte_reader r;
    ASSERT_EQ(r.open(f), 0);
    std::string got;
    for (int c; (c = r.next()) != byte_reader::end;) got += static_cast<char>(c);
    // Only the pair CR LF turns into a line feed; the lone carriage return before "c" is passed
    // on.
    EXPECT_EQ(got, "a\nb\rc" + big);
    EXPECT_EQ(r.rewind(), 0);
    EXPECT_EQ(r.next(), 'a');
    EXPECT_EQ(byte_reader().open(dir.str() + "/missing"), -1);
}

TEST(viewer_util, timeout_counts_whole_seconds) {
    timeout t;
    // The limit is in milliseconds but the clock runs in whole seconds: 1500 is not reached one
    // second after the start, only after two.
    t.set(1500);
    // The start is pinned after set() so that the checks do not depend on the real clock.
    t.start = 1000;
    EXPECT_EQ(t.check_at(1000), -1);
    EXPECT_EQ(t.check_at(1001), -1);
    EXPECT_EQ(t.check_at(1002), 0);
}

TEST(viewer_util, temp_file_set_deletes_the_files_that_exist) {
    temp_dir dir;
    std::string zip = dir.write("a.zip", "z"), xml = dir.write("a.xml", "x");
    {
        temp_file_set s;
        s.zip_file = zip;
        s.xml_file = xml;
        // A name without a file behind it must not keep the others from being deleted when the
        // block ends.
        s.html_file = dir.str() + "/missing.html";
    }
    EXPECT_FALSE(std::filesystem::exists(zip));
    EXPECT_FALSE(std::filesystem::exists(xml));
}
