// A modified copy of a GET operand for the length of one statement. The operations table is
// mapped read-only, so the copy lives apart from it; the navigation routines take an operand by
// its bytes, the table's or the copy's.
#pragma once

#include <cstdint>
#include <cstring>

#include "format/bigendian.h"

constexpr int GET_OPERAND_SIZE = 13;

class operand_copy {
public:
    explicit operand_copy(const unsigned char* operand) { std::memcpy(bytes_, operand, sizeof bytes_); }
    operand_copy(const operand_copy&) = delete;
    operand_copy& operator=(const operand_copy&) = delete;

    const unsigned char* bytes() const { return bytes_; }
    int mode() const { return get_be16(bytes_ + 5); }
    void set_mode(int mode) { put_be16(bytes_ + 5, static_cast<uint16_t>(mode)); }
    void drop_values() { put_be24(bytes_ + 10, 0); }

private:
    unsigned char bytes_[GET_OPERAND_SIZE];
};
