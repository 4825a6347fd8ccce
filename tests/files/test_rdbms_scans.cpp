// Keyed scans of the relational driver on SQLite and on PostgreSQL: positions and reads in
// every mode over keys of several parts, descending parts, widening, array fetch sizes and
// the cursor cache.
#include "tests/files/rdbms_support.h"

#include <algorithm>
#include <cerrno>
#include <map>

namespace {

using items = std::vector<item>;

class rdbms_scans : public rdbms_engines {};

constexpr int SKIP1 = 1 << 24;  // the scan never gives up the first key part

TEST_P(rdbms_scans, positions_and_reads_over_a_two_part_key) {
    items_table t;
    int h = create_items(t, {{1, 1, "p"}, {1, 2, "q"}, {2, 1, "r"}});
    ASSERT_GE(h, 0) << iserrno;
    struct step {
        int op, mode, key;
        item at;  // key values given
    };
    struct {
        const char* what;
        std::vector<step> start;
        int mode;  // then reads with this mode
        items rows;
        int end;
    } cases[] = {
        {"equal then next", {{IO_POSITION, 0, 1, {1, 2, ""}}}, IOF_NEXT,
         {{1, 2, "q"}, {2, 1, "r"}}, ISE_END},
        {"equal then next, first part kept", {{IO_POSITION, SKIP1, 1, {1, 2, ""}}},
         IOF_NEXT | SKIP1, {{1, 2, "q"}}, ISE_END},
        {"last then previous", {{IO_POSITION, IOF_LAST, 1, {}}}, IOF_PREV,
         {{2, 1, "r"}, {1, 2, "q"}, {1, 1, "p"}}, ISE_END},
        {"first then next", {{IO_POSITION, IOF_FIRST, 1, {}}}, IOF_NEXT,
         {{1, 1, "p"}, {1, 2, "q"}, {2, 1, "r"}}, ISE_END},
        {"after then next", {{IO_POSITION, IOF_AFTER, 1, {1, 1, ""}}}, IOF_NEXT,
         {{1, 2, "q"}, {2, 1, "r"}}, ISE_END},
        {"before then previous", {{IO_POSITION, IOF_BEFORE, 1, {2, 1, ""}}}, IOF_PREV,
         {{1, 2, "q"}, {1, 1, "p"}}, ISE_END},
        {"missing key then next", {{IO_READ, 0, 1, {1, 3, ""}}}, IOF_NEXT, {{2, 1, "r"}}, ISE_END},
        {"equal then previous turns back",
         {{IO_READ, 0, 1, {1, 2, ""}}}, IOF_PREV, {{1, 1, "p"}}, ISE_END},
        {"descending key forward", {{IO_POSITION, IOF_FIRST, 2, {}}}, IOF_NEXT,
         {{2, 1, "r"}, {1, 2, "q"}, {1, 1, "p"}}, ISE_END},
        {"descending key backward", {{IO_POSITION, IOF_LAST, 2, {}}}, IOF_PREV,
         {{1, 1, "p"}, {1, 2, "q"}, {2, 1, "r"}}, ISE_END},
        {"descending key from a value", {{IO_POSITION, 0, 2, {1, 2, ""}}}, IOF_NEXT,
         {{1, 2, "q"}, {1, 1, "p"}}, ISE_END},
        {"duplicates key", {{IO_POSITION, 0, 3, {0, 0, "q"}}}, IOF_NEXT, {{1, 2, "q"}, {2, 1, "r"}},
         ISE_END},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        int key = 0;
        for (auto& s : k.start) {
            auto r = record_of(t, s.at);
            key = s.key;
            int got = rio(t, s.op, s.mode, h, r.data(), s.key);
            if (s.op == IO_READ && got == 0) {
                // a keyed read that found its row: the reads go on from it
            } else if (s.op == IO_READ) {
                EXPECT_EQ(iserrno, ISE_NO_RECORD);
            } else {
                ASSERT_EQ(got, 0) << iserrno;
            }
        }
        auto [rows, end] = read_all(t, h, k.mode, key);
        EXPECT_EQ(rows, k.rows);
        EXPECT_EQ(end, k.end);
    }
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

TEST_P(rdbms_scans, keyed_reads_in_every_mode) {
    items_table t;
    int h = create_items(t, {{1, 1, "p"}, {1, 2, "q"}, {2, 1, "r"}, {3, 5, "s"}});
    ASSERT_GE(h, 0) << iserrno;
    struct {
        const char* what;
        int mode, key;
        item at;
        int result;  // 0 or the code
        item row;
    } cases[] = {
        {"equal", 0, 1, {1, 2, ""}, 0, {1, 2, "q"}},
        {"equal, missing", 0, 1, {1, 3, ""}, ISE_NO_RECORD, {}},
        // first and last reach the first and last rows whatever the leading parts hold
        {"first", IOF_FIRST, 1, {}, 0, {1, 1, "p"}},
        {"last", IOF_LAST, 1, {}, 0, {3, 5, "s"}},
        {"first, descending key", IOF_FIRST, 2, {}, 0, {3, 5, "s"}},
        {"last, descending key", IOF_LAST, 2, {}, 0, {1, 1, "p"}},
        {"first, one-part key", IOF_FIRST, 3, {}, 0, {1, 1, "p"}},
        {"last, one-part key", IOF_LAST, 3, {}, 0, {3, 5, "s"}},
        {"equal, descending key", 0, 2, {2, 1, ""}, 0, {2, 1, "r"}},
        {"equal, text key", 0, 3, {0, 0, "s"}, 0, {3, 5, "s"}},
        {"equal, text key missing", 0, 3, {0, 0, "zz"}, ISE_NO_RECORD, {}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto r = record_of(t, k.at);
        int got = rio(t, IO_READ, k.mode, h, r.data(), k.key);
        if (k.result) {
            EXPECT_EQ(got, -1);
            EXPECT_EQ(iserrno, k.result);
        } else {
            ASSERT_EQ(got, 0) << iserrno;
            EXPECT_EQ(item_of(t, r), k.row);
        }
    }
    // movement reads on another key than the scan's, and backwards without a key
    auto r = record_of(t, {1, 1, ""});
    ASSERT_EQ(rio(t, IO_POSITION, 0, h, r.data(), 1), 0);
    EXPECT_EQ(rio(t, IO_READ, IOF_NEXT, h, r.data(), 2), -1);
    EXPECT_EQ(iserrno, 10000);
    ASSERT_EQ(rio(t, IO_POSITION, 0, h, r.data(), 0), 0);
    ASSERT_EQ(rio(t, IO_READ, IOF_NEXT, h, r.data(), 0), 0);
    EXPECT_EQ(rio(t, IO_READ, IOF_PREV, h, r.data(), 0), -1);
    EXPECT_EQ(iserrno, 10001);
    // a current read without a current row
    int h2 = open_items(t, 0);
    ASSERT_GE(h2, 0);
    EXPECT_EQ(rio(t, IO_READ, IOF_CURRENT, h2, r.data(), 1), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h2, nullptr), 0);
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

TEST_P(rdbms_scans, changing_direction_finds_the_row_again) {
    items_table t;
    items rows;
    for (int i = 1; i <= 6; ++i) rows.push_back({i, 0, "n"});
    int h = create_items(t, rows);
    ASSERT_GE(h, 0);
    auto r = record_of(t, {});
    ASSERT_EQ(rio(t, IO_POSITION, IOF_FIRST, h, r.data(), 1), 0);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(rio(t, IO_READ, IOF_NEXT, h, r.data(), 1), 0);
    EXPECT_EQ(item_of(t, r).a, 4);
    auto [back, end] = read_all(t, h, IOF_PREV, 1);
    EXPECT_EQ(back, (items{{3, 0, "n"}, {2, 0, "n"}, {1, 0, "n"}}));
    EXPECT_EQ(end, ISE_END);
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

// Reads on over a key with many equal values, both ways and from a value: each row comes once,
// in the key's order, with the row id and record a keyed read of the same row gives. On SQLite
// equal keys come in the order the rows were written (their row ids), reversed backwards.
TEST_P(rdbms_scans, reads_on_over_equal_keys_give_each_row_once_with_its_row_id) {
    items_table t;
    items rows;
    const char* names[] = {"m", "b", "x", "b", "m"};
    for (int i = 0; i < 60; ++i) rows.push_back({(i * 37) % 60, i % 4, names[(i * 7) % 5]});
    int h = create_items(t, rows);
    ASSERT_GE(h, 0) << iserrno;
    using seen = std::vector<std::pair<item, std::string>>;
    auto read_on = [&](int start, const item& from, int mode) {
        seen got;
        auto r = record_of(t, from);
        EXPECT_EQ(rio(t, IO_POSITION, start, h, r.data(), 3), 0) << iserrno;
        while (rio(t, IO_READ, mode, h, r.data(), 3) == 0)
            got.push_back({item_of(t, r), std::string(reinterpret_cast<char*>(pos_block), PB_SIZE)});
        EXPECT_EQ(iserrno, ISE_END);
        return got;
    };
    seen forward = read_on(IOF_FIRST, {}, IOF_NEXT);
    seen backward = read_on(IOF_LAST, {}, IOF_PREV);
    seen from_b = read_on(IOF_AFTER, {0, 0, "b"}, IOF_NEXT);
    seen to_m = read_on(IOF_BEFORE, {0, 0, "x"}, IOF_PREV);
    ASSERT_EQ(forward.size(), rows.size());
    ASSERT_EQ(backward.size(), rows.size());
    for (size_t i = 1; i < forward.size(); ++i) {
        EXPECT_LE(forward[i - 1].first.name, forward[i].first.name) << i;
        EXPECT_GE(backward[i - 1].first.name, backward[i].first.name) << i;
    }
    // each row once, with its own row id and record
    std::map<std::pair<int, int>, std::string> ids;
    for (auto& [row, id] : forward) {
        EXPECT_TRUE(ids.emplace(std::pair{row.a, row.b}, id).second) << row.a << " " << row.b;
        auto r = record_of(t, {row.a, row.b, ""});
        ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0) << iserrno;
        EXPECT_EQ(item_of(t, r), row);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(pos_block), PB_SIZE), id) << row.a << " " << row.b;
    }
    for (auto& [row, id] : backward) EXPECT_EQ(ids[std::pair(row.a, row.b)], id) << row.a << " " << row.b;
    // from a value: the rows of the keys past it, as the whole scan gives them
    auto past = [&](const seen& all, auto keep) {
        seen out;
        for (auto& x : all)
            if (keep(x.first.name)) out.push_back(x);
        return out;
    };
    if (!pg()) {
        // equal keys in the order the rows were written: row ids ascending
        for (size_t i = 1; i < forward.size(); ++i)
            if (forward[i - 1].first.name == forward[i].first.name) {
                EXPECT_LT(forward[i - 1].second, forward[i].second) << i;
            }
        EXPECT_EQ(backward, seen(forward.rbegin(), forward.rend()));
        EXPECT_EQ(from_b, past(forward, [](const std::string& n) { return n > "b"; }));
        EXPECT_EQ(to_m, past(backward, [](const std::string& n) { return n < "x"; }));
    } else {
        EXPECT_EQ(from_b.size(), past(forward, [](const std::string& n) { return n > "b"; }).size());
        EXPECT_EQ(to_m.size(), past(backward, [](const std::string& n) { return n < "x"; }).size());
    }
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

// Rows per fetch of a scan over n rows: the rows in the buffer at every fetch.
std::vector<int> fetch_sizes(items_table& t, int h, int start_mode) {
    std::vector<int> sizes;
    auto r = record_of(t, {});
    if (rio(t, IO_POSITION, start_mode, h, r.data(), 1) != 0) return {-1};
    sizes.push_back(rdbms_slots[h].rows_in_buf);
    while (rio(t, IO_READ, IOF_NEXT, h, r.data(), 1) == 0)
        if (rdbms_slots[h].cur_row == 0 && sizes.size() < 100 && rdbms_slots[h].rows_in_buf &&
            !(rdbms_slots[h].flags & RS_WAITING))
            sizes.push_back(rdbms_slots[h].rows_in_buf);
    return sizes;
}

TEST_P(rdbms_scans, array_fetch_sizes_grow) {
    items_table t;
    items rows;
    for (int i = 0; i < 100; ++i) rows.push_back({i, 0, "n"});
    int h = create_items(t, rows);
    ASSERT_GE(h, 0);
    ASSERT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    // The start binds both parts to their lowest values and finds nothing; the widened scan
    // then fetches. Sequential work: array_max rows from the start.
    h = open_items(t, 0x40000);
    ASSERT_GE(h, 0);
    EXPECT_EQ(fetch_sizes(t, h, IOF_FIRST), (std::vector<int>{0, 19, 19, 19, 19, 19, 5}));
    EXPECT_EQ(rdbms_slots[h].array_size, 20);
    ASSERT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    // other opens start with one row and grow to 10, then 20
    h = open_items(t, 0);
    ASSERT_GE(h, 0);
    auto sizes = fetch_sizes(t, h, IOF_FIRST);
    ASSERT_GE(sizes.size(), 6u);
    EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + 6),
              (std::vector<int>{0, 1, 1, 9, 19, 19}));
    EXPECT_EQ(rdbms_slots[h].array_size, 20);
    // a lookup after that asks for one row per execute again
    auto r = record_of(t, {50, 0, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    r = record_of(t, {60, 0, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    r = record_of(t, {70, 0, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    EXPECT_EQ(rdbms_slots[h].rows_in_buf, 1);
    ASSERT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

TEST_P(rdbms_scans, cursor_cache_reuses_and_frees_the_least_recently_used) {
    items_table t;
    int h = create_items(t, {{1, 1, "p"}, {2, 2, "q"}});
    ASSERT_GE(h, 0);
    auto r = record_of(t, {1, 1, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    size_t cached = rdbms_slots[h].cursors.size();
    int scan = rdbms_slots[h].cursors.front().cursor;
    r = record_of(t, {2, 2, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    EXPECT_EQ(rdbms_slots[h].cursors.size(), cached) << "the same statement is not parsed again";
    EXPECT_EQ(rdbms_slots[h].cursors.front().cursor, scan);
    // the insert cursor is older than the scan on key 3 below
    ASSERT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
    h = open_items(t, 0);
    ASSERT_GE(h, 0);
    auto w = record_of(t, {5, 5, "w"});
    ASSERT_EQ(rio(t, IO_WRITE, 0, h, w.data()), 0);
    r = record_of(t, {1, 1, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    auto kinds = [&] {
        std::vector<int> k;
        for (auto& c : rdbms_slots[h].cursors) k.push_back(c.kind);
        return k;
    };
    // the probe of the open, the insert and the exact read each have their statement; the
    // read's start found the probe's cursor to end its result, which made it recent again
    ASSERT_EQ(kinds(), (std::vector<int>{1, 1, RDBMS_KIND_INSERT}));
    // take every other cursor of the session
    std::vector<int> taken;
    for (int c; (c = ora_cursor_open()) >= 0;) taken.push_back(c);
    EXPECT_EQ(static_cast<int>(taken.size()), ORA_CURSORS - 3);
    // a scan on key 3 frees the insert cursor, the least recently used
    r = record_of(t, {0, 0, "q"});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 3), 0) << iserrno;
    EXPECT_EQ(kinds(), (std::vector<int>{3, 1, 1}));
    EXPECT_EQ(rdbms_slots[h].cursors.back().bits & RS_EXACT, 0) << "the probe's is the oldest";
    // a scan on key 2 frees the probe's cursor, older than the read of key 1
    r = record_of(t, {2, 2, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 2), 0) << iserrno;
    EXPECT_EQ(kinds(), (std::vector<int>{2, 3, 1}));
    // with only the running scan left, a new statement finds no cursor: 104
    while (rdbms_slots[h].cursors.size() > 1)
        rdbms_cursor_free(rdbms_slots[h], &rdbms_slots[h].cursors.back());
    for (int c; (c = ora_cursor_open()) >= 0;) taken.push_back(c);
    EXPECT_EQ(rio(t, IO_WRITE, 0, h, w.data()), -1);
    EXPECT_EQ(iserrno, ISE_TOO_MANY);
    EXPECT_EQ(kinds(), (std::vector<int>{2}));
    for (int c : taken) ora_cursor_close(c, 1);
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

TEST_P(rdbms_scans, restart_and_positions_by_row_id) {
    items_table t;
    int h = create_items(t, {{1, 1, "p"}, {1, 2, "q"}, {2, 1, "r"}});
    ASSERT_GE(h, 0);
    auto r = record_of(t, {1, 2, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    ASSERT_EQ(rio(t, IO_RESTART, 0, h, nullptr), 0);
    auto [rows, end] = read_all(t, h, IOF_NEXT, 1);
    EXPECT_EQ(rows, (items{{2, 1, "r"}}));
    // op 25 with a row id not in the buffer: the current read fetches it
    r = record_of(t, {1, 1, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    unsigned char first[PB_SIZE];
    std::memcpy(first, pos_block, PB_SIZE);
    r = record_of(t, {2, 1, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0);
    std::memcpy(pos_block, first, 18);
    ASSERT_EQ(rio(t, IO_RESTORE_POS_KEY, 0, h, nullptr), 0);
    ASSERT_EQ(rio(t, IO_READ, IOF_CURRENT, h, r.data(), 1), 0) << iserrno;
    EXPECT_EQ(item_of(t, r), (item{1, 1, "p"}));
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

// The key values of a start on a longer key need a larger buffer; the scans cached before
// it must send their values from the new buffer, even when that start then failed.
TEST_P(rdbms_scans, a_failed_start_on_a_longer_key_leaves_cached_scans_bound_to_their_values) {
    items_table t;
    int h = create_items(t, {{1, 1, "p"}, {1, 2, "q"}, {2, 1, "r"}});
    ASSERT_GE(h, 0) << iserrno;
    auto r = record_of(t, {1, 2, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0) << iserrno;  // key 1: two numbers
    // the start on key 3 (a text, more bytes of key values) cannot build its statement
    sql_fail_next_growth = true;
    sql_start();
    EXPECT_EQ(sql_append(std::string(5000, 'x').c_str()), -1);  // the buffer is dropped
    sql_fail_next_growth = true;
    r = record_of(t, {0, 0, "q"});
    EXPECT_EQ(rio(t, IO_READ, 0, h, r.data(), 3), -1);
    EXPECT_EQ(iserrno, ENOMEM);
    // key 1 again, on its cached cursor
    r = record_of(t, {2, 1, ""});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 1), 0) << iserrno;
    EXPECT_EQ(item_of(t, r), (item{2, 1, "r"}));
    r = record_of(t, {0, 0, "q"});
    ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), 3), 0) << iserrno;
    EXPECT_EQ(item_of(t, r), (item{1, 2, "q"}));
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

// The table names: name (8 characters of Windows-1252 text), key 1 name, key 2 name descending.
struct names_table {
    dict_layout_obj obj{"names", 'I', ' ', 0};
    dict_layout_field fields[1] = {{"name", 8, 'A', 1, 0, 0}};
    dict_layout_key keys[2] = {{{{"name", 0}}, 0}, {{{"name", 1}}, 0}};
    unsigned char* image = make_obj_desc("/data/stock/names", &obj, fields, 1, keys, 2);
    ~names_table() { free(image); }
    std::vector<unsigned char> record(const std::string& name) const {
        std::vector<unsigned char> r(obj.reclen + 1, ' ');
        std::memcpy(r.data() + fields[0].rec_offset, name.data(), name.size());
        return r;
    }
    std::string name_of(const std::vector<unsigned char>& r) const {
        return std::string(reinterpret_cast<const char*>(r.data() + fields[0].rec_offset), 8);
    }
};

// Texts are bytes: every byte of a name comes back, and both keys keep the order of the bytes,
// as the system's own key comparison sorts them, whatever the database's encoding.
TEST_P(rdbms_scans, texts_of_any_byte_keep_their_bytes_and_sort_bytewise_on_both_kinds_of_key) {
    names_table t;
    std::vector<std::string> names = {"\xe9t\xe9", "\x80uro", "A", "Zebra", "\xa0nbsp", "a",
                                      "\x81\x8d\x8f\x90\x9d", "\x9f\xff", "\xff", "\xe9",
                                      "A\xe9", "A\x80", "~", "\x8a\x9a\x8c\x9c"};
    for (auto& n : names) n.resize(8, ' ');
    int h = rio(t, IO_OPEN, IOF_CREATE, 0, const_cast<char*>("/data/stock/names"));
    ASSERT_GE(h, 0) << iserrno;
    for (auto& n : names) {
        auto r = t.record(n);
        ASSERT_EQ(rio(t, IO_WRITE, 0, h, r.data()), 0) << iserrno;
    }
    std::vector<std::string> up = names;
    std::sort(up.begin(), up.end());  // unsigned bytes, as key_cmp compares
    std::vector<std::string> down(up.rbegin(), up.rend());
    struct {
        const char* what;
        int key, start, mode;
        const std::vector<std::string>& want;
    } cases[] = {
        {"ascending key forward", 1, IOF_FIRST, IOF_NEXT, up},
        {"ascending key backward", 1, IOF_LAST, IOF_PREV, down},
        {"descending key forward", 2, IOF_FIRST, IOF_NEXT, down},
        {"descending key backward", 2, IOF_LAST, IOF_PREV, up},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto r = t.record("");
        ASSERT_EQ(rio(t, IO_POSITION, k.start, h, r.data(), k.key), 0) << iserrno;
        std::vector<std::string> got;
        while (rio(t, IO_READ, k.mode, h, r.data(), k.key) == 0) got.push_back(t.name_of(r));
        EXPECT_EQ(iserrno, ISE_END);
        EXPECT_EQ(got, k.want);
    }
    // keyed reads find each name on either key, and the reads go on in the key's order
    for (int key : {1, 2}) {
        auto r = t.record(up[3]);
        ASSERT_EQ(rio(t, IO_READ, 0, h, r.data(), key), 0) << key << " " << iserrno;
        EXPECT_EQ(t.name_of(r), up[3]);
        ASSERT_EQ(rio(t, IO_READ, IOF_NEXT, h, r.data(), key), 0) << iserrno;
        EXPECT_EQ(t.name_of(r), key == 1 ? up[4] : up[2]);
    }
    EXPECT_EQ(rio(t, IO_CLOSE, 0, h, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(engines, rdbms_scans, RDBMS_ENGINES);

}  // namespace
