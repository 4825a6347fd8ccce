// ACCEPT's clauses as the real tvxcompile compiles them: the diagnostics of small sources, the
// descriptors, value and function-key nodes and LOOKUP records it writes, the validation text a
// data dictionary holds for a field, and RE-ENTER naming the field of an ACCEPT.
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "files/dict.h"
#include "format/op_dump.h"
#include "foundation/value.h"
#include "tests/compiler/statement_table.h"
#include "tests/compiler/dict_compile.h"
#include "tests/files/dict_support.h"
#include "tests/support/cases.h"

namespace {

// The source of a case is the DETAIL of screen s.
using error_case = diagnostic_case;

// An alpha field, a signed and an unsigned numeric field, and objects to look values up in: a
// memory file with a two-part key and a numeric key, a relational table with one alpha key
// field, a sequential file.
const std::string declarations =
    "field f pic x(5)\nfield n pic s9(4)v99\nfield u pic 9(4)v99\n"
    "object m type memory\n  record ma pic x(4) mb pic x(4) mn pic 9(3) end-record\n"
    "  key is ma mb unique\n  key is mn\n"
    "object t type indexed file \"t\"\n  record ta pic x(4) tn pic 9(3) end-record\n  key is ta unique\n"
    "object q type sequential file \"q.dat\"\n  record qa pic x(4) end-record\n";

// Fixture for ACCEPT compiled without a dictionary. compile_detail puts a test's clauses into
// screen s, and the test then reads either the diagnostics or the table written. Each ACCEPT
// operation names a descriptor through A and gives the descriptor's length through W. A descriptor
// ends after the last field its clauses use, so a field beyond that length is not part of it and
// its bytes belong to something else.
class accept_clauses : public compiled_table {
protected:
    // The heading stands between the screen line and detail and must end in its own newline, while
    // the body gets one added. The result is false when no table could be read, which tests of
    // faulty sources ignore because they look at the diagnostics alone.
    bool compile_detail(const std::string& body, const std::string& heading = "") {
        return compile(declarations + "screen s\n" + heading + "detail\n" + body + "\nend-screen\n");
    }
    // Each case's body compiled as the DETAIL of screen s (after the heading) gives the case's
    // diagnostics, INFO lines left out.
    template <class Cases> void expect_detail_diagnostics(const Cases& cases, const std::string& heading = "") {
        // Most cases use only a few of the shared declarations, so the INFO lines about
        // unreferenced fields are left out; otherwise each case would have to list them.
        expect_diagnostics(cases, [&](const std::string& body) { compile_detail(body, heading); }, false);
    }
    // The ACCEPT operations of a chain, in order.
    std::vector<uint32_t> accepts(uint32_t first) const { return ops_in(first, OP_ACCEPT); }
    // Screens stand in the same list of entries as procedures, so entry finds s by name there.
    std::vector<uint32_t> detail_accepts() const { return accepts(be24(entry("s"), PROC_DETAIL)); }
    uint32_t desc(uint32_t op) const { return be24(op, OPR_A); }
    // W is the descriptor's length in bytes, not a size of the accepted field.
    int length(uint32_t op) const { return be16(op, OPR_W); }
    uint32_t object(const std::string& name) const { return find_in(header(OPH_OBJECTS), OBJ_NEXT, OBJ_NAME, name); }
    // The kind letter and text of a one-operation chain that pushes a text item; the text of a
    // one-operation literal chain.
    std::string item_text(uint32_t chain) const {
        // This hides the base class's method of the same name and adds literals. A literal comes
        // back bare, as in "sales.hlp", while a text item comes back with its kind letter, as in
        // "H Tip", so an expected string also tells which of the two was compiled.
        if (!chain || be24(chain, OPR_NEXT)) return "?";
        if (at(chain)[OPR_OPCODE] == OP_PUSH_LITERAL) {
            // The literal's length is taken from W, so its bytes are not read up to a terminating
            // zero.
            return std::string(reinterpret_cast<const char*>(at(be24(chain, OPR_A))), be16(chain, OPR_W));
        }
        return compiled_table::item_text(chain);
    }
};

}  // namespace

