// The query optimiser. From the WHERE chain it learns which fields are equal (join rings) and
// which key fields are limited to ranges; it scores extraction orders of the FROM objects with a
// key for each and keeps the best. Up to EXACT_ORDER_LIMIT objects every admissible order is
// scored; above that, the search is greedy (an order grown one best position at a time from
// each possible first object), since n! orders would not end in any useful time.
#include "tools/tvxquery/optimise.h"
#include "tools/tvxquery/optimise_parts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "tools/tvxquery/run.h"

namespace query_plan {

// Walks the f_join links from f until they come back to f or end in null, so a field not yet
// joined to anything is still in its own ring. The result is the same from whichever member of a
// closed ring the walk starts.
bool in_ring(const query_field* f, const query_field* g) {
    const query_field* p = f;
    do {
        if (p == g) return true;
        p = p->f_join;
    } while (p && p != f);
    return false;
}

// A null operand counts as not plain, which lets merge_rings pass stack entries that are results
// rather than operands without testing them first.
bool plain_field(const query_op* op) { return op && op->type == QOP_FIELD && !op->extra; }

// The value operation of a literal or of a constant column (a single literal or INPUT).
const query_op* constant_of(const query_op* op) {
    if (!op) return nullptr;
    if (op->type == QOP_LITERAL || op->type == QOP_INPUT) return op;
    // A column counts as constant when it is both calculated and literal. What comes back is then
    // the operation that holds the value, not the field operation, so callers can treat both cases
    // alike.
    if (op->type == QOP_FIELD && !op->extra) {
        const query_field* f = static_cast<const query_field*>(op->operand);
        if ((f->f_flags & QF_CALCULATED) && (f->f_flags & QF_LITERAL) && f->expression) return f->expression;
    }
    return nullptr;
}

// Operations that leave one operand on the evaluation stack, and how many they take.
int operands_taken(const query_op* op) {
    switch (op->type) {
    case QOP_MUL: case QOP_DIV: case QOP_ADD: case QOP_SUB: case QOP_REM: case QOP_TEST: case QOP_AND: case QOP_OR:
        return 2;
    case QOP_NEG: return 1;
    // A function's operand count is kept in the pointer member second as an integer, so that
    // pointer must not be followed for this type.
    case QOP_FUNCTION: return static_cast<int>(reinterpret_cast<intptr_t>(op->second));
    default: return 0;
    }
}

// --- join rings ----------------------------------------------------------------------------------

struct join_group {
    const query_op* operand = nullptr;  // an operand; null for a result
    std::vector<query_field*> joins;
};

// Joins to f's ring the fields that WHERE equates with one of its members. Tests leave a field in
// joins, AND concatenates both sides, and other operations, OR among them, leave an empty result.
// So "a = b AND c > 1" joins b to a, while "a = b OR c > 1" joins nothing, as the equality need
// not hold for each row.
void merge_rings(query_field* f, const query_op* where) {
    std::vector<join_group> stack;
    int nodes = 0;
    // The callback reads its two operands from the top of the stack, the left one below the right.
    // It only collects fields: the rings stay unchanged during the fold, so each test is judged
    // against the ring as it was on entry.
    bool known = fold_chain(where, stack, [&](const query_op* op, const std::vector<join_group>& s) {
        join_group result;
        if (op->type == QOP_TEST) {
            const query_op* l = s[s.size() - 2].operand;
            const query_op* r = s.back().operand;
            if (op->code == QR_EQ && plain_field(l) && plain_field(r)) {
                query_field* lf = static_cast<query_field*>(l->operand);
                query_field* rf = static_cast<query_field*>(r->operand);
                // Exactly one side must already be in the ring. If both are, the test adds
                // nothing, and joining them again is avoided; if neither is, the test does not
                // concern f.
                if (in_ring(f, lf) && !in_ring(f, rf)) result.joins.push_back(rf);
                else if (in_ring(f, rf) && !in_ring(f, lf)) result.joins.push_back(lf);
                // Counts the tests that yielded a join for this one field, so the limit applies to
                // each call and not to the whole query. The 41st ends the run through tidy_up.
                if (!result.joins.empty() && ++nodes > 40) {
                    runner_message("%s", msg_text(21078));
                    tidy_up(-1);
                }
            }
        } else if (op->type == QOP_AND) {
            result.joins = s[s.size() - 2].joins;
            for (query_field* j : s.back().joins) result.joins.push_back(j);
        }
        return result;
    });
    // A chain that could not be folded, or that left nothing on the stack, gives no joins at all
    // rather than a partial set.
    if (!known || stack.empty()) return;
    for (query_field* j : stack.back().joins) join_fields(f, j);
}

// --- scoring -------------------------------------------------------------------------------------

struct part_info {
    query_field* field;
    std::vector<int> ring_objects;  // indices of other objects whose fields share the ring
    bool outer = false;             // joined to the enclosing query
    bool equal = false, ranged = false, descending = false;
    std::vector<int> order_matches; // ORDER BY entries this part's ring holds
};
struct key_info {
    // The key's own number, as distinct from its index in keys. The search works with indices and
    // choose_plan turns them into numbers at the end.
    int number;
    bool unique;
    std::vector<part_info> parts;
};
struct object_info {
    query_object* object;
    std::vector<key_info> keys;
    int forced = -1;                  // index into keys
    bool optional = false;
    long records = 999;
    int from_position = 0;
    std::vector<int> read_matches;    // ORDER BY entries among the fields read
};

// The running result of a partly built order. It is copied for each trial, so a trial is dropped
// by dropping the copy. The planner's position vector is not part of it and has to be undone
// separately.
struct plan_state {
    long total = 0;
    int joined = 0;
    // Set when an object is placed by a join. It stays set until a later object is placed that is
    // neither joined, constant, ranged, nor read by a full unique key.
    bool earlier_joined = false;
    // Objects placed so far that have at least one key, the current one included by the time place
    // works out the cost.
    int keys_seen = 0;
    int delivered = 0;
    // Once set, no later object can deliver further ORDER BY entries, and the key scores no longer
    // include the ordering bonus.
    bool broken = false;
    int previous = -1;  // object index at k-1
};

struct planner {
    query_header* h;
    std::vector<object_info> objects;
    std::vector<const field_list*> order;  // the ORDER BY entries
    std::vector<int> position;             // per object, -1 unplaced
    int n = 0;

