// The nested loop of the query executor: each object read in the planned order, by key where
// the conditions bound one, its rows joined to those of the objects read before it.
#include "tools/tvxquery/exec_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <set>
#include <string>
#include <vector>

#include "records/dict_object.h"
#include "foundation/expr_stack.h"
#include "foundation/value.h"
#include "frontend/expr.h"

namespace query_exec {

void blank_record(query_object* o) {
    for (query_field* f = o->field_chain; f && f != QF_UNLINKED; f = f->f_fldobj) {
        unsigned char* at = o->record + f->record_offset;
        size_t n = static_cast<size_t>(f->occurs) * static_cast<size_t>(f->element_length);
        if (size_is_numeric(f->size_word)) {
            double zero = 0;
            for (int e = 0; e < f->occurs; ++e) double_to_fld(&zero, f->size_word, at + e * f->element_length);
        } else {
            std::memset(at, ' ', n);
        }
        // A field joined to one of an object read earlier takes its partner's value.
        query_field* partner = f->f_join;
        if (partner && partner != f && partner->object && partner->object != o && partner->size_word == f->size_word &&
            (f->f_flags & QF_JOINED))
            std::memcpy(at, partner->object->record + partner->record_offset, n);
    }
}

// The field of an object read before o (or of the enclosing query's row) that f is joined to.
const query_field* joined_partner(const query_header* h, const query_object* o, const query_field* f) {
    for (const query_field* q = f->f_join; q && q != f; q = q->f_join) {
        if (!q->object) continue;
        if (q->object->o_flags & QO_OUTER_COPY) return q;
        for (const query_object* e = h->h_objects; e && e != o; e = e->o_next)
            if (e == q->object) return q;
    }
    return nullptr;
}

// Stores the partner's value into the key part's place in the record.
void take_partner_value(unsigned char* at, const query_field* f, const query_field* from) {
    const unsigned char* src = from->object->record + from->record_offset;
    if (size_is_numeric(f->size_word)) {
        double v;
        fld_to_double(src, from->size_word, &v);
        double_to_fld(&v, f->size_word, at);
    } else {
        std::memset(at, ' ', static_cast<size_t>(f->element_length));
        std::memcpy(at, src, static_cast<size_t>(std::min(f->element_length, from->element_length)));
    }
}

// The joined partner's value in the key part's form.
const unsigned char* partner_value(const key_step& s, unsigned char* scratch) {
    if (s.fixed) return s.partner_value.data();
    take_partner_value(scratch, s.field, s.partner);
    return scratch;
}

std::vector<key_step> key_steps(const query_header* h, const query_object* o) {
    std::vector<key_step> steps;
    if (!o->chosen_key || o->key_prefix <= 0) return steps;
    for (key_part* p = o->chosen_key->parts; p && p->field->occurs == 1; p = p->next) {
        query_field* f = p->field;
        const query_field* partner = (f->f_flags & QF_JOINED) ? joined_partner(h, o, f) : nullptr;
        if (partner) steps.push_back({f, partner, {}, false});
        else if ((f->f_flags & QF_RANGED) && f->ranges) steps.push_back({f, nullptr, {}, false});
        else break;
    }
    if (!(h->h_flags & QH_UPDATE))
        for (key_step& s : steps)
            if (s.partner) {
                s.partner_value.resize(static_cast<size_t>(s.field->element_length));
                take_partner_value(s.partner_value.data(), s.field, s.partner);
                s.fixed = true;
            }
    return steps;
}

// Stores a range bound (a literal or constant operation) into the key part's place.
void store_bound(query_header* h, unsigned char* at, const query_field* f, const query_op* bound) {
    int top = expr_stack.top;
    query_op one = *bound;
    one.next = nullptr;
    run_ops(h, &one);
    int i = expr_stack.top;
    if (size_is_numeric(f->size_word)) {
        double v = fld_is_number(expr_stack.size[i]) ? expr_stack.value[i].number : 0;
        double_to_fld(&v, f->size_word, at);
    } else {
        size_t n = fld_is_number(expr_stack.size[i]) ? 0 : std::min<size_t>(expr_text_length(i), f->element_length);
        std::memset(at, ' ', static_cast<size_t>(f->element_length));
        if (n) std::memcpy(at, expr_stack.value[i].text, n);
    }
    expr_stack.top = top;
}

// The key part's value in the record against a bound: below (-1), equal (0) or above (1).
int part_vs_bound(query_header* h, const unsigned char* at, const query_field* f, const query_op* bound) {
    int top = expr_stack.top;
    auto holds = [&](uint16_t relation) {
        expr_push(at, f->size_word, static_cast<uint16_t>(f->type));
        query_op one = *bound;
        one.next = nullptr;
        run_ops(h, &one);
        int r = expr_compare(static_cast<uint16_t>(relation | CMP_KEEP));
        expr_stack.top = top;
        return r != 0;
    };
    if (holds(CMP_LESS)) return -1;
    return holds(CMP_EQUAL) ? 0 : 1;
}

// Fills the key parts from step FROM on with their start values: kind 1 positions at or after
// the key, kind 2 after it (an exclusive low bound, or skipping the rest of a value). The parts
// after FROM start again at their first range.
int set_start(query_header* h, query_object* o, const std::vector<key_step>& steps, size_t from, int kind) {
    for (size_t i = from; i < steps.size(); ++i) {
        query_field* f = steps[i].field;
        unsigned char* at = o->record + f->record_offset;
        if (i > from) f->current_range = nullptr;
        if (kind == 2) {
            fld_high_value(at, f->size_word, static_cast<uint16_t>(f->type));
        } else if (steps[i].partner) {
            if (steps[i].fixed) std::memcpy(at, steps[i].partner_value.data(), static_cast<size_t>(f->element_length));
            else take_partner_value(at, f, steps[i].partner);
        } else {
            if (!f->current_range) f->current_range = f->ranges;
            const range_node* r = f->current_range;
            if (!r->low) {
                fld_low_value(at, f->size_word, static_cast<uint16_t>(f->type));
            } else {
                store_bound(h, at, f, r->low);
                if (!(r->flags & RN_LOW_INCLUSIVE)) kind = 2;
            }
        }
    }
    bool past = false;
    for (key_part* p = o->chosen_key->parts; p; p = p->next) {
        if (past) {
            unsigned char* at = o->record + p->field->record_offset;
            if (kind == 2) fld_high_value(at, p->field->size_word, static_cast<uint16_t>(p->field->type));
            else fld_low_value(at, p->field->size_word, static_cast<uint16_t>(p->field->type));
        }
        if (!steps.empty() && p->field == steps.back().field) past = true;
    }
    return kind;
}

// Where the record read stands against the key steps.
struct key_check {
    enum { INSIDE, BEYOND, REPOSITION } answer;
    size_t from = 0;  // REPOSITION: the step to position from
    int kind = 1;
};

key_check check_from(query_header* h, query_object* o, const std::vector<key_step>& steps, size_t i) {
    if (i >= steps.size()) return {key_check::INSIDE};
    query_field* f = steps[i].field;
    const unsigned char* at = o->record + f->record_offset;
    if (steps[i].partner) {
        unsigned char scratch[4096];
        if (std::memcmp(at, partner_value(steps[i], scratch), static_cast<size_t>(f->element_length)) != 0)
            return {key_check::BEYOND};
    } else {
        const range_node* start = f->current_range ? f->current_range : f->ranges;
        const range_node* r = start;
        for (;;) {
            if (!r) {
                f->current_range = nullptr;
                return {key_check::BEYOND};
            }
            if (r->high) {
                int c = part_vs_bound(h, at, f, r->high);
                if (c > 0 || (c == 0 && !(r->flags & RN_HIGH_INCLUSIVE))) {
                    r = r->next;
                    continue;
                }
            }
            int c = r->low ? part_vs_bound(h, at, f, r->low) : 1;
            if (c > 0 || (c == 0 && (r->flags & RN_LOW_INCLUSIVE))) {
                f->current_range = const_cast<range_node*>(r);
                break;
            }
            // Below this range: a value of an earlier part moved on, so the ranges start again.
            if (r == start && r != f->ranges) {
                r = start = f->ranges;
                continue;
            }
            // At the range's low bound (set_start goes after it when it is exclusive).
            f->current_range = const_cast<range_node*>(r);
            return {key_check::REPOSITION, i, 1};
        }
    }
    key_check next = check_from(h, o, steps, i + 1);
    if (next.answer == key_check::BEYOND && i + 1 < steps.size()) return {key_check::REPOSITION, i + 1, 2};
    return next;
}

// The object an UPDATE or DELETE changes: its records are read with a lock.
bool changes_records(const query_header* h, const query_object* o) {
    return (h->h_flags & (QH_UPDATE | QH_DELETE)) && o == h->h_objects;
}

int read_object(query_object* o, int mode, int key) { return dobj_read(*o->access, mode, key); }

int position_object(query_object* o, int kind, int key) { return dobj_position(*o->access, kind == 2, key); }

void join_loop(query_header* h, query_object* o) {
    while (o && (o->o_flags & QO_OUTER_COPY)) o = o->o_next;  // the enclosing query's current row
    if (!o) {
        if (innermost_test(h)) proc_rec(h);
        return;
    }
    long count = rows(h).produced;
    int key = key_number(o);
    int next = changes_records(h, o) ? IOF_NEXT | IOF_LOCK : IOF_NEXT;
    // Positioned by key when leading parts of the chosen key are joined or ranged: only the
    // records inside the joined values and the ranges are read.
    std::vector<key_step> steps = key_steps(h, o);
    if (steps.empty()) {
        for (int mode = IOF_FIRST | (next & IOF_LOCK); read_object(o, mode, key) >= 0; mode = next)
            join_loop(h, o->o_next);
    } else {
        for (const key_step& s : steps) s.field->current_range = nullptr;
        size_t from = 0;
        int kind = 1;
        bool positioned = true;
        while (positioned) {
            kind = set_start(h, o, steps, from, kind);
            const range_node* aimed = steps[from].field->current_range;
            size_t aimed_from = from;
            if (position_object(o, kind, key) < 0) break;
            positioned = false;
            while (read_object(o, next, key) >= 0) {
                key_check c = check_from(h, o, steps, 0);
                if (c.answer == key_check::BEYOND) break;
                if (c.answer == key_check::REPOSITION) {
                    // The key order put this record where the position aimed, yet the value
                    // compares below the bound (a collation the file orders differently): read
                    // on instead of positioning at the same place again.
                    if (c.from == aimed_from && steps[c.from].field->current_range == aimed && aimed) continue;
                    from = c.from;
                    kind = c.kind;
                    positioned = true;
                    break;
                }
                join_loop(h, o->o_next);
            }
        }
    }
    if ((o->o_flags & QO_OPTIONAL) && rows(h).produced == count) {
        blank_record(o);
        join_loop(h, o->o_next);
    }
}

}  // namespace query_exec
