// Key ranges and filters of a SELECT: where an object is positioned for its key parts, how a
// record read is tested against the ranges of its key parts (moving between OR alternatives in
// key order), LIKE prefixes as ranges, extreme values for unbound parts, filters and join filters.
#include <cstdlib>
#include <string>

#include "foundation/expr_stack.h"
#include "foundation/value.h"
#include "records/engine_services.h"
#include "records/select_int.h"
#include "screen/collate.h"
#include "screen/field_conv.h"

namespace {

// A value taken off the expression stack.
struct sval {
    // An unset value is an empty text, which is also what top_value returns for an empty stack.
    bool number = false;
    double d = 0;
    std::string s;
};

// Looks at the top entry without popping it. Any bit of 0x7800 in the size word marks a number;
// without those bits the size word is the length of the text in bytes.
sval top_value() {
    sval v;
    int t = expr_stack.top;
    if (t < 0) return v;
    if (expr_stack.size[t] & 0x7800) {
        v.number = true;
        v.d = expr_stack.value[t].number;
    } else {
        v.s.assign(expr_stack.value[t].text, expr_stack.size[t]);
    }
    return v;
}

// Empties the whole expression stack before and after, so a caller must not have operands waiting
// there. cmp and store work on the returned copy instead.
sval stored_value(const unsigned char* at, uint32_t fld) {
    expr_stack.top = -1;
    expr_push(at, fld_sizew(fld), static_cast<uint16_t>(fld_type(fld)));
    sval v = top_value();
    expr_stack.top = -1;
    return v;
}

// One number is enough for a numeric comparison: the text side goes through strtod, so text that
// does not start with a number counts as 0. Number 10 comes after text "9", while the texts "10"
// and "9" are ordered by collation.
int cmp(const sval& a, const sval& b) {
    if (a.number || b.number) {
        double x = a.number ? a.d : std::strtod(a.s.c_str(), nullptr);
        double y = b.number ? b.d : std::strtod(b.s.c_str(), nullptr);
        return value_compare(&x, &y, 0x4000, 0x4000);
    }
    return str_collate_cmp(a.s.data(), b.s.data(), static_cast<int>(a.s.size()), static_cast<int>(b.s.size()));
}

// The push and pop do the conversion: the value goes on as a number or as text and comes off in
// the field's own size and type. Like stored_value, it clears the stack.
void store(const sval& v, unsigned char* dest, uint32_t fld) {
    expr_stack.top = -1;
    if (v.number) expr_push_double(&v.d, 0x4000);
    else expr_push(v.s.data(), static_cast<uint16_t>(v.s.size()), 'A');
    expr_pop(dest, fld_sizew(fld), static_cast<uint16_t>(fld_type(fld)));
    expr_stack.top = -1;
}

// The offset also serves as the operand's identity: single_value_bound and range_check compare
// offsets, not values, to see that two bounds share an operand.
uint32_t operand_of(uint32_t bound) { return sel_be24(bound, BD_OPERAND); }

// The bound is evaluated anew on each call, so one that refers to a field follows that field's
// present value.
sval bound_value(select_ctx* ctx, uint32_t bound) {
    expr_stack.top = -1;
    push_bound(ctx, bound, 0);
    sval v = top_value();
    expr_stack.top = -1;
    return v;
}

// The literal prefix of a LIKE pattern, and its padded high end for the field.
std::string like_prefix(const std::string& pattern) {
    // "AB%C" gives "AB", a pattern without wildcards gives itself, and "%C" gives an empty prefix.
    // The resulting range is wider than the pattern: "AB%C" lets "ABD" through.
    size_t n = pattern.find_first_of("_%");
    return pattern.substr(0, n == std::string::npos ? pattern.size() : n);
}
std::string like_high(const std::string& prefix, uint32_t fld) {
    // In a field of 5 bytes "AB" becomes "AB" and three 0xFF bytes. A prefix that fills the field
    // loses its tail, so "ABCDE" becomes "ABCD" and one 0xFF. Fields longer than 100 bytes are
    // treated as 100.
    size_t len = std::min<size_t>(fld_elem(fld), 100);
    std::string p = prefix;
    if (p.size() >= len && !p.empty()) p.resize(len - 1);
    p.resize(std::max(len, p.size()), static_cast<char>(0xFF));
    return p;
}

// One bound seen in the reading direction of a part.
struct edge {
    // An edge that is not present leaves its side open; passes_start and passes_end then accept
    // any value.
    bool present = false;
    bool inclusive = true;
    sval v;
    uint32_t operand = 0;
};

// ord > 0: a comes after b in the reading direction.
int ord(const sval& a, const sval& b, bool dir) { return dir ? cmp(a, b) : -cmp(a, b); }

// The tightest start and end of an alternative for a field read in direction dir.
void alt_edges(select_ctx* ctx, uint32_t alt, uint32_t fld, bool dir, edge* start, edge* end) {
    *start = edge{};
    *end = edge{};
    // The bounds of one alternative all apply together, so each can only tighten the result. Read
    // upwards, > 3 with >= 5 leaves a start of 5, inclusive.
    for (uint32_t b = sel_be24(alt, RD_BOUNDS); b; b = sel_be24(b, BD_NEXT)) {
        uint16_t f = sel_be16(b, BD_FLAGS);
        sval v = bound_value(ctx, b);
        edge lo, hi;
        // LIKE supplies both edges from one operand and keeps them inclusive, the default of edge.
        if (f & REL_LIKE) {
            std::string pre = like_prefix(v.s);
            lo.v.s = pre;
            hi.v.s = like_high(pre, fld);
            lo.present = hi.present = true;
        } else {
            // A bound without REL_LESS limits from below and one without REL_GREATER from above,
            // so an equality sets both edges. A bound with both bits sets neither and does not
            // narrow the range.
            bool is_lower = !(f & REL_LESS), is_upper = !(f & REL_GREATER);
            lo.present = is_lower;
            hi.present = is_upper;
            lo.v = hi.v = v;
            lo.inclusive = hi.inclusive = (f & REL_EQUAL) != 0;
        }
        lo.operand = hi.operand = operand_of(b);
        // Read downwards, the upper limit is met first and so becomes the start.
        edge s = dir ? lo : hi, e = dir ? hi : lo;
        if (s.present) {
            int c = start->present ? ord(s.v, start->v, dir) : 1;
            // On equal values the exclusive edge is the tighter one: > 5 beats >= 5 whichever
            // comes first in the chain.
            if (c > 0 || (c == 0 && !s.inclusive)) *start = s;
        }
        if (e.present) {
            int c = end->present ? ord(e.v, end->v, dir) : -1;
            if (c < 0 || (c == 0 && !e.inclusive)) *end = e;
        }
    }
}

bool passes_start(const sval& v, const edge& s, bool dir) {
    if (!s.present) return true;
    int c = ord(v, s.v, dir);
    return c > 0 || (c == 0 && s.inclusive);
}
bool passes_end(const sval& v, const edge& e, bool dir) {
    if (!e.present) return true;
    int c = ord(v, e.v, dir);
    return c < 0 || (c == 0 && e.inclusive);
}

// True when the part's values rise as records are read: forward on an ascending part, or backward
// on a descending one.
bool part_direction(const sel_item* it, bool forward) { return forward != ((it->flags & SI_DESC_PART) != 0); }

bool later_part_exists(const sel_item* it) {
    const sel_object* o = it->object;
    if (!o) return false;
    for (size_t j = 0; j < o->key_parts.size(); j++)
        if (o->key_parts[j] == it) return j + 1 < o->key_parts.size();
    return false;
}

bool equals_partner(select_ctx* ctx, sel_item* it, sel_item* partner, const unsigned char* work) {
    const unsigned char* mine = work + it->record_offset;
    const unsigned char* theirs = sel_value_at(ctx, partner);
    // With equal size words the stored bytes are compared as they are. Otherwise both values are
    // taken through the stack, so a number and a text can still match by value.
    if (fld_sizew(it->field) == fld_sizew(partner->field))
        return std::memcmp(mine, theirs, fld_elem(it->field)) == 0;
    return cmp(stored_value(mine, it->field), stored_value(theirs, partner->field)) == 0;
}

// The field is pushed before the bound, and that order gives < and > their sense.
bool bound_holds(select_ctx* ctx, uint32_t b, const unsigned char* at, uint32_t fld) {
    expr_stack.top = -1;
    expr_push(at, fld_sizew(fld), static_cast<uint16_t>(fld_type(fld)));
    // The bound's outcome bits say what holds: for LIKE, "equal" is a match.
    uint16_t rel = static_cast<uint16_t>(push_bound(ctx, b, 0));
    int r = expr_compare(rel);
    expr_stack.top = -1;
    return r != 0;
}

}  // namespace

