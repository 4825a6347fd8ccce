// Keys that arrive in order are appended to the rightmost leaf without a search. Each case is
// run twice, once through the search alone, and both runs must leave the same trees, the same
// instance positions and the same answers.
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

#include "records/mf_store.h"
#include "tests/records/memfile_fixture.h"
#include "tests/records/memfile_tree_text.h"

namespace {

// Where an instance stands: the leaf's place in the chain, position, state and record.
std::string inst_text(int handle) {
    mf_inst* i = mf_find_handle(handle);
    mf_settle(i);  // a keyed read may leave its place to be found
    std::ostringstream out;
    int leaf_no = -1;
    if (i->leaf) {
        leaf_no = 0;
        for (mf_node* l = i->leaf; l->prev; l = l->prev) ++leaf_no;
    }
    out << "leaf " << leaf_no << " pos " << i->pos << " state " << i->state << " rec " << i->recno << " key "
        << i->index;
    return out.str();
}

class append : public memfile_test {
protected:
    void TearDown() override {
        mf_append_in_order = true;
        memfile_test::TearDown();
    }
    // Runs the case on a fresh memory file with and without appends; the texts must agree.
    void same_both_ways(const std::function<void(std::ostringstream&)>& work) {
        std::string text[2];
        for (int way = 0; way < 2; ++way) {
            mf_append_in_order = way == 0;
            std::ostringstream out;
            work(out);
            text[way] = out.str();
            memfile_close_all(1);
        }
        mf_append_in_order = true;
        EXPECT_EQ(text[0], text[1]);
    }
    // Writes and notes the answer and where the writing instance stands.
    void put(std::ostringstream& out, int h, int id, const std::string& name) {
        int r = write(h, id, name);
        out << id << "/" << name << " -> " << r;
        if (r < 0) out << " iserrno " << iserrno;
        out << " " << inst_text(h) << "\n";
    }
    void dump(std::ostringstream& out, int h) {
        out << tree_text(mf_cur);
        for (int key : {1, 2}) {
            out << "key " << key << " ids:";
            for (int id : ids(h, key)) out << " " << id;
            out << "\n";
        }
    }
};

TEST_F(append, AscendingLoadGivesTheSameTreeAsTheSearch) {
    same_both_ways([&](std::ostringstream& out) {
        int h = create("a");
        int watcher = open("a");
        // Another instance standing at the right end is moved by the appends like by any insert.
        for (int i = 1; i <= 64 * 130 + 7; ++i) {
            put(out, h, i * 2, i % 3 ? "same" : "zz" + std::to_string(i));
            if (i == 100) {
                ASSERT_EQ(start(watcher, IOF_LAST, 1, rec(0, "")), 0);
                out << "watcher " << inst_text(watcher) << "\n";
            }
        }
        put(out, h, 2 * 64, "dup");  // equal to an earlier unique id: refused
        put(out, h, 2 * (64 * 130 + 7), "dup");  // equal to the last one: refused too
        out << "watcher " << inst_text(watcher) << " reads " << read(watcher, IOF_NEXT) << "\n";
        dump(out, h);
    });
}

TEST_F(append, DuplicatesOnANonUniqueKeyKeepInsertionOrder) {
    allow_duplicate_ids();
    same_both_ways([&](std::ostringstream& out) {
        int h = create("d");
        for (int i = 0; i < 3000; ++i) put(out, h, i / 100, "n" + std::to_string(i % 7));
        ASSERT_EQ(start(h, 0, 1, rec(17, "")), 0);
        for (int i = 0; i < 5; ++i) out << read(h, IOF_NEXT) << "=" << last.substr(4, 10) << "\n";
        dump(out, h);
    });
}

TEST_F(append, AscendingThenRandomThenAscendingAgain) {
    allow_duplicate_ids();
    same_both_ways([&](std::ostringstream& out) {
        int h = create("m");
        std::mt19937 rng(11);
        for (int i = 0; i < 2000; ++i) put(out, h, i, "a");
        for (int i = 0; i < 2000; ++i) put(out, h, static_cast<int>(rng() % 4000), std::to_string(i));
        for (int i = 0; i < 2000; ++i) put(out, h, 3990 + i / 3, "zzz");
        dump(out, h);
    });
}

TEST_F(append, DeletesAfterAnAscendingLoadThenMoreAppends) {
    same_both_ways([&](std::ostringstream& out) {
        int h = create("x");
        for (int i = 1; i <= 1000; ++i) put(out, h, i, "k" + std::to_string(i % 10));
        // Take out the whole right end and scattered records, then append again: the new keys
        // sit above what is left and below the deleted ones.
        ASSERT_EQ(start(h, IOF_LAST, 1, rec(0, "")), 0);
        for (int i = 0; i < 130; ++i) {
            out << "delete " << read(h, IOF_PREV) << " " << call(IO_DELETE, 0, h, nullptr, 0, 0) << " "
                << inst_text(h) << "\n";
        }
        for (int id = 3; id < 870; id += 7) {
            out << "delete " << read(h, 0, 1, rec(id, "")) << " " << call(IO_DELETE, 0, h, nullptr, 0, 0) << "\n";
        }
        for (int i = 871; i <= 1400; ++i) put(out, h, i, "again");  // freed numbers are reused
        dump(out, h);
        // Everything out, and an empty leaf is left under the root: appends go back to the search.
        ASSERT_EQ(start(h, IOF_FIRST, 1, rec(0, "")), 0);
        while (read(h, IOF_NEXT) != -1) ASSERT_EQ(call(IO_DELETE, 0, h, nullptr, 0, 0), 0);
        out << tree_text(mf_cur);
        for (int i = 5; i <= 200; ++i) put(out, h, i, "end");
        dump(out, h);
    });
}

TEST_F(append, RewritesThatMoveAKeyToTheEnd) {
    same_both_ways([&](std::ostringstream& out) {
        int h = create("r");
        for (int i = 1; i <= 300; ++i) put(out, h, i, "r");
        for (int id = 10; id <= 300; id += 10) {
            read(h, 0, 1, rec(id, ""));
            std::string r = rec(1000 + id, "moved");
            out << "rewrite " << id << " " << call(IO_REWRITE, 0, h, r.data(), 20, 0) << " " << inst_text(h) << "\n";
        }
        dump(out, h);
    });
}

// Doubles compare within 2e-8, which is not transitive: a key equal to the last entry can be
// below an earlier entry, and the search then puts it elsewhere than the end. Such keys always
// take the search.
TEST_F(append, KeysComparedWithinAToleranceAlwaysSearch) {
    desc_image d(12);
    uint32_t f = d.field(0, 0x4000 | 0x0400 | (10 << 5), 8, 'N');  // a double
    d.key(1, 0, {{f, false}});
    op_table_base = d.base();
    auto order = [&] {
        int m = call(IO_OPEN, IOF_CREATE, 0, const_cast<char*>("f"), 0, 0, d.obj());
        EXPECT_GE(m, 0);
        EXPECT_FALSE(mf_cur->keys[0].exact);
        double values[] = {1.0 + 1e-8, 1.0, 1.0 - 1.5e-8};
        for (int i = 0; i < 3; ++i) {
            std::string buf(12, '\0');
            std::memcpy(buf.data(), &values[i], 8);
            buf[11] = static_cast<char>(i);
            EXPECT_EQ(call(IO_WRITE, 0, m, buf.data(), 12, 0), 0);
        }
        std::vector<int> got = tags_in_key_order(m);
        memfile_close_all(1);
        return got;
    };
    mf_append_in_order = false;
    std::vector<int> searched = order();
    mf_append_in_order = true;
    EXPECT_EQ(searched, (std::vector<int>{2, 0, 1})) << "the third is below the first";
    EXPECT_EQ(order(), searched);
}

// The append looks at no record: the leaves of the integer key keep each entry's value, those
// of the text key each entry's key.
TEST_F(append, AnAscendingLoadLooksAtOneRecordPerKey) {
    int h = create("c");
    ASSERT_TRUE(mf_cur->keys[0].exact && mf_cur->keys[1].exact);
    ASSERT_TRUE(mf_cur->keys[0].packed && !mf_cur->keys[1].packed);
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(write(h, i, "same"), 0);
    uint32_t before = mf_use_clock;
    for (int i = 101; i <= 5100; ++i) ASSERT_EQ(write(h, i, "same"), 0);
    EXPECT_EQ(mf_use_clock - before, 5000u) << "a new buffer each";
    EXPECT_EQ(ids(h, 1).size(), 5100u);
}

}  // namespace
