// A grouped query that one select of the database answers whole: when every object is a table
// of the process's database session and the joins, conditions, groups and aggregates are all
// of forms whose meaning in SQL is exactly the executor's, the join, the grouping and the
// aggregates run inside the database as one statement, and each group it returns goes through
// the executor's own aggregate columns, HAVING, DISTINCT and row output. Any other query runs
// through the nested loop.
//
// What is taken as the same:
// - numbers: whole-number fields (no decimals, not held as dates) compared with each other and
//   with whole-number constants; SUM and AVG of them (exact in the double sum the executor
//   keeps while no partial sum passes 2^53), MIN and MAX of numbers of at most 6 decimals
//   that are not dates;
// - texts: equality of two fields only where it is byte equality in the executor too (a key
//   joined to its partner, an automatic join) and the database's equality is bytewise;
// - groups: the executor groups adjacent rows, so the rows must reach it ordered by the group
//   fields: the first object read by a key that leads with them, or a sort whose first fields
//   are them (numbers only: the sort compares texts by the collation);
// - records tested: the combinations that the key positioning lets through (joined key parts
//   and key ranges), counted by the statement; the rest of the condition decides which of
//   them the aggregates take.
// OPTIONAL objects (a blank row's SUM is 0, SQL's null), sub-queries, INSERT, UPDATE and
// DELETE, queries without groups or aggregates, calculated columns of single rows and fields
// given to functions stay with the nested loop; so does a query whose statement fails (nothing
// is output before every group has been fetched).
#include "tools/tvxquery/exec_parts.h"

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
    query_header* h;
    std::vector<std::string> alias;     // per object in extraction order
    std::vector<const query_object*> objects;
    std::deque<std::vector<unsigned char>> bound;  // the bound values' bytes
    std::vector<rdbms_value> binds;
    std::vector<const key_step*> joined;  // key parts joined to their partner (positioning)
    std::vector<std::vector<key_step>> steps;

    // The column of a field of one of the query's objects ("a1.f_4"); empty when there is none.
    std::string column(const query_field* f) const {
        if (!f || !f->object || (f->f_flags & QF_CALCULATED) || f->occurs != 1) return {};
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == f->object) {
                std::string c = rdbms_column_at(f->object->access->handle, f->object->descriptor, f->record_offset);
                return c.empty() ? c : alias[i] + "." + c;
            }
        return {};
    }

    // A placeholder bound to a whole number (in the widest binary form).
    std::string placeholder(double v) {
        const uint16_t wide = fld_number_size(FLD_BINARY, 18, 0, true);
        bound.emplace_back(static_cast<size_t>(fld_size_bytes(wide)));
        double_to_fld(&v, wide, bound.back().data());
        binds.push_back({wide, 'N', bound.back().data()});
        return ":" + std::to_string(binds.size());
    }

    // Whether "a = b" is what a key part joined to its partner already holds.
    bool positioned_join(const query_field* a, const query_field* b) const {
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

// The condition chain in SQL: true with its text ("" for a condition the positioning already
// holds), false for a form the statement does not take.
bool condition_sql(statement& st, const query_op* chain, std::string* out) {
    struct item {
        std::string sql;
        kind k;
        const query_field* field;  // a field operand
        bool condition;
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
            if (!whole_literal(op, &v)) return false;
            stack.push_back({st.placeholder(v), kind::whole, nullptr, false});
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
            } else if (a.k == kind::whole && b.k == kind::whole) {
                stack.push_back({"(" + a.sql + text + b.sql + ")", kind::other, nullptr, true});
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

// The order the groups come in: the SQL order list, or false when the executor would not meet
// a group's rows one after the other.
bool group_order(const statement& st, std::string* order) {
    const query_header* h = st.h;
    std::vector<const query_field*> group;
    for (const field_list* l = h->group_list; l; l = l->fl_next) group.push_back(l->fl_field);
    if (group.empty()) return true;
    std::vector<std::pair<const query_field*, bool>> leading;  // field, descending
    if (h->order_list) {
        const field_list* l = h->order_list;
        for (size_t i = 0; i < group.size(); ++i, l = l->fl_next) {
            if (!l || kind_of(l->fl_field) == kind::text || (l->fl_field->f_flags & QF_CALCULATED)) return false;
            leading.push_back({l->fl_field, (l->fl_field->f_flags & QF_DESCENDING) != 0});
        }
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
            leading.push_back({p->field, false});
        }
    }
    for (const auto& [f, descending] : leading) {
        bool found = false;
        for (const query_field* g : group) found = found || g == f || (g->object == f->object && g->record_offset == f->record_offset);
        std::string c = st.column(f);
        if (!found || c.empty()) return false;
        *order += (order->empty() ? "" : ", ") + c + (descending ? " desc" : "");
    }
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

    statement st{h, {}, {}, {}, {}, {}, {}};
    std::string from;
    for (const query_object* o = h->h_objects; o; o = o->o_next) {
        if ((o->o_flags & (QO_OPTIONAL | QO_OUTER_COPY | QO_UNDECLARED)) || o->file_type != 'I' || !o->access ||
            o->access->driver != io_rdbms || o->access->handle < 0 || rdbms_table_flag(o->access->handle) != 0)
            return false;
        std::string table = rdbms_table_of(o->access->handle);
        if (table.empty() || table.find(':') != std::string::npos) return false;
        st.objects.push_back(o);
        st.alias.push_back("a" + std::to_string(st.objects.size()));
        from += (from.empty() ? "" : ", ") + table + " " + st.alias.back();
    }
    if (st.objects.empty()) return false;

    // The positioning of each object: its joined key parts and key ranges.
    std::string where;
    auto conjoin = [](std::string& to, const std::string& c) {
        if (!c.empty()) to += (to.empty() ? "" : " and ") + c;
    };
    st.steps.reserve(st.objects.size());
    for (const query_object* o : st.objects) {
        st.steps.push_back(key_steps(h, o));
        for (const key_step& s : st.steps.back()) {
            std::string c = st.column(s.field);
            if (c.empty()) return false;
            if (s.partner) {
                std::string p = st.column(s.partner);
                if (p.empty() || !same_form(s.field, s.partner) || kind_of(s.field) == kind::other) return false;
                conjoin(where, c + " = " + p);
                st.joined.push_back(&s);
                continue;
            }
            if (kind_of(s.field) != kind::whole) return false;
            std::string any;
            for (const range_node* r = s.field->ranges; r; r = r->next) {
                std::string one;
                double v;
                if (r->low) {
                    if (!whole_literal(r->low, &v)) return false;
                    conjoin(one, c + ((r->flags & RN_LOW_INCLUSIVE) ? " >= " : " > ") + st.placeholder(v));
                }
                if (r->high) {
                    if (!whole_literal(r->high, &v)) return false;
                    conjoin(one, c + ((r->flags & RN_HIGH_INCLUSIVE) ? " <= " : " < ") + st.placeholder(v));
                }
                if (one.empty()) one = "1 = 1";
                any += (any.empty() ? "(" : " or ") + one;
            }
            if (any.empty()) return false;
            conjoin(where, any + ")");
        }
    }

    // What the innermost test adds: the automatic joins and the condition.
    std::string taken;
    for (query_field* f = h->h_fields; f; f = f->f_next) {
        if (!(f->f_flags & QF_COPIED) || !f->object) continue;
        query_field* other = f->f_join;
        if (!other || other == f || !other->object || other->dict_number != f->dict_number) continue;
        if (st.positioned_join(f, other)) continue;
        std::string a = st.column(f), b = st.column(other);
        if (a.empty() || b.empty() || !same_form(f, other) || kind_of(f) == kind::other) return false;
        conjoin(taken, a + " = " + b);
    }
    if (h->where) {
        std::string c;
        if (!condition_sql(st, h->where, &c)) return false;
        conjoin(taken, c);
    }

    // The row of a group: group fields, aggregate columns; nothing computed row by row.
    for (const query_field* f = h->h_selected; f; f = f->f_selected) {
        if (f->f_flags & QF_CALCULATED) {
            if (!(f->f_flags & QF_FROM_AGGREGATES) || !group_chain(h, f->expression)) return false;
        } else if ((f->f_flags & QF_OUTPUT) && !in_group_list(h, f)) {
            return false;
        }
    }
    if (h->having && !group_chain(h, h->having)) return false;
    std::string order;
    if (!group_order(st, &order)) return false;

    std::string group_by;
    for (const field_list* l = h->group_list; l; l = l->fl_next) {
        std::string c = st.column(l->fl_field);
        if (c.empty()) return false;
        group_by += (group_by.empty() ? "" : ", ") + c;
    }
    fetch_list fetch;
    std::vector<unsigned char> record(static_cast<size_t>(h->full_size), 0);
    // Every field of the output record that holds a group's value (a field may be there more
    // than once, as a column and as an aggregate's argument).
    for (const query_field* f = h->h_fields; f; f = f->f_next) {
        if ((f->f_flags & QF_CALCULATED) || !f->object || !(f->f_flags & (QF_OUTPUT | QF_NEEDED)) || !in_group_list(h, f))
            continue;
        std::string c = st.column(f);
        if (c.empty()) return false;
        fetch.add(c, f->size_word, static_cast<uint16_t>(f->type), record.data() + f->output_offset);
    }
    // A group field outside the output record is compared nowhere by the executor.
    for (const field_list* l = h->group_list; l; l = l->fl_next)
        if (!(l->fl_field->f_flags & (QF_OUTPUT | QF_NEEDED))) return false;
    // A value of a row the condition takes, else null (which the aggregates leave out).
    auto when_taken = [&](const std::string& v) { return taken.empty() ? v : "case when " + taken + " then " + v + " end"; };
    size_t tested = fetch.number("count(*)");
    size_t rows_taken = fetch.number(taken.empty() ? "count(*)" : "count(" + when_taken("1") + ")");
    struct aggregate_columns {
        aggr_rec* a;
        size_t count;
        size_t value;  // SIZE_MAX: none (COUNT)
    };
    std::vector<aggregate_columns> aggregates;
    std::vector<size_t> bounds;  // the sums of magnitudes of SUM and AVG
    std::deque<std::vector<unsigned char>> values;
    for (aggr_rec* a = h->aggregates; a; a = a->next) {
        const query_op* arg = a->argument;
        const query_field* f = arg ? static_cast<const query_field*>(arg->operand) : nullptr;
        if (arg && (arg->type != QOP_FIELD || arg->next || arg->extra)) return false;
        std::string c = f ? st.column(f) : std::string();
        if (f && c.empty()) return false;
        std::string distinct = a->distinct ? "distinct " : "";
        size_t count = a->distinct ? fetch.number("count(distinct " + when_taken(c) + ")") : rows_taken;
        size_t value = SIZE_MAX;
        if (a->function == KW_COUNT) {
            if (a->distinct && (!f || kind_of(f) == kind::other)) return false;
        } else if (a->function == KW_SUM || a->function == KW_AVERAGE) {
            if (!f || kind_of(f) != kind::whole) return false;
            value = fetch.number("sum(" + distinct + when_taken(c) + ")");
            // The executor's double sum is exact while no partial sum passes 2^53.
            bounds.push_back(fetch.number("sum(abs(" + when_taken(c) + "))"));
        } else if (a->function == KW_MAX || a->function == KW_MIN) {
            // Values closer than the executor's comparison tells apart would make it keep another.
            if (!f || !fld_is_number(f->size_word) || fld_decimals(f->size_word) > 6 ||
                rdbms_date_column(f->size_word, static_cast<uint16_t>(f->type)))
                return false;
            values.emplace_back(static_cast<size_t>(fld_size_bytes(f->size_word)), 0);
            value = fetch.add(std::string(a->function == KW_MAX ? "max(" : "min(") + when_taken(c) + ")", f->size_word,
                              static_cast<uint16_t>(f->type), values.back().data());
        } else {
            return false;
        }
        aggregates.push_back({a, count, value});
    }

    std::string select;
    for (const std::string& item : fetch.items) select += (select.empty() ? "" : ", ") + item;
    std::string sql = "select " + select + " from " + from;
    if (!where.empty()) sql += " where " + where;
    if (!group_by.empty()) sql += " group by " + group_by;
    if (!order.empty()) sql += " order by " + order;

    // Every group first, so that a statement that fails leaves nothing done.
    struct group_row {
        std::vector<unsigned char> record;
        std::vector<double> numbers;  // per fetched item (numbers only)
    };
    std::vector<group_row> groups;
    int result = rdbms_select_rows(sql, st.binds, fetch.outs, [&] {
        group_row g{record, std::vector<double>(fetch.items.size(), 0)};
        for (size_t i = 0; i < fetch.items.size(); ++i)
            if (fld_is_number(fetch.outs[i].size)) g.numbers[i] = fetch.value(i);
        groups.push_back(std::move(g));
    });
    bool exact = true;
    for (const group_row& g : groups)
        for (size_t b : bounds) exact = exact && g.numbers[b] < 9007199254740992.0;
    if (show)
        runner_message("%s%s", result != 0 ? "Not pushed (the statement failed): "
                               : !exact    ? "Not pushed (sums beyond exact doubles): "
                                           : "Pushed: ",
                       sql.c_str());
    if (result != 0 || !exact) return false;

    for (const group_row& g : groups) {
        records_tested += static_cast<long>(g.numbers[tested]);
        if (g.numbers[rows_taken] <= 0) continue;  // no row of the group passed the condition
        std::memcpy(h->h_outbuf, g.record.data(), g.record.size());
        for (const aggregate_columns& c : aggregates)
            set_aggregate(c.a, static_cast<int32_t>(g.numbers[c.count]), c.value == SIZE_MAX ? 0 : g.numbers[c.value]);
        output_group(h);
    }
    return true;
}

}  // namespace query_exec
