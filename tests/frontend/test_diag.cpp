// Diagnostics: the line format, the levels and switches, error counting and its limits, the
// numbered texts, the listing file and the paging of the compiler window.
#include "tests/frontend/front_fixture.h"

#include <cstring>

using diag = front_test;

TEST_F(diag, LineFormatForEachLevel) {
    std::strcpy(lex_file, "prog.spl");
    lex_line = 12;
    std::strcpy(lex_text, "colour");
    struct line_case {
        int level;
        const char* ctx;
        const char* line;
    };
    const line_case cases[] = {
        {DIAG_ERROR, lex_text, "prog.spl, line 12: ERROR  Invalid clause - 'colour'"},
        {DIAG_WARNING, lex_text, "prog.spl, line 12: WARNING  Invalid clause - 'colour'"},
        {DIAG_INFO, "x", "prog.spl, line 12: INFO  Invalid clause - 'x'"},
        {DIAG_FATAL, "", "prog.spl, line 12: FATAL  Invalid clause"},
        {DIAG_ERROR, nullptr, "prog.spl, line 12: ERROR  Invalid clause"},
    };
    for (const auto& c : cases) {
        diag_capture.clear();
        put_diag_line(c.level, "Invalid clause", c.ctx);
        EXPECT_EQ(diag_capture, std::string("\n") + c.line);
    }
    // No file name, no positive line: the parts are left out.
    lex_file[0] = 0;
    lex_line = 0;
    diag_capture.clear();
    put_diag_line(DIAG_ERROR, "Syntax error", "x");
    EXPECT_EQ(diag_capture, "\nERROR  Syntax error - 'x'");
}

TEST_F(diag, NumberedSyntaxErrorsUseTheirTextAndContext) {
    std::strcpy(lex_file, "prog.spl");
    lex_line = 12;
    std::strcpy(lex_text, "colour");
    std::strcpy(diag_lookup_name, "cust");
    EXPECT_EQ(syntax_error(5), -1);
    EXPECT_EQ(syntax_error(15), -1);  // names the object last looked up
    EXPECT_EQ(syntax_error_ctx(13, "qty"), -1);
    EXPECT_EQ(syntax_warning(118), 0);
    EXPECT_EQ(syntax_info(109), 0);
    std::vector<std::string> want = {
        "prog.spl, line 12: ERROR  Invalid clause - 'colour'",
        "prog.spl, line 12: ERROR  Object not defined in dictionary - 'cust'",
        "prog.spl, line 12: ERROR  Field name expected - 'qty'",
        "prog.spl, line 12: WARNING  Both upper & lower case specified, last specified used - 'colour'",
        "prog.spl, line 12: INFO  Defined field not referenced - 'cust'",
    };
    EXPECT_EQ(diag_lines(), want);
    EXPECT_EQ(diag_errors, 3);
    EXPECT_EQ(diag_first_error, 12);

    struct text_case {
        int n;
        const char* text;
        int context;
    };
    const text_case texts[] = {
        {0, "Syntax error", CTX_TOKEN},
        {28, "Too many nested procedures", CTX_TOKEN},
        {68, "Invalid alpha literal string", CTX_TOKEN},
        {69, "Invalid character", CTX_TOKEN},
        {90, "All references must have all or no object prefixes", CTX_NAME},
        {121, "Implementation of clause different in this release ", CTX_TOKEN},
        {133, "You are not permitted access to this object", CTX_NAME},
        {143, "Statement requires FORM-ENTRY screen", CTX_TOKEN},
    };
    for (const auto& t : texts) {
        EXPECT_STREQ(syntax_table[t.n].text, t.text);
        EXPECT_EQ(syntax_table[t.n].context, t.context);
    }
    int names = 0;
    for (const auto& e : syntax_table) names += e.context == CTX_NAME;
    EXPECT_EQ(names, 15);
}

TEST_F(diag, SwitchesSuppressWarningsAndInfo) {
    lex_line = 3;
    diag_no_warnings = true;
    compile_warning("w", nullptr);
    compile_info("i", nullptr);
    EXPECT_EQ(diag_capture, "");
    diag_no_warnings = false;
    diag_no_info = true;
    compile_warning("w", nullptr);
    compile_info("i", nullptr);
    EXPECT_EQ(diag_lines(), std::vector<std::string>{"line 3: WARNING  w"});
    EXPECT_EQ(diag_errors, 0);
    EXPECT_EQ(diag_first_error, 0);
}

TEST_F(diag, FortyFirstErrorIsShownThenTheFileEnds) {
    lex_line = 7;
    for (int i = 0; i < 40; ++i) EXPECT_EQ(compile_error("Bad", nullptr), -1);
    try {
        compile_error("Bad", nullptr);
        FAIL() << "the 41st error did not end the file";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.code, -1);
    }
    std::vector<std::string> lines = diag_lines();
    ASSERT_EQ(lines.size(), 42u);
    EXPECT_EQ(lines[40], "line 7: ERROR  Bad");
    EXPECT_EQ(lines[41], "Error limit exceeded - aborting");
    EXPECT_EQ(diag_errors, 41);
}

