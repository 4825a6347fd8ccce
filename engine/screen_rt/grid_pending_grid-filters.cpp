// The cancel flag and busy-window permission of the passes over a grid's rows, until the
// review-row pager that owns them is here.
#include "engine/screen_rt/review_rows.h"

int grid_cancelled = 0;
int grid_busy_allowed = 0;
