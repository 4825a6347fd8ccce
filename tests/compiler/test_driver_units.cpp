// The driver's small pieces: option parsing, file names, release symbols and the self-check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "compiler/writer.h"
#include "tests/support/support.h"

namespace {

// Parses a blank-separated command line (without the program name).
int parse(const std::string& line, compile_options& out) {
    // The first word fills argv[0], the place of the program name, so an empty line still gives a
    // count of 1.
    std::vector<std::string> words{"tvxcompile"};
    size_t pos = 0;
    while (pos < line.size()) {
        size_t end = line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        // Two blanks in a row give end equal to pos, and no empty word is added. For "-d p" the
        // first word is cut at 2 and pos becomes 3; the last word then ends at the line's size, 4,
        // and pos 5 stops the loop.
        if (end > pos) words.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    std::vector<char*> argv;
    // The pointers go into the strings' own buffers, so words must be complete before this loop: a
    // later push_back could move the strings and leave argv dangling.
    for (std::string& w : words) argv.push_back(w.data());
    return parse_compile_options(static_cast<int>(argv.size()), argv.data(), out);
}

}  // namespace

TEST(compile_options_parse, LettersGroupsAndValues) {
    // The variable adds a directory to the include list, so the test sets its state itself; a
    // value from the user's environment would upset the exact comparison of c.includes below.
    scoped_env inc("TVXCOMPILEINC", nullptr);
    compile_options a, b;
    ASSERT_EQ(parse("-dsn p.spl", a), 0);
    ASSERT_EQ(parse("-d -s -n p.spl", b), 0);
    EXPECT_TRUE(a.debug && a.summary && a.no_dict);
    EXPECT_EQ(a.debug, b.debug);
    EXPECT_EQ(a.summary, b.summary);
    EXPECT_EQ(a.no_dict, b.no_dict);

    compile_options c;
    // In -po the values are taken in the order of the letters: p gets sys, then o gets out.
    ASSERT_EQ(parse("-DLCT -po sys out -x 99 -I inc -i -w one two", c), 0);
    EXPECT_TRUE(c.debug && c.line_mode && c.relax_layout && c.test_only && c.no_info && c.no_warnings);
    EXPECT_EQ(c.system_name, "sys") << "a letter with a value takes the next argument, even inside a group";
    EXPECT_EQ(c.out_dir, "out");
    EXPECT_EQ(c.trace, 99);
    EXPECT_EQ(c.includes, std::vector<std::string>{"inc"});
    EXPECT_EQ(c.files, (std::vector<std::string>{"one", "two"}));

    compile_options d;
    ASSERT_EQ(parse("p -d", d), 0);
    EXPECT_FALSE(d.debug) << "everything after the first file name is a file";
    EXPECT_EQ(d.files, (std::vector<std::string>{"p", "-d"}));
}

TEST(compile_options_parse, UsageCases) {
    scoped_env inc("TVXCOMPILEINC", nullptr);
    // Among these, the empty line and "-l" name no file, and "-p" ends before its value. Each line
    // gets a fresh options object, so no setting carries over to the next.
    for (const char* line : {"-W p", "-q p", "", "-l", "-p", "-n -g d p", "-n -u d p", "-dg"}) {
        compile_options o;
        EXPECT_EQ(parse(line, o), -1) << line;
    }
}

TEST(compile_options_parse, IncludeDirectories) {
    scoped_env inc("TVXCOMPILEINC", "/env/inc");
    compile_options o;
    ASSERT_EQ(parse("-I a -I b p", o), 0);
    EXPECT_EQ(o.includes, (std::vector<std::string>{"a", "b", "/env/inc"})) << "the command line first";
    EXPECT_FALSE(o.includes_dropped);

    std::string many;
    // Eleven directories, d0 to d10, go against a list that keeps ten. The parse still returns 0,
    // so includes_dropped is what tells the caller about the loss.
    for (int i = 0; i < 11; ++i) many += "-I d" + std::to_string(i) + " ";
    compile_options m;
    ASSERT_EQ(parse(many + "p", m), 0);
    EXPECT_EQ(m.includes.size(), 10u);
    EXPECT_TRUE(m.includes_dropped);
}

TEST(compile_names_derive, SourceTableAndListing) {
    struct name_case {
        const char* arg;
        const char* out_dir;
        const char* source;
        const char* table;
        const char* listing;
        const char* temp;
    };
    // An extension is replaced, but the dot of the directory in "a.b/prog" is not taken for one.
    // With an output directory the source keeps its own path while the other three names lose
    // "src/" and move there, and a separator is put in only where the directory does not end in
    // one.
    const name_case cases[] = {
        {"prog", "", "prog.spl", "prog.op6", "prog.err", "prog.tmp"},
        {"prog.txt", "", "prog.spl", "prog.op6", "prog.err", "prog.tmp"},
        {"src/prog.spl", "out", "src/prog.spl", "out/prog.op6", "out/prog.err", "out/prog.tmp"},
        {"src/prog.spl", "out/", "src/prog.spl", "out/prog.op6", "out/prog.err", "out/prog.tmp"},
        {"src\\prog.spl", "out\\", "src\\prog.spl", "out\\prog.op6", "out\\prog.err", "out\\prog.tmp"},
        {"a.b/prog", "", "a.b/prog.spl", "a.b/prog.op6", "a.b/prog.err", "a.b/prog.tmp"},
    };
    for (const name_case& c : cases) {
        compile_names n{};
        derive_names(c.arg, c.out_dir, n);
        EXPECT_STREQ(n.source, c.source) << c.arg;
        EXPECT_STREQ(n.table, c.table) << c.arg << " " << c.out_dir;
        EXPECT_STREQ(n.listing, c.listing) << c.arg;
        EXPECT_STREQ(n.temp, c.temp) << c.arg;
    }
}

TEST(release_symbols_of, ReleaseText) {
    char s[5][64];
    EXPECT_TRUE(release_symbols("@(#) TALVEX-4GL Release 6.5 v1.5", s));
    EXPECT_STREQ(s[0], "-DTALVEX_RELEASE=65");
    EXPECT_STREQ(s[1], "-DTALVEX_RELEASE_6");
    EXPECT_STREQ(s[2], "-DTALVEX_RELEASE_6_5");
    EXPECT_STREQ(s[3], "-DTALVEX_RELEASE_4");
    EXPECT_STREQ(s[4], "-DTALVEX_RELEASE_5");
    EXPECT_TRUE(release_symbols("@(#) TALVEX-4GL Release 10.25", s));
    // The number is the major release followed by the first digit of the minor one, so 10.25 gives
    // 102, while the underscore form below keeps both digits.
    EXPECT_STREQ(s[0], "-DTALVEX_RELEASE=102");
    EXPECT_STREQ(s[2], "-DTALVEX_RELEASE_10_25");
    EXPECT_FALSE(release_symbols("TALVEX 6.5", s));
    EXPECT_STREQ(s[3], "-DTALVEX_RELEASE_4") << "the fixed symbols are always given";
}

TEST(compile_exit, StatusOfTheFirstErrorValue) {
    // A process status keeps only the low 8 bits on POSIX systems, so 256 passed on unchanged
    // would read as 0, a success. Values above 255, and -1, therefore become 255.
    const int cases[][2] = {{0, 0}, {1, 1}, {254, 254}, {255, 255}, {256, 255}, {300, 255}, {-1, 255}};
    for (const auto& c : cases) EXPECT_EQ(compile_exit_status(c[0]), c[1]) << c[0];
}

TEST(struct_sizes, SelfCheckPasses) { EXPECT_EQ(check_struct_sizes(), 0); }
