// The local drivers S, T, t, E, P, C and N on real files: golden bytes, reading forwards and
// backwards, the position block, and the edges of each layout.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "files/desc_base.h"
#include "files/io.h"
#include "foundation/iserrno.h"
#include "records/delim.h"
#include "tests/files/drivers_support.h"
#include "tests/support/golden.h"
#include "tests/support/holding_child.h"
#include "tests/support/support.h"

namespace {

std::string rec_str(const char* p, int n) { return std::string(p, n); }

// The records read with mode `first` and then `then` until a read fails (iserrno tells why).
std::vector<std::string> read_run(io_driver d, int fd, int len, int first, int then) {
    std::vector<char> buf(len);
    std::vector<std::string> got;
    for (int mode = first; call(d, IO_READ, mode, fd, buf.data(), len) == 0; mode = then)
        got.push_back(rec_str(buf.data(), len));
    return got;
}

// A file written in dir with content, and its descriptor opened through d (-1 when refused).
struct written_file {
    std::string path;
    int fd;
};
written_file open_written(io_driver d, const temp_dir& dir, const std::string& name, const std::string& content,
                          int len) {
    std::string path = dir.write(name, content);
    return {path, call_path(d, IO_OPEN, 0, path, len)};
}

struct byte_case {
    const char* name;
    io_driver driver;
    int length;
    std::vector<std::string> written;
    std::vector<std::string> read_back;
    bool backwards;
};

// Records written through each fixed-layout driver match golden bytes; reading them gives the
// records again, forwards, backwards, and from a saved position.
TEST(LocalDrivers, GoldenBytesAndReadingBack) {
    std::vector<byte_case> cases = {
        {"records.S", io_seq, 6, {"AAA   ", "BB B  ", "CCCCCC"}, {"AAA   ", "BB B  ", "CCCCCC"}, true},
        {"records.T", io_text, 6, {"AAA   ", "      ", std::string("C C\0  ", 6)}, {"AAA   ", "      ", "C C   "}, true},
        {"records.t", io_text_t, 6, {"AAA   ", "      ", "C C   "}, {"AAA   ", "      ", "C C   "}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        std::string path = (dir.path() / c.name).string();
        int fd = call_path(c.driver, IO_OPEN, IOF_CREATE, path, c.length);
        ASSERT_GE(fd, 0);
        for (auto& r : c.written) ASSERT_EQ(call(c.driver, IO_WRITE, 0, fd, r.data(), c.length), 0);
        expect_folder_golden(c.name, read_file(path));

        char buf[64];
        EXPECT_EQ(read_run(c.driver, fd, c.length, IOF_FIRST, IOF_NEXT), c.read_back);
        EXPECT_EQ(iserrno, ISE_END);

        // Backwards from the end.
        std::vector<std::string> got = read_run(c.driver, fd, c.length, IOF_LAST, IOF_PREV);
        EXPECT_EQ(std::vector<std::string>(got.rbegin(), got.rend()), c.read_back);

        // Saves where the operation `to` leaves the file and keeps the block (as the object layer
        // does), reads on twice, restores: the next read gives the record `expected`.
        auto save_read_on_restore = [&](int to, int restore, const std::string& expected) {
            ASSERT_EQ(call(c.driver, to, IOF_FIRST, fd, buf, c.length), 0);
            ASSERT_EQ(call(c.driver, IO_SAVE_POS, 0, fd, nullptr, c.length), 0);
            unsigned char kept[sizeof pos_block];
            memcpy(kept, pos_block, sizeof kept);
            ASSERT_EQ(call(c.driver, IO_READ, IOF_NEXT, fd, buf, c.length), 0);
            ASSERT_EQ(call(c.driver, IO_READ, IOF_NEXT, fd, buf, c.length), 0);
            memcpy(pos_block, kept, sizeof kept);
            ASSERT_EQ(call(c.driver, restore, 0, fd, nullptr, c.length), 0);
            ASSERT_EQ(call(c.driver, IO_READ, IOF_NEXT, fd, buf, c.length), 0);
            EXPECT_EQ(rec_str(buf, c.length), expected);
        };
        // Saved after the first record: the second record again.
        save_read_on_restore(IO_READ, IO_RESTORE_POS, c.read_back[1]);
        // The current record reads again.
        ASSERT_EQ(call(c.driver, IO_READ, IOF_CURRENT, fd, buf, c.length), 0);
        EXPECT_EQ(rec_str(buf, c.length), c.read_back[1]);
        // Saved straight after a move to the start, with no read in between: the first record.
        save_read_on_restore(IO_POSITION, IO_RESTORE_POS_KEY, c.read_back[0]);

        dict_info info{};
        ASSERT_EQ(call(c.driver, IO_INFO, 0, fd, &info, c.length), 0);
        EXPECT_EQ(info.nkeys, 0);
        EXPECT_EQ(info.recsize, c.length);
        EXPECT_EQ(info.nrecords, c.driver == io_seq ? 3 : -1);
        EXPECT_EQ(call(c.driver, IO_CLOSE, 0, fd, nullptr, c.length), 0);
        EXPECT_EQ(call_path(c.driver, IO_EXISTS, 0, path, 0), 0);
        EXPECT_EQ(call_path(c.driver, IO_ERASE, 0, path, 0), 0);
        EXPECT_EQ(call_path(c.driver, IO_EXISTS, 0, path, 0), -1);
        EXPECT_EQ(iserrno, ENOENT);
    }
}

TEST(LocalDrivers, PlainBytes) {
    temp_dir dir;
    std::string path = dir.write("records.N", "");
    EXPECT_EQ(call_path(io_plain, IO_OPEN, IOF_CREATE, path, 4), -1);  // N cannot create
    int fd = call_path(io_plain, IO_OPEN, 0, path, 4);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(call(io_plain, IO_WRITE, 0, fd, const_cast<char*>("abcd"), 4), 0);
    EXPECT_EQ(call(io_plain, IO_WRITE, 0, fd, const_cast<char*>("efgh"), 4), 0);
    EXPECT_EQ(call(io_plain, IO_CLOSE, 0, fd, nullptr, 4), 0);
    expect_folder_golden("records.N", read_file(path));

    fd = call_path(io_plain, IO_OPEN, IOF_READ_ONLY, path, 4);
    ASSERT_GE(fd, 0);
    char buf[8];
    EXPECT_EQ(call(io_plain, IO_READ, 0, fd, buf, 4), 0);
    EXPECT_EQ(rec_str(buf, 4), "abcd");
    EXPECT_EQ(call(io_plain, IO_READ, IOF_PREV, fd, buf, 4), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    EXPECT_EQ(call(io_plain, IO_READ, 0, fd, buf, 3), 0);
    EXPECT_EQ(call(io_plain, IO_READ, 0, fd, buf, 4), -1);  // one byte left
    EXPECT_EQ(iserrno, ISE_END);
    dict_info info{};
    EXPECT_EQ(call(io_plain, IO_INFO, 0, fd, &info, 4), -1);  // fills the block, answers -1
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    EXPECT_EQ(info.recsize, 4);
    EXPECT_EQ(call(io_plain, IO_CLOSE, 0, fd, nullptr, 4), 0);
}

TEST(LocalDrivers, TextEdges) {
    temp_dir dir;
    char buf[16];
    // A last line without a line feed, as another tool may write it, is still a record.
    auto [path, fd] = open_written(io_text, dir, "ext.T", "one\r\ntwo\nthree", 6);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_run(io_text, fd, 6, IOF_FIRST, IOF_NEXT), (std::vector<std::string>{"one   ", "two   ", "three "}));
    ASSERT_EQ(call(io_text, IO_READ, IOF_PREV, fd, buf, 6), 0);
    EXPECT_EQ(rec_str(buf, 6), "two   ");
    ASSERT_EQ(call(io_text, IO_READ, IOF_LAST, fd, buf, 6), 0);
    EXPECT_EQ(rec_str(buf, 6), "three ");

    // Position last: previous gives the last line, current fails.
    ASSERT_EQ(call(io_text, IO_POSITION, IOF_LAST, fd, nullptr, 6), 0);
    ASSERT_EQ(call(io_text, IO_READ, IOF_PREV, fd, buf, 6), 0);
    EXPECT_EQ(rec_str(buf, 6), "three ");
    ASSERT_EQ(call(io_text, IO_POSITION, IOF_LAST, fd, nullptr, 6), 0);
    EXPECT_EQ(call(io_text, IO_READ, IOF_CURRENT, fd, buf, 6), -1);
    EXPECT_EQ(iserrno, ISE_END);
    // Previous from the first line fails; position first then next gives the first.
    ASSERT_EQ(call(io_text, IO_READ, IOF_FIRST, fd, buf, 6), 0);
    EXPECT_EQ(call(io_text, IO_READ, IOF_PREV, fd, buf, 6), -1);
    ASSERT_EQ(call(io_text, IO_POSITION, IOF_FIRST, fd, nullptr, 6), 0);
    ASSERT_EQ(call(io_text, IO_READ, IOF_NEXT, fd, buf, 6), 0);
    EXPECT_EQ(rec_str(buf, 6), "one   ");
    // A keyed read is not a text mode.
    EXPECT_EQ(call(io_text, IO_READ, 0, fd, buf, 6), -1);

    // Appending after the unterminated line ends that line first.
    ASSERT_EQ(call(io_text, IO_WRITE, 0, fd, const_cast<char*>("four  "), 6), 0);
    EXPECT_EQ(read_file(path), "one\r\ntwo\nthree\r\nfour\r\n");
    // A long line is cut to the record length, and the next line still follows.
    ASSERT_EQ(call(io_text, IO_WRITE, 0, fd, const_cast<char*>("abcdefghij"), 10), 0);
    ASSERT_EQ(call(io_text, IO_WRITE, 0, fd, const_cast<char*>("end"), 3), 0);
    ASSERT_EQ(call(io_text, IO_POSITION, IOF_LAST, fd, nullptr, 6), 0);
    ASSERT_EQ(call(io_text, IO_READ, IOF_PREV, fd, buf, 6), 0);
    EXPECT_EQ(rec_str(buf, 6), "end   ");
    ASSERT_EQ(call(io_text, IO_READ, IOF_PREV, fd, buf, 6), 0);
    EXPECT_EQ(rec_str(buf, 6), "abcdef");
    ASSERT_EQ(call(io_text, IO_READ, IOF_NEXT, fd, buf, 6), 0);
    EXPECT_EQ(rec_str(buf, 6), "end   ");
    // Unsupported operations answer 102.
    EXPECT_EQ(call(io_text, IO_REWRITE, 0, fd, buf, 6), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    EXPECT_EQ(call(io_text, IO_RELEASE, 0, fd, nullptr, 6), 0);
    call(io_text, IO_CLOSE, 0, fd, nullptr, 6);

    // Open with create, owner-only, then exclusive without create on an existing file.
    std::string fresh = (dir.path() / "fresh.T").string();
    fd = call_path(io_text, IO_OPEN, IOF_CREATE | IOF_PRIVATE, fresh, 6);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(call(io_text, IO_READ, IOF_FIRST, fd, buf, 6), -1);  // empty file
    EXPECT_EQ(iserrno, ISE_END);
    call(io_text, IO_CLOSE, 0, fd, nullptr, 6);
    EXPECT_EQ(call_path(io_text, IO_OPEN, 0, (dir.path() / "none.T").string(), 6), -1);
    EXPECT_EQ(iserrno, ENOENT);

    char name[260] = "";
    EXPECT_EQ(call(io_text, IO_TEMP_NAME, 0, 0, name, sizeof name), 0);
    EXPECT_NE(name[0], '\0');
}

TEST(LocalDrivers, SequentialEdges) {
    temp_dir dir;
    char buf[16];
    // A partial record at the end: a write starts at the next multiple, the tail is never read.
    auto [path, fd] = open_written(io_seq, dir, "part.S", "1111222", 4);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(call(io_seq, IO_WRITE, 0, fd, const_cast<char*>("3333"), 4), 0);
    EXPECT_EQ(read_file(path), std::string("1111222\0" "3333", 12));
    int32_t pos;
    memcpy(&pos, pos_block, 4);
    EXPECT_EQ(pos, 12);

    // Position last, read previous: the last whole record.
    ASSERT_EQ(call(io_seq, IO_POSITION, IOF_LAST, fd, nullptr, 4), 0);
    ASSERT_EQ(call(io_seq, IO_READ, IOF_PREV, fd, buf, 4), 0);
    EXPECT_EQ(rec_str(buf, 4), "3333");
    // Running off the end with next, then previous gives the last record.
    ASSERT_EQ(call(io_seq, IO_READ, IOF_NEXT, fd, buf, 4), -1);
    EXPECT_EQ(iserrno, ISE_END);
    ASSERT_EQ(call(io_seq, IO_READ, IOF_PREV, fd, buf, 4), 0);
    EXPECT_EQ(rec_str(buf, 4), "3333");
    // Before the start.
    ASSERT_EQ(call(io_seq, IO_READ, IOF_FIRST, fd, buf, 4), 0);
    EXPECT_EQ(call(io_seq, IO_READ, IOF_PREV, fd, buf, 4), -1);
    EXPECT_EQ(iserrno, ISE_END);
    // Position previous or after is refused; another mode moves back one record.
    EXPECT_EQ(call(io_seq, IO_POSITION, IOF_PREV, fd, nullptr, 4), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    ASSERT_EQ(call(io_seq, IO_READ, IOF_FIRST, fd, buf, 4), 0);
    ASSERT_EQ(call(io_seq, IO_READ, IOF_NEXT, fd, buf, 4), 0);
    ASSERT_EQ(call(io_seq, IO_POSITION, IOF_NEXT, fd, nullptr, 4), 0);
    ASSERT_EQ(call(io_seq, IO_READ, IOF_NEXT, fd, buf, 4), 0);
    EXPECT_EQ(rec_str(buf, 4), std::string("222\0", 4));

    // Rewrite replaces the record just read; a field list replaces only those bytes.
    ASSERT_EQ(call(io_seq, IO_READ, IOF_FIRST, fd, buf, 4), 0);
    ASSERT_EQ(call(io_seq, IO_REWRITE, 0, fd, const_cast<char*>("AAAA"), 4), 0);
    // Without a descriptor the field list is a packed list of {offset, length} pairs after a
    // four-byte header, at an offset of the current operations table.
    unsigned char table[32] = {};
    put_be16(table + 8 + 4, 1);  // offset 1, length 2
    put_be16(table + 8 + 6, 2);
    const unsigned char* saved = op_table_base;
    op_table_base = table;
    ASSERT_EQ(call(io_seq, IO_READ, IOF_NEXT, fd, buf, 4), 0);
    EXPECT_EQ(call(io_seq, IO_REWRITE, 0, fd, const_cast<char*>("xyzw"), 4, 0, nullptr, 8), 0);
    op_table_base = saved;
    EXPECT_EQ(read_file(path).substr(0, 8), std::string("AAAA2yz\0", 8));
    // The next read follows the rewritten record.
    ASSERT_EQ(call(io_seq, IO_READ, IOF_NEXT, fd, buf, 4), 0);
    EXPECT_EQ(rec_str(buf, 4), "3333");
    // A rewrite with nothing read yet fails.
    ASSERT_EQ(call(io_seq, IO_POSITION, IOF_FIRST, fd, nullptr, 4), 0);
    EXPECT_EQ(call(io_seq, IO_REWRITE, 0, fd, const_cast<char*>("zzzz"), 4), -1);
    // With a descriptor the field list is the object layer's chain of list nodes.
    dict_layout_field fields[] = {{"a", 1, 'A', 1, 0, 0}, {"b", 2, 'A', 1, 0, 0}, {"c", 1, 'A', 1, 0, 0}};
    desc_image built('S', fields, 3);
    image_with_lists img(built.p);
    int list = img.list({fields[2].desc_offset, fields[0].desc_offset});
    op_table_base = img.base();
    ASSERT_EQ(call(io_seq, IO_READ, IOF_FIRST, fd, buf, 4), 0);
    EXPECT_EQ(call(io_seq, IO_REWRITE, 0, fd, const_cast<char*>("pqrs"), 4, 0, img.base(), list), 0);
    op_table_base = saved;
    EXPECT_EQ(read_file(path).substr(0, 4), "pAAs");
    dict_info info{};
    ASSERT_EQ(call(io_seq, IO_INFO, 0, fd, &info, 4), 0);
    EXPECT_EQ(info.nrecords, 3);
    EXPECT_EQ(call(io_seq, IO_CLOSE, 0, fd, nullptr, 4), 0);
}

TEST(LocalDrivers, CisamDataFile) {
    temp_dir dir;
    char buf[16];
    // Records of 3 bytes, each followed by a status byte; 'X' marks a deleted record.
    dir.write("items.dat", "aaa\nbbbXccc\nddd\neeeX");
    std::string path = (dir.path() / "items.idx").string();
    int fd = call_path(io_cisam_dat, IO_OPEN, 0, path, 3);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_run(io_cisam_dat, fd, 3, IOF_FIRST, IOF_NEXT), (std::vector<std::string>{"aaa", "ccc", "ddd"}));
    EXPECT_EQ(iserrno, ISE_END);
    // Previous after running off the end gives the last live record.
    EXPECT_EQ(read_run(io_cisam_dat, fd, 3, IOF_PREV, IOF_PREV), (std::vector<std::string>{"ddd", "ccc", "aaa"}));
    // Last skips the deleted record at the end.
    ASSERT_EQ(call(io_cisam_dat, IO_READ, IOF_LAST, fd, buf, 3), 0);
    EXPECT_EQ(rec_str(buf, 3), "ddd");
    // The position block: after aaa, a restored next read skips bbb and gives ccc.
    ASSERT_EQ(call(io_cisam_dat, IO_READ, IOF_FIRST, fd, buf, 3), 0);
    ASSERT_EQ(call(io_cisam_dat, IO_SAVE_POS, 0, fd, nullptr, 3), 0);
    unsigned char kept[sizeof pos_block];
    memcpy(kept, pos_block, sizeof kept);
    ASSERT_EQ(call(io_cisam_dat, IO_READ, IOF_LAST, fd, buf, 3), 0);
    memcpy(pos_block, kept, sizeof kept);
    ASSERT_EQ(call(io_cisam_dat, IO_RESTORE_POS, 0, fd, nullptr, 3), 0);
    ASSERT_EQ(call(io_cisam_dat, IO_READ, IOF_NEXT, fd, buf, 3), 0);
    EXPECT_EQ(rec_str(buf, 3), "ccc");
    // Standing just after the deleted bbb, reading it as current fails with 111.
    lseek(fd, 8, SEEK_SET);
    EXPECT_EQ(call(io_cisam_dat, IO_READ, IOF_CURRENT, fd, buf, 3), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
    EXPECT_EQ(call(io_cisam_dat, IO_POSITION, IOF_NEXT, fd, nullptr, 3), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    EXPECT_EQ(call(io_cisam_dat, IO_WRITE, 0, fd, buf, 3), -1);
    EXPECT_EQ(call(io_cisam_dat, IO_RELEASE, 0, fd, nullptr, 3), -1);
    // No temporary names of its own.
    char name[64];
    EXPECT_EQ(call(io_cisam_dat, IO_TEMP_NAME, 0, 0, name, sizeof name), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    dict_info info{};
    ASSERT_EQ(call(io_cisam_dat, IO_INFO, 0, fd, &info, 3), 0);
    EXPECT_EQ(info.nrecords, 5);
    EXPECT_EQ(call_path(io_cisam_dat, IO_EXISTS, 0, path, 3), 0);
    EXPECT_EQ(call(io_cisam_dat, IO_CLOSE, 0, fd, nullptr, 3), 0);

    // With a live last record, previous after running off the end returns that record.
    dir.write("two.dat", "aaa\nbbb\n");
    fd = call_path(io_cisam_dat, IO_OPEN, 0, (dir.path() / "two").string(), 3);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(call(io_cisam_dat, IO_READ, IOF_FIRST, fd, buf, 3), 0);
    ASSERT_EQ(call(io_cisam_dat, IO_READ, IOF_NEXT, fd, buf, 3), 0);
    ASSERT_EQ(call(io_cisam_dat, IO_READ, IOF_NEXT, fd, buf, 3), -1);
    ASSERT_EQ(call(io_cisam_dat, IO_READ, IOF_PREV, fd, buf, 3), 0);
    EXPECT_EQ(rec_str(buf, 3), "bbb");
    EXPECT_EQ(call(io_cisam_dat, IO_CLOSE, 0, fd, nullptr, 3), 0);
}

}  // namespace

namespace {

// An exclusive open keeps every other open of the file out (107), and waits for none that is
// there already; a create does not truncate a file that is held against it.
TEST(LocalDrivers, ExclusiveOpensKeepOtherOpensOut) {
    struct open_step {
        io_driver driver;
        int flags;
    };
    struct share_case {
        const char* what;
        open_step first, second;
        bool second_opens;
    };
    const open_step text{io_text, 0}, text_excl{io_text, IOF_LOCK}, text_create{io_text, IOF_CREATE},
        text_excl_create{io_text, IOF_CREATE | IOF_LOCK}, text_read{io_text, IOF_READ_ONLY},
        seq{io_seq, 0}, plain{io_plain, 0}, plain_excl{io_plain, IOF_LOCK};
    const share_case cases[] = {
        {"two plain opens share the file", text, text_read, true},
        {"an exclusive open, then a plain one", text_excl, text, false},
        {"an exclusive open, then a read-only one", text_excl, text_read, false},
        {"an exclusive open, then another driver's", text_excl, seq, false},
        {"an exclusive open, then a create", text_excl, text_create, false},
        {"an exclusive create, then a plain open", text_excl_create, text, false},
        {"a plain open, then an exclusive one", text, text_excl, false},
        {"a fixed-record open, then an exclusive one", seq, text_excl, false},
        {"exclusive plain bytes, then plain bytes", plain_excl, plain, false},
        {"plain bytes, then an exclusive text open", plain, text_excl, false},
    };
    for (const share_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        std::string path = dir.write("shared.T", "kept\r\n");
        int first = call_path(c.first.driver, IO_OPEN, c.first.flags, path, 4);
        ASSERT_GE(first, 0) << iserrno;
        int second = call_path(c.second.driver, IO_OPEN, c.second.flags, path, 4);
        if (c.second_opens) {
            EXPECT_GE(second, 0);
        } else {
            EXPECT_EQ(second, -1);
            EXPECT_EQ(iserrno, ISE_LOCKED);
        }
        if (!(c.first.flags & IOF_CREATE)) {
            EXPECT_EQ(read_file(path), "kept\r\n") << "nothing truncated";
        }
        if (second >= 0) call(c.second.driver, IO_CLOSE, 0, second, nullptr, 4);
        call(c.first.driver, IO_CLOSE, 0, first, nullptr, 4);
        // Once the first is closed, the second open is allowed.
        second = call_path(c.second.driver, IO_OPEN, c.second.flags, path, 4);
        EXPECT_GE(second, 0) << iserrno;
        if (second >= 0) call(c.second.driver, IO_CLOSE, 0, second, nullptr, 4);
    }

    // Another process's exclusive open keeps this one's out until that process lets go.
    temp_dir dir;
    std::string path = dir.write("held.T", "kept\r\n");
    auto holder = std::make_unique<holding_child>([&] { return call_path(io_text, IO_OPEN, IOF_LOCK, path, 4) >= 0; });
    ASSERT_TRUE(holder->taken());
    EXPECT_EQ(call_path(io_text, IO_OPEN, IOF_CREATE, path, 4), -1);
    EXPECT_EQ(iserrno, ISE_LOCKED);
    EXPECT_EQ(read_file(path), "kept\r\n");
    holder.reset();
    int fd = call_path(io_text, IO_OPEN, 0, path, 4);
    EXPECT_GE(fd, 0);
    call(io_text, IO_CLOSE, 0, fd, nullptr, 4);
}

}  // namespace
