// Operations carried out by their opcode: the action of a decoded record without a form of its own.
#include <cerrno>
#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "engine/builtins.h"
#include "engine/call.h"
#include "engine/errors.h"
#include "engine/exit.h"
#include "engine/db_ops.h"
#include "engine/debug.h"
#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/plain_field.h"
#include "engine/procedure.h"
#include "engine/dec_form.h"
#include "engine/report_ops.h"
#include "engine/screen_calls.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "foundation/text_compare.h"
#include "foundation/value_binary_int.h"
#include "screen/collate.h"
#include "screen/msg.h"
#include "screen/print.h"

uint32_t display_cursor = 0;
int16_t sub_screen_return = 0;

double condition_on_stack(uint32_t chain, const char* error) {
    run_ops(chain);
    if (expr_stack.top != 0) fatal_error("%s", error);
    double v = (expr_stack.size[0] & FLD_NUMBER) ? expr_stack.value[0].number : 0.0;
    expr_stack.top = -1;
    return v;
}

namespace {

inline const unsigned char* at(uint32_t off) { return op_table_base + off; }
inline uint32_t A(const unsigned char* op) { return get_be24(op + OPR_A); }
inline uint32_t W(const unsigned char* op) { return get_u16(op + OPR_W); }
inline uint32_t B(const unsigned char* op) { return get_be24(op + OPR_B); }
inline uint32_t C(const unsigned char* op) { return get_be24(op + OPR_C); }
inline uint32_t D(const unsigned char* op) { return get_be24(op + OPR_D); }
inline uint32_t E(const unsigned char* op) { return get_be24(op + OPR_E); }
inline unsigned char* obj_at(uint32_t off) { return off ? const_cast<unsigned char*>(op_table_base) + off : nullptr; }

// Runs a chain that computes one value and gives the stack index of that value. A chain that
// left nothing above what the stack held before is a damaged table: reading on would take the
// value below it, or a value below the stack.
int chain_value(uint32_t chain) {
    int below = expr_stack.top;
    run_ops(chain);
    if (expr_stack.top <= below) ops_table_error();
    return expr_stack.top;
}

// A field's address as field_addr gives it, a plain field's in line.
[[gnu::always_inline]] inline unsigned char* addr_of(uint32_t fld, uint32_t subscript, const unsigned char* obj) {
    if (obj || subscript) return field_addr(nullptr, fld, subscript, obj);
    curr_sub = 0;
    return plain_field_addr(at(fld));
}

void push_field(const unsigned char* op) {
    const unsigned char* f = at(B(op));
    expr_push(addr_of(B(op), C(op), obj_at(A(op))), get_u16(f + FD_SIZEWORD) & 0x7FFF, f[FD_TYPE]);
}

void assign(const unsigned char* op) {
    uint32_t fld = B(op);
    const unsigned char* f = at(fld);
    const unsigned char* obj = obj_at(D(op));
    unsigned char* target = addr_of(fld, C(op), obj);
    int32_t sub = curr_sub;
    uint16_t size = get_u16(f + FD_SIZEWORD) & 0x7FFF;
    uint16_t type = f[FD_TYPE];
    // A field of the same form is copied as stored.
    const unsigned char* s = at(A(op));
    const unsigned char* sf = at(B(s));
    double quick;
    if (s[OPR_OPCODE] == OP_PUSH_FIELD && get_be24(s) == 0 && (get_u16(sf + FD_SIZEWORD) & 0x7FFF) == size &&
        sf[FD_TYPE] == type) {
        std::memmove(target, field_addr(nullptr, B(s), C(s), obj_at(A(s))), get_u16(f + FD_ELEMENT));
    } else if (fld_is_number(size) && dec_number(A(op), &quick)) {
        if (!double_to_binary_int(quick, size, target)) double_to_fld(&quick, size, target);
    } else {
        run_ops(A(op));
        expr_pop(target, size, type);
    }
    curr_sub = sub;
    join_field(fld, obj);
}

bool is_stop(uint32_t r, int opcode) { return r > 0 && at(r)[OPR_OPCODE] == opcode; }

uint32_t do_switch(const unsigned char* op) {
    run_ops(A(op));
    if (expr_stack.top != 0) fatal_error("Internal error in SWITCH procedure");
    expr_stack.top = -1;
    uint16_t ssize = expr_stack.size[0];
    expr_value sel = expr_stack.value[0];
    for (uint32_t c = B(op); c; c = B(at(c))) {
        for (uint32_t n = A(at(c)); n; n = get_be24(at(n))) {
            const unsigned char* node = at(n);
            uint32_t lit = get_be24(node + CASEV_VALUE);
            uint16_t w = get_u16(node + CASEV_SIZEWORD);
            if (w & 0x7800) {
                double d;
                num_unpack(at(lit), w, &d);
                double s = (ssize & FLD_NUMBER) ? sel.number : 0.0;
                if (d - s < 2e-8 && s - d < 2e-8) return c;
            } else if (!(ssize & FLD_NUMBER)) {
                // Collating order only when the SWITCH asks for it and a collation is in force.
                const char* text = reinterpret_cast<const char*>(at(lit));
                int cmp = (W(op) & SWITCHF_COLLATE) && collate_switch != 0 ? str_collate_cmp(sel.text, text, ssize, w)
                                                                           : str_cmp_padded(sel.text, text, ssize, w);
                if (cmp == 0) return c;
            }
        }
    }
    return C(op);
}

// What a loop does with its body's result: go on (0 or CONTINUE), leave (BREAK), or leave and
// hand the result up (-1 or another suspending operation).
int loop_result(int r, bool* leave) {
    bool stop = r > 0 && !is_stop(uint32_t(r), OP_CONTINUE);
    *leave = r < 0 || stop;
    return r < 0 || (stop && !is_stop(uint32_t(r), OP_BREAK)) ? r : 0;
}

}  // namespace

