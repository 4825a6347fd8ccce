// The screen run time's entries before it is installed: each ends the program, so that no
// screen, message or field entry is passed over unseen.
#include "engine/screen_calls.h"

#include "foundation/hooks.h"

namespace {

// Sets up the table through which engine code reaches the screen run time. Most entries hand their
// own name to none(), which stops the program with that name in the message. The customisation
// calls instead answer as for a program that has none: they do nothing, or return null or 0. Two
// entries are null, and a caller has to test those before calling.
[[noreturn]] void none(const char* what) { fatal_msg("Internal error - no screen run time for %s", what); }

}  // namespace

// The initialisers are positional, so their order must stay that of the members of
// screen_run_time.
screen_run_time screen_run = {
    [](const prog_ctx*, char*, int) { none("parameters_text"); },
    [](scr_window*, int, int, char*, const char*) -> int { none("ask_char"); },
    [](uint32_t, uint32_t, int) -> int { none("enter_chain"); },
    [](uint32_t, int, uint32_t) { none("apply_modes"); },
    [](uint32_t, int) { none("paint_screen"); },
    [](uint32_t, uint32_t) { none("paint_chain"); },
    [](uint32_t, uint32_t, int) { none("paint_statement"); },
    [](uint32_t) { none("clear_op"); },
    [](uint32_t, int) { none("message"); },
    [](uint32_t, char*, size_t) { none("message_text"); },
    [](uint32_t) -> uint32_t { none("acknowledge"); },
    [](uint32_t, int, uint32_t) -> int { none("grid_procedure"); },
    [](uint32_t) -> int { none("menu_procedure"); },
    [](uint32_t) -> int { none("screen_procedure"); },
    [](int) { none("enter_again"); },
    [](uint32_t) { none("box_op"); },
    [](uint32_t, uint32_t, uint32_t, int, int, int) { none("picture"); },
    [](int) -> int { none("help"); },
    [] { none("session_info"); },
    nullptr,
    [] {},
    [](prog_ctx*) {},
    [](const char*) -> void* { return nullptr; },
    [](void*, uint32_t, const char*) { return 0; },
    nullptr,
    [](uint32_t) { none("refresh_op"); },
    []() -> int { none("has_quick_links"); },
};
