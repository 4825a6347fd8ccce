// Closing objects, CLOSE ALL, the final close at program end, and REMOVE.
#include "records/obj_close.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/io.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "records/engine_services.h"
#include "records/memfile.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"
#include "records/obj_locks.h"
#include "records/obj_records.h"
#include "records/scroll.h"
#include "records/select.h"
#include "screen/runtime.h"

// Closes program objects in widening scope: close_all_objects walks the levels,
// close_level_objects walks one level's objects, and close_object ends the driver handles of a
// single one. At the final close temporary objects also pass through remove_object, which first
// closes the level's other objects open under the same file name. Objects and their states are
// looked up in the current level, so the level must be set before its objects are touched. Driver
// calls go to cur_driver, so set_file_driver has to run for an object first.
int close_object(unsigned char* obj, int remember) {
    obj_info* info = obj_state(obj);
    set_file_driver(obj, info);
    int flags = obj_io_flags(obj);
    if (info->lookup_handle >= 0) {
        obj_driver(IO_CLOSE, flags, info->lookup_handle, nullptr, obj_reclen(obj), keys_of(info), 0, obj, 0);
        info->lookup_handle = -1;
    }
    // While its transaction bit is set, an object of kind 'I' keeps its main handle, position and
    // buffer; only the lookup handle has been closed by now.
    if ((info->state & OST_IN_TXN) && obj_kind(obj, info) == 'I') return 0;
    // The zeroes are tested below: unless the position call fills pos_block, pos_is_null leads to
    // the object being marked as having no current record.
    std::memset(pos_block, 0, sizeof pos_block);
    if (remember && info->handle >= 0 && obj_has_current(info)) {
        obj_driver(IO_SAVE_POS, flags, info->handle, list_image, obj_reclen(obj), keys_of(info), info->cur_key, obj, 0);
        std::memcpy(info->saved_pos, pos_block, sizeof info->saved_pos);
    } else {
        // Only a file closed with its position remembered comes back to its record on the next
        // open; after any other close the reopen positions afresh. A file that is closed
        // already keeps what was remembered when it was closed.
        if (!remember || info->handle >= 0) std::memset(info->saved_pos, 0, sizeof info->saved_pos);
        info->driving_select = 0;
    }
    int r = 0;
    if (info->handle >= 0) {
        if (pos_is_null(pos_block)) info->state |= OST_NO_CURRENT;
        iserrno = 0;
        r = obj_driver(IO_CLOSE, flags, info->handle, nullptr, obj_reclen(obj), keys_of(info), 0, obj, 0);
        // A negative result counts as a failure only when iserrno was set too, which is why it is
        // cleared before the call.
        if (r < 0 && iserrno == 0) r = 0;
        info->handle = -1;
        info->lock_word &= ~LOCK_BITS;
    }
    std::free(info->owned_buf);
    info->owned_buf = nullptr;
    return r;
}

int close_level_objects(int final) {
    close_level_sort_files();
    scroll_close_all();
    int bits = 0;
    for (unsigned char* obj = first_object(); obj; obj = next_object(obj)) {
        obj_info* info = obj_state(obj);
        // This bit must go before the close, or close_object would return early and leave an 'I'
        // object's main handle open.
        info->state &= ~OST_IN_TXN;
        info->stamp = 0;
        if (info->handle >= 0 || info->lookup_handle >= 0) close_object(obj, !final);
        bits |= static_cast<int>(info->state & OST_SLOT);
    }
    if (final) {
        for (unsigned char* obj = first_object(); obj; obj = next_object(obj)) {
            obj_info* info = obj_state(obj);
            if (info->state & OST_TEMPORARY) remove_object(obj);
            info->keys.clear();
        }
        // The level's work files go with their owners: its SELECTs (sort files and scroll
        // lists), the scroll lists of its objects and of its other owners, its memory files.
        free_level_selects();
        for (unsigned char* obj = first_object(); obj; obj = next_object(obj)) {
            obj_info* info = obj_state(obj);
            scroll_free(info->scroll);
            info->scroll = nullptr;
        }
        while (scroll_list* list = scroll_level_head()) scroll_free(list);
        memfile_close_all(1);
    }
    return bits;
}

void close_all_objects(int final) {
    rec_level* first = engine_calls.first_level();
    if (!first || !first->ops) return;
    if (txn_state != 0) {
        rollback_trans();
        // The nested call gets past this block only with txn_state back at 0, so the rollback has
        // to come first. The fatal error comes last, when the files are already closed.
        close_all_objects(final);
        fatal_error("%s", final ? "TRANSACTION active upon termination (transaction rolled back)"
                                : "CLOSE ALL during TRANSACTION (transaction rolled back)");
    }
    screen_rt_calls.close_quick_links();
    rec_level* saved = engine_calls.current_level();
    int bits = 0;
    for (rec_level* level = engine_calls.first_level(); level; level = level->next) {
        engine_calls.set_level(level);
        bits |= close_level_objects(final);
    }
    engine_calls.set_level(saved);
    if (bits) io_rdbms(IO_FINISH, bits, -1, nullptr, 0, nullptr, 0, nullptr, 0);
    io_rdbms(IO_FINISH, 0, -1, nullptr, 0, nullptr, 0, nullptr, 0);
    if (final) io_use_clock = 0;
}

int remove_object(unsigned char* obj) {
    obj_info* info = obj_state(obj);
    if (info->handle >= 0 || info->lookup_handle >= 0) {
        uint32_t txn = info->state & OST_IN_TXN;
        close_object(obj, 0);
        info->state |= txn;
    }
    // A copy is needed because obj_file_name returns one static buffer, which the loop overwrites
    // with the names of other objects.
    std::string name = obj_file_name(obj);
    for (unsigned char* other = first_object(); other; other = next_object(other)) {
        if (other == obj) continue;
        obj_info* o = obj_state(other);
        if ((o->handle >= 0 || o->lookup_handle >= 0) && name == obj_file_name(other)) close_object(other, 0);
    }
    // Closing other objects may have moved cur_driver and cur_obj_desc to them, so this object's
    // driver is chosen again for the erase.
    set_file_driver(obj, info);
    char path[262];
    // Resolving the name can change the slot and local bits of the state, so it has to come before
    // obj_io_flags reads them for the erase.
    std::snprintf(path, sizeof path, "%s", resolve_obj_file(obj));
    int r = 0;
    if (path[0]) r = obj_driver_wait(IO_ERASE, obj_io_flags(obj), -1, path, obj_reclen(obj), nullptr, 0, obj, 0);
    // Cleared only after the erase, whose flags carry 0x1000 for a temporary object.
    info->state &= ~OST_TEMPORARY;
    lock_wait_done();
    // With kind 0 the next driver choice goes back to the descriptor's letter.
    info->kind = 0;
    return r;
}
