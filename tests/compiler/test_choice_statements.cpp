// CHECK-BOX and RADIO-BUTTON: the diagnostics of small sources and the records that a
// FORM-ENTRY screen's choices produce.
#include "tests/compiler/statement_table.h"

namespace {

using error_case = diagnostic_case;

// Fixture for all the tests below. It adds only the source wrapper; compiling and reading the
// compiled result go through what it inherits from compiled_table.
class choice_statements : public compiled_table {
protected:
    // Wraps statements in the smallest FORM-ENTRY screen, always named s, with body placed
    // directly in its DETAIL. The pieces are joined as they stand, so fields and body must each
    // end in a newline; without one, end-screen would run on into the last statement. With the
    // field f pic x and the body check-box f @ 1, 1, the result is six lines: the field, screen s,
    // form-entry, detail, the check box, end-screen.
    std::string screen(const std::string& fields, const std::string& body) {
        return fields + "screen s\nform-entry\ndetail\n" + body + "end-screen\n";
    }
};

}  // namespace

// Each row holds a label, a complete source and the messages expected from it; an empty list
// stands for a source that must compile without any. The quoted token shows how far reading had
// got when the message was raised. A second VALUES is reported at its keyword, but a second WHEN
// at 'b', the end of its condition, so that condition has been read first.
TEST_F(choice_statements, SmallSourcesGiveTheirDiagnostics) {
    // The field's type matters to the cases. Radio buttons with the values 1 and 2 need the
    // numeric n, and 'y' is rejected only because n is numeric, while the 0 beside it passes.
    // Sources that need another layout than screen() gives, such as BEFORE, a procedure or no
    // FORM-ENTRY, are written out in full.
    const std::string x = "field f pic x\n", n = "field f pic 9\n";
    // Several rows pin what happens after the first error. After a repeated VALUES, the trailing
    // bogus draws no message of its own, because the rest of the statement is dropped. In the
    // CONFIRM and VALIDATIONS rows both statements are reported, so the first error must not stop
    // the second statement from being checked. In a REVIEW screen a check box gets a warning but a
    // radio button an error.
    const error_case cases[] = {
        {"check box in BEFORE", "field f pic x\nscreen s\nform-entry\nbefore\ncheck-box f @ 1, 1\nend-screen\n",
         {"ERROR  Statement only valid within the DETAIL of a SCREEN - 'check-box'"}},
        {"check box in a procedure", "field f pic x\nprocedure p\ncheck-box f @ 1, 1\nend-procedure\n",
         {"ERROR  Statement only valid within the DETAIL of a SCREEN - 'check-box'"}},
        {"screen without FORM-ENTRY", "field f pic x\nscreen s\ndetail\ncheck-box f @ 1, 1\nend-screen\n",
         {"ERROR  Statement requires FORM-ENTRY screen - 'check-box'"}},
        {"radio button without FORM-ENTRY", "field f pic 9\nscreen s\ndetail\nradio-button f @ 1, 1 1 title 'a'\nend-screen\n",
         {"ERROR  Statement requires FORM-ENTRY screen - 'radio-button'"}},
        {"after a CONFIRM", screen(x, "confirm\nend-confirm\ncheck-box f @ 1, 1\nradio-button f @ 2, 1 'a' title 'a'\n"),
         {"ERROR  Statement can't be used after a CONFIRM - 'check-box'",
          "ERROR  Statement can't be used after a CONFIRM - 'radio-button'"}},
        {"check box without a position", screen(x, "check-box f title 'a'\n"),
         {"ERROR  Row/Column coordinates are mandatory - 'a'"}},
        {"first radio value without a position", screen(n, "radio-button f 1 title 'a' @ 2, 1 2 title 'b'\n"),
         {"ERROR  Row/Column coordinates are mandatory - '1'"}},
        {"later radio values may omit @", screen(n, "radio-button f @ 1, 1 1 title 'a' 2 title 'b'\n"), {}},
        {"radio value without a title", screen(n, "radio-button f @ 1, 1 1 2 title 'b'\n"),
         {"ERROR  TITLE expected - '2'"}},
        {"radio button without values", screen(n, "radio-button f read-only\n"),
         {"ERROR  No values specified for RADIO-BUTTON"}},
        {"VALUES twice ends the statement", screen(x, "check-box f @ 1, 1 values 'a' 'b' values 'c' 'd' bogus\n"),
         {"ERROR  Duplicate or incompatible clause - 'values'"}},
        {"DEFAULT twice", screen(n, "radio-button f default 1 default 2 @ 1, 1 1 title 'a'\n"),
         {"ERROR  Duplicate or incompatible clause - 'default'"}},
        {"value of the wrong type", screen(n, "check-box f @ 1, 1 values 'y' 0\n"),
         {"ERROR  Value not compatible with field - 'y'"}},
        {"alpha title required", screen(x, "check-box f @ 1, 1 title 5\n"),
         {"ERROR  Alphanumeric expression required - '5'"}},
        {"second position", screen(x, "check-box f @ 1, 1 @ 2, 2\n"),
         {"ERROR  Duplicate or incompatible clause - '@'"}},
        {"second WHEN", screen(x, "check-box f @ 1, 1 when f = 'a' when f = 'b'\n"),
         {"ERROR  Duplicate or incompatible clause - 'b'"}},
        {"unknown clause", screen(x, "check-box f @ 1, 1 zoom 3\n"), {"ERROR  Invalid clause - 'zoom'"}},
        {"no field name", screen(x, "check-box 5 @ 1, 1\n"), {"ERROR  Field name expected - '5'"}},
        {"inside VALIDATIONS", screen(x, "check-box f @ 1, 1 validations\ncheck-box f @ 2, 2\n"
                                        "radio-button f @ 3, 1 'a' title 'a'\nend-validations\n"),
         {"ERROR  Statement is not conditional - 'check-box'", "ERROR  Statement is not conditional - 'radio-button'"}},
        {"block running into the next screen", "field f pic x\nscreen s\nform-entry\ndetail\n"
                                               "check-box f @ 1, 1 before-check-box\nset f = 'a'\nscreen t\nend-screen\n",
         {"ERROR  END missing - 'screen'"}},
        {"REVIEW screen", "field f pic x\nscreen s\nform-entry\nreview occurs 3\ndetail\ncheck-box f @ 1, 1\n"
                          "radio-button f @ 2, 1 'a' title 'a'\nend-screen\n",
         // Both positions go through the checks of the review area too.
         {"ERROR  Primary object required for screen - '3'", "WARNING  Statement not valid in REVIEW/DATA-GRID - 'check-box'",
          "WARNING  Currency indicator will be overwritten", "ERROR  Statement not valid in REVIEW/DATA-GRID - 'radio-button'",
          "ERROR  REVIEW field/expr. not at start of review area - '1'", "WARNING  Currency indicator will be overwritten"}},
    };
    // The lambda is needed because compile belongs to the fixture; the table runner calls it with
    // the source of a case.
    expect_diagnostics(cases, [&](const std::string& s) { compile(s); });
}

