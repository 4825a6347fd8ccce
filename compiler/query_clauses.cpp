// The clauses of a query heading: the FROM list with its join levels and ON clauses, the select
// list, GROUP BY and ORDER BY lists, and the resolution of the fields against the FROM objects
// once the heading is read.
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

using namespace query_parts;

namespace query_parts {

bool clause_word(int32_t t) {
    return is_keyword(t, KW_WHEN) || is_keyword(t, KW_GROUP) || is_keyword(t, KW_HAVING) || is_keyword(t, KW_ORDER) ||
           is_keyword(t, KW_FOR) || is_keyword(t, KW_FOR_UPDATE) || is_keyword(t, KW_UNION);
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
        if (is_keyword(t, KW_AS)) {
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
        if (!is_keyword(t, KW_ON)) {
            lex_flags |= LEX_PUSHBACK;
            return 0;
        }
        t = gettok();
        if (is_keyword(t, KW_INDEX)) {
            if (gettok() != TOK_NUMBER) {
                syntax_error(0);
                skip_statement();
                return 1;
            }
            op_addr(o)[FROM_HINT] = static_cast<unsigned char>(lex_value);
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
                if (s == 0 && !is_keyword(gettok(), KW_EQ)) {
                    syntax_error(0);
                    skip_statement();
                    return 1;
                }
            }
            if (be24(side[0], SF_FROM) && be24(side[0], SF_FROM) == be24(side[1], SF_FROM))
                compile_error("JOIN objects are the same", nullptr);
            bool a0 = !size_is_numeric(get_be16(op_addr(be24(side[0], SF_FIELD)) + FD_SIZEWORD));
            bool a1 = !size_is_numeric(get_be16(op_addr(be24(side[1], SF_FIELD)) + FD_SIZEWORD));
            if (a0 != a1) syntax_error(104);
            splice_rings(side[0], side[1]);
            t = gettok();
            if (!is_keyword(t, KW_AND)) {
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
        if (ends_list(t) || is_keyword(t, KW_RPAREN)) {
            lex_flags |= LEX_PUSHBACK;
            if (first) {
                syntax_error(11);
                skip_statement();
                return 1;
            }
            return 0;
        }
        bool outer = false;
        if (is_keyword(t, KW_COMMA)) continue;
        if (is_keyword(t, KW_OUTER) || is_keyword(t, KW_OPTIONAL)) {
            outer = true;
        } else if (is_keyword(t, KW_LEFT)) {
            if (is_keyword(gettok(), KW_OUTER)) t = gettok();
            else {
                lex_flags |= LEX_PUSHBACK;
                t = gettok();
            }
            if (!is_keyword(t, KW_JOIN)) {
                syntax_error(0);
                skip_statement();
                return 1;
            }
            outer = true;
        } else if (is_keyword(t, KW_INNER)) {
            if (!is_keyword(gettok(), KW_JOIN)) {
                syntax_error(0);
                skip_statement();
                return 1;
            }
        } else if (is_keyword(t, KW_JOIN)) {
        } else if (is_keyword(t, KW_RIGHT)) {
            syntax_error(137);
            skip_statement();
            return 1;
        } else if (is_keyword(t, KW_LPAREN)) {
            if (from_list(qs.highest_level, level) != 0) return 1;
            if (!is_keyword(gettok(), KW_RPAREN)) {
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
    if (t == TOK_EOF || (t & KWC_STATEMENT) || is_keyword(t, KW_FROM) || is_keyword(t, KW_AS) || oper_precedence(t)) return false;
    unsigned char c = static_cast<unsigned char>(lex_text[0]);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// After an item of a SQL select list: its column name (a name or a quoted text, with or without
// AS) into out, left empty when none; the token that ends the item is given back. 1 after an
// error.
int sql_column_name(std::string& out) {
    int32_t t = gettok();
    bool as = is_keyword(t, KW_AS);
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
        if ((t & KWC_VALUE) || t == TOK_ALPHA || t == TOK_NUMBER || is_keyword(t, KW_LPAREN)) {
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
    if (is_keyword(next, KW_EQ)) {
        if (!prefix.empty()) compile_error("Object prefix not allowed", name);
        uint32_t target = add_field(0, field.c_str());
        if (!target) {
            skip_statement();
            return 1;
        }
        uint32_t chain = 0;
        uint16_t flags = 0;
        if (!computed_expression(nullptr, chain, flags)) return 1;
        bool target_alpha = !size_is_numeric(get_be16(op_addr(be24(target, SF_FIELD)) + FD_SIZEWORD));
        if ((expr_type.alpha != 0) != target_alpha) syntax_error(23);
        set24(target, SF_EXPR, chain);
        add_flags(target, SF_FLAGS, flags);
        return 0;
    }
    lex_flags |= LEX_PUSHBACK;
    if (qflags & QD_STAR) compile_error("Not valid when SELECT * used", name);
    std::string column;
    if (query_sql_items) {
        bool single = is_keyword(next, KW_COMMA) || is_keyword(next, KW_FROM) || is_keyword(next, KW_AS) ||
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
        uint16_t size = get_be16(op_addr(be24(e, SF_FIELD)) + FD_SIZEWORD);
        int letter = op_addr(be24(e, SF_FIELD))[FD_TYPE];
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
        if (ends_list(t) || (!order && is_keyword(t, KW_RPAREN))) {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
        if (is_keyword(t, KW_COMMA)) continue;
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
            if (is_keyword(d, KW_DESC)) add_flags(e, SF_FLAGS, QF_DESC);
            else if (!is_keyword(d, KW_ASC) && !is_keyword(d, KW_ASCEND)) lex_flags |= LEX_PUSHBACK;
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
            std::memcpy(op_addr(copy), op_addr(e), SF_SIZE);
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
            if (warn_host && get_be16(op_addr(field) + FD_DICT) < DICT_LOCAL)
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
        if (get_be16(op_addr(be24(e, SF_FIELD)) + FD_OCCURS) > 1) continue;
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

}  // namespace query_parts
