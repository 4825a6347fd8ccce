// tvxmacro run from the install tree on the fixture sources, compared with golden files.
// TVX_UPDATE_GOLDEN=1 writes the golden files from the program's output instead.
#include "tests/support/support.h"
#include "tests/tools/child.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string macro_bin = std::string(TVX_BIN_DIR) + "/tvxmacro";
const fs::path fixtures = fs::path(TVX_TEST_DATA) / "tvxmacro";

bool updating() { return std::getenv("TVX_UPDATE_GOLDEN") != nullptr; }

// Compares a produced text with its golden file; a missing golden file stands for "not made".
void expect_golden(const fs::path& produced, const std::string& golden) {
    fs::path g = fixtures / "golden" / golden;
    bool made = fs::exists(produced);
    if (updating()) {
        if (made)
            fs::copy_file(produced, g, fs::copy_options::overwrite_existing);
        else
            fs::remove(g);
        return;
    }
    ASSERT_EQ(made, fs::exists(g)) << golden << (made ? " was made" : " was not made");
    if (made) {
        EXPECT_EQ(read_file(produced.string()), read_file(g.string())) << golden;
    }
}

void expect_golden_text(const std::string& text, const std::string& golden) {
    temp_dir t;
    std::string p = text.empty() ? (t.path() / "none").string() : t.write("text", text);
    expect_golden(p, golden);
}

// A copy of the fixture sources to run in.
struct work_dir {
    temp_dir dir;
    work_dir() { fs::copy(fixtures / "src", dir.path(), fs::copy_options::recursive); }
    fs::path operator/(const std::string& name) const { return dir.path() / name; }
};

child_result run_macro(const work_dir& w, const std::vector<std::string>& args, const std::string& input = "") {
    return run_child(macro_bin, "tvxmacro", w.dir.str(), args, input);
}

struct golden_case {
    const char* name;               // golden files <name>.spi, <name>.err, <name>.out
    std::vector<std::string> args;  // the command line
    const char* output;             // the output file it makes, or "" for standard output
    const char* error_file;         // the error file it may make
    int code;
};

const golden_case golden_cases[] = {
    {"include", {"-L", "-Iincdir", "include.spl"}, "include.spi", "include.err", 0},
    {"macros", {"-L", "macros.spl"}, "macros.spi", "macros.err", 0},
    {"labels", {"-L", "labels.spl"}, "labels.spi", "labels.err", 0},
    {"cond", {"-L", "cond.spl"}, "cond.spi", "cond.err", 0},
    {"comments", {"-L", "comments.spl"}, "comments.spi", "comments.err", 0},
    {"comments_kept", {"-C", "-L", "comments.spl"}, "", "comments.err", 0},
    {"errors", {"-L", "errors.spl"}, "errors.spi", "errors.err", 1},
    {"limits", {"-L", "limits.spl"}, "limits.spi", "limits.err", 1},
    {"unterminated", {"-L", "unterminated.spl"}, "unterminated.spi", "unterminated.err", 1},
    {"args", {"-L", "args.spl"}, "args.spi", "args.err", 1},
    {"openif", {"-L", "openif.spl"}, "openif.spi", "openif.err", 0},
    {"openif_w", {"-L", "-W", "openif.spl"}, "openif.spi", "openif.err", 0},
    {"line", {"-L", "line.spl"}, "line.spi", "line.err", 1},
    {"names", {"-L", "names.spl"}, "names.spi", "names.err", 0},
    {"plain", {"-L", "plain.spl"}, "plain.spi", "plain.err", 1},
    {"options",
     {"-DOPT_VERSION=6", "-DX=1", "-DX=2", "-DY", "-UENOENT", "-DZ=zed", "-UZ", "-l", "options.spl", "opts.txt"},
     "opts.txt", "options.err", 0},
    {"options_wpx", {"-LWPX", "options.spl"}, "options.spi", "options.err", 0},
    {"options_e", {"-E", "-L", "-Oerrs.txt", "errors.spl"}, "", "errs.txt", 1},
};

void PrintTo(const golden_case& c, std::ostream* os) { *os << c.name; }

class Golden : public testing::TestWithParam<golden_case> {};

