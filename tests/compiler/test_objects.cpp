// Objects: the OBJECT statement's diagnostics and the object, member and key records it leaves
// in the table, compiled by the real tvxcompile without a dictionary.
#include "tests/compiler/statement_table.h"

namespace {

using error_case = diagnostic_case;

// Compiles object declarations and checks the messages they cause and the records they leave. The
// helpers start at the table header, find an object by its name, and from that record follow the
// lists of its members and keys. The tests then compare lengths, flags, letters and storage
// offsets, often by relating one record to another instead of expecting fixed offsets. Offsets
// belong to the table they were read from, so they are looked up again after a new compile.
class objects : public compiled_table {
protected:
    uint32_t object(const std::string& name) const { return find_in(header(OPH_OBJECTS), OBJ_NEXT, OBJ_NAME, name); }
    // Members are chained through RECF_NEXT_OBJ, so this loop follows that link itself, while
    // keys() leaves its walk to nodes(). Offset 0 is the table header and can never be a member,
    // which lets 0 end the chain; an object without members gives an empty vector. The order
    // returned is the order of the chain, and the tests rely on it matching the order of the
    // fields in the record.
    std::vector<uint32_t> members(uint32_t obj) const {
        std::vector<uint32_t> out;
        for (uint32_t m = be24(obj, OBJ_MEMBERS); m; m = be24(m, RECF_NEXT_OBJ)) out.push_back(m);
        return out;
    }
    std::vector<uint32_t> keys(uint32_t obj) const { return nodes(be24(obj, OBJ_KEYS)); }
};

// "set f = 'x'" for each name: references that give program fields their storage.
std::string uses(const std::vector<std::string>& names) {
    // For {"a", "e1"} the text is "procedure p", "set a = 'x'", "set e1 = 'x'" and
    // "end-procedure", one to a line. The assigned literal is alphanumeric, so the callers pass
    // alpha fields. A name may carry an object prefix, as "delim.c1" does.
    std::string s = "procedure p\n";
    for (auto& n : names) s += "set " + n + " = 'x'\n";
    return s + "end-procedure\n";
}

// A memory file keyed by region and item, and a field of no object.
#define SALES \
    "object s type memory file \"s\" record r pic x(2) i pic 9(4) a pic 9(4) end-record key is r i unique\n" \
    "field f pic x\n"

}  // namespace

