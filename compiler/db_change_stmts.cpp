// The database statements that change records or end their locks: INSERT, UPDATE, DELETE,
// UNLOCK, SERIAL, INITIALISE, SAVE, RESTORE, the transaction statements, AUDIT and
// LOCKING-METHOD. Each becomes one operation whose operands name the object and the records
// built here.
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

using namespace db_parts;

namespace {

// INSERT INTO and DELETE FROM: the statement's debug step, its optional word and the operation on
// the object it names; the operation's offset, 0 when no object is named.
uint32_t row_operation(int32_t keyword, int32_t word, int opcode, uint32_t* object) {
    put_debug_op(keyword);
    // The result is ignored because the word is optional.
    next_word(word);
    return object_operation(opcode, object);
}

}  // namespace

int compile_insert(int32_t keyword) {
    static const int lock = w("lock");
    uint32_t object = 0;
    uint32_t op_off = row_operation(keyword, KW_INTO, OP_INSERT, &object);
    if (!op_off) return -1;
    // The error doesn't end the statement, so the clauses that follow are still read.
    if (object_type(object) == 'C') syntax_error(50);
    add_object_flags(object, OBJF_WRITTEN);
    note_access(object, false);
    // The handler answers 0 for a word it doesn't take and 1 for one it has dealt with. LOCK
    // counts as dealt with even though it is an error here.
    return trailing_clauses(op_off, ERRLIST_C, [](int32_t t) {
        if (!is_keyword(t, lock)) return 0;
        syntax_error(130);  // a new record is never locked
        return 1;
    });
}

// Operand C holds the field list, so the error numbers go to operand D, where INSERT and DELETE
// use C. Putting them in C would mix two kinds of list.
int compile_update(int32_t keyword) {
    static const int lock = w("lock"), no_warning = w("no-warning");
    target tg;
    uint32_t op_off = target_operation(keyword, OP_UPDATE, KW_IN, tg);
    if (!op_off) return -1;
    uint32_t object = tg.object;
    int type = object_type(object);
    put_be24(op_addr(op_off) + OPR_A, object);
    put_be24(op_addr(op_off) + OPR_C, tg.fields);
    if (type != 'I' && type != 'M' && type != 'S' && type != 'D') syntax_error(50);
    // NO-WARNING is looked for directly after the target, before the trailing clauses, and
    // suppresses only the check that the object is locked.
    if (!next_word(no_warning)) check_locked(object);
    add_object_flags(object, OBJF_UPDATED);
    return trailing_clauses(op_off, ERRLIST_D, [&](int32_t t) {
        if (!is_keyword(t, lock)) return 0;
        put_be16(op_addr(op_off) + OPR_W, UPDATEF_LOCK);
        // With LOCK the access is noted with true, unlike the plain accesses of INSERT, DELETE and
        // UNLOCK.
        note_access(object, true);
        return 1;
    });
}

int compile_delete(int32_t keyword) {
    static const int no_warning = w("no-warning");
    uint32_t object = 0;
    uint32_t op_off = row_operation(keyword, KW_FROM, OP_DELETE, &object);
    if (!op_off) return -1;
    int type = object_type(object);
    if (type != 'I' && type != 'M') syntax_error(50);
    if (!next_word(no_warning)) check_locked(object);
    note_access(object, false);
    add_object_flags(object, OBJF_DELETED);
    return only_on_error(op_off, ERRLIST_C);
}

// The ALL form leaves operand A without an object and forgets every lock state at compile time.
// The other form names one object in operand A and notes an access to that one alone.
int compile_unlock(int32_t keyword) {
    static const int local = w("local");
    put_debug_op(keyword);
    int32_t t = gettok();
    if (is_keyword(t, KW_ALL)) {
        unsigned char* op = genop(OP_UNLOCK);
        clear_lock_states();
        // LOCAL is looked for only after ALL.
        if (next_word(local)) put_be16(op + OPR_W, CLOSEF_LOCAL);
    } else {
        // The token belongs to the object name, so read_object has to see it again.
        lex_flags |= LEX_PUSHBACK;
        uint32_t object = read_object();
        if (!object) return skip_statement();
        unsigned char* op = genop(OP_UNLOCK);
        put_be24(op + OPR_A, object);
        note_access(object, false);
    }
    return statement_ends(gettok(), 5);
}

