// BEGIN, COMMIT and ROLLBACK TRANSACTION over this process's database connection and every
// connected file server.
#include "files/io.h"
#include "files/srv.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/iserrno.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"

int16_t txn_state = 0;
int txn_lock_flag = 0;

namespace {

// One operation of the database driver for the whole connection.
int db_call(int op) { return io_rdbms(op, 0, -1, nullptr, 0, nullptr, 0, nullptr, 0); }

// Objects of the level leave the transaction and are unlocked; with lose_current, the ones that
// were inside it lose their current record.
void end_objects(bool lose_current) {
    for (unsigned char* obj = first_object(); obj; obj = next_object(obj)) {
        obj_info* info = obj_state(obj);
        if (info->state & OST_IN_TXN) {
            info->state &= ~OST_IN_TXN;
            unlock_object(obj);
            if (lose_current) info->state |= OST_NO_CURRENT;
        } else if (info->lock_word & LOCK_HELD) {
            unlock_object(obj);
        }
    }
}

}  // namespace

bool in_transaction() { return txn_state != 0; }

int begin_trans(uint32_t list, int flags) {
    if (txn_state != 0) {
        rollback_trans();
        iserrno = ISE_TXN_IN_PROGRESS;
        return -1;
    }
    unlock_levels();
    txn_state = list ? -1 : 1;
    iserrno = -1;
    txn_lock_flag = flags & 1;
    if (int r = db_call(IO_BEGIN)) return r;
    if (int r = srv_begin_all()) {
        db_call(IO_ROLLBACK);
        return r;
    }
    if (flags & 2) {
        for (unsigned char* obj = first_object(); obj; obj = next_object(obj)) obj_state(obj)->state |= OST_IN_TXN;
        for (uint32_t l = list; l; l = get_be24(op_at(l) + NODE_NEXT))
            obj_state(op_at(get_be24(op_at(l) + OBJN_OBJECT)))->state &= ~OST_IN_TXN;
    } else {
        for (uint32_t l = list; l; l = get_be24(op_at(l) + NODE_NEXT))
            obj_state(op_at(get_be24(op_at(l) + OBJN_OBJECT)))->state |= OST_IN_TXN;
    }
    return 0;
}

int commit_trans() {
    if (txn_state == 0) return 0;
    txn_state = 0;
    int db = db_call(IO_COMMIT);
    int srv = srv_commit_all();
    end_objects(false);
    return db ? db : srv;
}

int rollback_trans() {
    if (txn_state == 0) return 0;
    txn_state = 0;
    int db = db_call(IO_ROLLBACK);
    int left = iserrno;
    int srv = srv_rollback_all();
    end_objects(true);
    iserrno = left;
    return db ? db : srv;
}
