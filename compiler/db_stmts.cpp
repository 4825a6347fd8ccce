// The database statements: OPEN, CLOSE, GET and POSITION, each one operation whose operands name
// the object and the records built here, and the helpers of every database statement. The
// statements that change records are in db_change_stmts.cpp.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/accept.h"
#include "compiler/db_parts.h"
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
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

namespace db_parts {


// Compiles OPEN, CLOSE, GET and POSITION into operations whose slot A, except for CLOSE ALL, holds
// the offset of the object or of a record filled in while the clauses are read. Tokens come from
// gettok with their text in lex_text, and a token read too far is handed back with LEX_PUSHBACK.
// The clause loops gather flag or mode bits, and checks that need the whole statement run after
// the loop, before compile_on_error reads an error block. OPEN, CLOSE and GET also report their
// effect on the record's lock through note_access.
void add_object_flags(uint32_t object, int bits) { object_add_flags(object, static_cast<uint16_t>(bits)); }

int w(const char* word) { return word_token(word); }

// Names and literals are ruled out first because a quoted "*" leaves the same text in lex_text as
// the bare star.
bool is_star(int32_t t) { return t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && std::strcmp(lex_text, "*") == 0; }

// A name token that must be an object: its record, 0 after an error (reported).
uint32_t read_object() {
    int32_t t = gettok();
    if (t != TOK_NAME) {
        syntax_error(11);
        return 0;
    }
    char name[LEX_TEXT_SIZE];
    std::memcpy(name, lex_text, sizeof name);
    return find_object(name);
}

// The first token settles the star form. After a name, one more token tells the other two apart: a
// second name or the joiner means a field list, anything else means the name was the object
// itself. On success `out.fields` stays 0 unless a list was read; -1 leaves skipping the statement
// to the caller.
int read_target(int joiner, target& out) {
    int32_t t = gettok();
    if (is_star(t)) {
        if (!next_word(joiner)) {
            syntax_error(0);
            return -1;
        }
        out.object = read_object();
        return out.object ? 0 : -1;
    }
    if (t != TOK_NAME) {
        syntax_error(11);
        return -1;
    }
    // The lookahead below overwrites lex_text, so the first name is saved before the next token is
    // read.
    char first[LEX_TEXT_SIZE];
    std::memcpy(first, lex_text, sizeof first);
    int32_t t2 = gettok();
    // Handed back in both cases: for a lone object it is the statement's next clause or its end,
    // and for a field list the loop reads it again as the second field or the joiner.
    lex_flags |= LEX_PUSHBACK;
    if (t2 != TOK_NAME && !is_keyword(t2, joiner)) {
        out.object = find_object(first);
        return out.object ? 0 : -1;
    }
    // The field-list form.
    std::vector<uint32_t> fields;
    std::vector<std::string> names;
    // The object the fields are prefixed with, 0 for fields without a prefix. It is compared with
    // the object after the joiner once that is known.
    uint32_t prefix_seen = 0;
    bool any_prefix = false;
    unsigned char head[3] = {0, 0, 0};
    char name[LEX_TEXT_SIZE];
    std::memcpy(name, first, sizeof name);
    for (;;) {
        uint32_t prefix = 0;
        uint32_t field = find_field(name, &prefix);
        if (!field) return -1;
        // All fields must agree on their prefix, and having none counts as a value too: a prefixed
        // field followed by a bare one is error 132. `any_prefix` only says that a first field has
        // been seen.
        if (any_prefix && prefix != prefix_seen) {
            syntax_error_ctx(132, name);
            return -1;
        }
        any_prefix = true;
        prefix_seen = prefix;
        // Appending keeps the fields in the order written, so the head in `head` is the first
        // field named.
        unsigned char* node = append_node(head, FLN_SIZE);
        put_be24(node + FLN_FIELD, field);
        put_be16(node + FLN_FLAGS, FLNF_LISTED);
        fields.push_back(field);
        names.emplace_back(name);
        t = gettok();
        if (t != TOK_NAME) break;
        std::memcpy(name, lex_text, sizeof name);
    }
    if (!is_keyword(t, joiner)) {
        lex_flags |= LEX_PUSHBACK;
        syntax_error(0);
        return -1;
    }
    if (t & KWC_STATEMENT) consume_keyword();
    uint32_t object = read_object();
    if (!object) return -1;
    if (prefix_seen && prefix_seen != object) {
        syntax_error_ctx(132, object_name(object));
        return -1;
    }
    // Membership can be tested only now, because the object comes after its fields. The names were
    // kept so that the error can show the field as it was written.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!object_has_field(object, fields[i])) {
            syntax_error_ctx(119, names[i].c_str());
            return -1;
        }
    }
    out.object = object;
    out.fields = get_be24(head);
    return 0;
}

