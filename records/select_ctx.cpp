// SELECT contexts: building one from its compiled select_desc, laying out its row, opening its
// objects, the level's list of active SELECTs and freeing them.
#include <algorithm>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "records/engine_services.h"
#include "records/memfile.h"
#include "records/obj_info.h"
#include "records/obj_open.h"
#include "records/select_int.h"
#include "records/scroll.h"
#include "screen/msg.h"

namespace {

// Builds and frees the run-time context of a SELECT. plan_select links it into its level's list,
// turns the compiled tables into items and objects, has a plan chosen, lays out the row and then
// opens the objects and restarts the SELECT. The order matters: the layout needs the plan's key
// lengths and added items, and the copy list needs the layout's offsets. The context owns its
// items and objects, while the other lists hold plain pointers to them. free_select undoes the
// work and also serves the failure paths.
select_ctx*& head_of(rec_level* level) { return level->lists.selects; }

// Replaces the compiled order by the grid's columns, behind the items at the head of the compiled
// order that are marked SI_SINGLE.
void grid_sort_order(select_ctx* ctx, const sel_sort_column* cols) {
    // This also takes off the marks build_select has just set for GROUP BY; items that stay in the
    // order get theirs back below.
    for (auto& it : ctx->items) it->flags &= ~(SI_ORDERED | SI_DESC);
    ctx->order_list.clear();
    uint32_t chain = sel_be24(ctx->desc, SD_ORDER);
    if (!chain) chain = sel_be24(ctx->desc, SD_GROUP);
    for (uint32_t e = chain; e; e = sel_be24(e, QN_NEXT)) {
        sel_item* it = sel_item_of(ctx, sel_be24(e, QN_ENTRY));
        // Stops at the first item that is not single: of single, single, other, single the first
        // two are kept.
        if (!it || !(it->flags & SI_SINGLE)) break;
        it->flags |= SI_ORDERED;
        ctx->order_list.push_back(it);
    }
    for (const sel_sort_column* c = cols; c && c->field; c++) {
        sel_item* found = nullptr;
        for (auto& it : ctx->items)
            if (it->field == c->field && !(it->flags & SI_HOST)) {
                found = it.get();
                break;
            }
        if (!found) {
            // A column without an item can still be shown from an object whose whole record is in
            // the row, so an item is added for it. The loop runs over objects, not items, so the
            // added item does not disturb it.
            for (auto& o : ctx->objects) {
                if (!(o->flags & SO_WHOLE)) continue;
                for (uint32_t m = get_be24(o->obj + OBJ_MEMBERS); m; m = sel_be24(m, RECF_NEXT_OBJ))
                    if (sel_be24(m, RECF_FIELD) == c->field) {
                        found = sel_add_field(ctx, c->field, o.get());
                        break;
                    }
                if (found) break;
            }
        }
        // The columns before the unknown one stay in force; the ones after it are dropped.
        if (!found) {
            msg_printf("%s: %s", msg_text(10047), fld_name(c->field));
            status_flush();
            break;
        }
        uint32_t mark = SI_ORDERED | (c->ascending ? 0u : SI_DESC);
        found->flags |= mark;
        // Joined fields share one value, so the direction is set on the whole ring, replacing an
        // earlier one. The walk ends at a null link or back at its start.
        for (sel_item* r = found->ring; r && r != found; r = r->ring) r->flags = (r->flags & ~SI_DESC) | mark;
        ctx->order_list.push_back(found);
    }
}

// Links a field of the enclosing SELECT to that SELECT's item of the same field of the same
// object, or failing that to the object's record buffer.
void link_outer(select_ctx* outer, sel_item* it) {
    uint32_t from = sel_be24(it->entry, SF_FROM);
    const unsigned char* obj = from ? table_at(sel_be24(from, FROM_OBJ)) : nullptr;
    // The match may itself be an enclosing field of the outer SELECT; sel_value_at then follows
    // the links outwards, one SELECT at a time.
    for (auto& o : outer->items)
        if (o->field == it->field && !(o->flags & (SI_HOST | SI_EXPRESSION)) &&
            ((o->object && o->object->obj == obj) || ((o->flags & SI_ENCLOSING) && o->outer_obj == obj))) {
            it->outer = o.get();
            return;
        }
    if (!obj) return;
    it->outer_obj = obj;
    // The offset is now that of the field in the outer object's record, which sel_value_at adds to
    // the record's address.
    it->record_offset = static_cast<int16_t>(rec_offs(table_offset(obj), it->field));
}

void build_select(select_ctx* ctx, const sel_sort_column* cols) {
    uint32_t d = ctx->desc;
    for (uint32_t e = sel_be24(d, SD_FIELDS); e; e = sel_be24(e, SF_NEXT)) {
        // No object is given yet: the FROM loop below attaches the item once its object exists.
        sel_item* it = sel_add_field(ctx, sel_be24(e, SF_FIELD), nullptr);
        it->entry = e;
        it->ranges = sel_be24(e, SF_RANGES);
        it->flags = sel_be16(e, SF_FLAGS);
        if (it->flags & SI_EXPRESSION) {
            it->expression = sel_be24(e, SF_EXPR);
            ctx->expr_items.push_back(it);
        }
    }
    // Rings are linked after the items are all made, because a link may point to a later entry. A
    // missing link or one to itself leaves the item alone in its ring.
    for (auto& it : ctx->items) {
        uint32_t link = sel_be24(it->entry, SF_RING);
        sel_item* other = link && link != it->entry ? sel_item_of(ctx, link) : nullptr;
        it->ring = other ? other : it.get();
    }
    for (uint32_t f = sel_be24(d, SD_FROM); f; f = sel_be24(f, FROM_NEXT)) {
        if (sel_be16(f, FROM_FLAGS) & SO_ENCLOSING) continue;  // read by the enclosing SELECT
        if (ctx->object_count >= SEL_MAX_OBJECTS) fatal_error("Too many objects in FROM list");
        auto o = std::make_unique<sel_object>();
        o->from = f;
        o->obj = const_cast<unsigned char*>(table_at(sel_be24(f, FROM_OBJ)));
        o->key = op_table_base[f + FROM_HINT];
        o->flags = sel_be16(f, FROM_FLAGS);
        o->position = static_cast<int16_t>(sel_be16(f, FROM_POSITION));
        o->join_group = sel_be16(f, FROM_GROUP);
        o->parent_group = sel_be16(f, FROM_PARENT);
        o->field_list = sel_be24(f, FROM_FIELD_LIST);
        for (auto& it : ctx->items) {
            // Host fields, expressions and enclosing fields stay without an object, so they are
            // not copied from a record.
            if (it->flags & (SI_HOST | SI_EXPRESSION | SI_ENCLOSING) || sel_be24(it->entry, SF_FROM) != f) continue;
            it->object = o.get();
            it->record_offset = static_cast<int16_t>(rec_offs(table_offset(o->obj), it->field));
            o->items.push_back(it.get());
        }
        ctx->objects.push_back(std::move(o));
        ctx->object_count++;
    }
    for (auto& it : ctx->items)
        if ((it->flags & SI_ENCLOSING) && ctx->enclosing) link_outer(ctx->enclosing, it.get());
    // Slots are indexed by aggregate number, hence one more than the count: a count of 3 gives
    // slots 0 to 3, and a number 5 grows them to 6. Slots without a desc are passed over.
    ctx->aggrs.assign(sel_be16(d, SD_AGGR_COUNT) + 1, aggr_slot{});
    for (uint32_t a = sel_be24(d, SD_AGGRS); a; a = sel_be24(a, AG_NEXT)) {
        unsigned n = sel_be16(a, AG_NUMBER);
        if (n >= ctx->aggrs.size()) ctx->aggrs.resize(n + 1);
        aggr_slot& s = ctx->aggrs[n];
        s.desc = a;
        s.size = sel_be16(a, AG_SIZEWORD);
        // COUNT keeps its result in the slot's count and needs no value bytes. The test for
        // numbers must agree with the one in proc_aggr, which copies a double into this space.
        if (aggr_token(a) != KW_COUNT)
            s.value.assign((s.size & 0x7800) ? sizeof(double) : s.size, 0);
    }
    for (uint32_t e = sel_be24(d, SD_GROUP); e; e = sel_be24(e, QN_NEXT))
        if (sel_item* it = sel_item_of(ctx, sel_be24(e, QN_ENTRY))) {
            // Group fields must be in order because group_break compares neighbouring rows only.
            it->flags |= SI_ORDERED;
            ctx->group_list.push_back(it);
        }
    if (!ctx->group_list.empty()) ctx->flags |= SEL_GROUPING;
    if (cols) {
        grid_sort_order(ctx, cols);
    } else if (sel_be24(d, SD_ORDER) == sel_be24(d, SD_GROUP)) {
        ctx->order_list = ctx->group_list;
    } else {
        for (uint32_t e = sel_be24(d, SD_ORDER); e; e = sel_be24(e, QN_NEXT))
            if (sel_item* it = sel_item_of(ctx, sel_be24(e, QN_ENTRY))) {
                it->flags |= SI_ORDERED;
                ctx->order_list.push_back(it);
            }
    }
}

// The copies of each object's placed fields into the row, adjacent fields (in the record and in
// the row alike) joined into one move; and what completes a row, from the items' flags.
void plan_row_work(select_ctx* ctx) {
    for (auto& o : ctx->objects) {
        o->copies.clear();
        for (const sel_item* it : o->items)
            if (it->row_offset >= 0)
                o->copies.push_back({it->record_offset, it->row_offset, static_cast<uint16_t>(fld_bytes(it->field))});
        // Sorted by record offset, fields that touch in the record become neighbours, so one pass
        // can join them.
        std::sort(o->copies.begin(), o->copies.end(), [](const sel_copy_run& a, const sel_copy_run& b) {
            return a.record_offset != b.record_offset ? a.record_offset < b.record_offset : a.row_offset < b.row_offset;
        });
        size_t kept = 0;
        for (size_t i = 0; i < o->copies.size(); ++i) {
            const sel_copy_run& c = o->copies[i];
            sel_copy_run* last = kept ? &o->copies[kept - 1] : nullptr;
            // Both sides must continue without a gap: 4 bytes from record 10 to row 4 and 6 bytes
            // from record 14 to row 8 become one move of 10 bytes. The result is packed into the
            // front of the same vector, since kept never passes i.
            if (last && c.record_offset == last->record_offset + last->bytes &&
                c.row_offset == last->row_offset + last->bytes) {
                last->bytes = static_cast<uint16_t>(last->bytes + c.bytes);
                continue;
            }
            o->copies[kept++] = c;
        }
        o->copies.resize(kept);
    }
    ctx->derived_checks.clear();
    ctx->enclosing_items.clear();
    ctx->row_exprs.clear();
    for (auto& it : ctx->items) {
        // The first ring member with a place in the row is enough for the comparison.
        if (it->flags & SI_DERIVED)
            for (const sel_item* r = it->ring; r && r != it.get(); r = r->ring)
                if (r->row_offset >= 0) {
                    ctx->derived_checks.emplace_back(it.get(), r);
                    break;
                }
        if ((it->flags & SI_ENCLOSING) && it->row_offset >= 0) ctx->enclosing_items.push_back(it.get());
    }
    // Aggregate expressions are left out because group_break evaluates them when a group is
    // complete.
    for (const sel_item* it : ctx->expr_items)
        if (!(it->flags & SI_AGGREGATE)) ctx->row_exprs.push_back(it);
    ctx->where = sel_be24(ctx->desc, SD_WHERE);
}

// The row's layout. Offsets are signed 16-bit values, so a row that would reach 32,768 bytes is
// refused (-1) instead of wrapping.
int layout_row(select_ctx* ctx) {
    long at = (ctx->flags & SEL_FOR_UPDATE) ? PB_SIZE : 0;  // a row for update starts with its position
    for (auto& o : ctx->objects) {
        // Whole records are placed first, so that the items lying inside them can take their
        // offsets from them.
        if (o->flags & SO_WHOLE) {
            o->row_offset = static_cast<int16_t>(at);
            at += obj_reclen(o->obj);
            if (at > SEL_MAX_ROW) return -1;
        }
        // Holds the bound key prefix, whose length must have been set by the planner.
        if (o->bound_length > 0) o->key_buffer.assign(o->bound_length, 0);
    }
    auto inside_whole = [](const sel_item* it) {
        return it->object && (it->object->flags & SO_WHOLE) && !(it->flags & SI_EXPRESSION);
    };
    for (auto& it : ctx->items) {
        if (it->flags & SI_HOST) continue;
        if (inside_whole(it.get())) {
            // Such an item takes no space of its own: record offset 12 in a record placed at 100
            // is row offset 112.
            it->row_offset = static_cast<int16_t>(it->object->row_offset + it->record_offset);
        } else if (it->flags & (SI_SELECTED | SI_ORDERED)) {
            it->row_offset = static_cast<int16_t>(at);
            at += fld_bytes(it->field);
            if (at > SEL_MAX_ROW) return -1;
        }
    }
    // The stored row ends here. Items placed from now on are needed to complete a row but lie
    // beyond the stored length.
    ctx->row_length = static_cast<int16_t>(at);
    for (auto& it : ctx->items) {
        if (it->flags & SI_HOST || it->row_offset >= 0) continue;
        it->row_offset = static_cast<int16_t>(at);
        at += fld_bytes(it->field);
        if (at > SEL_MAX_ROW) return -1;
    }
    // For a grouping SELECT the stored length takes in those later items too.
    if (ctx->flags & SEL_GROUPING) ctx->row_length = static_cast<int16_t>(at);
    ctx->row_full = static_cast<int>(at) + 1;
    ctx->row_a.assign(ctx->row_full, 0);
    // The second buffer is the one group_break swaps with.
    if (ctx->flags & SEL_GROUPING) ctx->row_b.assign(ctx->row_full, 0);
    ctx->row = ctx->row_a.data();
    plan_row_work(ctx);
    return 0;
}

// The head moves only when this context is the head; a context linked nowhere leaves the list as
// it is.
void unlink_ctx(select_ctx* ctx) {
    select_ctx*& head = head_of(ctx->level);
    if (ctx->previous) ctx->previous->next = ctx->next;
    else if (head == ctx) head = ctx->next;
    if (ctx->next) ctx->next->previous = ctx->previous;
}

}  // namespace

