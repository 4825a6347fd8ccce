// The opcode table against the instruction set: lengths, slot positions, special opcodes.
#include "format/op_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The length classes as the instruction set lists them.
struct length_class {
    // The length in bytes of every opcode in codes, counting the four bytes of link and opcode.
    int length;
    std::set<int> codes;
};
// Written out by hand rather than taken from op_table_info, so that a wrong entry there cannot
// agree with itself. The length 12 has no row because it is the fallback of expected_length.
const length_class length_classes[] = {
    {4, {0, 4, 5, 6, 7, 8, 9, 19, 73}},
    {7, {18, 24, 26, 40, 61, 13}},
    {9, {1, 2, 3, 11, 12, 29, 31, 32, 33, 37, 87}},
    {15, {10, 16, 22, 36, 41, 42, 44, 45, 47, 50, 54, 55, 56, 57, 69, 76, 77, 79, 81, 84, 88}},
    {18, {14, 17, 46, 75, 78}},
    {21, {58}},
};

// Returns the length of the first class that holds the code: 11 stands in the third row and gives
// 9, 20 stands in none and gives 12.
int expected_length(int code) {
    for (const auto& c : length_classes)
        if (c.codes.count(code)) return c.length;
    return 12;  // every opcode not listed elsewhere
}

}  // namespace

TEST(OpCodes, EveryLengthFollowsTheInstructionSet) {
    for (int code = 0; code < OP_COUNT; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(op_length(code, false), expected_length(code));
        // The second argument changes the length of OP_BUILTIN alone; any other opcode must ignore
        // it.
        EXPECT_EQ(op_length(code, true), code == OP_BUILTIN ? 12 : expected_length(code));
    }
    // The codes just outside both ends of the table must give 0.
    EXPECT_EQ(op_length(OP_COUNT, false), 0);
    EXPECT_EQ(op_length(-1, false), 0);
    // Never emitted, read by the engine with slots up to D.
    EXPECT_EQ(op_length(OP_PUSH_PART, false), 12);
    // Slot D ends at byte 17, so reading needs 18 bytes, while the emitted length stops after slot
    // B at 12.
    EXPECT_EQ(op_read_length(OP_PUSH_PART, false), 18);
    EXPECT_EQ(op_read_length(OP_BUILTIN, true), 12);
}

TEST(OpCodes, OperandsSitInTheirSlotsAndInsideTheOperation) {
    // Slot positions: A 4-6, W 7-8, B 9-11, C 12-14, D 15-17, E 18-20; a few opcodes use bytes
    // 4-5, byte 6 or bytes 9-10 on their own.
    const std::set<std::pair<int, int>> slots = {{4, 3}, {7, 2}, {9, 3}, {12, 3}, {15, 3}, {18, 3}};
    // These opcodes have operands outside the common slots, such as the single byte at 6 of
    // OP_BUILTIN. They skip the slot check but still have to pass the order and limit checks.
    const std::set<int> special = {OP_BUILTIN, OP_PUSH_TYPED_LITERAL, OP_PUSH_PART, OP_PUSH_TEXT_ITEM};
    for (int code = 0; code < OP_COUNT; ++code) {
        SCOPED_TRACE(code);
        const op_info& info = op_table_info[code];
        ASSERT_NE(info.name, nullptr);
        // Fatal, because the next line builds a string from this pointer.
        ASSERT_NE(info.meaning, nullptr);
        EXPECT_GT(std::string(info.meaning).size(), 3u);
        // Bytes 0-3 hold the link and the opcode, so no operand may start before 4.
        int last_end = 4;
        for (const op_operand& o : info.operands) {
            if (o.width == 0) break;
            EXPECT_GE(o.pos, last_end) << "operands overlap or are out of order";
            last_end = o.pos + o.width;
            // OP_BUILTIN is measured by its longer form, whose boxed operand fills bytes 9-11. The
            // others use the read length, which leaves OP_PUSH_PART room up to slot D.
            int limit = code == OP_BUILTIN ? 12 : info.read_length;
            EXPECT_LE(o.pos + o.width, limit);
            if (!special.count(code)) {
                EXPECT_TRUE(slots.count({o.pos, o.width})) << o.name;
            }
        }
    }
}

TEST(OpCodes, NamedOperandLayouts) {
    struct expect {
        int code;
        const char* name;
        std::vector<std::pair<int, char>> operands;  // position and kind
    };
    const expect cases[] = {
        {OP_COMPARE, "compare", {{4, OPK_TARGET}, {7, OPK_WORD}}},
        {OP_PUSH_FIELD, "push_field", {{4, OPK_RECORD}, {7, OPK_WORD}, {9, OPK_RECORD}, {12, OPK_CHAIN}}},
        {OP_BUILTIN, "builtin", {{4, OPK_WORD}, {6, OPK_BYTE}, {9, OPK_BOXED}}},
        {OP_IF, "if", {{4, OPK_CHAIN}, {9, OPK_TARGET}}},
        {OP_REPEAT, "repeat", {{4, OPK_CHAIN}, {9, OPK_CHAIN}, {12, OPK_CHAIN}}},
        {OP_SKIP, "skip", {{4, OPK_NUMERIC}, {7, OPK_WORD}, {9, OPK_RECORD}}},
        {OP_DO_PARAMS, "do_params",
         {{4, OPK_RECORD}, {7, OPK_WORD}, {9, OPK_RECORD}, {12, OPK_RECORD}, {15, OPK_RECORD}, {18, OPK_RECORD}}},
        {OP_PUSH_TYPED_LITERAL, "push_typed_literal", {{4, OPK_RECORD}, {7, OPK_WORD}, {9, OPK_LETTER}}},
        {OP_STATEMENT, "statement", {{4, OPK_RECORD}, {9, OPK_RECORD}, {12, OPK_BOXED}}},
        {OP_RADIO_BUTTON, "radio_button", {{12, OPK_RECORD}}},
        {OP_PUSH_TEXT_ITEM, "push_text_item", {{4, OPK_WORD}, {7, OPK_WORD}}},
        {OP_BREAK, "break", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const op_info& info = op_table_info[c.code];
        EXPECT_STREQ(info.name, c.name);
        size_t n = 0;
        while (n < 6 && info.operands[n].width) ++n;
        // Fatal, because n bounds the index into both lists below. An extra operand fails here
        // just as a missing one does.
        ASSERT_EQ(n, c.operands.size());
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(info.operands[i].pos, c.operands[i].first);
            EXPECT_EQ(info.operands[i].kind, c.operands[i].second);
        }
    }
    // The engine recognises single-literal chains by these codes.
    EXPECT_EQ(OP_PUSH_TEXT_ITEM, 'W');
    EXPECT_EQ(OP_PUSH_LITERAL, 0x0B);
}