// ON has been read by a statement's clause loop: ON ERROR follows (the token is left for
// compile_on_error), or the statement is skipped.
bool on_error_follows() {
    int32_t t = gettok();
    lex_flags |= LEX_PUSHBACK;
    return is_keyword(t, KW_ERROR);
}

// A statement on the object named next: its operation with the object in slot A, its offset
// returned and the object in `*object`; 0 with the statement skipped when no object is named.
uint32_t object_operation(int opcode, uint32_t* object) {
    *object = read_object();
    if (!*object) {
        skip_statement();
        return 0;
    }
    unsigned char* op = genop(opcode);
    put_be24(op + OPR_A, *object);
    return op_offset(op);
}

// The operation is generated only once the target is good, so a wrong target leaves just the debug
// marker behind. Slot A is left for the caller to fill, unlike in object_operation; compile_get
// puts its access record there.
uint32_t target_operation(int32_t keyword, int opcode, int joiner, target& tg) {
    put_debug_op(keyword);
    if (read_target(joiner, tg) != 0) {
        skip_statement();
        return 0;
    }
    return op_offset(genop(opcode));
}

int statement_ends(int32_t t, int error) {
    if (at_statement_end(t)) return 0;
    syntax_error(error);
    return skip_statement();
}

// Reads the rest of a statement that takes only ON ERROR.
int only_on_error(uint32_t op_off, int list_place) {
    // The lambda claims no word, so whatever is neither ON nor the statement's end becomes syntax
    // error 5.
    return trailing_clauses(op_off, list_place, [](int32_t) { return 0; });
}

// LEAVING fields: 6-byte field nodes put at the head of the list at `head`.
int leaving_fields(uint32_t object, unsigned char* head) {
    // Counts the fields accepted so far; it decides whether a token that is no name ends the list
    // or is an error.
    int count = 0;
    for (;;) {
        int32_t t = gettok();
        if (t != TOK_NAME) {
            lex_flags |= LEX_PUSHBACK;
            // With no field accepted, only the statement's end may follow. After at least one
            // field any other token ends the list and is left for the caller's clause loop.
            if (count == 0 && !at_statement_end(t)) {
                syntax_error(13);
                return skip_statement();
            }
            return 0;
        }
        if (!is_field_name(lex_text)) {
            syntax_error(13);
            return skip_statement();
        }
        char name[LEX_TEXT_SIZE];
        uint32_t field = find_token_field(name);
        if (!field) return skip_statement();
        if (!object_has_field(object, field)) {
            syntax_error_ctx(81, name);
            // A field of another object is reported and left out, but reading goes on so that the
            // names after it are checked as well.
            continue;
        }
        unsigned char* node = alloc_op(FLDN_SIZE);
        put_be24(node + FLDN_FIELD, field);
        // The old head becomes the new node's successor before the head is replaced; the other way
        // round the rest of the list would be lost. Fields given as A B are therefore stored as B,
        // A.
        put_be24(node + NODE_NEXT, get_be24(head));
        put_be24(head, op_offset(node));
        ++count;
    }
}

// Object lists of BEGIN WORK and AUDIT: names up to a clause or statement keyword, each node at
// the head of the list.
int object_list(unsigned char* head, int* count) {
    for (;;) {
        int32_t t = gettok();
        // The clause bit is tested only on tokens that are neither names nor literals, since it
        // describes keywords. TO is tested by itself so that it ends the list whatever its class.
        if (at_statement_end(t) || (t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && (t & KWC_CLAUSE)) ||
            is_keyword(t, KW_TO)) {
            lex_flags |= LEX_PUSHBACK;
            return 0;
        }
        if (t != TOK_NAME) {
            syntax_error(11);
            return skip_statement();
        }
        char name[LEX_TEXT_SIZE];
        std::memcpy(name, lex_text, sizeof name);
        uint32_t object = find_object(name);
        if (!object) return skip_statement();
        unsigned char* node = alloc_op(OBJN_SIZE);
        put_be24(node + OBJN_OBJECT, object);
        put_be24(node + NODE_NEXT, get_be24(head));
        put_be24(head, op_offset(node));
        // Adds to the caller's count without resetting it, so the caller sets the starting value.
        ++*count;
    }
}

