// BEGIN, COMMIT and ROLLBACK TRANSACTION: which objects take part, what currency they keep,
// the record locks they hold, and CLOSE ALL inside a transaction.
#include <string>

#include "format/op_layout.h"
#include "objects_fixture.h"

namespace {

class transactions : public objects_test {
protected:
    uint32_t a = 0, bb = 0, c = 0, list_a = 0, list_ab = 0;
    desc_builder b2;
    test_level level2;

    void SetUp() override {
        objects_test::SetUp();
        b.field("k", 4, 'A');
        for (auto [name, at] : {std::pair{"a", &a}, {"b", &bb}, {"c", &c}})
            *at = b.object({.name = name, .file = name, .fields = {"k"}, .keys = {{{{"k", false}}, 1}}});
        list_a = b.object_list({a});
        list_ab = b.object_list({a, bb});
        b2.field("k", 4, 'A');
        b2.object({.name = "d", .file = "d", .fields = {"k"}, .keys = {{{{"k", false}}, 1}}});
        level2.load(b2);
        load();
        level.ctx.next = &level2.ctx;
        for (uint32_t o : {a, bb, c}) {
            ASSERT_EQ(do_open(obj(o), 0, OPEN_CREATE, 0, 1), 0);
            for (const char* k : {"k001", "k002", "k003"}) {
                std::memcpy(record(o), k, 4);
                ASSERT_EQ(obj_insert(obj(o), 0, nullptr), 0);
            }
            ASSERT_EQ(read(o, "k002"), 0);
        }
    }
    void TearDown() override {
        txn_state = 0;
        objects_test::TearDown();
    }

    int read(uint32_t o, const char* key, int nav = 0) {
        std::memcpy(record(o), key, 4);
        return obj_read_key(obj(o), nav, nullptr, 0);
    }
    bool inside(uint32_t o) { return info(o)->state & OST_IN_TXN; }
    bool current(uint32_t o) { return obj_has_current(info(o)); }
};

TEST_F(transactions, RollbackLeavesTheTransactionsObjectsWithoutACurrentRecord) {
    ASSERT_EQ(begin_trans(list_a, 0), 0);
    EXPECT_TRUE(in_transaction());
    EXPECT_EQ(txn_state, -1);
    EXPECT_TRUE(inside(a));
    EXPECT_FALSE(inside(bb));
    ASSERT_EQ(rollback_trans(), 0);
    EXPECT_FALSE(in_transaction());
    EXPECT_FALSE(inside(a));
    EXPECT_FALSE(current(a));
    EXPECT_TRUE(current(bb)) << "an object outside keeps its record";
    EXPECT_EQ(obj_read_seq(obj(bb), NAV_NEXT, nullptr, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record(bb)), 4), "k003");
}

TEST_F(transactions, CommitKeepsCurrencyAndOnlyTouchesTheCurrentLevel) {
    level2.objects[0].state |= OST_IN_TXN;  // marked on a calling level
    ASSERT_EQ(begin_trans(list_a, 0), 0);
    ASSERT_EQ(commit_trans(), 0);
    EXPECT_FALSE(inside(a));
    EXPECT_TRUE(current(a));
    EXPECT_TRUE(level2.objects[0].state & OST_IN_TXN) << "objects of other levels keep their marks";
    EXPECT_EQ(commit_trans(), 0) << "no transaction: nothing to do";
}

TEST_F(transactions, ExceptListedAndAllObjectTransactions) {
    ASSERT_EQ(begin_trans(list_ab, 2), 0);
    EXPECT_FALSE(inside(a));
    EXPECT_FALSE(inside(bb));
    EXPECT_TRUE(inside(c));
    ASSERT_EQ(rollback_trans(), 0);

    ASSERT_EQ(begin_trans(0, 0), 0);
    EXPECT_EQ(txn_state, 1);
    EXPECT_FALSE(inside(bb)) << "objects join an all-objects transaction on their first write";
    std::memcpy(record(bb), "k009", 4);
    ASSERT_EQ(obj_insert(obj(bb), 0, nullptr), 0);
    EXPECT_TRUE(inside(bb));
    EXPECT_FALSE(inside(a));
    ASSERT_EQ(commit_trans(), 0);
}

