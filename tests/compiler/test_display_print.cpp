// DISPLAY, PRINT and DISPLAY BITMAP, REFRESH of a field, and the screen positions, window checks
// and colour pairs they share with the screen headings: the diagnostics of small sources and the
// records the real compiler writes.
#include <algorithm>

#include "tests/compiler/statement_table.h"

namespace {

// Compiles small sources and checks either the exact list of diagnostics or the records of the
// written file, which are reached by following offsets from a procedure, screen or report entry.
// Tables of short cases go through check_cases, which wraps each case in a common head and tail.
// The layout tests compile a whole source, pick the operations of one opcode with ops_of, then
// step from an operation to its item record with item and attr. None of these helpers is told
// which compile it belongs to: they work on the state the fixture holds after the latest one, so
// compile has to come first and offsets are not carried over to the next source.
class display_print : public compiled_table {
protected:
    // The operations of the procedure with the given opcode, in order.
    std::vector<uint32_t> ops_of(int code, const std::string& name = "p") {
        // Starts from the DETAIL chain of the entry, so operations in other sections, such as
        // BEFORE of a screen, are not found this way; those tests walk the chain of the section
        // themselves.
        return ops_in(be24(entry(name), PROC_DETAIL), code);
    }
    // Operand A of a DISPLAY or PRINT operation is the offset of its item record. Other opcodes
    // put something else there, a REFRESH for instance the ACCEPT it names, so item and attr fit
    // only these two kinds of operation.
    uint32_t item(uint32_t op) const { return be24(op, OPR_A); }
    uint16_t attr(uint32_t op) const { return be16(item(op), DPI_ATTR); }
    // Follows the linked list of reports from the header by name. Callers check the result against
    // 0 before they compare it with an operand, because 0 in operand B of a PRINT means the
    // default report.
    uint32_t report(const std::string& name) const { return find_in(header(OPH_REPORTS), REP_NEXT, REP_NAME, name); }

    // Each case's source between the head and the tail gives the case's diagnostics, INFO lines
    // left out.
    void check_cases(const std::string& head, const std::vector<source_case>& cases, const std::string& tail = "") {
        // A newline is added after the case but not after the head, so a head has to end with its
        // own. A head that opens a procedure or screen needs a tail that closes it; with an empty
        // tail each case must be a whole source.
        expect_diagnostics(cases, [&](const std::string& s) { compile(head + s + "\n" + tail); }, false);
    }
};

// One field of each kind the clauses tell apart: unsigned integer, alpha, signed with decimals,
// unsigned with decimals. The constant has to stay above reports, which is built from it during
// static initialisation, and reports has to keep it as its prefix, because a later test cuts off
// fields.size() characters to put in a field n of its own.
const std::string fields = "field n pic 9(4)\nfield a pic x(6)\nfield s pic s9(4).99\nfield u pic 9(4).99\n";
// A procedure with a FULL-PAGE report r1 of 80 columns and 60 lines, and a plain report r2 of 20
// columns.
const std::string reports = fields + "procedure p\nreport name r1 full-page width 80 length 60\nreport name r2 width 20\n";

}  // namespace

