// The memory file driver through its numbered operations.
#include <sys/stat.h>

#include <filesystem>

#include "engine/prog_ctx.h"
#include "tests/records/memfile_fixture.h"

namespace {

using ::testing::ElementsAre;

// Each test starts with h open on a newly created, empty "sort1", whose key 1 is the integer id
// and key 2 the name. A fatal failure in SetUp makes gtest skip the test body, so the tests can
// use h without checking it again.
class driver : public memfile_test {
protected:
    int h = -1;
    void SetUp() override {
        memfile_test::SetUp();
        h = create("sort1");
        ASSERT_GE(h, 0);
    }
    // Writes in the order given, so on a fresh file the first row gets record number 1, the second
    // 2 and so on. The ASSERT leaves only this helper when a write fails; the calling test goes
    // on.
    void fill(std::initializer_list<std::pair<int, const char*>> rows) {
        for (auto [id, name] : rows) ASSERT_EQ(write(h, id, name), 0) << id;
    }
    // Reads the record with the id on key 1 and deletes it.
    void delete_id(int id) {
        // The keyed read makes the record current, and the delete then acts on that current
        // record, needing no buffer. Callers wrap this in ASSERT_NO_FATAL_FAILURE because a failed
        // ASSERT here returns only from the helper.
        ASSERT_EQ(read(h, 0, 1, rec(id, "")), id);
        ASSERT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), 0);
    }
};

TEST_F(driver, WritesReadBackInKeyOrderOnEachKey) {
    // Written in neither key's order, so the expected lists can only come from the indexes: by id
    // 10, 20, 30, and by name alice (20), bob (10), carol (30).
    fill({{30, "carol"}, {10, "bob"}, {20, "alice"}});
    EXPECT_THAT(ids(h, 1), ElementsAre(10, 20, 30));
    EXPECT_THAT(ids(h, 2), ElementsAre(20, 10, 30));
    EXPECT_EQ(read(h, 0, 1, rec(20, "")), 20);  // keyed read
    EXPECT_EQ(last, rec(20, "alice"));
}