    // How many ORDER BY entries a key delivers from `delivered`, and whether it breaks the order.
    int delivers(const object_info& o, const key_info* k, int delivered, bool* breaks) const {
        // d is the next entry still wanted. With ORDER BY a, b and a key on (a, c), part a
        // delivers entry 0, then c does not hold entry 1: the result is 1 and the order is broken.
        int d = delivered;
        *breaks = false;
        if (k)
            for (const part_info& p : k->parts) {
                if (d >= static_cast<int>(order.size())) break;
                bool next = std::find(p.order_matches.begin(), p.order_matches.end(), d) != p.order_matches.end();
                if (next) {
                    // A descending entry or key part ends the count, but does not by itself mark
                    // the order as broken.
                    if ((order[static_cast<size_t>(d)]->fl_field->f_flags & QF_DESCENDING) || p.descending) break;
                    ++d;
                    continue;
                }
                *breaks = true;
                break;
            }
        // An object that supplies an ORDER BY field its key has not delivered breaks the order
        // too, even when it is read without a key.
        for (int m : o.read_matches)
            if (m >= d) *breaks = true;
        return d - delivered;
    }

    // A part is joined when its ring reaches the enclosing query or an object already placed.
    // highest is only ever raised, so over several parts it ends as the latest position joined to;
    // it stays at -1 when the join is to the enclosing query alone.
    bool joined_part(const part_info& p, int* highest) const {
        bool joined = p.outer;
        for (int j : p.ring_objects)
            if (position[static_cast<size_t>(j)] >= 0) {
                joined = true;
                *highest = std::max(*highest, position[static_cast<size_t>(j)]);
            }
        return joined;
    }

