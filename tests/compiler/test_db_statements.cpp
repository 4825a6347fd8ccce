// The database statements as the real tvxcompile compiles them: the records and operations they
// build, their compile errors, and the lock tracking's info for records that may not be locked.
#include "tests/compiler/statement_table.h"

namespace {

// A sequential file, a memory file with a two-field key, a relational table and two memory
// files of one layout that keep their fields apart.
const std::string objects =
    "object s type sequential file \"s.dat\"\n  record sa pic x(4) sn pic 9(3) end-record\n"
    "object m type memory\n  record ma pic x(4) mb pic x(4) mn pic 9(3) end-record\n"
    "  key is ma mb unique\n  key is mn\n"
    "object t type indexed file \"t\"\n  record ta pic x(4) tb pic x(4) tn pic 9(3) end-record\n"
    "  key is ta tb unique\n"
    "object j1 type memory no-field-joins\n  record ja pic x(4) end-record\n  key is ja\n"
    "object j2 like j1 no-field-joins\n";

using error_case = diagnostic_case;

// Each test supplies only statements and reads the table that results. The offsets handed out by
// ops() and object() belong to the latest compile, so a test that compiles again has to fetch them
// again before using them.
class db_statements : public compiled_table {
protected:
    // The body is pasted directly in front of end-procedure, so it must end with a newline or its
    // last word would run into that keyword. It may hold more than statements: the END-ON missing
    // case opens procedure q in the middle of it.
    bool compile_body(const std::string& body) { return compile(objects + "procedure p\n" + body + "end-procedure\n"); }
    // The operations of procedure p without statement markers.
    std::vector<uint32_t> ops() const {
        std::vector<uint32_t> out;
        // Markers are dropped but the order of the chain is kept, so o[0], o[1] and so on can be
        // matched to the source by counting operations alone. Operations that the compiler adds
        // itself, such as the GOTO before an ELSE part, are still counted.
        for (uint32_t off : detail("p"))
            if (at(off)[OPR_OPCODE] != OP_STATEMENT) out.push_back(off);
        return out;
    }
    uint32_t object(const std::string& name) const { return find_in(header(OPH_OBJECTS), OBJ_NEXT, OBJ_NAME, name); }
};

}  // namespace

