// Reads on through the driver's entry against the same reads made the general way: two tables
// of the same rows, the same calls on each, every read on of one through io_rdbms (which takes
// the short way while nothing else happened since the row before came straight into the
// record) and of the other through rdbms_read itself; after every call both tables' answers,
// records, positions and slot and cursor states are the same. Between the reads come the
// calls that must end the short way: a keyed read, a locked read, a read of the current row, a
// turn, writes, a start, a saved position, the before image, a transaction, another table's
// read on the same connection, a read on another key.
#include "tests/files/rdbms_support.h"

#include <functional>

namespace {

// A table like items_table, at a path of its own (keys: a, b unique; name with duplicates).
using table = items_table;

int call(table& t, int op, int flags, int h, void* buf, int key_no = 0) {
    desc_base_scope base(t.image);
    return io_rdbms(op, flags | IOF_LOCAL, h, buf, t.obj.reclen, nullptr, key_no, t.image, 0);
}

// A read on as the driver's entry answers it, the general way.
int general_read_on(table& t, int mode, int h, void* buf, int key_no) {
    desc_base_scope base(t.image);
    iserrno = 0;
    int r = rdbms_read(h, mode, static_cast<unsigned char*>(buf), key_no, t.image, 1);
    if (r < 0 && iserrno == ISE_NO_RECORD) iserrno = ISE_END;
    return r;
}

// What a call left: its answer and status, the record, the position block, and the slot's
// and its cursors' state (session cursor numbers as whether there is one; a cursor's use stamp
// as whether the call stamped it).
struct after {
    int result = 0, status = 0;
    std::vector<unsigned char> record, pos, rows;
    uint32_t flags = 0;
    int cur_row = 0, rows_in_buf = 0, cur_key = 0, parts_used = 0, array_size = 0;
    bool lazy = false;
    std::vector<std::vector<int>> cursors;

    bool operator==(const after&) const = default;
};

after state(int result, int h, const std::vector<unsigned char>& record, uint32_t stamp_before) {
    after a;
    a.result = result;
    a.status = result < 0 ? iserrno : 0;
    a.record = record;
    a.pos.assign(pos_block, pos_block + sizeof pos_block);
    rdbms_slot& s = rdbms_slots[h];
    a.rows = s.rows;
    a.flags = s.flags;
    a.cur_row = s.cur_row;
    a.rows_in_buf = s.rows_in_buf;
    a.cur_key = s.cur_key;
    a.parts_used = s.parts_used;
    a.array_size = s.array_size;
    a.lazy = s.lazy_cursor >= 0;
    for (auto& c : s.cursors)
        a.cursors.push_back({c.kind, c.bits, c.parts, c.batches, c.demand, c.fetched, c.bound_row,
                             c.direct, c.stamp > stamp_before});
    return a;
}

std::string describe(const after& a) {
    std::string s = "result " + std::to_string(a.result) + " status " + std::to_string(a.status) +
                    " flags " + std::to_string(a.flags) + " row " + std::to_string(a.cur_row) + "/" +
                    std::to_string(a.rows_in_buf) + " key " + std::to_string(a.cur_key) + " parts " +
                    std::to_string(a.parts_used) + (a.lazy ? " lazy" : "") + " cursors";
    for (auto& c : a.cursors) {
        s += " [";
        for (int v : c) s += std::to_string(v) + " ";
        s += "]";
    }
    return s;
}

class read_on : public rdbms_engines {
protected:
    // One side: its table, a second table on the same connection, their handles and records.
    struct side {
        table t, other;
        int h = -1, other_h = -1;
        std::vector<unsigned char> rec, other_rec;
        unsigned char saved[PB_SIZE] = {};
        side(const std::string& name) : t(name), other(name + "x") {}
    };

    int fill(side& s, const std::vector<item>& rows) {
        s.h = call(s.t, IO_OPEN, IOF_CREATE, 0, const_cast<char*>(s.t.path.c_str()));
        s.other_h = call(s.other, IO_OPEN, IOF_CREATE, 0, const_cast<char*>(s.other.path.c_str()));
        if (s.h < 0 || s.other_h < 0) return -1;
        for (auto& v : rows) {
            auto r = record_of(shape, v);
            if (call(s.t, IO_WRITE, 0, s.h, r.data()) != 0 || call(s.other, IO_WRITE, 0, s.other_h, r.data()) != 0)
                return -1;
        }
        s.rec.assign(s.t.obj.reclen + 1, ' ');
        s.other_rec = s.rec;
        return call(s.t, IO_COMMIT, 0, s.h, nullptr);
    }
    // (items_table's record helpers: its fields lie where these tables' fields lie)
    items_table shape;

    // Runs statements through a second session of the same database.
    void run_sql(const std::string& sql) {
        db_session s;
        db_cursor c;
        bool done = s.logon(other_connect, other_options) == 0 && s.open(c) == 0 && c.parse(sql) == 0 &&
                    c.execute() == 0;
        EXPECT_TRUE(done) << sql << ": " << s.message();
    }
};

// A step of a case: a call made on both sides (quick: a read on, the short way on the first
// side and the general way on the second).
struct step {
    const char* what;
    int op;       // 0: a read on
    int mode = IOF_NEXT;
    int key = 1;
    item at{};    // key values or the record written
    bool on_other = false;  // the side's second table
};

TEST_P(read_on, the_short_way_leaves_what_the_general_way_leaves) {
    std::vector<item> rows;
    for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 3; ++b) rows.push_back({a, b, "n" + std::to_string(a * 10 + b)});
    side quick("left"), general("right");
    ASSERT_EQ(fill(quick, rows), 0) << iserrno;
    ASSERT_EQ(fill(general, rows), 0) << iserrno;
    // a null name: that row goes through the row buffer's conversion
    run_sql("update \"stock.left\" set name = null where a = 2 and b = 2");
    run_sql("update \"stock.right\" set name = null where a = 2 and b = 2");