// The positions of check boxes, radio buttons and options are read as every screen position
// is: rows 1 to 255, columns 1 to 255 (300 against a window); check boxes and radio buttons
// are checked against the screen's window and may have fractional places, options not.
TEST_F(choice_statements, PositionsAreReadAsScreenPositions) {
    const std::string x = "field f pic x\n", n = "field f pic 9\n";
    // Like screen(), but with a window covering rows 5 to 20 and columns 10 to 70. Positions count
    // from the corner of the screen, not of the window: row 4 is reported as lying above it,
    // although the window itself is 16 rows high.
    auto windowed = [](const std::string& fields, const std::string& body) {
        return fields + "screen s\nform-entry\nwindow @ 5, 10 to @ 20, 70\ndetail\n" + body + "end-screen\n";
    };
    // Severity separates the two limits: a row or column outside 1 to 255 is an error, one outside
    // the window just a warning. The window cases break one edge at a time, so 4, 12 is wrong only
    // in its row and 7, 71 only in its column, one past the right edge. A fractional row on an
    // option fails as a bad number, with a different message from the range check. For a repeated
    // option position the message quotes the column, the last number read.
    const error_case cases[] = {
        {"check box at row 0", screen(x, "check-box f @ 0, 1\n"),
         {"ERROR  Row/Column is invalid or out of range - '0'"}},
        {"check box past column 255", screen(x, "check-box f @ 1, 256\n"),
         {"ERROR  Row/Column is invalid or out of range - '256'"}},
        {"check box at a fractional row", screen(x, "check-box f @ 2.5, 3\n"), {}},
        {"check box above the window", windowed(x, "check-box f @ 4, 12\n"),
         {"WARNING  Row/Column is invalid or out of range - '4'"}},
        {"check box inside the window", windowed(x, "check-box f @ 6, 12\n"), {}},
        {"radio value at a negative row", screen(n, "radio-button f @ -2, 1 1 title 'a'\n"),
         {"ERROR  Row/Column is invalid or out of range - '-2'"}},
        {"radio value right of the window", windowed(n, "radio-button f @ 6, 12 1 title 'a' @ 7, 71 2 title 'b'\n"),
         {"WARNING  Row/Column is invalid or out of range - '71'"}},
        {"option at column 0", screen(x, "option 'a' @ 3, 0\nend-option\n"),
         {"ERROR  Row/Column is invalid or out of range - '0'"}},
        {"option's second corner past 255", screen(x, "option 'a' @ 3, 1 to @ 4, 256\nend-option\n"),
         {"ERROR  Row/Column is invalid or out of range - '256'"}},
        {"option at a fractional row", screen(x, "option 'a' @ 2.5, 1\nend-option\n"),
         {"ERROR  Numeric value invalid or out of range - '2.5'"}},
        {"menu option past row 255", "menu m\noption 'a' @ 256, 1\nend-menu\n",
         {"ERROR  Row/Column is invalid or out of range - '256'"}},
        // A second position is read and dropped: one error, and the clauses after it are read.
        {"option with two positions", "menu m\noption 'a' @ 2, 1 @ 3, 1 hidden\nend-menu\n",
         {"ERROR  Duplicate or incompatible clause - '1'"}},
        {"option with two second corners", "menu m\noption 'a' @ 2, 1 to @ 3, 4 to @ 4, 5 bold\nend-menu\n",
         {"ERROR  Duplicate or incompatible clause - '5'"}},
    };
    expect_diagnostics(cases, [&](const std::string& s) { compile(s); });
}

