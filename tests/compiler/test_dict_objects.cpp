// Objects and fields out of a real data dictionary: tvxcompile reads the dictionary tables that
// the test writes through the files layer, declares dictionary objects and fields on their first
// reference, and registers a program compiled with -p in the dictionary's program tables.
#include <pwd.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "files/dict.h"
#include "files/db_admin.h"
#include "files/desc.h"
#include "files/rec_desc.h"
#include "files/sql_build.h"
#include "compiler/fields.h"
#include "frontend/areas.h"
#include "tests/compiler/statement_table.h"
#include "tests/compiler/dict_compile.h"
#include "tests/files/dict_support.h"

namespace {

const uint16_t NUM6 = fld_number_size(FLD_BINARY, 6, 0, false);
const uint16_t NUM8_2 = fld_number_size(FLD_BINARY, 8, 2, true);

// cust: an indexed table with two keys; nokeys: an indexed table without key rows; gappy: a
// sequential file whose second member leaves a gap; ext: a delimited file; huge: a field with
// no occurrences; notes: a field in no object's record.
dict_content shop() {
    dict_content c;
    c.objects = {{"cust", 1, 40, "/data/shop/cust", 'I', '4', ' ', 'Y'},
                 {"nokeys", 2, 4, "/data/shop/nokeys", 'I'},
                 {"gappy", 3, 10, "/data/shop/gappy", 'S'},
                 {"ext", 4, 34, "/data/shop/ext", 'E', '1', ';'},
                 {"dbonly", 5, 4, "/data/shop/dbonly", 'I'}};
    c.fields = {{"custno", 1, NUM6, -1, 'N', 1, "cust_no"},
                {"cname", 2, 30, -1, 'A', 1, ""},
                {"balance", 3, NUM8_2, -1, 'N', 1, ""},
                {"nk", 4, NUM6, -1, 'N', 1, ""},
                {"g1", 5, 4, -1, 'A', 1, ""},
                {"g2", 6, 4, -1, 'A', 1, ""},
                {"huge", 7, 10, -1, 'A', 0, ""},
                {"notes", 8, 12, -1, 'A', 1, ""}};
    c.members = {{1, 1, 0}, {1, 2, 4}, {1, 3, 34}, {2, 4, 0}, {3, 5, 0}, {3, 6, 6}, {4, 1, 0}, {4, 2, 4}, {5, 1, 0}};
    c.keys = {{1, 1, 0, {{1, false}}}, {1, 2, 1, {{2, true}, {1, false}}}, {5, 1, 2, {{1, false}}}, {5, 2, 0, {{1, false}}}};
    c.docs = {{5, 2, 0, "Customers by %cname%, not by %city%"}};
    c.with_relations = true;
    return c;
}

struct dict_case {
    const char* what;
    const char* source;
    const char* options;
    std::vector<std::string> expect;  // diagnostics, or lines the output must hold
};

class dict_objects : public dict_compile_test {
protected:
    dict_content dictionary() const override { return shop(); }

    std::vector<std::string> diagnostics() const {
        std::vector<std::string> lines;
        std::string text;
        for (const std::string& line : lines_of(result.output)) {
            if (prog_diagnostic(line, &text)) lines.push_back(text);
            else if (size_t at = line.find("TALVEX-Ko: "); at != std::string::npos && line.find("NOTE") == std::string::npos)
                lines.push_back(line.substr(at + 11));
        }
        return lines;
    }
    uint32_t object(const std::string& n) const { return find_in(be24(0, OPH_OBJECTS), OBJ_NEXT, OBJ_NAME, n); }
    uint32_t field(const std::string& n) const { return find_in(be24(0, OPH_FIELDS), FD_NEXT, FD_NAME, n); }
    std::vector<std::string> member_names(uint32_t obj) const {
        std::vector<std::string> out;
        for (uint32_t m = be24(obj, OBJ_MEMBERS); m; m = be24(m, RECF_NEXT_OBJ))
            out.push_back(text(be24(be24(m, RECF_FIELD), FD_NAME)) + "@" + std::to_string(be16(m, RECF_POS)));
        return out;
    }
};

const char* const END = "procedure p\nend-procedure\n";

}  // namespace