    // Places object i at position k: updates the state, returns the chosen key (index or -1).
    int place(plan_state& s, int i, int k, long* key_score = nullptr) {
        object_info& o = objects[static_cast<size_t>(i)];
        int chosen = -1;
        long best = -1;
        bool ranged = false, constant = false, joined = false, full_unique = false;
        int joined_at = -1;
        if (o.forced >= 0) {
            chosen = o.forced;
        } else {
            // Each key is scored from its first part onwards until a part is neither joined nor
            // equal, since later parts cannot narrow the read beyond that. A unique key with one
            // joined and one equal part scores 400 + 20 + 100 = 520; a range on the first part
            // alone scores 200.
            for (size_t ki = 0; ki < o.keys.size(); ++ki) {
                const key_info& key = o.keys[ki];
                long score = 0;
                bool r = false, c = false, j = false, all = true;
                int high = -1;
                for (size_t pi = 0; pi < key.parts.size(); ++pi) {
                    const part_info& p = key.parts[pi];
                    bool pj = joined_part(p, &high);
                    if (pj || p.equal) {
                        score += pi == 0 ? 400 : 20;
                        if (p.equal) {
                            r = true;
                            // c holds only while each part so far is limited to a single value. A
                            // part that is merely joined clears it, because its value changes with
                            // the outer row.
                            if (pi == 0) c = true;
                        } else {
                            c = false;
                        }
                        if (pj) j = true;
                        continue;
                    }
                    c = false;
                    if (p.ranged) {
                        score += pi == 0 ? 200 : 10;
                        r = true;
                    }
                    all = false;
                    break;
                }
                if (all && key.unique) {
                    score += 100;
                    // A unique key fixed entirely by constants finds at most one row, so it
                    // outranks the other kinds: two such parts give 400 + 20 + 100 + 10000 =
                    // 10520.
                    if (c) score += 10000;
                }
                if (!order.empty() && !s.broken) {
                    bool breaks;
                    int more = delivers(o, &key, s.delivered, &breaks);
                    // Delivering two entries adds 420, enough for a key that only gives the right
                    // order to beat one with a joined first part (400).
                    if (more > 0) score += 400 + 10 * more;
                }
                // The comparison is strict and best starts at -1. Equal keys therefore go to the
                // first in the list, and an object with keys gets one even if it scores 0.
                if (score > best) {
                    best = score;
                    chosen = static_cast<int>(ki);
                    ranged = r;
                    constant = c;
                    joined = j;
                    joined_at = high;
                    full_unique = all && key.unique;
                }
            }
        }
        if (key_score) *key_score = o.forced >= 0 ? -1 : best;
        if (!o.keys.empty()) ++s.keys_seen;
        long cost = 0;
        if (o.forced >= 0) {
            // A forced key adds nothing.
        } else if (joined) {
            // Joining to the object placed just before scores highest. At k = 2, a join to
            // position 1 gives 200 + 1200 = 1400; a join to position 0 gives 1300 if an earlier
            // object was joined, else 1200.
            cost = k * 100L + (joined_at == k - 1 ? 1200 : s.earlier_joined ? 1100 : 1000);
            if (k > 0) ++s.joined;
            s.earlier_joined = true;
        } else if (s.keys_seen == 0) {
            cost = 5000;
        } else if (o.records <= 1 || constant) {
            cost = k == 0 ? 10000 : !s.earlier_joined ? (n - k) * 30L : 0;
            if (s.keys_seen == 1) cost = 0;
        } else if (s.earlier_joined) {
            if (ranged) cost = 50;
            else if (!full_unique) s.earlier_joined = false;
        } else if (ranged) {
            // A range is worth most on the first object that has keys, and more the earlier it is
            // placed: with n = 3 and k = 0 this gives 1000 + 90.
            cost = (s.keys_seen <= 1 ? 1000 : 200) + (n - k) * 30L;
        }
        // Favours going from the smaller object to the larger. With 100 records joined to 5000,
        // the ratio 50 is capped at 10, so with n = 3 and k = 1 the cost rises by (10 + 30) * 2 =
        // 80.
        if (k > 0 && joined && joined_at >= 0) {
            int to = -1;
            for (int j = 0; j < n; ++j)
                if (position[static_cast<size_t>(j)] == joined_at) to = j;
            long r1 = to >= 0 ? objects[static_cast<size_t>(to)].records : 0;
            long r2 = o.records;
            if (r1 > 0 && r2 > r1) cost += (std::min(r2 / r1, 10L) + 30) * (n - k);
        }
        // A single point for following the FROM order, enough to decide between orders that are
        // otherwise equal.
        if (k > 0 && s.previous >= 0 && o.from_position > objects[static_cast<size_t>(s.previous)].from_position) cost += 1;
        // Runs for forced keys as well, and with a null key for objects that have none, so that
        // the fields they read can still break the order.
        if (!order.empty() && !s.broken) {
            bool breaks;
            int more = delivers(o, chosen >= 0 ? &o.keys[static_cast<size_t>(chosen)] : nullptr, s.delivered, &breaks);
            s.delivered += more;
            if (breaks) s.broken = true;
        }
        s.total += cost;
        s.previous = i;
        // Set last, because the search above for the object at joined_at must see only the objects
        // placed before this one.
        position[static_cast<size_t>(i)] = k;
        return chosen;
    }