// Whether the current screen's PRIMARY object is this one.
bool primary_object(uint32_t object) { return prog.entry && get_be24(op_addr(prog.entry) + PROC_PRIMARY) == object; }

}  // namespace db_parts

using namespace db_parts;

int compile_open(int32_t keyword) {
    // Function statics, so the words are looked up once, on the first OPEN compiled, and not while
    // the program is being loaded.
    static const int file = w("file"), temporary = w("temporary"), permanent = w("permanent"), lock = w("lock");
    // The clauses that only set their flag.
    static const struct {
        int word;
        int flag;
    } plain[] = {{w("append"), OPENF_APPEND}, {w("local"), OPENF_LOCAL},
                 {w("truncate"), OPENF_TRUNCATE}, {w("create"), OPENF_CREATE},
                 {w("read-only"), OPENF_READ_ONLY}, {w("private"), OPENF_PRIVATE},
                 {w("index-on-close"), OPENF_INDEX_ON_CLOSE}};
    // Gives the flag of a clause that has no operand and no check of its own, or 0 to let the
    // branches below try the token.
    auto plain_flag = [](int32_t t) {
        for (const auto& p : plain)
            if (is_keyword(t, p.word)) return p.flag;
        return 0;
    };
    put_debug_op(keyword);
    uint32_t object = read_object();
    if (!object) return skip_statement();
    unsigned char* op = genop(OP_OPEN);
    uint32_t op_off = op_offset(op);
    unsigned char* orec = alloc_op(OPEN_SIZE);
    uint32_t orec_off = op_offset(orec);
    put_be24(orec + OPEN_OBJECT, object);
    put_be24(op_addr(op_off) + OPR_A, orec_off);
    int type = object_type(object);
    int flags = 0;
    bool has_file = false, has_permanent = false, on_error = false;
    for (;;) {
        int32_t t = gettok();
        if (at_statement_end(t)) break;
        if (int flag = plain_flag(t)) {
            flags |= flag;
        } else if (is_keyword(t, file)) {
            skip_is();
            uint32_t chain = 0;
            int text = text_expression(chain);
            if (text < 0) return -1;
            // Without a text there is no file name to store, and `has_file` stays false, which
            // matters for the TRUNCATE defaults below.
            if (!text) continue;
            put_be24(op_addr(orec_off) + OPEN_FILE, chain);
            has_file = true;
        } else if (is_keyword(t, temporary)) {
            if (has_permanent || (flags & (OPENF_APPEND | OPENF_CREATE | OPENF_READ_ONLY))) syntax_error(41);
            else flags |= OPENF_TEMPORARY | OPENF_TRUNCATE;
        } else if (is_keyword(t, permanent)) {
            if (flags & OPENF_TEMPORARY) syntax_error(41);
            else if (type == 'M') compile_info("PERMANENT ignored for MEMORY files", object_name(object));
            has_permanent = true;
        } else if (is_keyword(t, lock)) {
            flags |= OPENF_LOCK;
            add_object_flags(object, OBJF_LOCKED);
            if (type != 'I' && type != 'M' && type != 'S') syntax_warning(50);
        } else if (is_keyword(t, KW_ON) && on_error_follows()) {
            on_error = true;
            break;
        } else {
            syntax_error(5);
            return skip_statement();
        }
    }
    // Tested after the loop because CREATE or TRUNCATE may be written after PRIVATE.
    if ((flags & OPENF_PRIVATE) && !(flags & (OPENF_CREATE | OPENF_TRUNCATE))) syntax_error(41);
    // TRUNCATE with neither TEMPORARY nor PERMANENT gets a default, except for type 'M'. With a
    // file name it gains OPENF_TEMPORARY; without one the flags stay as they are and only the info
    // is given. This must come before the flags are stored, since the stored value, the written
    // mark and the lock state all depend on it.
    if ((flags & OPENF_TRUNCATE) && !(flags & OPENF_TEMPORARY) && type != 'M' && !has_permanent) {
        if (has_file) {
            flags |= OPENF_TEMPORARY;
            compile_info("TEMPORARY assumed for TRUNCATE with FILE IS", object_name(object));
        } else {
            compile_info("PERMANENT assumed for TRUNCATE without FILE IS", object_name(object));
        }
    }
    put_be16(op_addr(orec_off) + OPEN_FLAGS, static_cast<uint16_t>(flags));
    if (flags & (OPENF_APPEND | OPENF_LOCAL | OPENF_TEMPORARY | OPENF_TRUNCATE | OPENF_CREATE))
        add_object_flags(object, OBJF_WRITTEN);
    // A temporary file counts as locked even without LOCK, including one made temporary by the
    // default above.
    note_access(object, (flags & (OPENF_LOCK | OPENF_TEMPORARY)) != 0);
    return on_error ? compile_on_error(op_off, true, ERRLIST_C) : 0;
}