// Each case holds one statement inside an open procedure. An empty list means that the statement
// is accepted without a warning, and the text in quotes at the end of a diagnostic is the word the
// compiler stopped at, so a change in parsing order shows up here even when the message stays the
// same.
TEST_F(display_print, DisplayClausesGiveTheirDiagnostics) {
    // The pairs around each limit fix the ranges: row and column run from 1 to 255 when no window
    // is set, and a tag from 1 to 65535. A fraction such as 1,2.5 passes as the position of an
    // item, while the corner of a box at 2.5 is refused. Only the first item needs a position: 'b'
    // after 'a' @ 1,1 simply follows on.
    check_cases(fields + "procedure p\n",
                {
                    {"display 'a'", {"ERROR  Row/Column coordinates are mandatory - 'a'"}},
                    {"display 'a' @ 1,1 'b'", {}},
                    {"display 'a' @ 1,1 @ 2,2", {"ERROR  Duplicate or incompatible clause - '@'"}},
                    {"display 'a' @ 0,1", {"ERROR  Row/Column is invalid or out of range - '0'"}},
                    {"display 'a' @ 256,1", {"ERROR  Row/Column is invalid or out of range - '256'"}},
                    {"display 'a' @ -1,1", {"ERROR  Row/Column is invalid or out of range - '-1'"}},
                    {"display 'a' @ 1,0", {"ERROR  Row/Column is invalid or out of range - '0'"}},
                    {"display 'a' @ 1,256", {"ERROR  Row/Column is invalid or out of range - '256'"}},
                    {"display 'a' @ 1,2.5", {}},
                    {"display 'a' @ 1,1 column 5", {"ERROR  Invalid clause - 'column'"}},
                    {"display 'a' @ 1,1 on r1", {"ERROR  Duplicate or incompatible clause - 'on'"}},
                    {"display 'a' @ 1,1 static", {"ERROR  Duplicate or incompatible clause - 'static'"}},
                    {"display 'a' @ 1,1 font 3", {"ERROR  Duplicate or incompatible clause - 'font'"}},
                    {"display 'a' @ 1,1 data prompt", {"ERROR  Duplicate or incompatible clause - 'prompt'"}},
                    {"display 'a' @ 1,1 prompt sunken", {"ERROR  Duplicate or incompatible clause - 'sunken'"}},
                    {"display 'a' @ 1,1 tag 0", {"ERROR  Numeric value invalid or out of range - '0'"}},
                    {"display 'a' @ 1,1 tag 65536", {"ERROR  Numeric value invalid or out of range - '65536'"}},
                    {"display 'a' @ 1,1 tag 65535", {}},
                    {"display 'a' @ 1,1 colour blue on blue", {"ERROR  Foreground/Background colors are the same - 'blue'"}},
                    {"display 'a' @ 1,1 colour 5", {"ERROR  Not a valid color - '5'"}},
                    {"display 'a' @ 1,1 column-title 'x'", {"WARNING  Clause ignored - 'column-title'"}},
                    {"display 'a' @ 1,1 title 5", {"ERROR  Alphanumeric expression required - '5'"}},
                    {"display 'a' @ 1,1 title 'x' title 'y'", {"ERROR  Duplicate or incompatible clause - 'title'"}},
                    {"display n @ 1,1 pic 'x(5)'", {"ERROR  PICTURE not compatible with field/expression - 'x(5)'"}},
                    {"display a @ 1,1 pic '9(5)'", {"ERROR  PICTURE not compatible with field/expression - '9(5)'"}},
                    {"display a @ 1,1 blank-when-zero", {"ERROR  Field must be numeric - 'blank-when-zero'"}},
                    {"display n @ 1,1 pic '9(4)' blank-when-zero", {"ERROR  Duplicate or incompatible clause - 'blank-when-zero'"}},
                    {"display n @ 1,1 blank-when-zero blank-when-zero", {"ERROR  Duplicate or incompatible clause - 'blank-when-zero'"}},
                    {"display 1 + 'a' @ 1,1", {"ERROR  Mixed numeric and alpha operands in expression - 'a'"}},
                    {"display 'a' @ 1,1 scale 2 scale 3", {"ERROR  Duplicate or incompatible clause - 'scale'"}},
                    {"display 'a' @ 1,1 bitmap", {"ERROR  Syntax error - 'bitmap'"}},
                    {"display bitmap 'f.bmp'", {"ERROR  Syntax error - 'f.bmp'"}},
                    {"display bitmap 5 @ 1,1", {"ERROR  Alphanumeric expression required - '5'"}},
                    {"display bitmap 'f' @ 1,1 background foreground", {"ERROR  Duplicate or incompatible clause - 'foreground'"}},
                    {"display bitmap 'f' @ 1,1 to 5,5", {"ERROR  Syntax error - '5'"}},
                    {"display bitmap 'f' @ 1,1 no-aspect-ratio no-aspect-ratio",
                     {"ERROR  Duplicate or incompatible clause - 'no-aspect-ratio'"}},
                    {"display box @ 1,1", {"ERROR  Syntax error - '1'"}},
                    // The corners of a box are screen positions.
                    {"display box @ 0,1 to @ 2,2", {"ERROR  Row/Column is invalid or out of range - '0'"}},
                    {"box @ 1,1 to @ 2,256", {"ERROR  Row/Column is invalid or out of range - '256'"}},
                    {"box @ 1,1 to @ 2.5,2", {"ERROR  Numeric value invalid or out of range - '2.5'"}},
                },
                "end-procedure\n");
}

