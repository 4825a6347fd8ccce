// BOX, CLEAR, BOX-CHAR and REFRESH: the diagnostics of small sources and the operations and position records
// the real compiler writes for them.
#include "tests/compiler/statement_table.h"

namespace {

// Compiles one small source per check through the compiled_table fixture and then looks either at
// the messages or at the table the compile wrote. Table checks start from the operation offsets
// that detail() or detail_of() return and follow the operands with be16 and be24 into position,
// box and entry records. Offset 0 is the table header, so an operand of 0 means that nothing is
// there. Offsets belong to the latest compile and must be fetched again after the next one.
class screen_statements : public compiled_table {};

}  // namespace

TEST_F(screen_statements, SmallSourcesGiveTheirDiagnostics) {
    // An empty list means the statement must compile without any message. The quoted token is the
    // one that breaks the rule: "clear data prompt" names prompt and "clear prompt data" names
    // data, because the second of two incompatible clauses is refused.
    const source_case cases[] = {
        {"clear 5 to 3", {"ERROR  Numeric value invalid or out of range - '3'"}},
        {"clear line 0", {"ERROR  Numeric value invalid or out of range - '0'"}},
        {"clear 2.5", {"ERROR  Numeric value invalid or out of range - '2.5'"}},
        {"clear data prompt", {"ERROR  Duplicate or incompatible clause - 'prompt'"}},
        {"clear prompt data", {"ERROR  Duplicate or incompatible clause - 'data'"}},
        {"clear @ 1,1 to @ 2,2 line 4", {"ERROR  Duplicate or incompatible clause - 'line'"}},
        {"clear @ 1,1 to 2,2", {"ERROR  Syntax error - '2'"}},
        {"clear bold", {"ERROR  Syntax error - 'bold'"}},
        {"clear line", {}},
        {"box @ 1,1", {"ERROR  Syntax error - '1'"}},
        {"box @ 1,1 to @ 2,2 @ 3,3 to @ 4,4", {"ERROR  Duplicate or incompatible clause - '@'"}},
        {"box title 5", {"ERROR  Alpha-literal expected - '5'"}},
        {"box title 'a' title 'b'", {"ERROR  Duplicate or incompatible clause - 'title'"}},
        {"box colour 5", {"ERROR  Not a valid color - '5'"}},
        {"box colour blue on blue", {}},
        {"box bold", {"ERROR  Syntax error - 'bold'"}},
        {"box-char 65 @ 3,4", {}},
        {"box-char 65 3,4", {"ERROR  Row/Column coordinates expected - '3'"}},
        {"box-char 256 @ 3,4", {"ERROR  Numeric value invalid or out of range - '256'"}},
    };
    // The table holds bare statements; the lambda puts each one on its own line inside a procedure
    // before compiling it.
    expect_diagnostics(cases, [&](const std::string& s) { compile("procedure p\n" + s + "\nend-procedure\n"); });
}

TEST_F(screen_statements, ClearNamesItsCornersAndFlags) {
    struct clear_case {
        const char* source;
        uint16_t flags;
        uint32_t from_row, from_col, to_row, to_col;
        int version;  // the table's version at least
    } cases[] = {
        {"clear lines 4", 0, 4, 0, 4, 0, 3},
        {"clear 2 to 9 prompt", CLRF_PROMPT, 2, 0, 9, 0, 3},
        {"clear data @ 1,2 to @ 5,10", CLRF_DATA, 1, 2, 5, 10, 3},
        {"clear absolute-coordinates @ 3,4 to @ 6,7", CLRF_ABSOLUTE, 3, 4, 6, 7, 7},
    };
    for (const clear_case& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_TRUE(compile(std::string("procedure p\n") + c.source + "\nend-procedure\n")) << result.output;
        std::vector<uint32_t> ops = detail();
        ASSERT_EQ(ops.size(), 1u);
        // The opcode is asserted before any operand is read, since the meaning of W, A and B
        // depends on it.
        ASSERT_EQ(opcode(ops[0]), OP_CLEAR);
        EXPECT_EQ(be16(ops[0], OPR_W), c.flags);
        uint32_t from = be24(ops[0], OPR_A), to = be24(ops[0], OPR_B);
        // Both corners must exist before they are followed; with an offset of 0 the POS_ROW and
        // POS_COL reads below would land in the table header.
        ASSERT_NE(from, 0u);
        ASSERT_NE(to, 0u);
        EXPECT_EQ(be24(from, POS_ROW), c.from_row);
        EXPECT_EQ(be24(from, POS_COL), c.from_col);
        EXPECT_EQ(be24(to, POS_ROW), c.to_row);
        EXPECT_EQ(be24(to, POS_COL), c.to_col);
        // The version is a lower bound for the whole table: 3 is enough for the plain forms, while
        // ABSOLUTE-COORDINATES asks for 7.
        EXPECT_GE(be16(0, OPH_VERSION), c.version);
    }
    // CLEAR DATA alone names nothing.
    std::vector<uint32_t> ops = detail_of("procedure p\nclear data\nend-procedure\n");
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(be24(ops[0], OPR_A), 0u);
    // The flag word is 0 here too, although the same word DATA gives CLRF_DATA when corners follow
    // it.
    EXPECT_EQ(be16(ops[0], OPR_W), 0);
    EXPECT_EQ(be24(ops[0], OPR_B), 0u);
}

