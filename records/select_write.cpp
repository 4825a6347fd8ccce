// INSERT, UPDATE and DELETE at statement level: the write through the object layer, then the
// bookkeeping that keeps the current screen's SELECT (its scroll list and sort file) consistent.
#include <cstring>

#include "files/io.h"
#include "foundation/iserrno.h"
#include "records/key_image.h"
#include "records/obj_info.h"
#include "records/obj_layer.h"
#include "records/obj_records.h"
#include "records/select_int.h"
#include "records/scroll.h"
#include "screen/msg.h"

// Each write goes through the object layer first, and the SELECT's scroll list and sort file are
// touched only after it succeeds. screen_select is the SELECT kept in step; when it is null there
// is no such bookkeeping. Sort file upkeep needs both flags tested by by_position and applies to
// the SELECT's first object only.
select_ctx* screen_select = nullptr;
int screen_refresh_pending = 0;

namespace {

bool by_position(const select_ctx* ctx) {
    return (ctx->flags & (SEL_SORT_BUILT | SEL_FOR_UPDATE)) == (SEL_SORT_BUILT | SEL_FOR_UPDATE);
}

bool first_object(const select_ctx* ctx, const unsigned char* obj) {
    return !ctx->objects.empty() && ctx->objects[0]->obj == obj;
}

// A SELECT block's AFTER sections hold the objects: they have no current record then.
bool held(unsigned char* obj) {
    if (obj_state(obj)->state & OST_SEL_HELD) {
        iserrno = ISE_NO_CURRENT;
        return true;
    }
    return false;
}

}  // namespace

int sel_insert(unsigned char* obj) {
    if (obj_insert(obj, 0, nullptr) < 0) return -1;
    if (select_ctx* ctx = screen_select) {
        ctx->flags &= ~SEL_OFF_EDGES;
        // An insert adds no sort entry here; it only requests a refresh.
        if (by_position(ctx) && first_object(ctx, obj)) screen_refresh_pending = 1;
    }
    return 0;
}

int sel_update(unsigned char* obj, uint32_t field_list, int update_flags) {
    if (held(obj)) return -1;
    obj_info* info = obj_state(obj);
    // The comparison comes before obj_update. Any answer but 1 marks the object for resync and
    // keeps its present stamp.
    if ((info->state & (OST_GRID_UPDATE | OST_DB_LOCAL)) == (OST_GRID_UPDATE | OST_DB_LOCAL) &&
        !(info->state & OST_RESYNC) && get_before_image(obj, key_image, 0) >= 0 && is_same(obj, 0) != 1) {
        info->state |= OST_RESYNC;
        info->synced_stamp = info->stamp;
    }
    select_ctx* ctx = screen_select;
    // Read before the write, so the test after it uses the driving SELECT as it stood at the call.
    bool driven = ctx && info->driving_select == ctx->desc;
    if (obj_update(obj, update_flags, nullptr, field_list) < 0) return -1;
    if (!ctx || !by_position(ctx) || !first_object(ctx, obj) || !driven) return 0;
    if (scroll_list* list = ctx->scroll) {
        // The record is already written by now, so a list without a current row returns 0, not an
        // error.
        if (list->current < 0 || list->current >= list->count) return 0;
        unsigned char item[PBS_SIZE];
        if (scroll_get(list, item, 0) != 0 || pos_is_null(item) || pos_is_null(item + PBS_SORT)) return 0;
        std::memcpy(pos_block, item + PBS_SORT, PB_SIZE);
        if (sort_call(ctx, IO_RESTORE_POS_KEY, ctx->sort_mode, ctx->row, ctx->row_length) < 0) return 0;
    }
    std::memcpy(key_image, obj_record(obj), obj_reclen(obj));
    // A change can take the record out of the selection: its sort entry is then deleted, otherwise
    // rewritten. A failed rewrite only warns, because the update itself succeeded.
    if (!sel_accept_rec(ctx, 0)) {
        sort_put(ctx, IO_DELETE, nullptr, 1);
    } else if (sort_put(ctx, IO_REWRITE, info->saved_pos, 1) < 0) {
        msg_printf("WARNING: Error %d updating record in sort file", iserrno);
    }
    info->state &= ~OST_RESYNC;
    return 0;
}

int sel_delete(unsigned char* obj) {
    if (held(obj)) return -1;
    select_ctx* ctx = screen_select;
    bool driven = ctx && obj_state(obj)->driving_select == ctx->desc;
    if (obj_delete(obj) < 0) return -1;
    if (!ctx) return 0;
    ctx->flags |= SEL_NO_CURRENT;
    if (scroll_list* list = ctx->scroll) {
        std::vector<unsigned char> item(list->item_size);
        if ((ctx->flags & SEL_FOR_UPDATE) && scroll_get(list, item.data(), 0) == 0) {
            // Only the row's leading position is cleared; min keeps the fill inside an item
            // shorter than PB_SIZE.
            std::memset(item.data(), 0, std::min<size_t>(PB_SIZE, item.size()));
            scroll_put(list, item.data(), 1);
        }
    } else if (by_position(ctx) && first_object(ctx, obj) && driven && sort_put(ctx, IO_DELETE, nullptr, 1) < 0) {
        // With a refresh pending, a missing current record passes without a warning.
        if (!(screen_refresh_pending && iserrno == ISE_NO_CURRENT))
            msg_printf("WARNING: Error %d deleting record from sort file", iserrno);
    }
    return 0;
}
