// The SELECT planner: tries every permitted order of the objects, scores the keys of each object
// in its place, costs the order by a fixed model and keeps the cheapest; then turns the chosen
// keys into key parts, bound prefixes and filters. Optionally traces its work.
#include <cstdarg>
#include <cstdio>

#include "files/io.h"
#include "foundation/memory.h"
#include "foundation/hooks.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "records/obj_open.h"
#include "records/select_int.h"

// Zero keeps select_info silent. Any other value reports the chosen plan, and -1 also prints a
// line for each order that cost_order works out.
int select_info_mode = 0;
// When set, it takes the lines in place of the window. The text lies in a local buffer of
// select_info, so a sink that keeps a line must copy it.
void (*select_info_sink)(const char* line) = nullptr;

namespace {

// The SELECT information window and the row its next line goes to.
scr_window* info_window = nullptr;
int info_row = 0;
int info_rows = 0;

// A window left from an earlier plan is closed without waiting, so the new trace starts on an
// empty one. With a sink no window is opened.
void open_info_window() {
    if (select_info_sink) return;
    select_info_close(false);
    info_rows = std::max(scr_max_rows() - 1, 1);
    info_window = win_create(nullptr, 0, info_rows, scr_max_cols(), 0, 0);
    if (info_window) win_set_title(info_window, "SELECT information");
    info_row = 0;
}

// The cost stops growing once it reaches the cap; the last factor (up to some 1,500) and the
// sort and order surcharges can still take it past 32 bits, so costs are kept in 64.
constexpr uint64_t COST_CAP = 8500000;
// High bit set on a count of delivered ORDER BY entries, whose value stays in the low 15 bits:
// 0x8002 means two entries delivered and no later object can add a third.
constexpr int K_MARK = 0x8000;

// The best order so far. The arrays are indexed by position in that order, not by place in
// ctx->objects, and key 0 means the object is read without a chosen key.
struct best_plan {
    sel_object* order[SEL_MAX_OBJECTS] = {};
    int key[SEL_MAX_OBJECTS] = {};
    bool reverse[SEL_MAX_OBJECTS] = {};
    bool single[SEL_MAX_OBJECTS] = {};
    unsigned joined = 0;
    uint64_t cost = 0;  // 64 bits: the capped product and the sort and order surcharges fit
    bool found = false;
    bool sort = false;
};

// State of the search: order holds the objects placed so far, by position, while placed is indexed
// like ctx->objects. The arrays are of fixed size, which is why choose_plan checks the object
// count before the search starts.
struct planner {
    select_ctx* ctx = nullptr;
    int n = 0;
    int n_order = 0;
    sel_object* order[SEL_MAX_OBJECTS] = {};
    bool placed[SEL_MAX_OBJECTS] = {};
    best_plan best;
};

// A bounded line: appends are cut at the buffer's end, never beyond it.
struct line_buf {
    char text[512] = {};
    size_t len = 0;
    void add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (len >= sizeof text - 1) return;
        va_list ap;
        va_start(ap, fmt);
        int r = std::vsnprintf(text + len, sizeof text - len, fmt, ap);
        va_end(ap);
        // vsnprintf returns the length it wanted, not what it stored, so a cut line must be
        // clamped here or the next append would start past the buffer.
        if (r > 0) len = std::min(sizeof text - 1, len + static_cast<size_t>(r));
    }
};

sel_item* item_of_field(sel_object* o, uint32_t fld) {
    for (sel_item* it : o->items)
        if (it->field == fld) return it;
    return nullptr;
}

// The name of a join partner's object (for a field of the enclosing SELECT, from its entry).
const char* partner_obj_name(const sel_item* it) {
    if (it->object) return sel_obj_name(it->object->obj);
    uint32_t from = it->entry ? sel_be24(it->entry, SF_FROM) : 0;
    return from ? sel_obj_name(table_at(sel_be24(from, FROM_OBJ))) : "";
}