// Builds a chain of three: the operation points to a serial record, which holds the field and
// subscript and points to an access record for the key. The field must be numeric and belong to
// the object, and these tests come before the operation is emitted.
int compile_serial(int32_t keyword) {
    put_debug_op(keyword);
    uint32_t object = read_object();
    if (!object) return skip_statement();
    int type = object_type(object);
    if (type != 'I' && type != 'M') {
        syntax_error(50);
        return skip_statement();
    }
    if (gettok() != TOK_NAME) {
        syntax_error(11);
        return skip_statement();
    }
    char name[LEX_TEXT_SIZE];
    uint32_t field = find_token_field(name);
    if (!field) return skip_statement();
    if (!size_is_numeric(static_cast<uint16_t>(get_be16(op_addr(field) + FD_SIZEWORD)))) {
        syntax_error_ctx(86, name);
        return skip_statement();
    }
    if (!object_has_field(object, field)) {
        syntax_error_ctx(81, name);
        return skip_statement();
    }
    uint32_t subscript = field_subscript(get_be16(op_addr(field) + FD_OCCURS));
    unsigned char* op = genop(OP_SERIAL);
    uint32_t op_off = op_offset(op);
    unsigned char* srec = alloc_op(SER_SIZE);
    uint32_t srec_off = op_offset(srec);
    put_be24(srec + SER_FIELD, field);
    put_be24(srec + SER_SUBSCRIPT, subscript);
    uint32_t acc = start_access(object);
    put_be24(op_addr(srec_off) + SER_ACCESS, acc);
    put_be24(op_addr(op_off) + OPR_A, srec_off);
    bool on_error = false;
    for (;;) {
        int32_t t = gettok();
        if (at_statement_end(t)) break;
        if (is_keyword(t, KW_KEY)) {
            // The result is ignored: after an error in a clause the loop goes on with the next
            // one.
            compile_key_values(acc);
        } else if (is_keyword(t, KW_ON)) {
            // ON starts either an index choice or an error block. The error block is only noted
            // here and compiled last, after the access record has been completed.
            if (on_error_follows()) {
                on_error = true;
                break;
            }
            // A non-empty value list tells compile_on_index that KEY came first, which it refuses,
            // so ON INDEX has to precede KEY.
            compile_on_index(acc, get_be24(op_addr(acc) + ACC_VALUES) != 0);
        } else {
            syntax_error(5);
            return skip_statement();
        }
    }
    check_same_diff(acc);
    // These bits are added to the mode, so the full or partial key bit set by the KEY clause
    // survives.
    put_be16(op_addr(acc) + ACC_MODE, static_cast<uint16_t>(get_be16(op_addr(acc) + ACC_MODE) | ACCM_LOOKUP | ACCM_LOCK));
    add_object_flags(object, OBJF_READ_LOCK | OBJF_UPDATED);
    return on_error ? compile_on_error(op_off, true, ERRLIST_C) : 0;
}

// Without LEAVING only operand A is filled in. With it, leaving_fields is given operand B for the
// list.
int compile_initialise(int32_t keyword) {
    put_debug_op(keyword);
    uint32_t object = read_object();
    if (!object) return skip_statement();
    unsigned char* op = genop(OP_INITIALISE);
    uint32_t op_off = op_offset(op);
    put_be24(op + OPR_A, object);
    int32_t t = gettok();
    if (at_statement_end(t)) return 0;
    if (!is_keyword(t, KW_LEAVING)) {
        syntax_error(5);
        return skip_statement();
    }
    return leaving_fields(object, op_addr(op_off) + OPR_B);
}

