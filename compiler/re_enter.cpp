// RE-ENTER, which returns to an ACCEPT of the screen, and BACK-TO-DETAIL, which returns from the
// AFTER section to the DETAIL.
#include <cstring>

#include "compiler/accept.h"
#include "compiler/fields.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/hooks.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/lexer.h"

namespace {

// The operation before `target` in one of the open levels' chains (level 0 outward), 0 when the
// target is in none of them; `found` tells whether it was.
uint32_t predecessor(uint32_t target, bool& found) {
    found = false;
    for (int level = 0; level <= nest_top; ++level) {
        uint32_t prev = 0;
        for (uint32_t op = nest_levels()[level].first; op; prev = op, op = get_be24(op_addr(op) + OPR_NEXT)) {
            if (op == target) {
                found = true;
                return prev;
            }
        }
    }
    return 0;
}

}  // namespace

int compile_re_enter(int32_t keyword) {
    if (prog.extract_depth > 0) syntax_error(63);
    int32_t t = gettok();
    uint32_t target = last_accept;
    if (t == TOK_NAME) {
        // The ACCEPT of the named field, searched for from the screen's last one.
        char name[LEX_TEXT_SIZE];
        std::memcpy(name, lex_text, sizeof name);
        uint32_t object = 0;
        uint32_t field = find_field(name, &object);
        target = field ? find_accept(last_accept, field, object, false) : 0;
        t = gettok();
    } else if (target) {
        target = find_accept(target, 0, 0, false);
    }
    uint16_t mode = 0;
    if (is_keyword(t, KW_OPTIONAL)) {
        mode = 1;
        t = gettok();
    } else if (is_keyword(t, KW_AUTO)) {
        mode = 2;
        t = gettok();
    }
    if (!(t & KWC_STATEMENT)) {
        syntax_error(0);
        return skip_statement();
    }
    if (!target) return syntax_error(70);
    bool found = false;
    uint32_t before = predecessor(target, found);
    if (!found && !diag_errors) fatal_msg("Internal compiler error - re-enter");
    put_debug_op(keyword);
    unsigned char* op = genop(OP_RE_ENTER);
    put_be16(op + OPR_W, mode);
    put_be24(op + OPR_B, before);
    return 0;
}

int compile_back_to_detail(int32_t keyword) {
    if (section_marker != -1 || (block_kind != PROC_KIND_SCREEN && block_kind != PROC_KIND_MENU))
        compile_error("Statement only valid in AFTER section of SCREEN/MENU", nullptr);
    put_debug_op(keyword);
    genop(OP_BACK_TO_DETAIL);
    return 0;
}
