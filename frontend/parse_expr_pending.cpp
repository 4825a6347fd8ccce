// least body until the real one lands: a value expression that is one numeric or alpha literal
// (a numeric one may carry a leading '-'), compiled as the expression compiler compiles literals.
#include <cstring>

#include "compiler/format/op_codes.h"
#include "compiler/format/op_layout.h"
#include "foundation/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr_pending.h"
#include "frontend/lexer.h"

expr_type_state expr_type;

int parse_expr() {
    expr_type = expr_type_state{0, 0, 0, 'N'};
    int32_t t = gettok();
    bool negative = false;
    if (keyword_token(t) == KW_MINUS && !(t & 0x7FFF0000)) {
        negative = true;
        t = gettok();
    }
    if (t == TOK_ALPHA && !negative) {
        uint32_t text = op_offset(put_data(lex_text, lex_size));
        unsigned char* op = genop(OP_PUSH_LITERAL);
        put_be24(op + OPR_A, text);
        put_be16(op + OPR_W, lex_size);
        expr_type.alpha = lex_size;
        expr_type.letter = 'A';
        return 0;
    }
    if (t == TOK_NUMBER) {
        double v = negative ? -lex_value : lex_value;
        uint16_t size = static_cast<uint16_t>((lex_size & ~0x7800) | 0x2000 | (negative ? 0x0400 : 0));
        unsigned char* op = genop(OP_PUSH_LITERAL);
        unsigned char* value = alloc_op(static_cast<size_t>(fld_size_bytes(size)));
        num_pack(&v, size, value);
        put_be24(op + OPR_A, op_offset(value));
        put_be16(op + OPR_W, size);
        expr_type.digits = (size >> 5) & 31;
        expr_type.decimals = size & 31;
        return 0;
    }
    syntax_error(13);
    skip_statement();
    return 1;
}

int end_expr() { return 0; }
