#include "screen/shell.h"

#include "foundation/hooks.h"

namespace {

[[noreturn]] void missing(const char* what) { fatal_msg("Internal error - no application shell for %s", what); }

// The entries are positional, so their order must follow the members of shell_services.
constexpr shell_services none = {
    []() -> int { missing("shell_menu"); },
    []() -> int { missing("run_qtool"); },
    []() -> int { missing("mail_desk_cmd"); },
    []() -> int { missing("run_shortcut_menu"); },
    []() -> int { missing("run_favourites"); },
    [](int) -> int { missing("macro_play_key"); },
    [](int) { missing("macro_capture_key"); },
    [] { missing("macro_capture_cancel"); },
};

}  // namespace

shell_services shell_calls = none;
int macro_capturing = 0;
int macro_count = 0;

void shell_services_install(const shell_services& services) { shell_calls = services; }
