// The index trees and the record cache of memory files, looked at from inside.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "records/mf_store.h"
#include "tests/records/memfile_fixture.h"

namespace {

using ::testing::ElementsAre;

// Structure of one index: parents, levels, leftmost-leaf links, the leaf chain, low keys and
// the low values that the branches of a packed key keep for their children.
void check_index(memfile* mf, int index) {
    // An index without a root passes as it stands. Below, a failed ASSERT returns only from the
    // call it stands in, so an outer walk carries on with the failure recorded.
    mf_node* root = mf->roots[index];
    if (!root) return;
    ASSERT_EQ(root->parent, nullptr);
    std::vector<mf_node*> leaves;
    // The lambda calls itself, which needs a variable of a named type to capture; auto would not
    // do. Children are visited in order, so leaves fills up from the lowest key to the highest and
    // can be matched with the chain afterwards.
    std::function<void(mf_node*)> walk = [&](mf_node* n) {
        if (n->level == 0) {
            leaves.push_back(n);
            ASSERT_EQ(n->first, n) << "a leaf is its own leftmost leaf";
            if (n->count) {
                // mf_load_record is given a record number and no file, so the file under test is
                // made the current one before each load.
                mf_cur = mf;
                mf_buffer* b = mf_load_record(n->recs[0]);
                ASSERT_NE(b, nullptr);
                // The low key held by a leaf must equal the key of its entry 0, here taken from
                // the record itself, so an insert or delete at the front of a leaf has to refresh
                // it.
                ASSERT_EQ(mf_key_compare(mf->keys[index], mf_data(b), mf_low(n), true), 0) << "low key";
            }
            const mf_key& k = mf->keys[index];
            // With k.packed false the loop does not run at all: vals is compared only for packed
            // keys, whose value comes from the single part parts[0].
            for (int i = 0; k.packed && i < n->count; ++i) {
                mf_cur = mf;
                mf_buffer* b = mf_load_record(n->recs[i]);
                ASSERT_NE(b, nullptr);
                const mf_keypart& p = k.parts[0];
                ASSERT_EQ(n->vals[i], mf_stored_int(mf_data(b) + p.offs, p.int_len, p.is_signed)) << "kept value";
            }
            return;
        }
        ASSERT_GT(n->count, 0) << "a branch never stays empty";
        // The leftmost leaf is found again by going down through kids[0] and compared with the
        // shortcut in first, so a change of the leftmost leaf has to reach every branch above it.
        mf_node* leftmost = n;
        while (leftmost->level) leftmost = leftmost->kids[0];
        ASSERT_EQ(n->first, leftmost);
        for (int i = 0; i < n->count; ++i) {
            // A branch of a packed key keeps, for child i, the lowest value anywhere below that
            // child, which is entry 0 of the child's own leftmost leaf. With leaves starting at 1
            // and 65 the branch above them holds 1 and 65.
            mf_node* low = n->kids[i];
            while (low->level) low = low->kids[0];
            if (mf->keys[index].packed) {
                ASSERT_EQ(mf_lows(n)[i], low->vals[0]) << "child " << i << "'s low value";
            }
            ASSERT_EQ(n->kids[i]->parent, n);
            ASSERT_EQ(n->kids[i]->level, n->level - 1);
            walk(n->kids[i]);
        }
    };
    walk(root);
    // The prev and next links must give the same sequence as the descent through the branches,
    // with null at both ends; otherwise a walk by NEXT or PREV would skip or repeat a leaf.
    for (size_t i = 0; i < leaves.size(); ++i) {
        ASSERT_EQ(leaves[i]->prev, i ? leaves[i - 1] : nullptr);
        ASSERT_EQ(leaves[i]->next, i + 1 < leaves.size() ? leaves[i + 1] : nullptr);
        if (leaves.size() > 1) {
            ASSERT_GT(leaves[i]->count, 0) << "an empty leaf survives only alone";
        }
    }
}

// Each case starts with an empty file "t", open as h, with mf pointing at its insides. A case that
// creates a file under another name has to set h anew, and either set mf as well or look at
// mf_cur, because mf goes on pointing at "t".
class tree : public memfile_test {
protected:
    int h = -1;
    memfile* mf = nullptr;
    void SetUp() override {
        memfile_test::SetUp();
        h = create("t");
        ASSERT_GE(h, 0);
        mf = mf_cur;
    }
    // Gives the number of entries of each leaf from left to right. No root gives an empty list,
    // while a tree whose entries are all gone gives a list holding one 0.
    std::vector<int> leaf_counts(int index) {
        std::vector<int> out;
        if (!mf->roots[index]) return out;
        for (mf_node* l = mf_leftmost(mf->roots[index]); l; l = l->next) out.push_back(l->count);
        return out;
    }
};

// A leaf holds 64 entries. When the 65th id lies above all others the full leaf is not halved: the
// new entry starts a leaf of its own, so an ascending load leaves no half-empty leaves behind.
TEST_F(tree, AscendingRunFillsLeavesCompletely) {
    for (int i = 1; i <= 65; ++i) ASSERT_EQ(write(h, i, "x"), 0);
    EXPECT_THAT(leaf_counts(0), ElementsAre(64, 1));
    mf_node* root = mf->roots[0];
    ASSERT_EQ(root->level, 1);
    EXPECT_EQ(root->count, 2);
    EXPECT_EQ(get_be32(mf_low(root->kids[1])), 65) << "low key of the new leaf";
    // These 8320 ids, 1001 to 9320, all lie above 65. With the first 65 they make 8385 entries,
    // which is 131 full leaves and one entry in a 132nd, hence more children than the 128 one
    // branch takes.
    for (int i = 1; i <= 64 * 130; ++i) ASSERT_EQ(write(h, 1000 + i, "x"), 0);
    std::vector<int> counts = leaf_counts(0);
    for (size_t i = 0; i + 1 < counts.size(); ++i) EXPECT_EQ(counts[i], 64) << "leaf " << i;
    EXPECT_EQ(mf->roots[0]->level, 2) << "more than 128 leaves need a second branch level";
    check_index(mf, 0);
    check_index(mf, 1);
}

TEST_F(tree, DescendingRunOpensANewLeftmostLeaf) {
    // Ids 65 down to 2 fill one leaf; 1 then lies below a full leaf and gets a new leaf in front
    // of it, giving 1 and 64.
    for (int i = 65; i >= 1; --i) ASSERT_EQ(write(h, i, "x"), 0);
    EXPECT_THAT(leaf_counts(0), ElementsAre(1, 64));
    EXPECT_THAT(ids(h, 1).size(), 65u);
    // The negated counter makes these ids climb from -1000 to 0: the first lands below everything,
    // and each later one goes between the id before it and 1.
    for (int i = 1000; i >= 0; --i) ASSERT_EQ(write(h, -i, "x"), 0);
    check_index(mf, 0);
}

TEST_F(tree, MiddleInsertSplitsHalfAndHalf) {
    struct row {
        int id;
        std::vector<int> counts;
    } rows[] = {{63, {32, 33}}, {61, {33, 32}}, {1, {33, 32}}};
    // The full leaf holds 0, 2, ... 126 and is cut after 32 entries, between 62 and 64. Id 63
    // belongs at place 32 and joins the upper half, giving 32 and 33; 61 and 1 belong below the
    // cut and join the lower half, giving 33 and 32.
    for (const row& r : rows) {
        SCOPED_TRACE(r.id);
        // Creating "t" again empties the file in place, so h and mf stay usable and the new handle
        // is not needed.
        ASSERT_GE(create("t"), 0);  // emptied
        for (int i = 0; i < 64; ++i) ASSERT_EQ(write(h, 2 * i, "x"), 0);
        ASSERT_THAT(leaf_counts(0), ElementsAre(64));
        ASSERT_EQ(write(h, r.id, "x"), 0);
        EXPECT_EQ(leaf_counts(0), r.counts);
        mf_node* second = mf_leftmost(mf->roots[0])->next;
        // The upper leaf starts with the new entry only when that was 63; otherwise it starts with
        // 64, the first old entry past the cut.
        EXPECT_EQ(get_be32(mf_low(second)), r.id == 63 ? 63 : 64);
        std::vector<int> all = ids(h, 1);
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
        EXPECT_EQ(all.size(), 65u);
    }
}

// A split moves entries to another leaf, so the place of every instance standing on a moved entry
// has to move too. Id 100 is entry 50 before the split and entry 18 of the upper leaf, which
// starts at 64, afterwards.
TEST_F(tree, InstancesFollowTheirEntryThroughASplit) {
    for (int i = 0; i < 64; ++i) ASSERT_EQ(write(h, 2 * i, "x"), 0);
    int other = open("t");
    ASSERT_EQ(read(other, 0, 1, rec(100, "")), 100);  // entry 50 of the full leaf
    ASSERT_EQ(write(h, 3, "x"), 0);                    // splits it
    EXPECT_EQ(read(other, IOF_CURRENT), 100);
    EXPECT_EQ(read(other, IOF_NEXT), 102);
    EXPECT_EQ(read(other, IOF_PREV), 100);
    EXPECT_EQ(read(other, IOF_PREV), 98);
}

TEST_F(tree, DuplicatesKeepInsertionOrder) {
    // Key 2 (name) allows duplicates: many equal names across several leaves.
    std::vector<int> expect;
    for (int i = 0; i < 300; ++i) {
        // Two of every three names are equal, 200 in all, which cannot fit in three leaves of 64.
        // The others fall on both sides: i = 1 writes "zzz" and i = 4 writes "aaa", so the equal
        // run has neighbours to stop at.
        bool same = i % 3 != 1;
        ASSERT_EQ(write(h, i, same ? "same" : (i % 2 ? "zzz" : "aaa")), 0);
        if (same) expect.push_back(i);
    }
    std::vector<int> got;
    // A start with flag 0 stands before the oldest of the equal entries, so NEXT gives them in the
    // order written. With IOF_PREV it stands behind the newest.
    ASSERT_EQ(start(h, 0, 2, rec(0, "same")), 0);
    for (int id; (id = read(h, IOF_NEXT, 2)) != -1 && std::string(last.data() + 4, 4) == "same";) got.push_back(id);
    EXPECT_EQ(got, expect);
    ASSERT_EQ(start(h, IOF_PREV, 2, rec(0, "same")), 0);
    EXPECT_EQ(read(h, IOF_PREV, 2), expect.back()) << "a backward search lands on the newest";

    // The emptied file numbers its records from 1 again, so the record numbers expected below are
    // 1 to 3 in the order written. find_leaf takes a zero-based index, 1 being key 2, and a key
    // laid out as a whole record.
    ASSERT_GE(create("t"), 0);
    for (int i : {1, 2, 3}) ASSERT_EQ(write(h, i, "dup"), 0);
    int found, pos;
    std::string key = rec(0, "dup");
    mf_node* leaf = find_leaf(nullptr, reinterpret_cast<const unsigned char*>(key.data()), 1, MF_LAST, &found, &pos);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(leaf->recs[pos], 3u) << "mode last finds the third";
    leaf = find_leaf(nullptr, reinterpret_cast<const unsigned char*>(key.data()), 1, MF_FIRST, &found, &pos);
    EXPECT_EQ(leaf->recs[pos], 1u);
    leaf = find_leaf(nullptr, reinterpret_cast<const unsigned char*>(key.data()), 1, MF_INSERT, &found, &pos);
    // Insert mode answers the place behind the last equal entry, 3 after entries 0 to 2; this is
    // what keeps duplicates in insertion order.
    EXPECT_EQ(pos, 3);
}

TEST_F(tree, DeletingEverythingKeepsOneEmptyLeafUnderTheRoot) {
    for (int i = 1; i <= 65; ++i) ASSERT_EQ(write(h, i, "x"), 0);
    ASSERT_EQ(start(h, IOF_FIRST, 1, rec(0, "")), 0);
    for (int i = 1; i <= 65; ++i) {
        // After a delete, NEXT must give the entry that followed the deleted one, neither skipping
        // it nor ending early, also when the delete emptied a leaf.
        ASSERT_EQ(read(h, IOF_NEXT), i);
        ASSERT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), 0);
    }
    EXPECT_THAT(leaf_counts(0), ElementsAre(0));
    ASSERT_NE(mf->roots[0], nullptr);
    // The tree does not shrink back to a bare leaf: the root stays a branch with the one empty
    // leaf below it, and the next write goes into that leaf.
    EXPECT_EQ(mf->roots[0]->level, 1);
    EXPECT_EQ(read(h, IOF_FIRST), -1);
    EXPECT_EQ(iserrno, ISE_END);
    EXPECT_EQ(read(h, IOF_NEXT), -1);
    EXPECT_EQ(read(h, IOF_PREV), -1);
    ASSERT_EQ(write(h, 7, "x"), 0);
    EXPECT_THAT(ids(h, 1), ElementsAre(7));
}

