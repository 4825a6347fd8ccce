// HELP-SCREEN of ACCEPT: the screen entry it generates (flags, window, review area, modes and the
// three generated sections), the ACCEPT descriptor that names it, and the diagnostics of the
// clause's faults.
#include "tests/compiler/statement_table.h"

#include "format/builtin_codes.h"

namespace {

// The picture sizes matter to the tests: window widths and the "too wide" cases are sums over 6,
// 30, 40 and 10 characters. pick has the picture of custno but belongs to no object, so a clause
// on it needs USING; nj demands a prefix on its fields; arr serves the subscript case.
const char* const OBJECTS =
    "object cust type indexed file \"cust\"\n"
    "  record custno pic 9(6) cname pic x(30) city pic x(40) addr pic x(10) end-record\n"
    "  key is custno unique\n"
    "object nj type indexed file \"nj\" no-field-joins\n"
    "  record njno pic 9(6) njname pic x(10) end-record\n"
    "  key is njno unique\n"
    "field pick pic 9(6)\n"
    "field pickname pic x(30)\n"
    "field arr pic 9(6) occurs 3\n";

using error_case = diagnostic_case;

// Fixture that compiles a small screen and then follows offsets through the finished table: from
// an entry to its DETAIL chain, from an ACCEPT to its descriptor (OPR_A), and from there to the
// help screen's entry. The two compile helpers differ in what they check, and a compile must come
// before any of the lookups.
class help_screen : public compiled_table {
protected:
    // Compiles screen s over the objects with the DETAIL statements given; it must give no diagnostic.
    bool compile_screen(const std::string& detail) {
        // The detail text has to end with a newline, because end-screen is appended straight after
        // it.
        return compile_clean(std::string(OBJECTS) + "screen s\ndetail\n" + detail + "end-screen\n");
    }
    // Diagnostics are left for the caller to compare, which lets the valid and the faulty clauses
    // share this helper. The 24 by 80 window sets the bounds the faulty cases run into. The
    // closing SETs give pickname and arr a use; tests that go through compile_screen write such
    // lines themselves.
    bool compile_accept(const std::string& accept) {
        return compile(std::string(OBJECTS) + "screen s\nwindow @ 1, 1 to @ 24, 80\ndetail\n" + accept +
                       "\nset pickname = ' '\nset arr[1] = 0\nend-screen\n");
    }
    uint32_t object(const std::string& name) const { return find_in(header(OPH_OBJECTS), OBJ_NEXT, OBJ_NAME, name); }
    // The first ACCEPT operation of an entry's DETAIL.
    uint32_t first_accept(uint32_t e) const {
        // Walks the chain in program order. Zero means that there is no ACCEPT, just as a zero
        // offset ends the table's lists, so test the result before following it.
        for (uint32_t op : chain(be24(e, PROC_DETAIL)))
            if (at(op)[OPR_OPCODE] == OP_ACCEPT) return op;
        return 0;
    }
};

}  // namespace

