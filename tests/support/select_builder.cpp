#include "tests/support/select_builder.h"

#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/value.h"

uint32_t select_builder::alloc(size_t n) {
    auto& ops = b_.ops;
    while (ops.size() % 4) ops.push_back(0);
    uint32_t at = static_cast<uint32_t>(ops.size());
    ops.resize(ops.size() + n, 0);
    return at;
}

namespace {

// The nodes of the chain from first, linked at link_at.
int chain_length(const unsigned char* p, uint32_t first, int link_at) {
    int n = 0;
    for (uint32_t f = first; f; f = get_be24(p + f + link_at)) n++;
    return n;
}

}  // namespace

// Appends node to the chain whose head is at head_at, nodes linked at link_at.
void select_builder::append(uint32_t head_at, uint32_t node, int link_at) {
    unsigned char* p = b_.ops.data();
    uint32_t at = head_at;
    while (uint32_t next = get_be24(p + at)) at = next + link_at;
    put_be24(p + at, node);
}

uint32_t select_builder::select(uint16_t flags) {
    uint32_t sd = alloc(SD_SIZE);
    put_be16(b_.ops.data() + sd + SD_FLAGS, flags);
    return sd;
}

uint32_t select_builder::from(uint32_t sd, uint32_t obj, uint16_t flags, int hint, uint16_t group, uint16_t parent) {
    uint32_t fd = alloc(FROM_SIZE);
    unsigned char* p = b_.ops.data();
    int pos = chain_length(p, get_be24(p + sd + SD_FROM), FROM_NEXT) + 1;
    put_be16(p + fd + FROM_POSITION, static_cast<uint16_t>(pos));
    put_be24(p + fd + FROM_OBJ, obj);
    put_be16(p + fd + FROM_FLAGS, flags | 0x0010);
    p[fd + FROM_HINT] = static_cast<unsigned char>(hint);
    put_be16(p + fd + FROM_GROUP, group);
    put_be16(p + fd + FROM_PARENT, parent);
    append(sd + SD_FROM, fd, FROM_NEXT);
    put_be16(b_.ops.data() + sd + SD_OBJECT_COUNT, static_cast<uint16_t>(pos));
    return fd;
}

uint32_t select_builder::field(uint32_t sd, const std::string& name, uint32_t from, uint16_t flags) {
    uint32_t fld = b_.field_offset(name);
    uint32_t e = alloc(SF_SIZE);
    unsigned char* p = b_.ops.data();
    int n = chain_length(p, get_be24(p + sd + SD_FIELDS), SF_NEXT) + 1;
    put_be16(p + e + SF_NUMBER, static_cast<uint16_t>(n));
    put_be24(p + e + SF_FIELD, fld);
    put_be24(p + e + SF_FROM, from);
    put_be24(p + e + SF_RING, e);
    put_be16(p + e + SF_FLAGS, flags | 0x0100 | (from ? 0x4000 : 0));
    append(sd + SD_FIELDS, e, SF_NEXT);
    put_be16(b_.ops.data() + sd + SD_FIELD_COUNT, static_cast<uint16_t>(n));
    return e;
}

void select_builder::join(const std::vector<uint32_t>& entries) {
    for (size_t i = 0; i < entries.size(); i++)
        put_be24(b_.ops.data() + entries[i] + SF_RING, entries[(i + 1) % entries.size()]);
}

void select_builder::ranges(uint32_t entry, const std::vector<test_alternative>& alternatives) {
    uint32_t prev_alt = 0;
    for (const test_alternative& alt : alternatives) {
        uint32_t rd = alloc(RD_SIZE);
        put_be24(b_.ops.data() + (prev_alt ? prev_alt + RD_NEXT : entry + SF_RANGES), rd);
        prev_alt = rd;
        uint32_t prev_bound = 0;
        for (const test_bound& bound : alt) {
            uint32_t bd = alloc(BD_SIZE);
            unsigned char* p = b_.ops.data();
            put_be24(p + (prev_bound ? prev_bound + BD_NEXT : rd + RD_BOUNDS), bd);
            put_be24(p + bd + BD_OPERAND, bound.operand);
            put_be16(p + bd + BD_FLAGS, bound.flags);
            prev_bound = bd;
        }
    }
}

void select_builder::order_by(uint32_t sd, const std::vector<uint32_t>& entries) {
    for (uint32_t e : entries) {
        uint32_t node = alloc(QN_SIZE);
        put_be24(b_.ops.data() + node + QN_ENTRY, e);
        append(sd + SD_ORDER, node, QN_NEXT);
    }
}