// Random inserts, deletes and rewrites against an ordered reference, over several tree levels.
TEST_F(tree, AgreesWithAnOrderedReferenceUnderRandomWork) {
    // 20000 rounds draw from only 2000 ids, so ids repeat and cannot name a record. The serial in
    // the name does that, and the name key is used to find records.
    allow_duplicate_ids();
    h = create("r");
    std::mt19937 rng(7);
    std::multimap<int, int> ref;  // id -> serial (names carry the serial)
    std::map<int, int> id_of;     // serial -> id
    int serial = 0;
    auto name_of = [](int s) { return std::to_string(s); };
    for (int round = 0; round < 20000; ++round) {
        int what = rng() % 10;
        // Values 0 to 5 insert, 6 to 8 delete and 9 rewrites, so the file grows by about three
        // records in ten rounds. An empty file forces an insert.
        if (round % 2000 == 0) {
            check_index(mf_cur, 0);
            check_index(mf_cur, 1);
        }
        if (what < 6 || ref.empty()) {
            int id = rng() % 2000;
            ASSERT_EQ(write(h, id, name_of(serial)), 0);
            ref.emplace(id, serial);
            id_of[serial++] = id;
        } else {
            auto it = id_of.begin();
            std::advance(it, rng() % id_of.size());
            int s = it->first, id = it->second;
            // Find the record through the name key, then delete or rewrite it.
            ASSERT_EQ(read(h, 0, 2, rec(0, name_of(s))), id);
            auto range = ref.equal_range(id);
            for (auto r = range.first; r != range.second; ++r)
                if (r->second == s) {
                    // The erase invalidates r, so the loop has to be left at once, before its ++r.
                    ref.erase(r);
                    break;
                }
            if (what < 9) {
                ASSERT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), 0);
                id_of.erase(s);
            } else {
                int nid = rng() % 2000;
                std::string r = rec(nid, name_of(s));
                ASSERT_EQ(call(IO_REWRITE, 0, h, r.data(), 20, 0), 0);
                // A multimap puts a pair behind those with the same id, which is where the tree is
                // expected to put a record rewritten to a new id. The comparison below therefore
                // checks the order among duplicates as well as the ids.
                ref.emplace(nid, s);
                id_of[s] = nid;
            }
        }
    }
    check_index(mf_cur, 0);
    check_index(mf_cur, 1);
    std::vector<std::pair<int, int>> want(ref.begin(), ref.end()), got;
    ASSERT_EQ(start(h, IOF_FIRST, 1, rec(0, "")), 0);
    while (read(h, IOF_NEXT) != -1) got.emplace_back(rec_id(last), std::stoi(std::string(last.data() + 4, 10)));
    EXPECT_EQ(got, want);
    std::vector<std::pair<int, int>> back;
    ASSERT_EQ(start(h, IOF_LAST, 1, rec(0, "")), 0);
    while (read(h, IOF_PREV) != -1) back.emplace_back(rec_id(last), std::stoi(std::string(last.data() + 4, 10)));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, want);

    // Take everything out again in random order: leaves and branches go as they empty.
    std::vector<int> serials;
    for (auto& [s, id] : id_of) serials.push_back(s);
    std::shuffle(serials.begin(), serials.end(), rng);
    for (size_t n = 0; n < serials.size(); ++n) {
        ASSERT_EQ(read(h, 0, 2, rec(0, name_of(serials[n]))), id_of[serials[n]]);
        ASSERT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), 0);
        if (n % 500 == 0) {
            check_index(mf_cur, 0);
            check_index(mf_cur, 1);
        }
    }
    EXPECT_EQ(read(h, IOF_FIRST, 1), -1);
    EXPECT_EQ(read(h, IOF_FIRST, 2), -1);
    check_index(mf_cur, 0);
    check_index(mf_cur, 1);
}

