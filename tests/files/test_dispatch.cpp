// The driver interface: the type table, io_dispatch and the forwarding rule without a server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"
#include "files/srv.h"
#include "foundation/iserrno.h"
#include "tests/support/support.h"

namespace {

// Holds a one-field descriptor whose single 'A' field is the whole record, so reclen is also the
// record length. The struct owns the block and frees it, so img.p is valid only while the image
// lives.
struct image {
    unsigned char* p;
    explicit image(unsigned char type, int reclen = 8) {
        dict_layout_obj obj{"sysfile", type, ' ', 0};
        dict_layout_field f{"data", uint16_t(reclen), 'A', 1, 0, 0};
        p = make_obj_desc(nullptr, &obj, &f, 1, nullptr, 0);
    }
    ~image() { free(p); }
};

TEST(Dispatch, TypeTableOrder) {
    const char order[] = "IMSTEPDCtN";
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(file_type_table[i].letter, order[i]);
        EXPECT_NE(file_type_table[i].driver, nullptr);
    }
    // The entry after the ten drivers has letter 0, the end mark that loops over the table stop
    // at.
    EXPECT_EQ(file_type_table[10].letter, 0);
    EXPECT_EQ(file_type_driver('S'), io_seq);
    EXPECT_EQ(file_type_driver('t'), io_text_t);
    EXPECT_EQ(file_type_driver('D'), io_db_data);
    EXPECT_EQ(file_type_driver('X'), nullptr);
}

TEST(Dispatch, RefusedLettersCallNoDriverAndKeepTheBases) {
    // Static, because the two global bases still point here after the test returns. Only the
    // address is compared.
    static unsigned char program[64] = {};
    op_table_base = data_base = program;
    // M, N, E and P have drivers in the table and are refused all the same; X has no entry at all.
    for (unsigned char letter : {'M', 'N', 'E', 'P', 'X'}) {
        image img(letter);
        // A marker value: an open that reached a driver would fail on this path and overwrite it.
        iserrno = 4242;
        EXPECT_EQ(io_dispatch(IO_OPEN, 0, 0, const_cast<char*>("/nonexistent/x"), 0, nullptr, 0, img.p), -1);
        EXPECT_EQ(iserrno, 4242) << letter;
        EXPECT_EQ(op_table_base, program);
        EXPECT_EQ(data_base, program);
    }
}

TEST(Dispatch, LengthRuleAndBaseRestored) {
    temp_dir dir;
    std::string path = (dir.path() / "sys.dat").string();
    image img('S', 8);
    static unsigned char program[64] = {};
    op_table_base = data_base = program;
    int fd = io_dispatch(IO_OPEN, IOF_CREATE | IOF_LOCAL, 0, path.data(), 0, nullptr, 0, img.p);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(op_table_base, program);
    char rec[] = "ABCDEFGHIJKL";
    // A length below 1 is the descriptor's record length; a positive one is passed unchanged.
    EXPECT_EQ(io_dispatch(IO_WRITE, IOF_LOCAL, fd, rec, 0, nullptr, 0, img.p), 0);
    EXPECT_EQ(io_dispatch(IO_WRITE, IOF_LOCAL, fd, rec, -3, nullptr, 0, img.p), 0);
    EXPECT_EQ(io_dispatch(IO_WRITE, IOF_LOCAL, fd, rec, 12, nullptr, 0, img.p), 0);
    EXPECT_EQ(io_dispatch(IO_CLOSE, IOF_LOCAL, fd, nullptr, 0, nullptr, 0, img.p), 0);
    // The first two writes fill bytes 0 to 15. The third has length 12 and starts at the next
    // multiple of 12, which is 24, so bytes 16 to 23 are zeros.
    EXPECT_EQ(read_file(path), "ABCDEFGHABCDEFGH" + std::string(8, '\0') + "ABCDEFGHIJKL");
    EXPECT_EQ(data_base, program);
}

TEST(Dispatch, OpsFiveAndSixAnswer102FromEveryDriver) {
    scoped_env none("TVXSERVER", nullptr);
    srv_reset();
    // Calls each driver directly, so the letters io_dispatch refuses are covered too.
    for (const file_type_entry* e = file_type_table; e->letter; e++) {
        for (int op : {5, 6}) {
            // Cleared before each call, so that a 102 left by the previous one cannot pass the
            // check.
            iserrno = 0;
            EXPECT_EQ(e->driver(op, 0, 0, nullptr, 8, nullptr, 0, nullptr, 0), -1) << char(e->letter) << op;
            EXPECT_EQ(iserrno, ISE_BAD_ARG) << char(e->letter) << op;
        }
    }
}

TEST(Dispatch, FirstCallSettlesLocalModeWithoutServer) {
    scoped_env none("TVXSERVER", nullptr);
    // Puts remote_mode back to -1, so the open below has to settle it whatever ran before.
    srv_reset();
    ASSERT_EQ(remote_mode, -1);
    temp_dir dir;
    std::string path = (dir.path() / "a.txt").string();
    int fd = io_text(IO_OPEN, IOF_CREATE, 0, path.data(), 10, nullptr, 0, nullptr, 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(remote_mode, 0);
    EXPECT_EQ(srv_slot_socket(0), -1);  // no socket was ever opened
    EXPECT_EQ(io_text(IO_CLOSE, 0, fd, nullptr, 10, nullptr, 0, nullptr, 0), 0);
}

TEST(Dispatch, FileServerSlotWithoutConnectionFails) {
    scoped_env none("TVXSERVER", nullptr);
    srv_reset();
    // Local mode is already settled here, so the slot bits alone make the first open fail.
    remote_mode = 0;
    temp_dir dir;
    std::string path = (dir.path() / "a.txt").string();
    // A call for slot 2 that never connected is refused; with bit 3 it runs locally.
    EXPECT_EQ(io_text(IO_OPEN, IOF_CREATE | (3 << 28), 0, path.data(), 10, nullptr, 0, nullptr, 0), -1);
    // The value 3 from bit 28 up stands for slot 2, one more than the slot number.
    int fd = io_text(IO_OPEN, IOF_CREATE | IOF_LOCAL | (3 << 28), 0, path.data(), 10, nullptr, 0, nullptr, 0);
    EXPECT_GE(fd, 0);
    io_text(IO_CLOSE, IOF_LOCAL, fd, nullptr, 10, nullptr, 0, nullptr, 0);
}

}  // namespace