// Each case is compiled as a source of its own, and its list is compared whole and in order: an
// extra message fails the case just as an absent one does, and an empty list means neither ERROR
// nor WARNING.
TEST_F(accept_clauses, SmallSourcesGiveTheirDiagnostics) {
    // The overflow cases fix the last usable column at 132. The field f is five wide, so at column
    // 128 it ends on 132 and passes, and at 129 it ends on 133 and is warned. With pic x(40) at
    // column 100 it would end on 139. Where a clause is dropped, nothing is said about its
    // content: the second picture 9(4) would be refused for f if it stood alone.
    const error_case cases[] = {
        // Pictures.
        {"alpha picture of a numeric field", "accept n @ 1,1 pic x(10)",
         {"ERROR  PICTURE not compatible with field/expression - 'x(10)'"}},
        {"numeric picture of an alpha field", "accept f @ 1,1 pic 9(3)",
         {"ERROR  PICTURE not compatible with field/expression - '9(3)'"}},
        {"second picture is dropped", "accept f @ 1,1 pic x(3) pic 9(4)", {}},
        {"BLANK-WHEN-ZERO of an alpha field", "accept f @ 1,1 blank-when-zero",
         {"ERROR  Field must be numeric - 'blank-when-zero'"}},
        {"BLANK-WHEN-ZERO after a picture", "accept n @ 1,1 pic zz9.99 blank-when-zero",
         {"ERROR  Duplicate or incompatible clause - 'blank-when-zero'"}},
        {"BLANK-DECIMALS-WHEN-ZERO", "accept n @ 1,1 blank-decimals-when-zero", {}},
        // Help texts.
        {"HELP-CONTEXT", "accept f @ 1,1 help-context 'sales.hlp' 12", {}},
        {"numeric HELP-CONTEXT text", "accept f @ 1,1 help-context 5 12",
         {"ERROR  Alphanumeric expression required - '5'"}},
        {"TOOL-TIP twice", "accept f @ 1,1 tool-tip 'a' help 'b'",
         {"ERROR  Duplicate or incompatible clause - 'help'"}},
        // Allowed values.
        {"ALLOW values, a range and a title", "accept f @ 1,1 allow 'a' 'b' to 'c' value-title 'C' upper-case", {}},
        {"numeric ALLOW value of an alpha field", "accept f @ 1,1 allow 5",
         {"ERROR  Literal value not compatible with field - '5'"}},
        {"a picture decides the type of the values", "accept f @ 1,1 allow 'a' pic x(2)", {}},
        {"ALLOW twice", "accept f @ 1,1 allow 'a' allow 'b'", {"ERROR  Duplicate or incompatible clause - 'allow'"}},
        {"DISALLOW twice", "accept n @ 1,1 disallow 0 disallowed 1",
         {"ERROR  Duplicate or incompatible clause - 'disallowed'"}},
        {"DISALLOW alpha value of a numeric field", "accept n @ 1,1 disallow 0 1 to 'x'",
         {"ERROR  Literal value not compatible with field - 'x'"}},
        {"a value that does not compile", "accept f @ 1,1 allow )",
         {"ERROR  Field name expected - ')'", "ERROR  Literal value expected - ')'"}},
        // Blocks.
        {"VALIDATIONS up to END", "accept f @ 1,1 validations\nset f = 'a'\nend", {}},
        {"VALIDATIONS twice", "accept f @ 1,1 validations\nend-validations validations\nend-validations",
         {"ERROR  Duplicate or incompatible clause - 'validations'"}},
        {"BEFORE-ACCEPT twice", "accept f @ 1,1 before-accept\nend-before-accept before-accept\nend-before-accept",
         {"ERROR  Duplicate or incompatible clause - 'before-accept'"}},
        {"VALIDATIONS without its end", "accept f @ 1,1 validations\nset f = 'a'\nend-screen",
         {"ERROR  Incorrect nesting of conditional statements - 'end-screen'",
          "ERROR  Incorrect nesting of conditional statements - 'end-screen'", "ERROR  END-VALIDATIONS missing"}},
        {"BEFORE-ACCEPT without its end", "accept f @ 1,1 before-accept\nset f = 'a'\nend-screen",
         {"ERROR  Incorrect nesting of conditional statements - 'end-screen'",
          "ERROR  Incorrect nesting of conditional statements - 'end-screen'", "ERROR  END-BEFORE-ACCEPT missing"}},
        {"ON blocks", "accept f @ 1,1 on down-arrow\nset f = 'a'\nend-on on help-key\nend-on on left-arrow\nend", {}},
        {"the same key twice", "accept f @ 1,1 on up-arrow\nend-on on up-arrow\nset f = 'b'\nend-on",
         {"ERROR  Duplicate or incompatible clause - 'up-arrow'"}},
        {"HELP-KEY twice", "accept f @ 1,1 on help-key\nend-on on help-key\nend-on",
         {"ERROR  Duplicate or incompatible clause - 'help-key'"}},
        {"an unknown key", "accept f @ 1,1 on page-up\nend-on",
         {"ERROR  Syntax error - 'page-up'", "ERROR  Incorrect nesting of conditional statements - 'end-on'"}},
        {"ON block without its end", "accept f @ 1,1 on up-arrow\nset f = 'a'\nend-screen",
         {"ERROR  Incorrect nesting of conditional statements - 'end-screen'",
          "ERROR  Incorrect nesting of conditional statements - 'end-screen'", "ERROR  END-ON (function key) missing"}},
        {"an ON key right after a foreground colour", "accept f @ 1,1 colour blue on down-arrow\nset f = 'a'\nend-on", {}},
        // Fill and justification.
        {"FILL WITH LEADING", "accept f @ 1,1 fill with leading '0'", {}},
        {"FILL with a long text", "accept f @ 1,1 fill 'ab'", {"WARNING  Can only fill with a single character - 'ab'"}},
        {"FILL with a number", "accept f @ 1,1 fill 5", {"ERROR  Alpha-literal expected - '5'"}},
        {"FILL of a numeric field", "accept n @ 1,1 fill spaces", {"ERROR  Can only fill an alpha field"}},
        {"JUSTIFY after FILL", "accept f @ 1,1 fill zeros justify",
         {"ERROR  Duplicate or incompatible clause - 'justify'"}},
        {"FILL after JUSTIFY", "accept f @ 1,1 right-justify fill trailing space",
         {"ERROR  Duplicate or incompatible clause - 'space'"}},
        {"JUSTIFY of a numeric field", "accept n @ 1,1 justify", {"ERROR  Can only justify an alpha field"}},
        // Titles, colours, scale, EDIT.
        {"NO-TITLE drops later titles", "accept f @ 1,1 no-title title 'a' title 'b'", {}},
        {"COLUMN-TITLE outside a data grid", "accept f @ 1,1 column-title 'a'", {"WARNING  Clause ignored"}},
        {"COLOUR pair", "accept f @ 1,1 colour blue on red", {}},
        {"a colour that is no colour", "accept f @ 1,1 colour 5", {"ERROR  Not a valid color - '5'"}},
        {"negative SCALE", "accept n @ 1,1 scale -2", {}},
        {"SCALE twice", "accept n @ 1,1 scale 2 scale 3", {"ERROR  Duplicate or incompatible clause - 'scale'"}},
        {"EDIT", "accept f @ 1,1 edits 'x' bold", {"ERROR  EDIT clause no longer supported"}},
        {"HELP-SCREEN", "accept ta @ 1,1 help-screen primary t showing ta tn", {}},
        {"HELP-SCREEN after ON HELP-KEY", "accept ta @ 1,1 on help-key\nend-on help-screen primary t showing ta",
         {"ERROR  Duplicate or incompatible clause - 'help-screen'"}},
        {"ON HELP-KEY after HELP-SCREEN", "accept ta @ 1,1 help-screen primary t showing ta on help-key\nend-on",
         {"ERROR  Duplicate or incompatible clause - 'help-key'"}},
        // Finishing.
        {"line overflow", "accept f @ 5,100 pic x(40)", {"WARNING  Display/Print line overflow - 'x(40)'"}},
        {"the last column that fits", "accept f @ 5,128", {}},
        {"one column more", "accept f @ 5,129", {"WARNING  Display/Print line overflow - '129'"}},
        {"a conditional title", "accept f @ 1,1 title 'a' when f = 'b'", {"WARNING  TITLEs are not conditional - 'f'"}},
        {"a conditional title kept on the screen", "accept f @ 1,1 title 'a' when f = 'b' no-clear", {}},
        // LOOKUP.
        {"LOOKUP on a two-part key without the field", "accept f @ 1,1 lookup m",
         {"WARNING  ACCEPTed field not in index for LOOKUP"}},
        {"LOOKUP of the key field itself", "accept ta @ 1,1 lookup t", {}},
        {"LOOKUP with the key of another type", "accept n @ 1,1 lookup t",
         {"ERROR  Key values not compatible with key format required - 't'"}},
        {"LOOKUP on a numeric key", "accept u @ 1,1 lookup in m on index 2", {}},
        {"LOOKUP NOT with key values", "accept f @ 1,1 lookup not in t key f", {}},
        {"LOOKUP in a sequential file", "accept f @ 1,1 lookup q",
         {"ERROR  I/O operation invalid for object's file type - 'q'"}},
        {"LOOKUP in an unknown object", "accept f @ 1,1 lookup zz", {"ERROR  Object not defined in dictionary - 'zz'"}},
        {"LOOKUP twice skips the second with its clauses", "accept f @ 1,1 lookup t lookup m on index 2 key u bold",
         {"ERROR  Duplicate or incompatible clause - 'lookup'"}},
        {"LOOKUP ended by a function key", "accept f @ 1,1 lookup t on down-arrow\nset f = 'a'\nend-on", {}},
        {"TIME-OUT with ON ERROR after LOOKUP", "accept f @ 1,1 time-out 5 lookup t on error\nset f = 'a'\nend-on", {}},
    };
    expect_detail_diagnostics(cases);
}

