// The ranges of the query optimiser: the intervals the conditions of a query give each field,
// intersected and united, and marked on the fields (and those joined to them) for the keys.
#include "tools/tvxquery/optimise_parts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/collate.h"
#include "tools/tvxquery/run.h"

namespace query_plan {

// --- ranges --------------------------------------------------------------------------------------

struct interval {
    const query_op* low = nullptr;  // null: unbounded
    const query_op* high = nullptr;
    bool low_in = false, high_in = false;
};

// A result of 0 has two meanings: equal values, or a pair that cannot be ordered here (an INPUT on
// either side, or a number against a text). Callers that need real equality must test more than
// this result. Texts go by the collating order, not by byte values.
int compare_values(const query_op* a, const query_op* b) {
    if (a->type != QOP_LITERAL || b->type != QOP_LITERAL) return 0;
    if (a->vtype != 'A' && b->vtype != 'A') {
        double x = *static_cast<const double*>(a->operand), y = *static_cast<const double*>(b->operand);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a->vtype == 'A' && b->vtype == 'A') {
        const char* x = static_cast<const char*>(a->operand);
        const char* y = static_cast<const char*>(b->operand);
        return str_collate_cmp(x, y, static_cast<int>(std::strlen(x)), static_cast<int>(std::strlen(y)));
    }
    return 0;
}

// Lower bounds compared (null lowest); upper bounds (null highest).
int cmp_low(const interval& a, const interval& b) {
    // With equal values the inclusive bound is the lower one, since it starts earlier: >= 5 sorts
    // before > 5. cmp_high mirrors this, so <= 5 ends after < 5.
    if (!a.low || !b.low) return a.low ? 1 : b.low ? -1 : 0;
    int c = compare_values(a.low, b.low);
    if (c) return c;
    return a.low_in == b.low_in ? 0 : a.low_in ? -1 : 1;
}
int cmp_high(const interval& a, const interval& b) {
    if (!a.high || !b.high) return a.high ? -1 : b.high ? 1 : 0;
    int c = compare_values(a.high, b.high);
    if (c) return c;
    return a.high_in == b.high_in ? 0 : a.high_in ? 1 : -1;
}
bool is_empty(const interval& i) {
    if (!i.low || !i.high) return false;
    int c = compare_values(i.low, i.high);
    // A single point survives only with both ends inclusive: 5 to 5 is kept for >= 5 AND <= 5 and
    // dropped for >= 5 AND < 5.
    return c > 0 || (c == 0 && !(i.low_in && i.high_in));
}

// Every pair is cut to the higher of its lower bounds and the lower of its upper bounds, each
// taken with its own inclusive mark. From 1..5 and 3..9 comes 3..5; 1..2 and 3..9 give nothing.
// The result may be an empty list.
std::vector<interval> intersect(const std::vector<interval>& a, const std::vector<interval>& b) {
    std::vector<interval> out;
    for (const interval& x : a)
        for (const interval& y : b) {
            interval r;
            const interval& lo = cmp_low(x, y) >= 0 ? x : y;
            const interval& hi = cmp_high(x, y) <= 0 ? x : y;
            r.low = lo.low;
            r.low_in = lo.low_in;
            r.high = hi.high;
            r.high_in = hi.high_in;
            if (!is_empty(r)) out.push_back(r);
        }
    return out;
}

// Whether b starts at or before the end of a (they touch or overlap).
bool touches(const interval& a, const interval& b) {
    if (!a.high || !b.low) return true;
    int c = compare_values(b.low, a.high);
    // At a shared value one side must include it: < 5 and >= 5 merge, while < 5 and > 5 stay apart
    // because 5 belongs to neither.
    return c < 0 || (c == 0 && (a.high_in || b.low_in));
}

// Sorting by lower bound first lets each interval be compared with the last one written alone.
// 1..4, 8..9 and 3..6 are taken as 1..4, 3..6, 8..9 and become 1..6 and 8..9.
std::vector<interval> unite(std::vector<interval> a, const std::vector<interval>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::stable_sort(a.begin(), a.end(), [](const interval& x, const interval& y) { return cmp_low(x, y) < 0; });
    std::vector<interval> out;
    for (const interval& i : a) {
        if (!out.empty() && touches(out.back(), i)) {
            // The end only moves outwards, so 2..5 inside 1..9 changes nothing.
            if (cmp_high(i, out.back()) > 0) {
                out.back().high = i.high;
                out.back().high_in = i.high_in;
            }
        } else {
            out.push_back(i);
        }
    }
    return out;
}

// What fold_chain keeps for one part of the condition: the operand itself, or the ranges an
// operator yields. has_list false means no restriction is known; true with an empty list means
// that no value passes.
struct range_group {
    const query_op* operand = nullptr;
    bool has_list = false;
    std::vector<interval> list;
};

// A numeric literal carries its size word in code, with the decimals in the low five bits. A text
// literal keeps its length there, so it must not be read that way.
int value_decimals(const query_op* v) { return v->vtype == 'A' ? 0 : v->code & 0x1F; }

query_op* text_literal(const std::string& s) {
    query_op* op = new_query_op(QOP_LITERAL);
    op->operand = query_strsave(s.c_str());
    op->code = static_cast<uint16_t>(s.size());
    op->vtype = 'A';
    return op;
}

// The interval a test of F (left when f_left) against a constant gives; false for none.
bool test_interval(const query_field* f, uint16_t code, const query_op* value, bool f_left, interval& out) {
    uint16_t rel = code & QR_RELATION;
    if (code == QR_LIKE) {
        if (!f_left || value->type != QOP_LITERAL || value->vtype != 'A') return false;
        std::string pattern = static_cast<const char*>(value->operand);
        // Only the text before the first wildcard bounds the field: LIKE "AB%" gives from "AB"
        // inclusive up to "AC" exclusive. A pattern that starts with a wildcard gives no interval.
        std::string prefix = pattern.substr(0, pattern.find_first_of("_%"));
        if (prefix.empty()) return false;
        out.low = text_literal(prefix);
        out.low_in = true;
        std::string high = prefix;
        while (!high.empty() && static_cast<unsigned char>(high.back()) >= 127) high.pop_back();
        // Trailing characters of 127 and above were dropped, as they are not raised; if none is
        // left, the interval has no upper end.
        if (!high.empty()) {
            high.back() = static_cast<char>(high.back() + 1);
            out.high = text_literal(high);
        }
        return true;
    }
    // Bit 0 is let through because a BETWEEN under NOT compiles its first test as QR_LT | 1.
    if (code & ~QR_RELATION & ~1) return false;  // negated or other forms
    // The relation is turned round so that the field stands on the left: 5 < F becomes F > 5. This
    // must precede the width adjustment, which reads the relation from the field's side.
    if (!f_left) {
        if (rel == QR_GT) rel = QR_LT;
        else if (rel == QR_LT) rel = QR_GT;
        else if (rel == QR_GE) rel = QR_LE;
        else if (rel == QR_LE) rel = QR_GE;
    }
    // A constant is wider when its text is longer than the field or it has more decimals, such as
    // 1.25 against a field with one decimal. Then >= becomes > and < becomes <=; the other
    // relations stay.
    bool wider = f->type == 'A' ? (value->vtype == 'A' && value->code > f->size_word)
                                : value_decimals(value) > (f->size_word & 0x1F);
    if (wider) {
        if (rel == QR_GE) rel = QR_GT;
        else if (rel == QR_LT) rel = QR_LE;
    }
    switch (rel) {
    // Both ends share one operation here, and mark_ranges recognises an equality with an INPUT by
    // that.
    case QR_EQ: out.low = out.high = value; out.low_in = out.high_in = true; return true;
    case QR_GT: out.low = value; return true;
    case QR_GE: out.low = value; out.low_in = true; return true;
    case QR_LT: out.high = value; return true;
    case QR_LE: out.high = value; out.high_in = true; return true;
    default: return false;
    }
}

// The ranges the condition gives F: whether there is a list, and the list.
bool field_ranges(const query_field* f, const query_op* where, std::vector<interval>& list) {
    // The condition is folded bottom up. F >= 3 AND F < 7 OR F = 10 first intersects to 3..7
    // without 7, then unites with the point 10, leaving two intervals.
    std::vector<range_group> stack;
    bool known = fold_chain(where, stack, [&](const query_op* op, const std::vector<range_group>& s) {
        range_group result;
        if (op->type == QOP_TEST && (op->code & QR_RELATION) != QR_NE) {
            const query_op* l = s[s.size() - 2].operand;
            const query_op* r = s.back().operand;
            bool plain = (plain_field(l) || (l && l->type == QOP_LITERAL)) || (plain_field(r) || (r && r->type == QOP_LITERAL));
            interval i;
            // A test on any field joined to F counts for F as well, since joined fields hold the
            // same value.
            if (plain && plain_field(l) && in_ring(f, static_cast<query_field*>(l->operand)) && constant_of(r)) {
                if (test_interval(f, op->code, constant_of(r), true, i)) result.has_list = true;
            } else if (plain && plain_field(r) && in_ring(f, static_cast<query_field*>(r->operand)) && constant_of(l)) {
                if (test_interval(f, op->code, constant_of(l), false, i)) result.has_list = true;
            }
            if (result.has_list) result.list.push_back(i);
        } else if (op->type == QOP_AND || op->type == QOP_OR) {
            // Both sides ranged: AND keeps what both allow, OR what either does. AND with one
            // ranged side keeps that side's ranges; OR then gives none.
            bool all = op->type == QOP_AND;
            const range_group& a = s[s.size() - 2];
            const range_group& b = s.back();
            if (a.has_list && b.has_list) {
                result.has_list = true;
                result.list = all ? intersect(a.list, b.list) : unite(a.list, b.list);
            } else if (all && (a.has_list || b.has_list)) {
                result = a.has_list ? a : b;
                result.operand = nullptr;
            }
        }
        return result;
    });
    // A null condition leaves the stack empty and ends here with false. An empty list still
    // returns true: F = 1 AND F = 2 is ranged but has no interval.
    if (!known || stack.size() != 1 || !stack.back().has_list) return false;
    list = stack.back().list;
    return true;
}

void mark_ranges(query_field* f, const query_op* where, bool build) {
    std::vector<interval> list;
    if (!field_ranges(f, where, list)) return;
    uint16_t flags = QF_RANGED;
    // One point closed at both ends counts as an equality, whether written F = 5 or F >= 5 AND F
    // <= 5.
    if (list.size() == 1 && list[0].low && list[0].high && list[0].low_in && list[0].high_in &&
        compare_values(list[0].low, list[0].high) == 0 && (list[0].low == list[0].high || list[0].low->type == QOP_LITERAL))
        flags |= QF_EQUAL_RANGE;
    range_node* nodes = nullptr;
    if (build) {
        range_node** tail = &nodes;
        for (const interval& i : list) {
            range_node* r = static_cast<range_node*>(query_zalloc(sizeof(range_node)));
            // The nodes point at the condition's own operations, so these must live as long as the
            // ranges do.
            r->low = const_cast<query_op*>(i.low);
            r->high = const_cast<query_op*>(i.high);
            r->flags = static_cast<uint16_t>((i.low_in ? RN_LOW_INCLUSIVE : 0) | (i.high_in ? RN_HIGH_INCLUSIVE : 0));
            *tail = r;
            tail = &r->next;
        }
    }
    // The join ring must be closed, with an unjoined field pointing to itself, or the loop would
    // not come back to f. All fields of the ring share one node list, so a change to it through
    // one field shows in the others. Flags are only added, and without build the old ranges stay.
    query_field* p = f;
    do {
        p->f_flags |= flags;
        if (build) p->ranges = nodes;
        p = p->f_join;
    } while (p != f);
}

}  // namespace query_plan
