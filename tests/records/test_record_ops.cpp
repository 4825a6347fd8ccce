// Joins, INITIALISE, SAVE/RESTORE, PUSH/POP, SET between objects and STRING.
#include <cstring>
#include <string>
#include <vector>

#include "format/op_layout.h"
#include "foundation/value.h"
#include "nav_fixture.h"
#include "records/join.h"
#include "records/level_lists.h"

namespace {

// Runs the record operations on three small objects and compares the bytes left in their records.
// A test adds field lists or clause chains to the builder, calls load(), then writes values
// straight into the records and calls the operation. main and copy show whether a result is passed
// on by a join, while own, with its own record, shows where joins stop. The second fixture does
// the same for STRING clauses on one field.
const uint16_t ZONED3 = fld_number_size(FLD_ZONED, 3, 0, false);
// Four bytes in the record: the helpers read and write tn as a big-endian 32-bit integer, so a
// change of this size must change them too.
const uint16_t BINARY6 = fld_number_size(FLD_BINARY, 6, 0, true);

class record_ops : public objects_test {
protected:
    // A field list of the names, or 0 for none.
    uint32_t list_of(const std::vector<std::string>& names) {
        std::vector<std::pair<std::string, uint16_t>> l;
        for (const std::string& f : names) l.push_back({f, 0});
        // No names gives 0 rather than an empty list, which the operations take as no list at all.
        // Lists go into the builder's tables, so tests make them before load().
        return l.empty() ? 0 : b.field_list(l);
    }
    uint32_t main_obj = 0, copy_obj = 0, own_obj = 0;

    void SetUp() override {
        objects_test::SetUp();
        chains_clear();
        b.field("ta", 3, 'A');
        b.field("tz", ZONED3, 'Z');
        b.field("tn", BINARY6, 'N');
        main_obj = b.object({.name = "main", .file = "", .letter = 'M', .fields = {"ta", "tz", "tn"}, .keys = {}});
        // The fields stand in the other order than in main, so ta and tz have different offsets
        // and a join that copied by position would fail the tests.
        copy_obj = b.object({.name = "copy", .file = "", .letter = 'M', .fields = {"tz", "ta"}, .keys = {}});
        own_obj = b.object({.name = "own", .file = "", .letter = 'M', .fields = {"ta", "tn"}, .keys = {}, .flags = 0x0020});
        // The program's own field values live in main's record, which is why SET with no object on
        // one side reads or changes main.
        homes_in_record(b, main_obj);
    }
    void TearDown() override {
        level_lists_end(current_level);
        chains_clear();
        objects_test::TearDown();
    }

