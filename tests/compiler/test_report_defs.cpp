// REPORT definitions, report sections, SKIP, NEED and PAGE: the records a compile run builds,
// read from the operation area of a compile run in this process, and the diagnostics of small
// faulty sources.
#include <cstring>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "compiler/program.h"
#include "compiler/report_def.h"
#include "foundation/keywords.h"
#include "tests/compiler/in_process_compile.h"

#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"

namespace {

using report_defs = in_process_compile;

}  // namespace

// One source takes a named report through its definition, three sections, the paging statements
// and its end. The test then reads the report record and the operations of p straight from the
// operation area, where records refer to each other by offset and 0 stands for none.
TEST_F(report_defs, ReportSectionsAndPagingRecordsDecode) {
    std::vector<std::string> diags = compile(
        "procedure hdr\nend-procedure\nprocedure ftr\nend-procedure\nprocedure p\n"
        "report \"Sales\" name is r1 length 60 depth 50 width 80 columns margin 2 header is hdr footer ftr\n"
        "  full-xml no-message\n"
        "report section \"header\" can-hide on r1\n"
        "report section finish on r1\n"
        "report section is \"detail\" hidden scale is 1.5 style-class \"x\" on r1\n"
        "report section finish on r1\n"
        "report section \"footer\" on r1\n"
        "report section finish on r1\n"
        "skip 2 lines on r1\nskip\nskip to line 5\nneed 3 lines on r1\npage no-footer no-header on r1\npage\n"
        "report finish on r1\nend-procedure\n");
    // Only p counts as unreferenced: naming hdr and ftr as header and footer is enough to make
    // them used.
    EXPECT_EQ(diags, std::vector<std::string>{"INFO  Routine declared but not referenced - 'p'"});
    uint32_t r1 = named(get_be24(op_area() + OPH_REPORTS), REP_NEXT, REP_NAME, "r1");
    ASSERT_NE(r1, 0u);
    EXPECT_EQ(current_report(), r1);
    // Reports are numbered from 0, so the first has number 0 while the count is already 1.
    EXPECT_EQ(be16(r1, REP_NUMBER), 0);
    EXPECT_EQ(get_be16(op_area() + OPH_REPORT_COUNT), 1);
    EXPECT_EQ(be16(r1, REP_FLAGS), REPF_FULL_XML) << "the definition clears the referenced flag";
    EXPECT_EQ(be24(r1, REP_LENGTH), 60u);
    EXPECT_EQ(be24(r1, REP_DEPTH), 50u);
    EXPECT_EQ(be24(r1, REP_WIDTH), 80u);
    EXPECT_EQ(be24(r1, REP_MARGIN), 2u);
    EXPECT_NE(be24(r1, REP_TITLE), 0u);
    EXPECT_EQ(be24(r1, REP_HEADER), named(get_be24(op_area() + OPH_PROCS), PROC_NEXT, PROC_NAME, "hdr"));
    EXPECT_EQ(be24(r1, REP_FOOTER), named(get_be24(op_area() + OPH_PROCS), PROC_NEXT, PROC_NAME, "ftr"));

    std::vector<uint32_t> ops = detail("p");
    // The fourteen are one REPORT, six for the sections, three SKIP, one NEED, two PAGE and the
    // final FINISH. The indexes below depend on this order.
    ASSERT_EQ(ops.size(), 14u);
    EXPECT_EQ(opcode(ops[0]), OP_REPORT);
    EXPECT_EQ(be24(ops[0], OPR_A), r1);
    // NO-MESSAGE is kept on the operation, while FULL-XML is kept in the report record.
    EXPECT_EQ(be16(ops[0], OPR_W), REPORTF_NO_MESSAGE);
    const int section_flags[3] = {RSECF_CAN_HIDE, RSECF_HIDDEN | RSECF_STYLE_CLASS, 0};
    for (int i = 0; i < 3; ++i) {
        // Sections and their ends alternate after the REPORT operation: section i is at 1 + 2i and
        // its end at 2 + 2i, so the detail section is operation 3. Both have the same opcode, but
        // a start holds the section in OPR_A and the report in OPR_B, whereas an end holds the
        // report in OPR_A.
        uint32_t sec_op = ops[1 + 2 * i], fin = ops[2 + 2 * i];
        EXPECT_EQ(opcode(sec_op), OP_REPORT_SECTION);
        EXPECT_EQ(be24(sec_op, OPR_B), r1);
        uint32_t sec = be24(sec_op, OPR_A);
        EXPECT_NE(be24(sec, RSEC_NAME), 0u);
        EXPECT_EQ(be16(sec, RSEC_FLAGS), section_flags[i]) << i;
        EXPECT_EQ(opcode(fin), OP_REPORT_SECTION);
        EXPECT_EQ(be24(fin, OPR_A), r1) << "FINISH names the report";
    }
    uint32_t detail_sec = be24(ops[3], OPR_A);
    EXPECT_NE(be24(detail_sec, RSEC_SCALE) & 0x800000u, 0u) << "a SCALE with decimals is a chain";
    EXPECT_NE(be24(detail_sec, RSEC_STYLE), 0u);

    // A bare SKIP means one line, and SKIP TO keeps the line number with a flag. Without ON the
    // report operand stays 0, although r1 is the current report.
    struct { int op; uint32_t a; uint16_t w; uint32_t b; } want[] = {
        {OP_SKIP, 2, 0, r1}, {OP_SKIP, 1, 0, 0}, {OP_SKIP, 5, SKIPF_TO, 0}, {OP_NEED, 3, 0, r1},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(opcode(ops[7 + i]), want[i].op) << i;
        EXPECT_EQ(be24(ops[7 + i], OPR_A), want[i].a) << i;
        EXPECT_EQ(be16(ops[7 + i], OPR_W), want[i].w) << i;
        EXPECT_EQ(be24(ops[7 + i], OPR_B), want[i].b) << i;
    }
    EXPECT_EQ(opcode(ops[11]), OP_PAGE);
    EXPECT_EQ(be24(ops[11], OPR_A), r1);
    EXPECT_EQ(be16(ops[11], OPR_W), PAGEF_NO_FOOTER | PAGEF_NO_HEADER);
    EXPECT_EQ(be24(ops[12], OPR_A), 0u);
    EXPECT_EQ(be16(ops[12], OPR_W), 0);
    EXPECT_EQ(opcode(ops[13]), OP_FINISH_REPORT);
    EXPECT_EQ(be24(ops[13], OPR_A), r1);
}