TEST_F(help_screen, GeneratesADataGridEntryOverThePrimaryObject) {
    // pick is not a field of cust, so USING has to name the field whose value it receives; without
    // it the clause is an error, as the table of faulty clauses shows.
    ASSERT_TRUE(compile_accept("accept pick @ 3, 5 help-screen primary cust showing custno cname 'Name' using custno"))
        << result.output;
    // The list holds warnings as well as errors, so an empty one asks for more than a compile that
    // succeeds.
    EXPECT_EQ(diagnostics(), std::vector<std::string>{}) << result.output;
    uint32_t accept = first_accept(entry("s"));
    ASSERT_NE(accept, 0u);
    // A descriptor ends with the last field it uses, so its length is that field's offset plus the
    // 3 bytes of a 24-bit address. Here the help screen's address comes last; the generated
    // ACCEPTs further down stop earlier, at the title column.
    EXPECT_EQ(be16(accept, OPR_W), ACD_HELP_SCREEN + 3) << "the descriptor reaches the help entry";
    uint32_t help = be24(be24(accept, OPR_A), ACD_HELP_SCREEN);
    ASSERT_NE(help, 0u);
    EXPECT_EQ(text(be24(help, PROC_NAME)), "help-screen") << "named by the clause's keyword";
    EXPECT_EQ(be16(help, PROC_NUMBER), 1);
    EXPECT_EQ(be16(help, PROC_FLAGS_A), PROC_KIND_SCREEN);
    EXPECT_EQ(be16(help, PROC_FLAGS_B), 0x8091);
    EXPECT_EQ(be24(help, PROC_PRIMARY), object("cust"));
    EXPECT_NE(be24(help, PROC_QUERY), 0u) << "the primary-key query";
    // The window: the default corner 10, 1; 10 entries; columns 3 and 10, so the right column is
    // 10 + 30 + 1 + 1.
    EXPECT_EQ(be24(help, PROC_WIN_TOP), 10u);
    EXPECT_EQ(be24(help, PROC_WIN_LEFT), 1u);
    // 10 (top) + 10 (entries) + 3 = 23. The titles share row 10 with the top of the window, and
    // the entries fill rows 11 to 20.
    EXPECT_EQ(be24(help, PROC_WIN_BOTTOM), 23u);
    EXPECT_EQ(be24(help, PROC_WIN_RIGHT), 42u);
    EXPECT_EQ(be16(help, PROC_REVIEW_COUNT), 10);
    EXPECT_EQ(be16(help, PROC_REVIEW_LINES), 1);
    EXPECT_EQ(be16(help, PROC_REVIEW_ROW), 11);
    EXPECT_EQ(mode_names(help), (std::vector<std::string>{"~-select", "find", "next-scr", "prev-scr", "next", "prev"}));

    // BEFORE: the box round the window, then the object's record saved; AFTER: restored.
    std::vector<uint32_t> before = chain(be24(help, PROC_BEFORE));
    // The ASSERT also proves that the list has exactly two operations, which the uses of before[0]
    // and before[1] below rely on.
    ASSERT_EQ(opcodes(be24(help, PROC_BEFORE)), (std::vector<int>{OP_BOX, OP_SAVE}));
    uint32_t box = be24(before[0], OPR_A);
    EXPECT_EQ(be24(box, BOXR_FROM_ROW), 10u);
    EXPECT_EQ(be24(box, BOXR_FROM_COL), 1u);
    EXPECT_EQ(be24(box, BOXR_TO_ROW), 23u);
    EXPECT_EQ(be24(box, BOXR_TO_COL), 42u);
    EXPECT_EQ(be24(before[1], OPR_A), object("cust"));
    std::vector<uint32_t> after = chain(be24(help, PROC_AFTER));
    ASSERT_EQ(opcodes(be24(help, PROC_AFTER)), (std::vector<int>{OP_RESTORE}));
    EXPECT_EQ(be24(after[0], OPR_A), object("cust"));

    // DETAIL: in select mode the chosen custno goes into pick and the screen ends; then one
    // ACCEPT per SHOWING field.
    std::vector<uint32_t> detail = chain(be24(help, PROC_DETAIL));
    // The order carries the meaning: the IF guards the ASSIGN and the EXIT, so outside select mode
    // the run goes straight to the ACCEPTs. The indexes 0 to 4 used below depend on this exact
    // list.
    ASSERT_EQ(opcodes(be24(help, PROC_DETAIL)), (std::vector<int>{OP_IF, OP_ASSIGN, OP_EXIT, OP_ACCEPT, OP_ACCEPT}));
    uint32_t condition = be24(detail[0], OPR_A);
    // The condition is a chain of its own in postfix order: the built-in gives the current screen
    // mode, the second operation pushes the select mode, and the compare takes the two.
    ASSERT_EQ(opcodes(condition), (std::vector<int>{OP_BUILTIN, OP_PUSH_MODE, OP_COMPARE}));
    std::vector<uint32_t> cond = chain(condition);
    EXPECT_EQ(be16(cond[0], OPR_A_WORD), BI_SCREEN_MODE);
    EXPECT_EQ(get_be32(at(be24(cond[1], OPR_A))), static_cast<int32_t>(mode("~-select")));
    EXPECT_EQ(be16(cond[2], OPR_W), REL_EQUAL);
    // The operand holds the address of the last operation to skip, the EXIT itself, and not that
    // of the ACCEPT where the run goes on.
    EXPECT_EQ(be24(detail[0], OPR_B), detail[2]) << "false: on after the EXIT";
    // OPR_B is the target of the assignment and OPR_A the chain that gives its value, here a
    // single push of custno.
    EXPECT_EQ(be24(detail[1], OPR_B), field("pick"));
    ASSERT_EQ(opcodes(be24(detail[1], OPR_A)), std::vector<int>{OP_PUSH_FIELD});
    EXPECT_EQ(be24(be24(detail[1], OPR_A), OPR_B), field("custno"));
    EXPECT_NE(be24(detail[2], OPR_A), 0u) << "EXIT always has an operand";

    // The first column stands 2 to the right of the window's left edge, at 1 + 2 = 3. The next one
    // leaves room for custno's 6 characters and a blank: 3 + 6 + 1 = 10. custno has no title text
    // in the clause and gets its own name; cname gets the 'Name' given there.
    const struct { const char* field; uint32_t column; const char* title; } shown[] = {
        {"custno", 3, "D custno"}, {"cname", 10, "D Name"}};
    // Each ACCEPT points back to the one before it in the same section. Starting at zero checks
    // that the first generated ACCEPT does not link to the ACCEPT of screen s that holds the
    // clause.
    uint32_t prev = 0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(shown[i].field);
        // The first three operations are the IF, the ASSIGN and the EXIT, so the ACCEPT of
        // shown[i] is at 3 + i.
        uint32_t op = detail[3 + i];
        uint32_t d = be24(op, OPR_A);
        EXPECT_EQ(be16(op, OPR_W), ACD_TITLE_COL + 3);
        EXPECT_EQ(be24(d, ACD_ROW), 11u);
        EXPECT_EQ(be24(d, ACD_COL), shown[i].column);
        EXPECT_EQ(be24(d, ACD_PREV), prev);
        EXPECT_EQ(be24(d, ACD_FIELD), field(shown[i].field));
        EXPECT_EQ(be16(d, ACD_FLAGS), ACCF_IN_SECTION);
        EXPECT_EQ(be16(d, ACD_SIZEWORD), be16(field(shown[i].field), FD_SIZEWORD));
        EXPECT_EQ(item_text(be24(d, ACD_TITLE)), shown[i].title);
        EXPECT_EQ(be24(d, ACD_TITLE_ROW), 10u);
        EXPECT_EQ(be24(d, ACD_TITLE_COL), shown[i].column);
        prev = op;
    }
}

