// Row fetch of a SELECT: the nested loop over the objects in plan order, positioned by their
// chosen keys at the start of their ranges and read in key order; the row tests shared with
// sel_accept_rec; outer-join null extension; UNION members; loading a row into the program.
#include <cstdlib>

#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "records/engine_services.h"
#include "records/join.h"
#include "records/obj_info.h"
#include "records/obj_layer.h"
#include "records/obj_records.h"
#include "records/select_int.h"
#include "records/scroll.h"
#include "screen/field_conv.h"

select_ctx* current_select = nullptr;

namespace {

constexpr int DIR_NEXT = 1, DIR_PREV = 2, DIR_FIRST = 16, DIR_LAST = 32;

unsigned char* other_row(select_ctx* ctx) {
    if (ctx->row_b.empty()) return ctx->row;
    return ctx->row == ctx->row_a.data() ? ctx->row_b.data() : ctx->row_a.data();
}

// Number of leading key parts whose bytes lie within the bound prefix.
size_t prefix_parts(const sel_object* o) {
    int len = 0;
    size_t n = 0;
    for (const sel_item* it : o->key_parts) {
        len += fld_elem(it->field);
        if (len > o->bound_length) break;
        n++;
    }
    return n;
}

void save_prefix(sel_object* o, const unsigned char* work) {
    int at = 0;
    for (size_t j = 0; j < prefix_parts(o); j++) {
        sel_item* it = o->key_parts[j];
        int n = fld_elem(it->field);
        std::memcpy(o->key_buffer.data() + at, work + it->record_offset, n);
        at += n;
    }
}

void restore_prefix(sel_object* o, unsigned char* work, size_t parts) {
    int at = 0;
    for (size_t j = 0; j < parts && j < prefix_parts(o); j++) {
        sel_item* it = o->key_parts[j];
        int n = fld_elem(it->field);
        std::memcpy(work + it->record_offset, o->key_buffer.data() + at, n);
        at += n;
    }
}

void null_fill(select_ctx* ctx, sel_object* o) {
    if (o->flags & SO_WHOLE)
        for (uint32_t m = get_be24(o->obj + OBJ_MEMBERS); m; m = sel_be24(m, RECF_NEXT_OBJ)) {
            uint32_t f = sel_be24(m, RECF_FIELD);
            if (!f) continue;
            fld_blank(ctx->row + o->row_offset + sel_be16(m, RECF_POS), fld_sizew(f), static_cast<uint16_t>(fld_type(f)),
                      fld_occurs(f));
        }
    for (sel_item* it : o->items) {
        unsigned char* at = ctx->row + it->row_offset;
        // Joined to an earlier object by its key, by a filter or as a natural-join copy.
        sel_item* partner = it->ring != it ? sel_join_partner(ctx, it) : nullptr;
        if (partner) {
            fld_convert(sel_value_at(ctx, partner), fld_sizew(partner->field),
                        static_cast<uint16_t>(fld_type(partner->field)), at, fld_sizew(it->field),
                        static_cast<uint16_t>(fld_type(it->field)));
        } else if (single_value_bound(it->ranges)) {
            range_start(ctx, it, ctx->row + it->row_offset - it->record_offset, true, true);
        } else if (!(o->flags & SO_WHOLE)) {
            fld_blank(at, fld_sizew(it->field), static_cast<uint16_t>(fld_type(it->field)), fld_occurs(it->field));
        }
    }
}

int union_next(select_ctx* head, int direction) {
    if (!head->member) {
        head->member_desc = sel_be24(head->desc, SD_UNION);
        if (!head->member_desc) return -1;
        head->member = plan_select(head->member_desc, nullptr, 0);
        if (!head->member) return -1;
    }
    while (select_next(head->member, direction) != 0) {
        free_select(head->member);
        head->member = nullptr;
        head->member_desc = sel_be24(head->member_desc, SD_UNION);
        if (!head->member_desc) {
            iserrno = ISE_END;
            return -1;
        }
        head->member = plan_select(head->member_desc, nullptr, 0);
        if (!head->member) return -1;
    }
    current_select = head;
    select_ctx* m = head->member;
    std::vector<sel_item*> a, b;
    for (auto& it : head->items)
        if (it->flags & SI_SELECTED) a.push_back(it.get());
    for (auto& it : m->items)
        if (it->flags & SI_SELECTED) b.push_back(it.get());
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        uint32_t fa = a[i]->field, fb = b[i]->field;
        unsigned char* to = head->row + a[i]->row_offset;
        const unsigned char* from = m->row + b[i]->row_offset;
        if (fld_sizew(fa) == fld_sizew(fb) && fld_type(fa) == fld_type(fb) && fld_elem(fa) == fld_elem(fb)) {
            std::memcpy(to, from, std::min(fld_bytes(fa), fld_bytes(fb)));
            continue;
        }
        int n = std::min(fld_occurs(fa), fld_occurs(fb));
        for (int k = 0; k < n; k++)
            fld_convert(from + k * fld_elem(fb), fld_sizew(fb), static_cast<uint16_t>(fld_type(fb)),
                        to + k * fld_elem(fa), fld_sizew(fa), static_cast<uint16_t>(fld_type(fa)));
    }
    head->flags &= ~(SEL_NO_ROW_YET | SEL_REWOUND);
    if (head->scroll && !(head->flags & SEL_SORT_REQUIRED)) scroll_put(head->scroll, head->row, 0);
    return 0;
}