    // Adds the ordering reward to a finished or partial order. Two entries, both delivered, with
    // one join give 80 + 80 * 2 = 240. Without ORDER BY nothing is added and no sort is needed.
    long final_total(const plan_state& s, bool* need_sort) const {
        long total = s.total;
        if (!order.empty()) {
            total += 40L * s.delivered;
            if (s.delivered == static_cast<int>(order.size())) total += 80L * (s.joined + 1);
        }
        *need_sort = s.delivered < static_cast<int>(order.size());
        return total;
    }

    // Best so far.
    long best_score = -1;
    int best_joined = -1;
    bool best_sort = false;
    std::vector<int> best_order, best_keys;

    long scored = 0;

    void offer(const plan_state& s, const std::vector<int>& ord, const std::vector<int>& keys) {
        ++scored;
        bool sort;
        long total = final_total(s, &sort);
        // A new order must have at least as many joined objects as the best and also a strictly
        // higher total. On equal totals the first one offered stays.
        if (s.joined >= best_joined && total > best_score) {
            best_score = total;
            best_joined = s.joined;
            best_sort = sort;
            best_order = ord;
            best_keys = keys;
        }
    }

    // Every admissible order, objects tried in list order at each position.
    void enumerate(int k, const plan_state& s, std::vector<int>& ord, std::vector<int>& keys, bool optional_seen) {
        if (k == n) {
            offer(s, ord, keys);
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (position[static_cast<size_t>(i)] >= 0) continue;
            // Once an optional object is placed, only optional ones may follow. A branch that
            // takes one too early runs out of candidates before k reaches n and offers nothing;
            // three plain objects and one optional give 3! = 6 complete orders.
            if (optional_seen && !objects[static_cast<size_t>(i)].optional) continue;
            plan_state next = s;
            int key = place(next, i, k);
            ord.push_back(i);
            keys.push_back(key);
            enumerate(k + 1, next, ord, keys, optional_seen || objects[static_cast<size_t>(i)].optional);
            ord.pop_back();
            keys.pop_back();
            // place marked the object as used in the shared vector, so the mark must go before the
            // next candidate is tried; the state itself was a copy.
            position[static_cast<size_t>(i)] = -1;
        }
    }

