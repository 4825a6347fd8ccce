// The lexer and source reader: token cases as a table, stickiness, push-back, line markers,
// long lines, nested input and the recovery skips.
#include "tests/frontend/front_fixture.h"

#include <algorithm>
#include <cstring>

#include "foundation/date.h"
#include "foundation/keywords.h"

using lexer = front_test;

namespace {

// With keyword set, the expected code is looked up from that word when the test runs; with keyword
// null, code itself is expected. text is compared separately, so a row can demand that color
// yields the code of colour and still keeps its own spelling.
struct tok {
    const char* keyword;  // a keyword whose code is expected, or null
    int32_t code;         // else this code
    const char* text;
    int size = -1;        // size word, -1 = not checked
    double value = 0;     // checked for numbers, dates and times
};

tok kw(const char* word) { return tok{word, 0, word}; }
tok name(const char* text) { return tok{nullptr, TOK_NAME, text}; }
tok alpha(const char* text, int size) { return tok{nullptr, TOK_ALPHA, text, size}; }
// In these cases size is 0x4000 plus 32 for each digit before the point plus the number of
// decimals, with 0x400 added for a negative number. 10.30 has 2 digits and, its trailing zero
// dropped, 1 decimal: 0x4000 + 0x40 + 1 = 0x4041. Leading zeros do not count either, so 007 is
// 0x4020.
tok number(const char* text, int size, double value) { return tok{nullptr, TOK_NUMBER, text, size, value}; }

// diags must match the complete list of reported lines, so an empty one means that nothing may be
// reported.
struct lex_case {
    const char* source;
    std::vector<tok> tokens;
    std::vector<std::string> diags;  // expected diagnostic lines
};

}  // namespace

