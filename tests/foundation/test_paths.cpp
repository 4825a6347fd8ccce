/*
 * Checks how path text is cleaned, expanded, renamed and split, then how names are matched against
 * patterns and listed from a directory. Expansion depends on state outside its arguments:
 * environment variables, the root chosen by install_root() and the global current_dir. A test
 * therefore sets the variables first, calls install_root() next and expands last. Tests that
 * change current_dir hold a guard which puts it back. The expected results are mostly tables of
 * input and output run through a small lambda.
 */
#include "foundation/dirsearch.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/text_compare.h"
#include "tests/support/cases.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <unistd.h>

namespace {
// Saves the whole buffer and restores it on leaving the scope, also when an ASSERT ends the test
// early. It covers current_dir alone, so other globals must be reset by hand.
struct cur_dir_guard {
    char saved[261];
    cur_dir_guard() { std::memcpy(saved, current_dir, sizeof saved); }
    ~cur_dir_guard() { std::memcpy(current_dir, saved, sizeof saved); }
};
// The size is the limit passed to expand_path_vars() and must not exceed the 261 bytes of the
// local buffer.
std::string expand(const char* path, size_t size = 261) {
    char out[261];
    expand_path_vars(path, out, size);
    return out;
}
}  // namespace

TEST(Paths, Normalise) {
    auto normalised = [](const char* in) {
        // path_normalise() edits its argument in place, so the literal is copied first; inputs
        // must stay below 64 characters.
        char buf[64];
        std::strcpy(buf, in);
        path_normalise(buf);
        return std::string(buf);
    };
    // Backslashes become slashes, and "." and ".." are resolved when they are whole parts, so
    // "..c" is an ordinary name. A doubled slash is kept, which the network root in a later test
    // depends on.
    expect_results<const char*, const char*>(normalised, {
        {"a/./b", "a/b"},       {"a/b/../c", "a/c"},         {"/tvx/bin/../lib/", "/tvx/lib/"},
        {"x/../y/./z", "y/z"},  {"/a/../../b", "b"},         {"a\\b\\..\\c", "a/c"},
        {"a//b", "a//b"},       {"./a", "a"},                {"a/.", "a/"},
        {"a/..", ""},           {"../x", "x"},               {"a/.b/..c", "a/.b/..c"},
        {"/", "/"},             {"", ""},
    });
}

TEST(Paths, ExpandVariables) {
    cur_dir_guard g;
    scoped_env v("TVXPATH", "/data/app");
    scoped_env u("UNSET_TVX_VAR", nullptr);
    scoped_env e("EMPTY_TVX_VAR", "");
    scoped_env t("TALVEX", "/opt/tvx");
    scoped_env n("NETTALVEX", nullptr);
    // Must follow the settings of TALVEX and NETTALVEX above, since the root is worked out from
    // them here.
    install_root();
    // With no current directory, relative results stay relative and can be compared as they are.
    current_dir[0] = '\0';
    auto expanded = [](const char* in) { return expand(in); };
    // An unset or empty variable at the start takes the slash after it along, giving "x", but in
    // the middle both slashes stay, giving "a//x". A doubled dollar sign stands for one, and
    // trailing blanks and tabs are cut.
    expect_results<const char*, const char*>(expanded, {
        {"$(TVXPATH)/x", "/data/app/x"},
        {"${TVXPATH}/x", "/data/app/x"},
        {"$TVXPATH/x", "/data/app/x"},
        {"$TVXPATH\\x", "/data/app/x"},
        {"a$$b", "a$b"},
        {"$UNSET_TVX_VAR/x", "x"},
        {"$EMPTY_TVX_VAR/x", "x"},
        {"a/$UNSET_TVX_VAR/x", "a//x"},
        {"$TALVEX/lib/f", "/opt/tvx/lib/f"},
        {"${TALVEX}/bin/../lib", "/opt/tvx/lib"},
        {"data/f.dat  \t", "data/f.dat"},
    });

    std::strcpy(current_dir, "/work");
    // The directory is put before relative paths but not before absolute ones or those with a
    // drive letter. Dots are resolved after joining: /work/../other/f becomes /other/f.
    expect_results<const char*, const char*>(expanded, {
        {"data/f.dat", "/work/data/f.dat"},
        {"C:f.dat", "C:f.dat"},
        {"/abs/f", "/abs/f"},
        {"$UNSET_TVX_VAR/x", "/work/x"},
        {"../other/f", "/other/f"},
    });
    // The 8 bytes include the terminator, leaving 7 characters.
    EXPECT_EQ(expand("data/f.dat", 8), "/work/d");  // cut to the buffer
}