// Positions the object for its current state. false: nothing to read.
bool position_object(select_ctx* ctx, sel_object* o, bool fwd, size_t set_upto) {
    int nav;
    if (o->state == 1) {
        set_unbound_parts(ctx, o, !fwd, key_image, set_upto);
        o->parts_used = static_cast<int16_t>(count_bound_parts(o));
        nav = fwd ? 0 : NAV_PREVIOUS;
    } else if (o->state == 2 || o->state == 4) {
        set_unbound_parts(ctx, o, fwd, key_image, set_upto);
        nav = fwd ? NAV_AFTER : NAV_BEFORE;
    } else {
        nav = fwd ? NAV_FIRST : NAV_LAST;
    }
    int r = obj_start(o->obj, nav, key_image, o->field_list);
    o->state = 0;
    if (r < 0 && (iserrno == 2 || iserrno == 13)) io_error("OPEN (SELECT)", o->obj, r, 0);
    return r >= 0;
}

// Sets the start values of the key parts from the resume point; the index after the last part
// set.
size_t start_values(select_ctx* ctx, sel_object* o, int p, bool fwd) {
    if (o->state == 4) {
        size_t n = prefix_parts(o);
        restore_prefix(o, key_image, n);
        return n;
    }
    restore_prefix(o, key_image, static_cast<size_t>(p - 1));
    size_t j = static_cast<size_t>(p - 1);
    for (; j < o->key_parts.size(); j++) {
        sel_item* it = o->key_parts[j];
        if (!it->ranges && !(it->flags & SI_JOINED)) break;
        if (o->state == 2) {
            set_extreme_value(key_image + it->record_offset, it->field, fwd != ((it->flags & SI_DESC_PART) != 0));
            continue;
        }
        int r = range_start(ctx, it, key_image, fwd, o->first_pass != 0);
        o->state = static_cast<int16_t>(r);
        if (r == 2) return j + 1;
    }
    return j;
}

// Joined records remembered. A single-row object reached by a joined key is positioned at the
// key and read once for each row of the objects before it. Within one fetch, or while a sort
// file is filled, only the SELECT's own conditions and expressions run between such reads, so a
// key met again gives the record it gave the first time: the read is taken from the memo (and
// not counted as a GET). Any use of the object by anyone else since the fetch last read it (its
// access stamp moved) drops the memo. Not for FOR UPDATE, a rewound SELECT, or an audited object.
constexpr size_t MEMO_BYTES = size_t(4) << 20;

bool memo_applies(const select_ctx* ctx, const sel_object* o, const obj_info* info, size_t set_upto) {
    if ((ctx->flags & (SEL_FOR_UPDATE | SEL_REWOUND)) || !(o->flags & SO_SINGLE_ROW) || info->audit) return false;
    if (o->state != 1 || o->key_parts.empty() || set_upto < o->key_parts.size()) return false;
    for (const sel_item* it : o->key_parts)
        if (it->flags & SI_JOINED) return true;
    return false;
}

