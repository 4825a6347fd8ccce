// REFRESH naming a field: the field's ACCEPT-like operation in the current screen, searched in
// the screen's chain of them. An ACCEPT further down the definition is looked up again when the
// definition is closed.
#include <string>
#include <vector>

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

// Flags word of an ACCEPT descriptor: entries that show nothing to refresh.
constexpr uint16_t ACCEPT_SUPPRESSED = ACCF_SUPPRESS & ~ACCF_OPTIONAL;

struct pending_refresh {
    uint32_t field;
    uint32_t object;
    uint32_t op;  // the REFRESH operation
    std::string name;
};
std::vector<pending_refresh> pending;

bool same(uint32_t want_field, uint32_t want_object, uint32_t field, uint32_t object) {
    return field == want_field && object == want_object;
}

// The first ACCEPT, CHECK-BOX or RADIO-BUTTON of the chain from `start` that enters the field,
// 0 when none. An ACCEPT still being compiled (its descriptor not yet written) ends the search.
uint32_t find_accept(uint32_t start, uint32_t field, uint32_t object) {
    for (uint32_t op = start; op;) {
        const unsigned char* o = op_addr(op);
        switch (o[OPR_OPCODE]) {
            case OP_ACCEPT: {
                uint32_t d = get_be24(o + OPR_A);
                if (!d) return 0;
                const unsigned char* a = op_addr(d);
                int length = get_be16(o + OPR_W);
                uint32_t acc_object = length >= ACD_OBJECT + 3 ? get_be24(a + ACD_OBJECT) : 0;
                if (!(get_be16(a + ACD_FLAGS) & ACCEPT_SUPPRESSED) && same(field, object, get_be24(a + ACD_FIELD), acc_object))
                    return op;
                op = get_be24(a + ACD_PREV);
                break;
            }
            case OP_CHECK_BOX: {
                uint32_t d = get_be24(o + OPR_A);
                if (!d) compile_fatal("Internal error in find_accept - check box", nullptr);
                const unsigned char* c = op_addr(d);
                if (same(field, object, get_be24(c + CHK_FIELD), get_be24(c + CHK_OBJECT))) return op;
                op = get_be24(c + CHK_PREV);
                break;
            }
            case OP_RADIO_BUTTON: {
                uint32_t d = get_be24(o + OPR_C);
                if (!d) compile_fatal("Internal error in find_accept - radio button", nullptr);
                const unsigned char* r = op_addr(d);
                if (same(field, object, get_be24(r + RAD_FIELD), get_be24(r + RAD_OBJECT))) return op;
                op = get_be24(r + RAD_PREV);
                break;
            }
            default:
                compile_warning("Internal error in find_accept - unknown op", nullptr);
                return 0;
        }
    }
    return 0;
}

}  // namespace

int compile_refresh_field(int32_t keyword) {
    uint32_t object = 0;
    uint32_t field = find_field(lex_text, &object);
    if (!field) return skip_statement();
    std::string name = lex_text;
    put_debug_op(keyword);
    uint32_t op = op_offset(genop(OP_REFRESH));
    put_be16(op_addr(op) + OPR_W, REFRESH_ACCEPT);
    uint32_t accept = find_accept(last_accept, field, object);
    if (accept) put_be24(op_addr(op) + OPR_A, accept);
    else pending.push_back({field, object, op, name});
    return 0;
}

void resolve_refresh_refs() {
    for (const pending_refresh& p : pending) {
        uint32_t accept = find_accept(last_accept, p.field, p.object);
        if (accept) put_be24(op_addr(p.op) + OPR_A, accept);
        else compile_error("REFRESHed field not ACCEPTed", p.name.c_str());
    }
    pending.clear();
}

void free_refresh_refs() { pending.clear(); }
