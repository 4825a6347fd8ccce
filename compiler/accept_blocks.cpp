// The ACCEPT clauses that hold blocks and lists: VALIDATIONS, BEFORE-ACCEPT, the function-key
// blocks, ON ERROR, ALLOW and DISALLOW values and the LOOKUP in an indexed file.
#include <cstring>

#include "compiler/accept_parts.h"
#include "compiler/db_stmts.h"
#include "compiler/objects.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/op_codes.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

using namespace entry_words;

// The null test on cur_entry has to come before the flag word is read through it, so this is false
// outside an entry as well as in a block of another kind.
bool in_data_grid() {
    return block_kind == PROC_KIND_SCREEN && cur_entry && (get_be16(cur_entry + PROC_FLAGS_B) & PROCB_DATA_GRID);
}
bool in_review() {
    return block_kind == PROC_KIND_SCREEN && cur_entry && (get_be16(cur_entry + PROC_FLAGS_B) & PROCB_REVIEW);
}

namespace {

// Whether a token ends a value list: the statement's end, a clause keyword, UPPER-CASE or
// LOWER-CASE.
bool ends_values(int32_t t) {
    // Names and literals are ruled out first, so that the clause bit is tested on keyword tokens
    // alone. UPPER-CASE and LOWER-CASE are named so that they end the list whatever their own
    // class bits are.
    if (at_statement_end(t)) return true;
    if (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER) return false;
    int w = keyword_token(t);
    return (t & KWC_CLAUSE) || w == KW_UPPER_CASE || w == KW_LOWER_CASE;
}

// One value of a list in its own level, of the ACCEPT's type. 0 after an error (reported).
uint32_t list_value(bool alpha) {
    // Cleared first, so that the type tested below comes from this value and not from an earlier
    // expression. For a numeric field `alpha` is false, and a text literal then gives error 48 and
    // 0.
    expr_type = {};
    uint32_t chain = value_chain(false);
    if (!chain) {
        syntax_error(47);
        return 0;
    }
    if ((expr_type.alpha != 0) != alpha) {
        syntax_error(48);
        return 0;
    }
    return chain;
}

// The statements of a block up to its end keyword (or END): the block's chain.
uint32_t block_body(int32_t keyword, int end_word, const char* missing) {
    // Raised for the whole block and lowered after pop_level. There is no return in between, so
    // the depth and the level stay balanced even when the end keyword is missing.
    ++choice_group_depth;
    push_level();
    // Written after push_level, so that the opening marker lands in the block's own chain; the
    // closing one is written before pop_level for the same reason.
    put_debug_op(keyword);
    const int stops[] = {end_word, 0};
    int32_t t = compile_body(stops);
    if (is_keyword(t, end_word) || is_keyword(t, KW_END)) {
        put_debug_op(t);
        consume_keyword();
    } else {
        // The token that stopped the block is not consumed here. The message names it by keyword
        // or by its text, or names nothing at the end of the file, and the chain built so far is
        // still returned.
        compile_error(missing, t == TOK_EOF ? nullptr : word_of(t) >= 0 ? keyword_name(t) : lex_text);
    }
    uint32_t chain = pop_level();
    --choice_group_depth;
    return chain;
}

}  // namespace