// Choosing a record of a help screen over the accepted field's own object only ends the screen;
// a NO-FIELD-JOINS object is the prefix of the generated ACCEPTs; every clause has an entry.
TEST_F(help_screen, SameFieldNoJoinsAndOneEntryPerClause) {
    // Both accepted fields belong to the PRIMARY object of their clause, so neither clause needs
    // USING. The first gives its corner and OCCURS, the second leaves them to the defaults.
    ASSERT_TRUE(compile_screen("accept custno @ 3, 5 help-screen primary cust showing custno @ 5, 20 occurs 4\n"
                               "accept nj.njno @ 4, 5 help-screen primary nj showing nj.njno nj.njname\n"
                               "set pick = 0\nset pickname = ' '\nset arr[1] = 0\n")) << result.output;
    // The ACCEPTs generated for the help screens stand in the DETAIL of their own entries, so only
    // the two written in the source are found here.
    std::vector<uint32_t> accepts = ops_in(be24(entry("s"), PROC_DETAIL), OP_ACCEPT);
    ASSERT_EQ(accepts.size(), 2u);
    uint32_t first = be24(be24(accepts[0], OPR_A), ACD_HELP_SCREEN);
    uint32_t second = be24(be24(accepts[1], OPR_A), ACD_HELP_SCREEN);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(be16(second, PROC_NUMBER), be16(first, PROC_NUMBER) + 1);

    EXPECT_EQ(opcodes(be24(first, PROC_DETAIL)), (std::vector<int>{OP_IF, OP_EXIT, OP_ACCEPT}));
    EXPECT_EQ(be24(first, PROC_WIN_TOP), 5u);
    EXPECT_EQ(be24(first, PROC_WIN_LEFT), 20u);
    // 5 (top) + 4 (entries) + 3 = 12, with the first entry on row 6, just below the titles.
    EXPECT_EQ(be24(first, PROC_WIN_BOTTOM), 12u);
    // The column sum alone would give 22 + 6 + 1 + 1 = 30; the minimum width moves the edge to 20
    // + 12 = 32.
    EXPECT_EQ(be24(first, PROC_WIN_RIGHT), 32u) << "at least 12 columns wide";
    EXPECT_EQ(be16(first, PROC_REVIEW_COUNT), 4);
    EXPECT_EQ(be16(first, PROC_REVIEW_ROW), 6);
    uint32_t d = be24(chain(be24(first, PROC_DETAIL))[2], OPR_A);
    EXPECT_EQ(be24(d, ACD_COL), 22u);

    std::vector<uint32_t> grid = chain(be24(second, PROC_DETAIL));
    ASSERT_EQ(opcodes(be24(second, PROC_DETAIL)), (std::vector<int>{OP_IF, OP_EXIT, OP_ACCEPT, OP_ACCEPT}));
    for (uint32_t op : {grid[2], grid[3]}) {
        // The object's address lies beyond the title column in the descriptor, so these ACCEPTs
        // are longer than the ones generated for cust, which carry no prefix.
        EXPECT_EQ(be16(op, OPR_W), ACD_OBJECT + 3);
        EXPECT_EQ(be24(be24(op, OPR_A), ACD_OBJECT), object("nj"));
    }
}

