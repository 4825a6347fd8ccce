// DO, with its mode list and argument lists, and EXIT.
#include <cstring>
#include <initializer_list>
#include <string>

#include "compiler/stmt_helpers.h"
#include "compiler/arg_lists.h"
#include "compiler/blocks.h"
#include "compiler/fields.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/control.h"
#include "compiler/modes.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

namespace {

// Consumes the next token only if it is the given keyword; otherwise the token is pushed back for
// the caller to read again.
bool next_is(int token) {
    int32_t t = gettok();
    if (is_keyword(t, token)) {
        if (t & KWC_STATEMENT) lex_flags = 0;
        return true;
    }
    lex_flags |= LEX_PUSHBACK;
    return false;
}

// Checks the arguments against the target's list, or builds the list from them.
void match_list(unsigned char* list_head, const std::string& kinds, bool first_reference, bool is_params) {
    // kinds holds three bytes per argument: the kind, 'n' for numeric, then the occurrence count
    // with its low byte first. The bytes 44 and 1 make 44 + 256 = 300.
    uint32_t n = get_be24(list_head);
    // The list is built only when it is empty and the caller allows it; in every other case the
    // arguments are compared with it, so an empty list refuses the first one.
    if (!n && first_reference) {
        for (size_t i = 0; i < kinds.size(); i += 3) {
            unsigned char* node = append_node(list_head, PARAM_SIZE);
            put_be24(node + PARAM_FIELD, kinds[i] == 'n' ? 1 : 0);
            put_be24(node + PARAM_OCCURS, static_cast<uint8_t>(kinds[i + 1]) | static_cast<uint8_t>(kinds[i + 2]) << 8);
        }
        return;
    }
    for (size_t i = 0; i < kinds.size(); i += 3) {
        if (!n) {
            syntax_error(110);
            skip_statement();
            return;
        }
        auto [numeric, occurs] = param_node_form(n);
        uint32_t given = static_cast<uint8_t>(kinds[i + 1]) | static_cast<uint8_t>(kinds[i + 2]) << 8;
        // The count is compared only when the kinds agree, so one argument reports at most one of
        // these two errors.
        if (numeric != (kinds[i] == 'n')) syntax_error(57);
        else if (occurs != given) syntax_error(140);
        n = get_be24(op_addr(n) + PARAM_NEXT);
    }
    // Nodes left over are an error for parameters only; a DO may take fewer results than the
    // target returns.
    if (n && is_params) syntax_error(110);
}

}  // namespace

