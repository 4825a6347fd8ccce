// The text of the statement that answers a grouped query whole: constants bound to
// placeholders, the condition chain in SQL, and numbers of fixed decimals compared with
// constants on the field's whole units. What is taken as the same:
// - numbers: whole-number fields (no decimals, not held as dates) compared with each other and
//   with whole-number constants, a null as the zero the executor reads (a column compared with
//   a constant as it is where zero fails the relation: the chain holds no NOT; a key part read
//   by joining never null); a field of fixed decimals compared with a number constant
//   (each bound of a BETWEEN or of a key range too), on
//   the field's whole units between the bounds where the executor's comparison (within 2e-8)
//   changes; SUM and AVG of numbers held in fixed decimals, summed in SQL as
//   whole numbers of their last decimal (exact while no partial sum passes 2^53). The executor
//   keeps a double sum: exact for whole numbers, and for decimals within a bound of the exact
//   sum that each group's figures give, so a sum of decimals is taken only where the group's row
//   uses it as a column or in a HAVING comparison with a constant, and every group's exact value
//   is farther from the column's rounding step or the comparison's than that bound (else the
//   query runs the nested loop). MIN and MAX of numbers of at most 6 decimals that are not dates;
// - texts: equality of two fields only where it is byte equality in the executor too (a key
//   joined to its partner, an automatic join) and the database's equality is bytewise; a text
//   field equal or unequal to a text constant, as the executor's padded comparison takes them:
//   the column (a null as empty) starts with the constant's bytes before its trailing blanks,
//   holds blanks under those and beyond them only bytes at or below the blank, where the
//   constant holds only bytes from the blank to '~' and fits the field (a column value is taken
//   as the driver writes it: no NUL, at most the field's length). A key range of such a constant (one value) reads the rows of that value; should a
//   value equal to it in the executor's comparison be held otherwise in the table (trailing
//   bytes below the blank), the key order could part them, and the query runs the nested loop;
// - calculated values: sums, differences and products of number fields of fixed decimals (a
//   null as the zero the driver gives the field) and constants of at most 6 decimals, on whole
//   units of the last decimal; exact in SQL while every intermediate result stays below 2^53
//   (by the fields' digits for a group column, by the sum of the magnitudes fetched for a sum),
//   and in the executor's doubles within a few rounding steps of each intermediate result: a
//   group column holding at least the value's decimals rounds to the exact value, a sum of them
//   is checked as a sum of decimals is, its bound weighted by the operations of each value.
#include "tools/tvxquery/exec_pushed_parts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/io.h"
#include "files/rdbms.h"
#include "foundation/keywords.h"
#include "foundation/num_rules.h"
#include "foundation/number.h"
#include "frontend/expr.h"