    // Greedy: from each admissible first object, each further position takes the object whose
    // placement joins (more joined positions first) and costs the most; ties to list order.
    void greedy() {
        for (int first = 0; first < n; ++first) {
            bool any_plain = false;
            for (const object_info& o : objects) any_plain |= !o.optional;
            if (objects[static_cast<size_t>(first)].optional && any_plain) continue;
            // Each first object starts from an empty plan, as the previous round left its
            // placements behind.
            std::fill(position.begin(), position.end(), -1);
            plan_state s;
            std::vector<int> ord, keys;
            keys.push_back(place(s, first, 0));
            ord.push_back(first);
            bool optional_seen = objects[static_cast<size_t>(first)].optional;
            for (int k = 1; k < n; ++k) {
                int pick = -1;
                plan_state pick_state;
                int pick_key = -1;
                long pick_total = 0;
                for (int i = 0; i < n; ++i) {
                    if (position[static_cast<size_t>(i)] >= 0) continue;
                    if (optional_seen && !objects[static_cast<size_t>(i)].optional) continue;
                    // Plain objects before optional ones.
                    if (objects[static_cast<size_t>(i)].optional) {
                        bool plain_left = false;
                        for (int j = 0; j < n; ++j)
                            plain_left |= position[static_cast<size_t>(j)] < 0 && !objects[static_cast<size_t>(j)].optional;
                        if (plain_left) continue;
                    }
                    plan_state t = s;
                    int key = place(t, i, k);
                    // Takes back the trial so that the other candidates are judged against the
                    // same set of placed objects.
                    position[static_cast<size_t>(i)] = -1;
                    bool sort;
                    long total = final_total(t, &sort);
                    if (pick < 0 || t.joined > pick_state.joined || (t.joined == pick_state.joined && total > pick_total)) {
                        pick = i;
                        pick_state = t;
                        pick_key = key;
                        pick_total = total;
                    }
                }
                if (pick < 0) break;
                // The trials worked on copies, so the pick is placed again on the real state. The
                // state is the same as in its trial, and so is the key already kept in pick_key.
                place(s, pick, k);
                ord.push_back(pick);
                keys.push_back(pick_key);
                optional_seen |= objects[static_cast<size_t>(pick)].optional;
            }
            if (static_cast<int>(ord.size()) == n) offer(s, ord, keys);
        }
        std::fill(position.begin(), position.end(), -1);
    }
};

void analyse(query_header* h) {
    if (!h->where) return;
    for (query_object* o = h->h_objects; o; o = o->o_next)
        for (key_node* k = o->keys; k; k = k->next)
            for (key_part* p = k->parts; p; p = p->next) merge_rings(p->field, h->where);
    // Marking ranges waits until the rings of all key fields are complete, so the order of objects
    // in the list does not decide which joins are known at that point.
    for (query_object* o = h->h_objects; o; o = o->o_next)
        for (key_node* k = o->keys; k; k = k->next)
            for (key_part* p = k->parts; p; p = p->next) mark_ranges(p->field, h->where, false);
}

void build_planner(query_header* h, planner& pl) {
    pl.h = h;
    for (const field_list* l = h->order_list; l; l = l->fl_next) pl.order.push_back(l);
    for (query_object* o = h->h_objects; o; o = o->o_next) {
        if (o->o_flags & QO_OUTER_COPY) continue;  // the enclosing query's row, not read here
        object_info oi;
        oi.object = o;
        oi.optional = (o->o_flags & QO_OPTIONAL) != 0;
        oi.records = o->record_count;
        oi.from_position = o->from_position;
        pl.objects.push_back(oi);
    }
    pl.n = static_cast<int>(pl.objects.size());
    pl.position.assign(static_cast<size_t>(pl.n), -1);
    auto object_index = [&](const query_object* o) {
        for (int i = 0; i < pl.n; ++i)
            if (pl.objects[static_cast<size_t>(i)].object == o) return i;
        return -1;
    };
    // Works through rings, not single fields: with ORDER BY b.x and a.x = b.x, a key on a.x also
    // delivers that entry.
    auto order_matches = [&](const query_field* f) {
        std::vector<int> m;
        for (size_t j = 0; j < pl.order.size(); ++j)
            if (in_ring(f, pl.order[j]->fl_field)) m.push_back(static_cast<int>(j));
        return m;
    };
    for (object_info& oi : pl.objects) {
        query_object* o = oi.object;
        for (key_node* k = o->keys; k; k = k->next) {
            key_info ki;
            ki.number = k->key_number;
            ki.unique = k->unique != 0;
            for (key_part* p = k->parts; p; p = p->next) {
                part_info pi;
                pi.field = p->field;
                pi.descending = p->descending != 0;
                pi.equal = (p->field->f_flags & QF_EQUAL_RANGE) != 0;
                pi.ranged = (p->field->f_flags & QF_RANGED) != 0;
                const query_field* q = p->field;
                // Goes once round the ring, beginning with the part's own field. Unlike in_ring
                // this loop has no test for null, so the ring of a key field must be closed, with
                // a lone field pointing to itself.
                do {
                    if (q->object && q->object != o) {
                        // Objects left out of the plan have no index, so a ring member in a copy
                        // of an enclosing object makes the part outer, joined from position 0 on.
                        int j = object_index(q->object);
                        if (j >= 0 && !(q->object->o_flags & QO_OUTER_COPY)) pi.ring_objects.push_back(j);
                        else pi.outer = true;
                    } else if (q->f_flags & QF_OUTER) {
                        pi.outer = true;
                    }
                    q = q->f_join;
                } while (q != p->field);
                pi.order_matches = order_matches(p->field);
                ki.parts.push_back(pi);
            }
            // The key is pushed just below, so the present size is the index it will get.
            if (o->forced_key == k->key_number) oi.forced = static_cast<int>(oi.keys.size());
            oi.keys.push_back(ki);
        }
        for (query_field* f = o->field_chain; f; f = f->f_fldobj) {
            // QF_UNLINKED is a marker that ends the chain, not a field; the test has to come
            // before order_matches reads through f.
            if (f == QF_UNLINKED) break;
            for (int m : order_matches(f)) oi.read_matches.push_back(m);
        }
    }
}

// A negative exact lets the number of objects decide, 0 asks for the greedy search and any other
// value for the full one. A forced FROM order overrides all of these and offers a single order,
// though keys are still chosen by place.
void run_search(planner& pl, int exact) {
    bool forced = (pl.h->h_flags & QH_FORCED_ORDER) != 0;
    if (forced) {
        // The FROM order alone: objects by FROM position.
        std::vector<int> ord(static_cast<size_t>(pl.n));
        // FROM positions count from 1 and must run to n without gaps or repeats among the planned
        // objects, since each one is used as an index here.
        for (int i = 0; i < pl.n; ++i) ord[static_cast<size_t>(pl.objects[static_cast<size_t>(i)].from_position - 1)] = i;
        plan_state s;
        std::vector<int> keys;
        for (int k = 0; k < pl.n; ++k) keys.push_back(pl.place(s, ord[static_cast<size_t>(k)], k));
        std::fill(pl.position.begin(), pl.position.end(), -1);
        pl.offer(s, ord, keys);
        return;
    }
    bool use_exact = exact < 0 ? pl.n <= EXACT_ORDER_LIMIT : exact != 0;
    if (use_exact) {
        std::vector<int> ord, keys;
        pl.enumerate(0, plan_state{}, ord, keys, false);
    } else {
        pl.greedy();
    }
}

}  // namespace query_plan

