// Query records: the query being compiled and its object and field entries, and field references
// and aggregates in a query context. The heading is read in query_heading.cpp and
// query_clauses.cpp, the SELECT block in query_select.cpp.
#include <cstring>
#include <string>
#include <vector>

#include "compiler/db_stmts.h"
#include "compiler/db_words.h"
#include "compiler/fields.h"
#include "compiler/lookups.h"
#include "compiler/objects.h"
#include "compiler/program.h"
#include "compiler/query.h"
#include "compiler/query_parts.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/key_opt.h"
#include "frontend/lexer.h"

bool query_sql_items = false;
std::string (*query_calc_name)() = nullptr;

using namespace query_parts;

namespace query_parts {

query_state qs;

const char* name_of_field(uint32_t field) { return reinterpret_cast<const char*>(op_addr(be24(field, FD_NAME))); }

std::vector<uint32_t> entries() {
    std::vector<uint32_t> v;
    for (uint32_t e = be24(qs.query, SD_FIELDS); e; e = be24(e, SF_NEXT)) v.push_back(e);
    return v;
}
std::vector<uint32_t> objects() {
    std::vector<uint32_t> v;
    for (uint32_t o = be24(qs.query, SD_FROM); o; o = be24(o, FROM_NEXT)) v.push_back(o);
    return v;
}

void append_entry(uint32_t e) { append_node(qs.query, SD_FIELDS, SF_NEXT, e); }

// Takes an entry out of the field list and appends it again.
void move_entry_to_end(uint32_t e) {
    if (!be24(e, SF_NEXT)) return;
    if (be24(qs.query, SD_FIELDS) == e) {
        set24(qs.query, SD_FIELDS, be24(e, SF_NEXT));
    } else {
        uint32_t p = be24(qs.query, SD_FIELDS);
        while (be24(p, SF_NEXT) != e) p = be24(p, SF_NEXT);
        set24(p, SF_NEXT, be24(e, SF_NEXT));
    }
    set24(e, SF_NEXT, 0);
    append_entry(e);
}

uint32_t new_entry(uint32_t field, uint32_t object_entry, uint16_t flags) {
    uint32_t e = op_offset(alloc_op(SF_SIZE));
    set24(e, SF_FIELD, field);
    set24(e, SF_FROM, object_entry);
    uint16_t count = be16(qs.query, SD_FIELD_COUNT);
    set16(e, SF_NUMBER, count);
    set16(qs.query, SD_FIELD_COUNT, static_cast<uint16_t>(count + 1));
    set16(e, SF_FLAGS, static_cast<uint16_t>(flags | QF_ALWAYS));
    set24(e, SF_RING, e);
    if (flags & QF_HOST) set24(e, SF_HOST, field);
    append_entry(e);
    return e;
}

bool in_ring(uint32_t a, uint32_t b) {
    for (uint32_t x = be24(a, SF_RING);; x = be24(x, SF_RING)) {
        if (x == b) return true;
        if (x == a) return false;
    }
}

void splice_rings(uint32_t a, uint32_t b) {
    if (in_ring(a, b)) return;
    uint32_t na = be24(a, SF_RING), nb = be24(b, SF_RING);
    set24(a, SF_RING, nb);
    set24(b, SF_RING, na);
}

uint32_t obj_of_entry(uint32_t object_entry) { return object_entry ? be24(object_entry, FROM_OBJ) : 0; }

// A possibly prefixed name split at its last ".".
void split_name(const char* name, std::string* prefix, std::string* field) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) {
        prefix->clear();
        *field = name;
        return;
    }
    prefix->assign(name, static_cast<size_t>(dot - name));
    *field = dot + 1;
}

uint32_t find_object_entry(uint32_t object) {
    for (uint32_t o : objects())
        if (be24(o, FROM_OBJ) == object) return o;
    return 0;
}

// The object entry for an object, appended when the query has none yet.
uint32_t object_entry_for(uint32_t object) {
    if (uint32_t o = find_object_entry(object)) return o;
    uint32_t o = op_offset(alloc_op(FROM_SIZE));
    set24(o, FROM_OBJ, object);
    uint16_t count = be16(qs.query, SD_OBJECT_COUNT);
    set16(o, FROM_POSITION, count);
    set16(qs.query, SD_OBJECT_COUNT, static_cast<uint16_t>(count + 1));
    append_node(qs.query, SD_FROM, FROM_NEXT, o);
    note_access(object, false);
    return o;
}

