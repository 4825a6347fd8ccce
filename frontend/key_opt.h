// Key ranges of a query's fields worked out from its WHERE chain: field joins (rings of equal
// fields) and the value ranges comparisons with literals and host fields restrict a field to.
#pragma once

#include <cstdint>

// The joins of a field entry that hold on every path through the condition: rings merged.
void key_opt(uint32_t entry, uint32_t where);
// The field's range list, stored for it and every entry of its ring.
void key_opt_ranges(uint32_t entry, uint32_t where);
