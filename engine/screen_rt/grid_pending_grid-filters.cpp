// Stand-ins until the branches that own them are here: the cancel flag and busy-window
// permission of the passes over a grid's rows (the review-row pager), and the requests the
// grid's column commands leave (the screen library's grid lists). Delete each with its owner.
#include "engine/screen_rt/review_rows.h"
#include "screen/grid_lists.h"

int grid_cancelled = 0;
int grid_busy_allowed = 0;

grid_sort_request grid_sort_columns = {};
int32_t grid_aggregates_column = 0;
grid_rules_list grid_filter_list = {};
