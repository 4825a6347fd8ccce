// The scroll bar of a window until the data-grid and list helpers are built: nothing shows it.
#include "screen/print.h"

void win_scrollbar_set(scr_window*, int) {}
