#include "tests/support/select_builder.h"

#include "format/bigendian.h"
#include "foundation/value.h"

uint32_t select_builder::alloc(size_t n) {
    auto& ops = b_.ops;
    while (ops.size() % 4) ops.push_back(0);
    uint32_t at = static_cast<uint32_t>(ops.size());
    ops.resize(ops.size() + n, 0);
    return at;
}

// Appends node to the chain whose head is at head_at, nodes linked at link_at.
void select_builder::append(uint32_t head_at, uint32_t node, int link_at) {
    unsigned char* p = b_.ops.data();
    uint32_t at = head_at;
    while (uint32_t next = get_be24(p + at)) at = next + link_at;
    put_be24(p + at, node);
}

uint32_t select_builder::select(uint16_t flags) {
    uint32_t sd = alloc(44);
    put_be16(b_.ops.data() + sd + 33, flags);
    return sd;
}

uint32_t select_builder::from(uint32_t sd, uint32_t obj, uint16_t flags, int hint, uint16_t group, uint16_t parent) {
    uint32_t fd = alloc(19);
    unsigned char* p = b_.ops.data();
    int pos = 1;
    for (uint32_t f = get_be24(p + sd + 9); f; f = get_be24(p + f)) pos++;
    put_be16(p + fd + 3, static_cast<uint16_t>(pos));
    put_be24(p + fd + 5, obj);
    put_be16(p + fd + 8, flags | 0x0010);
    p[fd + 11] = static_cast<unsigned char>(hint);
    put_be16(p + fd + 12, group);
    put_be16(p + fd + 14, parent);
    append(sd + 9, fd, 0);
    put_be16(b_.ops.data() + sd + 39, static_cast<uint16_t>(pos));
    return fd;
}

uint32_t select_builder::field(uint32_t sd, const std::string& name, uint32_t from, uint16_t flags) {
    uint32_t fld = b_.field_offset(name);
    uint32_t e = alloc(25);
    unsigned char* p = b_.ops.data();
    int n = 1;
    for (uint32_t f = get_be24(p + sd + 12); f; f = get_be24(p + f)) n++;
    put_be16(p + e + 3, static_cast<uint16_t>(n));
    put_be24(p + e + 5, fld);
    put_be24(p + e + 8, from);
    put_be24(p + e + 17, e);
    put_be16(p + e + 23, flags | 0x0100 | (from ? 0x4000 : 0));
    append(sd + 12, e, 0);
    put_be16(b_.ops.data() + sd + 35, static_cast<uint16_t>(n));
    return e;
}

void select_builder::join(const std::vector<uint32_t>& entries) {
    for (size_t i = 0; i < entries.size(); i++)
        put_be24(b_.ops.data() + entries[i] + 17, entries[(i + 1) % entries.size()]);
}

void select_builder::ranges(uint32_t entry, const std::vector<test_alternative>& alternatives) {
    uint32_t prev_alt = 0;
    for (const test_alternative& alt : alternatives) {
        uint32_t rd = alloc(6);
        put_be24(b_.ops.data() + (prev_alt ? prev_alt : entry + 20), rd);
        prev_alt = rd;
        uint32_t prev_bound = 0;
        for (const test_bound& bound : alt) {
            uint32_t bd = alloc(8);
            unsigned char* p = b_.ops.data();
            put_be24(p + (prev_bound ? prev_bound : rd + 3), bd);
            put_be24(p + bd + 3, bound.operand);
            put_be16(p + bd + 6, bound.flags);
            prev_bound = bd;
        }
    }
}

void select_builder::order_by(uint32_t sd, const std::vector<uint32_t>& entries) {
    for (uint32_t e : entries) {
        uint32_t node = alloc(6);
        put_be24(b_.ops.data() + node + 3, e);
        append(sd + 15, node, 0);
    }
}