TEST_P(Golden, OutputErrorFileAndMessagesMatch) {
    const golden_case& c = GetParam();
    work_dir w;
    child_result r = run_macro(w, c.args);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_EQ(r.err, "");
    std::string name = c.name;
    if (*c.output)
        expect_golden(w / c.output, name + ".spi");
    expect_golden(w / c.error_file, name + ".err");
    expect_golden_text(r.out, name + ".out");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, testing::ValuesIn(golden_cases),
                         [](const testing::TestParamInfo<golden_case>& i) { return std::string(i.param.name); });

// A source of many blocks' worth: every line comes out as written (carriage returns dropped, line
// comments taken off), the lines that cross the end of a block read as those that do not.
TEST(Tvxmacro, LongSourcesGiveEveryLineAsWritten) {
    work_dir w;
    std::string source, want = "# 1 \"long.spl\"\n";
    for (int i = 0; source.size() < 300000; ++i) {
        std::string n = std::to_string(i), pad(static_cast<size_t>(i % 7), ' ');
        std::string code = pad + "set v" + n + " = v + " + n + (i % 3 ? " 'text " + n + "'" : std::string(" ")) + pad;
        source += code + (i % 2 ? "// note " + n : std::string()) + (i % 5 ? "\r\n" : "\n");
        want += code + "\n";
    }
    std::ofstream(w / "long.spl", std::ios::binary) << source;
    child_result r = run_macro(w, {"-L", "long.spl"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(read_file((w / "long.spi").string()), want);
}

// Started under the name "cpp" it is a plain C preprocessor: no predefined names, '-' and '%'
// end names, no error file.
TEST(Tvxmacro, StartedAsCppKnowsNoPredefinedNames) {
    work_dir w;
    temp_dir links;
    fs::create_symlink(macro_bin, links.path() / "cpp");
    fs::create_symlink(macro_bin, links.path() / "cpp.exe");
    child_result r = run_child((links.path() / "cpp").string(), "cpp", w.dir.str(), {"names.spl"});
    EXPECT_EQ(r.code, 0);
    expect_golden(w / "names.spi", "names_cpp.spi");
    EXPECT_FALSE(fs::exists(w / "names.err"));

    // Any other name, cpp.exe too, is the 4GL preprocessor.
    fs::remove(w / "names.spi");
    r = run_child((links.path() / "cpp.exe").string(), "cpp.exe", w.dir.str(), {"-L", "names.spl"});
    EXPECT_EQ(r.code, 0);
    expect_golden(w / "names.spi", "names.spi");
}

TEST(Tvxmacro, IsInTheInstallTreeWithItsIdentification) {
    ASSERT_TRUE(fs::exists(macro_bin));
    EXPECT_NE(read_file(macro_bin).find("@(#) TALVEX preprocessor"), std::string::npos);
}

TEST(Tvxmacro, UsageErrors) {
    std::vector<std::vector<std::string>> bad = {
        {},
        {"-L"},
        {"-Q", "a.spl"},
        {"-CQ", "a.spl"},
        {"a.spl", "b.spi", "c.spi"},
        {"-", "a.spl"},
        {"-D", "a.spl"},
        {"-I", "a.spl"},
        {"-U", "a.spl"},
        {"-O", "a.spl"},
        {"-O" + std::string(128, 'e'), "a.spl"},
        {"-I1", "-I2", "-I3", "-I4", "-I5", "-I6", "-I7", "-I8", "-I9", "-I10", "-I11", "a.spl"},
    };
    // At most 100 definitions: the 49 predefined names and 51 -D options.
    std::vector<std::string> defines{"-L", "-P", "a.spl"};
    for (int i = 0; i < 51; ++i) defines.push_back("-DD" + std::to_string(i));
    work_dir w;
    w.dir.write("a.spl", "D50\n");
    EXPECT_EQ(run_macro(w, defines).code, 0);
    EXPECT_EQ(read_file((w / "a.spi").string()), "1\n");
    defines.push_back("-DD51");
    bad.push_back(defines);
    fs::remove(w / "a.spi");
    for (const auto& args : bad) {
        child_result r = run_macro(w, args);
        EXPECT_EQ(r.code, 1) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "usage: tvxmacro [-C] [-P] [-E] [-D] [-I] source [dest]\n") << testing::PrintToString(args);
    }
    EXPECT_FALSE(fs::exists(w / "a.spi"));
}

TEST(Tvxmacro, MissingSourceEndsWithNoOutput) {
    work_dir w;
    child_result r = run_macro(w, {"-L", "nosuch.spl"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "Error 2 opening 'nosuch.spl'\ncan't open source file nosuch.spl\n");
    EXPECT_FALSE(fs::exists(w / "nosuch.spi"));
    EXPECT_FALSE(fs::exists(w / "nosuch.err"));
}

// Include files come from the -I folders and, for the quoted form, the including file's
// folder; the system's header folder is never searched, even for a name it holds.
TEST(Tvxmacro, IncludesAreSearchedOnlyInTheGivenFolders) {
    const char* header = "stdio.h";
    if (!fs::exists(fs::path("/usr/include") / header)) GTEST_SKIP() << "no system header to be passed over";
    work_dir w;
    w.dir.write("prog.spl", std::string("#include <") + header + ">\n#include \"" + header + "\"\nx\n");
    child_result r = run_macro(w, {"-EL", "prog.spl"});
    EXPECT_EQ(r.code, 1);
    for (const char* line : {"1", "2"})
        EXPECT_NE(r.out.find(std::string("Error 2 opening '") + header + "'\nprog.spl, # line " + line +
                             ": can't open include file " + header + "\n"),
                  std::string::npos)
            << r.out;
    EXPECT_EQ(r.out.find("/usr/include"), std::string::npos) << r.out;
    // The same name in a folder given with -I is taken from there.
    w.dir.write(std::string("inc/") + header, "from_inc\n");
    r = run_macro(w, {"-EL", "-Iinc", "prog.spl"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("from_inc"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("printf"), std::string::npos) << r.out;
}

// The output goes to the current folder, the error file beside the source.
TEST(Tvxmacro, OutputAndErrorFileNames) {
    work_dir w;
    w.dir.write("sub/prog.spl", "#pragma x\n");
    w.dir.write("sub/noext", "#pragma x\n");
    child_result r = run_macro(w, {"-L", "sub/prog.spl"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(read_file((w / "prog.spi").string()), "# 1 \"sub/prog.spl\"\n\n");
    EXPECT_EQ(read_file((w / "sub/prog.err").string()), "sub/prog.spl, # line 1: invalid preprocessor command\n");
    EXPECT_FALSE(fs::exists(w / "sub/prog.spi"));

    r = run_macro(w, {"-L", "sub\\noext"});  // '\' separates folders too
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(fs::exists(w / "noexi"));
    EXPECT_TRUE(fs::exists(w / "sub/noext.err"));

    // With -E nothing is written but standard output, and no error file without -O.
    fs::remove(w / "prog.spi");
    fs::remove(w / "sub/prog.err");
    r = run_macro(w, {"-EL", "sub/prog.spl"});
    EXPECT_EQ(r.out, "# 1 \"sub/prog.spl\"\nsub/prog.spl, # line 1: invalid preprocessor command\n\n");
    EXPECT_FALSE(fs::exists(w / "prog.spi"));
    EXPECT_FALSE(fs::exists(w / "sub/prog.err"));

    // A run without messages makes no error file.
    r = run_macro(w, {"-L", "labels.spl"});
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(fs::exists(w / "labels.err"));
}

// A source whose name ends in a lower-case "s" gets no line markers.
TEST(Tvxmacro, LineMarkersDependOnTheSourceName) {
    const struct {
        const char* source;
        const char* output;
        bool markers;
    } cases[] = {{"a.sps", "a.spi", false}, {"b.SPS", "b.SPi", true}, {"c.spl", "c.spi", true}};
    work_dir w;
    for (const auto& c : cases) {
        w.dir.write(c.source, "#define A 1\nA\n");
        child_result r = run_macro(w, {"-L", c.source});
        EXPECT_EQ(r.code, 0);
        std::string expect = c.markers ? "# 1 \"" + std::string(c.source) + "\"\n\n# 2 \"" + c.source + "\"\n1\n" : "\n1\n";
        EXPECT_EQ(read_file((w / c.output).string()), expect) << c.source;
    }
}

// The output never replaces the source it is read from.
TEST(Tvxmacro, RefusesToWriteOverTheSource) {
    work_dir w;
    w.dir.write("prog.i", "text\n");
    child_result r = run_macro(w, {"-L", "prog.i"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "can't creat prog.i\n");
    EXPECT_EQ(read_file((w / "prog.i").string()), "text\n");
}

// An output name that is a symbolic link is written through, the link stays.
TEST(Tvxmacro, WritesThroughALinkedOutputName) {
    work_dir w;
    w.dir.write("target.txt", "old contents\n");
    fs::create_symlink("target.txt", w / "out.spi");
    child_result r = run_macro(w, {"-L", "-P", "labels.spl", "out.spi"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(fs::is_symlink(w / "out.spi"));
    EXPECT_EQ(read_file((w / "target.txt").string()), " _L1001 _L1002 _L1003\n _L1004 _L1005\n _L1004 _L1005x\n_L1005 +\n");
}

// After every 20 messages, and at the end, the program waits for the Enter key unless -L.
TEST(Tvxmacro, PausesEveryTwentyMessages) {
    work_dir w;
    std::string src;
    for (int i = 0; i < 21; ++i) src += "#pragma\n";
    w.dir.write("many.spl", src);
    child_result r = run_macro(w, {"many.spl"}, "\n\n");
    EXPECT_EQ(r.code, 1);
    std::string expect;
    for (int i = 1; i <= 21; ++i) {
        expect += "many.spl, # line " + std::to_string(i) + ": invalid preprocessor command\n";
        if (i == 20) expect += "\nPress <ENTER>";
    }
    expect += "\nPress <ENTER>";
    EXPECT_EQ(r.out, expect);

    r = run_macro(w, {"-L", "many.spl"});
    EXPECT_EQ(r.out.find("Press"), std::string::npos);

    // Standard input at its end does not hold the run.
    r = run_macro(w, {"many.spl"});
    EXPECT_EQ(r.code, 1);
}

// Fatal errors end the run at once with exit code 1 and their message.
TEST(Tvxmacro, FatalErrors) {
    std::string many_defines;
    for (int i = 0; i < 8200; ++i) many_defines += "#define M" + std::to_string(i) + " " + std::to_string(i) + "\n";
    const struct {
        const char* what;
        std::string source;
        std::string last_message;
    } cases[] = {
        {"conditions", std::string() + [] { std::string s; for (int i = 0; i < 21; ++i) s += "#if 1\n"; return s; }(),
         "f.spl, # line 21: condition stack overflow\n"},
        // 8192 entries: the two label macros, the 49 predefined names and 8141 defines.
        {"table", many_defines, "f.spl, # line 8142: Symbol table overflow\n"},
        {"pushback", "#define BIG " + std::string(8200, 'b') + "\nBIG\n", "f.spl, # line 2: too many characters pushed back\n"},
        {"operators", "#if " + std::string(64, '(') + "1\n#endif\n", "f.spl, # line 1: expression operator stack overflow\n"},
        {"arguments", "#define F(x) x\nF(1,\n2", "f.spl, # line 3: unexpected EOF\n"},
    };
    for (const auto& c : cases) {
        work_dir w;
        w.dir.write("f.spl", c.source);
        child_result r = run_macro(w, {"-L", "f.spl"});
        EXPECT_EQ(r.code, 1) << c.what;
        ASSERT_GE(r.out.size(), c.last_message.size()) << c.what;
        EXPECT_EQ(r.out.substr(r.out.size() - c.last_message.size()), c.last_message) << c.what << ": " << r.out;
        EXPECT_TRUE(fs::exists(w / "f.spi")) << c.what;
    }
}

// An include file that includes itself stops at ten levels and the run goes on.
TEST(Tvxmacro, IncludesNestAtMostTenDeep) {
    work_dir w;
    w.dir.write("self.inc", "in\n#include \"self.inc\"\nout\n");
    w.dir.write("top.spl", "#include \"self.inc\"\nend\n");
    child_result r = run_macro(w, {"-L", "-P", "top.spl"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "self.inc, # line 2: includes nested too deeply\n");
    std::string out = read_file((w / "top.spi").string());
    std::string expect = "\n";
    for (int i = 0; i < 10; ++i) expect += "in\n\n";
    for (int i = 0; i < 10; ++i) expect += "out\n";
    EXPECT_EQ(out, expect + "end\n");
}

// Include names are found case-blind, as on the file systems the sources come from.
TEST(Tvxmacro, IncludeNamesAreCaseBlind) {
    work_dir w;
    w.dir.write("Lib/Defs.Inc", "#define FROM_DEFS 1\n");
    w.dir.write("p.spl", "#include <DEFS.INC>\nFROM_DEFS\n");
    child_result r = run_macro(w, {"-L", "-ILib", "p.spl"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(read_file((w / "p.spi").string()), "# 1 \"p.spl\"\n\n# 1 \"Lib/Defs.Inc\"\n\n# 2 \"p.spl\"\n1\n");
}

}  // namespace
