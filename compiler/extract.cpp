// EXTRACT: a loop over an object's records with an access record of its own, WHERE and FINISH
// conditions, a DETAIL section and BEFORE and AFTER break groups run when their fields change.
#include <cstring>
#include <string>
#include <vector>

#include "compiler/db_stmts.h"
#include "compiler/db_words.h"
#include "compiler/fields.h"
#include "compiler/objects.h"
#include "compiler/program.h"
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
#include "frontend/lexer.h"

namespace {

// Compiles one EXTRACT loop into a block in the op area that an OP_EXTRACT op points to.
// compile_extract allocates the block and lets object_clause fill in the access record and the
// FINISH and WHERE chains. It then takes the sections one at a time, compiling each body on a
// level of its own and storing the popped chain in a break group or in the detail slot. Records
// are passed around as offsets and turned into addresses by op_addr where they are used. The
// clause loops read one token too far and hand it back with LEX_PUSHBACK, so the next reader
// starts on the statement keyword that ended them.
const int stops_sections[] = {KW_BEFORE, KW_AFTER, KW_DETAIL, KW_END_EXTRACT, 0};

int mode_of(uint32_t acc) { return static_cast<uint16_t>(get_be16(op_addr(acc) + ACC_MODE)); }
void add_mode(uint32_t acc, int bits) { put_be16(op_addr(acc) + ACC_MODE, static_cast<uint16_t>(mode_of(acc) | bits)); }

// The object clause: the object, then its clauses up to a statement keyword. The access record.
uint32_t object_clause(uint32_t block) {
    static const int finish = word_token("finish"), where = word_token("where");
    if (gettok() != TOK_NAME) {
        syntax_error(11);
        skip_statement();
        return 0;
    }
    char name[LEX_TEXT_SIZE];
    std::memcpy(name, lex_text, sizeof name);
    uint32_t object = find_object(name);
    if (!object) {
        skip_statement();
        return 0;
    }
    uint32_t acc = start_access(object);
    // Linked into the block before the clauses are read, so the block has its access record even
    // when the loop below returns early.
    put_be24(op_addr(block) + EXB_ACCESS, acc);
    int type = object_file_type(object);
    bool all = false, key = false;
    no_warning_mark nowarn;
    for (;;) {
        int32_t t = gettok();
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        if (nowarn.take(t)) continue;
        // Both forms tell compile_on_index whether key values are already stored, which depends on
        // KEY standing before or after the index clause. A bare INDEX is pushed back first, so
        // that the callee reads it itself.
        if (is_keyword(t, KW_ON)) {
            compile_on_index(acc, get_be24(op_addr(acc) + ACC_VALUES) != 0);
        } else if (is_keyword(t, KW_INDEX)) {
            lex_flags |= LEX_PUSHBACK;
            compile_on_index(acc, get_be24(op_addr(acc) + ACC_VALUES) != 0);
        } else if (is_keyword(t, KW_ALL)) {
            // ALL and KEY exclude each other, and neither may be given twice.
            if (key || all) syntax_error(41);
            all = true;
        } else if (is_keyword(t, finish)) {
            if (get_be24(op_addr(block) + EXB_FINISH)) {
                syntax_error(41);
                skip_clause();
                continue;
            }
            next_word(KW_WHEN);
            put_be24(op_addr(block) + EXB_FINISH, cond_chain());
        } else if (is_keyword(t, KW_KEY)) {
            if (all || key) {
                syntax_error(41);
                skip_clause();
                continue;
            }
            key = true;
            compile_key_values(acc);
        } else if (is_keyword(t, KW_NEXT) || is_keyword(t, KW_PREV)) {
            bool previous = is_keyword(t, KW_PREV);
            if (mode_of(acc) & (ACCM_NEXT | ACCM_PREVIOUS)) syntax_error(41);
            add_mode(acc, previous ? ACCM_PREVIOUS : ACCM_NEXT);
            if (previous && (type == 'I' || type == 'D') && !nowarn.after()) syntax_warning(122);
            if (compile_next_prev(acc) != 0) return acc;
        } else if (is_keyword(t, KW_LOCK)) {
            add_mode(acc, ACCM_LOCK);
            object_add_flags(object, OBJF_READ_LOCK);
            if (type != 'I' && type != 'M' && type != 'S') syntax_error(50);
        } else if (is_keyword(t, where)) {
            if (get_be24(op_addr(block) + EXB_WHERE)) {
                syntax_error(41);
                skip_clause();
                continue;
            }
            put_be24(op_addr(block) + EXB_WHERE, cond_chain());
        } else {
            syntax_error(5);
            skip_clause();
        }
    }
    lex_flags |= LEX_PUSHBACK;
    // SAME and DIFFERENT compare against key values, so a clause that set either bit without any
    // values is warned about here.
    if ((mode_of(acc) & (ACCM_SAME | ACCM_DIFFERENT)) && !get_be24(op_addr(acc) + ACC_VALUES))
        compile_warning("No starting key given", nullptr);
    // Forward reading is the default; from here on the access record has a direction.
    if (!(mode_of(acc) & (ACCM_NEXT | ACCM_PREVIOUS))) add_mode(acc, ACCM_NEXT);
    check_same_diff(acc);
    add_mode(acc, ACCM_LOOKUP);
    return acc;
}

// The fields of a BEFORE or AFTER group, up to a statement keyword: the first field node.
uint32_t break_fields(uint32_t acc) {
    static const int no_warning = word_token("no-warning");
    // After a failed object clause acc is 0. The field list is still read and built, but the
    // checks against the object and its key are left out.
    uint32_t object = acc ? get_be24(op_addr(acc) + ACC_OBJECT) : 0;
    uint32_t first = 0;
    std::vector<uint32_t> listed;
    std::vector<std::string> names;
    bool nowarn = false;
    for (;;) {
        int32_t t = gettok();
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        if (is_keyword(t, no_warning)) {
            nowarn = true;
            continue;
        }
        if (t != TOK_NAME) {
            syntax_error(13);
            continue;
        }
        char name[LEX_TEXT_SIZE];
        uint32_t field = find_token_field(name);
        if (!field) continue;
        if (object && !field_in_obj(object, field)) compile_error("Field not contained in EXTRACTed object", name);
        unsigned char* node = alloc_op(FLDN_SIZE);
        put_be24(node + FLDN_FIELD, field);
        // The link is at offset 0 and each node goes in front of the one before, so the list runs
        // backwards: BEFORE A B yields B, then A.
        put_be24(node, first);
        first = op_offset(node);
        listed.push_back(field);
        names.push_back(name);
    }
    lex_flags |= LEX_PUSHBACK;
    if (!object || nowarn) return first;
    // Key number 0 in the access record stands for key 1.
    uint32_t key = object_key(object, op_addr(acc)[ACC_KEY_NUMBER] ? op_addr(acc)[ACC_KEY_NUMBER] : 1);
    if (!key) return first;
    // The break fields should be the leading parts of the key the records come in.
    std::vector<uint32_t> leading;
    // Takes as many key parts as fields were listed and compares them without regard to order.
    // With a key of A, B, C, the list B A passes, while A C warns about C because only A and B are
    // collected.
    for (uint32_t p = get_be24(op_addr(key) + KEY_PARTS); p && leading.size() < listed.size(); p = get_be24(op_addr(p) + KPART_NEXT))
        leading.push_back(get_be24(op_addr(p) + KPART_FIELD));
    for (size_t i = 0; i < listed.size(); ++i) {
        bool found = false;
        for (uint32_t f : leading) found = found || f == listed[i];
        if (!found) compile_warning("Field is not a leading key field", names[i].c_str());
    }
    return first;
}

}  // namespace