// The key the object is about to be positioned on (its parts in the work buffer) and the direction.
std::string memo_key(const sel_object* o, bool fwd) {
    std::string k(1, fwd ? 'F' : 'B');
    for (const sel_item* it : o->key_parts)
        k.append(reinterpret_cast<const char*>(key_image + it->record_offset), fld_elem(it->field));
    return k;
}

void memo_forget(join_memo& m) {
    m.rows.clear();
    m.bytes = 0;
    m.pending = false;
    m.last_read.clear();
    m.last_used.clear();
}

// The record remembered for the key, or none. Any use of the object by someone else since the
// fetch last read it (its access stamp moved) makes every remembered record doubtful.
const join_memo::entry* memo_find(sel_object* o, const obj_info* info, const std::string& key) {
    join_memo& m = o->memo;
    if (m.rows.empty()) return nullptr;
    if (info->stamp != m.stamp) {
        memo_forget(m);
        return nullptr;
    }
    auto it = m.rows.find(key);
    return it == m.rows.end() ? nullptr : &it->second;
}

// What the read left: the record, the position and the result (an end or a missing record too).
void memo_store(sel_object* o, const obj_info* info, const std::string& key, int result) {
    join_memo& m = o->memo;
    m.last_read = m.last_used = key;
    m.pending = false;
    m.stamp = info->stamp;
    if (result < 0 && iserrno != ISE_END && iserrno != ISE_NO_RECORD) {
        m.rows.erase(key);
        return;
    }
    size_t len = static_cast<size_t>(obj_reclen(o->obj));
    size_t cost = key.size() + len + 96;
    if (m.bytes + cost > MEMO_BYTES || m.rows.count(key)) return;
    join_memo::entry& e = m.rows[key];
    e.record.assign(key_image, key_image + len);
    std::memcpy(e.position, pos_block, sizeof e.position);
    e.result = result;
    e.error = iserrno;
    m.bytes += cost;
}

// Takes a remembered read as if it had just been made.
int memo_replay(sel_object* o, const join_memo::entry& e, const std::string& key) {
    std::memcpy(key_image, e.record.data(), e.record.size());
    std::memcpy(pos_block, e.position, sizeof e.position);
    iserrno = e.error;
    o->parts_used = static_cast<int16_t>(count_bound_parts(o));
    o->state = 0;
    join_memo& m = o->memo;
    m.last_used = key;
    m.pending = key != m.last_read;
    return e.result;
}

}  // namespace

bool sel_condition(uint32_t chain) {
    if (!chain) return true;
    expr_stack.top = -1;
    int r = engine_calls.run_ops(chain);
    bool ok = false;
    int t = expr_stack.top;
    if (r == 0 && t >= 0)
        ok = (expr_stack.size[t] & 0x7800) ? expr_stack.value[t].number != 0 : expr_stack.size[t] != 0;
    expr_stack.top = -1;
    return ok;
}

void sel_eval_into(uint32_t chain, unsigned char* dest, uint32_t field) {
    expr_stack.top = -1;
    if (engine_calls.run_ops(chain) != 0 || expr_stack.top < 0) {
        expr_stack.top = -1;
        fld_blank(dest, fld_sizew(field), static_cast<uint16_t>(fld_type(field)), fld_occurs(field));
        return;
    }
    expr_pop(dest, fld_sizew(field), static_cast<uint16_t>(fld_type(field)));
    expr_stack.top = -1;
}

void sel_copy_record(select_ctx* ctx, sel_object* o, const unsigned char* work) {
    if (o->flags & SO_WHOLE) {
        std::memcpy(ctx->row + o->row_offset, work, obj_reclen(o->obj));
        return;
    }
    for (const sel_copy_run& c : o->copies) std::memcpy(ctx->row + c.row_offset, work + c.record_offset, c.bytes);
}