// Where two clauses exclude each other, the message names the one written later, which is why
// several pairs appear in both orders. The rows on t cover the lock info: it is expected when the
// record was last read unlocked or inserted, but not when it was never read. After an IF block, a
// lock held before it and lost inside gives no message, while a lock gained only inside still
// gives one.
TEST_F(db_statements, SmallSourcesGiveTheirDiagnostics) {
    // An empty list means that the source must give no diagnostics, so those rows guard against
    // false messages. A new row needs the full text with its severity, since INFO, WARNING and
    // ERROR are part of the expected string.
    const error_case cases[] = {
        {"TEMPORARY then PERMANENT", "open s temporary permanent\n", {"ERROR  Duplicate or incompatible clause - 'permanent'"}},
        {"PERMANENT then TEMPORARY", "open s permanent temporary\n", {"ERROR  Duplicate or incompatible clause - 'temporary'"}},
        {"TRUNCATE with FILE", "open s truncate file is 'x.dat'\n",
         {"INFO  TEMPORARY assumed for TRUNCATE with FILE IS - 's'"}},
        {"TRUNCATE without FILE", "open s truncate\n", {"INFO  PERMANENT assumed for TRUNCATE without FILE IS - 's'"}},
        {"TRUNCATE of a memory file", "open m truncate\n", {}},
        {"PERMANENT of a memory file", "open m permanent\n", {"INFO  PERMANENT ignored for MEMORY files - 'm'"}},
        {"PRIVATE without CREATE", "open s private\n", {"ERROR  Duplicate or incompatible clause - 'private'"}},
        {"a numeric FILE", "open s file is 3\n", {"ERROR  Alpha-literal expected - '3'"}},
        {"an unknown clause", "open s sideways\n", {"ERROR  Invalid clause - 'sideways'"}},
        {"no object name", "open 'x'\n", {"ERROR  Object name expected - 'x'"}},
        {"an unknown object", "open nowhere\n", {"ERROR  Object not defined in dictionary - 'nowhere'"}},
        {"NEXT after LAST", "get m last next\n", {"ERROR  Duplicate or incompatible clause - 'next'"}},
        {"LAST after NEXT", "get m next last\n", {"ERROR  Duplicate or incompatible clause - 'last'"}},
        {"SAME on a field that does not lead the key", "get m next same mb\n",
         {"ERROR  Only leading key fields allowed for SAME/DIFF - 'mb'"}},
        {"a field given twice to SAME", "get m next same ma ma\n", {"WARNING  Field already specified - 'ma'"}},
        {"SAME of a field of another object", "get m next same sa\n", {"ERROR  Field not contained in object - 'sa'"}},
        {"an index by a field marked otherwise", "get m on index ma descending\n",
         {"WARNING  Possible confusion over ascending/descending key fields"}},
        {"an index by a field of no key", "get m on index mb\n", {"ERROR  No such index for object - 'mb'"}},
        {"a key of another object's fields", "get m on index sa\n", {"ERROR  Field not contained in object - 'sa'"}},
        {"KEY after FIRST", "get m first key is 'a'\n", {"ERROR  Duplicate or incompatible clause - 'key'"}},
        {"FIRST after KEY", "get m on index 2 key is 3 first\n", {"ERROR  Duplicate or incompatible clause - 'first'"}},
        {"a numeric value for an alpha key part", "get m key is 3\n",
         {"ERROR  Key values not compatible with key format required - '3'"}},
        {"a key of a sequential file", "get s key is 'a'\n",
         {"ERROR  I/O operation invalid for object's file type - 'is'"}},
        {"ON INDEX after KEY", "get m key is 'a' on index mn\n",
         {"ERROR  ON INDEX must preceed KEY IS clause - 'on'"}},
        {"no such index", "get m on index 3\n", {"ERROR  No such index for object - '3'"}},
        {"LOOKUP of a sequential file", "get s lookup\n", {"ERROR  I/O operation invalid for object's file type - 'lookup'"}},
        {"LOCK with LOOKUP", "get m lookup lock\n", {"ERROR  Duplicate or incompatible clause - 'lock'"}},
        {"PREVIOUS on a table", "get t previous\n", {"WARNING  Clause not supported on relational databases - 'previous'"}},
        {"PREVIOUS on a table after NO-WARNING", "get t no-warning previous\n", {}},
        {"mixed object prefixes", "get j1.ja j2.ja from j1\n", {"ERROR  Object prefixes are not consistent - 'j2.ja'"}},
        {"prefixes of another object", "get j2.ja from j1\n", {"ERROR  Object prefixes are not consistent - 'j1'"}},
        {"a field not in the object", "get ma sn from m\n", {"ERROR  Field not defined in object - 'sn'"}},
        {"INSERT ... LOCK", "insert m lock\n", {"ERROR  Must use GET to maintain locks - 'lock'"}},
        {"DELETE of a sequential file", "delete s\n", {"ERROR  I/O operation invalid for object's file type - 's'"}},
        {"SERIAL of an alpha field", "serial m ma\n", {"ERROR  Field must be numeric - 'ma'"}},
        {"SERIAL of a field of another object", "serial m sn\n", {"ERROR  Field not contained in object - 'sn'"}},
        {"LEAVING ALL of RESTORE", "restore m leaving all\n", {"ERROR  Duplicate or incompatible clause - 'all'"}},
        {"LEAVING after a field list", "pop ma from m leaving mb\n",
         {"ERROR  Duplicate or incompatible clause - 'leaving'"}},
        {"BEGIN without WORK", "begin m\n", {"ERROR  Syntax error - 'begin'"}},
        {"AUDIT without objects", "audit\n", {"ERROR  Object name expected - 'audit'"}},
        {"AUDIT OFF ... TO", "audit off m to 'a'\n", {"ERROR  Invalid clause - 'to'"}},
        {"an unknown locking method", "locking-method sometimes\n", {"ERROR  Syntax error - 'sometimes'"}},
        {"CLOSE ALL with a clause", "close all remove\n", {"ERROR  Duplicate or incompatible clause - 'remove'"}},
        {"CLOSE AND without REMOVE", "close m and\n", {"ERROR  Syntax error - 'and'"}},
        {"ON without ERROR", "insert m on mistake\n", {"ERROR  Syntax error - 'on'"}},
        {"END-ON missing", "insert m on error\n  set ma = 'x'\nprocedure q\n", {"ERROR  END-ON missing"}},
        {"a CONFIRM in an ON ERROR block", "insert m on error\n  confirm\n  end-confirm\nend-on\n",
         {"ERROR  Statement is not conditional - 'confirm'"}},
        {"an empty block with an ELSE part", "get m on error\nelse\nend-on\n", {}},
        // The lock tracking of relational records.
        {"UPDATE after GET LOCK", "get t key is 'a' lock\nupdate t\n", {}},
        {"UPDATE after GET", "get t key is 'a'\nupdate t\n", {"INFO  Record may not be locked - 't'"}},
        {"UPDATE NO-WARNING after GET", "get t key is 'a'\nupdate t no-warning\n", {}},
        {"UPDATE of a record never read", "update t\n", {}},
        {"DELETE after INSERT", "insert t\ndelete t\n", {"INFO  Record may not be locked - 't'"}},
        {"an unlocked read in a block leaves the record uncertain",
         "get t key is 'a' lock\nif ta = 'a'\n  get t key is 'b'\nend-if\nupdate t\n", {}},
        {"a lock inside a block is not carried out of it",
         "get t key is 'a'\nif ta = 'a'\n  get t key is 'b' lock\nend-if\nupdate t\n",
         {"INFO  Record may not be locked - 't'"}},
        {"memory files are not tracked", "get m key is 'a' 'b'\nupdate m\n", {}},
    };
    // The success flag of compile_body is dropped on purpose: rows with errors and rows that
    // compile cleanly share this table, and the expected diagnostics alone decide.
    expect_diagnostics(cases, [&](const std::string& s) { compile_body(s); });
}