// Two groups of cases: first the clauses PRINT takes or refuses, then positions measured against
// the size of a named report. A clause out of place is an ERROR, while a print beyond the size of
// the report is only a WARNING.
TEST_F(display_print, PrintClausesAndReportBoundsGiveTheirDiagnostics) {
    // The end of a print is its column plus its width, and it may equal the report width but not
    // pass it. On r2, 20 columns wide, 'abcdef' at column 14 ends at 14 + 6 = 20 and is accepted,
    // at column 15 it ends at 21 and is warned about. On r1 one character at column 79 ends at 80
    // and fits, at column 80 it does not. COLUMN alone accepts 256 and refuses 301, whereas the
    // column after @ is already refused at 256.
    check_cases(reports,
                {
                    {"print 'x' @ 0,5 on r1", {"ERROR  Row/Column is invalid or out of range - '0'"}},
                    {"print 'x' @ 1000,5 on r1", {"ERROR  Numeric value invalid or out of range - '1000'"}},
                    {"print 'x' @ 2,256 on r1", {"ERROR  Row/Column is invalid or out of range - '256'"}},
                    {"print 'x' @ 2,2.5 on r1", {"ERROR  Numeric value invalid or out of range - '2.5'"}},
                    {"print 'x' column 301", {"ERROR  Row/Column is invalid or out of range - '301'"}},
                    {"print 'x' column 0", {"ERROR  Row/Column is invalid or out of range - '0'"}},
                    {"print 'x' column 256", {}},
                    {"print 'x' in column 5", {}},
                    {"print 'x' in 5", {"ERROR  Syntax error - '5'"}},
                    {"print 'x' @ 2,2 column 5 on r1", {"ERROR  Duplicate or incompatible clause - 'column'"}},
                    {"print 'x' on r1 'y'", {"ERROR  No further expressions can be printed - 'y'"}},
                    {"print 'x' section 's' 'y'", {"ERROR  No further expressions can be printed - 'y'"}},
                    {"print 'x' on r1 on r2", {"ERROR  Duplicate or incompatible clause - 'r2'"}},
                    {"print 'x' on 5", {"ERROR  REPORT name not defined - '5'"}},
                    {"print 'x' section 5", {"ERROR  Alphanumeric expression required - '5'"}},
                    {"print 'x' section 's' section 't'", {"ERROR  Duplicate or incompatible clause - 'section'"}},
                    {"print 'x' tag 5", {"ERROR  Alphanumeric expression required - '5'"}},
                    {"print 'x' font 16", {"ERROR  Numeric value invalid or out of range - '16'"}},
                    {"print 'x' font 2.5", {"ERROR  Numeric value invalid or out of range - '2.5'"}},
                    {"print 'x' font 'a'", {"ERROR  Numeric-literal expected - 'a'"}},
                    {"print 'x' font 3 font 4", {"ERROR  Duplicate or incompatible clause - 'font'"}},
                    {"print 'x' pitch 3", {"ERROR  Clause not implemented - 'pitch'"}},
                    {"print 'x' point 10", {"ERROR  Clause not implemented - 'point'"}},
                    {"print 'x' no bell", {"ERROR  Syntax error - 'bell'"}},
                    {"print 'x' no new-line", {}},
                    {"print 'x' prompt", {"ERROR  Duplicate or incompatible clause - 'prompt'"}},
                    {"print 'x' title 'y'", {"ERROR  Duplicate or incompatible clause - 'title'"}},
                    {"print 'x' background", {"ERROR  Duplicate or incompatible clause - 'background'"}},
                    {"print 'x' double", {"ERROR  Syntax error - 'double'"}},
                    {"print box @ 1,1 to @ 2,2", {"WARNING  Statement not implemented - 'box'"}},
                    {"print bitmap 'f'", {"WARNING  Statement not implemented - 'bitmap'"}},
                    // Report bounds.
                    {"print 'x' @ 2,2", {"ERROR  @ coordinates only valid for named FULL-PAGE reports - '2'"}},
                    {"print 'x' @ 2,2 'y'", {}},
                    {"print 'x' @ 2,2 on r2", {"ERROR  @ coordinates only valid for named FULL-PAGE reports - 'r2'"}},
                    {"print 'x' @ 61,2 on r1", {"WARNING  PRINTing outside report bounds - 'r1'"}},
                    {"print 'x' @ 60,79 on r1", {}},
                    {"print 'x' column 80 on r1", {"WARNING  PRINTing outside report bounds - 'r1'"}},
                    {"print 'abcdef' column 15 on r2", {"WARNING  PRINTing outside report bounds - 'r2'"}},
                    {"print 'abcdef' column 14 on r2", {}},
                },
                "end-procedure\n");
}

// Unlike the other diagnostics here this one quotes no word, since it concerns the source as a
// whole and not one statement.
TEST_F(display_print, PrintWithoutAReportDefinitionIsRefusedAtTheEnd) {
    compile("procedure p\nprint 'x'\nend-procedure\n");
    // The whole list is compared, so a second message about the same PRINT would fail the test as
    // well.
    EXPECT_EQ(diagnostics(), std::vector<std::string>{"ERROR  Report statements used without REPORT definition"});
}