int placed_at(sel_object* const* order, int upto, const sel_object* o) {
    for (int j = 0; j < upto; j++)
        if (order[j] == o) return j;
    return -1;
}

// Joined to an item of an object placed before position i, or to a field of the enclosing SELECT.
bool joined_earlier(sel_item* it, sel_object* const* order, int i) {
    // Items joined to each other are linked in a ring. The walk ends on coming back to the start,
    // or at once when the item has no ring.
    for (sel_item* r = it->ring; r && r != it; r = r->ring)
        if ((r->flags & SI_ENCLOSING) || (r->object && placed_at(order, i, r->object) >= 0)) return true;
    return false;
}

// Returns the ORDER BY position counted from 1, or 0 when the item is not in the list. A ring
// neighbour in the same object serves as well, since the join makes their values equal.
int order_pos(select_ctx* ctx, sel_item* it, sel_object* o) {
    for (size_t p = 0; p < ctx->order_list.size(); p++) {
        sel_item* e = ctx->order_list[p];
        if (e == it) return static_cast<int>(p) + 1;
        for (sel_item* r = it->ring; r && r != it; r = r->ring)
            if (r == e && r->object == o) return static_cast<int>(p) + 1;
    }
    return 0;
}

// How far the key carries the ORDER BY from k delivered entries (K_MARK: nothing later extends it).
int order_prefix(select_ctx* ctx, sel_object* o, uint32_t key, int k, bool* reversed) {
    *reversed = false;
    if (ctx->order_list.empty()) return 0;
    if (k & K_MARK) return k;
    if (!key) return k | K_MARK;
    bool first = true;
    // Walks the key parts against the ORDER BY list. With ORDER BY A, B, C and a key on A, B, k
    // goes from 0 to 2; a part whose entry is already delivered is passed over, and one that skips
    // an entry ends the prefix.
    for (uint32_t kp = sel_be24(key, KEY_PARTS); kp; kp = sel_be24(kp, KPART_NEXT), first = false) {
        sel_item* it = item_of_field(o, sel_be24(kp, KPART_FIELD));
        int pos = it ? order_pos(ctx, it, o) : 0;
        if (!pos) return k | K_MARK;
        bool part_desc = sel_be16(kp, KPART_FLAGS) != 0;
        bool entry_desc = (ctx->order_list[pos - 1]->flags & SI_DESC) != 0;
        // The first part fixes the reading direction and the later ones must agree with it. ORDER
        // BY A DESC, B DESC over an ascending key is served by reading backwards; ORDER BY A DESC,
        // B stops after A with k marked.
        if (entry_desc == part_desc) {
            if (*reversed) return k | K_MARK;
        } else if (first) {
            *reversed = true;
        } else if (!*reversed) {
            return k | K_MARK;
        }
        if (pos == k + 1) k++;
        else if (pos > k + 1) return k | K_MARK;
    }
    // If this object still holds a later ORDER BY entry, its key has failed to deliver it and no
    // following object can, so k is marked. Otherwise k goes back unmarked and the next object's
    // key may continue the order.
    for (sel_item* it : o->items) {
        int pos = order_pos(ctx, it, o);
        if (pos > k) return k | K_MARK;
    }
    return k;
}

// What score_key found out about one key. The score starts at -1 so that even a key scoring 0
// beats having none.
struct key_score {
    uint32_t key = 0;
    int score = -1;
    bool bound = false, first_equal = false, joined = false, full_unique = false, reverse = false, unique = false;
    int k_after = 0;
    uint32_t first_field = 0;
};

