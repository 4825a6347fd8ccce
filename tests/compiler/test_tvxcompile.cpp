// tvxcompile as a program: options and usage, the per-file loop with its recovery point, the
// preprocessor run, the listing, the table writer and the summary lines of line mode.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "format/op_dump.h"
#include "format/op_file.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "frontend/areas.h"
#include "tests/compiler/compile_run.h"
#include "tests/support/cases.h"

namespace fs = std::filesystem;

namespace {

std::string fixture(const std::string& name) { return read_file(std::string(TVX_TEST_DATA) + "/tvxcompile/" + name); }


// The dump of a table without what changes from run to run: the time, and the calendar time of
// the identification text (its 24-character form, then the newline, stays).
std::string stable_dump(const std::string& path) {
    op_table_image image;
    if (op_file_read(path.c_str(), image) != OPFILE_OK) return "(unreadable)";
    std::string d = op_dump(image);
    d = std::regex_replace(d, std::regex("  time [0-9]+\\n"), "");
    d = std::regex_replace(d, std::regex(" compiled on [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                         "[0-9]{4}\\\\n\""),
                           " compiled on <calendar time>\\n\"");
    return d;
}

class tvxcompile : public ::testing::Test {
protected:
    temp_dir dir;
    std::string d() const { return dir.str(); }
};

}  // namespace

TEST_F(tvxcompile, UsageText) {
    const char* usage = "Usage: tvxcompile [-dsnclwi] [-p sys] [-g dict] [-u dict]\n              [-o dir] file.spl ...\n";
    dir.write("p.spl", fixture("good.spl"));
    // Line mode prints the usage text on standard output; in window mode it goes to the window.
    for (const char* args : {"-l -W p", "-lW p", "-l", "-lnq p", "-l -p", "-l -n -g dict p", "-l -n -u dict p", "-lg",
                             "-W p"}) {
        run_result r = run_compiler(d(), args);
        EXPECT_EQ(r.code, 255) << args;
        if (std::string(args) != "-W p") {
            EXPECT_NE(r.output.find(usage), std::string::npos) << args << ": " << r.output;
        }
        EXPECT_FALSE(fs::exists(dir.path() / "p.op6")) << args;
    }
    EXPECT_EQ(run_compiler(d(), "-l -w -n p").code, 0) << "lower-case -w suppresses warnings";
}

TEST_F(tvxcompile, CleanSourceWritesTheTable) {
    dir.write("prog.spl", fixture("good.spl"));
    run_result r = run_compiler(d(), "-l -n prog.spl");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output, "\nprog.spl:\nNo errors found\n");
    EXPECT_FALSE(fs::exists(dir.path() / "prog.tmp"));
    EXPECT_FALSE(fs::exists(dir.path() / "prog.err")) << "no diagnostic, no listing";
    std::string dump = stable_dump(d() + "/prog.op6");
    std::string golden_path = std::string(TVX_TEST_DATA) + "/tvxcompile/good.dump";
    if (std::getenv("TVX_UPDATE_GOLDEN")) std::ofstream(golden_path) << dump;
    EXPECT_EQ(dump, read_file(golden_path));
}

TEST_F(tvxcompile, OptionGroupsAreEquivalent) {
    dir.write("prog.spl", fixture("good.spl"));
    ASSERT_EQ(run_compiler(d(), "-ldn prog").code, 0);
    std::string grouped = stable_dump(d() + "/prog.op6");
    ASSERT_EQ(run_compiler(d(), "-l -d -n prog.txt").code, 0) << "the extension is always replaced";
    EXPECT_EQ(stable_dump(d() + "/prog.op6"), grouped);
    op_table_image image;
    ASSERT_EQ(op_file_read((d() + "/prog.op6").c_str(), image), OPFILE_OK);
    EXPECT_EQ(static_cast<uint16_t>(get_be16(image.op.data() + OPH_FLAGS)), OPF_DEBUG | OPF_ERROR_LISTS | OPF_ALWAYS | OPF_ORIGIN | OPF_OFFICIAL);
}