// ALL has a path of its own: it names no object, accepts only LOCAL after it and takes no ON
// ERROR. Otherwise the token is handed back and read again as the object's name.
int compile_close(int32_t keyword) {
    static const int remove = w("remove"), local = w("local");
    put_debug_op(keyword);
    int32_t t = gettok();
    if (is_keyword(t, KW_ALL)) {
        unsigned char* op = genop(OP_CLOSE);
        // With every object closed no single entry can be updated, so the whole innermost scope
        // becomes unlocked.
        clear_lock_states();
        t = gettok();
        if (is_keyword(t, local)) {
            put_be16(op + OPR_W, CLOSEF_LOCAL);
            max_opt_ver(5);
            t = gettok();
        }
        return statement_ends(t, 41);
    }
    lex_flags |= LEX_PUSHBACK;
    uint32_t object = 0;
    uint32_t op_off = object_operation(OP_CLOSE, &object);
    if (!op_off) return -1;
    note_access(object, false);
    // Takes REMOVE with or without AND before it. AND followed by anything else is an error, and
    // -1 makes trailing_clauses skip the statement.
    return trailing_clauses(op_off, ERRLIST_C, [&](int32_t t) {
        if (is_keyword(t, KW_AND) && !next_word(remove)) {
            syntax_error(0);
            return -1;
        }
        if (!is_keyword(t, KW_AND) && !is_keyword(t, remove)) return 0;
        put_be16(op_addr(op_off) + OPR_W, CLOSEF_REMOVE);
        return 1;
    });
}

