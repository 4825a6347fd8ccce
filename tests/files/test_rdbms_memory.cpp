// Memory of the relational driver over long scans on SQLite and on PostgreSQL: a loop that
// updates every row a scan reads holds no more of the scan's result than a few arrays, however
// large the table.
#include "tests/files/rdbms_support.h"

#include <fstream>
#include <malloc.h>

namespace {

// The table wide: a (6-digit number, unique key 1) and t, 4 occurrences of 1000 characters: a
// row of about 4 KB.
struct wide_table {
    dict_layout_obj obj{"wide", 'I', ' ', 0};
    dict_layout_field fields[2] = {
        {"a", fld_number_size(FLD_BINARY, 6, 0, true), 'N', 1, 0, 0},
        {"t", 1000, 'A', 4, 0, 0},
    };
    dict_layout_key keys[1] = {{{{"a", 0}}, 0}};
    unsigned char* image = make_obj_desc("/data/stock/wide", &obj, fields, 2, keys, 1);
    ~wide_table() { free(image); }

    int io(int op, int flags, int h, void* buf, int key_no = 0) {
        desc_base_scope base(image);
        return io_rdbms(op, flags | IOF_LOCAL, h, buf, obj.reclen, nullptr, key_no, image, 0);
    }
    std::vector<unsigned char> record(int a, char fill) const {
        std::vector<unsigned char> r(obj.reclen + 1, fill);
        double v = a;
        num_pack(&v, fields[0].size, r.data() + fields[0].rec_offset);
        return r;
    }
    int a_of(const std::vector<unsigned char>& r) const {
        double v;
        num_unpack(r.data() + fields[0].rec_offset, fields[0].size, &v);
        return static_cast<int>(v);
    }
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long status_kb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// Makes the peak resident size start again from the present one.
bool reset_peak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return out.good();
}

class rdbms_memory : public rdbms_engines {};

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed memory in quarantine: the loop runs, its memory is not measured.
constexpr bool measured = false;
#else
constexpr bool measured = true;
#endif

TEST_P(rdbms_memory, a_scan_that_updates_every_row_holds_no_more_than_a_few_arrays) {
    // 4000 rows of 4 KB (1000 under the sanitizer): a result set aside in memory would take
    // more than 16 MB
    constexpr int rows = measured ? 4000 : 1000;
    constexpr long limit_kb = 4 * 1024;
    wide_table t;
    int h = t.io(IO_OPEN, IOF_CREATE | 0x80000, 0, const_cast<char*>("/data/stock/wide"));
    ASSERT_GE(h, 0) << iserrno;
    for (int a = 1; a <= rows; ++a) {
        auto r = t.record(a, 'x');
        ASSERT_EQ(t.io(IO_WRITE, 0, h, r.data()), 0) << iserrno;
    }
    ASSERT_EQ(t.io(IO_CLOSE, 0, h, nullptr), 0) << iserrno;

    struct {
        const char* what;
        bool in_transaction;  // else every write commits by itself
    } cases[] = {{"auto-commit", false}, {"a transaction committed every 500 rows", true}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        h = t.io(IO_OPEN, 0x40000, 0, const_cast<char*>("/data/stock/wide"));
        ASSERT_GE(h, 0) << iserrno;
        malloc_trim(0);  // memory freed before does not hide what the loop takes
        if (measured && !reset_peak())
            GTEST_SKIP() << "the peak resident size cannot be reset here";
        long base = status_kb("VmRSS");
        ASSERT_GT(base, 0);
        if (k.in_transaction) {
            ASSERT_EQ(t.io(IO_BEGIN, 0, 0, nullptr), 0);
        }
        auto r = t.record(0, ' ');
        ASSERT_EQ(t.io(IO_POSITION, IOF_FIRST, h, r.data(), 1), 0) << iserrno;
        int seen = 0;
        while (t.io(IO_READ, IOF_NEXT, h, r.data(), 1) == 0) {
            ASSERT_EQ(t.a_of(r), seen + 1);
            ++seen;
            r[t.fields[1].rec_offset] = k.in_transaction ? 'y' : 'z';
            ASSERT_EQ(t.io(IO_REWRITE, 0, h, r.data()), 0) << iserrno;
            if (k.in_transaction && seen % 500 == 0) {
                ASSERT_EQ(t.io(IO_COMMIT, 0, 0, nullptr), 0);
                ASSERT_EQ(t.io(IO_BEGIN, 0, 0, nullptr), 0);
            }
        }
        EXPECT_EQ(iserrno, ISE_END);
        if (k.in_transaction) {
            ASSERT_EQ(t.io(IO_COMMIT, 0, 0, nullptr), 0);
        }
        long grown = status_kb("VmHWM") - base;
        EXPECT_EQ(seen, rows);
        if (measured) {
            EXPECT_LT(grown, limit_kb) << "the peak grew by " << grown << " kB";
        }
        ASSERT_EQ(t.io(IO_CLOSE, 0, h, nullptr), 0);
    }
    // every row was updated
    h = t.io(IO_OPEN, 0x40000, 0, const_cast<char*>("/data/stock/wide"));
    ASSERT_GE(h, 0) << iserrno;
    auto r = t.record(0, ' ');
    ASSERT_EQ(t.io(IO_POSITION, IOF_FIRST, h, r.data(), 1), 0);
    int updated = 0;
    while (t.io(IO_READ, IOF_NEXT, h, r.data(), 1) == 0)
        updated += r[t.fields[1].rec_offset] == 'y' && r[t.fields[1].rec_offset + 1] == 'x';
    EXPECT_EQ(updated, rows);
    EXPECT_EQ(t.io(IO_CLOSE, 0, h, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(engines, rdbms_memory, RDBMS_ENGINES);

}  // namespace
