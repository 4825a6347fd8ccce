// The operation emitter: chains and levels, operators and parent links, statement markers and
// numeric operands.
#include "tests/frontend/front_fixture.h"

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/expr_internal.h"

using emitter = front_test;

namespace {

uint32_t next_of(uint32_t op) { return get_be24(op_addr(op) + OPR_NEXT); }
uint32_t parent_of(uint32_t op) { return get_be24(op_addr(op) + OPR_A); }
int word_of(uint32_t op) { return static_cast<uint16_t>(get_be16(op_addr(op) + OPR_W)); }
int code_of(uint32_t op) { return op_addr(op)[OPR_OPCODE]; }
// genop returns null for a label in a chain that already has an operation, so this helper is for
// calls that do emit one.
uint32_t emitted(int opcode) { return op_offset(genop(opcode)); }

// Reduces one operator as the expression compiler does: on top of the stack, putop, pop.
uint32_t reduce(int32_t oper, int32_t next = OPER_END) {
    // putop finds its operator on the stack; next is the operator that follows, which tells it
    // whether a set goes on. The result is the last operation emitted, so it means nothing new for
    // an operator that emits none, such as "not".
    oper_stack[++oper_top] = oper;
    putop(next);
    --oper_top;
    return op_offset(cur_op);
}

// An operand: any push operation.
void operand() { genop(OP_PUSH_FIELD); }

// operand, operand, comparison
uint32_t comparison(int32_t rel) {
    // Both operands come first because the operations are in postfix order; the offset returned is
    // that of the comparison.
    operand();
    operand();
    return reduce(rel);
}

}  // namespace

TEST_F(emitter, ChainsAreLinkedPerLevel) {
    // Reserves the header at the start of the area. No operation can then have offset 0, which the
    // links use for "none".
    alloc_op(OPH_SIZE);
    push_level();
    uint32_t a = emitted(OP_ADD), b = emitted(OP_SUB);
    EXPECT_EQ(next_of(a), b);
    EXPECT_EQ(code_of(b), OP_SUB);
    push_level();
    uint32_t inner = emitted(OP_MUL);
    EXPECT_EQ(pop_level(), inner);
    EXPECT_EQ(next_of(b), 0u) << "the inner chain does not touch the outer one";
    // The slot just above nest_top still holds the closed level; read it before the next
    // push_level takes the slot again.
    EXPECT_EQ(nest_levels()[nest_top + 1].first, inner) << "the closed level stays readable";
    uint32_t c = emitted(OP_IF);
    EXPECT_EQ(next_of(b), c);
    EXPECT_EQ(op_addr(c) + op_length(OP_IF, false), op_break()) << "12 bytes, zero-filled";
    EXPECT_EQ(get_be24(op_addr(c) + OPR_A), 0u);
    EXPECT_EQ(pop_level(), a);
    EXPECT_EQ(nest_top, -1);
}

TEST_F(emitter, LabelOnlyOpensAChain) {
    alloc_op(OPH_SIZE);
    push_level();
    uint32_t label = emitted(OP_LABEL);
    EXPECT_EQ(code_of(label), OP_LABEL);
    unsigned char* brk = op_break();
    // The chain is already open, so a second label gives null, takes no bytes and leaves the last
    // operation as it was. Callers of genop with a label must expect the null.
    EXPECT_EQ(genop(OP_LABEL), nullptr);
    EXPECT_EQ(op_break(), brk);
    EXPECT_EQ(nest_levels()[nest_top].last, label);
}

TEST_F(emitter, OperationSizesAndCounts) {
    alloc_op(OPH_SIZE);
    push_level();
    // The count is compared with its earlier value, so the test does not rely on it starting at
    // zero.
    long before = op_counts[OP_BUILTIN];
    unsigned char* p = op_break();
    genop(OP_BUILTIN);
    EXPECT_EQ(op_break() - p, 7);
    // The length depends on this switch at the moment of emission: the same opcode takes 7 bytes
    // without it and 12 with it. Code that steps over operations has to use the matching length.
    debug_compile = true;
    p = op_break();
    genop(OP_BUILTIN);
    EXPECT_EQ(op_break() - p, 12);
    p = op_break();
    genop(OP_DO_PARAMS);
    EXPECT_EQ(op_break() - p, 21);
    EXPECT_EQ(op_counts[OP_BUILTIN], before + 2);
}

