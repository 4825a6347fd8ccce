// Statements whose run time is not built: the CALL family and SET of a report attribute are
// refused, so that no table holds them, and still compiled in full. The records they build are
// read from the operation area of a compile run in this process (no table is written).
#include <cstring>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "compiler/program.h"
#include "foundation/keywords.h"
#include "tests/compiler/in_process_compile.h"

#include "format/bigendian.h"
#include "format/builtin_codes.h"
#include "format/op_codes.h"
#include "format/op_layout.h"

namespace {

using unserved = in_process_compile;

}  // namespace

// Each of the three statements gives one operation, whose OPR_A leads to a separate run record;
// flags, name and parameters are read from that record, not from the operation.
TEST_F(unserved, CallFamilyRunRecordsAreBuilt) {
    std::vector<uint32_t> runs = detail_of(
        "field n pic 9(3)\nprocedure p\ncall 'prog' parameters n 'x' returning n leave-files-open external\n"
        "command 'ls' pause\nenquiry 'q' spool no-pause maximum-parameters 12\nend-procedure\n");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(opcode(runs[0]), OP_CALL);
    EXPECT_EQ(opcode(runs[1]), OP_COMMAND);
    EXPECT_EQ(opcode(runs[2]), OP_QUERY);
    uint32_t call = be24(runs[0], OPR_A);
    // Equality, not a bit test: EXTERNAL is written last here and must still leave no bit behind.
    EXPECT_EQ(be16(call, RUN_FLAGS), RUNF_LEAVE_FILES_OPEN) << "LEAVE-FILES-OPEN removes EXTERNAL";
    std::vector<uint32_t> name = chain(be24(call, RUN_NAME));
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(opcode(name[0]), OP_PUSH_LITERAL);
    std::vector<uint32_t> args;
    // Parameters form a list linked through NODE_NEXT, ended by 0; n and 'x' make two nodes.
    for (uint32_t n = be24(call, RUN_PARAMS); n; n = be24(n, NODE_NEXT)) args.push_back(n);
    EXPECT_EQ(args.size(), 2u);
    uint32_t result = be24(call, RUN_RETURNS);
    ASSERT_NE(result, 0u);
    EXPECT_EQ(be24(result, NODE_NEXT), 0u);
    // The result node must hold the offset of the field's own record, found here by walking the
    // field list to the name n.
    EXPECT_EQ(be24(result, RESN_FIELD), named(get_be24(op_area() + OPH_FIELDS), FD_NEXT, FD_NAME, "n"));
    EXPECT_EQ(be16(be24(runs[1], OPR_A), RUN_FLAGS), RUNF_PAUSE);
    uint32_t query = be24(runs[2], OPR_A);
    EXPECT_EQ(be16(query, RUN_FLAGS), RUNF_SPOOL | RUNF_NO_PAUSE);
    EXPECT_EQ(be24(query, RUN_MAX_PARAMS), 12u);
}

TEST_F(unserved, ReportAttributesAreCompiled) {
    std::vector<uint32_t> ops =
        detail_of("procedure p\nset page-number += 1\nset drill-down-level = 2\nset default font = 3\nend-procedure\n",
                  {"WARNING  Obsolete function - 'drill-down-level'"});
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(opcode(ops[0]), OP_SET_REPORT);
    EXPECT_EQ(be16(ops[0], OPR_W), SETREP_PAGE_NUMBER);
    std::vector<uint32_t> value = chain(be24(ops[0], OPR_A));
    // The value is in postfix order: += 1 becomes the current page number, the operand 1, then the
    // add, hence three operations.
    ASSERT_EQ(value.size(), 3u);
    EXPECT_EQ(opcode(value[0]), OP_BUILTIN);
    EXPECT_EQ(be16(value[0], OPR_A_WORD), BI_PAGE_NO) << "the current page number comes first";
    EXPECT_EQ(opcode(value[2]), OP_ADD);
    // The obsolete attribute draws a warning but still gets its operation, in source order between
    // the other two.
    EXPECT_EQ(be16(ops[1], OPR_W), SETREP_DRILL_LEVEL);
    EXPECT_EQ(be16(ops[2], OPR_W), SETREP_FONT);
}

TEST_F(unserved, CallTakesAnOnErrorBlock) {
    std::vector<uint32_t> ops =
        detail_of("field n pic 9(3)\nprocedure p\ncall 'prog' on error\n  set n = 1\nelse\n  set n = 2\nend-on\n"
                  "set n = 3\nend-procedure\n");
    // In order: the call, set n = 1, the goto, set n = 2, set n = 3.
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(opcode(ops[0]), OP_CALL);
    EXPECT_EQ(opcode(ops[2]), OP_GOTO);
    // Both targets name the operation just ahead of the one to run next: ops[2] precedes the ELSE
    // part at ops[3], and ops[3] precedes set n = 3 at ops[4].
    EXPECT_EQ(be24(ops[0], OPR_B), ops[2]) << "a call that succeeds goes on with the ELSE part";
    EXPECT_EQ(be24(ops[2], OPR_A), ops[3]) << "the error block jumps past the ELSE part";
}
