// The command line and the work file names.
#include <sys/stat.h>

#include "tests/tools/tvxbuilder/builder_fixture.h"
#include "tools/tvxbuilder/options.h"

TEST(builder_options, letters_and_operands) {
    builder_options a = parse_options({"-rs", "prog"});
    // Giving r and s together sets both_screens and leaves r false, so r alone does not tell
    // whether the letter was given.
    EXPECT_TRUE(a.both_screens);
    EXPECT_FALSE(a.r);
    EXPECT_TRUE(a.s);
    builder_options b = parse_options({"-r", "-s", "prog", "-m"});
    EXPECT_TRUE(b.both_screens);
    ASSERT_EQ(b.operands.size(), 2u);
    // Letters are read only up to the first operand, so -m after prog is an operand itself.
    EXPECT_EQ(b.operands[1], "-m");
    EXPECT_TRUE(parse_options({"-x"}).bad_letter);
    EXPECT_EQ(parse_options({"-f", "x"}).browse_mode, 2);
}

TEST(builder_options, target_names) {
    bool dir = false;
    EXPECT_EQ(target_name("prog", &dir), "prog.spl");
    EXPECT_FALSE(dir);
    EXPECT_EQ(target_name("prog.spl", &dir), "prog.spl");
    // The extension is matched by case, so an uppercase .SPL does not count and .spl is added.
    EXPECT_EQ(target_name("PROG.SPL", &dir), "PROG.SPL.spl");
    EXPECT_EQ(target_name("src/", &dir), "src/");
    EXPECT_TRUE(dir);
}

// The work files are made under names nobody could foresee, each only readable by its owner.
TEST(builder_options, work_names_are_unique_and_private) {
    temp_dir t;
    scoped_env temp("TEMP", t.str().c_str());
    std::vector<std::string> a, b;
    ASSERT_TRUE(make_work_names('B', a));
    ASSERT_TRUE(make_work_names('B', b));
    ASSERT_EQ(a.size(), 4u);
    EXPECT_NE(a[0], b[0]);
    EXPECT_EQ(a[0].rfind(t.str() + "/B", 0), 0u);
    for (const std::string& n : a) {
        struct stat st {};
        // A successful stat shows that the files already exist when the names are returned, not
        // only that the names are free.
        ASSERT_EQ(stat(n.c_str(), &st), 0) << n;
        // The mask drops the file type bits, leaving read and write for the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << n;
    }
    EXPECT_EQ(a[0].substr(a[0].size() - 4), ".spl");
    EXPECT_EQ(a[1].substr(a[1].size() - 4), ".op6");
    EXPECT_EQ(a[2].substr(a[2].size() - 4), ".enq");
    remove_work_names(a);
    remove_work_names(b);
    for (const std::string& n : a) EXPECT_FALSE(fs::exists(n));
}
