// IF, WHILE, REPEAT, FOR and SWITCH: operations chained through the nesting levels, jumps that
// name the operation after which execution continues.
#include "compiler/db_stmts.h"
#include "compiler/control.h"

#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/modes.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"

namespace {

const int stops_else_if_else_end_if[] = {KW_ELSE_IF, KW_ELSE, KW_END_IF, 0};
const int stops_end_if[] = {KW_END_IF, 0};
const int stops_end_end_if[] = {KW_END, KW_END_IF, 0};
const int stops_end_while[] = {KW_END_WHILE, 0};
const int stops_until_end_repeat[] = {KW_UNTIL, KW_END_REPEAT, 0};
const int stops_end_repeat[] = {KW_END_REPEAT, 0};
const int stops_end_for[] = {KW_END_FOR, 0};
const int stops_case_else_end_switch[] = {KW_CASE, KW_ELSE, KW_END_SWITCH, 0};
const int stops_end_switch[] = {KW_END_SWITCH, 0};
const int stops_end_end_switch[] = {KW_END, KW_END_SWITCH, 0};

uint32_t last_emitted() { return nest_levels()[nest_top].last; }

int32_t word(const char* w) { return lex_keyword(w); }

// A branch's statements in a scope of their own, up to one of the stops (returned); the last
// ACCEPT seen before the branch is the last one again after it.
int32_t scoped_body(const int* stops) {
    uint32_t saved_accept = last_accept;
    begin_scope();
    int32_t t = compile_body(stops);
    end_scope();
    last_accept = saved_accept;
    return t;
}

bool next_is(int token) {
    int32_t t = gettok();
    if (t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && keyword_token(t) == token) {
        if (t & KWC_STATEMENT) consume_keyword();
        return true;
    }
    lex_flags |= LEX_PUSHBACK;
    return false;
}

// A goto at the end of the previous branch, chained to the earlier ones through slot A.
uint32_t chain_goto(uint32_t& gotos) {
    unsigned char* g = genop(OP_GOTO);
    put_be24(g + OPR_A, gotos);
    gotos = op_offset(g);
    return gotos;
}

void resolve_gotos(uint32_t gotos) {
    uint32_t end = last_emitted();
    while (gotos) {
        uint32_t next = get_be24(op_addr(gotos) + OPR_A);
        put_be24(op_addr(gotos) + OPR_A, end);
        gotos = next;
    }
}

void push_loop_field(const unsigned char* assign) {
    unsigned char* p = genop(OP_PUSH_FIELD);
    std::memcpy(p + OPR_B, assign + OPR_B, 3);
    std::memcpy(p + OPR_A, assign + OPR_D, 3);
    std::memcpy(p + OPR_C, assign + OPR_C, 3);
    uint32_t field = get_be24(assign + OPR_B);
    if (field) put_be16(p + OPR_W, get_be16(op_addr(field) + FD_SIZEWORD));
}

}  // namespace

int compile_if(int32_t keyword) {
    ++prog.cond_depth;
    uint32_t gotos = 0, last_if = 0;
    int32_t marker = keyword;
    for (;;) {
        if (last_if) put_be24(op_addr(last_if) + OPR_B, chain_goto(gotos));
        put_debug_op(marker);
        unsigned char* op = genop(OP_IF);
        last_if = op_offset(op);
        put_be24(op + OPR_A, cond_chain());
        next_is(KW_THEN);
        int32_t t = scoped_body(stops_else_if_else_end_if);
        if (keyword_token(t) != KW_ELSE_IF || t == TOK_EOF) break;
        consume_keyword();
        marker = t;
    }
    int32_t t = gettok();
    if (t != TOK_EOF && keyword_token(t) == KW_ELSE) {
        consume_keyword();
        put_be24(op_addr(last_if) + OPR_B, chain_goto(gotos));
        put_debug_op(t);
        scoped_body(stops_end_if);
    } else {
        lex_flags |= LEX_PUSHBACK;
        put_be24(op_addr(last_if) + OPR_B, last_emitted());
    }
    t = gettok();
    if (token_in(t, stops_end_end_if)) {
        consume_keyword();
        resolve_gotos(gotos);
    } else {
        lex_flags |= LEX_PUSHBACK;
        resolve_gotos(gotos);
        compile_error("END-IF missing", nullptr);
    }
    put_debug_op(word("end-if"));
    prog.no_path = false;
    --prog.cond_depth;
    return 0;
}

