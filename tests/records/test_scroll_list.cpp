// Scroll lists: memory form, the move to a private temporary file, steps and the cursor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/iserrno.h"
#include "engine/prog_ctx.h"
#include "records/engine_services.h"
#include "records/level_lists.h"
#include "records/scroll.h"
#include "tests/support/support.h"

namespace {

// Drives scroll lists of fixed-size items through puts, steps and resets, and watches where the
// items are kept: in memory at first, later in a file in a temporary directory. The tests append
// numbered items, set the list's current position by hand and read back with step(), so a wrong
// item shows by its number. The fixture frees the list it holds in TearDown, so a test that frees
// it earlier must clear the pointer.
class scroll_lists : public ::testing::Test {
protected:
    temp_dir tmp;
    // Must be declared after tmp, whose path it needs. It sends the lists' files to a directory of
    // the test's own, where files_in_temp() can count them.
    scoped_env temp_env{"TEMP", tmp.str().c_str()};
    scroll_list* list = nullptr;

    void TearDown() override { scroll_free(list); }

    static std::string item(int i, int size = 18) {
        std::string s(size_t(size), '\0');
        // The bytes after the number stay null, and the returned string has the full item size, so
        // comparisons cover the padding too.
        std::snprintf(s.data(), s.size(), "item%d", i);
        return s;
    }
    void append(int n, int size = 18) {
        for (int i = 0; i < n; i++) ASSERT_EQ(scroll_put(list, item(i, size).data(), 0), 0) << i;
    }
    std::string step(int by, int* result = nullptr) {
        std::string out(size_t(list->item_size), '\0');
        int r = scroll_get(list, out.data(), by);
        if (result) *result = r;
        // A failed step gives an empty text, which can't be mistaken for an item, as those have
        // the full size.
        return r == 0 ? out : std::string();
    }
    int files_in_temp() {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(tmp.path())) n += e.path().filename().string().rfind("SL", 0) == 0;
        return n;
    }
};

TEST_F(scroll_lists, ThePositionListMovesToAFileAtItsHundredAndTwentiethItem) {
    list = scroll_new(18);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->capacity, 40);
    append(119);
    EXPECT_NE(list->items, nullptr) << "119 items stay in memory";
    EXPECT_EQ(list->capacity, 120);
    EXPECT_EQ(files_in_temp(), 0);
    // The 120th put makes the move: the memory is given up, and the file must hold the 119 earlier
    // items as well, 120 * 18 = 2160 bytes.
    ASSERT_EQ(scroll_put(list, item(119).data(), 0), 0);
    EXPECT_EQ(list->items, nullptr);
    ASSERT_EQ(files_in_temp(), 1);
    std::string name = std::filesystem::path(list->file_name).filename().string();
    EXPECT_EQ(name.rfind("SL", 0), 0u) << name;
    struct stat st{};
    ASSERT_EQ(stat(list->file_name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 120 * 18);

    // -1 stands before the first item, so a step of 1 reads item 0.
    list->current = -1;
    EXPECT_EQ(step(1), item(0)) << "the first item appended";
    list->current = 118;
    EXPECT_EQ(step(1), item(119));
}

TEST_F(scroll_lists, StepsAndTheCursorAtBothEnds) {
    for (int size : {18, 36}) {
        SCOPED_TRACE(size);
        list = scroll_new(size);
        append(3, size);
        EXPECT_EQ(list->items == nullptr, size > 18) << "larger items live in the file";
        int r = 0;
        EXPECT_EQ(step(0), item(2, size)) << "the last appended is current";
        EXPECT_EQ(step(1, &r), "");
        EXPECT_EQ(r, 1);
        // Stepping past the end leaves the position at 3, one beyond the last item, so a step back
        // reads item 2 again.
        EXPECT_EQ(list->current, 3);
        EXPECT_EQ(step(-1), item(2, size));
        EXPECT_EQ(step(-1), item(1, size));
        EXPECT_EQ(step(-1), item(0, size));
        EXPECT_EQ(step(-1, &r), "");
        EXPECT_EQ(r, -1);
        EXPECT_EQ(iserrno, ISE_LIST_START);
        EXPECT_EQ(list->current, -1);
        EXPECT_EQ(step(1), item(0, size));

        ASSERT_EQ(scroll_put(list, item(7, size).data(), 1), 0);
        EXPECT_EQ(step(0), item(7, size)) << "overwritten in place";
        EXPECT_EQ(list->count, 3);

        scroll_reset(list, 1, 1);
        EXPECT_EQ(step(0, &r), "");
        EXPECT_EQ(iserrno, ISE_NO_CURRENT);
        EXPECT_EQ(scroll_put(list, item(1, size).data(), 1), -1) << "nothing to overwrite";
        append(3, size);
        // After this reset the direction is turned round: from 1, a step of +1 reads item 0 and -1
        // then reads item 1.
        list->current = 1;
        EXPECT_EQ(step(1), item(0, size)) << "a reversed list steps back on +1";
        EXPECT_EQ(step(-1), item(1, size));
        scroll_free(list);
        list = nullptr;
    }
}

TEST_F(scroll_lists, AClosedFileIsReopenedAndFreeingDeletesIt) {
    list = scroll_new(18);
    append(130);
    std::string name = list->file_name;
    ASSERT_FALSE(name.empty());
    scroll_close_all();
    EXPECT_EQ(list->fd.get(), -1);
    // The next step finds the descriptor closed and opens the file again by itself.
    list->current = 9;
    EXPECT_EQ(step(1), item(10));
    EXPECT_GE(list->fd.get(), 0);
    ASSERT_EQ(scroll_put(list, item(130).data(), 0), 0);
    EXPECT_EQ(list->count, 131);
    scroll_free(list);
    list = nullptr;
    EXPECT_NE(access(name.c_str(), F_OK), 0);
    EXPECT_EQ(files_in_temp(), 0);
}

TEST_F(scroll_lists, ListsChainOnTheLevelNewestFirst) {
    list = scroll_new(18);
    scroll_list* second = scroll_new(4);
    EXPECT_EQ(scroll_level_head(), second);
    EXPECT_EQ(second->next, list);
    scroll_free(second);
    EXPECT_EQ(scroll_level_head(), list);
    scroll_free(nullptr);
    scroll_reset(nullptr, 0, 1);
}

}  // namespace

namespace {

// A program level owns its scroll lists: when the level goes, its lists and their files go too,
// and a list freed before its level unchains itself from that level even when another is current.
TEST_F(scroll_lists, ALevelsListsAndTheirFilesGoWithTheLevel) {
    rec_level* outer = engine_calls.current_level();
    auto* level = new prog_ctx;
    engine_calls.set_level(level);
    scroll_list* spilled = scroll_new(18);
    scroll_list* first = scroll_new(18);
    ASSERT_NE(spilled, nullptr);
    ASSERT_NE(first, nullptr);
    list = spilled;
    append(130);
    // append() works on list, but the level owns these lists; clearing the pointer keeps TearDown
    // from freeing one a second time.
    list = nullptr;
    ASSERT_EQ(files_in_temp(), 1);
    EXPECT_EQ(lists_of_level(level).scrolls, first);
    engine_calls.set_level(outer);

    scroll_free(first);  // freed while another level is current
    // first was the head of the level's chain, so the head must move on to spilled although outer
    // is current.
    EXPECT_EQ(lists_of_level(level).scrolls, spilled);
    EXPECT_EQ(lists_of_level(outer).scrolls == spilled, false);
    delete level;
    EXPECT_EQ(files_in_temp(), 0) << "the spilled list's file goes with its level";
}

}  // namespace