TEST_F(help_screen, FaultyClausesGiveTheirDiagnostics) {
    // Builds a SHOWING list of 21 names. The string must outlive the table of cases, which holds
    // only a pointer to its characters.
    const std::string many = "accept pick @ 3, 5 help-screen primary cust showing" + [] {
        std::string s;
        for (int i = 0; i < 21; ++i) s += " custno";
        return s;
    }() + " using custno";
    // Each row lists the diagnostics its clause must give. The limits follow from the 24 by 80
    // window: a corner at row 20 leaves 20 - 20 = 0 entries by default, and row 15 with 8 entries
    // would end at 15 + 8 + 3 = 26. cname, city and addr start at columns 3, 34 and 75, so the
    // right edge would be 75 + 10 + 2 = 87; without addr it is 34 + 40 + 2 = 76, which fits.
    const error_case cases[] = {
        {"no PRIMARY", "accept pick @ 3, 5 help-screen showing custno", {"ERROR  No PRIMARY clause for HELP-SCREEN"}},
        {"no SHOWING", "accept pick @ 3, 5 help-screen primary cust using custno",
         {"ERROR  No SHOWING clause for HELP-SCREEN"}},
        {"corner as an expression", "accept pick @ 3, 5 help-screen primary cust showing custno @ pick, 1 using custno",
         {"ERROR  HELP-SCREEN window coordinates cannot be expressions"}},
        {"default OCCURS below one", "accept pick @ 3, 5 help-screen primary cust showing custno @ 20, 1 using custno",
         {"ERROR  HELP-SCREEN OCCURS amount is too small"}},
        {"past the bottom", "accept pick @ 3, 5 help-screen primary cust showing custno @ 15, 1 occurs 8 using custno",
         {"ERROR  HELP-SCREEN extends past bottom of screen"}},
        {"three wide fields", "accept pick @ 3, 5 help-screen primary cust showing cname city addr @ 12, 1 using custno",
         {"ERROR  HELP-SCREEN is too wide", "WARNING  USING field not being shown - 'custno'"}},
        {"two wide fields fit", "accept pick @ 3, 5 help-screen primary cust showing cname city @ 12, 1 using custno",
         {"WARNING  USING field not being shown - 'custno'"}},
        // The rest of the statement is skipped: USING too, so pick is the field taken.
        {"21 fields", many.c_str(),
         {"ERROR  Too many fields in HELP-SCREEN", "ERROR  Field not contained in help object - 'pick'",
          "ERROR  HELP-SCREEN is too wide"}},
        {"accepted field not in the object", "accept pick @ 3, 5 help-screen primary cust showing custno",
         {"ERROR  Field not contained in help object - 'pick'"}},
        {"SHOWING field not in the object", "accept pick @ 3, 5 help-screen primary cust showing custno njname using custno",
         {"ERROR  Field not contained in help object - 'njname'"}},
        {"NO-FIELD-JOINS object without prefix", "accept pick @ 3, 5 help-screen primary nj showing nj.njno using njno",
         {"ERROR  Field not contained in help object - 'njno'"}},
        {"prefix of another object", "accept pick @ 3, 5 help-screen primary cust showing nj.njno using custno",
         {"ERROR  Object prefixes are not consistent - 'custno'", "ERROR  Field not contained in help object - 'njno'",
          "WARNING  USING field not being shown - 'custno'"}},
        {"mixed prefixes", "accept pick @ 3, 5 help-screen primary nj showing nj.njno njname using nj.njno",
         {"ERROR  Object prefixes are not consistent - 'njname'"}},
        {"alpha USING for a number", "accept pick @ 3, 5 help-screen primary cust showing custno using cname",
         {"ERROR  Incompatible field - 'cname'", "WARNING  USING field not being shown - 'cname'"}},
        {"USING with a subscripted field", "accept arr[2] @ 3, 5 help-screen primary cust showing custno using custno",
         {"ERROR  USING cannot be used if ACCEPTed field is subscripted"}},
        {"second HELP-SCREEN",
         "accept pick @ 3, 5 help-screen primary cust showing custno using custno help-screen primary cust showing "
         "custno using custno",
         {"ERROR  Duplicate or incompatible clause - 'help-screen'"}},
        {"second corner", "accept pick @ 3, 5 help-screen @ 5, 1 @ 6, 1 primary cust showing custno using custno",
         {"ERROR  Duplicate or incompatible clause - '@'"}},
        {"second SHOWING", "accept pick @ 3, 5 help-screen primary cust showing custno showing cname using custno",
         {"ERROR  Duplicate or incompatible clause - 'showing'"}},
        {"OCCURS out of range", "accept pick @ 3, 5 help-screen primary cust showing custno occurs 25 using custno",
         {"ERROR  Numeric value invalid or out of range - '25'"}},
        {"OCCURS not a literal", "accept pick @ 3, 5 help-screen primary cust showing custno occurs many using custno",
         {"ERROR  Numeric-literal expected - 'many'"}},
    };
    // The result of the compile is dropped on purpose: most rows are meant to fail, and what
    // counts is the list of diagnostics.
    expect_diagnostics(cases, [&](const std::string& s) { compile_accept(s); });
}

