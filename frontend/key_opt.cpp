// Field joins and key ranges of a query's fields, worked out at compile time from the WHERE
// chain. The chain is walked in evaluation order with a stack of lists: each simple comparison
// pushes its list, AND and OR combine the two top lists. The chain itself is left unchanged.
#include "frontend/key_opt.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"

namespace {

// F_HOST is read from an entry: such a field serves as a bound and never as a join partner. The
// other two are results that key_opt_ranges sets on the entries of a ring.
constexpr uint16_t F_HOST = 0x0400, F_EXACT = 0x0200, F_HOST_BOUND = 0x0800;

unsigned char* rec(uint32_t off) { return op_addr(off); }
uint32_t be24(uint32_t off, int pos) { return get_be24(rec(off) + pos); }
uint16_t be16(uint32_t off, int pos) { return get_be16(rec(off) + pos); }

bool is_literal(uint32_t op) {
    int code = rec(op)[OPR_OPCODE];
    return code == OP_PUSH_LITERAL || code == OP_PUSH_TYPED_LITERAL || code == OP_PUSH_TEXT_ITEM;
}
bool is_query_field(uint32_t op) { return rec(op)[OPR_OPCODE] == OP_PUSH_SELECT_FIELD; }
bool is_plain(uint32_t op) { return is_literal(op) || is_query_field(op); }
// Valid for query field ops only; a typed literal, for one, keeps its type letter at OPR_B.
uint32_t entry_of(uint32_t op) { return be24(op, OPR_B); }
bool is_host_operand(uint32_t op) { return is_query_field(op) && (be16(entry_of(op), SF_FLAGS) & F_HOST); }
// A literal whose value can be compared here (a translatable text is only known at run time).
bool comparable(uint32_t op) {
    int code = rec(op)[OPR_OPCODE];
    return code == OP_PUSH_LITERAL || code == OP_PUSH_TYPED_LITERAL;
}

// One simple comparison found by the walk, or an unusable one.
struct comparison {
    bool usable = false;
    // Offsets of the operand ops; either may be 0 when the comparison is unusable.
    uint32_t left = 0, right = 0;
    uint16_t relation = 0;
};

// Walks the chain: calls leaf for every comparison, both for AND and OR.
template <typename List, typename Leaf, typename And, typename Or>
bool walk(uint32_t chain, const char* context, Leaf leaf, And conj, Or disj, List* result) {
    // The chain is in postfix order: a = 1 AND b = 2 pushes two lists, then the link merges them
    // into one. pending holds the operands met since the last comparison, and tainted marks that
    // one of them cannot be judged.
    std::vector<List> stack;
    std::vector<uint32_t> pending;
    bool tainted = false;
    uint32_t kept_left = 0;
    bool kept = false;
    for (uint32_t op = chain; op; op = be24(op, OPR_NEXT)) {
        int code = rec(op)[OPR_OPCODE];
        if (code == OP_COMPARE) {
            comparison c;
            c.relation = be16(op, OPR_W);
            uint32_t left = 0, right = 0;
            // With REL_LIST the left operand stays for the next comparison. x IN (1, 2) comes as
            // x, 1, compare, 2, compare; the second compare finds only 2 pending and takes x from
            // kept_left.
            if (kept && pending.size() == 1) {
                left = kept_left;
                right = pending[0];
            } else if (!kept && pending.size() == 2) {
                left = pending[0];
                right = pending[1];
            }
            c.usable = !tainted && left && right && is_plain(left) && is_plain(right);
            c.left = left;
            c.right = right;
            kept = (c.relation & REL_LIST) != 0;
            kept_left = kept ? left : 0;
            if (kept && !left) tainted = true;  // the list's later elements stay unusable
            else tainted = false;
            pending.clear();
            // Unusable comparisons push a list too, since the links that follow count on one list
            // for each comparison.
            stack.push_back(leaf(c));
            if (stack.size() > 200) return false;
        } else if (code == OP_LINK_TRUE || code == OP_LINK_FALSE) {
            if (stack.size() < 2) {
                // After a reported error the chain may be incomplete, so a link without two lists
                // is fatal only when no error was counted.
                if (!diag_errors) compile_fatal("Internal compiler error", context);
                return false;
            }
            List top = std::move(stack.back());
            stack.pop_back();
            if (code == OP_LINK_TRUE) conj(stack.back(), top);
            else disj(stack.back(), top);
        } else if (code == OP_NOP) {
        } else if (is_plain(op) || code == OP_PUSH_FIELD) {
            // A field op outside the query counts as an operand, which keeps the number right, but
            // is_plain then refuses the comparison.
            pending.push_back(op);
        } else {
            // An evaluated argument, a built-in call, a nested query or arithmetic: the
            // comparison it belongs to is not usable.
            tainted = true;
            pending.push_back(op);
        }
    }
    // An empty chain ends here as well, with no list. *result is written only on success.
    if (stack.size() != 1) return false;
    *result = std::move(stack.back());
    return true;
}

std::vector<uint32_t> ring_of(uint32_t entry) {
    // SF_RING links joined entries in a circle, and an entry without joins must point to itself,
    // or the loop would not come back to its start.
    std::vector<uint32_t> v{entry};
    for (uint32_t x = be24(entry, SF_RING); x != entry; x = be24(x, SF_RING)) v.push_back(x);
    return v;
}

bool in_ring(uint32_t entry, uint32_t other) {
    for (uint32_t x : ring_of(entry))
        if (x == other) return true;
    return false;
}

// --- Range lists -----------------------------------------------------------------------------------

struct bound {
    // operand is an op's offset and flags hold REL_ bits: REL_GREATER marks a lower bound,
    // REL_LESS an upper one. LIKE patterns, text items and host fields are not literal(), as their
    // values cannot be weighed here.
    uint32_t operand;
    uint16_t flags;
    bool lower() const { return flags & REL_GREATER; }
    bool upper() const { return flags & REL_LESS; }
    bool literal() const { return !(flags & REL_LIKE) && comparable(operand); }
};
struct range {
    // All bounds of one range hold together, while the ranges of a list are alternatives.
    std::vector<bound> bounds;
};
using range_list = std::vector<range>;  // empty: the field is not restricted

// The working pools of one field's analysis: ranges and bounds alive in its lists at once.
constexpr size_t RANGE_POOL = 99, BOUND_POOL = 199;
// Lets the list operations, which return nothing, report an overflow; key_opt_ranges clears it
// before the walk and tests it afterwards.
bool pools_exhausted = false;

void check_pools(const range_list& list) {
    size_t bounds = 0;
    for (const range& r : list) bounds += r.bounds.size();
    if (list.size() > RANGE_POOL || bounds > BOUND_POOL) pools_exhausted = true;
}

// Compares two literal values: numerically when both are numbers, else as blank-padded text.
int value_cmp(uint32_t a, uint32_t b) {
    // Bits 0x7800 mark a number; otherwise the word without its top bit is the length. "AB" equals
    // "AB  " and sorts before "ABC", because the missing place counts as a blank.
    uint16_t sa = be16(a, OPR_W), sb = be16(b, OPR_W);
    const unsigned char* va = rec(be24(a, OPR_A));
    const unsigned char* vb = rec(be24(b, OPR_A));
    if ((sa & 0x7800) && (sb & 0x7800)) {
        double x = 0, y = 0;
        num_unpack(va, sa, &x);
        num_unpack(vb, sb, &y);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    size_t la = sa & 0x7FFF, lb = sb & 0x7FFF, n = std::max(la, lb);
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = i < la ? va[i] : ' ', cb = i < lb ? vb[i] : ' ';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// The first match is enough, because range_of, intersect and merge leave at most one literal bound
// on each side. The pointer is good only while the range is unchanged.
const bound* literal_lower(const range& r) {
    for (const bound& b : r.bounds)
        if (b.literal() && b.lower()) return &b;
    return nullptr;
}
const bound* literal_upper(const range& r) {
    for (const bound& b : r.bounds)
        if (b.literal() && b.upper()) return &b;
    return nullptr;
}
bool only_literals(const range& r) {
    for (const bound& b : r.bounds)
        if (!b.literal()) return false;
    return true;
}

// The intersection of two ranges; false when it is empty.
bool intersect(const range& a, const range& b, range* out) {
    // out is cleared first, so it must be neither a nor b. The tightest literal bound on each side
    // wins, the strict one on a tie: >= 3 with > 3 gives > 3. Bounds that are not literal are all
    // carried along.
    out->bounds.clear();
    const bound* lo = nullptr;
    const bound* hi = nullptr;
    for (const range* r : {&a, &b})
        for (const bound& x : r->bounds) {
            if (!x.literal()) {
                out->bounds.push_back(x);
            } else if (x.lower()) {
                int c = lo ? value_cmp(x.operand, lo->operand) : 1;
                if (c > 0 || (c == 0 && !(x.flags & REL_EQUAL))) lo = &x;
            } else if (x.upper()) {
                int c = hi ? value_cmp(x.operand, hi->operand) : -1;
                if (c < 0 || (c == 0 && !(x.flags & REL_EQUAL))) hi = &x;
            }
        }
    // x > 7 AND x < 3 has crossing bounds and leaves no range.
    if (lo && hi) {
        int c = value_cmp(lo->operand, hi->operand);
        if (c > 0 || (c == 0 && !(lo->flags & REL_EQUAL) && !(hi->flags & REL_EQUAL))) return false;
    }
    std::vector<bound> lit;
    if (lo) lit.push_back(*lo);
    if (hi) lit.push_back(*hi);
    // Literal bounds go to the front, lower before upper; key_opt_ranges looks at the first two
    // places when it tests for an exact value.
    out->bounds.insert(out->bounds.begin(), lit.begin(), lit.end());
    return true;
}

void range_and(range_list& a, range_list& b) {
    // An empty list means no restriction, so under AND the other side stands alone.
    if (a.empty()) {
        a = std::move(b);
        return;
    }
    if (b.empty()) return;
    range_list out;
    // Every alternative meets every other one: (x = 1 OR x = 5) AND x > 3 drops the pair with 1
    // and keeps 5. If no pair is left, the empty list reads as unrestricted, which only widens the
    // result.
    for (const range& x : a)
        for (const range& y : b) {
            range r;
            if (intersect(x, y, &r)) out.push_back(std::move(r));
        }
    a = std::move(out);
    check_pools(a);
}

// Orders ranges by their literal lower bounds, a range without one first.
bool lower_before(const range& x, const range& y) {
    const bound* a = literal_lower(x);
    const bound* b = literal_lower(y);
    if (!a) return b != nullptr;
    if (!b) return false;
    // > 5 and >= 5 count as equal here; stable_sort keeps them in chain order, and merge later
    // joins their REL_EQUAL bits.
    return value_cmp(a->operand, b->operand) < 0;
}

// A missing bound is open on that side. Ranges that touch count as overlapping unless both ends
// are strict: x < 5 and x >= 5 join, x < 5 and x > 5 stay apart.
bool overlap(const range& x, const range& y) {
    const bound* xl = literal_lower(x);
    const bound* xu = literal_upper(x);
    const bound* yl = literal_lower(y);
    const bound* yu = literal_upper(y);
    if (xl && yu) {
        int c = value_cmp(xl->operand, yu->operand);
        if (c > 0 || (c == 0 && !(xl->flags & REL_EQUAL) && !(yu->flags & REL_EQUAL))) return false;
    }
    if (yl && xu) {
        int c = value_cmp(yl->operand, xu->operand);
        if (c > 0 || (c == 0 && !(yl->flags & REL_EQUAL) && !(xu->flags & REL_EQUAL))) return false;
    }
    return true;
}

// Expects two overlapping ranges of literals only, since other bounds would be dropped. The outer
// bounds are kept, so 1 to 5 and 3 to 9 give 1 to 9; where one range is open, the result is open
// too.
range merge(const range& x, const range& y) {
    range r;
    const bound* xl = literal_lower(x);
    const bound* yl = literal_lower(y);
    if (xl && yl) {
        int c = value_cmp(xl->operand, yl->operand);
        bound b = c <= 0 ? *xl : *yl;
        if (c == 0) b.flags |= (xl->flags | yl->flags) & REL_EQUAL;
        r.bounds.push_back(b);
    }
    const bound* xu = literal_upper(x);
    const bound* yu = literal_upper(y);
    if (xu && yu) {
        int c = value_cmp(xu->operand, yu->operand);
        bound b = c >= 0 ? *xu : *yu;
        if (c == 0) b.flags |= (xu->flags | yu->flags) & REL_EQUAL;
        r.bounds.push_back(b);
    }
    return r;
}

void range_or(range_list& a, range_list& b) {
    // One unrestricted side makes the whole OR unrestricted.
    if (a.empty() || b.empty()) {
        a.clear();
        return;
    }
    range_list all = std::move(a);
    for (range& r : b) all.push_back(std::move(r));
    // In this order a new range needs comparing only with the last one put out. A range with a
    // host field, text item or LIKE cannot be placed by value, so it stays separate.
    std::stable_sort(all.begin(), all.end(), lower_before);
    range_list out;
    for (range& r : all) {
        if (!out.empty() && only_literals(out.back()) && only_literals(r) && overlap(out.back(), r)) {
            out.back() = merge(out.back(), r);
            // A merged range may now reach its predecessor.
            while (out.size() > 1 && only_literals(out[out.size() - 2]) && overlap(out[out.size() - 2], out.back())) {
                range m = merge(out[out.size() - 2], out.back());
                out.pop_back();
                out.back() = std::move(m);
            }
        } else {
            out.push_back(std::move(r));
        }
    }
    a = std::move(out);
    check_pools(a);
}

// Whether the field can hold the literal exactly.
bool holds_exactly(uint32_t field, uint32_t literal) {
    uint16_t fs = get_be16(rec(field) + FD_SIZEWORD) & 0x7FFF;
    uint16_t ls = be16(literal, OPR_W);
    // A number fits when the field's low five bits are no fewer than the literal's, a text when
    // the field is at least as long. Mixed kinds count as fitting.
    if (fs & 0x7800) {
        if (!(ls & 0x7800)) return true;
        return (fs & 0x1F) >= (ls & 0x1F);
    }
    if (ls & 0x7800) return true;
    return (fs & 0x7FFF) >= (ls & 0x7FFF);
}

range_list range_of(uint32_t field, uint32_t operand, uint16_t relation) {
    uint16_t flags = relation & (REL_OUTCOMES | REL_LIKE);
    // No field value equals a literal that does not fit, so >= turns into >. < turns into <=: for
    // a field of two characters x < "ABC" becomes <=, which still admits "AB" should the bound be
    // cut to "AB".
    if (comparable(operand) && !(flags & REL_LIKE) && !holds_exactly(field, operand)) {
        if (flags & REL_GREATER) flags &= ~REL_EQUAL;
        else if (flags & REL_LESS) flags |= REL_EQUAL;
    }
    range r;
    // x = 5 becomes >= 5 and <= 5 on the same operand, so that intersect and merge need no case
    // for equality; F_EXACT later recognises the pair.
    if ((flags & REL_OUTCOMES) == REL_EQUAL && !(flags & REL_LIKE)) {
        r.bounds.push_back({operand, REL_EQUAL | REL_GREATER});
        r.bounds.push_back({operand, REL_EQUAL | REL_LESS});
    } else {
        r.bounds.push_back({operand, flags});
    }
    return {r};
}

// Turns the relation round for an operand on the left: 5 < x is read as x > 5. REL_EQUAL and the
// other bits stay.
uint16_t mirrored(uint16_t relation) {
    uint16_t r = relation & ~(REL_GREATER | REL_LESS);
    if (relation & REL_GREATER) r |= REL_LESS;
    if (relation & REL_LESS) r |= REL_GREATER;
    return r;
}

// Text items count here although comparable refuses them: they can limit a field, but cannot be
// ordered or merged.
bool bound_operand(uint32_t op) { return is_literal(op) || is_host_operand(op); }

const char* entry_name(uint32_t entry) {
    return reinterpret_cast<const char*>(rec(get_be24(rec(be24(entry, SF_FIELD)) + FD_NAME)));
}

// A bound's value in the trace: a literal by its size word, or the field's name.
std::string bound_text(uint32_t op) {
    if (!is_literal(op)) return entry_name(entry_of(op));
    if (rec(op)[OPR_OPCODE] == OP_PUSH_TEXT_ITEM) return "(text item)";
    uint16_t size = be16(op, OPR_W);
    const unsigned char* value = rec(be24(op, OPR_A));
    if (!fld_is_number(size)) return std::string(reinterpret_cast<const char*>(value), size & 0x7FF);
    double v = 0;
    num_unpack(value, size, &v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", fld_decimals(size), v);
    return buf;
}

void trace_ranges(uint32_t entry, const range_list& list) {
    if (diag_trace_level != 1) return;
    put_trace("Range list : %s", entry_name(entry));
    int n = 0;
    for (const range& r : list) {
        put_trace(" RANGE %d", ++n);
        for (const bound& b : r.bounds) {
            // An equality shows as two lines, >= 5 and <= 5.
            std::string rel = (b.flags & REL_LIKE) ? "LIKE"
                                                   : std::string(b.flags & REL_LESS ? "<" : "") +
                                                         (b.flags & REL_GREATER ? ">" : "") + (b.flags & REL_EQUAL ? "=" : "");
            put_trace("  %s %s", rel.c_str(), bound_text(b.operand).c_str());
        }
    }
}

}  // namespace

// Collects the entries that the chain sets equal to this one and joins their rings. AND keeps the
// joins of both sides; OR drops them, because neither side is certain to hold.
void key_opt(uint32_t entry, uint32_t where) {
    using join_list = std::vector<uint32_t>;
    auto leaf = [entry](const comparison& c) -> join_list {
        if (!c.usable || !is_query_field(c.left) || !is_query_field(c.right)) return {};
        if ((c.relation & (REL_OUTCOMES | REL_LIKE)) != REL_EQUAL) return {};
        uint32_t l = entry_of(c.left), r = entry_of(c.right);
        uint32_t other = 0;
        uint32_t other_op = 0;
        if (l == entry) other = r, other_op = c.right;
        else if (r == entry) other = l, other_op = c.left;
        // A host field is left out as a partner; key_opt_ranges uses it as a bound instead.
        if (!other || be24(other_op, OPR_C) || (be16(other, SF_FLAGS) & F_HOST)) return {};
        return {other};
    };
    auto conj = [](join_list& a, join_list& b) { a.insert(a.end(), b.begin(), b.end()); };
    auto disj = [](join_list& a, join_list&) { a.clear(); };
    join_list joins;
    if (!walk(where, "key opt.", leaf, conj, disj, &joins)) return;
    if (joins.size() > 39) compile_fatal("Too many field joins in condition", nullptr);
    for (uint32_t other : joins) {
        // Needed for more than speed: exchanging links within one ring would split it in two. It
        // also drops an entry compared with itself.
        if (in_ring(entry, other)) continue;
        put_trace("%s JOINED TO %s", entry_name(entry), entry_name(other));
        // Exchanging the two links makes one circle of two: A to A and B to B become A to B to A.
        uint32_t na = be24(entry, SF_RING), nb = be24(other, SF_RING);
        put_be24(rec(entry) + SF_RING, nb);
        put_be24(rec(other) + SF_RING, na);
    }
}

// Must follow key_opt, because the ring decides whose comparisons count and who receives the
// result: with a = b AND b > 5, a gets the range too.
void key_opt_ranges(uint32_t entry, uint32_t where) {
    // The ranges may already have been stored through another member of the ring.
    if (be24(entry, SF_RANGES)) return;
    std::vector<uint32_t> ring = ring_of(entry);
    auto member = [&](uint32_t op) {
        if (!is_query_field(op) || be24(op, OPR_C)) return false;
        uint32_t e = entry_of(op);
        return std::find(ring.begin(), ring.end(), e) != ring.end();
    };
    uint32_t field = be24(entry, SF_FIELD);
    auto leaf = [&](const comparison& c) -> range_list {
        // <> would need two open ranges and is treated as no restriction.
        if (!c.usable || (c.relation & REL_OUTCOMES) == (REL_GREATER | REL_LESS)) return {};
        if (member(c.left) && bound_operand(c.right)) return range_of(field, c.right, c.relation);
        // LIKE is not mirrored, since its pattern counts only on the right.
        if (!(c.relation & REL_LIKE) && member(c.right) && bound_operand(c.left))
            return range_of(field, c.left, mirrored(c.relation));
        return {};
    };
    range_list list;
    pools_exhausted = false;
    if (!walk(where, "key opt1.", leaf, range_and, range_or, &list)) return;
    // The ranges are dropped as a whole and SF_RANGES stays 0.
    if (pools_exhausted) {
        compile_warning("Range expressions too complicated to optimise",
                        reinterpret_cast<const char*>(rec(get_be24(rec(field) + FD_NAME))));
        return;
    }
    if (list.empty()) return;
    trace_ranges(entry, list);
    // Stored in list order: range records, each followed by its bounds.
    uint32_t first = 0, last_range = 0;
    uint16_t added = 0;
    for (const range& r : list) {
        // Records are kept by offset and looked up again through rec after each allocation.
        uint32_t rr = op_offset(alloc_op(RD_SIZE));
        if (last_range) put_be24(rec(last_range) + RD_NEXT, rr);
        else first = rr;
        last_range = rr;
        uint32_t last_bound = 0;
        for (const bound& b : r.bounds) {
            uint32_t bb = op_offset(alloc_op(BD_SIZE));
            put_be24(rec(bb) + BD_OPERAND, b.operand);
            put_be16(rec(bb) + BD_FLAGS, b.flags);
            if (last_bound) put_be24(rec(last_bound) + BD_NEXT, bb);
            else put_be24(rec(rr) + RD_BOUNDS, bb);
            last_bound = bb;
            // bound_operand lets a query field through only when it is a host field, so this marks
            // a bound taken from one.
            if (is_query_field(b.operand)) added |= F_HOST_BOUND;
        }
    }
    // Holds for a single equality: one range whose two bounds share an operand and together cover
    // less, greater and equal. x >= 5 AND x <= 5 has two separate literal ops and does not
    // qualify.
    if (list.size() == 1 && list[0].bounds.size() == 2 && list[0].bounds[0].operand == list[0].bounds[1].operand &&
        ((list[0].bounds[0].flags | list[0].bounds[1].flags) & REL_OUTCOMES) == REL_OUTCOMES)
        added |= F_EXACT;
    // All members point to the same records, so a change made through one entry would show in the
    // others.
    for (uint32_t e : ring) {
        put_be24(rec(e) + SF_RANGES, first);
        put_be16(rec(e) + SF_FLAGS, static_cast<uint16_t>(be16(e, SF_FLAGS) | added));
    }
}