// PRINT may name a report that a later procedure defines. The bounds cannot be checked at the
// PRINT then, so the extremes are remembered per report and compared once the definition is read.
// The first source only has to compile; its warnings are not looked at.
TEST_F(display_print, ReportsNotYetDefinedKeepHowFarPrintReached) {
    // The largest row and column end go into the report's LENGTH and WIDTH places.
    ASSERT_TRUE(compile("procedure p\nprint 'abc' @ 5,10 on r1\nprint 'x' @ 3,40 on r1\nprint 'y' column 2 on r3\n"
                        "end-procedure\nprocedure q\nreport name r1 full-page width 80 length 60\n"
                        "report name r3\nend-procedure\n"))
        << result.output;
    // Every definition is read after the same two prints. They leave row 5, from the first, and
    // column end 41, from the second (40 + 1, against 10 + 3 = 13), so the two extremes come from
    // different statements. Width 30 fails on 41 and length 4 fails on 5. The number quoted is the
    // last word of the definition, whichever bound was passed.
    struct bounds_case {
        const char* definition;
        std::vector<std::string> expect;
    } cases[] = {
        {"report name r1 full-page width 80 length 60", {}},
        {"report name r1 full-page width 30 length 60",
         {"WARNING  Previous PRINT statement/s exceeded report bounds - '60'"}},
        {"report name r1 full-page width 80 length 4",
         {"WARNING  Previous PRINT statement/s exceeded report bounds - '4'"}},
        // Without FULL-PAGE, and a LENGTH not given counts as 0.
        {"report name r1 width 80",
         {"WARNING  Previous PRINT statement/s exceeded report bounds - '80'",
          "ERROR  Previous PRINT statements used @ coordinates - '80'"}},
    };
    // The trace prints the definition with a failure, since the cases share the rest of their
    // source.
    for (const bounds_case& c : cases) {
        SCOPED_TRACE(c.definition);
        // The return value is not checked, because the case without FULL-PAGE is expected to end
        // in an ERROR; the list of diagnostics decides.
        compile(std::string("procedure p\nprint 'abc' @ 5,10 on r1\nprint 'x' @ 3,40 on r1\nend-procedure\nprocedure q\n") +
                c.definition + "\nend-procedure\n");
        EXPECT_EQ(significant(), c.expect) << result.output;
    }
    // Before the definition the places hold row 5 and column end 41 (40 plus one character).
    compile("procedure p\nprint 'abc' @ 5,10 on r1\nprint 'x' @ 3,40 on r1\nend-procedure\nprocedure q\n"
            "report name r1 full-page width 40 length 5\nend-procedure\n");
    // Length 5 equals the largest row and draws nothing, so the single warning comes from the
    // width: 41 is more than 40. The quoted '5' is again just the last word of the definition.
    EXPECT_EQ(significant(), std::vector<std::string>{"WARNING  Previous PRINT statement/s exceeded report bounds - '5'"});
    compile("procedure p\nprint 'abc' @ 5,10 on r1\nprint 'x' @ 3,40 on r1\nend-procedure\nprocedure q\n"
            "report name r1 full-page width 41 length 5\nend-procedure\n");
    // Both bounds equal the remembered extremes and pass, so the limits are inclusive. With the
    // width 40 and length 4 cases above, this fixes the remembered values at exactly 41 and 5.
    EXPECT_EQ(significant(), std::vector<std::string>{});
}