// Each row is one statement that must become exactly one operation, whose operand A leads to the
// access record under test. With the key ma mb, one value gives a partial key with a count of 1,
// while two values give a full key with a count of 0.
TEST_F(db_statements, AccessRecordsCarryModeKeyAndCount) {
    struct access_case {
        const char* what;
        const char* body;
        int mode;
        // Counts the leading key fields in use when only part of the key takes part, as in KEY IS
        // with one of two values or SAME on ma. It is 0 for a full key and where no key fields are
        // given.
        int key_fields;
        // Counts from 1 in the order the object declares its keys, so the key on mn is 2. CURRENT
        // without ON INDEX is the one row that expects 0.
        int key_number;
    };
    // The modes are compared as whole words, not masked, so an unexpected extra bit fails a row
    // too. That is why ACCM_ALWAYS has to be written out in each of them.
    const access_case cases[] = {
        {"a sequential file reads NEXT", "get s\n", ACCM_ALWAYS | ACCM_NEXT, 0, 1},
        {"a table without a mode stays as it is", "get t\n", ACCM_ALWAYS, 0, 1},
        {"a partial key", "get m key is 'a'\n", ACCM_ALWAYS | ACCM_PARTIAL_KEY, 1, 1},
        {"a full key", "get m key is 'a' 'b'\n", ACCM_ALWAYS | ACCM_FULL_KEY, 0, 1},
        {"the second index by number", "get m on index 2 key is 3\n", ACCM_ALWAYS | ACCM_FULL_KEY, 0, 2},
        {"an index by its leading field", "get m on index ma\n", ACCM_ALWAYS | ACCM_PARTIAL_KEY, 1, 1},
        {"CURRENT without ON INDEX", "get m current\n", ACCM_ALWAYS | ACCM_CURRENT, 0, 0},
        {"NEXT SAME on the leading field", "get m next same ma\n", ACCM_ALWAYS | ACCM_NEXT | ACCM_SAME, 1, 1},
        {"LAST with a locked read", "get m last lock\n", ACCM_ALWAYS | ACCM_LAST | ACCM_LOCK, 0, 1},
        {"POSITION AFTER", "position after m key is 'a'\n", ACCM_ALWAYS | ACCM_PARTIAL_KEY | ACCM_AFTER, 1, 1},
        {"POSITION", "position m\n", ACCM_ALWAYS | ACCM_NEXT, 0, 1},
        {"POSITION on a full key", "position m key is 'a' 'b'\n", ACCM_ALWAYS | ACCM_NEXT, 0, 1},
    };
    for (const access_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed ASSERT leaves the whole test, so the rows after it are not run; the trace above
        // tells which row stopped it.
        ASSERT_TRUE(compile_body(c.body)) << result.output;
        std::vector<uint32_t> o = ops();
        // Guards the o[0] below, which would read past the end of an empty vector if the statement
        // gave no operation.
        ASSERT_EQ(o.size(), 1u);
        uint32_t acc = be24(o[0], OPR_A);
        EXPECT_EQ(be16(acc, ACC_MODE), c.mode);
        EXPECT_EQ(at(acc)[ACC_KEY_FIELDS], c.key_fields);
        EXPECT_EQ(at(acc)[ACC_KEY_NUMBER], c.key_number);
    }
}