TEST_F(tvxcompile, EmptySource) {
    dir.write("empty.spl", "");
    run_result r = run_compiler(d(), "-l -n empty");
    EXPECT_EQ(r.code, 255) << "an error without a line is -1";
    EXPECT_NE(r.output.find("ERROR  No SCREEN, PROCEDURE or MENU defined"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("*** Errors found = 1"), std::string::npos);
    EXPECT_NE(read_file(d() + "/empty.err").find("No SCREEN, PROCEDURE or MENU defined"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path() / "empty.op6"));
}

TEST_F(tvxcompile, ErrorsGoToTheListing) {
    dir.write("errors.spl", fixture("errors.spl"));
    run_result r = run_compiler(d(), "-l -n errors.spl");
    EXPECT_EQ(r.code, 1) << "the line of the first error";
    std::string listing = read_file(d() + "/errors.err");
    const char* expected[] = {
        "errors.spl, line 1: ERROR  No current SCREEN, MENU or PROCEDURE - 'set'",
        "errors.spl, line 3: ERROR  Field not defined - 'n'",
        "errors.spl, line 4: ERROR  Not in a looping section of code - 'break'",
        "errors.spl, line 5: ERROR  Statement is invalid or not known - 'nosuch-statement'",
        "errors.spl, line 6: ERROR  Incorrect nesting of conditional statements - 'end-option'",
    };
    for (const char* line : expected) {
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\nin:\n" << listing;
        EXPECT_NE(r.output.find(line), std::string::npos) << line;
    }
    EXPECT_NE(r.output.find("*** Errors found = 5"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir.path() / "errors.op6"));
}

// In window mode the diagnostics are printed into the compiler window; with no display to show
// it, they reach the terminal as well, one a line, as the listing has them.
TEST_F(tvxcompile, WindowModeWithoutDisplayShowsOneDiagnosticALine) {
    // Window mode identifies the user: a private install root that knows the one running this.
    fs::create_directories(dir.path() / "root/lib");
    fs::create_symlink(TVX_BIN_DIR, dir.path() / "root/bin");
    const char* user = std::getenv("USER");
    dir.write("root/lib/tvxuser", std::string(user ? user : "root") + ":9:N::Test User::A:::0:\nroot:9:N::Test User::A:::0:\n");
    dir.write("errors.spl", fixture("errors.spl"));
    run_result r = run_compiler(d(), "-n errors.spl < /dev/null", "TALVEX='" + d() + "/root'");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("errors.spl, line 1: ERROR  No current SCREEN, MENU or PROCEDURE - 'set'\n"
                            "errors.spl, line 3: ERROR  Field not defined - 'n'\n"
                            "errors.spl, line 4: ERROR  Not in a looping section of code - 'break'\n"),
              std::string::npos)
        << r.output;
}

