// Built-in function calls and aggregates, and the IF_THEN_ELSE value.
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "format/builtin_codes.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/builtin.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/expr_internal.h"
#include "frontend/lexer.h"

namespace {

// Compiles calls in two layers: compile_builtin picks the table entry and emits the final
// operation, while compile_function_call checks the arguments against the entry's kinds. Each
// argument is built in a nest level of its own, and its chain is hung either on an OP_EVAL or on
// an aggregate descriptor. expr_type is borrowed for each argument, then restored, so that the
// enclosing expression sees only the result's type. IF_THEN_ELSE values follow the same pattern
// with three chains under one OP_CHOOSE.
bool is_aggregate(int t) {
    return t == KW_COUNT || t == KW_SUM || t == KW_AVERAGE || t == KW_MAX || t == KW_MIN;
}

// The negative result lets compile_function_call pass it straight on, distinct from a count of
// zero arguments.
int fail(int n) {
    syntax_error(n);
    skip_clause();
    return -1;
}

// An operand slot has three bytes, too few for a full 32-bit value, so the value goes into a
// four-byte word in the data area and the operation holds that word's offset.
uint32_t boxed(uint32_t value) {
    unsigned char word[4];
    put_be32(word, value);
    return op_offset(put_data(word, 4));
}

// A name argument (kinds 4, 5, 6, 8, 9) at the current level: 0, or -1 after an error.
int name_argument(int kind) {
    int32_t t = gettok();
    if (t != TOK_NAME) {
        // A literal or an operator where a name is needed: the call fails.
        syntax_error(kind == ARG_OBJECT ? 11 : kind == ARG_REPORT ? 117 : 13);
        skip_clause();
        return -1;
    }
    char name[LEX_TEXT_SIZE];
    // The name is copied because the look-ahead for "[" below reads another token, and the
    // messages still need the name.
    std::memcpy(name, lex_text, sizeof name);
    if (kind == ARG_OBJECT || kind == ARG_REPORT) {
        uint32_t desc = kind == ARG_OBJECT ? expr_calls.object_of(name) : expr_calls.report_of(name);
        if (!desc) {
            skip_clause();
            return -1;
        }
        unsigned char* op = genop(kind == ARG_OBJECT ? OP_PUSH_OBJECT_REF : OP_PUSH_LITERAL);
        put_be24(op + OPR_A, boxed(desc));
        put_be16(op + OPR_W, 0x2100);
        return 0;
    }
    const char* field = name;
    bool query = expr_query_context;
    // A leading ':' bypasses the query and looks the rest of the name up as an ordinary field.
    if (field[0] == ':') {
        ++field;
        query = false;
    }
    uint32_t ref = 0;
    if (query) {
        ref = aggr_field_ref(field);
        if (!ref) {
            syntax_error_ctx(16, field);
            skip_clause();
            return -1;
        }
    } else {
        uint32_t object = 0;
        ref = expr_calls.field_of(field, &object);
        if (!ref) {
            skip_clause();
            return -1;
        }
        if (object && (get_be16(op_addr(object) + OBJ_FLAGS) & OBJF_NO_JOINS))
            compile_warning("Function does not support NO-JOINS fields", field);
    }
    unsigned char* op = genop(OP_PUSH_FIELD_REF);
    put_be24(op + OPR_A, boxed(ref));
    put_be16(op + OPR_W, 0x2100);
    // A reference stands for the field as a whole, so a subscript ends the call with an error. Any
    // other token is handed back for the argument loop.
    if (token_is_kw(gettok(), KW_LBRACKET)) {
        compile_error("Subscripting not allowed here", field);
        skip_clause();
        return -1;
    }
    token_again();
    return 0;
}

// The declared result of a call, or the argument's type for a result that follows it.
struct call_result {
    uint16_t size;
    uint16_t letter;
};

// The result of an entry whose result follows its argument: the argument's type.
void take_argument_type(call_result* result) {
    if (expr_type.alpha) {
        result->size = expr_type.alpha;
    } else {
        int digits = expr_type.digits, decimals = expr_type.decimals;
        // Digits and decimals together are held to 18 at the expense of the decimals: 15 digits
        // with 6 decimals become 15.3, and 20 digits leave none.
        if (digits + decimals > 18) decimals = digits >= 18 ? 0 : 18 - digits;
        if (digits > 31) digits = 31;
        // For 5 digits and 2 decimals this gives 0x40A2, and 0x44A2 once the bit for letters other
        // than 'D' and 'T' is added.
        uint16_t size = static_cast<uint16_t>(digits << 5 | 0x4000 | decimals);
        if (expr_type.letter != 'D' && expr_type.letter != 'T') size |= 0x0400;
        result->size = size;
    }
    result->letter = expr_type.letter;
}

// A single unsubscripted field reference chain.
bool single_field(uint32_t chain, bool* subscripted) {
    unsigned char* op = op_addr(chain);
    // A second operation in the chain means an expression, not a field. On false, *subscripted is
    // left as it was, so the caller must initialise it.
    if (!op || op[OPR_OPCODE] != OP_PUSH_FIELD || get_be24(op + OPR_NEXT)) return false;
    *subscripted = get_be24(op + OPR_C) != 0;
    return true;
}

}  // namespace

