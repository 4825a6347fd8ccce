// Leaves that keep their entries' keys (text keys and keys of several parts): a search compares
// with those instead of loading records. Each case runs twice, once with the keys kept and once
// searching through the records, and both runs must give the same answers, the same trees and
// the same low keys; the kept keys must always be those of the records.
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <unistd.h>

#include "records/mf_store.h"
#include "tests/records/memfile_fixture.h"
#include "tests/records/memfile_tree_text.h"

namespace {

// 24-byte records: id (4-byte binary, key 1, unique) at 0, name (10 characters, key 2,
// duplicates) at 4, code (4 characters) at 14 and qty (4-byte binary) at 18, key 3 being code
// then qty descending, unique.
constexpr int reclen = 24;

std::string record(int id, const std::string& name, const std::string& code, int qty) {
    std::string r(reclen, '\0');
    put_be32(r.data(), id);
    std::string n = name, c = code;
    n.resize(10, ' ');
    c.resize(4, ' ');
    std::memcpy(r.data() + 4, n.data(), 10);
    std::memcpy(r.data() + 14, c.data(), 4);
    put_be32(r.data() + 18, qty);
    return r;
}

// Names and codes that compare equal to one another while their bytes differ (what follows a
// NUL is not compared), beside some that do not.
const std::string names[] = {"ab", std::string("ab\0zz", 5), std::string("ab\0yy", 5), "abc", "b", "",
                             std::string("\0b", 2), "zz", std::string("a\0b", 3), "a"};
const std::string codes[] = {"x", std::string("y\0q", 3), "y", "z", std::string("\0q", 2)};

// The kept keys of every leaf are those of the records, and the low key that of entry 0.
void check_kept(memfile* mf) {
    mf_cur = mf;
    for (int index = 0; index < mf->key_count; ++index) {
        const mf_key& k = mf->keys[index];
        if (!mf->roots[index]) continue;
        for (mf_node* l = mf_leftmost(mf->roots[index]); l; l = l->next)
            for (int i = 0; i < l->count; ++i) {
                mf_buffer* b = mf_load_record(l->recs[i]);
                ASSERT_NE(b, nullptr);
                unsigned char want[mf_kept_max];
                mf_pack_key(k, want, mf_data(b));
                if (k.kept) {
                    ASSERT_EQ(std::memcmp(mf_kept(l, k, i), want, k.length), 0) << "kept key " << index << "/" << i;
                }
                if (i == 0) {
                    ASSERT_EQ(std::memcmp(mf_low(l), want, k.length), 0) << "low key of key " << index + 1;
                }
            }
    }
}

class kept_keys : public memfile_test {
protected:
    desc_image d = make(reclen);
    int h = -1;

