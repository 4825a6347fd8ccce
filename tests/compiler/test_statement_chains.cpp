// What the statement compilers leave in the table: entries with their parameter, result and
// local fields, field records, modes, and the operation chains of control flow, read back from
// the file the real compiler wrote.
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "tests/compiler/statement_table.h"

namespace {

// Compiles short programs and walks the resulting table from its header, following offsets from
// entries and field records to operation chains and list nodes. entry(), field(), local() and
// mode() find a record by name, chain() follows linked operations and nodes() follows list nodes;
// an offset of 0 means there is nothing. IF and SWITCH keep their branches in the same chain and
// steer with jumps, while loops hang condition, body and step on operands of one operation. Jump
// targets name the operation after which the run continues. Offsets are valid only for the latest
// compile.
class statement_chains : public compiled_table {
protected:
    // The value of a numeric literal operation.
    double literal(uint32_t op) const {
        double v = 0;
        // The W operand is the size word that tells num_unpack how the bytes at A are stored, so
        // op must be a literal operation; any other opcode uses these operands differently.
        num_unpack(at(be24(op, OPR_A)), be16(op, OPR_W), &v);
        return v;
    }
};

}  // namespace

TEST_F(statement_chains, ProcedureWithParametersAndResult) {
    // An empty procedure comes first so that sum_up is not the entry procedure and its "not
    // referenced" notice can be seen.
    ASSERT_TRUE(compile("procedure opening\nend-procedure\n"
                        "procedure sum_up\nparameters n pic 9(4) names pic x(8) occurs 3\nreturning acc pic 9(8)\n"
                        "local field i pic 9(4) unused pic x(2)\n"
                        "set acc = 0\nfor i = 1 to n\nset acc += i\nend-for\nend-procedure\n"))
        << result.output;
    EXPECT_EQ(text(be24(header(OPH_ENTRY), PROC_NAME)), "opening") << "the first block is the entry procedure";
    uint32_t e = entry("sum_up");
    ASSERT_NE(e, 0u);
    // The flag word holds other bits beside the kind, so it is masked before the comparison.
    EXPECT_EQ(be16(e, PROC_FLAGS_A) & PROC_KIND_MASK, PROC_KIND_PROCEDURE);
    std::vector<uint32_t> params = nodes(be24(e, PROC_PARAMS));
    ASSERT_EQ(params.size(), 2u);
    // The list nodes point at the same field records that a look-up by name finds, in the order of
    // the PARAMETERS clause.
    EXPECT_EQ(be24(params[0], PARAM_FIELD), local(e, "n"));
    EXPECT_EQ(be24(params[1], PARAM_FIELD), local(e, "names"));
    std::vector<uint32_t> results = nodes(be24(e, PROC_RETURNS));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(be24(results[0], PARAM_FIELD), local(e, "acc"));
    // Local storage starts at 2 and is given on first use; an unused local takes none, an
    // unreferenced parameter still gets its place.
    EXPECT_EQ(be24(local(e, "acc"), FD_STORAGE), 2u);
    // Since real storage starts at 2, the value 0 is free to mean that a field has no place.
    EXPECT_EQ(be24(local(e, "unused"), FD_STORAGE), 0u);
    EXPECT_NE(be24(local(e, "names"), FD_STORAGE), 0u);
    EXPECT_EQ(be16(local(e, "names"), FD_DICT), DICT_LOCAL);
    EXPECT_EQ(be16(local(e, "names"), FD_OCCURS), 3);
    // A field's share is its element size times its occurrences, so names counts three elements.
    // The field unused is left out because it has no storage.
    uint32_t total = 0;
    for (const char* f : {"n", "names", "acc", "i"})
        total += static_cast<uint32_t>(be16(local(e, f), FD_ELEMENT)) * be16(local(e, f), FD_OCCURS);
    // The local size is where storage ends, not the plain sum: the 2 bytes before the first field
    // count too.
    EXPECT_EQ(be16(e, PROC_LOCAL_SIZE), 2 + total);
    // FOR becomes an assignment of the start value and a WHILE. The assignment in its body is
    // missing here because it hangs on the WHILE and not on the procedure's chain.
    EXPECT_EQ(opcodes(be24(e, PROC_DETAIL)), (std::vector<int>{OP_ASSIGN, OP_ASSIGN, OP_WHILE}));
    EXPECT_EQ(result.output, "\nprog.spl:\nprog.spl, line 11: INFO  Defined field not referenced - 'unused'\n"
                             "prog.spl, line 11: INFO  Defined field not referenced - 'names'\n"
                             "prog.spl, INFO  Routine declared but not referenced - 'sum_up'\nNo errors found\n");
}

TEST_F(statement_chains, BlockNamedMainBecomesTheEntryProcedure) {
    ASSERT_TRUE(compile("procedure opening\nend-procedure\nmenu main\nend-menu\nprocedure closing\nend-procedure\n"));
    // The name decides and not the kind of block or its place: main is a menu and stands second.
    EXPECT_EQ(header(OPH_ENTRY), entry("main"));
    std::vector<std::string> order;
    // Becoming the entry procedure moves nothing; the list of blocks keeps the order of the
    // source.
    for (uint32_t e = header(OPH_PROCS); e; e = be24(e, PROC_NEXT)) order.push_back(text(be24(e, PROC_NAME)));
    EXPECT_EQ(order, (std::vector<std::string>{"opening", "main", "closing"}));
}

