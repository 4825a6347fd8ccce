// MESSAGE, ABORT and ACKNOWLEDGE: the diagnostics of small sources and the operations and
// message items the real compiler writes for them.
#include "tests/compiler/statement_table.h"

namespace {

class message_statements : public compiled_table {
protected:
    // The message items linked from an item offset.
    std::vector<uint32_t> items(uint32_t first) const { return nodes(first); }
};

using error_case = diagnostic_case;

}  // namespace

TEST_F(message_statements, SmallSourcesGiveTheirDiagnostics) {
    const std::string head = "field n pic 9(4)\nfield a pic x(6)\nprocedure p\n";
    const std::string tail = "\nset n = 1\nset a = 'x'\nend-procedure\n";
    const std::vector<error_case> cases = {
        {"plain message", "message 'x' a n", {}},
        {"NO BELL as two words", "message 'x' no bell pause", {}},
        {"NO before another word", "message 'x' no pause", {"ERROR  Syntax error - 'no'"}},
        {"mixed operands", "message a + n", {"ERROR  Mixed numeric and alpha operands in expression - '+'"}},
        {"unknown clause", "message 'x' bold", {"ERROR  Invalid clause - 'bold'"}},
        {"numeric picture on alpha", "message a pic 9(3)", {"ERROR  PICTURE not compatible with field/expression - '9(3)'"}},
        {"NO-BELL in ACKNOWLEDGE", "acknowledge 'x' no-bell", {"ERROR  Duplicate or incompatible clause - 'no-bell'"}},
        {"numeric PROMPT", "acknowledge 'x' prompt n", {"ERROR  Alphanumeric expression required - 'n'"}},
        {"ABORT ends the path", "abort 'x'\nmessage 'y'", {"WARNING  No path to statement - 'message'"}},
    };
    expect_diagnostics(cases, [&](const std::string& s) { compile(head + s + tail); });
}

TEST_F(message_statements, BellWordFollowsNoBellAndPause) {
    struct bell_case {
        const char* source;
        int opcode;
        uint16_t bell;
    } cases[] = {
        {"message 'x'", OP_MESSAGE, 0},
        {"message 'x' pause", OP_MESSAGE, 0},
        {"message 'x' no-bell", OP_MESSAGE, 1},
        {"message 'x' no-bell pause", OP_MESSAGE, 2},
        {"message 'x' 'y' no bell pause", OP_MESSAGE, 2},
        {"abort 'x' no-bell", OP_ABORT, 1},
    };
    for (const bell_case& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_TRUE(compile(std::string("procedure p\n") + c.source + "\nend-procedure\n")) << result.output;
        std::vector<uint32_t> ops = detail();
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(opcode(ops[0]), c.opcode);
        EXPECT_EQ(be16(ops[0], OPR_W), c.bell);
    }
}

TEST_F(message_statements, ItemsCarryValueSizeAndType) {
    std::vector<uint32_t> ops = detail_of("field n pic 9(4)\nfield d type date\nprocedure p\n"
                                          "message 'total' n d n * 100 + 0.25 n pic zz9.99\nset n = 1\nset d = today\nend-procedure\n");
    ASSERT_GE(ops.size(), 1u);
    ASSERT_EQ(opcode(ops[0]), OP_MESSAGE);
    std::vector<uint32_t> list = items(be24(ops[0], OPR_A));
    ASSERT_EQ(list.size(), 5u);
    // A lone literal becomes a translatable text of kind 'M' with size 0.
    uint32_t lit = be24(list[0], MSGI_VALUE);
    EXPECT_EQ(at(lit)[OPR_OPCODE], OP_PUSH_TEXT_ITEM);
    EXPECT_EQ(be16(list[0], MSGI_SIZEWORD), 0);
    // A lone field takes its own size word; its type letter is kept.
    EXPECT_EQ(be16(list[1], MSGI_SIZEWORD), be16(field("n"), FD_SIZEWORD));
    EXPECT_EQ(be16(list[1], MSGI_TYPE), 'N');
    EXPECT_EQ(be16(list[2], MSGI_SIZEWORD), be16(field("d"), FD_SIZEWORD));
    EXPECT_EQ(be16(list[2], MSGI_TYPE), 'D');
    // A computed value: integer digits plus one and the decimals.
    uint16_t computed = be16(list[3], MSGI_SIZEWORD);
    EXPECT_EQ(computed & 0xFC00, 0x4400);
    EXPECT_EQ(computed & 0x1F, 2);
    EXPECT_EQ((computed >> 5) & 0x1F, 5) << "the four integer digits of n, plus one";
    // A numeric picture gives its size word and its text.
    EXPECT_NE(be16(list[4], MSGI_SIZEWORD), be16(field("n"), FD_SIZEWORD));
    EXPECT_EQ(text(be24(list[4], MSGI_PICTURE)), "zz9.99");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(be24(list[i], MSGI_PICTURE), 0u) << i;
}

TEST_F(message_statements, AcknowledgeKeepsItemsAndPrompt) {
    std::vector<uint32_t> ops = detail_of("field a pic x(4)\nprocedure p\nacknowledge 'done' a prompt is 'Press a key'\nset a = 'x'\n"
                                          "acknowledge 'bare'\nend-procedure\n");
    ASSERT_EQ(ops.size(), 3u);
    ASSERT_EQ(opcode(ops[0]), OP_ACK_MESSAGE);
    EXPECT_EQ(items(be24(ops[0], OPR_B)).size(), 2u);
    uint32_t prompt = be24(ops[0], OPR_A);
    ASSERT_NE(prompt, 0u);
    EXPECT_EQ(at(prompt)[OPR_OPCODE], OP_PUSH_TEXT_ITEM);
    ASSERT_EQ(opcode(ops[2]), OP_ACK_MESSAGE);
    EXPECT_EQ(be24(ops[2], OPR_A), 0u);
    EXPECT_EQ(items(be24(ops[2], OPR_B)).size(), 1u);
    // The kinds of the texts, as the dump tool shows them: 'M' for the items, 'D' for the prompt.
    run_result dump = run_command("'" TVX_BIN_DIR "/tvxopdump' '" + dir.str() + "/prog.op6'");
    EXPECT_NE(dump.output.find("M len 4 \"done\""), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("D len 11 \"Press a key\""), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("M len 4 \"bare\""), std::string::npos) << dump.output;
}
