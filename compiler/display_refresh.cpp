// REFRESH naming a field: the field's ACCEPT-like operation in the current screen, searched in
// the screen's chain of them. An ACCEPT further down the definition is looked up again when the
// definition is closed.
#include <string>
#include <vector>

#include "compiler/accept.h"
#include "compiler/display.h"
#include "compiler/fields.h"
#include "compiler/statements.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/lexer.h"

namespace {

struct pending_refresh {
    uint32_t field;
    uint32_t object;
    uint32_t op;  // the REFRESH operation
    std::string name;
};
std::vector<pending_refresh> pending;

}  // namespace

int compile_refresh_field(int32_t keyword) {
    uint32_t object = 0;
    uint32_t field = find_field(lex_text, &object);
    if (!field) return skip_statement();
    std::string name = lex_text;
    put_debug_op(keyword);
    uint32_t op = op_offset(genop(OP_REFRESH));
    put_be16(op_addr(op) + OPR_W, REFRESH_ACCEPT);
    uint32_t accept = find_accept(last_accept, field, object, true);
    if (accept) put_be24(op_addr(op) + OPR_A, accept);
    else pending.push_back({field, object, op, name});
    return 0;
}

void resolve_refresh_refs() {
    for (const pending_refresh& p : pending) {
        uint32_t accept = find_accept(last_accept, p.field, p.object, true);
        if (accept) put_be24(op_addr(p.op) + OPR_A, accept);
        else compile_error("REFRESHed field not ACCEPTed", p.name.c_str());
    }
    pending.clear();
}

void free_refresh_refs() { pending.clear(); }
