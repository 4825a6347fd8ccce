// The engine's main routine and start-up: options, shared start-up, first level, load, run.
#pragma once

// Returns only through tidy_up.
int engine_main(int argc, char** argv);
[[noreturn]] void usage();
// Options -g (for a user of level 9 or more) and -s (lowers the level; -1 none), then what the
// resulting level gives: the developer flag and strict number formatting at level 9 or more.
void apply_user_options(char group, int security);
// 1 when the system's release text marks a beta release.
int is_beta_release();
// The data-area lock check: 0 access allowed, -1 refused.
int data_area_check();