select_ctx* level_selects() {
    rec_level* level = engine_calls.current_level();
    return level ? level->lists.selects : nullptr;
}

// The item starts as a ring of one, with entry 0 and no place in the row. It is held through a
// pointer, so its address stays valid when the items vector grows.
sel_item* sel_add_field(select_ctx* ctx, uint32_t field, sel_object* object) {
    auto it = std::make_unique<sel_item>();
    it->field = field;
    it->ring = it.get();
    if (object) {
        it->object = object;
        it->record_offset = static_cast<int16_t>(rec_offs(table_offset(object->obj), field));
        object->items.push_back(it.get());
    }
    ctx->items.push_back(std::move(it));
    return ctx->items.back().get();
}

sel_item* sel_item_of(select_ctx* ctx, uint32_t entry) {
    // Added items have entry 0, so a search for 0 would wrongly find one of them.
    if (!entry) return nullptr;
    for (auto& it : ctx->items)
        if (it->entry == entry) return it.get();
    return nullptr;
}

// The index follows the present order of the objects, so it must not be kept across a reordering.
// An object not in the list, or null, gives -1.
int sel_object_index(const select_ctx* ctx, const sel_object* o) {
    for (size_t i = 0; i < ctx->objects.size(); i++)
        if (ctx->objects[i].get() == o) return static_cast<int>(i);
    return -1;
}