// A help screen inside a SELECT block leaves the block's query current for its later sections.
TEST_F(help_screen, InsideASelectBlockKeepsTheBlocksQuery) {
    // The probe is count in the AFTER section, which belongs to the SELECT's query. The help
    // screen in the DETAIL has a query of its own, and if that one stayed current, the later
    // section would work with the wrong query. A clean compile is the whole check.
    ASSERT_TRUE(compile_screen("select custno cname from cust\ndetail\n"
                               "accept pick @ 3, 5 help-screen primary cust showing custno cname using custno\n"
                               "after\nset pick = count\nend-select\n"
                               "set pickname = ' '\nset arr[1] = 0\n")) << result.output;
}

// A REFRESH waiting for a field that the screen ACCEPTs after a HELP-SCREEN clause is answered
// when the screen closes: the help screen leaves it alone.
TEST_F(help_screen, RefreshBeforeTheClauseFindsAnAcceptAfterIt) {
    // cname is shown by the help screen too, but pickname is not: its only ACCEPT is the one in s,
    // after the clause. When the help entry is finished the REFRESH is therefore still open and
    // has to stay so until the end of s.
    ASSERT_TRUE(compile_screen("refresh pickname\n"
                               "accept custno @ 3, 5 help-screen primary cust showing custno cname\n"
                               "accept pickname @ 4, 5\nset pick = 0\nset arr[1] = 0\n")) << result.output;
    std::vector<uint32_t> ops = detail("s");
    ASSERT_FALSE(ops.empty());
    ASSERT_EQ(at(ops[0])[OPR_OPCODE], OP_REFRESH);
    // The REFRESH names the ACCEPT operation, not the field, so the field is reached in two steps:
    // operation to descriptor, then descriptor to field. A zero here would mean that the reference
    // was never filled in.
    uint32_t named = be24(ops[0], OPR_A);
    ASSERT_NE(named, 0u);
    EXPECT_EQ(be24(be24(named, OPR_A), ACD_FIELD), field("pickname"));
}