    unsigned char* at(uint32_t o, const std::string& f) { return record(o) + b.member_offset(o, f); }
    std::string text(uint32_t o, const std::string& f, int n) { return std::string(reinterpret_cast<char*>(at(o, f)), n); }
    int32_t number(uint32_t o) { return static_cast<int32_t>(get_be32(at(o, "tn"))); }
    // Copies three bytes of each text, so both must have at least three characters. It makes no
    // join: copy keeps its old values until an operation passes the new ones on.
    void set_main(const char* ta, const char* tz, int32_t tn) {
        std::memcpy(at(main_obj, "ta"), ta, 3);
        std::memcpy(at(main_obj, "tz"), tz, 3);
        put_be32(at(main_obj, "tn"), static_cast<uint32_t>(tn));
    }
    std::string main_values() {
        return text(main_obj, "ta", 3) + "/" + text(main_obj, "tz", 3) + "/" + std::to_string(number(main_obj));
    }
    const unsigned char* main_desc() { return obj(main_obj); }
};

TEST_F(record_ops, JoinsCopyIntoOtherRecordsButNotIntoOwnRecords) {
    load();
    set_main("abc", "123", 5);
    std::memcpy(at(own_obj, "ta"), "own", 3);
    join_record(main_desc());
    EXPECT_EQ(text(copy_obj, "ta", 3), "abc");
    EXPECT_EQ(text(copy_obj, "tz", 3), "123");
    EXPECT_EQ(text(own_obj, "ta", 3), "own") << "an object with its own record is left out";

    std::memcpy(at(copy_obj, "ta"), "zzz", 3);
    join_record(obj(own_obj));
    EXPECT_EQ(text(main_obj, "ta", 3), "abc") << "nor is it copied from";
}

// The copies a join makes are worked out at the object's first join: later joins copy each
// record's values of the time, and each object has copies of its own.
TEST_F(record_ops, JoinsRepeatWithEachRecordsValuesOfTheTime) {
    load();
    std::memcpy(at(own_obj, "ta"), "own", 3);
    set_main("abc", "123", 5);
    join_record(main_desc());
    set_main("xyz", "789", 6);
    join_record(main_desc());
    EXPECT_EQ(text(copy_obj, "ta", 3), "xyz");
    EXPECT_EQ(text(copy_obj, "tz", 3), "789");
    std::memcpy(at(copy_obj, "ta"), "cpy", 3);
    // copy has no tn, so main gets cpy and 789 from it and keeps its own 6.
    join_record(obj(copy_obj));
    EXPECT_EQ(main_values(), "cpy/789/6") << "the other object's copies run the other way";
    join_record(obj(copy_obj));
    set_main("abc", "123", 5);
    join_record(main_desc());
    EXPECT_EQ(text(copy_obj, "ta", 3), "abc");
    EXPECT_EQ(text(own_obj, "ta", 3), "own");
}

TEST_F(record_ops, JoinListedReachesOwnRecordsToo) {
    uint32_t list = b.field_list({{"ta", 0}});
    load();
    set_main("abc", "123", 5);
    join_listed(main_desc(), list);
    EXPECT_EQ(text(own_obj, "ta", 3), "abc");
    EXPECT_EQ(text(copy_obj, "ta", 3), "abc");
    EXPECT_NE(text(copy_obj, "tz", 3), "123") << "only the listed field";
}

TEST_F(record_ops, InitialiseClearsByTypeAndLeavesTheListed) {
    struct init_case {
        std::vector<std::string> leave;
        std::string expected;
    };
    // Type A clears to blanks, the zoned field to the digits 000 and the binary field to 0. A name
    // in the list keeps its value: leaving tz turns abc/123/-7 into blanks, 123 and 0.
    const std::vector<init_case> cases = {
        {{}, "   /000/0"},
        {{"tz"}, "   /123/0"},
        {{"ta", "tn"}, "abc/000/-7"},
    };
    std::vector<uint32_t> lists;
    for (const init_case& c : cases) lists.push_back(list_of(c.leave));
    load();
    for (size_t i = 0; i < cases.size(); i++) {
        set_main("abc", "123", -7);
        init_record(main_desc(), lists[i]);
        EXPECT_EQ(main_values(), cases[i].expected) << i;
        // The join covers fields that were left as well: the first case puts 000 in copy's tz, and
        // the second, which leaves main's 123, must bring copy to 123.
        EXPECT_EQ(text(copy_obj, "tz", 3), text(main_obj, "tz", 3)) << "joined";
    }
    init_record(main_desc(), 0);
    unsigned char zeros[4] = {};
    EXPECT_EQ(std::memcmp(at(main_obj, "tn"), zeros, 4), 0);
}

TEST_F(record_ops, RestoreFromTheSaveSlotByMode) {
    struct restore_case {
        std::vector<std::string> fields;
        int mode;
        std::string expected;
    };
    // With mode 0 the list names the fields to leave, with RESTOREF_FIELD_LIST the fields to
    // restore. From xyz/999/9 over a saved abc/123/1, listing ta and tz to restore keeps tn at 9,
    // while leaving ta brings back 123 and 1.
    const std::vector<restore_case> cases = {
        {{}, 0, "abc/123/1"},
        {{"ta", "tz"}, RESTOREF_FIELD_LIST, "abc/123/9"},
        {{"ta"}, 0, "xyz/123/1"},  // LEAVING ta
        {{}, RESTOREF_LEAVING_ALL, "xyz/999/9"},
    };
    std::vector<uint32_t> lists;
    for (const restore_case& c : cases) lists.push_back(list_of(c.fields));
    load();
    set_main("abc", "123", 1);
    // One save serves the four cases, so a restore must not use up the slot.
    save_record(main_desc(), 0);
    for (size_t i = 0; i < cases.size(); i++) {
        set_main("xyz", "999", 9);
        restore_record(main_desc(), lists[i], cases[i].mode);
        EXPECT_EQ(main_values(), cases[i].expected) << i;
        EXPECT_EQ(text(copy_obj, "ta", 3), text(main_obj, "ta", 3)) << "joined";
    }
}

TEST_F(record_ops, NothingSavedClearsInstead) {
    uint32_t list = b.field_list({{"ta", 0}});
    load();
    set_main("abc", "123", 1);
    restore_record(main_desc(), list, RESTOREF_FIELD_LIST);
    EXPECT_EQ(main_values(), "   /123/1");
    set_main("abc", "123", 1);
    restore_record(main_desc(), list, 0);
    EXPECT_EQ(main_values(), "abc/000/0") << "as INITIALISE leaving the list";
}

TEST_F(record_ops, PushesPopInReverseOrderThenClear) {
    load();
    set_main("one", "111", 1);
    // The last argument chooses where the record goes: 1 pushes it on the stack, 0 puts it in the
    // save slot.
    save_record(main_desc(), 1);
    set_main("two", "222", 2);
    save_record(main_desc(), 1);
    set_main("xyz", "999", 9);
    save_record(main_desc(), 0);
    // Three pops follow two pushes; the third finds the stack empty and clears the record instead
    // of failing.
    for (const char* expected : {"two/222/2", "one/111/1", "   /000/0"}) {
        restore_record(main_desc(), 0, RESTOREF_POP);
        EXPECT_EQ(main_values(), expected);
    }
    restore_record(main_desc(), 0, 0);
    EXPECT_EQ(main_values(), "xyz/999/9") << "the save slot is apart from the stack";
}

TEST_F(record_ops, SetBetweenObjectsAndTheProgramFields) {
    load();
    struct set_case {
        const char* name;
        uint32_t left, right;
        std::string own_ta, main_ta, copy_ta;
    };
    // A 0 for either side stands for the program's fields. When own is the target, copy keeps its
    // ---, as own doesn't join; when main or the program is, copy's ta becomes own through the
    // join.
    const std::vector<set_case> cases = {
        {"own from main", own_obj, main_obj, "abc", "abc", "---"},
        {"main from own", main_obj, own_obj, "own", "own", "own"},
        {"own from the program", own_obj, 0, "abc", "abc", "---"},
        {"the program from own", 0, own_obj, "own", "own", "own"},
    };
    for (const set_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_main("abc", "123", 3);
        std::memcpy(at(own_obj, "ta"), "own", 3);
        put_be32(at(own_obj, "tn"), 44);
        std::memcpy(at(copy_obj, "ta"), "---", 3);
        copy_obj_fields(c.left ? obj(c.left) : nullptr, c.right ? obj(c.right) : nullptr);
        EXPECT_EQ(text(own_obj, "ta", 3), c.own_ta);
        EXPECT_EQ(text(main_obj, "ta", 3), c.main_ta);
        EXPECT_EQ(text(copy_obj, "ta", 3), c.copy_ta);
        // Checks tn in the object that was set, with main standing in for the program: own must
        // get main's 3, main must get own's 44.
        EXPECT_EQ(number(c.left == own_obj ? own_obj : main_obj), c.left == own_obj ? 3 : 44) << "tn too";
    }
}

// STRING clauses on a 10-character field of type A or S.
class string_ops : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        chains_clear();
        b.field("fa", 10, 'A');
        b.field("fs", 10, 'S');
    }
    void TearDown() override {
        chains_clear();
        objects_test::TearDown();
    }
    uint32_t number_chain(double v) {
        uint32_t c = op_record(b, 0);
        chain_define(c, [v] {
            chain_push_number(v);
            return 0;
        });
        return c;
    }
    struct clause {
        int code;
        std::string text;
        int at, to;  // 0 = absent
    };
    uint32_t clauses(const std::vector<clause>& list) {
        uint32_t head = 0, prev = 0;
        // The chain keeps the order of the list, and the clauses act in that order. An empty text
        // or a position of 0 leaves that part of the node unset.
        for (const clause& c : list) {
            uint32_t node = table_bytes(b, STRC_SIZE);
            put_be16(b.ops.data() + node + STRC_KIND, c.code);
            if (!c.text.empty()) put_be24(b.ops.data() + node + STRC_TEXT, text_chain(b, c.text));
            if (c.at) put_be24(b.ops.data() + node + STRC_AT, number_chain(c.at));
            if (c.to) put_be24(b.ops.data() + node + STRC_TO, number_chain(c.to));
            append_node(b, head, prev, node, STRC_NEXT);
        }
        return head;
    }
};

