// The statement dispatcher: one table from keyword to prologue and statement compiler, the
// statements compiled here (BREAK, CONTINUE, CONTINUE-ENTRY, PAUSE), and the errors of
// misplaced words.
#include <cstring>
#include <vector>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/lexer.h"

namespace {

// The flag passed on to begin_statement: with 0 an unreachable statement is warned about, with 1
// it is not.
enum prologue_kind : int {
    PRO_NONE,        // declaration: no prologue
    PRO_0,           // begin_statement(0)
    PRO_1,           // begin_statement(1)
};

using statement_fn = int (*)(int32_t keyword);

// What the dispatcher does itself.
enum special_kind : int {
    // In compile_statement the kinds from SP_SECTION to SP_IGNORED have their own cases. SP_NONE
    // and the last four go to the default case, where a null fn selects simple_statement.
    SP_NONE,
    SP_SECTION,      // AFTER, BEFORE, DETAIL: syntax error 62
    SP_CASE,         // syntax error 102
    SP_UNTIL,        // syntax error 112
    SP_END,          // misplaced END words: syntax error 24
    SP_END_OPTION,
    SP_NO_LONGER,    // GO-TO, LABEL
    SP_IGNORED,      // IMAGE
    SP_BREAK,
    SP_CONTINUE,
    SP_CONTINUE_ENTRY,
    SP_PAUSE,
};

// One row of the table. The prologue column is read only in the default case of compile_statement;
// the kinds with a case of their own pass a fixed flag to begin_statement or do not call it.
struct dispatch_entry {
    const char* words;   // blank-separated keywords
    int prologue;
    statement_fn fn;
    int special;
    bool no_path_after;  // the statement never falls through
};

// Words in one row share a compiler, which gets the keyword to tell them apart. A word listed in
// two rows would go to the later one, because build_index overwrites the earlier index. The order
// of the rows has no other effect.
const dispatch_entry entries[] = {
    {"accept", PRO_0, compile_accept, SP_NONE, false},
    {"acknowledge", PRO_0, compile_acknowledge, SP_NONE, false},
    {"after before detail", PRO_1, nullptr, SP_SECTION, false},
    {"api menu proc procedure screen", PRO_NONE, compile_definition, SP_NONE, false},
    {"audit", PRO_0, compile_audit, SP_NONE, false},
    {"back-to-detail", PRO_0, compile_back_to_detail, SP_NONE, true},
    {"begin", PRO_0, compile_begin_work, SP_NONE, false},
    {"box", PRO_0, compile_box, SP_NONE, false},
    {"box-char box-character", PRO_0, compile_box_char, SP_NONE, false},
    {"break", PRO_0, nullptr, SP_BREAK, true},
    {"call spl command enquire enquiry query sql", PRO_0, compile_call, SP_NONE, false},
    {"case", PRO_0, nullptr, SP_CASE, false},
    {"check-box", PRO_1, compile_check_box, SP_NONE, false},
    {"clear", PRO_0, compile_clear, SP_NONE, false},
    {"close", PRO_0, compile_close, SP_NONE, false},
    {"commit", PRO_0, compile_commit, SP_NONE, false},
    {"confirm", PRO_1, compile_confirm, SP_NONE, false},
    {"continue", PRO_0, nullptr, SP_CONTINUE, true},
    {"continue-entry", PRO_0, nullptr, SP_CONTINUE_ENTRY, true},
    {"define field fields", PRO_NONE, compile_field_decl, SP_NONE, false},
    {"delete", PRO_0, compile_delete, SP_NONE, false},
    {"display", PRO_0, compile_display, SP_NONE, false},
    {"do", PRO_0, compile_do, SP_NONE, false},
    {"else else-if end end-api end-check-box end-confirm end-extract end-for end-if end-menu end-on "
     "end-procedure end-radio-button end-record end-repeat end-screen end-switch end-validation "
     "end-validations end-while",
     PRO_1, nullptr, SP_END, false},
    {"end-option", PRO_1, nullptr, SP_END_OPTION, false},
    {"exit", PRO_0, compile_exit, SP_NONE, false},
    {"extract", PRO_0, compile_extract, SP_NONE, false},
    {"for", PRO_0, compile_for, SP_NONE, false},
    {"get", PRO_0, compile_get, SP_NONE, false},
    {"go-to label", PRO_NONE, nullptr, SP_NO_LONGER, false},
    {"if", PRO_0, compile_if, SP_NONE, false},
    {"image", PRO_NONE, nullptr, SP_IGNORED, false},
    {"initialise initialize", PRO_0, compile_initialise, SP_NONE, false},
    {"insert", PRO_0, compile_insert, SP_NONE, false},
    {"link", PRO_NONE, compile_link, SP_NONE, false},
    {"locking-method lock-method", PRO_0, compile_locking_method, SP_NONE, false},
    {"message abort", PRO_0, compile_message, SP_NONE, false},
    {"mode modes", PRO_NONE, compile_mode_decl, SP_NONE, false},
    {"need", PRO_0, compile_need, SP_NONE, false},
    {"object", PRO_NONE, compile_object, SP_NONE, false},
    {"open", PRO_0, compile_open, SP_NONE, false},
    {"option", PRO_1, compile_option, SP_NONE, false},
    {"page", PRO_0, compile_page, SP_NONE, false},
    {"pause", PRO_0, nullptr, SP_PAUSE, false},
    {"pop restore", PRO_0, compile_restore, SP_NONE, false},
    {"position", PRO_0, compile_position, SP_NONE, false},
    {"print", PRO_0, compile_print, SP_NONE, false},
    {"push save", PRO_0, compile_save, SP_NONE, false},
    {"radio-button", PRO_1, compile_radio_button, SP_NONE, false},
    {"re-enter", PRO_0, compile_re_enter, SP_NONE, true},
    {"refresh", PRO_0, compile_refresh, SP_NONE, false},
    {"repeat", PRO_0, compile_repeat, SP_NONE, false},
    {"report", PRO_0, compile_report, SP_NONE, false},
    {"re-select", PRO_0, compile_reselect, SP_NONE, false},
    {"roll-back", PRO_0, compile_rollback, SP_NONE, false},
    {"select", PRO_0, compile_select, SP_NONE, false},
    {"serial", PRO_0, compile_serial, SP_NONE, false},
    {"set", PRO_0, compile_set, SP_NONE, false},
    {"skip", PRO_0, compile_skip, SP_NONE, false},
    {"string", PRO_0, compile_string, SP_NONE, false},
    {"switch", PRO_0, compile_switch, SP_NONE, false},
    {"transaction", PRO_0, compile_transaction, SP_NONE, false},
    {"unlock", PRO_0, compile_unlock, SP_NONE, false},
    {"until", PRO_0, nullptr, SP_UNTIL, false},
    {"update", PRO_0, compile_update, SP_NONE, false},
    {"version-number", PRO_NONE, compile_version_number, SP_NONE, false},
    {"while", PRO_0, compile_while, SP_NONE, false},
};

// Entry index + 1 per token number, filled on first use from the keyword table.
std::vector<uint8_t> by_token;

// Turns the word lists into a direct look-up by token number. Each list is copied first because
// strtok writes into its argument; the buffer must hold the longest list, or its last words would
// be cut off.
void build_index() {
    by_token.assign(65536, 0);
    for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i) {
        char words[512];
        std::snprintf(words, sizeof words, "%s", entries[i].words);
        for (char* w = std::strtok(words, " "); w; w = std::strtok(nullptr, " ")) {
            int32_t code = lex_keyword(w);
            // Stored as index + 1 so that 0 can mean no statement: accept, row 0, is stored as 1.
            // A byte limits the table to 255 rows.
            if (code) by_token[keyword_token(code)] = static_cast<uint8_t>(i + 1);
        }
    }
}

