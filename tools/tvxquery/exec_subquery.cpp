// The sub-queries of the query executor: run once or for every row of the enclosing query,
// their rows kept in a work file, and the tests that compare a value with their rows.
#include "tools/tvxquery/exec_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <set>
#include <string>
#include <vector>

#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "tools/tvxquery/messages.h"

namespace query_exec {

// Runs a sub-query: once, or before every use when it refers to the enclosing query's row. The
// expression stack of the enclosing chain is kept aside meanwhile.
void sub_query(query_header* sub) {
    query_rows& r = rows(sub);
    if (r.ran && !(sub->h_flags & QH_CORRELATED)) return;
    static expr_stack_area saved[16];
    static int depth = 0;
    if (depth >= 16) fatal_error("Internal error in sub_query");
    saved[depth++] = expr_stack;
    prepare_work_file(sub);
    r.written.clear();
    r.ran = true;
    sub->h_numrecs = 0;
    sub->h_flags |= QH_NO_ROW_YET;
    join_loop(sub, sub->h_objects);
    field_list* order = sub->order_list;
    if (sub->order_list && sub->h_numrecs > 0) sort_stage(sub);
    if (order) sub->order_list = order;
    process_records(sub, true);
    expr_stack = saved[--depth];
}

const query_field* sub_column(const query_header* sub) { return sub->h_selected; }

// Row n of the sub-query's work file into its output record, and its first column on the stack.
void push_column(query_header* sub, int n) {
    size_t size = static_cast<size_t>(sub->h_xtrsize);
    if (::pread(sub->h_fd, sub->h_outbuf, size, static_cast<off_t>(n) * static_cast<off_t>(size)) !=
        static_cast<ssize_t>(size))
        fatal_error("%s", msg_text(QM_PUSHSELECT_ERROR));
    const query_field* f = sub_column(sub);
    expr_push(sub->h_outbuf + f->output_offset, f->size_word, static_cast<uint16_t>(f->type));
}

[[noreturn]] void not_one_row(const query_header* sub) {
    fatal_error("%s %d %s, %s", msg_text(QM_SUBQUERY_RETURNED), static_cast<int>(sub->h_numrecs), msg_text(QM_RECORDS),
                msg_text(QM_USE_ALL_ANY));
}

// The sub-query operation: EXISTS, a single value, or ALL / ANY / IN with the relational test
// that follows (which it consumes). The operation the chain goes on after.
const query_op* pushselect(query_header*, const query_op* op) {
    query_header* sub = static_cast<query_header*>(op->operand);
    sub_query(sub);
    int kind = op->code;
    if (kind == SQ_EXISTS) {
        push_number(static_cast<double>(sub->h_numrecs));
        return op;
    }
    const query_op* t = op->next;
    if (kind == SQ_VALUE && (!t || t->type != QOP_TEST)) {
        if (sub->h_numrecs != 1) not_one_row(sub);
        push_column(sub, 0);
        return op;
    }
    if (!t || t->type != QOP_TEST) fatal_error("%s", msg_text(QM_PUSHSELECT_ERROR));
    if (kind == SQ_VALUE && sub->h_numrecs != 1) not_one_row(sub);
    uint16_t code = t->code;
    bool negated = (code & QR_NEGATED) != 0;
    uint16_t flags = static_cast<uint16_t>(code & QR_RELATION);
    bool all = kind == SQ_ALL || (kind == SQ_IN && false);
    if (kind == SQ_IN) all = !(flags & CMP_EQUAL);
    bool outcome = all;
    int left = expr_stack.top;
    for (int row = 0; row < sub->h_numrecs; ++row) {
        expr_copy_slot(left + 1, left);
        expr_stack.top = left + 1;
        push_column(sub, row);
        bool ok = expr_compare(static_cast<uint16_t>(flags | CMP_KEEP)) != 0;
        expr_stack.top = left;
        if (all && !ok) {
            outcome = false;
            break;
        }
        if (!all && ok) {
            outcome = true;
            break;
        }
    }
    if (kind == SQ_IN && negated) outcome = !outcome;
    expr_stack.top = left - 1;
    push_number(outcome ? 1 : 0);
    return t;
}

}  // namespace query_exec