// Operand B names the last operation that success skips, not the one it runs next. For GET, SET
// ma, SET mb it holds the offset of SET ma, so a successful GET goes on with SET mb.
TEST_F(db_statements, OnErrorBlocksEndWhereSuccessContinues) {
    ASSERT_TRUE(compile_body("get m key is 'a' on error 110 111\n  set ma = 'x'\nend-on\nset mb = 'y'\n")) << result.output;
    std::vector<uint32_t> o = ops();
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(at(o[0])[OPR_OPCODE], OP_GET);
    EXPECT_EQ(be24(o[0], OPR_B), o[1]) << "success continues after the block's last operation";
    std::vector<uint32_t> numbers = nodes(be24(o[0], OPR_C));
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(be24(numbers[0], ERRN_NUMBER), 111u) << "the list is in reverse order";
    EXPECT_EQ(be24(numbers[1], ERRN_NUMBER), 110u);

    ASSERT_TRUE(compile_body("update m on error 107\n  set ma = 'x'\nelse\n  set mb = 'y'\nend-on\n")) << result.output;
    o = ops();
    // The source has three statements, but the compiler puts a GOTO between the two parts: UPDATE,
    // SET ma, GOTO, SET mb. Without it the failure block would run on into the ELSE part.
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(at(o[2])[OPR_OPCODE], OP_GOTO);
    EXPECT_EQ(be24(o[0], OPR_B), o[2]) << "success runs the ELSE part";
    // The jump follows the same convention as operand B: it names SET mb, the last operation of
    // the ELSE part, and control continues after it.
    EXPECT_EQ(be24(o[2], OPR_A), o[3]) << "the failure block jumps past the ELSE part";
    // The list hangs on operand D here, whereas the GET above has it on operand C, so the operand
    // to read depends on the statement.
    EXPECT_EQ(nodes(be24(o[0], OPR_D)).size(), 1u) << "UPDATE keeps its error numbers in bytes 15-17";

    ASSERT_TRUE(compile_body("insert m on error\nend-on\n")) << result.output;
    o = ops();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(be24(o[0], OPR_B), o[0]) << "an empty block ends at the statement itself";
}

