#include "screen/runtime.h"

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