TEST_P(dict_objects, SmallSourcesGiveTheirDiagnostics) {
    const dict_case cases[] = {
        {"OBJECT named like a dictionary object", "object cust type memory record q pic x end-record key q\n", "-l",
         {"ERROR  Object contained in dictionary - 'cust'"}},
        {"FIELD named like a dictionary field", "field cname pic x(3)\n", "-l",
         {"WARNING  Defined field is present in Object/s - 'cname'", "INFO  Defined field not referenced - 'cname'"}},
        {"dictionary object without its first key", "field f pic x(40)\nprocedure p\nset f = file-name(nokeys)\nend-procedure\n",
         "-l", {"FATAL  Can't access key info. for object - 'nokeys'"}},
        {"first reference inside a condition",
         "field f pic x(40)\nprocedure p\nif file-name(cust) = 'x'\nset f = 'y'\nend-if\nend-procedure\n", "-l", {}},
        {"database-only index before a normal one",
         "field f pic x(40)\nprocedure p\nset f = file-name(dbonly)\nend-procedure\n", "-l",
         {"FATAL  dict_err: DB-only index preceeds normal index - 'dbonly'"}},
        {"member offsets with a gap", "object g like gappy no-field-joins\nprocedure p\nset g.g1 = 'x'\nend-procedure\n",
         "-l", {"dict_err: rec offsets invalid for object g"}},
        {"member offsets with a gap under -c", "object g like gappy no-field-joins\nprocedure p\nset g.g1 = 'x'\nend-procedure\n",
         "-l -c", {}},
        {"dictionary field not in the object",
         "object c like cust no-field-joins\nprocedure p\nset c.g1 = 'x'\nend-procedure\n", "-l",
         {"ERROR  Field not contained in object - 'c.g1'"}},
        {"dictionary field in no object", "procedure p\nset notes = 'x'\nend-procedure\n", "-l",
         {"WARNING  Field not contained in any objects referenced - 'notes'"}},
        {"dictionary field of no occurrences", "procedure p\nset huge = 'x'\nend-procedure\n", "-l",
         {"Storage size too great for field 'huge'"}},
        {"program field in a dictionary record",
         "object c like cust no-field-joins\nprocedure p\nlocal cname pic x(3)\nset c.cname = 'x'\nend-procedure\n", "-l",
         {"ERROR  Field not contained in object - 'c.cname'"}},
    };
    for (const auto& c : cases) {
        std::string source = c.source;
        if (source.find("procedure") == std::string::npos) source += END;
        compile(source, c.options);
        std::vector<std::string> got = diagnostics();
        EXPECT_EQ(got, c.expect) << c.what << "\n" << result.output;
    }
}

// A dictionary object declared by its first reference takes its attributes and keys from the
// dictionary; its record holds only the fields the program uses; its fields live in its record.
TEST_P(dict_objects, FirstReferenceDeclaresTheObjectFromTheDictionary) {
    ASSERT_TRUE(compile("field f pic x(40)\nfield copy like balance\nprocedure p\nset f = file-name(cust)\n"
                        "set cname = 'x'\nset copy = 1\nend-procedure\n"))
        << result.output;
    uint32_t cust = object("cust");
    ASSERT_NE(cust, 0u);
    EXPECT_EQ(text(be24(cust, OBJ_FILE)), "/data/shop/cust");
    EXPECT_EQ(at(cust)[OBJ_FILE_TYPE], 'I');
    EXPECT_EQ(at(cust)[OBJ_ISAM_OPTION], 1);
    EXPECT_EQ(be16(cust, OBJ_RECLEN), 40);
    EXPECT_EQ(be16(cust, OBJ_DICT), 0);
    EXPECT_EQ(be16(cust, OBJ_DICT_ID), 1);
    EXPECT_EQ(be16(cust, OBJ_FLAGS) & (OBJF_PARTIAL | OBJF_DEFINED), OBJF_PARTIAL);
    // Key 1 unique (duplicates not allowed in the dictionary), key 2 with duplicates.
    uint32_t k1 = be24(cust, OBJ_KEYS);
    ASSERT_NE(k1, 0u);
    uint32_t k2 = be24(k1, KEY_NEXT);
    ASSERT_NE(k2, 0u);
    EXPECT_EQ(be24(k2, KEY_NEXT), 0u);
    EXPECT_EQ(be16(k1, KEY_FLAGS), KEYF_UNIQUE);
    EXPECT_EQ(be16(k2, KEY_FLAGS), 0);
    EXPECT_EQ(key_parts(k1), (std::vector<std::string>{"custno"}));
    EXPECT_EQ(key_parts(k2), (std::vector<std::string>{"-cname", "custno"}));
    // Only the fields the program knows: the key fields and cname, at their dictionary offsets.
    EXPECT_EQ(member_names(cust), (std::vector<std::string>{"custno@0", "cname@4"}));
    uint32_t cname = field("cname");
    EXPECT_EQ(be24(cname, FD_STORAGE), be24(cust, OBJ_RECORD) + 4);
    EXPECT_EQ(be16(cname, FD_DICT), 0);
    EXPECT_EQ(be16(cname, FD_DICT_ID), 2);
    EXPECT_EQ(be16(cname, FD_ELEMENT), 30);
    EXPECT_EQ(text(be24(field("custno"), FD_COLUMN)), "cust_no");
    // LIKE of a dictionary field copies its type and names its dictionary for documentation.
    uint32_t copy = field("copy");
    EXPECT_EQ(be16(copy, FD_SIZEWORD), NUM8_2);
    EXPECT_EQ(be16(copy, FD_DICT), 0xFFFF);
    EXPECT_EQ(be16(copy, FD_DOC_DICT), 0);
    EXPECT_EQ(be16(copy, FD_DICT_ID), 3);
    EXPECT_EQ(image.data[be24(cust, OBJ_RECORD) + 4], ' ');
}