// Builds a list of nodes, each a value with an optional upper bound and title, and stores its head
// at `place`. A second list is an error in the source, but while dictionary text is read it is
// parsed and thrown away, so the list already there stays.
void value_list_clause(accept_desc& a, int place) {
    if (a.get24(place)) {
        if (!in_dict_validations()) {
            syntax_error(41);
            skip_clause();
            return;
        }
    }
    bool drop = a.get24(place) != 0;
    // Taken before the first node or value chain is made, so that a dropped list can be given back
    // as a whole at the end.
    unsigned char* mark = op_break();
    bool alpha = !size_is_numeric(a.size_word());
    unsigned char head[3] = {};
    bool any = false;
    for (;;) {
        // Only a look ahead: the token is pushed back because list_value has to read the value
        // from its first token.
        int32_t t = gettok();
        lex_flags |= LEX_PUSHBACK;
        if (ends_values(t)) break;
        uint32_t value = list_value(alpha);
        if (!value) {
            skip_clause();
            break;
        }
        unsigned char* node = append_node(head, AVN_SIZE);
        put_be24(node + AVN_VALUE, value);
        any = true;
        // One token is read past the value to look for TO and VALUE-TITLE. In `1 TO 5 9` the first
        // node gets value 1 and upper bound 5; the 9 is then pushed back and starts the second
        // node.
        t = gettok();
        if (is_keyword(t, KW_TO)) {
            uint32_t upper = list_value(alpha);
            if (!upper) {
                skip_clause();
                break;
            }
            put_be24(node + AVN_UPPER, upper);
            t = gettok();
        }
        if (is_keyword(t, KW_VALUE_TITLE)) {
            uint32_t title = text_value('D');
            if (!title) {
                skip_clause();
                break;
            }
            put_be24(node + AVN_TITLE, title);
        } else {
            lex_flags |= LEX_PUSHBACK;
        }
    }
    if (drop) {
        setbss(mark);
        return;
    }
    // An error in a later value ends the loop but keeps the nodes before it. With no node built,
    // the place stays 0, which still counts as no list given.
    if (any) a.put24(place, get_be24(head));
}

// A repeated block is reported but compiled all the same, which takes its statements and end
// keyword out of the input; only the first chain is linked.
void accept_block(accept_desc& a, int place, int32_t keyword, int end_word, const char* missing, bool before) {
    bool& given = before ? accept_now.before_given : accept_now.validations_given;
    bool again = given;
    if (again) syntax_error(41);
    given = true;
    uint32_t saved = last_accept;
    // While a BEFORE block is compiled, the entry before this ACCEPT counts as the last one. The
    // saved value is put back after either kind of block, so entries inside it do not stay
    // current.
    if (before) last_accept = a.get24(ACD_PREV);
    uint32_t chain = block_body(keyword, end_word, missing);
    last_accept = saved;
    if (!again) a.put24(place, chain);
}

// Called with ON and the word after it already read. Returns 0 to go on with the clauses, even
// after a refused duplicate, and -1 when the statement was given up. A name or literal arrives as
// -1 and ends in the default case.
int on_clause(accept_desc& a, uint32_t accept_op, int key_word) {
    uint16_t key = 0;
    switch (key_word) {
        case KW_DOWN_ARROW: key = ACCK_DOWN_ARROW; break;
        case KW_LEFT_ARROW: key = ACCK_LEFT_ARROW; break;
        case KW_RIGHT_ARROW: key = ACCK_RIGHT_ARROW; break;
        case KW_UP_ARROW: key = ACCK_UP_ARROW; break;
        case KW_HELP_KEY: key = ACCK_HELP_KEY; break;
        case KW_ERROR:
            // ERROR is pushed back for compile_on_error to read.
            lex_flags |= LEX_PUSHBACK;
            if (compile_on_error(accept_op, false, ERRLIST_NONE) != 0) return -1;
            accept_now.on_error = true;
            return 0;
        default:
            syntax_error(0);
            skip_statement();
            return -1;
    }
    // Kept now, because compiling the block moves lex_token on; block_body needs it for the
    // opening marker.
    int32_t keyword = lex_token;
    bool refused = false;
    if (key == ACCK_HELP_KEY) {
        if (accept_now.help_given) {
            syntax_error(41);
            refused = true;
        }
        accept_now.help_given = true;
    }
    for (uint32_t n = a.get24(ACD_KEYS); n && !refused; n = get_be24(op_addr(n) + AKN_NEXT)) {
        if (static_cast<uint16_t>(get_be16(op_addr(n) + AKN_KEY)) == key) {
            syntax_error(41);
            refused = true;
        }
    }
    // A refused block is still compiled, so that its statements and its END-ON do not follow
    // as statements of their own; it is not linked.
    bool saved_arrow = accept_arrow_block;
    // Only ever set here, never cleared: a block for another key leaves the flag as it found it.
    if (key == ACCK_LEFT_ARROW || key == ACCK_UP_ARROW) accept_arrow_block = true;
    uint32_t chain = block_body(keyword, KW_END_ON, "END-ON (function key) missing");
    accept_arrow_block = saved_arrow;
    if (refused) return 0;
    // Nodes go in at the front: ON UP-ARROW followed by ON DOWN-ARROW gives the list DOWN, UP.
    unsigned char* node = alloc_op(AKN_SIZE);
    put_be24(node + AKN_NEXT, a.get24(ACD_KEYS));
    put_be24(node + AKN_BLOCK, chain);
    put_be16(node + AKN_KEY, key);
    a.put24(ACD_KEYS, op_offset(node));
    return 0;
}

