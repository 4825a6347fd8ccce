// The SELECT block with its DETAIL, BEFORE and AFTER sections, and the primary-key queries of
// screens.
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

// --- The SELECT block -----------------------------------------------------------------------------

namespace {

// Compiles SELECT blocks and RE-SELECT, and builds the queries that screens run. compile_select
// hangs the query on slot A of its operation, the DETAIL body on B, and the BEFORE and AFTER lists
// on C and D. A PRIMARY clause goes in steps: start_primary_query opens the query,
// conv_primary_when adds a condition, and conv_primary adds the order, stores the query in the
// screen's entry and clears the state. These steps share the global qs, in which a query of 0
// means that none is being built. Records refer to one another by offsets into the operation area,
// and 0 ends a chain.
const int stops_sections[] = {KW_BEFORE, KW_AFTER, KW_DETAIL, KW_END_SELECT, 0};

// Reads the field names of a BEFORE or AFTER heading. Nodes are put in at the front, so the list
// runs against the source: a heading with A B gives B, then A. A heading without fields gives 0.
uint32_t section_breaks() {
    uint32_t first = 0;
    for (;;) {
        int32_t t = gettok();
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        if (is_keyword(t, KW_NO_TITLE)) continue;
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
    // The token that ended the heading belongs to the section's body, so compile_body must be able
    // to read it again.
    lex_flags |= LEX_PUSHBACK;
    return first;
}

// A section's statements in the program's own context.
uint32_t section_body(int32_t keyword) {
    bool context = expr_query_context;
    expr_query_context = false;
    push_level();
    // Emitted after push_level, so the marker opens the section's own chain and not the enclosing
    // one.
    put_debug_op(keyword);
    compile_body(stops_sections);
    // The flag may be left set by the section's last statement and must not carry over to the code
    // compiled next.
    prog.no_path = false;
    expr_query_context = context;
    return pop_level();
}

// After a query that failed (and was reported): the rest of its heading up to the first
// section or the end of the block, read without further diagnostics.
void skip_failed_query() {
    for (;;) {
        int32_t t = gettok();
        if (ends_section_block(t, KW_END_SELECT) || is_keyword(t, KW_BEFORE) || is_keyword(t, KW_AFTER) ||
            is_keyword(t, KW_DETAIL)) {
            lex_flags |= LEX_PUSHBACK;
            return;
        }
        if (t & KWC_STATEMENT) consume_keyword();
    }
}

}  // namespace

// The sections are compiled even when the query failed, so that their own errors are still
// reported. The result is 0 in either case.
int compile_select(int32_t keyword) {
    ++prog.cond_depth;
    ++prog.loop_depth;
    // While this depth is above 0, compile_re_enter answers RE-ENTER with syntax error 63.
    ++prog.extract_depth;
    put_debug_op(keyword);
    uint32_t op = op_offset(genop(OP_SELECT));
    uint32_t q = compile_query(false, false, 0, nullptr);
    set24(op, OPR_A, q);
    if (!q) skip_failed_query();
    // Taken after compile_query, so the end of the block restores the state which that call left
    // behind.
    query_state saved = qs;
    qs.query = q;
    qs.sections = q != 0;
    bool saved_aggr = expr_aggregates_allowed;
    // compile_re_enter starts its search at last_accept. Putting the old value back after a
    // section keeps an ACCEPT inside the block from becoming a target for statements outside it.
    uint32_t saved_accept = last_accept;
    bool any = false, detail = false;
    int32_t t;
    for (section_heading heading; (heading = next_section(&t, KW_END_SELECT)) != HEADING_END;) {
        if (heading != HEADING_OTHER) {
            bool before = heading == HEADING_BEFORE;
            uint32_t s = op_offset(alloc_op(SC_SIZE));
            int head = before ? OPR_C : OPR_D;
            append_node(op, head, SC_NEXT, s);
            set24(s, SC_BREAKS, section_breaks());
            // Aggregates are allowed in AFTER sections only. section_aggrs starts empty for each
            // section, is filled while the body is compiled, and is stored below once the body is
            // done.
            qs.in_section = !before;
            qs.section_aggrs = 0;
            expr_aggregates_allowed = !before;
            set24(s, SC_CHAIN, section_body(t));
            if (!before) set24(s, SC_AGGRS, qs.section_aggrs);
            qs.in_section = false;
            any = true;
        } else if (is_keyword(t, KW_DETAIL)) {
            consume_keyword();
            // A repeated DETAIL is reported but still compiled, which keeps the parser in step
            // with the source.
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
    // One section of any kind is enough. Stray statements do not count.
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
    // cur_entry is tested before it is read. The query check below is reached only when screen is
    // true, so it can read the entry without a test of its own.
    bool screen = cur_entry && (get_be16(cur_entry + PROC_FLAGS_A) & PROC_KIND_MASK) == PROC_KIND_SCREEN;
    if (!screen) compile_error("Statement only valid in a SCREEN", nullptr);
    else if (!get_be24(cur_entry + PROC_QUERY)) compile_error("The SCREEN does not have a SELECT clause", nullptr);
    put_debug_op(keyword);
    genop(OP_RESELECT);
    return 0;
}

// --- Primary-key queries of screens ---------------------------------------------------------------

namespace {

// Read from the entry at each call. A caller that keeps the result in a local does not see later
// set_entry_flags changes, which is why conv_primary reads the flags again before it updates them.
uint16_t entry_flags_a() { return static_cast<uint16_t>(get_be16(cur_entry + PROC_FLAGS_A)); }
uint16_t entry_flags_b() { return static_cast<uint16_t>(get_be16(cur_entry + PROC_FLAGS_B)); }
void set_entry_flags(int pos, uint16_t v) { put_be16(cur_entry + pos, v); }

// The parts of the screen's primary key, as offsets in key order. Empty when the screen has no
// primary object or object_key finds no key.
std::vector<uint32_t> primary_key_parts() {
    std::vector<uint32_t> parts;
    uint32_t object = get_be24(cur_entry + PROC_PRIMARY);
    // A stored key number of 0 stands for key 1.
    int number = cur_entry[PROC_KEY_NUMBER] ? cur_entry[PROC_KEY_NUMBER] : 1;
    uint32_t key = object ? object_key(object, number) : 0;
    for (uint32_t p = key ? be24(key, KEY_PARTS) : 0; p; p = be24(p, KPART_NEXT)) parts.push_back(p);
    return parts;
}

// One key field condition: the key field equal to the program's field of the same name.
void put_same_fld(uint32_t part) {
    // Emits the operands first and the comparison last. For a key field ID the chain gets a push
    // of ID, a push of :ID, and a compare for equality; the colon selects the program's field
    // instead of the object's.
    std::string name = name_of_field(be24(part, KPART_FIELD));
    uint32_t key_entry = add_field(0, name.c_str());
    if (!key_entry) compile_fatal("Internal error 1 in put_same_fld", name.c_str());
    uint32_t host = add_field(0, (":" + name).c_str());
    if (!host) compile_fatal("Internal error 2 in put_same_fld", name.c_str());
    for (uint32_t e : {key_entry, host}) {
        unsigned char* op = genop(OP_PUSH_SELECT_FIELD);
        uint32_t fld = be24(e, SF_FIELD);
        put_be16(op + OPR_W, static_cast<uint16_t>(get_be16(op_addr(fld) + FD_SIZEWORD) & ~FD_ROUNDED));
        put_be24(op + OPR_B, e);
    }
    unsigned char* cmp = genop(OP_COMPARE);
    put_be16(cmp + OPR_W, REL_EQUAL);
}

}  // namespace

void start_primary_query() {
    // After an error no query is begun. conv_primary_when and conv_primary return at once when
    // qs.query is 0.
    if (diag_errors) return;
    uint32_t q = op_offset(alloc_op(SD_SIZE));
    qs = query_state{};
    qs.query = q;
    uint32_t name = get_be24(cur_entry + PROC_NAME);
    set24(q, SD_NAME, name);
    // The query goes to the front of the chain of named queries, under the screen's own name.
    set24(q, SD_NEXT_NAMED, get_be24(op_area() + OPH_QUERIES));
    put_be24(op_area() + OPH_QUERIES, q);
    set16(q, SD_FLAGS, 0x0040);
    uint32_t o = op_offset(alloc_op(FROM_SIZE));
    // PROC_PRIMARY must already be set, as compile_primary_clause does before it calls here.
    set24(o, FROM_OBJ, get_be24(cur_entry + PROC_PRIMARY));
    set16(o, FROM_FLAGS, QO_LISTED);
    set24(q, SD_FROM, o);
    set16(q, SD_OBJECT_COUNT, 1);
}

// Builds the WHERE chain. With SAME, key fields A and B and a WHEN condition, the result reads A =
// :A AND B = :B AND (condition). Returns 0 only when there is no query; 1 does not mean success,
// since a condition that failed to parse also gives 1 and leaves WHERE empty.
int conv_primary_when(bool with_when) {
    if (!qs.query) return 0;
    if (be24(qs.query, SD_WHERE)) compile_fatal("Internal error in conv_primary_when", nullptr);
    std::vector<uint32_t> parts = primary_key_parts();
    push_level();
    bool saved_context = expr_query_context;
    expr_query_context = true;
    bool made = false;
    if (entry_flags_a() & PROCA_PRIMARY_SAME) {
        // A field count of 0 means the whole key. The loop is also bounded by the parts that
        // exist, so a larger count does no harm.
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
        // The parentheses keep an OR in the WHEN condition from binding to the key comparisons
        // before it. The first step that fails stops the others.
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

// Finishes the query begun by start_primary_query. It must come after any conv_primary_when(true),
// because a WHERE that already exists is kept and a second one would be a fatal error.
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
    // Only DIFFERENT shortens the order: with 2 key fields given on a key of 3 parts, the query is
    // ordered by the first 2. Otherwise the whole key is used.
    size_t used = different && cur_entry[PROC_KEY_FIELDS] ? cur_entry[PROC_KEY_FIELDS] : parts.size();
    set16(q, SD_FLAGS, static_cast<uint16_t>(be16(q, SD_FLAGS) | QD_COMPILING));
    // Nodes are linked at the tail, so ORDER keeps the sequence of the key parts.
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
        // Reviewing from the end turns each part round: a key of ascending, descending is read as
        // descending, ascending.
        if (b & PROCB_REVIEW_FROM_END) descending = !descending;
        add_flags(e, SF_FLAGS, static_cast<uint16_t>(QF_ORDERED | (descending ? QF_DESC : 0) | (different ? QF_SELECTED : 0)));
    }
    // SAME is now expressed by the WHERE condition, built here unless a WHEN clause has done it,
    // so the flag is dropped from the entry.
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
    // The order has already been reversed above, so the request is replaced by the flag for
    // showing rows from bottom to top.
    if (b & PROCB_REVIEW_FROM_END)
        set_entry_flags(PROC_FLAGS_B, static_cast<uint16_t>((entry_flags_b() & ~PROCB_REVIEW_FROM_END) | PROCB_BOTTOM_TO_TOP));
    // A query stored here also makes a later PRIMARY or SELECT clause of the same screen fail with
    // error 41.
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
    if (is_keyword(t, same)) {
        set_entry_flags(PROC_FLAGS_A, static_cast<uint16_t>(entry_flags_a() | PROCA_PRIMARY_SAME));
        t = gettok();
    }
    // Handed back so that skip_is can test the token for the optional IS.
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
    put_be16(op_addr(acc) + ACC_MODE, static_cast<uint16_t>(be16(acc, ACC_MODE) | ACCM_ALWAYS));
    for (;;) {
        t = gettok();
        if (is_keyword(t, KW_ON)) {
            compile_on_index(acc, false);
            continue;
        }
        lex_flags |= LEX_PUSHBACK;
        break;
    }
    compile_next_prev(acc);
    check_same_diff(acc);
    // A 0 in either byte has a meaning later: the whole key for the field count, key 1 for the
    // number.
    cur_entry[PROC_KEY_FIELDS] = op_addr(acc)[ACC_KEY_FIELDS];
    cur_entry[PROC_KEY_NUMBER] = op_addr(acc)[ACC_KEY_NUMBER];
    uint16_t mode = be16(acc, ACC_MODE);
    // Starts from the entry's flags, so a SAME written before the object's name is kept.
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
    // A SELECT clause cannot be combined with REVIEW FROM END, PRIMARY, WHEN or an earlier query.
    if ((entry_flags_b() & PROCB_REVIEW_FROM_END) || get_be24(cur_entry + PROC_QUERY) ||
        get_be24(cur_entry + PROC_WHEN) || get_be24(cur_entry + PROC_PRIMARY)) {
        syntax_error(41);
        return skip_statement();
    }
    const char* name = reinterpret_cast<const char*>(op_addr(get_be24(cur_entry + PROC_NAME)));
    uint32_t q = compile_query(true, false, 0, name);
    if (!q) return 1;
    put_be24(cur_entry + PROC_QUERY, q);
    // A query FOR UPDATE makes the first object of its FROM list the screen's primary object.
    if (be16(q, SD_FLAGS) & QD_FOR_UPDATE) put_be24(cur_entry + PROC_PRIMARY, be24(be24(q, SD_FROM), FROM_OBJ));
    add_flags(q, SD_FLAGS, 0x0040);
    return 0;
}

// A help screen builds its primary-key query inside the statements of a block, perhaps inside a
// SELECT block whose query stays current for its sections: that state is kept aside meanwhile.
namespace {
std::vector<query_state> kept_queries;
}  // namespace

// The states form a stack, so these calls can nest; each push needs its own pop_query_state.
void push_query_state() {
    kept_queries.push_back(qs);
    qs = query_state{};
}

void pop_query_state() {
    if (kept_queries.empty()) return;
    qs = kept_queries.back();
    kept_queries.pop_back();
}

// True when the screen's query delivers the field, from the given object or, with object 0, from
// any. Host and computed entries do not count, since their values do not come from a record.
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
        // conv_primary sets this flag except for DIFFERENT, so an ordinary primary-key query is
        // answered by this loop.
        if (!(be16(o, FROM_FLAGS) & QO_ALL)) continue;
        uint32_t obj = be24(o, FROM_OBJ);
        if ((!object || obj == object) && field_in_obj(obj, field)) return true;
    }
    return false;
}
