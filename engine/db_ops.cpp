// The database statements of the interpreter: each calls the object layer and, on failure,
// falls into its ON ERROR block or reports the I/O error.
#include "engine/db_ops.h"

#include <cerrno>
#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "engine/interp.h"
#include "records/audit.h"
#include "records/extract.h"
#include "records/join.h"
#include "records/key_image.h"
#include "records/nav.h"
#include "records/obj_close.h"
#include "records/obj_info.h"
#include "records/obj_locks.h"
#include "records/obj_open.h"
#include "records/obj_records.h"
#include "records/select.h"
#include "records/serial.h"

namespace {

// The objects' descriptors are changed as files open and close.
inline unsigned char* obj_at(uint32_t off) { return const_cast<unsigned char*>(table_link(off)); }

// On success the statement goes on at op_b, or at current when op_b is 0. On failure it goes on at
// current, where the ON ERROR block stands when op_b is set. Without op_b the error is reported at
// once and the list is not searched; with op_b it is reported when the list does not hold the
// error.
uint32_t db_end(uint32_t current, const unsigned char* op, int status, const char* name, uint32_t list,
                const unsigned char* obj) {
    if (status == 0) return op_b(op) ? op_b(op) : current;
    if (!op_b(op) || !on_error_match(list)) io_error(name, obj, status, 0);
    return current;
}

// INSERT, UPDATE and DELETE: error 121 (the transaction log cannot be written) is never left to ON ERROR.
constexpr int LOG_WRITE_FAILED = 121;

// The log error is tested before db_end can search the list, so an ON ERROR that names 121 does
// not hide it. iserrno counts only beside a nonzero status, since it may still hold the error of
// an earlier operation.
uint32_t write_end(uint32_t current, const unsigned char* op, int status, const char* name, uint32_t list,
                   const unsigned char* obj) {
    if (status != 0 && iserrno == LOG_WRITE_FAILED) io_error(name, obj, status, 0);
    return db_end(current, op, status, name, list, obj);
}

}  // namespace

// iserrno goes before errno, which is used when iserrno is 0. Both are globals, so this must run
// right after the failed operation, before another call changes them. The values in the list may
// be operands, so a callback works them out through int_operand.
int on_error_match(uint32_t list) {
    auto chain_value = [](uint32_t v) { return int_operand(v, -1); };
    return error_list_holds(op_table_base, list, iserrno ? iserrno : errno, chain_value);
}

// The keys are moved before the search, which uses them. Unlike db_end, a failed lookup with no
// branch goes on silently at current; the error list is consulted when there is a branch.
uint32_t run_lookup(uint32_t current, const get_call& c) {
    movekeys(c.operand);
    if (lookup(c.operand) == 0) return c.branch ? c.branch : current;
    if (c.branch && !on_error_match(c.on_error)) io_error("LOOKUP", c.g.obj, -1, 0);
    return current;
}

