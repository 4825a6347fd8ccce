// Record access on an object known by its dictionary descriptor (as the query runner reads its
// objects): a table of the dictionary written, read in key order, positioned, rewritten from a
// saved position and deleted through the record layer, on SQLite and on the private PostgreSQL
// server; rewrite and delete without a current record answer 112.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files/desc.h"
#include "files/desc_base.h"
#include "files/pos_block.h"
#include "files/rec_desc.h"
#include "foundation/clock.h"
#include "foundation/iserrno.h"
#include "foundation/value.h"
#include "platform/eventloop/eventloop.h"
#include "records/dict_object.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/state.h"
#include "tests/files/dict_support.h"

namespace {

// Offsets are computed with fld_size_bytes(NUM) wherever they are needed, so the byte length of
// the number is not written down anywhere.
const uint16_t NUM = fld_number_size(FLD_BINARY, 6, 0, true);
constexpr int NAME = 8;

// Gives each test a fresh dictionary, a created but closed table and a filled-in dict_object. The
// tests open the object themselves, and they run once per engine.
class dict_object_access : public dict_engines {
protected:
    void SetUp() override {
        dict_engines::SetUp();
        dict_content c;
        // The number 30 ties the object to its members and keys below. The record size is left 0
        // here and set as soon as the byte length of partno is known.
        c.objects = {{"part", 30, 0, "dobj_part", 'I'}};
        c.fields = {{"partno", 1, NUM, -1, 'N', 1, ""}, {"pname", 2, NAME, -1, 'A', 1, ""}};
        int n = fld_size_bytes(NUM);
        c.objects[0].recsize = n + NAME;
        // partno lies at offset 0 and pname directly behind it at n. Key 1 consists of partno
        // alone, ascending.
        c.members = {{30, 1, 0}, {30, 2, n}};
        c.keys = {{30, 1, 0, {{1, false}}}};
        std::string p = prefix("main");
        ASSERT_EQ(c.make(p), 0);
        ASSERT_EQ(open_dict(p.c_str(), 1), 0);
        // Only the name is passed, so the dictionary has to be open by now.
        image = build_rec_desc("part");
        ASSERT_NE(image, nullptr);
        // Sized once and not resized later, because o.record keeps a bare pointer to its bytes.
        record.assign(static_cast<size_t>(n + NAME), 0);
        o.name = "part";
        o.descriptor = image;
        o.file_name = "dobj_part";
        o.keys = make_keydesc(image);
        o.record = record.data();
        o.record_size = n + NAME;
        // The table is created once by the driver itself.
        desc_base_scope base(image);
        io_driver drv = file_type_driver('I');
        // Opening with IOF_CREATE makes the table, and the handle is closed again at once, so each
        // test starts with an existing table and no open handle.
        int h = drv(IO_OPEN, IOF_CREATE, 0, const_cast<char*>(o.file_name), o.record_size, o.keys, 0, image, 0);
        ASSERT_GE(h, 0);
        drv(IO_CLOSE, 0, h, nullptr, o.record_size, o.keys, 0, image, 0);
    }
    void TearDown() override {
        // Closing comes before the frees because o still refers to the keys and the descriptor. It
        // may run on an object that a test has already closed or that never opened.
        dobj_close(o);
        std::free(o.keys);
        std::free(image);
        dict_engines::TearDown();
    }
    // Fills the shared record buffer with a number and a blank-padded name. The name may have at
    // most NAME characters, since strlen bytes are copied. An empty name sets just the key, as
    // needed before dobj_position.
    void set(double partno, const char* name) {
        double_to_fld(&partno, NUM, record.data());
        std::memset(record.data() + fld_size_bytes(NUM), ' ', NAME);
        std::memcpy(record.data() + fld_size_bytes(NUM), name, std::strlen(name));
    }
    // Turns the buffer into a short text: number 1 and a name of "axle" with four blanks give
    // "1:axle".
    std::string row() const {
        double d = 0;
        fld_to_double(record.data(), NUM, &d);
        std::string name(reinterpret_cast<const char*>(record.data()) + fld_size_bytes(NUM), NAME);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        return std::to_string(static_cast<int>(d)) + ":" + name;
    }
    // Every record in key order.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        // Any non-zero result ends the loop, so the ISE_END check is what tells a normal end from
        // a failed read. The walk overwrites the record buffer and moves the reading position.
        for (int nav = IOF_FIRST; dobj_read(o, nav, 1) == 0; nav = IOF_NEXT) out.push_back(row());
        EXPECT_EQ(iserrno, ISE_END);
        return out;
    }