TEST(Paths, TalvexStandsForTheNetworkRoot) {
    temp_dir d;
    // The temporary path already starts with a slash, so one more gives the double slash of a
    // network path.
    std::string unc = "/" + d.str();
    scoped_env t("TALVEX", "/opt/tvx");
    scoped_env n("NETTALVEX", unc.c_str());
    install_root();
    ASSERT_TRUE(net_root_in_force());
    EXPECT_EQ(expand("$TALVEX/lib/tvxuser"), unc + "/lib/tvxuser");
    // The root is worked out again without NETTALVEX, so the network root does not stay in force
    // for later tests.
    scoped_env n2("NETTALVEX", nullptr);
    install_root();
}

TEST(Paths, Extensions) {
    // The name without its extension, and with .op6 in place of it.
    auto renamed = [](const char* in) {
        char stripped[64], op6[64];
        std::strcpy(stripped, in);
        path_strip_ext(stripped);
        std::strcpy(op6, in);
        path_set_ext(op6, ".op6", sizeof op6);
        return std::pair<std::string, std::string>(stripped, op6);
    };
    using names = std::pair<std::string, std::string>;
    // The extension starts at the last dot of the last path part. "a.b.c" loses ".c" alone, and a
    // dot in a directory name does not count, whichever slash follows it.
    expect_results<const char*, names>(renamed, {
        {"dir/prog.spl", {"dir/prog", "dir/prog.op6"}},
        {"dir.x/prog", {"dir.x/prog", "dir.x/prog.op6"}},
        {"a.b.c", {"a.b", "a.b.op6"}},
        {"dir\\x.y\\z", {"dir\\x.y\\z", "dir\\x.y\\z.op6"}},
    });
    char small[8] = "abc.d";
    // "abc.long" needs 9 bytes with its terminator and the buffer has 8. The new extension is left
    // out whole, not cut short, and the old one is gone.
    path_set_ext(small, ".long", sizeof small);
    EXPECT_STREQ(small, "abc");
    char dos[] = "/a/b\\c";
    path_to_dos(dos);
    EXPECT_STREQ(dos, "\\a\\b\\c");
}

TEST(Paths, LastPart) {
    const char* cases[][2] = {{"dir/prog.spl", "prog.spl"}, {"a\\b/c\\d.x", "d.x"}, {"plain", "plain"},
                              {"dir/", ""}, {"/", ""}, {"", ""}};
    for (auto& c : cases) EXPECT_STREQ(path_last_part(c[0]), c[1]) << c[0];
}

TEST(Paths, CurrentDirectory) {
    cur_dir_guard g;
    set_cur_dir("/srv/data");
    EXPECT_STREQ(current_dir, "/srv/data");
    // A relative directory is not joined to anything: the process's working directory is taken in
    // its place.
    set_cur_dir("relative");
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(current_dir, cwd);
    // In remote mode the name is stored unchanged, even when relative. The flag is a global that
    // the guard does not cover, so it is cleared again below.
    srv_remote_mode = true;
    set_cur_dir("server/dir");
    EXPECT_STREQ(current_dir, "server/dir");
    srv_remote_mode = false;
    set_cur_dir("");
    EXPECT_STREQ(current_dir, "");
    set_cur_dir(nullptr);
    EXPECT_STREQ(current_dir, "");
}

