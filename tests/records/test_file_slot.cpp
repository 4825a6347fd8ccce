// The least-used rule: free_file_slot closes the least recently used file of any level, and the
// closed object comes back to its record when it is next used.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "objects_fixture.h"
#include "records/key_image.h"
#include "records/mf_store.h"
#include "records/obj_layer.h"
#include "records/scroll.h"

namespace {

// Sets up three sequential files and a memory file on the current level and a text file on a
// second level. Files a, b and c stay closed until their first read, so the order of reads in a
// test decides which was used least recently.
class file_slots : public objects_test {
protected:
    uint32_t a = 0, bb = 0, ex = 0, mem = 0, get_mem = 0;
    desc_builder b2;
    test_level level2;
    uint32_t c = 0;

    std::string sfile(const std::string& name) {
        std::string body;
        // The name must have two characters: "fa", "-rec-" and one digit make exactly the 8 bytes
        // of field r.
        for (int i = 1; i <= 5; i++) body += name + "-rec-" + std::to_string(i);  // 8 bytes
        return dir.write(name, body);
    }

    void SetUp() override {
        objects_test::SetUp();
        b.field("r", 8, 'A');
        a = b.object({.name = "a", .file = sfile("fa"), .letter = 'S', .fields = {"r"}, .keys = {}});
        bb = b.object({.name = "b", .file = sfile("fb"), .letter = 'S', .fields = {"r"}, .keys = {}});
        ex = b.object({.name = "ex", .file = sfile("fx"), .letter = 'S', .fields = {"r"}, .keys = {}});
        mem = b.object({.name = "mem", .file = "mem", .letter = 'M', .fields = {"r"}, .keys = {{{{"r", false}}, 1}}});
        get_mem = b.get_operand(mem, 0, 1, NAV_LOOKUP);
        b2.field("r", 8, 'A');
        // A text file on the other level: a close for its open must not leave it another's driver.
        c = b2.object({.name = "c", .file = dir.write("fc", "fc-rec-1\nfc-rec-2\nfc-rec-3\n"), .letter = 'T',
                       .fields = {"r"}, .keys = {}});
        level2.load(b2);
        load();
        // Chains the second level behind the current one. This link is how free_file_slot reaches
        // the files there.
        level.ctx.next = &level2.ctx;
        // Opened here and not by a read, because the open mode matters: an exclusive file must
        // never be given up.
        ASSERT_EQ(do_open(obj(ex), 0, OPEN_EXCLUSIVE, 0, 1), 0);
        ASSERT_EQ(do_open(obj(mem), 0, OPEN_CREATE, 0, 1), 0);
    }

