// CHECK-BOX and RADIO-BUTTON: fields of a FORM-ENTRY screen set by ticking a box or by choosing
// one of several labelled values. Each joins the screen's chain of ACCEPT-like operations.
#include <cstddef>
#include <cstring>

#include "compiler/accept.h"
#include "compiler/display.h"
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
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

int choice_group_depth = 0;

// The operand that holds each statement's record, then its places in that record.
const choice_places check_box_places = {
    OPR_A, CHK_PREV, CHK_FIELD, CHK_OBJECT, CHK_SUBSCRIPT, CHK_FLAGS, CHK_HELP, CHK_DEFAULT, CHK_VALIDATIONS,
    CHK_BEFORE, CHK_WHEN};
const choice_places radio_button_places = {
    OPR_C, RAD_PREV, RAD_FIELD, RAD_OBJECT, RAD_SUBSCRIPT, RAD_FLAGS, RAD_HELP, RAD_DEFAULT, RAD_VALIDATIONS,
    RAD_BEFORE, RAD_WHEN};

using namespace entry_words;

namespace {

// A value for the field in its own level; its type must be the field's. 0 after an error.
uint32_t read_choice_value(uint32_t field, bool optional_is) {
    if (optional_is) skip_word(KW_ARE);
    expr_type = {};
    merge_type(field);
    bool field_alpha = expr_type.alpha != 0;
    uint32_t chain = value_chain(false);
    if (!chain) return 0;
    if ((expr_type.alpha != 0) != field_alpha) syntax_error(35);
    return chain;
}

// The statements of a block up to its end keyword, into the descriptor place at `place` of the
// record at offset `rec`. With a predecessor the block sees it as the screen's last ACCEPT-like
// operation.
void compile_choice_block(bool use_pred, uint32_t pred, int32_t start_kw, int end_word, uint32_t rec,
                          int place) {
    if (get_be24(op_addr(rec) + place)) syntax_error(41);
    ++choice_group_depth;
    uint32_t saved_accept = last_accept;
    if (use_pred) last_accept = pred;
    push_level();
    put_debug_op(start_kw);
    const int stops[] = {end_word, 0};
    int32_t t = compile_body(stops);
    if (is_keyword(t, end_word)) {
        put_debug_op(t);
        consume_keyword();
    } else {
        compile_error("END missing", t == TOK_EOF ? nullptr : word_of(t) >= 0 ? keyword_name(t) : lex_text);
    }
    uint32_t chain = pop_level();
    put_be24(op_addr(rec) + place, chain);
    last_accept = saved_accept;
    --choice_group_depth;
}

// The checks both statements make before the field: 0, or -1 when the statement was skipped.
int common_checks(bool radio) {
    if (choice_group_depth > 0) syntax_error(20);
    max_opt_ver(5);
    bool review = block_kind == PROC_KIND_SCREEN && cur_entry && (get_be16(cur_entry + PROC_FLAGS_B) & PROCB_REVIEW);
    if (cur_entry && get_be24(cur_entry + PROC_CONFIRM)) {
        syntax_error(36);
    } else if (radio && review) {
        syntax_error(142);
    } else if (block_kind != PROC_KIND_SCREEN || section_marker != 1) {
        syntax_error(54);
    } else if (!(get_be16(cur_entry + PROC_FLAGS_C) & PROCC_FORM_ENTRY)) {
        syntax_error(143);
    }
    if (!radio && review) syntax_warning(142);
    int32_t t = gettok();
    if (t != TOK_NAME) {
        syntax_error(13);
        return skip_statement();
    }
    return 0;
}

// The field named by the current token, its object and subscript, into the descriptor: false
// when the field is unknown (the statement is skipped).
bool read_choice_field(uint32_t rec, const choice_places& at) {
    uint32_t object = 0;
    uint32_t field = find_field(lex_text, &object);
    if (!field) {
        skip_statement();
        return false;
    }
    put_be24(op_addr(rec) + at.field, field);
    put_be24(op_addr(rec) + at.object, object);
    if (section_marker != 0) put_be16(op_addr(rec) + at.flags, CHOICE_IN_SECTION);
    uint32_t sub = field_subscript(get_be16(op_addr(field) + FD_OCCURS));
    put_be24(op_addr(rec) + at.subscript, sub);
    return true;
}

void add_flag(uint32_t rec, int pos, uint16_t flag) {
    put_be16(op_addr(rec) + pos, static_cast<uint16_t>(get_be16(op_addr(rec) + pos) | flag));
}

// DEFAULT value of the field into the place; false after syntax error 41 for a second one.
bool read_default(uint32_t rec, int place, uint32_t field) {
    if (get_be24(op_addr(rec) + place)) {
        syntax_error(41);
        return false;
    }
    uint32_t chain = read_choice_value(field, true);
    put_be24(op_addr(rec) + place, chain);
    return true;
}

// WHEN condition into the place; a second one is syntax error 41.
void read_when(uint32_t rec, int place) {
    bool given = get_be24(op_addr(rec) + place) != 0;
    uint32_t chain = cond_chain();
    if (given) syntax_error(41);
    else put_be24(op_addr(rec) + place, chain);
}

// The clauses both statements take, `before_word` ... `end_before` being their own BEFORE block:
// 1 when the token began one, 0 for any other token, -1 when the statement is to be skipped.
int shared_clause(int32_t t, uint32_t rec, const choice_places& at, uint32_t pred, int before_word, int end_before) {
    const int word = word_of(t);
    if (word == KW_READ_ONLY) {
        add_flag(rec, at.flags, CHOICE_READ_ONLY);
    } else if (word == KW_HELP) {
        put_be24(op_addr(rec) + at.help, text_value('H'));
    } else if (word == KW_DEFAULT) {
        if (!read_default(rec, at.default_value, get_be24(op_addr(rec) + at.field))) return -1;
    } else if (word == KW_VALIDATION) {
        compile_choice_block(false, 0, t, KW_END_VALIDATION, rec, at.validations);
    } else if (word == before_word) {
        compile_choice_block(true, pred, t, end_before, rec, at.before);
    } else if (word == KW_WHEN) {
        read_when(rec, at.when);
    } else {
        return 0;
    }
    return 1;
}

// The start both statements share: the record of `size` bytes at the operation's operand, the
// screen's last ACCEPT-like operation as its predecessor (the operation takes its place), and the
// field. False when the field is unknown (the statement is skipped).
struct choice_start {
    uint32_t rec = 0, op = 0, pred = 0, field = 0;
};
bool start_choice(int32_t keyword, int opcode, size_t size, const choice_places& at, choice_start& c) {
    c.rec = op_offset(alloc_op(size));
    put_debug_op(keyword);
    unsigned char* op = genop(opcode);
    c.op = op_offset(op);
    put_be24(op + at.record_operand, c.rec);
    c.pred = last_accept;
    put_be24(op_addr(c.rec) + at.prev, c.pred);
    last_accept = c.op;
    if (!read_choice_field(c.rec, at)) return false;
    c.field = get_be24(op_addr(c.rec) + at.field);
    return true;
}

}  // namespace