// Leaves the operand on the stack and returns the relation bits that expr_compare takes. A field
// operand comes from the enclosing SELECT, from this SELECT's row, or from the program's field,
// tried in that order. The last argument is not used.
int push_bound(select_ctx* ctx, uint32_t bound, int) {
    uint32_t op = operand_of(bound);
    const unsigned char* p = table_at(op);
    if (p[OPR_OPCODE] == OP_PUSH_SELECT_FIELD) {
        uint32_t entry = op_b(p);
        sel_item* it = sel_item_of(ctx, entry);
        uint32_t fld = it ? it->field : sel_be24(entry, SF_FIELD);
        const unsigned char* at;
        if (it && (it->flags & SI_ENCLOSING)) at = sel_value_at(ctx, it);
        else if (it && it->object && it->row_offset >= 0) at = ctx->row + it->row_offset;
        else at = engine_calls.field_addr(nullptr, fld, op_c(p), nullptr);
        expr_push(at, fld_sizew(fld), static_cast<uint16_t>(fld_type(fld)));
    } else {
        uint16_t size = get_be16(p + OPR_W);
        // The constant's own size word tells number from text, by the same bits top_value tests.
        expr_push(table_at(op_a(p)), size, (size & 0x7800) ? 'N' : 'A');
    }
    return (sel_be16(bound, BD_FLAGS) & (REL_LESS | REL_GREATER | REL_EQUAL | REL_LIKE)) | CMP_COLLATE;
}