    const step on{"read on", 0};
    struct {
        const char* what;
        std::vector<step> between;  // after the scan's first reads
        // whether reads on take the short way again after them (the transaction a lock
        // begins ends at its release: the commit sets the scan's rows aside, and the scan
        // reads on through them the general way)
        bool again = true;
    } cases[] = {
        {"reads on to the end and past it", {}},
        {"a keyed read", {{"keyed", IO_READ, 0, 1, {3, 1, ""}}}},
        {"a keyed read that finds nothing", {{"keyed", IO_READ, 0, 1, {3, 9, ""}}}},
        {"a locked read on", {{"locked", 0, IOF_NEXT | IOF_LOCK}}, false},
        {"a read of the current row", {{"current", IO_READ, IOF_CURRENT}}},
        {"a locked read of the current row and its release",
         {{"current locked", IO_READ, IOF_CURRENT | IOF_LOCK}, {"release", IO_RELEASE, 0}}, false},
        {"a turn and a turn back", {{"back", 0, IOF_PREV}, {"back", 0, IOF_PREV}, {"on", 0, IOF_NEXT}}},
        {"a read on another key", {{"other key", 0, IOF_NEXT, 2}}},
        {"an insert", {{"insert", IO_WRITE, 0, 1, {3, 7, "new"}}}},
        {"a rewrite", {{"rewrite", IO_REWRITE, 0, 1, {}}}},
        {"a delete", {{"delete", IO_DELETE, 0, 1, {}}}},
        {"a start", {{"start", IO_POSITION, IOF_AFTER, 1, {3, 2, ""}}}},
        {"a saved position restored",
         {{"save", IO_SAVE_POS, 0}, on, on, {"restore", IO_RESTORE_POS, 0}}},
        {"the before image", {{"before image", IO_BEFORE_IMAGE, 0}}},
        {"a transaction", {{"begin", IO_BEGIN, 0}, on, {"commit", IO_COMMIT, 0}}},
        {"another table's read on the same connection",
         {{"other first", IO_POSITION, IOF_FIRST, 1, {}, true}, {"other", 0, IOF_NEXT, 1, {}, true},
          on, {"other", 0, IOF_NEXT, 1, {}, true}, on, {"other", 0, IOF_NEXT, 1, {}, true}}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<step> steps = {{"first", IO_POSITION, IOF_FIRST, 1, {}}, on, on, on, on};
        steps.insert(steps.end(), k.between.begin(), k.between.end());
        for (int i = 0; i < 16; ++i) steps.push_back(on);
        // an equal start on both parts: reads on widen the scan when its first rows run out
        steps.push_back({"equal", IO_POSITION, 0, 1, {3, 2, ""}});
        for (int i = 0; i < 6; ++i) steps.push_back(on);
        int n = 0;
        // reads on after the calls between that found the row before straight in the record
        int quick_reads = 0;
        for (auto& st : steps) {
            SCOPED_TRACE(std::to_string(++n) + " " + st.what);
            after got[2];
            for (int which = 0; which < 2; ++which) {
                side& s = which == 0 ? quick : general;
                table& t = st.on_other ? s.other : s.t;
                int h = st.on_other ? s.other_h : s.h;
                auto& rec = st.on_other ? s.other_rec : s.rec;
                int r;
                uint32_t stamp = rdbms_use_stamp;
                if (st.op == 0) {
                    if (which == 0 && !st.on_other && n > 5 + static_cast<int>(k.between.size()) &&
                        rdbms_slots[h].lazy_cursor >= 0)
                        ++quick_reads;
                    std::fill(rec.begin(), rec.end(), 0x5a);
                    r = which == 0 ? call(t, IO_READ, st.mode, h, rec.data(), st.key)
                                   : general_read_on(t, st.mode, h, rec.data(), st.key);
                } else if (st.op == IO_WRITE || st.op == IO_POSITION || (st.op == IO_READ && !(st.mode & IOF_CURRENT))) {
                    rec = record_of(shape, st.at);
                    r = call(t, st.op, st.mode, h, rec.data(), st.key);
                } else if (st.op == IO_REWRITE) {
                    // the row read, its name changed
                    std::memcpy(rec.data() + shape.fields[2].rec_offset, "changed ", 8);
                    r = call(t, st.op, st.mode, h, rec.data(), st.key);
                } else if (st.op == IO_BEFORE_IMAGE) {
                    std::fill(rec.begin(), rec.end(), 0x5a);
                    r = call(t, st.op, st.mode, h, rec.data(), st.key);
                } else {
                    if (st.op == IO_RESTORE_POS) std::memcpy(pos_block, s.saved, sizeof s.saved);
                    r = call(t, st.op, st.mode, h, rec.data(), st.key);
                    if (st.op == IO_SAVE_POS) std::memcpy(s.saved, pos_block, sizeof s.saved);
                }
                got[which] = state(r, h, rec, stamp);
            }
            ASSERT_EQ(got[0], got[1]) << "short way: " << describe(got[0]) << "\ngeneral way: " << describe(got[1]);
        }
        EXPECT_EQ(quick_reads > 0, k.again) << quick_reads;
        // (the next case reads the rows as they now stand on both sides)
    }
}

INSTANTIATE_TEST_SUITE_P(sqlite, read_on, ::testing::Values(rdbms_engine::sqlite),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

}  // namespace
