/*
 * Holds the state the screen run time publishes and its table of routines, which end the program
 * until screen_rt_install replaces them.
 */
#include "screen/runtime.h"

#include "foundation/hooks.h"

namespace {

[[noreturn]] void missing(const char* what) { fatal_msg("Internal error - no screen run time for %s", what); }

constexpr screen_rt_services none = {
    [] { missing("close_quick_links"); },
    []() -> int { missing("grid_filter_row"); },
    [](scr_window*, int) { missing("grid_reposition"); },
};

}  // namespace

screen_rt_services screen_rt_calls = none;

// Copies the whole table, so the caller's need not outlive the call, but a null member replaces
// the default too.
void screen_rt_install(const screen_rt_services& services) { screen_rt_calls = services; }

validating_field field_under_validation = {};
const char* help_topic = nullptr;
uint16_t events_accepted = 0;
uint16_t events_raised = 0;
int16_t event_key = 0;
screen_record* current_screen = nullptr;
void* grid_sort_list[6] = {};
int grid_filter_count = 0;
int current_button_index = 0;
int input_active = 0;
