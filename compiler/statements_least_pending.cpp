// least body until the real ones land: the smallest forms of definitions (SCREEN, MENU,
// PROCEDURE, API with a name), FIELD name PIC X(n) / 9(n)[.9(m)] [OCCURS n], SET field = value,
// IF condition ... [ELSE ...] END-IF and WHILE condition ... END-WHILE, so that whole programs
// compile while the full statement compilers are being built.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/format/op_codes.h"
#include "compiler/format/op_layout.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "foundation/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

namespace {

// Compiles a small set of statements straight into the operation area: block definitions, field
// declarations, SET, IF and WHILE. compile_definition closes the previous block, links a new entry
// and opens the nesting level that collects the block's operations; close_definition later stores
// that level's chain in the entry. IF and WHILE read their condition into a chain of its own and
// pass their body to compile_block, which calls the dispatcher until it meets an end word. Records
// refer to each other by 24-bit offsets into the operation area, with 0 meaning none.
bool word_is(const char* w) { return std::strcmp(lex_text, w) == 0; }

// Here head is a position in the area's header, not an address. The walk ends at the node whose
// link is 0, so rec must arrive with a zero link of its own or it would bring a tail along.
void append(int head, int next_pos, uint32_t rec) {
    unsigned char* base = op_area();
    uint32_t off = get_be24(base + head);
    if (!off) {
        put_be24(base + head, rec);
        return;
    }
    while (uint32_t n = get_be24(base + off + next_pos)) off = n;
    put_be24(base + off + next_pos, rec);
}

// Callers read the count as the new record's number before raising it: with a count of 2 the
// record becomes number 2 and the count 3.
void bump(int count_pos) {
    unsigned char* hdr = op_area();
    put_be16(hdr + count_pos, static_cast<uint16_t>(get_be16(hdr + count_pos) + 1));
}

}  // namespace

// Closes the open definition: its outermost chain becomes the entry's DETAIL chain.
void close_definition() {
    if (nest_top < 0 || !prog.entry || prog.scratch) return;
    while (nest_top > 0) pop_level();
    // The chain has to be stored before the last level is popped. Levels above it, left open by an
    // unfinished construct, are popped first and their chains are dropped.
    put_be24(op_addr(prog.entry) + PROC_DETAIL, nest_levels[0].first);
    pop_level();
    end_definition_chain();
}

namespace {

// Statements up to one of the end words (consumed; its word left in `ended`) or a definition.
int compile_block(const char* const* ends, char* ended) {
    // An empty word tells the caller that no end word was found.
    ended[0] = 0;
    for (;;) {
        int32_t t = gettok();
        // The end of the source or a new definition means the end word is missing. The token is
        // not consumed here, so a definition can still be compiled after the error.
        if (t == TOK_EOF || (t & KWC_BLOCK)) return -1;
        for (const char* const* e = ends; *e; ++e) {
            if (keyword_token(t) == keyword_token(keyword_lookup(*e))) {
                std::snprintf(ended, 32, "%s", *e);
                // Clearing the flags consumes the pending end word; otherwise the next gettok
                // would return it again.
                lex_flags = 0;
                return 0;
            }
        }
        compile_statement();
    }
}

// The level is popped whether or not parsing succeeded, which keeps nesting balanced. After an
// error the chain is 0, and IF and WHILE still compile their bodies, so their end words are
// matched as usual.
uint32_t condition_chain() {
    push_level();
    int rc = parse_cond() != 0 ? -1 : end_expr();
    uint32_t chain = pop_level();
    return rc == 0 ? chain : 0;
}

}  // namespace