// Positioning modes: where a start leaves the instance, seen through the next or previous read.
TEST_F(driver, PositioningModes) {
    fill({{10, "a"}, {20, "b"}, {30, "c"}});
    // A start puts the instance between two entries, and the read that follows shows which two.
    // Key 25 without flags stands between 20 and 30, so NEXT gives 30 and PREV gives 20.
    struct row {
        int flags;
        int key;
        int start_result;
        int read_flags;
        int expect;  // id read, -1 = end of file
    } rows[] = {
        {IOF_FIRST, 0, 0, IOF_NEXT, 10},
        {IOF_LAST, 0, 0, IOF_PREV, 30},
        {IOF_LAST, 0, 0, IOF_NEXT, -1},
        {IOF_FIRST, 0, 0, IOF_PREV, -1},
        {0, 20, 0, IOF_NEXT, 20},               // forward: before the first entry not below
        {0, 25, 0, IOF_NEXT, 30},               // absent key: before the next greater entry
        {0, 25, 0, IOF_PREV, 20},
        {IOF_CURRENT, 20, 0, IOF_NEXT, 20},     // current accepts an equal key only
        {IOF_PREV, 20, 0, IOF_PREV, 20},  // backward: after the last equal entry
        {IOF_PREV, 20, 0, IOF_NEXT, 30},
        {IOF_AFTER, 20, 0, IOF_NEXT, 30},       // after is taken like previous
        {IOF_PREV, 25, 0, IOF_PREV, 20},  // greatest entry not above the key
        {IOF_PREV, 99, 0, IOF_PREV, 30},  // above every entry: the last record
        {IOF_BEFORE, 20, 0, IOF_NEXT, 20},      // before is not looked at
        {0, 99, 0, IOF_NEXT, -1},               // above all: turns backward, after the last
        {0, 99, 0, IOF_PREV, 30},
    };
    // The rows share one instance and nothing is reset between them, so each start has to set the
    // place by itself, even after a row that ended at end of file.
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "flags " << r.flags << " key " << r.key);
        EXPECT_EQ(start(h, r.flags, 1, rec(r.key, "")), r.start_result);
        EXPECT_EQ(read(h, r.read_flags), r.expect);
        if (r.expect == -1) {
            EXPECT_EQ(iserrno, ISE_END);
        }
    }
    // With IOF_CURRENT an absent key is an error, while the same key 25 without flags succeeded in
    // the table and stood before 30.
    EXPECT_EQ(start(h, IOF_CURRENT, 1, rec(25, "")), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
    EXPECT_EQ(read(h, 0, 1, rec(25, "")), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
    EXPECT_EQ(read(h, IOF_NEXT), 30) << "a failed keyed read leaves the instance before the next greater entry";
}

// A keyed read that finds nothing, then a positioning from the same buffer (as a GET does after
// a miss): the positioning stands where its own key puts it, whatever came between.
TEST_F(driver, PositioningAfterAMissedReadFollowsItsOwnKey) {
    fill({{10, "a"}, {20, "b"}, {30, "c"}, {40, "d"}});
    // The rows run on the same four records and the same handle. In the IOF_CURRENT row the
    // positioning itself fails, and the NEXT after it still gives 30, the entry above the missed
    // key.
    struct row {
        const char* between;  // what happens between the read of 25 and the positioning
        int key_no;           // of the read and the positioning
        int start_flags;
        int start_key;        // the buffer's id when the positioning comes
        int start_result;
        int read_flags;
        int expect;  // id read after the positioning, -1 = end of file
    } rows[] = {
        {"", 1, 0, 25, 0, IOF_NEXT, 30},
        {"", 1, 0, 25, 0, IOF_PREV, 20},
        {"", 1, IOF_BEFORE, 25, 0, IOF_NEXT, 30},
        {"key changed", 1, 0, 15, 0, IOF_NEXT, 20},
        {"", 1, IOF_CURRENT, 25, -1, IOF_NEXT, 30},
        {"", 1, IOF_PREV, 25, 0, IOF_PREV, 20},
        {"", 1, IOF_FIRST, 25, 0, IOF_NEXT, 10},
        {"", 1, IOF_LAST, 25, 0, IOF_PREV, 40},
        {"write 25", 1, 0, 25, 0, IOF_NEXT, 25},
        {"read first", 1, 0, 25, 0, IOF_NEXT, 30},
        {"", 2, 0, 25, 0, IOF_NEXT, 30},  // on the name key: "b" missed then kept
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "between '" << r.between << "' flags " << r.start_flags << " key "
                                        << r.start_key << " on key " << r.key_no);
        // Both keys miss between the same two records: 25 lies between 20 and 30, and "bb" lies
        // between "b" (20) and "c" (30). That is why the key 2 row also expects 30.
        std::string buf = r.key_no == 1 ? rec(25, "") : rec(0, "bb");
        ASSERT_EQ(call(IO_READ, 0, h, buf.data(), 20, r.key_no), -1);
        ASSERT_EQ(iserrno, ISE_NO_RECORD);
        std::string between = r.between;
        // The 20 bytes are overwritten within the same string, so the positioning gets the address
        // used by the failed read but a different key. With 15 it must stand before 20, not before
        // 30 where the miss left the instance.
        if (between == "key changed") buf.replace(0, 20, rec(r.start_key, ""));  // in place
        // The new record lies exactly where the read missed. A positioning that kept the place
        // found by the miss would skip it and read 30 instead of 25.
        if (between == "write 25") {
            ASSERT_EQ(write(h, 25, "bb"), 0);
        }
        // This moves the instance away to 10, so the positioning has to return to the gap before
        // 30 instead of going on from where the instance stands.
        if (between == "read first") {
            ASSERT_EQ(read(h, IOF_FIRST, r.key_no), 10);
        }
        EXPECT_EQ(call(IO_POSITION, r.start_flags, h, buf.data(), 20, r.key_no), r.start_result);
        EXPECT_EQ(read(h, r.read_flags, r.key_no), r.expect);
        // Takes the extra record out again so that the following rows find only the four records
        // they were written for.
        if (between == "write 25") {
            EXPECT_EQ(read(h, 0, 1, rec(25, "")), 25);
            ASSERT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), 0);
        }
    }
}

// End of file is a place of its own beyond the last entry, or before the first. After NEXT fails
// past 2, PREV returns 2 again and not 1; after PREV fails before 1, NEXT returns 1.
TEST_F(driver, SequentialReadsTurnAtEitherEnd) {
    fill({{1, "a"}, {2, "b"}});
    EXPECT_EQ(read(h, IOF_NEXT), -1) << "a write leaves the instance on the record written";
    EXPECT_EQ(start(h, IOF_FIRST, 1, rec(0, "")), 0);
    EXPECT_EQ(read(h, IOF_NEXT), 1);
    EXPECT_EQ(read(h, IOF_NEXT), 2);
    EXPECT_EQ(read(h, IOF_NEXT), -1);
    EXPECT_EQ(iserrno, ISE_END);
    EXPECT_EQ(read(h, IOF_PREV), 2);
    EXPECT_EQ(read(h, IOF_PREV), 1);
    EXPECT_EQ(read(h, IOF_PREV), -1);
    EXPECT_EQ(read(h, IOF_NEXT), 1);
    // Reading the current record does not depend on a direction and gives the record of the last
    // read again.
    EXPECT_EQ(read(h, IOF_CURRENT), 1);
    EXPECT_EQ(read(h, IOF_FIRST), 1);
    EXPECT_EQ(read(h, IOF_LAST), 2);
}

