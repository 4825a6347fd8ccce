// The database statements' own helpers, shared by db_stmts.cpp (OPEN, CLOSE, GET, POSITION) and
// db_change_stmts.cpp (the statements that change records, transactions, AUDIT, LOCKING-METHOD).
#pragma once

#include <cstdint>

#include "compiler/db_stmts.h"
#include "compiler/db_words.h"
#include "compiler/stmt_helpers.h"
#include "foundation/keywords.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"

namespace db_parts {

void add_object_flags(uint32_t object, int bits);
int w(const char* word);
uint32_t read_object();

// A statement's target: an object, "* joiner object" or "field ... joiner object".
struct target {
    uint32_t object = 0;
    uint32_t fields = 0;  // first field list node, 0 for the whole record
};

int read_target(int joiner, target& out);
bool on_error_follows();

// Reads the clauses up to the statement's end: words that `own` takes (it answers 1, or -1
// when it reported an error and the statement is to be skipped, 0 for a word not its own), then
// ON ERROR with the error list at `list_place` as the last clause. Any other word is syntax
// error 5.
template <class F>
int trailing_clauses(uint32_t op_off, int list_place, F own) {
    for (;;) {
        int32_t t = gettok();
        if (at_statement_end(t)) return 0;
        if (int taken = own(t)) {
            if (taken < 0) return skip_statement();
            continue;
        }
        if (is_keyword(t, KW_ON)) return compile_on_error(op_off, true, list_place);
        syntax_error(5);
        return skip_statement();
    }
}

// The statement's end at token `t`: 0, or syntax error `error` and the statement skipped.
int statement_ends(int32_t t, int error);

uint32_t object_operation(int opcode, uint32_t* object);
// The statement's marker, its target (after `joiner`) and its operation: the operation's
// offset, 0 when the target is wrong (the statement is skipped).
uint32_t target_operation(int32_t keyword, int opcode, int joiner, target& tg);
int only_on_error(uint32_t op_off, int list_place);
int leaving_fields(uint32_t object, unsigned char* head);
int object_list(unsigned char* head, int* count);

}  // namespace db_parts
