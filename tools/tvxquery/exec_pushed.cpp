// A grouped query that one select of the database answers whole: when every object is a table
// of the process's database session and the joins, conditions, groups and aggregates are all
// of forms whose meaning in SQL is exactly the executor's, the join, the grouping and the
// aggregates run inside the database as one statement, and each group it returns goes through
// the executor's own aggregate columns, HAVING, DISTINCT and row output. Any other query runs
// through the nested loop.
//
// What is taken as the same:
// - numbers: whole-number fields (no decimals, not held as dates) compared with each other and
//   with whole-number constants; a field of fixed decimals compared with a number constant
//   (each bound of a BETWEEN or of a key range too), on
//   the field's whole units between the bounds where the executor's comparison (within 2e-8)
//   changes; SUM and AVG of numbers held in fixed decimals, summed in SQL as
//   whole numbers of their last decimal (exact while no partial sum passes 2^53). The executor
//   keeps a double sum: exact for whole numbers, and for decimals within a bound of the exact
//   sum that each group's figures give, so a sum of decimals is taken only where the group's row
//   uses it as a column or in a HAVING comparison with a constant, and every group's exact value
//   is farther from the column's rounding step or the comparison's than that bound (else the
//   query runs the nested loop). MIN and MAX of numbers of at most 6 decimals that are not dates;
// - MIN and MAX of a text field: the database's byte order (SQLite's, PostgreSQL's columns
//   collate "C") with a null as the empty text refines the padded comparison, and values that
//   comparison takes as equal hold the same bytes in the field unless one ends in bytes below
//   the blank besides blanks: a row of such a value beside one found (counted after the groups
//   over the narrow byte range of each value found) keeps the nested loop;
// - texts: equality of two fields only where it is byte equality in the executor too (a key
//   joined to its partner, an automatic join) and the database's equality is bytewise; a text
//   field equal or unequal to a text constant, as the executor's padded comparison takes them:
//   the column (a null as empty) starts with the constant's bytes before its trailing blanks,
//   holds blanks under those and beyond them only bytes at or below the blank, where the
//   constant holds only bytes from the blank to '~' and fits the field (a column value is taken
//   as the driver writes it: no NUL, at most the field's length). A key range of such a constant (one value) reads the rows of that value; should a
//   value equal to it in the executor's comparison be held otherwise in the table (trailing
//   bytes below the blank), the key order could part them, and the query runs the nested loop;
// - groups: the executor groups adjacent rows, so the rows must reach it ordered by the group
//   fields: the first object read by a key that leads with them (the statement orders by
//   them), or a sort whose fields are the group fields (the groups are sorted here as the sort
//   stage sorts; two groups it does not tell apart keep the nested loop). Groups the database
//   tells apart whose group fields hold the same bytes (a text with and without trailing
//   blanks) come one after the other there and are one group of the executor's: their figures
//   are taken together, but for a DISTINCT aggregate's (the nested loop then). DISTINCT takes
//   texts without their trailing blanks, as their bytes in the field tell them apart;
// - records tested: the combinations that the key positioning lets through (joined key parts
//   and key ranges). The rest of the condition stands in the statement's WHERE beside the
//   positioning, and a second statement counts the combinations of the positioning alone; a
//   group none of whose rows passes is not returned, as the executor makes no group of it.
// - one OPTIONAL object read last, positioned by a key part joined to an object before it: a
//   left join on its positioning and the whole condition. Where none of its records passes with
//   a combination, the executor tests the combination once more with the object's blank record
//   (fields zero or blank, a joined key part holding its partner's value) and keeps it where the
//   condition holds there: the left join's row without a partner (told by the joined key part's
//   null column) stands for it, kept where the condition written over the blank record's values
//   holds, its fields taken as those values in the groups and aggregates (a SUM of them 0, not
//   SQL's null; a MIN of them 0 or the empty text). The blank records tested are counted apart:
//   the combinations before it with no record that passes.
// More OPTIONAL objects, sub-queries, INSERT, UPDATE and DELETE, queries without groups or
// aggregates, calculated columns of single rows and fields given to functions stay with the
// nested loop; so does a query whose statement fails (nothing is output before every group
// has been fetched).
#include "tools/tvxquery/exec_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "files/io.h"
#include "files/rdbms.h"
#include "files/rdbms_select.h"
#include "foundation/keywords.h"
#include "foundation/num_rules.h"
#include "foundation/number.h"
#include "foundation/value.h"
#include "frontend/expr.h"
#include "records/dict_object.h"

namespace query_exec {
namespace {

// How a value takes part in the statement.
enum class kind { whole, text, other };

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

// The statement being built: its objects and their aliases, the values bound, the key parts
// that position by joining.
struct statement {
    query_header* h = nullptr;
    std::vector<std::string> alias;     // per object in extraction order
    std::vector<const query_object*> objects;
    std::deque<std::vector<unsigned char>> bound;  // the bound values' bytes
    std::vector<rdbms_value> binds;
    std::vector<const key_step*> joined;  // key parts joined to their partner (positioning)
    std::vector<std::vector<key_step>> steps;
    // The OPTIONAL object (read last), and the column that is null in the row the left join
    // makes where it has no partner: the column of its key part joined to its partner.
    const query_object* optional = nullptr;
    std::string missing;
    // Conditions are being written for that row: the optional object's fields stand for the
    // values of the blank record the executor makes.
    bool blank = false;

