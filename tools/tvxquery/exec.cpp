// The query executor: opens the objects of the program, walks them in the planned order as a
// nested loop, tests each combination, and passes the qualifying rows on to the output stage
// (DISTINCT over the whole result, the sort by ORDER BY, the text lines of -e and -l, the
// extraction file).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <set>
#include <string>
#include <vector>

#include "engine/builtins.h"
#include "engine/interp.h"
#include "records/dict_object.h"
#include "foundation/iserrno.h"
#include "foundation/keywords.h"
#include "screen/collate.h"
#include "screen/field_conv.h"
#include "foundation/error_text.h"
#include "foundation/expr_stack.h"
#include "foundation/num_rules.h"
#include "foundation/paths.h"
#include "foundation/extsort.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "frontend/expr.h"
#include "tools/tvxquery/batch.h"
#include "tools/tvxquery/builtins.h"
#include "tools/tvxquery/excel.h"
#include "tools/tvxquery/exec.h"
#include "tools/tvxquery/exec_parts.h"
#include "tools/tvxquery/handoff.h"
#include "tools/tvxquery/messages.h"
#include "tools/tvxquery/optimise.h"

namespace query_exec {

long records_tested = 0;
FILE* text_file = nullptr;  // the Lotus or external file; null: standard output
// Group mode: field operations read the output record instead of the objects' records.
bool group_mode = false;
const run_settings* settings = nullptr;
bool to_spreadsheet = false;  // FORMAT IS EXCEL: rows go into the sheet's cells
int sheet_row = 0;            // rows poked so far

std::vector<std::pair<query_header*, query_rows>> rows_of;

query_rows& rows(query_header* h) {
    for (auto& [q, r] : rows_of)
        if (q == h) return r;
    rows_of.emplace_back(h, query_rows{});
    return rows_of.back().second;
}

int key_number(const query_object* o) {
    if (o->chosen_key) return o->chosen_key->key_number;
    return o->keys ? o->keys->key_number : 0;
}

// --- expressions --------------------------------------------------------------------------------

unsigned char* field_address(query_header* h, const query_field* f, int element) {
    if ((f->f_flags & QF_CALCULATED) || !f->object || group_mode)
        return h->h_outbuf + f->output_offset + element * f->element_length;
    return f->object->record + f->record_offset + element * f->element_length;
}

// Fields given to a function itself (size_of, sum_array, ...): the stack carries index + 1 into
// a small ring of references, which the engine's routines read back through bi_given_field. A
// function takes its arguments as soon as they are pushed, so a few entries are ever live.
constexpr int GIVEN_FIELDS = 64;
bi_field_ref given_fields[GIVEN_FIELDS];
int given_next = 0;

double give_field(query_header* h, const query_field* f) {
    int i = given_next;
    given_next = (given_next + 1) % GIVEN_FIELDS;
    bi_field_ref& r = given_fields[i];
    r.size = f->size_word;
    r.storage = static_cast<uint16_t>(f->element_length);
    r.type = static_cast<uint16_t>(static_cast<unsigned char>(f->type));
    r.occurs = static_cast<uint16_t>(f->occurs);
    r.address = field_address(h, f, 0);
    return i + 1;
}

bool given_field_of(int slot, bi_field_ref* ref) {
    double d = expr_stack.value[slot].number;
    int i = d >= 1 && d <= GIVEN_FIELDS ? static_cast<int>(d) - 1 : -1;
    // Every reference the runner pushes is one of the ring's; anything else is no field at all.
    *ref = i >= 0 && d == i + 1 ? given_fields[i] : bi_field_ref{};
    return true;
}

// The subscript error screen: the field and the value, then the end of the program.
[[noreturn]] void subscript_error(const query_field* f, long n) {
    runner_message("*** %s ***", msg_text(QM_SUBSCRIPTING_ERROR));
    runner_message("%s      : %s", msg_text(QM_FIELD_NAME), f->f_name ? f->f_name : "");
    runner_message("%s : %ld", msg_text(QM_SUBSCRIPT_VALUE), n);
    tidy_up(-1);
    std::abort();  // tidy_up does not return
}

// The element a subscript chain gives (0-based); a subscript outside 1 to occurs ends the run.
int element_of(query_header* h, const query_op* op, const query_field* f) {
    if (!op->extra) return 0;
    run_ops(h, static_cast<const query_op*>(op->extra));
    double v = expr_stack.value[expr_stack.top].number;
    --expr_stack.top;
    long n = static_cast<long>(v < 0 ? v - 0.5 : v + 0.5);
    if (n < 1 || n > f->occurs) subscript_error(f, n);
    return static_cast<int>(n - 1);
}

double pop_number() {
    double v = expr_stack.value[expr_stack.top].number;
    --expr_stack.top;
    return v;
}

void push_number(double v) { expr_push_double(&v, FLD_STACK_NUMBER); }

// IN (list): the left value against each value of the list.
void in_set(query_header* h, const query_op* set, bool negated) {
    int left = expr_stack.top;
    bool found = false;
    for (const query_op* item = set; item && !found;) {
        const query_op* end = item;
        // Each value of the list is a chain of its own operations; they were appended one after
        // the other, so evaluate one operation at a time until one value more stands.
        int before = expr_stack.top;
        expr_copy_slot(expr_stack.top + 1, left);
        ++expr_stack.top;
        for (; end && expr_stack.top <= before + 1; end = end->next) {
            query_op one = *end;
            one.next = nullptr;
            run_ops(h, &one);
            if (expr_stack.top == before + 2) {
                end = end->next;
                break;
            }
        }
        found = expr_compare(CMP_EQUAL | CMP_KEEP) != 0;
        --expr_stack.top;
        item = end;
    }
    expr_stack.top = left - 1;
    push_number((found != negated) ? 1 : 0);
}

// The accumulated value of an aggregate in the current group.
struct aggr_state {
    double sum = 0;              // SUM and AVG; MAX and MIN of numbers
    std::string text;            // MAX and MIN of texts
    bool is_text = false;
    std::set<std::string> seen;  // DISTINCT: the argument values taken in this group
};

aggr_state& state_of(aggr_rec* a) {
    if (!a->value) a->value = new aggr_state;  // lives to the end of the program, like the model
    return *static_cast<aggr_state*>(a->value);
}

// The aggregate's value: AVG is the sum divided by the count, the sum itself left as it is.
void push_aggregate(aggr_rec* a) {
    aggr_state& s = state_of(a);
    if (a->function == KW_COUNT) push_number(a->count);
    else if (a->function == KW_AVERAGE) push_number(a->count ? s.sum / a->count : 0);
    else if (s.is_text) expr_push(s.text.data(), static_cast<uint16_t>(s.text.size()), 'A');
    else push_number(s.sum);
}

void run_ops(query_header* h, const query_op* op) {
    for (; op; op = op->next) {
        switch (op->type) {
        case QOP_TEST: {
            uint16_t code = op->code;
            bool negated = (code & QR_NEGATED) && ((code & ~QR_NEGATED) == QR_LIKE || (code & ~QR_NEGATED) == QR_IN);
            uint16_t flags = static_cast<uint16_t>(code & QR_RELATION);
            if ((code & ~QR_NEGATED) == QR_LIKE) flags |= CMP_LIKE;
            int r = expr_compare(static_cast<uint16_t>(flags | CMP_KEEP));
            if (negated) {
                --expr_stack.top;
                push_number(r ? 0 : 1);
            }
            break;
        }
        case QOP_AND:
        case QOP_OR: {
            double b = pop_number(), a = pop_number();
            bool r = op->type == QOP_AND ? (a != 0 && b != 0) : (a != 0 || b != 0);
            push_number(r ? 1 : 0);
            break;
        }
        case QOP_MUL: case QOP_DIV: case QOP_ADD: case QOP_SUB: case QOP_REM: case QOP_NEG: arith_op(op->type); break;
        case QOP_FIELD: {
            const query_field* f = static_cast<const query_field*>(op->operand);
            int element = element_of(h, op, f);
            expr_push(field_address(h, f, element), f->size_word, static_cast<uint16_t>(f->type));
            break;
        }
        case QOP_LITERAL: expr_push_double(op->operand, op->code); break;  // a double, or a text
        case QOP_CHAIN:
            if (op->next && op->next->type == QOP_TEST && (op->next->code & ~QR_NEGATED) == QR_IN_SET) {
                in_set(h, static_cast<const query_op*>(op->second), (op->next->code & QR_NEGATED) != 0);
                op = op->next;
            } else {
                run_ops(h, static_cast<const query_op*>(op->second));
            }
            break;
        case QOP_JUMP: break;
        case QOP_SUBQUERY: op = pushselect(h, op); break;
        case QOP_AGGREGATE: push_aggregate(static_cast<aggr_rec*>(op->operand)); break;
        case QOP_ASSIGN: {
            // UPDATE: the value into the field element of the current record.
            query_field* f = static_cast<query_field*>(op->operand);
            int element = element_of(h, op, f);
            run_ops(h, static_cast<const query_op*>(op->second));
            expr_pop(field_address(h, f, element), f->size_word, static_cast<uint16_t>(f->type));
            break;
        }
        case QOP_FIELD_REF:
        case QOP_FIELD_REF2:
            push_number(give_field(h, static_cast<const query_field*>(op->operand)));
            break;
        case QOP_FUNCTION:
            call_builtin(op->code, static_cast<int>(reinterpret_cast<intptr_t>(op->second)));
            break;
        default:
            fatal_error("Function unknown - operation %d", op->type);
        }
    }
}

// Runs a chain and stores its value into a calculated column of the output record.
void store_column(query_header* h, query_field* f) {
    expr_stack.top = -1;
    run_ops(h, f->expression);
    expr_pop(h->h_outbuf + f->output_offset, f->size_word, static_cast<uint16_t>(f->type));
}

// A condition that is one comparison of two numeric fields (the commonest WHERE: a join's
// "a.x = b.y"), decided as the expression stack decides it, without the stack.
bool numeric_fields_compared(query_header* h, const query_op* chain, bool* holds) {
    const query_op* a = chain;
    const query_op* b = a ? a->next : nullptr;
    const query_op* t = b ? b->next : nullptr;
    if (!t || t->next || t->type != QOP_TEST || a->type != QOP_FIELD || b->type != QOP_FIELD || a->extra || b->extra)
        return false;
    // LIKE, and a negated IN, are tested otherwise (an IN of one value is an equality).
    uint16_t plain = static_cast<uint16_t>(t->code & ~QR_NEGATED);
    if (plain == QR_LIKE || ((t->code & QR_NEGATED) && plain == QR_IN)) return false;
    const auto* fa = static_cast<const query_field*>(a->operand);
    const auto* fb = static_cast<const query_field*>(b->operand);
    if (!fld_is_number(fa->size_word) || !fld_is_number(fb->size_word)) return false;
    double l, r;
    fld_to_double(field_address(h, fa, 0), fa->size_word, &l);
    fld_to_double(field_address(h, fb, 0), fb->size_word, &r);
    int c = num_compare(l, r);
    uint16_t bit = c < 0 ? CMP_LESS : c > 0 ? CMP_GREATER : CMP_EQUAL;
    *holds = (t->code & QR_RELATION & bit) != 0;
    return true;
}

bool condition_holds(query_header* h, const query_op* chain) {
    bool holds;
    if (numeric_fields_compared(h, chain, &holds)) return holds;
    expr_stack.top = -1;
    run_ops(h, chain);
    bool r = expr_stack.top >= 0 && expr_stack.value[expr_stack.top].number != 0;
    expr_stack.top = -1;
    return r;
}

// --- output -------------------------------------------------------------------------------------

// One element as text: numbers without leading blanks, texts without trailing blanks, written
// whole however long.
std::string element_text(const unsigned char* stored, uint16_t size, char type, int length) {
    if (!size_is_numeric(size)) {
        int n = length;
        while (n > 0 && (stored[n - 1] == ' ' || stored[n - 1] == 0)) --n;
        return std::string(reinterpret_cast<const char*>(stored), static_cast<size_t>(n));
    }
    char out[512];
    int n = fmt_field(out, stored, size, static_cast<uint16_t>(type));
    std::string s(out, static_cast<size_t>(std::max(n, 0)));
    size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::string output_line(query_header* h, bool commas) {
    std::string line;
    bool first = true;
    for (query_field* f = h->h_selected; f && (f->f_flags & QF_OUTPUT); f = f->f_selected) {
        for (int e = 0; e < f->occurs; ++e) {
            if (!first) line += commas ? "," : "|";
            first = false;
            std::string text = element_text(h->h_outbuf + f->output_offset + e * f->element_length, f->size_word,
                                            f->type, f->element_length);
            if (commas && !size_is_numeric(f->size_word)) {
                line += '"';
                for (char c : text) {
                    if (c == '"') line += '"';
                    line += c;
                }
                line += '"';
            } else {
                line += text;
            }
        }
    }
    return line + "\r\n";
}

// --- groups and aggregates ----------------------------------------------------------------------

// The text on top of the expression stack, as an aggregate keeps it.
std::string top_text() {
    int top = expr_stack.top;
    return std::string(expr_stack.value[top].text, expr_text_length(top));
}

// Takes the row of the output record into every aggregate of the query.
void take_row(query_header* h) {
    group_mode = true;
    for (aggr_rec* a = h->aggregates; a; a = a->next) {
        aggr_state& s = state_of(a);
        if (a->distinct && a->argument) {
            const query_field* f = static_cast<const query_field*>(a->argument->operand);
            std::string value(reinterpret_cast<const char*>(h->h_outbuf + f->output_offset),
                              static_cast<size_t>(f->element_length));
            if (!s.seen.insert(value).second) continue;  // every distinct value counts once
        }
        if (a->function == KW_COUNT) {
            ++a->count;
            continue;
        }
        int saved_top = expr_stack.top;
        run_ops(h, a->argument);
        int top = expr_stack.top;
        bool text = !fld_is_number(expr_stack.size[top]);
        double number = text ? 0 : expr_stack.value[top].number;
        std::string value = text ? top_text() : std::string();
        expr_stack.top = saved_top;
        if (a->count == 0) {
            s.is_text = text;
            s.sum = number;
            s.text = value;
        } else if (a->function == KW_SUM || a->function == KW_AVERAGE) {
            s.sum += number;
        } else if (a->function == KW_MAX || a->function == KW_MIN) {
            int c = text ? str_collate_cmp(value.data(), s.text.data(), static_cast<int>(value.size()),
                                           static_cast<int>(s.text.size()))
                         : value_compare(&number, &s.sum, FLD_STACK_NUMBER, FLD_STACK_NUMBER);
            if ((a->function == KW_MAX && c > 0) || (a->function == KW_MIN && c < 0)) {
                s.sum = number;
                s.text = value;
            }
        } else {
            fatal_error("Internal error in proc_aggr");
        }
        ++a->count;
    }
    group_mode = false;
}

// Finishes the group in the output record: its aggregate columns, then HAVING. Whether the
// group's row is written.
bool finish_group(query_header* h) {
    group_mode = true;
    for (query_field* f = h->h_selected; f; f = f->f_selected)
        if ((f->f_flags & QF_CALCULATED) && (f->f_flags & QF_FROM_AGGREGATES) && f->expression) store_column(h, f);
    bool keep = !h->having || condition_holds(h, h->having);
    group_mode = false;
    for (aggr_rec* a = h->aggregates; a; a = a->next) {
        a->count = 0;
        aggr_state& s = state_of(a);
        s = aggr_state{};
    }
    return keep;
}

void set_aggregate(aggr_rec* a, int32_t count, double value) {
    aggr_state& s = state_of(a);
    s = aggr_state{};
    s.sum = value;
    a->count = count;
}

void set_aggregate_text(aggr_rec* a, int32_t count, const unsigned char* value, uint16_t size, uint16_t type) {
    set_aggregate(a, count, 0);
    aggr_state& s = state_of(a);
    int saved_top = expr_stack.top;
    expr_push(value, size, type);
    s.text = top_text();
    s.is_text = true;
    expr_stack.top = saved_top;
}

bool same_group(const query_header* h) {
    for (field_list* l = h->group_list; l; l = l->fl_next) {
        const query_field* f = l->fl_field;
        size_t n = static_cast<size_t>(f->occurs) * static_cast<size_t>(f->element_length);
        if (std::memcmp(h->h_outbuf + f->output_offset, h->h_prev_outbuf + f->output_offset, n) != 0) return false;
    }
    return true;
}

bool grouped(const query_header* h) { return h->aggregates || h->group_list || h->having; }

void emit(query_header* h);

// A row for the output stage. A grouped query holds its group back until the next group starts
// (the previous-row record holds the group's latest row) or until the final flush.
void process_records(query_header* h, bool final) {
    if (!grouped(h)) {
        if (!final) emit(h);
        return;
    }
    size_t size = static_cast<size_t>(h->full_size);
    if (final) {
        if (h->h_flags & QH_NO_ROW_YET) return;
        std::memcpy(h->h_outbuf, h->h_prev_outbuf, size);
        h->h_flags |= QH_NO_ROW_YET;
        if (finish_group(h)) emit(h);
        return;
    }
    if (!(h->h_flags & QH_NO_ROW_YET) && !same_group(h)) {
        std::string row(reinterpret_cast<const char*>(h->h_outbuf), size);
        std::memcpy(h->h_outbuf, h->h_prev_outbuf, size);
        if (finish_group(h)) emit(h);
        std::memcpy(h->h_outbuf, row.data(), size);
    }
    h->h_flags &= static_cast<uint16_t>(~QH_NO_ROW_YET);
    take_row(h);
    std::memcpy(h->h_prev_outbuf, h->h_outbuf, size);
}

void output_group(query_header* h) {
    builtin_texts_release();
    if (finish_group(h)) emit(h);
}

// INSERT ... SELECT: the output columns into the target fields in order, each element converted
// to the target's size and type. The records are written after the loop, so that a query that
// reads its own target never meets the rows it adds.
std::vector<std::string> pending_inserts;

void write_pending_inserts(query_header* h) {
    query_object* t = h->target;
    for (const std::string& image : pending_inserts) {
        std::memcpy(t->record, image.data(), image.size());
        if (dobj_write(*t->access, t->chosen_key ? t->chosen_key->key_number : 1) < 0) {
            --h->h_numrecs;
            io_error(msg_text(QM_OP_INSERT), t->descriptor, -1, 0);
        }
    }
    pending_inserts.clear();
}

void insert_row(query_header* h) {
    query_object* t = h->target;
    query_field* target = h->targets;
    for (query_field* c = h->h_selected; c && target && (c->f_flags & QF_OUTPUT); c = c->f_selected, target = target->f_selected)
        for (int e = 0; e < c->occurs && e < target->occurs; ++e)
            fld_convert(h->h_outbuf + c->output_offset + e * c->element_length, c->size_word,
                        static_cast<uint16_t>(c->type), t->record + target->record_offset + e * target->element_length,
                        target->size_word, static_cast<uint16_t>(target->type));
    pending_inserts.emplace_back(reinterpret_cast<const char*>(t->record), static_cast<size_t>(t->record_size));
}

void emit(query_header* h) {
    if (h->h_flags & QH_DISTINCT) {
        std::string row(reinterpret_cast<const char*>(h->h_outbuf), static_cast<size_t>(h->h_xtrsize));
        if (!rows(h).written.insert(row).second) return;
    }
    ++h->h_numrecs;
    if (h->target && !h->parent) {
        insert_row(h);
        return;
    }
    if (h->parent) {
        write_work_row(h);
        return;
    }
    if (to_spreadsheet) {
        ++sheet_row;
        int column = 0;
        for (query_field* f = h->h_selected; f && (f->f_flags & QF_OUTPUT); f = f->f_selected) {
            std::string cell;
            for (int e = 0; e < f->occurs; ++e)
                cell += element_text(h->h_outbuf + f->output_offset + e * f->element_length, f->size_word, f->type,
                                     f->element_length);
            excel_poke_cell(sheet_row, ++column, cell);
        }
        return;
    }
    int mode = settings->output_mode;
    if (mode == OUT_BARS || mode == OUT_COMMAS || h->format == QFMT_EXTERNAL || h->format == QFMT_LOTUS) {
        bool commas = mode == OUT_COMMAS || (mode != OUT_BARS && h->format == QFMT_LOTUS);
        std::string line = output_line(h, commas);
        FILE* out = mode < 0 ? stdout : text_file;
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fflush(out) != 0)
            fatal_error("%s '%s' (%s=%d)", msg_text(QM_ERROR_WRITING), mode < 0 ? "stdout" : "text file",
                        msg_text(QM_ERRNO), errno);
        return;
    }
    write_extract_record(h, qstate);
}

// --- the loop -----------------------------------------------------------------------------------

bool automatic_joins_hold(query_header* h) {
    for (query_field* f = h->h_fields; f; f = f->f_next) {
        if (!(f->f_flags & QF_COPIED) || !f->object) continue;
        query_field* other = f->f_join;
        if (!other || other == f || !other->object || other->dict_number != f->dict_number) continue;
        size_t n = static_cast<size_t>(f->occurs) * static_cast<size_t>(f->element_length);
        if (std::memcmp(f->object->record + f->record_offset, other->object->record + other->record_offset, n) != 0)
            return false;
    }
    return true;
}

bool innermost_test(query_header* h) {
    if (!h->parent) {
        ++records_tested;
        builtin_texts_release();  // the previous combination's texts are stored or written
    }
    if (!automatic_joins_hold(h)) return false;
    for (query_field* f = h->h_selected; f; f = f->f_selected)
        if ((f->f_flags & QF_CALCULATED) && !(f->f_flags & QF_FROM_AGGREGATES) && f->expression) store_column(h, f);
    return !h->where || condition_holds(h, h->where);
}

// The records an UPDATE changed: where each is, and its new image.
struct pending_update {
    std::string position;
    std::string image;
};
std::vector<pending_update> pending_updates;

// Rewrites the records of an UPDATE: each found again at its position, then its new image.
void rewrite_pending(query_header* h) {
    query_object* o = h->h_objects;
    std::vector<unsigned char> scratch(static_cast<size_t>(o->record_size));
    for (const pending_update& u : pending_updates) {
        std::memcpy(pos_block, u.position.data(), PB_SIZE);
        if (dobj_restore_position(*o->access, key_number(o), scratch.data()) < 0)
            io_error(msg_text(QM_OP_UPDATE), o->descriptor, -1, 0);
        std::memcpy(o->record, u.image.data(), u.image.size());
        if (dobj_rewrite(*o->access, key_number(o)) < 0) io_error(msg_text(QM_OP_UPDATE), o->descriptor, -1, 0);
    }
    pending_updates.clear();
}

void proc_rec(query_header* h) {
    if (h->h_flags & (QH_UPDATE | QH_DELETE)) {
        ++rows(h).produced;
        query_object* o = h->h_objects;
        if (h->h_flags & QH_UPDATE) {
            // The new values are set now; the records are rewritten after the loop, so that a
            // record whose key moves ahead of the read is not met (and changed) again.
            expr_stack.top = -1;
            run_ops(h, h->set);
            if (dobj_save_position(*o->access, key_number(o)) < 0) io_error(msg_text(QM_OP_UPDATE), o->descriptor, -1, 0);
            pending_updates.push_back({std::string(reinterpret_cast<const char*>(pos_block), PB_SIZE),
                                       std::string(reinterpret_cast<const char*>(o->record),
                                                   static_cast<size_t>(o->record_size))});
        } else if (dobj_delete(*o->access, key_number(o)) < 0) {
            io_error(msg_text(QM_OP_DELETE), o->descriptor, -1, 0);
        }
        ++h->h_numrecs;
        return;
    }
    if (!(h->h_flags & QH_SELECT)) fatal_error("Internal compiler error in proc_rec");
    ++rows(h).produced;
    for (query_field* f = h->h_fields; f; f = f->f_next) {
        if ((f->f_flags & QF_CALCULATED) || !f->object || !(f->f_flags & (QF_OUTPUT | QF_NEEDED))) continue;
        std::memcpy(h->h_outbuf + f->output_offset, f->object->record + f->record_offset,
                    static_cast<size_t>(f->occurs) * static_cast<size_t>(f->element_length));
    }
    if (h->order_list) {
        write_sort_row(h);
        ++h->h_numrecs;
        return;
    }
    process_records(h);
}

}  // namespace query_exec