// Serves two spellings of the statement, told apart by the word as written, in either case. PUSH
// sets a flag on an otherwise identical operation.
int compile_save(int32_t keyword) {
    put_debug_op(keyword);
    bool push = strcasecmp(statement_keyword_text(), "push") == 0;
    uint32_t object = read_object();
    if (!object) return skip_statement();
    unsigned char* op = genop(OP_SAVE);
    put_be24(op + OPR_A, object);
    put_be16(op + OPR_W, push ? SAVE_PUSH : 0);
    return statement_ends(gettok(), 5);
}

// Operand B serves both a list of fields to restore and a list of fields to leave, and
// RESTOREF_FIELD_LIST marks the first. This is why LEAVING is refused after a field list.
int compile_restore(int32_t keyword) {
    bool pop = strcasecmp(statement_keyword_text(), "pop") == 0;
    target tg;
    uint32_t op_off = target_operation(keyword, OP_RESTORE, KW_FROM, tg);
    if (!op_off) return -1;
    unsigned char* op = op_addr(op_off);
    put_be24(op + OPR_A, tg.object);
    int flags = pop ? RESTOREF_POP : 0;
    if (tg.fields) {
        flags |= RESTOREF_FIELD_LIST;
        put_be24(op + OPR_B, tg.fields);
    }
    put_be16(op + OPR_W, static_cast<uint16_t>(flags));
    int32_t t = gettok();
    if (at_statement_end(t)) return 0;
    if (!is_keyword(t, KW_LEAVING)) {
        syntax_error(5);
        return skip_statement();
    }
    if (tg.fields) {
        syntax_error(41);
        return skip_statement();
    }
    if (next_word(KW_ALL)) {
        // Leaving everything is accepted only in the POP form; a plain RESTORE gets error 41.
        if (!pop) {
            syntax_error(41);
            return skip_statement();
        }
        // The flags were already stored above, so the whole word is written again with the new bit
        // and POP is kept.
        put_be16(op_addr(op_off) + OPR_W, static_cast<uint16_t>(flags | RESTOREF_LEAVING_ALL));
        return statement_ends(gettok(), 5);
    }
    return leaving_fields(tg.object, op_addr(op_off) + OPR_B);
}

namespace {

// Shared by BEGIN WORK and the transaction statement, which both read the words before it. The
// clauses may come in any order, and their flags are gathered and stored at the end or just before
// an error block.
int begin_work_body(int32_t keyword) {
    static const int free_locks = w("free-locks");
    put_debug_op(keyword);
    unsigned char* op = genop(OP_BEGIN_WORK);
    uint32_t op_off = op_offset(op);
    int flags = 0;
    for (;;) {
        int32_t t = gettok();
        if (at_statement_end(t)) break;
        if (is_keyword(t, free_locks)) {
            flags |= BEGINF_FREE_LOCKS;
        } else if (is_keyword(t, KW_LEAVING) || (is_keyword(t, KW_ON) && !on_error_follows())) {
            // LEAVING and ON both put their objects in operand A; the flag tells an exclusion list
            // from an inclusion list. ON followed by ERROR fails this test and falls to the next
            // branch, which therefore needs no second look ahead.
            if (is_keyword(t, KW_LEAVING)) flags |= BEGINF_LEAVING;
            int count = 0;
            if (object_list(op_addr(op_off) + OPR_A, &count) != 0) return -1;
        } else if (is_keyword(t, KW_ON)) {
            // Stored before the error block is compiled, because this path returns without
            // reaching the store after the loop.
            put_be16(op_addr(op_off) + OPR_W, static_cast<uint16_t>(flags));
            return compile_on_error(op_off, true, ERRLIST_C);
        } else {
            syntax_error(5);
            return skip_statement();
        }
    }
    put_be16(op_addr(op_off) + OPR_W, static_cast<uint16_t>(flags));
    return 0;
}

// Commit and rollback differ only in the opcode, and both take nothing but an error block.
int simple_work(int32_t keyword, int opcode) {
    put_debug_op(keyword);
    unsigned char* op = genop(opcode);
    return only_on_error(op_offset(op), ERRLIST_C);
}

}  // namespace