TEST_F(transactions, ASecondBeginRollsTheFirstBackAndFails) {
    ASSERT_EQ(begin_trans(list_a, 0), 0);
    EXPECT_EQ(begin_trans(list_ab, 0), -1);
    EXPECT_EQ(iserrno, ISE_TXN_IN_PROGRESS);
    EXPECT_FALSE(in_transaction());
    EXPECT_FALSE(inside(a));
    EXPECT_FALSE(current(a)) << "rolled back";
}

TEST_F(transactions, LocksAreKeptUntilTheEndUnlessBeginSaidOtherwise) {
    ASSERT_EQ(begin_trans(list_a, 0), 0);
    ASSERT_EQ(read(a, "k001", NAV_LOCK), 0);
    ASSERT_EQ(read(a, "k003", NAV_LOCK), 0);
    EXPECT_EQ(info(a)->lock_word & LOCK_HELD, LOCK_HELD);
    EXPECT_EQ(unlock_object(obj(a)), 0);
    EXPECT_EQ(info(a)->lock_word & LOCK_HELD, LOCK_HELD) << "UNLOCK waits for the end of the transaction";
    ASSERT_EQ(commit_trans(), 0);
    EXPECT_EQ(info(a)->lock_word & LOCK_HELD, 0);

    ASSERT_EQ(begin_trans(list_a, 1), 0);
    ASSERT_EQ(read(a, "k001", NAV_LOCK), 0);
    EXPECT_EQ(unlock_object(obj(a)), 0);
    EXPECT_EQ(info(a)->lock_word & LOCK_HELD, 0) << "flag 1: locks are released as usual";
    ASSERT_EQ(rollback_trans(), 0);
}

TEST_F(transactions, BeginReleasesTheRecordLocksOfEveryLevel) {
    unsigned char* d = level2.ops.data() + get_be24(level2.ops.data() + OPH_OBJECTS);
    set_level(&level2.ctx);
    ASSERT_EQ(do_open(d, 0, OPEN_CREATE, 0, 1), 0);
    std::memcpy(level2.data.data() + b2.record_at(get_be24(level2.ops.data() + OPH_OBJECTS)), "k001", 4);
    ASSERT_EQ(obj_insert(d, 0, nullptr), 0);
    ASSERT_EQ(obj_read_key(d, NAV_LOCK, nullptr, 0), 0);
    set_level(&level.ctx);
    ASSERT_EQ(read(bb, "k001", NAV_LOCK), 0);
    EXPECT_EQ(level2.objects[0].lock_word & LOCK_HELD, LOCK_HELD);

    ASSERT_EQ(begin_trans(list_a, 0), 0);
    EXPECT_EQ(level2.objects[0].lock_word & LOCK_HELD, 0) << "the calling level's lock is released";
    EXPECT_EQ(info(bb)->lock_word & LOCK_HELD, 0);
    EXPECT_EQ(current_level, &level.ctx);
    ASSERT_EQ(commit_trans(), 0);

    ASSERT_EQ(read(bb, "k002", NAV_LOCK), 0);
    ASSERT_EQ(read(c, "k002", NAV_LOCK), 0);
    unlock_all();
    EXPECT_EQ(info(bb)->lock_word & LOCK_HELD, 0);
    EXPECT_EQ(info(c)->lock_word & LOCK_HELD, 0);
}

TEST_F(transactions, CloseAllInsideATransactionRollsBackAndEndsTheProgram) {
    struct row {
        int final;
        const char* text;
    };
    for (row r : {row{0, "CLOSE ALL during TRANSACTION (transaction rolled back)"},
                  row{1, "TRANSACTION active upon termination (transaction rolled back)"}}) {
        for (uint32_t o : {a, bb}) ASSERT_EQ(do_open(obj(o), 0, 0, 0, 1), 0);
        ASSERT_EQ(begin_trans(list_a, 0), 0);
        try {
            close_all_objects(r.final);
            ADD_FAILURE() << "returned";
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
            EXPECT_EQ(hooks_seen.fatal_text, r.text);
        }
        EXPECT_FALSE(in_transaction());
        EXPECT_EQ(info(a)->handle, -1) << "everything was closed before the program ended";
        EXPECT_EQ(info(bb)->handle, -1);
    }
}

}  // namespace
