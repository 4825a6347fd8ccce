// Closing objects, CLOSE ALL and REMOVE.
#include <filesystem>
#include <string>

#include "files/srv.h"
#include "objects_fixture.h"
#include "records/nav.h"
#include "records/obj_layer.h"
#include "records/scroll.h"

namespace {

// Closes file objects in several ways and checks what is left of the handle, the remembered
// position and the file on disk. SetUp writes two files and describes four objects before load(),
// two of them on the same path. The tests open an object with do_open or by a first read, then
// close it through close_object, free_file_slot, remove_object or close_all_objects. The outcome
// is read from the object's obj_info, where a handle of -1 means closed, and from the file system.
class object_closes : public objects_test {
protected:
    uint32_t a = 0, same = 0, other = 0, tmp = 0;
    std::string path_a, path_other;

    void SetUp() override {
        objects_test::SetUp();
        path_a = dir.write("shared", "rec-0001rec-0002rec-0003");
        path_other = dir.write("other", "oth-0001");
        // Eight characters a record, so the 24 bytes in path_a are three records, rec-0001 to
        // rec-0003.
        b.field("r", 8, 'A');
        a = b.object({.name = "a", .file = path_a, .letter = 'S', .fields = {"r"}, .keys = {}});
        same = b.object({.name = "same", .file = path_a, .letter = 'S', .fields = {"r"}, .keys = {}});
        other = b.object({.name = "other", .file = path_other, .letter = 'S', .fields = {"r"}, .keys = {}});
        tmp = b.object({.name = "tmp", .file = dir.str() + "/unused", .letter = 'S', .fields = {"r"}, .keys = {}});
        load();
    }
};

TEST_F(object_closes, RememberingWithoutACurrentRecordKeepsNoPosition) {
    ASSERT_EQ(do_open(obj(a), 0, 0, 0, 1), 0);
    ASSERT_EQ(close_object(obj(a), 1), 0);
    EXPECT_TRUE(pos_is_null(info(a)->saved_pos));
    EXPECT_EQ(info(a)->state & OST_NO_CURRENT, OST_NO_CURRENT);
    ASSERT_EQ(obj_read_seq(obj(a), NAV_NEXT, nullptr, 0), 0);
    EXPECT_EQ(text_at(record(a), a, "r", 8), "rec-0001") << "the reopen positions afresh";
}

// CLOSE forgets the record: the next GET NEXT starts at the first record again. A file closed
// to free a slot comes back to its record, unless a CLOSE came after.
TEST_F(object_closes, GetNextAfterCloseStartsAfreshUnlessTheSlotWasOnlyFreed) {
    struct close_case {
        const char* what;
        bool free_slot;    // closed first by the least-used rule
        bool plain_close;  // then (or only) the CLOSE statement's close
        const char* next;  // what GET NEXT returns afterwards
    };
    const close_case cases[] = {
        {"CLOSE", false, true, "rec-0001"},
        {"file slot freed", true, false, "rec-0003"},
        {"file slot freed, then CLOSE", true, true, "rec-0001"},
    };
    uint32_t next = b.get_operand(a, 0, 0, NAV_NEXT);
    // The operand was added after SetUp had loaded the level, so the level is loaded again before
    // the operand is used.
    load();
    for (const close_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(get_record(next, 2, 0), 0);
        ASSERT_EQ(get_record(next, 2, 0), 0);
        ASSERT_EQ(text_at(record(a), a, "r", 8), "rec-0002");
        if (c.free_slot) {
            // No other object is open in this test, so the slot given up must be a's; the handle
            // check below confirms it.
            ASSERT_EQ(free_file_slot(1, 0), 1);
        }
        if (c.plain_close) {
            ASSERT_EQ(close_object(obj(a), 0), 0);
        }
        ASSERT_EQ(info(a)->handle, -1);
        // Nothing calls do_open here: GET NEXT reopens the file itself. With rec-0002 current
        // before, a kept position gives rec-0003 and a forgotten one rec-0001.
        ASSERT_EQ(get_record(next, 2, 0), 0) << iserrno;
        EXPECT_EQ(text_at(record(a), a, "r", 8), c.next);
        // A plain close forgets the position, so the next case starts at rec-0001 again.
        ASSERT_EQ(close_object(obj(a), 0), 0);
    }
}

TEST_F(object_closes, RemoveClosesTheOtherObjectsOnTheFileThenErasesIt) {
    ASSERT_EQ(do_open(obj(a), 0, 0, 0, 1), 0);
    ASSERT_EQ(do_open(obj(same), 0, 0, 0, 1), 0);
    ASSERT_EQ(do_open(obj(other), 0, 0, 0, 1), 0);
    EXPECT_EQ(remove_object(obj(a)), 0);
    EXPECT_EQ(info(a)->handle, -1);
    EXPECT_EQ(info(same)->handle, -1) << "the other object on the same file is closed first";
    EXPECT_GE(info(other)->handle, 0);
    EXPECT_FALSE(std::filesystem::exists(path_a));
    EXPECT_TRUE(std::filesystem::exists(path_other));
    EXPECT_EQ(info(a)->kind, 0) << "the descriptor's letter is taken again on next use";
    EXPECT_NE(remove_object(obj(a)), 0) << "a missing file: the erase result is returned";
}

TEST_F(object_closes, OnlyTheFinalCloseAllErasesTemporaryFiles) {
    ASSERT_EQ(do_open(obj(tmp), 0, OPEN_CREATE | OPEN_TEMPORARY, 0, 1), 0);
    // The read opens the object on demand and makes a record current; without one the close below
    // would have no position to remember.
    ASSERT_EQ(obj_read_seq(obj(other), NAV_NEXT, nullptr, 0), 0);
    std::string name = info(tmp)->open_name;
    ASSERT_TRUE(std::filesystem::exists(name));
    close_all_objects(0);
    EXPECT_EQ(info(tmp)->handle, -1);
    EXPECT_EQ(info(other)->handle, -1);
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_FALSE(pos_is_null(info(other)->saved_pos)) << "a non-final close remembers the record";
    EXPECT_NE(io_use_clock, 0u);
    // Both objects are closed by now, so the erasing must not depend on the temporary file still
    // being open.
    close_all_objects(1);
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_FALSE(info(tmp)->state & OST_TEMPORARY);
    EXPECT_EQ(io_use_clock, 0u);
}

// Work files of memory files and of scroll lists that have grown do not outlive the program:
// the final close deletes them with their owners, and the program's end deletes what is left.
class work_files : public objects_test {};

TEST_F(work_files, DeletedByTheFinalCloseAndAtTheProgramsEnd) {
    struct end_case {
        const char* what;
        void (*end)();
    };
    const end_case cases[] = {
        {"final close", [] { close_all_objects(1); }},
        {"program end without the final close", [] { io_shutdown(); }},
    };
    b.field("big", 1000, 'A');
    uint32_t m = b.object({.name = "m", .file = "m", .letter = 'M', .fields = {"big"}, .keys = {{{{"big", false}}, 1}}});
    load();
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory through TEMP, so count() sees just the work files made
        // in this round.
        temp_dir work;
        scoped_env temp("TEMP", work.str().c_str());
        auto count = [&] {
            int n = 0;
            for (auto& e : std::filesystem::directory_iterator(work.path())) {
                std::string name = e.path().filename().string();
                n += name.rfind("MEM", 0) == 0 || name.rfind("SL", 0) == 0;
            }
            return n;
        };
        // OPEN_CREATE starts from an empty file, so the second case can insert the same 100 keys
        // without duplicates.
        ASSERT_EQ(do_open(obj(m), 0, OPEN_CREATE, 0, 1), 0);
        for (int i = 0; i < 100; i++) {
            // The whole field is the unique key; the numbers 000000 to 000099 at its front keep
            // the records apart.
            std::snprintf(reinterpret_cast<char*>(record(m)), 1000, "%06d", i);
            ASSERT_EQ(obj_insert(obj(m), 0, nullptr), 0) << i;
        }
        scroll_list* positions = scroll_new(PB_SIZE);  // the object's list of positions
        ASSERT_NE(positions, nullptr);
        // From here the object owns the list, and closing the object has to delete the list's file
        // too.
        info(m)->scroll = positions;
        unsigned char pos[PB_SIZE] = {};
        for (int i = 0; i < 130; i++) ASSERT_EQ(scroll_put(positions, pos, 0), 0);
        unsigned char row[40] = {};
        // The test keeps no pointer to this list, so its file can go only through the shutdown
        // call itself.
        ASSERT_EQ(scroll_put(scroll_new(40), row, 0), 0);  // a list of rows of another owner
        // Without this count a zero after the end would also pass if no work file had ever been
        // made.
        ASSERT_EQ(count(), 3) << "the memory file's and both lists' files";
        c.end();
        EXPECT_EQ(count(), 0);
    }
}

}  // namespace