// The mode word of the access record is the state of this statement: each clause tests the bits
// set so far and then adds its own. A clash is reported and the loop goes on, so one pass can
// report several errors.
int compile_get(int32_t keyword) {
    static const int next = w("next"), previous = w("previous"), first = w("first"), last = w("last"),
                     current = w("current"), lock = w("lock"), lookup = w("lookup");
    target tg;
    uint32_t op_off = target_operation(keyword, OP_GET, KW_FROM, tg);
    if (!op_off) return -1;
    uint32_t object = tg.object;
    int type = object_type(object);
    uint32_t acc = start_access(object);
    put_be24(op_addr(op_off) + OPR_A, acc);
    put_be24(op_addr(acc) + ACC_FIELDS, tg.fields);
    // The access is first noted as unlocked. The state it replaces is kept because LOOKUP puts it
    // back at the end, while LOCK overrides both.
    int previous_state = note_access(object, false);
    const int directions = ACCM_NEXT | ACCM_PREVIOUS | ACCM_FIRST | ACCM_LAST | ACCM_CURRENT;
    no_warning_mark nowarn;
    bool index_given = false, failed = false, on_error = false, locked = false;
    auto mode = [&]() { return static_cast<int>(get_be16(op_addr(acc) + ACC_MODE)); };
    auto set_mode = [&](int bits) { put_be16(op_addr(acc) + ACC_MODE, static_cast<uint16_t>(mode() | bits)); };
    auto values = [&]() { return get_be24(op_addr(acc) + ACC_VALUES) != 0; };
    // A clause that clashes with what came before: error 41, and the statement has failed.
    auto clashes = [&](bool clash) {
        if (clash) {
            syntax_error(41);
            failed = true;
        }
        return clash;
    };
    for (;;) {
        int32_t t = gettok();
        if (at_statement_end(t)) break;
        // Each clause's first token passes through here, because after() answers for the token
        // taken last.
        if (nowarn.take(t)) continue;
        if (is_keyword(t, next) || is_keyword(t, previous)) {
            if (clashes(values() || (mode() & (ACCM_LOOKUP | directions)))) continue;
            bool prev = is_keyword(t, previous);
            set_mode(prev ? ACCM_PREVIOUS : ACCM_NEXT);
            // The warning is dropped right after NO-WARNING, inside an accept arrow block and for
            // the screen's primary object.
            if (prev && type == 'I' && !nowarn.after() && !accept_arrow_block && !primary_object(object)) syntax_warning(122);
            if (compile_next_prev(acc) != 0) return -1;
        } else if (is_keyword(t, first)) {
            if (clashes(values() || (mode() & directions))) continue;
            set_mode(ACCM_FIRST);
        } else if (is_keyword(t, last)) {
            // Key values are no clash here, unlike for the other directions: LAST may be combined
            // with KEY, in either order.
            if (clashes(mode() & (ACCM_LOOKUP | directions))) continue;
            set_mode(ACCM_LAST);
        } else if (is_keyword(t, current)) {
            if (clashes(values() || (mode() & directions))) continue;
            set_mode(ACCM_CURRENT);
            // CURRENT clears the key number that start_access set to 1, unless ON INDEX came
            // earlier and chose an index that must stay.
            if (!index_given) op_addr(acc)[ACC_KEY_NUMBER] = 0;
        } else if (is_keyword(t, lock)) {
            if (clashes(mode() & ACCM_LOOKUP)) continue;
            set_mode(ACCM_LOCK);
            add_object_flags(object, OBJF_READ_LOCK);
            if (type != 'I' && type != 'M' && type != 'S') syntax_error(50);
            locked = true;
        } else if (is_keyword(t, lookup)) {
            if (clashes((mode() & ACCM_LOCK) || tg.fields)) continue;
            set_mode(ACCM_LOOKUP);
            if (type != 'I' && type != 'M') syntax_error(50);
        } else if (is_keyword(t, KW_KEY)) {
            if (clashes(mode() & (ACCM_NEXT | ACCM_PREVIOUS | ACCM_FIRST | ACCM_CURRENT))) {
                // The key values still follow; without skipping them the loop would take them for
                // clauses and report further errors.
                skip_clause();
                continue;
            }
            compile_key_values(acc);
        } else if (is_keyword(t, KW_ON)) {
            // ON starts either ON ERROR, which must be the last clause, or ON INDEX. The test only
            // peeks, so compile_on_index still finds its word.
            if (on_error_follows()) {
                on_error = true;
                break;
            }
            compile_on_index(acc, values());
            index_given = true;
        } else {
            syntax_error(5);
            return skip_statement();
        }
    }
    check_same_diff(acc);
    int m = mode();
    // The same clashes tested once more on the finished mode. `failed` keeps a statement already
    // reported from getting error 41 twice.
    if (!failed && ((values() && (m & (ACCM_NEXT | ACCM_PREVIOUS | ACCM_FIRST | ACCM_CURRENT))) ||
                    ((m & (ACCM_FIRST | ACCM_LAST)) && (m & (ACCM_NEXT | ACCM_PREVIOUS)))))
        syntax_error(41);
    // For types other than 'I' and 'M', a GET with neither a direction nor key values reads the
    // next record. `m` keeps the mode from before this, which does no harm as the tests below look
    // at other bits.
    if (!(m & directions) && !values() && type != 'I' && type != 'M') set_mode(ACCM_NEXT);
    if ((m & ACCM_LAST) && (m & ACCM_FULL_KEY)) {
        // The last value given must be for an alpha key part.
        uint32_t last_field = 0;
        // A stored key number of 0 is taken as key 1.
        int number = op_addr(acc)[ACC_KEY_NUMBER] ? op_addr(acc)[ACC_KEY_NUMBER] : 1;
        for (uint32_t k = get_be24(op_addr(object) + OBJ_KEYS); k; k = get_be24(op_addr(k) + KEY_NEXT)) {
            if (op_addr(k)[KEY_NUMBER] != number) continue;
            // Finds the last key part that was given a value. With parts A, B, C and n = 2 the
            // walk stops at B; with n = 0 it never stops early and ends at C.
            int n = op_addr(acc)[ACC_KEY_FIELDS], i = 0;
            for (uint32_t p = get_be24(op_addr(k) + KEY_PARTS); p; p = get_be24(op_addr(p) + KPART_NEXT)) {
                last_field = get_be24(op_addr(p) + KPART_FIELD);
                if (n && ++i >= n) break;
            }
        }
        if (last_field && size_is_numeric(static_cast<uint16_t>(get_be16(op_addr(last_field) + FD_SIZEWORD))))
            compile_error("Cannot specify full key unless last field is alpha", nullptr);
    }
    // LOOKUP fetches a single field: the first part of the first key in the object's list becomes
    // the field list. If the object has no key the list is left alone.
    if (m & ACCM_LOOKUP) {
        uint32_t key = get_be24(op_addr(object) + OBJ_KEYS);
        uint32_t part = key ? get_be24(op_addr(key) + KEY_PARTS) : 0;
        if (part) {
            unsigned char* node = alloc_op(FLN_SIZE);
            put_be24(node + FLN_FIELD, get_be24(op_addr(part) + KPART_FIELD));
            put_be24(op_addr(acc) + ACC_FIELDS, op_offset(node));
        }
        // Undoes the unlocked state noted at the start, so a LOOKUP does not change what a later
        // UPDATE or DELETE is told about the record.
        if (!locked) set_access(object, previous_state);
    }
    if (locked) note_access(object, true);
    return on_error ? compile_on_error(op_off, true, ERRLIST_C) : 0;
}