TEST_F(statement_chains, ForwardDoBuildsTheListTheDefinitionFills) {
    // The DO stands before the block it calls, so its arguments are all the compiler knows when it
    // builds the parameter list; the field offsets can come only from the later definition.
    ASSERT_TRUE(compile("procedure p\nlocal field r pic 9(3) t pic x(4) occurs 2\n"
                        "do later parameters 5 'ab' t returning r\nend-procedure\n"
                        "procedure later\nparameters a pic 9(3) b pic x(2) c pic x(4) occurs 2\nreturning d pic 9(3)\n"
                        "set d = a\nset b = c[1]\nend-procedure\n"))
        << result.output;
    uint32_t later = entry("later");
    std::vector<uint32_t> params = nodes(be24(later, PROC_PARAMS));
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(be24(params[0], PARAM_FIELD), local(later, "a"));
    EXPECT_EQ(be24(params[2], PARAM_FIELD), local(later, "c"));
    // The value is 0 for every node once the definition is compiled, also for c, which has two
    // occurrences.
    for (uint32_t n : params) EXPECT_EQ(be24(n, PARAM_OCCURS), 0u);
    std::vector<uint32_t> ops = detail("p");
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(opcode(ops[0]), OP_DO_PARAMS);
    // The call and the definition share one entry record: the offset stored by the early DO is the
    // one the finished block is found under.
    EXPECT_EQ(be24(ops[0], OPR_A), later);
    EXPECT_EQ(nodes(be24(ops[0], OPR_D)).size(), 3u);
    std::vector<uint32_t> res = nodes(be24(ops[0], OPR_E));
    ASSERT_EQ(res.size(), 1u);
    // The result node names the caller's field r, not the field d that the called procedure
    // returns.
    EXPECT_EQ(be24(res[0], RESN_FIELD), local(entry("p"), "r"));
    EXPECT_TRUE(be16(later, PROC_FLAGS_B) & PROCB_REFERENCED);
}

TEST_F(statement_chains, IfBranchesJumpToTheEnd) {
    // The first IF has no statements at all. The second has four conditions, one of them with an
    // empty branch, and an ELSE with two statements.
    ASSERT_TRUE(compile("field n pic 9(3)\nprocedure p\nif n = 1 then\nend-if\n"
                        "if n = 1\nset n = 1\nelse-if n = 2\nset n = 2\nelse-if n = 3\nset n = 3\nelse-if n = 4\n"
                        "else\nset n = 5\nset n = 6\nend-if\nend-procedure\n"))
        << result.output;
    std::vector<uint32_t> ops = detail("p");
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(opcode(ops[0]), OP_IF);
    EXPECT_EQ(be24(ops[0], OPR_B), ops[0]) << "an empty branch continues after the if itself";
    EXPECT_EQ(opcode(ops[1]), OP_IF);
    std::vector<uint32_t> gotos, ifs;
    // The loop starts at 1 to leave out the first IF, which has neither a branch nor a goto.
    for (size_t i = 1; i < ops.size(); ++i) {
        if (opcode(ops[i]) == OP_GOTO) gotos.push_back(ops[i]);
        if (opcode(ops[i]) == OP_IF) ifs.push_back(ops[i]);
    }
    // There is one goto for each condition: the branch of n = 4 is empty but still needs its goto
    // to skip the ELSE statements.
    ASSERT_EQ(gotos.size(), 4u);
    ASSERT_EQ(ifs.size(), 4u);
    // The target is the last operation, "set n = 6", and the run goes on with what follows it.
    // Naming the operation before the destination works even at the end of a chain, where no next
    // operation exists.
    for (uint32_t g : gotos) EXPECT_EQ(be24(g, OPR_A), ops.back()) << "every goto ends after the ELSE statements";
    // When n is 2 the first test fails and the run continues after the first goto, which is
    // exactly where the second IF stands.
    for (size_t i = 0; i < ifs.size(); ++i) EXPECT_EQ(be24(ifs[i], OPR_B), gotos[i]) << "a false branch continues after its goto";
}

TEST_F(statement_chains, ForDownToWithStep) {
    // With step 2 the first loop runs its body for 10, 8, 6, 4 and 2; the next value 0 is below
    // the limit 1 and ends it.
    ASSERT_TRUE(compile("field i pic 9(3)\nfield n pic 9(3)\nprocedure p\nfor i = 10 down to 1 step 2\nset n += i\n"
                        "end-for\nfor i = 1 to n\nend-for\nend-procedure\n"))
        << result.output;
    std::vector<uint32_t> ops = detail("p");
    EXPECT_EQ(opcodes(be24(entry("p"), PROC_DETAIL)), (std::vector<int>{OP_ASSIGN, OP_WHILE, OP_ASSIGN, OP_WHILE}));
    uint32_t loop = ops[1];
    // Operand A is the condition in postfix order: the field, the limit, then the compare that
    // uses both.
    std::vector<uint32_t> cond = chain(be24(loop, OPR_A));
    ASSERT_EQ(cond.size(), 3u);
    EXPECT_EQ(opcode(cond[0]), OP_PUSH_FIELD);
    EXPECT_EQ(be24(cond[0], OPR_B), field("i"));
    EXPECT_EQ(literal(cond[1]), 1);
    EXPECT_EQ(be16(cond[2], OPR_W), REL_GREATER | REL_EQUAL) << "DOWN TO runs while the field is at least the limit";
    // Operand C holds the step as an ordinary assignment to the loop field.
    std::vector<uint32_t> step = chain(be24(loop, OPR_C));
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(opcode(step[0]), OP_ASSIGN);
    EXPECT_EQ(be24(step[0], OPR_B), field("i"));
    std::vector<uint32_t> inc = chain(be24(step[0], OPR_A));
    ASSERT_EQ(inc.size(), 3u);
    EXPECT_EQ(opcode(inc[0]), OP_PUSH_FIELD);
    EXPECT_EQ(literal(inc[1]), 2);
    // The step is written as a positive number in both directions; DOWN TO changes the operator to
    // a subtraction and leaves the literal 2 as it is.
    EXPECT_EQ(opcode(inc[2]), OP_SUB);
    EXPECT_EQ(opcodes(be24(loop, OPR_B)), std::vector<int>{OP_ASSIGN});
    // Upwards without STEP: at most the limit, plus a literal 1 of two bytes.
    uint32_t up = ops[3];
    EXPECT_EQ(be16(chain(be24(up, OPR_A)).back(), OPR_W), REL_LESS | REL_EQUAL);
    // Read from the inside out: the loop's C operand, its first operation, and that assignment's
    // value chain.
    std::vector<uint32_t> inc_up = chain(be24(chain(be24(up, OPR_C))[0], OPR_A));
    ASSERT_EQ(inc_up.size(), 3u);
    EXPECT_EQ(be16(inc_up[1], OPR_W), 0x2020);
    EXPECT_EQ(literal(inc_up[1]), 1);
    EXPECT_EQ(opcode(inc_up[2]), OP_ADD);
    EXPECT_EQ(be24(up, OPR_B), 0u) << "an empty body";
}