    static desc_image make(int length) {
        desc_image r(length);
        uint32_t id = r.int32(0);
        uint32_t name = r.text(4, 10);
        uint32_t code = r.text(14, 4);
        uint32_t qty = r.int32(18);
        r.key(1, 1, {{id, false}});
        r.key(2, 0, {{name, false}});
        r.key(3, 1, {{code, false}, {qty, true}});
        return r;
    }
    void SetUp() override {
        memfile_test::SetUp();
        op_table_base = d.base();
    }
    void TearDown() override {
        mf_keep_keys = true;
        memfile_test::TearDown();
    }
    int io(int op, int flags, std::string& buf, int key_no) {
        return memfile_call(op, flags, h, buf.data(), reclen, nullptr, key_no, nullptr, 0);
    }
    // Notes an operation's answer, the record read and where the instance stands.
    void note(std::ostringstream& out, const char* what, int r, const std::string& buf) {
        mf_inst* i = mf_find_handle(h);
        mf_settle(i);  // a keyed read may leave its place to be found
        out << what << " " << r;
        if (r < 0) out << " e" << iserrno;
        else out << " id " << get_be32(buf.data());
        out << " pos " << i->pos << " state " << i->state << " rec " << i->recno << "\n";
    }
    // Random writes, rewrites (often to an equal key of other bytes), deletes, keyed reads and
    // positionings with the reads after them, on every key.
    std::string work(unsigned seed, int rounds) {
        std::ostringstream out;
        h = memfile_call(IO_OPEN, IOF_CREATE, 0, const_cast<char*>("kept"), 0, nullptr, 0, d.obj(), 0);
        EXPECT_GE(h, 0);
        std::mt19937 rng(seed);
        auto pick_name = [&] { return names[rng() % std::size(names)]; };
        auto pick_code = [&] { return codes[rng() % std::size(codes)]; };
        for (int round = 0; round < rounds; ++round) {
            int what = static_cast<int>(rng() % 10);
            int id = static_cast<int>(rng() % 400);
            std::string buf = record(id, pick_name(), pick_code(), static_cast<int>(rng() % 40));
            if (what < 4) {
                note(out, "write", io(IO_WRITE, 0, buf, 0), buf);
            } else if (what < 6) {
                std::string key = record(id, "", "", 0);
                int r = io(IO_READ, 0, key, 1);
                note(out, "read id", r, key);
                if (r < 0) continue;
                if (what == 4) {
                    note(out, "delete", memfile_call(IO_DELETE, 0, h, nullptr, 0, nullptr, 0, nullptr, 0), key);
                } else {
                    // the same id, a name and a code often equal to the old ones in other bytes
                    std::string nb = record(id, pick_name(), pick_code(), get_be32(key.data() + 18));
                    if (rng() % 2) std::memcpy(nb.data() + 14, key.data() + 14, 4);
                    note(out, "rewrite", io(IO_REWRITE, 0, nb, 0), nb);
                }
            } else {
                int key_no = 2 + static_cast<int>(rng() % 2);
                static const int modes[] = {0, IOF_CURRENT, IOF_PREV, IOF_AFTER};
                int mode = modes[rng() % 4];
                int r = what < 8 && mode == 0 ? io(IO_READ, 0, buf, key_no) : io(IO_POSITION, mode, buf, key_no);
                note(out, "find", r, buf);
                int step = (mode == IOF_PREV || mode == IOF_AFTER) ? IOF_PREV : IOF_NEXT;
                for (int n = 0; n < 3; ++n) note(out, "step", io(IO_READ, step, buf, key_no), buf);
            }
            if (round % 500 == 0) {
                check_kept(mf_cur);
                out << tree_text(mf_cur);
            }
        }
        check_kept(mf_cur);
        out << tree_text(mf_cur);
        memfile_close_all(1);
        return out.str();
    }
    void same_both_ways(unsigned seed, int rounds) {
        mf_keep_keys = true;
        std::string kept = work(seed, rounds);
        mf_keep_keys = false;
        std::string searched = work(seed, rounds);
        mf_keep_keys = true;
        ASSERT_EQ(kept.size(), searched.size());
        EXPECT_TRUE(kept == searched) << "the answers differ";
    }
};

TEST_F(kept_keys, TextAndMultiPartKeysAreKeptAndOthersAreNot) {
    h = memfile_call(IO_OPEN, IOF_CREATE, 0, const_cast<char*>("k"), 0, nullptr, 0, d.obj(), 0);
    ASSERT_GE(h, 0);
    EXPECT_FALSE(mf_cur->keys[0].kept);  // an integer keeps its value instead
    EXPECT_TRUE(mf_cur->keys[0].packed);
    EXPECT_TRUE(mf_cur->keys[1].kept);
    EXPECT_TRUE(mf_cur->keys[2].kept);
    EXPECT_EQ(mf_cur->keys[2].length, 8);
}

TEST_F(kept_keys, SearchesAgreeWithTheRecordsOverFewLeaves) { same_both_ways(3, 3000); }

TEST_F(kept_keys, SearchesAgreeWithTheRecordsOverManyLeaves) {
    // mostly writes: several hundred records, so leaves split and branches form on every key
    same_both_ways(17, 12000);
}

// A keyed read on a kept key loads no record: the search compares with the kept keys, and the
// record it returns, written early and no longer in the cache, is copied from the work file
// without taking a buffer.
TEST_F(kept_keys, AKeyedReadOnAKeptKeyLoadsOnlyTheRecordItReturns) {
    h = memfile_call(IO_OPEN, IOF_CREATE, 0, const_cast<char*>("k"), 0, nullptr, 0, d.obj(), 0);
    ASSERT_GE(h, 0);
    for (int id = 0; id < 3000; ++id) {
        std::string r = record(id, "n" + std::to_string(id), "c", id);
        ASSERT_EQ(io(IO_WRITE, 0, r, 0), 0);
    }
    ASSERT_GE(mf_cur->roots[1]->level, 1);
    uint32_t clock = mf_use_clock;
    std::string key = record(0, "n517", "", 0);
    ASSERT_EQ(io(IO_READ, 0, key, 2), 0);
    EXPECT_EQ(get_be32(key.data()), 517);
    EXPECT_EQ(mf_use_clock - clock, 0u) << "buffers looked at by the read";
}

// The records beyond the cache are in the work file; a search that ends on one that was lost
// from it is fatal, as when the search read the records.
TEST_F(kept_keys, ARecordLostFromTheWorkFileIsFatalInAKeptKeysSearch) {
    h = memfile_call(IO_OPEN, IOF_CREATE, 0, const_cast<char*>("k"), 0, nullptr, 0, d.obj(), 0);
    ASSERT_GE(h, 0);
    memfile* mf = mf_cur;
    for (int id = 0; id < 3000; ++id) {
        std::string r = record(id, "n" + std::to_string(id), "c", id);
        ASSERT_EQ(io(IO_WRITE, 0, r, 0), 0);
    }
    ASSERT_FALSE(mf->work_name.empty());
    std::string work_file = mf->work_name;
    int other = memfile_call(IO_OPEN, 0, 0, const_cast<char*>("k"), 0, nullptr, 0, d.obj(), 0);
    ASSERT_EQ(memfile_call(IO_CLOSE, 0, other, nullptr, 0, nullptr, 0, nullptr, 0), 0);
    ASSERT_EQ(unlink(work_file.c_str()), 0);
    std::string key = record(0, "n1", "", 0);  // written early: long gone from the cache
    try {
        io(IO_READ, 0, key, 2);
        FAIL() << "the search went on without its records";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.message.rfind("Internal error in find_leaf (iserrno=2,errno=", 0), 0u) << e.message;
    }
    EXPECT_EQ(mf->roots[1], nullptr) << "the memory file was emptied";
}

}  // namespace
