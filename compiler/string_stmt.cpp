// STRING: edits an alpha field in place by a list of APPEND, INSERTING, REPLACING and DELETING
// clauses, each a node of its own.
#include <cstring>

#include "compiler/fields.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"

namespace {

// A numeric position in its own level: the chain, 0 after an error.
uint32_t position_chain() {
    push_level();
    int failed = parse_expr() != 0 || end_expr() != 0;
    // The level is popped before the failure is tested, so an error does not leave it open.
    uint32_t chain = pop_level();
    if (failed) return 0;
    if (expr_type.alpha) {
        syntax_error(10);
        return 0;
    }
    return chain;
}

}  // namespace

// The clauses become nodes chained from the A operand in source order. DELETING AT 5 TO 7 gives a
// node without text, with 5 under STRC_AT and 7 under STRC_TO.
int compile_string(int32_t keyword) {
    put_debug_op(keyword);
    unsigned char* op = genop(OP_STRING);
    uint32_t op_off = op_offset(op);
    if (gettok() != TOK_NAME) {
        syntax_error(13);
        return skip_statement();
    }
    char name[LEX_TEXT_SIZE];
    // The name is kept for the messages below, as reading a subscript can replace lex_text.
    std::memcpy(name, lex_text, sizeof name);
    uint32_t object = 0;
    uint32_t field = find_field(name, &object);
    if (!field) return skip_statement();
    uint32_t subscript = field_subscript(get_be16(op_addr(field) + FD_OCCURS));
    op = op_addr(op_off);
    put_be24(op + OPR_B, field);
    // The operation holds the object in 16 bits: an object record beyond them cannot be named.
    if (object > 0xFFFF) compile_error("Object too far into the table for STRING", name);
    put_be16(op + OPR_W, static_cast<uint16_t>(object));
    put_be24(op + OPR_C, subscript);
    // This is the mask is_type uses for the letter A: any of these bits means the field is not
    // plain text. Compilation goes on, so errors in the clauses are reported as well.
    if (get_be16(op_addr(field) + FD_SIZEWORD) & 0x7800) compile_error("Field must be alpha-numeric", name);

    // link is the place where the next node's offset belongs: first the operand, then the last
    // node's own link. Appending therefore needs no walk along the list.
    unsigned char* link = op + OPR_A;
    for (;;) {
        int32_t t = gettok();
        // The keyword that ends the list is left pending for the dispatcher.
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        int kind = 0;
        if (is_keyword(t, KW_APPEND) || is_keyword(t, KW_APPENDING)) kind = STRC_APPENDING;
        else if (is_keyword(t, KW_INSERTING)) kind = STRC_INSERTING;
        else if (is_keyword(t, KW_REPLACING)) kind = STRC_REPLACING;
        else if (is_keyword(t, KW_DELETING)) kind = STRC_DELETING;
        if (!kind) {
            syntax_error(0);
            return skip_statement();
        }
        unsigned char* node = alloc_op(STRC_SIZE);
        put_be16(node + STRC_KIND, static_cast<uint16_t>(kind));
        put_be24(link, op_offset(node));
        link = node + STRC_NEXT;
        if (kind != STRC_DELETING) put_be24(node + STRC_TEXT, value_chain(true));
        int32_t next = gettok();
        bool at = is_keyword(next, KW_AT);
        // For DELETING the word AT is optional: without it the token is pushed back and read as
        // the start of the position.
        if (!at) lex_flags |= LEX_PUSHBACK;
        if (kind == STRC_APPENDING) {
            if (at) {
                syntax_error(0);
                return skip_statement();
            }
            continue;
        }
        if (!at && kind != STRC_DELETING) {
            compile_error("AT required", nullptr);
            // The pushed-back token is then tried as the next clause, so one missing AT does not
            // give up the statement.
            continue;
        }
        put_be24(node + STRC_AT, position_chain());
        next = gettok();
        if (is_keyword(next, KW_TO)) {
            // Only DELETING takes a range; its end position stays 0 when TO is absent.
            if (kind != STRC_DELETING) {
                syntax_error(0);
                return skip_statement();
            }
            put_be24(node + STRC_TO, position_chain());
        } else {
            lex_flags |= LEX_PUSHBACK;
        }
    }
    return 0;
}