TEST_F(emitter, TwoHundredLevelsAtMost) {
    // nest_top is -1 when no level is open, so 200 pushes leave it at 199 and the next one is
    // fatal.
    for (int i = 0; i < NEST_LEVELS; ++i) push_level();
    EXPECT_EQ(nest_top, 199);
    EXPECT_THROW(push_level(), tidy_up_exit);
    EXPECT_EQ(diag_lines().back(), "FATAL  Too many nested procedures");
}

TEST_F(emitter, AndMakesBothRelationsItsOperands) {
    alloc_op(OPH_SIZE);
    push_level();
    // A comparison and a connective both keep the offset of their parent in OPR_A. Here c1 and c2
    // point up to the "and", whose own parent stays 0.
    uint32_t c1 = comparison(KW_EQ);
    uint32_t c2 = comparison(KW_EQ);
    uint32_t and_op = reduce(keyword_lookup("and"));
    end_conditions();
    EXPECT_EQ(code_of(and_op), OP_LINK_TRUE);
    EXPECT_EQ(parent_of(c1), and_op);
    EXPECT_EQ(parent_of(c2), and_op);
    EXPECT_EQ(parent_of(and_op), 0u) << "the root has no parent";
    EXPECT_EQ(word_of(c1), 0x1000);
    EXPECT_EQ(word_of(c2), 0x1000);
}

// The inversion is worked into the operations: a = 1 or b = 2 becomes a <> 1 and b <> 2. Equal,
// 0x1000, turns into unequal, 0x6000, and the "or" is emitted as OP_LINK_TRUE. The words carry no
// REL_OR because the emitted connective is an "and".
TEST_F(emitter, NotOfAnOrGivesUnequalRelationsJoinedByAnd) {
    // not (a = 1 or b = 2)
    alloc_op(OPH_SIZE);
    push_level();
    int32_t not_code = keyword_lookup("not");
    // Must come before the comparisons, since the relation code is worked out from the level's
    // flags as each is emitted.
    flip_flag(LVL_INVERT);  // "not" is pushed and toggles the inversion
    uint32_t c1 = comparison(KW_EQ);
    uint32_t c2 = comparison(KW_EQ);
    uint32_t joined = reduce(keyword_lookup("or"));
    unsigned char* brk = op_break();
    // The "not" is reduced last, after everything it covers; clearing LVL_INVERT here keeps later
    // conditions on this level from being inverted.
    reduce(not_code);  // emits nothing, ends the inversion
    EXPECT_EQ(op_break(), brk);
    end_conditions();
    EXPECT_EQ(word_of(c1), 0x6000);
    EXPECT_EQ(word_of(c2), 0x6000);
    EXPECT_EQ(code_of(joined), OP_LINK_TRUE);
    EXPECT_EQ(parent_of(c1), joined);
    EXPECT_EQ(parent_of(c2), joined);
    EXPECT_EQ(parent_of(joined), 0u);
    EXPECT_EQ(nest_levels()[nest_top].flags & LVL_INVERT, 0u);
}

TEST_F(emitter, OrOperandsAreMarkedAndAndBindsTighter) {
    // a = 1 or b = 2 and c = 3
    alloc_op(OPH_SIZE);
    push_level();
    uint32_t c1 = comparison(KW_EQ);
    uint32_t c2 = comparison(KW_GT);
    uint32_t c3 = comparison(KW_LE);
    // "and" is reduced first and takes the two newest conditions, c2 and c3. The "or" then joins
    // c1 with the result, giving a = 1 or (b = 2 and c = 3) in shape.
    uint32_t and_op = reduce(keyword_lookup("and"));
    uint32_t or_op = reduce(keyword_lookup("or"));
    end_conditions();
    EXPECT_EQ(code_of(or_op), OP_LINK_FALSE);
    EXPECT_EQ(parent_of(c2), and_op);
    EXPECT_EQ(parent_of(c3), and_op);
    EXPECT_EQ(parent_of(c1), or_op);
    EXPECT_EQ(parent_of(and_op), or_op);
    // REL_OR marks an operand by its direct parent: c1 and the "and" hang from the "or" and have
    // it, while c2 and c3 hang from the "and" and do not.
    EXPECT_EQ(word_of(c1), 0x1000 | REL_OR);
    EXPECT_EQ(word_of(and_op), REL_OR);
    EXPECT_EQ(word_of(c2), 0x2000);
    EXPECT_EQ(word_of(c3), 0x5000);
}

