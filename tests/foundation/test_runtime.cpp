/*
 * Checks the runtime's low-level helpers: byte and string routines, a heap that grows by moving a
 * break, the lookup of a field's offset in an op image, the Unix compat answers, and the release
 * of transaction contexts and output buffers. The tests call the helpers directly and compare
 * results, the bytes left behind and errno. Several of them work on process-wide state, such as
 * codepage_mode, the heap, op_table_base and txn_current. They therefore set that state before
 * use, and those that point it at local data clear it again before the data goes away.
 */
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/compat.h"
#include "foundation/heap.h"
#include "foundation/memory.h"
#include "foundation/op_image.h"
#include "foundation/out_buf.h"
#include "foundation/txn_ctx.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

TEST(Memory, CopiesAndCompares) {
    auto z = static_cast<unsigned char*>(zmalloc(100));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(z[i], 0);
    std::free(z);
    char* d = str_dup("hello");
    EXPECT_STREQ(d, "hello");
    std::free(d);
    auto m = static_cast<char*>(mem_dup("abc", 3));
    EXPECT_EQ(std::memcmp(m, "abc", 3), 0);
    std::free(m);
    EXPECT_EQ(byte_cmp("abc", "abc", 3), 0);
    // The difference of the first unequal bytes is returned: 1 - 255 = -254. With signed chars
    // 0xff would be -1 and the result would be 2, which has the wrong sign.
    EXPECT_EQ(byte_cmp("ab\x01", "ab\xff", 3), 1 - 255);  // unsigned bytes
    EXPECT_GT(byte_cmp("b", "a", 1), 0);
    EXPECT_EQ(byte_cmp("x", "y", 0), 0);
    char buf[8] = "abcdefg";
    // The source comes first and the destination second, the reverse of memcpy. Positions 1 to 4
    // take the 'a' in turn, while 'f' and 'g' lie beyond the count and stay.
    byte_copy(buf, buf + 1, 4);  // first byte to last: the first byte smears forward
    EXPECT_STREQ(buf, "aaaaafg");
    byte_fill(buf, 'z', 3);
    byte_zero(buf + 5, 2);
    EXPECT_EQ(std::string(buf, 7), std::string("zzzaa\0\0", 7));
    EXPECT_TRUE(is_float_fmt(0x4000));
    EXPECT_TRUE(is_float_fmt(0x4000 | 0x0400 | 0x45));
    EXPECT_FALSE(is_float_fmt(0x6000));  // binary is tested first
    EXPECT_FALSE(is_float_fmt(0x1000));
    EXPECT_FALSE(is_float_fmt(20));
}

TEST(Memory, CatWithLimit) {
    char buf[16];
    // The filler makes a missing terminator visible: after the cut, position 5 still holds 'X'.
    // The limit counts the whole string and not the part added, so "abc" with limit 5 has room for
    // "de".
    std::memset(buf, 'X', sizeof buf);
    std::strcpy(buf, "abc");
    str_cat_limit(buf, "defgh", 5);
    EXPECT_EQ(std::string(buf, 6), "abcdeX");  // cut: left unterminated
    std::strcpy(buf, "abc");
    str_cat_limit(buf, "de", 5);
    EXPECT_STREQ(buf, "abcde");
    std::strcpy(buf, "abc");
    str_cat_limit(buf, "d", 10);
    EXPECT_STREQ(buf, "abcd");
}

TEST(Memory, CaseConversion) {
    struct {
        char mode;
        const char* in;
        const char* upper;
        const char* lower;
    } cases[] = {
        {'S', "abC1-z", "ABC1-Z", "abc1-z"},
        {'S', "\x82\x61x", "\x82\x41X", "\x82\x61x"},
        {'D', "\x82\x61x", "\x82\x61X", "\x82\x61x"},
        {'D', "a\x82\x41Zb", "A\x82\x41ZB", "a\x82\x41zb"},
    };
    // In mode 'D' the byte 0x82 takes the next byte with it, so the 0x61 after it keeps its value
    // though it equals 'a'. In mode 'S' the same 0x61 is a letter of its own and becomes 0x41.
    for (auto& c : cases) {
        codepage_mode = c.mode;
        char buf[16];
        std::strcpy(buf, c.in);
        str_upper(buf);
        EXPECT_STREQ(buf, c.upper) << c.in;
        std::strcpy(buf, c.in);
        str_lower(buf);
        EXPECT_STREQ(buf, c.lower) << c.in;
    }
    codepage_mode = 'S';
    char same[] = "ABC";
    // The result tells whether the string was changed: "ABC" is upper case already, but lowering
    // it alters it.
    EXPECT_FALSE(str_upper(same));
    EXPECT_TRUE(str_lower(same));
}