// A unique integer key, ascending and descending, over many leaves and two branch levels under
// random inserts and deletes: a keyed read finds exactly the ids present, and a position on an
// absent id reads on from the next id in key order.
TEST_F(tree, UniqueIntegerKeyReadsAsAnOrderedSet) {
    for (bool descending : {false, true}) {
        desc_image d(20);
        uint32_t id = d.int32(0);
        uint32_t name = d.text(4, 10);
        d.key(1, 1, {{id, descending}});
        d.key(2, 0, {{name, false}});
        // The copy in the fixture outlives this pass's d, so the table base is taken from the
        // copy.
        desc = d;
        op_table_base = desc.base();
        h = create(descending ? "down" : "up");
        ASSERT_GE(h, 0);
        mf = mf_cur;
        std::mt19937 rng(descending ? 11 : 5);
        std::set<int> ref;
        for (int round = 0; round < 30000; ++round) {
            // The cast comes before the subtraction because the generator's result is unsigned and
            // would wrap below zero. Ids run from -10000 to 9999.
            int v = static_cast<int>(rng() % 20000) - 10000;
            if (rng() % 4 || ref.empty()) {
                // About three rounds in four write. An id already present must be refused, and
                // inserting it in the set again changes nothing, so both stay alike.
                ASSERT_EQ(write(h, v, "x"), ref.count(v) ? -1 : 0);
                ref.insert(v);
            } else if (ref.count(v)) {
                ASSERT_EQ(read(h, 0, 1, rec(v, "")), v);
                ASSERT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), 0);
                ref.erase(v);
            }
        }
        check_index(mf, 0);
        ASSERT_GE(mf->roots[0]->level, 2);
        // The sweep goes ten ids past each end, so it also covers absent ids with no neighbour on
        // one side.
        for (int v = -10010; v <= 10010; ++v) {
            SCOPED_TRACE(v);
            bool present = ref.count(v) != 0;
            ASSERT_EQ(read(h, 0, 1, rec(v, "")), present ? v : -1);
            if (!present) {
                EXPECT_EQ(iserrno, ISE_NO_RECORD);
            }
            // the id after v in key order, or none
            auto next = descending ? (ref.lower_bound(v) == ref.begin() ? ref.end() : std::prev(ref.lower_bound(v)))
                                   : ref.upper_bound(v);
            // A start on an absent id succeeds even past the last entry, and NEXT then gives the
            // neighbour or -1. With ids 3 and 8, a start on 5 reads 8 on the ascending key and 3
            // on the descending one.
            if (!present) {
                ASSERT_EQ(start(h, 0, 1, rec(v, "")), 0);
            }
            ASSERT_EQ(read(h, IOF_NEXT, 1), next == ref.end() ? -1 : *next);
        }
        memfile_close_all(1);
    }
}