TEST_F(accept_clauses, PositionsAreCheckedAgainstRangeWindowAndReviewArea) {
    // The window covers rows 5 to 20 and columns 10 to 70, and the cases step just outside each
    // edge: rows 4 and 21, columns 9 and 71.
    const std::string window = "window @ 5, 10 to @ 20, 70\n";
    // Ten entries of two lines, starting at row 5, cover rows 5 to 24. Row 6 is therefore still in
    // the first entry, row 7 begins the second and is refused, and row 25 is below the area and
    // allowed again.
    const std::string review = "primary t\nreview occurs 10 by 2\n";
    struct position_case {
        const char* what;
        std::string heading, body;
        std::vector<std::string> expect;
    } cases[] = {
        {"negative row", "", "accept f @ -1,3", {"ERROR  Row/Column is invalid or out of range - '-1'"}},
        {"row and column 0", "", "accept f @ 0,0",
         {"ERROR  Row/Column is invalid or out of range - '0'", "ERROR  Row/Column is invalid or out of range - '0'"}},
        {"fractional row", "", "accept f @ 2.5,3", {}},
        {"column past 255", "", "accept f @ 3,256",
         {"ERROR  Row/Column is invalid or out of range - '256'", "WARNING  Display/Print line overflow - '256'"}},
        {"above the window", window, "accept f @ 4,12", {"WARNING  Row/Column is invalid or out of range - '4'"}},
        {"below the window", window, "accept f @ 21,12", {"WARNING  Row/Column is invalid or out of range - '21'"}},
        {"left of the window", window, "accept f @ 6,9", {"WARNING  Row/Column is invalid or out of range - '9'"}},
        {"right of the window", window, "accept f @ 6,71", {"WARNING  Row/Column is invalid or out of range - '71'"}},
        {"title right of the window", window, "accept f @ 6,12 title 'x' @ 6,80",
         {"WARNING  Row/Column is invalid or out of range - '80'"}},
        {"inside the window", window, "accept f @ 6,12", {}},
        {"second line of the first entry", review, "accept f @ 5,3\naccept f @ 6,3", {}},
        {"inside the second entry", review, "accept f @ 5,3\naccept f @ 7,3",
         {"ERROR  REVIEW field/expr. not at start of review area - '3'"}},
        {"past the review area", review, "accept f @ 5,3\naccept f @ 25,3", {}},
        {"an expression row", review, "accept f @ 5 + 1,3",
         {"ERROR  Rows in DETAIL of REVIEW screen cannot be expressions - '3'"}},
        {"the first column of a review", review, "accept f @ 5,1", {"WARNING  Currency indicator will be overwritten"}},
        {"the first column of a data grid", "primary t\ndata-grid occurs 10\n", "accept f @ 5,1", {}},
    };
    // The heading differs from case to case, so this loop compiles them itself;
    // expect_detail_diagnostics takes one heading for its whole table.
    for (const position_case& c : cases) {
        SCOPED_TRACE(c.what);
        compile_detail(c.body, c.heading);
        EXPECT_EQ(significant(), c.expect) << result.output;
    }
    // The first ACCEPT of a REVIEW's DETAIL sets the review area's first row.
    ASSERT_TRUE(compile_detail("accept f @ 7,3\naccept f @ 8,3", review)) << result.output;
    // The second ACCEPT, on row 8, is the second line of the first entry and must not move the
    // start of the area away from 7.
    EXPECT_EQ(be16(entry("s"), PROC_REVIEW_ROW), 7);
}

// Three pictures are compiled in one screen: an edited numeric one, one with a DR sign and an
// alpha one. Each must override what the field's declaration gives, and only the numeric kind
// leaves an edit text behind.
TEST_F(accept_clauses, PictureReplacesSizeWordWidthAndEditText) {
    ASSERT_TRUE(compile_detail("accept n @ 1,1 pic zz9.99\naccept n @ 2,1 pic 9(3)dr\naccept f @ 3,1 pic x(12)"))
        << result.output;
    std::vector<uint32_t> ops = detail_accepts();
    ASSERT_EQ(ops.size(), 3u);
    uint32_t d = desc(ops[0]);
    // The picture zz9.99 prints six characters, the point included. The size word counts digits
    // instead, three before the point and two after it.
    EXPECT_EQ(be16(d, ACD_WIDTH), 6);
    EXPECT_TRUE(fld_is_number(be16(d, ACD_SIZEWORD)));
    // The field is declared with four integer digits and the picture has three, so an equal size
    // word would mean that the declaration had been kept.
    EXPECT_NE(be16(d, ACD_SIZEWORD), be16(field("n"), FD_SIZEWORD));
    EXPECT_EQ(fld_integers(be16(d, ACD_SIZEWORD)), 3);
    EXPECT_EQ(fld_decimals(be16(d, ACD_SIZEWORD)), 2);
    EXPECT_NE(be24(d, ACD_PICTURE), 0u) << "a numeric picture's edit text";
    EXPECT_FALSE(text(be24(d, ACD_PICTURE)).empty());
    EXPECT_EQ(be16(d, ACD_FLAGS) & ACCF_DR_SIGN, 0);
    EXPECT_EQ(be16(desc(ops[1]), ACD_FLAGS) & ACCF_DR_SIGN, ACCF_DR_SIGN);
    uint32_t alpha = desc(ops[2]);
    EXPECT_EQ(be24(alpha, ACD_PICTURE), 0u) << "an alpha picture keeps no edit text";
    // For an alpha field the size word is the plain number of characters, so x(12) gives 12 both
    // here and as the width, in place of the 5 that f declares.
    EXPECT_EQ(be16(alpha, ACD_SIZEWORD), 12);
    EXPECT_EQ(be16(alpha, ACD_WIDTH), 12);
    // Nothing in the third ACCEPT needs a field of the descriptor's variable part, so the
    // descriptor stops at its minimum length.
    EXPECT_EQ(length(ops[2]), ACD_MIN_SIZE);
}