// Follows the compiled screen from its entry to the DETAIL instructions, and from each instruction
// to its record. A check box has one instruction and one record. A radio button has one
// instruction per value, each with its own value record in OPR_A and a shared group record in
// OPR_C. The PREV links run backwards and hold instruction addresses, not record addresses; a link
// to a radio group names its first instruction.
TEST_F(choice_statements, FormEntryChoicesBuildTheirRecordsAndChain) {
    // The check box has VALIDATIONS but no BEFORE block, and the radio button the reverse, so each
    // record shows both a filled and a zero block address. Compilation is asserted because every
    // later read depends on its output.
    ASSERT_TRUE(compile_clean(screen("field paid pic x\nfield size pic 9 occurs 3\n",
                                     "check-box paid @ 2, 3 title 'Paid' help 'Tick when paid' values 'Y' 'N' default 'N'"
                                     " read-only when size[1] = 2\n"
                                     "validations\nset paid = 'Y'\nend-validations\nend-check-box\n"
                                     "radio-button size[2] @ 4, 3 1 title 'Small' 2 value-title 'Medium' @ 6, 5 3 title 'Large'"
                                     " default 2 before-radio-button\nset paid = 'N'\nend-before-radio-button\nend-radio-button\n"
                                     "check-box paid @ 8, 1\n"))) << result.output;
    // A lower bound, so that raising the version later does not fail the test.
    EXPECT_GE(be16(0, OPH_VERSION), 5);
    uint32_t s = entry("s");
    ASSERT_NE(s, 0u);
    std::vector<uint32_t> ops = chain(be24(s, PROC_DETAIL));
    // Asserted, not merely expected: the fixed indexes ops[0] to ops[4] below rely on exactly
    // these five instructions.
    ASSERT_EQ(opcodes(be24(s, PROC_DETAIL)),
              (std::vector<int>{OP_CHECK_BOX, OP_RADIO_BUTTON, OP_RADIO_BUTTON, OP_RADIO_BUTTON, OP_CHECK_BOX}));

    uint32_t box = be24(ops[0], OPR_A);
    EXPECT_EQ(be24(box, CHK_ROW), 2u);
    EXPECT_EQ(be24(box, CHK_COL), 3u);
    // Zero marks the start of the chain, as no input comes before this check box.
    EXPECT_EQ(be24(box, CHK_PREV), 0u);
    EXPECT_EQ(be24(box, CHK_FIELD), field("paid"));
    EXPECT_EQ(be24(box, CHK_OBJECT), 0u);
    // paid is named without a subscript, so this stays zero; the group for size[2] must have it
    // filled.
    EXPECT_EQ(be24(box, CHK_SUBSCRIPT), 0u);
    // Compared as a whole word, so a stray extra flag fails too. The radio group below, without
    // READ-ONLY, must hold CHOICE_IN_SECTION alone.
    EXPECT_EQ(be16(box, CHK_FLAGS), CHOICE_IN_SECTION | CHOICE_READ_ONLY);
    EXPECT_EQ(item_text(be24(box, CHK_TITLE)), "D Paid");
    EXPECT_EQ(item_text(be24(box, CHK_HELP)), "H Tick when paid");
    // From here on, clauses that compile to something of their own are checked only for being
    // present; what the addresses lead to is not compared.
    EXPECT_NE(be24(box, CHK_TICKED), 0u);
    EXPECT_NE(be24(box, CHK_UNTICKED), 0u);
    EXPECT_NE(be24(box, CHK_DEFAULT), 0u);
    EXPECT_NE(be24(box, CHK_WHEN), 0u);
    EXPECT_NE(be24(box, CHK_VALIDATIONS), 0u);
    EXPECT_EQ(be24(box, CHK_BEFORE), 0u);

    uint32_t group = be24(ops[1], OPR_C);
    // All three values must lead to the same group record, or the field, default and BEFORE block
    // would not be shared.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(be24(ops[i], OPR_C), group);
    EXPECT_EQ(be24(group, RAD_FIRST), ops[1]);
    EXPECT_EQ(be24(group, RAD_PREV), ops[0]);
    EXPECT_EQ(be24(group, RAD_FIELD), field("size"));
    EXPECT_NE(be24(group, RAD_SUBSCRIPT), 0u);
    EXPECT_EQ(be16(group, RAD_FLAGS), CHOICE_IN_SECTION);
    EXPECT_NE(be24(group, RAD_DEFAULT), 0u);
    EXPECT_NE(be24(group, RAD_BEFORE), 0u);
    EXPECT_EQ(be24(group, RAD_VALIDATIONS), 0u);
    // A position is written ahead of its value, so @ 6, 5 belongs to 3, 'Large', and not to
    // 'Medium' before it. 'Medium' has no position and is stored as 0, 0. VALUE-TITLE must give
    // the same kind of title item as TITLE.
    const struct { uint32_t row, col; const char* title; } values[] = {{4, 3, "D Small"}, {0, 0, "D Medium"}, {6, 5, "D Large"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(values[i].title);
        // ops[0] is the check box, so value i sits at i + 1.
        uint32_t node = be24(ops[i + 1], OPR_A);
        EXPECT_EQ(be24(node, RADV_ROW), values[i].row);
        EXPECT_EQ(be24(node, RADV_COL), values[i].col);
        EXPECT_NE(be24(node, RADV_VALUE), 0u);
        EXPECT_EQ(item_text(be24(node, RADV_TITLE)), values[i].title);
    }
    // The last check box follows the radio group in the screen's ACCEPT chain.
    EXPECT_EQ(be24(be24(ops[4], OPR_A), CHK_PREV), ops[1]);
}

TEST_F(choice_statements, AcceptSourcesGiveTheirDiagnostics) {
    const std::string x = "field f pic x(5)\n";
    // Leaves out FORM-ENTRY on purpose of the table: ACCEPT compiles in a plain screen, where the
    // choice statements above are refused.
    auto in_detail = [&](const std::string& body) { return x + "screen s\ndetail\n" + body + "end-screen\n"; };
    // The negative TIME-OUT carries an empty ON ERROR block so that the range error is the only
    // message; without the block, the missing ON ERROR would be a second cause of failure.
    const error_case cases[] = {
        {"after a CONFIRM", in_detail("confirm\nend-confirm\naccept f @ 1, 1\n"),
         {"ERROR  Statement can't be used after a CONFIRM - 'accept'"}},
        {"TIME-OUT without ON ERROR", in_detail("accept f @ 1, 1 time-out 30\n"), {"ERROR  TIMEOUT requires ON ERROR"}},
        {"TIME-OUT with ON ERROR", in_detail("accept f @ 1, 1 time-out 30 on error\nset f = 'a'\nend-on\n"), {}},
        {"negative TIME-OUT", in_detail("accept f @ 1, 1 time-out -1 on error\nend-on\n"),
         {"ERROR  Numeric value invalid or out of range - '-1'"}},
        {"no position", in_detail("accept f\n"), {"ERROR  Row/Column coordinates are mandatory - 'f'"}},
        {"SUPPRESS needs no position", in_detail("accept f suppress\n"), {}},
        {"second position", in_detail("accept f @ 1, 1 @ 2, 2\n"), {"ERROR  Duplicate or incompatible clause - '@'"}},
        {"second HELP", in_detail("accept f @ 1, 1 help 'a' help 'b'\n"), {"ERROR  Duplicate or incompatible clause - 'help'"}},
        {"NO-CLEAR after SHOW-VALUE", in_detail("accept f @ 1, 1 show-value no-clear\n"),
         {"ERROR  Duplicate or incompatible clause - 'no-clear'"}},
        {"numeric default for an alpha field", in_detail("accept f @ 1, 1 default 5\n"),
         {"ERROR  Value not compatible with field - '5'"}},
        {"TAG out of range", in_detail("accept f @ 1, 1 tag 0\n"), {"ERROR  Numeric value invalid or out of range - '0'"}},
        {"no field name", in_detail("accept 5 @ 1, 1\n"), {"ERROR  Field name expected - '5'"}},
        {"unknown clause", in_detail("accept f @ 1, 1 zoom\n"), {"ERROR  Invalid clause - 'zoom'"}},
        {"AUTO-RETURN", in_detail("accept f @ 1, 1 auto-return\n"), {"WARNING  AUTO-RETURN not currently implemented"}},
    };
    expect_diagnostics(cases, [&](const std::string& s) { compile(s); });
}

// Uses a FORM-ENTRY screen so that an ACCEPT and a check box can stand in one chain, and checks
// that the check box links back to the ACCEPT instruction just as it would to another choice.
TEST_F(choice_statements, AcceptBuildsItsDescriptorAndJoinsTheChain) {
    ASSERT_TRUE(compile_clean(screen("field person pic x(5)\nfield flag pic x\n",
                                     "accept person @ 2, 3 title 'Name' help 'The name' default 'a' upper-case bold time-out 9"
                                     " on error\nset flag = 'y'\nend-on\n"
                                     "check-box flag @ 4, 3\n"))) << result.output;
    std::vector<uint32_t> ops = detail("s");
    // Only a minimum, because the ON ERROR block adds instructions of its own. The check box is
    // therefore taken from the end of the list, which requires it to stay the last statement of
    // the source.
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(at(ops[0])[OPR_OPCODE], OP_LABEL);
    ASSERT_EQ(at(ops[1])[OPR_OPCODE], OP_ACCEPT);
    EXPECT_NE(be24(ops[1], OPR_B), 0u) << "the ON ERROR branch";
    uint32_t d = be24(ops[1], OPR_A);
    // The descriptor's length depends on the clauses used. The time-out is a 3-byte number and the
    // furthest field filled here, so the length is its offset plus 3; a clause stored beyond it
    // would change this figure.
    EXPECT_EQ(be16(ops[1], OPR_W), ACD_TIME_OUT + 3) << "the length ends at the last clause's bytes";
    EXPECT_EQ(be24(d, ACD_ROW), 2u);
    EXPECT_EQ(be24(d, ACD_COL), 3u);
    EXPECT_EQ(be24(d, ACD_PREV), 0u);
    EXPECT_EQ(be24(d, ACD_FIELD), field("person"));
    // ACCF_OPTIONAL is expected although no clause asks for it. UPPER-CASE lands in this word,
    // while BOLD goes to the separate look word.
    EXPECT_EQ(be16(d, ACD_FLAGS), ACCF_IN_SECTION | ACCF_OPTIONAL | ACCF_UPPER);
    EXPECT_EQ(be16(d, ACD_LOOK), ACCL_BOLD);
    // Must agree with the field's own size word; the width of 5 comes from pic x(5).
    EXPECT_EQ(be16(d, ACD_SIZEWORD), be16(field("person"), FD_SIZEWORD));
    EXPECT_EQ(be16(d, ACD_WIDTH), 5);
    EXPECT_EQ(item_text(be24(d, ACD_TITLE)), "D Name");
    EXPECT_EQ(item_text(be24(d, ACD_HELP)), "H The name");
    EXPECT_NE(be24(d, ACD_DEFAULT), 0u);
    EXPECT_EQ(be24(d, ACD_TIME_OUT), 9u);
    uint32_t box = ops.back();
    ASSERT_EQ(at(box)[OPR_OPCODE], OP_CHECK_BOX);
    EXPECT_EQ(be24(be24(box, OPR_A), CHK_PREV), ops[1]);
}