using namespace query_plan;

plan_choice choose_plan(query_header* h, int exact) {
    analyse(h);
    planner pl;
    build_planner(h, pl);
    run_search(pl, exact);
    plan_choice c;
    c.score = pl.best_score;
    c.joined = pl.best_joined;
    c.need_sort = pl.best_sort;
    c.scored = pl.scored;
    // The chosen keys' scores, from a replay of the best order.
    plan_state s;
    // The replay needs an empty plan: leftover positions would make parts look joined to objects
    // that come later in the order.
    std::fill(pl.position.begin(), pl.position.end(), -1);
    for (size_t k = 0; k < pl.best_order.size(); ++k) {
        // Stays at -1 for an object with a forced key or with no keys, as no key was scored.
        long score = -1;
        pl.place(s, pl.best_order[k], static_cast<int>(k), &score);
        c.key_scores.push_back(score);
    }
    for (size_t k = 0; k < pl.best_order.size(); ++k) {
        const object_info& o = pl.objects[static_cast<size_t>(pl.best_order[k])];
        c.order.push_back(o.from_position);
        int key = pl.best_keys[k];
        // 0 stands for reading without a key, which is how optimise_query and the printed plan
        // take it.
        c.keys.push_back(key >= 0 ? o.keys[static_cast<size_t>(key)].number : 0);
    }
    return c;
}