TEST_F(objects, SmallSourcesGiveTheirDiagnostics) {
    // Limits are tested on both sides: four fields of 1000 bytes plus 96 make the accepted 4096,
    // and one byte more is refused. A refused record also leaves its object without fields, which
    // is why some cases expect a second message. KEY is judged by the TYPE read before it, so "key
    // x type sequential" passes after "type indexed" while the reverse order does not. Sources may
    // stop right after "procedure p"; the expected lists hold no message for the missing end.
    const error_case cases[] = {
        {"record of 4097 bytes",
         "object big type sequential record a pic x(1000) b pic x(1000) c pic x(1000) d pic x(1000) e pic x(97)"
         " end-record\nprocedure p\nend-procedure\n",
         {"ERROR  Record size for object is invalid - 'end-record'", "ERROR  No fields defined for object - 'end-record'"}},
        {"record of 4096 bytes",
         "object big type sequential record a pic x(1000) b pic x(1000) c pic x(1000) d pic x(1000) e pic x(96)"
         " end-record\nprocedure p\nend-procedure\n",
         {}},
        {"key of nine fields",
         "object k type indexed record a pic x b pic x c pic x d pic x e pic x f pic x g pic x h pic x i pic x"
         " end-record\nkey is a b c d e f g h i\nprocedure p\nend-procedure\n",
         {"ERROR  Incorrect number of fields in key - 'i'"}},
        {"key of eight fields",
         "object k type indexed record a pic x b pic x c pic x d pic x e pic x f pic x g pic x h pic x"
         " end-record\nkey is a b c d e f g h\nprocedure p\nend-procedure\n",
         {}},
        {"seventeenth key",
         "object k type indexed record a pic x end-record\nkey a key a key a key a key a key a key a key a key a"
         " key a key a key a key a key a key a key a\nkey a\nprocedure p\nend-procedure\n",
         {"ERROR  Too many keys defined - 'key'"}},
        {"second object of one name",
         "object a type memory record x pic x end-record key x\nobject a type memory record y pic x end-record key y\n"
         "procedure p\nend-procedure\n",
         {"ERROR  Object already defined or referenced - 'a'"}},
        {"KEY after TYPE SEQUENTIAL",
         "object s type sequential record x pic x end-record key x\nprocedure p\nend-procedure\n",
         {"ERROR  File cannot have keys - 'x'"}},
        {"TYPE SEQUENTIAL after KEY", "object s type indexed record x pic x end-record key x type sequential\nprocedure p\n",
         {}},
        {"KEY without a TYPE", "object u record z pic x end-record key z\nprocedure p\n",
         {"ERROR  File cannot have keys - 'z'"}},
        {"indexed object without keys", "object i type indexed record z pic x end-record\nprocedure p\n",
         {"ERROR  No keys defined for object - 'end-record'"}},
        {"object like itself", "object me like me record q pic x end-record\nprocedure p\n",
         {"ERROR  Defining object as itself - 'me'"}},
        {"LIKE of an unknown object", "object o like nowhere\nprocedure p\n",
         {"ERROR  Object not defined in dictionary - 'nowhere'", "ERROR  No fields defined for object - 'nowhere'"}},
        {"unknown object as a prefix", "field c pic x\nprocedure p\nset nowhere.c = 'x'\nend-procedure\n",
         {"ERROR  Object not defined in dictionary - 'nowhere'"}},
        {"key field not in the object",
         "field c pic x\nobject o type memory record a pic x end-record key a c\nprocedure p\n",
         {"ERROR  Field not contained in object - 'c'"}},
        {"prefixed field not in the object",
         "field c pic x\nobject o type sequential no-field-joins record a pic x end-record\nprocedure p\n"
         "set o.c = 'x'\nend-procedure\n",
         {"ERROR  Field not contained in object - 'o.c'"}},
        {"prefix of an object with joins",
         "object o type sequential record a pic x end-record\nprocedure p\nset o.a = 'x'\nend-procedure\n",
         {"ERROR  Object not declared as NO-JOINS - 'o.a'"}},
        {"key of an unknown field", "object o type memory record a pic x end-record key nothing\nprocedure p\n",
         {"ERROR  Field not defined - 'nothing'"}},
        {"key field with occurrences",
         "object o type indexed record a pic x b pic x occurs 2 end-record key a key b\nprocedure p\n",
         {"ERROR  Key field cannot be an array - 'b'"}},
        {"no object name", "object 12 type memory\nprocedure p\n", {"ERROR  Object name expected - '12'"}},
        {"no members", "object e type sequential file \"e\"\nprocedure p\n",
         {"ERROR  No fields defined for object - 'e'"}},
        {"unknown TYPE", "object t type nonsense record a pic x end-record\nprocedure p\n", {"ERROR  Invalid TYPE - 'nonsense'"}},
        {"FILE without a literal", "object t file name record a pic x end-record\nprocedure p\n",
         {"ERROR  Alpha-literal expected - 'name'"}},
        {"separator of two characters", "object t type external separator \";;\" record a pic x end-record\nprocedure p\n",
         {"ERROR  Invalid alpha literal string - ';;'"}},
        {"joins both ways", "object t type text field-joins no-field-joins record a pic x end-record\nprocedure p\n",
         {"ERROR  Duplicate or incompatible clause - 'no-field-joins'"}},
        {"second NO-ROWID", "object t type text no-rowid no-rowid record a pic x end-record\nprocedure p\n",
         {"ERROR  Duplicate or incompatible clause - 'no-rowid'"}},
        {"second RECORD", "object t type text record a pic x end-record record b pic x end-record\nprocedure p\n",
         {"ERROR  Duplicate or incompatible clause - 'record'"}},
        {"field twice in a record", "object t type text record a pic x a end-record\nprocedure p\n",
         {"ERROR  Field already defined in record - 'a'"}},
        {"known field given clauses", "field a pic x\nobject t type text record a pic x end-record\nprocedure p\n",
         {"ERROR  Field name already exists or defined - 'pic'", "ERROR  Record size for object is invalid - 'end-record'",
          "ERROR  No fields defined for object - 'end-record'"}},
        {"record without its end", "object t type text record a pic x\nprocedure p\n",
         {"ERROR  END-RECORD missing"}},
        {"column name used twice",
         "object t type text record a pic x db-column-name 'c' b pic x db-column-name 'c' end-record\nprocedure p\n",
         {"WARNING  DB column name used by another field in object - 'b'"}},
        {"record member not declared", "object t type text record nothing end-record\nprocedure p\n",
         {"ERROR  Field not defined - 'nothing'", "ERROR  Record size for object is invalid - 'end-record'",
          "ERROR  No fields defined for object - 'end-record'"}},
        // SET between records.
        {"SET * = *", "procedure p\nset * = *\nend-procedure\n", {"ERROR  Left and/or right side must refer to an object"}},
        {"SET of one object to itself",
         "object c type text no-field-joins record a pic x end-record\nprocedure p\nset c.* = c.*\nend-procedure\n",
         {"ERROR  Objects are the same"}},
        {"SET * = field", "field f pic x\nprocedure p\nset * = f\nend-procedure\n", {"ERROR  Only * or object.* allowed - 'f'"}},
        {"SET of an object with joins",
         "object j type text record a pic x end-record\nprocedure p\nset j.* = *\nend-procedure\n",
         {"ERROR  Object not declared as NO-JOINS - 'j.*'"}},
        {"SET of an unknown object", "procedure p\nset * = nowhere.*\nend-procedure\n",
         {"ERROR  Object not defined in dictionary - 'nowhere'"}},
        // EXTRACT.
        {"break field not in the extracted object",
         SALES "procedure p\nextract s\nset a = 1\nbefore f\nset a = 2\nend-extract\nend-procedure\n",
         {"ERROR  Field not contained in EXTRACTed object - 'f'", "WARNING  Field is not a leading key field - 'f'"}},
        {"break field not leading the key", SALES "procedure p\nextract s\nbefore i\nset a = 2\nend-extract\nset f = 'x'\nend-procedure\n",
         {"WARNING  Field is not a leading key field - 'i'"}},
        {"break field under NO-WARNING",
         SALES "procedure p\nextract s\nbefore no-warning i\nset a = 2\nend-extract\nset f = 'x'\nend-procedure\n", {}},
        {"second DETAIL", SALES "procedure p\nextract s detail\nset a = 1\ndetail\nset a = 2\nend-extract\nend-procedure\n",
         {"ERROR  Duplicate or incompatible clause - 'detail'"}},
        {"EXTRACT of an unknown object", "procedure p\nextract nowhere\npause\nend-extract\nend-procedure\n",
         {"ERROR  Object not defined in dictionary - 'nowhere'"}},
        {"EXTRACT with a lock on a text file",
         "object t type text file \"t\" record x pic x end-record\nprocedure p\nextract t lock\nset x = 'a'\nend-extract\nend-procedure\n",
         {"ERROR  I/O operation invalid for object's file type - 'lock'"}},
        {"EXTRACT of ALL records from a key", SALES "procedure p\nextract s all key is 'a'\nset a = 1\nend-extract\nend-procedure\n",
         {"ERROR  Duplicate or incompatible clause - 'key'"}},
        {"EXTRACT with two WHERE clauses",
         SALES "procedure p\nextract s where a > 1 where a > 2\nset a = 1\nend-extract\nend-procedure\n",
         {"ERROR  Duplicate or incompatible clause - 'where'"}},
        {"EXTRACT without its end", SALES "procedure p\nextract s\nset a = 1\nend-procedure\n",
         {"ERROR  Incorrect nesting of conditional statements - 'end-procedure'", "ERROR  END-EXTRACT missing"}},
        {"RE-ENTER inside EXTRACT", SALES "procedure p\nextract s\nre-enter\nend-extract\nend-procedure\n",
         {"ERROR  Can't leave an EXTRACT loop this way - 're-enter'", "ERROR  No previous ACCEPT statement in screen - 're-enter'"}},
    };
    // The result of compile() is dropped because most of these sources are meant to fail. Each
    // source is complete in itself, so no head or tail is added here.
    expect_diagnostics(cases, [&](const std::string& s) { compile(s); });
}

