// A compiled operations table read into memory for tests that damage or change it: finding its
// procedures, their local fields and the operations of their chains, and writing it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class table_image {
public:
    explicit table_image(const std::string& path);
    void save(const std::string& path) const;

    // The proc_entry of that name, the local field of that name in its list, 0 when none.
    uint32_t proc(const std::string& name) const;
    uint32_t local_field(uint32_t proc, const std::string& name) const;
    // The operations of a chain in order, and the first one with the opcode (0 when none).
    std::vector<uint32_t> chain(uint32_t first) const;
    uint32_t find_op(uint32_t first, int opcode) const;
    // The first operation of the procedure's DETAIL chain with the opcode.
    uint32_t detail_op(const std::string& proc_name, int opcode) const;

    uint32_t be16(uint32_t at) const;
    uint32_t be24(uint32_t at) const;
    void put16(uint32_t at, uint32_t v);
    void put24(uint32_t at, uint32_t v);
    unsigned char& byte(uint32_t at) { return reinterpret_cast<unsigned char&>(bytes[at]); }

    uint32_t op_length() const;
    uint32_t data_length() const;
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes.data()); }

    std::string bytes;
};