// Without entries there is no end to stand at, so even a start with IOF_FIRST fails with end of
// file, where on a filled index it returns 0.
TEST_F(driver, EmptyIndexAnswersEndOfFile) {
    EXPECT_EQ(read(h, IOF_NEXT), -1);
    EXPECT_EQ(iserrno, ISE_END);
    EXPECT_EQ(start(h, IOF_FIRST, 1, rec(0, "")), -1);
    EXPECT_EQ(iserrno, ISE_END);
}

TEST_F(driver, SavedPositionComesBackAfterInsertsAndDeletes) {
    fill({{10, "a"}, {20, "b"}, {30, "c"}});
    ASSERT_EQ(read(h, 0, 1, rec(20, "")), 20);
    // Saving puts the record number of the current record in the first bytes of pos_block and
    // zeros in the rest. Here it is 2, as id 20 was the second record written.
    ASSERT_EQ(call(IO_SAVE_POS, 0, h, nullptr, 0, 0), 0);
    unsigned char saved[PB_SIZE];
    std::memcpy(saved, pos_block, PB_SIZE);
    uint32_t recno;
    std::memcpy(&recno, saved + PB_OFFSET, sizeof recno);
    EXPECT_EQ(recno, 2u);
    for (size_t b = sizeof recno; b < PB_SIZE; ++b) EXPECT_EQ(saved[b], 0);

    // These writes and the delete shift the entries around id 20 in both indexes. A saved index
    // place would now be wrong, but the record number still names the same record.
    fill({{5, "z"}, {15, "y"}});
    ASSERT_NO_FATAL_FAILURE(delete_id(10));
    // Moves the instance off id 20, so that the read of the current record below can give 20 only
    // if the restore worked.
    EXPECT_EQ(read(h, IOF_FIRST), 5);
    // The block has to be copied back because the driver reuses it: a write also leaves its new
    // record number there, so it no longer holds the saved 2.
    std::memcpy(pos_block, saved, PB_SIZE);
    ASSERT_EQ(call(IO_RESTORE_POS, 0, h, nullptr, 0, 0), 0);
    EXPECT_EQ(read(h, IOF_CURRENT), 20);
    EXPECT_EQ(read(h, IOF_NEXT), 30);

    // Restoring with another key number switches the index in use.
    std::memcpy(pos_block, saved, PB_SIZE);
    ASSERT_EQ(call(IO_RESTORE_POS_KEY, 0, h, nullptr, 0, 2), 0);
    EXPECT_EQ(read(h, IOF_NEXT, 2), 30);  // names: b (20), c (30), y (15), z (5)
    EXPECT_EQ(read(h, IOF_NEXT, 2), 15);
}