int compile_check_box(int32_t keyword) {
    if (common_checks(false) != 0) return 0;
    choice_start c;
    if (!start_choice(keyword, OP_CHECK_BOX, CHECK_BOX_SIZE, check_box_places, c)) return 0;
    const uint32_t rec = c.rec, field = c.field;

    bool at_given = false;
    int32_t t = 0;
    for (;;) {
        t = gettok();
        if (at_statement_end(t)) break;
        if (int shared =
                shared_clause(t, rec, check_box_places, c.pred, KW_BEFORE_CHECK_BOX, KW_END_BEFORE_CHECK_BOX)) {
            if (shared < 0) return skip_statement();
            continue;
        }
        switch (word_of(t)) {
            case KW_AT_SIGN:
                if (at_given) syntax_error(41);
                at_given = true;
                if (read_row(op_addr(rec) + CHK_ROW, op_addr(rec) + CHK_COL, true) == 0)
                    check_review_row(op_addr(rec) + CHK_ROW, op_addr(rec) + CHK_COL, true);
                break;
            case KW_TITLE:
                put_be24(op_addr(rec) + CHK_TITLE, text_value('D'));
                break;
            case KW_VALUE: {
                if (get_be24(op_addr(rec) + CHK_TICKED) || get_be24(op_addr(rec) + CHK_UNTICKED)) {
                    syntax_error(41);
                    return skip_statement();
                }
                uint32_t ticked = read_choice_value(field, true);
                put_be24(op_addr(rec) + CHK_TICKED, ticked);
                uint32_t unticked = read_choice_value(field, false);
                put_be24(op_addr(rec) + CHK_UNTICKED, unticked);
                break;
            }
            default:
                syntax_error(5);
                return skip_statement();
        }
    }
    if (!at_given) syntax_error(65);
    if (is_keyword(t, KW_END_CHECK_BOX)) consume_keyword();
    return 0;
}

int compile_radio_button(int32_t keyword) {
    if (common_checks(true) != 0) return 0;
    choice_start c;
    bool started = start_choice(keyword, OP_RADIO_BUTTON, RADIO_DESC_SIZE, radio_button_places, c);
    put_be24(op_addr(c.rec) + RAD_FIRST, c.op);
    if (!started) return 0;
    const uint32_t rec = c.rec, first = c.op, field = c.field;

    unsigned char position[6] = {};
    bool position_given = false;
    int values = 0;
    int32_t t = 0;
    for (;;) {
        t = gettok();
        if (at_statement_end(t)) break;
        if (int shared = shared_clause(t, rec, radio_button_places, c.pred, KW_BEFORE_RADIO_BUTTON,
                                       KW_END_BEFORE_RADIO_BUTTON)) {
            if (shared < 0) return skip_statement();
            continue;
        }
        if (word_of(t) == KW_AT_SIGN) {
            std::memset(position, 0, sizeof position);
            position_given = true;
            if (read_row(position, position + 3, true) == 0) check_review_row(position, position + 3, false);
            continue;
        }
        // A value: its node takes the pending position.
        lex_flags |= LEX_PUSHBACK;
        uint32_t node = op_offset(alloc_op(RADIO_VALUE_SIZE));
        std::memcpy(op_addr(node) + RADV_ROW, position, sizeof position);
        uint32_t value = read_choice_value(field, false);
        put_be24(op_addr(node) + RADV_VALUE, value);
        if (values == 0) {
            put_be24(op_addr(first) + OPR_A, node);
            if (!position_given) syntax_error(65);
        } else {
            unsigned char* more = genop(OP_RADIO_BUTTON);
            put_be24(more + OPR_C, rec);
            put_be24(more + OPR_A, node);
        }
        ++values;
        std::memset(position, 0, sizeof position);
        position_given = false;
        if (!value) return skip_statement();
        int32_t n = gettok();
        int w = word_of(n);
        if (w == KW_TITLE || w == KW_VALUE_TITLE) {
            put_be24(op_addr(node) + RADV_TITLE, text_value('D'));
        } else {
            compile_error("TITLE expected", n == TOK_EOF ? nullptr : lex_text);
            lex_flags |= LEX_PUSHBACK;
        }
    }
    if (values == 0) compile_error("No values specified for RADIO-BUTTON", nullptr);
    if (is_keyword(t, KW_END_RADIO_BUTTON)) consume_keyword();
    return 0;
}