TEST_F(string_ops, ClausesEditTheFieldInPlace) {
    struct string_case {
        const char* field;
        std::string start;
        std::vector<clause> clauses;
        std::string expected;
    };
    const std::string letters = "ABCDEFGHIJ";
    const std::string ab = std::string("AB") + std::string(8, ' ');
    const std::vector<string_case> cases = {
        {"fa", letters, {{STRC_INSERTING, "xy", 3, 0}}, "ABxyCDEFGH"},
        {"fa", letters, {{STRC_DELETING, "", 3, 4}}, "ABEFGHIJ  "},
        {"fs", letters, {{STRC_DELETING, "", 3, 4}}, std::string("ABEFGHIJ\0\0", 10)},
        {"fa", letters, {{STRC_DELETING, "", 3, 0}}, "ABDEFGHIJ "},
        {"fa", ab, {{STRC_APPENDING, "ZZ", 0, 0}}, "ABZZ      "},
        {"fs", ab, {{STRC_APPENDING, "ZZ", 0, 0}}, std::string("ABZZ\0\0\0\0\0\0", 10)},
        {"fa", letters, {{STRC_INSERTING, "xy", 11, 0}}, letters},
        {"fa", letters, {{STRC_REPLACING, "xyz", 9, 0}}, "ABCDEFGHxy"},
        {"fa", letters, {{STRC_INSERTING, "xyz", 9, 0}}, "ABCDEFGHxy"},
        {"fa", letters, {{STRC_INSERTING, "x", -2, 0}}, "xABCDEFGHI"},
        {"fa", letters, {{STRC_DELETING, "", 5, 3}}, letters},
        {"fa", letters, {{STRC_DELETING, "", -1, 0}}, letters},
        {"fa", std::string("AB\0\0\0\0\0\0\0\0", 10), {{STRC_REPLACING, "x", 5, 0}}, std::string("AB  x\0\0\0\0\0", 10)},
        {"fa", ab, {{STRC_INSERTING, "1", 1, 0}, {STRC_APPENDING, "!  ", 0, 0}}, "1AB!      "},
    };
    std::vector<uint32_t> chains;
    for (const string_case& c : cases) chains.push_back(clauses(c.clauses));
    load();
    for (size_t i = 0; i < cases.size(); i++) {
        const string_case& c = cases[i];
        std::memcpy(value(c.field), c.start.data(), 10);
        do_string(b.field_offset(c.field), 0, chains[i], nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(value(c.field)), 10), c.expected) << "case " << i;
    }
}

TEST_F(string_ops, AnUnknownClauseIsAnOperationsTableError) {
    uint32_t bad = clauses({{7, "x", 1, 0}});
    load();
    EXPECT_THROW(do_string(b.field_offset("fa"), 0, bad, nullptr), tidy_up_exit);
}

}  // namespace