TEST_F(emitter, SetsAndBetween) {
    struct set_case {
        const char* what;
        bool inverted;
        std::vector<int> words;  // relation words of the comparisons, in order
        int joiner;              // opcode joining them
    };
    const set_case cases[] = {
        {"x in (1, 2, 3)", false, {0x1001 | REL_OR, 0x1001 | REL_OR, 0x1000 | REL_OR}, OP_LINK_FALSE},
        {"x not in (1, 2, 3)", true, {0x6001, 0x6001, 0x6000}, OP_LINK_TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with empty areas and no open levels, because the cases never pop the
        // level they push.
        SetUp();
        alloc_op(OPH_SIZE);
        push_level();
        if (c.inverted) flip_flag(LVL_INVERT);
        operand();
        operand();
        // The separator as next operator says that another value follows, which sets the lowest
        // bit of the word: 0x1001 instead of 0x1000. The tested value is therefore pushed once,
        // and each later comparison adds only its own operand.
        uint32_t e1 = reduce(KW_IN, OPER_SET_SEPARATOR);
        operand();
        uint32_t e2 = reduce(KW_IN, OPER_SET_SEPARATOR);
        // Connectives are added as soon as two conditions are waiting, so the tree leans left: j1
        // joins e1 and e2, then j2 joins j1 and e3.
        uint32_t j1 = reduce(OPER_SET_SEPARATOR, OPER_SET_SEPARATOR);
        operand();
        // No separator follows the last value, so its word ends in 0. In the inverted case the
        // words are 0x6001, 0x6001 and 0x6000, joined by "and": x differs from 1, 2 and 3.
        uint32_t e3 = reduce(KW_IN);
        uint32_t j2 = reduce(OPER_SET_SEPARATOR);
        end_conditions();
        EXPECT_EQ(word_of(e1), c.words[0]);
        EXPECT_EQ(word_of(e2), c.words[1]);
        EXPECT_EQ(word_of(e3), c.words[2]);
        EXPECT_EQ(code_of(j1), c.joiner);
        EXPECT_EQ(code_of(j2), c.joiner);
        EXPECT_EQ(parent_of(e1), j1);
        EXPECT_EQ(parent_of(e2), j1);
        EXPECT_EQ(parent_of(j1), j2);
        EXPECT_EQ(parent_of(e3), j2);
        EXPECT_EQ(parent_of(j2), 0u);
    }

    // a between 1 and 5 / a not between 1 and 5
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "not between" : "between");
        SetUp();
        alloc_op(OPH_SIZE);
        push_level();
        if (inverted) flip_flag(LVL_INVERT);
        // Emits the test against the lower bound. Its lowest bit keeps the tested value for the
        // second comparison, so only the upper bound is pushed next.
        uint32_t low = comparison(KW_BETWEEN);
        operand();
        // This one reduction emits two operations, the comparison with the upper bound and then
        // the connective; cur_op is left at the connective.
        reduce(OPER_BETWEEN_END);
        uint32_t joined = op_offset(cur_op);
        // Relies on the 9-byte length of a comparison without debug_compile and on nothing being
        // emitted between the two; the opcode check below confirms the offset.
        uint32_t high = joined - 9;  // the comparison emitted just before the connective
        end_conditions();
        EXPECT_EQ(code_of(high), OP_COMPARE);
        EXPECT_EQ(code_of(joined), inverted ? OP_LINK_FALSE : OP_LINK_TRUE);
        // Between gives a >= 1 and a <= 5, codes 0x3001 and 0x5000. Inverted it is a < 1 or a > 5,
        // codes 0x4001 and 0x2000, both marked with REL_OR.
        EXPECT_EQ(word_of(low), inverted ? 0x4001 | REL_OR : 0x3001);
        EXPECT_EQ(word_of(high), inverted ? 0x2000 | REL_OR : 0x5000);
        EXPECT_EQ(parent_of(low), joined);
        EXPECT_EQ(parent_of(high), joined);
    }
}