    // The column of a field of one of the query's objects ("a1.f_4"); empty when there is none.
    std::string column(const query_field* f) const {
        if (!f || !f->object || (f->f_flags & QF_CALCULATED) || f->occurs != 1) return {};
        if (blank && f->object == optional) return blank_value(f);
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == f->object) {
                std::string c = rdbms_column_at(f->object->access->handle, f->object->descriptor, f->record_offset);
                return c.empty() ? c : alias[i] + "." + c;
            }
        return {};
    }

    // The field of an earlier object whose value the blank record takes for f (the executor
    // copies a joined key part's partner of the same size), or null.
    static const query_field* blank_partner(const query_field* f) {
        const query_field* p = f->f_join;
        if (!(f->f_flags & QF_JOINED) || !p || p == f || !p->object || p->object == f->object || p->size_word != f->size_word)
            return nullptr;
        return p;
    }

    // What a field of the optional object holds in its blank record: its partner's value, or
    // zero or blanks. Empty for a field the blank record leaves as it was (not one of the fields
    // read), one held as a date, or a partner of another form.
    std::string blank_value(const query_field* f) const {
        bool read = false;
        for (const query_field* g = optional->field_chain; g && g != QF_UNLINKED && !read; g = g->f_fldobj) read = g == f;
        if (!read || rdbms_date_column(f->size_word, static_cast<uint16_t>(f->type))) return {};
        if (const query_field* p = blank_partner(f)) return same_form(f, p) ? column(p) : std::string();
        return fld_is_number(f->size_word) ? "0" : "''";
    }

    // A field's value in the rows the statement groups and aggregates: its column, or for the
    // optional object's field its blank record's value where the left join found no partner.
    std::string value(const query_field* f) {
        std::string c = column(f);
        if (c.empty() || !optional || f->object != optional) return c;
        for (const key_step* s : joined)
            if (s->field == f && same_in_every_row(f, s->partner)) return column(s->partner);
        blank = true;
        std::string b = column(f);
        blank = false;
        if (b.empty()) return b;
        if (blank_partner(f)) return "(case when " + missing + " is null then " + b + " else " + c + " end)";
        return "coalesce(" + c + ", " + b + ")";
    }

    // A placeholder bound to a whole number (in the widest binary form).
    std::string placeholder(double v) {
        const uint16_t wide = fld_number_size(FLD_BINARY, 18, 0, true);
        bound.emplace_back(static_cast<size_t>(fld_size_bytes(wide)));
        double_to_fld(&v, wide, bound.back().data());
        binds.push_back({wide, 'N', bound.back().data()});
        return ":" + std::to_string(binds.size());
    }

    // A placeholder bound to a text (of at most the bytes the bind keeps: no trailing blank).
    std::string placeholder(const std::string& text) {
        bound.emplace_back(text.begin(), text.end());
        binds.push_back({static_cast<uint16_t>(text.size()), 'A', bound.back().data()});
        return ":" + std::to_string(binds.size());
    }

    // The padded comparison's equality (or inequality) of a text column with a constant: the
    // column's bytes from the constant's end on are all at or below the blank (a null is the
    // empty text), and those under the constant's trailing blanks are blanks (the field pads
    // with blanks). Text columns compare bytewise on every engine: the values starting with the
    // text are those from the text up to the text with its last byte raised, so most values
    // are decided by a comparison or two, without a function call.
    std::string text_equal(const std::string& column, const std::string& text, int blanks, bool equal = true) {
        low_bytes();
        if (text.empty()) {
            std::string sql = "(rtrim(coalesce(" + column + ", ''), " + blanks_bound + ") = '')";
            return equal ? sql : "(not " + sql + ")";
        }
        std::string t = placeholder(text), above = text;
        above.back() = static_cast<char>(above.back() + 1);  // at most '~' + 1
        std::string after = std::to_string(text.size() + 1);
        std::string rest_blank = "rtrim(substr(" + column + ", " + after + "), " + blanks_bound + ") = ''";
        if (blanks > 0) rest_blank += " and rtrim(substr(" + column + ", " + after + ", " + std::to_string(blanks) + ")) = ''";
        std::string sql = "(" + column + " >= " + t + " and " + column + " < " + placeholder(above) + " and (" + column +
                          " = " + t + " or (" + rest_blank + ")))";
        // A null is unequal to a text that is not empty.
        return equal ? sql : "(" + column + " is null or not " + sql + ")";
    }
    std::string blanks_bound;