// The arguments of a call: their number, or a negative value after an error.
int compile_function_call(const builtin_entry* entry, call_result* result, uint32_t* reference, bool aggregate) {
    int token = keyword_token(entry->token);
    bool count = token == KW_COUNT;
    int32_t t = gettok();
    if (!token_is_kw(t, KW_LPAREN)) {
        // Without parentheses COUNT is complete as it stands; another function passes only if its
        // first argument may be absent.
        token_again();
        if (count) {
            *reference = expr_calls.new_aggregate(entry->token, false, 0);
            return 0;
        }
        if (entry->kinds[0] != ARG_NONE && entry->kinds[0] != ARG_REPORT) {
            syntax_error(55);
            return -1;
        }
        return 0;
    }
    bool distinct = false;
    t = gettok();
    // COUNT(*) and COUNT() give the same descriptor as a bare COUNT. With an argument, COUNT needs
    // DISTINCT.
    if (count && (token_is_kw(t, KW_MUL) || token_is_kw(t, KW_RPAREN))) {
        if (token_is_kw(t, KW_MUL) && !token_is_kw(gettok(), KW_RPAREN)) return fail(56);
        *reference = expr_calls.new_aggregate(entry->token, false, 0);
        return 0;
    }
    if (token_is_kw(t, KW_DISTINCT)) {
        if (token != KW_COUNT && token != KW_SUM && token != KW_AVERAGE)
            compile_error("DISTINCT invalid for this function", lex_text);
        distinct = true;
    } else if (count) {
        return fail(56);
    } else if (token_is_kw(t, KW_RPAREN)) {
        if (entry->kinds[0] == ARG_NONE || entry->kinds[0] == ARG_REPORT) return 0;
        return fail(56);
    } else {
        token_again();
    }

    // args counts what was compiled, while k walks the kinds. A negative kind repeats: k stays on
    // it, so with kinds {2, -2} a call of three arguments uses 2, -2, -2.
    int args = 0, k = 0;
    bool first_typed = false, typed_alpha = false;
    for (;;) {
        int kind = k < BUILTIN_ARGS ? static_cast<int>(entry->kinds[k]) : 0;
        t = gettok();
        // Where commas are tokens (SQL statements) they separate the arguments.
        if (args > 0 && token_is_kw(t, KW_COMMA)) t = gettok();
        if (token_is_kw(t, KW_RPAREN) || (t & KWC_STATEMENT)) {
            // The list may close after at least one argument if the next kind is absent, repeating
            // or ARG_REPORT; otherwise a required argument is missing.
            if (token_is_kw(t, KW_RPAREN) && args > 0 && (kind == ARG_NONE || kind < 0 || kind == ARG_REPORT))
                break;
            token_again();
            return fail(56);
        }
        if (kind == ARG_NONE) return fail(56);
        token_again();
        int ak = std::abs(kind);
        // Cleared for each argument so that the checks below see this argument's type alone.
        expr_type_clear();
        push_level();
        int rc;
        if (ak == ARG_FIELD || ak == ARG_FIELD_TYPED || ak == ARG_ARRAY || ak == ARG_OBJECT || ak == ARG_REPORT) {
            rc = name_argument(ak);
        } else {
            rc = parse_operand(PM_VALUE) != 0 ? -1 : static_cast<int>(end_expr());
        }
        // The level is closed before the result is tested, so an error cannot leave it open.
        uint32_t chain = pop_level();
        if (rc != 0) return -1;
        bool alpha = expr_type.alpha != 0;
        if ((ak == ARG_NUMBER && alpha) || (ak == ARG_TEXT && !alpha)) return fail(57);
        // The first argument of these kinds sets the result type, except for COUNT and FORMAT_PIC.
        // Repeated values must then agree with it on being alpha or numeric; their widths may
        // differ.
        if (ak == ARG_VALUE || ak == ARG_FIELD_TYPED) {
            if (!first_typed) {
                first_typed = true;
                typed_alpha = alpha;
                if (!count && token != KW_FORMAT_PIC) take_argument_type(result);
            } else if (kind == -ARG_VALUE && alpha != typed_alpha) {
                return fail(57);
            }
        } else if (aggregate && token == KW_SUM && !first_typed && !alpha) {
            // A sum shows the decimals of what it adds up, with at least the digits of the
            // function's own result.
            first_typed = true;
            // Read before take_argument_type overwrites the size. With 12 digits of its own and an
            // argument of 5.2, the result becomes 12.2; if that exceeded 18 in total, the
            // argument's size would stand.
            int own_digits = (result->size >> 5) & 31;
            take_argument_type(result);
            if (((result->size >> 5) & 31) < own_digits && own_digits + (result->size & 31) <= 18)
                result->size = static_cast<uint16_t>((result->size & ~0x03E0) | own_digits << 5);
        }
        // An aggregate's chain belongs to its descriptor and is not evaluated here. Other
        // functions get one OP_EVAL per argument, in order, ahead of the OP_BUILTIN that
        // compile_builtin appends.
        if (aggregate) {
            bool subscripted = false;
            if (distinct && !single_field(chain, &subscripted)) {
                compile_error("DISTINCT only applies to fields", nullptr);
            } else if (distinct && subscripted) {
                compile_error("DISTINCT field cannot be subscripted", nullptr);
            }
            *reference = expr_calls.new_aggregate(entry->token, distinct, chain);
        } else {
            unsigned char* op = genop(OP_EVAL);
            put_be24(op + OPR_A, chain);
        }
        ++args;
        if (kind > 0) ++k;
    }
    return args;
}