// A delimited object gets every field of its record at the end of compilation.
TEST_P(dict_objects, DelimitedObjectGetsTheWholeRecord) {
    ASSERT_TRUE(compile("field f pic x(40)\nprocedure p\nset f = file-name(ext)\nend-procedure\n")) << result.output;
    uint32_t ext = object("ext");
    ASSERT_NE(ext, 0u);
    EXPECT_EQ(at(ext)[OBJ_SEPARATOR], ';');
    EXPECT_EQ(member_names(ext), (std::vector<std::string>{"custno@0", "cname@4"}));
    EXPECT_EQ(be16(ext, OBJ_FLAGS) & (OBJF_PARTIAL | OBJF_DEFINED), OBJF_DEFINED);
}

// A record the program writes needs every field of its record.
TEST_P(dict_objects, WrittenObjectGetsTheWholeRecord) {
    ASSERT_TRUE(compile("procedure p\nopen cust\ninsert cust\nend-procedure\n")) << result.output;
    uint32_t cust = object("cust");
    ASSERT_NE(cust, 0u);
    EXPECT_EQ(member_names(cust), (std::vector<std::string>{"custno@0", "cname@4", "balance@34"}));
    EXPECT_EQ(be16(cust, OBJ_FLAGS) & (OBJF_PARTIAL | OBJF_DEFINED), OBJF_DEFINED);
    EXPECT_EQ(be24(field("balance"), FD_STORAGE), be24(cust, OBJ_RECORD) + 34);
}

// The schema of a new table is made from the dictionary; a program compiled against it with -p
// registers itself and the objects it uses in the dictionary's program tables.
TEST_P(dict_objects, ProgramCompiledWithSystemNameRegistersItself) {
    dict_table_mask |= DICT_MASK_OBJ_REL | DICT_MASK_PROG_REL | DICT_MASK_PROG_OBJ;
    ASSERT_EQ(open_dict(dict_prefix.c_str(), 0), 0);
    if (pg()) {
        db_drop_user("/data/shop", 0, 0);
        ASSERT_EQ(db_create_user("/data/shop", 0, 0), 0);
    }
    // Another program of the system is registered already.
    unsigned char other[DICT_PROG_REL_LEN] = {};
    std::memcpy(other + DPR_PROG_NAME, "aaa", 3);
    std::memcpy(other + DPR_SYS_NAME, "shop", 4);
    put_be16(other + DPR_PROG_ID, 0x7FFE);
    ASSERT_EQ(dict_prog_rel_write(0, other, 1), 0);
    unsigned char* desc = build_rec_desc("cust");
    ASSERT_NE(desc, nullptr);
    keydesc* keys = make_keydesc(desc);
    ASSERT_NE(keys, nullptr);
    int h = io_dispatch(IO_OPEN, IOF_CREATE | IOF_LOCAL, 0, const_cast<char*>("/data/shop/cust"), 0, keys, 2, desc);
    ASSERT_GE(h, 0) << iserrno;
    io_dispatch(IO_CLOSE, IOF_LOCAL, h, nullptr, 0, nullptr, 0, desc);
    free(keys);
    free(desc);
    close_dictionaries();
    rdbms_reset();
    EXPECT_EQ(count_rows(sql_table_name("/data/shop/cust")), 0);

    ASSERT_TRUE(compile("field f pic x(40)\nprocedure p\nset f = file-name(cust)\nend-procedure\n", "-l -p shop"))
        << result.output;
    ASSERT_EQ(open_dict(dict_prefix.c_str(), 1), 0);
    unsigned char pr[DICT_PROG_REL_LEN] = {};
    std::memcpy(pr + DPR_PROG_NAME, "prog", 4);
    std::memcpy(pr + DPR_SYS_NAME, "shop", 4);
    ASSERT_EQ(dict_prog_rel_read(0, pr, 1), 0) << result.output;
    EXPECT_EQ(text_at(pr + DPR_SYS_NAME, 14), "shop          ");  // an alpha column, blank-padded
    EXPECT_EQ(get_be16(pr + DPR_PROG_ID), 0x7FFD);
    unsigned char po[DICT_PROG_OBJ_LEN] = {};
    std::memcpy(po + DPO_PROG_ID, pr + DPR_PROG_ID, 2);
    put_be16(po + DPO_OBJ_ID, 1);
    EXPECT_EQ(dict_prog_obj_read(0, po, 1), 0);
    // Compiled again, the program keeps its id and its one entry per object.
    close_dictionaries();
    rdbms_reset();
    ASSERT_TRUE(compile("field f pic x(40)\nprocedure p\nset f = file-name(cust)\nend-procedure\n", "-l -p shop"))
        << result.output;
    EXPECT_EQ(result.output.find("Can't"), std::string::npos) << result.output;
    ASSERT_EQ(open_dict(dict_prefix.c_str(), 1), 0);
    unsigned char again[DICT_PROG_REL_LEN] = {};
    std::memcpy(again + DPR_PROG_NAME, "prog", 4);
    std::memcpy(again + DPR_SYS_NAME, "shop", 4);
    ASSERT_EQ(dict_prog_rel_read(0, again, 1), 0);
    EXPECT_EQ(get_be16(again + DPR_PROG_ID), get_be16(pr + DPR_PROG_ID));
    int programs = 0;
    unsigned char row[DICT_PROG_REL_LEN] = {};
    if (dict_prog_rel_start(0, row, 2) >= 0)
        while (dict_prog_rel_next(0, row, 2) >= 0) ++programs;
    EXPECT_EQ(programs, 2);
    int entries = 0;
    unsigned char scan[DICT_PROG_OBJ_LEN] = {};
    std::memcpy(scan + DPO_PROG_ID, pr + DPR_PROG_ID, 2);
    if (dict_prog_obj_start(0, scan, 1) >= 0)
        while (dict_prog_obj_next(0, scan, 1) >= 0 && std::memcmp(scan + DPO_PROG_ID, pr + DPR_PROG_ID, 2) == 0) ++entries;
    EXPECT_EQ(entries, 1);
}