int compile_definition(int32_t keyword) {
    // The old block must be closed before prog.entry changes, as close_definition stores the chain
    // in the entry that prog.entry names.
    close_definition();
    int kind = PROC_KIND_PROCEDURE;
    switch (keyword_token(keyword)) {
        case KW_SCREEN: kind = PROC_KIND_SCREEN; break;
        case KW_MENU: kind = PROC_KIND_MENU; break;
        case KW_API: kind = PROC_KIND_PROCEDURE | PROCA_API; break;
        default: break;
    }
    int32_t t = gettok();
    if (t == TOK_EOF || (t & KWC_STATEMENT)) return syntax_error(2);
    unsigned char* entry = alloc_op(PROC_SIZE);
    uint32_t off = op_offset(entry);
    unsigned char* hdr = op_area();
    put_be16(entry + PROC_NUMBER, static_cast<uint16_t>(get_be16(hdr + OPH_SCREEN_COUNT)));
    put_be24(entry + PROC_NAME, op_offset(put_name(lex_text)));
    put_be16(entry + PROC_FLAGS_A, static_cast<uint16_t>(kind));
    put_be16(entry + PROC_REVIEW_LINES, 1);
    append(OPH_PROCS, PROC_NEXT, off);
    bump(OPH_SCREEN_COUNT);
    // The first definition becomes the program's entry, and one named main replaces it. With
    // definitions a, main and b in that order, the entry is a, then main, and b leaves it alone.
    // The test needs lex_text to hold the name still, so it comes before the header's remaining
    // words are read.
    if (!get_be24(hdr + OPH_ENTRY) || word_is("main")) put_be24(hdr + OPH_ENTRY, off);
    prog.entry = off;
    prog.scratch = false;
    prog.any_entry = true;
    prog.section = kind == PROC_KIND_PROCEDURE ? SECTION_NONE : SECTION_DETAIL;
    prog.loop_depth = kind == PROC_KIND_PROCEDURE ? 0 : 1;
    // This level stays open when the function returns; close_definition pops it.
    push_level();
    while (!(gettok() & KWC_STATEMENT)) {
    }
    return 0;
}

// One statement may declare several fields. Each pass takes a name and its clauses; a word that is
// no clause is pushed back and becomes the next field's name.
int compile_field_decl(int32_t) {
    for (;;) {
        int32_t t = gettok();
        if (t & KWC_STATEMENT) return 0;
        if (t != TOK_NAME) return syntax_error(13), skip_statement();
        char name[LEX_TEXT_SIZE];
        // Reading the clauses overwrites lex_text, so the name is copied first.
        std::memcpy(name, lex_text, sizeof name);
        uint16_t size = 10;
        int letter = 'A', occurs = 1;
        for (;;) {
            t = gettok();
            if (t & KWC_STATEMENT) break;
            if (word_is("pic") || word_is("picture")) {
                // The picture is parsed below from a single token, parentheses and decimal point
                // included, hence the raw read.
                lex_flags = LEX_RAW_REQUEST;
                gettok();
                const char* p = lex_text;
                if (*p == 'x') {
                    // A text's size word is its plain length: x(20) gives 20 and xxx gives 3.
                    size = static_cast<uint16_t>(p[1] == '(' ? std::atoi(p + 2) : std::strlen(p));
                } else {
                    int digits = p[1] == '(' ? std::atoi(p + 2) : static_cast<int>(std::strspn(p, "9"));
                    int decimals = 0;
                    if (const char* d = std::strpbrk(p, ".v")) decimals = d[2] == '(' ? std::atoi(d + 3) : static_cast<int>(std::strspn(d + 1, "9"));
                    // Digits and decimals take five bits each: 9(5).9(2) gives 0x4000 | 5 << 5 |
                    // 2, which is 0x40A2, and 999.99 gives 0x4062.
                    size = static_cast<uint16_t>(0x4000 | (digits & 31) << 5 | (decimals & 31));
                    letter = 'N';
                }
            } else if (word_is("occurs")) {
                if (gettok() == TOK_NUMBER) occurs = static_cast<int>(lex_value);
            } else {
                lex_flags |= LEX_PUSHBACK;
                break;
            }
        }
        unsigned char* fd = alloc_op(FD_SIZE);
        int element = fld_size_bytes(size);
        // All occurrences share one block of storage, element bytes apart.
        unsigned char* storage = alloc_data(static_cast<size_t>(element * occurs));
        put_be24(fd + FD_NAME, op_offset(put_name(name)));
        put_be24(fd + FD_STORAGE, data_offset(storage));
        put_be16(fd + FD_OCCURS, static_cast<uint16_t>(occurs));
        put_be16(fd + FD_SIZEWORD, size);
        put_be16(fd + FD_ELEMENT, static_cast<uint16_t>(element));
        fd[FD_TYPE] = static_cast<unsigned char>(letter);
        put_be16(fd + FD_DICT_ID, DICT_PROGRAM);
        put_be16(fd + FD_DICT, DICT_PROGRAM);
        put_be16(fd + FD_DOC_DICT, DICT_PROGRAM);
        put_be16(fd + FD_NUMBER, static_cast<uint16_t>(get_be16(op_area() + OPH_FIELD_COUNT)));
        append(OPH_FIELDS, FD_NEXT, op_offset(fd));
        bump(OPH_FIELD_COUNT);
        if (t & KWC_STATEMENT) return 0;
    }
}