// The compare of a FOR and the operator of a step or a compound SET come after the operators of
// the expression on their right: an arithmetic limit, step or right side is reduced first.
TEST_F(statement_chains, OperatorsAfterTheExpressionOnTheRight) {
    ASSERT_TRUE(compile("field i pic 9(3)\nfield n pic 9(3)\nprocedure p\nfor i = 1 to n + 1 step 2 * 3\nend-for\n"
                        "for i = n * 2 down to n - 1 step 1 + 1\nend-for\nset n += 2 * 3\nset n -= 2 + 3\n"
                        "set n *= i - 1\nend-procedure\n"))
        << result.output;
    // Writes a chain as text in postfix order. Every field that is not i is printed as n, so the
    // helper suits only sources with these two fields. A compare shows the top four bits of its W
    // operand.
    auto names = [&](uint32_t first) {
        std::string out;
        for (uint32_t op : chain(first)) {
            if (!out.empty()) out += ' ';
            if (opcode(op) == OP_PUSH_FIELD) out += be24(op, OPR_B) == field("i") ? "i" : "n";
            else if (opcode(op) == OP_PUSH_LITERAL) out += std::to_string(static_cast<int>(literal(op)));
            else if (opcode(op) == OP_COMPARE) out += "cmp:" + std::to_string(be16(op, OPR_W) >> 12);
            else out += op_table_info[opcode(op)].name;
        }
        return out;
    };
    std::vector<uint32_t> ops = detail("p");
    // Each of the two FOR loops gives an assignment and a WHILE, and each compound SET gives one
    // assignment: 2 * 2 + 3 = 7.
    ASSERT_EQ(ops.size(), 7u);
    auto step = [&](uint32_t loop) { return be24(chain(be24(loop, OPR_C))[0], OPR_A); };
    // The limit n + 1 is complete before the compare. The number 5 is REL_LESS with REL_EQUAL, and
    // the 3 of the downward loop is REL_GREATER with REL_EQUAL.
    EXPECT_EQ(names(be24(ops[1], OPR_A)), "i n 1 add cmp:5");
    // This order adds 2 * 3 = 6 to i. With the add placed before the second literal the chain
    // would compute (i + 2) * 3.
    EXPECT_EQ(names(step(ops[1])), "i 2 3 mul add");
    EXPECT_EQ(names(be24(ops[3], OPR_A)), "i n 1 sub cmp:3");
    EXPECT_EQ(names(step(ops[3])), "i 1 1 add sub");
    EXPECT_EQ(names(be24(ops[4], OPR_A)), "n 2 3 mul add");
    EXPECT_EQ(names(be24(ops[5], OPR_A)), "n 2 3 add sub");
    // The right side i - 1 is reduced before the multiplication; otherwise the result would be n *
    // i - 1.
    EXPECT_EQ(names(be24(ops[6], OPR_A)), "n i 1 sub mul");
}

