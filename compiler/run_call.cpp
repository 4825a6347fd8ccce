// The CALL family: CALL and SPL run another program, COMMAND an operating-system command,
// ENQUIRE, ENQUIRY, QUERY and SQL a query; one run record holds the name and the clauses.
#include <cstring>
#include <string>

#include "compiler/db_stmts.h"
#include "compiler/arg_lists.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/lexer.h"

int compile_call(int32_t keyword) {
    int token = keyword_token(keyword);
    int opcode = token == KW_COMMAND ? OP_COMMAND : (token == KW_CALL || token == KW_SPL) ? OP_CALL : OP_QUERY;
    unsigned char* record = alloc_op(CALL_BLOCK_SIZE);
    put_debug_op(keyword);
    unsigned char* op = genop(opcode);
    uint32_t op_off = op_offset(op);
    put_be24(op + OPR_A, op_offset(record));
    put_be24(record + RUN_NAME, value_chain(true));
    uint16_t flags = 0;
    bool returning = false, params = false, home = false, max_params = false;
    std::string kinds;
    for (;;) {
        int32_t t = gettok();
        if (t == TOK_EOF) break;
        int word = keyword_token(t);
        bool pause = opcode == OP_COMMAND && is_keyword(t, KW_PAUSE);
        if ((t & KWC_STATEMENT) && !pause) break;
        if (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER) word = -1;
        bool refused = false;
        switch (word) {
            case KW_WAIT:
                refused = flags & (RUNF_WAIT | RUNF_BACKGROUND | RUNF_BATCH);
                if (!refused) flags |= RUNF_WAIT;
                break;
            case KW_BACKGROUND:
            case KW_NO_WAIT:
            case KW_BATCH: {
                refused = (flags & (RUNF_WAIT | RUNF_BACKGROUND | RUNF_BATCH)) || returning;
                if (!refused) flags |= word == KW_BATCH ? RUNF_BATCH : RUNF_BACKGROUND;
                break;
            }
            case KW_EXTERNAL:
                refused = opcode == OP_QUERY;
                if (!refused) flags |= RUNF_EXTERNAL;
                break;
            case KW_HOME:
                refused = home;
                home = true;
                if (!refused) put_be24(record + RUN_HOME, value_chain(true));
                break;
            case KW_LEAVE_FILES_OPEN:
                refused = opcode != OP_CALL;
                if (!refused) flags |= RUNF_LEAVE_FILES_OPEN;
                break;
            case KW_MAXIMUM_PARAMETERS:
                refused = max_params;
                max_params = true;
                if (!refused) {
                    if (!is_keyword(gettok(), KW_ARE)) lex_flags |= LEX_PUSHBACK;
                    num_operand(record + RUN_MAX_PARAMS, 999);
                }
                break;
            case KW_NO_PAUSE:
            case KW_SPOOL:
                refused = opcode != OP_QUERY;
                if (!refused) flags |= word == KW_SPOOL ? RUNF_SPOOL : RUNF_NO_PAUSE;
                break;
            case KW_NO_REFRESH:
            case KW_NO_XTERM:
                refused = opcode != OP_COMMAND || (flags & RUNF_PAUSE);
                if (!refused) flags |= word == KW_NO_REFRESH ? RUNF_NO_REFRESH : RUNF_NO_XTERM;
                break;
            case KW_PAUSE:
                consume_keyword();
                refused = flags & (RUNF_NO_REFRESH | RUNF_NO_XTERM);
                if (!refused) flags |= RUNF_PAUSE;
                break;
            case KW_PARAMETER:
                refused = params;
                params = true;
                if (!refused && read_arguments(record + RUN_PARAMS, kinds) != 0) return skip_statement();
                break;
            case KW_RETURN:
                refused = returning || opcode != OP_CALL;
                returning = true;
                if (!refused && read_results(record + RUN_RETURNS, kinds) != 0) return -1;
                break;
            case KW_ON:
                if (flags & RUNF_LEAVE_FILES_OPEN) flags &= ~RUNF_EXTERNAL;
                else clear_lock_states();
                put_be16(record + RUN_FLAGS, flags);
                return compile_on_error(op_off, true, ERRLIST_NONE);
            default:
                syntax_error(5);
                return skip_statement();
        }
        if (refused) {
            syntax_error(41);
            skip_clause();
        }
    }
    if (flags & RUNF_LEAVE_FILES_OPEN) flags &= ~RUNF_EXTERNAL;
    else clear_lock_states();  // the called program may take the records' locks
    put_be16(record + RUN_FLAGS, flags);
    return 0;
}
