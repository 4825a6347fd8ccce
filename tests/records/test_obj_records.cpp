// Record operations of the object layer on memory-file objects.
#include <cerrno>
#include <cstring>
#include <tuple>

#include "objects_fixture.h"
#include "records/key_image.h"
#include "records/obj_layer.h"

namespace {

// Runs record operations against a memory file of four customers and checks the record area, the
// currency and the error codes. SetUp builds operands and field lists, loads the level, creates
// the file, inserts the records and starts at the first one with nothing current. The helpers
// insert, read_code and next pass their data through the object's record area, while lookups work
// in key_image with a handle of their own. Calls return 0 or -1 and leave the reason in iserrno;
// obj_info holds the state, index and saved position that the tests compare.
class cust_objects : public objects_test {
protected:
    uint32_t cust = 0;
    // Operands and lists, built before the level is loaded (the memory file keeps the table).
    uint32_t get_code = 0, get_nearest = 0, list_code_name = 0, list_town = 0, list_name = 0;

    void SetUp() override {
        objects_test::SetUp();
        b.field("code", 4, 'A');
        b.field("name", 10, 'A');
        b.field("town", 6, 'A');
        // Index 1 is the unique code; index 2 is town, then name, and allows duplicates.
        cust = b.object({.name = "cust",
                         .file = "custs",
                         .letter = 'M',
                         .fields = {"code", "name", "town"},
                         .keys = {{{{"code", false}}, 1}, {{{"town", false}, {"name", false}}, 0}}});
        get_code = b.get_operand(cust, 0, 1, NAV_LOOKUP);
        get_nearest = b.get_operand(cust, 1, 2, NAV_LOOKUP | NAV_NEAREST);
        list_code_name = b.field_list({{"code", 2}, {"name", 0}});
        list_town = b.field_list({{"town", 2}});
        list_name = b.field_list({{"name", 0}});
        load();
        ASSERT_EQ(do_open(obj(cust), 0, OPEN_CREATE, 0, 1), 0);
        // By code the order is C010, C020, C030, C040; by town and name it is C040 (Alta), C020
        // (Bergen), C010 (Oslo, Ann), C030 (Oslo, Cid). The index tests depend on the two orders
        // differing.
        for (auto [code, name, town] : {std::tuple{"C010", "Ann", "Oslo"}, {"C020", "Bob", "Bergen"},
                                        {"C030", "Cid", "Oslo"}, {"C040", "Dan", "Alta"}})
            ASSERT_EQ(insert(code, name, town), 0) << code;
        ASSERT_EQ(obj_start(obj(cust), NAV_FIRST, nullptr, 0), 0);
    }