// Numeric keys of each binary width, signed and unsigned, come out in numeric order.
TEST_F(tree, NumericKeysOrderByValue) {
    struct row {
        int size_word, bytes;
        std::vector<int64_t> values;  // stored values, in the order written
        // In the first row the sorted values are -32768, -3, 0, 5 and 300, written as numbers 3,
        // 1, 4, 0 and 2. Values that count as equal keep the order written, as in the last row.
        std::vector<int> order;       // record positions in key order
    } rows[] = {
        {0x2000 | 0x0400 | (4 << 5), 2, {5, -3, 300, -32768, 0}, {3, 1, 4, 0, 2}},
        {0x2000 | (4 << 5), 2, {5, 0xFFFF, 0x8000, 0}, {3, 0, 2, 1}},
        {0x2000 | 0x0400 | (8 << 5), 4, {-1, 1, -2000000000, 2000000000}, {2, 0, 1, 3}},
        {0x2000 | (8 << 5), 4, {0xFFFFFFFF, 1, 0x80000000}, {1, 2, 0}},
        {0x2000 | 0x0400 | (13 << 5), 6, {-1, 0x7FFFFFFFFFFF, -0x800000000000, 0}, {2, 0, 3, 1}},
        {0x2000 | 0x0400 | (15 << 5) | 2, 8, {-5, 7, 0}, {0, 2, 1}},       // 8 bytes: through doubles
        {0x2000 | 0x0400 | (2 << 5) | 9, 6, {-500, 700, 0, 300}, {0, 2, 3, 1}},  // 9 decimals: doubles
        {0x2000 | 0x0400 | (2 << 5) | 9, 6, {-5, 7, 0, 3}, {0, 1, 2, 3}},  // within 2e-8: equal
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.size_word);
        desc_image d(12);
        uint32_t f = d.field(0, r.size_word, r.bytes, 'N');
        d.key(1, 0, {{f, false}});
        std::string name = "num" + std::to_string(n++);
        int m = open_in(d, name.c_str(), IOF_CREATE);
        ASSERT_GE(m, 0);
        for (size_t i = 0; i < r.values.size(); ++i) {
            std::string buf(12, '\0');
            uint64_t u = static_cast<uint64_t>(r.values[i]);
            // Stores the value with its highest byte first, cut to the field's width: -3 in two
            // bytes becomes FF FD.
            for (int b = 0; b < r.bytes; ++b) buf[r.bytes - 1 - b] = static_cast<char>(u >> (8 * b));
            // The last byte carries the record's position in the row. The widest field ends at
            // byte 7, so the tag is never part of the key.
            buf[11] = static_cast<char>(i);
            ASSERT_EQ(call(IO_WRITE, 0, m, buf.data(), 12, 0), 0);
        }
        EXPECT_EQ(tags_in_key_order(m), r.order);
    }
}

