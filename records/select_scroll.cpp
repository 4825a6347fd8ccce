// Restarting a SELECT, the scroll list of a screen SELECT and its replay, re-reading the current
// row's record, rewinding and reseeking onto the record the program holds, and the small queries
// of the screen code.
#include <cstring>

#include "files/io.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "records/engine_services.h"
#include "records/join.h"
#include "records/key_image.h"
#include "records/obj_info.h"
#include "records/obj_layer.h"
#include "records/obj_open.h"
#include "records/obj_records.h"
#include "records/select_int.h"
#include "records/scroll.h"
#include "screen/collate.h"
#include "screen/runtime.h"

namespace {

constexpr int DIR_NEXT = 1, DIR_PREV = 2;

// This is what the program holds now, as opposed to the SELECT's row buffer; sel_rewind and
// order_values_differ depend on that difference.
const unsigned char* program_value(const sel_item* it) {
    if (it->object) return obj_record(it->object->obj) + it->record_offset;
    return engine_calls.field_addr(nullptr, it->field, 0, nullptr);
}

// A union gets a list in any case. Otherwise a built sort file needs none, since sort_read can
// step both ways in it, nor does a SELECT over memory files alone without grouping.
bool wants_scroll(const select_ctx* ctx) {
    if (ctx->flags & SEL_UNION) return true;
    if (ctx->flags & SEL_SORT_BUILT) return false;
    bool all_memory = true;
    for (auto& o : ctx->objects) all_memory = all_memory && o->obj[OBJ_FILE_TYPE] == 'M';
    bool grouping = !ctx->group_list.empty() || sel_be24(ctx->desc, SD_HAVING) || sel_be24(ctx->desc, SD_AGGRS);
    return !(all_memory && !grouping);
}

}  // namespace

// Puts the SELECT back before its first row. A built sort file is kept and only repositioned,
// unless statement_mode is set; then it is erased and filled again. Returns -1 when
// create_sort_file does.
int restart_select(select_ctx* ctx, int statement_mode, int reverse, int no_abort) {
    ctx->flags &= ~(SEL_NO_CURRENT | SEL_OFF_START | SEL_OFF_END | SEL_REWOUND | SEL_REFILLING | SEL_RESTART_CLEAR |
                    SEL_REVERSE | SEL_FOUND);
    ctx->flags |= SEL_NO_ROW_YET;
    if (reverse) ctx->flags |= SEL_REVERSE;
    reset_outer_aggrs(ctx);
    scroll_free(ctx->scroll);
    // Cleared at once because the early return below leaves without making a new list.
    ctx->scroll = nullptr;
    if (ctx->member) {
        free_select(ctx->member);
        ctx->member = nullptr;
    }
    if (!statement_mode && (ctx->flags & SEL_SORT_BUILT)) {
        sort_call(ctx, IO_POSITION, ctx->sort_mode | (reverse ? IOF_LAST : IOF_FIRST), ctx->row, ctx->row_length);
    } else if (ctx->flags & (SEL_SORT_REQUIRED | SEL_SORT_BUILT)) {
        // The sort counts as required again until sort_built swaps the flags back, so a failed or
        // cancelled fill does not pass for a finished one.
        ctx->flags = (ctx->flags & ~SEL_SORT_BUILT) | SEL_SORT_REQUIRED;
        if (ctx->sort_handle >= 0) {
            sort_call(ctx, IO_CLOSE, ctx->sort_mode, nullptr, 0);
            ctx->sort_handle = -1;
        }
        sort_erase(ctx);
        if (create_sort_file(ctx, no_abort) < 0) return -1;
    }
    // Has to follow the sort step, because wants_scroll looks at SEL_SORT_BUILT. A SELECT for
    // update lists positions, any other lists whole rows.
    if ((ctx->flags & SEL_SCREEN) && wants_scroll(ctx))
        ctx->scroll = scroll_new((ctx->flags & SEL_FOR_UPDATE) ? int(PBS_SIZE) : ctx->row_length);
    return 0;
}

