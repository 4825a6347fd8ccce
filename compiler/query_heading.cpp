// A query heading compiled into its query record: the select list, FROM, the clauses, FOR UPDATE
// and the update rules, and the later members of a UNION.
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
    if (is_keyword(t, KW_DISTINCT) || is_keyword(t, KW_DISTINCTROW)) add_flags(q, SD_FLAGS, QD_DISTINCT);
    else if (!is_keyword(t, KW_ALL)) lex_flags |= LEX_PUSHBACK;
    t = gettok();
    if (is_keyword(t, KW_MUL)) add_flags(q, SD_FLAGS, QD_STAR);
    else lex_flags |= LEX_PUSHBACK;
    for (;;) {
        t = gettok();
        if (is_keyword(t, KW_FROM) || t == TOK_EOF || (t & KWC_STATEMENT)) break;
        if (is_keyword(t, KW_COMMA)) continue;
        if (select_item(t) != 0) return false;
    }
    if (!is_keyword(t, KW_FROM)) {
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
        if (is_keyword(*t, KW_WHEN)) {
            slot = SD_WHERE;
        } else if (is_keyword(*t, KW_HAVING)) {
            slot = SD_HAVING;
        } else if (is_keyword(*t, KW_GROUP) || is_keyword(*t, KW_ORDER)) {
            bool order = is_keyword(*t, KW_ORDER);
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
    if (is_keyword(t, KW_FOR_UPDATE)) {
        add_flags(q, SD_FLAGS, QD_FOR_UPDATE);
    } else if (is_keyword(t, KW_FOR)) {
        consume_keyword();
        int32_t u = gettok();
        if (is_keyword(u, KW_UPDATE)) {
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
        if (!is_keyword(next, KW_UNION)) add_flags(q, SD_FLAGS, QD_FOR_UPDATE);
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
        bool na = size_is_numeric(get_be16(op_addr(fa) + FD_SIZEWORD)), nb = size_is_numeric(get_be16(op_addr(fb) + FD_SIZEWORD));
        int la = op_addr(fa)[FD_TYPE], lb = op_addr(fb)[FD_TYPE];
        bool bad;
        if (na != nb) bad = true;
        else if (na && la != lb) bad = dated(la) || dated(lb);
        else bad = get_be16(op_addr(fa) + FD_OCCURS) != get_be16(op_addr(fb) + FD_OCCURS);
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
    std::memset(op_addr(q), 0, SD_SIZE);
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
    if (is_keyword(t, KW_ALL)) {
        set16(q, SD_FLAGS, static_cast<uint16_t>(be16(q, SD_FLAGS) & ~QD_DISTINCT));
        t = gettok();
    }
    bool paren = is_keyword(t, KW_LPAREN);
    if (paren) t = gettok();
    if (!is_keyword(t, KW_SELECT)) {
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
    if (opened_by_paren && !is_keyword(gettok(), KW_RPAREN)) lex_flags |= LEX_PUSHBACK;
    uint32_t member = 0;
    if (is_keyword(gettok(), KW_UNION)) {
        // The caller's record becomes the head; a copy of it the first member.
        member = op_offset(alloc_op(SD_SIZE));
        std::memcpy(op_addr(member), op_addr(q), SD_SIZE);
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
