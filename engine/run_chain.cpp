// run_ops: a chain through the decoded form of the current table. Every operation a checked
// table can reach has a record there; a chain without one is a damaged table.
#include <cstdint>

#include "engine/dec_form.h"
#include "engine/interp.h"
#include "foundation/expr_stack.h"

int run_ops(uint32_t chain) {
    if (!chain) return 0;
    int result;
    if (dec_run_chain(chain, &result)) return result;
    ops_table_error();
    return -1;
}