TEST_F(tree, BufferLimitFollowsTheRecordLength) {
    struct row {
        // The expected limits fit 20000 divided by the length, held between 64 and 400: length 100
        // gives 200, while 1000 would give 20 and gets 64.
        int length, limit;
    } rows[] = {{50, 400}, {1000, 64}, {2, 400}, {100, 200}, {4096, 64}};
    for (const row& r : rows) {
        desc_image d = text_keyed(r.length, 1);
        std::string name = "len" + std::to_string(r.length);
        ASSERT_GE(open_in(d, name.c_str(), IOF_CREATE), 0);
        EXPECT_EQ(mf_cur->buffer_limit, r.limit) << r.length;
    }
}

// Records of 1000 bytes bring the cache down to 64 buffers, so a few hundred records are enough to
// send most of them to the work file.
class spill : public memfile_test {
protected:
    desc_image big = make_big();
    static desc_image make_big() {
        desc_image d(1000);
        uint32_t id = d.int32(0);
        d.key(1, 1, {{id, false}});
        return d;
    }
    std::string big_rec(int id) {
        // The filling letter follows from the id, so comparing whole records shows a wrong or
        // partly copied one, not just a wrong key.
        std::string r(1000, static_cast<char>('a' + id % 26));
        put_be32(r.data(), id);
        return r;
    }
    int h = -1;
    memfile* mf = nullptr;
    void SetUp() override {
        memfile_test::SetUp();
        h = open_in(big, "big", IOF_CREATE);
        ASSERT_GE(h, 0);
        mf = mf_cur;
    }
    void write_all(int n) {
        for (int i = 0; i < n; ++i) {
            // Since 37 is prime, every id below n comes up exactly once unless n is a multiple of
            // 37; for such an n ids would repeat and the unique key would refuse them.
            int id = (i * 37) % n;  // scattered order
            std::string r = big_rec(id);
            ASSERT_EQ(call(IO_WRITE, 0, h, r.data(), 1000, 0), 0);
        }
    }
};

