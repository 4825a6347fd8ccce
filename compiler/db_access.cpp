// Access records of GET, POSITION and SERIAL (key values, index selection, SAME and DIFFERENT
// lists) and the ON ERROR block that several database statements take.
#include <cstring>
#include <vector>

#include "compiler/db_stmts.h"
#include "compiler/db_words.h"
#include "compiler/fields.h"
#include "compiler/objects.h"
#include "compiler/program.h"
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
#include "frontend/lexer.h"

namespace {


// The SAME or DIFFERENT fields of the statement being compiled.
std::vector<uint32_t> same_diff_fields;
// Set by compile_next_prev even when no field follows the word, so a bare SAME or DIFFERENT still
// has its key looked up in check_same_diff. Both start_access and check_same_diff clear it.
bool same_diff_given = false;

// Matches on the stored key number, not on the position in the list. The result is 0 when the
// object has no such key, so callers test it before reading any part.
uint32_t key_record(uint32_t object, int number) {
    for (uint32_t k = get_be24(op_addr(object) + OBJ_KEYS); k; k = get_be24(op_addr(k) + KEY_NEXT))
        if (op_addr(k)[KEY_NUMBER] == number) return k;
    return 0;
}

// The offsets keep the order of the key, so parts[0] is its first field. The callers' tests for
// leading fields depend on this.
std::vector<uint32_t> key_parts(uint32_t key) {
    std::vector<uint32_t> parts;
    for (uint32_t p = get_be24(op_addr(key) + KEY_PARTS); p; p = get_be24(op_addr(p) + KPART_NEXT)) parts.push_back(p);
    return parts;
}

uint16_t mode_of(uint32_t access) { return static_cast<uint16_t>(get_be16(op_addr(access) + ACC_MODE)); }
// The bits are ORed in, so the mode set by start_access and those of earlier clauses stay.
void add_mode(uint32_t access, int bits) { put_be16(op_addr(access) + ACC_MODE, static_cast<uint16_t>(mode_of(access) | bits)); }

// The next word when it names a field, copied to name; any other token is left for the caller.
bool next_field_name(char (&name)[LEX_TEXT_SIZE]) {
    // A name that is no field is pushed back too, so a loop over a field list ends there and the
    // caller sees that word again as the start of what follows.
    if (gettok() != TOK_NAME || !is_field_name(lex_text)) {
        lex_flags |= LEX_PUSHBACK;
        return false;
    }
    // The text is copied because callers read further tokens while they still need the name, for
    // instance to look for DESCENDING or to report an error.
    std::memcpy(name, lex_text, sizeof name);
    return true;
}

}  // namespace

// A block ends at the end of the input, at END, at the given end word, or at a keyword classed as
// both statement and block. BEFORE, AFTER and DETAIL are exempt from that last test, so they don't
// end a block by their class.
bool ends_section_block(int32_t t, int end_word) {
    return t == TOK_EOF || is_keyword(t, KW_END) || is_keyword(t, end_word) ||
           ((t & KWC_STATEMENT) && (t & KWC_BLOCK) && !is_keyword(t, KW_BEFORE) && !is_keyword(t, KW_AFTER) &&
            !is_keyword(t, KW_DETAIL));
}

// What is left unread depends on the result: the ending word is pushed back, BEFORE and AFTER are
// consumed, and for HEADING_OTHER the token has been read and is handed over in t.
section_heading next_section(int32_t* t, int end_word) {
    *t = gettok();
    if (ends_section_block(*t, end_word)) {
        lex_flags |= LEX_PUSHBACK;
        return HEADING_END;
    }
    if (!is_keyword(*t, KW_BEFORE) && !is_keyword(*t, KW_AFTER)) return HEADING_OTHER;
    section_heading heading = is_keyword(*t, KW_BEFORE) ? HEADING_BEFORE : HEADING_AFTER;
    consume_keyword();
    return heading;
}

int word_token(const char* w) { return keyword_token(lex_keyword(w)); }

