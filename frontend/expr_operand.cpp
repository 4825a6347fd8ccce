// Operands and the operators between them: literals, modes, field references, function calls,
// parentheses, unary minus, NOT, sets, and the operator rules of comparison chains.
#include <cstring>
#include <initializer_list>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/expr_internal.h"
#include "frontend/lexer.h"

namespace {

// A translatable text becomes a numbered text item and the op carries the item number; other text
// goes into the data area and the op carries its offset. expr_type keeps the longest alpha length
// met, so a shorter text does not lower it.
void emit_alpha(const char* text, uint16_t length, bool translate) {
    if (translate) {
        char buf[LEX_TEXT_SIZE];
        // The end mark is written at buf[length], so length must be less than LEX_TEXT_SIZE.
        std::memcpy(buf, text, length);
        buf[length] = 0;
        int item = put_text_item(buf, 'G');
        unsigned char* op = genop(OP_PUSH_TEXT_ITEM);
        put_be16(op + OPR_A, static_cast<uint16_t>(item));
        put_be16(op + OPR_W, length);
    } else {
        uint32_t off = op_offset(put_data(text, length));
        unsigned char* op = genop(OP_PUSH_LITERAL);
        put_be24(op + OPR_A, off);
        put_be16(op + OPR_W, length);
    }
    if (length > expr_type.alpha) expr_type.alpha = length;
    expr_type.letter = 'A';
}

void emit_number(double value, uint16_t lexed, bool negative) {
    // Bits 0x7800 of the scanned size word are replaced by 0x2000; the sign bit 0x0400 lies
    // outside that mask and survives. 0x0803 gives 0x2003, or 0x2403 when negative.
    uint16_t size = static_cast<uint16_t>((lexed & ~0x7800) | 0x2000);
    if (negative) size |= 0x0400;
    unsigned char* op = genop(OP_PUSH_LITERAL);
    // op is used again after this allocation, so it relies on earlier records keeping their
    // addresses.
    unsigned char* stored = alloc_op(static_cast<size_t>(fld_size_bytes(size)));
    num_pack(&value, size, stored);
    put_be24(op + OPR_A, op_offset(stored));
    put_be16(op + OPR_W, size);
    merge_type(size, 'N');
}

// The reference is stored as four bytes in the data area. -1, the answer of mode_of for "show",
// gets the size word with the sign bit 0x0400.
void emit_mode(int32_t mode) {
    unsigned char word[4];
    put_be32(word, static_cast<uint32_t>(mode));
    uint32_t off = op_offset(put_data(word, 4));
    unsigned char* op = genop(OP_PUSH_MODE);
    put_be24(op + OPR_A, off);
    put_be16(op + OPR_W, mode == -1 ? 0x2500 : 0x2100);
    if (expr_type.digits < 8) expr_type.digits = 8;
}

// Lets a keyword spelled as a word be tried as a mode name too; a symbol such as ( fails the
// letter test.
bool is_word_token(int32_t t) {
    if (t == TOK_NAME) return true;
    if (t == TOK_ALPHA || t == TOK_NUMBER || t == TOK_DATE || t == TOK_TIME || t == TOK_EOF) return false;
    char c = lex_text[0];
    return (c >= 'a' && c <= 'z') || c == '_';
}

// After IN: the set of values x IN (a, b, c) as x = a, x = b, OR, x = c, OR.
int parse_set(int32_t open) {
    // Cleared before an element is read, because compile_primary would otherwise take the element
    // for the start of another set.
    level_flags() &= ~LVL_SET;
    bool brace = token_is_kw(open, KW_LBRACE);
    if (!brace && !token_is_kw(open, KW_LPAREN)) {
        compile_error("Sets must be enclosed in {} or ()", lex_text);
        skip_clause();
        return 1;
    }
    int close = brace ? KW_RBRACE : KW_RPAREN;
    int elements = 0;
    // Every element is a value compared with the left operand: while the elements are read
    // the comparison counts as not made yet, so that no element turns the type into a truth
    // value and each is checked against the left operand's type (alpha or numeric). The type
    // becomes a truth value once the whole set has been read.
    uint32_t compared = level_flags() & LVL_COMPARED;
    for (;;) {
        int32_t t = gettok();
        if (token_is_kw(t, close)) break;
        if (t & KWC_STATEMENT) {
            compile_error(brace ? "} missing" : ") missing", nullptr);
            return 1;
        }
        token_again();
        // Each element gets its own KW_IN, with the separator ahead of it from the second on: (a,
        // b) pushes KW_IN, a, separator, KW_IN, b.
        if (elements > 0 && push_operator(OPER_SET_SEPARATOR) != 0) return 1;
        if (push_operator(KW_IN) != 0) return 1;
        level_flags() &= ~LVL_COMPARED;
        int rc = parse_operand(PM_VALUE | PM_COMPARED);
        level_flags() |= compared;
        if (rc != 0) return 1;
        ++elements;
    }
    if (elements == 0) {
        compile_error("Invalid set of values", nullptr);
        skip_clause();
        return 1;
    }
    return 0;
}

namespace {

// Whether t is one of the keywords.
bool keyword_among(int32_t t, std::initializer_list<int> keywords) {
    // Comparing t with its own keyword number is true for real keywords only, so names, literals
    // and the end are turned away before their number could match by chance.
    if (!token_is_kw(t, keyword_token(t))) return false;
    for (int k : keywords)
        if (keyword_token(t) == k) return true;
    return false;
}

}  // namespace

bool comparison_token(int32_t t) { return keyword_among(t, {KW_EQ, KW_GT, KW_GE, KW_LT, KW_LE, KW_NE}); }

bool arithmetic_token(int32_t t) { return keyword_among(t, {KW_PLUS, KW_MINUS, KW_MUL, KW_DIV, KW_MOD}); }

int fail_clause(int n) {
    syntax_error(n);
    skip_clause();
    return 1;
}

}  // namespace