TEST_F(tvxcompile, OneBadFileNeverStopsTheOthers) {
    dir.write("good.spl", fixture("good.spl"));
    dir.write("errors.spl", fixture("errors.spl"));
    std::string deep = "procedure main\n";  // 201 nested levels: FATAL
    for (int i = 0; i < 201; ++i) deep += "while 1 = 1\n";
    dir.write("fatal.spl", deep);
    run_result r = run_compiler(d(), "-l -n errors missing fatal good");
    EXPECT_EQ(r.code, 0) << "the last file compiled cleanly: " << r.output;
    EXPECT_NE(r.output.find("ERROR  Can't open source file - 'missing.spl'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("FATAL  Too many nested procedures"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(dir.path() / "good.op6"));
    EXPECT_FALSE(fs::exists(dir.path() / "fatal.op6"));
    EXPECT_EQ(read_file(d() + "/errors.err").find("missing.spl"), std::string::npos)
        << "a file's messages stay out of the previous file's listing";

    r = run_compiler(d(), "-l -n good errors");
    EXPECT_EQ(r.code, 1) << "the last file's first-error line";
}

// The exit status is the line of the first error while it fits in 8 bits without reading as
// success or as the status of a smaller line; past that it is 255, the status of any failure.
TEST_F(tvxcompile, ExitStatusOfTheFirstErrorLine) {
    const int cases[][2] = {{2, 2}, {254, 254}, {255, 255}, {256, 255}, {257, 255}, {512, 255}};
    for (const auto& c : cases) {
        std::string src = "procedure main\n" + std::string(static_cast<size_t>(c[0] - 2), '\n') +
                          "nosuch-statement\nend-procedure\n";
        dir.write("prog.spl", src);
        run_result r = run_compiler(d(), "-l -n prog");
        EXPECT_NE(r.output.find("line " + std::to_string(c[0]) + ": ERROR"), std::string::npos) << r.output;
        EXPECT_EQ(r.code, c[1]) << "first error on line " << c[0];
    }
}

TEST_F(tvxcompile, ErrorLimitEndsTheFile) {
    std::string many = "procedure main\n";
    for (int i = 0; i < 45; ++i) many += "break\n";
    dir.write("many.spl", many);
    dir.write("good.spl", fixture("good.spl"));
    run_result r = run_compiler(d(), "-l -n many good");
    EXPECT_NE(r.output.find("Error limit exceeded - aborting"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("*** Errors found = 42"), std::string::npos) << "41 reported and the limit itself";
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(fs::exists(dir.path() / "good.op6"));
}

TEST_F(tvxcompile, OutputDirectory) {
    fs::create_directories(dir.path() / "src");
    fs::create_directories(dir.path() / "out");
    dir.write("src/prog.spl", fixture("good.spl"));
    dir.write("src/bad.spl", fixture("errors.spl"));
    for (const char* out : {"out", "out/"}) {
        fs::remove_all(dir.path() / "out");
        fs::create_directories(dir.path() / "out");
        run_result r = run_compiler(d(), std::string("-l -n -o ") + out + " src/prog.spl src/bad.spl");
        EXPECT_TRUE(fs::exists(dir.path() / "out/prog.op6")) << out << r.output;
        EXPECT_TRUE(fs::exists(dir.path() / "out/bad.err")) << out;
        EXPECT_FALSE(fs::exists(dir.path() / "src/prog.op6")) << out;
    }
}

TEST_F(tvxcompile, TestCompileWritesNothing) {
    dir.write("prog.spl", fixture("good.spl"));
    run_result r = run_compiler(d(), "-l -n -t prog");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find("No errors found - test compile only"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir.path() / "prog.op6"));
    r = run_compiler(d(), "-l -n -i prog");
    EXPECT_EQ(r.output.find("No errors found"), std::string::npos) << "-i drops the closing line";
}

TEST_F(tvxcompile, PreprocessorGetsSymbolsAndIncludes) {
    fs::create_directories(dir.path() / "inc1");
    fs::create_directories(dir.path() / "inc2");
    dir.write("inc1/decl.spl", "field n pic 9(5)\n");
    dir.write("inc2/body.spl", "  set n = 1\n");
    dir.write("prog.spl",
              "#include \"decl.spl\"\n"
              "procedure main\n"
              "#if TALVEX_RELEASE == 65\n"
              "#ifdef TALVEX_RELEASE_6_5\n"
              "#ifdef TALVEX_RELEASE_6\n"
              "#include \"body.spl\"\n"
              "#endif\n#endif\n#endif\n");
    run_result r = run_compiler(d(), "-l -n -I inc1 prog", "TVXCOMPILEINC=inc2");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("INFO  Custom include path: - 'inc1'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("INFO  Custom include path: - 'inc2'"), std::string::npos) << r.output;
    op_table_image image;
    ASSERT_EQ(op_file_read((d() + "/prog.op6").c_str(), image), OPFILE_OK);
    EXPECT_NE(op_dump(image).find("assign"), std::string::npos) << "the included body was compiled";
}

TEST_F(tvxcompile, FailingPreprocessorLeavesTheTableAndGoesOn) {
    dir.write("prog.spl", fixture("good.spl"));
    ASSERT_EQ(run_compiler(d(), "-l -n prog").code, 0);
    std::string before = read_file(d() + "/prog.op6");
    dir.write("prog.spl", "#include \"nowhere.spl\"\nprocedure main\n");
    dir.write("good.spl", fixture("good.spl"));
    run_result r = run_compiler(d(), "-l -n prog good");
    EXPECT_NE(r.output.find("Errors during preprocessing"), std::string::npos) << r.output;
    // The preprocessor's messages are lines of their own, between the file's name and the end.
    EXPECT_NE(r.output.find("\nprog:\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nprog.spl, # line 1: can't open include file nowhere.spl\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("\nErrors during preprocessing\ngood:\nNo errors found"), std::string::npos)
        << r.output;
    EXPECT_EQ(read_file(d() + "/prog.op6"), before);
    EXPECT_TRUE(fs::exists(dir.path() / "good.op6"));
    EXPECT_EQ(r.code, 0);
    // The failing file last: no table, so no success.
    r = run_compiler(d(), "-l -n good prog");
    EXPECT_NE(r.output.find("Errors during preprocessing"), std::string::npos) << r.output;
    EXPECT_EQ(r.code, 255);
}

TEST_F(tvxcompile, FailedWriteKeepsTheOldTable) {
    dir.write("prog.spl", fixture("good.spl"));
    ASSERT_EQ(run_compiler(d(), "-l -n prog").code, 0);
    std::string before = read_file(d() + "/prog.op6");
    // A ".tmp" that cannot be removed: the write fails before anything replaces the table.
    fs::create_directories(dir.path() / "prog.tmp/keep");
    dir.write("prog.spl", fixture("good.spl") + "  pause\n");
    run_result r = run_compiler(d(), "-l -n prog");
    EXPECT_EQ(r.code, 255) << r.output;
    EXPECT_NE(r.output.find("can't remove '" + std::string("prog.tmp") + "'"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(d() + "/prog.op6"), before);
    // An ".op6" that cannot be replaced: the ".tmp" is removed again and the old table stays.
    fs::remove_all(dir.path() / "prog.tmp");
    fs::remove(dir.path() / "prog.op6");
    fs::create_directories(dir.path() / "prog.op6/keep");
    r = run_compiler(d(), "-l -n prog");
    EXPECT_NE(r.output.find("can't link 'prog.tmp' to 'prog.op6'"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir.path() / "prog.tmp"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "prog.op6/keep"));
}

// A link planted under the ".tmp" name after the compiler removed the old file is not followed:
// the file it names keeps its bytes, and the write fails as a create failure.
TEST_F(tvxcompile, PlantedLinkIsNeverFollowed) {
    dir.write("prog.spl", fixture("good.spl"));
    std::string victim = dir.write("victim", "keep");
    run_result r = run_compiler(d(), "-l -n prog",
                                "LD_PRELOAD='" TVX_PLANT_LINK "' TVX_PLANT_TARGET='" + victim +
                                    "' ASAN_OPTIONS=verify_asan_link_order=0:$ASAN_OPTIONS");
    EXPECT_EQ(read_file(victim), "keep");
    EXPECT_EQ(r.code, 255) << r.output;
    EXPECT_NE(r.output.find("can't create 'prog.tmp' (errno=17)"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir.path() / "prog.op6"));
}

// When the operation area runs full at the writer's last allocation, the ".tmp" file has not
// been made yet: nothing is left behind. The program is grown (by binary search) to the first
// size whose table no longer fits; every step of the size adds at least one byte of operations
// and far fewer than the writer still allocates, so that first size fails in the writer.
TEST_F(tvxcompile, AreaFullInTheWriterLeavesNoTmp) {
    auto source = [](long size) {
        // size / 19 additions "+ n" (a field push and an add, 19 bytes of operations), 50 a
        // statement, then a literal of 1 to 19 characters.
        long adds = size / 19;
        std::string s = "field n pic 9(9)\nfield s pic x(20)\nprocedure main\n";
        for (long done = 0; done < adds; done += 50) {
            s += "set n = n";
            for (long i = done; i < adds && i < done + 50; ++i) s += " + n";
            s += "\n";
        }
        s += "set s = '" + std::string(static_cast<size_t>(size % 19 + 1), 'x') + "'\nend-procedure\n";
        return s;
    };
    // The operation area's length in the table written for the size, -1 when none was written.
    auto table_length = [&](long size) -> long {
        dir.write("prog.spl", source(size));
        std::remove((d() + "/prog.op6").c_str());
        run_result r = run_compiler(d(), "-l -n prog");
        op_table_image image;
        if (r.code != 0 || op_file_read((d() + "/prog.op6").c_str(), image) != OPFILE_OK) return -1;
        return static_cast<long>(get_be32(image.op.data() + OPH_OP_LENGTH));
    };
    auto fits = [&](long size) { return table_length(size) >= 0; };
    long lo = 3L << 20, hi = static_cast<long>(OP_AREA_SIZE);  // 3 MB of operations fit
    long at_lo = table_length(lo), further = table_length(lo + 65536);
    ASSERT_GT(at_lo, 0);
    ASSERT_GT(further, at_lo);
    // Narrow the search to around where the growth reaches the end of the area.
    long guess = lo + static_cast<long>((static_cast<double>(OP_AREA_SIZE) - at_lo) * 65536 / (further - at_lo));
    if (guess - 512 > lo && fits(guess - 512)) lo = guess - 512;
    if (guess + 512 < hi && !fits(guess + 512)) hi = guess + 512;
    while (hi - lo > 1) {
        long mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    dir.write("prog.spl", source(hi));
    std::remove((d() + "/prog.op6").c_str());
    run_result r = run_compiler(d(), "-l -n prog");
    EXPECT_EQ(r.code, 255) << r.output;
    EXPECT_NE(r.output.find("Exceeded maximum operations table limit"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir.path() / "prog.tmp"));
    EXPECT_FALSE(fs::exists(dir.path() / "prog.op6"));
}

TEST_F(tvxcompile, OpcodeCounts) {
    dir.write("prog.spl", fixture("good.spl"));
    ASSERT_EQ(run_compiler(d(), "-l -n -x 99 prog").code, 0);
    std::string counts = read_file(d() + "/tvxcompile.out");
    EXPECT_NE(counts.find("op=14, cnt=5\n"), std::string::npos) << counts;  // five assignments
    EXPECT_NE(counts.find("op=16, cnt=1\n"), std::string::npos) << counts;
}

TEST_F(tvxcompile, WorkFileIsRemovedAtTheEnd) {
    fs::create_directories(dir.path() / "tmp");
    dir.write("prog.spl", fixture("good.spl"));
    dir.write("bad.spl", fixture("errors.spl"));
    ASSERT_EQ(run_compiler(d(), "-l -n bad prog", "TEMP=" + d() + "/tmp").code, 0);
    EXPECT_TRUE(fs::is_empty(dir.path() / "tmp"));
}

TEST_F(tvxcompile, DispatcherRules) {
    struct rule_case {
        const char* body;
        const char* expect;  // a diagnostic that must appear; "" none at all
    };
    const rule_case cases[] = {
        {"procedure main\nwhile 1 = 1\nbreak\npause\nend-while\n", "WARNING  No path to statement - 'pause'"},
        {"procedure main\nwhile 1 = 1\nbreak\nend-while\npause\n", ""},
        {"procedure main\nwhile 1 = 1\ncontinue-entry\nend-while\n",
         "ERROR  Statement only valid within the DETAIL of a SCREEN - 'continue-entry'"},
        {"menu m\nend-option\n", "WARNING  END-OPTION ignored in MENU - 'end-option'"},
        {"procedure main\nend-option\n", "ERROR  Incorrect nesting of conditional statements - 'end-option'"},
        {"procedure main\ncase\n", "ERROR  SWITCH statement is not active - 'case'"},
        {"procedure main\nuntil\n", "ERROR  REPEAT statement is not active - 'until'"},
        {"procedure main\nif 1 = 1\ndetail\nend-if\n", "ERROR  Command group invalid here - 'detail'"},
        {"procedure main\ngo-to here\n", "ERROR  Statement no longer supported - 'go-to'"},
        {"procedure main\nimage x y z\npause\n", "WARNING  Statement ignored - 'image'"},
        {"procedure main\naccept x\n", "ERROR  Field not defined - 'x'"},
        {"pause\npause\nprocedure main\n", "ERROR  No current SCREEN, MENU or PROCEDURE - 'pause'"},
    };
    for (const rule_case& c : cases) {
        dir.write("r.spl", c.body);
        run_result r = run_compiler(d(), "-l -n r");
        if (*c.expect) {
            EXPECT_NE(r.output.find(c.expect), std::string::npos) << c.body << "\n" << r.output;
        } else {
            EXPECT_EQ(r.code, 0) << c.body << "\n" << r.output;
        }
    }
    dir.write("r.spl", "pause\npause\nprocedure main\n");
    run_result r = run_compiler(d(), "-l -n r");
    EXPECT_EQ(r.output.find("No current"), r.output.rfind("No current")) << "reported once: " << r.output;
}

// Without -n the compiler opens the data dictionaries of the files layer: a dictionary that
// cannot be opened, or none configured, ends the run before any file is compiled.
TEST_F(tvxcompile, DictionaryThatCannotBeOpenedEndsTheRun) {
    dir.write("prog.spl", fixture("good.spl"));
    fs::create_directories(dir.path() / "root/lib");
    struct passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    dir.write("root/lib/tvxuser", std::string(pw->pw_name) + ":5:N::Test User::A:::0:\n");
    // The compiler's output: a refusal that writes no table.
    auto refusal = [&](const char* args) {
        run_result r = run_compiler(d(), args, "env -u TVXUSRDICT -u TVXDISTDICT -u TVXDICT TALVEX='" + d() + "/root'");
        EXPECT_EQ(r.code, 255) << r.output;
        EXPECT_EQ(r.output.find("No errors found"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(dir.path() / "prog.op6"));
        return r.output;
    };
    expect_results<const char*, containing>(refusal, {
        {"-l -u /nonexistent/dict prog.spl", "Can't open/access dictionary '/nonexistent/dict' error "},
        {"-l -g /nonexistent/dict prog.spl", "Can't open/access dictionary '/nonexistent/dict' error "},
        {"-l prog.spl", "Dictionary (TVXDICT) environments not set"},
    });
}

// An invalid language code only shows its message and the compile goes on without conversion;
// without TVXLANGDIR and TVXLANGUAGE nothing is converted.
TEST_F(tvxcompile, LanguageConversionIsOptional) {
    dir.write("prog.spl", fixture("good.spl"));
    for (const char* code : {"FREN", "FR1", "F-R"}) {
        run_result r = run_compiler(d(), "-l -n prog.spl", "TVXLANGDIR='" + d() + "' TVXLANGUAGE=" + code);
        EXPECT_EQ(r.code, 0) << code << ": " << r.output;
        EXPECT_NE(r.output.find("Invalid foreign language code in TVXLANGUAGE"), std::string::npos) << r.output;
        EXPECT_TRUE(fs::exists(dir.path() / "prog.op6")) << code;
    }
    for (const char* env : {"TVXLANGDIR= TVXLANGUAGE=FR", "TVXLANGDIR=/tmp TVXLANGUAGE="}) {
        run_result r = run_compiler(d(), "-l -n prog.spl", env);
        EXPECT_EQ(r.code, 0) << env << ": " << r.output;
        EXPECT_EQ(r.output.find("Invalid foreign"), std::string::npos) << r.output;
    }
}