TEST_F(accept_clauses, BlankWhenZeroBuildsItsPicture) {
    // The picture of the one ACCEPT of the body.
    auto picture = [&](const char* body) -> std::string {
        // The lambda returns a string, so it cannot use the ASSERT macros, which need a void
        // function. A failed compile or a wrong number of ACCEPTs comes back as a text in
        // parentheses, which then shows up as the mismatch.
        if (!compile_detail(body)) return "(not compiled) " + result.output;
        std::vector<uint32_t> ops = detail_accepts();
        if (ops.size() != 1) return "(" + std::to_string(ops.size()) + " accepts)";
        return text(be24(desc(ops[0]), ACD_PICTURE));
    };
    // The pictures follow from the declarations. For u, 9(4)v99, four z stand before the point and
    // two after it. The signed n needs one more place for its sign, so four minus signs and a z
    // stand before its point. With BLANK-DECIMALS-WHEN-ZERO the last integer digit is a 9, so a
    // zero still shows there, and t99 takes the place of the decimals.
    expect_results<const char*, const char*>(picture, {
        {"accept n @ 1,1 blank-when-zero", "----z.zz"},
        {"accept u @ 1,1 blank-decimals-when-zero", "zzz9t99"},
        {"accept u @ 1,1 blank-when-zero", "zzzz.zz"},
        {"accept n @ 1,1 blank-decimals-when-zero", "----9t99"},
    });
}

// Four ACCEPTs share one screen, each with a different set of clauses, so that the lengths as well
// as the contents of their descriptors can be compared.
TEST_F(accept_clauses, TextsColoursScaleAndFillGoToTheirPlaces) {
    ASSERT_TRUE(compile_detail(
        "accept f @ 1,1 help-context 'sales.hlp' 12 colour blue on red fill with leading '*' tool-tip 'Tip'\n"
        "accept n @ 2,1 scale -2 no-title title 'dropped' colour green\n"
        "accept f @ 3,1 justify\n"
        "accept f @ 4,1 title @ 4,20 title 'Kept' @ 3,20"))
        << result.output;
    std::vector<uint32_t> ops = detail_accepts();
    ASSERT_EQ(ops.size(), 4u);
    uint32_t d = desc(ops[0]);
    // The descriptor ends with the last field in use. Here that is the three-byte help number, so
    // the length is its position plus 3; the other lengths in these tests are worked out the same
    // way.
    EXPECT_EQ(length(ops[0]), ACD_HELP_NUMBER + 3);
    // The help file's name is pushed as a literal and so has no kind letter, while the tool tip
    // below is a text item of kind H.
    EXPECT_EQ(item_text(be24(d, ACD_HELP_CONTEXT)), "sales.hlp");
    EXPECT_EQ(be24(d, ACD_HELP_NUMBER), 12u);
    EXPECT_EQ(item_text(be24(d, ACD_HELP)), "H Tip");
    EXPECT_NE(be24(d, ACD_FG), 0u);
    EXPECT_NE(be24(d, ACD_BG), 0u);
    EXPECT_NE(be24(d, ACD_FG), be24(d, ACD_BG));
    EXPECT_EQ(at(d)[ACD_FILL], '*');
    EXPECT_EQ(be16(d, ACD_FLAGS) & ACCF_FILL_LEFT, ACCF_FILL_LEFT);

    uint32_t n = desc(ops[1]);
    EXPECT_EQ(length(ops[1]), ACD_SCALE + 3);
    uint32_t scale = be24(n, ACD_SCALE);
    // Such a number field holds either the value itself, as the 12 of HELP-CONTEXT above, or, with
    // NUM_CHAIN_BIT set, a reference to an expression. A reader has to test the bit before using
    // the number.
    EXPECT_TRUE(scale & NUM_CHAIN_BIT) << "a negative scale is kept as an expression";
    EXPECT_EQ(be24(n, ACD_TITLE), 0u) << "NO-TITLE drops the title";
    EXPECT_NE(be24(n, ACD_FG), 0u);
    // Only one colour was given, so the background stays 0 and does not repeat the foreground.
    EXPECT_EQ(be24(n, ACD_BG), 0u);

    uint32_t j = desc(ops[2]);
    // JUSTIFY has no field of its own: it is kept as a fill with leading spaces. This is why FILL
    // and JUSTIFY on one ACCEPT are reported as duplicates of each other.
    EXPECT_EQ(at(j)[ACD_FILL], ' ');
    EXPECT_EQ(be16(j, ACD_FLAGS) & ACCF_FILL_LEFT, ACCF_FILL_LEFT);
    // The fill character is a single byte, so 1 is added to its position and not the 3 of an
    // offset.
    EXPECT_EQ(length(ops[2]), ACD_FILL + 1);

    uint32_t t = desc(ops[3]);
    // The first TITLE gives only a position, 4,20, and the second gives both a text and a
    // position, 3,20. The descriptor must end up with the text and position of the second.
    EXPECT_EQ(item_text(be24(t, ACD_TITLE)), "D Kept");
    EXPECT_EQ(be24(t, ACD_TITLE_ROW), 3u) << "the last title position counts";
    EXPECT_EQ(be24(t, ACD_TITLE_COL), 20u);
}

