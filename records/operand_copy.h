// A modified copy of a GET operand for the length of one statement. The operations table is
// mapped read-only, so the copy lives apart from it; the navigation routines take an operand by
// its bytes, the table's or the copy's.
#pragma once

#include <cstdint>
#include <cstring>

#include "format/bigendian.h"
#include "format/op_layout.h"

class operand_copy {
public:
    explicit operand_copy(const unsigned char* operand) { take(operand); }
    operand_copy() = default;  // empty until take: for a statement that changes its operand on one path only
    operand_copy(const operand_copy&) = delete;
    operand_copy& operator=(const operand_copy&) = delete;

    // Copies operand in; its bytes.
    const unsigned char* take(const unsigned char* operand) {
        std::memcpy(bytes_, operand, sizeof bytes_);
        return bytes_;
    }
    const unsigned char* bytes() const { return bytes_; }
    int mode() const { return get_be16(bytes_ + ACC_MODE); }
    void set_mode(int mode) { put_be16(bytes_ + ACC_MODE, static_cast<uint16_t>(mode)); }
    void drop_values() { put_be24(bytes_ + ACC_VALUES, 0); }

private:
    unsigned char bytes_[ACC_SIZE];
};