// Makes the next select_next start at the ORDER BY values the program holds. Without a sort file
// SEL_REWOUND does it: range_start and set_unbound_parts then leave the ordered parts alone. With
// one, the values go into the row and the file is positioned by them.
void sel_rewind(select_ctx* ctx) {
    ctx->flags &= ~SEL_OFF_EDGES;
    ctx->flags |= SEL_NO_CURRENT;
    if (ctx->scroll) {
        scroll_reset(ctx->scroll, 0, 0);
        ctx->flags |= SEL_REFILLING;
    }
    if (!(ctx->flags & SEL_SORT_BUILT)) {
        ctx->flags |= SEL_REWOUND;
        return;
    }
    for (sel_item* it : ctx->order_list)
        std::memcpy(ctx->row + it->row_offset, program_value(it), fld_bytes(it->field));
    // The key of a DISTINCT sort file also covers the columns outside ORDER BY. They get their
    // lowest value, or the highest when reversed, so the position falls ahead of all rows with
    // these order values.
    if (ctx->flags & SEL_DISTINCT)
        for (auto& it : ctx->items) {
            if (!(it->flags & SI_SELECTED) || (it->flags & SI_ORDERED) || it->row_offset < 0) continue;
            set_extreme_value(ctx->row + it->row_offset, it->field, (ctx->flags & SEL_REVERSE) != 0);
        }
    sort_call(ctx, IO_POSITION, ctx->sort_mode, ctx->row, ctx->row_length);
}

// For update the item is the record's position, with which the row begins, and the row's place in
// the sort file; scroll_next reads the record again from these.
void sel_scroll_add(select_ctx* ctx) {
    if (!(ctx->flags & SEL_FOR_UPDATE)) {
        scroll_put(ctx->scroll, ctx->row, 0);
        return;
    }
    unsigned char item[PBS_SIZE];
    std::memcpy(item + PBS_ROW, ctx->row, PB_SIZE);
    std::memcpy(item + PBS_SORT, ctx->sort_pos, PB_SIZE);
    scroll_put(ctx->scroll, item, 0);
}

// Returns what scroll_get returns. For update, each listed record is read and tested again,
// because it may have changed or gone since it was listed.
int scroll_next(select_ctx* ctx, int direction) {
    int step = (direction == 1 || direction == 16) ? 1 : -1;
    // The list is filled in reading order, so on a reversed SELECT direction 2 steps forward
    // through it.
    if (ctx->flags & SEL_REVERSE) step = -step;
    scroll_list* list = ctx->scroll;
    if (!(ctx->flags & SEL_FOR_UPDATE)) return scroll_get(list, ctx->row, step);
    sel_object* o = ctx->objects.empty() ? nullptr : ctx->objects[0].get();
    for (;;) {
        unsigned char item[PBS_SIZE];
        int r = scroll_get(list, item, step);
        if (r != 0) return r;
        std::memcpy(ctx->row, item, PB_SIZE);
        // obj_restore_position takes its position from pos_block, so this copy must come before
        // the call.
        std::memcpy(pos_block, item, PB_SIZE);
        std::memcpy(ctx->sort_pos, item + PBS_SORT, PB_SIZE);
        if (o && !pos_is_null(item) && obj_restore_position(o->obj, 0, 0) == 0 &&
            read_current(o->obj, 0, key_image, o->field_list) >= 0 && sel_accept_rec(ctx, 0))
            return 0;
        // The item goes back with a zeroed record position and the walk continues the same way,
        // until a record passes or the list ends.
        std::memset(item, 0, PB_SIZE);
        scroll_put(list, item, 1);
    }
}

// Puts the object on the last listed record that still has a position. Lists that are not for
// update hold rows without positions and are left alone, though OST_RESYNC is cleared in every
// case.
void sel_scroll_sync(unsigned char* obj, select_ctx* ctx) {
    obj_info* info = obj_state(obj);
    info->state &= ~OST_RESYNC;
    scroll_list* list = ctx->scroll;
    if ((ctx->flags & SEL_OFF_EDGES) || !list || !(ctx->flags & SEL_FOR_UPDATE)) return;
    int32_t index = list->current;
    std::vector<unsigned char> item(list->item_size);
    unsigned char last[PB_SIZE] = {};
    bool any = false;
    // Step 0 comes first so that the current item counts too.
    for (int r = scroll_get(list, item.data(), 0); r == 0; r = scroll_get(list, item.data(), 1))
        if (!pos_is_null(item.data())) {
            std::memcpy(last, item.data(), PB_SIZE);
            any = true;
        }
    if (any) {
        std::memcpy(pos_block, last, PB_SIZE);
        obj_restore_position(obj, 0, 1);
    }
    // The walk above moved the list's current item; the reader's place is put back.
    list->current = index;
}