// Five statements give six operations, because the first one shows two expressions and each gets
// an item record of its own. Clauses belong to the expression they follow, which is why nothing of
// BOLD or TAG may appear on the first item.
TEST_F(display_print, DisplayItemsKeepTheirClauses) {
    ASSERT_TRUE(compile(fields + "procedure p\n"
                                 "display 'a' @ 3, 4 'bc' bold underline colour blue on red tag 7 title 'T' @ 2, 1\n"
                                 "display n @ 5, 6 data right background scale 2\n"
                                 "display s @ 7, 8 blank-when-zero foreground inverse centre\n"
                                 "display u @ 9, 1 blank-decimals-when-zero prompt bell\n"
                                 "display a @ 1, 1 pic 'x(3)' sunken no-title\n"
                                 "end-procedure\n"))
        << result.output;
    std::vector<uint32_t> ops = ops_of(OP_DISPLAY);
    // Fatal on purpose of the indexing below: ops[5] would be read past the end if an item were
    // missing.
    ASSERT_EQ(ops.size(), 6u);
    // The first item: position, a translatable literal, no size word, the background default
    // of a procedure and the in-section bit of a position in the DETAIL.
    uint32_t i0 = item(ops[0]);
    EXPECT_EQ(be24(i0, DPI_ROW), 3u);
    EXPECT_EQ(be24(i0, DPI_COL), 4u);
    EXPECT_EQ(at(be24(i0, DPI_VALUE))[OPR_OPCODE], OP_PUSH_TEXT_ITEM);
    // The bits are compared as a whole, not masked, so a stray bit fails too. DPA_DIM is the
    // background default here; no clause of the source asks for it.
    EXPECT_EQ(attr(ops[0]), DPA_IN_SECTION | DPA_DIM);
    EXPECT_EQ(be16(i0, DPI_SIZEWORD), 0);
    EXPECT_EQ(at(i0)[DPI_TYPE], 'A');
    // The second follows on: no position of its own, every clause of its own.
    uint32_t i1 = item(ops[1]);
    // Row and column 0 stand for "no position"; they cannot be confused with a real one, since 0
    // is refused in the source. For the same reason the item lacks DPA_IN_SECTION, although it
    // lies in the same DETAIL.
    EXPECT_EQ(be24(i1, DPI_ROW), 0u);
    EXPECT_EQ(be24(i1, DPI_COL), 0u);
    // DPA_EXTENDED says that the record has the longer part with colours, tag and title. The first
    // item has none of these clauses and lacks the bit; fields of that part are only to be read
    // when it is set.
    EXPECT_EQ(attr(ops[1]), DPA_EXTENDED | DPA_BOLD | DPA_UNDERLINE | DPA_DIM);
    EXPECT_NE(be24(i1, DPI_FG), 0u);
    EXPECT_NE(be24(i1, DPI_BG), 0u);
    EXPECT_EQ(be16(i1, DPI_TAG), 7);
    // The title is an offset to an expression chain, so it has to be non-zero before the next
    // check follows it.
    ASSERT_NE(be24(i1, DPI_TITLE), 0u);
    EXPECT_EQ(at(be24(i1, DPI_TITLE))[OPR_OPCODE], OP_PUSH_TEXT_ITEM);
    EXPECT_EQ(be24(i1, DPI_TITLE_ROW), 2u);
    EXPECT_EQ(be24(i1, DPI_TITLE_COL), 1u);
    // A field keeps its size word, type letter and width.
    uint32_t i2 = item(ops[2]);
    // SCALE also brings in the extended part, while the items with only a picture or appearance
    // words below do without it.
    EXPECT_EQ(attr(ops[2]), DPA_EXTENDED | DPA_IN_SECTION | DPA_DATA | DPA_RIGHT | DPA_DIM);
    EXPECT_EQ(be24(i2, DPI_SCALE), 2u);
    // Without a picture the size word is compared with the one in the field's own record, not with
    // a constant, so this check holds whatever the encoding is.
    EXPECT_EQ(be16(i2, DPI_SIZEWORD), be16(field("n"), FD_SIZEWORD));
    EXPECT_EQ(at(i2)[DPI_WIDTH], 4);
    // BLANK-WHEN-ZERO on a signed 4.2 field; FOREGROUND keeps the item off the background.
    uint32_t i3 = item(ops[3]);
    // The picture is made from the field: s9(4).99 needs one place for the sign, four digits, the
    // point and two decimals, 1 + 4 + 1 + 2 = 8 characters. The sign floats through the leading
    // places, and the last integer digit is a z as well, so that a zero can vanish completely.
    EXPECT_EQ(text(be24(i3, DPI_PICTURE)), "----z.zz");
    EXPECT_EQ(attr(ops[3]), DPA_IN_SECTION | DPA_INVERSE | DPA_CENTRE);
    uint32_t i4 = item(ops[4]);
    // The unsigned field needs no sign place, so the picture has 4 + 1 + 2 = 7 characters. The
    // last integer digit stays a 9: a zero value still shows its 0, and only the decimals can go
    // blank.
    EXPECT_EQ(text(be24(i4, DPI_PICTURE)), "zzz9t99");
    EXPECT_EQ(attr(ops[4]), DPA_IN_SECTION | DPA_PROMPT | DPA_BELL | DPA_DIM);
    // An alpha picture replaces the size word; no picture text is kept for it.
    uint32_t i5 = item(ops[5]);
    EXPECT_EQ(be24(i5, DPI_PICTURE), 0u);
    // The field is x(6), so 3 can only come from the picture x(3). Both the size word and the
    // width have to follow it.
    EXPECT_EQ(be16(i5, DPI_SIZEWORD), 3);
    EXPECT_EQ(at(i5)[DPI_WIDTH], 3);
    // The item has neither the background default nor an extended part: NO-TITLE leaves no title
    // to store.
    EXPECT_EQ(attr(ops[5]), DPA_IN_SECTION | DPA_SUNKEN);
}

// The same DISPLAY gets different bits by section. In BEFORE it has the background default and no
// in-section bit; in DETAIL it is the other way round, and DPA_DIM appears only where BACKGROUND
// is written.
TEST_F(display_print, DisplayInAScreenDetailTakesNoBackgroundDefault) {
    ASSERT_TRUE(compile("screen s\nbefore\ndisplay 'a' @ 1,1\ndetail\ndisplay 'b' @ 2,2\ndisplay 'c' @ 3,3 background\n"
                        "end-screen\n"))
        << result.output;
    uint32_t e = entry("s");
    // BEFORE and DETAIL are separate chains hanging from the screen's entry, so each is read from
    // its own head.
    std::vector<uint32_t> before = chain(be24(e, PROC_BEFORE)), detail_ops = chain(be24(e, PROC_DETAIL));
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(detail_ops.size(), 2u);
    EXPECT_EQ(attr(before[0]), DPA_DIM);
    EXPECT_EQ(attr(detail_ops[0]), DPA_IN_SECTION);
    EXPECT_EQ(attr(detail_ops[1]), DPA_IN_SECTION | DPA_DIM);
}

