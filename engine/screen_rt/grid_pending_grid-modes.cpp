// The Find of a screen of records, which the mode loop calls and which is not built here yet:
// it ends the program with the internal-error message.
#include "engine/screen_rt/review_rows.h"
#include "foundation/hooks.h"

int review_find(uint32_t) { fatal_msg("Internal error - no data grid for review_find"); }
