// The XML export of a data grid, and the Quick Links of a screen's rows.
#pragma once

struct select_ctx;

// Exports the grid for the key code (-38, -47, -48); args: the customisation item's program and
// arguments (only with -48), else null. 0 done, -1 refused or failed.
int export_grid_xml(int key, const char* const* args);

// Quick Links of the SELECT: scope 1 the whole table, 0 the current row (sets the window's
// flags), -1 the implied record. 1 when there are links.
int load_quick_links(select_ctx* select, int scope, int key_only);
// Closes the Quick Links table (all objects are being closed).
void close_quick_links();