// Finds a ring member whose value is known before the item's own object is read: a linked field of
// the enclosing SELECT or one of an earlier object. For an item of object 2 with ring members in
// objects 3 and 0, the one in 0 is returned.
sel_item* sel_join_partner(select_ctx* ctx, sel_item* item) {
    int mine = sel_object_index(ctx, item->object);
    for (sel_item* r = item->ring; r && r != item; r = r->ring) {
        if ((r->flags & SI_ENCLOSING) && (r->outer || r->outer_obj)) return r;
        if (!r->object) continue;
        int theirs = sel_object_index(ctx, r->object);
        if (theirs >= 0 && theirs < mine) return r;
    }
    return nullptr;
}

const unsigned char* sel_value_at(const select_ctx* ctx, const sel_item* item) {
    if (!(item->flags & SI_ENCLOSING)) return ctx->row + item->row_offset;
    // The enclosing pointer is tested as well because free_select clears it when the outer SELECT
    // goes, and the outer item goes with it.
    if (item->outer && ctx->enclosing) return sel_value_at(ctx->enclosing, item->outer);
    if (item->outer_obj) return obj_record(item->outer_obj) + item->record_offset;
    return ctx->row + item->row_offset;
}

// Objects already open are reused. The first one that fails ends the loop with -1, and those
// opened before it stay open.
int open_select_objects(select_ctx* ctx) {
    uint32_t screen_upd = SEL_SCREEN | SEL_FOR_UPDATE;
    for (auto& o : ctx->objects) {
        obj_info* info = obj_state(o->obj);
        if (info->handle < 0 && open_object(o->obj, 0, obj_open_mode(info), 0, 1, 1) < 0) return -1;
        info->driving_select = ctx->desc;
        info->state &= ~OST_RESYNC;
        // Both bits are needed. When an object is already held by another such SELECT,
        // SEL_SHARED_HOLD records it, so that free_select leaves the mark to the other holder.
        if ((ctx->flags & screen_upd) == screen_upd) {
            if (info->state & OST_GRID_UPDATE) ctx->flags |= SEL_SHARED_HOLD;
            else info->state |= OST_GRID_UPDATE;
        }
    }
    return 0;
}

