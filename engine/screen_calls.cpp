// The screen run time's entries before it is installed: each ends the program, so that no
// screen, message or field entry is passed over unseen.
#include "engine/screen_calls.h"

#include "foundation/hooks.h"

namespace {

[[noreturn]] void none(const char* what) { fatal_msg("Internal error - no screen run time for %s", what); }

}  // namespace

screen_run_time screen_run = {
    [](const prog_ctx*, char*, int) { none("parameters_text"); },
    [](scr_window*, int, int, char*, const char*) -> int { none("ask_char"); },
    [](uint32_t, uint32_t, int) -> int { none("run_accepts"); },
    [](uint32_t, int, uint32_t) { none("set_screen_modes"); },
    [](uint32_t, int) { none("display_screen"); },
    [](uint32_t, uint32_t) { none("display_from"); },
    [](uint32_t, uint32_t, int) { none("display_item"); },
    [](uint32_t) { none("clear_statement"); },
    [](uint32_t, int) { none("do_message"); },
    [](uint32_t, char*, size_t) { none("format_message_items"); },
    [](uint32_t) -> uint32_t { none("do_acknowledge"); },
    [](uint32_t, int, uint32_t) -> int { none("run_datagrid"); },
    [](uint32_t) -> int { none("run_menu"); },
    [](uint32_t) -> int { none("run_screen"); },
    [](int) { none("re_enter"); },
    [](uint32_t) { none("box_statement"); },
    [](uint32_t, uint32_t, uint32_t, int, int, int) { none("display_image"); },
    [](int) -> int { none("help_key"); },
    [] { none("show_session"); },
    nullptr,
    [] {},
    [](prog_ctx*) {},
    [](const char*) -> void* { return nullptr; },
    [](void*, uint32_t, const char*) { return 0; },
    nullptr,
    [](uint32_t) { none("refresh_statement"); },
    []() -> int { none("quick_links_check"); },
};
