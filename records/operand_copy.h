// A modified copy of a GET operand for the length of one statement. The routines of the
// object layer take operands by their offset in the operations table, so the copy is put in
// the operand's place while it is in use and the original bytes come back when it goes.
#pragma once

#include <cstdint>
#include <cstring>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "records/obj_layer.h"

class operand_copy {
public:
    explicit operand_copy(uint32_t operand) : at_(op_at(operand)) { std::memcpy(saved_, at_, sizeof saved_); }
    ~operand_copy() { std::memcpy(at_, saved_, sizeof saved_); }
    operand_copy(const operand_copy&) = delete;
    operand_copy& operator=(const operand_copy&) = delete;

    int mode() const { return get_be16(at_ + ACC_MODE); }
    void set_mode(int mode) { put_be16(at_ + ACC_MODE, static_cast<uint16_t>(mode)); }
    void drop_values() { put_be24(at_ + ACC_VALUES, 0); }
    void drop_key_no() { at_[ACC_KEY_NUMBER] = 0; }
    // The original bytes.
    const unsigned char* original() const { return saved_; }

private:
    unsigned char* at_;
    unsigned char saved_[ACC_SIZE];
};
