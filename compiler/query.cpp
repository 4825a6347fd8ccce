// Queries: the heading of a SELECT block compiled into query records (objects with their join
// levels, field entries with join rings and key ranges, WHERE and HAVING chains, aggregates,
// GROUP BY and ORDER BY lists, UNION members), field references and aggregates in a query
// context, and the SELECT block with its DETAIL, BEFORE and AFTER sections.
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

namespace {

// Field entry flags.
constexpr uint16_t QF_SELECTED = 0x0001, QF_COMPUTED = 0x0002, QF_AGGREGATE = 0x0004, QF_AGGR_ARG = 0x0008,
                   QF_DESC = 0x0020, QF_COPY = 0x0080, QF_ALWAYS = 0x0100, QF_HOST = 0x0400, QF_ORDERED = 0x1000,
                   QF_PREFIXED = 0x4000;
// Object entry flags.
constexpr uint16_t QO_ALL = 0x0001, QO_OUTER = 0x0004, QO_LISTED = 0x0010;
// Query flags.
constexpr uint16_t QD_DISTINCT = 0x0001, QD_STAR = 0x0002, QD_HINT = 0x0008, QD_AGGREGATES = 0x0010,
                   QD_FOR_UPDATE = 0x0080, QD_UNION = 0x0100, QD_COMPILING = 0x8000;

unsigned char* rec(uint32_t off) { return op_addr(off); }
uint16_t be16(uint32_t off, int pos) { return get_be16(rec(off) + pos); }
uint32_t be24(uint32_t off, int pos) { return get_be24(rec(off) + pos); }
void set16(uint32_t off, int pos, uint16_t v) { put_be16(rec(off) + pos, v); }
void set24(uint32_t off, int pos, uint32_t v) { put_be24(rec(off) + pos, v); }
void add_flags(uint32_t off, int pos, uint16_t bits) { set16(off, pos, static_cast<uint16_t>(be16(off, pos) | bits)); }
void append_node(uint32_t holder, int head, int next, uint32_t node) { chain_append(rec(holder) + head, next, node); }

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
query_state qs;

const char* name_of_field(uint32_t field) { return reinterpret_cast<const char*>(rec(be24(field, FD_NAME))); }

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
uint32_t field_entry_of(const std::string& prefix, const std::string& field, uint32_t* object_entry = nullptr) {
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

bool clause_word(int32_t t) {
    return is_word(t, KW_WHEN) || is_word(t, KW_GROUP) || is_word(t, KW_HAVING) || is_word(t, KW_ORDER) ||
           is_word(t, KW_FOR) || is_word(t, KW_FOR_UPDATE) || is_word(t, KW_UNION);
}

bool ends_list(int32_t t) { return t == TOK_EOF || (t & KWC_STATEMENT) || clause_word(t); }

// One object of the FROM list and its ON clauses.
int from_object(int level, int parent, bool outer) {
    int32_t t = gettok();
    if (t != TOK_NAME) {
        syntax_error(11);
        skip_statement();
        return 1;
    }
    std::string table = lex_text;
    std::string alias;
    if (query_sql_items) {
        // SQL: the table name may be followed by an alias, a name or AS and a name or a quoted text.
        t = gettok();
        if (is_word(t, KW_AS)) {
            t = gettok();
            if (t != TOK_NAME && t != TOK_ALPHA) {
                syntax_error(11);
                skip_statement();
                return 1;
            }
            alias = lex_text;
        } else if (t == TOK_NAME) {
            alias = lex_text;
        } else {
            lex_flags |= LEX_PUSHBACK;
        }
    }
    uint32_t object = alias.empty() ? find_object(table.c_str()) : find_object_as(alias.c_str(), table.c_str());
    if (!object) {
        skip_statement();
        return 1;
    }
    uint32_t o = object_entry_for(object);
    uint16_t flags = QO_LISTED;
    if (be16(qs.query, SD_FLAGS) & QD_STAR) flags |= QO_ALL;
    if (outer) {
        ++qs.highest_level;
        flags |= QO_OUTER;
        set16(o, FROM_GROUP, static_cast<uint16_t>(qs.highest_level));
        set16(o, FROM_PARENT, static_cast<uint16_t>(level));
    } else {
        set16(o, FROM_GROUP, static_cast<uint16_t>(level));
        set16(o, FROM_PARENT, static_cast<uint16_t>(parent));
    }
    add_flags(o, FROM_FLAGS, flags);
    if (be16(o, FROM_FLAGS) & QO_ALL) loadfields(object, true);
    for (;;) {
        t = gettok();
        if (!is_word(t, KW_ON)) {
            lex_flags |= LEX_PUSHBACK;
            return 0;
        }
        t = gettok();
        if (is_word(t, KW_INDEX)) {
            if (gettok() != TOK_NUMBER) {
                syntax_error(0);
                skip_statement();
                return 1;
            }
            rec(o)[FROM_HINT] = static_cast<unsigned char>(lex_value);
            add_flags(qs.query, SD_FLAGS, QD_HINT);
            continue;
        }
        // A join condition: equalities of two field names joined by AND.
        lex_flags |= LEX_PUSHBACK;
        for (;;) {
            uint32_t side[2] = {0, 0};
            for (int s = 0; s < 2; ++s) {
                if (gettok() != TOK_NAME) {
                    syntax_error(0);
                    skip_statement();
                    return 1;
                }
                std::string prefix, field;
                split_name(lex_text, &prefix, &field);
                uint32_t oe = 0;
                side[s] = field_entry_of(prefix, field, &oe);
                if (!side[s]) return 1;
                if (oe && !field_in_obj(obj_of_entry(oe), be24(side[s], SF_FIELD)))
                    compile_error("Column not in table", field.c_str());
                if (s == 0 && !is_word(gettok(), KW_EQ)) {
                    syntax_error(0);
                    skip_statement();
                    return 1;
                }
            }
            if (be24(side[0], SF_FROM) && be24(side[0], SF_FROM) == be24(side[1], SF_FROM))
                compile_error("JOIN objects are the same", nullptr);
            bool a0 = !size_is_numeric(get_be16(rec(be24(side[0], SF_FIELD)) + FD_SIZEWORD));
            bool a1 = !size_is_numeric(get_be16(rec(be24(side[1], SF_FIELD)) + FD_SIZEWORD));
            if (a0 != a1) syntax_error(104);
            splice_rings(side[0], side[1]);
            t = gettok();
            if (!is_word(t, KW_AND)) {
                lex_flags |= LEX_PUSHBACK;
                break;
            }
        }
    }
}

int from_list(int level, int parent) {
    bool first = true;
    for (;;) {
        int32_t t = gettok();
        if (ends_list(t) || is_word(t, KW_RPAREN)) {
            lex_flags |= LEX_PUSHBACK;
            if (first) {
                syntax_error(11);
                skip_statement();
                return 1;
            }
            return 0;
        }
        bool outer = false;
        if (is_word(t, KW_COMMA)) continue;
        if (is_word(t, KW_OUTER) || is_word(t, KW_OPTIONAL)) {
            outer = true;
        } else if (is_word(t, KW_LEFT)) {
            if (is_word(gettok(), KW_OUTER)) t = gettok();
            else {
                lex_flags |= LEX_PUSHBACK;
                t = gettok();
            }
            if (!is_word(t, KW_JOIN)) {
                syntax_error(0);
                skip_statement();
                return 1;
            }
            outer = true;
        } else if (is_word(t, KW_INNER)) {
            if (!is_word(gettok(), KW_JOIN)) {
                syntax_error(0);
                skip_statement();
                return 1;
            }
        } else if (is_word(t, KW_JOIN)) {
        } else if (is_word(t, KW_RIGHT)) {
            syntax_error(137);
            skip_statement();
            return 1;
        } else if (is_word(t, KW_LPAREN)) {
            if (from_list(qs.highest_level, level) != 0) return 1;
            if (!is_word(gettok(), KW_RPAREN)) {
                syntax_error(0);
                skip_statement();
                return 1;
            }
            first = false;
            continue;
        } else {
            lex_flags |= LEX_PUSHBACK;
        }
        if (from_object(level, parent, outer) != 0) return 1;
        first = false;
    }
}

// Whether a token can be a column name after an item: a name, a quoted text, or a word of the
// language (TOTAL, COUNT, ...) that neither ends the list nor is an operator.
bool sql_column_word(int32_t t) {
    if (t == TOK_NAME || t == TOK_ALPHA) return true;
    if (t == TOK_EOF || (t & KWC_STATEMENT) || is_word(t, KW_FROM) || is_word(t, KW_AS) || oper_precedence(t)) return false;
    unsigned char c = static_cast<unsigned char>(lex_text[0]);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// After an item of a SQL select list: its column name (a name or a quoted text, with or without
// AS) into out, left empty when none; the token that ends the item is given back. 1 after an
// error.
int sql_column_name(std::string& out) {
    int32_t t = gettok();
    bool as = is_word(t, KW_AS);
    if (as) t = gettok();
    if (sql_column_word(t)) {
        out = lex_text;
        return 0;
    }
    if (as) {
        syntax_error(13);
        skip_statement();
        return 1;
    }
    lex_flags |= LEX_PUSHBACK;
    return 0;
}

// The expression of a computed column, aggregates allowed (starting with the field name already
// read, when given): its chain, and the flags of its entry (QF_AGGREGATE when it used one).
// False after an error.
bool computed_expression(const char* first_name, uint32_t& chain, uint16_t& flags) {
    bool saved_aggr = false;
    std::swap(saved_aggr, expr_aggregates_allowed);
    expr_aggregates_allowed = true;
    uint32_t aggrs_before = be16(qs.query, SD_AGGR_COUNT);
    expr_type = expr_type_state{0, 0, 0, 'N'};
    push_level();
    int rc = (first_name ? parse_field_expr(first_name) : parse_expr()) != 0 || end_expr() != 0;
    chain = pop_level();
    expr_aggregates_allowed = saved_aggr;
    flags = static_cast<uint16_t>(QF_COMPUTED | QF_SELECTED);
    if (be16(qs.query, SD_AGGR_COUNT) != aggrs_before) flags |= QF_AGGREGATE;
    return rc == 0;
}

// A computed column of a SQL select list: the expression (starting with the field name already
// read, when given), its column name, and the column itself typed by the expression.
int sql_computed_item(const char* first_name) {
    uint32_t chain = 0;
    uint16_t flags = 0;
    if (!computed_expression(first_name, chain, flags)) return 1;
    uint16_t size = 0;
    int letter = 'A';
    if (expr_type.alpha) {
        size = expr_type.alpha;
    } else {
        unsigned integers = expr_type.digits > 18 ? 18 : expr_type.digits;
        unsigned decimals = expr_type.decimals > 18 - integers ? 18 - integers : expr_type.decimals;
        if (integers + decimals == 0) integers = 1;
        size = static_cast<uint16_t>(integers << 5 | 0x2000 | 0x0400 | decimals);
        letter = 'N';
    }
    std::string column;
    if (sql_column_name(column) != 0) return 1;
    if (column.empty()) column = calc_name();
    uint32_t e = calc_entry(column, size, letter, chain);
    if (!e) return 1;
    add_flags(e, SF_FLAGS, flags);
    return 0;
}

// One item of the select list.
int select_item(int32_t t) {
    uint16_t qflags = be16(qs.query, SD_FLAGS);
    if (t != TOK_NAME && query_sql_items) {
        lex_flags |= LEX_PUSHBACK;
        return sql_computed_item(nullptr);
    }
    if (t != TOK_NAME) {
        if ((t & KWC_VALUE) || t == TOK_ALPHA || t == TOK_NUMBER || is_word(t, KW_LPAREN)) {
            compile_error("Expressions must be assigned to a field", nullptr);
        } else {
            syntax_error(13);
        }
        skip_statement();
        return 1;
    }
    char name[LEX_TEXT_SIZE];
    std::memcpy(name, lex_text, sizeof name);
    if (name[0] == ':') {
        compile_error("Can't SELECT host fields", name);
        skip_statement();
        return 1;
    }
    std::string prefix, field;
    split_name(name, &prefix, &field);
    if (field == "*" && !prefix.empty()) {
        if (qflags & QD_STAR) compile_error("Not valid when SELECT * used", name);
        uint32_t object = find_object(prefix.c_str());
        if (!object) {
            skip_statement();
            return 1;
        }
        add_flags(object_entry_for(object), FROM_FLAGS, QO_ALL);
        loadfields(object, true);
        return 0;
    }
    int32_t next = gettok();
    if (is_word(next, KW_EQ)) {
        if (!prefix.empty()) compile_error("Object prefix not allowed", name);
        uint32_t target = add_field(0, field.c_str());
        if (!target) {
            skip_statement();
            return 1;
        }
        uint32_t chain = 0;
        uint16_t flags = 0;
        if (!computed_expression(nullptr, chain, flags)) return 1;
        bool target_alpha = !size_is_numeric(get_be16(rec(be24(target, SF_FIELD)) + FD_SIZEWORD));
        if ((expr_type.alpha != 0) != target_alpha) syntax_error(23);
        set24(target, SF_EXPR, chain);
        add_flags(target, SF_FLAGS, flags);
        return 0;
    }
    lex_flags |= LEX_PUSHBACK;
    if (qflags & QD_STAR) compile_error("Not valid when SELECT * used", name);
    std::string column;
    if (query_sql_items) {
        bool single = is_word(next, KW_COMMA) || is_word(next, KW_FROM) || is_word(next, KW_AS) ||
                      next == TOK_EOF || (next & KWC_STATEMENT) || sql_column_word(next);
        if (!single) return sql_computed_item(name);
        if (sql_column_name(column) != 0) return 1;
    }
    uint32_t e = field_entry_of(prefix, field);
    if (!e) return 1;
    if (query_sql_items && (!column.empty() || (be16(e, SF_FLAGS) & QF_SELECTED))) {
        // A named field item, or a field selected twice: a computed copy of the field.
        std::string copy = column.empty() ? (calc_name()) : column;
        uint32_t chain = 0;
        expr_type = expr_type_state{0, 0, 0, 'N'};
        push_level();
        int rc = parse_field_expr(name) != 0 || end_expr() != 0;
        chain = pop_level();
        if (rc) return 1;
        uint16_t size = get_be16(rec(be24(e, SF_FIELD)) + FD_SIZEWORD);
        int letter = rec(be24(e, SF_FIELD))[FD_TYPE];
        uint32_t te = calc_entry(copy, size, letter, chain);
        if (!te) return 1;
        add_flags(te, SF_FLAGS, QF_COMPUTED | QF_SELECTED);
        return 0;
    }
    if (be16(e, SF_FLAGS) & QF_SELECTED) compile_error("Field already selected", field.c_str());
    add_flags(e, SF_FLAGS, QF_SELECTED);
    return 0;
}

// An ORDER BY item of a later UNION member: the head's selected field of that name or place,
// without adding fields; 0 (reported) when the head has none.
uint32_t union_order_entry(int32_t t) {
    std::vector<uint32_t> selected;
    for (uint32_t e = be24(qs.union_head, SD_FIELDS); e; e = be24(e, SF_NEXT))
        if (be16(e, SF_FLAGS) & QF_SELECTED) selected.push_back(e);
    if (t == TOK_NUMBER) {
        int n = static_cast<int>(lex_value);
        if (n >= 1 && n <= static_cast<int>(selected.size())) return selected[n - 1];
        compile_error("Invalid field number", nullptr);
        return 0;
    }
    std::string prefix, field;
    split_name(lex_text, &prefix, &field);
    for (uint32_t e : selected) {
        if (std::strcmp(name_of_field(be24(e, SF_FIELD)), field.c_str()) != 0) continue;
        uint32_t from = be24(e, SF_FROM);
        if (!prefix.empty() && (!from || std::strcmp(object_name(be24(from, FROM_OBJ)), prefix.c_str()) != 0)) continue;
        return e;
    }
    syntax_error_ctx(113, lex_text);
    return 0;
}

// GROUP BY or ORDER BY: the first node of the list.
uint32_t by_list(bool order) {
    next_word(KW_BY);
    uint32_t first = 0, last = 0;
    int count = 0;
    for (;;) {
        int32_t t = gettok();
        if (ends_list(t) || (!order && is_word(t, KW_RPAREN))) {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
        if (is_word(t, KW_COMMA)) continue;
        uint32_t e = 0;
        if (order && qs.union_head && (t == TOK_NUMBER || t == TOK_NAME)) {
            e = union_order_entry(t);
            if (!e) continue;
        } else if (t == TOK_NUMBER) {
            int n = static_cast<int>(lex_value), k = 0;
            for (uint32_t x : entries())
                if ((be16(x, SF_FLAGS) & QF_SELECTED) && ++k == n) e = x;
            if (!e) {
                compile_error("Invalid field number", nullptr);
                continue;
            }
        } else if (t == TOK_NAME) {
            e = find_sel_field(lex_text, true);
            if (!e) continue;
        } else {
            syntax_error(13);
            skip_statement();
            return first;
        }
        if (be16(e, SF_FLAGS) & QF_AGGREGATE)
            compile_error(order ? "Cannot ORDER BY an aggregate field" : "Cannot GROUP BY an aggregate field", nullptr);
        if (order) {
            add_flags(e, SF_FLAGS, QF_ORDERED);
            int32_t d = gettok();
            if (is_word(d, KW_DESC)) add_flags(e, SF_FLAGS, QF_DESC);
            else if (!is_word(d, KW_ASC) && !is_word(d, KW_ASCEND)) lex_flags |= LEX_PUSHBACK;
        }
        if (++count > 8) {
            compile_error(order ? "Too many fields in ORDER BY list" : "Too many fields in GROUP BY list", nullptr);
            continue;
        }
        unsigned char* node = alloc_op(QN_SIZE);
        put_be24(node + QN_ENTRY, e);
        uint32_t n = op_offset(node);
        if (last) set24(last, QN_NEXT, n);
        else first = n;
        last = n;
    }
    return first;
}

// Fields resolved against the FROM objects at the end of a query.
void resolve_fields(bool union_order, bool warn_host) {
    for (uint32_t o : objects())
        if (!(be16(o, FROM_FLAGS) & QO_LISTED))
            compile_error("Referenced object not in FROM list", object_name(be24(o, FROM_OBJ)));
    // SQL: a table the dictionary does not hold ends the statement; a column qualified by a
    // table (its alias perhaps defined only by the FROM list) must be one of that table's.
    if (uint32_t u = query_sql_items ? first_undefined_object() : 0) {
        compile_error("Table not defined", object_name(u));
        return;
    }
    if (query_sql_items)
        for (uint32_t e : entries()) {
            uint32_t from = be24(e, SF_FROM);
            if (!from || (be16(e, SF_FLAGS) & (QF_HOST | QF_COMPUTED))) continue;
            if (!field_in_obj(be24(from, FROM_OBJ), be24(e, SF_FIELD)))
                compile_error("Column not in table", name_of_field(be24(e, SF_FIELD)));
        }
    bool star = be16(qs.query, SD_FLAGS) & QD_STAR;
    for (uint32_t o : objects()) {
        if (!(be16(o, FROM_FLAGS) & QO_ALL)) continue;
        uint32_t object = be24(o, FROM_OBJ);
        bool no_joins = object_no_joins(object);
        for (uint32_t m = be24(object, OBJ_MEMBERS); m; m = be24(m, RECF_NEXT_OBJ)) {
            uint32_t field = be24(m, RECF_FIELD);
            uint32_t found = 0;
            for (uint32_t e : entries()) {
                uint16_t f = be16(e, SF_FLAGS);
                if (be24(e, SF_FIELD) != field || (f & (QF_HOST | QF_COMPUTED))) continue;
                if (be24(e, SF_FROM) == o || (!be24(e, SF_FROM) && !no_joins)) found = e;
            }
            if (found) {
                add_flags(found, SF_FLAGS, QF_SELECTED);
                // The members of a UNION list an object's fields in its record's order.
                if (union_order) move_entry_to_end(found);
                continue;
            }
            bool shared = false;
            if (star && !no_joins)
                for (uint32_t p : objects())
                    if (p != o && !object_no_joins(be24(p, FROM_OBJ)) && field_in_obj(be24(p, FROM_OBJ), field))
                        shared = true;
            if (union_order || shared) add_flags(new_entry(field, 0, 0), SF_FLAGS, QF_SELECTED);
        }
    }
    for (uint32_t e : entries()) {
        uint16_t f = be16(e, SF_FLAGS);
        if ((f & (QF_HOST | QF_COMPUTED)) || be24(e, SF_FROM)) continue;
        uint32_t field = be24(e, SF_FIELD);
        bool first = true;
        for (uint32_t o : objects()) {
            uint32_t object = be24(o, FROM_OBJ);
            if (object_no_joins(object) || !field_in_obj(object, field)) continue;
            if (first) {
                set24(e, SF_FROM, o);
                first = false;
                continue;
            }
            // SQL: an unqualified column of more than one table of the FROM list (a field of
            // SELECT * that the tables share is a join, as in programs).
            if (query_sql_items && !star) {
                compile_error("Ambiguous column", name_of_field(field));
                break;
            }
            uint32_t copy = op_offset(alloc_op(SF_SIZE));
            std::memcpy(rec(copy), rec(e), SF_SIZE);
            set24(copy, SF_FROM, o);
            set16(copy, SF_FLAGS, static_cast<uint16_t>(be16(e, SF_FLAGS) | QF_COPY));
            uint16_t count = be16(qs.query, SD_FIELD_COUNT);
            set16(copy, SF_NUMBER, count);
            set16(qs.query, SD_FIELD_COUNT, static_cast<uint16_t>(count + 1));
            set24(copy, SF_RING, copy);
            set24(copy, SF_NEXT, be24(qs.query, SD_FIELDS));
            set24(qs.query, SD_FIELDS, copy);
            splice_rings(e, copy);
        }
        if (first && query_sql_items) {
            // SQL has no host fields: a column of none of the tables.
            compile_error("Column not in any tables selected", name_of_field(field));
            continue;
        }
        if (first) {
            add_flags(e, SF_FLAGS, QF_HOST);
            set24(e, SF_HOST, field);
            if (warn_host && get_be16(rec(field) + FD_DICT) < DICT_LOCAL)
                compile_warning("Host fields should have a colon (:) prefix", name_of_field(field));
        }
    }
}

void object_field_lists() {
    for (uint32_t o : objects()) {
        if (be16(o, FROM_FLAGS) & QO_ALL) continue;
        uint32_t last = 0;
        for (uint32_t e : entries()) {
            uint16_t f = be16(e, SF_FLAGS);
            if (be24(e, SF_FROM) != o || (f & (QF_HOST | QF_COMPUTED))) continue;
            unsigned char* n = alloc_op(FLN_SIZE);
            put_be24(n + FLN_FIELD, be24(e, SF_FIELD));
            put_be16(n + FLN_FLAGS, (f & QF_SELECTED) ? FLNF_LISTED : 0);
            uint32_t off = op_offset(n);
            if (last) set24(last, FLN_NEXT, off);
            else set24(o, FROM_FIELD_LIST, off);
            last = off;
        }
    }
}

// An entry made after its query was compiled (an aggregate's argument in an AFTER section): it
// is read from the object given, else from the first FROM object whose record holds the field,
// which must then deliver it; with no such object it is the program's own field.
void attach_late_entry(uint32_t e) {
    uint32_t field = be24(e, SF_FIELD);
    uint32_t o = be24(e, SF_FROM);
    if (!o)
        for (uint32_t x : objects()) {
            uint32_t object = be24(x, FROM_OBJ);
            if (!object_no_joins(object) && field_in_obj(object, field)) {
                o = x;
                break;
            }
        }
    if (!o) {
        add_flags(e, SF_FLAGS, QF_HOST);
        set24(e, SF_HOST, field);
        return;
    }
    set24(e, SF_FROM, o);
    if (be16(o, FROM_FLAGS) & QO_ALL) return;
    for (uint32_t n = be24(o, FROM_FIELD_LIST); n; n = be24(n, FLN_NEXT))
        if (be24(n, FLN_FIELD) == field) return;
    unsigned char* node = alloc_op(FLN_SIZE);
    put_be24(node + FLN_FIELD, field);
    append_node(o, FROM_FIELD_LIST, FLN_NEXT, op_offset(node));
}

void optimise() {
    uint32_t where = be24(qs.query, SD_WHERE);
    std::vector<uint32_t> list;
    for (uint32_t e : entries()) {
        uint16_t f = be16(e, SF_FLAGS);
        if (!(f & QF_ALWAYS) || (f & QF_HOST)) continue;
        if (get_be16(rec(be24(e, SF_FIELD)) + FD_OCCURS) > 1) continue;
        list.push_back(e);
    }
    if (!where) return;
    for (uint32_t e : list) key_opt(e, where);
    for (uint32_t e : list) key_opt_ranges(e, where);
}

bool lists_differ(uint32_t group, uint32_t order) {
    for (; order; order = be24(order, QN_NEXT), group = group ? be24(group, QN_NEXT) : 0)
        if (!group || be24(group, QN_ENTRY) != be24(order, QN_ENTRY)) return true;
    return false;
}

}  // namespace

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
    put_be32(rec(a) + AG_CODE, static_cast<uint32_t>(token));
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
    uint32_t sub = field_subscript(get_be16(rec(fld) + FD_OCCURS));
    bool whole = expr_entire_array_used;
    expr_entire_array_allowed = allowed;
    expr_entire_array_used = used;
    if (whole) compile_error("Can't reference entire array here", name);
    unsigned char* op = genop(OP_PUSH_SELECT_FIELD);
    put_be16(op + OPR_W, static_cast<uint16_t>(get_be16(rec(fld) + FD_SIZEWORD) & ~FD_ROUNDED));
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

namespace {

// The state a query's compilation changes, given back when it ends (on every path).
struct query_scope {
    query_state saved = qs;
    bool context = expr_query_context, aggregates = expr_aggregates_allowed;
    query_scope() {
        qs = query_state{};
        expr_query_context = true;
        expr_aggregates_allowed = true;
    }
    ~query_scope() {
        expr_query_context = context;
        expr_aggregates_allowed = aggregates;
        qs = saved;
    }
    query_scope(const query_scope&) = delete;
    query_scope& operator=(const query_scope&) = delete;
};

// The query's record, named and chained to the table's named queries when `name` is given.
uint32_t new_query(const char* name) {
    uint32_t q = op_offset(alloc_op(SD_SIZE));
    qs.query = q;
    set16(q, SD_FLAGS, QD_COMPILING);
    put_trace("SELECT at line %d", lex_line);
    if (name) {
        set24(q, SD_NAME, op_offset(put_name(name)));
        set24(q, SD_NEXT_NAMED, get_be24(op_area() + OPH_QUERIES));
        put_be24(op_area() + OPH_QUERIES, q);
    }
    return q;
}

// DISTINCT/ALL, *, and the select list up to FROM. False on an error (reported).
bool select_list(uint32_t q) {
    int32_t t = gettok();
    if (is_word(t, KW_DISTINCT) || is_word(t, KW_DISTINCTROW)) add_flags(q, SD_FLAGS, QD_DISTINCT);
    else if (!is_word(t, KW_ALL)) lex_flags |= LEX_PUSHBACK;
    t = gettok();
    if (is_word(t, KW_MUL)) add_flags(q, SD_FLAGS, QD_STAR);
    else lex_flags |= LEX_PUSHBACK;
    for (;;) {
        t = gettok();
        if (is_word(t, KW_FROM) || t == TOK_EOF || (t & KWC_STATEMENT)) break;
        if (is_word(t, KW_COMMA)) continue;
        if (select_item(t) != 0) return false;
    }
    if (!is_word(t, KW_FROM)) {
        lex_flags |= LEX_PUSHBACK;
        compile_error("FROM expected", nullptr);
        skip_statement();
        return false;
    }
    return true;
}

// WHERE (written WHEN here), HAVING, GROUP BY and ORDER BY, each at most once. The token after
// them in `*t`; false on an error (reported).
bool query_clauses(uint32_t q, int32_t* t) {
    for (;;) {
        *t = gettok();
        int slot = 0;
        if (is_word(*t, KW_WHEN)) {
            slot = SD_WHERE;
        } else if (is_word(*t, KW_HAVING)) {
            slot = SD_HAVING;
        } else if (is_word(*t, KW_GROUP) || is_word(*t, KW_ORDER)) {
            bool order = is_word(*t, KW_ORDER);
            int pos = order ? SD_ORDER : SD_GROUP;
            if (be24(q, pos)) syntax_error(41);
            uint32_t list = by_list(order);
            if (!be24(q, pos)) set24(q, pos, list);
            continue;
        } else {
            return true;
        }
        if (be24(q, slot)) syntax_error(41);
        bool having = slot == SD_HAVING;
        qs.having = having;
        expr_aggregates_allowed = having;
        uint32_t chain = cond_chain();
        qs.having = false;
        expr_aggregates_allowed = false;
        if (!chain) return false;
        if (!be24(q, slot)) set24(q, slot, chain);
    }
}

// FOR UPDATE (one keyword or two) after the clauses; `t` is the token that ended them.
void for_update_clause(uint32_t q, int32_t t) {
    if (is_word(t, KW_FOR_UPDATE)) {
        add_flags(q, SD_FLAGS, QD_FOR_UPDATE);
    } else if (is_word(t, KW_FOR)) {
        consume_keyword();
        int32_t u = gettok();
        if (is_word(u, KW_UPDATE)) {
            if (u & KWC_STATEMENT) consume_keyword();
        } else {
            syntax_error(0);
            lex_flags |= LEX_PUSHBACK;
        }
        add_flags(q, SD_FLAGS, QD_FOR_UPDATE);
    } else {
        lex_flags |= LEX_PUSHBACK;
    }
}

// A screen's plain query of all fields of one object with row ids is for update unless a
// UNION follows; a query for update must be one such object, and its object is written.
void update_rules(uint32_t q, bool screen_query) {
    uint16_t flags = be16(q, SD_FLAGS);
    std::vector<uint32_t> objs = objects();
    if (screen_query && !(flags & (QD_DISTINCT | QD_FOR_UPDATE)) && objs.size() == 1 &&
        (be16(objs[0], FROM_FLAGS) & QO_ALL) && !be24(q, SD_GROUP) && !be24(q, SD_HAVING) && !be24(q, SD_AGGRS) &&
        !(object_flags(be24(objs[0], FROM_OBJ)) & OBJF_NO_ROWID)) {
        // Withdrawn again when a UNION follows.
        int32_t next = gettok();
        lex_flags |= LEX_PUSHBACK;
        if (!is_word(next, KW_UNION)) add_flags(q, SD_FLAGS, QD_FOR_UPDATE);
    }
    flags = be16(q, SD_FLAGS);
    if (!(flags & QD_FOR_UPDATE)) return;
    bool ok = true;
    if (objs.size() > 1) syntax_error(128), ok = false;
    if (be24(q, SD_GROUP) || be24(q, SD_HAVING) || be24(q, SD_AGGRS)) syntax_error(129), ok = false;
    if (flags & QD_DISTINCT) syntax_error(134), ok = false;
    for (uint32_t o : objs) {
        uint32_t object = be24(o, FROM_OBJ);
        int type = object_file_type(object);
        if ((type != 'I' && type != 'M') || (object_flags(object) & OBJF_NO_ROWID)) syntax_error(50), ok = false;
        if (ok) {
            object_add_flags(object, OBJF_WRITTEN);
            note_access(object, true);
        }
    }
}

// Fields resolved, the plan optimised, the objects' field lists made; GROUP BY is the order
// when no ORDER BY is given.
void finish_query(uint32_t work, bool in_union, bool screen_query) {
    qs.query = work;
    resolve_fields(in_union, !screen_query);
    optimise();
    object_field_lists();
    set16(work, SD_FLAGS, static_cast<uint16_t>(be16(work, SD_FLAGS) & ~QD_COMPILING));
    uint32_t group = be24(work, SD_GROUP), order = be24(work, SD_ORDER);
    if (group && !order) set24(work, SD_ORDER, group);
    else if (group && lists_differ(group, order)) compile_warning("GROUP BY and ORDER BY lists are different", nullptr);
}

// The selected field entries of a query, in order.
std::vector<uint32_t> selected_entries(uint32_t query) {
    std::vector<uint32_t> selected;
    for (uint32_t e = be24(query, SD_FIELDS); e; e = be24(e, SF_NEXT))
        if (be16(e, SF_FLAGS) & QF_SELECTED) selected.push_back(e);
    return selected;
}

// The members of a UNION select fields that match in number and kind.
void check_union_fields(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) {
        compile_error("Number of SELECTed fields must match in UNION", nullptr);
        return;
    }
    auto dated = [](int l) { return l == 'D' || l == 'J' || l == 'L' || l == 'T'; };
    for (size_t i = 0; i < a.size(); ++i) {
        uint32_t fa = be24(a[i], SF_FIELD), fb = be24(b[i], SF_FIELD);
        bool na = size_is_numeric(get_be16(rec(fa) + FD_SIZEWORD)), nb = size_is_numeric(get_be16(rec(fb) + FD_SIZEWORD));
        int la = rec(fa)[FD_TYPE], lb = rec(fb)[FD_TYPE];
        bool bad;
        if (na != nb) bad = true;
        else if (na && la != lb) bad = dated(la) || dated(lb);
        else bad = get_be16(rec(fa) + FD_OCCURS) != get_be16(rec(fb) + FD_OCCURS);
        if (bad) compile_error("Incompatible fields in UNION", name_of_field(fb));
    }
}

// Where a field entry stands among the selected fields of its member (counted through the
// members from `member` on), -1 when it is in none.
int union_place(uint32_t member, uint32_t e) {
    for (uint32_t m = member; m; m = be24(m, SD_UNION)) {
        int k = 0;
        for (uint32_t x = be24(m, SD_FIELDS); x; x = be24(x, SF_NEXT)) {
            if (!(be16(x, SF_FLAGS) & QF_SELECTED)) continue;
            if (x == e) return k;
            ++k;
        }
    }
    return -1;
}

// The final member's ORDER BY belongs to the outermost head (a nested head leaves it there):
// its items name that head's fields `a`, taken in the same place.
void order_to_head(uint32_t q, uint32_t member, uint32_t first_of_next, uint32_t union_head,
                   const std::vector<uint32_t>& a) {
    uint32_t last = first_of_next;
    while (be24(last, SD_UNION)) last = be24(last, SD_UNION);
    uint32_t order_list = union_head ? 0 : be24(last, SD_ORDER);
    uint32_t order_end = be24(last, SD_GROUP);
    uint32_t head_last = 0;
    for (uint32_t n = order_list; n && n != order_end; n = be24(n, QN_NEXT)) {
        uint32_t e = be24(n, QN_ENTRY);
        int k = union_place(member, e);
        if (k < 0 || k >= static_cast<int>(a.size())) {
            syntax_error_ctx(113, name_of_field(be24(e, SF_FIELD)));
            continue;
        }
        add_flags(a[k], SF_FLAGS, static_cast<uint16_t>(be16(e, SF_FLAGS) & (QF_ORDERED | QF_DESC)));
        unsigned char* node = alloc_op(QN_SIZE);
        put_be24(node + QN_ENTRY, a[k]);
        uint32_t off = op_offset(node);
        if (head_last) set24(head_last, QN_NEXT, off);
        else set24(q, SD_ORDER, off);
        head_last = off;
    }
    if (head_last) {
        set24(last, SD_ORDER, be24(last, SD_GROUP));
        set24(member, SD_ORDER, be24(member, SD_GROUP));
    }
}

// The head of a UNION: the first member's objects and fields, its flags plus DISTINCT and the
// union mark.
void make_union_head(uint32_t q, uint32_t member, const char* name) {
    std::memset(rec(q), 0, SD_SIZE);
    for (int pos : {SD_FROM, SD_FIELDS}) set24(q, pos, be24(member, pos));
    for (int pos : {SD_FIELD_COUNT, SD_OBJECT_COUNT}) set16(q, pos, be16(member, pos));
    set16(q, SD_FLAGS, static_cast<uint16_t>(be16(member, SD_FLAGS) | QD_UNION | QD_DISTINCT));
    set24(q, SD_UNION, member);
    if (name) {
        set24(q, SD_NAME, op_offset(put_name(name)));
        set24(q, SD_NEXT_NAMED, be24(member, SD_NEXT_NAMED));
    }
}

// What follows UNION: [ALL] [(] SELECT ..., compiled as the next member and chained after `member`.
void union_rest(uint32_t q, uint32_t member, uint32_t union_head) {
    // FOR UPDATE in either member is refused (a nested head's members were checked by its own
    // compilation). The flags are a 16-bit word.
    if (be16(member, SD_FLAGS) & QD_FOR_UPDATE) syntax_error(135);
    int32_t t = gettok();
    if (is_word(t, KW_ALL)) {
        set16(q, SD_FLAGS, static_cast<uint16_t>(be16(q, SD_FLAGS) & ~QD_DISTINCT));
        t = gettok();
    }
    bool paren = is_word(t, KW_LPAREN);
    if (paren) t = gettok();
    if (!is_word(t, KW_SELECT)) {
        compile_error("SELECT expected after UNION", nullptr);
        skip_statement();
        return;
    }
    if (t & KWC_STATEMENT) consume_keyword();
    // Every later member resolves its ORDER BY against the outermost head.
    uint32_t next = compile_query(false, paren, union_head ? union_head : q, nullptr);
    if (!next) return;
    if ((be16(next, SD_FLAGS) & (QD_UNION | QD_FOR_UPDATE)) == QD_FOR_UPDATE) syntax_error(135);
    uint32_t nested_union = be24(next, SD_UNION);
    // A nested head made for a further UNION hands its members on.
    uint32_t first_of_next = (be16(next, SD_FLAGS) & QD_UNION) ? nested_union : next;
    if (be24(member, SD_ORDER) && be24(member, SD_ORDER) != be24(member, SD_GROUP))
        compile_error("ORDER BY only valid for final SELECT in UNION", nullptr);
    set24(member, SD_UNION, first_of_next);
    std::vector<uint32_t> a = selected_entries(member);
    check_union_fields(a, selected_entries(first_of_next));
    order_to_head(q, member, first_of_next, union_head, a);
    if ((be16(next, SD_FLAGS) & QD_UNION) && !(be16(next, SD_FLAGS) & QD_DISTINCT))
        set16(q, SD_FLAGS, static_cast<uint16_t>(be16(q, SD_FLAGS) & ~QD_DISTINCT));
}

}  // namespace

uint32_t compile_query(bool screen_query, bool opened_by_paren, uint32_t union_head, const char* name) {
    query_scope scope;
    qs.union_head = union_head;
    uint32_t q = new_query(name);
    if (!select_list(q)) return 0;
    expr_aggregates_allowed = false;
    qs.highest_level = 1;
    if (from_list(1, 0) != 0) return 0;
    int32_t t = 0;
    if (!query_clauses(q, &t)) return 0;
    for_update_clause(q, t);
    update_rules(q, screen_query);
    if (opened_by_paren && !is_word(gettok(), KW_RPAREN)) lex_flags |= LEX_PUSHBACK;
    uint32_t member = 0;
    if (is_word(gettok(), KW_UNION)) {
        // The caller's record becomes the head; a copy of it the first member.
        member = op_offset(alloc_op(SD_SIZE));
        std::memcpy(rec(member), rec(q), SD_SIZE);
        set24(member, SD_NEXT_NAMED, 0);
        set24(member, SD_NAME, 0);
    } else {
        lex_flags |= LEX_PUSHBACK;
    }
    finish_query(member ? member : q, member != 0 || union_head != 0, screen_query);
    if (member) {
        make_union_head(q, member, name);
        union_rest(q, member, union_head);
    }
    return q;
}

// --- The SELECT block -----------------------------------------------------------------------------

namespace {

const int stops_sections[] = {KW_BEFORE, KW_AFTER, KW_DETAIL, KW_END_SELECT, 0};

uint32_t section_breaks() {
    uint32_t first = 0;
    for (;;) {
        int32_t t = gettok();
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        if (is_word(t, KW_NO_TITLE)) continue;
        if (t != TOK_NAME) {
            syntax_error(13);
            skip_statement();
            return first;
        }
        if (!qs.query) continue;  // the query failed: it has been reported
        uint32_t e = find_sel_field(lex_text, false);
        if (!e) continue;
        unsigned char* node = alloc_op(QN_SIZE);
        put_be24(node + QN_ENTRY, e);
        put_be24(node + QN_NEXT, first);
        first = op_offset(node);
    }
    lex_flags |= LEX_PUSHBACK;
    return first;
}

// A section's statements in the program's own context.
uint32_t section_body(int32_t keyword) {
    bool context = expr_query_context;
    expr_query_context = false;
    push_level();
    put_debug_op(keyword);
    compile_body(stops_sections);
    prog.no_path = false;
    expr_query_context = context;
    return pop_level();
}

// After a query that failed (and was reported): the rest of its heading up to the first
// section or the end of the block, read without further diagnostics.
void skip_failed_query() {
    for (;;) {
        int32_t t = gettok();
        if (ends_section_block(t, KW_END_SELECT) || is_word(t, KW_BEFORE) || is_word(t, KW_AFTER) ||
            is_word(t, KW_DETAIL)) {
            lex_flags |= LEX_PUSHBACK;
            return;
        }
        if (t & KWC_STATEMENT) consume_keyword();
    }
}

}  // namespace

int compile_select(int32_t keyword) {
    ++prog.cond_depth;
    ++prog.loop_depth;
    ++prog.extract_depth;
    put_debug_op(keyword);
    uint32_t op = op_offset(genop(OP_SELECT));
    uint32_t q = compile_query(false, false, 0, nullptr);
    set24(op, OPR_A, q);
    if (!q) skip_failed_query();
    query_state saved = qs;
    qs.query = q;
    qs.sections = q != 0;
    bool saved_aggr = expr_aggregates_allowed;
    uint32_t saved_accept = last_accept;
    bool any = false, detail = false;
    for (;;) {
        int32_t t = gettok();
        if (ends_section_block(t, KW_END_SELECT)) {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
        if (is_word(t, KW_BEFORE) || is_word(t, KW_AFTER)) {
            bool before = is_word(t, KW_BEFORE);
            consume_keyword();
            uint32_t s = op_offset(alloc_op(SC_SIZE));
            int head = before ? OPR_C : OPR_D;
            append_node(op, head, SC_NEXT, s);
            set24(s, SC_BREAKS, section_breaks());
            qs.in_section = !before;
            qs.section_aggrs = 0;
            expr_aggregates_allowed = !before;
            set24(s, SC_CHAIN, section_body(t));
            if (!before) set24(s, SC_AGGRS, qs.section_aggrs);
            qs.in_section = false;
            any = true;
        } else if (is_word(t, KW_DETAIL)) {
            consume_keyword();
            if (detail) syntax_error(41);
            detail = true;
            any = true;
            expr_aggregates_allowed = false;
            set24(op, OPR_B, section_body(t));
        } else {
            // The stray statement is passed over up to the next statement keyword.
            syntax_error(1);
            if (t & KWC_STATEMENT) consume_keyword();
            skip_statement();
        }
        last_accept = saved_accept;
    }
    last_accept = saved_accept;
    expr_aggregates_allowed = saved_aggr;
    end_construct(KW_END_SELECT, "END-SELECT missing", "end-select");
    if (!any) compile_error("Missing BEFORE, AFTER or DETAIL sections", nullptr);
    qs = saved;
    --prog.extract_depth;
    --prog.loop_depth;
    --prog.cond_depth;
    return 0;
}

// RE-SELECT: a running screen starts its query again. Refused outside a SCREEN, and in a SCREEN
// without a query; the operation is emitted either way.
int compile_reselect(int32_t keyword) {
    bool screen = cur_entry && (get_be16(cur_entry + PROC_FLAGS_A) & PROC_KIND_MASK) == PROC_KIND_SCREEN;
    if (!screen) compile_error("Statement only valid in a SCREEN", nullptr);
    else if (!get_be24(cur_entry + PROC_QUERY)) compile_error("The SCREEN does not have a SELECT clause", nullptr);
    put_debug_op(keyword);
    genop(OP_RESELECT);
    return 0;
}

// --- Primary-key queries of screens ---------------------------------------------------------------

namespace {

uint16_t entry_flags_a() { return static_cast<uint16_t>(get_be16(cur_entry + PROC_FLAGS_A)); }
uint16_t entry_flags_b() { return static_cast<uint16_t>(get_be16(cur_entry + PROC_FLAGS_B)); }
void set_entry_flags(int pos, uint16_t v) { put_be16(cur_entry + pos, v); }

std::vector<uint32_t> primary_key_parts() {
    std::vector<uint32_t> parts;
    uint32_t object = get_be24(cur_entry + PROC_PRIMARY);
    int number = cur_entry[PROC_KEY_NUMBER] ? cur_entry[PROC_KEY_NUMBER] : 1;
    uint32_t key = object ? object_key(object, number) : 0;
    for (uint32_t p = key ? be24(key, KEY_PARTS) : 0; p; p = be24(p, KPART_NEXT)) parts.push_back(p);
    return parts;
}

// One key field condition: the key field equal to the program's field of the same name.
void put_same_fld(uint32_t part) {
    std::string name = name_of_field(be24(part, KPART_FIELD));
    uint32_t key_entry = add_field(0, name.c_str());
    if (!key_entry) compile_fatal("Internal error 1 in put_same_fld", name.c_str());
    uint32_t host = add_field(0, (":" + name).c_str());
    if (!host) compile_fatal("Internal error 2 in put_same_fld", name.c_str());
    for (uint32_t e : {key_entry, host}) {
        unsigned char* op = genop(OP_PUSH_SELECT_FIELD);
        uint32_t fld = be24(e, SF_FIELD);
        put_be16(op + OPR_W, static_cast<uint16_t>(get_be16(rec(fld) + FD_SIZEWORD) & ~FD_ROUNDED));
        put_be24(op + OPR_B, e);
    }
    unsigned char* cmp = genop(OP_COMPARE);
    put_be16(cmp + OPR_W, REL_EQUAL);
}

}  // namespace

void start_primary_query() {
    if (diag_errors) return;
    uint32_t q = op_offset(alloc_op(SD_SIZE));
    qs = query_state{};
    qs.query = q;
    uint32_t name = get_be24(cur_entry + PROC_NAME);
    set24(q, SD_NAME, name);
    set24(q, SD_NEXT_NAMED, get_be24(op_area() + OPH_QUERIES));
    put_be24(op_area() + OPH_QUERIES, q);
    set16(q, SD_FLAGS, 0x0040);
    uint32_t o = op_offset(alloc_op(FROM_SIZE));
    set24(o, FROM_OBJ, get_be24(cur_entry + PROC_PRIMARY));
    set16(o, FROM_FLAGS, QO_LISTED);
    set24(q, SD_FROM, o);
    set16(q, SD_OBJECT_COUNT, 1);
}

int conv_primary_when(bool with_when) {
    if (!qs.query) return 0;
    if (be24(qs.query, SD_WHERE)) compile_fatal("Internal error in conv_primary_when", nullptr);
    std::vector<uint32_t> parts = primary_key_parts();
    push_level();
    bool saved_context = expr_query_context;
    expr_query_context = true;
    bool made = false;
    if (entry_flags_a() & PROCA_PRIMARY_SAME) {
        size_t n = cur_entry[PROC_KEY_FIELDS] ? cur_entry[PROC_KEY_FIELDS] : parts.size();
        for (size_t i = 0; i < n && i < parts.size(); ++i) {
            if (i) push_operator(KW_AND);
            put_same_fld(parts[i]);
            made = true;
        }
    }
    int rc = 0;
    if (with_when) {
        if (made) push_operator(KW_AND);
        rc = push_operator(KW_LPAREN) != 0 || parse_cond() != 0 || push_operator(KW_RPAREN) != 0;
    }
    expr_query_context = saved_context;
    if (rc || end_expr() != 0) {
        pop_level();
        return 1;
    }
    set24(qs.query, SD_WHERE, pop_level());
    return 1;
}

void conv_primary() {
    if (!qs.query) return;
    uint32_t q = qs.query;
    uint32_t o = be24(q, SD_FROM);
    uint16_t a = entry_flags_a(), b = entry_flags_b();
    bool different = a & PROCA_PRIMARY_DIFFERENT;
    if (different) {
        add_flags(q, SD_FLAGS, QD_DISTINCT);
    } else {
        add_flags(q, SD_FLAGS, QD_FOR_UPDATE);
        add_flags(o, FROM_FLAGS, QO_ALL);
    }
    std::vector<uint32_t> parts = primary_key_parts();
    size_t used = different && cur_entry[PROC_KEY_FIELDS] ? cur_entry[PROC_KEY_FIELDS] : parts.size();
    set16(q, SD_FLAGS, static_cast<uint16_t>(be16(q, SD_FLAGS) | QD_COMPILING));
    uint32_t last = 0;
    for (size_t i = 0; i < used && i < parts.size(); ++i) {
        uint32_t e = add_field(0, name_of_field(be24(parts[i], KPART_FIELD)));
        if (!e) compile_fatal("Internal error in conv_primary", nullptr);
        unsigned char* node = alloc_op(QN_SIZE);
        put_be24(node + QN_ENTRY, e);
        uint32_t n = op_offset(node);
        if (last) set24(last, QN_NEXT, n);
        else set24(q, SD_ORDER, n);
        last = n;
        bool descending = be16(parts[i], KPART_FLAGS) & 0x0001;
        if (b & PROCB_REVIEW_FROM_END) descending = !descending;
        add_flags(e, SF_FLAGS, static_cast<uint16_t>(QF_ORDERED | (descending ? QF_DESC : 0) | (different ? QF_SELECTED : 0)));
    }
    if (a & PROCA_PRIMARY_SAME) {
        if (!be24(q, SD_WHERE)) conv_primary_when(false);
        set_entry_flags(PROC_FLAGS_A, static_cast<uint16_t>(entry_flags_a() & ~PROCA_PRIMARY_SAME));
    } else if (!(b & (PROCB_REVIEW_FROM_END | PROCB_REVIEW_FROM_START))) {
        set_entry_flags(PROC_FLAGS_A, static_cast<uint16_t>(entry_flags_a() | PROCA_START_ON_CURRENT));
    }
    resolve_fields(true, false);
    optimise();
    object_field_lists();
    set16(q, SD_FLAGS, static_cast<uint16_t>(be16(q, SD_FLAGS) & ~QD_COMPILING));
    if (b & PROCB_REVIEW_FROM_END)
        set_entry_flags(PROC_FLAGS_B, static_cast<uint16_t>((entry_flags_b() & ~PROCB_REVIEW_FROM_END) | PROCB_BOTTOM_TO_TOP));
    put_be24(cur_entry + PROC_QUERY, q);
    qs = query_state{};
}

// PRIMARY [SAME] [IS] object [ON INDEX ...] [SAME|DIFFERENT fields...].
int compile_primary_clause() {
    static const int same = word_token("same");
    if (get_be24(cur_entry + PROC_PRIMARY) || get_be24(cur_entry + PROC_QUERY)) {
        syntax_error(41);
        return skip_clause();
    }
    int32_t t = gettok();
    if (is_word(t, same)) {
        set_entry_flags(PROC_FLAGS_A, static_cast<uint16_t>(entry_flags_a() | PROCA_PRIMARY_SAME));
        t = gettok();
    }
    lex_flags |= LEX_PUSHBACK;
    skip_is();
    t = gettok();
    if (t != TOK_NAME) {
        syntax_error(11);
        return skip_clause();
    }
    uint32_t object = find_object(lex_text);
    if (!object) return skip_statement();
    if (object_flags(object) & OBJF_NO_ROWID) compile_error("PRIMARY objects cannot be NO-ROWID", lex_text);
    put_be24(cur_entry + PROC_PRIMARY, object);
    uint32_t acc = start_access(object);
    put_be16(rec(acc) + ACC_MODE, static_cast<uint16_t>(be16(acc, ACC_MODE) | ACCM_ALWAYS));
    for (;;) {
        t = gettok();
        if (is_word(t, KW_ON)) {
            compile_on_index(acc, false);
            continue;
        }
        lex_flags |= LEX_PUSHBACK;
        break;
    }
    compile_next_prev(acc);
    check_same_diff(acc);
    cur_entry[PROC_KEY_FIELDS] = rec(acc)[ACC_KEY_FIELDS];
    cur_entry[PROC_KEY_NUMBER] = rec(acc)[ACC_KEY_NUMBER];
    uint16_t mode = be16(acc, ACC_MODE);
    uint16_t a = entry_flags_a();
    if (mode & ACCM_SAME) a |= PROCA_PRIMARY_SAME;
    else if (mode & ACCM_DIFFERENT) a |= PROCA_PRIMARY_DIFFERENT;
    if (mode & ACCM_PARTIAL_KEY) a |= PROCA_PRIMARY_PARTIAL;
    set_entry_flags(PROC_FLAGS_A, a);
    start_primary_query();
    return 0;
}

// A screen's own SELECT clause.
int compile_screen_select() {
    if ((entry_flags_b() & PROCB_REVIEW_FROM_END) || get_be24(cur_entry + PROC_QUERY) ||
        get_be24(cur_entry + PROC_WHEN) || get_be24(cur_entry + PROC_PRIMARY)) {
        syntax_error(41);
        return skip_statement();
    }
    const char* name = reinterpret_cast<const char*>(op_addr(get_be24(cur_entry + PROC_NAME)));
    uint32_t q = compile_query(true, false, 0, name);
    if (!q) return 1;
    put_be24(cur_entry + PROC_QUERY, q);
    if (be16(q, SD_FLAGS) & QD_FOR_UPDATE) put_be24(cur_entry + PROC_PRIMARY, be24(be24(q, SD_FROM), FROM_OBJ));
    add_flags(q, SD_FLAGS, 0x0040);
    return 0;
}

// A help screen builds its primary-key query inside the statements of a block, perhaps inside a
// SELECT block whose query stays current for its sections: that state is kept aside meanwhile.
namespace {
std::vector<query_state> kept_queries;
}  // namespace

void push_query_state() {
    kept_queries.push_back(qs);
    qs = query_state{};
}

void pop_query_state() {
    if (kept_queries.empty()) return;
    qs = kept_queries.back();
    kept_queries.pop_back();
}

bool screen_query_selects(uint32_t field, uint32_t object) {
    uint32_t q = cur_entry ? get_be24(cur_entry + PROC_QUERY) : 0;
    if (!q || !field) return false;
    // A UNION's head lists the first member's objects and fields.
    for (uint32_t e = be24(q, SD_FIELDS); e; e = be24(e, SF_NEXT)) {
        uint16_t f = be16(e, SF_FLAGS);
        if (be24(e, SF_FIELD) != field || !(f & QF_SELECTED) || (f & (QF_HOST | QF_COMPUTED))) continue;
        if (!object || obj_of_entry(be24(e, SF_FROM)) == object) return true;
    }
    // An object whose fields are all selected delivers each field of its record.
    for (uint32_t o = be24(q, SD_FROM); o; o = be24(o, FROM_NEXT)) {
        if (!(be16(o, FROM_FLAGS) & QO_ALL)) continue;
        uint32_t obj = be24(o, FROM_OBJ);
        if ((!object || obj == object) && field_in_obj(obj, field)) return true;
    }
    return false;
}