using namespace query_exec;

long query_records_tested() { return records_tested; }

std::vector<std::string> io_error_lines(const char* operation, const unsigned char* descriptor, int status,
                                        bool show_key) {
    const query_object* found = nullptr;
    for (const query_header* q = qstate.program; q && !found; q = q->h_headers) {
        for (const query_object* o = q->h_objects; o && !found; o = o->o_next)
            if (o->descriptor == descriptor && !(o->o_flags & QO_OUTER_COPY)) found = o;
        if (!found && q->target && q->target->descriptor == descriptor) found = q->target;
    }
    std::vector<std::string> lines;
    char text[512];
    auto add = [&](const char* fmt, auto... args) {
        std::snprintf(text, sizeof text, fmt, args...);
        lines.push_back(text);
    };
    if (!found) lines.push_back(msg_text(QM_NO_OBJECT_NAME));
    add("*** %s ***", msg_text(QM_IO_ERROR));
    add("%s : %s", msg_text(QM_OPERATION), operation ? operation : "");
    if (found) {
        char path[260];
        expand_path_vars(found->file_name ? found->file_name : "", path, sizeof path);
        add("%s    : %s", msg_text(QM_IO_OBJECT), found->o_name ? found->o_name : "");
        add("%s      : %s", msg_text(QM_IO_FILE), path);
        add("%s   : %c", msg_text(QM_VERSION), found->version ? found->version : ' ');
    }
    int error = status != -1 ? status : iserrno > 0 ? iserrno : errno;
    add("%s    : %s", msg_text(QM_STATUS), file_error_report(error));
    if (show_key && found) {
        add("%s    :", msg_text(QM_KEY_IS));
        for (const key_node* k = found->keys; k; k = k->next) {
            if (k->key_number != 1) continue;
            for (const key_part* p = k->parts; p; p = p->next) {
                const query_field* f = p->field;
                std::string value = element_text(found->record + f->record_offset, f->size_word, f->type,
                                                 f->element_length);
                add("    %s: %s", f->f_name ? f->f_name : "", value.substr(0, 39).c_str());
            }
        }
    }
    return lines;
}

