// Bodies of the data-grid row fetch that the export pages through, until the review-row pager
// is built: every call ends with the internal-error message.
#include "engine/screen_rt/review_rows.h"

#include "foundation/hooks.h"

int grid_cancelled = 0;
int grid_busy_allowed = 0;

int fetch_filtered_row(int) { fatal_msg("Internal error - no data grid for fetch_filtered_row"); }