// Collects flags, modes and argument lists first, checks them against the target's entry, and only
// then generates the DO operation from the collected values.
int compile_do(int32_t keyword) {
    int32_t marker = keyword;
    uint16_t flags = 0;
    int32_t t = gettok();
    // NEXT and LOCAL exclude each other and are recognised only directly before the name.
    if (is_keyword(t, KW_NEXT)) {
        flags |= DOF_NEXT;
        t = gettok();
    } else if (is_keyword(t, KW_LOCAL)) {
        flags |= DOF_LOCAL;
        t = gettok();
    }
    if (t != TOK_NAME) {
        syntax_error(12);
        return skip_statement();
    }
    // Taken before find_proc looks the name up; it later decides whether this DO may build the
    // target's lists.
    bool known = is_known_proc(lex_text);
    uint32_t target = find_proc(lex_text, false);
    unsigned char* entry = op_addr(target);
    bool defined = (get_be16(entry + PROC_FLAGS_A) & PROC_KIND_MASK) != 0;
    // Slots count up from 1, as 0 means none: a header count of 4 gives this target slot 5. A
    // later DO NEXT of the same target keeps its slot.
    if ((flags & DOF_NEXT) && !get_be16(entry + PROC_MAP_SLOT)) {
        unsigned char* header = op_area();
        uint16_t slot = static_cast<uint16_t>(get_be16(header + OPH_MAP_SLOTS) + 1);
        put_be16(header + OPH_MAP_SLOTS, slot);
        put_be16(entry + PROC_MAP_SLOT, slot);
    }
    unsigned char modes[3] = {0, 0, 0};
    unsigned char params[3] = {0, 0, 0};
    unsigned char results[3] = {0, 0, 0};
    uint32_t initial = 0;
    bool have_params = false, have_results = false, explicit_modes = false;
    std::string param_kinds, result_kinds;
    for (;;) {
        t = gettok();
        if (at_statement_end(t)) break;
        // Once INITIAL-MODE is read only PARAMETER and RETURN may follow, so modes and flags must
        // come before it.
        if (initial && !is_keyword(t, KW_PARAMETER) && !is_keyword(t, KW_RETURN)) {
            syntax_error(0);
            return skip_statement();
        }
        if (is_keyword(t, KW_ONCE)) flags |= DOF_ONCE;
        else if (is_keyword(t, KW_SAME)) flags |= DOF_SAME;
        else if (is_keyword(t, KW_SHOW)) {
            flags |= DOF_SHOW;
            allow_mode(modes, "~-show");
        } else if (is_keyword(t, KW_SEARCH)) {
            explicit_modes = true;
            // SEARCH is shorthand for these five modes.
            for (const char* m : {"find", "next", "prev", "next-scr", "prev-scr"}) allow_mode(modes, m);
        } else if (is_keyword(t, KW_PREV)) {
            explicit_modes = true;
            allow_mode(modes, "prev");
        } else if (is_keyword(t, KW_SUB_SCREEN)) {
            flags |= DOF_SUB_SCREEN;
        } else if (is_keyword(t, KW_INITIAL_MODE)) {
            // ARE is optional, so the result is not needed.
            next_is(KW_ARE);
            gettok();
            unsigned char* node = alloc_op(MREF_SIZE);
            put_be24(node + MREF_MODE, need_mode(lex_text));
            // The node's offset also serves as the sign that INITIAL-MODE was given.
            initial = op_offset(node);
        } else if (is_keyword(t, KW_PARAMETER)) {
            if (have_params) {
                syntax_error(41);
                return skip_statement();
            }
            have_params = true;
            if (read_arguments(params, param_kinds) != 0) return skip_statement();
        } else if (is_keyword(t, KW_RETURN)) {
            if (have_results) {
                syntax_error(41);
                return skip_statement();
            }
            have_results = true;
            if (read_results(results, result_kinds) != 0) return -1;
        } else {
            // Any other word is taken as a mode name.
            explicit_modes = true;
            allow_mode(modes, lex_text);
        }
    }
    // Explicit modes override the SHOW flag in whatever order they were written, which is why this
    // waits until the loop ends; the mode SHOW added stays in the list.
    if (explicit_modes) flags &= ~DOF_SHOW;
    entry = op_addr(target);
    // A target with a parameter list, declared or built by an earlier DO, needs its arguments.
    if (get_be24(entry + PROC_PARAMS) && !have_params && (defined || known)) syntax_error(110);
    if (get_be16(entry + PROC_MAP_SLOT) && !(flags & DOF_LOCAL) && (get_be24(modes) || initial))
        compile_warning("Cannot pass screen modes to shared library routines", nullptr);
    if (have_params) match_list(entry + PROC_PARAMS, param_kinds, !known, true);
    if (have_results) {
        // Results may also be built by a later DO, as long as the target is undefined and has no
        // result list; parameters are built only on the first reference.
        bool build = !known || (!defined && !get_be24(entry + PROC_RETURNS));
        match_list(entry + PROC_RETURNS, result_kinds, build, false);
    }
    put_debug_op(marker);
    // The form with parameters is chosen if either list was given, because only then are operands
    // D and E written below.
    unsigned char* op = genop(have_params || have_results ? OP_DO_PARAMS : OP_DO);
    put_be24(op + OPR_A, target);
    put_be16(op + OPR_W, flags);
    std::memcpy(op + OPR_B, modes, 3);
    put_be24(op + OPR_C, initial);
    if (have_params || have_results) {
        std::memcpy(op + OPR_D, params, 3);
        std::memcpy(op + OPR_E, results, 3);
    }
    if (flags & DOF_SAME) {
        entry = op_addr(target);
        // A target not defined yet has no primary object to flag, so its entry is marked instead.
        if (!defined) {
            put_be16(entry + PROC_FLAGS_B, static_cast<uint16_t>(get_be16(entry + PROC_FLAGS_B) | PROCB_SAME_FORWARD));
        } else if (uint32_t object = get_be24(entry + PROC_PRIMARY)) {
            unsigned char* o = op_addr(object);
            put_be16(o + OBJ_FLAGS, static_cast<uint16_t>(get_be16(o + OBJ_FLAGS) | 0x0700));
        }
    }
    return 0;
}

// The EXIT operation is generated before its operand is read, so its offset is kept and operand A
// is filled in at the end.
int compile_exit(int32_t keyword) {
    put_debug_op(keyword);
    unsigned char* op = genop(OP_EXIT);
    uint32_t exit_op = op_offset(op);
    int32_t t = gettok();
    // The token is only peeked at, since num_operand has to read it again as the start of the
    // value.
    lex_flags |= LEX_PUSHBACK;
    uint32_t operand = 0;
    if (!at_statement_end(t)) {
        unsigned char value[3] = {0, 0, 0};
        if (num_operand(value, -1) == 0) operand = get_be24(value);
    }
    // Reached with no value, with a value that failed to compile, and with a literal 0, whose
    // operand is also 0.
    if (operand == 0) {
        push_level();
        unsigned char* zero = genop(OP_PUSH_LITERAL);
        uint16_t size = 0x2020;
        unsigned char* v = alloc_op(static_cast<size_t>(fld_size_bytes(size)));
        put_be24(zero + OPR_A, op_offset(v));
        put_be16(zero + OPR_W, size);
        // The level collects the push as a chain of its own, and the bit marks the operand as a
        // chain instead of a literal.
        operand = pop_level() | NUM_CHAIN_BIT;
    }
    put_be24(op_addr(exit_op) + OPR_A, operand);
    prog.no_path = true;
    lock_mark_scope();
    return 0;
}