// Empties the list and starts it again with the object's current record as its one item; without a
// current record it stays empty. With ctx the SELECT's list is used, unless rows come from a sort
// file; without ctx it is the object's own.
void scroll_restart(unsigned char* obj, select_ctx* ctx) {
    obj_info* info = obj_state(obj);
    info->state &= ~OST_RESYNC;
    scroll_list* list;
    if (ctx) {
        list = (ctx->flags & SEL_SORT_BUILT) ? nullptr : ctx->scroll;
        ctx->flags |= SEL_REFILLING;
    } else {
        list = info->scroll;
        info->state |= OST_SCROLL_STALE;
    }
    if (!list) return;
    scroll_reset(list, list->reversed, 0);
    if (!obj_has_current(info)) return;
    std::memcpy(pos_block, info->saved_pos, PB_SIZE);
    obj_restore_position(obj, 0, 1);
    std::vector<unsigned char> item(list->item_size, 0);
    // The copy is held to the item's size, and bytes behind the position stay zero.
    std::memcpy(item.data(), info->saved_pos, std::min<size_t>(PB_SIZE, item.size()));
    scroll_put(list, item.data(), 0);
    if (ctx && !ctx->objects.empty()) {
        ctx->objects[0]->state = 0;
        ctx->objects[0]->restart = 0;
        ctx->flags &= ~SEL_OFF_EDGES;
    }
}

// 0 is on a row, -1 before the first, 1 past the last, and -2 no usable row. The scroll list
// answers first; once its current item is past the end, the flags decide.
int sel_row_state(select_ctx* ctx) {
    if (scroll_list* list = ctx->scroll) {
        if (list->current < 0) return -1;
        if (list->current < list->count) {
            if (!(ctx->flags & SEL_FOR_UPDATE)) return 0;
            unsigned char item[PBS_SIZE];
            if (scroll_get(list, item, 0) != 0 || pos_is_null(item)) return -2;
            return 0;
        }
    }
    if (ctx->flags & SEL_OFF_START) return -1;
    if (ctx->flags & SEL_OFF_END) return 1;
    if (ctx->flags & (SEL_NO_CURRENT | SEL_NO_ROW_YET)) return -2;
    return 0;
}

// With ctx, obj must be the SELECT's first object. The record is read into key_image and tested
// again, since a change may have taken it out of the SELECT; load then hands the row to the
// program.
int sel_reread(unsigned char* obj, select_ctx* ctx, int lock, int load) {
    if (ctx) {
        if (ctx->objects.empty() || ctx->objects[0]->obj != obj) fatal_error("Internal error - lost object in sel_reread");
        int r = read_current(obj, lock ? NAV_LOCK : 0, key_image, ctx->objects[0]->field_list);
        if (r < 0) return r;
        if (sel_accept_rec(ctx, 0)) {
            if (load) sel_load_row(ctx);
            return 0;
        }
        // A record that no longer fits is reported like a missing one, and the SELECT loses its
        // current row.
        iserrno = ISE_NO_RECORD;
        ctx->flags |= SEL_NO_CURRENT;
        return -1;
    }
    obj_info* info = obj_state(obj);
    if (info->state & (OST_NO_CURRENT | OST_SEL_HELD)) {
        iserrno = ISE_NO_RECORD;
        return -1;
    }
    if (read_current(obj, lock ? NAV_LOCK : 0, nullptr, 0) < 0) return -1;
    join_record(obj);
    return 0;
}

// The object's record is not touched until the image has passed the test: the SELECT's own
// conditions, or without ctx is_same over same_parts, which a negative value skips. Then the
// fields are copied and the joins redone.
int restore_before_image(unsigned char* obj, select_ctx* ctx, int same_parts) {
    uint32_t fields = ctx && !ctx->objects.empty() && ctx->objects[0]->obj == obj ? ctx->objects[0]->field_list : 0;
    if (get_before_image(obj, key_image, fields) < 0) return -1;
    if (ctx ? !sel_accept_rec(ctx, 0) : (same_parts >= 0 && !is_same(obj, same_parts))) return -1;
    copy_field_list(obj, fields, obj_record(obj), key_image);
    join_listed(obj, fields);
    return 0;
}

// Without ORDER BY nothing can differ and the result is 0.
int order_values_differ(select_ctx* ctx) {
    for (sel_item* it : ctx->order_list)
        if (key_cmp(ctx->row + it->row_offset, program_value(it), fld_elem(it->field), fld_sizew(it->field))) return -1;
    return 0;
}