TEST(Pattern, Search) {
    using text_and_pattern = std::pair<const char*, const char*>;
    // The result is the position of the match counted from 1, with 0 for none. "?" matches one
    // character but not a newline, "$" also matches before a newline, "~" inside brackets negates,
    // and a hyphen at either end of the brackets is literal. Repeats give characters back when
    // needed: "a*ab" matches "aaab" from position 1.
    expect_results<text_and_pattern, int>([](text_and_pattern c) { return pattern_search(c.first, c.second); }, {
        {{"a.txt", "\\.txt$"}, 2},     {{"a.txt.bak", "\\.txt$"}, 0}, {{"abc", "^a"}, 1},
        {{"bac", "^a"}, 0},            {{"bac", "~a"}, 0},            {{"a", "ab*"}, 1},
        {{"ab", "ab*"}, 1},            {{"abbb", "ab*"}, 1},          {{"xyz", "ab*"}, 0},
        {{"123", "[~0-9]"}, 0},        {{"12a3", "[~0-9]"}, 3},       {{"abc", "b"}, 2},
        {{"abc", ""}, 1},              {{"a\nb", "a$"}, 1},           {{"a\nb", "a?b"}, 0},
        {{"axb", "a?b"}, 1},           {{"a-b", "[-x]"}, 2},          {{"a-b", "[x-]"}, 2},
        {{"q", "[a-cq]"}, 1},          {{"d", "[a-c]"}, 0},           {{"a*b", "a\\*b"}, 1},
        {{"aaab", "a*ab"}, 1},         {{"xaaab", "a*b"}, 2},         {{"b", "^a*b$"}, 1},
        {{"ABC", "abc"}, 0},           {{"$x", "\\$x"}, 1},           {{"x$y", "x$y"}, 1},
    });
    // Unlike the search, pattern_match() tests at the start of the text, and the text may go on
    // after the match.
    EXPECT_TRUE(pattern_match("bcd", "bc"));
    EXPECT_FALSE(pattern_match("abc", "bc"));
    EXPECT_TRUE(pattern_match("abc", "^ab"));
}

TEST(DirSearch, FilterHiddenParkAndRestore) {
    temp_dir d;
    for (const char* n : {"a.txt", "b.txt", "a.txt.bak", ".hidden.txt", "c.dat"}) d.write(n, "x");
    // A directory whose name fits the pattern is listed like a file.
    std::filesystem::create_directory(d.path() / "sub.txt");
    ASSERT_EQ(dir_search_begin(d.str().c_str(), "\\.txt$"), 0);
    std::set<std::string> got;
    while (const char* n = dir_search_read()) got.insert(n);
    // Collected in a set because a directory gives its names in no fixed order.
    EXPECT_EQ(got, (std::set<std::string>{"a.txt", "b.txt", "sub.txt"}));
    EXPECT_EQ(dir_search_read(), nullptr);
    // The search has run to its end, so there is nothing to park.
    EXPECT_EQ(dir_search_save(), -1);

    ASSERT_EQ(dir_search_begin(d.str().c_str(), nullptr), 0);
    std::set<std::string> all;
    const char* first = dir_search_read();
    ASSERT_NE(first, nullptr);
    // This name was read before the search was parked, so it is added here and the reads after the
    // restore supply the others.
    all.insert(first);
    int parked = dir_search_save();
    ASSERT_GE(parked, 0);
    // A called program runs a search of its own meanwhile.
    ASSERT_EQ(dir_search_begin(d.str().c_str(), "^c"), 0);
    EXPECT_STREQ(dir_search_read(), "c.dat");
    EXPECT_EQ(dir_search_read(), nullptr);
    dir_search_restore(nullptr, parked);
    while (const char* n = dir_search_read()) all.insert(n);
    // Five of the six entries: without a pattern the hidden file is still left out.
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(dir_search_begin((d.str() + "/missing").c_str(), nullptr), -1);
    EXPECT_EQ(dir_search_read(), nullptr);
}