// Returns the offset to go on from, which stays at current unless a statement branches. *stop is
// written by EXTRACT and SELECT alone, so the caller must set it beforehand. An opcode not listed
// here changes nothing.
uint32_t run_db_op(uint32_t current, const unsigned char* op, int opcode, int* stop) {
    switch (opcode) {
            case OP_OPEN: {
                stmt_name = nullptr;
                unsigned char* rec = obj_at(op_a(op));
                unsigned char* obj = obj_at(get_be24(rec + OPEN_OBJECT));
                // Cleared before the open, so that positions saved while the object was open
                // earlier are not taken for positions in the new file.
                std::memset(obj_state(obj)->saved_pos, 0, sizeof obj_state(obj)->saved_pos);
                int st = do_open(obj, get_be24(rec + OPEN_FILE), get_u16(rec + OPEN_FLAGS), 0, op_b(op) != 0);
                current = db_end(current, op, st ? -1 : 0, "OPEN", op_c(op), obj);
                break;
            }
            case OP_CLOSE:
                stmt_name = "CLOSE";
                if (!op_a(op)) {
                    if (op_w(op) & CLOSEF_LOCAL) close_level_objects(0); else close_all_objects(0);
                } else {
                    close_object(obj_at(op_a(op)), 0);
                    // The close comes first and its outcome is not looked at here. Just the
                    // removal has a status, so a plain CLOSE of an object does not branch to op_b.
                    if (op_w(op) & CLOSEF_REMOVE)
                        current = db_end(current, op, remove_object(obj_at(op_a(op))), "REMOVE", op_c(op),
                                         obj_at(op_a(op)));
                }
                break;
            case OP_INSERT: case OP_DELETE: {
                stmt_name = opcode == OP_INSERT ? "INSERT" : "DELETE";
                unsigned char* obj = obj_at(op_a(op));
                int st = opcode == OP_INSERT ? sel_insert(obj) : sel_delete(obj);
                current = write_end(current, op, st, stmt_name, op_c(op), obj);
                break;
            }
            case OP_UPDATE:
                stmt_name = "UPDATE";
                // The error list is in op_d here, because op_c is an argument of the update
                // itself. The flags in op_w travel with 0x10000 added: 3 is passed as 0x10003.
                current = write_end(current, op, sel_update(obj_at(op_a(op)), op_c(op), 0x10000 + int(op_w(op))),
                                    "UPDATE", op_d(op), obj_at(op_a(op)));
                break;
            case OP_LOCKING_METHOD: current_level->lock_wait_mode = static_cast<int16_t>(op_w(op)); break;
            case OP_UNLOCK:
                stmt_name = "UNLOCK";
                if (op_a(op)) unlock_object(obj_at(op_a(op)));
                else if (op_w(op) & CLOSEF_LOCAL) unlock_all();
                else unlock_levels();
                break;
            case OP_BEGIN_WORK: case OP_COMMIT_WORK: case OP_ROLLBACK_WORK: {
                bool begin = opcode == OP_BEGIN_WORK, commit = opcode == OP_COMMIT_WORK;
                int st = begin ? begin_trans(op_a(op), static_cast<int>(op_w(op))) : commit ? commit_trans() : rollback_trans();
                const char* name = begin ? "BEGIN TRANS" : commit ? "COMMIT TRANS" : "ROLLBACK TRANS";
                // A transaction belongs to no single object, so a null object goes to the error
                // report.
                current = db_end(current, op, st, name, op_c(op), nullptr);
                break;
            }
        case OP_POSITION: stmt_name = "POSITION"; position_object(op_a(op)); break;
        case OP_EXTRACT: stmt_name = "EXTRACT"; *stop = do_extract(op_a(op)); break;
        case OP_SERIAL:
            stmt_name = "SERIAL";
            // do_serial is told whether there is an ON ERROR block and gets the list, so db_end is
            // not used. A failure simply goes on at current.
            if (do_serial(op_a(op), op_b(op) != 0, op_c(op)) == 0 && op_b(op)) current = op_b(op);
            break;
        case OP_INITIALISE: init_record(obj_at(op_a(op)), op_b(op)); break;
        case OP_SAVE: save_record(obj_at(op_a(op)), static_cast<int>(op_w(op))); break;
        case OP_RESTORE: restore_record(obj_at(op_a(op)), op_b(op), static_cast<int>(op_w(op))); break;
        case OP_AUDIT: if (op_w(op) == 0) do_audit(op_a(op), op_b(op)); else end_audit(op_a(op)); break;
        case OP_SELECT:
            stmt_name = "SELECT";
            *stop = do_select(op_a(op), op_b(op), op_c(op), op_d(op));
            break;
        case OP_PUSH_AGGREGATE: push_aggr(op_a(op)); break;
        case OP_PUSH_SELECT_FIELD: push_sel_field(op_b(op), op_c(op)); break;
        case OP_COPY_FIELDS: copy_obj_fields(obj_at(op_a(op)), obj_at(op_b(op))); break;
        // op_w holds the offset of an object here, not flags as in CLOSE or UNLOCK.
        case OP_STRING: do_string(op_b(op), op_c(op), op_a(op), obj_at(op_w(op))); break;
        case OP_RESELECT:
            // The query of a data-grid screen starts again from its first row.
            if (cur_frame && cur_frame->query) restart_select(static_cast<select_ctx*>(cur_frame->query), 1, 0, 0);
            break;
        default: break;
    }
    return current;
}