void select_builder::group_by(uint32_t sd, const std::vector<uint32_t>& entries) {
    for (uint32_t e : entries) {
        uint32_t node = alloc(6);
        put_be24(b_.ops.data() + node + 3, e);
        append(sd + 18, node, 0);
    }
    unsigned char* p = b_.ops.data();
    if (!get_be24(p + sd + 15)) put_be24(p + sd + 15, get_be24(p + sd + 18));
}

void select_builder::where(uint32_t sd, uint32_t chain) { put_be24(b_.ops.data() + sd + 21, chain); }
void select_builder::having(uint32_t sd, uint32_t chain) { put_be24(b_.ops.data() + sd + 24, chain); }

void select_builder::expression(uint32_t entry, uint32_t chain) {
    unsigned char* p = b_.ops.data();
    put_be24(p + entry + 11, chain);
    put_be16(p + entry + 23, get_be16(p + entry + 23) | 0x0002);
}

void select_builder::host(uint32_t entry, const std::string& name) {
    unsigned char* p = b_.ops.data();
    put_be24(p + entry + 14, b_.field_offset(name));
    put_be16(p + entry + 23, get_be16(p + entry + 23) | 0x0400);
}

void select_builder::union_member(uint32_t head, uint32_t member) { append(head, member, 0); }

uint32_t select_builder::aggregate(uint32_t sd, int function, uint16_t size, uint32_t argument, uint32_t section_link) {
    uint32_t a = alloc(19);
    unsigned char* p = b_.ops.data();
    int n = get_be16(p + sd + 37) + 1;
    put_be32(p + a, static_cast<uint32_t>(function));
    put_be16(p + a + 7, static_cast<uint16_t>(n));
    put_be24(p + a + 9, section_link);
    put_be16(p + a + 12, size);
    put_be24(p + a + 14, argument);
    put_be16(p + sd + 37, static_cast<uint16_t>(n));
    append(sd + 27, a, 4);
    return a;
}

uint32_t select_builder::section(uint32_t& list, const std::vector<uint32_t>& break_entries, uint32_t chain,
                                 const std::vector<uint32_t>& aggregates) {
    uint32_t s = alloc(12);
    put_be24(b_.ops.data() + s + 6, chain);
    for (uint32_t e : break_entries) {
        uint32_t node = alloc(6);
        put_be24(b_.ops.data() + node + 3, e);
        append(s + 3, node, 0);
    }
    uint32_t prev = 0;
    for (uint32_t a : aggregates) {
        put_be24(b_.ops.data() + (prev ? prev + 9 : s + 9), a);
        put_be24(b_.ops.data() + a + 9, 0);
        prev = a;
    }
    if (!list) {
        list = s;
    } else {
        uint32_t at = list;
        while (uint32_t next = get_be24(b_.ops.data() + at)) at = next;
        put_be24(b_.ops.data() + at, s);
    }
    return s;
}

uint32_t select_builder::number(double value, uint16_t size) {
    uint32_t v = alloc(static_cast<size_t>(fld_size_bytes(size)));
    double_to_fld(&value, size, b_.ops.data() + v);
    uint32_t op = alloc(16);
    unsigned char* p = b_.ops.data();
    p[op + 3] = 1;
    put_be24(p + op + 4, v);
    put_be16(p + op + 7, size);
    return op;
}

uint32_t select_builder::text(const std::string& value) {
    uint32_t v = alloc(value.size() + 1);
    std::copy(value.begin(), value.end(), b_.ops.begin() + v);
    uint32_t op = alloc(16);
    unsigned char* p = b_.ops.data();
    p[op + 3] = 1;
    put_be24(p + op + 4, v);
    put_be16(p + op + 7, static_cast<uint16_t>(value.size()));
    return op;
}

uint32_t select_builder::field_ref(uint32_t entry) {
    uint32_t op = alloc(16);
    unsigned char* p = b_.ops.data();
    p[op + 3] = 76;
    put_be24(p + op + 9, entry);
    return op;
}

uint32_t select_builder::placeholder() { return alloc(8); }

uint32_t select_builder::op(int code) {
    uint32_t at = alloc(16);
    b_.ops[at + 3] = static_cast<unsigned char>(code);
    return at;
}
