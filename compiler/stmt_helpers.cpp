// Name, type and width checks and list building that the statement compilers share.

#include "compiler/stmt_helpers.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/lexer.h"

// Gives the statement compilers common ways to build records in the operation area and to test
// tokens. Records are linked by 24-bit offsets, 0 ending a list; append_node allocates one and
// lets chain_append find the end of the list for it. skip_word relies on is_keyword and pushes
// back a token that does not match.
param_form param_node_form(uint32_t node) {
    const unsigned char* n = op_addr(node);
    uint32_t f = get_be24(n + PARAM_FIELD);
    if (f > 1) {  // 1 and 0 mark a forward reference's numeric and text argument
        const unsigned char* field = op_addr(f);
        return {fld_is_number(static_cast<uint16_t>(get_be16(field + FD_SIZEWORD))), static_cast<uint32_t>(get_be16(field + FD_OCCURS))};
    }
    return {f == 1, get_be24(n + PARAM_OCCURS)};
}

uint32_t numbered_record(size_t size, int name_pos, const char* name, int number_pos, int count_pos) {
    unsigned char* r = alloc_op(size);
    put_be24(r + name_pos, op_offset(put_name(name)));
    unsigned char* header = op_area();
    // The record takes the count as it was before the raise: a count of 3 gives number 3 and
    // leaves 4.
    uint16_t number = static_cast<uint16_t>(get_be16(header + count_pos));
    put_be16(r + number_pos, number);
    put_be16(header + count_pos, static_cast<uint16_t>(number + 1));
    return op_offset(r);
}

// Some letters need one exact size word, others test bits. For example 0x2080 fits D and N, but
// not A, whose mask 0x7800 must find nothing. An unlisted letter fits no size.
bool is_type(uint16_t size, int letter) {
    switch (letter) {
        case 'A': case 'S': return (size & 0x7800) == 0;
        case 'B': return size == 0x1020;
        case 'D': return size == 0x2080;
        case 'F': return (size & 0x4000) != 0;
        case 'J': case 'L': case 'T': return size == 0x2100;
        case 'N': return (size & 0x2000) != 0;
        case 'P': return (size & 0x0800) != 0;
        case 'X': return size == 1;
        case 'Z': return (size & 0x1000) != 0;
    }
    return false;
}

bool is_keyword(int32_t t, int token) {
    // Codes that are no keywords are ruled out first, so their bits are not compared as a keyword
    // number.
    return t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && t != TOK_EOF && keyword_token(t) == token;
}

void skip_word(int token) {
    if (!is_keyword(gettok(), token)) lex_flags |= LEX_PUSHBACK;
}

bool at_statement_end(int32_t token) { return (token & KWC_STATEMENT) || token == TOK_EOF; }

unsigned char* append_node(unsigned char* head, size_t size) {
    unsigned char* node = alloc_op(size);
    chain_append(head, NODE_NEXT, op_offset(node));
    return node;
}

// The new node's own link must be 0, since the next append stops at the first zero link.
void chain_append(unsigned char* head, int next, uint32_t node) {
    uint32_t last = get_be24(head);
    if (!last) {
        put_be24(head, node);
        return;
    }
    while (get_be24(op_addr(last) + next)) last = get_be24(op_addr(last) + next);
    put_be24(op_addr(last) + next, node);
}
