// A grouped query that one select of the database answers whole: when every object is a table
// of the process's database session and the joins, conditions, groups and aggregates are all
// of forms whose meaning in SQL is exactly the executor's, the join, the grouping and the
// aggregates run inside the database as one statement, and each group it returns goes through
// the executor's own aggregate columns, HAVING, DISTINCT and row output. Any other query runs
// through the nested loop.
// This file runs the statement and hands its groups to the executor; exec_pushed_sql.cpp
// writes the statement's conditions, exec_pushed_groups.cpp tests the groups' forms. Besides
// what those files take as the same:
// - records tested: the combinations that the key positioning lets through (joined key parts
//   and key ranges). The rest of the condition stands in the statement's WHERE beside the
//   positioning, and a second statement counts the combinations of the positioning alone; a
//   group none of whose rows passes is not returned, as the executor makes no group of it.
//   A test that the key range already holds is left out, and where the positioning holds the
//   whole condition the groups' own rows give the count. A joined key part's partner that
//   holds a null would position the executor's key at zero: a count of such rows tells, and
//   the nested loop runs where there is one.
// - one OPTIONAL object read last, positioned by a key part joined to an object before it: a
//   left join on its positioning and the whole condition. Where none of its records passes with
//   a combination, the executor tests the combination once more with the object's blank record
//   (fields zero or blank, a joined key part holding its partner's value) and keeps it where the
//   condition holds there: the left join's row without a partner (told by the joined key part's
//   null column) stands for it, kept where the condition written over the blank record's values
//   holds, its fields taken as those values in the groups and aggregates (a SUM of them 0, not
//   SQL's null; a MIN of them 0 or the empty text). The blank records tested are counted apart:
//   the combinations before it with no record that passes. A condition of the blank record's
//   constants alone is decided once: where it fails, the join is an inner one.
// - calculated group columns (sums, differences and products of number fields and constants,
//   or one text field as it is): grouped on the value's whole units, each group's units placed
//   in the column as the executor stores it; SUM and AVG of such a value on its units, COUNT
//   of it as its rows.
// - sub-queries of the condition (EXISTS, a whole number IN a column or compared with ANY or
//   ALL of its rows), as exec_pushed_sql.cpp
//   tells: they stand in the WHERE beside the rest of the condition.
// More OPTIONAL objects, other sub-queries, INSERT, UPDATE and DELETE, queries without groups or
// aggregates, other calculated columns of single rows and fields given to functions stay with
// the nested loop; so does a query whose statement fails (nothing is output before every group
// has been fetched).
#include "tools/tvxquery/exec_pushed_parts.h"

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
#include "foundation/keywords.h"
#include "foundation/num_rules.h"
#include "foundation/number.h"

namespace query_exec {
namespace {

using namespace pushed;

void conjoin(std::string& to, const std::string& c) {
    if (!c.empty()) to += (to.empty() ? "" : " and ") + c;
}

// The items fetched for one aggregate.
struct aggregate_columns {
    aggr_rec* a;
    size_t count;
    size_t value;  // SIZE_MAX: none (COUNT)
    int scale;     // SUM and AVG: the decimals the sum is taken in
    size_t magnitudes;
    std::vector<decimal_use> uses;  // of a sum of decimals
    const query_field* text = nullptr;  // MAX and MIN of a text field
    std::string text_value;              // of a text: its value in the statement
    // A calculated argument's sum: its magnitudes fetched in units, weighted by the rounding
    // steps of each value's operations in the executor.
    bool in_units = false;
    double weight = 1;
};

// A group as the statement returns it.
struct group_row {
    std::vector<unsigned char> record;
    std::vector<double> numbers;  // per fetched item (numbers only)
    std::vector<std::vector<unsigned char>> texts;  // per aggregate: a text MAX or MIN
};

// A query on its way to one statement: what each step finds for the next.
struct pushed_query {
    query_header* h;
    statement st;
    // The objects before the optional one (all of them without one): listed, and joined in the
    // executor's order; the optional object's table and alias.
    std::string listed, prefix, optional_table;
    std::vector<std::string> named;          // per object: its table and alias
    std::vector<std::string> partner_nulls;  // per joined partner that may be null: a count of them
    bool partner_null = false;
    bool blank_fails = false;  // the blank record fails the condition whatever the combination
    std::string where, optional_on;
    std::vector<std::string> held_otherwise;  // per text key value: its rows held otherwise
    std::string taken, taken_blank;
    std::string order_by;
    bool sort_here = false;
    std::string group_by;
    fetch_list fetch, counts;
    std::vector<unsigned char> record;
    bool filtered = false;
    // Every positioned combination is a row of the groups: their figures are the groups' own
    // (those of the blank records tested apart).
    bool in_groups = true;
    size_t tested = 0, rows_taken = 0;
    std::vector<size_t> apart;
    std::vector<aggregate_columns> aggregates;
    // Calculated group columns of numbers: the fetched units, and the column they go to.
    struct calculated_group_column {
        size_t item;
        const query_field* field;
        int scale;
    };
    std::vector<calculated_group_column> calculated_groups;
    bool beyond = false;  // a calculated group value the column does not hold
    int last_scale = 0;   // of the calculated group column last written
    std::deque<std::vector<unsigned char>> values;
    size_t blanks_tested = SIZE_MAX;
    std::string filter, from, sql, count_sql, extremes_sql;
    std::vector<group_row> groups;
    std::vector<double> totals, counted;  // per item of positioned(), of counts
    std::vector<std::string> keys;
    int result = 0;
    bool exact = true, near_step = false, ties = false, held_apart = false, low_tail = false, merged_distinct = false;