// Keeps a window of two tokens: now_ tells whether this token is the word, after_ whether the one
// before it was. It has to be called once for each token in order, or after_ refers to the wrong
// one.
bool no_warning_mark::take(int32_t t) {
    static const int no_warning = word_token("no-warning");
    after_ = now_;
    now_ = is_keyword(t, no_warning);
    return now_;
}

// On a mismatch the token is pushed back, so a caller can ignore the result when the word is
// optional.
bool next_word(int token) {
    int32_t t = gettok();
    if (is_keyword(t, token)) {
        if (t & KWC_STATEMENT) consume_keyword();
        return true;
    }
    lex_flags |= LEX_PUSHBACK;
    return false;
}

void skip_is() {
    static const int is = word_token("is"), are = word_token("are");
    int32_t t = gettok();
    if (!is_keyword(t, is) && !is_keyword(t, are)) lex_flags |= LEX_PUSHBACK;
}

bool object_has_field(uint32_t object, uint32_t field) { return field_in_obj(object, field) != 0; }

int object_type(uint32_t object) { return object_file_type(object); }

// Begins with key 1 and no limit on its fields, which ON INDEX can change later. The SAME and
// DIFFERENT state is shared by the whole file, so one access record has to be finished with
// check_same_diff before the next is started.
uint32_t start_access(uint32_t object) {
    unsigned char* a = alloc_op(ACC_SIZE);
    put_be24(a + ACC_OBJECT, object);
    a[ACC_KEY_NUMBER] = 1;
    put_be16(a + ACC_MODE, ACCM_ALWAYS);
    same_diff_fields.clear();
    same_diff_given = false;
    return op_offset(a);
}

// Reads one expression for each leading part of the chosen key and links them in key order. It
// takes the key number and field limit from the record as they stand, so an index must have been
// chosen before this runs. A failed expression gives -1; other errors skip the clause.
int compile_key_values(uint32_t access) {
    uint32_t object = get_be24(op_addr(access) + ACC_OBJECT);
    // A non-zero list means that key values were already given, so a second set is refused.
    if (get_be24(op_addr(access) + ACC_VALUES)) {
        syntax_error(41);
        return skip_clause();
    }
    skip_is();
    int type = object_type(object);
    if (type != 'I' && type != 'M') {
        syntax_error(50);
        return skip_clause();
    }
    uint32_t key = key_record(object, op_addr(access)[ACC_KEY_NUMBER] ? op_addr(access)[ACC_KEY_NUMBER] : 1);
    if (!key) {
        syntax_error(49);
        return skip_clause();
    }
    std::vector<uint32_t> parts = key_parts(key);
    // Non-zero when an ON INDEX list named only the leading fields of a longer key. With fields A
    // and B chosen from a key A, B, C the limit is 2, and a third value is error 49.
    int limit = op_addr(access)[ACC_KEY_FIELDS];
    int given = 0;
    // Holds the place for the next node's offset: first the record itself, then the previous
    // node's next field. Appending this way keeps the values in key order.
    unsigned char* link = op_addr(access) + ACC_VALUES;
    static const int last = word_token("last");
    for (uint32_t part : parts) {
        int32_t t = gettok();
        // The values stop at the end of the statement, a clause keyword, a name that is no field,
        // or LAST. The clause bit is tested only on tokens other than names, strings and numbers.
        bool value = !at_statement_end(t) && !(t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && (t & KWC_CLAUSE)) &&
                     !(t == TOK_NAME && !is_field_name(lex_text)) && !is_keyword(t, last);
        // The token was only looked at. It goes back in both cases, for parse_expr to read as the
        // start of the value or for the caller to read as the next clause.
        lex_flags |= LEX_PUSHBACK;
        if (!value) break;
        if (limit && given >= limit) {
            syntax_error(49);
            return skip_clause();
        }
        // Each value is compiled on a level of its own, which yields a separate chain for its
        // node. The level is popped before the failure test, so pushes and pops stay balanced
        // after an error.
        push_level();
        int failed = parse_expr() != 0 || end_expr() != 0;
        uint32_t chain = pop_level();
        if (failed) return -1;
        uint32_t field = get_be24(op_addr(part) + KPART_FIELD);
        bool alpha_field = !size_is_numeric(static_cast<uint16_t>(get_be16(op_addr(field) + FD_SIZEWORD)));
        if ((expr_type.alpha != 0) != alpha_field) {
            syntax_error(49);
            return skip_clause();
        }
        unsigned char* node = alloc_op(KVAL_SIZE);
        put_be24(node + KVAL_CHAIN, chain);
        put_be24(link, op_offset(node));
        link = node + KVAL_NEXT;
        ++given;
    }
    if (given == 0) {
        syntax_error(49);
        return skip_clause();
    }
    // For a three-part key without a limit, three values set the full-key bit, while two store 2
    // as the field count and set the partial bit. With a limit of 2 from ON INDEX, two values add
    // the full-key bit to the partial bit already there, and one value lowers the count to 1.
    if ((limit && given == limit) || (!limit && given == static_cast<int>(parts.size()))) {
        add_mode(access, ACCM_FULL_KEY);
    } else {
        op_addr(access)[ACC_KEY_FIELDS] = static_cast<unsigned char>(given);
        add_mode(access, ACCM_PARTIAL_KEY);
    }
    return 0;
}