TEST_F(accept_clauses, AllowedValuesKeepSourceOrderRangesAndTitles) {
    ASSERT_TRUE(compile_detail("accept f @ 1,1 allow 'a' 'b' to 'c' value-title 'Bees' 'd' upper-case\n"
                               "accept u @ 2,1 disallowed 0 5 to 9"))
        << result.output;
    std::vector<uint32_t> ops = detail_accepts();
    ASSERT_EQ(ops.size(), 2u);
    uint32_t d = desc(ops[0]);
    EXPECT_EQ(be16(d, ACD_FLAGS) & ACCF_UPPER, ACCF_UPPER) << "UPPER-CASE ends the list and is read";
    // The list 'a' 'b' to 'c' 'd' gives three nodes, not four, since a range is one node with both
    // its ends.
    std::vector<uint32_t> values = nodes(be24(d, ACD_ALLOW));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(item_text(be24(values[0], AVN_VALUE)), "a");
    // An upper end of 0 marks a single value, so a reader must not take it as the end of a range.
    EXPECT_EQ(be24(values[0], AVN_UPPER), 0u);
    EXPECT_EQ(be24(values[0], AVN_TITLE), 0u);
    EXPECT_EQ(item_text(be24(values[1], AVN_VALUE)), "b");
    EXPECT_EQ(item_text(be24(values[1], AVN_UPPER)), "c");
    // VALUE-TITLE belongs to the value or range just before it. It stands after 'b' to 'c', so
    // only the middle node carries "Bees".
    EXPECT_EQ(item_text(be24(values[1], AVN_TITLE)), "D Bees");
    EXPECT_EQ(item_text(be24(values[2], AVN_VALUE)), "d");
    EXPECT_EQ(length(ops[0]), ACD_ALLOW + 3);

    uint32_t u = desc(ops[1]);
    EXPECT_EQ(length(ops[1]), ACD_DISALLOW + 3);
    // DISALLOW has a list of its own, built from the same kind of nodes, and leaves the ALLOW list
    // empty.
    EXPECT_EQ(be24(u, ACD_ALLOW), 0u);
    std::vector<uint32_t> banned = nodes(be24(u, ACD_DISALLOW));
    ASSERT_EQ(banned.size(), 2u);
    // The second node is the range 5 to 9, so both of its ends must be set.
    EXPECT_NE(be24(banned[1], AVN_VALUE), 0u);
    EXPECT_NE(be24(banned[1], AVN_UPPER), 0u);
}

// The second ACCEPT carries every kind of block at once: VALIDATIONS with an ACCEPT inside,
// BEFORE-ACCEPT with a RE-ENTER, and two function keys. The test checks which ACCEPT counts as the
// previous one at each of these places.
TEST_F(accept_clauses, BlocksFormCommandGroupsAndKeyNodesStackUp) {
    ASSERT_TRUE(compile_detail("accept f @ 1,1\n"
                               "accept n @ 2,1 validations\naccept u @ 3,1\nend-validations\n"
                               "before-accept\nre-enter\nend-before-accept\n"
                               "on down-arrow\nset f = 'a'\nend-on on help-key\nset f = 'b'\nend-on"))
        << result.output;
    std::vector<uint32_t> ops = detail_accepts();
    ASSERT_EQ(ops.size(), 2u);
    uint32_t d = desc(ops[1]);
    // ACD_PREV links each ACCEPT to the operation of the one before it, not to that one's
    // descriptor.
    EXPECT_EQ(be24(d, ACD_PREV), ops[0]);
    std::vector<uint32_t> inner = accepts(be24(d, ACD_VALIDATIONS));
    ASSERT_EQ(inner.size(), 1u);
    uint32_t in = desc(inner[0]);
    EXPECT_EQ(be16(in, ACD_FLAGS) & ACCF_IN_GROUP, ACCF_IN_GROUP);
    EXPECT_EQ(be24(in, ACD_PREV), ops[1]) << "inside VALIDATIONS the ACCEPT itself is the last one";
    // The group flag belongs to the ACCEPT inside the block; the one that owns the block does not
    // get it.
    EXPECT_EQ(be16(d, ACD_FLAGS) & ACCF_IN_GROUP, 0);
    // BEFORE-ACCEPT sees the ACCEPT before this one: its RE-ENTER returns there.
    uint32_t before = be24(d, ACD_BEFORE);
    // The block is a chain of its own and its operations do not appear in DETAIL, so the RE-ENTER
    // has to be looked for here.
    uint32_t re_enter = 0;
    for (uint32_t op : chain(before))
        if (at(op)[OPR_OPCODE] == OP_RE_ENTER) re_enter = op;
    ASSERT_NE(re_enter, 0u);
    std::vector<uint32_t> outer = detail("s");
    // B of a RE-ENTER names the operation just before the target ACCEPT, not the ACCEPT itself.
    // The loop starts at 1 because it needs a predecessor; it leaves 0 when the ACCEPT is not
    // found behind another operation.
    uint32_t before_first = 0;
    for (size_t i = 1; i < outer.size(); ++i)
        if (outer[i] == ops[0]) before_first = outer[i - 1];
    EXPECT_EQ(be24(re_enter, OPR_B), before_first);
    // Key nodes: the last one given first.
    std::vector<uint32_t> keys = nodes(be24(d, ACD_KEYS));
    ASSERT_EQ(keys.size(), 2u);
    // The source gives DOWN-ARROW first and HELP-KEY second. Each new node goes to the head of the
    // list, so they are read back in reverse, unlike allowed values, which keep the order of the
    // source.
    EXPECT_EQ(be16(keys[0], AKN_KEY), ACCK_HELP_KEY);
    EXPECT_EQ(be16(keys[1], AKN_KEY), ACCK_DOWN_ARROW);
    for (uint32_t k : keys) EXPECT_EQ(opcodes(be24(k, AKN_BLOCK)).back(), OP_ASSIGN);
    // BEFORE-ACCEPT is the last field in use here, so the length also shows that the validations
    // and the keys have their places before it.
    EXPECT_EQ(length(ops[1]), ACD_BEFORE + 3);
}