// Rates a key for object o at position i by its leading parts: 400 for a first part that is single
// or joined, 20 for each further one, and 200 or 10 for a range, which ends the walk. Single,
// joined, range gives 400 + 20 + 10 = 430.
key_score score_key(planner& p, sel_object* o, uint32_t key, int i, int k) {
    key_score s;
    s.key = key;
    s.score = 0;
    s.unique = sel_be16(key, KEY_FLAGS) & KEYF_UNIQUE;
    bool scored = false, all = true, first = true;
    uint32_t first_part = sel_be24(key, KEY_PARTS);
    s.first_field = first_part ? sel_be24(first_part, KPART_FIELD) : 0;
    for (uint32_t kp = first_part; kp; kp = sel_be24(kp, KPART_NEXT), first = false) {
        sel_item* it = item_of_field(o, sel_be24(kp, KPART_FIELD));
        if (!it) {
            all = false;
            break;
        }
        bool single = it->flags & SI_SINGLE;
        bool join = joined_earlier(it, p.order, i);
        if (single || join) {
            s.score += scored ? 20 : 400;
            scored = true;
            if (single) {
                s.bound = true;
                if (first) s.first_equal = true;
            }
            if (join) s.joined = true;
            continue;
        }
        s.first_equal = false;
        all = false;
        if (it->ranges) {
            s.score += scored ? 10 : 200;
            s.bound = true;
        }
        break;
    }
    // A unique key with every part single or joined yields at most one row. The 10100 puts it far
    // ahead of other keys when its first part is single; bound otherwise it gains only 100.
    if (all && s.unique) {
        s.score += s.first_equal ? 10100 : 100;
        s.full_unique = true;
    }
    s.k_after = order_prefix(p.ctx, o, key, k, &s.reverse);
    int m = s.k_after & ~K_MARK, was = k & ~K_MARK;
    // Newly delivered ORDER BY entries count about as much as a bound first part: going from 0 to
    // 2 entries adds 420.
    if (m > was) s.score += 400 + 10 * (m - was);
    return s;
}

// True when the object has a range or an earlier join but the key has no part on any field the
// SELECT uses. Such an object rejects rows after reading them, so cost_order halves the factor of
// the next one.
bool unserved_filter(sel_object* o, uint32_t key, sel_object* const* order, int i) {
    if (key)
        for (uint32_t kp = sel_be24(key, KEY_PARTS); kp; kp = sel_be24(kp, KPART_NEXT))
            if (item_of_field(o, sel_be24(kp, KPART_FIELD))) return false;
    for (sel_item* it : o->items)
        if (it->ranges || joined_earlier(it, order, i)) return true;
    return false;
}