// Chooses the key by number or by a list of its leading fields. It is refused after key values
// because those were counted and type-checked against the parts of the key chosen before.
int compile_on_index(uint32_t access, bool after_key_values) {
    static const int descending = word_token("descending");
    uint32_t object = get_be24(op_addr(access) + ACC_OBJECT);
    if (after_key_values) {
        syntax_error(89);
        return skip_clause();
    }
    if (!next_word(KW_INDEX)) {
        syntax_error(0);
        return skip_statement();
    }
    // The keys that may be chosen: those before the first database-only one.
    std::vector<uint32_t> keys;
    for (uint32_t k = get_be24(op_addr(object) + OBJ_KEYS); k; k = get_be24(op_addr(k) + KEY_NEXT)) {
        if (get_be16(op_addr(k) + KEY_FLAGS) & KEYF_DB_ONLY) break;
        keys.push_back(k);
    }
    int32_t t = gettok();
    if (t == TOK_NUMBER) {
        double v = lex_value;
        // The search for a point rejects 2.0, which the comparison of values alone would let
        // through as whole.
        if (v < 0 || v != static_cast<double>(static_cast<long>(v)) || std::strchr(lex_text, '.')) {
            syntax_error(10);
            return skip_clause();
        }
        bool found = false;
        for (uint32_t k : keys)
            if (op_addr(k)[KEY_NUMBER] == v) found = true;
        if (!found) {
            syntax_error(14);
            return skip_clause();
        }
        // The cast can't lose anything: the number has just been found equal to a stored one-byte
        // key number.
        op_addr(access)[ACC_KEY_NUMBER] = static_cast<unsigned char>(v);
        return 0;
    }
    lex_flags |= LEX_PUSHBACK;
    std::vector<uint32_t> fields;
    std::vector<bool> desc;
    char name[LEX_TEXT_SIZE];
    while (next_field_name(name)) {
        uint32_t field = find_field(name, nullptr);
        if (!field) return skip_clause();
        if (!object_has_field(object, field)) {
            syntax_error_ctx(81, name);
            return skip_clause();
        }
        if (fields.size() >= 8) {
            syntax_error(80);
            return skip_clause();
        }
        fields.push_back(field);
        // One mark is stored for every field, so desc[i] belongs to fields[i].
        desc.push_back(next_word(descending));
    }
    if (fields.empty()) {
        syntax_error(13);
        return skip_clause();
    }
    // A key with exactly these fields and marks wins at once. Otherwise the first key that starts
    // with them is held, and gives way only if its marks differ and a later key's agree. For A B,
    // with key 1 as A, B descending and key 2 as A, B, C, key 1 is held and then replaced by key
    // 2, with a field count of 2.
    uint32_t chosen = 0;
    bool chosen_exact = false, chosen_marks_differ = false;
    for (uint32_t k : keys) {
        std::vector<uint32_t> parts = key_parts(k);
        // Besides ruling out keys that are too short, this keeps parts[i] within range below.
        if (parts.size() < fields.size()) continue;
        bool leading = true, marks = true;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (get_be24(op_addr(parts[i]) + KPART_FIELD) != fields[i]) leading = false;
            else if (((get_be16(op_addr(parts[i]) + KPART_FLAGS) & KPARTF_DESCENDING) != 0) != desc[i]) marks = false;
        }
        if (!leading) continue;
        if (parts.size() == fields.size() && marks) {
            chosen = k;
            chosen_exact = true;
            chosen_marks_differ = false;
            break;
        }
        if (!chosen || (chosen_marks_differ && marks)) {
            chosen = k;
            chosen_exact = parts.size() == fields.size();
            chosen_marks_differ = !marks;
        }
    }
    if (!chosen) {
        syntax_error(14);
        return 0;
    }
    if (chosen_marks_differ) compile_warning("Possible confusion over ascending/descending key fields", nullptr);
    op_addr(access)[ACC_KEY_NUMBER] = op_addr(chosen)[KEY_NUMBER];
    // The count stored here becomes the limit that compile_key_values applies to the values.
    if (!chosen_exact) {
        op_addr(access)[ACC_KEY_FIELDS] = static_cast<unsigned char>(fields.size());
        add_mode(access, ACCM_PARTIAL_KEY);
    }
    return 0;
}

