// CLEAR and BOX-CHAR: the diagnostics of small sources and the operations and position records
// the real compiler writes for them.
#include "tests/compiler/statement_table.h"

namespace {

class screen_statements : public compiled_table {
protected:
    std::vector<uint32_t> detail() { return chain(be24(entry("p"), PROC_DETAIL)); }
    int opcode(uint32_t op) const { return at(op)[OPR_OPCODE]; }
};

}  // namespace

TEST_F(screen_statements, SmallSourcesGiveTheirDiagnostics) {
    struct error_case {
        const char* source;
        std::vector<std::string> expect;
    } cases[] = {
        {"clear 5 to 3", {"ERROR  Numeric value invalid or out of range - '3'"}},
        {"clear line 0", {"ERROR  Numeric value invalid or out of range - '0'"}},
        {"clear 2.5", {"ERROR  Numeric value invalid or out of range - '2.5'"}},
        {"clear data prompt", {"ERROR  Duplicate or incompatible clause - 'prompt'"}},
        {"clear prompt data", {"ERROR  Duplicate or incompatible clause - 'data'"}},
        {"clear @ 1,1 to @ 2,2 line 4", {"ERROR  Duplicate or incompatible clause - 'line'"}},
        {"clear @ 1,1 to 2,2", {"ERROR  Syntax error - '2'"}},
        {"clear bold", {"ERROR  Syntax error - 'bold'"}},
        {"clear line", {}},
        {"box-char 65 @ 3,4", {}},
        {"box-char 65 3,4", {"ERROR  Row/Column coordinates expected - '3'"}},
        {"box-char 256 @ 3,4", {"ERROR  Numeric value invalid or out of range - '256'"}},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.source);
        compile(std::string("procedure p\n") + c.source + "\nend-procedure\n");
        EXPECT_EQ(diagnostics(), c.expect) << result.output;
    }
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
        ASSERT_EQ(opcode(ops[0]), OP_CLEAR);
        EXPECT_EQ(be16(ops[0], OPR_W), c.flags);
        uint32_t from = be24(ops[0], OPR_A), to = be24(ops[0], OPR_B);
        ASSERT_NE(from, 0u);
        ASSERT_NE(to, 0u);
        EXPECT_EQ(be24(from, POS_ROW), c.from_row);
        EXPECT_EQ(be24(from, POS_COL), c.from_col);
        EXPECT_EQ(be24(to, POS_ROW), c.to_row);
        EXPECT_EQ(be24(to, POS_COL), c.to_col);
        EXPECT_GE(be16(0, OPH_VERSION), c.version);
    }
    // CLEAR DATA alone names nothing.
    ASSERT_TRUE(compile("procedure p\nclear data\nend-procedure\n")) << result.output;
    std::vector<uint32_t> ops = detail();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(be24(ops[0], OPR_A), 0u);
    EXPECT_EQ(be16(ops[0], OPR_W), 0);
    EXPECT_EQ(be24(ops[0], OPR_B), 0u);
}

TEST_F(screen_statements, BoxCharKeepsCharacterAndPosition) {
    ASSERT_TRUE(compile("procedure p\nbox-char 65 @ 3, 40\nend-procedure\n")) << result.output;
    std::vector<uint32_t> ops = detail();
    ASSERT_EQ(ops.size(), 1u);
    ASSERT_EQ(opcode(ops[0]), OP_BOX_CHAR);
    EXPECT_EQ(be24(ops[0], OPR_A), 3u);
    EXPECT_EQ(be24(ops[0], OPR_B), 40u);
    EXPECT_EQ(be24(ops[0], OPR_C), 65u);
}