// Under -d the entries stand in name order; the help screen's entry, made for a name no block can
// have, follows the program's own entries and keeps the clause's keyword as its name.
TEST_F(help_screen, DebugCompileKeepsTheEntryAfterTheBlocks) {
    // The source puts zeta before abc, so a list in source order would fail the comparison of
    // names. The options are given in full here because this test adds -d.
    ASSERT_TRUE(compile(std::string(OBJECTS) +
                        "screen zeta\ndetail\naccept custno @ 3, 5 help-screen primary cust showing custno\n"
                        "set pick = 0\nset pickname = ' '\nset arr[1] = 0\nend-screen\n"
                        "procedure abc\nend-procedure\n",
                        "-l -n -d"))
        << result.output;
    std::vector<std::string> names;
    // Follows the entry list through its own links, so the names come out in the order in which
    // the table holds them.
    for (uint32_t e = header(OPH_PROCS); e; e = be24(e, PROC_NEXT)) names.push_back(text(be24(e, PROC_NAME)));
    EXPECT_EQ(names, (std::vector<std::string>{"abc", "zeta", "help-screen"}));
    uint32_t help = entry("help-screen");
    // -d changes the place of the entry but not its logic: custno is the accepted field itself, so
    // there is still no ASSIGN between the IF and the EXIT.
    EXPECT_EQ(opcodes(be24(help, PROC_DETAIL)), (std::vector<int>{OP_IF, OP_EXIT, OP_ACCEPT}));
    // detail[0] is the IF, and its OPR_A starts the condition chain; the first operation there is
    // the call of the built-in for the screen mode.
    std::vector<uint32_t> condition = chain(be24(chain(be24(help, PROC_DETAIL))[0], OPR_A));
    ASSERT_FALSE(condition.empty());
    EXPECT_NE(be24(condition[0], OPR_B), 0u) << "a debug build's call names its function";
}

// Columns of 30 and 40 characters under short titles, from column 1: the window ends at column 76.
TEST_F(help_screen, WindowWidthFollowsTheColumns) {
    ASSERT_TRUE(compile_accept("accept custno @ 3, 5 help-screen primary cust showing cname city @ 12, 1")) << result.output;
    uint32_t help = be24(be24(first_accept(entry("s")), OPR_A), ACD_HELP_SCREEN);
    ASSERT_NE(help, 0u);
    // cname starts at column 3 and city at 3 + 30 + 1 = 34, so the right edge is 34 + 40 + 1 + 1 =
    // 76.
    EXPECT_EQ(be24(help, PROC_WIN_RIGHT), 76u);
    // With the top at row 12 the default is 20 - 12 = 8 entries, and the bottom is 12 + 8 + 3 =
    // 23. The default moves against the top row, so the bottom is 23 here just as it is for the
    // default corner at row 10.
    EXPECT_EQ(be24(help, PROC_WIN_BOTTOM), 23u) << "OCCURS defaults to 20 minus the top row";
    EXPECT_EQ(be16(help, PROC_REVIEW_COUNT), 8);
}