// Saving needs a current record, which a new instance doesn't have. Restoring checks the number:
// one whose record was deleted and one beyond those handed out both fail with ISE_NO_RECORD.
TEST_F(driver, SavePositionAndRestoreFailures) {
    EXPECT_EQ(call(IO_SAVE_POS, 0, h, nullptr, 0, 0), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    fill({{10, "a"}, {20, "b"}});
    ASSERT_EQ(read(h, 0, 1, rec(20, "")), 20);
    ASSERT_EQ(call(IO_SAVE_POS, 0, h, nullptr, 0, 0), 0);
    ASSERT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), 0);
    EXPECT_EQ(call(IO_RESTORE_POS, 0, h, nullptr, 0, 0), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
    // Only two records were ever written, so 999 was never given out. It must be refused before it
    // is used to find a record.
    uint32_t beyond = 999;
    std::memcpy(pos_block, &beyond, 4);
    EXPECT_EQ(call(IO_RESTORE_POS, 0, h, nullptr, 0, 0), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
}

// nrecords stays 3 after the delete leaves two records, so it must not be read as a count of live
// records. nkeys is 0 although the file has two keys, and a key number other than 0 is refused
// here.
TEST_F(driver, InfoBlockReportsHighestRecordNumberEverGiven) {
    fill({{1, "a"}, {2, "b"}, {3, "c"}});
    ASSERT_NO_FATAL_FAILURE(delete_id(3));
    dict_info info{};
    EXPECT_EQ(call(IO_INFO, 0, h, &info, 0, 1), -1);
    ASSERT_EQ(call(IO_INFO, 0, h, &info, 0, 0), 0);
    EXPECT_EQ(info.nkeys, 0);
    EXPECT_EQ(info.recsize, 20);
    EXPECT_EQ(info.idxsize, 0);
    EXPECT_EQ(info.nrecords, 3);
}

// Freed numbers form a stack. After 1 and then 3 are deleted, the next writes get 3 and 1, and
// only then the new number 4.
TEST_F(driver, DeletedNumbersAreReusedLastFreedFirst) {
    fill({{1, "a"}, {2, "b"}, {3, "c"}});
    for (int id : {1, 3}) {
        ASSERT_NO_FATAL_FAILURE(delete_id(id));
    }
    uint32_t recno;
    for (uint32_t expect : {3u, 1u, 4u}) {
        ASSERT_EQ(write(h, 10 + static_cast<int>(expect), "n"), 0);
        std::memcpy(&recno, pos_block, 4);
        EXPECT_EQ(recno, expect);
    }
}

TEST_F(driver, WriteLeavesTheInstanceOnTheNewRecord) {
    fill({{10, "a"}, {30, "c"}});
    ASSERT_EQ(write(h, 20, "b"), 0);
    EXPECT_EQ(read(h, IOF_CURRENT), 20);
    EXPECT_EQ(read(h, IOF_NEXT), 30);
}

TEST_F(driver, DuplicateUniqueKeyIsRefusedAndOtherKeysRolledBack) {
    // Name first in the chain, so the refused record was already in the name index.
    desc = desc_image(20);
    uint32_t id = desc.int32(0), name = desc.text(4, 10);
    desc.key(1, 0, {{name, false}});
    desc.key(2, 1, {{id, false}});
    op_table_base = desc.base();
    int m = create("uniq");
    ASSERT_GE(m, 0);
    ASSERT_EQ(write(m, 1, "same"), 0);
    ASSERT_EQ(write(m, 2, "other"), 0);
    // Id 1 is taken, so this write fails on key 2 after "same" went into key 1. The lists below
    // would show an extra entry in key 1 if that insert were not undone.
    EXPECT_EQ(write(m, 1, "same"), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);
    EXPECT_THAT(ids(m, 1), ElementsAre(2, 1));
    EXPECT_THAT(ids(m, 2), ElementsAre(1, 2));
    // The instance stood on id 2 after the previous write; the refused write leaves it without a
    // current record.
    EXPECT_EQ(read(m, IOF_CURRENT), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
}

// A rewrite takes the record out of its old place in an index and puts it at the new one. Id 20
// becoming 40 goes behind 30, while its name "b2" keeps it between "a" and "c" on key 2.
TEST_F(driver, RewriteMovesChangedKeysAndRefusesDuplicates) {
    fill({{10, "a"}, {20, "b"}, {30, "c"}});
    ASSERT_EQ(read(h, 0, 1, rec(20, "")), 20);
    std::string r = rec(40, "b2");
    ASSERT_EQ(call(IO_REWRITE, 0, h, r.data(), 20, 0), 0);
    EXPECT_EQ(read(h, IOF_CURRENT), 40);
    EXPECT_EQ(read(h, IOF_PREV), 30) << "the instance stands on the record at its new place";
    EXPECT_THAT(ids(h, 1), ElementsAre(10, 30, 40));
    EXPECT_THAT(ids(h, 2), ElementsAre(10, 40, 30));

    ASSERT_EQ(read(h, 0, 1, rec(40, "")), 40);
    // Id 10 belongs to another record, so the whole rewrite is refused. The name "x" would have
    // put the record last on key 2; the unchanged order 10, 40, 30 shows that neither index nor
    // record kept anything of it.
    r = rec(10, "x");
    EXPECT_EQ(call(IO_REWRITE, 0, h, r.data(), 20, 0), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);
    EXPECT_EQ(read(h, 0, 1, rec(40, "")), 40);
    EXPECT_EQ(last, rec(40, "b2"));
    EXPECT_THAT(ids(h, 1), ElementsAre(10, 30, 40));
    EXPECT_THAT(ids(h, 2), ElementsAre(10, 40, 30));
}

TEST_F(driver, RewriteAndDeleteNeedACurrentRecord) {
    std::string r = rec(1, "a");
    EXPECT_EQ(call(IO_REWRITE, 0, h, r.data(), 20, 0), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    EXPECT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
}

// The delete leaves the instance in the gap where 2 was, so NEXT gives 3 and doesn't skip it.
TEST_F(driver, DeletingTheCurrentRecordThenNextReturnsTheFollowingOne) {
    fill({{1, "a"}, {2, "b"}, {3, "c"}});
    ASSERT_NO_FATAL_FAILURE(delete_id(2));
    EXPECT_EQ(read(h, IOF_NEXT), 3);
}

// Deleting through one handle must also adjust the other instances standing on that entry, or h
// would keep a place that no longer exists. With 2 gone NEXT gives 3; with 3 gone too PREV gives
// 1.
TEST_F(driver, InstanceOnARecordAnotherDeletesStandsBeforeTheFollowingEntry) {
    fill({{1, "a"}, {2, "b"}, {3, "c"}});
    int other = open("sort1");
    ASSERT_GE(other, 0);
    ASSERT_EQ(read(h, 0, 1, rec(2, "")), 2);
    ASSERT_EQ(read(other, 0, 1, rec(2, "")), 2);
    ASSERT_EQ(call(IO_DELETE, 0, other, nullptr, 0, 0), 0);
    EXPECT_EQ(read(h, IOF_NEXT), 3);
    ASSERT_EQ(read(h, 0, 1, rec(3, "")), 3);
    ASSERT_EQ(read(other, 0, 1, rec(3, "")), 3);
    ASSERT_EQ(call(IO_DELETE, 0, other, nullptr, 0, 0), 0);
    EXPECT_EQ(read(h, IOF_PREV), 1) << "last entry gone: the instance stands after the new last";
}

// Creating an existing name with the same layout empties the shared file and opens one more
// instance. The old handle stays valid and sees end of file, and nrecords starts again from 0.
TEST_F(driver, CreatingAgainEmptiesTheFileForEveryHandle) {
    fill({{1, "a"}, {2, "b"}});
    int again = create("sort1");
    ASSERT_GE(again, 0);
    EXPECT_NE(again, h);
    EXPECT_EQ(read(h, IOF_NEXT), -1);
    EXPECT_EQ(iserrno, ISE_END);
    dict_info info{};
    ASSERT_EQ(call(IO_INFO, 0, again, &info, 0, 0), 0);
    EXPECT_EQ(info.nrecords, 0);
}

TEST_F(driver, OpenCreateAndEraseByName) {
    EXPECT_EQ(memfile_exists("sort1"), 1);
    EXPECT_EQ(memfile_exists("nothere"), 0);
    EXPECT_EQ(open("nothere"), -1);
    EXPECT_EQ(iserrno, 2);
    EXPECT_EQ(call(IO_ERASE, 0, 0, const_cast<char*>("nothere"), 0, 0), -1);
    EXPECT_EQ(iserrno, 2);
    EXPECT_EQ(create(""), -1);
    EXPECT_EQ(iserrno, 105);

    // Another layout: refused on open, and on create while instances are open.
    desc_image other = text_keyed(20, 10);
    EXPECT_EQ(open_in(other, "sort1"), -1);
    EXPECT_EQ(iserrno, 105);
    EXPECT_EQ(open_in(other, "sort1", IOF_CREATE), -1);
    EXPECT_EQ(iserrno, 17);

    // A copy of the same layout in another image opens the same file.
    desc_image copy = make_desc(1);
    int h2 = open_in(copy, "sort1");
    ASSERT_GE(h2, 0);
    // Makes desc the image in use again after the opens under other images. The write through h is
    // then read through h2, since both handles stand for one file.
    op_table_base = desc.base();
    ASSERT_EQ(write(h, 1, "a"), 0);
    EXPECT_EQ(read(h2, IOF_FIRST), 1);

    // Erase with instances open empties the file and keeps it.
    EXPECT_EQ(call(IO_ERASE, 0, 0, const_cast<char*>("sort1"), 0, 0), 0);
    EXPECT_EQ(memfile_exists("sort1"), 1);
    EXPECT_EQ(read(h, IOF_FIRST), -1);
    EXPECT_EQ(call(IO_CLOSE, 0, h, nullptr, 0, 0), 0);
    EXPECT_EQ(call(IO_CLOSE, 0, h2, nullptr, 0, 0), 0);
    EXPECT_EQ(call(IO_CLOSE, 0, h2, nullptr, 0, 0), 0) << "closing an unknown handle is ignored";
    // The closed file lives on with its records until erased.
    h = open("sort1");
    ASSERT_GE(h, 0);
    ASSERT_EQ(write(h, 7, "g"), 0);
    ASSERT_EQ(call(IO_CLOSE, 0, h, nullptr, 0, 0), 0);
    h = open("sort1");
    EXPECT_EQ(read(h, IOF_FIRST), 7);
    ASSERT_EQ(call(IO_CLOSE, 0, h, nullptr, 0, 0), 0);
    EXPECT_EQ(call(IO_ERASE, 0, 0, const_cast<char*>("sort1"), 0, 0), 0);
    EXPECT_EQ(memfile_exists("sort1"), 0);
}

// The same request is refused while an instance is open. Here h is closed first, so the create
// succeeds and the file takes the new record length of 12.
TEST_F(driver, CreatingWithAnotherLayoutAndNoInstancesReplacesTheFile) {
    ASSERT_EQ(write(h, 1, "a"), 0);
    ASSERT_EQ(call(IO_CLOSE, 0, h, nullptr, 0, 0), 0);
    desc_image other = text_keyed(12, 12);
    int n = open_in(other, "sort1", IOF_CREATE);
    ASSERT_GE(n, 0);
    dict_info info{};
    ASSERT_EQ(call(IO_INFO, 0, n, &info, 0, 0), 0);
    EXPECT_EQ(info.recsize, 12);
    EXPECT_EQ(info.nrecords, 0);
}

TEST_F(driver, HandlesRunOutAt32000AndFreedNumbersAreReused) {
    // Handle 0 already belongs to h from SetUp, so this loop fills 1 to 31999 and all 32000
    // numbers are in use. After 5 is closed it is the only free one, so the next open must get it.
    for (int i = 1; i < 32000; ++i) ASSERT_EQ(open("sort1"), i);
    EXPECT_EQ(open("sort1"), -1);
    EXPECT_EQ(iserrno, ISE_TOO_MANY);
    ASSERT_EQ(call(IO_CLOSE, 0, 5, nullptr, 0, 0), 0);
    EXPECT_EQ(open("sort1"), 5);
}

TEST_F(driver, HandleAndOperationErrors) {
    char buf[20] = {};
    struct row {
        int op;
        int handle;
        int key_no;
        int code;
    } rows[] = {
        {IO_READ, 77, 1, ISE_NOT_OPEN},    {IO_POSITION, 77, 1, ISE_NOT_OPEN}, {IO_WRITE, 77, 0, ISE_NOT_OPEN},
        {IO_RELEASE, 77, 0, ISE_NOT_OPEN}, {IO_INFO, 77, 0, ISE_NOT_OPEN},     {IO_SAVE_POS, -1, 0, ISE_NOT_OPEN},
        {IO_REWRITE, 77, 0, ISE_NOT_OPEN}, {IO_DELETE, 77, 0, ISE_NOT_OPEN},   {IO_RESTORE_POS, 77, 1, ISE_NOT_OPEN},
        {IO_RESTORE_POS_KEY, 77, 1, ISE_NOT_OPEN}, {IO_READ, -1, 1, ISE_NOT_OPEN},
        {5, 0, 0, ISE_BAD_ARG},            {6, 0, 0, ISE_BAD_ARG},             {16, 0, 0, ISE_BAD_ARG},
        {28, 0, 0, ISE_BAD_ARG},           {IO_READ, 0, 17, ISE_BAD_ARG},      {IO_READ, 0, -1, ISE_BAD_ARG},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "op " << r.op << " handle " << r.handle);
        // Cleared for each row so that a code left by the row before cannot pass for this one's.
        iserrno = 0;
        EXPECT_EQ(call(r.op, IOF_NEXT, r.handle, buf, 20, r.key_no), -1);
        EXPECT_EQ(iserrno, r.code);
    }
    EXPECT_EQ(call(IO_RELEASE, 0, h, nullptr, 0, 0), 0);
}

TEST_F(driver, TemporaryNamesAreFreshMemoryFileNames) {
    char a[32], b[32];
    ASSERT_EQ(call(IO_TEMP_NAME, 0, 0, a, sizeof a, 0), 0);
    ASSERT_EQ(call(IO_TEMP_NAME, 0, 0, b, sizeof b, 0), 0);
    // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
    // the name begins with this prefix.
    EXPECT_EQ(std::string(a).rfind("/mem/tmp", 0), 0u);
    EXPECT_STRNE(a, b);
}

TEST_F(driver, FinishClosesEveryInstanceButKeepsTheFiles) {
    ASSERT_EQ(write(h, 1, "a"), 0);
    ASSERT_EQ(call(IO_FINISH, 0, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(read(h, IOF_FIRST), -1);
    EXPECT_EQ(iserrno, ISE_NOT_OPEN);
    h = open("sort1");
    EXPECT_EQ(read(h, IOF_FIRST), 1);
    memfile_close_all(1);
    EXPECT_EQ(memfile_exists("sort1"), 0);
}

// A record shorter than 4 bytes is stored in 4, since a freed record holds the free list's link.
// The write, delete and second write reuse that slot, and the read checks that the link left no
// trace in the two data bytes.
TEST_F(driver, RecordLengthsAndWorkAreaLimit) {
    desc_image tiny = text_keyed(2, 2);
    int t = open_in(tiny, "tiny", IOF_CREATE);
    ASSERT_GE(t, 0);
    dict_info info{};
    ASSERT_EQ(call(IO_INFO, 0, t, &info, 0, 0), 0);
    EXPECT_EQ(info.recsize, 4) << "the free list needs 4 bytes per record";
    char two[2] = {'x', 'y'};
    ASSERT_EQ(call(IO_WRITE, 0, t, two, 2, 0), 0);
    ASSERT_EQ(call(IO_DELETE, 0, t, nullptr, 0, 0), 0);
    ASSERT_EQ(call(IO_WRITE, 0, t, two, 2, 0), 0);
    char back[2] = {};
    ASSERT_EQ(call(IO_READ, IOF_FIRST, t, back, 2, 1), 0);
    EXPECT_EQ(std::string(back, 2), "xy");

    desc_image huge = text_keyed(4097, 10);
    EXPECT_EQ(open_in(huge, "huge", IOF_CREATE), -1);
    EXPECT_EQ(iserrno, 132);
    EXPECT_EQ(memfile_exists("huge"), 0);

    desc_image outside(8);
    // The field starts at 4 and is 10 long, so it ends at 14 in a record of 8 bytes.
    uint32_t o = outside.field(4, 10, 10);
    outside.key(1, 0, {{o, false}});
    EXPECT_EQ(open_in(outside, "outside", IOF_CREATE), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG) << "a key part beyond the record is refused";
}

TEST_F(driver, DescendingAndCompositeKeys) {
    desc_image d(20);
    uint32_t id = d.int32(0), name = d.text(4, 10);
    // Names ascend and, within one name, ids descend: "a" gives 4, 2 and "b" gives 3, 1.
    d.key(1, 0, {{name, false}, {id, true}});
    int m = open_in(d, "comp", IOF_CREATE);
    ASSERT_GE(m, 0);
    for (auto [i, n] : {std::pair{1, "b"}, {2, "a"}, {3, "b"}, {4, "a"}}) ASSERT_EQ(write(m, i, n), 0);
    EXPECT_THAT(ids(m, 1), ElementsAre(4, 2, 3, 1));
}

// A key of one descending signed integer, over several leaves: the order, and keyed reads
// that meet the branches' low keys and the leaves' records.
TEST_F(driver, OneDescendingIntegerKeyOverManyLeaves) {
    desc_image d(20);
    uint32_t id = d.int32(0);
    d.text(4, 10);
    d.key(1, 0, {{id, true}});
    int m = open_in(d, "down", IOF_CREATE);
    ASSERT_GE(m, 0);
    // 137 and 300 share no factor, so the remainders take each value from 0 to 299 once and no id
    // repeats. The first two ids are -300 and (137 - 150) * 2 = -26.
    std::vector<int> order;
    // The even numbers -300..298, mixed (not -1: the helpers' end of the reads).
    for (int i = 0; i < 300; ++i) order.push_back(((i * 137) % 300 - 150) * 2);
    for (int i : order) ASSERT_EQ(write(m, i, "x"), 0);
    std::vector<int> expect;
    for (int i = 298; i >= -300; i -= 2) expect.push_back(i);
    EXPECT_EQ(ids(m, 1), expect);
    for (int i : {298, 128, 126, 0, -2, -130, -300}) EXPECT_EQ(read(m, 0, 1, rec(i, "")), i) << i;
    // Covers misses beyond both ends (300, 1000 and -302) and in the gaps between even ids (127
    // and -3).
    for (int i : {300, 127, -3, -302, 1000}) EXPECT_EQ(read(m, 0, 1, rec(i, "")), -1) << i;
}

TEST_F(driver, WithoutAProgramLevelNothingIsFound) {
    prog_ctx* saved = current_level;
    current_level = nullptr;
    EXPECT_EQ(memfile_exists("sort1"), 0);
    EXPECT_EQ(read(h, IOF_FIRST), -1);
    EXPECT_EQ(iserrno, ISE_NOT_OPEN);
    // The checks above are EXPECTs, which don't leave the test on failure, so this line is reached
    // and later code gets its program level back.
    current_level = saved;
}

}  // namespace

namespace {

// Calls the driver through the pointer found by file type, with the full argument list. The layout
// is passed only on open, and IO_FINISH closes the instance but leaves the file in place.
TEST_F(memfile_test, FileTypeMReachesTheMemoryFileDriver) {
    io_driver m = file_type_driver('M');
    ASSERT_EQ(m, &memfile_call);
    int h = m(IO_OPEN, IOF_CREATE, 0, const_cast<char*>("bytype"), 0, nullptr, 0, desc.obj(), 0);
    ASSERT_GE(h, 0);
    std::string r = rec(1, "a");
    EXPECT_EQ(m(IO_WRITE, 0, h, r.data(), 20, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(m(IO_READ, IOF_FIRST, h, r.data(), 20, nullptr, 1, nullptr, 0), 0);
    EXPECT_EQ(m(IO_FINISH, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(memfile_exists("bytype"), 1);
}

}  // namespace

// A key of one integer that allows duplicates, ascending and descending, over many leaves with
// runs of equal values across their borders: a keyed read then NEXT, and a positioning backward
// then PREVIOUS, for values present and missing, against a stable sort of what was written.
TEST_F(driver, DuplicateIntegerKeysReadAndPositionLikeASortedList) {
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        desc_image d(20);
        uint32_t id = d.int32(0);
        d.text(4, 10);
        d.key(1, 0, {{id, descending}});
        int m = open_in(d, descending ? "dupdown" : "dupup", IOF_CREATE);
        ASSERT_GE(m, 0);
        std::vector<std::pair<int, int>> written;  // (value, serial)
        // 37 and 90 share no factor, so each value from -45 to 44 comes back every 90 writes, 22
        // or 23 times in all. Value -45 gets the serials 0, 90 and so on up to 1980.
        for (int i = 0; i < 2000; ++i) {
            int v = (i * 37) % 90 - 45;
            if (v == -1) continue;  // the helpers' end of the reads
            ASSERT_EQ(write(m, v, std::to_string(i)), 0);
            written.emplace_back(v, i);
        }
        auto order = [descending](int a, int b) { return descending ? a > b : a < b; };
        // The sort must be stable: equal values keep the order in which they were written, in both
        // directions of the key, which is the order expected from the index.
        std::stable_sort(written.begin(), written.end(),
                         [&](const auto& a, const auto& b) { return order(a.first, b.first); });
        // The name field of the last record read holds the serial as text; stoi stops at the first
        // character that isn't a digit. The serial tells equal values apart, which the id alone
        // cannot.
        auto serial = [this] { return std::stoi(last.substr(4, 10)); };
        auto serial_at = [&](size_t k) { return k < written.size() ? written[k].second : -1; };
        for (int q = -50; q <= 50; ++q) {
            if (q == -1) continue;
            SCOPED_TRACE(q);
            // the first entry not before q, and the first one after q
            size_t lo = std::lower_bound(written.begin(), written.end(), q,
                                         [&](const auto& e, int v) { return order(e.first, v); }) -
                        written.begin();
            size_t hi = std::upper_bound(written.begin(), written.end(), q,
                                         [&](int v, const auto& e) { return order(v, e.first); }) -
                        written.begin();
            // The entries from lo up to but not including hi have the value q; if there are none,
            // lo equals hi and marks the gap where q would go. Ascending, q = -45 gives lo 0 and
            // hi 23, and q = -50 gives 0 for both.
            bool present = lo < hi;
            if (present) {
                ASSERT_EQ(read(m, 0, 1, rec(q, "")), q);
                // A keyed read must land on the first of the equal entries, even if their run
                // began in an earlier leaf. For -45 that is serial 0.
                EXPECT_EQ(serial(), serial_at(lo));
            } else {
                EXPECT_EQ(read(m, 0, 1, rec(q, "")), -1);
                EXPECT_EQ(iserrno, ISE_NO_RECORD);
            }
            int next = read(m, IOF_NEXT, 1);
            // After a hit NEXT goes to the second entry of the run, serial 90 for -45. After a
            // miss the instance stands before the entry at lo, so NEXT returns that one itself.
            size_t want = present ? lo + 1 : lo;
            if (want < written.size()) {
                EXPECT_EQ(next, written[want].first);
                EXPECT_EQ(serial(), serial_at(want));
            } else {
                EXPECT_EQ(next, -1);
            }
            // backward: the last entry not after q
            ASSERT_EQ(start(m, IOF_PREV, 1, rec(q, "")), 0);
            int prev = read(m, IOF_PREV, 1);
            if (hi > 0) {
                EXPECT_EQ(prev, written[hi - 1].first);
                EXPECT_EQ(serial(), serial_at(hi - 1));
            } else {
                EXPECT_EQ(prev, -1);
            }
        }
        call(IO_CLOSE, 0, m, nullptr, 0, 0);
    }
}