TEST_F(screen_statements, BoxCharKeepsCharacterAndPosition) {
    std::vector<uint32_t> ops = detail_of("procedure p\nbox-char 65 @ 3, 40\nend-procedure\n");
    ASSERT_EQ(ops.size(), 1u);
    ASSERT_EQ(opcode(ops[0]), OP_BOX_CHAR);
    // Row, column and character code sit directly in A, B and C, without the separate position
    // records that CLEAR uses: 3, 40 and 65.
    EXPECT_EQ(be24(ops[0], OPR_A), 3u);
    EXPECT_EQ(be24(ops[0], OPR_B), 40u);
    EXPECT_EQ(be24(ops[0], OPR_C), 65u);
}

TEST_F(screen_statements, BoxKeepsCornersColoursTitleAndFlags) {
    std::vector<uint32_t> ops = detail_of("procedure p\nbox @ 2,3 to @ 10,40 colour blue on red title 'Totals' double no-cross\n"
                                          "box sunken absolute-coordinates\nend-procedure\n");
    ASSERT_EQ(ops.size(), 2u);
    ASSERT_EQ(opcode(ops[0]), OP_BOX);
    // BOXF_BACKGROUND comes from the "on red" part. The exact comparison also shows that the title
    // and the corners add no bit of their own.
    EXPECT_EQ(be16(ops[0], OPR_W), BOXF_DOUBLE | BOXF_NO_CROSS | BOXF_BACKGROUND);
    uint32_t box = be24(ops[0], OPR_A);
    EXPECT_EQ(be24(box, BOXR_FROM_ROW), 2u);
    EXPECT_EQ(be24(box, BOXR_FROM_COL), 3u);
    EXPECT_EQ(be24(box, BOXR_TO_ROW), 10u);
    EXPECT_EQ(be24(box, BOXR_TO_COL), 40u);
    // The colours are only required to be set and to differ, so the test does not depend on the
    // numbers behind the colour names.
    EXPECT_NE(be24(box, BOXR_FG), 0u);
    EXPECT_NE(be24(box, BOXR_BG), 0u);
    EXPECT_NE(be24(box, BOXR_FG), be24(box, BOXR_BG));
    uint32_t title = be24(box, BOXR_TITLE);
    ASSERT_NE(title, 0u);
    EXPECT_EQ(at(title)[OPR_OPCODE], OP_PUSH_TEXT_ITEM);
    // The second box says SUNKEN and not DOUBLE, yet it carries BOXF_DOUBLE.
    EXPECT_EQ(be16(ops[1], OPR_W), BOXF_DOUBLE | BOXF_ABSOLUTE);
    EXPECT_EQ(be16(0, OPH_VERSION), 7);
    // Outside a screen with a WINDOW the corners stay 0.
    uint32_t bare = be24(ops[1], OPR_A);
    for (int pos : {BOXR_FROM_ROW, BOXR_FROM_COL, BOXR_TO_ROW, BOXR_TO_COL}) EXPECT_EQ(be24(bare, pos), 0u) << pos;
}

TEST_F(screen_statements, BoxWithoutCornersTakesTheWindow) {
    ASSERT_TRUE(compile("screen s\nwindow @ 5, 10 to @ 20, 70\nbox\nend-screen\n")) << result.output;
    uint32_t e = entry("s");
    std::vector<uint32_t> ops = chain(be24(e, PROC_DETAIL));
    ASSERT_EQ(ops.size(), 1u);
    ASSERT_EQ(opcode(ops[0]), OP_BOX);
    uint32_t box = be24(ops[0], OPR_A);
    // The box is compared with the window stored in the screen's entry. The two literal checks at
    // the end are needed as well, because equal zeros on both sides would pass the comparison.
    EXPECT_EQ(be24(box, BOXR_FROM_ROW), be24(e, PROC_WIN_TOP));
    EXPECT_EQ(be24(box, BOXR_FROM_COL), be24(e, PROC_WIN_LEFT));
    EXPECT_EQ(be24(box, BOXR_TO_ROW), be24(e, PROC_WIN_BOTTOM));
    EXPECT_EQ(be24(box, BOXR_TO_COL), be24(e, PROC_WIN_RIGHT));
    EXPECT_EQ(be24(box, BOXR_FROM_ROW), 5u);
    EXPECT_EQ(be24(box, BOXR_TO_COL), 70u);
}

TEST_F(screen_statements, RefreshKinds) {
    struct refresh_case {
        const char* source;
        uint16_t kind;
        std::vector<std::string> expect;
    } cases[] = {
        {"refresh", REFRESH_ACCEPT, {}},
        {"refresh data", REFRESH_DATA, {}},
        {"refresh prompt", REFRESH_PROMPT, {}},
        {"refresh review", REFRESH_REVIEW, {"WARNING  Not in a REVIEW screen"}},
    };
    for (const refresh_case& c : cases) {
        SCOPED_TRACE(c.source);
        // REFRESH REVIEW in a procedure only warns: the compile still succeeds and the operation
        // is still written with its kind.
        ASSERT_TRUE(compile(std::string("procedure p\n") + c.source + "\nend-procedure\n")) << result.output;
        EXPECT_EQ(diagnostics(), c.expect);
        std::vector<uint32_t> ops = detail();
        ASSERT_EQ(ops.size(), 1u);
        ASSERT_EQ(opcode(ops[0]), OP_REFRESH);
        EXPECT_EQ(be16(ops[0], OPR_W), c.kind);
        EXPECT_EQ(be24(ops[0], OPR_A), 0u);
    }
    compile("procedure p\nrefresh 5\nend-procedure\n");
    EXPECT_EQ(diagnostics(), std::vector<std::string>{"ERROR  Syntax error - '5'"});
}