int compile_set(int32_t keyword) {
    put_debug_op(keyword);
    if (gettok() != TOK_NAME) return syntax_error(13), skip_statement();
    uint32_t object = 0;
    uint32_t field = find_field(lex_text, &object);
    if (!field) return skip_statement();
    unsigned char* fd = op_addr(field);
    uint32_t subscript = field_subscript(static_cast<uint16_t>(get_be16(fd + FD_OCCURS)));
    if (keyword_token(gettok()) != KW_EQ) return syntax_error(0), skip_statement();
    // The value's operations go into a level of their own, so that OP_ASSIGN can refer to them as
    // a chain. The assignment is generated only after that level is popped and the value has
    // proved good.
    push_level();
    int rc = parse_expr() != 0 ? -1 : end_expr();
    uint32_t value = pop_level();
    if (rc != 0) return -1;
    unsigned char* op = genop(OP_ASSIGN);
    put_be24(op + OPR_A, value);
    put_be16(op + OPR_W, get_be16(fd + FD_SIZEWORD));
    put_be24(op + OPR_B, field);
    put_be24(op + OPR_C, subscript);
    put_be24(op + OPR_D, object);
    return 0;
}

// The body is not given a level of its own: its operations follow OP_IF in the surrounding chain,
// and the B operand tells where the true part ends.
int compile_if(int32_t keyword) {
    put_debug_op(keyword);
    uint32_t cond = condition_chain();
    unsigned char* op = genop(OP_IF);
    put_be24(op + OPR_A, cond);
    if (word_is("then")) gettok();
    ++prog.cond_depth;
    static const char* const ends[] = {"else", "end-if", "end", nullptr};
    char ended[32];
    int rc = compile_block(ends, ended);
    if (rc == 0 && std::strcmp(ended, "else") == 0) {
        unsigned char* jump = genop(OP_GOTO);
        // With an ELSE the true part ends at this jump, whose A operand is filled once the other
        // part is compiled and its last operation is known.
        put_be24(op + OPR_B, op_offset(jump));
        static const char* const else_ends[] = {"end-if", "end", nullptr};
        rc = compile_block(else_ends, ended);
        put_be24(jump + OPR_A, nest_levels[nest_top].last);
    } else {
        // The last operation of the part is recorded because the one after it does not exist yet.
        // For an IF holding one SET, B is the offset of that SET.
        put_be24(op + OPR_B, nest_levels[nest_top].last);
    }
    --prog.cond_depth;
    // The body may be skipped at run time, so the code after it counts as reachable even when the
    // body ended by leaving.
    prog.no_path = false;
    if (rc != 0) return compile_error("END-IF missing", nullptr);
    return 0;
}

int compile_while(int32_t keyword) {
    put_debug_op(keyword);
    uint32_t cond = condition_chain();
    unsigned char* op = genop(OP_WHILE);
    put_be24(op + OPR_A, cond);
    ++prog.cond_depth;
    ++prog.loop_depth;
    // Unlike IF, the loop body gets its own level, and its chain is stored in the B operand
    // instead of following OP_WHILE.
    push_level();
    static const char* const ends[] = {"end-while", "end", nullptr};
    char ended[32];
    int rc = compile_block(ends, ended);
    put_be24(op + OPR_B, pop_level());
    // The depths are restored before the error return, so a missing end word does not leave later
    // statements counted as inside the loop.
    --prog.loop_depth;
    --prog.cond_depth;
    prog.no_path = false;
    if (rc != 0) return compile_error("END-WHILE missing", nullptr);
    return 0;
}
