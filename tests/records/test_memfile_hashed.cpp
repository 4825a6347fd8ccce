// Unique keys of one binary integer keep a table from each value to its record number beside
// the tree, and a keyed read looks the value up there, leaving the instance's place in the tree
// to be found when an operation needs it. The table is made by the first keyed read. Each case runs twice, once with the tables and once
// through the search alone, and both runs must give the same answers, the same places (once
// found) and the same trees; the table must always hold exactly the entries of the tree.
#include <cstring>
#include <random>
#include <sstream>

#include "records/mf_store.h"
#include "records/obj_driver.h"
#include "tests/records/memfile_fixture.h"
#include "tests/records/memfile_tree_text.h"

namespace {

// The table of every hashed key holds the value and record number of each entry of its tree,
// and no more.
void check_tables(memfile* mf) {
    for (int index = 0; index < mf->key_count; ++index) {
        const mf_key& k = mf->keys[index];
        const mf_hash& h = mf->hashes[index];
        if (!k.hashed || !h.made) {  // made by the first keyed read
            ASSERT_EQ(h.count, 0u) << "key " << index + 1;
            continue;
        }
        uint32_t entries = 0;
        if (mf->roots[index])
            for (mf_node* l = mf_leftmost(mf->roots[index]); l; l = l->next)
                for (int i = 0; i < l->count; ++i, ++entries) {
                    ASSERT_EQ(mf_hash_find(h, l->vals[i]), l->recs[i]) << "value " << l->vals[i];
                    ASSERT_EQ(mf_hash_find(h, l->vals[i] + 1000000), 0u);
                }
        ASSERT_EQ(h.count, entries) << "entries of key " << index + 1;
    }
}

class hashed_keys : public memfile_test {
protected:
    void TearDown() override {
        mf_hash_keys = true;
        memfile_test::TearDown();
    }
    // Notes an operation's answer and the record it left in buf.
    static void note(std::ostringstream& out, const char* what, int handle, int r, const std::string& buf) {
        out << what << " h" << handle << " " << r;
        if (r < 0) out << " e" << iserrno;
        else out << " id " << rec_id(buf) << " " << buf.substr(4, 10);
        out << "\n";
    }
    // Where each instance stands, found first, and the trees.
    static void places(std::ostringstream& out, const std::vector<int>& handles) {
        for (int h : handles) {
            mf_inst* i = mf_find_handle(h);
            mf_settle(i);
            int leaf_no = -1;
            if (i->leaf) {
                leaf_no = 0;
                for (mf_node* l = i->leaf; l->prev; l = l->prev) ++leaf_no;
            }
            out << "h" << h << " leaf " << leaf_no << " pos " << i->pos << " state " << i->state << " rec "
                << i->recno << " key " << i->index << "\n";
        }
        out << tree_text(mf_cur);
    }
    // Random writes, keyed reads with the steps after them, rewrites that change the key or
    // keep it, deletes, positionings, reads on the other key, saved positions and a file
    // emptied by a new create, through two instances of one file; ids up to max_id.
    std::string work(unsigned seed, int rounds, int max_id) {
        std::ostringstream out;
        std::vector<int> handles{create("hashed")};
        handles.push_back(open("hashed"));
        EXPECT_GE(handles[0], 0);
        EXPECT_GE(handles[1], 0);
        EXPECT_EQ(mf_cur->keys[0].hashed, mf_hash_keys);
        EXPECT_FALSE(mf_cur->keys[1].hashed);  // duplicates allowed
        std::mt19937 rng(seed);
        auto name = [&] { return std::string(1, char('a' + rng() % 6)); };
        for (int round = 0; round < rounds; ++round) {
            int h = handles[rng() % handles.size()];
            int what = static_cast<int>(rng() % 20);
            int id = static_cast<int>(rng() % max_id) - max_id / 4;  // some below zero
            std::string buf = rec(id, name());
            if (what < 6) {
                note(out, "write", h, call(IO_WRITE, 0, h, buf.data(), 20, 0), buf);
            } else if (what < 12) {
                std::string key = rec(id, "");
                read_miss_positioned = false;
                int r = call(IO_READ, 0, h, key.data(), 20, 1);
                note(out, "read", h, r, key);
                out << "positioned " << read_miss_positioned << "\n";
                static const int steps[] = {IOF_NEXT, IOF_PREV, IOF_CURRENT};
                int step = steps[rng() % 3];
                for (int n = static_cast<int>(rng() % 3); n > 0; --n)
                    note(out, "step", h, call(IO_READ, step, h, key.data(), 20, 1), key);
            } else if (what == 12) {
                note(out, "delete", h, call(IO_DELETE, 0, h, nullptr, 0, 0), buf);
            } else if (what == 13) {
                // the same id under another name half the time, else another id
                std::string now = std::string(20, '\0');
                if (call(IO_READ, IOF_CURRENT, h, now.data(), 20, 1) == 0 && rng() % 2) put_be32(buf.data(), rec_id(now));
                note(out, "rewrite", h, call(IO_REWRITE, 0, h, buf.data(), 20, 0), buf);
            } else if (what == 14) {
                static const int modes[] = {0, IOF_CURRENT, IOF_PREV, IOF_AFTER, IOF_FIRST, IOF_LAST};
                note(out, "position", h, call(IO_POSITION, modes[rng() % 6], h, buf.data(), 20, 1), buf);
                note(out, "next", h, call(IO_READ, IOF_NEXT, h, buf.data(), 20, 1), buf);
            } else if (what == 15) {
                note(out, "by name", h, call(IO_READ, 0, h, buf.data(), 20, 2), buf);
                note(out, "next", h, call(IO_READ, IOF_NEXT, h, buf.data(), 20, rng() % 2 ? 1 : 2), buf);
            } else if (what == 16) {
                note(out, "save", h, call(IO_SAVE_POS, 0, h, nullptr, 0, 0), buf);
                std::string key = rec(id, "");
                note(out, "read", h, call(IO_READ, 0, h, key.data(), 20, 1), key);
                note(out, "restore", h, call(IO_RESTORE_POS, 0, h, nullptr, 0, 1), buf);
                note(out, "current", h, call(IO_READ, IOF_CURRENT, h, buf.data(), 20, 1), buf);
            } else if (what == 17 && rng() % 40 == 0) {
                int fresh = create("hashed");  // the same layout: emptied, another instance
                out << "create " << (fresh >= 0) << "\n";
                handles.push_back(fresh);
            } else {
                note(out, "next", h, call(IO_READ, rng() % 2 ? IOF_NEXT : IOF_PREV, h, buf.data(), 20, 1), buf);
            }
            if (round % 97 == 0) {
                check_tables(mf_cur);
                places(out, handles);
            }
        }
        check_tables(mf_cur);
        places(out, handles);
        memfile_close_all(1);
        return out.str();
    }
    void same_both_ways(unsigned seed, int rounds, int max_id) {
        mf_hash_keys = true;
        std::string hashed = work(seed, rounds, max_id);
        mf_hash_keys = false;
        std::string searched = work(seed, rounds, max_id);
        mf_hash_keys = true;
        ASSERT_EQ(hashed.size(), searched.size());
        EXPECT_TRUE(hashed == searched) << "the answers differ";
    }
};

TEST_F(hashed_keys, ReadsAgreeWithTheSearchOverFewLeaves) { same_both_ways(5, 4000, 150); }

TEST_F(hashed_keys, ReadsAgreeWithTheSearchOnADescendingKey) {
    desc = desc_image(20);
    uint32_t id = desc.int32(0);
    uint32_t name = desc.text(4, 10);
    desc.key(1, 1, {{id, true}});
    desc.key(2, 0, {{name, false}});
    op_table_base = desc.base();
    same_both_ways(7, 4000, 150);
    same_both_ways(13, 16000, 6000);
}

TEST_F(hashed_keys, ReadsAgreeWithTheSearchOverManyLeavesAndTheWorkFile) {
    // mostly new ids: a few thousand records, so leaves split, branches form and the records
    // beyond the cache go to the work file
    same_both_ways(11, 16000, 6000);
}

// A miss leaves the instance to be placed; another instance's insert of the missing key, and
// its delete of the record above it, come after the place is found, so the steps after the miss
// go on from where the miss was, as with the search.
TEST_F(hashed_keys, ChangesByAnotherInstanceFollowAMissWhoseSearchWasLeft) {
    int a = create("h"), b = open("h");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    for (int id = 10; id <= 1000; id += 10) ASSERT_EQ(write(a, id, "x"), 0);
    EXPECT_EQ(read(a, 0, 1, rec(505, "")), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
    EXPECT_TRUE(mf_find_handle(a)->pending);
    EXPECT_TRUE(mf_cur->hashes[0].made);
    ASSERT_EQ(write(b, 505, "y"), 0);  // placed first: a stays before 510, after the new 505
    EXPECT_FALSE(mf_find_handle(a)->pending);
    EXPECT_EQ(read(a, IOF_PREV), 505);
    EXPECT_EQ(read(a, IOF_NEXT), 510);
    EXPECT_EQ(read(a, 0, 1, rec(500, "")), 500);
    EXPECT_TRUE(mf_find_handle(a)->pending);
    EXPECT_EQ(read(b, 0, 1, rec(505, "")), 505);
    ASSERT_EQ(call(IO_DELETE, 0, b, nullptr, 0, 0), 0);
    EXPECT_EQ(read(a, IOF_NEXT), 510);
    EXPECT_EQ(read(a, IOF_PREV), 500);
}

}  // namespace