// The field entry of `field`, of the object named `prefix` when that is not empty (its object
// entry in `*object_entry`, 0 without a prefix); 0 with the statement skipped when either
// cannot be had.
uint32_t field_entry_of(const std::string& prefix, const std::string& field, uint32_t* object_entry) {
    uint32_t oe = 0;
    if (!prefix.empty()) {
        uint32_t object = find_object(prefix.c_str());
        if (!object) {
            skip_statement();
            return 0;
        }
        oe = object_entry_for(object);
    }
    if (object_entry) *object_entry = oe;
    uint32_t e = add_field(oe, field.c_str());
    if (!e) skip_statement();
    return e;
}

// The name of a computed item that names no column of its own.
std::string calc_name() { return query_calc_name ? query_calc_name() : std::string("Calc"); }

// A computed field of the query named `name`, of the size word and type letter, its value the
// chain: the entry, or 0 with the statement skipped.
uint32_t calc_entry(const std::string& name, uint16_t size, int letter, uint32_t chain) {
    uint32_t field = define_calc_field(name.c_str(), size, letter);
    uint32_t e = field ? add_field(0, name.c_str()) : 0;
    if (!e) {
        skip_statement();
        return 0;
    }
    set24(e, SF_EXPR, chain);
    return e;
}

}  // namespace query_parts

// --- Field references and aggregates in a query context -----------------------------------------

uint32_t add_field(uint32_t object_entry, const char* name) {
    if (!qs.query) return 0;
    bool host = name[0] == ':';
    if (host) ++name;
    if (host && object_entry) compile_fatal("Internal error in add_field", name);
    uint32_t object = 0;
    uint32_t field = find_field(name, &object);
    if (!field) return 0;
    bool compiled = !(be16(qs.query, SD_FLAGS) & QD_COMPILING);
    for (uint32_t e : entries()) {
        uint16_t f = be16(e, SF_FLAGS);
        if (be24(e, SF_FIELD) != field || ((f & QF_HOST) != 0) != host) continue;
        if (f & (QF_AGGREGATE | QF_COMPUTED)) return e;
        // After the query (its sections): a name without prefix is the field the query reads.
        if (compiled && !object_entry) return e;
        uint32_t from = be24(e, SF_FROM);
        if (from == object_entry) return e;
        if ((from == 0) != (object_entry == 0) && !(f & 0x0080)) {
            uint32_t obj = obj_of_entry(from ? from : object_entry);
            if (!object_no_joins(obj)) syntax_error_ctx(90, name);
        }
    }
    uint16_t flags = 0;
    if (host) flags |= QF_HOST;
    if (object_entry) flags |= QF_PREFIXED;
    uint32_t e = new_entry(field, object_entry, flags);
    if (qs.sections && !host) attach_late_entry(e);
    return e;
}

uint32_t put_aggr(int32_t token, bool distinct, uint32_t chain) {
    if (!qs.query) {
        if (!diag_errors) compile_error("Internal error in put_aggr", nullptr);
        return 0;
    }
    uint32_t a = op_offset(alloc_op(AG_SIZE));
    put_be32(op_addr(a) + AG_CODE, static_cast<uint32_t>(token));
    uint16_t size = 0;
    if (chain) {
        if (expr_type.alpha) size = expr_type.alpha;
        else size = static_cast<uint16_t>(expr_type.digits << 5 | 0x2000 | expr_type.decimals);
    }
    set16(a, AG_SIZEWORD, size);
    set24(a, AG_ARG, chain);
    set16(a, AG_DISTINCT, distinct ? 1 : 0);
    uint16_t n = be16(qs.query, SD_AGGR_COUNT);
    set16(a, AG_NUMBER, n);
    set16(qs.query, SD_AGGR_COUNT, static_cast<uint16_t>(n + 1));
    set24(a, AG_NEXT, be24(qs.query, SD_AGGRS));
    set24(qs.query, SD_AGGRS, a);
    if (qs.in_section) {
        set24(a, AG_SECTION, qs.section_aggrs);
        qs.section_aggrs = a;
    } else {
        set24(a, AG_SECTION, AG_NO_SECTION);
        add_flags(qs.query, SD_FLAGS, QD_AGGREGATES);
    }
    return a;
}