void select_builder::group_by(uint32_t sd, const std::vector<uint32_t>& entries) {
    for (uint32_t e : entries) {
        uint32_t node = alloc(QN_SIZE);
        put_be24(b_.ops.data() + node + QN_ENTRY, e);
        append(sd + SD_GROUP, node, QN_NEXT);
    }
    unsigned char* p = b_.ops.data();
    if (!get_be24(p + sd + SD_ORDER)) put_be24(p + sd + SD_ORDER, get_be24(p + sd + SD_GROUP));
}

void select_builder::where(uint32_t sd, uint32_t chain) { put_be24(b_.ops.data() + sd + SD_WHERE, chain); }
void select_builder::having(uint32_t sd, uint32_t chain) { put_be24(b_.ops.data() + sd + SD_HAVING, chain); }

void select_builder::expression(uint32_t entry, uint32_t chain) {
    unsigned char* p = b_.ops.data();
    put_be24(p + entry + SF_EXPR, chain);
    put_be16(p + entry + SF_FLAGS, get_be16(p + entry + SF_FLAGS) | 0x0002);
}

void select_builder::host(uint32_t entry, const std::string& name) {
    unsigned char* p = b_.ops.data();
    put_be24(p + entry + SF_HOST, b_.field_offset(name));
    put_be16(p + entry + SF_FLAGS, get_be16(p + entry + SF_FLAGS) | 0x0400);
}

void select_builder::union_member(uint32_t head, uint32_t member) { append(head, member, SD_UNION); }

uint32_t select_builder::aggregate(uint32_t sd, int function, uint16_t size, uint32_t argument, uint32_t section_link) {
    uint32_t a = alloc(AG_SIZE);
    unsigned char* p = b_.ops.data();
    int n = get_be16(p + sd + SD_AGGR_COUNT) + 1;
    put_be32(p + a + AG_CODE, static_cast<uint32_t>(function));
    put_be16(p + a + AG_NUMBER, static_cast<uint16_t>(n));
    put_be24(p + a + AG_SECTION, section_link);
    put_be16(p + a + AG_SIZEWORD, size);
    put_be24(p + a + AG_ARG, argument);
    put_be16(p + sd + SD_AGGR_COUNT, static_cast<uint16_t>(n));
    append(sd + SD_AGGRS, a, AG_NEXT);
    return a;
}

uint32_t select_builder::section(uint32_t& list, const std::vector<uint32_t>& break_entries, uint32_t chain,
                                 const std::vector<uint32_t>& aggregates) {
    uint32_t s = alloc(SC_SIZE);
    put_be24(b_.ops.data() + s + SC_CHAIN, chain);
    for (uint32_t e : break_entries) {
        uint32_t node = alloc(QN_SIZE);
        put_be24(b_.ops.data() + node + QN_ENTRY, e);
        append(s + SC_BREAKS, node, QN_NEXT);
    }
    uint32_t prev = 0;
    for (uint32_t a : aggregates) {
        put_be24(b_.ops.data() + (prev ? prev + AG_SECTION : s + SC_AGGRS), a);
        put_be24(b_.ops.data() + a + AG_SECTION, 0);
        prev = a;
    }
    if (!list) {
        list = s;
    } else {
        uint32_t at = list;
        while (uint32_t next = get_be24(b_.ops.data() + at + SC_NEXT)) at = next;
        put_be24(b_.ops.data() + at + SC_NEXT, s);
    }
    return s;
}

uint32_t select_builder::number(double value, uint16_t size) {
    uint32_t v = alloc(static_cast<size_t>(fld_size_bytes(size)));
    double_to_fld(&value, size, b_.ops.data() + v);
    uint32_t op = alloc(16);
    unsigned char* p = b_.ops.data();
    p[op + OPR_OPCODE] = OP_PUSH_LITERAL;
    put_be24(p + op + OPR_A, v);
    put_be16(p + op + OPR_W, size);
    return op;
}

uint32_t select_builder::text(const std::string& value) {
    uint32_t v = alloc(value.size() + 1);
    std::copy(value.begin(), value.end(), b_.ops.begin() + v);
    uint32_t op = alloc(16);
    unsigned char* p = b_.ops.data();
    p[op + OPR_OPCODE] = OP_PUSH_LITERAL;
    put_be24(p + op + OPR_A, v);
    put_be16(p + op + OPR_W, static_cast<uint16_t>(value.size()));
    return op;
}

uint32_t select_builder::field_ref(uint32_t entry) {
    uint32_t op = alloc(16);
    unsigned char* p = b_.ops.data();
    p[op + OPR_OPCODE] = OP_PUSH_SELECT_FIELD;
    put_be24(p + op + OPR_B, entry);
    return op;
}

uint32_t select_builder::placeholder() { return alloc(8); }

uint32_t select_builder::op(int code) {
    uint32_t at = alloc(16);
    b_.ops[at + OPR_OPCODE] = static_cast<unsigned char>(code);
    return at;
}