// The four ACCEPTs differ in where the key value comes from: the accepted field, the key field's
// own contents, a second index, or an explicit KEY clause.
TEST_F(accept_clauses, LookupBuildsAnAccessRecordAndItsKeyValue) {
    ASSERT_TRUE(compile_detail("accept f @ 1,1 lookup not in t\n"
                               "accept ta @ 2,1 lookup t\n"
                               "accept u @ 3,1 lookup m on index 2\n"
                               "accept f @ 4,1 lookup t key 'abcd'"))
        << result.output;
    std::vector<uint32_t> ops = detail_accepts();
    ASSERT_EQ(ops.size(), 4u);
    // A one-part key without the accepted field: the field itself is the key value.
    uint32_t d = desc(ops[0]);
    EXPECT_EQ(be16(d, ACD_FLAGS) & ACCF_LOOKUP_NOT, ACCF_LOOKUP_NOT);
    uint32_t acc = be24(d, ACD_LOOKUP);
    ASSERT_NE(acc, 0u);
    EXPECT_EQ(be24(acc, ACC_OBJECT), object("t"));
    // Without ON INDEX the lookup uses key 1.
    EXPECT_EQ(at(acc)[ACC_KEY_NUMBER], 1);
    EXPECT_EQ(be16(acc, ACC_MODE) & ACCM_ALWAYS, ACCM_ALWAYS);
    std::vector<uint32_t> fields = nodes(be24(acc, ACC_FIELDS));
    ASSERT_EQ(fields.size(), 1u);
    // The access record's field list names ta, the first field of the key of t, although ta does
    // not appear in this ACCEPT.
    EXPECT_EQ(be24(fields[0], FLN_FIELD), field("ta"));
    EXPECT_EQ(be16(fields[0], FLN_FLAGS), 0);
    std::vector<uint32_t> values = nodes(be24(acc, ACC_VALUES));
    ASSERT_EQ(values.size(), 1u);
    std::vector<uint32_t> push = chain(be24(values[0], KVAL_CHAIN));
    ASSERT_EQ(push.size(), 1u);
    EXPECT_EQ(at(push[0])[OPR_OPCODE], OP_PUSH_FIELD);
    EXPECT_EQ(be24(push[0], OPR_B), field("f"));
    // The value is pushed with the size word of f, which is x(5), and not with that of the key
    // field ta, which is x(4).
    EXPECT_EQ(be16(push[0], OPR_W), be16(field("f"), FD_SIZEWORD));
    // The key field itself: no key value is added.
    EXPECT_EQ(be24(be24(desc(ops[1]), ACD_LOOKUP), ACC_VALUES), 0u);
    // ON INDEX chooses the key; the field list still names the first key's first field.
    uint32_t by_number = be24(desc(ops[2]), ACD_LOOKUP);
    EXPECT_EQ(at(by_number)[ACC_KEY_NUMBER], 2);
    EXPECT_EQ(be24(nodes(be24(by_number, ACC_FIELDS)).at(0), FLN_FIELD), field("ma"));
    // Key 2 is the numeric mn, and the unsigned numeric u serves as its value. The single value
    // node belongs to that key, although the field list names a field of key 1.
    EXPECT_EQ(nodes(be24(by_number, ACC_VALUES)).size(), 1u);
    // Key values given are kept as they are.
    uint32_t keyed = be24(desc(ops[3]), ACD_LOOKUP);
    std::vector<uint32_t> given = nodes(be24(keyed, ACC_VALUES));
    ASSERT_EQ(given.size(), 1u);
    // The KEY clause gives 'abcd', so the one value is a literal; the accepted field f is not
    // added after it.
    EXPECT_EQ(at(be24(given[0], KVAL_CHAIN))[OPR_OPCODE], OP_PUSH_LITERAL);
    EXPECT_EQ(length(ops[3]), ACD_LOOKUP + 3);
}

// RE-ENTER with a field name looks back through the ACCEPTs compiled so far. The first half checks
// the operation it produces, the second which ACCEPTs it can find.
TEST_F(accept_clauses, ReEnterFindsTheAcceptOfANamedField) {
    ASSERT_TRUE(compile_detail("accept f @ 1,1\naccept n @ 2,1\naccept u @ 3,1 read-only\nre-enter f\nre-enter n auto\n"))
        << result.output;
    std::vector<uint32_t> ops = detail("s");
    // Gives the operation in front of the target, the form in which RE-ENTER names an ACCEPT. The
    // answer is 0 when the target is first in the chain or not in it.
    auto before = [&](uint32_t target) {
        for (size_t i = 1; i < ops.size(); ++i)
            if (ops[i] == target) return ops[i - 1];
        return 0u;
    };
    std::vector<uint32_t> acc = detail_accepts();
    ASSERT_EQ(acc.size(), 3u);
    std::vector<uint32_t> re;
    for (uint32_t op : ops)
        if (at(op)[OPR_OPCODE] == OP_RE_ENTER) re.push_back(op);
    ASSERT_EQ(re.size(), 2u);
    EXPECT_EQ(be24(re[0], OPR_B), before(acc[0]));
    EXPECT_EQ(be16(re[0], OPR_W), 0);
    EXPECT_EQ(be24(re[1], OPR_B), before(acc[1]));
    // AUTO is kept in W as 2, where the plain form above has 0.
    EXPECT_EQ(be16(re[1], OPR_W), 2);

    // Two rules lie behind these cases. An ACCEPT that is read-only or suppressed is not a target,
    // so a bare RE-ENTER passes over it to an earlier one. An ACCEPT that fails to compile leaves
    // the chain as it was: after accept 5 the entry of f is still found, while after accept zz
    // there is none to find and a second error follows.
    const error_case cases[] = {
        {"a field without an ACCEPT", "accept f @ 1,1\nre-enter n", {"ERROR  No previous ACCEPT statement in screen - 'n'"}},
        {"a read-only entry cannot be re-entered", "accept f @ 1,1 read-only\nre-enter f",
         {"ERROR  No previous ACCEPT statement in screen - 'f'"}},
        {"a suppressed entry is passed over", "accept f @ 1,1\naccept n suppress\nre-enter", {}},
        {"the ACCEPT being compiled, from its VALIDATIONS", "accept f @ 1,1 validations\nre-enter f\nend-validations", {}},
        {"BEFORE-ACCEPT does not see its own ACCEPT", "accept f @ 1,1 before-accept\nre-enter f\nend-before-accept",
         {"ERROR  No previous ACCEPT statement in screen - 'f'"}},
        {"a check box of the field", "check-box f @ 1,1\nre-enter f", {}},
        {"an ACCEPT without a field leaves the chain", "accept f @ 1,1\naccept 5 @ 1,1\nre-enter",
         {"ERROR  Field name expected - '5'"}},
        {"an ACCEPT of an unknown field leaves the chain", "accept zz @ 1,1\nre-enter",
         {"ERROR  Field not defined - 'zz'", "ERROR  No previous ACCEPT statement in screen - 're-enter'"}},
    };
    // The loop is called directly because each compile here needs one more check, which
    // expect_detail_diagnostics has no place for.
    expect_diagnostics(
        cases,
        [&](const std::string& body) {
            compile_detail(body, "form-entry\n");
            // The comparison sees only lines that begin with the source file's name, so an
            // internal error printed in any other form would pass unseen without this check.
            EXPECT_EQ(result.output.find("Internal error"), std::string::npos) << result.output;
        },
        false);
}

