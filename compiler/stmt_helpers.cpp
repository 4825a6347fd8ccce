// Name, type and width checks and list building that the statement compilers share.
#include <cctype>

#include "compiler/stmt_helpers.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/date.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/lexer.h"

int check_name(char* name) {
    if (!name || !*name) return 1;
    bool letter = false;
    for (char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalpha(c)) {
            letter = true;
            *p = static_cast<char>(std::tolower(c));
        } else if (!std::isdigit(c) && c != '_' && c != '-' && c != '$' && c != '%') {
            return 2;
        }
    }
    if (!letter) return 3;
    if (lex_keyword(name) || date_from_text(name) > 0) return 4;
    return 0;
}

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

int field_width(int type, uint16_t size, int sign_flag) {
    switch (type) {
        case 'D': return 11;
        case 'J': case 'L': return 20;
        case 'T': return 8;
    }
    if ((size & 0x7800) == 0) return size;
    int decimals = size & 0x1F;
    int width = ((size >> 5) & 0x1F) + decimals;
    if (decimals) ++width;
    if (size & 0x0400) ++width;
    if (sign_flag == '1') ++width;
    return width;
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