TEST_F(statement_chains, SwitchCasesAndTheirValues) {
    ASSERT_TRUE(compile("field n pic 9(3)\nfield t pic x(3)\nprocedure p\nswitch n\ncase 1 2 3\nset n = 0\ncase 4\n"
                        "set n = 1\nend-switch\nswitch ascii t\ncase 'a' 'bc'\nset n = 2\nelse\nset n = 3\nend-switch\n"
                        "end-procedure\n"))
        << result.output;
    std::vector<uint32_t> ops = detail("p");
    uint32_t sw = ops[0];
    ASSERT_EQ(opcode(sw), OP_SWITCH);
    // Operand B of the SWITCH is the first CASE, and each CASE links to the next one through its
    // own B until 0.
    uint32_t first = be24(sw, OPR_B);
    ASSERT_EQ(opcode(first), OP_CASE);
    std::vector<double> values;
    // One CASE operation carries all its values as a list on operand A, so 1, 2 and 3 share the
    // same statements.
    for (uint32_t v : nodes(be24(first, OPR_A))) {
        double d = 0;
        num_unpack(at(be24(v, CASEV_VALUE)), be16(v, CASEV_SIZEWORD), &d);
        values.push_back(d);
        EXPECT_EQ(be16(v, CASEV_SIZEWORD) & 0x7800, 0x2000) << "stored as binary integers";
    }
    EXPECT_EQ(values, (std::vector<double>{3, 2, 1})) << "each value goes to the front of the list";
    uint32_t second = be24(first, OPR_B);
    ASSERT_EQ(opcode(second), OP_CASE);
    EXPECT_EQ(be24(second, OPR_B), 0u);
    // Without ELSE a value that no CASE holds continues after the last case's statements.
    uint32_t end_of_first = 0;
    // The chain also holds the second SWITCH, so the walk stops there. What it saw last is the
    // final operation of the first SWITCH.
    for (uint32_t op : ops) {
        if (opcode(op) == OP_SWITCH && op != sw) break;
        end_of_first = op;
    }
    EXPECT_EQ(be24(sw, OPR_C), end_of_first);
    for (uint32_t op : ops) {
        // The offset comparison picks out the gotos that belong to the first SWITCH; it relies on
        // operations being written at rising offsets along the chain.
        if (opcode(op) == OP_GOTO && op < end_of_first) {
            EXPECT_EQ(be24(op, OPR_A), end_of_first);
        }
    }
    uint32_t sw2 = 0;
    for (uint32_t op : ops)
        if (opcode(op) == OP_SWITCH && op != sw) sw2 = op;
    ASSERT_NE(sw2, 0u);
    EXPECT_EQ(be16(sw2, OPR_W), SWITCHF_ASCII);
    uint32_t else_goto = be24(sw2, OPR_C);
    EXPECT_EQ(opcode(else_goto), OP_GOTO) << "with ELSE, no match continues after the goto before it";
    // A matched CASE reaches this goto and skips to the end, past "set n = 3". A value without a
    // match enters just after the goto and so runs the ELSE statement.
    EXPECT_EQ(be24(else_goto, OPR_A), ops.back());
    std::vector<std::string> texts;
    // For text the size word is the plain length, 2 for 'bc' and 1 for 'a', and it alone bounds
    // the string that is built here.
    for (uint32_t v : nodes(be24(be24(sw2, OPR_B), OPR_A)))
        texts.push_back(std::string(reinterpret_cast<const char*>(at(be24(v, CASEV_VALUE))), be16(v, CASEV_SIZEWORD)));
    EXPECT_EQ(texts, (std::vector<std::string>{"bc", "a"}));
}

TEST_F(statement_chains, RepeatWhileAndSetForms) {
    ASSERT_TRUE(compile("field n pic 9(3)\nfield a pic 9(3) occurs 4\nprocedure p\nrepeat\nset n += 1\nuntil n > 3\n"
                        "end-repeat\nrepeat\nuntil n = 0\nset n -= 1\nend-repeat\nwhile n > 0\nset n = n - 1\n"
                        "end-while\nset a = 0\nset a[2] = 5\nend-procedure\n"))
        << result.output;
    std::vector<uint32_t> ops = detail("p");
    EXPECT_EQ(opcodes(be24(entry("p"), PROC_DETAIL)),
              (std::vector<int>{OP_REPEAT, OP_REPEAT, OP_WHILE, OP_FILL_ARRAY, OP_ASSIGN}));
    // UNTIL may stand anywhere in the block: the statements before it go to B, its condition to A
    // and the statements after it to C. The second REPEAT tests first, so its B is 0.
    EXPECT_EQ(opcodes(be24(ops[0], OPR_B)), std::vector<int>{OP_ASSIGN});
    EXPECT_NE(be24(ops[0], OPR_A), 0u);
    EXPECT_EQ(be24(ops[0], OPR_C), 0u) << "nothing between UNTIL and END-REPEAT";
    EXPECT_EQ(be24(ops[1], OPR_B), 0u);
    EXPECT_EQ(opcodes(be24(ops[1], OPR_C)), std::vector<int>{OP_ASSIGN});
    EXPECT_EQ(opcodes(be24(ops[2], OPR_B)), std::vector<int>{OP_ASSIGN});
    // The missing subscript is what selects OP_FILL_ARRAY; "set a[2] = 5" on the same field stays
    // an OP_ASSIGN.
    EXPECT_EQ(be24(ops[3], OPR_B), field("a")) << "a whole array is filled";
    EXPECT_NE(be24(ops[4], OPR_C), 0u) << "one element: its subscript chain";
}

TEST_F(statement_chains, ExitOperandIsNeverZero) {
    ASSERT_TRUE(compile("field n pic 9(3)\nprocedure p\nif n = 1\nexit\nend-if\nif n = 2\nexit 0\nend-if\nexit n + 1\n"
                        "end-procedure\n"))
        << result.output;
    std::vector<uint32_t> exits;
    for (uint32_t op : detail("p"))  // the branches follow their if in the same chain
        if (opcode(op) == OP_EXIT) exits.push_back(op);
    ASSERT_EQ(exits.size(), 3u);
    for (size_t i = 0; i < exits.size(); ++i) {
        uint32_t operand = be24(exits[i], OPR_A);
        // The bit marks the operand as a chain of operations. It is part of the same word as the
        // offset and must be masked off before the chain is followed.
        ASSERT_TRUE(operand & NUM_CHAIN_BIT) << i;
        std::vector<uint32_t> value = chain(operand & ~NUM_CHAIN_BIT);
        // The bare EXIT and "exit 0" must give the same operand, a chain with the single literal
        // 0.
        if (i < 2) {
            ASSERT_EQ(value.size(), 1u);
            EXPECT_EQ(opcode(value[0]), OP_PUSH_LITERAL);
            EXPECT_EQ(be16(value[0], OPR_W), 0x2020);
            EXPECT_EQ(literal(value[0]), 0);
        } else {
            // The three operations are the field n, the literal 1 and the add.
            EXPECT_EQ(value.size(), 3u) << "a computed chain";
        }
    }
}

