// Argument and result lists of DO and the CALL family.
#include "compiler/stmt_helpers.h"
#include "compiler/arg_lists.h"

#include <cstring>

#include "compiler/fields.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"

namespace {


// Whether a token ends a list of values: a statement keyword, or a keyword that can start no
// value (neither a function or named value, nor an opening parenthesis or a minus sign).
bool ends_list(int32_t t) {
    // The statement-end test comes first; names and literals are then settled by their token
    // codes, before the keyword bits of the token are looked at.
    if (at_statement_end(t)) return true;
    if (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER || t == TOK_DATE || t == TOK_TIME) return false;
    if (t & KWC_VALUE) return false;
    int token = keyword_token(t);
    return token != KW_LPAREN && token != KW_MINUS;
}

}  // namespace

int read_arguments(unsigned char* head, std::string& kinds) {
    skip_word(KW_ARE);
    for (;;) {
        int32_t t = gettok();
        // The token is only peeked at: it goes back in both cases, so value_chain reads its value
        // from the start and a closing keyword stays for the caller.
        lex_flags |= LEX_PUSHBACK;
        if (ends_list(t)) break;
        uint16_t occurs = 1;
        // The two whole-array switches are shared with the expression compiler. They are saved
        // here and put back before the error return below, so an enclosing expression finds them
        // as it left them.
        bool allowed = expr_entire_array_allowed, used = expr_entire_array_used;
        expr_entire_array_allowed = true;
        expr_entire_array_used = false;
        uint32_t chain = value_chain(false);
        bool whole = expr_entire_array_used;
        expr_entire_array_allowed = allowed;
        expr_entire_array_used = used;
        if (!chain) return -1;
        if (whole) {  // a whole array passes only as a plain field reference
            const unsigned char* op = op_addr(chain);
            if (op[OPR_OPCODE] != OP_PUSH_FIELD || get_be24(op + OPR_NEXT)) return syntax_error(141);
            // The field's record supplies the number of occurrences; every other argument keeps
            // the count 1 set above.
            occurs = get_be16(op_addr(get_be24(op + OPR_B)) + FD_OCCURS);
        }
        unsigned char* node = append_node(head, ARGN_SIZE);
        put_be24(node + ARGN_CHAIN, chain);
        kinds.push_back(expr_type.alpha ? 'a' : 'n');
        // The count is stored low byte first: 300 occurrences (0x012C) of a numeric field append
        // 'n', 0x2C, 0x01, so each argument takes three bytes of `kinds`.
        kinds.push_back(static_cast<char>(occurs & 0xFF));
        kinds.push_back(static_cast<char>(occurs >> 8));
    }
    return 0;
}

int read_results(unsigned char* head, std::string& kinds) {
    skip_word(KW_ARE);
    for (;;) {
        int32_t t = gettok();
        if (ends_list(t)) {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
        // Unlike an argument, a result must be a field name. The token is not pushed back, because
        // find_token_field works from the current one.
        if (t != TOK_NAME) {
            syntax_error(13);
            return skip_statement();
        }
        char name[LEX_TEXT_SIZE];
        uint32_t field = find_token_field(name);
        if (!field) return skip_statement();
        uint16_t occurs = get_be16(op_addr(field) + FD_OCCURS);
        bool allowed = expr_entire_array_allowed;
        expr_entire_array_allowed = true;
        uint32_t sub = field_subscript(occurs);
        expr_entire_array_allowed = allowed;
        unsigned char* node = append_node(head, RESN_SIZE);
        put_be24(node + RESN_FIELD, field);
        put_be24(node + RESN_SUBSCRIPT, sub);
        bool numeric = (get_be16(op_addr(field) + FD_SIZEWORD) & 0x7800) != 0;
        // A subscript picks one occurrence. For a field of 12 occurrences, a subscripted reference
        // records 1, and a reference without a subscript records 12.
        uint16_t n = sub ? 1 : occurs;
        kinds.push_back(numeric ? 'n' : 'a');
        kinds.push_back(static_cast<char>(n & 0xFF));
        kinds.push_back(static_cast<char>(n >> 8));
    }
    return 0;
}