// ON, SECTION and TAG are written once, at the end of the statement, yet the report and section
// have to reach the items already parsed before them. The column 256 lies beyond the 80 columns of
// r1, which is a warning and does not stop the compile.
TEST_F(display_print, PrintItemsShareTheStatementsReportAndSection) {
    ASSERT_TRUE(compile("field n pic 9(5).99\n" + reports.substr(fields.size()) +
                        "print n + 1 'ab' n column 256 font 3 tag 't' section 's' on r1\n"
                        "print 'x' static sub-script no-new-line\n"
                        "print 'y' super-script no new-line\n"
                        "print 'z'\n"
                        "end-procedure\n",
                        "-l -n -d"))
        << result.output;
    std::vector<uint32_t> ops = ops_of(OP_PRINT_LAYOUT);
    // Three items from the first PRINT and one from each of the other three.
    ASSERT_EQ(ops.size(), 6u);
    uint32_t r1 = report("r1");
    ASSERT_NE(r1, 0u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        uint32_t it = item(ops[i]);
        EXPECT_EQ(be24(ops[i], OPR_B), r1);
        ASSERT_NE(be24(it, DPI_SECTION), 0u);
        // The offsets are compared, not the texts: the section expression is stored once and the
        // items of the statement all point to that one chain.
        EXPECT_EQ(be24(it, DPI_SECTION), be24(item(ops[0]), DPI_SECTION));
        EXPECT_TRUE(attr(ops[i]) & DPA_EXTENDED);
        // Only the last item of a statement ends the line; on the first two the bit would break
        // the line between the expressions.
        EXPECT_EQ(bool(attr(ops[i]) & DPA_END_OF_LINE), i == 2);
    }
    // A computed value of 5 integer digits and 2 decimals; a literal made a print text.
    EXPECT_EQ(be16(item(ops[0]), DPI_SIZEWORD), 0x44C2);
    EXPECT_EQ(at(be24(item(ops[1]), DPI_VALUE))[OPR_OPCODE], OP_PUSH_TEXT_ITEM);
    uint32_t last = item(ops[2]);
    // COLUMN and FONT follow the third expression and are stored with it.
    EXPECT_EQ(be24(last, DPI_COL), 256u);
    EXPECT_EQ(at(last)[DPI_FONT], 3);
    EXPECT_NE(be24(last, DPI_PRINT_TAG), 0u);
    // The default report; the clauses of the print appearance; NO-NEW-LINE in both spellings.
    EXPECT_EQ(be24(ops[3], OPR_B), 0u);
    // No DPA_END_OF_LINE here or on the next item, because both statements suppress the new line;
    // the plain PRINT after them has it again.
    EXPECT_EQ(attr(ops[3]), DPA_EXTENDED | DPA_STATIC | DPA_SUB_SCRIPT);
    EXPECT_EQ(attr(ops[4]), DPA_EXTENDED | DPA_SUPER_SCRIPT);
    EXPECT_EQ(attr(ops[5]), DPA_EXTENDED | DPA_END_OF_LINE);
    // With -d each item has its statement marker before it.
    std::vector<uint32_t> all = detail();
    for (uint32_t op : ops) {
        auto at_op = std::find(all.begin(), all.end(), op);
        // The marker is looked up one place before the operation, so the operation must not be the
        // first of the chain; this stops the test before the iterator is moved in front of the
        // beginning.
        ASSERT_NE(at_op, all.begin());
        EXPECT_EQ(opcode(*(at_op - 1)), OP_STATEMENT);
    }
}

// PRINT BOX draws a warning in the clause cases above, and a warning does not fail the compile.
// Comparing the complete opcode list shows that nothing is left of the statement, and that REPORT
// itself is still there.
TEST_F(display_print, PrintBoxEmitsNothing) {
    ASSERT_TRUE(compile("procedure p\nreport\nprint box @ 1,1 to @ 2,2\nend-procedure\n")) << result.output;
    EXPECT_EQ(opcodes(be24(entry("p"), PROC_DETAIL)), std::vector<int>{OP_REPORT});
}

// A box and an image keep their positions in separate records that the operands point to, while
// the choice of style goes as flags into the word operand of the operation itself.
TEST_F(display_print, DisplayBoxAndBitmap) {
    std::vector<uint32_t> ops = detail_of("procedure p\ndisplay box @ 2,3 to @ 4,5 double\n"
                                          "display bitmap 'f.bmp' @ 1,2 to @ 10,20 background no-aspect-ratio\n"
                                          "display bitmap 'g.bmp' @ 3,4 foreground absolute-coordinates\nend-procedure\n");
    ASSERT_EQ(ops.size(), 3u);
    ASSERT_EQ(opcode(ops[0]), OP_BOX);
    EXPECT_EQ(be16(ops[0], OPR_W), BOXF_DOUBLE);
    EXPECT_EQ(be24(be24(ops[0], OPR_A), BOXR_TO_COL), 5u);
    ASSERT_EQ(opcode(ops[1]), OP_IMAGE);
    EXPECT_EQ(be16(ops[1], OPR_W), IMGF_BACKGROUND | IMGF_NO_ASPECT);
    // The two corners of an image are two position records, one per operand. They are read
    // separately so that a mix-up of FROM and TO would show.
    uint32_t from = be24(ops[1], OPR_A), to = be24(ops[1], OPR_B);
    EXPECT_EQ(be24(from, POS_ROW), 1u);
    EXPECT_EQ(be24(from, POS_COL), 2u);
    EXPECT_EQ(be24(to, POS_ROW), 10u);
    EXPECT_EQ(be24(to, POS_COL), 20u);
    EXPECT_NE(be24(ops[1], OPR_C), 0u);
    EXPECT_EQ(be16(ops[2], OPR_W), IMGF_FOREGROUND | IMGF_ABSOLUTE);
    // A bitmap without TO has no second corner, and operand B stays 0.
    EXPECT_EQ(be24(ops[2], OPR_B), 0u);
    EXPECT_EQ(be16(0, OPH_VERSION), 7);
}