int sel_field_ref(const char* name) {
    bool host = name[0] == ':';
    std::string prefix, field;
    split_name(host ? name + 1 : name, &prefix, &field);
    uint32_t e = host ? field_entry_of("", ":" + field) : field_entry_of(prefix, field);
    if (!e) return 1;
    uint16_t f = be16(e, SF_FLAGS);
    if (expr_in_aggregate) {
        if (f & QF_AGGREGATE) {
            syntax_error(106);
            skip_statement();
            return 1;
        }
        add_flags(e, SF_FLAGS, QF_AGGR_ARG);
    } else if (qs.having && !(f & QF_AGGREGATE) && !host) {
        syntax_error(107);
        skip_statement();
        return 1;
    } else if (!expr_aggregates_allowed && (f & QF_AGGREGATE)) {
        syntax_error(91);
    }
    uint32_t fld = be24(e, SF_FIELD);
    // A whole array has no value in an expression of a query: said in the query's own words.
    bool allowed = expr_entire_array_allowed, used = expr_entire_array_used;
    expr_entire_array_allowed = true;
    expr_entire_array_used = false;
    uint32_t sub = field_subscript(get_be16(op_addr(fld) + FD_OCCURS));
    bool whole = expr_entire_array_used;
    expr_entire_array_allowed = allowed;
    expr_entire_array_used = used;
    if (whole) compile_error("Can't reference entire array here", name);
    unsigned char* op = genop(OP_PUSH_SELECT_FIELD);
    put_be16(op + OPR_W, static_cast<uint16_t>(get_be16(op_addr(fld) + FD_SIZEWORD) & ~FD_ROUNDED));
    put_be24(op + OPR_B, e);
    put_be24(op + OPR_C, sub);
    merge_type(fld);
    return 0;
}

bool query_field_context() { return qs.query && (expr_query_context || expr_in_aggregate); }

uint32_t find_sel_field(const char* name, bool add) {
    if (name[0] == ':') {
        compile_error("Host fields not allowed here", name);
        return 0;
    }
    std::string prefix, field_name;
    split_name(name, &prefix, &field_name);
    uint32_t oe = 0;
    std::vector<uint32_t> objs = objects();
    if (!prefix.empty()) {
        uint32_t object = find_object(prefix.c_str());
        if (!object) return 0;
        oe = find_object_entry(object);
        if (!oe) {
            compile_error("Object not in FROM list", prefix.c_str());
            return 0;
        }
    }
    uint32_t field = find_field(field_name.c_str(), nullptr);
    if (!field) return 0;
    for (uint32_t e : entries()) {
        if (be24(e, SF_FIELD) != field) continue;
        uint16_t f = be16(e, SF_FLAGS);
        uint32_t from = be24(e, SF_FROM);
        bool match = (f & QF_COMPUTED) || (oe ? from == oe || (!from && objs.size() == 1)
                                              : (!from || objs.size() == 1 || !(f & QF_COPY)));
        if (!match || (f & QF_HOST)) continue;
        if ((f & QF_AGGREGATE) && !expr_aggregates_allowed) syntax_error(91);
        if (f & QF_SELECTED) return e;
        if (add) return e;
    }
    // Not yet an entry: acceptable from an object whose fields are all selected, or when the
    // caller may add an entry that is not part of the result row.
    uint32_t through = 0;
    for (uint32_t o : objs)
        if ((!oe || o == oe) && (be16(o, FROM_FLAGS) & QO_ALL) && !object_no_joins(be24(o, FROM_OBJ)) &&
            field_in_obj(be24(o, FROM_OBJ), field))
            through = o;
    if (!through && !add) {
        syntax_error_ctx(113, name);
        return 0;
    }
    uint32_t e = new_entry(field, (be16(qs.query, SD_FLAGS) & QD_COMPILING) ? oe : (through ? through : oe), oe ? QF_PREFIXED : 0);
    if (through) add_flags(e, SF_FLAGS, QF_SELECTED);
    return e;
}