// Times are held as seconds since midnight: 10:30 is 10 * 3600 + 30 * 60 = 37800, and 10pm is 22 *
// 3600 = 79200. A count before a quoted character repeats it, so 3'*' is ***. A count of 0 is no
// repeat and the whole text becomes a name, while 512 is reported and cut to 511.
TEST_F(lexer, TokenCases) {
    // The rows hold bare char pointers, so these strings must live as long as cases does; c_str()
    // of a temporary would dangle.
    const std::string long_repeat = std::string(80, '-'), stars511 = std::string(511, '*');
    const lex_case cases[] = {
        {"Cust-Code a+b", {name("cust-code"), name("a+b")}, {}},
        {"a,b;c\td", {name("a"), name("b"), name("c"), name("d")}, {}},
        {"x[1] f(y)", {name("x"), kw("["), number("1", 0x4020, 1), kw("]"), name("f"), kw("("), name("y"), kw(")")}, {}},
        {"'abc' \"d'e\"", {alpha("abc", 3), alpha("d'e", 3)}, {}},
        {"'abc'x", {alpha("abc", 3), name("x")}, {"prog.spl, line 1: ERROR  Invalid character - 'abc'"}},
        {"'abc'(", {alpha("abc", 3), kw("(")}, {}},
        {"'' x", {alpha("", 0), name("x")}, {"prog.spl, line 1: ERROR  Invalid character"}},
        {"'open\nnxt", {alpha("open", 4), name("nxt")}, {"prog.spl, line 1: ERROR  Invalid alpha literal string - 'open'"}},
        {"3'*'", {alpha("***", 3)}, {}},
        {"80'-'", {alpha(long_repeat.c_str(), 80)}, {}},
        {"3' ' x", {alpha("   ", 3), name("x")}, {}},
        {"0'*'", {name("0'*'")}, {}},
        {"512'*'", {alpha(stars511.c_str(), 511)}, {"prog.spl, line 1: ERROR  Invalid alpha literal string - '512'*''"}},
        {"007 1.50 -0.5 +5 0 .5", {number("007", 0x4020, 7), number("1.50", 0x4021, 1.5), number("-0.5", 0x4401, -0.5),
                                   number("+5", 0x4020, 5), number("0", 0x4020, 0), number(".5", 0x4001, 0.5)},
         {}},
        {"1.2.3", {number("1.2.3", 0x4022, 1.23)}, {"prog.spl, line 1: ERROR  Numeric value invalid or out of range - '1.2.3'"}},
        {"10:30 10.30 9:05:10", {tok{nullptr, TOK_TIME, "10:30", 0x4100, 37800}, number("10.30", 0x4041, 10.3),
                                 tok{nullptr, TOK_TIME, "9:05:10", 0x4100, 32710}},
         {}},
        {"am pm : 10pm", {name("am"), name("pm"), name(":"), tok{nullptr, TOK_TIME, "10pm", 0x4100, 79200}}, {}},
        {"a // b c\n'x//y'", {name("a"), alpha("x//y", 4)}, {}},
        {"COLOUR Color NO-BELL no_bell nobell",
         {tok{"colour", 0, "colour"}, tok{"colour", 0, "color"}, tok{"no_bell", 0, "no-bell"}, kw("no_bell"),
          tok{"no_bell", 0, "nobell"}},
         {}},
        {"= <> != >= (", {kw("="), kw("<>"), tok{"<>", 0, "!="}, kw(">="), kw("(")}, {}},
        {"translate 'Hi'", {alpha("Hi", 2)}, {}},
        {"translate x", {name("x")}, {"prog.spl, line 1: ERROR  Alpha-literal expected - 'x'"}},
        {"$1 z", {alpha("", 0), name("z")}, {"prog.spl, line 1: ERROR  Parameter substitution not allowed - '$1'"}},
        {"a`b a\x01" "b", {name("ab"), name("ab")}, {"prog.spl, line 1: ERROR  Invalid character - 'a'"}},
        {"", {tok{nullptr, TOK_EOF, "[EOF]"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        SetUp();
        source(c.source);
        for (const tok& t : c.tokens) {
            int32_t want = t.keyword ? keyword_lookup(t.keyword) : t.code;
            // A keyword row whose word is unknown to the table would look up as 0; stopping here
            // avoids comparing tokens with a meaningless code.
            ASSERT_NE(want, t.keyword ? 0 : -1);
            EXPECT_EQ(gettok(), want) << t.text;
            EXPECT_STREQ(lex_text, t.text);
            if (t.size >= 0) {
                EXPECT_EQ(lex_size, t.size) << t.text;
            }
            if (t.code == TOK_NUMBER || t.code == TOK_TIME) {
                EXPECT_DOUBLE_EQ(lex_value, t.value) << t.text;
            }
        }
        EXPECT_EQ(gettok(), TOK_EOF);
        EXPECT_EQ(diag_lines(), c.diags);
    }
}

TEST_F(lexer, TranslatableLiteralIsMarked) {
    source("translate 'Hi' 'Ho'");
    EXPECT_EQ(gettok(), TOK_ALPHA);
    EXPECT_EQ(lex_flags, TOK_ALPHA | LEX_TRANSLATE);
    // lex_flags holds the token code together with its mark bits, so the push-back bit is added
    // with |=; a plain assignment would lose LEX_TRANSLATE. 'Ho' then comes without the mark,
    // because translate covers a single literal.
    lex_flags |= LEX_PUSHBACK;  // the mark survives a push-back
    EXPECT_EQ(gettok(), TOK_ALPHA);
    EXPECT_EQ(lex_flags, TOK_ALPHA | LEX_TRANSLATE);
    EXPECT_EQ(gettok(), TOK_ALPHA);
    EXPECT_EQ(lex_flags, static_cast<uint32_t>(TOK_ALPHA));
}

TEST_F(lexer, DateLiteral) {
    source("01/02/2004");
    EXPECT_EQ(gettok(), TOK_DATE);
    EXPECT_EQ(lex_size, 0x4080);
    EXPECT_EQ(lex_value, date_from_text("01/02/2004"));
    // If the date failed to convert on both sides, the two values above could still agree; this
    // rules out a shared 0.
    EXPECT_GT(lex_value, 0);
}

TEST_F(lexer, StatementKeywordsAreStickyUntilConsumed) {
    source("display x\ny");
    int32_t display = keyword_lookup("display");
    // The test depends on display being a statement keyword: for those the lexer sets the
    // push-back bit itself and goes on returning the same token until a caller clears lex_flags.
    ASSERT_TRUE(display & KWC_STATEMENT);
    EXPECT_EQ(gettok(), display);
    EXPECT_TRUE(lex_flags & LEX_PUSHBACK);
    EXPECT_EQ(gettok(), display);
    EXPECT_EQ(gettok(), display);
    lex_flags = 0;  // the dispatcher consumes it
    EXPECT_EQ(gettok(), TOK_NAME);
    EXPECT_STREQ(lex_text, "x");
    EXPECT_STREQ(lex_prev_text, "display");
    // A caller pushes a token back by bit 31.
    lex_flags |= LEX_PUSHBACK;
    EXPECT_EQ(gettok(), TOK_NAME);
    EXPECT_STREQ(lex_text, "x");
    EXPECT_EQ(gettok(), TOK_NAME);
    EXPECT_STREQ(lex_text, "y");
    EXPECT_EQ(lex_line, 2);
    EXPECT_EQ(lex_prev_line, 1);
    // End of file is sticky too.
    EXPECT_EQ(gettok(), TOK_EOF);
    EXPECT_EQ(lex_line, 0);
    EXPECT_EQ(gettok(), TOK_EOF);
    lex_flags = 0;
    EXPECT_EQ(gettok(), TOK_EOF);
    EXPECT_STREQ(lex_text, "[EOF]");
}

TEST_F(lexer, ErrorAboutAPushedBackStatementKeywordNamesThePreviousWord) {
    source("colour\ndisplay");
    gettok();
    gettok();  // display, pending
    syntax_error(5);
    EXPECT_EQ(diag_lines(), std::vector<std::string>{"prog.spl, line 1: ERROR  Invalid clause - 'colour'"});
}

TEST_F(lexer, RawWordRunsToTheNextBlank) {
    source("1.2.3a(b);c d 'q r'");
    // The request is set anew before each gettok. A raw word keeps points, parentheses and
    // semicolons, which ordinary reading would treat as parts of numbers, tokens or separators.
    lex_flags = LEX_RAW_REQUEST;
    EXPECT_EQ(gettok(), TOK_RAW);
    EXPECT_STREQ(lex_text, "1.2.3a(b);c");
    lex_flags = LEX_RAW_REQUEST;
    EXPECT_EQ(gettok(), TOK_RAW);
    EXPECT_STREQ(lex_text, "d");
    lex_flags = LEX_RAW_REQUEST;
    EXPECT_EQ(gettok(), TOK_ALPHA);  // a literal is still a literal
    EXPECT_STREQ(lex_text, "q r");
}

TEST_F(lexer, LineMarkersSetLineAndFile) {
    source("a\n# 120 orders\nb\nc\n#7\td/e.spl\r\nf\n");
    // Each name: its text, and the line and the file the lexer says it stands in (the file
    // before the first marker is not checked).
    struct {
        const char* text;
        int line;
        const char* file;
    } names[] = {{"a", 1, nullptr}, {"b", 120, "orders"}, {"c", 121, "orders"}, {"f", 7, "d/e.spl"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.text);
        EXPECT_EQ(gettok(), TOK_NAME);
        EXPECT_STREQ(lex_text, n.text);
        EXPECT_EQ(lex_line, n.line);
        if (n.file) {
            EXPECT_STREQ(lex_file, n.file);
        }
    }
    syntax_error(0);
    EXPECT_EQ(diag_lines(), std::vector<std::string>{"d/e.spl, line 7: ERROR  Syntax error - 'f'"});
    EXPECT_EQ(lex_lines(), 4) << "marker lines are not counted";
}

TEST_F(lexer, PreprocessorMarkerNamesAreShownWithoutQuotes) {
    source("# 12 \"./src/prog.spl\"\ncolour\n");
    gettok();
    EXPECT_STREQ(lex_file, "\"./src/prog.spl\"");
    EXPECT_EQ(lex_line, 12);
    syntax_error(5);
    EXPECT_EQ(diag_lines(), std::vector<std::string>{"src/prog.spl, line 12: ERROR  Invalid clause - 'colour'"});
}

TEST_F(lexer, LongLineIsCutWithAWarning) {
    std::string line(600, 'a');
    source("x\n" + line + "\nnxt\n" + std::string(513, 'b') + "\nfin");
    EXPECT_EQ(gettok(), TOK_NAME);
    EXPECT_EQ(gettok(), TOK_NAME);
    EXPECT_EQ(std::strlen(lex_text), size_t(LEX_TEXT_SIZE - 1)) << "the word is cut to the token text";
    EXPECT_EQ(gettok(), TOK_NAME);
    EXPECT_STREQ(lex_text, "nxt");
    EXPECT_EQ(lex_line, 3);
    EXPECT_EQ(gettok(), TOK_NAME);  // exactly 513 characters: kept whole, no warning
    EXPECT_EQ(gettok(), TOK_NAME);
    EXPECT_STREQ(lex_text, "fin");
    EXPECT_EQ(diag_lines(), std::vector<std::string>{"prog.spl, line 2: WARNING  Line too long"});
}

// A source of many read blocks: lines of every length around the block size, carriage returns,
// an over-long line and a last line without its line end all read back word for word, with
// their line numbers.
TEST_F(lexer, LinesAcrossReadBlocksReadBack) {
    std::string text;
    std::vector<std::pair<std::string, int>> want;
    int line = 0;
    for (int i = 0; i < 400; ++i) {
        std::string word = "w" + std::to_string(i);
        // 37 and 500 have no common factor, so the 400 lines get 400 different pads from 0 to 499.
        // With word and line end they stay within 505 characters, so only the line of c's may
        // warn.
        std::string pad(static_cast<size_t>(i * 37 % 500), ' ');
        text += pad + word + (i % 3 ? "\r\n" : "\n");
        want.push_back({word, ++line});
        if (i == 200) {
            text += std::string(520, 'c') + "\n";  // cut to the line, then to the token text
            want.push_back({std::string(LEX_TEXT_SIZE - 1, 'c'), ++line});
        }
    }
    text += "fin";
    want.push_back({"fin", ++line});
    source(text);
    for (const auto& [word, at] : want) {
        ASSERT_EQ(gettok(), TOK_NAME) << word;
        EXPECT_EQ(lex_text, word);
        EXPECT_EQ(lex_line, at) << word;
    }
    EXPECT_EQ(gettok(), TOK_EOF);
    EXPECT_EQ(diag_lines(), std::vector<std::string>{"prog.spl, line 202: WARNING  Line too long"});
}

// The lexer's remembered keyword look-up answers as the table's: every keyword, its '-' and '_'
// spellings, words that are none, each asked twice (the second answer remembered), and words
// longer than it remembers.
TEST_F(lexer, RememberedKeywordsAnswerAsTheTable) {
    std::vector<std::string> words = {"g_total", "end-if", "endif", "end_if", "x-", "_set", "set_", "a", "zz-top",
                                      std::string(40, 'k'), "colour-is-not-a-keyword-at-all-but-long"};
    for (int i = 0; i < keyword_count; ++i) {
        std::string w = keyword_table[i].name;
        words.push_back(w);
        words.push_back(w + "x");
        std::string dashed = w, undone = w;
        for (char& c : dashed) if (c == '_') c = '-';
        undone.erase(std::remove(undone.begin(), undone.end(), '_'), undone.end());
        words.push_back(dashed);
        words.push_back(undone);
    }
    // The list is run through twice, rather than each word asked twice in a row, so a second
    // answer must still be right after the rest of the list has been looked up.
    for (int round = 0; round < 2; ++round)
        for (const std::string& w : words) EXPECT_EQ(lex_keyword(w.c_str()), keyword_lookup(w.c_str())) << w;
}

namespace {

int replay_step = 0;
line_reader saved_reader = nullptr;
// Plays a nested input of one line. The first call returns that line; the next puts saved_reader
// back before it returns LEX_LEVEL_END, so that reading goes on in the outer source. A reader
// takes no argument, so its position is kept in replay_step, which must be 0 before the first
// call.
const char* replay_reader() {
    switch (replay_step++) {
        case 0: return "y 'v'\n";
        default:
            lex_reader = saved_reader;  // a reader that ends its level reinstalls the previous one
            return LEX_LEVEL_END;
    }
}

}  // namespace

TEST_F(lexer, NestedInputReturnsToTheSavedToken) {
    source("x 5\nw");
    EXPECT_EQ(gettok(), TOK_NAME);
    // The current token and file name are saved here, so this must come before lex_file is
    // overwritten; otherwise [code] would be the name that returns when the level ends. The outer
    // reader is kept separately, for replay_reader to reinstall.
    push_lex();
    std::strcpy(lex_file, "[code]");
    saved_reader = lex_reader;
    lex_reader = replay_reader;
    replay_step = 0;
    EXPECT_EQ(gettok(), TOK_NAME);
    EXPECT_STREQ(lex_text, "y");
    EXPECT_EQ(gettok(), TOK_ALPHA);
    EXPECT_EQ(gettok(), TOK_NAME);  // the level ends: the saved token comes back
    EXPECT_STREQ(lex_text, "x");
    EXPECT_STREQ(lex_prev_text, "x");
    EXPECT_STREQ(lex_file, "prog.spl");
    EXPECT_EQ(gettok(), TOK_NUMBER);
    EXPECT_EQ(gettok(), TOK_NAME);
    EXPECT_STREQ(lex_text, "w");
}

TEST_F(lexer, SkipsStopAtStatementsAndClauses) {
    source("a b 1 display c\nd colour e");
    // -1 comes back at a statement, a clause and end of file alike, so a caller must look at the
    // token to tell them apart. This call passes a, b and 1; the later skip_clause passes c and d.
    EXPECT_EQ(skip_statement(), -1);
    EXPECT_STREQ(lex_text, "display");
    EXPECT_EQ(gettok(), keyword_lookup("display")) << "the statement stays pending";
    lex_flags = 0;
    EXPECT_EQ(skip_clause(), -1);
    EXPECT_STREQ(lex_text, "colour");
    EXPECT_EQ(gettok(), keyword_lookup("colour")) << "the clause is pushed back";
    EXPECT_EQ(gettok(), TOK_NAME);
    EXPECT_EQ(skip_clause(), -1);  // end of file ends every skip
    EXPECT_EQ(gettok(), TOK_EOF);
}

TEST_F(lexer, OpenSourceReportsAMissingFile) {
    EXPECT_EQ(open_source((dir.str() + "/missing.spl").c_str()), -1);
}

TEST_F(lexer, ReadsThePreprocessorsOutputWithItsLineMarkers) {
    dir.write("defs.inc", "a\ncolour\n");
    dir.write("prog.spl", "x\n#include \"defs.inc\"\ny\n");
    // Running in the directory itself lets the files be named without a path, so the diagnostic
    // can be expected as plain defs.inc.
    std::string cmd = "cd " + dir.str() + " && " + TVX_BIN_DIR + "/tvxmacro -L prog.spl prog.pp > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(open_source((dir.str() + "/prog.pp").c_str()), 0);
    const std::pair<const char*, int> words[] = {{"x", 1}, {"a", 1}, {"colour", 2}, {"y", 3}};
    for (auto [word, line] : words) {
        gettok();
        EXPECT_STREQ(lex_text, word);
        EXPECT_EQ(lex_line, line) << word;
        if (std::string(word) == "colour") syntax_error(5);
    }
    EXPECT_EQ(gettok(), TOK_EOF);
    EXPECT_EQ(diag_lines(), std::vector<std::string>{"defs.inc, line 2: ERROR  Invalid clause - 'colour'"});
}

TEST_F(lexer, OptionsOfOtherPrograms) {
    static const char* const params[] = {"zero", "one"};
    struct option_case {
        const char* what;
        lex_option_set options;
        const char* source;
        std::vector<std::string> texts;
        std::vector<int32_t> codes;  // TOK_* or -1 for a keyword
    };
    lex_option_set commas, split, quotes, controls, with_params;
    commas.comma_token = true;
    split.split_ops = true;
    quotes.keep_quotes = true;
    controls.control_chars = true;
    // The count acts as the highest number accepted, not as the number of strings: with 1, both $0
    // and $1 are replaced, and $2 is refused at the end of the test.
    with_params.param_count = 1;
    with_params.params = params;
    // In the split row, <= stays one operator while =- becomes two, and the quoted minus in x'-'y
    // does not split its word. In the parameter row, the strings come back as alpha literals
    // without any quotes in the source.
    const option_case cases[] = {
        {"comma token", commas, "a,b", {"a", ",", "b"}, {TOK_NAME, -1, TOK_NAME}},
        {"split operators", split, "a+b<=c=-d x'-'y", {"a", "+", "b", "<=", "c", "=", "-", "d", "x'-'y"},
         {TOK_NAME, -1, TOK_NAME, -1, TOK_NAME, -1, -1, TOK_NAME, TOK_NAME}},
        {"keep quotes", quotes, "'ab' 2'x'", {"'ab'", "'xx'"}, {TOK_ALPHA, TOK_ALPHA}},
        {"control characters", controls, "a\x01" "b '\x02'", {"a\x01" "b", "\x02"}, {TOK_NAME, TOK_ALPHA}},
        {"parameters", with_params, "$1 $0", {"one", "zero"}, {TOK_ALPHA, TOK_ALPHA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        lex_options = c.options;
        source(c.source);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            int32_t code = gettok();
            EXPECT_STREQ(lex_text, c.texts[i].c_str());
            if (c.codes[i] < 0) {
                EXPECT_EQ(code, keyword_lookup(c.texts[i].c_str()));
            } else {
                EXPECT_EQ(code, c.codes[i]) << c.texts[i];
            }
        }
        EXPECT_EQ(gettok(), TOK_EOF);
        EXPECT_EQ(diag_lines(), std::vector<std::string>{});
    }
    SetUp();
    lex_options = with_params;
    source("$2");
    // A parameter out of range still yields an alpha literal, empty and of size 0, so the caller
    // has a token to go on with after the error.
    EXPECT_EQ(gettok(), TOK_ALPHA);
    EXPECT_EQ(lex_size, 0);
    EXPECT_EQ(diag_lines(),
              std::vector<std::string>{"prog.spl, line 1: ERROR  Parameter number invalid or not in range - '$2'"});
}