// A length of 0 is stored as 0x7FFF, that is 32767, so a depth of 70 passes the check that refuses
// it for a length of 60. The report has no name, so its name offset is 0.
TEST_F(report_defs, LiteralZeroLengthMeansNoLimit) {
    EXPECT_TRUE(compile("procedure p\nreport length 0 depth 70\nend-procedure\n").empty());
    uint32_t rep = get_be24(op_area() + OPH_REPORTS);
    EXPECT_EQ(be24(rep, REP_LENGTH), 0x7FFFu);
    EXPECT_EQ(be24(rep, REP_DEPTH), 70u);
    EXPECT_EQ(be24(rep, REP_NAME), 0u);
}

TEST_F(report_defs, FaultySourcesGiveTheirDiagnostics) {
    // Where an operand is missing, the message quotes the last word read, such as 'to' or 'on'.
    struct { const char* body; std::vector<std::string> diags; } cases[] = {
        {"report name is r1\nreport name is r1\n", {"ERROR  REPORT NAME already defined - 'r1'"}},
        {"report name is r1 full-page width 80\n", {"ERROR  FULL-PAGE REPORT requires WIDTH and LENGTH"}},
        {"report full-page width 80 length 60\n", {"ERROR  FULL-PAGE only valid for named reports"}},
        {"report length 60 depth 70\n", {"ERROR  DEPTH cannot be greater than report LENGTH - '70'"}},
        {"report full-xml full-page\n", {"ERROR  Duplicate or incompatible clause - 'full-page'"}},
        {"report\nskip to\n", {"ERROR  Numeric-literal expected - 'to'"}},
        {"report\nskip 0\n", {"ERROR  Numeric value invalid or out of range - '0'"}},
        {"report\nneed 0\n", {"ERROR  Numeric value invalid or out of range - '0'"}},
        {"report\nskip on r9\n", {"ERROR  REPORT referenced but not defined - 'r9'"}},
        {"report\npage sideways\n", {"ERROR  Invalid clause - 'sideways'"}},
        {"report\nreport finish on\n", {"ERROR  REPORT name not defined - 'on'"}},
        {"report name r1\nreport section \"s\" on r1\n", {"ERROR  Report must be FULL-XML - 'r1'"}},
        {"skip\n", {"ERROR  Report statements used without REPORT definition"}},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh compiler state, because several define r1 again and the last
        // depends on no report being defined. The calls stay balanced with the framework's own
        // SetUp before the test and TearDown after it.
        TearDown();
        SetUp();
        std::vector<std::string> diags = compile(std::string("procedure p\n") + c.body + "end-procedure\n");
        // The note that p is not referenced may come last. It is dropped so that the table lists
        // only what each body causes.
        if (!diags.empty() && diags.back().rfind("INFO  Routine declared", 0) == 0) diags.pop_back();
        EXPECT_EQ(diags, c.diags) << c.body;
    }
}

TEST_F(report_defs, SetOfAReportAttributeNamesItsReport) {
    std::vector<uint32_t> ops =
        detail_of("procedure p\nreport name r1\nset page-number = 2 on r1\nset page-number = 3 on\nend-procedure\n",
                  {"ERROR  REPORT name not defined - 'on'"});
    // The SET with the faulty ON still produces its operation, with 0 as its report, so the error
    // does not shift the operations that follow.
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(opcode(ops[1]), OP_SET_REPORT);
    EXPECT_EQ(be24(ops[1], OPR_B), named(get_be24(op_area() + OPH_REPORTS), REP_NEXT, REP_NAME, "r1"));
    EXPECT_EQ(be24(ops[2], OPR_B), 0u);
}
