// Builds compiled SELECT records by hand for tests, beside the records of desc_builder:
// select_desc, from_desc, selfld_desc, ORDER BY and GROUP BY entries, key ranges with their
// bounds and operands, aggregates and the sections of a SELECT block. Statement and expression
// chains are small placeholder operations; the test program gives each one its behaviour.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/desc_builder.h"

struct test_bound {
    uint16_t flags;    // 0x4000 less, 0x2000 greater, 0x1000 equal, 0x0004 LIKE
    uint32_t operand;  // a literal or field-reference operation
};
using test_alternative = std::vector<test_bound>;

class select_builder {
public:
    explicit select_builder(desc_builder& b) : b_(b) {}

    uint32_t select(uint16_t flags);
    uint32_t from(uint32_t sd, uint32_t obj, uint16_t flags = 0, int hint = 0, uint16_t group = 0, uint16_t parent = 0);
    // A field entry of the SELECT (from = 0 for expressions and host fields).
    uint32_t field(uint32_t sd, const std::string& name, uint32_t from, uint16_t flags);
    // Links the entries into one join ring.
    void join(const std::vector<uint32_t>& entries);
    void ranges(uint32_t entry, const std::vector<test_alternative>& alternatives);
    void order_by(uint32_t sd, const std::vector<uint32_t>& entries);
    void group_by(uint32_t sd, const std::vector<uint32_t>& entries);
    void where(uint32_t sd, uint32_t chain);
    void having(uint32_t sd, uint32_t chain);
    void expression(uint32_t entry, uint32_t chain);
    void host(uint32_t entry, const std::string& field);
    void union_member(uint32_t head, uint32_t member);
    // An aggregate of the SELECT: number from 1, section link 0x800000 when outer-level.
    uint32_t aggregate(uint32_t sd, int function, uint16_t size, uint32_t argument, uint32_t section_link = 0x800000);
    // A section appended to a list (list head kept by the caller: pass 0 for a new list).
    uint32_t section(uint32_t& list, const std::vector<uint32_t>& break_entries, uint32_t chain,
                     const std::vector<uint32_t>& aggregates = {});

    uint32_t number(double value, uint16_t size);
    uint32_t text(const std::string& value);
    uint32_t field_ref(uint32_t entry);
    // A placeholder operation standing for a chain.
    uint32_t placeholder();
    // An operation of the given code (break 20, continue 21).
    uint32_t op(int code);

private:
    uint32_t alloc(size_t n);
    void append(uint32_t head_at, uint32_t node, int link_at);
    desc_builder& b_;
};
