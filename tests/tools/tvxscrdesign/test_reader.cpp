// The painter's source reader over small sources: token codes and texts, comments, defines and
// includes, picture mode, pushed-back and statement keywords, repeated literals, long lines.
#include <gtest/gtest.h>

#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/keywords.h"
#include "tests/tools/tvxscrdesign/painter_fixture.h"
#include "tests/support/cases.h"

namespace {

// The object's lines from a text, each with its newline.
void set_lines(const std::string& text) {
    pm.src_lines.clear();
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        // Without a final newline the last character takes its place: for "ab" nl is 1, the piece
        // holds both characters, and at becomes 2, which ends the loop.
        if (nl == std::string::npos) nl = text.size() - 1;
        pm.src_lines.push_back(text.substr(at, nl - at + 1));
        at = nl + 1;
    }
    rewind_lines();
}

// Every token as "code:text" (code N name, A alpha, # number, R repeated, D defined, K keyword).
std::string tokens(const std::string& text) {
    set_lines(text);
    std::string out;
    // The bound ends the loop even if the reader keeps returning the same token.
    for (int guard = 0; guard < 200; ++guard) {
        int32_t t = next_tok();
        if (t == TOK_EOF) break;
        // A statement keyword is returned again by each call until it is consumed, so without this
        // the loop would not get past "accept". The text is used afterwards, so consume() must
        // leave tok_text as it is.
        if (is_statement(t)) consume();
        // K is what remains after the other codes, so "@" and brackets get it too.
        char kind = t == TOK_NAME ? 'N' : t == TOK_ALPHA ? 'A' : t == TOK_NUMBER ? '#' : t == TK_REPEAT ? 'R'
                    : t == TK_DEFINED ? 'D' : 'K';
        out += std::string(1, kind) + ":" + rd.tok_text + " ";
    }
    return out;
}

}  // namespace

// A doubled quote does not escape: 'It''s' comes out as two literals. A count in front of a
// literal repeats it, 3'x' giving xxx, but 0'x' is read as a name.
TEST(scrdesign_reader, tokens_of_a_line) {
    painter_fixture f;
    expect_results<const char*, const char*>(tokens, {
        {"ant, bee; gnu\n", "N:ant N:bee N:gnu "},
        {"accept qty @ 2,10\n", "K:accept N:qty K:@ #:2 #:10 "},
        {"display 'It''s' \"x\"\n", "K:display A:It A:s A:x "},
        {"x // a comment\ny\n", "N:x N:y "},
        {"a /* one\ntwo */ b\n", "N:a N:b "},
        {"first \\\nsecond\n", "K:first K:second "},
        {"3'x' 0'x' 12.50 -4\n", "R:xxx N:0'x' #:12.50 #:-4 "},
        {"true zero spaces yes\n", "#:true #:zero A:  A:Y "},
        {"Upper MiXed\n", "N:upper N:mixed "},
        {"a[2] f(b)\n", "N:a K:[ #:2 K:] N:f K:( N:b K:) "},
        {"5' ' x\n", "R:      N:x "},
    });
}

// The size word follows the digits as written, not the value: 12.50 has 2 << 5 for its integer
// digits and 2 for its decimals, though the value is 12.5, and 007 counts three digits. A minus
// adds 0x400.
TEST(scrdesign_reader, numbers_carry_their_size_words) {
    painter_fixture f;
    struct {
        const char* text;
        double value;
        uint16_t size;
    } cases[] = {
        {"12.50\n", 12.5, 0x4000 | 2 << 5 | 2},
        {"-4\n", -4, 0x4000 | 1 << 5 | 0x400},
        {"007\n", 7, 0x4000 | 3 << 5},
        {"true\n", 1, 0x4020},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        set_lines(c.text);
        EXPECT_EQ(next_tok(), TOK_NUMBER);
        EXPECT_EQ(rd.tok_value, c.value);
        EXPECT_EQ(rd.tok_size, c.size);
    }
}