// Record buffers are the record length rounded up to even; fields of a joined record live in
// it; NO-FIELD-JOINS gives the fields storage of their own; keys keep their parts in order.
TEST_F(objects, RecordsKeysAndStorage) {
    // The order of this source matters. Procedure "early" uses z directly after the first object,
    // before any other object is declared, so that z's storage shows where the first record buffer
    // ended. The uses() procedure comes last because it names fields of the later objects, and the
    // object numbers checked below follow the order of declaration.
    ASSERT_TRUE(compile("object seven type sequential file \"s7\" record a pic x(3) b pic x(4) end-record\n"
                        "field z pic x\nprocedure early\nset z = 'x'\nend-procedure\n"
                        "object cust type indexed file \"cust\" version \"2\"\n"
                        "  record custno pic 9(6) cname pic x(30) end-record\n"
                        "  key is custno unique\n"
                        "  key cname descending custno compress db-index-only\n"
                        "object ext type external record e1 pic x(2) end-record\n"
                        "object delim type csv separator \";\" no-field-joins record c1 pic x(2) end-record\n"
                        "object twin like cust no-field-joins\n" +
                        uses({"a", "cname", "e1", "delim.c1"})))
        << result.output;
    uint32_t seven = object("seven");
    ASSERT_NE(seven, 0u);
    EXPECT_EQ(text(be24(seven, OBJ_FILE)), "s7");
    EXPECT_EQ(at(seven)[OBJ_FILE_TYPE], 'S');
    // The stored length is the true sum 3 + 4 = 7. Only the buffer is rounded up, so code that
    // steps from one buffer to the next cannot use OBJ_RECLEN unrounded.
    EXPECT_EQ(be16(seven, OBJ_RECLEN), 7);
    EXPECT_EQ(be16(seven, OBJ_DICT), 0xFFFF);
    // Object numbers start at 0, so the first object cannot be told from an unset number by this
    // word alone. Key numbers, checked further down, start at 1.
    EXPECT_EQ(be16(seven, OBJ_NUMBER), 0);
    EXPECT_EQ(be16(seven, OBJ_FLAGS) & OBJF_DEFINED, OBJF_DEFINED);
    // z, a 1-byte field, gets its storage right after the 7-byte record: the buffer took 8 bytes.
    EXPECT_EQ(be24(field("z"), FD_STORAGE), be24(seven, OBJ_RECORD) + 8);
    std::vector<uint32_t> m = members(seven);
    ASSERT_EQ(m.size(), 2u);
    // RECF_POS is relative to the start of the record: b follows the three bytes of a. The field's
    // own storage is the record's offset plus this position, and both values have to agree for a
    // joined field.
    EXPECT_EQ(be16(m[1], RECF_POS), 3);
    EXPECT_EQ(be24(field("a"), FD_STORAGE), be24(seven, OBJ_RECORD));
    EXPECT_EQ(be24(field("b"), FD_STORAGE), be24(seven, OBJ_RECORD) + 3);
    // A field also leads back to its member record, so the same record is reachable from the
    // object and from the field.
    EXPECT_EQ(be24(field("b"), FD_MEMBERS), m[1]);

    uint32_t cust = object("cust");
    EXPECT_EQ(at(cust)[OBJ_VERSION], '2');
    EXPECT_EQ(be16(cust, OBJ_NUMBER), 1);
    std::vector<uint32_t> k = keys(cust);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(at(k[0])[KEY_NUMBER], 1);
    // The whole flag word is compared, not one bit, so a flag carried over from another key would
    // show up here.
    EXPECT_EQ(be16(k[0], KEY_FLAGS), KEYF_UNIQUE);
    EXPECT_EQ(key_parts(k[0]), (std::vector<std::string>{"custno"}));
    EXPECT_EQ(at(k[1])[KEY_NUMBER], 2);
    // The clauses of the first key do not leak into the second: KEYF_UNIQUE is absent. DESCENDING
    // is no key flag either; it belongs to a single part, and key_parts() shows it as the minus
    // sign before cname, while custno in the same key stays ascending.
    EXPECT_EQ(be16(k[1], KEY_FLAGS), KEYF_COMPRESS | KEYF_DB_ONLY);
    EXPECT_EQ(key_parts(k[1]), (std::vector<std::string>{"-cname", "custno"}));

    // This object has no SEPARATOR clause, so '|' is what an external file gets by default. The
    // csv object after it replaces its separator with the literal it was given.
    EXPECT_EQ(at(object("ext"))[OBJ_SEPARATOR], '|');
    uint32_t csv = object("delim");
    EXPECT_EQ(at(csv)[OBJ_SEPARATOR], ';');
    // The flag word is masked because other flags, such as the one for a defined object, may be
    // set in it as well.
    EXPECT_EQ(be16(csv, OBJ_FLAGS) & OBJF_NO_JOINS, OBJF_NO_JOINS);
    // Only in a NO-FIELD-JOINS record, c1 still gets a value of its own, apart from the record
    // (what it names without the object's prefix).
    uint32_t c1_home = be24(field("c1"), FD_STORAGE);
    EXPECT_NE(c1_home, 0u);
    EXPECT_NE(c1_home, be24(csv, OBJ_RECORD));
    // Separate storage does not cut the link to the record: the field still leads to its member
    // there, which is how the prefixed name delim.c1 and the plain name c1 can stand for two
    // places.
    EXPECT_EQ(be24(field("c1"), FD_MEMBERS), members(csv)[0]);
    // The alpha field starts as blanks, in its own place and in the record's.
    EXPECT_EQ(image.data[c1_home], ' ');
    EXPECT_EQ(image.data[be24(csv, OBJ_RECORD)], ' ');

    uint32_t twin = object("twin");
    // LIKE keeps the offset of the model object in the new record. The layout is taken over, so
    // the lengths match, but the buffer is a new one; with a shared buffer, a value set in twin
    // would overwrite the one in cust.
    EXPECT_EQ(be24(twin, OBJ_LIKE), cust);
    EXPECT_EQ(be16(twin, OBJ_RECLEN), be16(cust, OBJ_RECLEN));
    EXPECT_NE(be24(twin, OBJ_RECORD), be24(cust, OBJ_RECORD));
    EXPECT_EQ(members(twin).size(), 2u);
    // The copied keys share the parts of the keys they copy.
    std::vector<uint32_t> tk = keys(twin);
    ASSERT_EQ(tk.size(), 2u);
    EXPECT_NE(tk[0], k[0]);
    // The key records differ, yet both point to one list of parts. A change made to the parts
    // through twin's key would therefore alter cust's key as well.
    EXPECT_EQ(be24(tk[1], KEY_PARTS), be24(k[1], KEY_PARTS));
    // custno stays in cust's record: the NO-FIELD-JOINS twin does not take it over.
    EXPECT_EQ(be24(field("custno"), FD_STORAGE), be24(cust, OBJ_RECORD));
    // The header sits at offset 0. The five are seven, cust, ext, delim and twin, so an object
    // made by LIKE counts like one with a record of its own.
    EXPECT_EQ(be16(0, OPH_OBJECT_COUNT), 5);
}

