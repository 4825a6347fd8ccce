// Entries of the data grid that the mode loop calls and that are not built here yet: each ends
// the program with the internal-error message.
#include "engine/screen_rt/grid_export.h"
#include "engine/screen_rt/grid_filter.h"
#include "engine/screen_rt/review_rows.h"
#include "foundation/hooks.h"

int review_first_row(uint32_t) { fatal_msg("Internal error - no data grid for review_first_row"); }
void page_backward(uint32_t, int, int) { fatal_msg("Internal error - no data grid for page_backward"); }
void status_at_start() { fatal_msg("Internal error - no data grid for status_at_start"); }
void status_at_end() { fatal_msg("Internal error - no data grid for status_at_end"); }
int review_find(uint32_t) { fatal_msg("Internal error - no data grid for review_find"); }

void apply_user_sort() { fatal_msg("Internal error - no data grid for apply_user_sort"); }
void apply_filter_request() { fatal_msg("Internal error - no data grid for apply_filter_request"); }
void apply_custom_filters() { fatal_msg("Internal error - no data grid for apply_custom_filters"); }
int column_sort_state(uint32_t, uint32_t) { fatal_msg("Internal error - no data grid for column_sort_state"); }
void grid_aggregates() { fatal_msg("Internal error - no data grid for grid_aggregates"); }

int export_grid_xml(int, const char* const*) { fatal_msg("Internal error - no data grid for export_grid_xml"); }
int load_quick_links(select_ctx*, int, int) { fatal_msg("Internal error - no data grid for load_quick_links"); }
