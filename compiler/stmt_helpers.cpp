// Name, type and width checks and list building that the statement compilers share.

#include "compiler/stmt_helpers.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/lexer.h"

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

bool at_statement_end(int32_t token) { return (token & KWC_STATEMENT) || token == TOK_EOF; }

unsigned char* append_node(unsigned char* head, size_t size) {
    unsigned char* node = alloc_op(size);
    uint32_t n = get_be24(head);
    if (!n) {
        put_be24(head, op_offset(node));
    } else {
        while (get_be24(op_addr(n) + NODE_NEXT)) n = get_be24(op_addr(n) + NODE_NEXT);
        put_be24(op_addr(n) + NODE_NEXT, op_offset(node));
    }
    return node;
}