    // Opens the file if it is closed, and continues after the remembered record. A failure comes
    // back as text, so a failed comparison shows iserrno.
    std::string next(uint32_t o) {
        if (obj_read_seq(obj(o), NAV_NEXT, nullptr, 0) < 0) return "error " + std::to_string(iserrno);
        return text_at(record(o), o, "r", 8);
    }
    // Reads one record of the level-2 object with that level current.
    std::string next_c() {
        // The read works on the current level, so the other level is switched in for the call and
        // the first one is put back before returning.
        set_level(&level2.ctx);
        std::string s = obj_read_seq(level2.ops.data() + c, NAV_NEXT, nullptr, 0) < 0
                            ? "error"
                            : std::string(reinterpret_cast<char*>(level2.data.data() + b2.record_at(c)), 8);
        set_level(&level.ctx);
        return s;
    }
    obj_info* info_c() { return &level2.objects[0]; }
};

TEST_F(file_slots, ClosesTheLeastUsedFileAndTheReopenedOneContinues) {
    EXPECT_EQ(next(a), "fa-rec-1");
    EXPECT_EQ(next(bb), "fb-rec-1");
    EXPECT_EQ(next(ex), "fx-rec-1");
    EXPECT_EQ(next(a), "fa-rec-2");  // a is now the most recent

    // By last use the order is b, ex, a. The first argument pair (1, 0) asks for one slot for a
    // plain open.
    ASSERT_EQ(free_file_slot(1, 0), 1);
    EXPECT_EQ(info(bb)->handle, -1) << "b was used least recently";
    EXPECT_GE(info(a)->handle, 0);
    EXPECT_FALSE(pos_is_null(info(bb)->saved_pos)) << "its record is remembered";
    EXPECT_EQ(next(bb), "fb-rec-2") << "the reopened file continues after its record";

    // Reading b made it the most recent, so now a goes first and b second. That leaves only ex and
    // mem open, and the fourth call finds nothing to close.
    ASSERT_EQ(free_file_slot(1, 0), 1);
    EXPECT_EQ(info(a)->handle, -1);
    ASSERT_EQ(free_file_slot(1, 0), 1);
    EXPECT_EQ(info(bb)->handle, -1);
    EXPECT_EQ(free_file_slot(1, 0), 0) << "an exclusive file and a memory file are never closed";
    EXPECT_GE(info(ex)->handle, 0);
    EXPECT_GE(info(mem)->handle, 0);
    EXPECT_EQ(next(a), "fa-rec-3");
    EXPECT_EQ(next(bb), "fb-rec-3");
}

TEST_F(file_slots, TiesGoToTheFirstObjectMetAndOtherLevelsCount) {
    EXPECT_EQ(next(a), "fa-rec-1");
    EXPECT_EQ(next(bb), "fb-rec-1");
    EXPECT_EQ(next_c(), "fc-rec-1");
    // The stamps are set by hand to force a tie, which ordinary reads would not give.
    info(a)->stamp = info(bb)->stamp = 7;
    ASSERT_EQ(free_file_slot(1, 0), 1);
    EXPECT_EQ(info(a)->handle, -1) << "equal stamps: the earlier object";
    EXPECT_GE(info(bb)->handle, 0);

    // Zero is below the 7 of b, so the search has to go on to the second level instead of stopping
    // at the first open file it meets.
    info_c()->stamp = 0;
    ASSERT_EQ(free_file_slot(1, 0), 1);
    EXPECT_EQ(info_c()->handle, -1) << "the oldest file is on the other level";
    EXPECT_EQ(current_level, &level.ctx) << "the current level is made current again";
    EXPECT_EQ(next_c(), "fc-rec-2");
}

TEST_F(file_slots, LockedFilesAreKeptAndADatabaseOpenGivesUpALookupHandle) {
    EXPECT_EQ(next(a), "fa-rec-1");
    // b has not been opened, so a is the only ordinary file open. Marking it as locked leaves no
    // candidate at all.
    info(a)->lock_word = LOCK_HELD;
    EXPECT_EQ(free_file_slot(1, 1), 0) << "a database open never closes a plain file";
    EXPECT_EQ(free_file_slot(1, 0), 0) << "a file holding a record lock is not closed";
    info(a)->lock_word = 0;

    // The memory file is empty. What matters is that the lookup opens a second handle beside the
    // main one, and only that second handle is given up below.
    std::memcpy(key_image, "zz", 2);
    lookup(get_mem);
    ASSERT_GE(info(mem)->lookup_handle, 0);
    ASSERT_EQ(free_file_slot(1, 1), 1);
    EXPECT_EQ(info(mem)->lookup_handle, -1);
    EXPECT_GE(info(mem)->handle, 0);
    EXPECT_GE(info(a)->handle, 0);
}

TEST_F(file_slots, AMemoryFilesWorkFileIsACandidateOfPlainOpens) {
    EXPECT_EQ(next(a), "fa-rec-1");
    // Large records spill to the memory file's work file.
    desc_builder wb;
    wb.field("big", 1000, 'A');
    uint32_t w = wb.object({.name = "w", .file = "w", .fields = {"big"}, .keys = {{{{"big", false}}, 1}}});
    test_level wl;
    wl.load(wb);
    level2.ctx.next = &wl.ctx;
    // Its destructor runs before wl is destroyed, also when an ASSERT returns early. It closes the
    // objects and memory files with their own level current, then cuts the link, so the chain does
    // not lead to a dead level.
    struct unchain {
        prog_ctx* home;
        prog_ctx* added;
        ~unchain() {
            set_level(added);
            close_level_objects(1);
            memfile_close_all(1);
            set_level(home);
            home->next->next = nullptr;
        }
    } guard{&level.ctx, &wl.ctx};
    set_level(&wl.ctx);
    unsigned char* wo = wl.ops.data() + w;
    unsigned char* rec = wl.data.data() + wb.record_at(w);
    ASSERT_EQ(do_open(wo, 0, OPEN_CREATE, 0, 1), 0);
    // 400 records of 1000 bytes are enough to make the memory file open a work file, as the check
    // of work_fd confirms.
    for (int i = 0; i < 400; i++) {
        std::snprintf(reinterpret_cast<char*>(rec), 1000, "%06d", i);
        ASSERT_EQ(obj_insert(wo, 0, nullptr), 0) << i;
    }
    memfile* mf = wl.ctx.memfiles->files;
    ASSERT_GE(mf->work_fd, 0);
    set_level(&level.ctx);

    // File a was read before the inserts, so it is closed first and the work file second.
    ASSERT_EQ(free_file_slot(1, 0), 1);
    EXPECT_EQ(info(a)->handle, -1) << "the older of the two";
    EXPECT_GE(mf->work_fd, 0);
    ASSERT_EQ(free_file_slot(1, 0), 1);
    EXPECT_EQ(mf->work_fd, -1) << "the work file closes";
    EXPECT_EQ(free_file_slot(1, 1), 0) << "never for a database open";

    set_level(&wl.ctx);
    // The key is the whole 1000-byte field. Only the six digits differ between the records, so
    // replacing them in the buffer of the last insert gives the full key of record 7.
    std::memcpy(rec, "000007", 6);
    ASSERT_EQ(obj_read_key(wo, 0, nullptr, 0), 0) << "the work file reopens on demand";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 6), "000007");
}