// Costs the complete order in p.order and stores it in p.best if it wins. Each object gets its
// best key and a factor; the first factor starts the product and the later ones multiply it by e +
// 2. k carries the delivered ORDER BY entries from object to object, so positions must be taken in
// turn.
void cost_order(planner& p) {
    int k = 0;
    uint64_t t = 0;
    unsigned joined = 0;
    bool prev_unserved = false;
    uint32_t prev_first_field = 0;
    int keys[SEL_MAX_OBJECTS] = {};
    bool rev[SEL_MAX_OBJECTS] = {}, single[SEL_MAX_OBJECTS] = {};
    uint32_t es[SEL_MAX_OBJECTS] = {};
    for (int i = 0; i < p.n; i++) {
        sel_object* o = p.order[i];
        key_score best;
        for (uint32_t kd = get_be24(o->obj + OBJ_KEYS); kd; kd = sel_be24(kd, KEY_NEXT)) {
            if (sel_be16(kd, KEY_FLAGS) & KEYF_DB_ONLY) break;
            // A key number already set in the object limits the choice to that key.
            if (o->key > 0 && op_table_base[kd + KEY_NUMBER] != o->key) continue;
            key_score s = score_key(p, o, kd, i, k);
            if (s.score > best.score) best = s;
        }
        if (best.key) {
            keys[i] = op_table_base[best.key + KEY_NUMBER];
            rev[i] = best.reverse;
            k = best.k_after;
        } else {
            k |= K_MARK;
        }
        uint32_t e;
        if (best.full_unique && (i == 0 || best.joined)) {
            e = i == 0 ? 4 : 8;
            if (i > 0) joined++;
            single[i] = true;
        } else if (best.joined) {
            joined++;
            e = (i <= 1 || prev_first_field == best.first_field) ? 20 : 60;
        } else if (i == 0 && best.bound) {
            e = best.unique ? 40 : 150;
            if (best.first_equal) e /= 2;
        } else {
            // With no join or bound to go by, the factor comes from the record estimate. For 999
            // records at position 1, a non-unique key or none gives 500 + 50 = 550, a unique key
            // 99 + 50 = 149.
            uint32_t est = o->estimate;
            if (best.unique) e = est ? std::min<uint32_t>(std::max<uint32_t>(est / 10, 2), 200) : 0;
            else e = est ? std::min<uint32_t>(std::max<uint32_t>(est, 2), 500) : 0;
            e += 50 * i;
        }
        if (best.bound) e /= 2;
        if (i == 0) {
            t = e;
        } else {
            if (prev_unserved) e /= 2;
            if (t < COST_CAP) t = t * (e + 2);
        }
        es[i] = e;
        prev_unserved = unserved_filter(o, best.key, p.order, i);
        prev_first_field = best.first_field;
    }
    bool sort = p.n_order > 0 && (k & ~K_MARK) < p.n_order;
    // The surcharges follow the product: a cost of 44 becomes 3 * 44 + 300 = 432 with a sort, and
    // 432 + 144 + 200 = 776 if the objects also leave the sequence they have in ctx.
    if (sort) t = 3 * t + 300;
    for (int i = 0; i < p.n; i++)
        if (p.ctx->objects[i].get() != p.order[i]) {
            t = t + t / 3 + 200;
            break;
        }
    // A later order must join at least as many objects as the best and cost less, so among equal
    // non-zero costs the one tried first stays.
    bool keep = joined >= p.best.joined && (!p.best.found || p.best.cost == 0 || t < p.best.cost);
    if (keep) {
        for (int i = 0; i < p.n; i++) {
            p.best.order[i] = p.order[i];
            p.best.key[i] = keys[i];
            p.best.reverse[i] = rev[i];
            p.best.single[i] = single[i];
        }
        p.best.joined = joined;
        p.best.cost = t;
        p.best.sort = sort;
        p.best.found = true;
    }
    if (select_info_mode == -1) {
        line_buf line;
        for (int i = 0; i < p.n; i++) {
            line.add("%s", sel_obj_name(p.order[i]->obj));
            if (keys[i]) line.add("(%d)", keys[i]);
            line.add(" %u ", i ? es[i] + 1 : es[i]);
        }
        if (sort) line.add(" +sort ");
        line.add("(%u/%llu)", joined, static_cast<unsigned long long>(t));
        if (keep) line.add("*");
        select_info("  %s", line.text);
    }
}

// Builds the orders by backtracking, one position per level, and hands each complete one to
// cost_order. placed is cleared after the recursive call so that the object can be tried at a
// later position.
void try_orders(planner& p, int pos) {
    if (pos == p.n) {
        cost_order(p);
        return;
    }
    for (int c = 0; c < p.n; c++) {
        if (p.placed[c]) continue;
        sel_object* o = p.ctx->objects[c].get();
        bool ok = pos == 0 || o->join_group == p.order[pos - 1]->join_group;
        if (!ok) {
            // An object of another join group than the previous one is judged by the first placed
            // object that settles it: one of its parent group admits it, one of its own group bars
            // it.
            for (int j = 0; j < pos; j++) {
                if (p.order[j]->join_group == o->join_group) break;
                if (p.order[j]->join_group == o->parent_group) {
                    ok = true;
                    break;
                }
            }
        }
        if (!ok) continue;
        p.placed[c] = true;
        p.order[pos] = o;
        try_orders(p, pos + 1);
        p.placed[c] = false;
    }
}

// Only file type 'S' is asked for its record count; other types, a failed call or a negative count
// keep 999.
void estimate_counts(select_ctx* ctx) {
    for (auto& o : ctx->objects) {
        o->estimate = 999;
        if (o->obj[OBJ_FILE_TYPE] == 'S') {
            dict_info block{};
            if (obj_dictinfo(o->obj, &block, 0) >= 0 && block.nrecords >= 0)
                o->estimate = static_cast<uint32_t>(block.nrecords);
        }
    }
}

