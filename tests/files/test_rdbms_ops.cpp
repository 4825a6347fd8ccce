// The relational driver's operations on SQLite and on PostgreSQL: opening and creating
// tables, writes by row id, buffered inserts, row locks and transactions.
#include "files/rdbms.h"
#include "platform/db/db.h"
#include "tests/files/rdbms_support.h"

namespace {

using items = std::vector<item>;

// A failed open has to give back the slot it took, or repeated opens of a missing table would use
// the slots up. The second half takes the other path, where the slot is handed out before the
// table is known to exist.
TEST_P(rdbms_engines, missing_table_answers_2_and_leaves_no_slot) {
    items_table t;
    EXPECT_EQ(open_items(t, 0), -1);
    EXPECT_EQ(iserrno, 2);
    EXPECT_EQ(slots_in_use(), 0);
    // without a probe the open succeeds and the first read finds the table missing
    int h = open_items(t, 0x100000);
    ASSERT_GE(h, 0);
    EXPECT_EQ(rdbms_table_flag(h), 1);
    auto r = record_of(t, {});
    EXPECT_EQ(rio(t, IO_READ, IOF_FIRST, h, r.data(), 1), -1);
    EXPECT_EQ(iserrno, 2);
    // The failed read turns the flag from 1 to -1, so an error found late shows in the slot's
    // state as well as in iserrno. The handle is still open at this point and must be closed to
    // free its slot.
    EXPECT_EQ(rdbms_table_flag(h), -1);
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    EXPECT_EQ(slots_in_use(), 0);
    EXPECT_EQ(rdbms_table_flag(h), -1);
    EXPECT_EQ(rio(t, IO_EXISTS, 0, 0, const_cast<char*>("/data/stock/items")), -1);
}

// Ending the session must not itself trigger the driver's first-use setup, so rdbms_pending is
// still true afterwards.
TEST_P(rdbms_engines, end_session_before_any_call_opens_nothing) {
    items_table t;
    EXPECT_EQ(rio(t, IO_FINISH, 0, 0, nullptr), 0);
    EXPECT_TRUE(rdbms_pending);
}

TEST_P(rdbms_engines, create_info_exists_erase) {
    items_table t;
    int h = create_items(t, {{1, 1, "x"}, {2, 1, "y"}});
    ASSERT_GE(h, 0) << iserrno;
    dict_info info{};
    // Key number 1 is refused with ISE_BAD_ARG, while key number 0 asks about the table itself and
    // succeeds.
    EXPECT_EQ(rio(t, IO_INFO, 0, h, &info, 1), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    ASSERT_EQ(rio(t, IO_INFO, 0, h, &info, 0), 0);
    // The key count and the row count both come back as -1 although the table holds two rows, so
    // callers must not take these fields for real counts. The record size is filled in.
    EXPECT_EQ(info.nkeys, -1);
    EXPECT_EQ(info.recsize, t.reclen());
    EXPECT_EQ(info.nrecords, -1);
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    // On PostgreSQL the table lives in the schema stock. On SQLite the same path gives one table
    // whose name contains the dot, hence the quotes.
    EXPECT_EQ(count_rows(pg() ? "stock.items" : "\"stock.items\""), 2);
    char path[] = "/data/stock/items";
    EXPECT_EQ(rio(t, IO_EXISTS, 0, 0, path), 0);
    // creating again empties the table
    h = create_items(t, {});
    ASSERT_GE(h, 0) << iserrno;
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    EXPECT_EQ(count_rows(pg() ? "stock.items" : "\"stock.items\""), 0);
    EXPECT_EQ(rio(t, IO_ERASE, 0, 0, path), 0);
    EXPECT_EQ(rio(t, IO_EXISTS, 0, 0, path), -1);
    EXPECT_EQ(open_items(t, 0), -1);
    EXPECT_EQ(iserrno, 2);
    EXPECT_EQ(slots_in_use(), 0);
}

// The steps build on each other: a reopened handle without a row, a keyed read, a rewrite, a saved
// and restored position, then a delete. Reordering them changes which row is current and so what
// the later checks mean.
TEST_P(rdbms_engines, rewrite_and_delete_by_row_id) {
    items_table t;
    int h = create_items(t, {{1, 1, "one"}, {1, 2, "two"}, {2, 1, "three"}});
    ASSERT_GE(h, 0) << iserrno;
    auto r = record_of(t, {});
    // nothing read yet: no before image, no current row
    EXPECT_EQ(rio(t, IO_BEFORE_IMAGE, 0, h, r.data()), 0) << "a write counts as touched";
    // The write done by create_items left a touched row in the slot. Closing and opening again
    // gives a slot with none, which the next checks need.
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    h = open_items(t, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(rio(t, IO_BEFORE_IMAGE, 0, h, r.data()), -1);
    // The call fails with iserrno 0, which sets "no row touched yet" apart from a real error.
    // Rewrite, delete and save position report ISE_NO_CURRENT in the same state.
    EXPECT_EQ(iserrno, 0);
    EXPECT_EQ(rio(t, IO_REWRITE, 0, h, r.data()), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    EXPECT_EQ(rio(t, IO_DELETE, 0, h, r.data()), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    EXPECT_EQ(rio(t, IO_SAVE_POS, 0, h, nullptr), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);

    r = record_of(t, {1, 2, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0) << iserrno;
    EXPECT_EQ(item_of(t, r), (item{1, 2, "two"}));
    auto changed = record_of(t, {1, 2, "deux"});
    ASSERT_EQ(rio(t, IO_REWRITE, 0, h, changed.data()), 0) << iserrno;
    auto before = record_of(t, {});
    ASSERT_EQ(rio(t, IO_BEFORE_IMAGE, 0, h, before.data()), 0);
    // The before image follows the handle's own rewrite: it answers the new text "deux", not the
    // "two" that was read from the table.
    EXPECT_EQ(item_of(t, before).name, "deux");
    r = record_of(t, {1, 2, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    EXPECT_EQ(item_of(t, r).name, "deux");
    // the saved position comes back after other reads
    ASSERT_EQ(rio(t, IO_SAVE_POS, 0, h, nullptr), 0);
    // pos_block is one global block shared by the driver's calls, so the position is copied out
    // here and copied back before the restore.
    unsigned char saved[PB_SIZE];
    std::memcpy(saved, pos_block, PB_SIZE);
    r = record_of(t, {2, 1, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    std::memcpy(pos_block, saved, PB_SIZE);
    ASSERT_EQ(rio(t, IO_RESTORE_POS, 0, h, r.data(), 1), 0) << iserrno;
    ASSERT_EQ(rio(t, IO_READ, IOF_CURRENT, h, r.data(), 1), 0) << iserrno;
    EXPECT_EQ(item_of(t, r), (item{1, 2, "deux"}));
    // The restored position also steers the scan: the next row in key 1 order after (1,2) is
    // (2,1), which then becomes the row the delete removes.
    ASSERT_EQ(rio(t, IO_READ, IOF_NEXT, h, r.data(), 1), 0);
    EXPECT_EQ(item_of(t, r), (item{2, 1, "three"}));
    // delete leaves no current row
    ASSERT_EQ(rio(t, IO_DELETE, 0, h, r.data()), 0) << iserrno;
    EXPECT_EQ(rio(t, IO_DELETE, 0, h, r.data()), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    // a current read of a row deleted meanwhile finds nothing
    std::memcpy(pos_block, rdbms_slots[h].rowid(rdbms_slots[h].cur_row), PB_SIZE);
    // Restoring succeeds even though the row id belongs to the deleted row (2,1). The row is
    // looked up by the read that follows, and that is where ISE_NO_RECORD appears.
    ASSERT_EQ(rio(t, IO_RESTORE_POS_KEY, 0, h, nullptr), 0);
    EXPECT_EQ(rio(t, IO_READ, IOF_CURRENT, h, r.data(), 1), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
    // The first call stops after one row and the second goes on from there to the end, so together
    // they show that (2,1) is gone and the other two rows remain.
    EXPECT_EQ(read_all(t, h, IOF_FIRST, 1, 1).first, (items{{1, 1, "one"}}));
    EXPECT_EQ(read_all(t, h, IOF_NEXT, 1).first, (items{{1, 2, "deux"}}));
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

TEST_P(rdbms_engines, a_duplicate_insert_answers_100) {
    items_table t;
    int h = create_items(t, {{1, 1, "one"}});
    ASSERT_GE(h, 0) << iserrno;
    // The name differs from the stored row, so the clash comes from the key values (1,1) alone.
    auto r = record_of(t, {1, 1, "again"});
    EXPECT_EQ(rio(t, IO_WRITE, 0, h, r.data()), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

TEST_P(rdbms_engines, buffered_inserts_go_at_close_and_keep_rows_after_a_duplicate) {
    items_table t;
    int h = open_items(t, IOF_CREATE | 0x80000);
    ASSERT_GE(h, 0) << iserrno;
    EXPECT_EQ(rdbms_slots[h].array_size, 20);
    EXPECT_TRUE(rdbms_slots[h].flags & RS_INDEX_LATER) << "bulk loads build indexes at close";
    std::string table = pg() ? "stock.items" : "\"stock.items\"";
    // 19 rows stay one short of the array size of 20, so no write fills the array and the table
    // still counts 0 rows before close.
    for (int i = 0; i < 19; ++i) {
        auto r = record_of(t, {i, 0, "r"});
        ASSERT_EQ(rio(t, IO_WRITE, 0, h, r.data()), 0);
    }
    EXPECT_EQ(count_rows(table), 0);
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0) << iserrno;
    EXPECT_EQ(count_rows(table), 19);

    // with indexes made now, a duplicate fails the array at close; the rows after it still go
    h = open_items(t, IOF_CREATE);
    ASSERT_GE(h, 0);
    // The slot is switched to buffering by hand, because this open creates the indexes at once and
    // the test needs both together. The layout is marked as not done since array_size changes with
    // it.
    rdbms_slots[h].flags |= RS_BUFFERED;
    rdbms_slots[h].array_size = 20;
    rdbms_slots[h].laid_out = false;
    // Eight records go in with 2 and 3 repeated, at the fourth and seventh place. The distinct
    // keys 1 to 6 remain, which gives the count of 6 below.
    int keys[] = {1, 2, 3, 2, 4, 5, 3, 6};
    for (int k : keys) {
        auto r = record_of(t, {k, 0, "r"});
        ASSERT_EQ(rio(t, IO_WRITE, 0, h, r.data()), 0);
    }
    // The writes before this reported success, so the result of close is where a caller learns of
    // the duplicates. The slot is released even though close fails.
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);
    EXPECT_EQ(count_rows(table), 6);
    EXPECT_EQ(slots_in_use(), 0);
}

TEST_P(rdbms_engines, deferred_unique_index_over_duplicates_fails_close_with_100) {
    items_table t;
    int h = open_items(t, IOF_CREATE | 0x20000);
    ASSERT_GE(h, 0) << iserrno;
    // The second record with key 1 is accepted because no unique index exists yet. The clash shows
    // when close builds it.
    for (int k : {1, 1, 2}) {
        auto r = record_of(t, {k, 0, "r"});
        ASSERT_EQ(rio(t, IO_WRITE, 0, h, r.data()), 0);
    }
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);
}

// Begin, commit and rollback take handle 0 and no buffer, as they act on the session and not on
// one table. State 1 stands for an explicit transaction and 0 for none.
TEST_P(rdbms_engines, begin_commit_rollback) {
    items_table t;
    int h = create_items(t, {});
    ASSERT_GE(h, 0);
    std::string table = pg() ? "stock.items" : "\"stock.items\"";
    ASSERT_EQ(rio(t, IO_BEGIN, 0, 0, nullptr), 0);
    EXPECT_EQ(rdbms_trans_state, 1);
    auto r = record_of(t, {1, 1, "a"});
    ASSERT_EQ(rio(t, IO_WRITE, 0, h, r.data()), 0);
    ASSERT_EQ(rio(t, IO_ROLLBACK, 0, 0, nullptr), 0);
    EXPECT_EQ(rdbms_trans_state, 0);
    EXPECT_EQ(count_rows(table), 0);
    ASSERT_EQ(rio(t, IO_BEGIN, 0, 0, nullptr), 0);
    // The same record (1,1) can be written again without a duplicate error because the rollback
    // removed its first insert.
    ASSERT_EQ(rio(t, IO_WRITE, 0, h, r.data()), 0);
    ASSERT_EQ(rio(t, IO_COMMIT, 0, 0, nullptr), 0);
    EXPECT_EQ(count_rows(table), 1);
    // end of session rolls back an explicit transaction
    ASSERT_EQ(rio(t, IO_BEGIN, 0, 0, nullptr), 0);
    auto r2 = record_of(t, {2, 1, "b"});
    ASSERT_EQ(rio(t, IO_WRITE, 0, h, r2.data()), 0);
    // Closing the table inside the transaction does not commit the row (2,1). Finishing the
    // session discards it, so the count stays at 1.
    ASSERT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    ASSERT_EQ(rio(t, IO_FINISH, 0, 0, nullptr), 0);
    EXPECT_EQ(count_rows(table), 1);
}

TEST_P(rdbms_engines, the_21st_write_of_an_implicit_transaction_commits) {
    items_table t;
    int h = create_items(t, {});
    ASSERT_GE(h, 0);
    ASSERT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    std::string table = pg() ? "stock.items" : "\"stock.items\"";
    h = open_items(t, IOF_LOCK);  // exclusive: an implicit transaction
    ASSERT_GE(h, 0) << iserrno;
    EXPECT_EQ(rdbms_trans_state, -1);
    EXPECT_TRUE(rdbms_slots[h].flags & RS_TABLE_LOCK);
    for (int i = 0; i < 20; ++i) {
        auto r = record_of(t, {i, 0, "r"});
        ASSERT_EQ(rio(t, IO_WRITE, 0, h, r.data()), 0);
    }
    // The counter reaches 20 with nothing committed by it yet. The next write commits all 21 rows
    // and sets it back to 0, while the state stays -1 because the table is still held exclusively.
    EXPECT_EQ(rdbms_trans_writes, 20);
    auto r = record_of(t, {20, 0, "r"});
    ASSERT_EQ(rio(t, IO_WRITE, 0, h, r.data()), 0);
    EXPECT_EQ(rdbms_trans_writes, 0);
    EXPECT_EQ(rdbms_trans_state, -1);
    EXPECT_EQ(count_rows(table), 21);
    ASSERT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    EXPECT_EQ(rdbms_trans_state, 0) << "the last lock gone ends the implicit transaction";
}

TEST_P(rdbms_engines, two_sessions_locking_one_row_answer_107) {
    items_table t;
    int h = create_items(t, {{1, 1, "a"}, {2, 2, "b"}});
    ASSERT_GE(h, 0);
    // the other session holds row (1,1)
    db_session other;
    ASSERT_EQ(other.logon(other_connect, other_options), 0);
    // Autocommit must be off, or the update would commit on execution and hold no lock against the
    // driver's read.
    ASSERT_EQ(other.autocommit(false), 0);
    db_cursor c;
    ASSERT_EQ(other.open(c), 0);
    std::string table = pg() ? "stock.items" : "\"stock.items\"";
    ASSERT_EQ(c.parse("update " + table + " set name = 'held' where a = 1"), 0);
    ASSERT_EQ(c.execute(), 0);
    auto r = record_of(t, {1, 1, ""});
    EXPECT_EQ(rio(t, IO_READ, IOF_LOCK, h, r.data(), 1), -1);
    EXPECT_EQ(iserrno, ISE_LOCKED);
    // an exclusive open fails the same way and leaves no slot behind
    int in_use = slots_in_use();
    EXPECT_EQ(open_items(t, IOF_LOCK), -1);
    EXPECT_EQ(iserrno, ISE_LOCKED);
    // The count is compared with the one taken before the open, not with 0, because h still
    // occupies its own slot.
    EXPECT_EQ(slots_in_use(), in_use);
    EXPECT_EQ(rdbms_trans_state, 0) << "the transaction begun for the lock is ended";
    EXPECT_FALSE(rdbms_slots[h].flags & RS_ROW_LOCK);
    // The failed read took no row lock, so there is nothing to release and the call answers -1.
    EXPECT_EQ(rio(t, IO_RELEASE, 0, h, nullptr), -1);
    ASSERT_EQ(other.rollback(), 0);
    // free again: the read locks it, release ends the implicit transaction
    ASSERT_EQ(rio(t, IO_READ, IOF_LOCK, h, r.data(), 1), 0) << iserrno;
    EXPECT_TRUE(rdbms_slots[h].flags & RS_ROW_LOCK);
    EXPECT_EQ(rdbms_trans_state, -1);
    EXPECT_EQ(rio(t, IO_RELEASE, 0, h, nullptr), 0);
    EXPECT_EQ(rdbms_trans_state, 0);
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

// A maximum of 5000 is cut to 1000, while 0, -4 and text that is no number fall back to 20. A
// minimum of 50 with a maximum of 10 is lowered to 10, and a negative minimum becomes 1.
TEST_P(rdbms_engines, array_sizes_from_the_environment) {
    struct {
        const char* max;
        const char* min;
        int array_max, array_min;
    } cases[] = {
        {"5000", nullptr, 1000, 1}, {"0", nullptr, 20, 1},  {"many", "3", 20, 3},
        {"10", "50", 10, 10},       {"-4", "-1", 20, 1},    {"", "", 20, 1},
    };
    items_table t;
    for (auto& k : cases) {
        // The reset makes the driver read its settings again at the next call. Without it the
        // later cases would see the sizes of the first.
        rdbms_reset();
        scoped_env a("TVXMAXROWARRAY", k.max), b("TVXMINROWARRAY", k.min);
        // The answer is ignored: the call is there to make the driver start up while both
        // variables are set.
        rio(t, IO_EXISTS, 0, 0, const_cast<char*>("/data/stock/items"));
        EXPECT_EQ(rdbms_array_max, k.array_max) << k.max;
        EXPECT_EQ(rdbms_array_min, k.array_min) << k.max;
    }
}

INSTANTIATE_TEST_SUITE_P(engines, rdbms_engines, RDBMS_ENGINES);

}  // namespace