// Finds the place of the held record again. PLAIN accepts the first row reached; BY_POSITION walks
// the rows with equal order values until the saved position turns up; BY_VALUES starts from a
// record that is not current and becomes BY_POSITION if the next record has the same order values.
int reseek_select(select_ctx* ctx, int reverse, int find_current, int filtered) {
    enum { PLAIN, BY_POSITION, BY_VALUES } mode = PLAIN;
    unsigned char saved[PB_SIZE] = {};
    sel_object* o = ctx->objects.empty() ? nullptr : ctx->objects[0].get();
    if (reverse) {
        // Each reverse call turns the direction around, while other calls go back to forward. The
        // item count has to be looked at before sel_rewind empties the list.
        ctx->flags ^= SEL_REVERSE;
        ctx->flags &= ~SEL_STAY;
        if (ctx->scroll && ctx->scroll->count > 0) ctx->flags |= SEL_STAY;
    } else {
        ctx->flags &= ~(SEL_REVERSE | SEL_STAY);
        if (find_current && o) {
            int type = o->obj[OBJ_FILE_TYPE];
            // A search by position needs a single object read for update; without ORDER BY, file
            // types 'I' and 'M' are left to PLAIN as well.
            bool plain = ctx->objects.size() > 1 || !(ctx->flags & SEL_FOR_UPDATE) ||
                         (ctx->order_list.empty() && (type == 'I' || type == 'M'));
            if (!plain) {
                obj_info* info = obj_state(o->obj);
                if (info->state & (OST_NO_CURRENT | OST_SEL_HELD)) {
                    mode = BY_VALUES;
                } else if (obj_save_position(o->obj) >= 0) {
                    mode = BY_POSITION;
                    // Copied aside because the fetches below change info->saved_pos, which the
                    // loop compares with it.
                    std::memcpy(saved, info->saved_pos, PB_SIZE);
                }
            }
        }
    }
    sel_rewind(ctx);
    int dir = (ctx->flags & SEL_REVERSE) ? DIR_PREV : DIR_NEXT;
    if (mode == BY_VALUES) {
        // Nothing follows the held place, so the search runs once more in reverse. That call skips
        // the block that sets a mode, so it cannot recurse again.
        if (obj_read_seq(o->obj, dir == DIR_NEXT ? NAV_NEXT : NAV_PREVIOUS, key_image, o->field_list) < 0)
            return reseek_select(ctx, 1, 0, filtered);
        bool same = true;
        for (sel_item* it : ctx->order_list)
            if (it->object == o &&
                key_cmp(key_image + it->record_offset, obj_record(o->obj) + it->record_offset, fld_elem(it->field),
                        fld_sizew(it->field)))
                same = false;
        if (same && obj_save_position(o->obj) >= 0) {
            mode = BY_POSITION;
            std::memcpy(saved, obj_state(o->obj)->saved_pos, PB_SIZE);
        } else {
            ctx->flags |= SEL_STAY;
        }
    }
    int r = select_next(ctx, dir);
    // Both flags serve one fetch: left set, SEL_REWOUND would hold ordered parts at old values on
    // later moves.
    ctx->flags &= ~(SEL_REWOUND | SEL_STAY);
    if (mode == BY_POSITION && r == 0) {
        bool found = false;
        while (r == 0) {
            obj_info* info = obj_state(o->obj);
            if (std::memcmp(info->saved_pos, saved, PB_SIZE) == 0) {
                found = true;
                break;
            }
            if (order_values_differ(ctx)) break;
            r = select_next(ctx, dir);
        }
        // The search has moved past its starting point, so it rewinds and takes the first row
        // there under PLAIN's check.
        if (!found) {
            sel_rewind(ctx);
            r = select_next(ctx, dir);
            ctx->flags &= ~(SEL_REWOUND | SEL_STAY);
            mode = PLAIN;
        }
    }
    // Rows with the held order values no longer exist. The SELECT is left rewound at that place
    // and -1 tells the caller that no row was loaded.
    if (mode == PLAIN && !reverse && r == 0 && order_values_differ(ctx)) {
        sel_rewind(ctx);
        ctx->flags |= SEL_STAY;
        return -1;
    }
    if (r != 0) return r;
    sel_load_row(ctx);
    // The filter judges the loaded row, so each candidate is loaded first, and order values are
    // compared with the row loaded last.
    while (filtered && screen_rt_calls.grid_filter_row() != 0) {
        r = select_next(ctx, dir);
        if (r != 0) return r;
        if (order_values_differ(ctx)) return -1;
        sel_load_row(ctx);
    }
    return 0;
}

int refresh_grid(scr_window* grid) {
    // Cleared before the call, so a refresh requested during it stays pending.
    screen_refresh_pending = 0;
    screen_rt_calls.grid_reposition(grid, 1);
    return 1;
}

// A field counts when selected itself or when it is a member of an object taken whole.
int sel_has_field(select_ctx* ctx, uint32_t field) {
    for (auto& it : ctx->items)
        if ((it->flags & SI_SELECTED) && it->field == field) return 1;
    for (auto& o : ctx->objects)
        if (o->flags & SO_WHOLE)
            for (uint32_t m = get_be24(o->obj + OBJ_MEMBERS); m; m = sel_be24(m, RECF_NEXT_OBJ))
                if (sel_be24(m, RECF_FIELD) == field) return 1;
    return 0;
}
