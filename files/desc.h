// System-file descriptors: standalone descriptor images built from static layout tables, in the
// same records a compiled program carries for its objects, and the keydesc arrays of the drivers.
#pragma once

#include <cstdint>

#include "format/bigendian.h"
#include "format/op_layout.h"

// The records of a descriptor image are those of an operations table (format/op_layout.h).
enum : int {
    KEYDESC_SIZE = 60,
    MAX_KEYS = 16,
    MAX_KEY_PARTS = 8,
};

// One key description in the C-ISAM shape (60 bytes, processor order).
struct keypart {
    int16_t kp_start;
    int16_t kp_leng;
    int16_t kp_type;  // 0 characters, 1 two-byte integer, 2 four-byte integer, 3 double, 4 float; +0x80 descending
};
struct keydesc {
    int16_t k_flags;  // 1 duplicates allowed, 0 unique; +0x0E compressed
    int16_t k_nparts;
    keypart k_part[MAX_KEY_PARTS];
    int16_t k_len;
    int32_t k_rootnode;
};
static_assert(sizeof(keydesc) == KEYDESC_SIZE);

// A field record's occurrences (a stored 0 counts as one) and the bytes it takes in a record.
inline int field_record_occurs(const unsigned char* f) {
    int occurs = get_be16(f + FD_OCCURS);
    return occurs > 0 ? occurs : 1;
}
inline int field_record_bytes(const unsigned char* f) { return get_be16(f + FD_ELEMENT) * field_record_occurs(f); }

// Static layout of one system file.
struct dict_layout_obj {
    const char* name;
    unsigned char type;      // file type letter
    unsigned char version;   // version character
    uint16_t reclen;         // filled by make_obj_desc
};
struct dict_layout_field {
    const char* name;        // at most 30 characters compared
    uint16_t size;           // size word
    unsigned char type;      // type letter
    uint16_t occurs;
    uint16_t rec_offset;     // filled by make_obj_desc
    uint32_t desc_offset;    // filled by make_obj_desc
};
struct dict_layout_key {
    struct {
        const char* field;   // null ends the list
        uint16_t descending; // nonzero = descending
    } part[MAX_KEY_PARTS];
    uint16_t flags;          // bit 0 duplicates allowed, bit 1 copied, bit 2 compressed
};

// Builds the descriptor image of a layout (file name may be null); null on failure. Writes the
// record length and each field's record offset back into the layout. The caller owns the image
// (free it with free()).
unsigned char* make_obj_desc(const char* file_name, dict_layout_obj* obj, dict_layout_field* fields,
                             int field_count, const dict_layout_key* keys, int key_count);

// One keydesc per key of the image, in key-number order, or null (no key, more than 16, a part
// whose field is not a member). The caller owns the array (free it with free()).
keydesc* make_keydesc(unsigned char* image);

// Starts a new image in the arena (an image in progress is dropped); the arena itself, which
// moves as it grows (null before the first allocation); the finished image, which the caller
// then owns; and the release of an image in progress.
void desc_arena_reset();
unsigned char* desc_arena();
unsigned char* desc_arena_take();
void desc_arena_free();
// Offset of size zeroed bytes in the image being built, or -1.
int desc_alloc(int size);
// Offset of a copy of the text with its terminating zero, or -1.
int desc_strsave(const char* text);
// C-ISAM part type of a size word and element size.
int key_part_type(int size_word, int elem_size);
// Index of the entry with exactly this name, or -1.
int layout_field_index(const char* name, const dict_layout_field* fields, int count);