TEST_F(objects, TypeWordsGiveTheirLetters) {
    // Several words share a letter, such as "indexed" and "isam", or "csv" and "prn", so the word
    // cannot be recovered from the table. Case matters too: 't' is fixed-length text and 'T' is
    // plain text.
    const std::pair<const char*, char> types[] = {
        {"c-isam-dat", 'C'}, {"db-sequential", 'D'}, {"data-base-sequential", 'D'}, {"fixed-length-text", 't'},
        {"indexed", 'I'}, {"isam", 'I'}, {"memory", 'M'}, {"pipe", 'N'}, {"csv", 'P'}, {"prn", 'P'},
        {"sequential", 'S'}, {"text", 'T'}, {"external", 'E'},
    };
    for (auto& [word, letter] : types) {
        // An indexed object without keys is an error, and a sequential one refuses a key, so no
        // single source would suit all the words. The key is added only for the letters 'I' and
        // 'M'.
        std::string keyed = letter == 'I' || letter == 'M' ? " key is a" : "";
        ASSERT_TRUE(compile(std::string("object o type is ") + word + " record a pic x end-record" + keyed +
                            "\nprocedure p\nset a = 'x'\nend-procedure\n"))
            << word << "\n" << result.output;
        // The object is looked up anew in each round, since every compile makes another table.
        EXPECT_EQ(at(object("o"))[OBJ_FILE_TYPE], letter) << word;
    }
}