void executor_cleanup() {
    excel_end();
    if (sorting) {
        sort_cleanup();
        sorting = nullptr;
    }
    for (query_header* q = qstate.program; q; q = q->h_headers) {
        remove_sort_file(q);
        remove_work_file(q);
    }
}

void run_query_program(run_settings& rs, run_state& st) {
    settings = &rs;
    bi_given_field = given_field_of;
    // Planning: every query of the program in chain order.
    for (query_header* q = st.program; q; q = q->h_headers) optimise_query(q, rs.show_plan && rs.html_file.empty());
    query_header* h = st.program;
    if (rs.check_only) {
        // A check reads no records: a SELECT handed to a formatter gets its extraction file with
        // the header and descriptors only, and the formatter checks the format part on it.
        bool writes = (h->h_flags & (QH_UPDATE | QH_DELETE)) || h->target;
        bool formatter = !writes && rs.output_mode >= 0 && h->format != QFMT_EXCEL &&
                         h->format != QFMT_EXTERNAL && h->format != QFMT_LOTUS;
        if (formatter) {
            lay_out(h);
            create_extract_file(h, rs, st);
            run_formatter(rs, st, h);
        }
        return;
    }
    // Offered to a batch queue: submitted instead of run.
    if (rs.offer_batch) submit_batch(rs, st, h);
    for (query_header* q = st.program; q; q = q->h_headers) {
        for (query_object* o = q->h_objects; o; o = o->o_next) o->o_fd = -1;
        lay_out(q);
    }
    if (open_objects(h) != 0) {
        close_objects(h);
        rs.run_result = -1;
        return;
    }
    // UPDATE, DELETE and INSERT ... SELECT write to their objects and produce no output.
    bool writes = (h->h_flags & (QH_UPDATE | QH_DELETE)) || h->target;
    to_spreadsheet = !writes && h->format == QFMT_EXCEL;
    bool text_lines = !writes && !to_spreadsheet &&
                      (rs.output_mode < 0 || h->format == QFMT_EXTERNAL || h->format == QFMT_LOTUS);
    bool extracts = !writes && !to_spreadsheet && !text_lines;
    if (extracts) create_extract_file(h, rs, st);
    if (to_spreadsheet) excel_open(h->excel_book ? h->excel_book : "");
    std::string text_name;
    if (text_lines && rs.output_mode >= 0) {
        text_name = text_output_name(rs, h->format);
        text_file = std::fopen(text_name.c_str(), "wb");
        if (!text_file) {
            int e = errno;
            close_objects(h);
            runner_message("%s '%s' (%s=%d)", msg_text(QM_CANT_CREATE), text_name.c_str(), msg_text(QM_ERRNO), e);
            tidy_up(-1);
        }
    }
    h->h_numrecs = 0;
    h->h_flags |= QH_NO_ROW_YET;
    records_tested = 0;
    if (!run_pushed(h)) {
        join_loop(h, h->h_objects);
        if (h->h_flags & QH_UPDATE) rewrite_pending(h);
        if (h->order_list && h->h_numrecs > 0) sort_stage(h);
        process_records(h, true);
    }
    if (h->target) write_pending_inserts(h);
    close_objects(h);
    for (query_header* q = h->h_headers; q; q = q->h_headers) remove_work_file(q);
    runner_message("%s", statistics_line(h->h_numrecs, records_tested, h).c_str());
    if (text_file) {
        std::fclose(text_file);
        text_file = nullptr;
        runner_message("%s '%s' %s", msg_text(h->format == QFMT_LOTUS ? QM_LOTUS_FILE : QM_EXTERNAL_FILE),
                       text_name.c_str(), msg_text(QM_CREATED));
    }
    if (to_spreadsheet) excel_end();
    if (extracts) run_formatter(rs, st, h);
}