// The opening of WHILE or REPEAT: one more nesting of conditions and loops, the statement's
// marker and its operation.
static unsigned char* open_loop(int32_t keyword, int opcode) {
    ++prog.cond_depth;
    ++prog.loop_depth;
    put_debug_op(keyword);
    return genop(opcode);
}

// Its end: the end word (or the error that it is missing), and the nesting closed.
static void close_loop(int end_word, const char* missing, const char* marker) {
    end_construct(end_word, missing, marker);
    --prog.loop_depth;
    --prog.cond_depth;
}

// The statements of a loop up to one of its stop words, in their own nesting level; an ACCEPT
// among them does not count as the last one after the loop. Their chain.
static uint32_t loop_body(const int* stops) {
    push_level();
    uint32_t saved_accept = last_accept;
    compile_body(stops);
    last_accept = saved_accept;
    return pop_level();
}

int compile_while(int32_t keyword) {
    unsigned char* op = open_loop(keyword, OP_WHILE);
    put_be24(op + OPR_A, cond_chain());
    next_is(KW_DETAIL);
    put_be24(op + OPR_B, loop_body(stops_end_while));
    close_loop(KW_END_WHILE, "END-WHILE missing", "end-while");
    return 0;
}

int compile_repeat(int32_t keyword) {
    unsigned char* op = open_loop(keyword, OP_REPEAT);
    uint32_t saved_accept = last_accept;
    push_level();
    int32_t t = compile_body(stops_until_end_repeat);
    put_be24(op + OPR_B, pop_level());
    if (t != TOK_EOF && keyword_token(t) == KW_UNTIL) {
        consume_keyword();
        put_debug_op(t);
        put_be24(op + OPR_A, cond_chain());
        next_is(KW_DETAIL);
        push_level();
        compile_body(stops_end_repeat);
        put_be24(op + OPR_C, pop_level());
    } else {
        compile_error("UNTIL missing", nullptr);
    }
    last_accept = saved_accept;
    close_loop(KW_END_REPEAT, "END-REPEAT missing", "end-repeat");
    return 0;
}

int compile_for(int32_t keyword) {
    put_debug_op(keyword);
    int assign_off = compile_assignment(true);
    if (!assign_off) return skip_statement();
    const unsigned char* assign = op_addr(static_cast<uint32_t>(assign_off));
    bool down = next_is(KW_DOWN);
    if (!next_is(KW_TO)) {
        syntax_error(0);
        return skip_statement();
    }
    put_debug_op(word("while"));
    unsigned char* loop = genop(OP_WHILE);

    // The compare and the step operator go through the operator stack like any other, so that
    // the limit's and the step's own operators are reduced before them.
    push_level();
    push_loop_field(assign);
    if (push_operator(down ? KW_GE : KW_LE) != 0 || parse_expr() != 0) {
        pop_level();
        return skip_statement();
    }
    if (expr_type.alpha) syntax_error(23);
    if (end_expr() != 0) {
        pop_level();
        return 0;
    }
    put_be24(loop + OPR_A, pop_level());

    push_level();
    push_loop_field(assign);
    if (push_operator(down ? KW_MINUS : KW_PLUS) != 0 || push_operator(KW_LPAREN) != 0) {
        pop_level();
        return 0;
    }
    if (next_is(KW_STEP)) {
        if (parse_expr() != 0) {
            pop_level();
            return skip_statement();
        }
        if (expr_type.alpha) syntax_error(23);
    } else {
        unsigned char* one = genop(OP_PUSH_LITERAL);
        uint16_t size = 0x2020;
        unsigned char* value = alloc_op(static_cast<size_t>(fld_size_bytes(size)));
        double v = 1;
        num_pack(&v, size, value);
        put_be24(one + OPR_A, op_offset(value));
        put_be16(one + OPR_W, size);
    }
    if (push_operator(KW_RPAREN) != 0 || end_expr() != 0) {
        pop_level();
        return 0;
    }
    uint32_t increment = pop_level();

    next_is(KW_DETAIL);
    ++prog.cond_depth;
    ++prog.loop_depth;
    put_be24(loop + OPR_B, loop_body(stops_end_for));
    push_level();
    put_debug_op(word("set"));
    unsigned char* step = genop(OP_ASSIGN);
    std::memcpy(step + OPR_B, assign + OPR_B, 9);  // B, C and D of the first assign
    put_be24(step + OPR_A, increment);
    put_be24(loop + OPR_C, pop_level());
    close_loop(KW_END_FOR, "END-FOR missing", "end-for");
    return 0;
}

