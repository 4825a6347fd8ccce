// The groups of a grouped query answered by one statement, and the aggregates' figures the
// executor takes from them. What is taken as the same:
// - MIN and MAX of a text field: the database's byte order (SQLite's, PostgreSQL's columns
//   collate "C") with a null as the empty text refines the padded comparison, and values that
//   comparison takes as equal hold the same bytes in the field unless one ends in bytes below
//   the blank besides blanks: a row of such a value beside one found (counted after the groups
//   over the narrow byte range of each value found) keeps the nested loop;
// - groups: the executor groups adjacent rows, so the rows must reach it ordered by the group
//   fields: the first object read by a key that leads with them (the statement orders by
//   them), or a sort whose fields are the group fields (the groups are sorted here as the sort
//   stage sorts; two groups it does not tell apart keep the nested loop). Groups the database
//   tells apart whose group fields hold the same bytes (a text with and without trailing
//   blanks) come one after the other there and are one group of the executor's: their figures
//   are taken together, but for a DISTINCT aggregate's (the nested loop then). DISTINCT takes
//   texts without their trailing blanks, as their bytes in the field tell them apart;
// - sums of decimals (their numbers as exec_pushed_sql.cpp tells): taken where every group's
//   exact value is farther from the rounding step of the column or the HAVING comparison that
//   uses it than the executor's double sum can be from it.
#include "tools/tvxquery/exec_pushed_parts.h"

#include <algorithm>
#include <cmath>

#include "foundation/num_rules.h"
#include "foundation/number.h"

