// Entries of the review-row pager that the mode loop calls and that are not built here yet:
// each ends the program with the internal-error message.
#include "engine/screen_rt/review_rows.h"
#include "foundation/hooks.h"

int review_first_row(uint32_t) { fatal_msg("Internal error - no data grid for review_first_row"); }
void page_backward(uint32_t, int, int) { fatal_msg("Internal error - no data grid for page_backward"); }
void status_at_start() { fatal_msg("Internal error - no data grid for status_at_start"); }
void status_at_end() { fatal_msg("Internal error - no data grid for status_at_end"); }
int review_find(uint32_t) { fatal_msg("Internal error - no data grid for review_find"); }
