// Builds descriptor images (obj_desc with member, field, key and key-part nodes) by hand for
// the tests, laid out as the operations table holds them; offsets are from the image start.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "format/bigendian.h"
#include "format/op_layout.h"

class desc_image {
public:
    explicit desc_image(int record_length) : bytes_(4096, 0) {
        obj_ = alloc(OBJ_SIZE);
        put_be16(at(obj_ + OBJ_RECLEN), record_length);
        at(obj_ + OBJ_FILE_TYPE)[0] = 'M';
    }

    // A member field at the record offset; returns its fld_desc offset.
    uint32_t field(int offset, int size_word, int element_size, char type = 'A', int occurs = 1) {
        uint32_t f = alloc(FD_SIZE);
        put_be16(at(f + FD_OCCURS), occurs);
        put_be16(at(f + FD_SIZEWORD), size_word);
        put_be16(at(f + FD_ELEMENT), element_size);
        at(f + FD_TYPE)[0] = static_cast<unsigned char>(type);
        uint32_t m = alloc(RECF_SIZE);
        put_be24(at(m + RECF_OBJECT), obj_);
        put_be24(at(m + RECF_FIELD), f);
        put_be16(at(m + RECF_POS), offset);
        put_be24(at(f + FD_MEMBERS), m);
        link(obj_ + OBJ_MEMBERS, m, RECF_NEXT_OBJ);
        return f;
    }
    uint32_t text(int offset, int length) { return field(offset, length, length, 'A'); }
    // Big-endian signed binary integer of 4 bytes (8 digits).
    uint32_t int32(int offset) { return field(offset, 0x2000 | 0x0400 | (8 << 5), 4, 'N'); }

    // A key over the fields (fld_desc offset, descending) in order; flags 1 = unique.
    void key(int number, int flags, std::vector<std::pair<uint32_t, bool>> parts) {
        uint32_t k = alloc(KEY_SIZE);
        at(k + KEY_NUMBER)[0] = static_cast<unsigned char>(number);
        put_be16(at(k + KEY_FLAGS), flags);
        link(obj_ + OBJ_KEYS, k, KEY_NEXT);
        for (auto [fld, descending] : parts) {
            uint32_t p = alloc(KPART_SIZE);
            put_be24(at(p + KPART_FIELD), fld);
            put_be16(at(p + KPART_FLAGS), descending ? KPARTF_DESCENDING : 0);
            link(k + KEY_PARTS, p, KPART_NEXT);
        }
    }

    unsigned char* base() { return bytes_.data(); }
    unsigned char* obj() { return bytes_.data() + obj_; }

private:
    uint32_t alloc(int n) {
        uint32_t off = used_;
        used_ += static_cast<uint32_t>(n);
        if (used_ > bytes_.size()) throw std::length_error("descriptor image full");
        return off;
    }
    unsigned char* at(uint32_t off) { return bytes_.data() + off; }
    // Appends node to the chain whose head is at head_at, nodes chained through next_at.
    void link(uint32_t head_at, uint32_t node, int next_at) {
        uint32_t p = head_at;
        while (get_be24(at(p))) p = get_be24(at(p)) + next_at;
        put_be24(at(p), node);
    }

    std::vector<unsigned char> bytes_;  // offset 0 stays unused: it means "none"
    uint32_t used_ = 8;
    uint32_t obj_;
};