TEST_F(spill, RecordsSpillToAPrivateWorkFileAndComeBack) {
    EXPECT_TRUE(mf->work_name.empty());
    write_all(500);
    ASSERT_FALSE(mf->work_name.empty());
    // The path is copied out of mf so that it can still be tested after everything is closed.
    std::filesystem::path work = mf->work_name;
    EXPECT_EQ(work.parent_path(), tmp.path());
    EXPECT_EQ(work.filename().string().rfind("MEM", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(work.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_LE(mf->buffer_count, 64);
    EXPECT_EQ(st.st_size % 1000, 0);

    ASSERT_EQ(call(IO_POSITION, IOF_FIRST, h, nullptr, 0, 1), 0);
    std::string buf(1000, '\0');
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(call(IO_READ, IOF_NEXT, h, buf.data(), 1000, 1), 0) << i;
        ASSERT_EQ(buf, big_rec(i)) << i;
    }
    // Rewrites and deletes of evicted records go through the cache and the file as well.
    for (int id : {3, 250, 499}) {
        std::string key = big_rec(id);
        ASSERT_EQ(call(IO_READ, 0, h, key.data(), 1000, 1), 0);
        ASSERT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), 0);
    }
    // The refused write must give back the record number it took; if it kept it, the three writes
    // that follow would push the count past 500.
    std::string dup = big_rec(0);
    EXPECT_EQ(call(IO_WRITE, 0, h, dup.data(), 1000, 0), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);
    for (int id : {3, 250, 499}) {
        std::string r = big_rec(id);
        ASSERT_EQ(call(IO_WRITE, 0, h, r.data(), 1000, 0), 0);
    }
    ASSERT_EQ(call(IO_POSITION, IOF_FIRST, h, nullptr, 0, 1), 0);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(call(IO_READ, IOF_NEXT, h, buf.data(), 1000, 1), 0) << i;
        ASSERT_EQ(buf, big_rec(i)) << i;
    }
    dict_info info{};
    ASSERT_EQ(call(IO_INFO, 0, h, &info, 0, 0), 0);
    EXPECT_EQ(info.nrecords, 500) << "freed numbers were reused, the refused write's included";

    // Closing closes the work file; it reopens on demand.
    int other = call(IO_OPEN, 0, 0, const_cast<char*>("big"), 0, 0, big.obj());
    ASSERT_EQ(call(IO_CLOSE, 0, h, nullptr, 0, 0), 0);
    // Closing one handle closes the descriptor even though another is still open, so the reads
    // through other have to open the work file again by its name.
    EXPECT_EQ(mf->work_fd, -1);
    ASSERT_EQ(call(IO_POSITION, IOF_LAST, other, nullptr, 0, 1), 0);
    ASSERT_EQ(call(IO_READ, IOF_PREV, other, buf.data(), 1000, 1), 0);
    EXPECT_EQ(buf, big_rec(499));
    ASSERT_EQ(call(IO_READ, IOF_FIRST, other, buf.data(), 1000, 1), 0);
    EXPECT_EQ(buf, big_rec(0));

    memfile_close_all(1);
    EXPECT_FALSE(std::filesystem::exists(work)) << "the work file goes with the memory file";
}