int compile_builtin(int32_t token) {
    const builtin_entry* entry = builtin_find(token);
    // Both spelling tests need lex_text as it is now, before reading the arguments replaces it.
    if (std::strcmp(lex_text, "char") == 0) {
        compile_warning("CHAR function is replaced by STR", nullptr);
        entry = &builtin_char_entry;
    }
    // str_concat and string_concat are told from concat by their spelling.
    if (entry && entry->token == keyword_token(KW_CONCAT) &&
        (keyword_cmp(lex_text, "str_concat") == 0 || keyword_cmp(lex_text, "string_concat") == 0))
        entry = &builtin_string_concat_entry;
    if (!entry) compile_fatal("Function not implemented", lex_text);
    int t = keyword_token(token);
    bool aggregate = is_aggregate(t);
    if (aggregate) {
        // Aggregates cannot nest: the counter is above zero while an outer one's argument is being
        // compiled.
        if (expr_in_aggregate) {
            syntax_error(106);
            skip_statement();
            return 1;
        }
        if (!expr_aggregates_allowed) syntax_error(91);
        ++expr_in_aggregate;
    }
    // The arguments' types must not leak out: a numeric function of a text argument would
    // otherwise make the whole expression alpha.
    expr_type_state saved = expr_type;
    expr_type_clear();
    uint32_t reference = 0;
    const bi_entry* code = bi_code(entry->code);
    call_result result{code->size, static_cast<uint16_t>(code->result)};
    int args = compile_function_call(entry, &result, &reference, aggregate);
    // The counter and the saved type are put back before the error return, so a failed call leaves
    // neither disturbed.
    if (aggregate) --expr_in_aggregate;
    expr_type = saved;
    if (args < 0) return 1;
    if (aggregate) {
        unsigned char* op = genop(OP_PUSH_AGGREGATE);
        put_be24(op + OPR_A, reference);
    } else {
        unsigned char* op = genop(OP_BUILTIN);
        put_be16(op + OPR_A_WORD, entry->code);
        op[OPR_A_BYTE] = static_cast<unsigned char>(args);
        // The statement's keyword token is wider than the slot, so it is boxed too.
        if (debug_compile) put_be24(op + OPR_B, boxed(static_cast<uint32_t>(token)));
    }
    merge_type(result.size, result.letter);
    return 0;
}