TEST(scrdesign_reader, defines_are_names_as_written) {
    painter_fixture f;
    std::string inc = f.dir.write("more.h", "#define EXTRA 1\n#include \"more.h\"\nnot read\n");
    (void)inc;
    ASSERT_TRUE(f.scan("#define SIZEX 10\n #define LATE 2\n#include \"more.h\"\nprocedure p\nend-procedure\n"));
    // LATE is missing because its "#" does not stand in the first column.
    EXPECT_EQ(pm.defines, (std::vector<std::string>{"SIZEX", "EXTRA"}));
    EXPECT_EQ(pm.includes.size(), 1u);  // the file that includes itself is read once
    EXPECT_EQ(tokens("SIZEX sizex EXTRA\n"), "D:SIZEX N:sizex D:EXTRA ");
}

TEST(scrdesign_reader, skipped_includes_and_missing_ones) {
    painter_fixture f;
    // The same text is scanned twice: the missing file is no error while includes are skipped, and
    // fails the scan once they are read.
    rd.skip_includes = true;
    EXPECT_TRUE(f.scan("#include \"none.h\"\nprocedure p\nend-procedure\n"));
    f.rd_reset();
    rd.skip_includes = false;
    EXPECT_FALSE(f.scan("#include \"none.h\"\nprocedure p\nend-procedure\n"));
    EXPECT_NE(f.reports().find("Can't open include file - 'none.h'"), std::string::npos) << f.reports();
}

TEST(scrdesign_reader, statement_keywords_stay_until_consumed) {
    painter_fixture f;
    set_lines("qty accept x\n");
    EXPECT_EQ(next_tok(), TOK_NAME);
    int32_t k = next_tok();
    EXPECT_TRUE(tok_is(k, KW_ACCEPT));
    // Asking again does not advance; only consume() lets the reader go on to x.
    EXPECT_EQ(next_tok(), k);
    EXPECT_EQ(next_tok(), k);
    consume();
    EXPECT_EQ(next_tok(), TOK_NAME);
    EXPECT_EQ(rd.tok_text, "x");
    // push_back() returns the token one more time, after which the end is reached.
    push_back();
    EXPECT_EQ(next_tok(), TOK_NAME);
    EXPECT_EQ(rd.tok_text, "x");
    EXPECT_EQ(next_tok(), TOK_EOF);
}

TEST(scrdesign_reader, picture_mode_keeps_commas_and_points) {
    painter_fixture f;
    set_lines("pic zz,zz9.99 rest\n");
    next_tok();
    // The mode is requested through tok_word, after "pic" was read and before the next call. The
    // comma, which otherwise only separates names, then stays in the token.
    rd.tok_word = TK_PICTURE_MODE;
    EXPECT_EQ(next_tok(), TOK_NAME);
    EXPECT_EQ(rd.tok_text, "zz,zz9.99");
    EXPECT_EQ(next_tok(), TOK_NAME);
    EXPECT_EQ(rd.tok_text, "rest");
}

TEST(scrdesign_reader, token_columns_and_lines) {
    painter_fixture f;
    set_lines("screen s\n  accept qty @ 2, 10\n");
    next_tok();
    consume();
    next_tok();
    next_tok();
    // Lines and columns count from 0, and the end column is the one after the last character:
    // "accept" fills 2 to 7, so it ends at 8.
    EXPECT_EQ(rd.tok_line, 1);
    EXPECT_EQ(rd.tok_col, 2);
    EXPECT_EQ(rd.tok_end_col, 8);
    consume();
    next_tok();
    EXPECT_EQ(rd.tok_col, 9);
    EXPECT_EQ(rd.prev_tok_col, 2);
}

TEST(scrdesign_reader, repeated_literals_past_their_limit_are_reported) {
    painter_fixture f;
    ld.reporting = 1;
    // Only the kind is compared; how much of the repeated text is kept is left open.
    EXPECT_EQ(tokens("300'-'\n").substr(0, 2), "R:");
    EXPECT_NE(f.reports().find("Invalid alpha literal string"), std::string::npos) << f.reports();
}

TEST(scrdesign_reader, long_lines_of_the_file_come_in_pieces) {
    painter_fixture f;
    std::string path = f.dir.write("long.spl", std::string(600, 'a') + "\nb\n");
    ASSERT_TRUE(open_source(path));
    std::vector<size_t> lengths;
    while (read_src_line()) lengths.push_back(std::strlen(rd.line_buf));
    // The newline is not part of a piece: 600 characters come as 511 and 89, and "b" has length 1.
    EXPECT_EQ(lengths, (std::vector<size_t>{511, 89, 1}));
}