namespace query_exec::pushed {

// Whether an aggregate column's or HAVING's chain reads only what a group's row holds: the
// aggregates, constants and the group fields (the executor evaluates it on the group's row).
bool group_chain(const query_header* h, const query_op* chain) {
    for (const query_op* op = chain; op; op = op->next) {
        switch (op->type) {
        case QOP_FIELD: {
            if (op->extra) return false;
            bool grouped_field = false;
            for (const field_list* l = h->group_list; l; l = l->fl_next)
                if (l->fl_field == op->operand) grouped_field = true;
            if (!grouped_field) return false;
            break;
        }
        case QOP_CHAIN:
            if (!group_chain(h, static_cast<const query_op*>(op->second))) return false;
            break;
        case QOP_TEST: case QOP_AND: case QOP_OR: case QOP_MUL: case QOP_DIV: case QOP_ADD: case QOP_SUB:
        case QOP_REM: case QOP_NEG: case QOP_LITERAL: case QOP_JUMP: case QOP_AGGREGATE: case QOP_FUNCTION:
            break;
        default:
            return false;
        }
    }
    return true;
}

bool in_group_list(const query_header* h, const query_field* f) {
    for (const field_list* l = h->group_list; l; l = l->fl_next)
        if (l->fl_field == f || (l->fl_field->object == f->object && l->fl_field->record_offset == f->record_offset &&
                                 same_form(l->fl_field, f)))
            return true;
    return false;
}
namespace {

bool plain_test(const query_op* op) {
    return op && op->type == QOP_TEST && (op->code & static_cast<uint16_t>(~QR_RELATION)) == 0 &&
           relation_text(op->code & QR_RELATION);
}

// The uses of the aggregate in a HAVING chain: each must be compared with a number constant.
bool having_uses(const query_op* chain, const aggr_rec* a, std::vector<decimal_use>* uses) {
    const query_op* before = nullptr;
    for (const query_op* op = chain; op; before = op, op = op->next) {
        if (op->type == QOP_CHAIN && !having_uses(static_cast<const query_op*>(op->second), a, uses)) return false;
        if (op->type != QOP_AGGREGATE || op->operand != a) continue;
        const query_op* constant = number_literal(op->next) && plain_test(op->next->next) ? op->next
                                   : number_literal(before) && plain_test(op->next)      ? before
                                                                                         : nullptr;
        if (!constant) return false;
        uses->push_back({false, 0, *static_cast<const double*>(constant->operand)});
    }
    return true;
}

bool mentions(const query_op* chain, const aggr_rec* a) {
    for (const query_op* op = chain; op; op = op->next)
        if ((op->type == QOP_AGGREGATE && op->operand == a) ||
            (op->type == QOP_CHAIN && mentions(static_cast<const query_op*>(op->second), a)))
            return true;
    return false;
}
}  // namespace

// Where the group's row uses a SUM or AVG of decimals: false for a use whose result the
// executor's double sum could decide otherwise than the exact sum in ways not checked here (an
// expression over the aggregate, a floating column).
bool decimal_uses_of(const query_header* h, const aggr_rec* a, std::vector<decimal_use>* uses) {
    for (const query_field* f = h->h_selected; f; f = f->f_selected) {
        if (!(f->f_flags & QF_CALCULATED) || !(f->f_flags & QF_FROM_AGGREGATES) || !mentions(f->expression, a))
            continue;
        const query_op* e = f->expression;
        if (e->type != QOP_AGGREGATE || e->next || !fld_is_number(f->size_word) || (f->size_word & FLD_FLOAT))
            return false;
        uses->push_back({true, fld_decimals(f->size_word), 0});
    }
    return !h->having || having_uses(h->having, a, uses);
}

// Whether the executor's own double sum of n values (of `scale` decimals) gives every use the
// same result as the exact sum: sum (exact, in units of the scale) and magnitudes (at least the
// sum of the values' magnitudes, in the same units). Each value read and each addition of the loop
// rounds by at most half a unit in the last place of its result, which is at most the sum of
// magnitudes: the loop's sum is within (n + 16) rounding steps of that sum of the exact one.
// A stored column rounds at its decimals at 0.49999998 of a unit, a HAVING comparison steps at
// 2e-8 on either side of its constant: the result is the same when the exact value is farther
// from every such step than both sums (and the conversions of each) can be from it.
bool same_as_loop(double sum, double magnitudes, double n, int scale, bool average,
                  const std::vector<decimal_use>& uses) {
    const long double unit = std::ldexp(1.0L, -53);
    const long double ten = ten_pow(scale);
    const long double divisor = average ? static_cast<long double>(n) : 1.0L;
    if (divisor <= 0) return true;  // an AVG of no value is 0 both ways
    const long double value = static_cast<long double>(sum) / ten / divisor;
    const long double magnitude = std::fabs(value);
    const long double steps = static_cast<long double>(n) + 16;
    const long double error = 2 * (static_cast<long double>(magnitudes) / ten * steps * unit / divisor + 8 * unit * magnitude);
    for (const decimal_use& u : uses) {
        if (u.column) {
            // The exact value scaled to the column's decimals: its fraction from the integers.
            const long double places = ten_pow(u.decimals);
            const long double scaled = magnitude * places;
            if (u.decimals > 18 || scaled >= 4503599627370496.0L) return false;
            using wide = unsigned __int128;
            wide num = static_cast<wide>(std::fabs(sum)) * static_cast<wide>(ten_pow(u.decimals));
            wide den = static_cast<wide>(ten) * static_cast<wide>(divisor);
            long double fraction = static_cast<long double>(num % den) / static_cast<long double>(den);
            if (std::fabs(fraction - static_cast<long double>(0.49999998)) <= error * places + 4 * unit * scaled)
                return false;
        } else {
            const long double step = static_cast<long double>(2e-8), c = u.constant;
            const long double near = std::min(std::fabs(value - c - step), std::fabs(value - c + step));
            if (near <= error + 8 * unit * (magnitude + std::fabs(c))) return false;
        }
    }
    return true;
}

// The order the groups come in: the SQL order list when the executor reads them in the first
// object's key order; none when it would sort its rows before grouping them (*sorted: the
// groups are then sorted here as its sort stage orders them); false when the executor would
// not meet a group's rows one after the other.
bool group_order(const statement& st, std::string* order, bool* sorted) {
    const query_header* h = st.h;
    std::vector<const query_field*> group;
    for (const field_list* l = h->group_list; l; l = l->fl_next) group.push_back(l->fl_field);
    *sorted = false;
    if (group.empty()) return true;
    std::vector<const query_field*> leading;
    if (h->order_list) {
        // A sort on fewer fields than the groups leaves rows of one group apart. A calculated
        // column sorts by its bytes in the row, which the groups' rows hold.
        const field_list* l = h->order_list;
        for (size_t i = 0; i < group.size(); ++i, l = l->fl_next) {
            if (!l) return false;
            leading.push_back(l->fl_field);
        }
        *sorted = true;
    } else {
        const query_object* first = h->h_objects;
        int number = key_number(first);
        const key_node* key = nullptr;
        for (const key_node* k = first->keys; k; k = k->next)
            if (k->key_number == number) key = k;
        if (!key) return false;
        const key_part* p = key->parts;
        for (size_t i = 0; i < group.size(); ++i, p = p->next) {
            if (!p || p->descending) return false;
            leading.push_back(p->field);
        }
    }
    for (const query_field* f : leading) {
        bool found = false;
        for (const query_field* g : group)
            found = found || g == f ||
                    (!(f->f_flags & QF_CALCULATED) && g->object == f->object && g->record_offset == f->record_offset) ||
                    st.same_in_every_row(g, f);
        if (!found) return false;
        if (*sorted) continue;
        std::string c = st.column(f);
        if (c.empty()) return false;
        *order += (order->empty() ? "" : ", ") + c;
    }
    return true;
}

// The bytes of a text field's value before its trailing blanks (its core), or false when bytes
// below the blank stand there among the trailing blanks and bytes at or below the blank.
bool text_core(const std::vector<unsigned char>& t, std::string* core) {
    size_t n = t.size();
    while (n > 0 && t[n - 1] == ' ') --n;
    for (size_t i = n; i > 0 && t[i - 1] <= ' '; --i)
        if (t[i - 1] < ' ') return false;
    core->assign(t.begin(), t.begin() + static_cast<long>(n));
    return true;
}

const uint16_t WIDE = fld_number_size(FLD_BINARY, 18, 0, true);

size_t fetch_list::number(const std::string& item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item && outs[i].size == WIDE) return i;
    numbers.emplace_back(static_cast<size_t>(fld_size_bytes(WIDE)), 0);
    return add(item, WIDE, 'N', numbers.back().data());
}

}  // namespace query_exec::pushed