// Returns a context already restarted, or null on failure. With no_abort clear, a missing
// enclosing SELECT or an overlong row is fatal; a failure to open or restart returns null either
// way.
select_ctx* plan_select(uint32_t select_desc, const sel_sort_column* cols, int no_abort) {
    auto* ctx = new select_ctx;
    ctx->desc = select_desc;
    ctx->level = engine_calls.current_level();
    ctx->flags = sel_be16(select_desc, SD_FLAGS) | SEL_NO_ROW_YET;
    ctx->user_sort = cols && cols->field;
    select_ctx*& head = head_of(engine_calls.current_level());
    ctx->next = head;
    if (head) head->previous = ctx;
    head = ctx;
    if (ctx->flags & SEL_CORRELATED) {
        uint32_t outer = sel_be24(select_desc, SD_ENCLOSING);
        // The search starts behind the new context and goes from newest to oldest, so the most
        // recent run of the enclosing SELECT is taken.
        for (select_ctx* c = ctx->next; c && outer; c = c->next)
            if (c->desc == outer) {
                ctx->enclosing = c;
                break;
            }
        if (!ctx->enclosing) {
            free_select(ctx);
            iserrno = ISE_NO_CURRENT;
            if (no_abort) return nullptr;
            fatal_error("Internal error - correlated SELECT outside its enclosing SELECT");
        }
    }
    build_select(ctx, cols);
    if (ctx->flags & SEL_UNION) {
        // A UNION is not planned here, so no index can supply its order or remove duplicates; both
        // call for a sort.
        if (!ctx->order_list.empty() || (ctx->flags & SEL_DISTINCT)) ctx->flags |= SEL_SORT_REQUIRED;
    } else {
        choose_plan(ctx);
        // DISTINCT needs no sort when the plan already guarantees it by key.
        if ((ctx->flags & SEL_DISTINCT) && !(ctx->flags & SEL_DISTINCT_BY_KEY)) ctx->flags |= SEL_SORT_REQUIRED;
    }
    if (select_info_mode) {
        if (ctx->flags & SEL_SORT_REQUIRED) select_info("Sort required");
        else if (!ctx->order_list.empty())
            select_info(ctx->order_list == ctx->group_list ? "Groups given by the index" : "Order given by the index");
    }
    if (layout_row(ctx) < 0) {
        select_info_close(false);
        free_select(ctx);
        // Set after the context is freed, so that the cleanup cannot replace it.
        iserrno = ISE_RECORD_TOO_LONG;
        if (no_abort) return nullptr;
        fatal_error("SELECT row longer than %d bytes", SEL_MAX_ROW);
    }
    // A UNION opens no objects here, but it is restarted like the others.
    if ((!(ctx->flags & SEL_UNION) && open_select_objects(ctx) < 0) || restart_select(ctx, 1, 0, no_abort) < 0) {
        select_info_close(true);
        free_select(ctx);
        return nullptr;
    }
    select_info_close(true);
    return ctx;
}