// The row for a token, or null when it starts no statement. An empty by_token marks the first
// call; after that the vector has its full size and is not built again.
const dispatch_entry* find_entry(int32_t token) {
    if (by_token.empty()) build_index();
    // The end of the source is tested by value, so it is turned away whatever class bits it
    // carries.
    if (token == TOK_EOF || !(token & KWC_STATEMENT)) return nullptr;
    uint8_t i = by_token[keyword_token(token)];
    return i ? &entries[i - 1] : nullptr;
}

// The keyword of the statement being dispatched as the source spells it.
char statement_word[LEX_TEXT_SIZE];

// Ignores its argument: the spelling was saved by compile_statement, because lex_text changes as
// further tokens are read.
const char* keyword_text(int32_t) { return statement_word; }

}  // namespace

const char* statement_keyword_text() { return statement_word; }

namespace {

// True when a definition is open and its kind, the masked part of its flags, is the one asked for;
// false when prog.entry is 0.
bool entry_is(int kind) {
    return prog.entry && (get_be16(op_addr(prog.entry) + PROC_FLAGS_A) & PROC_KIND_MASK) == kind;
}

// BREAK, CONTINUE, CONTINUE-ENTRY, PAUSE.
int simple_statement(int32_t keyword, int special) {
    put_debug_op(keyword);
    int rc = 0;
    // At most one of the two errors is given: CONTINUE-ENTRY outside a loop gives 73 and is not
    // tested for 54. PAUSE passes both tests, as it needs no loop.
    if (special != SP_PAUSE && prog.loop_depth == 0) {
        rc = syntax_error_ctx(73, keyword_text(keyword));
    } else if (special == SP_CONTINUE_ENTRY && (!entry_is(PROC_KIND_SCREEN) || prog.section != SECTION_DETAIL)) {
        rc = syntax_error_ctx(54, keyword_text(keyword));
    }
    // The operation is generated after an error as well; rc alone carries the failure to the
    // caller.
    switch (special) {
        case SP_BREAK: genop(OP_BREAK); break;
        case SP_CONTINUE: genop(OP_CONTINUE); break;
        case SP_CONTINUE_ENTRY: genop(OP_CONTINUE_ENTRY); break;
        default: genop(OP_PAUSE); break;
    }
    if (special != SP_PAUSE) lock_mark_scope();
    return rc;
}

}  // namespace