TEST_F(statement_chains, FieldRecords) {
    ASSERT_TRUE(compile("field a pic x(10) lower-case upper-case\nfield d type date\nfield z pic 9(4) type zoned\n"
                        "field c type color\nfield s type string\nfield m pic 9(5).99 rounded\n"
                        "field l like m occurs 3\nfield code pic x(3) db-column-name 'CODE' drill-back 'more'\n"
                        "field u pic x(2) use-name-in-db justify\nprocedure p\nset l[1] = m\nend-procedure\n"))
        << result.output;
    // The field is declared lower-case and then upper-case. The exact comparison shows that the
    // later word replaces the earlier one and does not join it.
    EXPECT_EQ(be16(field("a"), FD_FLAGS), FDF_UPPER);
    EXPECT_EQ(be16(field("a"), FD_SIZEWORD), 10);
    EXPECT_EQ(at(field("a"))[FD_TYPE], 'A');
    // The field has no picture, so its size word comes from the type alone.
    EXPECT_EQ(be16(field("d"), FD_SIZEWORD), 0x2080);
    EXPECT_EQ(at(field("d"))[FD_TYPE], 'D');
    EXPECT_EQ(be16(field("z"), FD_SIZEWORD) & 0x7800, 0x1000);
    EXPECT_EQ(at(field("z"))[FD_TYPE], 'Z');
    EXPECT_EQ(be16(field("c"), FD_SIZEWORD), 0x20A0);
    EXPECT_EQ(be16(field("s"), FD_SIZEWORD), 0x0028);
    // ROUNDED is a bit in the size word itself, so code that reads the size of m has to mask it
    // off.
    EXPECT_EQ(be16(field("m"), FD_SIZEWORD) & 0xF800, FD_ROUNDED | 0x2000) << "numeric pictures are binary integers";
    // LIKE takes over the whole size word of m, the rounding bit included, while OCCURS is the
    // field's own.
    EXPECT_EQ(be16(field("l"), FD_SIZEWORD), be16(field("m"), FD_SIZEWORD));
    EXPECT_EQ(be16(field("l"), FD_OCCURS), 3);
    EXPECT_EQ(text(be24(field("code"), FD_COLUMN)), "CODE");
    EXPECT_EQ(text(be24(field("code"), FD_DRILL_BACK)), "more");
    // USE-NAME-IN-DB stores the field's own name as the column, where DB-COLUMN-NAME stores the
    // given text.
    EXPECT_EQ(text(be24(field("u"), FD_COLUMN)), "u");
    EXPECT_EQ(be16(field("u"), FD_FLAGS), FDF_JUSTIFY);
    // Program fields get data-area storage only when used.
    EXPECT_NE(be24(field("l"), FD_STORAGE), 0u);
    EXPECT_NE(be24(field("m"), FD_STORAGE), 0u);
    EXPECT_EQ(be24(field("a"), FD_STORAGE), 0u);
    // Numbers count from 0 in the order of declaration, and a field without storage takes a number
    // too.
    std::vector<uint16_t> numbers;
    for (uint32_t f = header(OPH_FIELDS); f; f = be24(f, FD_NEXT)) numbers.push_back(be16(f, FD_NUMBER));
    EXPECT_EQ(numbers, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(statement_chains, ManyFieldsStayFindable) {
    // More fields than the look-up cache holds, used in an order that evicts entries.
    std::string src;
    for (int i = 0; i < 14; ++i) src += "field f" + std::to_string(i) + " pic 9(3)\n";
    src += "procedure p\n";
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 14; ++i) src += "set f" + std::to_string(i) + " = " + std::to_string(i % 5) + "\n";
    src += "set f13 = f0 + f12\nend-procedure\n";
    ASSERT_TRUE(compile(src)) << result.output;
    std::vector<uint32_t> ops = detail("p");
    // Three rounds over 14 fields and one last assignment give 3 * 14 + 1 = 43 operations.
    ASSERT_EQ(ops.size(), 43u);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(be24(ops[i], OPR_B), field("f" + std::to_string(i))) << i;
    // The last statement goes back to f13, f0 and f12 after all the rounds; its target must still
    // be the same record that a look-up by name finds.
    EXPECT_EQ(be24(ops[42], OPR_B), field("f13"));
}

TEST_F(statement_chains, ModesBuiltInDeclaredAndDefault) {
    ASSERT_TRUE(compile("mode find prompt 'Look up'\nmode archive process correct icon 3 security 2\n"
                        "procedure p\nend-procedure\nscreen s\nallow archive next-scr\nend-screen\nscreen t\nend-screen\n"
                        "screen u\nallow is search show prev\nend-screen\n"))
        << result.output;
    std::vector<std::string> names;
    for (uint32_t m = header(OPH_MODES); m; m = be24(m, MODE_NEXT)) names.push_back(text(be24(m, MODE_NAME)));
    // There are 14 built-in modes and one new one. Declaring find again changes its record in
    // place, so the name appears once, and a new mode goes to the end.
    EXPECT_EQ(names, (std::vector<std::string>{"next-scr", "prev-scr", "find", "next", "prev", "entry", "correct", "remove",
                                               "entry-once", "entry_once", "duplicate", "~-show", "~-select", "~-custom",
                                               "archive"}));
    EXPECT_EQ(be16(mode("entry"), MODE_ACTION), 0x4002);
    EXPECT_EQ(be16(mode("duplicate"), MODE_ACTION), 0xC005);
    uint32_t archive = mode("archive");
    // PROCESS and CORRECT are bits of one action word and are combined.
    EXPECT_EQ(be16(archive, MODE_ACTION), MODEA_PROCESS | MODEA_CORRECT);
    EXPECT_EQ(at(archive)[MODE_ICON], 3);
    EXPECT_EQ(at(archive)[MODE_SECURITY], 2);
    // A mode without PROMPT shows its own name, as a translatable text item of kind 'N'.
    std::vector<uint32_t> prompt = chain(be24(archive, MODE_PROMPT));
    ASSERT_EQ(prompt.size(), 1u);
    EXPECT_EQ(at(prompt[0])[OPR_OPCODE], OP_PUSH_TEXT_ITEM);
    // The operand is the number of a text item and not an offset. The record is found at that
    // number times TXI_SIZE from the start of the item table.
    uint16_t item = be16(prompt[0], OPR_A_WORD);
    const unsigned char* items = at(header(OPH_TEXT_ITEMS));
    EXPECT_EQ(items[item * TXI_SIZE + TXI_KIND], 'N');
    EXPECT_EQ(text(get_be24(items + item * TXI_SIZE + TXI_TEXT)), "archive");
    uint16_t find_item = be16(chain(be24(mode("find"), MODE_PROMPT))[0], OPR_A_WORD);
    EXPECT_EQ(text(get_be24(items + find_item * TXI_SIZE + TXI_TEXT)), "Look up") << "the built-in mode is changed";
    // Default modes: a procedure may enter; a screen without a primary object enters and corrects;
    // a screen that is not REVIEW never keeps next-scr or prev-scr.
    EXPECT_EQ(mode_names(entry("p")), std::vector<std::string>{"entry"});
    // The source allows archive and next-scr, but this is not a REVIEW screen, so only archive
    // stays.
    EXPECT_EQ(mode_names(entry("s")), std::vector<std::string>{"archive"});
    EXPECT_EQ(mode_names(entry("t")), (std::vector<std::string>{"entry", "correct"}));
    // SEARCH brings next-scr, prev-scr, find, next and prev. The two paging modes are dropped,
    // SHOW adds ~-show, and the separate PREV is already in the list.
    EXPECT_EQ(mode_names(entry("u")), (std::vector<std::string>{"find", "next", "prev", "~-show"}))
        << "SEARCH stands for five modes; the screen keeps no paging modes; a mode is listed once";
}

TEST_F(statement_chains, ScreenHeading) {
    ASSERT_TRUE(compile("screen s\nwindow @ 20, 70 to @ 5, 10\ntitle 'Customers'\ncolor 3\nform-entry stay-in-correct\n"
                        "end-screen\nmenu m\nwindow\ntree-menu\noption 'One' @ 1, 2 help 'first'\n"
                        "option 'Two' hidden\nend-menu\n"))
        << result.output;
    uint32_t s = entry("s");
    // The corners are given in reverse, from 20, 70 to 5, 10. They are sorted for each axis, so
    // the smaller row is the top and the smaller column the left edge.
    EXPECT_EQ(be24(s, PROC_WIN_TOP), 5u);
    EXPECT_EQ(be24(s, PROC_WIN_BOTTOM), 20u);
    EXPECT_EQ(be24(s, PROC_WIN_LEFT), 10u);
    EXPECT_EQ(be24(s, PROC_WIN_RIGHT), 70u);
    EXPECT_EQ(be24(s, PROC_FOREGROUND), 0u) << "a single colour is the background";
    EXPECT_EQ(be24(s, PROC_BACKGROUND), 3u);
    EXPECT_EQ(be16(s, PROC_FLAGS_C), PROCC_FORM_ENTRY);
    EXPECT_EQ(be16(s, PROC_FLAGS_A), PROC_KIND_SCREEN | 0x2000);
    EXPECT_EQ(opcodes(be24(s, PROC_TITLE)), std::vector<int>{OP_PUSH_TEXT_ITEM});
    uint32_t m = entry("m");
    // WINDOW without corners stands for the full area from 1, 1 to 24, 80.
    EXPECT_EQ(be24(m, PROC_WIN_TOP), 1u);
    EXPECT_EQ(be24(m, PROC_WIN_LEFT), 1u);
    EXPECT_EQ(be24(m, PROC_WIN_BOTTOM), 24u);
    EXPECT_EQ(be24(m, PROC_WIN_RIGHT), 80u);
    EXPECT_EQ(be16(m, PROC_FLAGS_A), PROC_KIND_MENU | 0x0008);
    std::vector<uint32_t> ops = chain(be24(m, PROC_DETAIL));
    ASSERT_EQ(ops.size(), 2u);
    uint32_t one = be24(ops[0], OPR_A);
    // The operation itself holds only the record's size in W and its offset in A; everything about
    // the option is in the record.
    EXPECT_EQ(be16(ops[0], OPR_W), OPTION_RECORD_SIZE);
    EXPECT_EQ(be24(one, OPT_ROW), 1u);
    EXPECT_EQ(be24(one, OPT_COL), 2u);
    const unsigned char* items = at(header(OPH_TEXT_ITEMS));
    uint16_t text_item = be16(be24(one, OPT_TEXT), OPR_A_WORD);
    // The kind byte tells where a text was used: 'O' for the option's text and 'H' for its help.
    EXPECT_EQ(items[text_item * TXI_SIZE + TXI_KIND], 'O');
    uint16_t help_item = be16(be24(one, OPT_HELP), OPR_A_WORD);
    EXPECT_EQ(items[help_item * TXI_SIZE + TXI_KIND], 'H');
    uint32_t two = be24(ops[1], OPR_A);
    EXPECT_EQ(be24(two, OPT_ROW), 1u) << "a hidden option sits at 1, 1";
    EXPECT_EQ(be16(two, OPT_STYLE), OPTS_HIDDEN);
}

TEST_F(statement_chains, LinkAndVersionRecords) {
    ASSERT_TRUE(compile("link 'lib/common.op6' 'lib/common.op6' 'other'\nlink to 'third.x'\nversion-number 2.1\n"
                        "version-number is '3.0'\nprocedure p\nend-procedure\n"))
        << result.output;
    std::vector<std::string> links;
    std::vector<int> ordinals;
    for (uint32_t n : nodes(header(OPH_LINKS))) {
        links.push_back(text(be24(n, LINKN_TARGET)));
        ordinals.push_back(be16(n, LINKN_ORDINAL));
    }
    // The file named twice gives one node. Extensions are dropped and the slash is stored as a
    // backslash, so 'lib/common.op6' becomes lib\common.
    EXPECT_EQ(links, (std::vector<std::string>{"third", "other", "lib\\common"})) << "the most recent LINK first";
    EXPECT_EQ(ordinals, (std::vector<int>{2, 1, 0})) << "each numbered with the nodes already there";
    EXPECT_GE(be16(0, OPH_VERSION), 6) << "a LINK needs table version 6";
    std::vector<std::string> versions, sources;
    for (uint32_t n : nodes(header(OPH_VERSIONS))) {
        versions.push_back(text(be24(n, VERR_TEXT)));
        sources.push_back(text(be24(n, VERR_SOURCE)));
    }
    // Versions keep the order of the source, unlike links, and the unquoted number 2.1 is stored
    // as text just like the quoted '3.0'.
    EXPECT_EQ(versions, (std::vector<std::string>{"2.1", "3.0"}));
    EXPECT_EQ(sources[0].find('"'), std::string::npos);
    EXPECT_NE(sources[0].find("prog.spl"), std::string::npos);
}

// The run records of the CALL family: test_unserved_statements.cpp (the statements are refused).
TEST_F(statement_chains, ConfirmRecord) {
    ASSERT_TRUE(compile("field n pic 9(3)\nscreen s\nconfirm @ 5, 6 prompt 'Sure?' default no when n = 1\nbefore\n"
                        "set n = 1\nconfirmed\nset n = 2\nnot-confirmed\nset n = 3\nafter\nset n = 4\nend-confirm\nend-screen\n"))
        << result.output;
    uint32_t s = entry("s");
    std::vector<uint32_t> ops = detail("s");
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(opcode(ops[0]), OP_CONFIRM);
    // The screen's entry points at the same operation that stands in its DETAIL chain, so the
    // CONFIRM can be reached both ways.
    EXPECT_EQ(be24(s, PROC_CONFIRM), ops[0]);
    uint32_t r = be24(ops[0], OPR_A);
    EXPECT_EQ(be24(r, CONF_ROW), 5u);
    EXPECT_EQ(be24(r, CONF_COL), 6u);
    EXPECT_EQ(be16(r, CONF_FLAGS), 0);
    // The default answer is kept as a character code in a 16-bit field.
    EXPECT_EQ(be16(r, CONF_DEFAULT), 'N');
    const unsigned char* items = at(header(OPH_TEXT_ITEMS));
    // The prompt is stored directly as a text item number, without the push operation that the
    // texts of an option go through.
    uint16_t prompt = be16(r, CONF_PROMPT);
    EXPECT_EQ(items[prompt * TXI_SIZE + TXI_KIND], 'D');
    EXPECT_EQ(text(get_be24(items + prompt * TXI_SIZE + TXI_TEXT)), "Sure?");
    EXPECT_NE(be24(r, CONF_WHEN), 0u);
    // Each of the four blocks is a chain of its own in the record, which is why the screen's
    // DETAIL holds just one operation.
    for (int pos : {CONF_BEFORE, CONF_CONFIRMED, CONF_NOT_CONFIRMED, CONF_AFTER})
        EXPECT_EQ(opcodes(be24(r, pos)), std::vector<int>{OP_ASSIGN}) << pos;
    EXPECT_EQ(be24(r, CONF_ACCEPT), 0u) << "no ACCEPT before it";
}

TEST_F(statement_chains, StringClauses) {
    ASSERT_TRUE(compile("field t pic x(20)\nprocedure p\nstring t append 'ab' inserting 'x' at 2 replacing 'y' at 3 "
                        "deleting at 1 to 2 deleting 4\nend-procedure\n"))
        << result.output;
    std::vector<uint32_t> ops = detail("p");
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(opcode(ops[0]), OP_STRING);
    EXPECT_EQ(be24(ops[0], OPR_B), field("t"));
    std::vector<int> kinds;
    std::vector<bool> texts, ats, tos;
    // Only the presence of each operand is recorded, as a non-zero offset; the values themselves
    // are not looked at.
    for (uint32_t n : nodes(be24(ops[0], OPR_A))) {
        kinds.push_back(be16(n, STRC_KIND));
        texts.push_back(be24(n, STRC_TEXT) != 0);
        ats.push_back(be24(n, STRC_AT) != 0);
        tos.push_back(be24(n, STRC_TO) != 0);
    }
    // The clauses stay in source order: APPEND is 4, INSERTING 1, REPLACING 2 and DELETING 3.
    EXPECT_EQ(kinds, (std::vector<int>{4, 1, 2, 3, 3}));
    EXPECT_EQ(texts, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(ats, (std::vector<bool>{false, true, true, true, true}));
    // "deleting at 1 to 2" has both ends. "deleting 4" leaves out the word AT and the end, so it
    // has a position but no TO.
    EXPECT_EQ(tos, (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(statement_chains, OptionRecords) {
    ASSERT_TRUE(compile("field n pic 9\nmenu m\noption 'a' @ 1, 1 bitmap 'x.bmp' colour 3 on 4 hot-key 5 bold\n"
                        "option 'b' @ 2, 1 to @ 3, 9 colour 5 scale 50 log security level 3 text-position at 4 "
                        "when n = 1\nend-menu\nscreen s\nform-entry\noption 'Save' @ 20, 1\nset n = 1\nend-option\n"
                        "end-screen\n"))
        << result.output;
    std::vector<uint32_t> ops = detail("m");
    ASSERT_EQ(ops.size(), 2u);
    uint32_t a = be24(ops[0], OPR_A), b = be24(ops[1], OPR_A);
    EXPECT_EQ(at(a)[OPT_FLAGS], OPTF_BITMAP | OPTF_STYLE);
    EXPECT_NE(be24(a, OPT_BITMAP), 0u) << "the bitmap";
    // The source says "colour 3 on 4", and only the 3 reaches the record.
    EXPECT_EQ(be24(a, OPT_BITMAP_COLOUR), 3u) << "a bitmap option keeps only its colour";
    EXPECT_EQ(be16(a, OPT_STYLE), OPTS_HOT_KEY | OPTS_BOLD);
    EXPECT_EQ(be24(a, OPT_HOT_KEY), 5u);
    EXPECT_EQ(at(b)[OPT_FLAGS], OPTF_TO | OPTF_SCALE_LITERAL | OPTF_TEXT_COLOUR | OPTF_SCALE);
    EXPECT_EQ(be24(b, OPT_TO_ROW), 3u);
    EXPECT_EQ(be24(b, OPT_TO_COL), 9u);
    // OPT_BITMAP has two uses: in option a it leads to the bitmap, in b it holds the text colour
    // 5. OPTF_BITMAP and OPTF_TEXT_COLOUR in the flags tell them apart, so read those first.
    EXPECT_EQ(be24(b, OPT_BITMAP), 5u);
    EXPECT_EQ(be24(b, OPT_BITMAP_PUSHED), 0u);
    EXPECT_EQ(be16(b, OPT_SCALE_VALUE), 50);
    // The two fields hold the same offset, so the text is shared and not written a second time.
    EXPECT_EQ(be24(b, OPT_LOG), be24(b, OPT_TEXT)) << "LOG without a text logs the option text";
    EXPECT_EQ(be16(b, OPT_SECURITY), 3);
    EXPECT_EQ(be24(b, OPT_TEXT_POSITION), 4u);
    EXPECT_NE(be24(b, OPT_WHEN), 0u);
    EXPECT_GE(be16(0, OPH_VERSION), 7) << "HOT-KEY needs table version 7";
    std::vector<uint32_t> screen_ops = detail("s");
    ASSERT_EQ(screen_ops.size(), 1u);
    uint32_t save = be24(screen_ops[0], OPR_A);
    // The statement inside OPTION hangs on the option's record and not on the screen's chain, so
    // the screen shows a single operation.
    EXPECT_EQ(opcodes(be24(save, OPT_DETAIL)), std::vector<int>{OP_ASSIGN}) << "a screen option's own DETAIL block";
    EXPECT_TRUE(be16(entry("s"), PROC_FLAGS_C) & PROCC_HAS_OPTIONS);
}

TEST_F(statement_chains, DebugCompileMarksEveryStatement) {
    ASSERT_TRUE(compile("field n pic 9(3)\nprocedure p\nif n = 1\nset n = 2\nelse\nset n = 3\nend-if\n"
                        "for n = 1 to 3\nend-for\nend-procedure\n",
                        "-l -d -n"))
        << result.output;
    std::vector<std::string> words;
    for (uint32_t op : detail("p")) {
        // The markers stand between the real operations of the chain, and only they are collected
        // here.
        if (at(op)[OPR_OPCODE] != OP_STATEMENT) continue;
        // Operand C leads to a four-byte signed keyword code. A code without a name becomes "?",
        // because a string cannot be built from a null pointer.
        int32_t code = static_cast<int32_t>(get_be32(at(be24(op, OPR_C))));
        words.push_back(keyword_name(code) ? keyword_name(code) : "?");
    }
    // The FOR line gives three markers, for, set and while, since the assignment and the loop it
    // is turned into are marked as well.
    EXPECT_EQ(words, (std::vector<std::string>{"if", "set", "else", "set", "end_if", "for", "set", "while",
                                               "end_for"}));
}

TEST_F(statement_chains, ExportedEntriesAndScreenMappingSlots) {
    ASSERT_TRUE(compile("procedure main\ndo next sub\ndo local other\nend-procedure\nmenu sub\nexport can-override\n"
                        "window\nwindow-position -1\nend-menu\nmenu other\nexport\nend-menu\n"))
        << result.output;
    uint32_t sub = entry("sub"), other = entry("other");
    // Slots follow the order of the DO statements, sub and then other. They start at 1, and the
    // header keeps the count, 2.
    EXPECT_EQ(be16(sub, PROC_MAP_SLOT), 1) << "DO NEXT hands out the first slot";
    EXPECT_EQ(be16(other, PROC_MAP_SLOT), 2);
    EXPECT_EQ(be16(0, OPH_MAP_SLOTS), 2);
    EXPECT_EQ(be16(sub, PROC_FLAGS_C), PROCC_EXPORT | PROCC_CAN_OVERRIDE);
    std::vector<uint32_t> maps = nodes(header(OPH_MAPS));
    ASSERT_EQ(maps.size(), 2u);
    // sub is exported first and gets ordinal 0; other follows with ordinal 1 and is put in front
    // of it.
    EXPECT_EQ(be24(maps[0], LINKN_TARGET), other) << "new nodes go to the head";
    EXPECT_EQ(be16(maps[0], LINKN_ORDINAL), 1);
    EXPECT_EQ(be16(maps[1], LINKN_ORDINAL), 0);
    // A full window placed by a negative literal position reaches the far corner.
    EXPECT_EQ(be24(sub, PROC_WIN_BOTTOM), 255u);
    EXPECT_EQ(be24(sub, PROC_WIN_RIGHT), 255u);
    EXPECT_EQ(be16(0, OPH_VERSION), 7) << "WINDOW-POSITION needs table version 7";
}
