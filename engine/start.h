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

// The engine built as a request server (the API service) installs its server before calling
// engine_main. engine_main then offers each option letter to option first (1: taken, with *i
// moved past a value it took), adds usage_line to the usage text, builds the first level and
// calls serve in place of loading and running the program. While recovering() says so, a fatal
// end of the program unwinds to the server (server_unwind) with the exit status -2 instead of
// ending the process. The OUT parameters of a procedure that the server runs at the first level
// go to returned, one entry per occurrence.
struct engine_out_value {
    const char* name;  // the parameter's column name, else its field name
    int index;         // the occurrence, from 0
    int occurs;        // the parameter's occurrences
    const char* text;  // the value as text (numbers to their decimals, without trailing zeros)
};
struct engine_server {
    int (*option)(int letter, int argc, char** argv, int* i);
    const char* usage_line;
    [[noreturn]] void (*serve)();
    bool (*recovering)();
    void (*returned)(const engine_out_value* values, int count);
};
extern const engine_server* engine_as_server;
struct server_unwind {};
// Loads the operations table of the program into the current level; negative on failure.
int engine_load(const char* program);