int compile_if_then_else() {
    max_opt_ver(4);
    if (!token_is_kw(gettok(), KW_LPAREN)) {
        syntax_error(0);
        skip_clause();
        return 1;
    }
    // Emitted ahead of its parts, which are built in their own levels and then linked in: the
    // condition in slot A, the two values in B and C.
    unsigned char* op = genop(OP_CHOOSE);
    expr_type_state outer = expr_type;
    // Saved rather than simply reset, since an IF_THEN_ELSE can appear inside the condition of
    // another.
    bool was_in_value = cond_in_value;
    cond_in_value = true;
    push_level();
    int rc = parse_cond() != 0 ? -1 : end_expr();
    uint32_t cond = pop_level();
    cond_in_value = was_in_value;
    if (rc != 0) return 1;
    put_be24(op + OPR_A, cond);
    // The result must hold either value, so the maxima of both are taken: 3.2 and 5.0 give 5.2. If
    // both carry a letter other than 'N', the second one wins.
    expr_type_state merged{0, 0, 0, 'N'};
    for (int slot : {OPR_B, OPR_C}) {
        push_level();
        expr_type_clear();
        rc = parse_operand(PM_VALUE) != 0 ? -1 : static_cast<int>(end_expr());
        uint32_t chain = pop_level();
        if (rc != 0) return 1;
        put_be24(op + slot, chain);
        if (expr_type.alpha > merged.alpha) merged.alpha = expr_type.alpha;
        if (expr_type.digits > merged.digits) merged.digits = expr_type.digits;
        if (expr_type.decimals > merged.decimals) merged.decimals = expr_type.decimals;
        if (expr_type.letter != 'N') merged.letter = expr_type.letter;
    }
    if (!token_is_kw(gettok(), KW_RPAREN)) {
        syntax_error(0);
        skip_clause();
        return 1;
    }
    // Drops the condition's type, which says nothing about the value, and widens the enclosing
    // expression by the merged type.
    expr_type = outer;
    if (merged.alpha > expr_type.alpha) expr_type.alpha = merged.alpha;
    if (merged.digits > expr_type.digits) expr_type.digits = merged.digits;
    if (merged.decimals > expr_type.decimals) expr_type.decimals = merged.decimals;
    if (merged.letter != 'N') expr_type.letter = merged.letter;
    return 0;
}

uint32_t aggr_field_ref(const char* name) {
    uint32_t entry = expr_calls.query_field(0, name);
    // Zero is returned without the bit, since setting it would make a failed lookup look like a
    // reference.
    return entry ? entry | NUM_CHAIN_BIT : 0;
}
