// Big-endian access: every integer inside the system's files and wire formats is stored high
// byte first; descriptors link to each other by 24-bit offsets.
#pragma once

#include <cstdint>

// Signed 16-bit value of two bytes, high byte first (sign-extended).
inline int get_be16(const void* p) {
    auto b = static_cast<const unsigned char*>(p);
    return static_cast<int16_t>(static_cast<uint16_t>((b[0] << 8) | b[1]));
}
// Unsigned 16-bit value of two bytes, high byte first (counts, flags, size words, dictionary
// numbers).
inline uint16_t get_u16(const void* p) { return static_cast<uint16_t>(get_be16(p)); }
// Stores the low 16 bits high byte first.
inline void put_be16(void* p, int v) {
    auto b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v >> 8);
    b[1] = static_cast<unsigned char>(v);
}
// Signed 32-bit value of four bytes, most significant first.
inline int32_t get_be32(const void* p) {
    auto b = static_cast<const unsigned char*>(p);
    return static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
}
// Stores 32 bits most significant first.
inline void put_be32(void* p, int32_t v) {
    auto b = static_cast<unsigned char*>(p);
    auto u = static_cast<uint32_t>(v);
    b[0] = static_cast<unsigned char>(u >> 24);
    b[1] = static_cast<unsigned char>(u >> 16);
    b[2] = static_cast<unsigned char>(u >> 8);
    b[3] = static_cast<unsigned char>(u);
}
// Unsigned 24-bit offset (the links between descriptor records; 0 = none).
inline uint32_t get_be24(const void* p) {
    auto b = static_cast<const unsigned char*>(p);
    return (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | b[2];
}
inline void put_be24(void* p, uint32_t v) {
    auto b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v >> 16);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v);
}