// A typed literal (opcode 65) of the value as a binary number of the size word.
void emit_typed(double value, uint16_t size, int letter) {
    // expr_type is left alone here; compile_primary calls merge_type itself after a date or time.
    unsigned char* op = genop(OP_PUSH_TYPED_LITERAL);
    unsigned char* stored = alloc_op(static_cast<size_t>(fld_size_bytes(size)));
    num_pack(&value, size, stored);
    put_be24(op + OPR_A, op_offset(stored));
    put_be16(op + OPR_W, size);
    put_be16(op + OPR_B, static_cast<uint16_t>(letter));
}

int check_mixed(int mode) {
    // expr_type gathers what the operands since the last AND or OR have added, so 1 = "abc" fails
    // with both digits and alpha set. A minus sign before an alpha operand fails even without a
    // number.
    bool numeric = expr_type.digits || expr_type.decimals;
    if ((expr_type.alpha && numeric) || ((mode & PM_NEGATED) && expr_type.alpha)) return fail_clause(23);
    return 0;
}

int put_field_ref_checked(const char* name, int mode) {
    char copy[LEX_TEXT_SIZE];
    std::snprintf(copy, sizeof copy, "%s", name);
    if (expr_calls.emit_field(copy) != 0) return 1;
    return check_mixed(mode);
}