int complete_row(select_ctx* ctx, int counting) {
    for (const auto& [it, r] : ctx->derived_checks)
        if (std::memcmp(ctx->row + it->row_offset, ctx->row + r->row_offset, fld_bytes(it->field))) return 0;
    for (const sel_item* it : ctx->enclosing_items)
        std::memcpy(ctx->row + it->row_offset, sel_value_at(ctx, it), fld_bytes(it->field));
    for (const sel_item* it : ctx->row_exprs) sel_eval_into(it->expression, ctx->row + it->row_offset, it->field);
    if (ctx->where && !sel_condition(ctx->where)) return 0;
    if (counting) ctx->row_count++;
    if (counting && (ctx->flags & SEL_GROUPING) && !(ctx->flags & SEL_SORT_REQUIRED) && group_break(ctx, 0) < 0)
        return 0;
    ctx->flags &= ~(SEL_NO_ROW_YET | SEL_REWOUND);
    if (counting) {
        if ((ctx->flags & SEL_FOR_UPDATE) && !ctx->objects.empty()) {
            unsigned char* o = ctx->objects[0]->obj;
            obj_info* info = obj_state(o);
            if (pos_is_null(info->saved_pos)) obj_save_position(o);
            std::memcpy(ctx->row, info->saved_pos, PB_SIZE);
        }
        if (ctx->scroll) sel_scroll_add(ctx);
    }
    return 1;
}

int sel_accept_rec(select_ctx* ctx, int counting) {
    current_select = ctx;
    if (ctx->objects.empty()) return 0;
    sel_object* o = ctx->objects[0].get();
    if (counting) {
        obj_state(o->obj)->driving_select = ctx->desc;
        ctx->flags &= ~SEL_OFF_EDGES;
    }
    if (!o->key_parts.empty() && o->bound_length > 0) {
        int16_t saved = o->state;
        int r = range_walk(ctx, o, key_image, true);
        o->state = saved;
        if (r != 0) return 0;
    }
    if (!check_filters(ctx, o, key_image)) return 0;
    sel_copy_record(ctx, o, key_image);
    return complete_row(ctx, counting);
}

void sel_load_row(select_ctx* ctx) {
    current_select = ctx;
    for (auto& o : ctx->objects)
        if (o->flags & SO_WHOLE) {
            std::memcpy(obj_record(o->obj), ctx->row + o->row_offset, obj_reclen(o->obj));
            join_record(o->obj);
        }
    for (auto& it : ctx->items) {
        if (!(it->flags & SI_SELECTED) || (it->flags & SI_DERIVED) || it->row_offset < 0) continue;
        bool expr = it->flags & SI_EXPRESSION;
        if (!expr && (!it->object || (it->object->flags & SO_WHOLE))) continue;
        unsigned char* to = engine_calls.field_addr(nullptr, it->field, 0, nullptr);
        std::memcpy(to, ctx->row + it->row_offset, fld_bytes(it->field));
        engine_calls.join_field(it->field, nullptr);
    }
}

namespace {
int run_plan(select_ctx* ctx, int direction);

// Whether an object holds remembered rows or a read to settle (most SELECTs hold none: the
// fetch then need not call the settling at all).
inline bool memo_held(const select_ctx* ctx) {
    for (const auto& o : ctx->objects)
        if (!o->memo.rows.empty() || o->memo.pending) return true;
    return false;
}
}  // namespace

void sel_memo_settle(select_ctx* ctx, bool read_again) {
    for (auto& op : ctx->objects) {
        sel_object* o = op.get();
        join_memo& m = o->memo;
        if (m.rows.empty() && !m.pending) continue;
        obj_info* info = obj_state(o->obj);
        if (read_again && m.pending && info->stamp == m.stamp && info->handle >= 0) {
            // Read the object again at the key it was last used with; the work buffer, the
            // position block and iserrno stay as the fetch left them.
            std::vector<unsigned char> work(key_image, key_image + sizeof key_image);
            unsigned char pos[sizeof pos_block];
            std::memcpy(pos, pos_block, sizeof pos);
            int err = iserrno;
            int16_t state = o->state, parts = o->parts_used;
            bool fwd = m.last_used[0] == 'F';
            size_t at = 1;
            for (sel_item* it : o->key_parts) {
                size_t n = static_cast<size_t>(fld_elem(it->field));
                std::memcpy(key_image + it->record_offset, m.last_used.data() + at, n);
                at += n;
            }
            o->state = 1;
            info->cur_key = o->key > 0 ? o->key : info->cur_key;
            if (position_object(ctx, o, fwd, o->key_parts.size())) {
                int nav = (fwd ? NAV_NEXT : NAV_PREVIOUS) | ((o->parts_used << 24) & NAV_KEEP_PARTS);
                obj_read_seq(o->obj, nav, key_image, o->field_list);
                info->gets++;
                proc_stat(STAT_GETS);
            }
            info->driving_select = ctx->desc;
            o->state = state;
            o->parts_used = parts;
            std::memcpy(key_image, work.data(), work.size());
            std::memcpy(pos_block, pos, sizeof pos);
            iserrno = err;
        }
        memo_forget(m);
    }
}