namespace {

// A reserved word that may name a mode: the built-in modes "next" and "prev" are clause
// keywords, and any word of the source may be declared a mode.
bool is_mode_word(int32_t t) {
    if (t == TOK_ALPHA || t == TOK_NUMBER || t == TOK_DATE || t == TOK_TIME || t == TOK_EOF) return false;
    char c = lex_text[0];
    return (c >= 'a' && c <= 'z') || c == '_';
}

// The values of one CASE, each put at the front of the case's list.
void compile_case_values(unsigned char* case_op, bool alpha_selector) {
    for (;;) {
        int32_t t = gettok();
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        unsigned char* value = nullptr;
        uint16_t size = 0;
        bool numeric = true;
        if (t == TOK_NUMBER || t == TOK_DATE || t == TOK_TIME) {
            size = static_cast<uint16_t>((lex_size & ~0x7800) | 0x2000);
            value = alloc_op(static_cast<size_t>(fld_size_bytes(size)));
            double v = lex_value;
            num_pack(&v, size, value);
        } else if (t == TOK_ALPHA) {
            numeric = false;
            if (!alpha_selector) syntax_error(103);
            size = lex_size;
            value = put_data(lex_text, lex_size);
        } else if (t == TOK_NAME || is_mode_word(t)) {
            int32_t mode = find_mode(lex_text);
            if (!mode) {
                syntax_error(47);
                continue;
            }
            size = mode < 0 ? 0x2500 : 0x2100;
            unsigned char word4[4];
            put_be32(word4, static_cast<uint32_t>(mode));
            value = put_data(word4, 4);
        } else {
            syntax_error(47);
            continue;
        }
        if (numeric && alpha_selector) syntax_error(103);
        unsigned char* node = alloc_op(CASEV_SIZE);
        put_be24(node + CASEV_VALUE, op_offset(value));
        put_be16(node + CASEV_SIZEWORD, size);
        put_be24(node + CASEV_NEXT, get_be24(case_op + OPR_A));
        put_be24(case_op + OPR_A, op_offset(node));
    }
    lex_flags |= LEX_PUSHBACK;
}

}  // namespace

int compile_switch(int32_t keyword) {
    int32_t marker = keyword;
    next_is(KW_ON);
    uint16_t order = 0;
    if (next_is(KW_ASC)) order = SWITCHF_ASCII;
    else if (next_is(KW_COLLATE)) order = SWITCHF_COLLATE;
    ++prog.cond_depth;
    put_debug_op(marker);
    unsigned char* sw = genop(OP_SWITCH);
    put_be16(sw + OPR_W, order);
    uint32_t selector = value_chain(false);
    if (expr_type.alpha && (expr_type.digits || expr_type.decimals)) syntax_error(23);
    bool alpha = expr_type.alpha != 0;
    put_be24(sw + OPR_A, selector);
    uint32_t gotos = 0, last_case = 0;
    int32_t t = gettok();
    while (t != TOK_EOF && keyword_token(t) == KW_CASE && (t & KWC_STATEMENT)) {
        consume_keyword();
        if (last_case) chain_goto(gotos);
        next_is(KW_OF);
        put_debug_op(t);
        unsigned char* c = genop(OP_CASE);
        put_be24((last_case ? op_addr(last_case) : sw) + OPR_B, op_offset(c));
        last_case = op_offset(c);
        compile_case_values(c, alpha);
        scoped_body(stops_case_else_end_switch);
        t = gettok();
    }
    if (t != TOK_EOF && keyword_token(t) == KW_ELSE && (t & KWC_STATEMENT)) {
        consume_keyword();
        put_be24(sw + OPR_C, chain_goto(gotos));
        put_debug_op(t);
        scoped_body(stops_end_switch);
    } else {
        lex_flags |= LEX_PUSHBACK;
        put_be24(sw + OPR_C, last_emitted());
    }
    t = gettok();
    lex_flags |= LEX_PUSHBACK;
    resolve_gotos(gotos);
    if (token_in(t, stops_end_end_switch)) consume_keyword();
    else compile_error("END-SWITCH missing", nullptr);
    put_debug_op(word("end-switch"));
    prog.no_path = false;
    --prog.cond_depth;
    return 0;
}