TEST_F(file_slots, AScrollListsFileIsACandidateOfPlainOpens) {
    scoped_env temp("TEMP", dir.str().c_str());
    EXPECT_EQ(next(a), "fa-rec-1");
    scroll_list* list = scroll_new(40);  // items this large live in the file from the first one
    ASSERT_NE(list, nullptr);
    // Frees the list on every way out, including the early return of a failed ASSERT.
    struct drop {
        scroll_list* l;
        ~drop() { scroll_free(l); }
    } guard{list};
    std::string item(40, 'x');
    for (char c : {'p', 'q', 'r'}) {
        item[0] = c;
        ASSERT_EQ(scroll_put(list, item.data(), 0), 0);
    }
    ASSERT_GE(list->fd.get(), 0);
    // Read after the puts, which makes the order of use a, the list, b.
    EXPECT_EQ(next(bb), "fb-rec-1");

    ASSERT_EQ(free_file_slot(1, 0), 1);
    EXPECT_EQ(info(a)->handle, -1) << "the oldest";
    EXPECT_GE(list->fd.get(), 0);
    ASSERT_EQ(free_file_slot(1, 0), 1);
    EXPECT_EQ(list->fd.get(), -1) << "the list's file is older than b";
    EXPECT_GE(info(bb)->handle, 0);

    // -1 stands before the first item, so a step of 1 delivers the item starting with 'p'.
    list->current = -1;
    std::string out(40, '\0');
    ASSERT_EQ(scroll_get(list, out.data(), 1), 0) << "the file reopens on the next access";
    EXPECT_EQ(out[0], 'p');
    EXPECT_EQ(free_file_slot(1, 1), 0) << "never for a database open";
    EXPECT_GE(list->fd.get(), 0);
}

// Out of file handles for real: an open that fails with 24 closes the least-used file and
// is repeated.
TEST_F(file_slots, AnOpenOutOfHandlesClosesTheLeastUsedFileAndRetries) {
    EXPECT_EQ(next(a), "fa-rec-1");
    EXPECT_EQ(next(bb), "fb-rec-1");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    tight.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> fillers;  // every handle below the limit taken
    // Opens /dev/null until the system refuses, which leaves no handle for the next open.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) fillers.push_back(fd);
    // The first read of c has to open its file, so this is the call that meets the exhausted
    // limit. File a is older than b and gives up its handle.
    std::string third = next_c();
    // Handles and limit are restored before the checks, since the last one reopens a and needs a
    // free handle.
    for (int fd : fillers) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(third, "fc-rec-1") << "the open succeeded on its retry";
    EXPECT_EQ(info(a)->handle, -1) << "the least used file was closed for it";
    EXPECT_GE(info(bb)->handle, 0);
    EXPECT_EQ(next(a), "fa-rec-2");
}

}  // namespace