// The three depth counters go up before the clauses are read and come down after END-EXTRACT. An
// early return in between would leave them wrong for the rest of the program.
int compile_extract(int32_t keyword) {
    ++prog.cond_depth;
    ++prog.loop_depth;
    ++prog.extract_depth;
    unsigned char* block = alloc_op(EXTRACT_BLOCK_SIZE);
    uint32_t block_off = op_offset(block);
    put_debug_op(keyword);
    unsigned char* op = genop(OP_EXTRACT);
    put_be24(op + OPR_A, block_off);
    uint32_t acc = object_clause(block_off);
    // Put back after each section, so that a value set within one section is not seen by the next.
    uint32_t saved_accept = last_accept;
    bool detail_seen = false;
    bool first_section = true;
    int32_t t;
    for (section_heading heading; (heading = next_section(&t, KW_END_EXTRACT)) != HEADING_END;) {
        if (heading != HEADING_OTHER) {
            unsigned char* g = alloc_op(GRP_SIZE);
            uint32_t group = op_offset(g);
            int head = heading == HEADING_BEFORE ? EXB_BEFORE : EXB_AFTER;
            // BEFORE and AFTER groups go on separate lists, each in source order.
            chain_append(op_addr(block_off) + head, GRP_NEXT, group);
            put_be24(op_addr(group) + GRP_FIELDS, break_fields(acc));
            push_level();
            put_debug_op(t);
            compile_body(stops_sections);
            put_be24(op_addr(group) + GRP_CHAIN, pop_level());
        } else {
            // A body with no heading is taken as the detail section, but only in first place;
            // after any other section it is error 41. It also sets detail_seen, so a DETAIL
            // heading after it is reported as a second one.
            if (is_keyword(t, KW_DETAIL)) {
                consume_keyword();
                if (detail_seen) syntax_error(41);
            } else {
                lex_flags |= LEX_PUSHBACK;
                if (!first_section) syntax_error(41);
            }
            detail_seen = true;
            push_level();
            compile_body(stops_sections);
            put_be24(op_addr(block_off) + EXB_DETAIL, pop_level());
        }
        first_section = false;
        last_accept = saved_accept;
    }
    last_accept = saved_accept;
    end_construct(KW_END_EXTRACT, "END-EXTRACT missing", "end-extract");
    --prog.extract_depth;
    --prog.loop_depth;
    --prog.cond_depth;
    return 0;
}
