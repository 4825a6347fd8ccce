// The passes that put a whole screen up: the data pass, the prompt pass, the items a
// customisation adds, and their combination for REFRESH and the start of a procedure.
#include "engine/screen_rt/display.h"
#include "foundation/hooks.h"

namespace {

[[noreturn]] void not_yet(const char* what) { fatal_msg("Internal error - no display pass for %s", what); }

}  // namespace

void display_screen(uint32_t, int) { not_yet("display_screen"); }
int display_from(uint32_t, uint32_t) { not_yet("display_from"); }
void refresh_screen(uint32_t) { not_yet("refresh_screen"); }
void show_prompts(uint32_t, uint32_t) { not_yet("show_prompts"); }
void grid_header_cell(const char*, uint32_t, uint32_t, int, int, uint32_t, uint16_t, int, const char*) {
    not_yet("grid_header_cell");
}
// No customisation lists are loaded: nothing is added.
void show_added_items(custom_list*, int) {}
void show_added_box(custom_entry*) {}
