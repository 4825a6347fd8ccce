/*
 * Keeps two fixed-size areas and a table of text items, each obtained zeroed on first use.
 * Allocation advances an area's break and lowers its free count, and the setbss functions wind
 * both back. Because the areas do not move, links are kept as offsets, and a text item refers to
 * its text by its offset in the operation area. Running out of room ends in compile_fatal.
 */
#include "frontend/areas.h"

#include <cstdlib>
#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "frontend/diag.h"

namespace {

// brk and free change together: start + size - brk equals free at all times.
struct area {
    unsigned char* start = nullptr;
    unsigned char* brk = nullptr;
    size_t free = 0;
};

area op_store, data_store;
unsigned char* items = nullptr;  // text item table, TEXT_ITEM_ENTRIES entries of 5 bytes
int item_count = 0;

// The area's space, zeroed, made with its first use; `refused` is the fatal error without it.
area& store_ready(area& a, size_t size, const char* refused) {
    if (!a.start) {
        a.start = static_cast<unsigned char*>(std::calloc(size, 1));
        if (!a.start) compile_fatal(refused, nullptr);
        a.brk = a.start;
        a.free = size;
    }
    return a;
}

area& op_store_ready() {
    if (!op_store.start) {
        store_ready(op_store, OP_AREA_SIZE, "Can't malloc procedure header space");
        // Publishes the start for the inline op_addr and op_offset, which call op_area() while it
        // is still null.
        areas_detail::op_start = op_store.start;
    }
    return op_store;
}

area& data_store_ready() { return store_ready(data_store, DATA_AREA_SIZE, "Can't malloc data table space"); }

// The break can move down or stay, not up, and has to lie inside the area. A null address means
// the start.
void reset_break(area& a, size_t size, unsigned char* brk, const char* above, const char* outside) {
    if (!brk) brk = a.start;
    if (brk > a.brk) compile_fatal(above, nullptr);
    if (brk < a.start || brk >= a.start + size) compile_fatal(outside, nullptr);
    a.brk = brk;
    a.free = static_cast<size_t>(a.start + size - brk);
}

}  // namespace

unsigned char* areas_detail::op_start = nullptr;

unsigned char* alloc_op(size_t n) {
    area& a = op_store_ready();
    if (n > a.free) compile_fatal("Exceeded maximum operations table limit", nullptr);
    unsigned char* p = a.brk;
    // The calloc zeros are not enough: after setbss the bytes may hold an earlier allocation's
    // contents.
    std::memset(p, 0, n);
    a.brk += n;
    a.free -= n;
    return p;
}

unsigned char* alloc_data(size_t n) {
    area& a = data_store_ready();
    size_t skip = 0;
    // Even sizes go to a multiple of 4. At offset 5 the skip is 1, then 2 more because 6 is not a
    // multiple, giving 8; at offset 7 a skip of 1 suffices.
    if (n % 2 == 0) {
        size_t at = static_cast<size_t>(a.brk - a.start);
        if (at % 2) skip = 1;
        if ((at + skip) % 4) skip += 2;
    }
    // Testing skip first keeps a.free - skip from wrapping around below zero.
    if (skip > a.free || n > a.free - skip) compile_fatal("Can't allocate sufficient data space", nullptr);
    a.brk += skip;
    a.free -= skip;
    unsigned char* p = a.brk;
    std::memset(p, 0, n);
    a.brk += n;
    a.free -= n;
    return p;
}

void setbss(unsigned char* brk) {
    reset_break(op_store_ready(), OP_AREA_SIZE, brk, "setbss - new break more than old break",
                "setbss - new break not in table");
}

void dsetbss(unsigned char* brk) {
    reset_break(data_store_ready(), DATA_AREA_SIZE, brk, "dsetbss - new break more than old break",
                "dsetbss - new break not in table");
}

unsigned char* put_data(const void* src, size_t n) {
    unsigned char* p = alloc_op(n);
    if (n) std::memcpy(p, src, n);
    return p;
}

unsigned char* put_string(const char* s) { return put_data(s, std::strlen(s) + 1); }
unsigned char* put_text(const char* s) { return put_string(s); }
unsigned char* put_name(const char* s) { return put_string(s); }

unsigned char* dput_data(const void* src, size_t n) {
    unsigned char* p = alloc_data(n);
    if (n) std::memcpy(p, src, n);
    return p;
}

int add_text_item(uint32_t offset, char kind, int length) {
    if (!items) {
        items = static_cast<unsigned char*>(std::calloc(TEXT_ITEM_ENTRIES, TXI_SIZE));
        if (!items) compile_fatal("Can't malloc text item table", nullptr);
    }
    // Stops at item 65534, so an item number fits the 16 bits make_text_op stores it in.
    if (item_count + 1 >= TEXT_ITEM_ENTRIES) compile_fatal("Too many entries in text item table", nullptr);
    if (length <= 0) length = offset ? static_cast<int>(std::strlen(reinterpret_cast<const char*>(op_addr(offset)))) : 0;
    int number = ++item_count;
    unsigned char* e = items + number * TXI_SIZE;
    e[TXI_KIND] = static_cast<unsigned char>(kind);
    // One byte holds the length, so 300 is stored as 0 and the reader has to measure the text up
    // to its NUL.
    e[TXI_LENGTH] = length > 255 ? 0 : static_cast<unsigned char>(length);
    put_be24(e + TXI_TEXT, offset);
    return number;
}

int put_text_item(const char* s, char kind) { return add_text_item(op_offset(put_string(s)), kind, 0); }

// Takes the text offset and length from the operation, registers them as an item, and rewrites the
// operation in place. The operands have to be read before the item number is stored over them.
unsigned char* make_text_op(unsigned char* op, char kind) {
    uint32_t text = get_be24(op + OPR_A);
    int length = static_cast<uint16_t>(get_be16(op + OPR_W));
    // A literal's text is stored without a terminator, but readers of the item table measure
    // long items up to a NUL: register a terminated copy when the text is not followed by one.
    unsigned char* t = op_addr(text);
    if (t && t + length < op_break() && t[length] != 0) {
        // The extra byte is already zero from alloc_op and serves as the terminator. t and op stay
        // valid because the area does not move.
        unsigned char* copy = alloc_op(static_cast<size_t>(length) + 1);
        std::memcpy(copy, t, static_cast<size_t>(length));
        text = op_offset(copy);
    }
    int number = add_text_item(text, kind, length);
    op[OPR_OPCODE] = OP_PUSH_TEXT_ITEM;
    put_be16(op + OPR_A_WORD, number);
    op[OPR_A_BYTE] = 0;
    return op;
}

// Entries beyond the count are not cleared; add_text_item rewrites kind, length and offset when it
// reuses one.
void set_text_item_count(int count) { item_count = count; }
int text_item_count() { return item_count; }
const unsigned char* text_item_table() { return items; }

// Going through op_store_ready makes these accessors usable before anything has been allocated.
unsigned char* op_area() { return op_store_ready().start; }
unsigned char* op_break() { return op_store_ready().brk; }
size_t op_free() { return op_store_ready().free; }

unsigned char* data_area() { return data_store_ready().start; }
unsigned char* data_break() { return data_store_ready().brk; }
size_t data_free() { return data_store_ready().free; }
// 0 is the result for null and for the first byte of the area alike.
uint32_t data_offset(const void* p) {
    return p ? static_cast<uint32_t>(static_cast<const unsigned char*>(p) - data_store_ready().start) : 0;
}