TEST_F(diag, FatalCountsAndEndsTheFile) {
    lex_line = 9;
    compile_error("first", nullptr);
    EXPECT_EQ(diag_first_error, 9);
    EXPECT_THROW(syntax_fatal(28), tidy_up_exit);
    EXPECT_EQ(diag_first_error, -1);
    EXPECT_EQ(diag_errors, 2);
    EXPECT_EQ(diag_lines().back(), "line 9: FATAL  Too many nested procedures");
    // An error without a positive line records -1 as the first error.
    diag_reset_file();
    lex_line = 0;
    compile_error("no line", nullptr);
    EXPECT_EQ(diag_first_error, -1);
}

TEST_F(diag, PushedBackTokenReportsThePreviousTokenAndLine) {
    std::strcpy(lex_file, "prog.spl");
    std::strcpy(lex_prev_text, "colour");
    lex_prev_line = 4;
    std::strcpy(lex_text, "display");
    lex_line = 6;
    lex_flags = LEX_PUSHBACK | 1;
    syntax_error(5);
    EXPECT_EQ(diag_lines().back(), "prog.spl, line 4: ERROR  Invalid clause - 'colour'");
    // A context that is not the current token keeps the current line.
    syntax_error_ctx(5, "abc");
    EXPECT_EQ(diag_lines().back(), "prog.spl, line 6: ERROR  Invalid clause - 'abc'");
}

TEST_F(diag, ListingFileGetsEveryLine) {
    std::string path = dir.str() + "/prog.err";
    diag_set_listing(path.c_str());
    lex_line = 2;
    compile_error("one", nullptr);
    compile_warning("two", "x");
    diag_close_listing();
    EXPECT_EQ(read_file(path), "\nline 2: ERROR  one\nline 2: WARNING  two - 'x'");
    // A listing that cannot be opened is skipped; the line still goes out.
    diag_set_listing((dir.str() + "/no/such/dir/p.err").c_str());
    diag_capture.clear();
    compile_error("three", nullptr);
    EXPECT_EQ(diag_lines(), std::vector<std::string>{"line 2: ERROR  three"});
}

namespace {

// A recording compiler window: rows printed, waits and clears.
struct fake_window {
    int row = 0;
    int waits = 0;
    int wait_answer = 0;
    std::vector<std::string> events;
} win;

const diag_window_ops fake_ops = {
    [] {},
    [](int row) { win.row = row; },
    [] { return win.row; },
    [] {},
    [] {
        ++win.waits;
        win.events.push_back("wait");
        return win.wait_answer;
    },
    [](int first, int last) { win.events.push_back("clear " + std::to_string(first) + "-" + std::to_string(last)); },
};

void window_print(const char* text) { win.events.push_back(std::to_string(win.row) + ": " + text); }

}  // namespace

TEST_F(diag, WindowModePagesAfterRow22) {
    win = fake_window{};
    diag_window = &fake_ops;
    diag_out = window_print;
    lex_line = 1;
    for (int i = 0; i < 20; ++i) compile_warning("w", nullptr);
    // Rows 4 to 22 take 19 lines; the 20th waits, clears the area and starts again at row 4.
    ASSERT_EQ(win.events.size(), 22u);
    EXPECT_EQ(win.events[0], "4: line 1: WARNING  w");
    EXPECT_EQ(win.events[18], "22: line 1: WARNING  w");
    EXPECT_EQ(win.events[19], "wait");
    EXPECT_EQ(win.events[20], "clear 4-22");
    EXPECT_EQ(win.events[21], "4: line 1: WARNING  w");

    // Escape at the page wait ends the file once an error has been recorded.
    for (int i = 0; i < 18; ++i) compile_warning("w", nullptr);
    win.wait_answer = -1;
    compile_warning("w", nullptr);  // no error yet: paging goes on
    EXPECT_EQ(win.waits, 2);
    for (int i = 0; i < 17; ++i) compile_warning("w", nullptr);
    EXPECT_EQ(compile_error("e", nullptr), -1);  // row 22
    EXPECT_THROW(compile_warning("w", nullptr), tidy_up_exit);
}

// With the painters' no-limit flag the errors past the limit are counted and shown, and the
// file goes on.
TEST_F(diag, NoLimitFlagCountsPastTheLimit) {
    diag_no_limit = true;
    lex_line = 3;
    for (int i = 0; i < 45; ++i) EXPECT_EQ(compile_error("Bad", nullptr), -1);
    diag_no_limit = false;
    EXPECT_EQ(diag_errors, 45);
    std::vector<std::string> lines = diag_lines();
    ASSERT_EQ(lines.size(), 45u);
    EXPECT_EQ(lines.back(), "line 3: ERROR  Bad");
}
