// The operation and data areas and the text item table.
#include "tests/frontend/front_fixture.h"

#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"

using areas = front_test;

namespace {

// Runs f and returns the FATAL line it ended with ("" when it did not end).
template <class F> std::string fatal_of(F f) {
    diag_capture.clear();
    try {
        f();
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.code, -1);
        return diag_lines().empty() ? "?" : diag_lines().back();
    }
    return "";
}

}  // namespace

TEST_F(areas, OperationAreaBumpsAndFillsWithZeros) {
    unsigned char* a = alloc_op(95);
    EXPECT_EQ(a, op_area());
    unsigned char* b = alloc_op(3);
    EXPECT_EQ(op_offset(b), 95u);  // no alignment
    std::memset(b, 0xAA, 3);
    setbss(b);
    unsigned char* c = alloc_op(3);
    EXPECT_EQ(c, b);
    EXPECT_EQ(c[0] | c[1] | c[2], 0) << "reused bytes are zero-filled again";
    setbss(nullptr);
    EXPECT_EQ(alloc_op(1), op_area());
    EXPECT_EQ(op_free(), OP_AREA_SIZE - 1);
}

TEST_F(areas, OperationAreaLimitAndBreakChecks) {
    alloc_op(10);
    unsigned char* rest = alloc_op(op_free());  // exactly the remaining bytes
    EXPECT_NE(rest, nullptr);
    EXPECT_EQ(op_free(), 0u);
    EXPECT_EQ(fatal_of([] { alloc_op(1); }), "FATAL  Exceeded maximum operations table limit");
    setbss(nullptr);
    unsigned char* p = alloc_op(4);
    EXPECT_EQ(fatal_of([&] { setbss(p + 5); }), "FATAL  setbss - new break more than old break");
    EXPECT_EQ(fatal_of([&] { setbss(p - 1); }), "FATAL  setbss - new break not in table");
    unsigned char* d = alloc_data(1);
    EXPECT_EQ(fatal_of([&] { dsetbss(d + 2); }), "FATAL  dsetbss - new break more than old break");
    EXPECT_EQ(fatal_of([&] { dsetbss(d - 1); }), "FATAL  dsetbss - new break not in table");
    dsetbss(nullptr);
    alloc_data(data_free());
    EXPECT_EQ(fatal_of([] { alloc_data(1); }), "FATAL  Can't allocate sufficient data space");
}

TEST_F(areas, DataAreaAlignsEvenSizes) {
    struct align_case {
        size_t brk;     // break before the allocation
        size_t n;
        size_t at;      // where the block starts
        size_t taken;   // bytes taken from the free count
    };
    const align_case cases[] = {
        {1, 1, 1, 1},   // odd size at an odd break: as it stands
        {2, 3, 2, 3},
        {1, 2, 4, 5},   // 4k+1: one byte to even, two more to a multiple of four
        {2, 2, 4, 4},
        {3, 4, 4, 5},
        {4, 2, 4, 2},
        {5, 6, 8, 9},
        {6, 0, 8, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brk * 100 + c.n);
        dsetbss(nullptr);
        // Odd sizes pack without gaps: reach the break with one or two of them.
        if (c.brk % 2) {
            alloc_data(c.brk);
        } else if (c.brk) {
            alloc_data(c.brk - 1);
            alloc_data(1);
        }
        ASSERT_EQ(data_offset(data_break()), c.brk);
        size_t before = data_free();
        unsigned char* p = alloc_data(c.n);
        EXPECT_EQ(data_offset(p), c.at);
        EXPECT_EQ(before - data_free(), c.taken);
    }
    dsetbss(nullptr);
    unsigned char* copy = dput_data("abc", 3);
    EXPECT_EQ(std::memcmp(copy, "abc", 3), 0);
}

TEST_F(areas, TextsAndTextItems) {
    alloc_op(OPH_SIZE);
    unsigned char* s = put_name("cust");
    EXPECT_STREQ(reinterpret_cast<char*>(s), "cust");
    EXPECT_EQ(op_break(), s + 5) << "the NUL is copied";

    std::string t255(255, 'a'), t300(300, 'b');
    EXPECT_EQ(put_text_item(t255.c_str(), 'D'), 1);
    EXPECT_EQ(put_text_item(t300.c_str(), 'H'), 2);
    uint32_t off = op_offset(put_string("Hi"));
    EXPECT_EQ(add_text_item(off, 'M', 0), 3);
    const unsigned char* table = text_item_table();
    EXPECT_EQ(table[1 * TXI_SIZE + TXI_KIND], 'D');
    EXPECT_EQ(table[1 * TXI_SIZE + TXI_LENGTH], 255);
    EXPECT_EQ(table[2 * TXI_SIZE + TXI_LENGTH], 0) << "256 bytes or more: measured by the reader";
    EXPECT_EQ(table[3 * TXI_SIZE + TXI_LENGTH], 2);
    EXPECT_EQ(get_be24(table + 3 * TXI_SIZE + TXI_TEXT), off);
    EXPECT_EQ(text_item_count(), 3);

    set_text_item_count(TEXT_ITEM_ENTRIES - 2);  // 65,533 items so far
    EXPECT_EQ(add_text_item(off, 'M', 2), 65534);
    EXPECT_EQ(fatal_of([&] { add_text_item(off, 'M', 2); }), "FATAL  Too many entries in text item table");
}

TEST_F(areas, LiteralBecomesATranslatableTextItem) {
    alloc_op(OPH_SIZE);
    push_level();
    uint32_t text = op_offset(put_data("Hello", 5));
    unsigned char* op = genop(OP_PUSH_LITERAL);
    put_be24(op + OPR_A, text);
    put_be16(op + OPR_W, 5);
    EXPECT_EQ(make_text_op(op, 'G'), op);
    EXPECT_EQ(op[OPR_OPCODE], OP_PUSH_TEXT_ITEM);
    EXPECT_EQ(get_be16(op + OPR_A_WORD), 1);
    EXPECT_EQ(op[OPR_A_BYTE], 0);
    EXPECT_EQ(get_be16(op + OPR_W), 5);
    const unsigned char* e = text_item_table() + TXI_SIZE;
    EXPECT_EQ(e[TXI_KIND], 'G');
    EXPECT_EQ(e[TXI_LENGTH], 5);
    EXPECT_EQ(get_be24(e + TXI_TEXT), text);
}

TEST_F(areas, LongTranslatableLiteralGetsATerminatedText) {
    // A 300-byte literal is stored without a NUL and the operation follows it directly; its item
    // has length 0, so a reader measures the text: it must end where the literal ends.
    alloc_op(OPH_SIZE);
    push_level();
    std::string text(300, 'x');
    uint32_t at = op_offset(put_data(text.data(), text.size()));
    unsigned char* op = genop(OP_PUSH_LITERAL);
    put_be24(op + OPR_A, at);
    put_be16(op + OPR_W, 300);
    put_be24(op + OPR_NEXT, 0x010203);  // a successor makes the bytes after the text non-zero
    make_text_op(op, 'G');
    const unsigned char* e = text_item_table() + TXI_SIZE;
    EXPECT_EQ(e[TXI_LENGTH], 0);
    EXPECT_EQ(reinterpret_cast<const char*>(op_addr(get_be24(e + TXI_TEXT))), text);
}