int select_next(select_ctx* ctx, int direction) {
    iserrno = 0;
    current_select = ctx;
    ctx->flags &= ~SEL_NO_CURRENT;
    bool reverse_sel = ctx->flags & SEL_REVERSE;
    if ((ctx->flags & SEL_REWOUND) && (reverse_sel ? direction != DIR_PREV : direction == DIR_PREV))
        ctx->flags &= ~SEL_REWOUND;
    if (ctx->scroll && !(ctx->flags & SEL_REWOUND)) {
        int r = scroll_next(ctx, direction);
        if (r == 0) return 0;
        if (r != 1) {
            if (iserrno == 10004 && (ctx->flags & SEL_REFILLING) && !(ctx->flags & SEL_SORT_BUILT)) {
                if (reseek_select(ctx, 1, 0, 0) == 0) return 0;
            } else {
                return r;
            }
        }
    }
    if (ctx->flags & SEL_OFF_EDGES) {
        iserrno = ISE_END;
        if (ctx->scroll) return -1;
        bool past = ((ctx->flags & SEL_OFF_END) && direction == DIR_NEXT) ||
                    ((ctx->flags & SEL_OFF_START) && direction == DIR_PREV);
        if (!(ctx->flags & SEL_REWOUND) && past) return -1;
        ctx->flags &= ~SEL_OFF_EDGES;
        ctx->flags |= SEL_NO_ROW_YET | SEL_GROUP_ENDED;
    }
    if (ctx->flags & SEL_SORT_BUILT) return sort_read(ctx, direction);
    if (ctx->flags & SEL_UNION) return union_next(ctx, direction);
    if (ctx->objects.empty()) return -1;
    if (!ctx->memo_kept && memo_held(ctx)) sel_memo_settle(ctx, false);  // what a fetch left by an error kept
    int r = run_plan(ctx, direction);
    if (!ctx->memo_kept && memo_held(ctx)) sel_memo_settle(ctx, true);
    return r;
}