// The clauses fill an access record as in GET, but the mode is put together at the end from `side`
// and `end`. ON always means ON INDEX here, so this statement has no error block.
int compile_position(int32_t keyword) {
    static const int first = w("first"), last = w("last");
    put_debug_op(keyword);
    int32_t t = gettok();
    int side = 0;  // 1 AFTER, -1 BEFORE
    if (is_keyword(t, KW_AFTER) || is_keyword(t, KW_BEFORE)) {
        side = is_keyword(t, KW_AFTER) ? 1 : -1;
        if (t & KWC_STATEMENT) consume_keyword();
    } else {
        lex_flags |= LEX_PUSHBACK;
    }
    uint32_t object = read_object();
    if (!object) return skip_statement();
    int type = object_type(object);
    unsigned char* op = genop(OP_POSITION);
    uint32_t op_off = op_offset(op);
    uint32_t acc = start_access(object);
    put_be24(op_addr(op_off) + OPR_A, acc);
    int end = 0;  // ACCM_FIRST or ACCM_LAST
    no_warning_mark nowarn;
    for (;;) {
        t = gettok();
        if (at_statement_end(t)) break;
        if (nowarn.take(t)) continue;
        if (is_keyword(t, first) || is_keyword(t, last)) {
            // FIRST and LAST exclude each other and cannot follow AFTER, BEFORE or key values, as
            // each of these already fixes the position.
            if (end || side || get_be24(op_addr(acc) + ACC_VALUES)) {
                syntax_error(41);
                continue;
            }
            end = is_keyword(t, first) ? ACCM_FIRST : ACCM_LAST;
            if (end == ACCM_LAST && type == 'I' && !nowarn.after()) syntax_warning(122);
        } else if (is_keyword(t, KW_KEY)) {
            compile_key_values(acc);
        } else if (is_keyword(t, KW_ON)) {
            compile_on_index(acc, get_be24(op_addr(acc) + ACC_VALUES) != 0);
        } else {
            syntax_error(5);
            return skip_statement();
        }
    }
    check_same_diff(acc);
    // Only the partial-key and always bits survive from the clauses; the position bit is then set
    // afresh. Without FIRST or LAST, side 1 gives ACCM_AFTER, while -1 and 0 both give ACCM_NEXT.
    int mode = get_be16(op_addr(acc) + ACC_MODE) & (ACCM_PARTIAL_KEY | ACCM_ALWAYS);
    if (end) {
        mode |= end;
    } else if (type != 'I' && type != 'M') {
        syntax_error(50);
    } else {
        mode |= side > 0 ? ACCM_AFTER : ACCM_NEXT;
    }
    put_be16(op_addr(acc) + ACC_MODE, static_cast<uint16_t>(mode));
    return 0;
}