// Inversion swaps the top digit in pairs, 1 with 6, 2 with 5 and 3 with 4, and keeps the low bits:
// 0x1004 becomes 0x6004. The ASCII flag adds 0x10 and the collating flag 0x08, but with both set
// only 0x10 is added. A condition inside a value adds 0x20.
TEST_F(emitter, RelationCodes) {
    struct rel_case {
        int relation;
        uint32_t flags;
        bool in_value;
        int code;
    };
    const rel_case cases[] = {
        {0x1000, 0, false, 0x1000},
        {0x1000, LVL_INVERT, false, 0x6000},
        {0x6000, LVL_INVERT, false, 0x1000},
        {0x2000, LVL_INVERT, false, 0x5000},
        {0x3000, LVL_INVERT, false, 0x4000},
        {0x4000, LVL_INVERT, false, 0x3000},
        {0x5000, LVL_INVERT, false, 0x2000},
        {0x1004, LVL_INVERT, false, 0x6004},
        {0x1000, LVL_ASCII, false, 0x1010},
        {0x1000, LVL_COLLATE, false, 0x1008},
        {0x1000, LVL_ASCII | LVL_COLLATE, false, 0x1010},
        {0x4000, 0, true, 0x4020},
    };
    // level_flags refers to the current level, so one must be open before the flags are set.
    push_level();
    for (const auto& c : cases) {
        level_flags() = c.flags;
        cond_in_value = c.in_value;
        EXPECT_EQ(rel_code(c.relation), c.code) << std::hex << c.relation << " " << c.flags;
    }
    cond_in_value = false;
}

TEST_F(emitter, ArithmeticOperatorsAndUnknownOperators) {
    alloc_op(OPH_SIZE);
    push_level();
    const std::pair<int32_t, int> ops[] = {{OPER_UNARY_MINUS, OP_NEG}, {KW_MUL, OP_MUL}, {KW_DIV, OP_DIV},
                                           {KW_PLUS, OP_ADD},          {KW_MINUS, OP_SUB}, {KW_MOD, OP_MOD}};
    // No operands are pushed here: putop picks the opcode from the operator alone, and only the
    // opcode is checked.
    for (auto [oper, opcode] : ops) EXPECT_EQ(code_of(reduce(oper)), opcode);
    EXPECT_EQ(code_of(reduce(keyword_lookup("like"))), OP_COMPARE);
    // "like" is no opcode of its own but a comparison, told apart by the 4 bit in an equal
    // relation.
    EXPECT_EQ(word_of(op_offset(cur_op)), 0x1004);
    // The exception leaves reduce before it can lower oper_top, so this case stands last in the
    // test.
    EXPECT_THROW(reduce(keyword_lookup("display")), tidy_up_exit);
    EXPECT_EQ(diag_lines().back(), "FATAL  Internal compiler error in putop");
}

TEST_F(emitter, NoParentLinksAfterAnError) {
    alloc_op(OPH_SIZE);
    push_level();
    // Once an error is counted, operations are still emitted but not linked: the parents stay 0
    // and c1 keeps the plain 0x1000, without the REL_OR that an "or" would otherwise give it.
    compile_error("earlier", nullptr);
    uint32_t c1 = comparison(KW_EQ);
    uint32_t c2 = comparison(KW_EQ);
    reduce(keyword_lookup("or"));
    EXPECT_EQ(parent_of(c1), 0u);
    EXPECT_EQ(parent_of(c2), 0u);
    EXPECT_EQ(word_of(c1), 0x1000);
}

TEST_F(emitter, StatementMarkersLinkBothWays) {
    alloc_op(OPH_SIZE);
    push_level();
    put_debug_op(keyword_lookup("display"));
    EXPECT_EQ(last_marker, 0u) << "no markers without -d";
    debug_compile = true;
    put_debug_op(keyword_lookup("display"));
    uint32_t m1 = last_marker;
    put_debug_op(keyword_lookup("set"));
    uint32_t m2 = last_marker;
    EXPECT_EQ(code_of(m1), OP_STATEMENT);
    // Markers form a chain of their own beside the OPR_NEXT chain: OPR_A leads to the next marker
    // and OPR_B to the previous one. The forward link of m1 can only be filled in when m2 is
    // emitted.
    EXPECT_EQ(get_be24(op_addr(m1) + OPR_A), m2);
    EXPECT_EQ(get_be24(op_addr(m2) + OPR_B), m1);
    EXPECT_EQ(get_be24(op_addr(m1) + OPR_B), 0u);
    // OPR_C does not hold the keyword itself but the offset of a 32-bit big-endian copy, as a
    // keyword code does not fit the 24-bit field.
    EXPECT_EQ(get_be32(op_addr(get_be24(op_addr(m2) + OPR_C))), keyword_lookup("set"));
    EXPECT_EQ(next_of(m1), m2);
    // Forgets the last marker and the start of the outermost chain; otherwise the next
    // definition's first marker would point back into this one.
    end_definition_chain();
    EXPECT_EQ(last_marker, 0u);
    EXPECT_EQ(nest_levels()[0].first, 0u);
    put_debug_op(keyword_lookup("set"));
    EXPECT_EQ(get_be24(op_addr(last_marker) + OPR_B), 0u) << "a new definition starts a new marker chain";
}

