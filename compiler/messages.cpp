// MESSAGE, ABORT and ACKNOWLEDGE: the message lines the engine shows, each a list of items with
// their own pictures.
#include <cstring>

#include "compiler/fields.h"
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
#include "frontend/lexer.h"

namespace {

// Size word of a computed numeric value: integer digits plus one, at most 18 with the decimals.
uint16_t computed_size(int digits, int decimals) {
    // With 5 digits and 2 decimals the digits become 6 and the word 0x4400 | 6 << 5 | 2 = 0x44C2.
    // With 17 digits and 4 decimals the digits are cut to 14, so that both together stay at 18.
    digits += 1;
    if (digits > 18 - decimals) digits = 18 - decimals;
    if (digits < 0) digits = 0;
    return static_cast<uint16_t>(0x4400 | (digits << 5) | decimals);
}

// One item of a message: the value, then NO-BELL and PICTURE. Returns the item's offset, 0 after
// an error (the statement has been skipped). `no_bell` is set by NO-BELL.
uint32_t compile_message_item(bool* no_bell) {
    uint32_t item = op_offset(alloc_op(MSGI_SIZE));
    push_level();
    // end_expr runs only after a good parse, but pop_level runs either way, so the level pushed
    // above is closed before the error return too.
    int failed = parse_expr() != 0 || end_expr() != 0;
    uint32_t chain = pop_level();
    if (failed) {
        skip_statement();
        return 0;
    }
    // A value that is alpha and has digits as well is reported, then handled as alpha.
    if (expr_type.alpha && (expr_type.digits || expr_type.decimals)) syntax_error(23);
    bool alpha = expr_type.alpha != 0;
    int letter = expr_type.letter ? expr_type.letter : 'N';
    int decimals = (letter == 'D' || letter == 'T') ? 0 : expr_type.decimals;
    uint16_t size = 0;
    unsigned char* first = op_addr(chain);
    bool lone = !get_be24(first + OPR_NEXT);
    // A field standing alone brings its own size word. A computed number gets one worked out from
    // its digits, and other alpha values keep 0, with a lone literal turned into a text item of
    // kind 'M'.
    if (lone && first[OPR_OPCODE] == OP_PUSH_FIELD) {
        size = get_be16(op_addr(get_be24(first + OPR_B)) + FD_SIZEWORD);
    } else if (alpha) {
        if (lone && first[OPR_OPCODE] == OP_PUSH_LITERAL) make_text_op(first, 'M');
    } else {
        size = computed_size(expr_type.digits, decimals);
    }
    unsigned char* r = op_addr(item);
    put_be24(r + MSGI_VALUE, chain);
    put_be16(r + MSGI_SIZEWORD, size);
    put_be16(r + MSGI_TYPE, static_cast<uint16_t>(letter & 0xFF));

    bool picture_given = false;
    for (;;) {
        int32_t t = gettok();
        bool no_word = is_keyword(t, KW_NO) || is_keyword(t, KW_NO_BELL);
        // The item ends at whatever can't be one of its clauses, and the token is pushed back for
        // the caller, which may start the next item with it. NO and NO-BELL are let through before
        // these tests.
        if (!no_word && (at_statement_end(t) || is_keyword(t, KW_PROMPT) || !(t & KWC_CLAUSE) || (t & KWC_VALUE) ||
                         t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER)) {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
        int word = keyword_token(t);
        if (word == KW_NO_BELL) {
            *no_bell = true;
        } else if (word == KW_NO) {
            if (!is_keyword(gettok(), KW_BELL)) {
                syntax_error(0);
                skip_clause();
                continue;
            }
            *no_bell = true;
        } else if (word == KW_PIC) {
            if (picture_given) {
                syntax_error(41);
                skip_clause();
                continue;
            }
            picture_given = true;
            unsigned char operand[3] = {0, 0, 0};
            int kind = read_picture(operand);
            // A negative result drops this PICTURE, and the item's other clauses are still read.
            if (kind < 0) continue;
            // Kind 2 delivers its picture in the operand bytes, which are copied as they are and
            // not compared with the value's type.
            if (kind == 2) {
                std::memcpy(op_addr(item) + MSGI_PICTURE, operand, 3);
                continue;
            }
            bool numeric_picture = size_is_numeric(picture_sizeword);
            // Equal flags mean a mismatch: a numeric picture on an alpha value, or an alpha
            // picture on a number.
            if (numeric_picture == alpha) {
                syntax_error(46);
                continue;
            }
            put_be16(op_addr(item) + MSGI_SIZEWORD, picture_sizeword);
            // An alpha picture is fully given by its size word; a numeric one needs its text as
            // well.
            if (numeric_picture) put_be24(op_addr(item) + MSGI_PICTURE, op_offset(put_string(picture_text)));
        } else {
            syntax_error(5);
            skip_statement();
            return 0;
        }
    }
    return item;
}

// Items until a statement keyword or PROMPT, chained from slot `slot` of the operation; false
// when the statement was skipped.
bool message_items(uint32_t op, int slot, bool* no_bell) {
    // Each token is only peeked at, so compile_message_item reads the item from its first token.
    // `last` holds the tail of the chain, and while it is 0 the item goes into the operation's
    // slot.
    uint32_t last = 0;
    for (;;) {
        int32_t t = gettok();
        lex_flags |= LEX_PUSHBACK;
        if (at_statement_end(t) || is_keyword(t, KW_PROMPT)) return true;
        uint32_t item = compile_message_item(no_bell);
        if (!item) return false;
        if (last) put_be24(op_addr(last) + MSGI_NEXT, item);
        else put_be24(op_addr(op) + slot, item);
        last = item;
    }
}

}  // namespace

int compile_message(int32_t keyword) {
    bool abort = keyword_token(keyword) == KW_ABORT;
    put_debug_op(keyword);
    uint32_t op = op_offset(genop(abort ? OP_ABORT : OP_MESSAGE));
    bool no_bell = false;
    if (!message_items(op, OPR_A, &no_bell)) return -1;
    // The word stored in OPR_W is 0 by default, 1 with NO-BELL and 2 with NO-BELL and PAUSE. PAUSE
    // without NO-BELL leaves it at 0.
    uint16_t bell = no_bell ? 1 : 0;
    int32_t t = gettok();
    if (is_keyword(t, KW_PAUSE)) {  // a statement word of its own, taken here as part of the message
        consume_keyword();
        if (bell == 1) bell = 2;
    } else {
        lex_flags |= LEX_PUSHBACK;
    }
    put_be16(op_addr(op) + OPR_W, bell);
    if (abort) prog.no_path = true;
    return 0;
}

// Differs from compile_message in where things go: the items hang from OPR_B, because OPR_A takes
// the PROMPT chain. It has a loop of its own so that a NO-BELL can be refused with error 41 at the
// item that has it.
int compile_acknowledge(int32_t keyword) {
    put_debug_op(keyword);
    uint32_t op = op_offset(genop(OP_ACK_MESSAGE));
    uint32_t last = 0;
    for (;;) {
        int32_t t = gettok();
        lex_flags |= LEX_PUSHBACK;
        if (at_statement_end(t) || is_keyword(t, KW_PROMPT)) break;
        bool item_bell = false;
        uint32_t item = compile_message_item(&item_bell);
        if (!item) return -1;
        if (item_bell) syntax_error(41);
        if (last) put_be24(op_addr(last) + MSGI_NEXT, item);
        else put_be24(op_addr(op) + OPR_B, item);
        last = item;
    }
    if (is_keyword(gettok(), KW_PROMPT)) {
        if (!is_keyword(gettok(), KW_ARE)) lex_flags |= LEX_PUSHBACK;
        uint32_t chain = value_chain(true);
        if (!chain) return skip_statement();
        unsigned char* first = op_addr(chain);
        // Only a literal standing alone becomes a text item, here of kind 'D'; a longer chain
        // stays an expression.
        if (first[OPR_OPCODE] == OP_PUSH_LITERAL && !get_be24(first + OPR_NEXT)) make_text_op(first, 'D');
        put_be24(op_addr(op) + OPR_A, chain);
    } else {
        lex_flags |= LEX_PUSHBACK;
    }
    return 0;
}