// Only collects the fields, and a statement without either word passes unchanged. Whether they
// lead the key is left to check_same_diff, since the index may not be chosen yet.
int compile_next_prev(uint32_t access) {
    static const int same = word_token("same"), different = word_token("different");
    int32_t t = gettok();
    int bit = is_keyword(t, same) ? ACCM_SAME : is_keyword(t, different) ? ACCM_DIFFERENT : 0;
    if (!bit) {
        lex_flags |= LEX_PUSHBACK;
        return 0;
    }
    uint32_t object = get_be24(op_addr(access) + ACC_OBJECT);
    int type = object_type(object);
    if (type != 'I' && type != 'M') {
        syntax_error(50);
        return skip_clause();
    }
    add_mode(access, bit);
    same_diff_given = true;
    char name[LEX_TEXT_SIZE];
    while (next_field_name(name)) {
        uint32_t prefix = 0;
        uint32_t field = find_field(name, &prefix);
        // A field that fails a test is left out and the loop goes on, so the rest of the list is
        // still read and checked.
        if (!field) continue;
        // A name qualified with another object is refused even if this object holds the same
        // field.
        if ((prefix && prefix != object) || !object_has_field(object, field)) {
            syntax_error_ctx(81, name);
            continue;
        }
        bool repeated = false;
        // Repeats are dropped with a warning, so the size of the list is the number of distinct
        // fields, on which check_same_diff relies.
        for (uint32_t f : same_diff_fields) repeated = repeated || f == field;
        if (repeated) {
            compile_warning("Field already specified", name);
            continue;
        }
        if (same_diff_fields.size() >= 8) {
            compile_error("Too many fields specified", name);
            continue;
        }
        same_diff_fields.push_back(field);
    }
    return 0;
}