// Reads of records beyond the cache copy them from the work file and leave the cache as it was
// (no buffer taken, none written back), while a buffered record, changed since it was written
// out, reads from its buffer: by key, NEXT, PREVIOUS, FIRST and LAST alike.
TEST_F(spill, ReadsOfSpilledRecordsTakeNoBuffer) {
    write_all(500);
    auto cached = [&] {
        // A set leaves out the order of the buffers, so only a change in which records are held,
        // or in their dirty marks, counts as a difference.
        std::set<std::pair<uint32_t, int>> out;  // record number, dirty
        for (mf_buffer* b = mf->head; b; b = b->next)
            if (b->recno) out.emplace(b->recno, b->dirty);
        return out;
    };
    std::string changed = big_rec(250);
    std::fill(changed.begin() + 4, changed.end(), 'Z');
    ASSERT_EQ(call(IO_READ, 0, h, changed.data(), 1000, 1), 0);
    // The read has just put the stored record into changed, so the fill is repeated. The first
    // four bytes keep the id, and the rewrite meets no duplicate.
    std::fill(changed.begin() + 4, changed.end(), 'Z');
    ASSERT_EQ(call(IO_REWRITE, 0, h, changed.data(), 1000, 0), 0);
    auto want = [&](int id) { return id == 250 ? changed : big_rec(id); };
    const auto before = cached();
    const size_t work_size = mf->work_size;
    ASSERT_EQ(before.count({mf->head->recno, 1}), 1u) << "the rewritten record is buffered and changed";

    std::string buf(1000, '\0');
    for (int id = 0; id < 500; ++id) {
        std::string key = big_rec(id);
        ASSERT_EQ(call(IO_READ, 0, h, key.data(), 1000, 1), 0) << id;
        ASSERT_EQ(key, want(id)) << "by key " << id;
    }
    struct walk {
        int start, mode, first, step;
    } walks[] = {{IOF_FIRST, IOF_NEXT, 0, 1}, {IOF_LAST, IOF_PREV, 499, -1}};
    for (const walk& w : walks) {
        ASSERT_EQ(call(IO_READ, w.start, h, buf.data(), 1000, 1), 0);
        ASSERT_EQ(buf, want(w.first));
        for (int id = w.first + w.step; id >= 0 && id < 500; id += w.step) {
            ASSERT_EQ(call(IO_READ, w.mode, h, buf.data(), 1000, 1), 0) << id;
            ASSERT_EQ(buf, want(id)) << id;
        }
    }
    EXPECT_EQ(cached(), before) << "the buffers hold what they held";
    EXPECT_EQ(mf->work_size, work_size);
}