    // The placeholder of the bytes from 1 to the blank (rtrim's set of what the padded
    // comparison passes over at a text's end).
    const std::string& low_bytes() {
        std::string rest(1, ' ');  // the blank first: the bind drops trailing blanks
        for (char c = 1; c < ' '; ++c) rest += c;
        if (blanks_bound.empty()) blanks_bound = placeholder(rest);
        return blanks_bound;
    }

    // Whether f holds the same bytes as g in every row: a key part joined to its partner (of
    // the same form), whose value the optional object's blank record takes too.
    bool same_in_every_row(const query_field* f, const query_field* g) const {
        for (const key_step* s : joined)
            if ((s->field == f && s->partner == g) || (s->field == g && s->partner == f))
                return s->field->object != optional || blank_partner(s->field) == s->partner;
        return false;
    }

    // Whether "a = b" is what a key part joined to its partner already holds (in the blank
    // record, only where neither is the optional object's field).
    bool positioned_join(const query_field* a, const query_field* b) const {
        if (blank && (a->object == optional || b->object == optional)) return false;
        for (const key_step* s : joined)
            if ((s->field == a && s->partner == b) || (s->field == b && s->partner == a)) return true;
        return false;
    }
};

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

// A field of `scale` decimals compared with a number constant as the executor compares them
// (within 2e-8), in SQL on the field's whole units: the field compares below the constant under
// `low` units, equal from `low` to `high` and above from `high` on. True with the condition's
// text; false when the bounds are not found near the constant.
bool compared_with_constant(statement& st, const query_field* f, const std::string& column, int scale, double c,
                            uint16_t relation, bool constant_first, std::string* out) {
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
    return true;
}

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
    };
    std::vector<item> stack;
    for (const query_op* op = chain; op; op = op->next) {
        switch (op->type) {
        case QOP_FIELD: {
            const query_field* f = static_cast<const query_field*>(op->operand);
            std::string c = op->extra ? std::string() : st.column(f);
            if (c.empty()) return false;
            stack.push_back({c, kind_of(f), f, false});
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
            } else if (a.k == kind::whole && b.k == kind::whole) {
                stack.push_back({"(" + a.sql + text + b.sql + ")", kind::other, nullptr, true});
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
                                                         a.constant != nullptr, &sql))
                    return false;
                stack.push_back({sql, kind::other, nullptr, true});
            } else {
                return false;
            }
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

// A use of a SUM or AVG of decimals by the group's row: stored as a column of `decimals`
// decimals, or compared by HAVING with `constant`.
struct decimal_use {
    bool column;
    int decimals;
    double constant;
};

bool plain_test(const query_op* op) {
    return op && op->type == QOP_TEST && (op->code & static_cast<uint16_t>(~QR_RELATION)) == 0 &&
           relation_text(op->code & QR_RELATION);
}

bool number_literal(const query_op* op) { return op && op->type == QOP_LITERAL && size_is_numeric(op->code); }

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
        // A sort on fewer fields than the groups leaves rows of one group apart.
        const field_list* l = h->order_list;
        for (size_t i = 0; i < group.size(); ++i, l = l->fl_next) {
            if (!l || (l->fl_field->f_flags & QF_CALCULATED)) return false;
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
            found = found || g == f || (g->object == f->object && g->record_offset == f->record_offset) ||
                    st.same_in_every_row(g, f);
        std::string c = st.column(f);
        if (!found || c.empty()) return false;
        if (!*sorted) *order += (order->empty() ? "" : ", ") + c;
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

// The columns the statement fetches: each distinct item once, with where its value goes.
struct fetch_list {
    std::vector<std::string> items;
    std::vector<rdbms_value> outs;
    std::deque<std::vector<unsigned char>> numbers;  // number columns, in the wide form

    // The index of the item, fetched into a field of the given form at `at`.
    size_t add(const std::string& item, uint16_t size, uint16_t type, unsigned char* at) {
        items.push_back(item);
        outs.push_back({size, type, at});
        return items.size() - 1;
    }
    // The index of a number item (one fetch for the same text).
    size_t number(const std::string& item);
    std::string select_list() const {
        std::string list;
        for (const std::string& item : items) list += (list.empty() ? "" : ", ") + item;
        return list;
    }
    double value(size_t i) const {
        double v = 0;
        fld_to_double(outs[i].at, outs[i].size, &v);
        return v;
    }
};

const uint16_t WIDE = fld_number_size(FLD_BINARY, 18, 0, true);

size_t fetch_list::number(const std::string& item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item && outs[i].size == WIDE) return i;
    numbers.emplace_back(static_cast<size_t>(fld_size_bytes(WIDE)), 0);
    return add(item, WIDE, 'N', numbers.back().data());
}

}  // namespace