// Expects the objects already relinked in plan order with chosen_key and QF_JOINED set, as
// optimise_query leaves them. Subqueries get no heading, since only a query without a parent
// starts with one.
std::vector<std::string> explain_lines(const query_header* h) {
    std::vector<std::string> lines;
    char text[512];
    if (!h->parent) {
        lines.push_back("");
        std::string first = msg_text(21081);
        if (h->h_flags & QH_FORCED_ORDER) {
            std::snprintf(text, sizeof text, " (%s)", msg_text(21082));
            first += text;
        }
        lines.push_back(first);
    }
    int k = 0;
    for (const query_object* o = h->h_objects; o; o = o->o_next, ++k) {
        // The copies of enclosing objects come after those read, so the first one ends the list.
        if (o->o_flags & QO_OUTER_COPY) break;
        const key_node* key = o->chosen_key;
        std::snprintf(text, sizeof text, "%d: %s (%s %d)", k + 1, o->o_name, msg_text(21083), key ? key->key_number : 0);
        std::string line = text;
        if (o->o_flags & QO_OPTIONAL) line += msg_text(21084);
        lines.push_back(line);
        if (!key) continue;
        // True while the parts so far are joined or equal. After the first other part, later ones
        // are reported only as ranged or not, even if they carry a joined flag.
        bool walking = true;
        for (const key_part* p = key->parts; p; p = p->next) {
            const query_field* f = p->field;
            if (walking && (f->f_flags & QF_JOINED)) {
                // The field it is joined to: the ring member of the latest earlier object.
                const query_field* to = nullptr;
                int to_pos = -1;
                for (const query_field* q = f->f_join; q != f; q = q->f_join) {
                    int pos = 0;
                    for (const query_object* e = h->h_objects; e && e != o; e = e->o_next, ++pos)
                        if (e == q->object && pos > to_pos) {
                            to_pos = pos;
                            to = q;
                        }
                    // An enclosing query's field is named only if no earlier object of this query
                    // has turned up; one found later in the ring replaces it. With members in the
                    // first and second objects, the second is named.
                    if (!to && q->object && (q->object->o_flags & QO_OUTER_COPY)) to = q;
                }
                std::snprintf(text, sizeof text, "    %s %s ", f->f_name, msg_text(21085));
                line = text;
                if (to) line += std::string(to->object ? to->object->o_name : "") + "." + to->f_name;
                lines.push_back(line);
            } else if (walking && (f->f_flags & QF_EQUAL_RANGE)) {
                lines.push_back(std::string("\t") + f->f_name + " " + msg_text(21087));
            } else {
                walking = false;
                if (f->f_flags & QF_RANGED) lines.push_back(std::string("\t") + f->f_name + " " + msg_text(21088));
                else lines.push_back(std::string("\t") + f->f_name + " " + msg_text(21091));
            }
        }
    }
    if (h->sorted_by && !h->need_sort) lines.push_back(msg_text(21092));
    return lines;
}