namespace query_exec::pushed {

kind kind_of(const query_field* f) {
    if (fld_is_number(f->size_word))
        return fld_decimals(f->size_word) == 0 && !rdbms_date_column(f->size_word, static_cast<uint16_t>(f->type))
                   ? kind::whole
                   : kind::other;
    return kind::text;
}

bool same_form(const query_field* a, const query_field* b) {
    return a->size_word == b->size_word && a->type == b->type && a->element_length == b->element_length;
}

// A whole-number constant of the chain (a literal), or false.
bool whole_literal(const query_op* op, double* v) {
    if (op->type != QOP_LITERAL || !size_is_numeric(op->code)) return false;
    *v = *static_cast<const double*>(op->operand);
    return std::isfinite(*v) && std::fabs(*v) < 1e15 && *v == std::floor(*v);
}

// A text constant as the padded comparison takes it against a text field of `length` bytes:
// its bytes up to its trailing blanks (*text) and how many of those blanks fall inside the
// field (*blanks). False for one the database could compare otherwise (a byte below the blank
// or beyond '~'), or whose bytes before the trailing blanks are longer than the field.
bool text_constant(const query_op* op, int length, std::string* text, int* blanks) {
    if (!op || op->type != QOP_LITERAL || size_is_numeric(op->code) || !op->operand) return false;
    const char* p = static_cast<const char*>(op->operand);
    std::string t(p, strnlen(p, op->code));
    size_t end = t.find_last_not_of(' ');
    size_t kept = end == std::string::npos ? 0 : end + 1;
    for (char c : t)
        if (c < ' ' || c > '~') return false;
    if (static_cast<int>(kept) > length) return false;
    *blanks = std::min(static_cast<int>(t.size() - kept), length - static_cast<int>(kept));
    *text = t.substr(0, kept);
    return true;
}

// A text field held in a text column (not a date's).
bool text_column_field(const query_field* f) {
    return f && kind_of(f) == kind::text && !rdbms_date_column(f->size_word, static_cast<uint16_t>(f->type));
}

const char* relation_text(uint16_t relation) {
    switch (relation) {
    case QR_EQ: return " = ";
    case QR_GT: return " > ";
    case QR_GE: return " >= ";
    case QR_LT: return " < ";
    case QR_LE: return " <= ";
    case QR_NE: return " <> ";
    default: return nullptr;
    }
}

// The scale at which a SUM or AVG of the field is taken exactly (the number of its decimals), or
// -1: numbers of at most 15 digits held in a fixed number of decimals (not floating, not dates).
int sum_scale(const query_field* f) {
    if (!f || !fld_is_number(f->size_word) || (f->size_word & FLD_FLOAT) ||
        rdbms_date_column(f->size_word, static_cast<uint16_t>(f->type)) ||
        fld_integers(f->size_word) + fld_decimals(f->size_word) > 15)
        return -1;
    return fld_decimals(f->size_word);
}

// A number field's value in SQL as a whole number of units of its last decimal: the value the
// driver gives the field, rounded there.
std::string units_sql(const std::string& column, int scale) {
    if (scale == 0) return column;
    return "round(" + column + " * " + std::to_string(static_cast<long long>(ten_pow(scale))) + ")";
}

// The double the executor reads from the field holding `units` units of its last decimal.
namespace {

// The double the executor reads from the field holding `units` units of its last decimal.
double read_as_executor(const query_field* f, int scale, double units) {
    double v = units / ten_pow(scale);
    // Beyond the field's digits (or below zero unsigned) no value is held: the plain quotient.
    if (std::fabs(units) >= ten_pow(fld_integers(f->size_word) + scale) || (units < 0 && !fld_is_signed(f->size_word)))
        return v;
    std::vector<unsigned char> stored(static_cast<size_t>(fld_size_bytes(f->size_word)));
    double_to_fld(&v, f->size_word, stored.data());
    fld_to_double(stored.data(), f->size_word, &v);
    return v;
}

}  // namespace


// A field of `scale` decimals compared with a number constant as the executor compares them
// (within 2e-8), in SQL on the field's whole units: the field compares below the constant under
// `low` units, equal from `low` to `high` and above from `high` on. True with the condition's
// text; false when the bounds are not found near the constant.
bool compared_with_constant(statement& st, const query_field* f, const std::string& column, int scale, double c,
                            uint16_t relation, bool constant_first, std::string* out, bool null_as_zero) {
    if (!std::isfinite(c) || std::fabs(c) * ten_pow(scale) >= 1e15) return false;
    // The executor's comparison of the field holding `units` with the constant, field first:
    // it rises with the units.
    auto field_first = [&](double units) { return num_compare(read_as_executor(f, scale, units), c); };
    // The least whole number of units from which it is at least `at`, looked for near the
    // constant.
    auto first_at = [&](int at) -> double {
        double u = std::floor(c * ten_pow(scale)) - 3;
        if (field_first(u) >= at) return std::nan("");
        for (int i = 0; i < 8; ++i)
            if (field_first(++u) >= at) return u;
        return std::nan("");
    };
    double low = first_at(0), high = first_at(1);
    if (std::isnan(low) || std::isnan(high)) return false;
    // The bands of units the relation takes: the field below, equal to or above the constant.
    const uint16_t below = constant_first ? QR_GT : QR_LT, above = constant_first ? QR_LT : QR_GT;
    const bool take_below = (relation & below) != 0, take_equal = (relation & QR_EQ) != 0,
               take_above = (relation & above) != 0;
    std::string u = units_sql(column, scale);
    std::string lo = st.placeholder(low), hi = st.placeholder(high);
    if (take_below && take_equal && !take_above) *out = "(" + u + " < " + hi + ")";
    else if (!take_below && take_equal && take_above) *out = "(" + u + " >= " + lo + ")";
    else if (take_below && !take_equal && !take_above) *out = "(" + u + " < " + lo + ")";
    else if (!take_below && !take_equal && take_above) *out = "(" + u + " >= " + hi + ")";
    else if (!take_below && take_equal && !take_above) *out = "(" + u + " >= " + lo + " and " + u + " < " + hi + ")";
    else if (take_below && !take_equal && take_above) *out = "(" + u + " < " + lo + " or " + u + " >= " + hi + ")";
    else return false;
    // A null is read as zero: kept where zero passes.
    const bool zero_passes = 0 < low ? take_below : 0 < high ? take_equal : take_above;
    if (null_as_zero && zero_passes) *out = "(" + *out + " or " + column + " is null)";
    return true;
}

namespace {

bool relation_holds(uint16_t relation, double a, double b) {
    switch (relation) {
    case QR_EQ: return a == b;
    case QR_GT: return a > b;
    case QR_GE: return a >= b;
    case QR_LT: return a < b;
    case QR_LE: return a <= b;
    case QR_NE: return a != b;
    default: return false;
    }
}

// An operand of a whole-number comparison: a column that may be null, a number constant, or
// neither (a column that holds no null, a value of the statement).
struct compared_operand {
    std::string sql;
    bool null = false;
    const double* constant = nullptr;
};

// "a relation b" with a null taken as the zero the executor reads. A column compared with a
// constant stays as it is where zero fails the relation (the null fails it in SQL too: the
// condition holds no NOT), and one compared with a column that is never null leaves that
// column's index to the database.
std::string null_as_zero(const compared_operand& a, uint16_t relation, const compared_operand& b) {
    const std::string text = relation_text(relation);
    auto zero = [](const compared_operand& o) { return o.null ? "coalesce(" + o.sql + ", 0)" : o.sql; };
    if (!a.null && !b.null) return "(" + a.sql + text + b.sql + ")";
    if (a.null && b.null)
        return "(" + a.sql + text + zero(b) + " or (" + a.sql + " is null and 0" + text + zero(b) + "))";
    const compared_operand& other = a.null ? b : a;
    const std::string& column = a.null ? a.sql : b.sql;
    if (!other.constant) return "(" + zero(a) + text + zero(b) + ")";
    bool zero_passes = a.null ? relation_holds(relation, 0, *other.constant) : relation_holds(relation, *other.constant, 0);
    std::string plain = "(" + a.sql + text + b.sql + ")";
    return zero_passes ? "(" + plain + " or " + column + " is null)" : plain;
}

// The relation with its operands exchanged.
uint16_t turned(uint16_t relation) {
    switch (relation) {
    case QR_GT: return QR_LT;
    case QR_GE: return QR_LE;
    case QR_LT: return QR_GT;
    case QR_LE: return QR_GE;
    default: return relation;
    }
}

// Whether every row the positioning reads has "f relation v": f a key part read by one range
// whose bound on that side is v, as inclusive as the relation (not in the blank record, which
// no positioning reads).
bool held_by_range(const statement& st, const query_field* f, uint16_t relation, double v) {
    if (st.blank && f->object == st.optional) return false;
    for (const std::vector<key_step>& steps : st.steps)
        for (const key_step& s : steps) {
            const range_node* r = s.field == f && !s.partner ? f->ranges : nullptr;
            if (!r || r->next) continue;
            auto bound = [&](const query_op* op, bool inclusive, bool wanted) {
                double w;
                return op && whole_literal(op, &w) && w == v && inclusive == wanted;
            };
            const bool low = bound(r->low, (r->flags & RN_LOW_INCLUSIVE) != 0, relation == QR_GE || relation == QR_EQ),
                       high = bound(r->high, (r->flags & RN_HIGH_INCLUSIVE) != 0, relation == QR_LE || relation == QR_EQ);
            if (relation == QR_EQ ? low && high : (relation == QR_GT || relation == QR_GE) ? low
                                                : (relation == QR_LT || relation == QR_LE) && high)
                return true;
        }
    return false;
}

}  // namespace

// The condition chain in SQL: true with its text ("" for a condition the positioning already
// holds), false for a form the statement does not take.
bool condition_sql(statement& st, const query_op* chain, std::string* out) {
    struct item {
        std::string sql;
        kind k;
        const query_field* field;  // a field operand
        bool condition;
        const double* constant = nullptr;  // a number constant
        const query_op* text = nullptr;    // a text constant
        bool null = false;                 // a column that may be null
        compared_operand operand() const { return {sql, null, constant}; }
    };
    std::vector<item> stack;
    for (const query_op* op = chain; op; op = op->next) {
        switch (op->type) {
        case QOP_FIELD: {
            const query_field* f = static_cast<const query_field*>(op->operand);
            std::string c = op->extra ? std::string() : st.column(f);
            if (c.empty()) return false;
            stack.push_back({c, kind_of(f), f, false, nullptr, nullptr, st.may_be_null(f)});
            break;
        }
        case QOP_LITERAL: {
            double v;
            if (!size_is_numeric(op->code)) {
                stack.push_back({std::string(), kind::other, nullptr, false, nullptr, op});
                break;
            }
            const double* constant = static_cast<const double*>(op->operand);
            stack.push_back({whole_literal(op, &v) ? st.placeholder(v) : std::string(),
                             whole_literal(op, &v) ? kind::whole : kind::other, nullptr, false, constant});
            break;
        }
        case QOP_TEST: {
            uint16_t relation = op->code & QR_RELATION;
            uint16_t rest = op->code & static_cast<uint16_t>(~QR_RELATION);
            const char* text = relation_text(relation);
            if (!text || (rest != 0 && op->code != QR_BETWEEN && op->code != (QR_LT | 1)) || stack.size() < 2)
                return false;
            item b = stack.back();
            stack.pop_back();
            item a = stack.back();
            stack.pop_back();
            if (a.condition || b.condition) return false;
            if (relation == QR_EQ && a.field && b.field && st.positioned_join(a.field, b.field)) {
                stack.push_back({"", kind::other, nullptr, true});
            } else if ((relation & QR_EQ) && a.field && b.field && a.sql == b.sql) {
                // A value compared with itself (the blank record's copy of a partner's value).
                stack.push_back({"", kind::other, nullptr, true});
            } else if (a.k == kind::whole && b.k == kind::whole &&
                       (a.field && b.constant ? held_by_range(st, a.field, relation, *b.constant)
                                              : a.constant && b.field && held_by_range(st, b.field, turned(relation), *a.constant))) {
                // A bound of the key range the positioning reads.
                stack.push_back({"", kind::other, nullptr, true});
            } else if (a.k == kind::whole && b.k == kind::whole) {
                stack.push_back({null_as_zero(a.operand(), relation, b.operand()), kind::other, nullptr, true});
            } else if (rest == 0 && (relation == QR_EQ || relation == QR_NE) &&
                       ((a.field && b.text) || (a.text && b.field))) {
                // A text field and a text constant, as the padded comparison takes them.
                const query_field* f = a.field ? a.field : b.field;
                std::string t;
                int blanks;
                if (!text_column_field(f) || !text_constant(a.text ? a.text : b.text, f->element_length, &t, &blanks))
                    return false;
                stack.push_back({st.text_equal(a.field ? a.sql : b.sql, t, blanks, relation == QR_EQ), kind::other, nullptr, true});
            } else if ((a.field && b.constant) || (a.constant && b.field)) {
                // A number field of fixed decimals and a constant (a plain test or either half of
                // a BETWEEN): on the field's whole units.
                const query_field* f = a.field ? a.field : b.field;
                int scale = sum_scale(f);
                std::string sql;
                if (scale < 0 || !compared_with_constant(st, f, a.field ? a.sql : b.sql, scale,
                                                         *(a.constant ? a.constant : b.constant), relation,
                                                         a.constant != nullptr, &sql, a.null || b.null))
                    return false;
                stack.push_back({sql, kind::other, nullptr, true});
            } else {
                return false;
            }
            break;
        }
        case QOP_SUBQUERY: {
            // EXISTS (its count of rows compared with zero), a whole number IN the rows' column
            // (or, negated or under NOT, unequal to every one of them), or a whole number in a
            // relation with ANY of them (some row passes) or ALL (no row fails; none with no row).
            const query_header* sub = static_cast<const query_header*>(op->operand);
            const query_op* t = op->code == SQ_EXISTS ? (op->next ? op->next->next : nullptr) : op->next;
            if (st.optional || !t || t->type != QOP_TEST) return false;
            std::string sql;
            bool exists;
            subquery_test test;
            if (op->code == SQ_EXISTS) {
                double zero;
                if (!whole_literal(op->next, &zero) || zero != 0 || (t->code != QR_NE && t->code != QR_EQ)) return false;
                exists = t->code == QR_NE;
            } else {
                uint16_t relation = t->code & QR_RELATION;
                bool in = op->code == SQ_IN, quantified = op->code == SQ_ANY || op->code == SQ_ALL;
                if (!(in || quantified) || stack.empty() || (t->code & ~(QR_RELATION | (in ? QR_NEGATED : 0))) != 0 ||
                    !relation_text(relation) || (in && relation != QR_EQ && relation != QR_NE))
                    return false;
                item a = stack.back();
                stack.pop_back();
                if (a.condition || a.k != kind::whole) return false;
                test.left = a.sql;
                test.left_null = a.null;
                test.constant = a.constant;
                if (in) {
                    exists = (relation == QR_EQ) != ((t->code & QR_NEGATED) != 0);
                } else {
                    test.relation = relation_text(relation);
                    test.failing = op->code == SQ_ALL;
                    exists = op->code == SQ_ANY;
                }
            }
            if (!subquery_sql(st, sub, op->code == SQ_EXISTS ? nullptr : &test, &sql)) return false;
            stack.push_back({std::string(exists ? "(exists " : "(not exists ") + sql + ")", kind::other, nullptr, true});
            op = t;
            break;
        }
        case QOP_AND:
        case QOP_OR: {
            if (stack.size() < 2) return false;
            item b = stack.back();
            stack.pop_back();
            item a = stack.back();
            stack.pop_back();
            if (!a.condition || !b.condition) return false;
            std::string sql;
            if (op->type == QOP_AND) sql = a.sql.empty() ? b.sql : b.sql.empty() ? a.sql : "(" + a.sql + " and " + b.sql + ")";
            else if (!a.sql.empty() && !b.sql.empty()) sql = "(" + a.sql + " or " + b.sql + ")";
            stack.push_back({sql, kind::other, nullptr, true});
            break;
        }
        default:
            return false;
        }
    }
    if (stack.size() != 1 || !stack.back().condition) return false;
    *out = stack.back().sql;
    return true;
}

// A number constant as a whole number of units of its last decimal (at most 6), or false.
bool constant_units(double c, double* units, int* scale) {
    if (!std::isfinite(c)) return false;
    for (int s = 0; s <= 6; ++s) {
        double v = c * ten_pow(s), r = std::nearbyint(v);
        if (std::fabs(r) >= 1e15) return false;
        if (std::fabs(v - r) <= 1e-9 * std::max(1.0, std::fabs(v))) {
            *units = r;
            *scale = s;
            return true;
        }
    }
    return false;
}

// The chain's value in SQL on whole units: each operand scaled to the larger scale of a sum
// or difference, the scales of a product's operands added. The magnitudes' expression takes
// every operand's magnitude and adds where the chain subtracts: it bounds each intermediate
// result of the chain, as `bound` does from the fields' digits.
bool calculated_sql(statement& st, const query_op* chain, bool bounded, calculated* out) {
    std::vector<calculated> stack;
    auto scaled = [](calculated& c, int scale) {
        if (c.scale == scale) return;
        std::string by = std::to_string(static_cast<long long>(ten_pow(scale - c.scale)));
        c.units = "(" + c.units + " * " + by + ")";
        c.magnitudes = "(" + c.magnitudes + " * " + by + ")";
        c.bound *= ten_pow(scale - c.scale);
        c.scale = scale;
    };
    for (const query_op* op = chain; op; op = op->next) {
        calculated c;
        c.operations = 1;
        if (op->type == QOP_FIELD) {
            const query_field* f = static_cast<const query_field*>(op->operand);
            int scale = sum_scale(f);
            std::string v = op->extra || scale < 0 ? std::string() : st.value(f);
            if (v.empty()) return false;
            c.units = units_sql("coalesce(" + v + ", 0)", scale);
            c.magnitudes = "abs(" + c.units + ")";
            c.scale = scale;
            c.bound = ten_pow(fld_integers(f->size_word) + scale);
        } else if (number_literal(op)) {
            double units;
            if (!constant_units(*static_cast<const double*>(op->operand), &units, &c.scale)) return false;
            c.units = std::to_string(static_cast<long long>(units));
            if (units < 0) c.units = "(" + c.units + ")";
            c.magnitudes = std::to_string(static_cast<long long>(std::fabs(units)));
            c.bound = std::fabs(units);
        } else if (op->type == QOP_NEG) {
            if (stack.empty()) return false;
            calculated& a = stack.back();
            a.units = "(-" + a.units + ")";
            ++a.operations;
            continue;
        } else if (op->type == QOP_ADD || op->type == QOP_SUB || op->type == QOP_MUL) {
            if (stack.size() < 2) return false;
            calculated b = stack.back();
            stack.pop_back();
            calculated a = stack.back();
            stack.pop_back();
            if (op->type == QOP_MUL) {
                c.units = "(" + a.units + " * " + b.units + ")";
                c.magnitudes = "(" + a.magnitudes + " * " + b.magnitudes + ")";
                c.scale = a.scale + b.scale;
                c.bound = a.bound * b.bound;
            } else {
                int scale = std::max(a.scale, b.scale);
                scaled(a, scale);
                scaled(b, scale);
                c.units = "(" + a.units + (op->type == QOP_ADD ? " + " : " - ") + b.units + ")";
                c.magnitudes = "(" + a.magnitudes + " + " + b.magnitudes + ")";
                c.scale = scale;
                c.bound = a.bound + b.bound;
            }
            c.operations += a.operations + b.operations;
        } else {
            return false;
        }
        // Exact in SQL (integers, or doubles of them), by the fields' digits where nothing
        // else bounds the values.
        if (c.scale > 15 || (bounded && c.bound >= 9007199254740992.0)) return false;
        stack.push_back(std::move(c));
    }
    if (stack.size() != 1) return false;
    *out = std::move(stack.back());
    return true;
}

bool calculated_column(statement& st, const query_field* f, calculated* out) {
    if (!(f->f_flags & QF_CALCULATED) || (f->f_flags & QF_FROM_AGGREGATES) || !f->expression || f->occurs != 1 ||
        f->type != 'N' || !fld_is_number(f->size_word) || (f->size_word & FLD_FLOAT) ||
        rdbms_date_column(f->size_word, static_cast<uint16_t>(f->type)) || !calculated_sql(st, f->expression, true, out))
        return false;
    // The executor's doubles differ from the exact value by a few rounding steps of each
    // intermediate result: well inside half a unit of the column's last decimal.
    int finer = fld_decimals(f->size_word) - out->scale;
    return finer >= 0 && out->bound * ten_pow(finer) * (out->operations + 2) < std::ldexp(1.0, 48);
}

const query_field* text_column_as_it_is(const query_field* f) {
    if (!(f->f_flags & QF_CALCULATED) || (f->f_flags & QF_FROM_AGGREGATES) || !f->expression || f->expression->next ||
        f->expression->type != QOP_FIELD || f->expression->extra)
        return nullptr;
    const query_field* g = static_cast<const query_field*>(f->expression->operand);
    return text_column_field(g) && same_form(f, g) && g->occurs == 1 ? g : nullptr;
}

// What the innermost test of h adds: the automatic joins and the condition.
bool innermost_sql(statement& st, const query_header* h, std::string* into) {
    auto conjoin = [&](const std::string& c) {
        if (!c.empty()) *into += (into->empty() ? "" : " and ") + c;
    };
    for (const query_field* f = h->h_fields; f; f = f->f_next) {
        if (!(f->f_flags & QF_COPIED) || !f->object) continue;
        const query_field* other = f->f_join;
        if (!other || other == f || !other->object || other->dict_number != f->dict_number) continue;
        if (st.positioned_join(f, other)) continue;
        std::string a = st.column(f), b = st.column(other);
        if (a.empty() || b.empty() || !same_form(f, other) || kind_of(f) == kind::other) return false;
        // The blank record's blanks are the same bytes as a text of blanks alone (or none).
        if (a == b) continue;
        if (a == "''" || b == "''") conjoin("(rtrim(coalesce(" + (a == "''" ? b : a) + ", '')) = '')");
        else if (kind_of(f) == kind::whole)
            conjoin(null_as_zero({a, st.may_be_null(f)}, QR_EQ, {b, st.may_be_null(other)}));
        else conjoin(a + " = " + b);
    }
    std::string c;
    if (h->where && !condition_sql(st, h->where, &c)) return false;
    conjoin(c);
    return true;
}

bool number_literal(const query_op* op) { return op && op->type == QOP_LITERAL && size_is_numeric(op->code); }

// --- sub-queries ---------------------------------------------------------------------------------

// Sub-queries in the condition: EXISTS, and a whole number IN a sub-query's column or in a
// relation with ANY or ALL of its rows, over tables of the session's database and correlated
// by fields of the enclosing query's objects, as an EXISTS or NOT EXISTS of a select of their
// own. What is taken as the same: the executor runs the sub-query for the combination being
// tested and counts its rows, or compares the value with each row's column (whole numbers:
// comparisons are exact; ANY true where some row passes, ALL where none fails, so ALL true and
// ANY false with no row); the select finds whether a row passes its condition (with the column
// equal to the value, or passing or failing the relation, a null there and in the value taken
// as the zero the executor compares). Its rows are those of its
// objects' combinations that pass its automatic joins and condition, read by key: a key read
// by a range of texts (which can part values the padded comparison takes as equal) or joined
// to a partner of another form keeps the nested loop, as do groups and aggregates in the
// sub-query (its rows are then its groups), calculated columns and an OPTIONAL object of the
// enclosing query. The sub-query's combinations are not records tested of the main query.

bool session_table(const query_object* o, std::string* table) {
    if ((o->o_flags & (QO_OUTER_COPY | QO_UNDECLARED)) || o->file_type != 'I' || !o->access ||
        o->access->driver != io_rdbms || o->access->handle < 0 || rdbms_table_flag(o->access->handle) != 0)
        return false;
    *table = rdbms_table_of(o->access->handle);
    return !table->empty() && table->find(':') == std::string::npos;
}

namespace {

// Whether the sub-query's rows are its combinations that pass its joins and condition.
bool plain_subquery(const query_header* sub) {
    if (!(sub->h_flags & QH_SELECT) || (sub->h_flags & (QH_UPDATE | QH_DELETE | QH_INSERT)) || sub->aggregates ||
        sub->group_list || sub->having || sub->target)
        return false;
    for (const query_field* f = sub->h_fields; f; f = f->f_next)
        if (f->f_flags & QF_CALCULATED) return false;
    for (const query_object* o = sub->h_objects; o; o = o->o_next) {
        if ((o->o_flags & QO_OUTER_COPY)) continue;
        if (o->o_flags & QO_OPTIONAL) return false;
        // A key part joined to a partner of another form is positioned by the partner's value
        // converted, which the condition's equality does not do.
        for (const key_step& s : key_steps(sub, o))
            if (s.partner ? !same_form(s.field, s.partner) || kind_of(s.field) == kind::other : kind_of(s.field) == kind::text)
                return false;
    }
    return true;
}

}  // namespace

bool subquery_sql(statement& st, const query_header* sub, const subquery_test* test, std::string* out) {
    // Its aliases take the letter after every one the enclosing statement uses.
    char last = 'a';
    for (const std::string& a : st.alias) last = std::max(last, a[0]);
    if (sub->parent != st.h || last >= 'z' || !plain_subquery(sub)) return false;
    statement in;
    in.h = const_cast<query_header*>(sub);
    const std::string letter(1, static_cast<char>(last + 1));
    std::string listed;
    for (const query_object* o = sub->h_objects; o; o = o->o_next) {
        in.objects.push_back(o);
        if (o->o_flags & QO_OUTER_COPY) {
            // The enclosing query's object of that name: its alias and its table.
            size_t i = 0;
            while (i < st.objects.size() && st.objects[i]->o_name != o->o_name) ++i;
            if (i == st.objects.size()) return false;
            in.alias.push_back(st.alias[i]);
            in.tables.push_back(st.tables.empty() ? st.objects[i] : st.tables[i]);
            continue;
        }
        std::string table;
        if (!session_table(o, &table)) return false;
        in.alias.push_back(letter + std::to_string(in.alias.size() + 1));
        in.tables.push_back(o);
        listed += (listed.empty() ? "" : ", ") + table + " " + in.alias.back();
    }
    if (listed.empty()) return false;
    for (const query_object* o : in.objects)
        if (!(o->o_flags & QO_OUTER_COPY))
            for (const key_step& s : key_steps(sub, o))
                if (s.partner) in.keyed.push_back(s.field);
    // The values bound go to the enclosing statement's list.
    in.bound = std::move(st.bound);
    in.binds = std::move(st.binds);
    in.blanks_bound = std::move(st.blanks_bound);
    std::string where;
    bool written = innermost_sql(in, sub, &where);
    if (written && test) {
        const query_field* column = sub->h_selected;
        std::string c = column && (column->f_flags & QF_OUTPUT) && kind_of(column) == kind::whole ? in.column(column) : "";
        written = !c.empty();
        // ANY and ALL: a null on either side as the zero the executor compares.
        std::string compared = !test->relation ? null_as_zero({c, in.may_be_null(column)}, QR_EQ,
                                                              {test->left, test->left_null, test->constant})
                                               : "(coalesce(" + test->left + ", 0)" + test->relation + "coalesce(" + c + ", 0))";
        where += (where.empty() ? "" : " and ") + (test->failing ? "not " + compared : compared);
    }
    st.bound = std::move(in.bound);
    st.binds = std::move(in.binds);
    st.blanks_bound = std::move(in.blanks_bound);
    if (!written) return false;
    *out = "(select 1 from " + listed + (where.empty() ? "" : " where " + where) + ")";
    return true;
}

}  // namespace query_exec::pushed
