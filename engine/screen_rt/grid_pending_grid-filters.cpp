// Stand-ins until the branch that owns them is here: the requests the grid's column commands
// leave (the screen library's grid lists). Delete them with their owner's.
#include "screen/grid_lists.h"

grid_sort_request grid_sort_columns = {};
int32_t grid_aggregates_column = 0;
grid_rules_list grid_filter_list = {};