void optimise_query(query_header* h, bool show_plan) {
    plan_choice c = choose_plan(h, -1);
    h->need_sort = c.need_sort;
    // Relink the objects in the chosen order, each with its key.
    std::vector<query_object*> by_position, outer;
    for (int pos : c.order)
        for (query_object* o = h->h_objects; o; o = o->o_next)
            if (o->from_position == pos && !(o->o_flags & QO_OUTER_COPY)) by_position.push_back(o);
    for (size_t k = 0; k < by_position.size(); ++k) {
        query_object* o = by_position[k];
        o->chosen_key = nullptr;
        // A number of 0 leaves chosen_key null, provided no key has that number.
        for (key_node* key = o->keys; key; key = key->next)
            if (key->key_number == c.keys[k]) o->chosen_key = key;
        o->o_next = k + 1 < by_position.size() ? by_position[k + 1] : nullptr;
    }
    // Copies of the enclosing query's objects stay after the objects read.
    for (query_object* o = h->h_objects; o; o = o->o_next)
        if (o->o_flags & QO_OUTER_COPY) outer.push_back(o);
    for (query_object* o : outer) by_position.push_back(o);
    for (size_t k = 0; k < by_position.size(); ++k) by_position[k]->o_next = k + 1 < by_position.size() ? by_position[k + 1] : nullptr;
    if (!by_position.empty()) h->h_objects = by_position[0];
    // Drops the copies again, so that index k is once more the position in the plan and matches
    // the order of the nested reads.
    by_position.resize(by_position.size() - outer.size());
    // Prepare the chosen keys.
    for (size_t k = 0; k < by_position.size(); ++k) {
        query_object* o = by_position[k];
        // -1 means that no leading part of the key can be filled in, and stays so for an object
        // without a key.
        o->key_prefix = -1;
        if (!o->chosen_key) continue;
        bool any_joined = false;
        int prefix = 0;
        for (key_part* p = o->chosen_key->parts; p; p = p->next) {
            query_field* f = p->field;
            bool joined = false;
            for (query_field* q = f->f_join; q != f; q = q->f_join) {
                if (q->object && (q->object->o_flags & QO_OUTER_COPY)) joined = true;
                // Only objects at earlier positions count, because their rows are already at hand
                // when this one is read.
                for (size_t e = 0; e < k; ++e)
                    if (q->object == by_position[e]) joined = true;
            }
            if (joined) {
                f->f_flags |= QF_JOINED;
                any_joined = true;
            } else if (f->f_flags & QF_RANGED) {
                mark_ranges(f, h->where, true);
            } else {
                break;
            }
            // Sums the lengths of the leading parts that are joined or ranged. Parts of 4 bytes
            // joined, 2 ranged and 8 free give a prefix of 6.
            prefix += f->element_length;
        }
        if (prefix > 0) o->key_prefix = static_cast<int16_t>(prefix);
        if (show_plan && k > 0 && !any_joined)
            runner_message("%s %s '%s'", msg_text(o->key_prefix < 0 ? 21077 : 21079), msg_text(21080), o->o_name);
    }
    // Keeps the ORDER BY list reachable after order_list is cleared below, and must be set before
    // explain_lines, which reads it together with need_sort.
    h->sorted_by = h->order_list;
    if (show_plan && (h->h_flags & QH_SELECT))
        for (const std::string& line : explain_lines(h)) runner_message("%s", line.c_str());
    // The chosen keys already give the rows in order, so the list is taken away from order_list
    // and remains only in sorted_by.
    if (!c.need_sort) h->order_list = nullptr;
}