// A field that a user dictionary defines too: the user dictionary's definition must be the same
// (syntax error 32 otherwise); a column name of its own only gives a warning.
TEST_P(dict_objects, HigherDictionaryDefinitionsAreCompared) {
    dict_content user;
    user.fields = {{"custno", 11, NUM6, -1, 'N', 1, "number"}, {"cname", 12, 20, -1, 'A', 1, ""}};
    std::string user_prefix = prefix("user");
    ASSERT_EQ(user.make(user_prefix), 0);
    rdbms_reset();
    std::ofstream(root.path() / "prog.spl") << "field f pic x(40)\nprocedure p\nset f = file-name(ext)\nend-procedure\n";
    result = run_compiler(root.str(), "-l prog.spl",
                          "env -u TVXDISTDICT TVXUSRDICT='" + user_prefix + "' TVXDICT='" + dict_prefix + "'");
    EXPECT_EQ(diagnostics(), (std::vector<std::string>{"WARNING  Different column name between dictionaries - 'custno'",
                                                       "ERROR  Dictionary field definitions are different - 'cname'"}))
        << result.output;
}

// The drill-back text of a dictionary field comes from its documentation; a field declared LIKE
// it gets the text with the dictionary field's name replaced by its own.
TEST_P(dict_objects, DrillBackTextFromTheDocumentation) {
    ASSERT_EQ(open_dict(dict_prefix.c_str(), 1), 0);
    setbss(nullptr);
    dsetbss(nullptr);
    alloc_op(OPH_SIZE);
    alloc_data(2);
    reset_fields();
    uint32_t cname = find_field("cname", nullptr);
    ASSERT_NE(cname, 0u);
    load_drill_back(cname);
    auto drill = [](uint32_t f) {
        uint32_t t = get_be24(op_addr(f) + FD_DRILL_BACK);
        return std::string(t ? reinterpret_cast<const char*>(op_addr(t)) : "");
    };
    EXPECT_EQ(drill(cname), "Customers by %cname%, not by %city%");
    unsigned char* mine = alloc_op(FD_SIZE);
    put_be24(mine + FD_NAME, op_offset(put_name("mine")));
    put_be16(mine + FD_DOC_DICT, 0);
    put_be16(mine + FD_DICT_ID, 2);
    load_drill_back(op_offset(mine));
    EXPECT_EQ(drill(op_offset(mine)), "Customers by %mine%, not by %city%");
    // A field the documentation says nothing about gets no text.
    uint32_t custno = find_field("custno", nullptr);
    load_drill_back(custno);
    EXPECT_EQ(drill(custno), "");
    close_dictionaries();
}

INSTANTIATE_TEST_SUITE_P(engines, dict_objects,
                         ::testing::Values(rdbms_engine::sqlite, rdbms_engine::postgres),
                         [](const auto& info) { return std::string(engine_name(info.param)); });