// True for a lone alternative that is one equality, or that has exactly two bounds, 0x3000 and
// 0x5000 in either order, on the same operand offset. No bounds, a third bound or a second
// alternative give false.
bool single_value_bound(uint32_t ranges) {
    if (!ranges || sel_be24(ranges, RD_NEXT)) return false;
    uint32_t b1 = sel_be24(ranges, RD_BOUNDS);
    if (!b1) return false;
    uint32_t b2 = sel_be24(b1, BD_NEXT);
    uint16_t f1 = sel_be16(b1, BD_FLAGS) & 0x7004;
    if (!b2) return f1 == REL_EQUAL;
    if (sel_be24(b2, BD_NEXT)) return false;
    uint16_t f2 = sel_be16(b2, BD_FLAGS) & 0x7004;
    bool pair = (f1 == 0x3000 && f2 == 0x5000) || (f1 == 0x5000 && f2 == 0x3000);
    return pair && operand_of(b1) == operand_of(b2);
}

// Here high means the stored value, not the reading order; callers must allow for descending parts
// first.
void set_extreme_value(unsigned char* storage, uint32_t fld, bool high) {
    uint16_t size = fld_sizew(fld);
    char type = fld_type(fld);
    if (!high) {
        fld_low_value(storage, size, static_cast<uint16_t>(type));
        return;
    }
    // Such a field can hold more than its four digits suggest, so its extreme is 65535, the most
    // two bytes hold. Stored values above 9999 then still lie before it.
    bool small_unsigned = (size & 0x7800) == FLD_BINARY && fld_integers(size) == 4 && fld_decimals(size) == 0 &&
                          !fld_is_signed(size) && fld_elem(fld) == 2 && type == 'N';
    if (small_unsigned) put_be16(storage, 65535);
    else fld_high_value(storage, size, static_cast<uint16_t>(type));
}

// Writes the value where reading of this part begins into the work record. Returns 1 when that
// value itself belongs to the range, 2 when the start is exclusive.
int range_start(select_ctx* ctx, sel_item* it, unsigned char* work, bool forward, bool first_pass) {
    unsigned char* at = work + it->record_offset;
    if (it->flags & SI_JOINED) {
        if (sel_item* partner = sel_join_partner(ctx, it))
            fld_convert(sel_value_at(ctx, partner), fld_sizew(partner->field),
                        static_cast<uint16_t>(fld_type(partner->field)), at, fld_sizew(it->field),
                        static_cast<uint16_t>(fld_type(it->field)));
        return 1;
    }
    // After sel_rewind the work record's own value is the starting point, so it must not be
    // replaced by the start of a range.
    if ((ctx->flags & SEL_REWOUND) && (it->flags & SI_ORDERED) && !(it->flags & SI_SINGLE)) return 1;
    bool dir = part_direction(it, forward);
    // Picks the alternative whose start is met first. For = 7 OR = 3 that is 3 going up and 7
    // going down. An open start wins at once, as nothing can come before it.
    if (first_pass && it->ranges) {
        uint32_t chosen = 0;
        edge best;
        for (uint32_t a = it->ranges; a; a = sel_be24(a, RD_NEXT)) {
            edge s, e;
            alt_edges(ctx, a, it->field, dir, &s, &e);
            if (!s.present) {
                chosen = a;
                break;
            }
            if (!chosen || ord(s.v, best.v, dir) < 0) {
                chosen = a;
                best = s;
            }
        }
        it->current_range = chosen;
    }
    // Later passes go on from the alternative range_check last made current.
    uint32_t alt = it->current_range ? it->current_range : it->ranges;
    edge s, e;
    if (alt) alt_edges(ctx, alt, it->field, dir, &s, &e);
    if (!s.present) {
        set_extreme_value(at, it->field, !dir);
        return 1;
    }
    store(s.v, at, it->field);
    return s.inclusive ? 1 : 2;
}

