// The run statistics file: a record when a level's table is loaded and when it ends, with
// the object and screen access counts of its table (TVXRUNSTATS, TVXRUNSTATSLEVEL), or one
// summary record per table (TVXCPUSTATS).
#pragma once

// Reads the statistics settings from the environment.
void stats_init();
bool stats_on();
void stats_start();
void stats_end();
void stats_all_levels();