// WORK is required here, as it is for COMMIT and ROLLBACK, whereas compile_transaction treats it
// as optional.
int compile_begin_work(int32_t keyword) {
    if (!next_word(KW_WORK)) {
        syntax_error(0);
        return skip_statement();
    }
    return begin_work_body(keyword);
}

int compile_commit(int32_t keyword) {
    if (!next_word(KW_WORK)) {
        syntax_error(0);
        return skip_statement();
    }
    return simple_work(keyword, OP_COMMIT_WORK);
}

int compile_rollback(int32_t keyword) {
    if (!next_word(KW_WORK)) {
        syntax_error(0);
        return skip_statement();
    }
    return simple_work(keyword, OP_ROLLBACK_WORK);
}

// The word after the statement keyword selects the action and is passed on as the keyword, so the
// debug step records that word. The statement's own keyword isn't used.
int compile_transaction(int32_t) {
    int32_t t = gettok();
    if (t & KWC_STATEMENT) consume_keyword();
    // Done before the action is checked, so the lock states are cleared for all three actions and
    // also when the word turns out to be wrong.
    clear_lock_states();
    if (is_keyword(t, KW_BEGIN)) {
        next_word(KW_WORK);
        return begin_work_body(t);
    }
    if (is_keyword(t, KW_COMMIT)) {
        next_word(KW_WORK);
        return simple_work(t, OP_COMMIT_WORK);
    }
    if (is_keyword(t, KW_ROLL_BACK)) {
        next_word(KW_WORK);
        return simple_work(t, OP_ROLLBACK_WORK);
    }
    syntax_error(0);
    return skip_statement();
}

int compile_audit(int32_t keyword) {
    static const int off = w("off");
    put_debug_op(keyword);
    unsigned char* op = genop(OP_AUDIT);
    uint32_t op_off = op_offset(op);
    bool is_off = false;
    int32_t t = gettok();
    // ON may be left out: any other word is pushed back as the start of the object list, and
    // auditing is taken as on.
    if (is_keyword(t, off)) is_off = true;
    else if (!is_keyword(t, KW_ON)) lex_flags |= LEX_PUSHBACK;
    if (is_off) put_be16(op_addr(op_off) + OPR_W, AUDITF_OFF);
    int count = 0;
    if (object_list(op_addr(op_off) + OPR_A, &count) != 0) return -1;
    // Only switching on needs an object; OFF may stand without a list.
    if (!is_off && count == 0) {
        syntax_error(11);
        return skip_statement();
    }
    t = gettok();
    if (at_statement_end(t)) return 0;
    if (!is_keyword(t, KW_TO)) {
        syntax_error(5);
        return skip_statement();
    }
    // A destination makes sense only when switching on, so TO after OFF is an error.
    if (is_off) {
        syntax_error(5);
        return skip_statement();
    }
    uint32_t chain = 0;
    int text = text_expression(chain);
    // A negative result returns at once, while 0 means no text was obtained and the rest of the
    // statement is skipped. Only a positive result stores the chain.
    if (text < 0) return -1;
    if (!text) return skip_statement();
    put_be24(op_addr(op_off) + OPR_B, chain);
    return 0;
}

// IS or ARE may precede the method. The operation is emitted only once the method is known, so an
// unknown word adds none.
int compile_locking_method(int32_t keyword) {
    static const int wait = w("wait"), wait_timeout = w("wait-with-timeout"), no_wait = w("no-wait");
    skip_is();
    int32_t t = gettok();
    int method;
    if (is_keyword(t, wait)) method = LOCKM_WAIT;
    else if (is_keyword(t, wait_timeout)) method = LOCKM_WAIT_TIMEOUT;
    else if (is_keyword(t, no_wait)) method = LOCKM_NO_WAIT;
    else {
        syntax_error(0);
        return skip_statement();
    }
    unsigned char* op = genop(OP_LOCKING_METHOD);
    put_be16(op + OPR_W, static_cast<uint16_t>(method));
    put_debug_op(keyword);
    return 0;
}