uint32_t branch_target(uint32_t op, int result) {
    uint32_t last = op;
    for (uint32_t cur = op; cur; cur = A(at(cur))) {
        last = cur;
        bool or_bit = (W(at(cur)) & 0x0002) != 0;
        if (result ? !or_bit : or_bit) return cur;
    }
    return last;
}

namespace {

// The screen, message and report operations: the operation after which execution goes on.
uint32_t run_output_op(uint32_t current, const unsigned char* op, int opcode) {
    switch (opcode) {
        case OP_DISPLAY: screen_run.paint_statement(cur_frame ? cur_frame->procedure : 0, A(op), 1); break;
        case OP_MESSAGE: screen_run.message(A(op), W(op) == 2 ? -1 : W(op) == 0 ? 1 : 0); break;
        case OP_ABORT: {
            screen_run.message(A(op), 1);
            status_flush();
            char text[200];
            screen_run.message_text(A(op), text, sizeof text);
            app_abort(text);
        }
        case OP_ACK_MESSAGE: {
            // Execution goes on after the last statement the acknowledgement took.
            uint32_t r = screen_run.acknowledge(current);
            if (r) current = r;
            break;
        }
        case OP_REPORT:
            // A failure keeps the system error number and forgets the current report; the
            // error branch follows the operation. A success jumps past the branch.
            if (report_ops.activate_report(A(op), W(op) == 0, B(op) != 0, 1) != 0) {
                iserrno = errno;
                if (current_level) current_level->cur_report = 0;
            } else if (B(op)) {
                current = B(op);
            }
            break;
        case OP_FINISH_REPORT:
            report_ops.end_report(A(op));
            if (current_level) current_level->cur_report = 0;
            break;
        case OP_PRINT_LAYOUT: report_ops.report_layout(B(op), A(op)); break;
        case OP_REPORT_SECTION: {
            // REPORT SECTION FINISH names its report in slot A, where others hold their section
            // record: a report of the table's chain there means FINISH.
            uint32_t section = A(op), report = B(op);
            uint32_t limit = current_level ? current_level->ops_length : 0, steps = 0;
            for (uint32_t r = get_be24(at(OPH_REPORTS)); section && r && r + REP_SIZE <= limit && steps < 65536;
                 r = get_be24(at(r + REP_NEXT)), ++steps) {
                if (r == section) {
                    report = section;
                    section = 0;
                }
            }
            report_ops.print_section(report, section);
            break;
        }
        case OP_PAGE: report_ops.report_page(A(op), W(op) & PAGEF_NO_HEADER, W(op) & PAGEF_NO_FOOTER, 0); break;
        case OP_SKIP: report_ops.report_skip(B(op), A(op), static_cast<int>(W(op))); break;
        case OP_NEED: report_ops.report_need(B(op), A(op)); break;
        case OP_SET_REPORT: report_ops.set_report(B(op), A(op), static_cast<int>(W(op))); break;
        case OP_BOX:
            // A box round the whole window is the screen library's; a box of its own
            // corners and caption is drawn by the screen run time.
            if (!A(op)) win_box_i(cur_frame ? cur_frame->window : nullptr, (W(op) & 1) ? 2 : 0, 0, 0, 0, 0);
            else screen_run.box_op(current);
            break;
        case OP_BOX_CHAR:
            // The character, the column and the row are evaluated; nothing is drawn.
            int_operand(C(op), -1);
            int_operand(B(op), -1);
            int_operand(A(op), -1);
            break;
        case OP_PAUSE:
            if (status_pending > 0) status_flush();
            else win_wait_ok(cur_frame ? cur_frame->window : nullptr);
            break;
        // The work of these (fields, screen areas, pictures, the re-entry of a field) belongs
        // to the screen run time. REFRESH and RE-ENTER act only in a frame with modes.
        case OP_RE_ENTER:
            // The screen run time notes how the field is entered again; execution goes on at
            // the field, after the operation before it.
            if (!cur_frame || !cur_frame->mode_list || !cur_frame->cur_mode) break;
            screen_run.enter_again(int(W(op)));
            current = B(op);
            break;
        case OP_REFRESH:
            if (!cur_frame || !cur_frame->mode_list || !cur_frame->cur_mode) break;
            screen_run.refresh_op(current);
            break;
        case OP_CLEAR: screen_run.clear_op(current); break;
        case OP_IMAGE:
            screen_run.picture(A(op), B(op), C(op), W(op) & IMGF_BACKGROUND, W(op) & IMGF_NO_ASPECT,
                                     W(op) & IMGF_ABSOLUTE);
            break;
        default:
            fatal_error("Internal error - unknown op=%u", static_cast<unsigned>(opcode));
    }
    return current;
}

}  // namespace

