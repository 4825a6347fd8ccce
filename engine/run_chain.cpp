// run_ops: a chain through the decoded form of the current table when it has one, else through
// the general path.
#include <cstdint>

#include "engine/dec_form.h"
#include "engine/interp.h"

int run_ops(uint32_t chain) {
    if (!chain) return 0;
    int result;
    if (dec_run_chain(chain, &result)) return result;
    return run_ops_general(chain);
}