bool run_pushed(query_header* h) {
    // TVXQUERYPUSH=no keeps every query in the nested loop; =show reports the statement sent.
    const char* setting = std::getenv("TVXQUERYPUSH");
    if (setting && std::strcmp(setting, "no") == 0) return false;
    bool show = setting && std::strcmp(setting, "show") == 0;
    if (h->parent || h->h_headers || h->target || !(h->h_flags & QH_SELECT) || (h->h_flags & (QH_UPDATE | QH_DELETE)))
        return false;
    if (!h->aggregates && !h->group_list && !h->having) return false;
    if (remote_mode != 0) return false;

    statement st;
    st.h = h;
    // The objects before the optional one (all of them without one): listed, and joined in the
    // executor's order; the optional object's table and alias.
    std::string listed, prefix, optional_table;
    for (const query_object* o = h->h_objects; o; o = o->o_next) {
        // One OPTIONAL object, read last after at least one other: a left join.
        const bool optional = (o->o_flags & QO_OPTIONAL) && !o->o_next && o != h->h_objects;
        if ((o->o_flags & (QO_OUTER_COPY | QO_UNDECLARED)) || ((o->o_flags & QO_OPTIONAL) && !optional) ||
            o->file_type != 'I' || !o->access || o->access->driver != io_rdbms || o->access->handle < 0 ||
            rdbms_table_flag(o->access->handle) != 0)
            return false;
        std::string table = rdbms_table_of(o->access->handle);
        if (table.empty() || table.find(':') != std::string::npos) return false;
        st.objects.push_back(o);
        st.alias.push_back("a" + std::to_string(st.objects.size()));
        if (optional) {
            st.optional = o;
            optional_table = table + " " + st.alias.back();
        } else {
            listed += (listed.empty() ? "" : ", ") + table + " " + st.alias.back();
            prefix += (prefix.empty() ? "" : " cross join ") + table + " " + st.alias.back();
        }
    }
    if (st.objects.empty()) return false;

    // The positioning of each object: its joined key parts and key ranges (of the optional
    // object: the left join's own).
    std::string where, optional_on;
    std::vector<std::string> held_otherwise;  // per text key value: its rows held otherwise
    auto conjoin = [](std::string& to, const std::string& c) {
        if (!c.empty()) to += (to.empty() ? "" : " and ") + c;
    };
    st.steps.reserve(st.objects.size());
    for (const query_object* o : st.objects) {
        st.steps.push_back(key_steps(h, o));
        std::string& positioning = o == st.optional ? optional_on : where;
        // The left join's row without a partner is told by its first key part's null column.
        if (o == st.optional && (st.steps.back().empty() || !st.steps.back().front().partner)) return false;
        for (const key_step& s : st.steps.back()) {
            std::string c = st.column(s.field);
            if (c.empty()) return false;
            if (s.partner) {
                std::string p = st.column(s.partner);
                if (p.empty() || !same_form(s.field, s.partner) || kind_of(s.field) == kind::other) return false;
                conjoin(positioning, c + " = " + p);
                if (st.missing.empty() && o == st.optional) st.missing = c;
                st.joined.push_back(&s);
                continue;
            }
            if (text_column_field(s.field)) {
                // One text value: its rows, and a count of those held otherwise than the value.
                const range_node* r = s.field->ranges;
                std::string low, high;
                int low_blanks, high_blanks;
                if (!r || r->next || (r->flags & (RN_LOW_INCLUSIVE | RN_HIGH_INCLUSIVE)) != (RN_LOW_INCLUSIVE | RN_HIGH_INCLUSIVE) ||
                    !text_constant(r->low, s.field->element_length, &low, &low_blanks) ||
                    !text_constant(r->high, s.field->element_length, &high, &high_blanks) || low != high ||
                    low_blanks != high_blanks || low.empty())
                    return false;
                conjoin(positioning, st.text_equal(c, low, low_blanks));
                held_otherwise.push_back("sum(case when " + c + " = " + st.placeholder(low) + " then 0 else 1 end)");
                continue;
            }
            // A range of whole numbers, or of fixed decimals on the field's whole units (the key
            // check compares the field with each bound as the condition does).
            const bool whole = kind_of(s.field) == kind::whole;
            const int scale = whole ? 0 : sum_scale(s.field);
            if (scale < 0) return false;
            auto bound = [&](const query_op* op, uint16_t relation, std::string* sql) {
                double v;
                if (whole) {
                    if (!whole_literal(op, &v)) return false;
                    *sql = c + relation_text(relation) + st.placeholder(v);
                    return true;
                }
                return number_literal(op) && compared_with_constant(st, s.field, c, scale, *static_cast<const double*>(op->operand),
                                                                     relation, false, sql);
            };
            std::string any;
            for (const range_node* r = s.field->ranges; r; r = r->next) {
                std::string one, sql;
                if (r->low) {
                    if (!bound(r->low, (r->flags & RN_LOW_INCLUSIVE) ? QR_GE : QR_GT, &sql)) return false;
                    conjoin(one, sql);
                }
                if (r->high) {
                    if (!bound(r->high, (r->flags & RN_HIGH_INCLUSIVE) ? QR_LE : QR_LT, &sql)) return false;
                    conjoin(one, sql);
                }
                if (one.empty()) one = "1 = 1";
                any += (any.empty() ? "(" : " or ") + one;
            }
            if (any.empty()) return false;
            conjoin(positioning, any + ")");
        }
    }

    // What the innermost test adds: the automatic joins and the condition; for the optional
    // object's blank record too (its positioning does not apply there).
    auto innermost = [&](std::string* taken) {
        for (query_field* f = h->h_fields; f; f = f->f_next) {
            if (!(f->f_flags & QF_COPIED) || !f->object) continue;
            query_field* other = f->f_join;
            if (!other || other == f || !other->object || other->dict_number != f->dict_number) continue;
            if (st.positioned_join(f, other)) continue;
            std::string a = st.column(f), b = st.column(other);
            if (a.empty() || b.empty() || !same_form(f, other) || kind_of(f) == kind::other) return false;
            // The blank record's blanks are the same bytes as a text of blanks alone (or none).
            if (a == b) continue;
            if (a == "''" || b == "''") conjoin(*taken, "(rtrim(coalesce(" + (a == "''" ? b : a) + ", '')) = '')");
            else conjoin(*taken, a + " = " + b);
        }
        std::string c;
        if (h->where && !condition_sql(st, h->where, &c)) return false;
        conjoin(*taken, c);
        return true;
    };
    std::string taken, taken_blank;
    if (!innermost(&taken)) return false;
    if (st.optional) {
        st.blank = true;
        bool written = innermost(&taken_blank);
        st.blank = false;
        if (!written) return false;
    }

    // The row of a group: group fields (or fields equal to one in every row), aggregate
    // columns; nothing computed row by row.
    auto of_the_group = [&](const query_field* f) {
        if (in_group_list(h, f)) return true;
        for (const field_list* l = h->group_list; l; l = l->fl_next)
            if (st.same_in_every_row(f, l->fl_field)) return true;
        return false;
    };
    for (const query_field* f = h->h_selected; f; f = f->f_selected) {
        if (f->f_flags & QF_CALCULATED) {
            if (!(f->f_flags & QF_FROM_AGGREGATES) || !group_chain(h, f->expression)) return false;
        } else if ((f->f_flags & QF_OUTPUT) && !of_the_group(f)) {
            return false;
        }
    }
    if (h->having && !group_chain(h, h->having)) return false;
    std::string order;
    bool sort_here = false;
    if (!group_order(st, &order, &sort_here)) return false;

    std::string group_by;
    for (const field_list* l = h->group_list; l; l = l->fl_next) {
        std::string c = st.value(l->fl_field);
        if (c.empty()) return false;
        group_by += (group_by.empty() ? "" : ", ") + c;
    }
    fetch_list fetch;
    std::vector<unsigned char> record(static_cast<size_t>(h->full_size), 0);
    // Every field of the output record that holds a group's value (a field may be there more
    // than once, as a column and as an aggregate's argument).
    for (const query_field* f = h->h_fields; f; f = f->f_next) {
        if ((f->f_flags & QF_CALCULATED) || !f->object || !(f->f_flags & (QF_OUTPUT | QF_NEEDED)) || !of_the_group(f))
            continue;
        std::string c = st.value(f);
        if (c.empty()) return false;
        fetch.add(c, f->size_word, static_cast<uint16_t>(f->type), record.data() + f->output_offset);
    }
    // The condition filters in the statement's WHERE; the figures of every positioned
    // combination (the records tested, the key values held otherwise) come from a count of
    // the positioning alone, or from the groups themselves when there is no condition.
    fetch_list counts;
    const bool filtered = !taken.empty() || !taken_blank.empty();
    fetch_list& positioned = filtered ? counts : fetch;
    size_t tested = positioned.number("count(*)");
    size_t rows_taken = fetch.number("count(*)");
    struct aggregate_columns {
        aggr_rec* a;
        size_t count;
        size_t value;  // SIZE_MAX: none (COUNT)
        int scale;     // SUM and AVG: the decimals the sum is taken in
        size_t magnitudes;
        std::vector<decimal_use> uses;  // of a sum of decimals
        const query_field* text = nullptr;  // MAX and MIN of a text field
        std::string text_value;              // of a text: its value in the statement
    };
    std::vector<size_t> apart;
    for (const std::string& item : held_otherwise) apart.push_back(positioned.number(item));
    std::vector<aggregate_columns> aggregates;
    std::deque<std::vector<unsigned char>> values;
    for (aggr_rec* a = h->aggregates; a; a = a->next) {
        const query_op* arg = a->argument;
        const query_field* f = arg ? static_cast<const query_field*>(arg->operand) : nullptr;
        if (arg && (arg->type != QOP_FIELD || arg->next || arg->extra)) return false;
        std::string c = f ? st.value(f) : std::string();
        if (f && c.empty()) return false;
        std::string distinct = a->distinct ? "distinct " : "";
        // DISTINCT tells values apart by their bytes in the field: texts without their trailing
        // blanks, a null as the empty text.
        std::string distinct_value = f && text_column_field(f)
                                         ? "rtrim(" + (f->object == st.optional ? c : "coalesce(" + c + ", '')") + ")"
                                         : c;
        size_t count = a->distinct ? fetch.number("count(distinct " + distinct_value + ")") : rows_taken;
        aggregate_columns column{a, count, SIZE_MAX, 0, SIZE_MAX, {}, nullptr, {}};
        if (a->function == KW_COUNT) {
            if (a->distinct && (!f || kind_of(f) == kind::other)) return false;
        } else if (a->function == KW_SUM || a->function == KW_AVERAGE) {
            // A sum of decimals is taken as the sum of the values in units of their last decimal:
            // whole numbers in SQL, exact on every engine.
            column.scale = sum_scale(f);
            if (column.scale < 0) return false;
            if (column.scale > 0 && !decimal_uses_of(h, a, &column.uses)) return false;
            // Rounded in SQL (the value the driver would give the field), summed exactly on
            // every engine while no partial sum passes 2^53: an integer, or a double of one.
            // (A zero of the blank record is a null the sums pass over, but for DISTINCT.)
            std::string summed = f->object == st.optional && !a->distinct && !st.blank_partner(f) ? st.column(f) : c;
            std::string units = units_sql(summed, column.scale);
            column.value = fetch.number("sum(" + distinct + units + ")");
            // The sum of magnitudes bounds every partial sum (over every row taken, DISTINCT or
            // not: a bound of the distinct values' too); of decimals it is taken as they are,
            // which is cheaper, and comes back rounded to a whole number.
            column.magnitudes = fetch.number("sum(abs(" + summed + "))");
        } else if ((a->function == KW_MAX || a->function == KW_MIN) && f && text_column_field(f)) {
            // Texts in byte order (a null as the empty text, which the padded comparison puts
            // first, as the blank record's blanks): the padded comparison orders them so too,
            // and the values it takes as equal to the one found hold its bytes in the field
            // unless one ends in bytes below the blank besides blanks (told apart after the
            // groups by a count of such values beside the ones found).
            column.text_value = f->object == st.optional ? c : "coalesce(" + c + ", '')";
            values.emplace_back(static_cast<size_t>(f->element_length), 0);
            column.value = fetch.add(std::string(a->function == KW_MAX ? "max(" : "min(") + column.text_value + ")",
                                     f->size_word, static_cast<uint16_t>(f->type), values.back().data());
            column.text = f;
        } else if (a->function == KW_MAX || a->function == KW_MIN) {
            // Values closer than the executor's comparison tells apart would make it keep another.
            if (!f || !fld_is_number(f->size_word) || fld_decimals(f->size_word) > 6 ||
                rdbms_date_column(f->size_word, static_cast<uint16_t>(f->type)))
                return false;
            values.emplace_back(static_cast<size_t>(fld_size_bytes(f->size_word)), 0);
            column.value = fetch.add(std::string(a->function == KW_MAX ? "max(" : "min(") + c + ")", f->size_word,
                                     static_cast<uint16_t>(f->type), values.back().data());
        } else {
            return false;
        }
        aggregates.push_back(std::move(column));
    }

    // With an optional object, the combinations before it that none of its records passes
    // with: the executor tests each once more with its blank record.
    size_t blanks_tested = SIZE_MAX;
    std::string filter = where, from;
    if (st.optional) {
        // Its records that pass stand in the left join; where none does, the row without a
        // partner stands for the blank record, and is kept where that passes.
        std::string on = optional_on;
        conjoin(on, taken);
        from = prefix + " left join " + optional_table + " on " + on;
        if (!taken_blank.empty()) conjoin(filter, "(" + st.missing + " is not null or " + taken_blank + ")");
        if (filtered) {
            std::string none = "(select count(*) from " + prefix + " where ";
            if (!where.empty()) none += where + " and ";
            blanks_tested = counts.number(none + "not exists (select 1 from " + optional_table + " where " + on + "))");
        }
    } else {
        from = listed;
        conjoin(filter, taken);
    }
    std::string sql = "select " + fetch.select_list() + " from " + from;
    if (!filter.empty()) sql += " where " + filter;
    if (!group_by.empty()) sql += " group by " + group_by;
    if (!order.empty()) sql += " order by " + order;
    std::string count_sql;
    if (!counts.items.empty()) {
        // Read in the executor's order, the count takes the keys' indexes alone where it can.
        std::string positioning = where;
        conjoin(positioning, optional_on);
        count_sql = "select " + counts.select_list() + " from " + prefix + (st.optional ? " cross join " + optional_table : "");
        if (!positioning.empty()) count_sql += " where " + positioning;
    }

    // Every group first, so that a statement that fails leaves nothing done.
    struct group_row {
        std::vector<unsigned char> record;
        std::vector<double> numbers;  // per fetched item (numbers only)
        std::vector<std::vector<unsigned char>> texts;  // per aggregate: a text MAX or MIN
    };
    std::vector<group_row> groups;
    int result = rdbms_select_rows(sql, st.binds, fetch.outs, [&] {
        group_row g{record, std::vector<double>(fetch.items.size(), 0), {}};
        for (size_t i = 0; i < fetch.items.size(); ++i)
            if (fld_is_number(fetch.outs[i].size)) g.numbers[i] = fetch.value(i);
        for (const aggregate_columns& c : aggregates) {
            const unsigned char* at = c.text ? fetch.outs[c.value].at : nullptr;
            g.texts.emplace_back(at, at ? at + c.text->element_length : nullptr);
        }
        groups.push_back(std::move(g));
    });
    // The positioned combinations' figures: one row of the count, or summed over the groups.
    std::vector<double> totals(positioned.items.size(), 0);
    if (result == 0 && !count_sql.empty())
        result = rdbms_select_rows(count_sql, st.binds, counts.outs, [&] {
            for (size_t i = 0; i < totals.size(); ++i) totals[i] = counts.value(i);
        });
    else
        for (const group_row& g : groups)
            for (size_t i = 0; i < totals.size(); ++i) totals[i] += g.numbers[i];
    bool exact = true, near_step = false, ties = false, held_apart = false, low_tail = false, merged_distinct = false;
    for (size_t i : apart) held_apart = held_apart || totals[i] != 0;
    std::vector<std::string> keys;
    if (sort_here && result == 0) {
        // The groups in the order of the executor's sort.
        keys.assign(groups.size(), std::string(static_cast<size_t>(sort_key_size(h)), '\0'));
        for (size_t i = 0; i < groups.size(); ++i) sort_key_of(h, groups[i].record.data(), keys[i].data());
        std::vector<size_t> order(groups.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return compare_sort_keys(h, keys[a].data(), keys[b].data()) < 0; });
        std::vector<group_row> sorted;
        std::vector<std::string> sorted_keys;
        sorted.reserve(groups.size());
        for (size_t i : order) {
            sorted.push_back(std::move(groups[i]));
            sorted_keys.push_back(std::move(keys[i]));
        }
        groups = std::move(sorted);
        keys = std::move(sorted_keys);
    }
    // Groups of values the database tells apart that the executor meets one after the other
    // with the same bytes in the group fields (a text held with and without trailing blanks, or
    // a null and blanks) are one group there: their figures taken together (not those of a
    // DISTINCT aggregate: the nested loop then).
    std::vector<int> merge(fetch.items.size(), 0);  // per item: 0 kept, 1 added, 2 least, 3 largest
    merge[rows_taken] = 1;
    if (!filtered)  // the positioned combinations' figures are the groups' own
        for (size_t i : apart) merge[i] = 1;
    for (const aggregate_columns& c : aggregates) {
        if (c.count != SIZE_MAX) merge[c.count] = 1;
        if (c.magnitudes != SIZE_MAX) merge[c.magnitudes] = 1;
        if (c.value != SIZE_MAX && !c.text)
            merge[c.value] = c.a->function == KW_MIN ? 2 : c.a->function == KW_MAX ? 3 : 1;
    }
    auto same_group_fields = [&](const group_row& a, const group_row& b) {
        for (const field_list* l = h->group_list; l; l = l->fl_next) {
            const query_field* f = l->fl_field;
            size_t n = static_cast<size_t>(f->occurs) * static_cast<size_t>(f->element_length);
            if (std::memcmp(a.record.data() + f->output_offset, b.record.data() + f->output_offset, n) != 0) return false;
        }
        return true;
    };
    std::vector<group_row> taken_groups;
    std::vector<std::string> taken_keys;
    for (size_t k = 0; k < groups.size(); ++k) {
        group_row& g = groups[k];
        if (taken_groups.empty() || !h->group_list || !same_group_fields(taken_groups.back(), g)) {
            taken_groups.push_back(std::move(g));
            if (!keys.empty()) taken_keys.push_back(std::move(keys[k]));
            continue;
        }
        group_row& into = taken_groups.back();
        for (size_t i = 0; i < merge.size(); ++i) {
            if (merge[i] == 1) into.numbers[i] += g.numbers[i];
            else if (merge[i] == 2) into.numbers[i] = std::min(into.numbers[i], g.numbers[i]);
            else if (merge[i] == 3) into.numbers[i] = std::max(into.numbers[i], g.numbers[i]);
        }
        for (size_t i = 0; i < aggregates.size(); ++i) {
            const aggregate_columns& c = aggregates[i];
            merged_distinct = merged_distinct || c.a->distinct;
            if (!c.text) continue;
            int order = std::memcmp(g.texts[i].data(), into.texts[i].data(), into.texts[i].size());
            if (c.a->function == KW_MIN ? order < 0 : order > 0) into.texts[i] = g.texts[i];
        }
    }
    groups = std::move(taken_groups);
    // Two groups the sort does not tell apart would have their rows mixed there.
    for (size_t i = 1; i < taken_keys.size(); ++i)
        ties = ties || compare_sort_keys(h, taken_keys[i - 1].data(), taken_keys[i].data()) == 0;
    for (const group_row& g : groups) {
        for (const aggregate_columns& c : aggregates) {
            if (c.magnitudes == SIZE_MAX) continue;
            // The sum of magnitudes in units of the scale; of decimals, above the whole number
            // it came back as and above the rounding of a double sum of the values.
            double m = g.numbers[c.magnitudes];
            if (c.scale > 0) m = (m + 1) * ten_pow(c.scale) * (1 + g.numbers[rows_taken] * std::ldexp(1.0, -50));
            exact = exact && m < 9007199254740992.0;
            if (exact && g.numbers[rows_taken] > 0 && !c.uses.empty() &&
                !same_as_loop(g.numbers[c.value], m, g.numbers[c.count], c.scale, c.a->function == KW_AVERAGE, c.uses))
                near_step = true;
        }
    }
    // The least and largest texts found: the padded comparison takes as equal to one the
    // values that start with its core and go on in bytes from 1 to the blank, all of them from
    // the core up to the core with '!' added in byte order. Those whose core is another (ending
    // in a byte below the blank) would make the nested loop keep whichever it meets first: a
    // count of the rows aggregated that hold one tells. (A value that goes on in a blank and a
    // byte above it is in that order too, and counts, though needlessly.)
    std::string extremes;
    std::vector<std::string> cores_taken;
    for (const group_row& g : groups) {
        for (size_t i = 0; i < aggregates.size() && g.numbers[rows_taken] > 0 && !low_tail; ++i) {
            const aggregate_columns& c = aggregates[i];
            std::string core;
            if (!c.text) continue;
            if (!text_core(g.texts[i], &core)) {
                low_tail = true;
                break;
            }
            std::string key = c.text_value + '\0' + core;
            if (std::find(cores_taken.begin(), cores_taken.end(), key) != cores_taken.end()) continue;
            cores_taken.push_back(key);
            const std::string& v = c.text_value;
            std::string rest = core.empty() ? v : "substr(" + v + ", " + std::to_string(core.size() + 1) + ")";
            std::string range = "(" + (core.empty() ? "" : v + " >= " + st.placeholder(core) + " and ") + v + " < " +
                                st.placeholder(core + "!") + " and rtrim(" + v + ") <> " +
                                (core.empty() ? "''" : st.placeholder(core)) + " and rtrim(" + rest + ", " + st.low_bytes() +
                                ") = '')";
            extremes += (extremes.empty() ? "" : " or ") + range;
        }
    }
    std::string extremes_sql;
    if (result == 0 && !low_tail && !extremes.empty()) {
        // Up to a few dozen values: each row is compared with every one of them.
        if (cores_taken.size() > 64) low_tail = true;
        extremes_sql = "select count(*) from " + from + " where " + (filter.empty() ? "" : filter + " and ") + "(" +
                       extremes + ")";
        double held = 0;
        fetch_list one;
        one.number("count(*)");
        if (!low_tail && rdbms_select_rows(extremes_sql, st.binds, one.outs, [&] { held = one.value(0); }) != 0) result = -1;
        low_tail = low_tail || held != 0;
    }
    if (show)
        runner_message("%s%s", result != 0 ? "Not pushed (the statement failed): "
                               : !exact    ? "Not pushed (sums beyond exact doubles): "
                               : near_step ? "Not pushed (a sum of decimals near a rounding step): "
                               : ties      ? "Not pushed (groups the sort does not tell apart): "
                               : merged_distinct ? "Not pushed (a DISTINCT aggregate of groups held in more than one form): "
                               : held_apart ? "Not pushed (a text key value held in more than one form): "
                               : low_tail   ? "Not pushed (a text ending in bytes below the blank): "
                                            : "Pushed: ",
                       (sql + (count_sql.empty() ? "" : "; " + count_sql) + (extremes_sql.empty() ? "" : "; " + extremes_sql)).c_str());
    if (result != 0 || !exact || near_step || ties || held_apart || low_tail || merged_distinct) return false;

    records_tested += static_cast<long>(totals[tested]);
    if (blanks_tested != SIZE_MAX) records_tested += static_cast<long>(totals[blanks_tested]);
    for (const group_row& g : groups) {
        if (g.numbers[rows_taken] <= 0) continue;  // no group row without one (no GROUP BY)
        std::memcpy(h->h_outbuf, g.record.data(), g.record.size());
        for (size_t i = 0; i < aggregates.size(); ++i) {
            const aggregate_columns& c = aggregates[i];
            int32_t count = static_cast<int32_t>(g.numbers[c.count]);
            if (c.text)
                set_aggregate_text(c.a, count, g.texts[i].data(), c.text->size_word, static_cast<uint16_t>(c.text->type));
            else
                set_aggregate(c.a, count,
                              c.value == SIZE_MAX                                        ? 0
                              : c.a->function == KW_SUM || c.a->function == KW_AVERAGE ? g.numbers[c.value] / ten_pow(c.scale)
                                                                                         : g.numbers[c.value]);
        }
        output_group(h);
    }
    return true;
}

}  // namespace query_exec