// GET PREVIOUS on the relational table t normally draws a warning. Inside an UP-ARROW or
// LEFT-ARROW block it does not, and the innermost block decides.
TEST_F(accept_clauses, PreviousInAnUpOrLeftArrowBlockIsNotWarned) {
    // The nested cases show that the state is kept for each ACCEPT. A DOWN-ARROW block inside an
    // UP-ARROW block is warned again, and once an inner ACCEPT is finished the outer UP-ARROW
    // block counts as before.
    const error_case cases[] = {
        {"UP-ARROW", "accept f @ 1,1 on up-arrow\nget t previous\nend-on", {}},
        {"LEFT-ARROW", "accept f @ 1,1 on left-arrow\nget t previous\nend-on", {}},
        {"DOWN-ARROW", "accept f @ 1,1 on down-arrow\nget t previous\nend-on",
         {"WARNING  Clause not supported on relational databases - 'previous'"}},
        {"after the block", "accept f @ 1,1 on up-arrow\nend-on\nget t previous",
         {"WARNING  Clause not supported on relational databases - 'previous'"}},
        {"an ACCEPT inside the block has its own",
         "accept f @ 1,1 on up-arrow\naccept n @ 2,1 on down-arrow\nget t previous\nend-on\nend-on",
         {"WARNING  Clause not supported on relational databases - 'previous'"}},
        {"back in the outer block", "accept f @ 1,1 on up-arrow\naccept n @ 2,1\nget t previous\nend-on", {}},
    };
    expect_detail_diagnostics(cases);
}

TEST_F(accept_clauses, DumpShowsTheDescriptorsFields) {
    ASSERT_TRUE(compile_detail("accept f @ 2,3 fill '*' tag 4 pic x(3) on down-arrow\nset f = 'x'\nend-on"))
        << result.output;
    std::vector<uint32_t> ops = detail_accepts();
    ASSERT_EQ(ops.size(), 1u);
    uint32_t d = desc(ops[0]);
    // The source has a single function key, so the head of the key list is its node and the block
    // can be taken from it directly.
    uint32_t block = be24(be24(d, ACD_KEYS), AKN_BLOCK);
    // The offsets depend on how the compiler laid out the table, so the expected line is put
    // together from the values read back, while size, width, row, column, fill and tag are written
    // out from the source. The size and width of 3 come from the picture x(3), not from the five
    // characters of f. TAG is the last field in use and takes two bytes, hence the length.
    char expect[200];
    std::snprintf(expect, sizeof expect,
                  "accept ACCEPT descriptor=@%u length=0x%04x [flags=0x%04x look=0x0000 size=0x0003 width=3 row=2 "
                  "col=3 field=@%u keys=(0xfff8:chain@%u) fill='*' tag=4]",
                  d, ACD_TAG + 2, ACCF_IN_SECTION, field("f"), block);
    EXPECT_EQ(op_dump_op(image.op.data(), image.op.size(), ops[0], false), expect);
    // The chains the descriptor names are dumped with it.
    std::string all = op_dump_chain(image.op.data(), image.op.size(), be24(entry("s"), PROC_DETAIL), false);
    EXPECT_NE(all.find("chain @" + std::to_string(block)), std::string::npos) << all;
}

namespace {

// The size word is used both for the dictionary's entry of price and for the offsets of the fields
// behind it, so a change here moves both together.
const uint16_t PRICE = fld_number_size(FLD_BINARY, 6, 2, false);

// A dictionary whose documentation holds validation text (type 3) for some fields and a column
// title (type 4) for one.
dict_content validations_dictionary() {
    dict_content c;
    // The fields after price take 4, 1, 4 and 4 bytes, so they start at p, p + 4, p + 5 and p + 9,
    // and the record is p + 13 long. A field added to the object must change that length as well.
    const int p = fld_size_bytes(PRICE);
    c.objects = {{"stock", 1, p + 13, "/data/stock", 'I'}};
    c.fields = {{"price", 1, PRICE, -1, 'N', 1, ""}, {"code", 2, 4, -1, 'A', 1, ""},
                {"grade", 3, 1, -1, 'A', 1, ""},     {"shelf", 4, 4, -1, 'A', 1, ""},
                {"plain", 5, 4, -1, 'A', 1, ""},     {"nest", 7, 4, -1, 'A', 1, ""}};
    // Field 7, nest, is left out of the object, which makes the compiler remark that it is in no
    // object; significant() below drops that line.
    c.members = {{1, 1, 0}, {1, 2, p}, {1, 3, p + 4}, {1, 4, p + 5}, {1, 5, p + 9}};
    c.keys = {{1, 1, 0, {{2, false}}}};
    c.docs = {{3, 1, 1, "help 'Price from the dictionary' allow 0 to 999"},
              {3, 1, 2, "default 5"},
              {3, 2, 1, "help 'Dictionary help' upper-case"},
              {3, 3, 1, "optional"},
              {3, 3, 2, "@ 3, 4"},
              {3, 4, 1, "when code = 'x'"},
              {4, 2, 0, "Code title"},
              {3, 6, 1, "bold"},
              {3, 7, 1, "before-accept"},
              {3, 7, 2, "accept code suppress"},
              {3, 7, 3, "end-before-accept"}};
    return c;
}

// Fixture for ACCEPT over the dictionary above. The base class makes the dictionary in the
// engine's database and runs the compiler over it; the methods here pick out the messages and
// descriptors. Its compile() takes a whole source, since the fields come from the dictionary and
// need no declarations.
class accept_dictionary : public dict_compile_test {
protected:
    dict_content dictionary() const override { return validations_dictionary(); }
    // The ERROR and WARNING lines, from the file name on.
    std::vector<std::string> significant() const {
        // Messages about dictionary text begin with the field's name in brackets instead of
        // prog.spl, so whole lines are kept and the tests can check which field and line they
        // name.
        std::vector<std::string> out;
        for (const std::string& line : lines_of(result.output))
            if ((line.find("ERROR") != std::string::npos || line.find("WARNING") != std::string::npos) &&
                line.find("not contained in any objects") == std::string::npos)
                out.push_back(line);
        return out;
    }
    // The header lies at offset 0 of the table, so its fields can be read like those of any other
    // record.
    uint32_t entry(const std::string& n) const { return find_in(be24(0, OPH_PROCS), PROC_NEXT, PROC_NAME, n); }
    // The descriptors of the screen's ACCEPTs; their lengths are left in `lengths`.
    std::vector<int> lengths;
    std::vector<uint32_t> accepts(const std::string& screen) {
        std::vector<uint32_t> out;
        // The lengths belong to the latest call only and run parallel to the returned descriptors,
        // so a second call makes the earlier ones unusable.
        lengths.clear();
        for (uint32_t op = be24(entry(screen), PROC_DETAIL); op; op = be24(op, OPR_NEXT))
            if (at(op)[OPR_OPCODE] == OP_ACCEPT) {
                out.push_back(be24(op, OPR_A));
                lengths.push_back(be16(op, OPR_W));
            }
        return out;
    }
};

}  // namespace