    // Overwrites the three fields of the record area, so after SetUp the area holds Dan's values
    // although no record is current.
    int insert(const char* code, const char* name, const char* town) {
        unsigned char* r = record(cust);
        set_text(r, cust, "code", code, 4);
        set_text(r, cust, "name", name, 10);
        set_text(r, cust, "town", town, 6);
        return obj_insert(obj(cust), 0, nullptr);
    }
    std::string code() { return text_at(record(cust), cust, "code", 4); }
    // The key travels in the record area itself, which is why the pointer argument is null; a hit
    // then replaces the area with the record found.
    int read_code(const char* c) {
        set_text(record(cust), cust, "code", c, 4);
        return obj_read_key(obj(cust), 0, nullptr, 0);
    }
    int next() { return obj_read_seq(obj(cust), NAV_NEXT, nullptr, 0); }
};

TEST_F(cust_objects, WritesReportTheFileCodes) {
    // Name and town are new, so only the unique code can cause the refusal.
    EXPECT_EQ(insert("C020", "Eve", "Oslo"), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);

    ASSERT_EQ(obj_start(obj(cust), NAV_FIRST, nullptr, 0), 0);
    EXPECT_EQ(obj_update(obj(cust), 0, nullptr, 0), -1) << "positioned, nothing current";
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    EXPECT_EQ(obj_delete(obj(cust)), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    EXPECT_EQ(read_current(obj(cust), 0, nullptr, 0), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);

    EXPECT_EQ(read_code("C015"), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
    EXPECT_EQ(info(cust)->state & OST_NO_CURRENT, OST_NO_CURRENT) << "a failed keyed read leaves no position";
}

TEST_F(cust_objects, FailedKeyedReadThenNextContinuesAfterTheKey) {
    // C025 lies between C020 and C030. The miss leaves no current record, but the file stands
    // where the key would be, so reading on gives C030.
    ASSERT_EQ(read_code("C025"), -1);
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(code(), "C030");
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(code(), "C040");
}

// Keyed reads, hit or miss, whatever errno held before: the status, errno and iserrno the
// program sees after, and the running procedure's counters (a miss positions where the key
// would be, so it counts a start too). Outside a procedure the counts reach no procedure's.
TEST_F(cust_objects, KeyedReadsLeaveStatusErrnoAndCounters) {
    struct read_case {
        const char* code;
        int errno_before, result, iserrno_after;
        uint32_t reads, starts;
    };
    uint32_t counters[STAT_GETS + 1] = {};
    uint32_t* outside = level.ctx.proc_stats;
    // A miss is expected to count one read and one start, a hit one read and no start. C000 is the
    // miss before the first record.
    for (const read_case& c : {read_case{"C020", 0, 0, 0, 1, 0}, {"C020", ENOENT, 0, 0, 1, 0},
                               {"C025", 0, -1, ISE_NO_RECORD, 1, 1}, {"C025", EIO, -1, ISE_NO_RECORD, 1, 1},
                               {"C000", EAGAIN, -1, ISE_NO_RECORD, 1, 1}, {"C040", EIO, 0, 0, 1, 0}}) {
        std::memset(counters, 0, sizeof counters);
        level.ctx.proc_stats = counters;
        errno = c.errno_before;
        int r = read_code(c.code);
        // Taken straight after the read, before other library calls can change errno.
        int error = errno;
        level.ctx.proc_stats = outside;
        EXPECT_EQ(r, c.result) << c.code;
        EXPECT_EQ(error, 0) << c.code << " after errno " << c.errno_before;
        EXPECT_EQ(iserrno, c.iserrno_after) << c.code;
        EXPECT_EQ(counters[STAT_READS], c.reads) << c.code;
        EXPECT_EQ(counters[STAT_STARTS], c.starts) << c.code;
        if (r == 0) {
            EXPECT_EQ(code(), c.code);
        }
        ASSERT_EQ(read_code(c.code), c.result) << c.code << " outside a procedure";
        // The repeated read ran with the old pointer in place, so this array must still say 1 and
        // not 2.
        EXPECT_EQ(counters[STAT_READS], c.reads) << c.code << " outside a procedure";
    }
}

TEST_F(cust_objects, RewriteAndDeleteMoveTheCurrency) {
    ASSERT_EQ(read_code("C020"), 0);
    set_text(record(cust), cust, "name", "Bobby", 10);
    ASSERT_EQ(obj_update(obj(cust), 0, nullptr, 0), 0);
    EXPECT_TRUE(info(cust)->state & OST_REWRITTEN);
    EXPECT_TRUE(obj_has_current(info(cust)));

    ASSERT_EQ(obj_delete(obj(cust)), 0);
    // OST_NO_CURRENT is a mask over several state bits. After a delete just OST_BEFORE_NEXT is set
    // in it: no record is current, but the place for the next read is known.
    EXPECT_EQ(info(cust)->state & OST_NO_CURRENT, OST_BEFORE_NEXT);
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(code(), "C030") << "the record after the deleted one";
    ASSERT_EQ(read_code("C020"), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
    ASSERT_EQ(read_code("C010"), 0);
    // The rewrite was aimed at C020, so its neighbour must still carry the old name.
    EXPECT_EQ(text_at(record(cust), cust, "name", 10), "Ann");
    EXPECT_EQ(info(cust)->updates, 1u);
    EXPECT_EQ(info(cust)->deletes, 1u);
}

TEST_F(cust_objects, LookupLeavesPositionIndexAndCurrencyAlone) {
    ASSERT_EQ(read_code("C020"), 0);
    obj_info before = *info(cust);
    uint32_t stamp_clock = io_use_clock;
    uint32_t get = get_code;

    // A lookup takes its key from key_image at the field's own offset and returns the record in
    // the same buffer, so the object's record area is left as it was.
    std::memcpy(key_image + b.member_offset(cust, "code"), "C040", 4);
    ASSERT_EQ(lookup(get), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key_image) + b.member_offset(cust, "name"), 3), "Dan");
    std::memcpy(key_image + b.member_offset(cust, "code"), "C099", 4);
    EXPECT_EQ(lookup(get), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);

    obj_info* now = info(cust);
    EXPECT_EQ(now->state, before.state);
    EXPECT_EQ(now->cur_key, before.cur_key);
    EXPECT_EQ(0, std::memcmp(now->saved_pos, before.saved_pos, PB_SIZE));
    EXPECT_EQ(io_use_clock, stamp_clock) << "a lookup stamps nothing";
    // The lookup works through a second handle, which is what keeps the main position on C020.
    EXPECT_GE(now->lookup_handle, 0);
    EXPECT_EQ(code(), "C020");
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(code(), "C030") << "the main handle still stands on C020";
}

TEST_F(cust_objects, NearestLookupMatchesTheGivenLeadingParts) {
    uint32_t get = get_nearest;
    struct probe {
        const char* town;
        int result;
        const char* name;
    };
    for (probe p : {probe{"Oslo", 0, "Ann"}, probe{"Bergen", 0, "Bob"}, probe{"Rome", -1, ""}}) {
        // Blanks first, so that a short town such as Rome does not keep letters of the one before.
        std::memset(value("town"), ' ', 6);
        std::memcpy(value("town"), p.town, std::strlen(p.town));
        set_text(record(cust), cust, "town", p.town, 6);  // the record image gives the key
        movekeys(get);
        // Only the town counts for the match. Oslo has Ann and Cid, and the first in name order is
        // returned; Rome belongs to no record and must fail instead of giving a neighbour.
        EXPECT_EQ(lookup(get), p.result) << p.town;
        if (p.result == 0)
            EXPECT_EQ(text_at(key_image, cust, "name", 10), p.name) << p.town;
        else
            EXPECT_EQ(iserrno, ISE_NO_RECORD);
    }
}

TEST_F(cust_objects, SetIndexWithoutCurrentRecordStartsAtTheFirstOfTheNewIndex) {
    // SetUp ended with a start and no read, so there is no record to carry over to the new index.
    ASSERT_EQ(set_index(obj(cust), 2), 0);
    EXPECT_EQ(info(cust)->cur_key, 2);
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(code(), "C040") << "Alta comes first by town";
}

TEST_F(cust_objects, SetIndexKeepsTheCurrentRecord) {
    ASSERT_EQ(read_code("C010"), 0);
    ASSERT_EQ(set_index(obj(cust), 2), 0);
    // A lost position would bring C040 of Alta, the first by town, instead of C030.
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(code(), "C030") << "after Ann of Oslo comes Cid of Oslo";
}

TEST_F(cust_objects, FieldListReadsMoveOnlyTheListedFields) {
    uint32_t list = list_code_name;
    // A marker in a field outside the list: if the read moved the whole record, Oslo would replace
    // it.
    set_text(record(cust), cust, "town", "keep", 6);
    set_text(record(cust), cust, "code", "C030", 4);
    ASSERT_EQ(obj_read_key(obj(cust), 0, nullptr, list), 0);
    EXPECT_EQ(text_at(record(cust), cust, "name", 10), "Cid");
    EXPECT_EQ(text_at(record(cust), cust, "town", 6), "keep");
    // A sequential read may not ask for a field outside the map; a rewrite only for rewritable ones.
    uint32_t other = list_town;
    uint32_t name_only = list_name;
    // The keyed read above made the map from code and name, so a sequential read asking for town
    // is refused.
    EXPECT_EQ(obj_read_seq(obj(cust), NAV_NEXT, nullptr, other), -1);
    EXPECT_EQ(iserrno, ISE_NOT_IN_LIST);
    EXPECT_EQ(obj_update(obj(cust), 0, nullptr, name_only), -1);
    EXPECT_EQ(iserrno, ISE_NOT_IN_LIST);
}

// Read after read a list moves its own fields, also once the map is made from another list.
TEST_F(cust_objects, SequentialFieldListReadsMoveTheFieldsOfTheirList) {
    set_text(record(cust), cust, "code", "C010", 4);
    ASSERT_EQ(obj_read_key(obj(cust), 0, nullptr, list_code_name), 0);
    for (auto [c, name] : {std::pair{"C020", "Bob"}, {"C030", "Cid"}}) {
        set_text(record(cust), cust, "town", "keep", 6);
        ASSERT_EQ(obj_read_seq(obj(cust), NAV_NEXT, nullptr, list_code_name), 0) << c;
        EXPECT_EQ(code(), c);
        EXPECT_EQ(text_at(record(cust), cust, "name", 10), name);
        EXPECT_EQ(text_at(record(cust), cust, "town", 6), "keep");
    }
    set_text(record(cust), cust, "code", "C010", 4);
    // The map is now made from name alone. The key is still taken from the code field, although
    // code is not in the list.
    ASSERT_EQ(obj_read_key(obj(cust), 0, nullptr, list_name), 0);
    EXPECT_EQ(text_at(record(cust), cust, "name", 10), "Ann");
    for (auto name : {"Bob", "Cid"}) {
        // Spoils the code field before each read. The read goes on from the file's position, so
        // Bob and Cid still follow, and the marker shows that code was not moved.
        set_text(record(cust), cust, "code", "zzzz", 4);
        ASSERT_EQ(obj_read_seq(obj(cust), NAV_NEXT, nullptr, list_name), 0) << name;
        EXPECT_EQ(text_at(record(cust), cust, "name", 10), name);
        EXPECT_EQ(code(), "zzzz");
        EXPECT_EQ(text_at(record(cust), cust, "town", 6), "keep");
    }
}

TEST_F(cust_objects, SavedPositionsBringTheRecordBack) {
    ASSERT_EQ(read_code("C020"), 0);
    ASSERT_EQ(obj_save_position(obj(cust)), 0);
    unsigned char saved[PB_SIZE];
    // Copied out because the object's own saved position may change with the reads that follow.
    std::memcpy(saved, info(cust)->saved_pos, PB_SIZE);
    ASSERT_FALSE(pos_is_null(saved));
    ASSERT_EQ(read_code("C040"), 0);

    std::memset(pos_block, 0, sizeof pos_block);
    EXPECT_EQ(obj_restore_position(obj(cust), 0, 1), -1) << "no position to go to";
    // Restoring takes the position from the global pos_block, not from the object, so the saved
    // bytes are put there first.
    std::memcpy(pos_block, saved, PB_SIZE);
    ASSERT_EQ(obj_restore_position(obj(cust), 0, 1), 0);
    EXPECT_TRUE(obj_has_current(info(cust)));
    // C030 follows the restored C020; had the file stayed on C040, no record would be left to
    // read.
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(code(), "C030");

    ASSERT_EQ(obj_start(obj(cust), NAV_FIRST, nullptr, 0), 0);
    EXPECT_EQ(obj_save_position(obj(cust)), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
}

TEST_F(cust_objects, DictionaryInfoOpensTheObjectWhenClosed) {
    // A plain close of a memory file keeps its records: the four from SetUp are counted after the
    // reopen.
    ASSERT_EQ(close_object(obj(cust), 0), 0);
    dict_info block{};
    ASSERT_EQ(obj_dictinfo(obj(cust), &block, 0), 0);
    EXPECT_EQ(block.nrecords, 4);
    EXPECT_GE(info(cust)->handle, 0);
}

}  // namespace
