#include "foundation/memory.h"
#include "foundation/screen_services.h"

#include "foundation/hooks.h"

#include <cstdarg>
#include <cstdio>

namespace {

[[noreturn]] void missing(const char* what) { fatal_msg("Internal error - no screen library for %s", what); }

constexpr screen_services none = {
    [](const char*) -> int { missing("msg_show"); },
    []() -> int { missing("status_flush"); },
    [] { missing("gui_idle"); },
    [](std::function<void()>) { missing("app_post"); },
    [](int) { missing("gui_to_front"); },
    [] { missing("scr_suspend"); },
    [](int) { missing("scr_resume"); },
    []() -> int { missing("batch_mode"); },
    []() -> int { missing("collate_switch"); },
    [](const char*, const char*, int, int) -> int { missing("str_collate_cmp"); },
};

}  // namespace

screen_services screen_calls = none;

void screen_services_install(const screen_services& services) { screen_calls = services; }

int fnd_msg_printf(const char* fmt, ...) {
    char buf[2048];
    TVX_FORMAT_ARGS(buf, fmt);
    return screen_calls.msg_show(buf);
}