    explicit pushed_query(query_header* q) : h(q) { st.h = q; }
    fetch_list& positioned() { return in_groups ? fetch : counts; }
    bool list_objects();
    bool position_objects();
    bool innermost(std::string* into);
    bool take_conditions();
    bool of_the_group(const query_field* f);
    bool calculated_group(const query_field* f, std::string* sql);
    bool aggregate_calculated(aggr_rec* a);
    void place_calculated(unsigned char* into);
    bool group_fields();
    bool aggregate_items();
    void compose();
    void fetch_groups();
    void merge_groups();
    void check_figures();
    bool verdict(bool show);
    void hand_over();
};

bool pushed_query::list_objects() {
    for (const query_object* o = h->h_objects; o; o = o->o_next) {
        // One OPTIONAL object, read last after at least one other: a left join.
        const bool optional = (o->o_flags & QO_OPTIONAL) && !o->o_next && o != h->h_objects;
        std::string table;
        if (((o->o_flags & QO_OPTIONAL) && !optional) || !session_table(o, &table)) return false;
        st.objects.push_back(o);
        st.alias.push_back("a" + std::to_string(st.objects.size()));
        named.push_back(table + " " + st.alias.back());
        if (optional) {
            st.optional = o;
            optional_table = table + " " + st.alias.back();
        } else {
            listed += (listed.empty() ? "" : ", ") + table + " " + st.alias.back();
            prefix += (prefix.empty() ? "" : " cross join ") + table + " " + st.alias.back();
        }
    }
    return !st.objects.empty();
}

// The positioning of each object: its joined key parts and key ranges (of the optional
// object: the left join's own).
bool pushed_query::position_objects() {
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
                // A partner's null positions the executor's key at zero: a count of such rows
                // tells (the equality stays plain, so that either side's index serves).
                if (kind_of(s.partner) == kind::whole && st.may_be_null(s.partner)) {
                    size_t i = std::find(st.objects.begin(), st.objects.end(), s.partner->object) - st.objects.begin();
                    if (i == st.objects.size()) return false;
                    partner_nulls.push_back("select count(*) from " + named[i] + " where " + p + " is null");
                }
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
    return true;
}

// What the innermost test adds: the automatic joins and the condition; for the optional
// object's blank record too (its positioning does not apply there).
bool pushed_query::innermost(std::string* into) { return innermost_sql(st, h, into); }

bool pushed_query::take_conditions() {
    if (!innermost(&taken)) return false;
    if (st.optional) {
        st.blank = true;
        bool written = innermost(&taken_blank);
        st.blank = false;
        if (!written) return false;
        if (!taken_blank.empty() && taken_blank.find('.') == std::string::npos) {
            // Of constants alone (the blank record's values; no column or table named, which
            // would be "alias.column"): decided once. Where it holds, every
            // row without a partner is kept; where it fails, none is (though counted as tested).
            fetch_list one;
            one.number("case when " + taken_blank + " then 1 else 0 end");
            double holds = 0;
            if (rdbms_select_rows("select " + one.select_list(), st.binds, one.outs, [&] { holds = one.value(0); }) != 0)
                return false;
            blank_fails = holds == 0;
            taken_blank = blank_fails ? "1 = 0" : "";
        }
    }
    return true;
}

// The row of a group: group fields (or fields equal to one in every row), aggregate
// columns; nothing computed row by row.
bool pushed_query::of_the_group(const query_field* f) {
    if (in_group_list(h, f)) return true;
    for (const field_list* l = h->group_list; l; l = l->fl_next)
        if (st.same_in_every_row(f, l->fl_field)) return true;
    return false;
}

// A calculated group column: its value in the statement (a number's in units, fetched as a
// number and placed in the column after), or false.
bool pushed_query::calculated_group(const query_field* f, std::string* sql) {
    bool grouped = false;
    for (const field_list* l = h->group_list; l; l = l->fl_next) grouped = grouped || l->fl_field == f;
    if (!grouped) return false;
    if (const query_field* text = text_column_as_it_is(f)) {
        *sql = st.value(text);
        return !sql->empty();
    }
    calculated c;
    if (!calculated_column(st, f, &c)) return false;
    *sql = c.units;
    last_scale = c.scale;
    return true;
}

// The fetched units of each calculated group column into its field: where the column does
// not hold the value, the executor's store would differ (the nested loop then).
void pushed_query::place_calculated(unsigned char* into) {
    for (const calculated_group_column& c : calculated_groups) {
        const query_field* f = c.field;
        double units = fetch.value(c.item), v = units / ten_pow(c.scale);
        double held = std::fabs(units) * ten_pow(fld_decimals(f->size_word) - c.scale);
        if (held >= ten_pow(fld_integers(f->size_word) + fld_decimals(f->size_word)) || (units < 0 && !fld_is_signed(f->size_word)))
            beyond = true;
        double_to_fld(&v, f->size_word, into + f->output_offset);
    }
}

bool pushed_query::group_fields() {
    std::string calculated_value;
    for (const query_field* f = h->h_selected; f; f = f->f_selected) {
        if ((f->f_flags & QF_CALCULATED) && !(f->f_flags & QF_FROM_AGGREGATES)) {
            if (!calculated_group(f, &calculated_value)) return false;
        } else if (f->f_flags & QF_CALCULATED) {
            if (!group_chain(h, f->expression)) return false;
        } else if ((f->f_flags & QF_OUTPUT) && !of_the_group(f)) {
            return false;
        }
    }
    if (h->having && !group_chain(h, h->having)) return false;
    if (!group_order(st, &order_by, &sort_here)) return false;

    record.assign(static_cast<size_t>(h->full_size), 0);
    for (const field_list* l = h->group_list; l; l = l->fl_next) {
        const query_field* f = l->fl_field;
        std::string c;
        if (!(f->f_flags & QF_CALCULATED)) c = st.value(f);
        else if (!calculated_group(f, &c)) return false;
        else if (text_column_as_it_is(f))
            fetch.add(c, f->size_word, static_cast<uint16_t>(f->type), record.data() + f->output_offset);
        else
            calculated_groups.push_back({fetch.number(c), f, last_scale});
        if (c.empty()) return false;
        group_by += (group_by.empty() ? "" : ", ") + c;
    }
    // Every field of the output record that holds a group's value (a field may be there more
    // than once, as a column and as an aggregate's argument).
    for (const query_field* f = h->h_fields; f; f = f->f_next) {
        if ((f->f_flags & QF_CALCULATED) || !f->object || !(f->f_flags & (QF_OUTPUT | QF_NEEDED)) || !of_the_group(f))
            continue;
        std::string c = st.value(f);
        if (c.empty()) return false;
        fetch.add(c, f->size_word, static_cast<uint16_t>(f->type), record.data() + f->output_offset);
    }
    return true;
}

// The condition filters in the statement's WHERE; the figures of every positioned
// combination (the records tested, the key values held otherwise) come from a count of
// the positioning alone, or from the groups themselves when there is no condition.
bool pushed_query::aggregate_items() {
    filtered = !taken.empty() || !taken_blank.empty();
    // With an optional object whose positioning holds the whole condition on its records, the
    // WHERE drops only rows without a partner: the others are the positioned combinations.
    in_groups = !filtered || (st.optional && taken.empty() && held_otherwise.empty());
    tested = positioned().number(filtered && in_groups ? "count(" + st.missing + ")" : "count(*)");
    rows_taken = fetch.number("count(*)");
    for (const std::string& item : held_otherwise) apart.push_back(positioned().number(item));
    for (aggr_rec* a = h->aggregates; a; a = a->next) {
        const query_op* arg = a->argument;
        if (arg && (arg->type != QOP_FIELD || arg->next || arg->extra)) {
            if (!aggregate_calculated(a)) return false;
            continue;
        }
        const query_field* f = arg ? static_cast<const query_field*>(arg->operand) : nullptr;
        std::string c = f ? st.value(f) : std::string();
        if (f && c.empty()) return false;
        std::string distinct = a->distinct ? "distinct " : "";
        // A number's null is the zero the executor reads (where the column stands as it is).
        const std::string number = f && kind_of(f) != kind::text && c == st.column(f) && st.may_be_null(f)
                                       ? "coalesce(" + c + ", 0)"
                                       : c;
        // DISTINCT tells values apart by their bytes in the field: texts without their trailing
        // blanks, a null as the empty text.
        std::string distinct_value = f && text_column_field(f)
                                         ? "rtrim(" + (f->object == st.optional ? c : "coalesce(" + c + ", '')") + ")"
                                         : number;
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
            column.value = fetch.add(std::string(a->function == KW_MAX ? "max(" : "min(") + number + ")", f->size_word,
                                     static_cast<uint16_t>(f->type), values.back().data());
        } else {
            return false;
        }
        aggregates.push_back(std::move(column));
    }
    return true;
}

// An aggregate of a calculated argument: a COUNT is its rows (the executor does not evaluate
// the argument), a SUM or AVG the sum of its units, bounded by the sum of the magnitudes of
// its operands.
bool pushed_query::aggregate_calculated(aggr_rec* a) {
    if (a->distinct) return false;
    aggregate_columns column{a, rows_taken, SIZE_MAX, 0, SIZE_MAX, {}, nullptr, {}};
    if (a->function == KW_SUM || a->function == KW_AVERAGE) {
        calculated c;
        // Every intermediate result is below the row's sum of magnitudes, which the group's
        // sum of them (checked below 2^53 after the groups) bounds.
        if (!calculated_sql(st, a->argument, false, &c)) return false;
        column.scale = c.scale;
        if (column.scale > 0 && !decimal_uses_of(h, a, &column.uses)) return false;
        column.value = fetch.number("sum(" + c.units + ")");
        column.magnitudes = fetch.number("sum(" + c.magnitudes + ")");
        column.in_units = true;
        column.weight = c.operations + 1;
    } else if (a->function != KW_COUNT) {
        return false;
    }
    aggregates.push_back(std::move(column));
    return true;
}

void pushed_query::compose() {
    // With an optional object, the combinations before it that none of its records passes
    // with: the executor tests each once more with its blank record.
    filter = where;
    if (st.optional) {
        // Its records that pass stand in the left join; where none does, the row without a
        // partner stands for the blank record, and is kept where that passes.
        std::string on = optional_on;
        conjoin(on, taken);
        from = prefix + " left join " + optional_table + " on " + on;
        if (blank_fails) from = prefix + " join " + optional_table + " on " + on;
        else if (!taken_blank.empty()) conjoin(filter, "(" + st.missing + " is not null or " + taken_blank + ")");
        if (filtered) {
            std::string none = "(select count(*) from " + prefix + " where ";
            if (!where.empty()) none += where + " and ";
            blanks_tested = counts.number(none + "not exists (select 1 from " + optional_table + " where " + on + "))");
        }
    } else {
        from = listed;
        conjoin(filter, taken);
    }
    sql = "select " + fetch.select_list() + " from " + from;
    if (!filter.empty()) sql += " where " + filter;
    if (!group_by.empty()) sql += " group by " + group_by;
    if (!order_by.empty()) sql += " order by " + order_by;
    if (!counts.items.empty()) {
        // Read in the executor's order, the count takes the keys' indexes alone where it can.
        std::string positioning = where;
        conjoin(positioning, optional_on);
        count_sql = "select " + counts.select_list();
        if (!in_groups) count_sql += " from " + prefix + (st.optional ? " cross join " + optional_table : "");
        if (!in_groups && !positioning.empty()) count_sql += " where " + positioning;
    }
}

// Every group first, so that a statement that fails leaves nothing done.
void pushed_query::fetch_groups() {
    result = rdbms_select_rows(sql, st.binds, fetch.outs, [&] {
        place_calculated(record.data());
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
    counted.assign(counts.items.size(), 0);
    if (result == 0 && !count_sql.empty())
        result = rdbms_select_rows(count_sql, st.binds, counts.outs, [&] {
            for (size_t i = 0; i < counted.size(); ++i) counted[i] = counts.value(i);
        });
    totals = counted;
    if (in_groups) {
        totals.assign(fetch.items.size(), 0);
        for (const group_row& g : groups)
            for (size_t i = 0; i < totals.size(); ++i) totals[i] += g.numbers[i];
    }
    for (size_t i : apart) held_apart = held_apart || totals[i] != 0;
    for (const std::string& count : partner_nulls) {
        fetch_list one;
        one.number("count(*)");
        if (result == 0 && rdbms_select_rows(count, {}, one.outs, [&] { partner_null = partner_null || one.value(0) != 0; }) != 0)
            result = -1;
    }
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
}

// Groups of values the database tells apart that the executor meets one after the other
// with the same bytes in the group fields (a text held with and without trailing blanks, or
// a null and blanks) are one group there: their figures taken together (not those of a
// DISTINCT aggregate: the nested loop then).
void pushed_query::merge_groups() {
    std::vector<int> merge(fetch.items.size(), 0);  // per item: 0 kept, 1 added, 2 least, 3 largest
    merge[rows_taken] = 1;
    if (in_groups) {  // the positioned combinations' figures are the groups' own
        merge[tested] = 1;
        for (size_t i : apart) merge[i] = 1;
    }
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
}

void pushed_query::check_figures() {
    for (const group_row& g : groups) {
        for (const aggregate_columns& c : aggregates) {
            if (c.magnitudes == SIZE_MAX) continue;
            // The sum of magnitudes in units of the scale; of decimals, above the whole number
            // it came back as and above the rounding of a double sum of the values.
            double m = g.numbers[c.magnitudes];
            if (c.scale > 0 && !c.in_units) m = (m + 1) * ten_pow(c.scale) * (1 + g.numbers[rows_taken] * std::ldexp(1.0, -50));
            exact = exact && m < 9007199254740992.0;
            if (exact && g.numbers[rows_taken] > 0 && !c.uses.empty() &&
                !same_as_loop(g.numbers[c.value], m * c.weight, g.numbers[c.count], c.scale, c.a->function == KW_AVERAGE, c.uses))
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
}

// Whether the groups stand for the executor's (with =show, reported with the statements).
bool pushed_query::verdict(bool show) {
    std::string checks;
    for (const std::string& count : partner_nulls) checks += "; " + count;
    if (show)
        runner_message("%s%s", result != 0 ? "Not pushed (the statement failed): "
                               : !exact    ? "Not pushed (sums beyond exact doubles): "
                               : beyond    ? "Not pushed (a calculated group value beyond its column): "
                               : near_step ? "Not pushed (a sum of decimals near a rounding step): "
                               : ties      ? "Not pushed (groups the sort does not tell apart): "
                               : merged_distinct ? "Not pushed (a DISTINCT aggregate of groups held in more than one form): "
                               : held_apart ? "Not pushed (a text key value held in more than one form): "
                               : low_tail   ? "Not pushed (a text ending in bytes below the blank): "
                               : partner_null ? "Not pushed (a joined key's partner holds a null): "
                                            : "Pushed: ",
                       (sql + (count_sql.empty() ? "" : "; " + count_sql) + (extremes_sql.empty() ? "" : "; " + extremes_sql) + checks).c_str());
    if (result != 0 || !exact || beyond || near_step || ties || held_apart || low_tail || merged_distinct || partner_null)
        return false;
    return true;
}

void pushed_query::hand_over() {
    records_tested += static_cast<long>(totals[tested]);
    if (blanks_tested != SIZE_MAX) records_tested += static_cast<long>(counted[blanks_tested]);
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
}

}  // namespace

bool run_pushed(query_header* h) {
    // TVXQUERYPUSH=no keeps every query in the nested loop; =show reports the statement sent.
    const char* setting = std::getenv("TVXQUERYPUSH");
    if (setting && std::strcmp(setting, "no") == 0) return false;
    bool show = setting && std::strcmp(setting, "show") == 0;
    // Sub-queries are taken only where a condition holds them (the forms the select writes).
    if (h->parent || h->target || !(h->h_flags & QH_SELECT) || (h->h_flags & (QH_UPDATE | QH_DELETE)))
        return false;
    if (!h->aggregates && !h->group_list && !h->having) return false;
    if (remote_mode != 0) return false;

    pushed_query q(h);
    if (!q.list_objects() || !q.position_objects() || !q.take_conditions() || !q.group_fields() ||
        !q.aggregate_items())
        return false;
    q.compose();
    q.fetch_groups();
    q.merge_groups();
    q.check_figures();
    if (!q.verdict(show)) return false;
    q.hand_over();
    return true;
}

}  // namespace query_exec
