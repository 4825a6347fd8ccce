// Rows set aside for a result: every kind of value comes back as it went in, in order, whether
// it stayed in memory or went to the temporary file, and also when no file can be made.
#include "platform/db/spool.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>

namespace {

db_row row_of(int i) {
    db_row r(6);
    r[0].kind = db_value::integer;
    r[0].i = -1000000000000LL * i;
    r[1].kind = db_value::real;
    r[1].d = i / 7.0;
    r[2].kind = db_value::text;
    r[2].s = std::string(i % 1500, static_cast<char>('a' + i % 26));
    r[3].kind = db_value::bytes;
    r[3].s = std::string("\0\x80\xff", 3) + std::to_string(i);
    r[4].kind = db_value::varnum;
    r[4].vn[0] = 3;
    r[4].vn[1] = 0xC1;
    r[4].vn[2] = static_cast<unsigned char>(1 + i % 99);
    r[4].vn[3] = 102;
    // r[5] stays null
    return r;
}

void expect_row(const db_row& got, int i) {
    db_row want = row_of(i);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(i) + " value " + std::to_string(k));
        EXPECT_EQ(got[k].kind, want[k].kind);
        EXPECT_EQ(got[k].i, want[k].i);
        EXPECT_EQ(got[k].d, want[k].d);
        EXPECT_EQ(got[k].s, want[k].s);
        if (want[k].kind == db_value::varnum) {
            EXPECT_EQ(std::string(got[k].vn, got[k].vn + 4),
                      std::string(want[k].vn, want[k].vn + 4));
        }
    }
}

int files_in(const std::string& dir) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

TEST(spool, rows_come_back_in_order_from_memory_and_file) {
    temp_dir tmp;
    struct {
        const char* what;
        std::string tmpdir;  // where the file goes
    } cases[] = {{"with a file", tmp.str()}, {"with no folder for the file", tmp.str() + "/none"}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        scoped_env env("TMPDIR", k.tmpdir.c_str());
        db_spool s;
        EXPECT_TRUE(s.empty());
        db_row r;
        EXPECT_EQ(s.take(r), DBE_NO_DATA);
        // far past the memory budget, taking some rows between the puts
        int put = 0, taken = 0;
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 800; ++i) s.put(row_of(put++));
            for (int i = 0; i < 300; ++i) {
                ASSERT_EQ(s.take(r), 0);
                expect_row(r, taken++);
            }
        }
        EXPECT_EQ(files_in(tmp.str()), 0) << "the file has no name";
        while (s.take(r) == 0) expect_row(r, taken++);
        EXPECT_EQ(taken, put);
        EXPECT_TRUE(s.empty());
        EXPECT_EQ(s.take(r), DBE_NO_DATA);
        // once emptied it keeps rows again
        s.put(row_of(7));
        ASSERT_EQ(s.take(r), 0);
        expect_row(r, 7);
    }
}

}  // namespace