// Compiles one operand with its prefixes. The order of the tests counts: a pending set is taken
// before ordinary operands, and a mode name before a field name, so a mode hides a field of the
// same name.
int compile_primary(int mode) {
    int32_t t = gettok();
    if ((t & KWC_VALUE) && t != TOK_EOF && compile_named_constant(t)) return check_mixed(mode);
    if (level_flags() & LVL_SET) {
        if (parse_set(t) != 0) return 1;
        return check_mixed(mode);
    }
    int rc = 0;
    if (t == TOK_ALPHA) {
        emit_alpha(lex_text, lex_size, (lex_flags & LEX_TRANSLATE) != 0);
    } else if (t == TOK_NUMBER) {
        emit_number(lex_value, lex_size, (lex_size & 0x0400) != 0);
    } else if (t == TOK_DATE) {
        emit_typed(lex_value, 0x2080, 'D');
        merge_type(0x2080, 'D');
    } else if (t == TOK_TIME) {
        emit_typed(lex_value, 0x2100, 'T');
        merge_type(0x2100, 'T');
    } else if (t == TOK_EOF) {
        syntax_error(13);
        return 1;
    } else if (int32_t mode_ref = is_word_token(t) ? expr_calls.mode_of(lex_text) : 0) {
        emit_mode(mode_ref);
    } else if (token_is_kw(t, KW_IF_THEN_ELSE)) {
        rc = compile_if_then_else();
    } else if (t == TOK_NAME) {
        char name[LEX_TEXT_SIZE];
        std::memcpy(name, lex_text, sizeof name);
        rc = expr_calls.emit_field(name);
    } else if (t & KWC_VALUE) {
        rc = compile_builtin(t);
    } else if (token_is_kw(t, KW_LPAREN)) {
        // The inside starts as not yet compared, so (a + b) stays a number. PM_COMPARED is dropped
        // to allow a comparison inside, while PM_VALUE stays and still forbids one.
        uint32_t saved = level_flags() & LVL_COMPARED;
        level_flags() &= ~LVL_COMPARED;
        if (push_operator(t) != 0 || parse_operand(mode & ~PM_COMPARED) != 0) return 1;
        int32_t close = gettok();
        if (!token_is_kw(close, KW_RPAREN)) return fail_clause(22);
        uint32_t flags = level_flags();
        // Both flags are set when a bare value follows AND, OR or NOT. In (a = 1 AND b) the AND
        // sets them and b leaves them, so b is tested against zero here.
        if ((flags & LVL_BARE) && (flags & LVL_COMPARED) && implicit_test() != 0) return 1;
        level_flags() |= saved;  // a comparison made inside the parentheses stays made
        rc = push_operator(close);
    } else if (token_is_kw(t, KW_MINUS)) {
        int32_t next = gettok();
        // A minus before a number is folded into the literal, so -5 needs no operator. Before
        // anything else it is pushed, and PM_NEGATED makes an alpha operand fail.
        if (next == TOK_NUMBER) {
            emit_number(-lex_value, lex_size | 0x0400, true);
        } else {
            token_again();
            if (push_operator(OPER_UNARY_MINUS) != 0) return 1;
            return compile_primary(mode | PM_NEGATED);
        }
    } else if (token_is_kw(t, KW_NOT)) {
        // Marks the operand as a bare truth value, so that NOT a gets its test against zero; a
        // comparison, as in NOT a = 1, clears LVL_BARE again.
        level_flags() |= LVL_BARE | LVL_COMPARED;
        if (push_operator(t) != 0) return 1;
        flip_flag(LVL_INVERT);
        return compile_primary(mode);
    } else if (token_is_kw(t, KW_LBRACE)) {
        rc = datetime_literal();
    } else {
        syntax_error(13);
        skip_statement();
        return 1;
    }
    if (rc != 0) return 1;
    return check_mixed(mode);
}