sel_item* part_item(select_ctx* ctx, sel_object* o, uint32_t fld) {
    if (sel_item* it = item_of_field(o, fld)) return it;
    return sel_add_field(ctx, fld, o);
}

// Turns the chosen key number into key parts, bound prefix and filters. It must be called in plan
// order, because sel_join_partner looks for partners in objects placed earlier.
void apply_keys(select_ctx* ctx, sel_object* o, size_t index, bool screen_order) {
    uint32_t key = 0;
    for (uint32_t kd = get_be24(o->obj + OBJ_KEYS); kd; kd = sel_be24(kd, KEY_NEXT))
        if (op_table_base[kd + KEY_NUMBER] == o->key) key = kd;
    select_info("  %s - index %d", sel_obj_name(o->obj), o->key);
    o->key_parts.clear();
    o->bound_length = 0;
    for (uint32_t kp = key ? sel_be24(key, KEY_PARTS) : 0; kp; kp = sel_be24(kp, KPART_NEXT)) {
        sel_item* it = part_item(ctx, o, sel_be24(kp, KPART_FIELD));
        if (sel_be16(kp, KPART_FLAGS) != 0) it->flags |= SI_DESC_PART;
        o->key_parts.push_back(it);
    }
    size_t walked = 0;
    for (sel_item* it : o->key_parts) {
        sel_item* partner = sel_join_partner(ctx, it);
        if (partner) it->flags |= SI_JOINED;
        if (!partner && !it->ranges) break;
        // The bound prefix runs over the leading parts that are joined or have a range. Parts of 4
        // and 10 bytes followed by a free one give a length of 14 and walked = 2.
        o->bound_length = static_cast<int16_t>(o->bound_length + fld_elem(it->field));
        walked++;
        if (partner)
            select_info("    %s.%s joined to %s.%s", sel_obj_name(o->obj), fld_name(it->field),
                        partner_obj_name(partner), fld_name(partner->field));
        else
            select_info("    %s - range", fld_name(it->field));
    }
    // A screen SELECT without ORDER BY takes over the key order of its first object, up to the
    // first part that is neither selected nor single unless the whole record is wanted.
    if (screen_order && index == 0) {
        for (sel_item* it : o->key_parts) {
            if (!(it->flags & (SI_SELECTED | SI_SINGLE)) && !(o->flags & SO_WHOLE)) break;
            it->flags |= SI_ORDERED;
            ctx->order_list.push_back(it);
        }
    }
    // DISTINCT delivered by the key: the select list is exactly the key's leading parts.
    if ((ctx->flags & SEL_DISTINCT) && ctx->object_count == 1 && !(o->flags & SO_WHOLE)) {
        size_t n = 0;
        bool ok = true;
        for (sel_item* it : o->items) {
            if (!(it->flags & SI_SELECTED)) continue;
            bool found = false;
            for (size_t j = 0; j < o->key_parts.size(); j++)
                if (o->key_parts[j] == it) found = j < o->key_parts.size();
            if (!found) ok = false;
            n++;
        }
        // The n selected items must fill the first n parts, in any order. With a key on A, B, C,
        // selecting B, A qualifies, but A, C does not because B lies between them.
        for (size_t j = 0; ok && j < n; j++)
            if (j >= o->key_parts.size() || !(o->key_parts[j]->flags & SI_SELECTED)) ok = false;
        if (ok && n) {
            ctx->flags |= SEL_DISTINCT_BY_KEY;
            int len = 0;
            for (size_t j = 0; j < n; j++) len += fld_elem(o->key_parts[j]->field);
            if (o->bound_length < len) o->bound_length = static_cast<int16_t>(len);
        }
    }
    bool screen = ctx->flags & SEL_SCREEN;
    if (!screen && o->bound_length == 0 && !(ctx->flags & SEL_DISTINCT_BY_KEY)) {
        o->key_parts.clear();
        // walked indexes key_parts in the loop below, so it has to drop to 0 together with the
        // list.
        walked = 0;
    }
    o->filters.clear();
    for (sel_item* it : o->items) {
        bool in_prefix = false;
        for (size_t j = 0; j < walked; j++)
            if (o->key_parts[j] == it) in_prefix = true;
        // Ranges outside the bound prefix are not covered by the key and are listed here to be
        // tested on their own.
        if (it->ranges && !in_prefix && !(it->flags & SI_JOINED)) o->filters.push_back(it);
        // A join to an earlier object that the prefix did not use is flagged as a filter, on the
        // item and on the object.
        if (!(it->flags & (SI_JOINED | SI_DERIVED)) && it->ring != it && sel_join_partner(ctx, it)) {
            it->flags |= SI_JOIN_FILTER;
            o->flags |= SO_JOIN_FILTERS;
        }
    }
}

}  // namespace