namespace {

// The nested loop over the objects in plan order: the next row, or -1.
int run_plan(select_ctx* ctx, int direction) {
    size_t oi;
    bool fresh = (ctx->flags & (SEL_REWOUND | SEL_NO_ROW_YET)) || direction == DIR_FIRST || direction == DIR_LAST;
    if (fresh) {
        for (auto& o : ctx->objects) {
            o->restart = 1;
            obj_state(o->obj)->driving_select = ctx->desc;
        }
        oi = 0;
    } else {
        for (auto& o : ctx->objects) o->restart = 0;
        oi = ctx->objects.size() - 1;
        if (ctx->group_row_out) std::memcpy(ctx->row, other_row(ctx), ctx->row_full);
    }
    ctx->group_row_out = false;
    int p = ctx->objects[oi]->resume;
    if (oi == 0 && p == -1) p = 0;
    bool forward = direction != DIR_PREV && direction != DIR_LAST;
    bool screen = ctx->flags & SEL_SCREEN;
    size_t n = ctx->objects.size();
    for (;;) {
        sel_object* o = ctx->objects[oi].get();
        obj_info* info = obj_state(o->obj);
        while (p != -1) {
            bool fwd = forward != ((o->flags & SO_BACKWARDS) != 0);
            if (o->state < 0) {
                o->state = 0;
                p = 0;
            }
            if (o->restart) {
                o->restart = 0;
                if (o->group_leader) o->group_leader->estimate = ctx->row_count;
                for (sel_item* it : o->key_parts) it->current_range = 0;
                p = o->key_parts.empty() ? 0 : 1;
                o->state = o->key_parts.empty() ? 3 : 1;
                o->parts_used = 0;
                o->first_pass = 1;
            }
            size_t set_upto = 0;
            if (p > 0) set_upto = start_values(ctx, o, p, fwd);
            o->first_pass = 0;
            info->cur_key = o->key > 0 ? o->key : info->cur_key;
            if (!screen && info->driving_select != ctx->desc) {
                ctx->flags |= SEL_OFF_EDGES;
                iserrno = 10002;
                io_error("GET NEXT (SELECT)", o->obj, -1, 0);
            }
            if (ctx->flags & SEL_REWOUND) {
                const unsigned char* rec = obj_record(o->obj);
                for (sel_item* it : o->items)
                    if ((it->flags & SI_ORDERED) && !(it->flags & (SI_JOINED | SI_SINGLE)))
                        std::memcpy(key_image + it->record_offset, rec + it->record_offset, fld_bytes(it->field));
                o->state = (ctx->flags & SEL_STAY) ? 2 : 1;
            }
            if (info->scroll) {
                scroll_free(info->scroll);
                info->scroll = nullptr;
            }
            bool memo = memo_applies(ctx, o, info, set_upto);
            std::string mkey = memo ? memo_key(o, fwd) : std::string();
            const join_memo::entry* known = memo ? memo_find(o, info, mkey) : nullptr;
            int r;
            if (known) {
                r = memo_replay(o, *known, mkey);
            } else {
                if (o->state != 0 && !position_object(ctx, o, fwd, set_upto)) {
                    p = -1;
                    break;
                }
                int nav = (fwd ? NAV_NEXT : NAV_PREVIOUS) | ((o->parts_used << 24) & NAV_KEEP_PARTS);
                r = obj_read_seq(o->obj, nav, key_image, o->field_list);
                info->gets++;
                proc_stat(STAT_GETS);
                if (memo) memo_store(o, info, mkey, r);
            }
            if (r < 0) {
                if (std::abs(iserrno) == 1555) io_error("SELECT (GET)", o->obj, r, 0);
                // the read cleared it; the SELECT still drives the object (a joined key that is
                // missing must not end the next row's read of it)
                info->driving_select = ctx->desc;
                p = -1;
                break;
            }
            save_prefix(o, key_image);
            p = range_walk(ctx, o, key_image, fwd);
            info->driving_select = ctx->desc;
            if (p == 0 && check_filters(ctx, o, key_image)) {
                sel_copy_record(ctx, o, key_image);
                o->resume = (o->flags & SO_SINGLE_ROW) ? -1 : 0;
                if (oi + 1 == n) {
                    if (complete_row(ctx, 1)) {
                        if ((ctx->flags & SEL_FOR_UPDATE) && !screen && sel_reread(o->obj, ctx, 1, 0) < 0) {
                            if (iserrno == ISE_LOCKED) return -1;
                            p = o->resume;
                            continue;
                        }
                        if (ctx->flags & SEL_DISTINCT_BY_KEY) {
                            o->state = 4;
                            o->resume = 1;
                        }
                        ctx->flags &= ~(SEL_REWOUND | SEL_STAY);
                        return 0;
                    }
                    p = o->resume;
                } else {
                    oi++;
                    ctx->objects[oi]->restart = 1;
                    p = 0;
                    ctx->flags &= ~(SEL_REWOUND | SEL_STAY);
                    break;
                }
            } else if (p == 0 && (o->flags & SO_SINGLE_ROW)) {
                p = -1;
            }
            ctx->flags &= ~(SEL_REWOUND | SEL_STAY);
        }
        if (p != -1) continue;  // moved on to the next object
        o->resume = -1;
        if (o->group_leader == o && ctx->row_count == o->estimate) {
            o->estimate--;
            size_t j = oi;
            for (; j < n && ctx->objects[j]->group_leader == o; j++) {
                null_fill(ctx, ctx->objects[j].get());
                ctx->objects[j]->resume = -1;
            }
            if (j == n) {
                if (complete_row(ctx, 1)) return 0;
            } else {
                oi = j;
                ctx->objects[oi]->restart = 1;
                p = 0;
                continue;
            }
        }
        if (oi == 0) break;
        oi--;
        p = ctx->objects[oi]->resume;
    }
    ctx->flags |= forward ? SEL_OFF_END : SEL_OFF_START;
    if ((ctx->flags & SEL_GROUPING) && !(ctx->flags & SEL_SORT_REQUIRED) && !(ctx->flags & SEL_NO_ROW_YET) &&
        group_break(ctx, 1) == 0) {
        if (ctx->scroll) scroll_put(ctx->scroll, ctx->row, 0);
        return 0;
    }
    if (iserrno != 2 && iserrno != 13) iserrno = ISE_END;
    return -1;
}

}  // namespace