// A position in a window is given in screen coordinates, not counted from the window's corner.
// Missing the window is a WARNING, whereas a value outside the general range is an ERROR.
TEST_F(display_print, PositionsAreCheckedAgainstTheWindow) {
    // The window covers rows 5 to 20 and columns 10 to 70. Position 21,5 misses in both directions
    // and gives two warnings, row first; 6,11 lies inside; 4,20 is above the window although it
    // would be a valid position without one.
    check_cases("field a pic x(6)\nscreen s\n",
                {
                    {"window @ 5,10 to @ 20,70\nprompt @ 21, 5", {"WARNING  Row/Column is invalid or out of range - '21'",
                                                                 "WARNING  Row/Column is invalid or out of range - '5'"}},
                    {"window @ 5,10 to @ 20,70\nprompt @ 6, 11", {}},
                    {"window @ 5,10 to @ 20,70\ndetail\ndisplay 'a' @ 4, 20", {"WARNING  Row/Column is invalid or out of range - '4'"}},
                    {"window @ 5,10 to @ 20,70\ndetail\ndisplay 'a' @ 6, 71", {"WARNING  Row/Column is invalid or out of range - '71'"}},
                    // Against a window the column may go up to 300; outside one only to 255.
                    {"window @ 5,10 to @ 20,70\ndetail\ndisplay 'a' @ 6, 280", {"WARNING  Row/Column is invalid or out of range - '280'"}},
                    {"detail\ndisplay 'a' @ 6, 280", {"ERROR  Row/Column is invalid or out of range - '280'"}},
                    {"window @ 5,10 to @ 20,70\ndetail\ndisplay bitmap 'f' @ 30, 20", {"WARNING  Row/Column is invalid or out of range - '30'"}},
                    // The corners of WINDOW itself are not checked against a window, only their range.
                    {"window @ 300,1 to @ 20,70", {"ERROR  Row/Column is invalid or out of range - '300'"}},
                    {"window @ 1.5,1 to @ 20,70", {"ERROR  Numeric value invalid or out of range - '1.5'"}},
                    {"window @ 1,1.5 to @ 20,70", {"ERROR  Numeric value invalid or out of range - '1.5'"}},
                    {"window @ 2,2 to @ 20,70 relative to @ 1,301", {"ERROR  Row/Column is invalid or out of range - '301'"}},
                    {"prompt @ 1.5, 2", {}},
                },
                "end-screen\n");
    // In the DETAIL of a DATA-GRID screen a column against a window is not checked at all: its
    // columns scroll.
    check_cases("object o type memory\n  record k pic 9 end-record\n  key is k\nscreen s\nprimary o\n",
                {
                    {"window @ 5,10 to @ 20,70\ndata-grid occurs 5\ndetail\ndisplay 'a' @ 6, 280", {}},
                    {"window @ 5,10 to @ 20,70\ndata-grid occurs 5\ndetail\naccept k @ 6, 280", {}},
                    {"data-grid occurs 5\ndetail\ndisplay 'a' @ 6, 280", {"ERROR  Row/Column is invalid or out of range - '280'"}},
                },
                "end-screen\n");
    // A fractional position stays an expression and needs version 7.
    ASSERT_TRUE(compile("screen s\nprompt @ 1.5, 2\nend-screen\n")) << result.output;
    uint32_t e = entry("s");
    // The place holds either a plain number or an expression chain, told apart by NUM_CHAIN_BIT.
    // Row 1.5 sets the bit, while column 2 of the same prompt stays a number, so each coordinate
    // is decided for itself.
    EXPECT_TRUE(be24(e, PROC_PROMPT_ROW) & NUM_CHAIN_BIT);
    EXPECT_EQ(be24(e, PROC_PROMPT_COL), 2u);
    EXPECT_EQ(be16(0, OPH_VERSION), 7);
}