// Expects the statement's first token to be current already, in lex_token and lex_text. Finds its
// row, runs the prologue and then the statement's compiler; misplaced or dropped words are
// reported here.
int compile_statement() {
    int32_t keyword = lex_token;
    // Saved before anything else is read, since the messages of the whole statement quote this
    // word.
    std::memcpy(statement_word, lex_text, sizeof statement_word);
    lex_flags &= ~LEX_PUSHBACK;
    const dispatch_entry* e = find_entry(keyword);
    int rc = 0;
    if (!e) {
        syntax_error(1);
        // The unknown token counts as consumed, so the skipping starts behind it.
        lex_flags = 0;
        rc = skip_statement();
    } else {
        lex_flags = 0;  // the keyword is consumed
        const char* text = keyword_text(keyword);
        switch (e->special) {
            case SP_SECTION:
                // Error 62 is given only inside a block. Outside one, begin_statement has already
                // reported 29 and skipped ahead, so a second message and a second skip are
                // avoided.
                if (begin_statement(1) == 0) {
                    syntax_error_ctx(62, text);
                    rc = skip_statement();
                }
                break;
            case SP_CASE:
            case SP_UNTIL:
                // Reported before the prologue, so the word gets its own error even where no block
                // is open; begin_statement then adds error 29.
                syntax_error_ctx(e->special == SP_CASE ? 102 : 112, text);
                begin_statement(0);
                rc = skip_statement();
                break;
            case SP_END:
                syntax_error_ctx(24, text);
                // Called for its effect on the state: it clears prog.no_path, so the next
                // statement is not warned about. Flag 1 keeps this word itself from being called
                // unreachable.
                begin_statement(1);
                rc = skip_statement();
                break;
            case SP_END_OPTION:
                // In a menu with a block open END-OPTION is only warned about, and nothing after
                // it is skipped: compilation goes on with the next token. Anywhere else it is an
                // error like the other END words.
                if (entry_is(PROC_KIND_MENU) && nest_top >= 0) {
                    compile_warning("END-OPTION ignored in MENU", text);
                    begin_statement(1);
                } else {
                    syntax_error_ctx(24, text);
                    begin_statement(1);
                    rc = skip_statement();
                }
                break;
            case SP_NO_LONGER:
                rc = compile_error("Statement no longer supported", text);
                break;
            case SP_IGNORED:
                compile_warning("Statement ignored", text);
                // No prologue runs here, so IMAGE is accepted outside a block too and leaves
                // prog.no_path as it was.
                rc = skip_statement();
                break;
            default:
                // Declarations (PRO_NONE) bypass the prologue, so they can stand where no block is
                // open. For the others a failed prologue ends the statement before its compiler
                // runs.
                if (e->prologue != PRO_NONE && begin_statement(e->prologue == PRO_1 ? 1 : 0) != 0) {
                    rc = -1;
                    break;
                }
                rc = e->fn ? e->fn(keyword) : simple_statement(keyword, e->special);
                // Set after the statement is compiled, because its own prologue has just cleared
                // the flag. After a BREAK, a following SET therefore finds it true and gets the
                // warning.
                if (e->no_path_after) prog.no_path = true;
                break;
        }
    }
    // Emptied on the way out of every branch, so a name left here by one statement does not reach
    // the next.
    diag_lookup_name[0] = 0;
    return rc;
}

// Flag 0 asks for the warning about unreachable code, flag 1 leaves it out. Either way a
// successful call marks the code as reachable again.
int begin_statement(int flag) {
    // Done before the block test, so prog.entry is set after this call even when it answers -1.
    // The record is marked scratch to tell it from a real definition.
    if (!prog.entry) {
        prog.entry = op_offset(alloc_op(PROC_SIZE));
        prog.scratch = true;
    }
    if (nest_top < 0) {
        syntax_error_ctx(29, keyword_text(lex_token));
        lex_flags = 0;
        // Reads on to the next word that opens a block, or to the end of the source, so that
        // statements outside a block give one error 29 and not one each. Statement keywords on the
        // way are consumed by clearing lex_flags.
        for (;;) {
            int32_t t = gettok();
            if (t == TOK_EOF || (t & KWC_BLOCK)) break;
            if (t & KWC_STATEMENT) lex_flags = 0;
        }
        return -1;
    }
    if (flag == 0 && prog.no_path) compile_warning("No path to statement", keyword_text(lex_token));
    // Cleared after the first warning: of three statements after an EXIT that ended the path, only
    // the first is reported.
    prog.no_path = false;
    return 0;
}

// Answers 0 at a name and KWC_STATEMENT at a statement keyword. The name is tested first, so it
// gives 0 whatever class bits its token has.
int skip_to_statement() {
    for (;;) {
        int32_t t = gettok();
        if (t == TOK_NAME) return 0;
        if (t & KWC_STATEMENT) return KWC_STATEMENT;
    }
}