void select_info(const char* fmt, ...) {
    if (!select_info_mode) return;
    char line[512];
    TVX_FORMAT_ARGS(line, fmt);
    if (select_info_sink) {
        select_info_sink(line);
        return;
    }
    if (!info_window) return;
    // A full window waits for the user before it is cleared, so no lines are lost unread.
    if (info_row >= info_rows) {
        win_wait_ok(info_window);
        win_clear(info_window);
        info_row = 0;
    }
    win_printf(info_window, 0, info_row++, 0, "%s", line);
}

void select_info_close(bool wait) {
    if (!info_window) return;
    if (wait) win_wait_ok(info_window);
    win_delete(info_window);
    info_window = nullptr;
}

// Searches the orders, then rebuilds ctx to match the best one. When no order is permitted it
// returns before any key or flag is set.
void choose_plan(select_ctx* ctx) {
    planner p;
    p.ctx = ctx;
    p.n = ctx->object_count;
    if (p.n > SEL_MAX_OBJECTS) fatal_error("Too many objects in FROM list");
    p.n_order = static_cast<int>(ctx->order_list.size());
    if (select_info_mode) open_info_window();
    if (select_info_mode == -1) select_info("Object/Index combinations tried:");
    if (p.n > 1) estimate_counts(ctx);
    if (p.n >= 1) try_orders(p, 0);
    if (!p.best.found) return;
    std::vector<std::unique_ptr<sel_object>> relinked;
    for (int i = 0; i < p.n; i++) {
        sel_object* o = p.best.order[i];
        o->key = static_cast<int16_t>(p.best.key[i]);
        // Reading backwards matters only when the key itself delivers the order; with a sort the
        // sort file does.
        if (p.best.reverse[i] && !p.best.sort) o->flags |= SO_BACKWARDS;
        if (p.best.single[i]) o->flags |= SO_SINGLE_ROW;
        else o->flags &= ~SO_SINGLE_ROW;
        // Ownership moves to the new list while the objects stay where they are, so the raw
        // pointers in p.best.order remain valid. Entries already moved are null and match nothing.
        for (auto& u : ctx->objects)
            if (u.get() == o) relinked.push_back(std::move(u));
    }
    ctx->objects = std::move(relinked);
    if (p.best.sort) ctx->flags |= SEL_SORT_REQUIRED;
    sel_object* leader = nullptr;
    uint16_t prev_group = 0;
    for (auto& o : ctx->objects) {
        // The first object of a run with the same join group above 1 leads that run. Groups 1, 2,
        // 2, 3 give no leader, the second object twice, then the fourth.
        if (o->join_group > 1 && (!leader || o->join_group != prev_group)) leader = o.get();
        else if (o->join_group <= 1) leader = nullptr;
        o->group_leader = leader;
        prev_group = o->join_group;
    }
    // Taken before the loop because the first apply_keys call may itself fill order_list.
    bool screen_order = (ctx->flags & SEL_SCREEN) && ctx->order_list.empty();
    select_info("Extraction order:");
    for (size_t i = 0; i < ctx->objects.size(); i++) apply_keys(ctx, ctx->objects[i].get(), i, screen_order);
}
