// The text editor: its command line, the edit buffer's capacity (the text grows when carriage
// returns are added), load and save against golden files in plain and formatted mode, the save
// that never destroys the file, and the real tvxtext on key scripts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/command_line.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "utilities/tvxtext/text.h"
#include "tests/support/golden.h"
#include "tests/support/private_root.h"

namespace fs = std::filesystem;

namespace {

text_options parsed(std::vector<std::string> words) {
    command_line line("tvxtext", words);
    text_options opt;
    std::string message;
    EXPECT_EQ(text_parse(line.argc(), line.data(), opt, &message), 0) << message;
    return opt;
}

struct option_case {
    std::vector<std::string> args;
    int result;           // 0 accepted, 1 usage, 2 refused
    const char* message;  // the refusal
};

void PrintTo(const option_case& c, std::ostream* os) { print_words(c.args, os); }

class text_options_test : public ::testing::TestWithParam<option_case> {};

TEST_P(text_options_test, CommandLine) {
    const option_case& c = GetParam();
    command_line line("tvxtext", c.args);
    text_options opt;
    std::string message;
    EXPECT_EQ(text_parse(line.argc(), line.data(), opt, &message), c.result);
    if (c.result == 2) {
        EXPECT_EQ(message, c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, text_options_test,
    ::testing::Values(option_case{{"-b", "10", "60", "5", "10", "f"}, 0, ""},
                      option_case{{"-b", "10", "60", "5", "30", "f"}, 2, "Invalid window coordinates"},
                      option_case{{"-b", "30", "60", "1", "0", "f"}, 2, "Invalid window coordinates"},
                      option_case{{"-b", "10", "60", "f"}, 1, ""},
                      option_case{{"-h", "Title", "f"}, 2, "Box not specified! Can't draw line or heading"},
                      option_case{{"-d", "f"}, 2, "Box not specified! Can't draw line or heading"},
                      option_case{{"-b", "10", "20", "1", "0", "-h", "nineteen characters", "f"}, 2,
                                  "heading is too long!"},
                      option_case{{"-bh", "10", "20", "1", "0", "eighteen character", "f"}, 0, ""},
                      option_case{{"-r", "81", "f"}, 2, "Reserved bytes must be between 0 and 80"},
                      option_case{{"-r", "6", "-t", "4", "-l", "3", "-mwfvn", "f"}, 0, ""},
                      option_case{{"-t", "x", "f"}, 1, ""}, option_case{{"-h", "f"}, 1, ""},
                      option_case{{}, 1, ""}, option_case{{"-n"}, 1, ""}, option_case{{"f", "g"}, 1, ""}));

TEST(text_usage_lines, NamedAfterTheProgram) {
    std::string u = text_usage("/opt/talvex/bin/TvxTextEdit");
    EXPECT_EQ(u.substr(0, 20), "Usage:\ntvxtextedit\n\t");
    EXPECT_NE(u.find("\t<file-name>\n"), std::string::npos);
}

// The buffer holds 55000 characters: a file of 55000 bytes loads, one of 55001 does not, and a
// file whose line feeds get carriage returns is measured after that conversion.
TEST(text_capacity, ConvertedLengthIsChecked) {
    temp_dir d;
    struct size_case {
        std::string text;
        bool loads;
    };
    std::string crlf;
    while (crlf.size() < 55000) crlf += "abcdefghi\r\n";  // 11 characters a line: 5000 lines
    std::vector<size_case> cases{{std::string(55000, 'x'), true},
                                 {std::string(55001, 'x'), false},
                                 {crlf, true},
                                 {std::string(27500 * 2, '\n'), false},
                                 {[] {
                                      std::string s;
                                      for (int i = 0; i < 27500; ++i) s += "a\n";
                                      return s;
                                  }(),
                                  false},
                                 {std::string(54999, 'x') + "\n", false},
                                 {std::string(54998, 'x') + "\n", true}};
    for (const size_case& c : cases) {
        std::string path = d.write("f.txt", c.text);
        text_options opt = parsed({path});
        std::string buffer, loaded, message;
        bool ok = text_load(opt, buffer, loaded, &message);
        EXPECT_EQ(ok, c.loads) << c.text.size();
        if (ok) {
            EXPECT_LE(buffer.size(), size_t(TEXT_BUFFER_SIZE));
        } else {
            EXPECT_EQ(message, "File too large") << c.text.size();
        }
    }
}

TEST(text_capacity, MissingFile) {
    text_options opt = parsed({"/nonexistent/f.txt"});
    std::string buffer, loaded, message;
    EXPECT_FALSE(text_load(opt, buffer, loaded, &message));
    EXPECT_EQ(message, "Can't open file (/nonexistent/f.txt)");
}

struct golden_case {
    const char* name;               // the golden files: <name>.buf after loading, <name>.saved
    const char* source;             // the file loaded
    std::vector<std::string> args;  // options before the file name
};

void PrintTo(const golden_case& c, std::ostream* os) { *os << c.name; }

class text_golden : public ::testing::TestWithParam<golden_case> {};

// Load gives the golden edit buffer; saving it unchanged gives the golden file, CR LF at every
// line end; loading the saved file gives the same buffer again.
TEST_P(text_golden, LoadAndSave) {
    const golden_case& c = GetParam();
    temp_dir d;
    std::string path = d.write("edit.txt", read_file(golden_path(c.source)));
    std::vector<std::string> args = c.args;
    args.push_back(path);
    text_options opt = parsed(args);
    std::string buffer, loaded, message;
    ASSERT_TRUE(text_load(opt, buffer, loaded, &message)) << message;
    expect_folder_golden(std::string(c.name) + ".buf", buffer);
    ASSERT_EQ(text_save(path, text_from_buffer(opt, buffer, loaded), &message), 0) << message;
    expect_folder_golden(std::string(c.name) + ".saved", read_file(path));
    // The saved file loads and saves again to the same file.
    std::string saved = read_file(path), again, loaded_again;
    ASSERT_TRUE(text_load(opt, again, loaded_again, &message));
    ASSERT_EQ(text_save(path, text_from_buffer(opt, again, loaded_again), &message), 0) << message;
    EXPECT_EQ(read_file(path), saved);
    if (opt.formatted) {
        EXPECT_EQ(again, buffer);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, text_golden,
                         ::testing::Values(golden_case{"unix", "unix.txt", {}},
                                           golden_case{"para20", "para.txt", {"-b", "10", "22", "1", "0"}},
                                           golden_case{"prefix6", "prefix.txt", {"-w", "-r", "6"}}));

// Formatted save: tabs become blanks up to the next multiple of 4; an edited line keeps blanks
// for its prefix while an unchanged one gets its prefix back; long lines wrap after a word.
TEST(text_formatted, TabsPrefixesAndWraps) {
    text_options opt = parsed({"-b", "10", "22", "1", "0", "-r", "6", "f"});
    std::string loaded = "A00010one\nA00020two\n";
    EXPECT_EQ(text_from_buffer(opt, "one\r\nnew\r\ntwo", loaded), "A00010one\n      new\nA00020two\n");
    EXPECT_EQ(text_from_buffer(opt, "a\tb\r\nabcde\tx", ""), "      a   b\n      abcde   x\n");
    text_options w = parsed({"-b", "10", "12", "1", "0", "f"});
    EXPECT_EQ(text_from_buffer(w, "one two three four", ""), "one two\nthree four\n");
    EXPECT_EQ(text_from_buffer(w, "abcdefghijklmn", ""), "abcdefghij\nklmn\n");
    EXPECT_EQ(text_from_buffer(w, "", ""), "");
}

// A save that cannot be written completely leaves the file as it was and no temporary file.
TEST(text_save_file, FailedSaveKeepsTheFile) {
    temp_dir d;
    std::string path = d.write("keep.txt", "the old text\r\n");
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string message;
    int r = text_save(path, std::string(5000, 'x') + "\n", &message);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(message, "Error writing file");
    EXPECT_EQ(read_file(path), "the old text\r\n");
    int files = 0;
    for (const auto& e : fs::directory_iterator(d.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // A folder that does not exist: the open fails with its error number.
    EXPECT_EQ(text_save(d.str() + "/no/such/f.txt", "x\n", &message), 3);
    EXPECT_EQ(message, "Can't open/create file (errno=2)");
}

TEST(text_save_file, KeepsModeAndFollowsLinks) {
    temp_dir d;
    std::string path = d.write("mode.txt", "x\n");
    chmod(path.c_str(), 0640);
    fs::create_symlink(path, d.path() / "link.txt");
    std::string message;
    ASSERT_EQ(text_save((d.path() / "link.txt").string(), "y\n", &message), 0) << message;
    EXPECT_TRUE(fs::is_symlink(d.path() / "link.txt"));
    EXPECT_EQ(read_file(path), "y\r\n");
    struct stat st{};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The real editor on the recording back end: HOME leaves the entry for the buttons and Save
// writes the file (CR LF line ends), -n never writes, a file too large for the buffer ends with exit code 1 and stays as it was.
class text_program : public ::testing::Test, protected private_root {
protected:
    const temp_dir& d = root;
    scoped_env qpa{"QT_QPA_PLATFORM", nullptr};
    scoped_env display{"DISPLAY", nullptr};
    scoped_env wayland{"WAYLAND_DISPLAY", nullptr};
    std::string script = d.write("keys.txt", "Home Enter\n");
    scoped_env keys{"TVXKEYSCRIPT", script.c_str()};
    std::string keylog = d.str() + "/keys.log";
    scoped_env log{"TVXKEYLOG", keylog.c_str()};
    void SetUp() override {
        fs::create_directories(d.path() / "lib");
        const char* user = std::getenv("USER");
        std::string users;
        for (const char* n : {user ? user : "root", "root"}) users += std::string(n) + ":9:N::Test::A:::0:\n";
        d.write("lib/tvxuser", users);
    }
    child_result edit(const std::vector<std::string>& args) {
        return run_child(std::string(TVX_BIN_DIR) + "/tvxtext", "tvxtext", d.str(), args);
    }
};

TEST_F(text_program, HomeSavesViewOnlyDoesNot) {
    std::string path = d.write("a.txt", "one\ntwo\n");
    child_result r = edit({path});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(read_file(path), "one\r\ntwo\r\n");
    std::string view = d.write("b.txt", "one\ntwo\n");
    r = edit({"-n", view});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(read_file(view), "one\ntwo\n");
}

TEST_F(text_program, CancelWritesNothing) {
    std::string path = d.write("c.txt", "one\ntwo\n");
    d.write("keys.txt", "Home Right Enter\n");
    child_result r = edit({path});
    EXPECT_EQ(r.code, 2) << read_file(keylog);
    EXPECT_EQ(read_file(path), "one\ntwo\n");
}

TEST_F(text_program, TooLargeAndUsage) {
    std::string text;
    for (int i = 0; i < 27500; ++i) text += "a\n";
    std::string path = d.write("big.txt", text);
    child_result r = edit({path});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(read_file(keylog).find("File too large"), std::string::npos) << read_file(keylog);
    EXPECT_EQ(read_file(path), text);
    r = edit({});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE((r.out + r.err).find("Usage:\ntvxtext\n"), std::string::npos) << r.out << r.err;
}

}  // namespace