// Has to run after the clauses that choose the key, as it uses the final key number and field
// count.
void check_same_diff(uint32_t access) {
    if (!same_diff_given) return;
    same_diff_given = false;
    uint32_t object = get_be24(op_addr(access) + ACC_OBJECT);
    uint32_t key = key_record(object, op_addr(access)[ACC_KEY_NUMBER] ? op_addr(access)[ACC_KEY_NUMBER] : 1);
    if (!key) {
        syntax_error(49);
        return;
    }
    std::vector<uint32_t> parts = key_parts(key);
    size_t n = same_diff_fields.size();
    // Each of the n fields must be among the first n parts, in any order. As none repeats,
    // together they are exactly those parts. For a key A, B, C the list B A passes, while A C
    // fails because C is third.
    for (uint32_t f : same_diff_fields) {
        bool leading = false;
        for (size_t i = 0; i < n && i < parts.size(); ++i) leading = leading || get_be24(op_addr(parts[i]) + KPART_FIELD) == f;
        if (!leading) {
            uint32_t name = get_be24(op_addr(f) + FD_NAME);
            compile_error("Only leading key fields allowed for SAME/DIFF", reinterpret_cast<const char*>(op_addr(name)));
            return;
        }
    }
    // The list may narrow a count that is already set but not exceed it: with 2 set, one field
    // lowers it to 1 and three are an error. An empty list leaves it alone.
    int set = op_addr(access)[ACC_KEY_FIELDS];
    if (set && static_cast<int>(n) > set) {
        compile_error("Too many fields specified for SAME/DIFF", nullptr);
        return;
    }
    if (n) op_addr(access)[ACC_KEY_FIELDS] = static_cast<unsigned char>(n);
}

// Compiles the block in line after the operation and stores in operand B where it ends. The
// optional error numbers go on a list in operand C or D, whichever the caller's operation has
// free.
int compile_on_error(uint32_t op_off, bool else_allowed, int list_place) {
    static const int end_on = word_token("end-on");
    if (!next_word(KW_ERROR)) {
        syntax_error(0);
        return skip_statement();
    }
    if (list_place != ERRLIST_NONE) {
        int pos = list_place == ERRLIST_D ? OPR_D : OPR_C;
        for (;;) {
            int32_t t = gettok();
            if (at_statement_end(t)) break;
            if (t != TOK_NUMBER) {
                syntax_error(0);
                return skip_statement();
            }
            if (lex_value < 0 || lex_value > NUM_IMMEDIATE_MAX || lex_value != static_cast<double>(static_cast<long>(lex_value))) {
                syntax_error(10);
                return skip_statement();
            }
            unsigned char* node = alloc_op(ERRN_SIZE);
            put_be24(node + ERRN_NUMBER, static_cast<uint32_t>(lex_value));
            // Each node goes in at the head, so the numbers 10 20 30 are stored as 30, 20, 10.
            put_be24(node + NODE_NEXT, get_be24(op_addr(op_off) + pos));
            put_be24(op_addr(op_off) + pos, op_offset(node));
        }
    }
    const int stops[] = {end_on, KW_ELSE, 0};
    // Raised only after the error numbers have been read, so their early returns leave it
    // balanced. It stays up over both branches and is lowered once at the end.
    ++prog.cond_depth;
    begin_scope();
    int32_t t = compile_body(stops);
    end_scope();
    if (t != TOK_EOF && is_keyword(t, KW_ELSE)) {
        // The branch is compiled even when it isn't allowed, so its statements and END-ON are
        // still matched.
        if (!else_allowed) compile_error("ELSE not allowed here", nullptr);
        consume_keyword();
        // The jump closes the error block, carrying it past the ELSE branch, and operand B names
        // this jump as the block's end. Its own target is filled in once the ELSE branch has been
        // compiled and its last operation is known.
        unsigned char* g = genop(OP_GOTO);
        uint32_t goto_off = op_offset(g);
        put_be24(op_addr(op_off) + OPR_B, goto_off);
        put_debug_op(t);
        const int else_stops[] = {end_on, 0};
        begin_scope();
        t = compile_body(else_stops);
        end_scope();
        put_be24(op_addr(goto_off) + OPR_A, nest_levels()[nest_top].last);
    } else {
        put_be24(op_addr(op_off) + OPR_B, nest_levels()[nest_top].last);
    }
    // A plain END closes the block as well. If both are missing, the error is reported and the
    // depth is still restored below.
    if (t != TOK_EOF && (is_keyword(t, end_on) || is_keyword(t, KW_END))) {
        consume_keyword();
    } else {
        compile_error("END-ON missing", nullptr);
    }
    --prog.cond_depth;
    put_debug_op(lex_keyword("end-on"));
    mark_scope(0);
    return 0;
}
