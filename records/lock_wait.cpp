// The wait for a record that another process holds locked, and UNLOCK.
#include <cstdio>

#include "files/io.h"
#include "files/rdbms.h"
#include "foundation/clock.h"
#include "records/engine_services.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/runtime.h"
#include "screen/scrctl.h"
#include "screen/state.h"
#include "screen/wait.h"

bool lock_wait_shown = false;

namespace {

uint64_t wait_start = 0;  // seconds

}  // namespace

int lock_wait(unsigned char* obj) {
    rec_level* level = engine_calls.current_level();
    return lock_wait_for(obj_name(obj), level ? level->lock_wait_mode : 0);
}

// Returns 1 when the caller should try the lock again and 0 when it should give up; the caller
// repeats the attempt. Mode 1 gives up at once, mode 2 keeps waiting without a question.
int lock_wait_for(const char* name, int mode) {
    // A database that found the wait in a deadlock has refused the lock for good: the
    // transaction fails with the lock error, so that the program's error block runs.
    if (rdbms_take_deadlock()) return 0;
    if (mode == 1) return 0;
    uint64_t now = tick_ms() / 1000;
    help_topic = nullptr;
    // The message is drawn and the clock started once per wait. lock_wait_clear ends the wait;
    // without it the next one would inherit this start time.
    if (!lock_wait_shown) {
        char text[300];
        std::snprintf(text, sizeof text, "WAITING FOR %s", name);
        status_flush();
        status_show(text);
        scr_update();
        lock_wait_shown = true;
        wait_start = now;
    }
    // With the start at second 100, calls up to second 109 pause and return 1, and the call at 110
    // goes on to the question.
    if (mode == 2 || batch_mode || now - wait_start < 10) {
        gui_wait_seconds(1);
        return 1;
    }
    wait_start = now;
    if (interrupt_state != 0) return 0;
    status_clear();
    // If the answer is yes, the next call shows the message again and starts a new ten seconds.
    lock_wait_shown = false;
    return confirm_box("Retry Confirmation", 0, "Retry lock?", 0, 0) ? 1 : 0;
}

void lock_wait_clear() {
    status_clear();
    lock_wait_shown = false;
}

int unlock_object(unsigned char* obj) {
    obj_info* info = obj_state(obj);
    if (info->handle < 0) return 0;
    // The lock bits stay set here, since the transaction still holds the lock.
    if ((info->state & OST_IN_TXN) && txn_keeps_locks()) return 0;
    set_file_driver(obj, info);
    obj_driver(IO_RELEASE, obj_io_flags(obj), info->handle, key_image, obj_reclen(obj),
               keys_of(info), info->cur_key, obj, 0);
    info->lock_word &= ~LOCK_BITS;
    return 0;
}

void unlock_all() {
    for (unsigned char* obj = first_object(); obj; obj = next_object(obj))
        if (obj_state(obj)->lock_word & LOCK_BITS) unlock_object(obj);
}

void unlock_levels() {
    rec_level* saved = engine_calls.current_level();
    for (rec_level* level = engine_calls.first_level(); level; level = level->next) {
        // unlock_all works on the current level, so each level is made current in turn and the
        // caller's is put back afterwards.
        engine_calls.set_level(level);
        unlock_all();
    }
    engine_calls.set_level(saved);
}
