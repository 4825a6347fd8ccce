// The compile-time stores: the operation area (header, operations, descriptors, texts, literals),
// the data area (field storage) and the text item table. Both areas grow by bumping a break and
// are never moved, so every link inside the table is a 24-bit offset from the operation area's
// start. Exhaustion is a FATAL diagnostic; no routine returns an error.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t OP_AREA_SIZE = 4194304;    // 4 MB
constexpr size_t DATA_AREA_SIZE = 262144;   // 256 KB
constexpr int TEXT_ITEM_ENTRIES = 65535;    // entry 0 unused, items 1 to 65534

// n zero-filled bytes at the operation area's break (no alignment).
unsigned char* alloc_op(size_t n);
// n zero-filled bytes of the data area: odd sizes at the break, even sizes on a 4-byte boundary.
unsigned char* alloc_data(size_t n);
// Moves the operation area's break back to the address (null: the start of the area).
void setbss(unsigned char* brk);
// The same for the data area.
void dsetbss(unsigned char* brk);

// alloc_op of n bytes and a copy of them.
unsigned char* put_data(const void* src, size_t n);
// put_data of a string with its NUL: prompts and statement texts, header and definition texts,
// identifiers.
unsigned char* put_string(const char* s);
unsigned char* put_text(const char* s);
unsigned char* put_name(const char* s);
// alloc_data of n bytes and a copy of them.
unsigned char* dput_data(const void* src, size_t n);

// Appends a text item for the text at `offset` of the operation area; length <= 0 measures it.
// Returns the new item number (from 1).
int add_text_item(uint32_t offset, char kind, int length);
// put_string of the text, then add_text_item with its measured length.
int put_text_item(const char* s, char kind);
// Registers the text of a push_literal operation (opcode 11) as a text item and turns the
// operation into push_text_item (opcode 87); returns the operation.
unsigned char* make_text_op(unsigned char* op, char kind);
// Sets the number of text items (the driver sets 0 after each source file).
void set_text_item_count(int count);
int text_item_count();
// The table's entries of 5 bytes, entry 0 first; null before the first item.
const unsigned char* text_item_table();

// The start of the operation area (the base of every offset), its break and its free bytes.
// The area is obtained on first use.
unsigned char* op_area();
unsigned char* op_break();
size_t op_free();
// Offset of an address of the operation area, and back (offset 0 gives null). In line: they
// are the compiler's most frequent calls.
namespace areas_detail {
extern unsigned char* op_start;  // the area once obtained
}
inline unsigned char* op_addr(uint32_t offset) {
    unsigned char* start = areas_detail::op_start ? areas_detail::op_start : op_area();
    return offset ? start + offset : nullptr;
}
inline uint32_t op_offset(const void* p) {
    unsigned char* start = areas_detail::op_start ? areas_detail::op_start : op_area();
    return p ? static_cast<uint32_t>(static_cast<const unsigned char*>(p) - start) : 0;
}

unsigned char* data_area();
unsigned char* data_break();
size_t data_free();
uint32_t data_offset(const void* p);