    unsigned char* image = nullptr;
    std::vector<unsigned char> record;
    dict_object o;
};

TEST_P(dict_object_access, writes_reads_positions_rewrites_and_deletes) {
    ASSERT_EQ(dobj_open(o, 'I', true), 0);
    EXPECT_GE(o.handle, 0);
    // Nothing is current after the open.
    EXPECT_EQ(dobj_rewrite(o, 1), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    EXPECT_EQ(dobj_delete(o, 1), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    // Written in the order 3, 1, 2, so a sorted result can only come from the key and not from the
    // order of insertion.
    for (auto [no, name] : {std::pair{3, "gear"}, {1, "axle"}, {2, "bolt"}}) {
        set(no, name);
        ASSERT_EQ(dobj_write(o, 0), 0) << name;  // key 1 when none is given
    }
    EXPECT_EQ(rows(), (std::vector<std::string>{"1:axle", "2:bolt", "3:gear"}));
    // At or after 2, and after 2.
    set(2, "");
    // The position is taken from the key in the record buffer, which is why set(2, "") comes
    // first. With false the next read returns record 2, with true record 3.
    ASSERT_EQ(dobj_position(o, false, 1), 0);
    EXPECT_EQ(dobj_rewrite(o, 1), -1) << "a position makes no record current";
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    ASSERT_EQ(dobj_read(o, IOF_NEXT, 1), 0);
    EXPECT_EQ(row(), "2:bolt");
    set(2, "");
    ASSERT_EQ(dobj_position(o, true, 1), 0);
    ASSERT_EQ(dobj_read(o, IOF_NEXT, 1), 0);
    EXPECT_EQ(row(), "3:gear");
    // The position of record 2 is saved, the reading goes on, and record 2 is rewritten there.
    set(2, "");
    ASSERT_EQ(dobj_position(o, false, 1), 0);
    ASSERT_EQ(dobj_read(o, IOF_NEXT, 1), 0);
    ASSERT_EQ(dobj_save_position(o, 1), 0);
    // pos_block is shared, so its bytes are copied out before reading goes on and put back just
    // before the restore.
    std::vector<unsigned char> saved(pos_block, pos_block + PB_SIZE);
    ASSERT_EQ(dobj_read(o, IOF_NEXT, 1), 0);
    EXPECT_EQ(row(), "3:gear");
    std::memcpy(pos_block, saved.data(), PB_SIZE);
    std::vector<unsigned char> scratch(record.size());
    // Makes record 2 current again although record 3 was read last. The restore gets a buffer of
    // its own, and the new contents are put in the record buffer only afterwards.
    ASSERT_EQ(dobj_restore_position(o, 1, scratch.data()), 0);
    set(2, "nut");
    ASSERT_EQ(dobj_rewrite(o, 1), 0);
    // The first record is deleted; nothing is current afterwards.
    ASSERT_EQ(dobj_read(o, IOF_FIRST, 1), 0);
    ASSERT_EQ(dobj_delete(o, 1), 0);
    EXPECT_EQ(dobj_delete(o, 1), -1);
    EXPECT_EQ(iserrno, ISE_NO_CURRENT);
    // Record 3 kept its name, which shows that the rewrite went to the restored position and not
    // to the last record read.
    EXPECT_EQ(rows(), (std::vector<std::string>{"2:nut", "3:gear"}));
    dobj_close(o);
    EXPECT_EQ(o.handle, -1);
    EXPECT_EQ(dobj_read(o, IOF_FIRST, 1), -1) << "a closed object reads nothing";
    EXPECT_EQ(iserrno, ISE_NOT_OPEN);
}

TEST_P(dict_object_access, a_type_without_a_driver_is_not_opened) {
    EXPECT_EQ(dobj_open(o, '?', false), -1);
    EXPECT_EQ(o.handle, -1);
}

// A record another process holds locked: the read waits (in batch mode once a second, without
// asking) until the lock goes, and then reads that record.
uint64_t fake_ms = 0;

TEST_P(dict_object_access, a_locked_record_is_waited_for) {
    // The tests of this suite run once per engine, and this one would only repeat itself.
    if (pg()) GTEST_SKIP() << "a sequential file; the engine does not matter";
    dict_content c;
    c.objects = {{"log", 31, 8, "dobj_log", 'S'}};
    c.fields = {{"r", 3, NAME, -1, 'A', 1, ""}};
    c.members = {{31, 3, 0}};
    std::string p = prefix("seq");
    ASSERT_EQ(c.make(p), 0);
    ASSERT_EQ(open_dict(p.c_str(), 1), 0);
    unsigned char* log_image = build_rec_desc("log");
    ASSERT_NE(log_image, nullptr);
    std::string path = (root.path() / "locked").string();
    // Two 8-byte records with nothing between them. The stream is a temporary, so the file is
    // written and closed before the object opens it.
    std::ofstream(path) << "rec-0001rec-0002";
    std::vector<unsigned char> buffer(NAME);
    dict_object log;
    log.name = "log";
    log.descriptor = log_image;
    log.file_name = path.c_str();
    log.record = buffer.data();
    log.record_size = NAME;
    ASSERT_EQ(dobj_open(log, 'S', false), 0);
    // An F_OFD_SETLK lock belongs to the open file description. A second open of the same path
    // therefore conflicts with the object's own handle even inside one process.
    int held = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    struct flock fl{};
    fl.l_type = F_WRLCK;
    // Start and origin stay 0 from the initializer, so bytes 0 to 7 are locked, which is the first
    // record only.
    fl.l_len = NAME;
    ASSERT_EQ(fcntl(held, F_OFD_SETLK, &fl), 0);
    poll_loop loop;
    gui_recorder screen(loop);
    int waits = 0;
    fake_ms = 5'000'000;
    set_clock([] { return fake_ms; });
    set_app_loop(&loop);
    gui_set_backend(&screen);
    batch_mode = 1;
    // Whenever the loop goes idle, an event is posted that moves the clock on by one second. The
    // third one, at 5,003,000 ms, also releases the lock, so the read must end after exactly three
    // waits.
    loop.set_idle_handler([&](long) {
        loop.post([&] {
            fake_ms += 1000;
            if (++waits == 3) {
                fl.l_type = F_UNLCK;
                fcntl(held, F_OFD_SETLK, &fl);
            }
        });
        return false;
    });
    int r = dobj_read(log, IOF_FIRST, 0);
    // The globals point to the local loop and screen and the handler captures locals, so all of it
    // is undone before the checks and before these objects go out of scope.
    loop.set_idle_handler(nullptr);
    batch_mode = 0;
    gui_set_backend(nullptr);
    set_app_loop(nullptr);
    set_clock(nullptr);
    ::close(held);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), NAME), "rec-0001");
    // TearDown closes and frees only the members of the fixture, so this local object has to be
    // cleaned up here.
    dobj_close(log);
    std::free(log_image);
}

INSTANTIATE_TEST_SUITE_P(engines, dict_object_access, ::testing::Values(rdbms_engine::sqlite, rdbms_engine::postgres),
                         [](const auto& i) { return i.param == rdbms_engine::sqlite ? "sqlite" : "postgres"; });

}  // namespace
