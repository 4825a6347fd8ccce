// Entries of the data grid that the column filters bring; until they land each ends with the
// internal-error message.
#include "engine/screen_rt/grid_filter.h"
#include "foundation/hooks.h"

void free_user_filters() { fatal_msg("Internal error - no data grid for free_user_filters"); }