// The colour clause may stand before or after OCCURS, but only once. REVIEW without OCCURS is
// refused even when its colour is valid.
TEST_F(display_print, ReviewTakesItsColourPair) {
    check_cases("object o type memory\n  record k pic 9 end-record\n  key is k\nscreen s\nprimary o\n",
                {
                    {"review occurs 5 colour blue on red", {}},
                    {"review colour blue on red occurs 5", {}},
                    {"review occurs 5 colour blue on red colour red", {"ERROR  Duplicate or incompatible clause - 'colour'"}},
                    {"review occurs 5 colour 7", {"ERROR  Not a valid color - '7'"}},
                    {"review occurs 5 colour red on red", {"ERROR  Foreground/Background colors are the same - 'red'"}},
                    {"review colour red", {"ERROR  REVIEW/DATA-GRID requires OCCURS factor"}},
                },
                "end-screen\n");
    // The screen has a colour of its own before the REVIEW, so the test can see that the two
    // settings land in different places of the entry and do not overwrite each other.
    ASSERT_TRUE(compile("object o type memory\n  record k pic 9 end-record\n  key is k\nscreen s\nprimary o\n"
                        "colour red\nreview occurs 5 colour blue on red\nend-screen\n"))
        << result.output;
    uint32_t e = entry("s");
    EXPECT_NE(be24(e, PROC_REVIEW_FG), 0u);
    EXPECT_NE(be24(e, PROC_REVIEW_BG), 0u);
    EXPECT_NE(be24(e, PROC_REVIEW_FG), be24(e, PROC_REVIEW_BG));
    // A single colour without ON is taken as the background, so red goes here and the foreground
    // stays 0.
    EXPECT_NE(be24(e, PROC_BACKGROUND), 0u);
    EXPECT_EQ(be24(e, PROC_FOREGROUND), 0u);
}

// REFRESH looks for an ACCEPT of the field anywhere in the same screen, so REFRESH b compiles
// before the ACCEPT it needs has been read. An ACCEPT in another screen does not count, as the
// cases at the end show.
TEST_F(display_print, RefreshNamesTheFieldsAccept) {
    ASSERT_TRUE(compile("field a pic x(6)\nfield b pic x(6)\nscreen s\naccept a @ 1,1\nrefresh a\nrefresh b\n"
                        "accept b @ 2,1\nend-screen\n"))
        << result.output;
    std::vector<uint32_t> ops = detail("s");
    std::vector<uint32_t> accepts, refreshes;
    // Both lists keep the order of the chain, so index 0 belongs to field a and index 1 to field b
    // in each.
    for (uint32_t op : ops) {
        if (opcode(op) == OP_ACCEPT) accepts.push_back(op);
        if (opcode(op) == OP_REFRESH) refreshes.push_back(op);
    }
    ASSERT_EQ(accepts.size(), 2u);
    ASSERT_EQ(refreshes.size(), 2u);
    // The ACCEPT before, and the one further down the screen.
    EXPECT_EQ(be24(refreshes[0], OPR_A), accepts[0]);
    // This operand points forward in the chain: its ACCEPT comes after the REFRESH and could only
    // be filled in later.
    EXPECT_EQ(be24(refreshes[1], OPR_A), accepts[1]);
    EXPECT_EQ(be16(refreshes[0], OPR_W), REFRESH_ACCEPT);

    // No tail is passed, since the cases close their screens themselves and one of them needs two.
    // An undefined field gets its own message, not the one about a missing ACCEPT.
    check_cases("field a pic x(6)\nfield b pic x(6)\n",
                {
                    {"screen s\naccept a @ 1,1\nrefresh b\nend-screen", {"ERROR  REFRESHed field not ACCEPTed - 'b'"}},
                    {"screen s\nrefresh a\nend-screen\nscreen t\naccept a @ 1,1\nend-screen",
                     {"ERROR  REFRESHed field not ACCEPTed - 'a'"}},
                    {"screen s\nrefresh c\nend-screen", {"ERROR  Field not defined - 'c'"}},
                });
}

// Checks the dump tool against a file from the compiler, with one DISPLAY item and one PRINT item
// that between them carry a tag, a title, a picture and a font.
TEST_F(display_print, DumpShowsTheItems) {
    ASSERT_TRUE(compile("field s pic s9(4).99\nprocedure p\nreport name r1 full-page width 80 length 60\n"
                        "display 'a' @ 3, 4 tag 7 title 'T' @ 2, 1\nprint s blank-when-zero @ 5, 6 on r1 font 2\n"
                        "end-procedure\n"))
        << result.output;
    // TVX_BIN_DIR is joined with the neighbouring literals, so it has to be a string literal
    // itself. The single quotes keep a path with spaces together in the shell.
    run_result dump = run_command("'" TVX_BIN_DIR "/tvxopdump' '" + dir.str() + "/prog.op6'");
    // The expected pieces stop at "chain@", because the offset that follows depends on the layout
    // of the file.
    EXPECT_NE(dump.output.find("[ row=3 col=4 value=chain@"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("tag=7 title=chain@"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("title-row=2 title-col=1 ]"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("[ row=5 col=6 value=chain@"), std::string::npos) << dump.output;
    // The width of 8 is the length of the picture built for BLANK-WHEN-ZERO on s9(4).99, as in the
    // item test above.
    EXPECT_NE(dump.output.find("picture=\"----z.zz\" attr=0x0041 size=0x2482 type='N' width=8 font=2 ]"), std::string::npos)
        << dump.output;
}