// A work file that cannot grow (a file size limit, in a child process): the write that needed
// the space fails with the system's error and every earlier record is still there.
TEST_F(spill, WorkFileWriteFailureFailsTheOperation) {
    // In this style the child runs the test program anew up to this statement, with its own SetUp,
    // and the size limit set there ends with the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SIGXFSZ is ignored so that a write past the limit returns an error (27, EFBIG on Linux)
    // instead of killing the child. Ids 0 to 63 fill the 64 buffers; the next write is the first
    // to need room in the work file, and it must fail without harming those 64.
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim {};
            lim.rlim_cur = lim.rlim_max = 4096;
            setrlimit(RLIMIT_FSIZE, &lim);
            int failed_at = -1;
            for (int i = 0; i < 100 && failed_at < 0; ++i) {
                std::string r = big_rec(i);
                if (call(IO_WRITE, 0, h, r.data(), 1000, 0) < 0) failed_at = i;
            }
            int code = iserrno;
            int readable = 0;
            std::string buf(1000, '\0');
            call(IO_POSITION, IOF_FIRST, h, nullptr, 0, 1);
            while (call(IO_READ, IOF_NEXT, h, buf.data(), 1000, 1) == 0 && buf == big_rec(readable)) ++readable;
            std::fprintf(stderr, "failed at %d with %d, %d readable\n", failed_at, code, readable);
            std::exit(3);
        },
        testing::ExitedWithCode(3), "failed at 64 with 27, 64 readable");
}

TEST_F(spill, ARecordLostFromTheWorkFileIsFatalInTheSearch) {
    write_all(300);
    ASSERT_FALSE(mf->work_name.empty());
    std::string work = mf->work_name;
    // Another handle's close closes the work file; without the file the next load fails.
    int other = call(IO_OPEN, 0, 0, const_cast<char*>("big"), 0, 0, big.obj());
    ASSERT_EQ(call(IO_CLOSE, 0, other, nullptr, 0, 0), 0);
    ASSERT_EQ(unlink(work.c_str()), 0);
    // Id 0 was written first of 300 and has left the cache, so reading it has to go to the missing
    // file.
    std::string key = big_rec(0);
    try {
        call(IO_READ, 0, h, key.data(), 1000, 1);
        FAIL() << "the search went on without its records";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.code, -1);
        EXPECT_EQ(e.message.rfind("Internal error in find_leaf (iserrno=2,errno=", 0), 0u) << e.message;
    }
    // The fatal path empties the memory file before the exception arrives here, while mf itself
    // can still be looked at.
    EXPECT_EQ(mf->roots[0], nullptr) << "the memory file was emptied";
    EXPECT_TRUE(mf->work_name.empty());
}

}  // namespace
