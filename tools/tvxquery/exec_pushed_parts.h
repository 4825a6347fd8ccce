// What the files of the one-statement road share: the statement being built (its objects,
// aliases, bound values and the key parts that position by joining), the columns it fetches,
// and the tests of the query's forms that each file applies.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "files/rdbms_select.h"
#include "foundation/value.h"
#include "records/dict_object.h"
#include "tools/tvxquery/exec_parts.h"

namespace query_exec::pushed {

// How a value takes part in the statement.
enum class kind { whole, text, other };
kind kind_of(const query_field* f);
bool same_form(const query_field* a, const query_field* b);

// The statement being built: its objects and their aliases, the values bound, the key parts
// that position by joining.
struct statement {
    query_header* h = nullptr;
    std::vector<std::string> alias;     // per object in extraction order
    std::vector<const query_object*> objects;
    // Of a sub-query's statement: per object, the one whose table it reads (an enclosing
    // query's object for its copy); empty: the objects themselves.
    std::vector<const query_object*> tables;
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
                const query_object* o = tables.empty() ? f->object : tables[i];
                std::string c = rdbms_column_at(o->access->handle, o->descriptor, f->record_offset);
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
        // The values starting with the text are told to the engine as few as a plain equality's
        // (a quarter of the rows, the share SQLite takes for one), so that its plan is the same.
        std::string sql = "(" + rdbms_likely(column + " >= " + t, 0.25) + " and " + column + " < " + placeholder(above) +
                          " and (" + column + " = " + t + " or (" + rest_blank + ")))";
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

    // Whether a field's column may be null in the rows a condition tests: not where it stands
    // for a constant of the blank record, nor for a key part read by joining it to its partner
    // (a key read by a value finds no null, in the executor too).
    bool may_be_null(const query_field* f) const {
        if (blank && f->object == optional) {
            const query_field* p = blank_partner(f);
            return p && p->object != optional && same_form(f, p) && may_be_null(p);
        }
        for (const key_step* s : joined)
            if (s->field == f) return false;
        return std::find(keyed.begin(), keyed.end(), f) == keyed.end();
    }
    // Of a sub-query's statement: its objects' key parts read by joining.
    std::vector<const query_field*> keyed;

    // Whether "a = b" is what a key part joined to its partner already holds (in the blank
    // record, only where neither is the optional object's field).
    bool positioned_join(const query_field* a, const query_field* b) const {
        if (blank && (a->object == optional || b->object == optional)) return false;
        for (const key_step* s : joined)
            if ((s->field == a && s->partner == b) || (s->field == b && s->partner == a)) return true;
        return false;
    }
};

// exec_pushed_sql.cpp: constants, conditions and decimal comparisons in SQL.
// A whole-number constant of the chain (a literal), or false.
bool whole_literal(const query_op* op, double* v);
// A number literal of the chain.
bool number_literal(const query_op* op);
// A text constant as the padded comparison takes it against a text field of `length` bytes.
bool text_constant(const query_op* op, int length, std::string* text, int* blanks);
// A text field held in a text column (not a date's).
bool text_column_field(const query_field* f);
const char* relation_text(uint16_t relation);
// The decimals a SUM or AVG of the field is taken in exactly, or -1.
int sum_scale(const query_field* f);
// A number field's value in SQL as a whole number of units of its last decimal.
std::string units_sql(const std::string& column, int scale);
// A field of `scale` decimals compared with a number constant as the executor compares them.
// A column that may be null (=null_as_zero) is taken as zero there.
bool compared_with_constant(statement& st, const query_field* f, const std::string& column, int scale, double c,
                            uint16_t relation, bool constant_first, std::string* out, bool null_as_zero = false);
// The condition chain in SQL ("" for a condition the positioning already holds), or false.
bool condition_sql(statement& st, const query_op* chain, std::string* out);
// What the innermost test of h adds to the statement: its automatic joins and condition.
bool innermost_sql(statement& st, const query_header* h, std::string* into);

// A calculated value in SQL: sums, differences and products of number fields of fixed decimals
// (a null as zero) and number constants, as a whole number of units of its last decimal;
// =bounded: only where the fields' digits keep every intermediate result below 2^53 (else a
// sum of the magnitudes fetched must tell).
struct calculated {
    std::string units;       // the value in units of the scale
    std::string magnitudes;  // the same with every operand's magnitude added: at least every
                             // intermediate result's magnitude (in units)
    int scale = 0;
    int operations = 0;      // the values read and the operations of the chain
    double bound = 0;        // the largest magnitude in units any intermediate result can have
};
bool calculated_sql(statement& st, const query_op* chain, bool bounded, calculated* out);
// A calculated column whose value is that of a chain taken so: it holds the exact value (its
// decimals at least the chain's, every intermediate result exact in SQL and close enough in
// the executor's doubles to round to it), or false.
bool calculated_column(statement& st, const query_field* f, calculated* out);
// The text field a calculated column holds as it is (the same form), or null.
const query_field* text_column_as_it_is(const query_field* f);

// exec_pushed_sql.cpp: sub-queries of a condition.
// A table of the session's database that the statement can name (its name into *table).
bool session_table(const query_object* o, std::string* table);
// How a sub-query's rows are compared with a value of the enclosing query: IN (the column
// equal to `left`) or `left` in `relation` with the column, the rows that fail it taken instead
// where `failing` (ALL: whether none fails).
struct subquery_test {
    std::string left;
    bool left_null = false;            // `left` is a column that may be null
    const double* constant = nullptr;  // `left` is this number constant
    const char* relation = nullptr;  // null: IN
    bool failing = false;
};
// A sub-query of EXISTS, IN, ANY or ALL as the select of a NOT EXISTS or EXISTS: its objects,
// its condition and, given a test, the rows that pass (or fail) it. False for another form.
bool subquery_sql(statement& st, const query_header* sub, const subquery_test* test, std::string* out);

// exec_pushed_groups.cpp: the groups, their order and the uses of their sums.
// A use of a SUM or AVG of decimals by the group's row: stored as a column of `decimals`
// decimals, or compared by HAVING with `constant`.
struct decimal_use {
    bool column;
    int decimals;
    double constant;
};

// Whether an aggregate column's or HAVING's chain reads only what a group's row holds.
bool group_chain(const query_header* h, const query_op* chain);
bool in_group_list(const query_header* h, const query_field* f);
// Where the group's row uses a SUM or AVG of decimals, or false.
bool decimal_uses_of(const query_header* h, const aggr_rec* a, std::vector<decimal_use>* uses);
// Whether the executor's own double sum gives every use the same result as the exact sum.
bool same_as_loop(double sum, double magnitudes, double n, int scale, bool average,
                  const std::vector<decimal_use>& uses);
// The order the groups come in (*sorted: sorted here as the sort stage does), or false.
bool group_order(const statement& st, std::string* order, bool* sorted);
// The bytes of a text field's value before its trailing blanks, or false.
bool text_core(const std::vector<unsigned char>& t, std::string* core);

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

}  // namespace query_exec::pushed
