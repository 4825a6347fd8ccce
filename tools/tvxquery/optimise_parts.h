// What the parts of the query optimiser share: the operand tests of its conditions and the
// ranges it marks on the fields.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/tvxquery/model.h"

namespace query_plan {

// optimise.cpp: the operand tests of the conditions.
bool in_ring(const query_field* f, const query_field* g);
bool plain_field(const query_op* op);
// The value operation of a literal or of a constant column (a single literal or INPUT).
const query_op* constant_of(const query_op* op);
// Operations that leave one operand on the evaluation stack, and how many they take.
int operands_taken(const query_op* op);

// Walks a condition's postfix chain with a stack of groups: an operand is pushed as a group of
// its own, an operator replaces the groups it takes by the one `combine(op, stack)` makes of
// them (they are the stack's top). False for a chain this analysis does not know.
template <class G, class F>
bool fold_chain(const query_op* where, std::vector<G>& stack, F combine) {
    for (const query_op* op = where; op; op = op->next) {
        int n = operands_taken(op);
        if (n == 0) {
            G g;
            g.operand = op;
            stack.push_back(g);
            continue;
        }
        if (static_cast<int>(stack.size()) < n) return false;
        G result = combine(op, stack);
        stack.resize(stack.size() - static_cast<size_t>(n));
        stack.push_back(result);
    }
    return true;
}

// optimise_ranges.cpp: the ranges the condition where gives field f (and the fields joined to
// it) marked on them; build keeps the range nodes.
void mark_ranges(query_field* f, const query_op* where, bool build);

}  // namespace query_plan
