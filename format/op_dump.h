// Readable form of an operations table for tests and debugging: the header, the text items, the
// descriptor lists and every operation chain reachable from them. Every offset is checked against
// the area, so a damaged table prints "(bad offset)" instead of being read beyond its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/op_file.h"

// The whole table.
std::string op_dump(const op_table_image& image);

// One chain of an operation area (of len bytes, offsets from base) starting at `first`, then every
// chain that its operations name, each once. `debug`: opcode 13 is 12 bytes long.
std::string op_dump_chain(const unsigned char* base, size_t len, uint32_t first, bool debug);

// One operation at `off`: "name A=... W=..." (no trailing newline); "(bad offset)" when it does
// not fit in the area.
std::string op_dump_op(const unsigned char* base, size_t len, uint32_t off, bool debug);

// The fields of the DISPLAY (or PRINT) item record at `item`, " [row=... ]"; the chains it names
// are added to `chains`.
std::string op_dump_display_item(const unsigned char* base, size_t len, uint32_t item, bool print,
                                 std::vector<uint32_t>& chains);
// The fields of the ACCEPT descriptor of `length` bytes at `desc`, " [flags=... ]"; the chains it
// names are added to `chains`.
std::string op_dump_accept_desc(const unsigned char* base, size_t len, uint32_t desc, int length,
                                std::vector<uint32_t>& chains);
