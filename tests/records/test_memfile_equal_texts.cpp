// Texts that compare equal without being alike: a text ending at a NUL equals the same text
// followed by characters below a space, so "ab", "ab\1" and "ab\2" are all equal to "ab" while
// the last two differ. An index holding such keys is not in one consistent order, and a record's
// entry may lie where a search by its key does not look. Deleting a record, a write refused by a
// unique key and a rewrite refused by one must still leave every index with exactly the live
// records.
#include <algorithm>

#include "records/mf_store.h"
#include "tests/records/memfile_fixture.h"

namespace {

// A record whose name is NUL-padded (the fixture's rec pads with blanks, which compare apart).
std::string raw(int id, const char* name, size_t len) {
    std::string r(20, '\0');
    put_be32(r.data(), id);
    std::memcpy(r.data() + 4, name, len);
    return r;
}
const std::string y_rec(int id) { return raw(id, "ab\2", 3); }
const std::string plain_rec(int id) { return raw(id, "ab", 2); }
const std::string x_rec(int id) { return raw(id, "ab\1", 3); }

class equal_texts : public memfile_test, public ::testing::WithParamInterface<bool> {
protected:
    bool saved_keep = mf_keep_keys;
    desc_image name_first = name_then_unique_id();
    void SetUp() override {
        mf_keep_keys = GetParam();
        memfile_test::SetUp();
    }
    void TearDown() override {
        memfile_test::TearDown();
        mf_keep_keys = saved_keep;
    }
    // Key 1 the name (duplicates), key 2 the id (unique): a write inserts the name first.
    static desc_image name_then_unique_id() {
        desc_image d(20);
        uint32_t id = d.int32(0);
        uint32_t name = d.text(4, 10);
        d.key(1, 0, {{name, false}});
        d.key(2, 1, {{id, false}});
        return d;
    }
    int put(int h, const std::string& r) { return call(IO_WRITE, 0, h, const_cast<char*>(r.data()), 20, 0); }
    // Every key, walked with next from the start, holds exactly these ids, each once.
    void expect_live(int h, std::vector<int> live) {
        std::sort(live.begin(), live.end());
        for (int key = 1; key <= 2; ++key) {
            std::vector<int> got = ids(h, key);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, live) << "key " << key;
        }
    }
};

// The name key holds "ab\2", "ab", "ab\1" in that order: a search for "ab\1" stops before "ab\2",
// below which it lies, and the walk over equal entries ends there at once.
TEST_P(equal_texts, DeleteTakesTheEntryOutOfEveryIndex) {
    int h = create("d");  // key 1 the id (unique), key 2 the name
    ASSERT_EQ(put(h, y_rec(1)), 0);
    ASSERT_EQ(put(h, plain_rec(2)), 0);
    ASSERT_EQ(put(h, x_rec(3)), 0);
    ASSERT_EQ(read(h, 0, 1, rec(3, "")), 3);
    ASSERT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), 0);
    expect_live(h, {1, 2});
    ASSERT_EQ(put(h, rec(4, "zz")), 0);  // takes the freed record number
    expect_live(h, {1, 2, 4});
}

// A saved position names the record by its number: restored on the name key it finds the
// record's entry, which a search by the name misses.
TEST_P(equal_texts, ARestoredPositionFindsTheRecordOnAnyKey) {
    int h = create("p");
    ASSERT_EQ(put(h, y_rec(1)), 0);
    ASSERT_EQ(put(h, plain_rec(2)), 0);
    ASSERT_EQ(put(h, x_rec(3)), 0);
    ASSERT_EQ(read(h, 0, 1, rec(3, "")), 3);
    ASSERT_EQ(call(IO_SAVE_POS, 0, h, nullptr, 0, 0), 0);
    EXPECT_EQ(call(IO_RESTORE_POS, 0, h, nullptr, 0, 2), 0);
    EXPECT_EQ(read(h, IOF_CURRENT, 2), 3);
    EXPECT_EQ(read(h, IOF_NEXT, 2), -1) << "the last entry of the name key";
}

TEST_P(equal_texts, RefusedWriteTakesBackTheEntriesItMade) {
    op_table_base = name_first.base();
    int h = call(IO_OPEN, IOF_CREATE, 0, const_cast<char*>("w"), 0, 0, name_first.obj());
    ASSERT_GE(h, 0);
    ASSERT_EQ(put(h, y_rec(1)), 0);
    ASSERT_EQ(put(h, plain_rec(2)), 0);
    EXPECT_EQ(put(h, x_rec(1)), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);
    expect_live(h, {1, 2});
    ASSERT_EQ(put(h, rec(3, "zz")), 0);  // takes the freed record number
    expect_live(h, {1, 2, 3});
    EXPECT_EQ(read(h, 0, 1, rec(0, "zz")), 3);
    EXPECT_EQ(last, rec(3, "zz"));
}

TEST_P(equal_texts, RefusedRewriteLeavesTheIndexesAsTheyWere) {
    op_table_base = name_first.base();
    int h = call(IO_OPEN, IOF_CREATE, 0, const_cast<char*>("r"), 0, 0, name_first.obj());
    ASSERT_GE(h, 0);
    ASSERT_EQ(put(h, y_rec(1)), 0);
    ASSERT_EQ(put(h, plain_rec(2)), 0);
    ASSERT_EQ(put(h, rec(3, "zz")), 0);
    ASSERT_EQ(read(h, 0, 2, rec(3, "")), 3);
    std::string r = x_rec(1);  // a new name, and the id of another record
    EXPECT_EQ(call(IO_REWRITE, 0, h, r.data(), 20, 0), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);
    expect_live(h, {1, 2, 3});
    EXPECT_EQ(read(h, 0, 1, rec(0, "zz")), 3);
    EXPECT_EQ(last, rec(3, "zz"));
}

INSTANTIATE_TEST_SUITE_P(keys, equal_texts, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "kept" : "read"; });

}  // namespace
