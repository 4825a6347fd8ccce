// Readers of an operations table: a record from its offset, a text from its offset, and the
// operand slots of an operation record (format/op_layout.h gives their positions). The one set
// of these readers: every layer that walks a table uses them (foundation/op_image.h binds them to
// the current program's table).
#pragma once

#include <cstdint>

#include "format/bigendian.h"
#include "format/op_layout.h"

// The record at offset off of the table that starts at base.
inline const unsigned char* op_ptr(const unsigned char* base, uint32_t off) { return base + off; }
// The record a link points at, or null for the link 0 (none).
inline const unsigned char* op_link(const unsigned char* base, uint32_t off) { return off ? base + off : nullptr; }
// The NUL-terminated text at offset off, or "" for the offset 0 (none).
inline const char* op_text(const unsigned char* base, uint32_t off) {
    return off ? reinterpret_cast<const char*>(base + off) : "";
}
// The offset of a record inside the table at base, 0 for null.
inline uint32_t op_offset_of(const unsigned char* base, const unsigned char* p) {
    return p ? static_cast<uint32_t>(p - base) : 0;
}

// The size word of a field description (fld_desc) without its ROUNDED mark.
inline uint16_t fd_size_word(const unsigned char* f) {
    return static_cast<uint16_t>(get_be16(f + FD_SIZEWORD) & ~FD_ROUNDED);
}

// The occurrences of a field description: a stored 0 counts as one.
inline int fd_occurs(const unsigned char* f) {
    int n = get_u16(f + FD_OCCURS);
    return n ? n : 1;
}

// --- Operand slots of an operation record (OPR_*) -----------------------------------------------
inline uint32_t op_next(const unsigned char* op) { return get_be24(op + OPR_NEXT); }  // next operation, 0 ends
inline int op_opcode(const unsigned char* op) { return op[OPR_OPCODE]; }              // opcode
inline uint32_t op_a(const unsigned char* op) { return get_be24(op + OPR_A); }        // slot A
inline uint32_t op_w(const unsigned char* op) { return static_cast<uint16_t>(get_be16(op + OPR_W)); }  // slot W
inline uint32_t op_b(const unsigned char* op) { return get_be24(op + OPR_B); }        // slot B
inline uint32_t op_c(const unsigned char* op) { return get_be24(op + OPR_C); }        // slot C
inline uint32_t op_d(const unsigned char* op) { return get_be24(op + OPR_D); }        // slot D
inline uint32_t op_e(const unsigned char* op) { return get_be24(op + OPR_E); }        // slot E
inline int op_a_word(const unsigned char* op) { return static_cast<uint16_t>(get_be16(op + OPR_A_WORD)); }  // BE16 in slot A
inline int op_a_byte(const unsigned char* op) { return op[OPR_A_BYTE]; }              // byte 6 of slot A
