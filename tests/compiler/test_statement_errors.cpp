// The compile errors and warnings of field declarations, blocks, control flow, modes and the
// screen-movement statements: each case is a small source and the exact diagnostics it gives.
#include "tests/compiler/statement_table.h"

namespace {

struct error_case {
    const char* what;
    const char* source;
    std::vector<std::string> expect;  // diagnostics without file and line, in order
};

class statement_errors : public compiled_table {};

}  // namespace

TEST_F(statement_errors, SmallSourcesGiveTheirDiagnostics) {
    const error_case cases[] = {
        // Field declarations and storage.
        {"upper and lower case", "field a pic x(10) lower-case upper-case\nprocedure p\nset a = 'x'\n",
         {"WARNING  Both upper & lower case specified, last specified used - 'upper-case'"}},
        {"case flag on a number", "field n pic 9(5) upper-case\nprocedure p\n",
         {"ERROR  Duplicate or incompatible clause - 'upper-case'"}},
        {"picture after TYPE COLOR", "field c type color pic 9(3)\nprocedure p\n",
         {"ERROR  Duplicate or incompatible clause - 'pic'"}},
        {"edited picture", "field e pic zz9.99\nprocedure p\n",
         {"ERROR  Invalid PICTURE string - 'zz9.99'", "ERROR  PICTURE/TYPE missing - 'zz9.99'"}},
        {"occurrences out of range", "field a pic x(5) occurs 0\nfield b pic x(5) occurs 32768\nprocedure p\n",
         {"ERROR  Invalid field occurrence - '0'", "ERROR  Invalid field occurrence - '32768'"}},
        {"field too long", "field c pic x(400) occurs 100\nprocedure p\n",
         {"ERROR  Storage allocation for field too large - '100'"}},
        {"no picture or type", "field plain\nprocedure p\n", {"ERROR  PICTURE/TYPE missing - 'plain'"}},
        {"like itself", "field x like x\nprocedure p\n",
         {"ERROR  Field defined as itself - 'x'", "ERROR  PICTURE/TYPE missing - 'x'"}},
        {"like an unknown field", "field y like nowhere\nprocedure p\n",
         {"ERROR  Field not defined - 'nowhere'", "ERROR  PICTURE/TYPE missing - 'nowhere'"}},
        {"duplicate field", "field d pic x(3)\nfield d pic x(4)\nprocedure p\n",
         {"ERROR  Field name already exists or defined - 'd'"}},
        {"reserved word as field name", "field 123 pic x(3)\nprocedure p\n",
         {"ERROR  Name invalid or reserved word - '123'"}},
        {"duplicate parameter", "procedure p\nparameters a pic 9(3) a\nset a = 1\nend-procedure\n",
         {"ERROR  Field name duplicated in list - 'a'"}},
        {"local declared twice", "procedure p\nlocal a pic 9(3)\nlocal a pic 9(3)\nset a = 1\nend-procedure\n",
         {"ERROR  Field name already exists or defined - 'a'"}},
        {"unused local", "procedure p\nlocal field unused pic x(3)\nend-procedure\n",
         {"INFO  Defined field not referenced - 'unused'"}},
        {"unused parameter", "procedure p\nparameters a pic 9(3)\nend-procedure\n",
         {"INFO  Defined field not referenced - 'a'"}},
        {"local storage overflow",
         "procedure p\nlocal a pic x(1000) occurs 30 b pic x(1000) occurs 30 c pic x(1000) occurs 10\n"
         "set a[1] = ' '\nset b[1] = ' '\nset c[1] = ' '\nend-procedure\n",
         {"ERROR  Local field data storage size overflow - 'c'"}},
        {"prefix of an unknown object", "field cname pic x(3)\nprocedure p\nset cust.cname = 'a'\nend-procedure\n",
         {"ERROR  Object not defined in dictionary - 'cust'"}},
        {"undefined field", "procedure p\nset nothing = 1\n", {"ERROR  Field not defined - 'nothing'"}},
        // Blocks.
        {"block defined twice", "procedure p\nend-procedure\nprocedure p\nend-procedure\n",
         {"ERROR  Name already defined - 'p'"}},
        {"invalid block name", "procedure 12\n", {"ERROR  Invalid screen name - '12'"}},
        {"BEFORE in a procedure", "procedure p\nbefore\npause\nend-procedure\n",
         {"ERROR  Duplicate or incompatible clause - 'before'"}},
        {"second DETAIL", "screen s\ndetail\npause\ndetail\npause\nend-screen\n",
         {"ERROR  Duplicate or incompatible clause - 'detail'"}},
        {"review of one entry", "screen s\nreview occurs 1\nend-screen\n",
         {"ERROR  Numeric value invalid or out of range - '1'"}},
        {"review area beyond the window", "screen s\nreview occurs 10 by 3\nend-screen\n",
         {"WARNING  Review area may exceed window", "ERROR  Primary object required for screen - '3'"}},
        {"WHEN without a primary object", "field n pic 9\nscreen s\nwhen n = 1\nend-screen\n",
         {"ERROR  Primary object required for screen - '1'"}},
        {"screen clause in a procedure", "procedure p\nform-entry\nend-procedure\n",
         {"ERROR  Invalid clause - 'form-entry'"}},
        {"second WINDOW", "screen s\nwindow window\nend-screen\n",
         {"ERROR  Duplicate or incompatible clause - 'window'"}},
        {"WINDOW without TO", "screen s\nwindow @ 1, 1 @ 5, 5\nend-screen\n", {"ERROR  Syntax error - '1'", "ERROR  Invalid clause - '@'"}},
        {"form and sequential entry", "screen s\nform-entry sequential-entry\nend-screen\n",
         {"ERROR  Duplicate or incompatible clause - 'sequential-entry'"}},
        {"override without EXPORT", "procedure p\nno-override\nend-procedure\n",
         {"ERROR  Clause must follow EXPORT"}},
        {"title without window", "procedure main\nend-procedure\nprocedure p\ntitle 'x'\nend-procedure\n",
         {"WARNING  TITLE requires WINDOW to be specified", "INFO  Routine declared but not referenced - 'p'"}},
        {"review options without review", "screen s\nreview-from-start\nend-screen\n",
         {"WARNING  REVIEW options on non-REVIEW screen"}},
        {"statement outside a block", "pause\nprocedure p\nend-procedure\n",
         {"ERROR  No current SCREEN, MENU or PROCEDURE - 'pause'"}},
        // Modes.
        {"refused MODE clause", "mode x entry remove\nmode y entry correct\nprocedure p\n",
         {"ERROR  Duplicate or incompatible clause - 'remove'"}},
        {"icon and security out of range", "mode z icon 255 security 10\nprocedure p\n",
         {"ERROR  Numeric value invalid or out of range - '255'", "ERROR  Numeric value invalid or out of range - '10'"}},
        {"unknown mode clause", "mode q bogus\nprocedure p\n", {"ERROR  Invalid clause - 'bogus'"}},
        {"mode and field of one name", "field clash pic x(3)\nmode clash\nmode other\nfield other pic x(3)\nprocedure p\n",
         {"WARNING  Potential conflict between field and mode of same name - 'clash'",
          "WARNING  Potential conflict between field and mode of same name - 'other'",
          "INFO  Defined field not referenced - 'clash'", "INFO  Defined field not referenced - 'other'"}},
        {"unknown allowed mode", "screen s\nallow nowhere\nend-screen\n", {"ERROR  Mode not defined/known - 'nowhere'"}},
        // Control flow and assignment.
        {"FOR DOWN without TO", "field i pic 9(3)\nprocedure p\nfor i = 10 down 1\npause\nend-for\nend-procedure\n",
         {"ERROR  Syntax error - 'down'", "ERROR  Incorrect nesting of conditional statements - 'end-for'"}},
        {"FOR to an alpha limit", "field i pic 9(3)\nprocedure p\nfor i = 1 down to 'x'\nend-for\nend-procedure\n",
         {"ERROR  Mixed numeric and alpha operands in expression - 'x'"}},
        {"FOR without its end", "field i pic 9(3)\nprocedure p\nfor i = 1 to 3\npause\nend-procedure\n",
         {"ERROR  Incorrect nesting of conditional statements - 'end-procedure'", "ERROR  END-FOR missing"}},
        {"alpha CASE for a number", "field n pic 9(3)\nprocedure p\nswitch n\ncase 'a'\npause\nend-switch\nend-procedure\n",
         {"ERROR  CASE value not compatible with expression in SWITCH - 'a'"}},
        {"numeric CASE for a text", "field t pic x(3)\nprocedure p\nswitch t\ncase 'a' 1\npause\nend-switch\nend-procedure\n",
         {"ERROR  CASE value not compatible with expression in SWITCH - '1'"}},
        {"CASE value not a literal", "field n pic 9(3)\nprocedure p\nswitch n\ncase nowhere\nend-switch\nend-procedure\n",
         {"ERROR  Literal value expected - 'nowhere'"}},
        {"CASE outside SWITCH", "procedure p\ncase 1\nend-procedure\n", {"ERROR  SWITCH statement is not active - 'case'"}},
        {"UNTIL outside REPEAT", "procedure p\nuntil 1 = 1\nend-procedure\n",
         {"ERROR  REPEAT statement is not active - 'until'"}},
        {"REPEAT without UNTIL", "procedure p\nrepeat\npause\nend-repeat\nend-procedure\n",
         {"ERROR  UNTIL missing"}},
        {"IF without END-IF", "field n pic 9(3)\nprocedure p\nif n = 1\npause\nend-procedure\n",
         {"ERROR  Incorrect nesting of conditional statements - 'end-procedure'", "ERROR  END-IF missing"}},
        {"ELSE outside IF", "procedure p\nelse\nend-procedure\n",
         {"ERROR  Incorrect nesting of conditional statements - 'else'"}},
        {"BREAK outside a loop", "procedure p\nbreak\nend-procedure\n",
         {"ERROR  Not in a looping section of code - 'break'"}},
        {"text into a number", "field n pic 9(3)\nprocedure p\nset n = 'abc'\nend-procedure\n",
         {"ERROR  Mixed numeric and alpha operands in expression - 'abc'"}},
        {"compound assignment of a text", "field t pic x(3)\nprocedure p\nset t += 'a'\nend-procedure\n",
         {"ERROR  Invalid operator - '+='"}},
        {"long literal", "field f pic x(4)\nprocedure p\nset f = 'abcdef'\nend-procedure\n",
         {"WARNING  Literal value larger than field - 'abcdef'"}},
        {"literal too large and signed", "field n pic 9(2)\nprocedure p\nset n = 123\nset n = -1\nset n = 0\nend-procedure\n",
         {"WARNING  Literal value larger than field - '123'", "WARNING  Literal value not compatible with field - '-1'"}},
        {"no assignment operator", "field n pic 9(2)\nprocedure p\nset n 1\nend-procedure\n", {"ERROR  Syntax error - '1'"}},
        {"no path after EXIT", "procedure p\nexit\npause\nend-procedure\n", {"WARNING  No path to statement - 'pause'"}},
        // DO, OPTION, VERSION-NUMBER, LINK.
        {"DO with other argument kinds",
         "procedure p\ndo sub parameters 1\ndo sub parameters 'a'\nend-procedure\nprocedure sub\nparameters n pic 9\n"
         "set n = 1\nend-procedure\n",
         {"ERROR  Parameters not of correct type - 'a'"}},
        {"DO with more arguments", "procedure sub\nparameters a pic 9(3)\nset a = 1\nend-procedure\nprocedure p\n"
                                   "do sub parameters 1 2\nend-procedure\n",
         {"ERROR  Parameter list mismatch - '2'"}},
        {"DO without the declared arguments", "procedure sub\nparameters a pic 9(3)\nset a = 1\nend-procedure\n"
                                              "procedure p\ndo sub\nend-procedure\n",
         {"ERROR  Parameter list mismatch - 'sub'"}},
        {"DO without the arguments an earlier DO gave",
         "procedure p\ndo sub parameters 1\ndo sub\nend-procedure\nprocedure sub\nparameters n pic 9\n"
         "set n = 1\nend-procedure\n",
         {"ERROR  Parameter list mismatch - 'sub'"}},
        {"DO with arguments after a DO without",
         "procedure p\ndo sub\ndo sub parameters 1\nend-procedure\nprocedure sub\nend-procedure\n",
         {"ERROR  Parameter list mismatch - '1'"}},
        {"definition with fewer parameters", "procedure p\ndo sub parameters 1 2\nend-procedure\nprocedure sub\n"
                                             "parameters a pic 9(3)\nset a = 1\nend-procedure\n",
         {"ERROR  Parameter list mismatch - '9(3)'"}},
        {"DO without a name", "procedure p\ndo 'x'\nend-procedure\n", {"ERROR  Screen name expected - 'x'"}},
        {"option without position", "menu m\noption 'a'\noption 'b' hidden\nend-menu\n",
         {"ERROR  Row/Column coordinates are mandatory - 'a'"}},
        {"option in a procedure", "procedure p\noption 'a' @ 1, 1\nend-procedure\n",
         {"ERROR  Statement only valid within the DETAIL of a MENU/SCREEN - 'option'"}},
        {"option inside IF", "field n pic 9\nmenu m\nif n = 1\noption 'a' @ 1, 1\nend-if\nend-menu\n",
         {"ERROR  Statement is not conditional - 'option'"}},
        {"hot key beyond the function keys", "menu m\noption 'a' @ 1, 1 hot-key 25\nend-menu\n",
         {"WARNING  Unsupported hot key value"}},
        {"option clause twice", "menu m\noption 'a' @ 1, 1 bold bold\nend-menu\n",
         {"ERROR  Duplicate or incompatible clause - 'bold'"}},
        {"option icon too large", "menu m\noption 'a' @ 1, 1 icon 100\nend-menu\n",
         {"ERROR  Numeric value invalid or out of range - '100'"}},
        {"option in a screen without form entry", "screen s\noption 'a' @ 1, 1\nend-option\nend-screen\n",
         {"WARNING  Statement requires FORM-ENTRY screen - 'option'"}},
        {"screen option without END-OPTION", "screen s\nform-entry\noption 'a' @ 1, 1\nend-screen\n",
         {"ERROR  Incorrect nesting of conditional statements - 'end-screen'", "ERROR  END-OPTION missing"}},
        {"odd version number", "procedure p\nversion-number 2.1a\nversion-number is '2.1'\nend-procedure\n",
         {"WARNING  Invalid version number - '2.1a'"}},
        {"STRING INSERTING without AT", "field t pic x(9)\nprocedure p\nstring t inserting 'q'\nend-procedure\n",
         {"ERROR  AT required"}},
        {"STRING of a number", "field n pic 9(3)\nprocedure p\nstring n append 'a'\nend-procedure\n",
         {"ERROR  Field must be alpha-numeric - 'n'"}},
        {"STRING APPEND at a place", "field t pic x(9)\nprocedure p\nstring t append 'a' at 1\nend-procedure\n",
         {"ERROR  Syntax error - 'at'"}},
        {"STRING with a numeric text", "field t pic x(9)\nprocedure p\nstring t append 5\nend-procedure\n",
         {"ERROR  Alphanumeric expression required - '5'"}},
        {"STRING alpha position", "field t pic x(9)\nprocedure p\nstring t deleting at 'a'\nend-procedure\n",
         {"ERROR  Numeric value invalid or out of range - 'a'"}},
        // CONFIRM, the CALL family, RE-ENTER and BACK-TO-DETAIL.
        {"CONFIRM with AUTO and PROMPT", "screen s\nconfirm auto prompt 'x'\nend-confirm\nend-screen\n",
         {"ERROR  Duplicate or incompatible clause - 'prompt'"}},
        {"CONFIRM without block or end", "field n pic 9\nscreen s\nconfirm\nset n = 1\nprocedure p\nend-procedure\n",
         {"WARNING  END-CONFIRM missing from CONFIRM", "INFO  Routine declared but not referenced - 'p'"}},
        {"CONFIRM block without end", "field n pic 9\nscreen s\nconfirm\nconfirmed\nset n = 1\nprocedure p\nend-procedure\n",
         {"ERROR  END missing - '1'"}},
        {"second CONFIRM", "screen s\nconfirm\nend-confirm\nconfirm\nend-confirm\nend-screen\n",
         {"ERROR  Multiple CONFIRM statements are not allowed - 'confirm'"}},
        {"CONFIRM block twice", "field n pic 9\nscreen s\nconfirm\nbefore\nset n = 1\nbefore\nset n = 2\nend-confirm\nend-screen\n",
         {"ERROR  Duplicate or incompatible clause - 'before'"}},
        {"CONFIRM prompt not a literal", "screen s\nconfirm prompt 3\nend-confirm\nend-screen\n",
         {"ERROR  Alpha-literal expected - '3'", "ERROR  Incorrect nesting of conditional statements - 'end-confirm'"}},
        {"CALL WAIT and BATCH", "procedure p\ncall 'x' wait batch\nend-procedure\n",
         {"ERROR  Duplicate or incompatible clause - 'batch'"}},
        {"COMMAND PAUSE and NO-XTERM", "procedure p\ncommand 'ls' pause no-xterm\nend-procedure\n",
         {"ERROR  Duplicate or incompatible clause - 'no-xterm'"}},
        {"RETURNING of a query", "field n pic 9\nprocedure p\nquery 'q' returning n\nend-procedure\n",
         {"ERROR  Duplicate or incompatible clause - 'returning'"}},
        {"unknown CALL clause", "procedure p\ncall 'x' sideways\nend-procedure\n", {"ERROR  Invalid clause - 'sideways'"}},
        {"numeric program name", "procedure p\ncall 5\nend-procedure\n",
         {"ERROR  Alphanumeric expression required - '5'"}},
        {"RE-ENTER without ACCEPT", "screen s\nre-enter\nend-screen\n",
         {"ERROR  No previous ACCEPT statement in screen - 're-enter'"}},
        {"BACK-TO-DETAIL outside AFTER", "screen s\nback-to-detail\nend-screen\n",
         {"ERROR  Statement only valid in AFTER section of SCREEN/MENU"}},
        {"BACK-TO-DETAIL in AFTER", "menu m\nafter\nback-to-detail\nend-menu\n", {}},
        {"LINK of a name", "link nowhere\nprocedure p\nend-procedure\n", {"ERROR  Alpha-literal expected - 'nowhere'"}},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.what);
        compile(c.source);
        EXPECT_EQ(diagnostics(), c.expect) << result.output;
    }
}

TEST_F(statement_errors, TwentySixMenuOptionsWarnUnlessAlwaysShown) {
    std::string options;
    for (int i = 1; i <= 26; ++i) options += "option 'o" + std::to_string(i) + "' @ " + std::to_string(i) + ", 1\n";
    ASSERT_TRUE(compile("menu big\n" + options + "end-menu\n"));
    EXPECT_EQ(diagnostics(), std::vector<std::string>{"WARNING  Popup menus only support 25 items - 'big'"});
    ASSERT_TRUE(compile("menu big\nalways-show\n" + options + "end-menu\n"));
    EXPECT_EQ(diagnostics(), std::vector<std::string>{});
}
