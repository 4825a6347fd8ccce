// The query compiler's own parts: the flags and accessors of its records, the state of the query
// being compiled and the helpers that query.cpp (records and field references), query_clauses.cpp
// (the clauses of a heading), query_heading.cpp (a heading and its UNION members) and
// query_select.cpp (the SELECT block, the primary-key queries of screens) share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/stmt_helpers.h"
#include "format/bigendian.h"
#include "frontend/areas.h"

namespace query_parts {

// Field entry flags.
constexpr uint16_t QF_SELECTED = 0x0001, QF_COMPUTED = 0x0002, QF_AGGREGATE = 0x0004, QF_AGGR_ARG = 0x0008,
                   QF_DESC = 0x0020, QF_COPY = 0x0080, QF_ALWAYS = 0x0100, QF_HOST = 0x0400, QF_ORDERED = 0x1000,
                   QF_PREFIXED = 0x4000;
// Object entry flags.
constexpr uint16_t QO_ALL = 0x0001, QO_OUTER = 0x0004, QO_LISTED = 0x0010;
// Query flags.
constexpr uint16_t QD_DISTINCT = 0x0001, QD_STAR = 0x0002, QD_HINT = 0x0008, QD_AGGREGATES = 0x0010,
                   QD_FOR_UPDATE = 0x0080, QD_UNION = 0x0100, QD_COMPILING = 0x8000;

inline uint16_t be16(uint32_t off, int pos) { return get_be16(op_addr(off) + pos); }
inline uint32_t be24(uint32_t off, int pos) { return get_be24(op_addr(off) + pos); }
inline void set16(uint32_t off, int pos, uint16_t v) { put_be16(op_addr(off) + pos, v); }
inline void set24(uint32_t off, int pos, uint32_t v) { put_be24(op_addr(off) + pos, v); }
inline void add_flags(uint32_t off, int pos, uint16_t bits) { set16(off, pos, static_cast<uint16_t>(be16(off, pos) | bits)); }
inline void append_node(uint32_t holder, int head, int next, uint32_t node) { chain_append(op_addr(holder) + head, next, node); }

// Compile-time state of the query being compiled; nested compilations save and restore it.
struct query_state {
    uint32_t query = 0;
    bool context = false, aggregates = false, having = false, array_allowed = false;
    bool in_section = false;     // aggregates go to the AFTER section's chain
    uint32_t section_aggrs = 0;  // that chain
    int highest_level = 1;
    uint32_t union_head = 0;     // the UNION head when this query is a later member
    bool sections = false;       // the sections of its SELECT block are being compiled
};
extern query_state qs;

// Query records and their entries (query.cpp).
const char* name_of_field(uint32_t field);
std::vector<uint32_t> entries();
std::vector<uint32_t> objects();
void append_entry(uint32_t e);
void move_entry_to_end(uint32_t e);
uint32_t new_entry(uint32_t field, uint32_t object_entry, uint16_t flags);
bool in_ring(uint32_t a, uint32_t b);
void splice_rings(uint32_t a, uint32_t b);
uint32_t obj_of_entry(uint32_t object_entry);
void split_name(const char* name, std::string* prefix, std::string* field);
uint32_t find_object_entry(uint32_t object);
uint32_t object_entry_for(uint32_t object);
uint32_t field_entry_of(const std::string& prefix, const std::string& field, uint32_t* object_entry = nullptr);
std::string calc_name();
uint32_t calc_entry(const std::string& name, uint16_t size, int letter, uint32_t chain);

// The clauses of a heading (query_clauses.cpp).
bool clause_word(int32_t t);
bool ends_list(int32_t t);
int from_object(int level, int parent, bool outer);
int from_list(int level, int parent);
bool sql_column_word(int32_t t);
int sql_column_name(std::string& out);
bool computed_expression(const char* first_name, uint32_t& chain, uint16_t& flags);
int sql_computed_item(const char* first_name);
int select_item(int32_t t);
uint32_t union_order_entry(int32_t t);
uint32_t by_list(bool order);
void resolve_fields(bool union_order, bool warn_host);
void object_field_lists();
void attach_late_entry(uint32_t e);
void optimise();
bool lists_differ(uint32_t group, uint32_t order);

}  // namespace query_parts