// STRING names the object of its field in 16 bits: an object record at or beyond offset 65,536
// is refused instead of being cut to another object's offset.
TEST_F(objects, StringRefusesAnObjectBeyondSixteenBits) {
    std::string filler;
    // The names run from f1000 to f2799, all five characters long. For the object to land beyond
    // 65,536, the 1800 fields must take about 36 bytes each or more; if field records shrink, this
    // count has to grow.
    for (int i = 0; i < 1800; ++i) filler += "field f" + std::to_string(1000 + i) + " pic x\n";
    // NO-FIELD-JOINS is needed for the prefix in "far.t". On an object with joins the prefix
    // itself is an error, which would hide the message this test is after.
    const std::string object_def = "object far type text no-field-joins record t pic x(10) end-record\n";
    const std::string body = "procedure p\nstring far.t append 'x'\nend-procedure\n";

    // Both compiles use the same three pieces and differ only in their order. With the object
    // first it gets a low offset although the table is just as crowded, so it is the object's
    // position that decides and not the number of fields.
    ASSERT_TRUE(compile(object_def + filler + body)) << result.output;
    uint32_t near_obj = object("far");
    // This guards the premise of the first half: the offset must fit in 16 bits for the comparison
    // with OPR_W to mean anything.
    ASSERT_LT(near_obj, 0x10000u);
    uint32_t op = 0;
    for (uint32_t o : detail("p"))
        if (at(o)[OPR_OPCODE] == OP_STRING) op = o;
    // The value 0 means that no STRING operation was found, as offset 0 belongs to the header.
    // Without this stop the next line would read header bytes as an operation.
    ASSERT_NE(op, 0u);
    EXPECT_EQ(be16(op, OPR_W), near_obj);

    // Now the fields come first and push the object out of reach. Cut to 16 bits, an offset of
    // 65,636 would read as 100 and name whatever lies there, so the compile has to fail.
    EXPECT_FALSE(compile(filler + object_def + body));
    std::vector<std::string> d = diagnostics();
    // Only lines that start with "ERROR" are kept, so warnings cannot upset the comparison.
    // Searching backwards from position 0 can match at the start of the line and nowhere else.
    std::vector<std::string> errors;
    for (auto& line : d)
        if (line.rfind("ERROR", 0) == 0) errors.push_back(line);
    EXPECT_EQ(errors, (std::vector<std::string>{"ERROR  Object too far into the table for STRING - 'far.t'"}))
        << result.output;
}