// Each pass takes one operator, checks it against mode and compiles its right operand at the
// bottom of the loop. PM_COMPARED refuses a second comparison, as in a = b = c, until AND or OR
// clears it.
int parse_operators(int mode) {
    for (;;) {
        int32_t t = gettok();
        bool negated = false;
        // This NOT stands after the left operand, as in a NOT IN (1, 2). Only comparisons,
        // BETWEEN, IN and LIKE may follow; the other branches fail when negated is set.
        if (token_is_kw(t, KW_NOT)) {
            if (push_operator(t) != 0) return 1;
            flip_flag(LVL_INVERT);
            negated = true;
            t = gettok();
        }
        bool modifier = mode & PM_MODIFIER;
        uint32_t& flags = level_flags();
        // A modifier has no operand of its own, so the loop goes straight on to the operator. Only
        // a comparison, BETWEEN or IN may come next.
        if (token_is_kw(t, KW_COLLATE) || token_is_kw(t, KW_ASC)) {
            if (negated || (mode & (PM_VALUE | PM_COMPARED)) || modifier) return fail_clause(22);
            flags |= token_is_kw(t, KW_COLLATE) ? LVL_COLLATE : LVL_ASCII;
            mode |= PM_MODIFIER;
            continue;
        }
        if (arithmetic_token(t)) {
            if (expr_type.alpha) return fail_clause(23);
            if (negated) return fail_clause(22);
            if (modifier) return fail_clause(21);
            if (push_operator(t) != 0) return 1;
            // A quotient gets at least four decimals, even from whole operands; 1 / 3 raises 0 to
            // 4, while 6 would stay 6.
            if (keyword_token(t) == KW_DIV && expr_type.decimals < 4) expr_type.decimals = 4;
        } else if (comparison_token(t) || token_is_kw(t, KW_BETWEEN)) {
            if (mode & (PM_VALUE | PM_COMPARED)) return fail_clause(22);
            if (token_is_kw(t, KW_BETWEEN)) flags |= LVL_BETWEEN;
            flags = (flags & ~LVL_BARE) | LVL_COMPARED;
            if (push_operator(t) != 0) return 1;
            mode = (mode | PM_COMPARED) & ~PM_MODIFIER;
        } else if (token_is_kw(t, KW_AND) && (flags & LVL_BETWEEN)) {
            if (negated) return fail_clause(22);
            flags &= ~LVL_BETWEEN;
            if (push_operator(OPER_BETWEEN_END) != 0) return 1;
        } else if (token_is_kw(t, KW_AND) || token_is_kw(t, KW_OR)) {
            if (mode & PM_VALUE) return fail_clause(22);
            if (check_mixed(0) != 0) return 1;
            if (negated) return fail_clause(22);
            if (modifier) return fail_clause(21);
            // A side without a comparison is tested against zero before the link: a AND b = 1 is
            // compiled as a != 0 AND b = 1.
            if (((flags & LVL_BARE) || !(flags & LVL_COMPARED)) && implicit_test() != 0) return 1;
            // The right side starts with an empty type, so a = 1 AND b = "x" is not taken as
            // mixed.
            expr_type_clear();
            level_flags() |= LVL_BARE | LVL_COMPARED;
            if (push_operator(t) != 0) return 1;
            mode &= ~(PM_COMPARED | PM_MODIFIER);
        } else if (token_is_kw(t, KW_IN) && !(mode & PM_VALUE)) {
            if (mode & PM_COMPARED) return fail_clause(22);
            // No operator is pushed here. LVL_SET makes the compile_primary call below hand its
            // token to parse_set, which pushes KW_IN for each element.
            flags = (flags & ~LVL_BARE) | LVL_COMPARED | LVL_SET;
            mode = (mode | PM_COMPARED) & ~PM_MODIFIER;
        } else if (token_is_kw(t, KW_LIKE)) {
            if (!expr_type.alpha && (expr_type.digits || expr_type.decimals)) return fail_clause(23);
            if (mode & (PM_VALUE | PM_COMPARED)) return fail_clause(22);
            if (modifier) return fail_clause(21);
            flags = (flags & ~LVL_BARE) | LVL_COMPARED;
            if (push_operator(t) != 0) return 1;
            mode = (mode | PM_COMPARED) & ~PM_MODIFIER;
        } else {
            if (negated) return fail_clause(22);
            if (modifier) return fail_clause(21);
            // A finished comparison makes the whole a truth value; a bare value keeps its type.
            // The token that ended the chain goes back for the caller.
            if ((flags & LVL_COMPARED) && !(flags & LVL_BARE)) expr_type_truth();
            token_again();
            return 0;
        }
        if (compile_primary(mode & ~PM_NEGATED) != 0) return 1;
    }
}
