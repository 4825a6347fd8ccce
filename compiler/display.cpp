// DISPLAY: values shown on the screen, one operation and item record per value; DISPLAY BOX is
// the BOX statement and DISPLAY BITMAP shows a picture file.
#include "compiler/display.h"

#include "compiler/accept.h"

#include "compiler/display_item.h"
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
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

namespace {

// DISPLAY BITMAP file @ row, column [TO @ row, column] and its flags.
int compile_display_bitmap(int32_t keyword) {
    put_debug_op(keyword);
    // Held as an offset and turned into an address again for each write, because value_chain and
    // alloc_op add to the operation area in between.
    uint32_t op = op_offset(genop(OP_IMAGE));
    uint32_t file = value_chain(true);
    if (!file) return skip_statement();
    put_be24(op_addr(op) + OPR_C, file);
    uint16_t flags = 0;
    bool position = false;
    for (;;) {
        int32_t t = gettok();
        // Names and literals are ruled out before the class bit is tested. A token that is no
        // clause belongs to what follows and is put back.
        bool clause = t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && !at_statement_end(t) && (t & KWC_CLAUSE);
        if (!clause) {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
        int word = keyword_token(t);
        if (word == KW_AT_SIGN) {
            // A second position gives up the whole statement, while a repeated flag below is only
            // reported and the clauses go on.
            if (position) {
                syntax_error(41);
                return skip_statement();
            }
            position = true;
            uint32_t from = op_offset(alloc_op(POS_SIZE));
            put_be24(op_addr(op) + OPR_A, from);
            if (read_row(op_addr(from) + POS_ROW, op_addr(from) + POS_COL, true) != 0) return skip_statement();
            // TO is optional, so the token is read ahead and put back when it is something else.
            if (!is_keyword(gettok(), KW_TO)) {
                lex_flags |= LEX_PUSHBACK;
                continue;
            }
            if (!is_keyword(gettok(), KW_AT_SIGN)) {
                syntax_error(0);
                return skip_statement();
            }
            uint32_t to = op_offset(alloc_op(POS_SIZE));
            put_be24(op_addr(op) + OPR_B, to);
            if (read_row(op_addr(to) + POS_ROW, op_addr(to) + POS_COL, true) != 0) return skip_statement();
        } else if (word == KW_BACKGROUND || word == KW_FOREGROUND) {
            // The two exclude each other: BACKGROUND after FOREGROUND is as much an error as
            // either word twice.
            if (flags & (IMGF_BACKGROUND | IMGF_FOREGROUND)) {
                syntax_error(41);
                continue;
            }
            flags |= word == KW_BACKGROUND ? IMGF_BACKGROUND : IMGF_FOREGROUND;
        } else if (word == KW_NO_ASPECT_RATIO || word == KW_ABSOLUTE_COORDINATE) {
            uint16_t bit = word == KW_NO_ASPECT_RATIO ? IMGF_NO_ASPECT : IMGF_ABSOLUTE;
            if (flags & bit) {
                syntax_error(41);
                continue;
            }
            flags |= bit;
            max_opt_ver(7);
        } else {
            syntax_error(0);
            return skip_statement();
        }
    }
    // Written once, after the last clause; the early exits above leave without storing any flags.
    put_be16(op_addr(op) + OPR_W, flags);
    // The position is required, but the clauses come in any order, so its absence shows only here.
    if (!position) return syntax_error(0);
    return 0;
}

}  // namespace

int compile_display(int32_t keyword) {
    int32_t t = gettok();
    if (is_keyword(t, KW_BOX)) {
        // The dispatcher consumes the keyword of a plain BOX before calling compile_box, so the
        // same is done here.
        consume_keyword();
        return compile_box(keyword);
    }
    if (is_keyword(t, KW_BITMAP)) return compile_display_bitmap(keyword);
    // The token starts the first item, so compile_item must read it again.
    lex_flags |= LEX_PUSHBACK;

    // One state for the whole statement: compile_item adds each item's rows and columns to it.
    display_statement st;
    bool first = true;
    for (;;) {
        t = gettok();
        lex_flags |= LEX_PUSHBACK;
        if (at_statement_end(t)) break;
        display_item item;
        if (compile_item(st, item) != 0) return -1;
        // Only the first item must give a position. The error does not stop the item from being
        // compiled and stored.
        if (first && !item.has_row) syntax_error(65);
        first = false;
        // A data grid may take a lone field as one of its columns.
        if (display_as_accept(item, keyword) == 0) continue;
        put_debug_op(keyword);
        // Generated after compile_item, so the item's value chain already exists; the operation
        // refers to the item record through its first operand.
        unsigned char* op = genop(OP_DISPLAY);
        uint32_t op_off = op_offset(op);
        uint32_t record = store_item(st, item);
        put_be24(op_addr(op_off) + OPR_A, record);
    }
    return 0;
}