// Returns 0 inside an alternative, -1 before one that is still ahead, which becomes current, and 1
// past them all. With = 3 OR = 7 read upwards, 5 gives -1 and 9 gives 1.
int range_check(select_ctx* ctx, sel_item* it, const unsigned char* work, bool forward, bool* pinned) {
    *pinned = true;
    if (it->flags & SI_JOINED) {
        sel_item* partner = sel_join_partner(ctx, it);
        return !partner || equals_partner(ctx, it, partner, work) ? 0 : 1;
    }
    bool dir = part_direction(it, forward);
    sval v = stored_value(work + it->record_offset, it->field);
    uint32_t nearest = 0;
    sval nearest_start;
    for (uint32_t a = it->ranges; a; a = sel_be24(a, RD_NEXT)) {
        edge s, e;
        alt_edges(ctx, a, it->field, dir, &s, &e);
        if (!passes_start(v, s, dir)) {
            // The alternatives need not be chained in key order, so the nearest start ahead has to
            // be searched for.
            if (!nearest || ord(s.v, nearest_start, dir) < 0) {
                nearest = a;
                nearest_start = s.v;
            }
            continue;
        }
        if (!passes_end(v, e, dir)) continue;
        it->current_range = a;
        bool same = s.present && e.present && s.operand == e.operand;
        *pinned = same || !later_part_exists(it);
        return 0;
    }
    if (nearest) {
        it->current_range = nearest;
        return -1;
    }
    return 1;
}

// Returns 0 when the tested parts hold, -1 when the first part is past its ranges, and otherwise
// the number of the failing part counted from 1. In that last case o->state is 1 if an alternative
// lies ahead; if none does, it is 2 or -1 depending on whether the part before was pinned.
int range_walk_parts(select_ctx* ctx, sel_object* o, unsigned char* work, bool forward) {
    bool prev_pinned = false;
    for (size_t i = 0; i < o->key_parts.size(); i++) {
        sel_item* part = o->key_parts[i];
        if (!part->ranges && !(part->flags & SI_JOINED)) return 0;
        bool pinned = false;
        int r = range_check(ctx, part, work, forward, &pinned);
        if (r == 0) {
            prev_pinned = pinned;
            continue;
        }
        if (r < 0) {
            o->state = 1;
            return static_cast<int>(i) + 1;
        }
        if (i == 0) return -1;
        o->state = prev_pinned ? 2 : -1;
        return static_cast<int>(i) + 1;
    }
    return 0;
}

// A descending part gets the opposite extreme, so that all parts point to the same end of the key:
// with high set, ascending parts get their highest value and descending ones their lowest.
void set_unbound_parts(select_ctx* ctx, sel_object* o, bool high, unsigned char* work, size_t from_part) {
    for (size_t j = from_part; j < o->key_parts.size(); j++) {
        sel_item* it = o->key_parts[j];
        if ((ctx->flags & SEL_REWOUND) && (it->flags & SI_ORDERED)) continue;
        set_extreme_value(work + it->record_offset, it->field, high != ((it->flags & SI_DESC_PART) != 0));
    }
}

// Counts leading parts only: the first part not held to one value ends the count, even if a later
// part is.
int count_bound_parts(const sel_object* o) {
    int n = 0;
    for (const sel_item* it : o->key_parts) {
        if (!(it->flags & (SI_JOINED | SI_SINGLE)) && !single_value_bound(it->ranges)) break;
        n++;
    }
    return n;
}

// Every filter must hold, one alternative is enough for a filter, and all bounds of that
// alternative must hold. A filter without alternatives rejects the record; an alternative without
// bounds accepts it.
int filters_hold(select_ctx* ctx, sel_object* o, const unsigned char* work) {
    for (sel_item* it : o->filters) {
        bool any = false;
        for (uint32_t a = it->ranges; a && !any; a = sel_be24(a, RD_NEXT)) {
            bool all = true;
            for (uint32_t b = sel_be24(a, RD_BOUNDS); b && all; b = sel_be24(b, BD_NEXT))
                all = bound_holds(ctx, b, work + it->record_offset, it->field);
            any = all;
        }
        if (!any) return 0;
    }
    if (o->flags & SO_JOIN_FILTERS)
        for (sel_item* it : o->items) {
            if (!(it->flags & SI_JOIN_FILTER)) continue;
            sel_item* partner = sel_join_partner(ctx, it);
            if (partner && !equals_partner(ctx, it, partner, work)) return 0;
        }
    return 1;
}
