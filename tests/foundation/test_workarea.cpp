// The work-area allocator over the private heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/heap.h"
#include "foundation/workarea.h"
#include "tests/support/support.h"

namespace {

bool all_zero(const void* p, size_t n) {
    auto b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

// Each test starts on a fresh heap and gives everything back at its end.
class workarea : public ::testing::Test {
protected:
    char* first = nullptr;
    void SetUp() override {
        first = bss_alloc_chars(8);
        ASSERT_EQ(static_cast<char*>(heap_alloc(0)) - first, 2048) << "a fresh heap";
    }
    void TearDown() override {
        if (first) bss_release(first);
    }
    static char* heap_end() { return static_cast<char*>(heap_alloc(0)); }
};

TEST_F(workarea, PiecesStartOnMultiplesOfEightAndAreZeroed) {
    char* a = bss_alloc_chars(3);
    char* b = bss_alloc_chars(3);
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
    EXPECT_TRUE(all_zero(a, 3));
    EXPECT_TRUE(all_zero(b, 3));
}

TEST_F(workarea, GrowsByTheShortfallInOneStep) {
    // 8 bytes taken of the first 2048: take 1936 more so that 104 stay available.
    char* end = heap_end();
    ASSERT_EQ(end - first, 2048);
    bss_alloc(1936);
    char* big = bss_alloc_chars(10004);
    EXPECT_EQ(big, first + 1944) << "the arena grew in place";
    EXPECT_EQ(heap_end() - end, 9900) << "one step of the shortfall";
    EXPECT_TRUE(all_zero(big, 10004));
    char* small = bss_alloc_chars(1);
    EXPECT_EQ(heap_end() - end, 9900 + 2048) << "a short request grows by 2048";
    EXPECT_EQ(small, big + 10008);
}

TEST_F(workarea, ReleasingToAMarkGivesTheSameAddressesZeroedAgain) {
    char* mark = bss_alloc_chars(16);
    char* a = bss_alloc_chars(100);
    char* b = bss_alloc_chars(5000);
    std::memset(mark, 1, 16);
    std::memset(a, 1, 100);
    std::memset(b, 1, 5000);
    bss_release(mark);
    EXPECT_EQ(bss_alloc_chars(16), mark);
    EXPECT_EQ(bss_alloc_chars(100), a);
    EXPECT_EQ(bss_alloc_chars(5000), b);
    EXPECT_TRUE(all_zero(mark, 16));
    EXPECT_TRUE(all_zero(a, 100));
    EXPECT_TRUE(all_zero(b, 5000));
}

TEST_F(workarea, ReleasingToTheFirstAddressReturnsEverythingToTheHeap) {
    bss_alloc(20000);
    bss_alloc(30000);
    bss_release(first);
    // The heap is gone: its next request starts a fresh one, and so does the arena.
    char* fresh = static_cast<char*>(heap_alloc(0));
    first = bss_alloc_chars(8);
    EXPECT_EQ(first, fresh);
    EXPECT_EQ(heap_end() - first, 2048);
}

TEST_F(workarea, WhenTheArenaMovesTheMarkIsRaisedToTheNewPiece) {
    bss_alloc(20000);
    char* a = bss_alloc_chars(50000);  // more than the heap's first block has left: a new piece
    char* b = bss_alloc_chars(16);
    bss_release(first);
    EXPECT_NE(a, first + 20008);
    EXPECT_EQ(bss_alloc_chars(50000), a);
    EXPECT_EQ(bss_alloc_chars(16), b);
    heap_reset(nullptr);  // the arena cannot give this heap back by itself
    first = nullptr;
}

// Exhaustion ends the program, so it runs in a child process.
TEST(workarea_death, HeapExhaustionIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            try {
                for (;;) bss_alloc(60000);
            } catch (const tidy_up_exit& e) {
                std::fprintf(stderr, "tidy_up(%d)\n", e.code);
                std::exit(3);
            }
        },
        testing::ExitedWithCode(3), "Can't allocate bss \\(errno=[0-9]+\\)\ntidy_up\\(-1\\)");
}

}  // namespace