int lookup_clause(accept_desc& a, uint32_t accept_op) {
    if (a.get24(ACD_LOOKUP)) {
        if (!in_dict_validations()) syntax_error(41);
        skip_clause();
        // An ON INDEX and a KEY clause that follow belong to the dropped LOOKUP.
        for (;;) {
            int32_t t = gettok();
            if (is_keyword(t, KW_KEY)) {
                skip_clause();
            } else if (is_keyword(t, KW_ON)) {
                int32_t n = gettok();
                if (is_keyword(n, KW_INDEX)) {
                    skip_clause();
                    continue;
                }
                // ON is already consumed and turned out not to belong to the LOOKUP, so the clause
                // is finished from here and its result becomes this method's result.
                return on_clause(a, accept_op, word_of(n));
            } else {
                lex_flags |= LEX_PUSHBACK;
                return 0;
            }
        }
    }
    int32_t t = gettok();
    bool negated = is_keyword(t, KW_NOT);
    if (negated) t = gettok();
    if (is_keyword(t, KW_IN)) t = gettok();
    if (t != TOK_NAME) {
        syntax_error(11);
        skip_clause();
        return 0;
    }
    uint32_t object = find_object(lex_text);
    if (!object) {
        skip_clause();
        return 0;
    }
    int type = object_type(object);
    if (type != 'I' && type != 'M') {
        syntax_error(50);
        skip_clause();
        return 0;
    }
    // Set only after the name and the object's type were accepted, so a refused LOOKUP leaves the
    // descriptor unchanged.
    if (negated) a.flag(ACD_FLAGS, ACCF_LOOKUP_NOT);
    uint32_t acc = start_access(object);
    a.put24(ACD_LOOKUP, acc);
    for (;;) {
        t = gettok();
        if (is_keyword(t, KW_ON)) {
            int32_t n = gettok();
            if (!is_keyword(n, KW_INDEX)) {
                check_same_diff(acc);
                return on_clause(a, accept_op, word_of(n));
            }
            lex_flags |= LEX_PUSHBACK;
            // The second argument tells whether key values were already read, that is, whether a
            // KEY clause came before this ON INDEX.
            compile_on_index(acc, get_be24(op_addr(acc) + ACC_VALUES) != 0);
        } else if (is_keyword(t, KW_KEY)) {
            compile_key_values(acc);
        } else {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
    }
    check_same_diff(acc);
    // The field of the first part of the object's first key becomes a one-node field list of the
    // access. An object without keys, or a key without parts, adds no node.
    uint32_t key = get_be24(op_addr(object) + OBJ_KEYS);
    if (key) {
        uint32_t part = get_be24(op_addr(key) + KEY_PARTS);
        if (part) {
            unsigned char* node = alloc_op(FLN_SIZE);
            put_be24(node + FLN_FIELD, get_be24(op_addr(part) + KPART_FIELD));
            put_be24(op_addr(acc) + ACC_FIELDS, op_offset(node));
        }
    }
    return 0;
}