// One source holds twelve statements that give one operation each, so o[n] is the statement at
// position n counted from 0: OPEN is o[0], SERIAL o[5], PUSH o[11]. A statement inserted in the
// middle shifts every later index.
TEST_F(db_statements, StatementsSetTheirOperandsAndObjectFlags) {
    ASSERT_TRUE(compile_body("open s truncate file is 'x.dat' lock\nclose all local\nunlock all local\n"
                             "get m key is 'a' lock\ndelete m\nserial m mn\nlocking-method no-wait\n"
                             "begin work leaving m s\ncommit work\nroll-back work\nrestore m leaving ma mb\npush m\n"))
        << result.output;
    std::vector<uint32_t> o = ops();
    ASSERT_EQ(o.size(), 12u);
    uint32_t open_rec = be24(o[0], OPR_A);
    // TEMPORARY is not in the source; it is assumed because TRUNCATE comes with a FILE clause, the
    // same case that gives an INFO in the diagnostics test.
    EXPECT_EQ(be16(open_rec, OPEN_FLAGS), OPENF_TRUNCATE | OPENF_TEMPORARY | OPENF_LOCK);
    EXPECT_NE(be24(open_rec, OPEN_FILE), 0u);
    // Masking leaves other flags free, and comparing with the same mask requires both bits, not
    // just one. WRITTEN is expected although no statement inserts into s.
    EXPECT_EQ(be16(object("s"), OBJ_FLAGS) & (OBJF_LOCKED | OBJF_WRITTEN), OBJF_LOCKED | OBJF_WRITTEN);
    EXPECT_EQ(be16(o[1], OPR_W), CLOSEF_LOCAL);
    // ALL names no object, so the operand that would point to one stays 0.
    EXPECT_EQ(be24(o[1], OPR_A), 0u);
    // Offset 0 is the table's header. The check is a lower bound, so a higher version also passes.
    EXPECT_GE(be16(0, OPH_VERSION), 5) << "CLOSE ALL LOCAL needs table version 5";
    EXPECT_EQ(be16(o[2], OPR_W), CLOSEF_LOCAL);
    EXPECT_EQ(at(o[4])[OPR_OPCODE], OP_DELETE);
    uint32_t serial = be24(o[5], OPR_A);
    // SERIAL has its own access record, reached through the serial record, and it asks for a
    // locked LOOKUP although the source writes neither word.
    EXPECT_EQ(be16(be24(serial, SER_ACCESS), ACC_MODE), ACCM_ALWAYS | ACCM_LOOKUP | ACCM_LOCK);
    // Object flags gather over the whole compile, so these three come from different statements on
    // m. UPDATED is set without any UPDATE in the source.
    EXPECT_EQ(be16(object("m"), OBJ_FLAGS) & (OBJF_DELETED | OBJF_UPDATED | OBJF_READ_LOCK),
              OBJF_DELETED | OBJF_UPDATED | OBJF_READ_LOCK);
    EXPECT_EQ(at(o[6])[OPR_OPCODE], OP_LOCKING_METHOD);
    EXPECT_EQ(be16(o[6], OPR_W), LOCKM_NO_WAIT);
    EXPECT_EQ(be16(o[7], OPR_W), BEGINF_LEAVING);
    std::vector<uint32_t> objs = nodes(be24(o[7], OPR_A));
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(be24(objs[0], OBJN_OBJECT), object("s")) << "object lists are in reverse order";
    EXPECT_EQ(at(o[8])[OPR_OPCODE], OP_COMMIT_WORK);
    EXPECT_EQ(at(o[9])[OPR_OPCODE], OP_ROLLBACK_WORK);
    // RESTORE keeps its LEAVING list, here the fields ma and mb, in operand B, while BEGIN WORK
    // keeps its objects in operand A.
    EXPECT_EQ(nodes(be24(o[10], OPR_B)).size(), 2u);
    // PUSH marks itself with SAVE_PUSH in this same word, so a plain RESTORE must leave it 0.
    EXPECT_EQ(be16(o[10], OPR_W), 0);
    EXPECT_EQ(be16(o[11], OPR_W), SAVE_PUSH);
}