// Three ACCEPTs cover text that is simply taken over, text that competes with clauses in the
// source, and a field without any text.
TEST_P(accept_dictionary, ValidationTextIsReadAsClauses) {
    ASSERT_TRUE(compile("screen s\ndetail\naccept price @ 1,1\naccept code @ 2,1 help 'Source help' lower-case\n"
                        "accept plain @ 3,1\nend-screen\n"))
        << result.output;
    EXPECT_EQ(significant(), std::vector<std::string>{}) << result.output;
    std::vector<uint32_t> d = accepts("s");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(pushed_item(be24(d[0], ACD_HELP)), "H Price from the dictionary");
    uint32_t allow = be24(d[0], ACD_ALLOW);
    ASSERT_NE(allow, 0u);
    // The text says allow 0 to 999, a range, so its one node must have an upper end.
    EXPECT_NE(be24(allow, AVN_UPPER), 0u);
    EXPECT_NE(be24(d[0], ACD_DEFAULT), 0u) << "the second line of the text";
    // OPTIONAL is written neither in the ACCEPT of price nor in its dictionary text, yet the flag
    // is expected along with the clauses that are there, DEFAULT among them. The field plain,
    // which has none of them, must not have it.
    EXPECT_EQ(be16(d[0], ACD_FLAGS) & ACCF_OPTIONAL, ACCF_OPTIONAL);
    // The source's own clauses win: no error for the repeated HELP, no UPPER-CASE beside LOWER-CASE.
    EXPECT_EQ(pushed_item(be24(d[1], ACD_HELP)), "H Source help");
    // Both flags are masked together, so the check fails if the dictionary's UPPER-CASE is added
    // beside the source's LOWER-CASE as well as if it replaces it.
    EXPECT_EQ(be16(d[1], ACD_FLAGS) & (ACCF_UPPER | ACCF_LOWER), ACCF_LOWER);
    // The last length is that of plain. At the minimum size it has taken no clause, so the text
    // stored for field number 6 did not reach it.
    EXPECT_EQ(lengths.back(), ACD_MIN_SIZE) << "another field's text is not read";
    EXPECT_EQ(be16(d[2], ACD_FLAGS) & ACCF_OPTIONAL, 0);
}

// A position and a WHEN condition belong to the source and are refused in dictionary text. The
// first line of grade, optional, is accepted, so only its second line is reported.
TEST_P(accept_dictionary, ClausesTheDictionaryMayNotHoldNameTheField) {
    EXPECT_FALSE(compile("screen s\ndetail\naccept grade @ 1,1\naccept shelf @ 2,1\naccept code @ 3,1\nend-screen\n"));
    // The comparison is of the whole list, so it also shows that the compiler goes on after each
    // refused clause without follow-up errors.
    EXPECT_EQ(significant(), (std::vector<std::string>{
                              "[grade], line 2: ERROR  Clause cannot be specified in dictionary - '@'",
                              "[shelf], line 1: ERROR  Clause cannot be specified in dictionary - 'when'",
                          }))
        << result.output;
    // The ACCEPT after them, and its own dictionary text, compile as usual: no more messages.
}

TEST_P(accept_dictionary, DataGridColumnsTakeTheirTitleFromTheDictionary) {
    // The grid has five entries from row 5, so it covers rows 5 to 9. The first four ACCEPTs are
    // columns on row 5, and the last, on row 12, lies below the grid.
    ASSERT_TRUE(compile("screen g\nprimary stock\ndata-grid occurs 5\ndetail\naccept code @ 5,3\n"
                        "accept plain @ 5,10\naccept code @ 5,20 no-title\naccept code @ 5,30 title 'Own'\n"
                        "accept code @ 12,3\nend-screen\n"))
        << result.output;
    std::vector<uint32_t> d = accepts("g");
    ASSERT_EQ(d.size(), 5u);
    // The title chain, 0 when the descriptor ends before it.
    auto title = [&](size_t i) { return lengths[i] >= ACD_TITLE + 3 ? be24(d[i], ACD_TITLE) : 0u; };
    EXPECT_EQ(pushed_item(title(0)), "D Code title");
    EXPECT_EQ(title(1), 0u) << "no title in the dictionary";
    EXPECT_EQ(title(2), 0u) << "NO-TITLE";
    // A title in the source takes precedence over the one the dictionary holds for the same field.
    EXPECT_EQ(pushed_item(title(3)), "D Own");
    EXPECT_EQ(title(4), 0u) << "below the review area";
}

// A source that ends right after the ACCEPT: the text is read and the end comes back after it.
TEST_P(accept_dictionary, SourceEndingAfterTheAcceptStillReadsTheText) {
    // There is no newline after the ACCEPT and no end-screen, so the compiler meets the end of the
    // source while it still has the field's text to read.
    ASSERT_TRUE(compile("screen s\ndetail\naccept price @ 1,1")) << result.output;
    EXPECT_EQ(significant(), std::vector<std::string>{}) << result.output;
    std::vector<uint32_t> d = accepts("s");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(pushed_item(be24(d[0], ACD_HELP)), "H Price from the dictionary");
}

// An ACCEPT inside a field's validation text does not read its own field's text.
TEST_P(accept_dictionary, ValidationsInsideValidationsAreRefused) {
    EXPECT_FALSE(compile("screen s\ndetail\naccept nest @ 1,1\nend-screen\n"));
    EXPECT_EQ(significant(), std::vector<std::string>{"[nest], line 3: ERROR  Dictionary validations cannot be nested"})
        << result.output;
}

// Each TEST_P above runs once for every engine listed here, with the engine's name as the suffix
// of the test's name.
INSTANTIATE_TEST_SUITE_P(engines, accept_dictionary, ::testing::Values(rdbms_engine::sqlite),
                         [](const auto& info) { return std::string(engine_name(info.param)); });