TEST_F(emitter, NumericOperands) {
    struct operand_case {
        const char* source;
        // A positive limit is the highest value allowed, itself included. With 0 only immediates
        // pass, with -1 also whole numbers outside the immediate range, such as -3 or 8388608, and
        // with -2 fractions too.
        int limit;
        int result;
        // An immediate must fit in 23 bits, 0 to 8388607, because the top bit of the three bytes
        // marks a chain. The value 6 over a limit of 5 is stored although the call fails, so
        // callers must go by the result.
        bool immediate;
        uint32_t value;  // the immediate
        const char* diag;
    };
    const operand_case cases[] = {
        {"10", 0, 0, true, 10, nullptr},
        {"0", 0, 0, true, 0, nullptr},
        {"8388607", 0, 0, true, 8388607, nullptr},
        {"8388608", -1, 0, false, 0, nullptr},
        {"8388608", 0, -1, false, 0, "ERROR  Numeric value invalid or out of range - '8388608'"},
        {"-3", -1, 0, false, 0, nullptr},
        {"-3", 0, -1, false, 0, "ERROR  Numeric value invalid or out of range - '-3'"},
        {"2.5", -2, 0, false, 0, nullptr},
        {"2.5", 0, -1, false, 0, "ERROR  Numeric value invalid or out of range - '2.5'"},
        {"2.5", -1, -1, false, 0, "ERROR  Numeric value invalid or out of range - '2.5'"},
        {"5", 5, 0, true, 5, nullptr},
        {"6", 5, -1, true, 6, "ERROR  Numeric value invalid or out of range - '6'"},
        {"'ab'", 0, -1, false, 0, "ERROR  Numeric-literal expected - 'ab'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " limit " + std::to_string(c.limit));
        SetUp();
        source(c.source);
        // Clears the name that source() has just set, so messages start with the line number
        // instead of the file.
        lex_file[0] = 0;
        alloc_op(OPH_SIZE);
        // Filled with ones so that a stored 0 proves the bytes were written.
        unsigned char operand[3] = {0xFF, 0xFF, 0xFF};
        unsigned char* brk = op_break();
        bool literal = false;
        double value = -1;
        EXPECT_EQ(num_operand_val(operand, c.limit, &literal, &value), c.result);
        uint32_t stored = get_be24(operand);
        if (c.immediate) {
            EXPECT_EQ(stored, c.value);
            if (c.result == 0) {
                EXPECT_EQ(op_break(), brk) << "the literal operation is released";
            }
        } else if (c.result == 0) {
            // The top bit says that the other 23 bits are the offset of an operation chain, here
            // the literal push emitted at the old break.
            EXPECT_TRUE(stored & NUM_CHAIN_BIT);
            uint32_t chain = stored & NUM_IMMEDIATE_MAX;
            EXPECT_EQ(chain, op_offset(brk));
            EXPECT_EQ(code_of(chain), OP_PUSH_LITERAL);
        }
        // For a number, the flag and value are handed back even when the operand is rejected:
        // "2.5" with limit 0 fails and still gives 2.5.
        if (c.source[0] != '\'') {
            EXPECT_TRUE(literal);
            EXPECT_DOUBLE_EQ(value, std::strtod(c.source, nullptr));
        }
        if (c.diag) {
            ASSERT_FALSE(diag_lines().empty());
            EXPECT_EQ(diag_lines()[0].substr(diag_lines()[0].find("ERROR")), c.diag);
        } else {
            EXPECT_TRUE(diag_lines().empty()) << diag_capture;
        }
        // The test opens no level itself, so a level opened while reading the operand must be
        // closed again on success and on error.
        EXPECT_EQ(nest_top, -1);
    }
}