// Accepts null and a partly built context, provided it is already linked into its level. The
// current UNION member is freed first.
void free_select(select_ctx* ctx) {
    if (!ctx) return;
    if (ctx->member) free_select(ctx->member);
    ctx->member = nullptr;
    uint32_t screen_upd = SEL_SCREEN | SEL_FOR_UPDATE;
    if ((ctx->flags & screen_upd) == screen_upd && !ctx->objects.empty()) {
        obj_info* info = obj_state(ctx->objects[0]->obj);
        info->state |= OST_RESYNC;
        info->synced_stamp = info->stamp;
        if (!(ctx->flags & SEL_SHARED_HOLD)) info->state &= ~OST_GRID_UPDATE;
    }
    if (ctx->sort_handle >= 0) {
        sort_call(ctx, 2, ctx->sort_mode, nullptr, 0);
        ctx->sort_handle = -1;
    }
    sort_erase(ctx);
    scroll_free(ctx->scroll);
    ctx->scroll = nullptr;
    unlink_ctx(ctx);
    // Correlated SELECTs still in the list lose their link, so that they do not read values from
    // the freed context.
    for (select_ctx* c = head_of(ctx->level); c; c = c->next)
        if (c->enclosing == ctx) c->enclosing = nullptr;
    // With the global cleared, a later push stops with an internal error instead of using freed
    // memory.
    if (current_select == ctx) current_select = nullptr;
    if (screen_select == ctx) screen_select = nullptr;
    delete ctx;
}

// The head is read again on each turn because freeing one context can also free its UNION member,
// which would make a saved next pointer stale.
void free_level_selects() {
    rec_level* level = engine_calls.current_level();
    if (!level || !level->ops) return;
    while (select_ctx* c = level_selects()) free_select(c);
}

// The contexts stay in the list; just their sort files are closed, to be reopened later.
void close_level_sort_files() {
    for (select_ctx* c = level_selects(); c; c = c->next)
        sort_close(c);
}

bool select_active() { return level_selects() != nullptr; }