void arith_op(int opcode) {
    switch (opcode) {
        case OP_MUL: expr_mul(); break;
        case OP_DIV: expr_div(); break;
        case OP_ADD: expr_add(); break;
        case OP_SUB: expr_sub(); break;
        case OP_MOD: expr_mod(); break;
        case OP_NEG: expr_neg(); break;
        default: fatal_error("Internal error - unknown op=%u", static_cast<unsigned>(opcode));
    }
}

int run_op(uint32_t* at_op, int* result) {
    uint32_t& current = *at_op;
    const unsigned char* op = at(current);
    int opcode = op[OPR_OPCODE];
    switch (opcode) {
        case OP_NOP: case OP_LABEL: case OP_RESERVED_89: case OP_RESERVED_90: case OP_RESERVED_91:
        case OP_RESERVED_92:
            break;
        case OP_COMPARE: {
            int r = expr_compare(static_cast<uint16_t>(W(op)));
            current = branch_target(current, r);
            break;
        }
        case OP_LINK_TRUE: current = branch_target(current, 1); break;
        case OP_LINK_FALSE: current = branch_target(current, 0); break;
        case OP_MUL: case OP_DIV: case OP_ADD: case OP_SUB: case OP_MOD: case OP_NEG: arith_op(opcode); break;
        case OP_PUSH_FIELD: push_field(op); break;
        case OP_PUSH_LITERAL: case OP_PUSH_FIELD_REF: case OP_PUSH_MODE: case OP_PUSH_OBJECT_REF: {
            uint16_t w = static_cast<uint16_t>(W(op));
            expr_push_value(at(A(op)), w, (w & 0x7800) ? 'N' : 'A');
            break;
        }
        case OP_PUSH_TYPED_LITERAL:
            expr_push_value(at(A(op)), static_cast<uint16_t>(W(op)), static_cast<uint16_t>(get_u16(op + OPR_B)));
            break;
        case OP_PUSH_TEXT_ITEM: {
            int length = static_cast<int>(W(op));
            const char* t = text_item(get_u16(op + OPR_A), &length);
            expr_push_value(t, static_cast<uint16_t>(length), 'A');
            break;
        }
        case OP_EVAL: run_ops(A(op)); break;
        case OP_BUILTIN: bi_dispatch(get_u16(op + OPR_A_WORD), op[OPR_A_BYTE]); break;
        case OP_ASSIGN: assign(op); break;
        // IF and WHILE are decoded records of their own.
        case OP_REPEAT:
            for (;;) {
                signal_safe_point();
                uint32_t proc = cur_frame ? cur_frame->procedure : 0;
                int r = screen_run.enter_chain(proc, B(op), 0);
                if (r == 0) {
                    if (condition_on_stack(A(op), "Internal op table error for UNTIL") != 0.0) break;
                    r = screen_run.enter_chain(proc, C(op), 0);
                }
                bool leave;
                r = loop_result(r, &leave);
                if (leave) {
                    if (r) { *result = r; return 1; }
                    break;
                }
            }
            break;
        case OP_GOTO: current = A(op); signal_safe_point(); break;
        case OP_BREAK: case OP_CONTINUE: case OP_ACCEPT: case OP_OPTION: case OP_CONFIRM:
        case OP_BACK_TO_DETAIL: case OP_CHECK_BOX: case OP_RADIO_BUTTON:
            { *result = static_cast<int>(current); return 1; }
        case OP_CONTINUE_ENTRY:
            break;
        case OP_EXIT:
            if (cur_frame) cur_frame->exit_status = static_cast<int16_t>(A(op) ? int_operand(A(op), -1) : -1);
            { *result = static_cast<int>(current); return 1; }
        case OP_SWITCH: current = do_switch(op); break;
        case OP_FILL_ARRAY: {
            const unsigned char* f = at(B(op));
            int top = chain_value(A(op));
            unsigned char* addr = field_addr(nullptr, B(op), 0, obj_at(D(op)));
            int occurs = get_u16(f + FD_OCCURS);
            for (int i = 0; i < occurs; ++i) {
                expr_stack.top = top;
                expr_value keep = expr_stack.value[top];
                expr_pop(addr + i * get_u16(f + FD_ELEMENT), get_u16(f + FD_SIZEWORD) & 0x7FFF, f[FD_TYPE]);
                expr_stack.value[top] = keep;
                curr_sub = i;
                join_field(B(op), obj_at(D(op)));
            }
            curr_sub = 0;
            expr_stack.top = -1;
            break;
        }
        case OP_CHOOSE: {
            int top = expr_stack.top;
            int i = chain_value(A(op));
            double v = (expr_stack.size[i] & FLD_NUMBER) ? expr_stack.value[i].number : 0;
            expr_stack.top = top;
            run_ops(v != 0.0 ? B(op) : C(op));
            break;
        }
        case OP_DO: case OP_DO_PARAMS:
            run_procedure(A(op), static_cast<int>(W(op)), B(op), C(op), opcode == OP_DO_PARAMS ? D(op) : 0,
                          opcode == OP_DO_PARAMS ? E(op) : 0, nullptr);
            sub_screen_return = 0;
            break;
        case OP_STATEMENT: debug_statement(current); break;
        case OP_CASE: case OP_PUSH_PART:
            fatal_error("Internal error - unknown op=%u", static_cast<unsigned>(opcode));
        case OP_GET: current = run_get(current, get_call_of(op_table_base, op)); break;
        case OP_OPEN: case OP_CLOSE: case OP_UNLOCK: case OP_BEGIN_WORK: case OP_COMMIT_WORK: case OP_ROLLBACK_WORK:
        case OP_POSITION: case OP_EXTRACT: case OP_SERIAL: case OP_INITIALISE: case OP_SAVE: case OP_RESTORE:
        case OP_AUDIT: case OP_COPY_FIELDS: case OP_STRING: case OP_RESELECT: case OP_INSERT: case OP_UPDATE:
        case OP_DELETE: case OP_LOCKING_METHOD: case OP_SELECT: case OP_PUSH_AGGREGATE: case OP_PUSH_SELECT_FIELD: {
            int stop = 0;
            current = run_db_op(current, op, opcode, &stop);
            if (stop) { *result = stop; return 1; }
            break;
        }
        case OP_COMMAND: case OP_CALL: case OP_QUERY: current = run_call_op(current, op, opcode); break;
        default: current = run_output_op(current, op, opcode); break;
    }
    return 0;
}