TEST(Heap, BreakRules) {
    ASSERT_EQ(heap_reset(nullptr), 0);
    auto first = static_cast<char*>(heap_alloc(0));
    ASSERT_NE(first, HEAP_FAIL);
    // A positive request returns the break as it was before, so the first 40000 bytes begin where
    // the request for 0 pointed.
    EXPECT_EQ(heap_alloc(40000), first);
    auto second = static_cast<char*>(heap_alloc(40000));
    ASSERT_NE(second, HEAP_FAIL);
    // After 40000 bytes the first block has 65536 - 40000 = 25536 left. The second request does
    // not fit there and is not split, so it starts at the next block.
    EXPECT_EQ(second, first + 65536);  // blocks follow each other here
    EXPECT_EQ(heap_alloc(1000), second + 40000);
    EXPECT_EQ(second[39999], 0);
    second[39999] = 7;
    // Shrinking returns the new break: 40000 + 1000 - 1000 = 40000 into the second block.
    // Returning the old one, as sbrk does, would give 41000.
    EXPECT_EQ(heap_alloc(-1000), second + 40000);
    EXPECT_EQ(heap_alloc(-200000), HEAP_FAIL);  // more than is used
    EXPECT_EQ(heap_alloc(65537), HEAP_FAIL);    // larger than one block
    auto full = static_cast<char*>(heap_alloc(65536));
    ASSERT_NE(full, HEAP_FAIL);
    full[65535] = 1;  // the whole request lies inside memory of the region
    EXPECT_EQ(heap_reset(first + 1), -1);
    EXPECT_EQ(heap_reset(first), 0);
    auto again = static_cast<char*>(heap_alloc(10));
    ASSERT_NE(again, HEAP_FAIL);
    EXPECT_EQ(again[0], 0);
    EXPECT_EQ(heap_reset(nullptr), 0);
}

TEST(RecOffs, FollowsTheFieldsMemberChain) {
    // Field descriptor at 100; member nodes at 200 (object 50, offset 4) and 220 (object 60,
    // offset 300).
    std::vector<unsigned char> ops(256, 0);
    // The nodes are linked by offsets from the start of the table. The second node's link stays 0
    // from the zero fill, which ends the chain.
    put_be24(&ops[100 + FD_MEMBERS], 200);
    put_be24(&ops[200 + RECF_OBJECT], 50);
    put_be24(&ops[200 + RECF_NEXT_FIELD], 220);
    put_be16(&ops[200 + RECF_POS], 4);
    put_be24(&ops[220 + RECF_OBJECT], 60);
    // 300 is 0x012C and needs both bytes, so reading just one of them would show.
    put_be16(&ops[220 + RECF_POS], 300);
    op_table_base = ops.data();
    EXPECT_EQ(rec_offs(50, 100), 4);
    EXPECT_EQ(rec_offs(60, 100), 300);
    try {
        // An object that is not in the chain makes rec_offs leave by an exception, so reaching the
        // line after the call is a failure.
        rec_offs(70, 100);
        ADD_FAILURE() << "rec_offs returned";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.code, -1);
        EXPECT_EQ(e.message, "Internal error in rec_offs");
    }
    op_table_base = nullptr;
}

TEST(Compat, Answers) {
    EXPECT_EQ(compat_ttyname(0), nullptr);
    EXPECT_EQ(compat_getuid() + compat_geteuid() + compat_getgid() + compat_getegid(), 4);
    EXPECT_EQ(compat_chown("/nonexistent", 0), 0);
    // errno starts at 5 so that the 0 afterwards shows that the call cleared it, although it
    // returns -1.
    errno = 5;
    EXPECT_EQ(compat_kill(getpid(), 0), -1);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(stub_true(), 1);
}

TEST(TxnCtx, FreeClosesRemovesAndReports) {
    temp_dir d;
    std::string path = d.write("txn", "x");
    auto make = [&](int depth, int temporary) {
        auto c = static_cast<txn_ctx*>(std::calloc(1, sizeof(txn_ctx)));
        // The context and its name are allocated singly and handed over: the test frees neither
        // after txn_ctx_free.
        c->name = strdup(path.c_str());
        c->depth = depth;
        c->fd = open(path.c_str(), O_RDONLY);
        c->temporary = temporary;
        return c;
    };
    txn_ctx* c = make(0, 0);
    txn_current = c;
    EXPECT_EQ(txn_ctx_free(c), 0);
    EXPECT_EQ(txn_current, nullptr);
    EXPECT_TRUE(std::filesystem::exists(path));
    // A depth of 1 is reported as -1, yet the release is still carried out and the temporary file
    // is removed.
    EXPECT_EQ(txn_ctx_free(make(1, 1)), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(txn_ctx_free(nullptr), 0);
}

TEST(OutBuf, Flush) {
    temp_dir d;
    std::string path = (d.path() / "out").string();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    char data[] = "report line\n";
    out_buf b{fd, data, data + std::strlen(data)};
    EXPECT_EQ(flush_out_buf(&b), 0);
    // Moving end back to start marks the text as written. Without that the second flush would put
    // the line into the file twice.
    EXPECT_EQ(b.end, b.start);
    EXPECT_EQ(flush_out_buf(&b), 0);  // empty: nothing written
    close(fd);
    EXPECT_EQ(read_file(path), "report line\n");
    out_buf none{-1, nullptr, nullptr};
    EXPECT_EQ(flush_out_buf(&none), 0);
    EXPECT_EQ(flush_out_buf(nullptr), 0);
    // Three bytes are pending here, so the bad descriptor matters; the empty buffer above succeeds
    // with the same -1.
    out_buf bad{-1, data, data + 3};
    EXPECT_EQ(flush_out_buf(&bad), -1);
}
